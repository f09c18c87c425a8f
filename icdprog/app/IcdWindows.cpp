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
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace zul {

IcdViews::IcdViews(QWidget& main) : main_(main) {
    message_ = new QDialog(&main);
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
    QObject::connect(cancel_, &QPushButton::clicked, [this] {
        if (onCancel) onCancel();
    });
}

void IcdViews::ShowMessageWindow(const std::string& caption, const std::string& text) {
    message_->setWindowTitle(QString::fromStdString(caption));
    messageText_->setText(QString::fromStdString(text));
    message_->show();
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
    if (onRunMainWindow) onRunMainWindow();
    main_.show();
    QApplication::exec();
}

void IcdViews::Linger(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool IcdViews::ShowModal(Tcntdlg& logic) {
    QDialog dialog(&main_);
    dialog.setWindowTitle("Start Connection");
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowCloseButtonHint);
    auto* form = new QFormLayout(&dialog);
    form->addRow(new QLabel("ICD Connection Settings"));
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
    auto refresh = [&] {
        port->blockSignals(true);
        port->clear();
        for (const std::string& p : logic.PortItems) port->addItem(QString::fromStdString(p));
        port->setCurrentIndex(logic.PortIndex);
        port->blockSignals(false);
        baud->clear();
        baud->setEditable(logic.BaudEditable);
        if (!logic.BaudEditable)
            for (const std::string& b : logic.BaudItems) baud->addItem(QString::fromStdString(b));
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
        logic.BaudText = baud->currentText().toStdString();
        if (logic.Button1Click()) dialog.accept();
    });
    return dialog.exec() == QDialog::Accepted;
}

std::optional<std::string> IcdViews::AskBurnCode(const std::string& prompt, const std::string& initial, bool decimalRequired) {
    for (;;) {
        QInputDialog dialog(&main_);
        dialog.setWindowTitle("Download to Taget Prompt");
        dialog.setLabelText(QString::fromStdString(prompt));
        dialog.setTextValue(QString::fromStdString(initial));
        dialog.setOkButtonText("Ok");
        dialog.setOption(QInputDialog::NoButtons, false);
        dialog.exec();
        const std::string text = dialog.textValue().toStdString();
        if (!decimalRequired || ParseDecimal(text)) return text;
        QMessageBox::warning(&main_, "Invalid number", "Please enter a decimal number");
    }
}

void IcdViews::Show() { progress_->show(); }
void IcdViews::Hide() { progress_->hide(); }
void IcdViews::SetCaption(const std::string& text) { progress_->setWindowTitle(QString::fromStdString(text)); }
void IcdViews::SetPercent(int percent) {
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
