// The Debug Configure window: the debugger choice, the options grid, debug profiles, reloading the
// target and starting the stand-alone program for the hardware set-up.
//
// In: the probed debugger libraries, the rows of ConfigureLogic, the user's edits and button presses.
// Out: the rows shown with an editor per type (B True/False, I and S text, L the choices, R read only),
// the values applied to qev.ini through ConfigureLogic, and requests to the controller.
#pragma once

#include "DebugDockForm.h"

#include <functional>

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace zul {

class TDebugFormConfigure : public TDebugDockForm {
    Q_OBJECT

public:
    TDebugFormConfigure(DebugController* controller, ConfigureLogic& logic, std::string iniPath,
                        QWidget* parent = nullptr);

    // Probes the candidate libraries and selects the saved choice.
    void RefreshDebuggerList(std::vector<std::string> candidates);
    // Fills the debugger list from the logic's names and selection.
    void ShowDebuggers();
    // Fills the grid from the logic's rows.
    void ShowRows();
    // Without a session: the rows again with the chosen debugger's own, as the library gives them
    // before any connection (the serial build's Port and Baud Rate; none from the USB build).
    void ShowRowsWithoutSession();
    void Apply();
    void Abort();
    void EnableProfileButtons(bool on);
    void EnableReloadButtons(bool on);
    std::vector<std::string> ShownValues() const;

    bool SessionStarted() override;
    bool SessionEnded() override;

    // The debugger chosen in the list: the controller restarts the session with it.
    std::function<void()> OnDebuggerChanged;
    // "ICD Program"
    std::function<void()> OnLaunchConfiguration;
    // A debug profile loaded from or saved to a ".dbg" file: the snapshot options go with it.
    std::function<void(const std::string&file)> OnProfileLoaded, OnProfileSaved;
    // A message for the user (a value that could not be applied).
    std::function<void(const std::string&)> OnMessage;

    QComboBox* debuggerList() const { return cfdebugger_; }
    QTableWidget* grid() const { return cfparams_; }
    QPushButton* applyButton() const { return cfapply_; }
    QPushButton* abortButton() const { return cfabort_; }

private:
    void ItemChanged();
    void ReportApply(const std::string& message);

    ConfigureLogic& logic_;
    std::string iniPath_;
    QToolButton *loadbtn_, *saveprbtn_, *reloadbut_, *configbtn_;
    QComboBox* cfdebugger_;
    QTableWidget* cfparams_;
    QPlainTextEdit* cfhint_;
    QPushButton *cfapply_, *cfabort_;
    bool filling_ = false;
};

}  // namespace zul
