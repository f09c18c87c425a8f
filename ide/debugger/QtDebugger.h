// The IDE's debugger front end as the shell sees it: the Debug window with the Configure and Monitor
// windows, the controller, the editors' markers through the main window's notebook, and the value
// hint's timer.
//
// In: the shell's calls (DebuggerFrontEnd) and the main window found from the Debug window's parent.
// Out: a debug session driven by DebugController; the install's plug-in folders probed for debugger
// libraries, qev.ini for the settings.
#pragma once

#include "DebuggerFrontEnd.h"
#include "HintLogic.h"

#include <QTimer>

#include <memory>

namespace zul {

class ConfigureLogic;
class ControllerTargetAccess;
class DataEeLogic;
class RamLogic;
class StackLogic;
class TDebugFormDataEE;
class TDebugFormRAM;
class TDebugFormStack;
class DebugController;
struct DebugSeams;
class MainWindow;
class ShellEditors;
class TDbgForm;
class TDebugFormConfigure;
class TDebugFormEval;
class TDebugFormLog;
class TDebugFormMonitor;
class TDebugFormBreaks;
class TDebugFormPeripherals;
class TDebugFormROM;
class TDebugFormWatches;
class TFormEditHint;
class Tfqevdbgsnap;
class SnapshotDialogLogic;

class QtDebugger : public DebuggerFrontEnd {
public:
    QtDebugger();
    ~QtDebugger() override;

    QWidget* CreateDebugWindow(QWidget* parent) override;
    bool IsDebugging() const override;
    void ToggleBreakAt(const QString& fileName, int line) override;
    void EditorMouseMove(int x, int y) override;
    void HideAllWindows() override;
    void ShowDebugWindow(DebugWindow window) override;
    void ResetWindows() override;
    void LoadLayout(const IniFile& settings) override;
    void SaveLayout(IniFile& settings) override;
    void RefreshBreakMarkers() override;
    void ReloadAfterCompile() override;
    void UpdateCurrentLine(bool bringToFront) override;
    void Reset() override;
    void Run() override;
    void Halt() override;
    void Step() override;
    void StepOver() override;
    void RunToCursor() override;
    void Snapshot() override;
    void StartSession() override;
    void StopSession(bool closeWindow, std::function<void()> continuation) override;

    DebugController* controller() const { return controller_.get(); }
    ConfigureLogic& configureLogic() const { return *configure_; }
    // Called with the controller's seams before the controller is made (tests: stand-in libraries).
    std::function<void(DebugSeams&)> AdjustSeams;

    // The expression under the pointer in a source line at a column (0-based); empty: none.
    std::function<std::string(const std::string& line, int column)> HintExpression;

private:
    std::unique_ptr<ConfigureLogic> configure_;
    std::unique_ptr<ShellEditors> editors_;
    std::unique_ptr<DebugController> controller_;
    TDbgForm* form_ = nullptr;
    TDebugFormConfigure* configureWindow_ = nullptr;
    TDebugFormMonitor* monitor_ = nullptr;
    TDebugFormROM* rom_ = nullptr;
    TDebugFormBreaks* breaksWindow_ = nullptr;
    TDebugFormPeripherals* peripherals_ = nullptr;
    TDebugFormWatches* watchesWindow_ = nullptr;
    TDebugFormEval* evalWindow_ = nullptr;
    TDebugFormLog* logWindow_ = nullptr;
    TFormEditHint* hint_ = nullptr;
    // The RAM (with the session's read service), Data EE and Stack windows and their logic.
    std::unique_ptr<ControllerTargetAccess> targetAccess_;
    std::unique_ptr<RamLogic> ramLogic_;
    std::unique_ptr<DataEeLogic> dataEeLogic_;
    std::unique_ptr<StackLogic> stackLogic_;
    TDebugFormRAM* ram_ = nullptr;
    TDebugFormDataEE* dataEe_ = nullptr;
    TDebugFormStack* stack_ = nullptr;
    // The snapshot options live as long as the IDE; the dialog shows them.
    std::unique_ptr<SnapshotDialogLogic> snapshot_;
    Tfqevdbgsnap* snapshotDialog_ = nullptr;
    void WriteSnapshot();
    HintMouseTracker mouse_;
    void HintTimerTimeout();
    QTimer hintTimer_;
};

}  // namespace zul
