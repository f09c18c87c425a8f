/*
 * Builds four small dialogs in code and moves values between their widgets and what lies behind
 * them. The word window passes its texts on as typed, and the fuse window only displays. The
 * picture dialog works like a transaction: Fill remembers the state, Apply may change it, and
 * Finish stores the fields or puts the remembered values back. The warning dialog turns its
 * closing code into a yes or no and reports its tick box separately. In the last three, Fill has
 * to run before the modal loop.
 */
#include "SmallWindows.h"

#include "Messages.h"
#include "TargetState.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace zul {

WriteOneWindow::WriteOneWindow(QWidget* parent, TWriteOne& logic) : QDialog(parent, Qt::Tool), logic_(logic) {
    setWindowTitle("Write One Word");
    auto* form = new QFormLayout(this);
    address_ = new QLineEdit(this);
    value_ = new QLineEdit(this);
    form->addRow("Address (Hex)", address_);
    form->addRow("Value (Hex)", value_);
    write_ = new QPushButton("Write", this);
    write_->setDefault(true);
    form->addRow(write_);
    address_->setFocus();
    // The texts go to the logic unparsed, so checking the hex is its task. The callback lets it
    // switch the Write button while it works.
    connect(write_, &QPushButton::clicked, this, [this] {
        logic_.Write(address_->text().toStdString(), value_->text().toStdString(),
                     [this](bool on) { write_->setEnabled(on); });
    });
}

ConfigFusesWindow::ConfigFusesWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Configuration Fuses");
    auto* layout = new QVBoxLayout(this);
    raw_ = new QPlainTextEdit(this);
    raw_->setReadOnly(true);
    raw_->setMaximumHeight(70);
    fuses_ = new QPlainTextEdit(this);
    fuses_->setReadOnly(true);
    fuses_->setLineWrapMode(QPlainTextEdit::NoWrap);
    fuses_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(new QLabel("Raw Data (Hex)"));
    layout->addWidget(raw_);
    layout->addWidget(new QLabel("Fuses"));
    layout->addWidget(fuses_);
    auto* ok = new QPushButton("Ok", this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

void ConfigFusesWindow::Fill(const std::string& raw, const std::string& fuses) {
    raw_->clear();
    fuses_->clear();
    const QStringList rawFields = QString::fromStdString(raw).split('\t');
    // Each tab-separated field gets a line of its own, here with a space after it: "3F3A", tab,
    // "FFFF" shows as "3F3A " above "FFFF ". An empty string still splits into one empty field.
    for (const QString& f : rawFields) raw_->appendPlainText(f + " ");
    for (const QString& f : QString::fromStdString(fuses).split('\t')) fuses_->appendPlainText(f);
}

void ConfigFusesWindow::ShowConfiguration(const std::string& raw, const std::string& fuses) {
    Fill(raw, fuses);
    exec();
}

ImageConfigureDialog::ImageConfigureDialog(QWidget* parent, TTargetState& state, MessagePresenter& presenter)
    : QDialog(parent), state_(state), presenter_(presenter) {
    setWindowTitle("Configure");
    auto* layout = new QVBoxLayout(this);
    auto* imageRow = new QHBoxLayout;
    image_ = new QLineEdit(this);
    auto* browse = new QPushButton("Browse...", this);
    imageRow->addWidget(new QLabel("Background Image"));
    imageRow->addWidget(image_, 1);
    imageRow->addWidget(browse);
    layout->addLayout(imageRow);
    auto* group = new QGroupBox("Targets Supported Message", this);
    auto* grid = new QGridLayout(group);
    text_ = new QLineEdit(group);
    x_ = new QSpinBox(group);
    y_ = new QSpinBox(group);
    // A spin box starts with the range 0 to 99 and clamps what it is given, so without this a
    // stored position such as -5 would become 0 in Fill and be written back on Ok.
    for (QSpinBox* s : {x_, y_}) s->setRange(-1000000, 1000000);
    visible_ = new QCheckBox("Visible", group);
    grid->addWidget(new QLabel("Text"), 0, 0);
    grid->addWidget(text_, 0, 1, 1, 3);
    grid->addWidget(new QLabel("%t - list of targets supported"), 1, 1, 1, 3);
    grid->addWidget(new QLabel("Position"), 2, 0);
    grid->addWidget(new QLabel("X"), 2, 1);
    grid->addWidget(x_, 2, 2);
    grid->addWidget(new QLabel("Y"), 3, 1);
    grid->addWidget(y_, 3, 2);
    grid->addWidget(visible_, 4, 0);
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("Ok", this);
    auto* apply = new QPushButton("Apply", this);
    auto* cancel = new QPushButton("Cancel", this);
    ok->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(browse, &QPushButton::clicked, this, [this] {
        if (!onBrowse) return;
        // A browse without a result leaves the typed path as it was.
        if (const auto file = onBrowse()) image_->setText(QString::fromStdString(*file));
    });
    // Ok only checks and closes; the fields are stored by Finish after the modal loop ends. A path
    // that fails the check keeps the dialog open.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (CheckImage()) accept();
    });
    // Stores at once but leaves the old values alone, so a later Cancel goes back to the state
    // before the dialog opened, not to the last Apply.
    connect(apply, &QPushButton::clicked, this, [this] {
        if (CheckImage())
            Store(image_->text().toStdString(), visible_->isChecked(), x_->value(), y_->value(),
                  text_->text().toStdString());
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(visible_, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget* w : std::initializer_list<QWidget*>{text_, x_, y_}) w->setEnabled(on);
    });
}

// Captions serve as keys: the first button with exactly this text wins, and an unknown caption
// gives null.
QPushButton* ImageConfigureDialog::Button(const QString& caption) const {
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

bool ImageConfigureDialog::CheckImage() {
    // An empty path or a folder fails here too, as isFile is true only for an existing file or a
    // link to one.
    if (QFileInfo(image_->text()).isFile()) return true;
    presenter_.show(image_->text().toStdString() + " is not a valid file", "", MessageKind::Error, ButtonSet::Ok);
    return false;
}

void ImageConfigureDialog::Store(const std::string& image, bool visible, int x, int y, const std::string& text) {
    state_.SetImageFile(image);
    state_.SetMessageVisible(visible);
    state_.SetMessagePosition(x, y);
    state_.SetMessageText(text);
}

// Takes the snapshot that Finish(false) restores, so it has to run before any Apply can change the
// state.
void ImageConfigureDialog::Fill() {
    oldImage_ = state_.ImageFile;
    oldVisible_ = state_.MessageVisible;
    oldX_ = state_.MessageX;
    oldY_ = state_.MessageY;
    oldText_ = state_.MessageText;
    image_->setText(QString::fromStdString(oldImage_));
    visible_->setChecked(oldVisible_);
    // Set by hand because toggled fires only on a change: a box that already had this value would
    // leave the fields' enabling untouched.
    for (QWidget* w : std::initializer_list<QWidget*>{text_, x_, y_}) w->setEnabled(oldVisible_);
    x_->setValue(oldX_);
    y_->setValue(oldY_);
    text_->setText(QString::fromStdString(oldText_));
}

// False covers Cancel, Escape and the window's close button alike. The old values are written back
// even when no Apply came before.
void ImageConfigureDialog::Finish(bool ok) {
    if (ok)
        Store(image_->text().toStdString(), visible_->isChecked(), x_->value(), y_->value(),
              text_->text().toStdString());
    else
        Store(oldImage_, oldVisible_, oldX_, oldY_, oldText_);
}

void ImageConfigureDialog::Execute() {
    Fill();
    Finish(exec() == QDialog::Accepted);
}

WarningDialog::WarningDialog(QWidget* parent, MessagePresenter& presenter) : QDialog(parent), presenter_(presenter) {
    auto* layout = new QVBoxLayout(this);
    memo_ = new QPlainTextEdit(this);
    memo_->setReadOnly(true);
    memo_->setFrameShape(QFrame::NoFrame);
    layout->addWidget(memo_);
    show_ = new QCheckBox("Show Warnings", this);
    layout->addWidget(show_);
    auto* row = new QHBoxLayout;
    auto* go = new QPushButton("Continue", this);
    auto* stop = new QPushButton("Stop", this);
    go->setDefault(true);
    row->addStretch(1);
    row->addWidget(go);
    row->addWidget(stop);
    layout->addLayout(row);
    // The codes 1 and 2 tell the buttons apart; Escape or closing the window ends with 0, so Ask
    // counts it as a Stop.
    connect(go, &QPushButton::clicked, this, [this] { done(1); });
    connect(stop, &QPushButton::clicked, this, [this] { done(2); });
    // Uses clicked, not toggled: setChecked does not emit clicked, so neither Fill nor the
    // re-ticking below brings up the question again.
    connect(show_, &QCheckBox::clicked, this, [this](bool checked) {
        if (!checked &&
            presenter_.show("This will disable this warning message. To reenable, use the options menu in the advanced "
                            "screen. Are you sure you want to disable warnings?",
                            "ICD Warning", MessageKind::Warning, ButtonSet::YesNo) != MessageAnswer::Yes)
            show_->setChecked(true);
    });
}

void WarningDialog::Fill(const std::string& text, const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
    memo_->setPlainText(QString::fromStdString(text));
    // The box starts ticked for each warning, whatever was chosen the time before.
    show_->setChecked(true);
}

bool WarningDialog::Ask(const std::string& text, const std::string& caption, bool& showWarnings) {
    Fill(text, caption);
    const int answer = exec();
    // Read after either button, so an unticked box takes effect even when the answer is Stop.
    showWarnings = show_->isChecked();
    return answer == 1;
}

}  // namespace zul
