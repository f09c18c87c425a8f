// The main window's logic ("ICD Control Program"): the connect operation every reconnection goes
// through, the commands of its buttons and keys, which controls are enabled for the unit's firmware,
// the five status panels and the recent-file list. The window itself only draws what this tells it.
//
// In: the connection logic, the driver entries, the target state (a listener of it), the download
// road, qev.ini's path, and the view. Out: the view's controls, panels, captions and status line (the
// outcome of the last download); the driver called; "ICDMRU" and [ICD Paths] "Last Path" in qev.ini.
#pragma once

#include "Connection.h"
#include "DriverBinding.h"
#include "MRUList.h"
#include "TargetState.h"

#include <functional>
#include <optional>
#include <string>

namespace zul {

class DownloadRoad;
class MessagePresenter;

class IControlView {
public:
    enum Control {
        DownloadButton,
        RecentButton,
        TestTargetButton,
        RunButton,
        UpdateFirmwareButton,
        TestIcdButton,
        ConfigurePortButton,
        CheckCommButton,
        HelpButton,
        AdvancedButton,
        ControlCount
    };
    enum Panel { StatusPanel, ProgramModePanel, EraseModePanel, IcdTypePanel, CommPanel, PanelCount };
    virtual ~IControlView() = default;
    virtual void SetControlEnabled(Control control, bool enabled) = 0;
    virtual void SetPanel(Panel panel, const std::string& text) = 0;
    virtual void SetRunCaption(const std::string& text) = 0;
    // The status line under the picture and the buttons: what the last download did; `failed` when
    // the target was not programmed as the file asks.
    virtual void SetStatusLine(const std::string& text, bool failed) = 0;
    // The picture and the target message drawn on it.
    virtual void ShowPicture(const std::string& file) = 0;
    virtual void SetTargetMessage(const std::string& text, bool visible, int x, int y) = 0;
    // The open dialog ("Download To Target"); nullopt when cancelled.
    virtual std::optional<std::string> AskDownloadFile(const std::string& folder) = 0;
    virtual void ShowAdvancedWindow() = 0;
    virtual void ShowProductionTest() = 0;
    virtual void OpenHelp(const std::string& file) = 0;
    virtual void CloseWindow() = 0;
};

class TControlWindow : public ITargetStateListener {
public:
    struct Parts {
        Tcntdlg& connection;
        const DbgEntries& dbg;
        TTargetState& state;
        DownloadRoad& road;
        TMRUList& recent;  // the list the road adds to
        MessagePresenter& presenter;
        std::string iniFile;                   // qev.ini
        std::string programDir;                // the executable's folder (the open dialog's first folder)
        std::string compilerDir;               // where the help file is
        std::function<void()> updateFirmware;  // the firmware update road
    };
    TControlWindow(Parts parts, IControlView& view);

    bool Connect(bool automatic);
    void DisableControls();
    void EnableControls(bool reloadNoticeAllowed);
    bool DownloadFile(const std::string& file);
    void SaveTargetSettings();
    void SetTargetsSupported(const std::string& text);
    // The firmware update road; it disables and enables the controls itself.
    void SetUpdateFirmware(std::function<void()> road) { p_.updateFirmware = std::move(road); }
    // For the firmware road: a status panel, and the close after a failed reconnection (the busy flag
    // cleared first, so that the close is not refused and the program ends).
    void ShowPanel(IControlView::Panel p, const std::string& text) { SetPanel(p, text); }
    void CloseAfterFailedConnection();

    // Commands of the buttons and keys.
    void DownloadCommand();
    void RecentFileCommand(size_t index);
    void RunCommand();
    void TestTargetCommand();
    void TestIcdCommand();
    void CheckCommCommand();
    void ConfigurePortCommand();
    void AdvancedCommand();
    void UpdateFirmwareCommand();
    void HelpCommand();
    void ProductionTestCommand();
    enum class Key { F7, F2, F1, ProductionTest };
    void KeyPressed(Key key);  // ignored while the controls are disabled

    bool CanClose() const { return !busy_; }
    void Close();  // saves the list and paths, the settings, disconnects

    // ITargetStateListener
    void StateChanged(uint8_t runState) override;
    void ModesChanged() override;
    void AppearanceChanged() override;

    const Tconnectioninfo& Record() const { return record_; }
    const std::string& PartName() const { return partName_; }
    const TMRUList& Recent() const { return p_.recent; }
    bool Busy() const { return busy_; }
    bool ControlsEnabled() const { return controlsEnabled_; }
    const std::string& Panel(IControlView::Panel p) const { return panels_[p]; }
    const std::string& StatusLine() const { return statusLine_; }
    std::string LastFolder() const { return lastFolder_; }

private:
    void SetPanel(IControlView::Panel p, const std::string& text);
    void SetStatusLine(const std::string& text, bool failed);
    void DisableAll();
    void ApplyModeRuleForPart();
    // Asks the driver for the target; on success shows its part and applies the part's mode rule.
    bool DetectTarget(std::string& error);
    void Error(const std::string& text);

    Parts p_;
    IControlView& view_;
    Tconnectioninfo record_;
    std::string partName_;
    std::string targetsSupported_;
    std::string panels_[IControlView::PanelCount];
    std::string statusLine_;
    std::string lastFolder_;
    bool busy_ = false;
    bool controlsEnabled_ = true;
    bool closed_ = false;
};

}  // namespace zul
