/*
 * Shows a part chooser above a read-only text of that part's fuse or interrupt keywords.
 * ShowKeywordReview loads the descriptions first and then runs the dialog modally, turning a load
 * failure or a database error into a message. The constructor builds the widgets, fills the part
 * list and calls targetChange once; afterwards each change of the chosen part calls it again. The
 * kind given at construction selects the titles and which review function supplies the lines.
 */
#include "KeywordReviewDialog.h"

#include "DataSheets.h"
#include "DeviceList.h"
#include "Messages.h"
#include "ScreenFit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace zul {

KeywordReviewDialog::KeywordReviewDialog(KeywordReview kind, const std::string& deviceDatabase,
                                         KeywordDescriptions descriptions, uint16_t processor, bool withSx,
                                         QWidget* parent)
    : QDialog(parent), kind_(kind), database_(deviceDatabase), descriptions_(std::move(descriptions)) {
    const bool fuses = kind == KeywordReview::Fuses;
    setObjectName(fuses ? QStringLiteral("fqevfuse") : QStringLiteral("fqevints"));
    setWindowTitle(fuses ? QStringLiteral("Fuse Review") : QStringLiteral("Interrupt Review"));
    // Created without a parent: the layout installed on the dialog below hands this box and the
    // memo over to it, and Qt then deletes them with the dialog.
    target_ = new QComboBox;
    target_->setObjectName(QStringLiteral("target"));
    target_->setMinimumWidth(160);
    memo_ = new QPlainTextEdit;
    memo_->setObjectName(QStringLiteral("Memo"));
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The TAB rules of the lines give one more TAB to names narrower than about six capital letters:
    // the tab stops stand that far apart.
    const QFontMetrics metrics = memo_->fontMetrics();
    memo_->setTabStopDistance(metrics.horizontalAdvance(QStringLiteral("NNNNNN")) +
                              metrics.horizontalAdvance(QLatin1Char('N')) / 4);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Device:")));
    top->addWidget(target_);
    top->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(
        new QLabel(fuses ? QStringLiteral("Valid  #FUSE keywords:") : QStringLiteral("Valid  #INT_ keywords:")));
    layout->addWidget(memo_, 1);
    resize(560, 420);

    FamilySet families = familyBit(Family12Bit) | familyBit(Family14Bit) | familyBit(FamilyPic18);
    if (withSx) families |= familyBit(FamilySX);
    std::vector<std::string> names;
    const size_t index = FillDeviceList(database_, names, families, processor);
    // The index refers to the order before sorting, so the name is kept and looked up again once
    // the box is filled. An index past the end gives an empty name.
    const std::string chosen = index < names.size() ? names[index] : std::string();
    if (!fuses) std::sort(names.begin(), names.end());
    for (const std::string& name : names) target_->addItem(QString::fromStdString(name));
    target_->setCurrentIndex(target_->findText(QString::fromStdString(chosen)));
    // Connected only after the box is filled and the part selected, so that adding items does not
    // refill the memo each time. The first fill therefore needs the direct call that follows.
    connect(target_, &QComboBox::currentIndexChanged, this, [this] { targetChange(); });
    targetChange();
    // Wide enough for the part's longest line, and high enough for a good part of the list.
    const int margins = layout->contentsMargins().left() + layout->contentsMargins().right();
    // Comes after targetChange because the width is measured from the text now in the memo.
    // Choosing another part later does not resize the dialog.
    ResizeOnScreen(*this, QSize(std::max(width(), TextBoxWidthForLines(*memo_) + margins),
                                memo_->fontMetrics().lineSpacing() * 32));
}

void KeywordReviewDialog::targetChange() {
    // findText gives -1 when the wanted part is not in the box. Index 1 is then taken, which needs
    // at least two entries; with fewer, nothing is selected and the memo stays empty.
    if (target_->currentIndex() < 0 && target_->count() > 1) {
        // Without the blocker, setCurrentIndex would signal the change and enter this method a
        // second time.
        const QSignalBlocker quiet(target_);
        target_->setCurrentIndex(1);
    }
    // Cleared before the lookup, so a part that has no record does not leave the previous part's
    // lines on show.
    memo_->clear();
    DEVICE_RECORD record;
    if (target_->currentIndex() < 0 || !database_.FindDeviceRecord(target_->currentText().toStdString(), record))
        return;
    const std::vector<std::string> lines = kind_ == KeywordReview::Fuses
                                               ? FuseReviewLines(record, database_, descriptions_)
                                               : InterruptReviewLines(record, descriptions_);
    QStringList text;
    for (const std::string& line : lines) text << QString::fromStdString(line);
    memo_->setPlainText(text.join(QLatin1Char('\n')));
}

void ShowKeywordReview(QWidget* parent, KeywordReview kind, const KeywordReviewEnvironment& environment,
                       const std::string& projectFile) {
    KeywordDescriptions descriptions;
    std::string error;
    const std::string file = environment.compilerFolder + (kind == KeywordReview::Fuses ? "fuses.txt" : "ints.txt");
    if (!descriptions.load(file, &error)) {
        ShowErrorMessage(*environment.presenter, error);
        return;
    }
    // The dialog's constructor opens and reads the database, so it has to stand inside the try
    // block together with exec.
    try {
        KeywordReviewDialog dialog(kind, environment.deviceDatabase, std::move(descriptions),
                                   DataSheetProcessor(projectFile), environment.withSx, parent);
        dialog.exec();
    } catch (const DeviceDatabaseError& e) {
        ShowErrorMessage(*environment.presenter, e.what());
    }
}

}  // namespace zul
