/*
 * Turns the main window's buttons and keys into driver calls and shows the outcome in panels,
 * messages and a status line. Commands that use the driver lock the controls first and end in
 * EnableControls, which decides from the firmware type what may be used. Connect fills record_ and
 * partName_, which the downloads, the settings section and the enabling rules rely on later. The
 * listener methods copy the target state's run state, modes and appearance to the view. Close
 * saves the settings and disconnects, once.
 */
#include "ControlWindow.h"

#include "Download.h"
#include "HexCommentInfo.h"
#include "IniFile.h"
#include "InstallDirs.h"
#include "Messages.h"
#include "SettingsFile.h"
#include "SettingsListeners.h"
#include "VersionCompare.h"

#include <filesystem>

namespace zul {

namespace {

bool HasCom(const std::string& port) { return UpperAscii(port).find("COM") != std::string::npos; }

// Every "%t" (any case) replaced by `with`.
std::string ReplaceTargets(const std::string& text, const std::string& with) {
    // With "PIC16", "For %T" becomes "For PIC16". Inserted text is not scanned again, and a '%' at
    // the very end is copied as it is.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 't' || text[i + 1] == 'T')) {
            out += with;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Indexed by the state's ProgramMode and EraseMode, so the order must follow those values and the
// bounds in ModesChanged must follow the array sizes.
const char* const kModeTexts[2] = {"Fast (5V only)", "Normal (5V or 3V)"};
const char* const kEraseTexts[3] = {"Bulk", "When needed", "No Erase"};

}  // namespace

TControlWindow::TControlWindow(Parts parts, IControlView& view) : p_(std::move(parts)), view_(view) {
    IniFile ini = SettingsIniFile(p_.iniFile);
    ini.load();
    // Read through p_ because parts has already been moved from. The program folder serves until a
    // path has been stored.
    lastFolder_ = ini.readString("ICD Paths", "Last Path", p_.programDir);
    p_.recent.Load(ini, "ICDMRU");
    p_.state.SetRunState(0);
    view_.SetRunCaption("Run Program");
}

void TControlWindow::Error(const std::string& text) {
    p_.presenter.show(text, "ICD Error", MessageKind::Error, ButtonSet::Ok);
}

// Keeps a copy of the text in panels_ besides passing it to the view.
void TControlWindow::SetPanel(IControlView::Panel p, const std::string& text) {
    panels_[p] = text;
    view_.SetPanel(p, text);
}

// The Help button is left as it is, so help stays within reach while a command runs.
void TControlWindow::DisableAll() {
    for (int c = 0; c < IControlView::ControlCount; ++c)
        if (c != IControlView::HelpButton) view_.SetControlEnabled(IControlView::Control(c), false);
}

void TControlWindow::DisableControls() {
    busy_ = true;
    controlsEnabled_ = false;
    DisableAll();
}

// Starts from everything disabled, then opens what the firmware type allows. Type 0 gets four
// controls. Type 1 gets all of them, except Run when the part is MCP250XX. Other types get only
// the firmware update and the port setup, with a notice if the caller allows it.
void TControlWindow::EnableControls(bool reloadNoticeAllowed) {
    controlsEnabled_ = true;
    DisableAll();
    switch (record_.firmwareType) {
    case 0:
        for (auto c : {IControlView::ConfigurePortButton, IControlView::RecentButton,
                       IControlView::UpdateFirmwareButton, IControlView::DownloadButton})
            view_.SetControlEnabled(c, true);
        break;
    case 1:
        for (int c = 0; c < IControlView::ControlCount; ++c)
            view_.SetControlEnabled(IControlView::Control(c),
                                    !(c == IControlView::RunButton && partName_ == "MCP250XX"));
        break;
    default:
        view_.SetControlEnabled(IControlView::UpdateFirmwareButton, true);
        view_.SetControlEnabled(IControlView::ConfigurePortButton, true);
        if (reloadNoticeAllowed)
            p_.presenter.show("Current ZUL firmware needs reloading", "ICD", MessageKind::Information, ButtonSet::Ok);
        break;
    }
    busy_ = false;
    p_.connection.FormCreate();  // the port list again
    // Must come after the switch, which enables every control for type 1; this takes the
    // communication check away again when the port is not a COM port.
    if (record_.firmwareType == 1) view_.SetControlEnabled(IControlView::CheckCommButton, HasCom(record_.port));
}

void TControlWindow::ApplyModeRuleForPart() {
    ApplyModeRule(partName_, p_.dbg, p_.presenter, p_.state);
    ModesChanged();  // also when the rule left the state as it was, or set it without notice
}

void TControlWindow::SetTargetsSupported(const std::string& text) {
    // The text is remembered so that AppearanceChanged can fill it into a new message later.
    targetsSupported_ = text;
    view_.SetTargetMessage(ReplaceTargets(p_.state.MessageText, text), p_.state.MessageVisible, p_.state.MessageX,
                           p_.state.MessageY);
}

// Fills record_ through the connection dialog's logic, then sets the panels by firmware type. The
// panels are updated even when the connection failed; the result is the record's connected flag.
bool TControlWindow::Connect(bool automatic) {
    p_.connection.PrepareConnection(automatic, record_);
    partName_ = record_.processor;
    if (record_.firmwareType == 1) {
        SetPanel(IControlView::StatusPanel, partName_.empty() ? "Not Detected" : partName_);
        // The revision stays 0 if the entry is absent or the read fails; the "Rev #" text is then
        // left out, but UnitSuffix still gets the 0.
        uint8_t revision = 0, error[256] = {0};
        std::string type = record_.firmwareText;
        if (p_.dbg.DBG_READ_REVISION && p_.dbg.DBG_READ_REVISION(&revision, error, 255))
            type += " Rev #" + std::to_string(revision);
        type += UnitSuffix(revision, record_.families);
        SetPanel(IControlView::IcdTypePanel, type);
        // Bit 2 stands for PIC16 and bit 4 for PIC18, so a value of 6 names both. With neither bit
        // set, the earlier text stays.
        const bool pic16 = record_.families & 2, pic18 = record_.families & 4;
        if (pic16 && pic18)
            SetTargetsSupported("PIC16 and PIC18");
        else if (pic16)
            SetTargetsSupported("PIC16");
        else if (pic18)
            SetTargetsSupported("PIC18");
        // Type 1 alone does not prove a connection: a failed attempt can leave the type from an
        // earlier one, and a failed save clears only the connected flag.
        if (!record_.connected) return false;
        ApplyModeRuleForPart();
    } else if (record_.firmwareType >= 2) {
        view_.SetTargetMessage("", false, p_.state.MessageX, p_.state.MessageY);
        SetPanel(IControlView::IcdTypePanel, "ZUL");
        SetPanel(IControlView::StatusPanel, "Reload firmware");
    } else {
        SetPanel(IControlView::IcdTypePanel, record_.firmwareText);
        SetPanel(IControlView::StatusPanel, "");
    }
    SetPanel(IControlView::CommPanel,
             (HasCom(record_.port) ? record_.port : std::string("USB")) + " - " + std::to_string(record_.baud));
    if (record_.connected) {
        // Loaded afresh so that the connection keys PrepareConnection has just written are kept
        // when the recent list is saved.
        IniFile ini = SettingsIniFile(p_.iniFile);
        ini.load();
        p_.recent.Save(ini, "ICDMRU");
        SaveSettingsOrTell(ini, [this](const std::string& text) { ShowErrorMessage(p_.presenter, text); });
    }
    return record_.connected != 0;
}

// Locks and unlocks the controls itself, so callers need not. The outcome text is shown on success
// and on failure.
bool TControlWindow::DownloadFile(const std::string& file) {
    DisableControls();
    SetStatusLine("Downloading " + std::filesystem::path(file).filename().string() + " ...", false);
    // The road gets the part and firmware type before each download, because a new connection or
    // detection may have changed them.
    p_.road.PartName = partName_;
    p_.road.FirmwareType = record_.firmwareType;
    const bool ok = p_.road.DownloadFile(file);
    SetStatusLine(p_.road.Outcome, p_.road.OutcomeFailed);
    EnableControls(true);
    return ok;
}

void TControlWindow::SetStatusLine(const std::string& text, bool failed) {
    statusLine_ = text;
    view_.SetStatusLine(text, failed);
}

// The section depends on record_.port, so this must run while the record still describes the port
// the settings belong to.
void TControlWindow::SaveTargetSettings() {
    IniFile ini = SettingsIniFile(p_.iniFile);
    ini.load();
    p_.state.SaveSettings(ini, DriverSettingsSection(record_.port));
    SaveSettingsOrTell(ini, [this](const std::string& text) { ShowErrorMessage(p_.presenter, text); });
}

void TControlWindow::DownloadCommand() {
    DisableControls();
    // A cancelled dialog skips the download, and the call at the end unlocks the controls. The
    // folder is remembered whether or not the download succeeds.
    if (const auto file = view_.AskDownloadFile(lastFolder_)) {
        lastFolder_ = std::filesystem::path(*file).parent_path().string();
        DownloadFile(*file);
    }
    EnableControls(true);
}

void TControlWindow::RecentFileCommand(size_t index) {
    // An index past the end of the list is ignored without a message.
    if (index >= p_.recent.Count()) return;
    const std::string file = p_.recent.Item(index);  // the road reorders the list
    DownloadFile(file);
}

// One button does both: a nonzero run state halts the target, zero starts it. The state changes
// only after the driver accepted the call, so after an error the caption still matches the last
// known state.
void TControlWindow::RunCommand() {
    DisableControls();
    uint8_t error[256] = {0};
    if (p_.state.RunState != 0) {
        if (p_.dbg.DBG_HALT(error, 255))
            p_.state.SetRunState(0);
        else
            Error(FromShortString(error));
    } else {
        if (p_.dbg.DBG_RUN(error, 255))
            p_.state.SetRunState(1);
        else
            Error(FromShortString(error));
    }
    EnableControls(true);
}

// On success it takes over the part name, shows it and applies the mode rule for that part. On
// failure it changes neither the name nor the panel and returns the reason, leaving the caller to
// decide what to show.
bool TControlWindow::DetectTarget(std::string& error) {
    uint8_t name[256] = {0}, reason[256] = {0};
    if (!p_.dbg.DBG_TEST_TARGET(name, 255, reason, 255)) {
        error = FromShortString(reason);
        return false;
    }
    partName_ = FromShortString(name);
    SetPanel(IControlView::StatusPanel, partName_);
    ApplyModeRuleForPart();
    return true;
}

void TControlWindow::TestTargetCommand() {
    DisableControls();
    std::string error;
    if (DetectTarget(error)) {
        p_.presenter.show("Target test passed", "ICD", MessageKind::Information, ButtonSet::Ok);
    } else {
        Error(error);
        // The panel changes here, but partName_ keeps the last detected part.
        SetPanel(IControlView::StatusPanel, "Not Detected");
    }
    EnableControls(true);
}

void TControlWindow::TestIcdCommand() {
    DisableControls();
    uint8_t error[256] = {0};
    if (p_.dbg.DBG_TEST_ICD(error, 255))
        p_.presenter.show("ICD test passed", "ICD", MessageKind::Information, ButtonSet::Ok);
    else
        Error(FromShortString(error));
    EnableControls(true);
}

void TControlWindow::CheckCommCommand() {
    DisableControls();
    uint8_t report[256] = {0};
    // The driver's report is shown only when the test fails.
    if (p_.dbg.DBG_TEST_COMM(-1, report, 255))
        p_.presenter.show("COMM test passed for all baud rates", "ICD", MessageKind::Information, ButtonSet::Ok);
    else
        p_.presenter.show(FromShortString(report), "ICD", MessageKind::Error, ButtonSet::Ok);
    EnableControls(true);
}

void TControlWindow::ConfigurePortCommand() {
    // The settings must be saved before Connect, which can replace the port in record_ and with it
    // the section they belong to.
    SaveTargetSettings();
    busy_ = true;
    if (!Connect(false)) {
        busy_ = false;
        view_.CloseWindow();
    }
    EnableControls(true);
}

void TControlWindow::AdvancedCommand() {
    DisableControls();
    view_.ShowAdvancedWindow();
    DisableControls();
    // The part may have been changed in the advanced window, so it is detected again. A failure is
    // not reported here, and the panel keeps its text.
    std::string error;
    DetectTarget(error);
    EnableControls(true);
    busy_ = false;
}

void TControlWindow::UpdateFirmwareCommand() {
    DisableControls();
    if (p_.updateFirmware)
        p_.updateFirmware();  // ends with the controls enabled without the reload notice, or the window closed
    else
        EnableControls(true);
}

void TControlWindow::CloseAfterFailedConnection() {
    busy_ = false;
    view_.CloseWindow();
}

void TControlWindow::HelpCommand() { view_.OpenHelp(p_.compilerDir); }

void TControlWindow::ProductionTestCommand() {
    DisableControls();
    view_.ShowProductionTest();
    EnableControls(true);
}

void TControlWindow::KeyPressed(Key key) {
    // Keys do not depend on the buttons being enabled, so this check is what stops F7 from
    // starting a second download while a command holds the controls.
    if (!controlsEnabled_) return;
    switch (key) {
    case Key::F7:
        DownloadCommand();
        break;
    case Key::F2:
        RunCommand();
        break;
    case Key::F1:
        HelpCommand();
        break;
    case Key::ProductionTest:
        ProductionTestCommand();
        break;
    }
}

// Further calls return at once, so the settings are saved and the driver disconnected a single
// time.
void TControlWindow::Close() {
    if (closed_) return;
    closed_ = true;
    busy_ = true;
    IniFile ini = SettingsIniFile(p_.iniFile);
    ini.load();
    p_.recent.Save(ini, "ICDMRU");
    ini.writeString("ICD Paths", "Last Path", lastFolder_);
    // Matches PrepareConnection, which loads target settings only for type 1; for other types the
    // stored ones are left untouched.
    if (record_.firmwareType == 1) p_.state.SaveSettings(ini, DriverSettingsSection(record_.port));
    SaveSettingsOrTell(ini, [this](const std::string& text) { ShowErrorMessage(p_.presenter, text); });
    uint8_t error[256] = {0};
    // Comes after the saving, and an error from the driver is ignored because the window is
    // closing.
    if (p_.dbg.DBG_DISCONNECT) p_.dbg.DBG_DISCONNECT(error, 255);
}

void TControlWindow::StateChanged(uint8_t runState) {
    view_.SetRunCaption(runState != 0 ? "Stop Program" : "Run Program");
}

void TControlWindow::ModesChanged() {
    // A mode outside the table leaves its panel unchanged instead of reading past the array.
    if (p_.state.ProgramMode < 2) SetPanel(IControlView::ProgramModePanel, kModeTexts[p_.state.ProgramMode]);
    if (p_.state.EraseMode < 3) SetPanel(IControlView::EraseModePanel, kEraseTexts[p_.state.EraseMode]);
}

void TControlWindow::AppearanceChanged() {
    // The picture is replaced only when the named file exists; otherwise the one shown stays.
    if (!p_.state.ImageFile.empty() && std::filesystem::exists(p_.state.ImageFile))
        view_.ShowPicture(p_.state.ImageFile);
    // Sends the message again with the remembered target names, since its text, position or
    // visibility may have changed.
    SetTargetsSupported(targetsSupported_);
}

}  // namespace zul
