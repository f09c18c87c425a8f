// The thin windows of icd over its logic that start-up and the download road ask for: the message
// window, the connection dialog, the burn-code prompt, the progress window and the verification
// window. They own no state the logic needs.
#pragma once

#include "Connection.h"
#include "Download.h"
#include "Startup.h"

#include "Messages.h"

#include <QDialog>
#include <QWidget>

#include <functional>

class QLabel;
class QComboBox;
class QProgressBar;
class QPushButton;

namespace zul {

class IcdViews : public IStartupViews,
                 public IConnectionView,
                 public IBurnCodeDialog,
                 public IProgressView,
                 public IVerificationView {
public:
    IcdViews(QWidget& main, MessagePresenter& presenter);
    std::function<void()> onRunMainWindow;  // enables the main window
    std::function<void()> onTroubleshooter;
    std::function<void()> onSplitFirmwareNotice;
    void ShowMessageWindow(const std::string& caption, const std::string& text) override;
    void HideMessageWindow() override;
    void ShowTroubleshooter() override;
    void ShowSplitFirmwareNotice() override;
    void RunMainWindow() override;
    void Linger(int milliseconds) override;
    bool ShowModal(Tcntdlg& dialog) override;
    std::optional<std::string> AskBurnCode(const std::string& prompt, const std::string& initial,
                                           bool decimalRequired) override;
    void Show() override;
    void Hide() override;
    void SetCaption(const std::string& text) override;
    void SetPercent(int percent) override;
    void SetCancelEnabled(bool enabled) override;
    void ProcessEvents() override;
    void ShowResults(const VerificationReport& report) override;
    std::function<void()> onCancel;

    // The windows, for the tests.
    QDialog* MessageWindow() const { return message_; }
    QDialog* ProgressDialog() const { return progress_; }
    // Called with the burn-code dialog open instead of its loop (the tests answer it).
    std::function<void(QDialog&)> onBurnCodeShown;

private:
    QWidget& main_;
    MessagePresenter& presenter_;
    QDialog* message_;
    QLabel* messageText_;
    QDialog* progress_;
    QLabel* percent_;
    QProgressBar* bar_;
    QPushButton* cancel_;
};

}  // namespace zul
