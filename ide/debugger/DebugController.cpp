/*
 * Runs a debugging session: connects to the debugger unit, loads the program, then runs, steps and
 * halts it and keeps breakpoints, source markers and windows in step with it. ConnectAndLoad is
 * the start-up path, and each of its stages goes on only while state_ is 3, the ready state the
 * stage before must leave behind. A run control moves from 3 to 4, and AfterHalt brings it back
 * through 7 to 3. Driver calls report failure through err_ and an unload or lost link through
 * TRequestUnloadException. Stopping is polled, because the driver may be freed only when no call
 * is in progress.
 */
#include "DebugController.h"

#include "DebugTargetAccess.h"
#include "DebuggerPlugins.h"
#include "IniFile.h"
#include "InstallDirs.h"
#include "PicDisassembler.h"
#include "RamLogic.h"
#include "RomHexImage.h"
#include "StackLogic.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

namespace zul {

namespace {

// The digits argument is a minimum width and cuts nothing: Hex(0x1A, 4) gives "001A", while
// Hex(0x12345, 4) gives all five digits. The longest 32-bit value needs eight digits and fits the
// buffer.
std::string Hex(uint32_t value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
    return buffer;
}

std::string Fixed2(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

// A leading '@' is how the stepping code tells a routine made by the compiler from one of the
// user's; such a routine is run over even by a step into.
bool StartsWithAt(const std::string& name) { return !name.empty() && name[0] == '@'; }

}  // namespace

// The seams let a caller put its own driver and watch library in place. An empty maker gets the
// real proxy here, so later code can call both makers without a check; the other seams stay
// optional and are tested at each use.
DebugController::DebugController(DebugHost& host, DebugEditors& editors, ConfigureLogic& configure, DebugSeams seams)
    : host_(host), editors_(editors), configure_(configure), seams_(std::move(seams)) {
    if (!seams_.makeDriver) seams_.makeDriver = [](const std::string& f) { return std::make_unique<TDbgProxy>(f); };
    if (!seams_.makeWatch) seams_.makeWatch = [](const std::string& f) { return std::make_unique<TWatchProxy>(f); };
    SetState(0);
}

DebugController::~DebugController() = default;

// Reads whatever the last driver call left in err_. The buffer starts with a length byte, which is
// why callers put 0 in err_[0] before a call: without that, a call that fails without a text would
// show the message of an earlier one. Take the text before the next call that writes to err_.
std::string DebugController::DriverText() const { return ShortToString(err_); }

// --- State -------------------------------------------------------------------------------------

// clang-format off
void DebugController::SetState(int state) {
    // An unchanged state sends nothing to the host, so callers may repeat a state freely.
    // kConnectionLost is sticky: only 5 (a new attempt) and 0 (the end of the session) leave it.
    // That is what lets the handlers for TRequestUnloadException call SetState(1) without asking
    // whether it was a TLinkLostException, for the lost state then simply stays.
    if (state == state_) return;
    if (state_ == kConnectionLost && state != 5 && state != 0) return;
    state_ = state;
    DebugStateView v;
    v.state = state;
    v.statusChanged = state != 0;
    auto row = [&](const char* text, const char* fill, const char* colour, bool pcw) {
        v.statusText = text;
        v.fill = fill;
        v.textColour = colour;
        v.showPcW = pcw;
        if (pcw) {
            // The texts are built from pc_ and w_ at the moment of the change, so both must be up
            // to date before SetState is called. With pc_ 0x1A and w_ 5 the window gets "PC=001A"
            // and "W=05".
            v.pcText = "PC=" + Hex(static_cast<uint32_t>(pc_) & 0xFFFF, 4);
            v.wText = "W=" + Hex(w_, 2);
        }
    };
    switch (state) {
    case 0: v.windowActions = false; break;
    case 1: row("Not Ready", "red", "white", false); v.reset = true; v.reloadButtons = true; break;
    case 2: row("Loading", "aqua", "black", false); break;
    case 3:
        row("", "buttonface", "black", true);
        // The clock is put into the text here and not followed later, which is why ResetTarget and
        // AfterHalt ask for it before they set state 3.
        v.statusText = "Ready MCU at " + Fixed2(clockMHz_) + " MHz";
        v.run = v.step = v.stepOver = v.runTo = v.reset = v.snapshot = true;
        v.reloadButtons = v.profileButtons = true;
        break;
    case 4: row("Running", "yellow", "black", false); v.halt = true; v.runVisible = false; break;
    case 5: row("Attaching", "aqua", "black", false); break;
    case 6: row("No Communication", "red", "white", false); v.reset = true; v.reloadButtons = true; break;
    case 7: row("Busy", "aqua", "black", true); break;
    case 8: row("Reading RAM", "yellow", "black", false); break;
    case 9: row("Busy", "aqua", "black", true); break;
    case kConnectionLost: row("Connection Lost", "red", "white", false); v.reset = true; v.reloadButtons = true; break;
    default: break;
    }
    host_.ShowState(v);
    // A running target has no current line; the markers come back with UpdateCurrentLine after the
    // halt.
    if (state == 4) ClearCurrentLines();
}
// clang-format on

void DebugController::ShowError(const std::string& text) {
    // Besides the box, the text is kept in errors_ with the time in front, for example "14:03:27
    // " and then the message. The stamp takes ten characters and its terminator, within the 16 of
    // the buffer.
    host_.ShowErrorBox(text);
    char stamp[16];
    const std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%H:%M:%S  ", std::localtime(&now));
    errors_.push_back(stamp + text);
}

// --- Starting --------------------------------------------------------------------------------

bool DebugController::LoadWatchDll() {
    // The watch library outlives a session: EndSession frees only the driver, so a second start
    // finds watch_ set and returns at once. On failure watch_ stays null, and StartSession gives
    // up before it touches a window or the driver.
    if (watch_) return true;
    try {
        watch_ = seams_.makeWatch(seams_.watchLibrary);
    } catch (const std::exception& e) {
        host_.ShowErrorBox(e.what());
        return false;
    }
    return true;
}

// A non-null driver_ is the mark of a session, so a second start does nothing. The watch library
// comes first, since the later steps use watch_->Entries() without a check.
void DebugController::StartSession() {
    if (driver_) return;
    if (!LoadWatchDll()) return;
    SetState(1);
    if (!host_.IsControllerVisible()) {
        host_.ShowController();
        host_.LoadVisibility();
    } else if (!host_.AnySessionWindowVisible()) {
        host_.LoadVisibility();  // the Debug window stayed open with its windows hidden since the layout was loaded
    }
    host_.SetWindowActionsEnabled(true);
    host_.SetDebugActions(false, true);
    CreateDriverProxy();
    host_.SetBusyCursor(false);
}

// A missing file name is thrown as the same error a failed load gives, so both end in one handler:
// state 0, a message, and driver_ still null, which means no session exists.
void DebugController::CreateDriverProxy() {
    try {
        if (configure_.DebuggerFile().empty()) throw DebuggerLibraryError("No debugger library was found.");
        driver_ = seams_.makeDriver(configure_.DebuggerFile());
    } catch (const std::exception& e) {
        SetState(0);
        host_.ShowErrorBox(e.what());
        return;
    }
    // Hooked up before the first call that talks to the unit. From then on a link failure in any
    // such call reaches LoseConnection before the exception gets back to the method that made the
    // call.
    driver_->OnLinkLost = [this](const std::string& text) { LoseConnection(text); };
    err_[0] = 0;
    driver_->SetWarningCallback(DebuggerWarningCallback, err_);
    try {
        if (seams_.traceLog) {
            err_[0] = 0;
            if (!driver_->StartLog(err_)) ShowError(DriverText());
        }
        // An unload request can already arrive during these calls. The handler then returns
        // without connecting and leaves the ending of the session to StopTimerTick.
        driver_->SetDirectory(seams_.devicesFile);
    } catch (const TRequestUnloadException&) {
        return;
    }
    ConnectAndLoad();
}

int DebugController::ResolveDebugFile() const {
    // The choice is 3 for the .cod file and 4 for the .cof file. With both present the newer one
    // wins whatever the editor prefers, so a stale file of another format is not loaded; with
    // equal times the preference decides, and anything but 3 means 4. A file whose time cannot be
    // read counts as absent. With neither there, the preference is returned and the load step
    // reports the missing file.
    const int preferred = editors_.DebugFileChoice();
    const std::string base = editors_.MainFileBase();
    auto written = [](const std::string& file) {
        std::error_code error;
        const auto time = std::filesystem::last_write_time(file, error);
        return error ? std::optional<std::filesystem::file_time_type>() : std::optional(time);
    };
    const auto cof = written(base + ".cof"), cod = written(base + ".cod");
    if (cof && cod) {
        if (*cof != *cod) return *cof > *cod ? 4 : 3;
        return preferred == 3 ? 3 : 4;
    }
    if (cof) return 4;
    if (cod) return 3;
    return preferred;
}

std::string DebugController::ConnectionHint() const {
    // Names the port that was tried, so the user knows what to change. A value counts as a serial
    // port only when "Com", in any case, is followed by nothing but digits, and the size test
    // makes sure there is at least one digit for stoi. For "COM3" the settings key COM3 is read,
    // and without it the text says /dev/ttyS2. An empty value or a single blank means that no port
    // was chosen.
    std::string tried = "The debugger type \"" + configure_.DebuggerName() + "\" tried ";
    const std::string port = configure_.GetRowValue("Port");
    if (port.size() > 3 && equalsNoCase(port.substr(0, 3), "Com") &&
        port.find_first_not_of("0123456789", 3) == std::string::npos) {
        // The serial build's port: COM n is the device qev.ini names in [Serial Ports], else /dev/ttyS<n-1>.
        IniFile ini(seams_.iniPath);
        ini.load();
        const int n = std::stoi(port.substr(3));
        const std::string device =
            ini.readString("Serial Ports", "COM" + std::to_string(n), "/dev/ttyS" + std::to_string(n - 1));
        tried += "the port " + port + " (" + device + ").";
    } else if (port != " " && !port.empty()) {
        tried += "the port " + port + ".";
    } else {
        tried += "its first unit.";
    }
    return tried + " Choose the debugger type in the list at the top of the Debug Configure window and the port in its "
                   "row \"Port\" (then Apply), and press Reset to connect again.";
}

void DebugController::ConnectAndLoad() {
    // Each stage leaves state 3 on success and another state on failure, so the chain of tests
    // stops at the first failure with that stage's message already shown. The stages are called
    // with reraise set, because an unload must leave the whole chain and not only one stage. The
    // order matters: Connect supplies the code's target and the program mode for the download, and
    // LoadSymbols supplies the file names that RestoreSessionWindows needs to show the current
    // line.
    if (!driver_) return;
    try {
        debugChoice_ = ResolveDebugFile();
        Connect(true);
        if (state_ == 3) DownloadProgram(true);
        if (state_ == 3) ResetTarget(true);
        // Breakpoints still listed (the unit was lost, or a step of an earlier try failed): armed
        // afresh in the unit, which may hold none or stale ones.
        if (state_ == 3 && !breaks_.empty()) {
            err_[0] = 0;
            driver_->ClearBreak(-1, err_);
            ReArmBreakpoints();
        }
        if (state_ == 3) LoadSymbols();
        if (state_ == 3) RestoreSessionWindows();
        if (state_ == 3) RefreshVisibleWindows();
    } catch (const TRequestUnloadException&) {}
}

void DebugController::Connect(bool reraise) {
    // Another try after the connection was lost: when the unit still does not answer, it stays lost.
    const bool reconnecting = state_ == kConnectionLost;
    try {
        // State 5 overwrites kConnectionLost, so reconnecting had to be worked out before this
        // line. It decides below whether a failure falls back to the lost state or counts as a
        // first attempt that ends in state 6.
        SetState(5);
        err_[0] = 0;
        if (!driver_->EstablishCommunication(seams_.iniPath, err_)) {
            const std::string text = DriverText();
            if (reconnecting) {
                // The rows of the last connection stay: they name the port tried.
                SetState(kConnectionLost);
                ShowError("The debugger unit still does not answer: " + text + "\n\n" + ConnectionHint());
                return;
            }
            // The driver's rows it gives without a connection (the serial build's Port among them), so
            // that the port can be chosen before the next try.
            std::vector<std::string> rows;
            driver_->GetOptions(rows);
            IniFile ini(seams_.iniPath);
            ini.load();
            const std::string optionMessage = configure_.RebuildRows(rows, ini);
            host_.OptionRowsRebuilt();
            ShowError(text + "\n\n" + ConnectionHint());
            if (!optionMessage.empty()) ShowError(optionMessage);
            SetState(6);
            return;
        }
        // Must come before the target is identified: it fills codeTarget_, which ForceChip needs
        // for the simulator and DownloadProgram compares with the detected name.
        if (!LoadProgramInfo()) {
            SetState(1);  // Reset tries again, after a compile that writes the debug file
            return;
        }
        if (!configure_.IsSimulator()) {
            err_[0] = 0;
            if (!driver_->GetTargetName(detectedTarget_, true, err_)) {
                std::string text = DriverText() +
                                   "\n\n\nTarget detection problems may be due to the ICD firmware not supporting\n"
                                   "your target chip's family type";
                uint8_t families = 0, raw = 0;
                // A buffer of its own keeps this follow-up question away from err_. If the
                // question fails too, the message just lacks the list of families. The bits add
                // up: an answer of 6 lists both PIC16 and PIC18.
                uint8_t err2[256] = {};
                if (driver_->GetSupportedTargets(families, raw, err2)) {
                    text += "\nThe current ICD firmware supports the following targets:\n";
                    if (families & 2) text += "PIC16 ";
                    if (families & 4) text += "PIC18 ";
                }
                text += "\n\nTo use firmware that does support your target's device family,\n"
                        "use the ICD Program to update the firmware. The ICD Program can be launched from\n"
                        "\"ICD Program\" toolbar button in the \"Debug Configure\" window.";
                ShowError(text);
                SetState(6);
                return;
            }
        } else {
            err_[0] = 0;
            // The simulator has no chip to detect, so it is told to be the one the code was built
            // for. Copying the name to detectedTarget_ afterwards keeps DownloadProgram from
            // asking about a mismatch.
            if (!driver_->ForceChip(codeTarget_, err_)) {
                ShowError(DriverText());
                SetState(6);
                return;
            }
            detectedTarget_ = codeTarget_;
        }
        // The options are asked for again now that a connection exists, and the rows are rebuilt
        // before the firmware and processor rows are read further down.
        std::vector<std::string> rows;
        driver_->GetOptions(rows);
        IniFile ini = SettingsIniFile(seams_.iniPath);
        ini.load();
        const std::string optionMessage = configure_.RebuildRows(rows, ini);
        host_.OptionRowsRebuilt();
        if (!optionMessage.empty()) ShowError(optionMessage);
        if (!configure_.IsSimulator()) {
            const std::string firmware = configure_.GetRowValue("ICD F/W");
            if (firmware.empty() || firmware[0] != 'Z') {
                ShowError("ICD unit does not have ZUL firmware loaded.");
                return;
            }
            // The version is what follows the first blank: "Zxx 1.20" gives "1.20", and a text
            // without a blank gives an empty version.
            std::string version = firmware.substr(0, 255);
            const size_t blank = version.find(' ');
            version = blank == std::string::npos ? std::string() : version.substr(blank + 1);
            uint8_t revision = 0;
            err_[0] = 0;
            // A failed revision read is passed over without a message, since it only serves the
            // hint about old firmware. A lost link still ends the connection attempt, because it
            // arrives as an exception.
            if (driver_->ReadRevision(revision, err_) && seams_.newerFirmware &&
                seams_.newerFirmware(revision, version))
                host_.Inform(
                    "The ICD unit has an old version of the firmware. Use \"Configure Hardware\" in the Configure tab to update.");
            if (seams_.deleteFirmwareTempFiles) seams_.deleteFirmwareTempFiles();
        }
        std::vector<uint8_t> ramMap;
        int family = 0;
        if (seams_.partRecord && seams_.partRecord(configure_.GetRowValue("Processor"), family, ramMap)) {
            family_ = family;
            // The RAM top is the highest address the windows may read. For family 1 it is the last
            // non-zero entry of the map, looked for downwards from 511 or from the end of a
            // shorter map: a map whose last used entry is 127 gives 127. An empty map skips the
            // loop and ends at 0. Family 3 has a fixed top, and for other families the -1 stays
            // and no top is set.
            int ramTop = -1;
            if (family == 1) {
                for (int i = std::min<int>(511, static_cast<int>(ramMap.size()) - 1); i >= 0; --i)
                    if (ramMap[i]) {
                        ramTop = i;
                        break;
                    }
                if (ramTop < 0) ramTop = 0;  // an all-zero map: no RAM the windows may read
            } else if (family == 3) {
                ramTop = 4095;
            }
            if (ramTop >= 0 && seams_.setRamTop) seams_.setRamTop(ramTop);
        }
        if (seams_.snapshotSessionConnected) seams_.snapshotSessionConnected();
        // Done before state 3 lets the download begin, because ConfirmFastModeVoltage decides by
        // the programMode_ set here.
        ApplyEraseProgramModes();
        SetState(3);
    } catch (const TRequestUnloadException&) {
        // Has no effect after a lost link, since LoseConnection has already set the sticky state;
        // after an unload request it leaves the "Not Ready" state until the session is ended.
        // ConnectAndLoad asks for the rethrow so that its remaining stages are skipped.
        SetState(1);
        if (reraise) throw;
    }
}

// Finds the name of the chip the program was built for and stores it in codeTarget_. Choice 4
// reads it from the .cof file; any other choice reads it from the .hex file, the one
// DownloadProgram sends in that case. A missing COFF reader is thrown so that it shares the
// message of an unreadable file. On false the message has been shown and codeTarget_ is unchanged.
bool DebugController::LoadProgramInfo() {
    const std::string base = editors_.MainFileBase();
    if (debugChoice_ == 4) {
        try {
            if (!seams_.coffTarget) throw std::runtime_error("no COFF reader");
            codeTarget_ = seams_.coffTarget(base + ".cof");
        } catch (const std::exception& e) {
            ShowError("Error loading the COF file: \"" + base + ".cof\" (" + e.what() + ")\n\n" + kDebugFileHint);
            return false;
        }
        return true;
    }
    std::string target;
    if (seams_.hexTarget && seams_.hexTarget(base + ".hex", target)) {
        codeTarget_ = target.substr(0, 255);
        return true;
    }
    ShowError("Error loading the HEX file: \"" + base + ".hex\"");
    return false;
}

void DebugController::ApplyEraseProgramModes() {
    IniFile ini = SettingsIniFile(seams_.iniPath);
    ini.load();
    const std::string erase = ini.readString("EraseSettings", "EraseMode", "deAlwaysErase");
    const std::string program = ini.readString("ProgramSettings", "ProgramMode", "pmEraseProgram");
    // Names that are not recognised fall back to the defaults, erase mode 0 and program mode 1, so
    // a damaged setting cannot send an unknown number to the driver.
    eraseMode_ = 0;
    if (equalsNoCase(erase, "deLimitedErase")) eraseMode_ = 1;
    if (equalsNoCase(erase, "deNoErase")) eraseMode_ = 2;
    programMode_ = 1;
    if (equalsNoCase(program, "pmProgramOnly")) programMode_ = 0;
    err_[0] = 0;
    if (driver_->SetEraseMode(static_cast<uint8_t>(eraseMode_), static_cast<uint8_t>(programMode_), err_)) return;
    // The driver refused the pair, so one substitute is tried. With erase 2, both program modes
    // end in erase 0 and program 0; with erase 0 or 1, the erase mode is kept and the program mode
    // is switched. For example erase 2 with program 1 becomes 0 and 0, while erase 1 with program
    // 0 becomes 1 and 1. The members are changed as well, so the voltage check before the download
    // follows the substitute.
    if (programMode_ == 0 && eraseMode_ == 2)
        eraseMode_ = 0;
    else if (programMode_ == 1 && eraseMode_ == 2)
        eraseMode_ = programMode_ = 0;
    else if (programMode_ == 1)
        programMode_ = 0;
    else
        programMode_ = 1;
    driver_->SetEraseMode(static_cast<uint8_t>(eraseMode_), static_cast<uint8_t>(programMode_), err_);
}

void DebugController::DownloadProgram(bool reraise) {
    try {
        SetState(2);
        // The question is asked only when a target was detected and its name differs from the
        // code's. No is the default answer, and it leaves the session in state 1, from where Reset
        // starts over.
        if (!detectedTarget_.empty() && detectedTarget_ != codeTarget_ &&
            !host_.Ask("ICD",
                       "The detected target name: " + detectedTarget_ +
                           " does not match the code's target: " + codeTarget_ + ". Do you want to continue anyway?",
                       AskDefault::No)) {
            SetState(1);
            return;
        }
        if (!ConfirmFastModeVoltage()) {
            SetState(1);
            return;
        }
        const std::string base = editors_.MainFileBase();
        const std::string file = base + (debugChoice_ == 4 ? ".cof" : ".hex");
        err_[0] = 0;
        // The host callback always answers "go on"; a download is broken off by
        // DownloadProgressGate, which stops the driver once an unload was requested.
        const bool ok = driver_->DownloadToTarget(
            file,
            [this](int32_t percent, uint8_t, const std::string&) {
                host_.ShowStatusText("Loading " + std::to_string(percent) + "%");
                return uint8_t{1};
            },
            err_);
        if (!ok) {
            ShowError(DriverText());
            SetState(1);
            return;
        }
        uint32_t count = 0;
        uint8_t text[256] = {};
        // A default for the case where the result query fails, reports no length and writes no
        // text of its own. As soon as a report length is known, the text is emptied again below.
        StringToShort("There were program verification errors", text);
        // The first query passes no buffer and only asks for the length of the report. Success
        // with length 0 means that nothing differed, and this is the one way the download reaches
        // state 3.
        if (driver_->GetVerificationResults(nullptr, 0, count, text) && count == 0) {
            SetState(3);
            return;
        }
        if (count > 0) {
            text[0] = 0;
            // One byte more than the length leaves room for a terminator: a report of 120
            // characters gets 121 bytes. The second call may change count, so the string is built
            // from the smaller of count and the buffer's size and cannot read past the end.
            std::vector<char> report(count + 1, 0);
            if (driver_->GetVerificationResults(report.data(), count + 1, count, text) && seams_.showVerification)
                seams_.showVerification(std::string(report.data(), std::min<size_t>(count, report.size())));
        }
        SetState(1);
        if (text[0]) ShowError(ShortToString(text));
    } catch (const TRequestUnloadException&) {
        SetState(1);
        if (reraise) throw;
    }
}

bool DebugController::ConfirmFastModeVoltage() {
    // Program mode 1 needs no voltage check. In mode 0 a reading of 5.02 V passes silently and
    // 3.30 V asks the user first. A voltage that cannot be read counts as a refusal, and
    // DownloadProgram then goes to state 1.
    if (programMode_ == 1) return true;
    double volts = 0;
    err_[0] = 0;
    if (!driver_->ReadVdd(volts, err_)) {
        ShowError(DriverText());
        return false;
    }
    if (volts >= 4.0) return true;
    return host_.Ask(
        "ICD Warning",
        "**WARNING**\nThe current program mode is set to fast.\n"
        "Fast mode only works with 5V devices. The current voltage level is: " +
            Fixed2(volts) +
            "\nThere may be problems programming target devices if you don't change it to normal mode.\n"
            "Use the program modes option from the Advanced screen in the ICD Program to change the mode to normal.\n"
            "The ICD Program can be launched from \"ICD Program\" toolbar button in the \"Debug Configure\" window.\n"
            "\nDo you want to continue anyway?");
}

void DebugController::ResetTarget(bool reraise) {
    try {
        SetState(9);
        err_[0] = 0;
        if (!driver_->Reset(err_)) {
            ShowError(DriverText());
            SetState(1);
            return;
        }
        if (family_ == 1) {
            pc_ = 1;
            w_ = 0;
        } else if (family_ == 3) {
            uint8_t value = 0;
            // Address 4092 is 0xFFC, the register from which ReadHardwareStack takes the stack
            // depth in the low five bits. Only when the depth is 0 is one instruction stepped; the
            // PC and W that step returns go to locals and are not used.
            if (!driver_->ReadRam(4092, 1, &value, err_)) {
                ShowError(DriverText());
                SetState(1);
                return;
            }
            if ((value & 0x1F) == 0) {
                int32_t pc = 0;
                uint8_t w = 0;
                if (!driver_->Step(pc, w, 0, err_)) {
                    ShowError(DriverText());
                    SetState(1);
                    return;
                }
            }
            pc_ = 0;
            w_ = 0;
        }
        lastPc_ = pc_;
        // After a reset there are no callers, so the list of stepped calls starts from a known
        // empty stack. CallReturns can then give a complete answer for family 1 until the first
        // run.
        returnsBase_ = ReturnsBase::Reset;
        steppedCalls_.clear();
        err_[0] = 0;
        // A clock that cannot be read is reported but does not fail the reset; the ready text then
        // shows the previous value.
        if (!driver_->GetClockSpeed(clockMHz_, err_)) ShowError(DriverText());
        SetState(3);
    } catch (const TRequestUnloadException&) {
        SetState(1);
        if (reraise) throw;
    }
}

void DebugController::LoadSymbols() {
    SetState(7);
    const std::string base = editors_.MainFileBase();
    const WatchEntries& w = watch_->Entries();
    const int choice = debugChoice_;
    if (choice == 3) {
        if (w.ZULWATCH_LOAD_COD(2, (base + ".cod").c_str()) != 1) {
            ShowError(std::string("Can not read .COD file.\n\n") + kDebugFileHint);
            SetState(1);
            return;
        }
    } else if (choice == 4) {
        const std::string file = base + ".cof";
        const uint16_t r = w.ZULWATCH_LOAD_COFF(file.c_str());
        // Any answer but 1 is an error code whose high byte may hold a system error number. An
        // answer of 0x0203 is shown as 00000203, and 515 / 256 gives 2, whose system text is
        // added. High bytes of 0 or above 127 add no text.
        if (r != 1) {
            std::string text = "Error loading the COF file (Watch Error #0x" + Hex(r, 8) + ") " + file;
            const int os = r / 256;
            if (os >= 1 && os <= 127)
                text += ": " + (seams_.systemErrorText ? seams_.systemErrorText(os) : std::string(std::strerror(os)));
            ShowError(text + "\n\n" + kDebugFileHint);
            SetState(1);
            return;
        }
    } else {
        ShowError(std::string("Only Expanded COD or COFF formats are supported by the debugger.\n\n") + kDebugFileHint);
        SetState(1);
        return;
    }
    if (seams_.loadHexImage) {
        try {
            seams_.loadHexImage(base + ".hex");
        } catch (const std::exception& e) {
            ShowError(e.what());  // the ROM window stays empty; the session goes on
        }
    }
    try {
        debugger::RomImage image = debugger::LoadRomHexImage(base + ".hex");
        // The two lists come from one image and are replaced or cleared together. StepOnce and
        // NextInstruction check an index against programWords_ only and then use it in
        // programLoaded_ as well, so the lists must keep the same length.
        programWords_ = std::move(image.words);
        programLoaded_ = std::move(image.loaded);
    } catch (const std::exception&) {
        programWords_.clear();  // said above when the ROM window read it; stepping takes one word
        programLoaded_.clear();
    }
    // The position in this list is the file number the watch library uses in its answers, so the
    // list must not be sorted or thinned out. Numbers are asked for from 0 upwards until the
    // library answers something other than 1.
    sourceFiles_.clear();
    for (uint16_t i = 0;; ++i) {
        char buffer[302] = {};
        if (w.ZULWATCH_GET_FILENAME(i, buffer) != 1) break;
        sourceFiles_.emplace_back(buffer);
    }
    SetState(3);
}

void DebugController::RestoreSessionWindows() {
    // Two passes: every window must accept the session before any of them loads its settings. If
    // one refuses, the session goes to state 1 and settingsLoaded_ is not set here, so the windows
    // of a new session that never read the project file do not overwrite it when the session is
    // stopped.
    SetState(9);
    for (DebugWindowLogic* window : windows_)
        if (window && !window->SessionStarted()) {
            SetState(1);
            return;
        }
    IniFile ini(editors_.MainFileBase() + ".pjt");
    ini.load();
    for (DebugWindowLogic* window : windows_)
        if (window) window->LoadSettings(ini);
    settingsLoaded_ = true;
    SetState(3);
    UpdateCurrentLine(true);
}

void DebugController::SaveSessionWindows() { SaveSettingsTo(editors_.MainFileBase() + ".pjt"); }

void DebugController::SaveSettingsTo(const std::string& file) {
    // The file is read before the windows write their part, so they add to its present contents
    // and do not start from an empty file.
    IniFile ini(file);
    ini.load();
    for (DebugWindowLogic* window : windows_)
        if (window) window->SaveSettings(ini);
    std::string error;
    if (!ini.save(&error)) ShowError(error.empty() ? "Cannot write " + file : error);
}

void DebugController::LoadSettingsFrom(const std::string& file) {
    IniFile ini(file);
    ini.load();
    for (DebugWindowLogic* window : windows_)
        if (window) window->LoadSettings(ini);
}

void DebugController::EndSessionWindows() {
    for (const std::string& file : editors_.OpenEditors()) editors_.SetDebug(file, false);
    for (DebugWindowLogic* window : windows_)
        if (window) window->SessionEnded();
}

void DebugController::RefreshVisibleWindows() {
    for (DebugWindowLogic* window : windows_) {
        if (!IsHalted()) return;  // also when a window's read found the unit lost
        if (window && window->IsShowing()) window->Refresh();
    }
}

void DebugController::ReloadTarget() {
    if (!driver_) return;
    // Saved first because ConnectAndLoad ends in RestoreSessionWindows, which reads the project
    // file again; changes made in the windows since the last save would be lost otherwise.
    if (settingsLoaded_) SaveSessionWindows();
    ConnectAndLoad();
}

void DebugController::ReloadAfterCompile() {
    // The new session has to start from the continuation. StartSession does nothing while driver_
    // is set, and the old driver may take several timer ticks to finish its call.
    if (driver_ && configure_.Options().CompileReload) StopSession(false, [this] { StartSession(); });
}

void DebugController::OptionsWithoutSession(std::vector<std::string>& rows) {
    rows.clear();
    // Only without a session: a second copy of the driver is loaded just to ask for its rows and
    // is freed at the end of the block. A failure leaves the list empty, never half filled.
    if (driver_ || configure_.DebuggerFile().empty()) return;
    try {
        std::unique_ptr<TDbgProxy> library = seams_.makeDriver(configure_.DebuggerFile());
        if (!library->GetOptions(rows)) rows.clear();
    } catch (const std::exception&) {
        rows.clear();  // the session's start says what is wrong with the library
    }
}

void DebugController::LaunchConfiguration(const std::string& icdDir) {
    if (!driver_) return;
    const int remembered = state_;
    // Refused when the connection is lost, hence the test on the next line before the status text
    // is replaced. Afterwards a session that was ready is connected and loaded anew; any other
    // goes back to the state it had.
    SetState(9);
    if (state_ == 9) host_.ShowStatusText("ICD Control Running");
    try {
        err_[0] = 0;
        driver_->LaunchConfiguration(icdDir, err_);
    } catch (const TRequestUnloadException&) {
        return;
    }
    if (remembered == 3)
        ReloadTarget();
    else
        SetState(remembered);
}

// The unit no longer answers: the session says so and keeps its run controls off, the current-line
// markers go and the windows' target values are no longer current. One message; the operation that
// met the loss ends quietly (TLinkLostException), and Reset tries a new connection.
void DebugController::LoseConnection(const std::string& driverText) {
    // The state comes first: from here on the method that met the loss can no longer move the
    // session to another state while it unwinds. The message comes last, when the markers are off
    // and the windows know that their values are old.
    SetState(kConnectionLost);
    ClearCurrentLines();
    for (DebugWindowLogic* window : windows_)
        if (window) window->TargetLost();
    ShowError("The connection to the debugger unit is lost: " + driverText + "\n\n" + kReconnectHint);
}

// --- Stopping --------------------------------------------------------------------------------

void DebugController::StopSession(bool closeWindows, std::function<void()> continuation) {
    // Without a session there is nothing to wait for, so the continuation runs at once. With one,
    // it is kept until the driver is idle. A further request while a stop is under way is dropped,
    // and the continuation and window choice of the first stay in force.
    if (!driver_) {
        if (closeWindows) host_.HideSessionWindows();
        ClearCurrentLines();
        if (continuation) continuation();
        return;
    }
    if (stopTimerActive_) return;
    stopContinuation_ = std::move(continuation);
    stopCloseWindows_ = closeWindows;
    stopStarted_ = false;
    stopTimerActive_ = true;
    StopTimerTick();
}

void DebugController::StopTimerTick() {
    if (!stopTimerActive_ || !driver_) return;
    // The ticks repeat until the driver is idle, but this part runs once per stop. Saving comes
    // before EndSessionWindows, so the windows still hold their session's settings when they write
    // them.
    if (!stopStarted_) {
        stopStarted_ = true;
        if (settingsLoaded_) SaveSessionWindows();
        EndSessionWindows();
    }
    // The first call asks a running driver call to end and refuses new ones; a false answer means
    // that one is still in progress. Freeing the proxy then would pull it away from under that
    // call, so the host's timer comes back here later.
    if (!driver_->RequestUnload()) {
        host_.SetBusyCursor(true);
        host_.StartStopTimer();
        return;
    }
    host_.StopStopTimer();
    stopTimerActive_ = false;
    if (stopCloseWindows_) host_.HideSessionWindows();
    EndSession();
    if (stopCloseWindows_) host_.CloseController();
    // Moved to a local before it runs, because the continuation may start a new session or ask for
    // another stop, which sets the member again. It runs after EndSession, so it finds driver_
    // null.
    auto continuation = std::move(stopContinuation_);
    stopContinuation_ = nullptr;
    if (continuation) continuation();
    host_.SetBusyCursor(false);
}

void DebugController::EndSession() {
    // Breakpoints are left in breaks_: the next ConnectAndLoad finds them there and arms them in
    // the unit again.
    settingsLoaded_ = false;
    SetState(0);
    driver_.reset();
    host_.SetDebugActions(true, false);
}

// --- Run control -----------------------------------------------------------------------------

void DebugController::Halt() {
    if (!driver_ || state_ != 4) return;
    // Set before the driver is asked, so the loops in Run and StepCLine end even when the target
    // stops for another reason just then.
    haltRequested_ = true;
    try {
        // The Go1 that is being halted still owns err_ as its text buffer, so the stop request
        // needs a buffer of its own.
        uint8_t err[256] = {};
        if (!driver_->Stop(err)) ShowError(ShortToString(err));
    } catch (const TRequestUnloadException&) {}
}

void DebugController::Reset() {
    if (!driver_ || (state_ != 1 && state_ != 3 && state_ != 6 && state_ != kConnectionLost)) return;
    // From state 3 only the target is reset and the loaded program and symbols stay. From 1, 6 or
    // a lost connection nothing can be relied on, so everything from connecting onwards is done
    // again, with the windows' settings saved first because they are read back.
    if (state_ == 3) {
        ClearCurrentLines();
        ResetTarget(false);
        // ResetTarget(false) swallows the exception, so a link lost in it shows only in the state.
        // Refreshing the windows would then be pointless.
        if (state_ == kConnectionLost) return;
        // What was read at the halt before is no longer what the target holds.
        if (seams_.invalidateRam) seams_.invalidateRam();
        if (driver_) AfterHalt();
        return;
    }
    if (settingsLoaded_) SaveSessionWindows();
    ConnectAndLoad();
}

void DebugController::AfterHalt(int snapshot) {
    // Common end of a run or step. State 7 keeps the run controls off while the windows read the
    // target, and state 3 comes last with the fresh clock value. The snapshot argument is 0 for
    // none, 1 after a run and 2 after a step, the last handed on as true. On an unload or a lost
    // link it leaves early and no snapshot is taken.
    SetState(7);
    UpdateCurrentLine(true);
    RefreshVisibleWindows();
    try {
        err_[0] = 0;
        if (!driver_->GetClockSpeed(clockMHz_, err_)) ShowError(DriverText());
    } catch (const TRequestUnloadException&) {
        return;
    }
    if (snapshot != 0 && seams_.snapshotAfterHalt) seams_.snapshotAfterHalt(snapshot == 2);
    SetState(3);
}

void DebugController::Run() {
    if (!driver_ || state_ != 3) return;
    try {
        haltRequested_ = false;
        SetState(4);
        lastPc_ = pc_;
        uint8_t reason = 0;
        // One run to the next stop; false when the driver refused it (the session is back in state 1).
        auto runOnce = [&] {
            err_[0] = 0;
            if (!Go1(reason)) {
                ShowError(DriverText());
                SetState(1);
                return false;
            }
            if (seams_.invalidateRam) seams_.invalidateRam();
            return true;
        };
        if (!runOnce()) return;
        // A stop at a logging address is not a real stop: a line is added and the target runs on.
        // The loop ends on a halt request, on a reason other than 1, or at an address that is no
        // log stop. RAM kept from the last stop is dropped after each run, before a log line is
        // made from it.
        while (!haltRequested_ && reason == 1) {
            if (!seams_.isLogStop || !seams_.isLogStop(pc_)) break;
            if (seams_.appendLogLine) seams_.appendLogLine();
            if (!runOnce()) return;
        }
        AfterHalt(1);
    } catch (const TRequestUnloadException&) {}
}

bool DebugController::IsListFileActive() {
    const std::string list = editors_.MainFileBase() + ".lst";
    return equalsNoCase(editors_.ActiveFile(), list);
}

void DebugController::Step() {
    if (!driver_ || state_ != 3) return;
    try {
        haltRequested_ = false;
        SetState(4);
        lastPc_ = pc_;
        // With the listing in front a step is one instruction; otherwise it goes to another source
        // line. The true argument makes StepCLine enter the user's functions and run over only
        // those whose name starts with '@'.
        if (IsListFileActive()) {
            err_[0] = 0;
            if (!StepOnce(pc_, w_)) ShowError(DriverText());
        } else {
            StepCLine(true);
        }
        if (seams_.invalidateRam) seams_.invalidateRam();
        AfterHalt(2);
    } catch (const TRequestUnloadException&) {}
}

void DebugController::StepOver() {
    if (!driver_ || state_ != 3) return;
    try {
        haltRequested_ = false;
        SetState(4);
        lastPc_ = pc_;
        if (IsListFileActive()) {
            uint32_t runOver = 0;
            std::string name;
            FindFunction(pc_, runOver, name);
            // Taken before the step, as pc_ changes in it. From the run-over address a step can
            // leave the function, and the other name found afterwards is then not a call that
            // should be run through.
            const bool atAddress = runOver == static_cast<uint32_t>(pc_);
            err_[0] = 0;
            if (StepOnce(pc_, w_))
                StepIntoCheck(atAddress, name, false);
            else
                ShowError(DriverText());
        } else {
            StepCLine(false);
        }
        if (seams_.invalidateRam) seams_.invalidateRam();
        AfterHalt(2);
    } catch (const TRequestUnloadException&) {}
}

// The library's answer is not passed on: a function without a run-over address shows as runOver 0,
// the value set before the call. The last byte of the name buffer is forced to zero so that a name
// filling it still ends.
bool DebugController::FindFunction(int32_t address, uint32_t& runOver, std::string& name) {
    char buffer[41] = {}, second[46] = {};
    runOver = 0;
    watch_->Entries().ZULWATCH_FIND_FUNCTION(static_cast<uint32_t>(address), &runOver, buffer, second);
    buffer[40] = 0;
    name = buffer;
    return true;
}

bool DebugController::FindCLine(int32_t address, int& file, int& line) {
    file = line = 0;
    if (!watch_) return false;
    uint16_t f = 0, l = 0, listLine = 0;
    const bool found = CLineAt(static_cast<uint32_t>(address), f, l, listLine);
    file = f;
    line = l;
    return found;
}

// The mode says which arguments are the question; the rest are filled with the answer. Mode 1
// looks up file and line, mode 2 the listing line, mode 3 the address. An answer of 1 means found.
// All arguments are passed by reference, so even those of the question may come back changed.
int DebugController::FindLine(uint32_t mode, uint16_t& file, uint16_t& line, uint16_t& listLine, uint32_t& address) {
    uint8_t unused = 0;
    return watch_->Entries().ZULWATCH_FIND_LINE(mode, &file, &line, &listLine, &address, &unused);
}

bool DebugController::CLineAt(uint32_t address, uint16_t& file, uint16_t& line, uint16_t& listLine) {
    return FindLine(3, file, line, listLine, address) == 1 && line != 0;
}

// Walks the stack to the first frame that lies on a known source file. The outputs are written
// only on success, so the caller can tell a missing frame by the answer.
bool DebugController::CallerLine(uint16_t& file, uint16_t& line) {
    ControllerTargetAccess access(this);
    StackLogic stack(access, nullptr);
    int f = 0, l = 0;
    if (!stack.Refresh() || !StackLogic::FirstFramePosition(stack.Lines(), sourceFiles_, f, l)) return false;
    file = static_cast<uint16_t>(f);
    line = static_cast<uint16_t>(l);
    return true;
}

// Called after a single step: when the PC is now in a differently named function that has a
// run-over address, the target runs there, so a call looks like one step. With
// compilerRoutinesOnly just the '@' routines are treated so. It does nothing when the step began
// at the run-over address itself. True means that the run was made and succeeded.
bool DebugController::StepIntoCheck(bool atAddress, const std::string& previous, bool compilerRoutinesOnly) {
    if (atAddress) return false;
    uint32_t runOver = 0;
    std::string name;
    FindFunction(pc_, runOver, name);
    if (runOver != 0 && (!compilerRoutinesOnly || StartsWithAt(name)) && name != previous)
        return RunToAddress(static_cast<int32_t>(runOver), true);
    return false;
}

bool DebugController::StepOnce(int32_t& pc, uint8_t& w) {
    // Step overwrites pc, but the call list needs the address of the instruction that was
    // executed. Only family 1 keeps this list, since CallReturns can read the stack of family 3
    // from the chip. An address outside the loaded image records nothing.
    const int32_t from = pc;
    if (!driver_->Step(pc, w, 0, err_)) return false;
    const uint32_t word = static_cast<uint32_t>(from);
    if (family_ != 1 || word >= programWords_.size() || !programLoaded_[word]) return true;
    // 14-bit: CALL 10 0kkk kkkk kkkk; RETURN 0x0008, RETFIE 0x0009, RETLW 11 01xx kkkk kkkk.
    const uint16_t code = programWords_[word];
    // A CALL records its return address and a return records -1. Word 0x2123 at 0x10 masks to
    // 0x2000 and adds 0x11; a GOTO such as 0x2923 masks to 0x2800 and adds nothing.
    if ((code & 0x3800) == 0x2000)
        steppedCalls_.push_back(from + 1);
    else if (code == 0x0008 || code == 0x0009 || (code & 0x3C00) == 0x3400)
        steppedCalls_.push_back(-1);
    return true;
}

bool DebugController::Go1(uint8_t& reason) {
    const bool userStream = configure_.Options().UserstreamEnabled;
    if (!driver_->Go1(pc_, w_, reason, userStream, err_)) return false;
    // A run passes through calls nobody recorded, so the stepped list is cleared. What it starts
    // from afterwards is the driver's own stack when the user stream is on, else unknown. After a
    // refused run both stay as they were.
    returnsBase_ = userStream ? ReturnsBase::Driver : ReturnsBase::Unknown;
    steppedCalls_.clear();
    return true;
}

// STKPTR (0xFFC) holds the depth in bits 0-4; with it set to a level, TOSU:TOSH:TOSL (0xFFF, 0xFFE,
// 0xFFD) read that level's return address. STKPTR is written back as it was.
bool DebugController::ReadHardwareStack(std::vector<uint32_t>& returns) {
    constexpr uint16_t kStkptr = 0xFFC, kTosl = 0xFFD;
    uint8_t err[256] = {};
    uint8_t pointer = 0;
    if (!driver_ || !driver_->ReadRam(kStkptr, 1, &pointer, err)) return false;
    std::vector<uint32_t> read;
    bool ok = true;
    for (uint8_t level = 1; level <= (pointer & 0x1F) && ok; ++level) {
        // Only the depth bits are replaced; the upper three bits of the register go back as they
        // were read. Levels are read from 1 up, so the outermost return address comes first.
        const uint8_t select = static_cast<uint8_t>((pointer & 0xE0) | level);
        uint8_t tos[3] = {};
        ok = driver_->WriteRam(kStkptr, 1, &select, err) && driver_->ReadRam(kTosl, 3, tos, err);
        // The three bytes arrive lowest first and the top one has five valid bits: 0x34, 0x12 and
        // 0x01 make 0x11234.
        read.push_back(uint32_t(tos[0]) | uint32_t(tos[1]) << 8 | uint32_t(tos[2] & 0x1F) << 16);
    }
    // Also done when reading a level failed, since the program would otherwise go on with the
    // wrong stack depth. At depth 0 no level was selected and there is nothing to put back. The
    // caller's list is replaced only when every access succeeded.
    if ((pointer & 0x1F) != 0 && !driver_->WriteRam(kStkptr, 1, &pointer, err)) ok = false;
    if (ok) returns = std::move(read);
    return ok;
}

void DebugController::CallReturns(std::vector<uint32_t>& returns, std::string& note) {
    note.clear();
    if (family_ == 3 && ReadHardwareStack(returns)) return;
    if (family_ != 1) return;
    // Unknown: the calls stepped since the run are still known, the ones before it are not.
    if (returnsBase_ == ReturnsBase::Unknown) note = kCallersUnknown;
    // With the driver as the base, the list passed in already holds its return addresses and is
    // added to; otherwise it starts empty. The recorded steps are then replayed: 0x11, 0x25, -1
    // leaves just 0x11. A return with nothing left to take off belongs to a call made before the
    // recording began and is ignored.
    if (returnsBase_ != ReturnsBase::Driver) returns.clear();
    for (const int64_t call : steppedCalls_)
        if (call >= 0)
            returns.push_back(static_cast<uint32_t>(call));
        else if (!returns.empty())
            returns.pop_back();
}

int32_t DebugController::NextInstruction(int32_t address) const {
    // Family 3 counts bytes and its image is indexed by 16-bit word: address 0x100 is word 0x80,
    // and the next instruction is at 0x102, or at 0x104 after a two-word one. The other families
    // count words. A word that is not loaded is taken as a single one.
    if (family_ != 3) return address + 1;
    const uint32_t word = static_cast<uint32_t>(address) / 2;
    const bool two =
        word < programWords_.size() && programLoaded_[word] && debugger::IsPic18FirstOfTwoWords(programWords_[word]);
    return address + (two ? 4 : 2);
}

// Steps until the PC is on another source line than the one it starts on. It ends on a line of the
// program's source: a few instructions without a line of their own are stepped over, and a loop
// inside the starting line (a wait for the UART, a delay) is run through to the instruction after
// its backward jump instead of being stepped round one instruction at a time.
void DebugController::StepCLine(bool stayInFile) {
    // The starting line is the one last shown by UpdateCurrentLine, not a fresh look-up, so in a
    // compiler routine it is the caller's line.
    const int f0 = currentFile_, l0 = currentLine_;
    uint32_t runOver = 0;
    std::string name;
    FindFunction(pc_, runOver, name);
    if (runOver != 0 && StartsWithAt(name) && static_cast<uint32_t>(pc_) != runOver) {
        // A routine of the compiler's is run over; the step ends there when that is on a line.
        if (!RunToAddress(static_cast<int32_t>(runOver), true) || haltRequested_) return;
        uint16_t file = 0, line = 0, listLine = 0;
        if (CLineAt(static_cast<uint32_t>(pc_), file, line, listLine)) return;
        FindFunction(pc_, runOver, name);
    }
    // Steps taken in a row on code without a line; past this many the step ends where it is.
    constexpr int kMostStepsWithoutLine = 64;
    int withoutLine = 0;
    std::set<int32_t> steppedFrom;  // the addresses stepped from on the starting line
    for (;;) {
        // Compared with the function the step began in: name and runOver are not looked up again
        // in the loop, so a call made further along is still recognised as leaving that function.
        // A run-over address of 0 switches the check off.
        const bool atAddress = static_cast<uint32_t>(pc_) == runOver || runOver == 0;
        const int32_t from = pc_;
        err_[0] = 0;
        if (!StepOnce(pc_, w_)) {
            ShowError(DriverText());
            return;
        }
        StepIntoCheck(atAddress, name, stayInFile);
        if (haltRequested_) return;
        uint16_t file = 0, line = 0, listLine = 0;
        if (!CLineAt(static_cast<uint32_t>(pc_), file, line, listLine)) {
            // The count is of steps in a row and starts again on reaching a line: 64 are allowed,
            // and the 65th ends the step where it is.
            if (++withoutLine > kMostStepsWithoutLine) return;
            continue;
        }
        withoutLine = 0;
        // Another file ends the step when stepping in, or when the function was left from its
        // run-over address. When stepping over, any other arrival in another file is passed
        // through until the PC is back in the starting file.
        if ((atAddress || stayInFile) && file != f0) return;
        if (file == f0 && line != l0) return;
        if (file != f0) continue;
        // Back on the starting line at an address stepped from before: `from` closes a loop.
        const bool loop = pc_ <= from && steppedFrom.count(pc_) != 0;
        // With code at 0x20 to 0x22 whose last instruction jumps back, the first pass records 0x20
        // and 0x21. The step from 0x22 lands on 0x20, which is lower and already recorded, so the
        // loop is found and 0x23 is the address after it.
        steppedFrom.insert(from);
        if (!loop) continue;
        const int32_t after = NextInstruction(from);
        uint16_t afterFile = 0, afterLine = 0, afterList = 0;
        // The run is only made when the address after the loop is still on the starting line. The
        // unit halts after the instruction at the break, so a break on the next line would carry
        // out part of that line; the loop is stepped on instead.
        if (!CLineAt(static_cast<uint32_t>(after), afterFile, afterLine, afterList) || afterFile != f0 ||
            afterLine != l0)
            continue;
        // The unit halts after the instruction at a break: the step goes on from the one after it.
        if (!RunToAddress(after, true) || haltRequested_) return;
        // Addresses from before the run would make the next backward jump look like a loop at
        // once; each loop has to be seen afresh.
        steppedFrom.clear();
        if (CLineAt(static_cast<uint32_t>(pc_), file, line, listLine) && (file != f0 || line != l0)) return;
    }
}

void DebugController::RunToCursor() {
    if (!driver_ || state_ != 3) return;
    std::string fileName;
    int caretLine = 0;
    if (!editors_.ActivePosition(fileName, caretLine)) return;
    uint16_t file = 0, line = 0, listLine = 0;
    uint32_t address = 0;
    int answer = 0;
    // The caret is a listing line when the listing is in front and a source line otherwise, which
    // selects look-up mode 2 or 1. The target is not started unless the line has an address.
    if (IsListFileActive()) {
        listLine = static_cast<uint16_t>(caretLine);
        answer = FindLine(2, file, line, listLine, address);
    } else {
        const int number = FileNumberOf(fileName);
        if (number < 0) {
            host_.Inform("Error: The file " + fileName + " does not belong to the debugging session.");
            return;
        }
        file = static_cast<uint16_t>(number);
        line = static_cast<uint16_t>(caretLine);
        answer = FindLine(1, file, line, listLine, address);
    }
    if (answer != 1) {
        ShowError("Cannot resolve the address at line " + std::to_string(caretLine));
        return;
    }
    try {
        haltRequested_ = false;
        SetState(4);
        lastPc_ = pc_;
        RunToAddress(static_cast<int32_t>(address), true);
        if (seams_.invalidateRam) seams_.invalidateRam();
        AfterHalt(1);
    } catch (const TRequestUnloadException&) {}
}

bool DebugController::RunToAddress(int32_t address, bool reraise) {
    bool result = true;
    try {
        err_[0] = 0;
        // The listed breakpoints are taken out first so that they do not end the run before the
        // address is reached, and ReArmBreakpoints puts them back whether the run worked or not.
        // The temporary break is cleared even after a refused run. The stop reason is not looked
        // at, so true does not prove that the address was reached; StepCLine therefore checks
        // haltRequested_ as well.
        driver_->ClearBreak(-1, err_);
        err_[0] = 0;
        if (!driver_->SetBreak(address, err_)) {
            ShowError(DriverText());
            result = false;
        } else {
            uint8_t reason = 0;
            err_[0] = 0;
            if (!Go1(reason)) {
                ShowError(DriverText());
                result = false;
            }
            err_[0] = 0;
            if (!driver_->ClearBreak(address, err_)) {
                ShowError(DriverText());
                result = false;
            }
        }
        ReArmBreakpoints();
    } catch (const TRequestUnloadException&) {
        SetState(1);
        if (reraise) throw;
    }
    return result;
}

// Every listed breakpoint is armed again; one the driver refuses is reported and taken off the list,
// so the list never shows a breakpoint that will not stop the target.
void DebugController::ReArmBreakpoints() {
    // The index moves on only after a success. Erasing a refused entry brings the next one to the
    // same index, and the copy keeps its file and line for the message.
    for (size_t i = 0; i < breaks_.size();) {
        err_[0] = 0;
        if (driver_->SetBreak(breaks_[i].address, err_)) {
            ++i;
            continue;
        }
        const Breakpoint refused = breaks_[i];
        breaks_.erase(breaks_.begin() + static_cast<long>(i));
        BreaksChanged();
        ShowError("The breakpoint at line " + std::to_string(refused.line) + " of " + refused.file +
                  " could not be set again and was removed: " + DriverText());
    }
}

// --- Current line and source positions -------------------------------------------------------

// A PC in a routine the compiler made is on no line of the source: the source shows the line that
// called the routine (where a step out of it ends), the listing the instruction itself.
void DebugController::UpdateCurrentLine(bool bringToFront) {
    if (!watch_) return;
    uint16_t file = 0, line = 0, listLine = 0;
    uint32_t address = static_cast<uint32_t>(pc_);
    try {
        if (FindLine(3, file, line, listLine, address) == 1) {
            if (line == 0 && !CallerLine(file, line)) file = 0;
            currentFile_ = file;
            currentLine_ = line;
            ShowCurrentLine(file, line, bringToFront && line != 0, listLine);
        } else {
            ShowCurrentLine(0, 0, false, 0);
        }
    } catch (...) {
        ShowError("ZULWATCH_FIND_LINE Internal Error");
    }
}

void DebugController::ClearCurrentLines() {
    for (const std::string& file : editors_.OpenEditors()) editors_.SetCurrentLine(file, 0);
}

void DebugController::ShowCurrentLine(int file, int line, bool bringToFront, int listLine) {
    // The listing and the source are marked side by side. When the listing is in front it stays
    // there, and the source is marked only if it is already open. A line of 0 takes the marker
    // away, which is how the session's other open sources lose a marker from an earlier stop. The
    // tab's own spelling is kept for the calls because names are matched without regard to case.
    const std::string list = editors_.MainFileBase() + ".lst";
    bool listOpen = false, listActive = false;
    std::string listTab;
    for (const std::string& open : editors_.OpenEditors())
        if (equalsNoCase(open, list)) {
            listOpen = true;
            listTab = open;
        }
    if (listOpen) {
        editors_.SetDebug(listTab, true);
        editors_.SetCurrentLine(listTab, listLine);
        listActive = equalsNoCase(editors_.ActiveFile(), list);
    }
    const std::string source = SourceFileName(file);
    bool sourceOpen = editors_.IsOpen(source);
    if (!sourceOpen && bringToFront && !listActive && source != "[Unknown file]") sourceOpen = editors_.Open(source);
    if (sourceOpen) {
        editors_.SetDebug(source, true);
        editors_.SetCurrentLine(source, line);
    }
    for (const std::string& other : sourceFiles_)
        if (!equalsNoCase(other, source) && editors_.IsOpen(other)) {
            editors_.SetDebug(other, true);
            editors_.SetCurrentLine(other, 0);
        }
    if (listActive) {
        editors_.GotoLine(listTab, listLine, false);
    } else if (bringToFront && sourceOpen) {
        if (!equalsNoCase(editors_.ActiveFile(), source)) editors_.Activate(source);
        editors_.GotoLine(source, line, false);
    }
}

int DebugController::FileNumberOf(const std::string& name) const {
    for (size_t i = 0; i < sourceFiles_.size(); ++i)
        if (equalsNoCase(sourceFiles_[i], name)) return static_cast<int>(i);
    return -1;
}

std::string DebugController::SourceFileName(int file) const {
    if (file < 0 || file >= SourceFileCount()) return "[Unknown file]";
    return sourceFiles_[file];
}

std::string DebugController::SourceLineText(int file, int line) const {
    // Problems come back as the text itself, for display in place of the line. Lines count from 1:
    // in a file of three lines, 0 and 4 give the "invalid" text. The file is read as binary, so
    // the carriage return of a DOS line end is taken off by hand.
    const std::string name = SourceFileName(file);
    if (name.empty() || name[0] == '[') return "File number is invalid.";
    std::ifstream in(name, std::ios::binary);
    if (!in) return "Error loading the source file " + name;
    std::vector<std::string> lines;
    std::string text;
    while (std::getline(in, text)) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        lines.push_back(text);
    }
    if (line - 1 < 0 || line - 1 >= static_cast<int>(lines.size()))
        return "Line number is invalid; probably the source file has changed.";
    return lines[line - 1];
}

void DebugController::ShowSourcePosition(int file, int line, int listLine) {
    const std::string list = editors_.MainFileBase() + ".lst";
    // With the listing in front the position is shown there by its own line number; the source is
    // opened and raised only otherwise.
    if (equalsNoCase(editors_.ActiveFile(), list)) {
        editors_.GotoLine(editors_.ActiveFile(), listLine, true);
        return;
    }
    const std::string name = SourceFileName(file);
    if (name == "[Unknown file]" || line == 0) return;  // line 0: a routine the compiler made
    if (!editors_.IsOpen(name) && !editors_.Open(name)) return;
    editors_.Activate(name);
    editors_.GotoLine(name, line, true);
}

// --- Breakpoints -----------------------------------------------------------------------------

namespace {
bool HasListExtension(const std::string& file) {
    // The dot must come after the last slash: "main.LST" counts, but in "dir.lst/main" the dot
    // belongs to the folder.
    const size_t dot = file.rfind('.');
    const size_t slash = file.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    return equalsNoCase(file.substr(dot + 1), "LST");
}
}  // namespace

bool DebugController::IsProjectListFile(const std::string& file) {
    return equalsNoCase(file, editors_.MainFileBase() + ".lst");
}

void DebugController::BreaksChanged() {
    // Call it after every change to breaks_. The editors' markers are redrawn before the listeners
    // hear of it.
    RefreshBreakMarkers();
    for (const auto& listener : breaksListeners_) listener();
}

// A source file is searched by file number and source line, the listing by listing line. As each
// entry carries both positions, a breakpoint set in one view can be found and removed from the
// other. Files outside the session give -1.
int DebugController::FindBreak(const std::string& file, int line) {
    if (!HasListExtension(file)) {
        const int number = FileNumberOf(file);
        if (number < 0) return -1;
        for (size_t i = 0; i < breaks_.size(); ++i)
            if (breaks_[i].fileNumber == number && breaks_[i].cLine == line) return static_cast<int>(i);
        return -1;
    }
    if (!IsProjectListFile(file)) return -1;
    for (size_t i = 0; i < breaks_.size(); ++i)
        if (breaks_[i].listLine == line) return static_cast<int>(i);
    return -1;
}

void DebugController::ToggleBreakAt(const std::string& fileName, int line) {
    if (!driver_ || !watch_) return;
    const int found = FindBreak(fileName, line);
    if (found >= 0)
        DeleteBreak(found);
    else
        AddBreakAt(fileName, line);
}

int DebugController::AddBreakAt(const std::string& file, int line) {
    if (file.empty() || !driver_ || !watch_) return -1;
    uint16_t number = 0, cLine = 0, listLine = 0;
    uint32_t address = 0;
    int answer = 0;
    if (!HasListExtension(file)) {
        const int n = FileNumberOf(file);
        if (n < 0) {
            host_.ShowErrorBox("Error adding the breakpoint: The file " + file +
                               " does not belong to the debugging session.");
            return -1;
        }
        number = static_cast<uint16_t>(n);
        cLine = static_cast<uint16_t>(line);
        // The look-up supplies the address and also the listing line, so the new breakpoint can be
        // marked in both views. Mode 2 below does the same starting from the listing.
        answer = FindLine(1, number, cLine, listLine, address);
    } else {
        if (!IsProjectListFile(file)) {
            host_.ShowErrorBox("Error adding the breakpoint: The file " + file +
                               " is not the list file of the project.");
            return -1;
        }
        listLine = static_cast<uint16_t>(line);
        answer = FindLine(2, number, cLine, listLine, address);
    }
    if (answer != 1) {
        host_.ShowErrorBox("Error adding the breakpoint at " + file + ", line: " + std::to_string(line));
        return -1;
    }
    return AddBreakAtAddress(file, number, false, static_cast<int32_t>(address), listLine, cLine);
}

int DebugController::AddBreakAtAddress(const std::string& file, int fileNumber, bool resolve, int32_t address,
                                       int listLine, int cLine) {
    if (!driver_ || !watch_) return -1;
    if (resolve) {
        uint16_t number = 0, line = 0, list = 0;
        uint32_t at = static_cast<uint32_t>(address);
        if (FindLine(3, number, line, list, at) != 1) {
            host_.ShowErrorBox("Error adding the breakpoint at " + file + ", address: 0x" +
                               Hex(static_cast<uint32_t>(address), 4));
            return -1;
        }
        fileNumber = number;
        cLine = line;
        listLine = list;
    }
    try {
        err_[0] = 0;
        if (!driver_->SetBreak(address, err_)) {
            ShowError(DriverText());
            return -1;
        }
    } catch (const TRequestUnloadException&) {
        return -1;
    }
    const bool list = HasListExtension(file);
    breaks_.push_back({file, list ? listLine : cLine, address, fileNumber, cLine, listLine});
    BreaksChanged();
    return static_cast<int>(breaks_.size()) - 1;
}

void DebugController::DeleteBreak(int index) {
    if (index < 0 || index >= static_cast<int>(breaks_.size()) || !driver_) return;
    try {
        err_[0] = 0;
        // The entry goes only after the driver has cleared the break. If it refuses, or the link
        // is lost, the entry stays listed and the next connection arms it again.
        if (!driver_->ClearBreak(breaks_[index].address, err_)) {
            ShowError(DriverText());
            return;
        }
    } catch (const TRequestUnloadException&) {
        return;
    }
    breaks_.erase(breaks_.begin() + index);
    BreaksChanged();
}

void DebugController::DeleteAllBreaks() {
    for (size_t i = 0; i < breaks_.size();) {
        // The change in size tells whether DeleteBreak worked. Of three entries whose second is
        // refused, the first goes, the second stays and moves the index to 1, and the third is
        // then deleted at index 1.
        const size_t before = breaks_.size();
        DeleteBreak(static_cast<int>(i));
        if (breaks_.size() == before) ++i;  // refused: it stays listed
    }
    BreaksChanged();
}

void DebugController::ForgetBreaks() {
    // Empties the list only; the driver is not told, so breaks already armed in the unit are not
    // cleared by this.
    breaks_.clear();
    BreaksChanged();
}

void DebugController::RefreshBreakMarkers() {
    editors_.ClearBreakMarkers();
    const std::string list = editors_.MainFileBase() + ".lst";
    for (const Breakpoint& b : breaks_) {
        // Both views are marked from one entry. If it was set in the listing, its file name is the
        // .lst file, so the source to mark is found through the file number, which must lie within
        // the list of source files.
        if (b.listLine > 0) editors_.SetBreakMarker(list, b.listLine, true);
        if (b.cLine <= 0) continue;
        if (!HasListExtension(b.file))
            editors_.SetBreakMarker(b.file, b.cLine, true);
        else if (b.fileNumber < SourceFileCount())
            editors_.SetBreakMarker(SourceFileName(b.fileNumber), b.cLine, true);
    }
}

// --- Hint ----------------------------------------------------------------------------------------

uint8_t DebugController::ReadRamThunk(void* context, uint16_t start, uint16_t count, uint8_t** bytes) {
    auto* self = static_cast<DebugController*>(context);
    if (!self->driver_) return 0;
    // The bytes stay in a member because the library reads them after this function has returned;
    // the next call overwrites them. Exceptions are turned into the answer 0 here, as they must
    // not pass through the library that calls this.
    self->ramBuffer_.assign(count, 0);
    uint8_t err[256] = {};
    try {
        if (!self->driver_->ReadRam(start, count, self->ramBuffer_.data(), err)) return 0;
    } catch (const TRequestUnloadException&) {
        return 0;
    }
    *bytes = self->ramBuffer_.data();
    return 1;
}

bool DebugController::EvaluateForHint(const std::string& expression, std::string& value) {
    value.clear();
    // Asked only when the target is ready, since evaluating may read its RAM. The library is told
    // one byte less than the buffer holds, which leaves a final zero.
    if (state_ != 3 || !watch_) return false;
    std::vector<char> result(2048, 0);
    const std::string cut = expression.substr(0, 255);
    if (ram_) ram_->BeginWatchReads();
    const uint16_t answer = watch_->Entries().ZULWATCH_EVALUATE2(
        static_cast<int16_t>(currentFile_), static_cast<uint16_t>(currentLine_), cut.c_str(), result.data(), 2047, 0,
        ram_ ? &RamLogic::ReadService : &ReadRamThunk, ram_ ? static_cast<void*>(ram_) : static_cast<void*>(this));
    if (ram_) ram_->EndWatchReads();
    const std::string text(result.data());
    // A result that starts with "ERROR" is a failure even when the answer is 1; value then stays
    // empty and the caller shows no hint.
    if (answer != 1 || text.rfind("ERROR", 0) == 0) return false;
    value = text;
    return true;
}

}  // namespace zul
