/*
 * Builds the firmware dialogs and passes what the user does in them to logic objects that make the
 * decisions. In the firmware selection, widget signals go to logic_, which answers through the Set
 * and Select methods; its handlers do nothing until SetLogic has supplied that pointer. The
 * split-firmware notice asks its logic before it closes, and the debugger type selection lets a
 * check function decide whether Continue may close it. The modal methods block in exec() and turn
 * its outcome into a bool or an optional index, so the signal handlers run inside that call.
 */
#include "FirmwareWindows.h"

#include "FileDialogs.h"
#include "Messages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace zul {

FirmwareSelectionWindow::FirmwareSelectionWindow(QWidget* parent, FileDialogs& dialogs)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), dialogs_(dialogs) {
    setWindowTitle("Update Firmware");
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox("Firmware Type", this);
    auto* inner = new QVBoxLayout(group);
    latestGroup_ = new QGroupBox("Latest Compatible Versions", group);
    latestGroup_->setToolTip("A listing of the latest ZUL firmware versions");
    // The layout's pointer is not kept: the group box owns it, and SetLatest fetches it again
    // through latestGroup_->layout().
    new QVBoxLayout(latestGroup_);
    inner->addWidget(latestGroup_);
    inner->addWidget(new QLabel("Other Versions"));
    // Each radio button is its own group: the logic decides which are ticked (a latest item and none
    // of the three at once, for instance).
    radios_[kRadioMaker] = new QRadioButton("ZUL Firmware", group);
    versions_ = new QComboBox(group);
    noFirmware_ = new QLabel(group);
    noFirmware_->setObjectName("NoFirmwareNote");
    noFirmware_->setWordWrap(true);
    noFirmware_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette red = noFirmware_->palette();
    red.setColor(QPalette::WindowText, QColor(Qt::red).darker(130));
    noFirmware_->setPalette(red);
    noFirmware_->hide();
    radios_[kRadioOther] = new QRadioButton("Other (Advanced)", group);
    otherPanel_ = new QWidget(group);
    auto* other = new QGridLayout(otherPanel_);
    other->setContentsMargins(20, 0, 0, 0);
    edit_ = new QLineEdit(otherPanel_);
    auto* browse = new QPushButton("Browse...", otherPanel_);
    browse->setObjectName("FirmwareButton");
    description_ = new QLabel(otherPanel_);
    other->addWidget(new QLabel("Firmware File"), 0, 0);
    other->addWidget(edit_, 0, 1);
    other->addWidget(browse, 0, 2);
    other->addWidget(new QLabel("Description: "), 1, 0);
    other->addWidget(description_, 1, 1, 1, 2);
    radios_[kRadioMicrochip] = new QRadioButton("Microchip MPLAB firmware (only TVK-S and ICD1)", group);
    // The three buttons share one parent, so Qt would otherwise make them exclusive and ignore
    // setChecked(false) on the ticked one. With this off, the state with none ticked can be
    // reached.
    for (QRadioButton* r : radios_) r->setAutoExclusive(false);
    inner->addWidget(radios_[kRadioMaker]);
    inner->addWidget(versions_);
    inner->addWidget(noFirmware_);
    inner->addWidget(radios_[kRadioOther]);
    inner->addWidget(otherPanel_);
    inner->addWidget(radios_[kRadioMicrochip]);
    inner->addWidget(new QLabel("Microchip firmware requires that MPLAB 5.xx is installed"));
    layout->addWidget(group);
    auto* row = new QHBoxLayout;
    ok_ = new QPushButton("Ok", this);
    ok_->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    row->addStretch(1);
    row->addWidget(ok_);
    row->addWidget(cancel);
    layout->addLayout(row);
    // clicked fires for the user's clicks but not for setChecked, so ticks set through SetRadio do
    // not come back here as clicks.
    for (int r = 0; r < 3; ++r)
        connect(radios_[r], &QRadioButton::clicked, this, [this, r] {
            if (logic_) logic_->RadioClicked(r);
            // Without exclusivity, a click on a ticked button unticks it, so the ticks are set
            // again here. With r = 1 the buttons end as off, on, off. This runs after RadioClicked
            // and so overrides ticks which that call set on these three.
            for (int k = 0; k < 3; ++k) radios_[k]->setChecked(k == r);
        });
    // This signal also fires when code changes the index, so SelectVersion reaches VersionChosen
    // just as a user's choice does. The index is -1 when no entry is current.
    connect(versions_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (logic_) logic_->VersionChosen(i);
    });
    // textChanged covers typing as well as SetOtherFile, so a file set by code is also reported,
    // provided the text differs from the one already there.
    connect(edit_, &QLineEdit::textChanged, this, [this] {
        if (logic_) logic_->OtherFileChanged();
    });
    connect(browse, &QPushButton::clicked, this, [this] {
        if (logic_) logic_->BrowseClicked();
    });
    // Ok does not close the dialog by itself. The logic has to call CloseOk, which accepts, so it
    // can keep the window open when the choice will not do.
    connect(ok_, &QPushButton::clicked, this, [this] {
        if (logic_) logic_->OkClicked();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    timer_ = new QTimer(this);
    timer_->setInterval(3000);
    connect(timer_, &QTimer::timeout, this, [this] {
        if (logic_) logic_->TimerTick();
    });
    // The timer runs from construction on, every 3 seconds while events are processed, even when
    // the window is hidden. Visible() lets the logic tell the two cases apart.
    timer_->start();
}

// Rebuilds the list from nothing: deleting a button also takes it out of the layout and its
// parent. The deletion is immediate, so this must not run from inside the clicked signal of one of
// these buttons.
void FirmwareSelectionWindow::SetLatest(const std::vector<std::string>& items, bool visible) {
    for (QRadioButton* r : latest_) delete r;
    latest_.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        auto* r = new QRadioButton(QString::fromStdString(items[i]), latestGroup_);
        r->setAutoExclusive(false);
        latestGroup_->layout()->addWidget(r);
        // The index is captured by value and equals the button's position in latest_, the same
        // numbering that SelectLatest and LatestItem use.
        connect(r, &QRadioButton::clicked, this, [this, i] {
            if (logic_) logic_->LatestClicked(static_cast<int>(i));
        });
        latest_.push_back(r);
    }
    latestGroup_->setVisible(visible);
}

// Ticks one item and unticks the others, without a LatestClicked call. With three items, 1 gives
// off, on, off and moves the focus to the second; -1 or an index past the end unticks them all and
// leaves the focus alone.
void FirmwareSelectionWindow::SelectLatest(int item) {
    for (size_t i = 0; i < latest_.size(); ++i) latest_[i]->setChecked(static_cast<int>(i) == item);
    if (item >= 0 && static_cast<size_t>(item) < latest_.size()) latest_[static_cast<size_t>(item)]->setFocus();
}

QRadioButton* FirmwareSelectionWindow::LatestItem(int item) const {
    return item >= 0 && static_cast<size_t>(item) < latest_.size() ? latest_[static_cast<size_t>(item)] : nullptr;
}

// Signals are blocked because clear() and the first addItem change the current index, which would
// call VersionChosen on a half-filled list. Afterwards entry 0 of a non-empty list is current
// without the logic having been told, and SelectVersion(0) then changes nothing and sends no
// signal.
void FirmwareSelectionWindow::SetVersions(const std::vector<std::string>& items) {
    versions_->blockSignals(true);
    versions_->clear();
    for (const std::string& s : items) versions_->addItem(QString::fromStdString(s));
    versions_->blockSignals(false);
}

void FirmwareSelectionWindow::SelectVersion(int item) { versions_->setCurrentIndex(item); }
void FirmwareSelectionWindow::SetVersionsEnabled(bool enabled) { versions_->setEnabled(enabled); }

// radio must be 0 to 2, as it indexes the array unchecked. Ticking one button here leaves the
// other two as they are, so the caller has to untick them itself.
void FirmwareSelectionWindow::SetRadio(int radio, bool enabled, bool checked) {
    radios_[radio]->setEnabled(enabled);
    radios_[radio]->setChecked(checked);
}

void FirmwareSelectionWindow::SetOtherPanelEnabled(bool enabled) { otherPanel_->setEnabled(enabled); }
std::string FirmwareSelectionWindow::OtherFile() const { return edit_->text().toStdString(); }
void FirmwareSelectionWindow::SetOtherFile(const std::string& file) { edit_->setText(QString::fromStdString(file)); }
void FirmwareSelectionWindow::SetDescription(const std::string& text) {
    description_->setText(QString::fromStdString(text));
}
// An empty text hides the note, so it takes no room in the layout.
void FirmwareSelectionWindow::SetNoFirmwareNote(const std::string& text) {
    noFirmware_->setText(QString::fromStdString(text));
    noFirmware_->setVisible(!text.empty());
}

bool FirmwareSelectionWindow::RunModal() { return exec() == QDialog::Accepted; }

std::optional<std::string> FirmwareSelectionWindow::AskFirmwareFile(const std::string& folder) {
    dialogs_.setNextTitle("Update ICD Firmware");
    const auto choice = dialogs_.askOpenFile("Firmware Files|*.fw|Intel HEX files|*.hex", 1, folder);
    if (!choice) return std::nullopt;
    return choice->path;
}

// Returns the position in descriptions, or nullopt on Cancel. For an empty list the index stays at
// -1, so Ok gives nullopt too. The dialog lives on the stack and takes the combo box with it, so
// onArchiveSelection must not keep either reference.
std::optional<int> FirmwareSelectionWindow::SelectArchiveMember(const std::vector<std::string>& descriptions) {
    QDialog dialog(this);
    dialog.setWindowTitle("Firmware Selection");
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel("Firmware Type"));
    auto* combo = new QComboBox(&dialog);
    for (const std::string& d : descriptions) combo->addItem(QString::fromStdString(d));
    combo->setCurrentIndex(descriptions.empty() ? -1 : 0);
    layout->addWidget(combo);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (onArchiveSelection) return onArchiveSelection(dialog, *combo);
    if (dialog.exec() != QDialog::Accepted || combo->currentIndex() < 0) return std::nullopt;
    return combo->currentIndex();
}

SplitFirmwareWindow::SplitFirmwareWindow(QWidget* parent, TSplitFirmwareNotice& logic)
    : QDialog(parent), logic_(logic) {
    setWindowTitle("Firmware Message");
    auto* layout = new QVBoxLayout(this);
    auto* memo = new QPlainTextEdit(this);
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setFocusPolicy(Qt::NoFocus);
    QFont bold = memo->font();
    bold.setBold(true);
    memo->setFont(bold);
    QPalette palette = memo->palette();
    // The text background takes the window's colour, so the read-only memo looks like a label.
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    memo->setPalette(palette);
    memo->setPlainText(
        "**Important Message for tvk-s, tvk-s20 and tvk-u users***\n\nThe TVK-S, TVK-S20, TVK-U now have separate "
        "firmware\nfor supporting PIC16 and PIC18 targets. \n\nIf PIC16 firmware is running, it cannot detect or use "
        "PIC18 targets. \nIf PIC18 firmware is running, it cannot detect or use PIC16 targets.\n\nIf the ICD cannot "
        "detect your target chip, it may be the current\nfirmware does not support that device family.\n\nTo switch "
        "between firmware, use the Update Firmware button. \nSelect the firmware that supports your target type "
        "from\nthe Latest Compatible Firmware list.");
    memo->setMinimumSize(470, 280);
    layout->addWidget(memo);
    box_ = new QCheckBox("Show this message on start up", this);
    box_->setChecked(true);
    layout->addWidget(box_);
    continue_ = new QPushButton("Continue", this);
    layout->addWidget(continue_, 0, Qt::AlignRight);
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setInterval(8000);
    connect(timer_, &QTimer::timeout, this, [this] { logic_.TimerExpired(); });
    // Touching the box ends the 8-second countdown for this showing: the timer is single-shot and
    // only RunModal starts it.
    connect(box_, &QCheckBox::clicked, this, [this] {
        timer_->stop();
        logic_.CheckBoxClicked();
    });
    // reject is virtual, so Continue lands in the override below and has to pass CloseQuery as
    // well.
    connect(continue_, &QPushButton::clicked, this, &QDialog::reject);
}

// The logic is started before the countdown, and the timer can only fire once exec() processes
// events. The result of exec() is ignored: the answer is the state of the check box, however the
// window was closed.
bool SplitFirmwareWindow::RunModal() {
    logic_.Start();
    timer_->start();
    exec();
    return box_->isChecked();
}

// A refused close stops the countdown and keeps the window open. When the close is allowed,
// QDialog::closeEvent calls reject() on a visible dialog, so CloseQuery is asked a second time and
// has to cope with that.
void SplitFirmwareWindow::closeEvent(QCloseEvent* event) {
    if (!logic_.CloseQuery()) {
        timer_->stop();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Reached by Continue and Escape. Returning without the base call leaves exec() running, so the
// notice stays up.
void SplitFirmwareWindow::reject() {
    if (!logic_.CloseQuery()) {
        timer_->stop();
        return;
    }
    QDialog::reject();
}

IcdSelectionWindow::IcdSelectionWindow(QWidget* parent, MessagePresenter& presenter)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), presenter_(presenter) {
    setWindowTitle("ICD Selection");
    auto* layout = new QVBoxLayout(this);
    note_ = new QPlainTextEdit(this);
    note_->setReadOnly(true);
    note_->setFrameShape(QFrame::NoFrame);
    note_->setFocusPolicy(Qt::NoFocus);
    note_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    note_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    note_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont bold = note_->font();
    bold.setBold(true);
    note_->setFont(bold);
    QPalette palette = note_->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    palette.setColor(QPalette::Text, QColor(255, 0, 0));
    note_->setPalette(palette);
    note_->setPlainText("****WARNING!****\n"
                        "***Updating to the wrong firmware will cause your ICD to stop \n"
                        "working and require service ****\n"
                        "\n"
                        "ICD cannot determine the revision of your unit.\n"
                        "Please select your ICD from the list.\n"
                        "\n"
                        "The TVK-S20 has an TVK-S label and a 20MHZ sticker on the back. \n"
                        "The TVK-U40 has an TVK-U label and a 40MHZ sticker on the back.\n"
                        "\n"
                        "If you are unsure on what ICD you have please contact ZUL. See \n"
                        "the help file for more information.");
    // Every line shows whole: the note is as wide as its longest line and as tall as its lines.
    const QFontMetrics metrics(bold);
    // Measured with the bold font the note uses; the regular font would give too small a width.
    // Wrapping and scroll bars are off, so text outside the fixed size could not be reached.
    int widest = 0;
    for (const QString& line : note_->toPlainText().split('\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // Both sides count the document margin and the frame, plus 4 pixels to spare. With Qt's
    // default margin of 4 and no frame this is 2 * (4 + 0) + 4 = 12.
    const int margins = 2 * (int(note_->document()->documentMargin()) + note_->frameWidth()) + 4;
    // With wrapping off each block is one line, so the 12 lines of text, blank ones included, give
    // 12 line spacings plus the margins.
    note_->setFixedSize(widest + margins, note_->document()->blockCount() * metrics.lineSpacing() + margins);
    layout->addWidget(note_);
    auto* group = new QGroupBox("ICD Types", this);
    group_ = group;
    auto* column = new QVBoxLayout(group);
    items_ = new QButtonGroup(this);
    // The button id is the index into kIcdSelectionItems, so SelectedItem returns that index
    // directly. The order of the table therefore decides what a choice means.
    for (int i = 0; i < 6; ++i) {
        auto* item = new QRadioButton(kIcdSelectionItems[i], group);
        items_->addButton(item, i);
        column->addWidget(item);
    }
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    continue_ = new QPushButton("Continue", this);
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setDefault(true);
    buttons->addWidget(continue_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    // Continue passes the selection on even when it is -1, and the dialog closes only if
    // IcdSelectionContinue returns true.
    connect(continue_, &QPushButton::clicked, this, [this] {
        if (IcdSelectionContinue(SelectedItem(), presenter_)) accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// An id outside 0 to 5 gives nullptr, since the group has no such button and the cast passes null
// through.
QRadioButton* IcdSelectionWindow::Item(int item) const { return qobject_cast<QRadioButton*>(items_->button(item)); }

int IcdSelectionWindow::SelectedItem() const { return items_->checkedId(); }

std::optional<int> IcdSelectionWindow::SelectIcdType() {
    // No item is selected when the window opens, and the first item has the focus.
    items_->setExclusive(false);
    // An exclusive group refuses to untick its checked button, so exclusivity is off during this
    // loop. Otherwise the choice from an earlier showing would still be selected.
    for (QAbstractButton* b : items_->buttons()) b->setChecked(false);
    // Must be back on before exec(), or the user could tick several types and checkedId() would no
    // longer name a single choice.
    items_->setExclusive(true);
    Item(0)->setFocus();
    if (exec() != QDialog::Accepted) return std::nullopt;
    return SelectedItem();
}

}  // namespace zul
