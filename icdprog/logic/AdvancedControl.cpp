/*
 * Turns the advanced window's commands into driver calls and reports their outcome through message
 * boxes, the status text and the view. A typical command locks the controls with DisableAll, calls
 * the driver with an error buffer, records a successful change in the shared target state, then
 * unlocks with EnableAll. The part name kept here decides how the controls are enabled and is
 * handed to the download. Shown must run before the window is used, since it detects the part and
 * ticks the controls from the state; Hidden halts that session. Verification commands share one
 * path that fetches the driver's report and passes it to the results view.
 */
#include "AdvancedControl.h"

#include "Download.h"
#include "Messages.h"
#include "SettingsListeners.h"

#include <cstdio>
#include <sstream>

namespace zul {

namespace {

// The mask keeps the text at four digits: 0x3F gives "003F" and 0x12345 gives "2345".
std::string Hex4(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
    return text;
}

// Rounds to the given number of decimals and pads with zeros: 4.987 with 2 gives "4.99", 5 with 3
// gives "5.000".
std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace

// Finds one value in a reply of name=value lines. The name must match exactly, case included, and
// the first match wins. The split is at the first equals sign, so a value may hold further ones. A
// name that isn't there gives an empty string, which callers print as it is.
std::string DeviceIdValue(const std::string& reply, const std::string& name) {
    std::istringstream lines(reply);
    std::string line;
    while (std::getline(lines, line)) {
        // getline splits at the line feed only, so a carriage return would otherwise end up at the
        // end of the value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t eq = line.find('=');
        if (eq != std::string::npos && line.substr(0, eq) == name) return line.substr(eq + 1);
    }
    return {};
}

TAdvancedCtrl::TAdvancedCtrl(Parts parts, IAdvancedView& view) : p_(std::move(parts)), view_(view) {}

// The box comes first and the status text is set once it returns, so the error can still be read
// there after the box is closed.
void TAdvancedCtrl::Error(const std::string& text) {
    p_.presenter.show(text, "ICD Error", MessageKind::Error, ButtonSet::Ok);
    p_.state.SetStatusText(text);
}

void TAdvancedCtrl::Status(const std::string& text) { p_.state.SetStatusText(text); }

// Ends the progress display after a driver call that was given DriverProgressCallback. Needed on
// success and on failure alike; Finish is called only if the progress is still active after the
// cancel request.
void TAdvancedCtrl::CloseProgress() {
    p_.progress.RequestCancel();
    if (p_.progress.Active()) p_.progress.Finish();
}

// busy_ makes the four Choose handlers for modes and run state return at once, so a change of the
// controls made by the program isn't taken for a user's choice. It is set before the view is
// touched.
void TAdvancedCtrl::DisableAll() {
    busy_ = true;
    view_.SetControlsEnabled(false, part_ == "MCP250XX");
}

// The reverse order of DisableAll: busy_ is cleared last, so handlers fired while the controls are
// being enabled are still ignored. Calling it twice does no harm.
void TAdvancedCtrl::EnableAll() {
    view_.SetControlsEnabled(true, part_ == "MCP250XX");
    busy_ = false;
}

// Redetect goes first because it resets the run state and may change the modes through
// ApplyModeRule; the ticks set afterwards then show the final values.
void TAdvancedCtrl::Shown() {
    Visible = true;
    Redetect();
    view_.TickRunState(p_.state.RunState != 0);
    OptionsChanged();
    ModesChanged();
}

// Visible is cleared before the run state is reset, so a StateChanged that follows from it leaves
// the closed window alone.
void TAdvancedCtrl::Hidden() {
    view_.HideWriteOneWord();
    Visible = false;
    p_.state.SetStatusText("");
    uint8_t error[256] = {0};
    if (!p_.dbg.DBG_FORCE_CHIP(reinterpret_cast<const uint8_t*>("\0"), error, 255))
        p_.presenter.show(FromShortString(error), "ICD Error", MessageKind::Error, ButtonSet::Ok);
    p_.state.SetRunState(0);
}

void TAdvancedCtrl::ToHexFile() {
    DisableAll();
    // A cancelled dialog gives no file and skips both branches. The length is checked before
    // ToShortString writes the name into its fixed 256-byte buffer.
    if (const auto file = view_.AskSaveHexFile(); file && !FitsDriverText(*file)) {
        Error(FileNameTooLongText(*file));
    } else if (file) {
        uint8_t name[256], error[256] = {0};
        ToShortString(*file, name);
        const bool ok = p_.dbg.DBG_UPLOAD_FROM_TARGET(name, &ProgressWindow::DriverProgressCallback, error, 255);
        CloseProgress();
        if (ok)
            Status("Target device memory was saved at: " + *file);
        else
            Error(FromShortString(error));
    }
    EnableAll();
}

void TAdvancedCtrl::DeviceId() {
    DisableAll();
    uint8_t text[256] = {0}, error[256] = {0};
    // 6 is bits 1 and 2 together, the same bits SingleShot makes as 1 << family: 2 for family 1
    // and 4 for family 2. One reply therefore carries both IDs.
    if (p_.dbg.DBG_GET_DEVICE_ID(6, text, 255, error, 255)) {
        const std::string reply = FromShortString(text);
        const std::string message = "Pic16 Device ID: " + DeviceIdValue(reply, "PIC16") +
                                    "\n\rPic18 Device ID: " + DeviceIdValue(reply, "PIC18");
        p_.presenter.show(message, "ICD", MessageKind::Information, ButtonSet::Ok);
        Status(message);
    } else {
        Error(FromShortString(error));
    }
    EnableAll();
}

void TAdvancedCtrl::Configuration() {
    DisableAll();
    uint8_t raw[256] = {0}, fuses[256] = {0}, error[256] = {0};
    if (p_.dbg.DBG_READ_CONFIGURATION(raw, 255, fuses, 255, error, 255)) {
        Status("Configuration fuses read");
        view_.ShowConfiguration(FromShortString(raw), FromShortString(fuses));
    } else {
        Error(FromShortString(error));
    }
    EnableAll();
}

void TAdvancedCtrl::Checksum() {
    DisableAll();
    uint16_t checksum = 0;
    uint8_t error[256] = {0};
    const bool ok = p_.dbg.DBG_CALC_CHECKSUM(&checksum, &ProgressWindow::DriverProgressCallback, error, 255);
    // The progress is closed before the message box with the result opens.
    CloseProgress();
    if (ok)
        p_.presenter.show("Checksum = " + Hex4(checksum), "ICD", MessageKind::Information, ButtonSet::Ok);
    else
        Error(FromShortString(error));
    Status("Checksum = " + Hex4(checksum));
    EnableAll();
}

void TAdvancedCtrl::FromFile() {
    DisableAll();
    if (const auto file = view_.AskOpenFile("Download To Target")) {
        // The download takes the part name from here, so it must be set before DownloadFile. If
        // the download returns false, no status is added here.
        p_.road.PartName = part_;
        if (p_.road.DownloadFile(*file)) Status(*file + " was written to the target device");
    }
    EnableAll();
}

void TAdvancedCtrl::OneWord() { view_.ShowWriteOneWord(); }

// The target's name must be readable before calibration starts: if the first call fails, the
// second is skipped. Both write to the same error buffer, so one message covers either failure.
void TAdvancedCtrl::Calibrate(bool icdChip) {
    DisableAll();
    uint8_t name[256] = {0}, error[256] = {0};
    uint16_t word = 0;
    double clock = 0;
    if (!p_.dbg.DBG_GET_TARGET_NAME(name, 255, 0, error, 255) ||
        !p_.dbg.DBG_CALIBRATE_TARGET(&word, &clock, error, 255, icdChip ? 1 : 0)) {
        Error(FromShortString(error));
    } else {
        Status("Calibration value found:final clock:" + Fixed(clock, 3) + " opcode" + Hex4(word));
        p_.presenter.show("Opcode: " + Hex4(word) + "\n\rFinal Speed: " + Fixed(clock, 3), "ICD",
                          MessageKind::Information, ButtonSet::Ok);
    }
    EnableAll();
}

// Makes the driver treat the target as the part the user entered. Without a findPart function, or
// when it knows no such part, the driver isn't called. On any failure part_ stays as it was and
// the view is given the old name back.
void TAdvancedCtrl::Assign(const std::string& typed) {
    DisableAll();
    const std::optional<std::string> name = p_.findPart ? p_.findPart(typed) : std::nullopt;
    if (!name) {
        p_.presenter.show("Please enter a valid device", "ICD", MessageKind::Error, ButtonSet::Ok);
        view_.ShowPart(part_, false);
    } else {
        uint8_t text[256], error[256] = {0};
        ToShortString(*name, text);
        if (p_.dbg.DBG_FORCE_CHIP(text, error, 255)) {
            // Changed only after the driver accepted the part, and before EnableAll, which
            // compares part_ with "MCP250XX".
            part_ = typed;
            view_.ShowPart(typed, true);
            Status("The ICD software will now behave as if it detects the " + typed +
                   ". It will not try to redetect the chip until the redetect button is pressed.");
        } else {
            Error(FromShortString(error));
            view_.ShowPart(part_, false);
        }
    }
    EnableAll();
}

// Returns to the part the driver itself finds. If either call fails, part_ and the displayed name
// stay as they were.
void TAdvancedCtrl::Redetect() {
    DisableAll();
    p_.state.SetRunState(0);
    uint8_t name[256] = {0}, error[256] = {0};
    const uint8_t empty[1] = {0};
    // The order matters: the name is read only after the forced chip has been replaced by the
    // empty name.
    if (!p_.dbg.DBG_FORCE_CHIP(empty, error, 255) || !p_.dbg.DBG_GET_TARGET_NAME(name, 255, 0, error, 255)) {
        Error(FromShortString(error));
    } else {
        const std::string detected = FromShortString(name);
        // The mode rule is applied for the detected part before the controls are enabled again.
        ApplyModeRule(detected, p_.dbg, p_.presenter, p_.state);
        Status(detected + " detected.");
        part_ = detected;
        view_.ShowPart(detected, false);
    }
    EnableAll();
}

// A choice equal to the current mode is dropped, so ticking the controls from the state causes no
// driver call. The driver takes both modes in one call, so the unchanged program mode is sent
// along.
void TAdvancedCtrl::ChooseEraseMode(uint8_t mode) {
    if (busy_ || mode == p_.state.EraseMode) return;
    DisableAll();
    uint8_t error[256] = {0};
    if (p_.dbg.DBG_SET_ERASE_MODE(mode, p_.state.ProgramMode, error, 255)) {
        p_.state.SetEraseMode(mode);
        static const char* const texts[3] = {"Erase mode is changed to bulk erase",
                                             "Erase mode is changed to limited erase",
                                             "Erase mode is changed to no erase"};
        // Modes from 2 upwards share the last text, which keeps the index inside the table.
        Status(texts[mode < 3 ? mode : 2]);
    } else {
        // The state still holds the old mode, so this moves the tick back from the refused choice.
        ModesChanged();
        Error(FromShortString(error));
    }
    EnableAll();
}

// Counterpart of ChooseEraseMode: here the current erase mode is sent along, and the state changes
// only once the driver has accepted.
void TAdvancedCtrl::ChooseProgramMode(uint8_t mode) {
    if (busy_ || mode == p_.state.ProgramMode) return;
    DisableAll();
    uint8_t error[256] = {0};
    if (p_.dbg.DBG_SET_ERASE_MODE(p_.state.EraseMode, mode, error, 255)) {
        p_.state.SetProgramMode(mode);
        Status(mode == kProgramFast ? "Programming mode changed to programming only"
                                    : "Programming mode changed to erase program");
    } else {
        ModesChanged();
        Error(FromShortString(error));
    }
    EnableAll();
}

// Does nothing when the state already says halted. After a failure the tick is set again from the
// unchanged run state.
void TAdvancedCtrl::ChooseHalt() {
    if (busy_ || p_.state.RunState == 0) return;
    DisableAll();
    uint8_t error[256] = {0};
    if (p_.dbg.DBG_HALT(error, 255)) {
        p_.state.SetRunState(0);
        Status("Target halted");
    } else {
        view_.TickRunState(p_.state.RunState != 0);
        Error(FromShortString(error));
    }
    EnableAll();
}

// Mirror of ChooseHalt: run state 1 means the target is running, and a failed call puts the old
// tick back.
void TAdvancedCtrl::ChooseRun() {
    if (busy_ || p_.state.RunState == 1) return;
    DisableAll();
    uint8_t error[256] = {0};
    if (p_.dbg.DBG_RUN(error, 255)) {
        p_.state.SetRunState(1);
        Status("The target has been released from reset");
    } else {
        view_.TickRunState(p_.state.RunState != 0);
        Error(FromShortString(error));
    }
    EnableAll();
}

// The toggles change only the shared state; OptionsChanged is what draws these values in the view.
void TAdvancedCtrl::ToggleCpuFuseWarning() { p_.state.SetCpuFuseWarning(!p_.state.CpuFuseWarning); }
void TAdvancedCtrl::ToggleLowVoltageWarning() { p_.state.SetLowVoltageWarning(!p_.state.LowVoltageWarning); }
void TAdvancedCtrl::ToggleDownloadComplete() { p_.state.SetDownloadCompleteMessage(!p_.state.DownloadCompleteMessage); }
void TAdvancedCtrl::ChooseUpdateSource(uint8_t index) { p_.state.SetUpdateIndex(index); }

// Choosing the open frame again closes it. The second argument tells the view how the number of
// open frames changes: 1 when the first opens, 0 when one replaces another, -1 on closing.
void TAdvancedCtrl::ShowFrame(ToolFrame frame) {
    if (frame_ == frame) {
        frame_ = ToolFrame::None;
        view_.ShowFrame(ToolFrame::None, -1);
        return;
    }
    const int change = frame_ == ToolFrame::None ? 1 : 0;
    frame_ = frame;
    view_.ShowFrame(frame, change);
}

void TAdvancedCtrl::Vpp() {
    DisableAll();
    uint8_t error[256] = {0};
    if (p_.dbg.DBG_SET_PROGRAMMING_VOLTAGE(1, error, 255)) {
        p_.state.SetRunState(0);
        Status("There should now be Vpp on MCLR.");
    } else {
        Error(FromShortString(error));
    }
    EnableAll();
}

// Same driver call as ChooseRun, but without its early return: it is sent even if the state
// already says running. Vss relates to ChooseHalt in the same way.
void TAdvancedCtrl::Vdd() {
    DisableAll();
    uint8_t error[256] = {0};
    if (p_.dbg.DBG_RUN(error, 255)) {
        p_.state.SetRunState(1);
        Status("There should now be Vdd on MCLR.");
    } else {
        Error(FromShortString(error));
    }
    EnableAll();
}

void TAdvancedCtrl::Vss() {
    DisableAll();
    uint8_t error[256] = {0};
    if (p_.dbg.DBG_HALT(error, 255)) {
        p_.state.SetRunState(0);
        Status("There should now be Vss on MCLR.");
    } else {
        Error(FromShortString(error));
    }
    EnableAll();
}

// The family is a bit number: 1 asks with mask 2 and reads the PIC16 line, while 2 asks with mask
// 4 and reads the PIC18 line.
void TAdvancedCtrl::SingleShot(int family) {
    DisableAll();
    uint8_t text[256] = {0}, error[256] = {0};
    if (p_.dbg.DBG_GET_DEVICE_ID(static_cast<uint8_t>(1 << family), text, 255, error, 255)) {
        const std::string message =
            "Device ID: " + DeviceIdValue(FromShortString(text), family == 1 ? "PIC16" : "PIC18");
        p_.presenter.show(message, "ICD", MessageKind::Information, ButtonSet::Ok);
        Status(message);
    } else {
        Error(FromShortString(error));
    }
    EnableAll();
}

void TAdvancedCtrl::ReadVdd() {
    DisableAll();
    double volts = 0;
    uint8_t error[256] = {0};
    if (p_.dbg.DBG_READ_VDD(&volts, error, 255)) {
        const std::string message = "Target Vdd = " + Fixed(volts, 2);
        p_.presenter.show(message, "ICD", MessageKind::Information, ButtonSet::Ok);
        Status(message);
    } else {
        Error(FromShortString(error));
    }
    EnableAll();
}

// These numbers differ from those of ChooseEraseMode: here 2 erases the whole chip and 0 program
// memory, while there 2 means no erase.
void TAdvancedCtrl::Erase(uint8_t mode) {
    DisableAll();
    uint8_t error[256] = {0};
    if (p_.dbg.DBG_ERASE_CHIP(mode, error, 255))
        Status(mode == 2 ? "Chip erase complete" : mode == 0 ? "Program Memory Erased" : "Data EEPROM erased");
    else
        Error(FromShortString(error));
    EnableAll();
}

// Shared end of both verify commands. ok says only that the driver finished its run; whether the
// memory matched is told by the length of the report. The failure path leaves the controls locked
// and relies on the caller's EnableAll.
void TAdvancedCtrl::Verification(bool ok, const std::string& error) {
    if (!ok) {
        Error(error);
        CloseProgress();
        return;
    }
    CloseProgress();
    // Unlocked before the results are shown, so the controls are usable while that view is open.
    // The caller's later EnableAll merely repeats this.
    EnableAll();
    uint32_t length = 0;
    uint8_t text[256] = {0};
    // The first call passes no buffer and asks just for the length, so the second can be given a
    // string of the right size.
    if (!p_.dbg.DBG_GET_VERIFICATION_RESULTS(nullptr, 0, &length, text)) {
        Error(FromShortString(text));
        return;
    }
    if (length == 0) {
        Status("Verification 100% complete");
        return;
    }
    Status("There were verification errors");
    std::string report(length, '\0');
    if (!p_.dbg.DBG_GET_VERIFICATION_RESULTS(report.data(), length, &length, text)) {
        Error(FromShortString(text));
        return;
    }
    // The second call may report another length. After 500 bytes were reserved, 480 trims the text
    // to 480, while 600 leaves it at 500.
    report.resize(std::min<size_t>(length, report.size()));
    ShowVerificationResults(p_.verification, report);
}

void TAdvancedCtrl::VerifyBlank(int32_t area) {
    DisableAll();
    uint8_t error[256] = {0};
    const bool ok = p_.dbg.DBG_VERIFY_BLANK(area, 1, &ProgressWindow::DriverProgressCallback, error, 255);
    Verification(ok, FromShortString(error));
    EnableAll();
}

// Cancelling the dialog verifies nothing and only unlocks the controls. A name too long for the
// driver is refused before it is converted.
void TAdvancedCtrl::VerifyAgainstFile() {
    DisableAll();
    if (const auto file = view_.AskOpenFile("Verify Hex file"); file && !FitsDriverText(*file)) {
        Error(FileNameTooLongText(*file));
    } else if (file) {
        uint8_t name[256], error[256] = {0};
        ToShortString(*file, name);
        const bool ok = p_.dbg.DBG_VERIFY_HEX_FILE(name, &ProgressWindow::DriverProgressCallback, error, 255);
        Verification(ok, FromShortString(error));
    }
    EnableAll();
}

void TAdvancedCtrl::StateChanged(uint8_t runState) {
    if (Visible) view_.TickRunState(runState != 0);
}

void TAdvancedCtrl::MessageChanged(const std::string& text) { view_.ShowStatus(text); }

void TAdvancedCtrl::OptionsChanged() {
    view_.TickOptions(p_.state.CpuFuseWarning, p_.state.LowVoltageWarning, p_.state.DownloadCompleteMessage,
                      p_.state.UpdateIndex);
}

// Ticks the modes with the controls disabled, then enables them only if no command is running.
// Called from a failed Choose handler, it leaves them disabled until that handler's own EnableAll.
void TAdvancedCtrl::ModesChanged() {
    const bool wasBusy = busy_;
    view_.SetControlsEnabled(false, part_ == "MCP250XX");
    view_.TickModes(p_.state.ProgramMode, p_.state.EraseMode);
    if (!wasBusy) view_.SetControlsEnabled(true, part_ == "MCP250XX");
}

}  // namespace zul
