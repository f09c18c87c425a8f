// The Debug window: the debugger controller's view, a dockable window with a status bar (PC, W and
// the session's status), the run-control toolbar and a page control that holds the debug windows.
//
// In: the controller's display requests (DebugHost) and the user's toolbar presses. Out: the state
// table shown in colour, the commands handed to the controller, the 200 ms stop timer driving the
// controller's stop, and message boxes. The window owns no session state: DebugController does.
#pragma once

#include "DebugController.h"
#include "DockForm.h"

#include <QTimer>

#include <functional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QToolBar;

namespace zul {

class IniFile;
class TDebugDockForm;
class TDebugFormConfigure;

class TDbgForm : public DockForm, public DebugHost {
    Q_OBJECT

public:
    explicit TDbgForm(QWidget* parent = nullptr);

    void SetController(DebugController* controller) { controller_ = controller; }
    void SetConfigureWindow(TDebugFormConfigure* configure) { configure_ = configure; }
    // Docks a debug window as a page.
    void AddPage(TDebugDockForm* window);
    // A debug window's toolbar, on only while halted and ready (the Breaks and Watches toolbars).
    void AddToolbarSwitch(std::function<void(bool on)> toolbarSwitch) {
        toolbarSwitches_.push_back(std::move(toolbarSwitch));
    }

    // --- The debug windows' layout and visibility ----------------------------------------------
    // The windows are the controller's windows that are TDebugDockForm, by DebugController::WindowIndex;
    // each one's layout section and visibility key is its class name (DebugWindowClassName).
    static constexpr int PageControlTag = 500;
    void SetIniPath(std::string path) { iniPath_ = std::move(path); }  // qev.ini: "DebugVisibility"
    TDebugDockForm* debugWindow(int index) const;
    // A window dropped into a panel or floating is placed by the docking library of this window's dock.
    void LoadLayout(const IniFile& ini);
    void SaveLayout(IniFile& ini);
    void ResetWindows();
    void HideAllWindows();
    void ShowDebugWindow(int index);
    bool IsDebugWindowVisible(int index) const;
    void SetDebugWindowVisible(int index, bool on);
    void SaveVisibility();
    bool IsPage(const TDebugDockForm* window) const;
    void ShowPage(TDebugDockForm* window);
    void DockAsPage(TDebugDockForm* window, bool visible);
    QMenu* windowsMenu() const { return windowsMenu_; }
    // A debug window dragged onto this window comes back as a page (its bounds the page control's);
    // any other window is not this window's to take and the drop zones place it.
    std::optional<QRect> DockOverRect(const QList<QDockWidget*>& clients, QPoint global) override;
    void DockDropClient(QDockWidget* client) override;

    // DebugHost
    void ShowState(const DebugStateView& view) override;
    void ShowStatusText(const std::string& text) override;
    void ShowErrorBox(const std::string& text) override;
    void Inform(const std::string& text) override;
    bool Ask(const std::string& caption, const std::string& text, AskDefault defaultButton) override;
    void SetBusyCursor(bool busy) override;
    void StartStopTimer() override;
    void StopStopTimer() override;
    bool IsControllerVisible() override { return isVisible(); }
    void ShowController() override;
    void CloseController() override;
    void LoadVisibility() override;
    bool AnySessionWindowVisible() override;
    void HideSessionWindows() override;
    void SetWindowActionsEnabled(bool on) override;
    void SetDebugActions(bool, bool) override {}
    void OptionRowsRebuilt() override;

    QLabel* statusPane(int n) const { return panes_[n]; }
    QAction* action(const char* name) const;
    QTabWidget* pages() const { return pageControl_; }

    // When false, message boxes are not shown (tests read the controller's error list instead).
    bool ShowBoxes = true;

private:
    DebugController* controller_ = nullptr;
    TDebugFormConfigure* configure_ = nullptr;
    QLabel* panes_[3];
    QToolBar* toolBar_;
    QTabWidget* pageControl_;
    QTimer stopTimer_;
    bool busy_ = false;
    std::vector<std::function<void(bool)>> toolbarSwitches_;
    std::string iniPath_;
    QMenu* windowsMenu_ = nullptr;  // PopupMenuDebugWindows
    class DockingLib* dockingLib() const;
    // Page drag: a left-button drag of a tab, once past the drag distance, drags the current page's
    // window through the docking library; out of the pages it is a window of the library's own.
    bool eventFilter(QObject* watched, QEvent* event) override;
    struct PageDrag {
        bool pressed = false;
        QPoint pressGlobal;
        TDebugDockForm* window = nullptr;  // while dragging
    } pageDrag_;
    void EndPageDrag(QPoint global);
    // Each page's widget follows its tab: only the current tab's page shows, and only when the tab shows.
    void FollowTabs();
};

}  // namespace zul
