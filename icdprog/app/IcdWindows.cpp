/*
 * Builds the small windows out of Qt widgets and turns calls through the view interfaces into
 * changes on those widgets. The message and progress windows are made once in the constructor,
 * belong to the main window and run no loop of their own, so they repaint only while their callers
 * let events through. The connection, burn-code and verification windows are built on the stack
 * for a single call. Clicks with a meaning for the program go to the Tcntdlg object or to a
 * std::function hook, and a hook that is not set is passed over.
 */
#include "IcdWindows.h"

#include "VerificationWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace zul {

IcdViews::IcdViews(QWidget& main, MessagePresenter& presenter) : main_(main), presenter_(presenter) {
    // The message window: no buttons and no window icons.
    message_ = new QDialog(&main, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    message_->setMinimumWidth(260);
    messageText_ = new QLabel(message_);
    (new QVBoxLayout(message_))->addWidget(messageText_);
    progress_ = new QDialog(&main, Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(progress_);
    percent_ = new QLabel(progress_);
    bar_ = new QProgressBar(progress_);
    bar_->setRange(0, 100);
    cancel_ = new QPushButton("Cancel", progress_);
    layout->addWidget(percent_);
    layout->addWidget(bar_);
    layout->addWidget(cancel_);
    // The hook is read at the moment of the click, so onCancel may be set or replaced after
    // construction. During a long job the click arrives only when that job calls ProcessEvents.
    QObject::connect(cancel_, &QPushButton::clicked, [this] {
        if (onCancel) onCancel();
    });
}

void IcdViews::ShowMessageWindow(const std::string& caption, const std::string& text) {
    message_->setWindowTitle(QString::fromStdString(caption));
    messageText_->setText(QString::fromStdString(text));
    message_->show();
    // show() leaves the painting to the event queue. Running the pending events here draws the
    // text before the caller goes on to work that may block; other handlers can run inside this
    // call too.
    QApplication::processEvents();
}

void IcdViews::HideMessageWindow() { message_->hide(); }

void IcdViews::ShowTroubleshooter() {
    if (onTroubleshooter) onTroubleshooter();
}

void IcdViews::ShowSplitFirmwareNotice() {
    if (onSplitFirmwareNotice) onSplitFirmwareNotice();
}

void IcdViews::RunMainWindow() {
    // The hook comes before show(), so the window is already prepared when it appears. exec() then
    // holds this call until the application quits.
    if (onRunMainWindow) onRunMainWindow();
    main_.show();
    QApplication::exec();
}

void IcdViews::Linger(int milliseconds) {
    // A local loop waits without freezing the windows: with 500 the caller resumes after about
    // half a second, and repaints and clicks are handled meanwhile.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The logic object holds the values and the dialog mirrors them through refresh. A Connect that
// Button1Click turns down leaves the dialog open for another try, and Abort gives false. The
// lambdas hold references to locals here, which works because exec() returns before those go away.
bool IcdViews::ShowModal(Tcntdlg& logic) {
    QDialog dialog(&main_);
    dialog.setWindowTitle("Start Connection");
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowCloseButtonHint);
    auto* form = new QFormLayout(&dialog);
    form->addRow(new QLabel("ICD Connection Settings"));
    // Why the dialog is up (the driver's answer to the last try), and what Abort does.
    auto* reason = new QLabel(&dialog);
    reason->setObjectName("reason");
    reason->setWordWrap(true);
    reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(reason);
    auto* port = new QComboBox(&dialog);
    auto* baud = new QComboBox(&dialog);
    form->addRow("COM port", port);
    form->addRow("Baud Rate", baud);
    auto* connectButton = new QPushButton("Connect", &dialog);
    auto* abort = new QPushButton("Abort", &dialog);
    connectButton->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addWidget(connectButton);
    row->addWidget(abort);
    form->addRow(row);
    auto* note = new QLabel("Abort ends the program. A USB unit, and the emulated unit, are used when icd is "
                            "started with +U.",
                            &dialog);
    note->setObjectName("note");
    note->setWordWrap(true);
    form->addRow(note);
    dialog.setMinimumWidth(380);
    auto refresh = [&] {
        reason->setText(QString::fromStdString("Could not connect to the ICD: " + logic.ErrorText));
        reason->setVisible(!logic.ErrorText.empty());
        // Clearing and refilling the box changes its index, to -1 on clear. Unblocked, that would
        // run the handler below, which would overwrite PortIndex and enter refresh again from
        // inside itself.
        port->blockSignals(true);
        port->clear();
        for (const std::string& p : logic.PortItems) port->addItem(QString::fromStdString(p));
        port->setCurrentIndex(logic.PortIndex);
        port->blockSignals(false);
        baud->clear();
        baud->setEditable(logic.BaudEditable);
        if (!logic.BaudEditable)
            for (const std::string& b : logic.BaudItems) baud->addItem(QString::fromStdString(b));
        // This must follow the filling: a box that is not editable can only select an entry it
        // already holds, while an editable one takes the text as it stands.
        baud->setCurrentText(QString::fromStdString(logic.BaudText));
        baud->setEnabled(logic.BaudEnabled);
    };
    logic.comportChange();
    refresh();
    QObject::connect(port, &QComboBox::currentIndexChanged, &dialog, [&](int index) {
        logic.PortIndex = index;
        logic.comportChange();
        refresh();
    });
    QObject::connect(abort, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(connectButton, &QPushButton::clicked, &dialog, [&] {
        // Changes to the baud box are not followed as they happen, so its text is copied to the
        // logic right before the attempt.
        logic.BaudText = baud->currentText().toStdString();
        if (logic.Button1Click()) dialog.accept();
    });
    return dialog.exec() == QDialog::Accepted;
}

std::optional<std::string> IcdViews::AskBurnCode(const std::string& prompt, const std::string& initial,
                                                 bool decimalRequired) {
    // No close button: the dialog ends with its one "Ok" button only.
    QDialog dialog(&main_, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setWindowTitle("Download to Taget Prompt");
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(QString::fromStdString(prompt), &dialog);
    label->setWordWrap(true);
    auto* edit = new QLineEdit(QString::fromStdString(initial), &dialog);
    edit->setObjectName("answer");
    auto* ok = new QPushButton("Ok", &dialog);
    ok->setDefault(true);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(ok, 0, Qt::AlignRight);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
        const std::string text = edit->text().toStdString();
        // The empty test comes first, so ParseDecimal is never given an empty string. A refused
        // answer stays in the edit for correction; without decimalRequired even an empty answer is
        // accepted.
        if (!decimalRequired || (!text.empty() && ParseDecimal(text)))
            dialog.accept();
        else
            presenter_.show("Please enter a decimal number", "Invalid number", MessageKind::Error, ButtonSet::Ok);
    });
    if (onBurnCodeShown) {
        dialog.show();
        // The hook has to give its answer before it returns, because the text is read straight
        // afterwards and the dialog ends with this method.
        onBurnCodeShown(dialog);
    } else {
        dialog.exec();
    }
    return edit->text().toStdString();
}

void IcdViews::Show() { progress_->show(); }
void IcdViews::Hide() { progress_->hide(); }
void IcdViews::SetCaption(const std::string& text) { progress_->setWindowTitle(QString::fromStdString(text)); }
void IcdViews::SetPercent(int percent) {
    // A negative percent means there is no figure to show: after 42, a call with -1 blanks the
    // label and leaves the bar at 42.
    percent_->setText(percent < 0 ? QString() : QString::number(percent));
    if (percent >= 0) bar_->setValue(percent);
}
void IcdViews::SetCancelEnabled(bool enabled) { cancel_->setEnabled(enabled); }
void IcdViews::ProcessEvents() { QApplication::processEvents(); }

void IcdViews::ShowResults(const VerificationReport& report) {
    VerificationWindow window(&main_);
    window.ShowResults(report);
}

}  // namespace zul
