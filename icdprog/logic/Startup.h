// Start-up of icd: the switches of the command line, and the order of the steps after the
// single-instance check: the libraries, the logs, the mode (interactive, unattended -T download and
// run, serial troubleshooter +T, serial check +SERIALCHECKn) and the exit code.
//
// In: the command-line arguments (without the program name), the driver binding, the views. Out: the
// exit code: 5 another copy runs (decided before this runs), 1 the unattended download and run failed
// (no connection could be made, the download or its verification failed, or the program could not
// be started), no driver library could be loaded or made active for +T or +SERIALCHECK, or the
// serial check failed; 0 otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zul {

class DriverBinding;
class DownloadRoad;
class MessagePresenter;
class TFirmwareFinder;
class TTargetState;
struct Tconnectioninfo;

struct StartupSwitches {
    std::string downloadFile;
    bool debugLog = false;
    bool noDebugLoad = false;
    bool serialDriver = false;
    bool usbDriver = false;
    bool troubleshooterOnly = false;
    int serialCheckPort = 0;
    bool help = false;  // "--help": print kIcdUsage and end before anything starts
};

StartupSwitches ParseCommandLine(const std::vector<std::string>& args);

// What "icd --help" prints.
extern const char* const kIcdUsage;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitAlreadyRunning = 5;

extern const char* const kSingleInstanceName;  // the lock's name
extern const char* const kBringToFrontName;    // the raise request's name

// What start-up shows; the windows implement it, the tests script it.
class IStartupViews {
public:
    virtual ~IStartupViews() = default;
    virtual void CreateWindows(bool downloadGiven) {}
    virtual void ShowMessageWindow(const std::string& caption, const std::string& text) = 0;
    virtual void HideMessageWindow() = 0;
    virtual void ShowTroubleshooter() = 0;
    virtual void ShowSplitFirmwareNotice() {}
    // Enables the main window and runs the message loop until it closes.
    virtual void RunMainWindow() = 0;
    // Keeps the message window up for a while (events go on).
    virtual void Linger(int milliseconds) {}
    // The unattended road's reports where no window shows them: why no connection was made, and the
    // line that tells a download and run succeeded.
    virtual void ReportConnectionFailure(const std::string& text) {}
    virtual void ReportDownloaded(const std::string& line) {}
};

class IcdStartup {
public:
    struct Parts {
        DriverBinding& binding;
        MessagePresenter& presenter;
        IStartupViews& views;
        TTargetState& state;
        DownloadRoad& download;
        TFirmwareFinder& finder;
        // The main window's connect operation with automatic set; fills the record.
        std::function<void(Tconnectioninfo&)> connect;
    };
    explicit IcdStartup(Parts parts) : p_(parts) {}
    int Run(const StartupSwitches& switches);

private:
    void FinishLogs(const StartupSwitches& switches);
    void CheckFirmwareAge(const Tconnectioninfo& record);
    bool RunProgram();
    Parts p_;
};

}  // namespace zul
