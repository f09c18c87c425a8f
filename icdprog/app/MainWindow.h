// The main window "ICD Control Program": the picture of the unit with the target message, the
// command buttons, the status line (what the last download did), the five status panels and the keys F7, F2, F1 and Ctrl+Shift+P (production test).
// It draws what its logic (TControlWindow) tells it and hands every click and key to it.
#pragma once

#include "ControlWindow.h"

#include <QMainWindow>

#include <functional>

class QLabel;
class QAbstractButton;
class QToolButton;

namespace zul {

class FileDialogs;

// The open dialog's filter.
extern const char* const kDownloadFilter;

class IcdMainWindow : public QMainWindow, public IControlView {
    Q_OBJECT
public:
    explicit IcdMainWindow(FileDialogs& dialogs);
    void SetLogic(TControlWindow* logic) { logic_ = logic; }
    void BringToFront();

    // What the window opens; set by the program.
    std::function<void()> onAdvanced, onProductionTest, onConfigurePicture;
    std::function<void(const std::string&)> onHelp;

    // IControlView
    void SetControlEnabled(Control control, bool enabled) override;
    void SetPanel(Panel panel, const std::string& text) override;
    void SetRunCaption(const std::string& text) override;
    void SetStatusLine(const std::string& text, bool failed) override;
    void ShowPicture(const std::string& file) override;
    void SetTargetMessage(const std::string& text, bool visible, int x, int y) override;
    std::optional<std::string> AskDownloadFile(const std::string& folder) override;
    void ShowAdvancedWindow() override;
    void ShowProductionTest() override;
    void OpenHelp(const std::string& compilerDir) override;
    void CloseWindow() override;

    QAbstractButton* Button(Control control) const { return buttons_[control]; }
    QLabel* PanelLabel(Panel panel) const { return panels_[panel]; }
    static constexpr int kPanelWidths[PanelCount] = {110, 90, 90, 200, 140};
    QLabel* TargetMessage() const { return message_; }
    QLabel* StatusLine() const { return statusLine_; }
    QLabel* Picture() const { return picture_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillRecentMenu();

    FileDialogs& dialogs_;
    TControlWindow* logic_ = nullptr;
    QLabel* picture_;
    QLabel* message_;
    QLabel* statusLine_;
    QAbstractButton* buttons_[ControlCount] = {};
    QToolButton* recent_;
    QLabel* panels_[PanelCount] = {};
    void FitStatusBar();
};

}  // namespace zul
