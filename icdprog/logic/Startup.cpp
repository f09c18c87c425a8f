/*
 * Turns the command line into switches and carries a session from loading the drivers to unloading
 * them. Run takes one of three paths: the troubleshooter or serial check, which ends before any
 * connection is made; the main window; or an unattended download followed by starting the program.
 * The connection record filled by the connect callback decides how the last two go on. The drivers
 * must be loaded before the binding's entries are used, and every return from Run clears the
 * listeners through one lambda.
 */
#include "Startup.h"

#include "Connection.h"
#include "Download.h"
#include "DriverBinding.h"
#include "FirmwareFinder.h"
#include "HexCommentInfo.h"
#include "Messages.h"
#include "TargetState.h"

namespace zul {

const char* const kSingleInstanceName = "ZUL-SW-TVK-US-[D5803345-9531-4A54-B45E-09556C844717]-PROG-RUNNING";
const char* const kBringToFrontName =
    "TVK_U_APP_BRING_TO_FRONT-MSG_ID=Zulcraft-inc--WLFTO_WDFTO_IGWT-[8F28A45D-903B-476B-B9A4-AB6A6C740720]";

const char* const kIcdUsage =
    "usage: icd [-Tfile] [+S | +U] [+T] [+SERIALCHECKn] [+DEBUGLOG] [+NODEBUGLOAD]\n"
    "  -Tfile         connect, download the HEX or COFF file, run it and end (also /Tfile)\n"
    "  +S, +U         connect through the serial or the USB debugger driver\n"
    "  +T             only the serial communication troubleshooter\n"
    "  +SERIALCHECKn  one communication test on COM port n, then end\n"
    "  +DEBUGLOG      the drivers write their communication logs\n"
    "  +NODEBUGLOAD   accepted, no effect\n"
    "  --help         this text\n"
    "Exit status: 0; 1 a failed unattended download, serial check or driver load; 5 another copy runs.\n";

StartupSwitches ParseCommandLine(const std::vector<std::string>& args) {
    StartupSwitches s;
    for (const std::string& arg : args) {
        const std::string upper = UpperAscii(arg);
        const std::string head = upper.substr(0, 2);
        if (arg == "--help") {
            // Unlike the other switches, this one must be written in lower case.
            s.help = true;
        } else if (arg.size() >= 3 && (head == "-T" || head == "/T" || head == "\\T")) {
            // The switch is matched in upper case, but the name is cut from the original argument,
            // so its case survives: "-tMy.hex" gives "My.hex". A bare "-T" is too short to match
            // and is ignored.
            s.downloadFile = arg.substr(2);
        } else if (upper == "+DEBUGLOG") {
            s.debugLog = true;
        } else if (upper == "+NODEBUGLOAD") {
            s.noDebugLoad = true;
        } else if (upper == "+S") {
            s.serialDriver = true;
        } else if (upper == "+U") {
            s.usbDriver = true;
        } else if (upper == "+T") {
            s.troubleshooterOnly = true;
        } else if (upper.rfind("+SERIALCHECK", 0) == 0) {
            auto n = ParseDecimal(arg.substr(12));
            // The prefix "+SERIALCHECK" has 12 characters, so "+SERIALCHECK3" leaves "3". Text
            // that is no number, or one outside the int range, gives 0, which Run takes as no
            // check requested.
            s.serialCheckPort = n && *n >= INT32_MIN && *n <= INT32_MAX ? static_cast<int>(*n) : 0;
        }
    }
    return s;
}

void IcdStartup::FinishLogs(const StartupSwitches& switches) {
    // Logs are finished only if the switch started them. Run calls this before it unloads the
    // drivers.
    if (!switches.debugLog) return;
    std::string error;
    if (!p_.binding.FinishDriverLogs(error)) p_.presenter.show(error, "", MessageKind::Plain, ButtonSet::Ok);
}

void IcdStartup::CheckFirmwareAge(const Tconnectioninfo& record) {
    // This check is only advice, so a missing entry or a failed read ends it without a message.
    if (record.firmwareType != 1 || !p_.binding.Dbg().DBG_READ_REVISION) return;
    uint8_t revision = 0, error[256] = {0};
    if (!p_.binding.Dbg().DBG_READ_REVISION(&revision, error, 255)) return;
    const size_t blank = record.firmwareText.find(' ');
    // The version text starts at the first blank and includes it: "ab 1.2" gives " 1.2". Without a
    // blank it is empty.
    const std::string version = blank == std::string::npos ? std::string() : record.firmwareText.substr(blank);
    if (p_.finder.IsNewerFirmware(revision, 0xFFFF, version))
        p_.presenter.show("The connected ICD has an older version of the firmware. It is recomended that you update.",
                          "ICD", MessageKind::Information, ButtonSet::Ok);
}

bool IcdStartup::RunProgram() {
    uint8_t error[256] = {0};
    if (!p_.binding.Dbg().DBG_RUN(error, 255)) {
        p_.presenter.show(FromShortString(error), "ICD Error", MessageKind::Error, ButtonSet::Ok);
        return false;
    }
    // The state is marked as running only after the driver has accepted the command.
    p_.state.SetRunState(1);
    return true;
}

int IcdStartup::Run(const StartupSwitches& switches) {
    int exitCode = kExitOk;
    // Each return below goes through here, so the listeners are cleared on failures as well.
    auto end = [&](int code) {
        ClearTargetStateListeners();
        p_.state.ClearListeners();
        return code;
    };
    if (!p_.binding.LoadDriverDlls()) {
        p_.presenter.show("Error loading: ZULICD library", "ICD", MessageKind::Error, ButtonSet::Ok);
        return end(kExitFailed);
    }
    if (switches.debugLog) {
        std::string error;
        // A log that cannot be started is reported, but the session goes on.
        if (!p_.binding.StartDriverLogs(error)) p_.presenter.show(error, "", MessageKind::Plain, ButtonSet::Ok);
    }
    p_.views.CreateWindows(!switches.downloadFile.empty());
    if (!switches.downloadFile.empty()) p_.views.ShowMessageWindow("ICD", "Connecting to ICD");

    // Either switch is enough, and the troubleshooter wins when both are given.
    if (switches.troubleshooterOnly || switches.serialCheckPort >= 1) {
        if (!p_.binding.SelectDriver(0)) {
            p_.presenter.show("Error loading: ZULICD library", "ICD", MessageKind::Error, ButtonSet::Ok);
            // The libraries were loaded above, so this early end must unload them too.
            p_.binding.UnloadDriverDlls();
            return end(kExitFailed);
        }
        if (switches.troubleshooterOnly) {
            p_.views.ShowTroubleshooter();
            FinishLogs(switches);
        } else {
            p_.views.ShowMessageWindow("Serial test", "Performing serial communication test");
            uint8_t report[256] = {0};
            if (!p_.binding.Dbg().DBG_TEST_COMM(switches.serialCheckPort, report, 255)) {
                p_.presenter.show(FromShortString(report), "", MessageKind::Plain, ButtonSet::Ok);
                exitCode = kExitFailed;
            }
            p_.views.HideMessageWindow();
        }
        p_.binding.UnloadDriverDlls();
        return end(exitCode);
    }

    Tconnectioninfo record;
    p_.connect(record);
    if (record.connected) {
        if (record.firmwareType == 1) p_.views.ShowSplitFirmwareNotice();
        if (switches.downloadFile.empty()) {
            CheckFirmwareAge(record);
            p_.views.HideMessageWindow();
            p_.views.RunMainWindow();
        } else {
            p_.views.HideMessageWindow();
            // The order matters: RunProgram is reached only when the download succeeded, and a
            // failure of either sets the exit code.
            if (!p_.download.DownloadFile(switches.downloadFile) || !RunProgram()) {
                exitCode = kExitFailed;  // the reason was shown where it happened
            } else {
                p_.views.ReportDownloaded(DownloadResultLine(p_.download.Last) + ", the program runs");
                if (p_.state.RunState == 1) {
                    p_.views.ShowMessageWindow("ICD", "The program should now be running");
                    p_.views.Linger(1000);
                    p_.views.HideMessageWindow();
                }
            }
        }
    } else if (!switches.downloadFile.empty()) {
        std::string text = "Could not connect to the ICD";
        if (!record.tried.empty()) text += " on " + record.tried;
        // With "COM1" tried and the error "no reply", the line reads "Could not connect to the ICD
        // on COM1: no reply; nothing was downloaded". Empty parts are left out together with their
        // separators.
        p_.views.ReportConnectionFailure(text + (record.errorText.empty() ? "" : ": " + record.errorText) +
                                         "; nothing was downloaded");
        exitCode = kExitFailed;  // nothing was downloaded
    }
    // The logs are finished while the drivers are still loaded; unloading comes last.
    FinishLogs(switches);
    p_.views.HideMessageWindow();
    p_.binding.UnloadDriverDlls();
    return end(exitCode);
}

}  // namespace zul
