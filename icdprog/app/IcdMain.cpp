// The program icd: one copy per user, the switches, the driver libraries, the windows and the mode.
#include "AdvancedControl.h"
#include "AdvancedWindow.h"
#include "Coff.h"
#include "CoffBase.h"
#include "ControlWindow.h"
#include "FileDialogs.h"
#include "FirmwareRoad.h"
#include "FirmwareSelection.h"
#include "FirmwareWindows.h"
#include "IniFile.h"
#include "HelpTopics.h"
#include "Connection.h"
#include "DeviceDatabase.h"
#include "DisplayCheck.h"
#include "Download.h"
#include "DriverBinding.h"
#include "FWArchiveAccess.h"
#include "FirmwareFinder.h"
#include "IcdWindows.h"
#include "InstallDirs.h"
#include "MRUList.h"
#include "MainWindow.h"
#include "ProductionTestWindow.h"
#include "QtMessagePresenter.h"
#include "SettingsListeners.h"
#include "SingleInstance.h"
#include "SmallWindows.h"
#include "WriteOneWord.h"
#include "Startup.h"
#include "TargetState.h"
#include "TroubleshooterWindow.h"

#include <QApplication>

#include <cstdlib>
#include <iostream>

// The driver's idle procedure: the program's events go on while a driver call waits.
extern "C" __attribute__((visibility("default"))) void zul_host_idle(void) {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

namespace {

// The driver's warnings on a run with no screen: printed, and the answer that does nothing (Stop).
class PrintedWarnings : public zul::IWarningDialog {
public:
    explicit PrintedWarnings(zul::MessagePresenter& presenter) : presenter_(presenter) {}
    bool Ask(const std::string& text, const std::string& caption, bool& showWarnings) override {
        showWarnings = true;
        return presenter_.show(text + "\n\nContinue?", caption, zul::MessageKind::Warning, zul::ButtonSet::YesNo) ==
               zul::MessageAnswer::Yes;
    }

private:
    zul::MessagePresenter& presenter_;
};

// The program's messages: boxes, except on the unattended road (-T) on a platform with no screen
// (offscreen, minimal), where nobody could answer a box: there errors, warnings and questions are
// printed on standard error, a question with the answer that does nothing (so the road ends with its
// exit code), and other messages on standard output.
class ProgramPresenter : public zul::MessagePresenter {
public:
    explicit ProgramPresenter(bool unattended) : unattended_(unattended) {}
    void setParent(QWidget* parent) { boxes_.setParent(parent); }
    zul::MessageAnswer show(const std::string& text, const std::string& caption, zul::MessageKind kind,
                            zul::ButtonSet buttons) override {
        if (!unattended_) return boxes_.show(text, caption, kind, buttons);
        using zul::ButtonSet, zul::MessageAnswer, zul::MessageKind;
        if (buttons == ButtonSet::Ok) {
            (kind == MessageKind::Error || kind == MessageKind::Warning ? std::cerr : std::cout) << text << std::endl;
            return MessageAnswer::Ok;
        }
        const MessageAnswer answer = buttons == ButtonSet::YesNo ? MessageAnswer::No : MessageAnswer::Cancel;
        std::cerr << text << "\n(" << (answer == MessageAnswer::No ? "No" : "Cancel")
                  << ": nobody can answer on this run)" << std::endl;
        return answer;
    }
    zul::MessageAnswer showWithDefault(const std::string& text, const std::string& caption, zul::MessageKind kind,
                                       zul::ButtonSet buttons, zul::MessageAnswer defaultAnswer) override {
        if (!unattended_) return boxes_.showWithDefault(text, caption, kind, buttons, defaultAnswer);
        return show(text, caption, kind, buttons);
    }
    std::optional<std::string> askText(const std::string& caption, const std::string& prompt) override {
        if (!unattended_) return boxes_.askText(caption, prompt);
        std::cerr << prompt << "\n(no answer: nobody can answer on this run)" << std::endl;
        return std::nullopt;
    }

private:
    bool unattended_;
    zul::QtMessagePresenter boxes_;
};

// The windows of the unattended road with no screen, none of which is created: the message and
// progress windows show nothing, the connection window is not shown (the failed automatic connection
// stands, so the road ends with exit code 1 and its reason), the burn-code prompt has no answer (the
// download stops with its reason, exit code 1), the verification report is printed with its heading,
// and a success is one line on standard output.
class UnattendedViews : public zul::IStartupViews,
                        public zul::IProgressView,
                        public zul::IConnectionView,
                        public zul::IVerificationView,
                        public zul::IBurnCodeDialog {
public:
    void ShowMessageWindow(const std::string&, const std::string&) override {}
    void HideMessageWindow() override {}
    void ShowTroubleshooter() override {}
    void RunMainWindow() override {}
    void ReportConnectionFailure(const std::string& text) override { std::cerr << text << std::endl; }
    void ReportDownloaded(const std::string& line) override { std::cout << line << std::endl; }
    void Show() override {}
    void Hide() override {}
    void SetCaption(const std::string&) override {}
    void SetPercent(int) override {}
    void SetCancelEnabled(bool) override {}
    bool ShowModal(zul::Tcntdlg&) override { return false; }
    std::optional<std::string> AskBurnCode(const std::string&, const std::string&, bool) override {
        return std::nullopt;
    }
    void ShowResults(const zul::VerificationReport&) override {}
    void ShowReport(const std::string& report) override {
        std::cerr << zul::VerificationFailureText(report) << std::endl;
    }
};

bool NoScreen() {
    const QString platform = QGuiApplication::platformName();
    return platform == "offscreen" || platform == "minimal";
}

// The code bytes of a COFF file's code sections.
size_t CoffCodeBytes(const std::string& file) {
    zul::coff::TCoff reader;
    reader.Open(file);
    size_t bytes = 0;
    if (!reader.loaded()) return 0;
    for (uint32_t i = 0; i < reader.SectionCount(); ++i) {
        const auto& section = reader.GetSection(i);
        if ((section.header.s_flags & 0x20) != 0) bytes += section.header.s_size;
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    const zul::StartupSwitches switches = zul::ParseCommandLine(args);
    if (switches.help) {
        std::cout << zul::kIcdUsage;  // before Qt starts: no window, no other copy's lock, no display needed
        return zul::kExitOk;
    }
    // A download asked for where there is no display (a script, a remote shell): nobody could see a
    // window, so the program takes Qt's platform without a screen and runs the unattended road.
    auto unset = [](const char* name) {
        const char* v = std::getenv(name);
        return !v || !*v;
    };
    if (!switches.downloadFile.empty() && unset("QT_QPA_PLATFORM") && unset("DISPLAY") && unset("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!zul::HasDisplayForWindows()) {
        std::cerr << zul::NoDisplayText("icd") << "; icd -T<file> programs a part without one\n";
        return zul::kExitFailed;
    }
    zul::SingleInstance::ProvideRuntimeFolder();
    QApplication app(argc, argv);
    QApplication::setApplicationName("ICD Interface Program");
    const bool unattended = !switches.downloadFile.empty() && NoScreen();
    ProgramPresenter presenter(unattended);
    UnattendedViews unattendedViews;
    // Every setting is the user's: the installation's qev.ini is only read, as defaults.
    const std::string iniPath = zul::GetUserIniFilePath();

    zul::SingleInstance instance(zul::kSingleInstanceName, zul::kBringToFrontName);
    if (!instance.TryAcquire()) {
        QApplication::beep();
        presenter.show("A copy of the ICD Interface Program is already running.", "ICD", zul::MessageKind::Information,
                       zul::ButtonSet::Ok);
        instance.RequestRaise();
        return zul::kExitAlreadyRunning;
    }

    zul::QtFileDialogs fileDialogs;
    zul::IcdMainWindow mainWindow(fileDialogs);
    fileDialogs.setParent(&mainWindow);
    presenter.setParent(&mainWindow);
    instance.ListenForRaise([&] { mainWindow.BringToFront(); });
    zul::IcdViews views(mainWindow, presenter);

    zul::WarningDialog warningDialog(&mainWindow, presenter);
    PrintedWarnings printedWarnings(presenter);
    zul::DriverBinding binding(zul::GetInstallDir(), presenter,
                               unattended ? static_cast<zul::IWarningDialog*>(&printedWarnings) : &warningDialog);
    zul::TTargetState& state = zul::GetTargetState();
    zul::TMRUList recent;
    zul::ProgressWindow progress(unattended ? static_cast<zul::IProgressView&>(unattendedViews) : views);
    views.onCancel = [&] { progress.RequestCancel(); };
    zul::DownloadRoad road(binding.Dbg(), state, recent,
                           {presenter, unattended ? static_cast<zul::IBurnCodeDialog&>(unattendedViews) : views,
                            progress, unattended ? static_cast<zul::IVerificationView&>(unattendedViews) : views});
    // The part a COFF file was built for, through the device database.
    road.CoffTarget = [](const std::string& file) {
        zul::DeviceDatabase database(zul::GetDeviceDatabaseFile(zul::GetUtilsDir(), true));
        zul::coff::TCoffBase reader(&database);
        reader.Open(file);
        return reader.partFound() ? reader.partName() : std::string();
    };
    road.CoffBytes = CoffCodeBytes;
    std::string partName;
    zul::TFirmwareSelectionSettings firmwareSettings;
    zul::TMainWindowSettings mainSettings(state, zul::GetIcdDir());
    zul::TAdvancedSettings advancedSettings(state, binding.Dbg(), presenter, partName);

    zul::Tcntdlg connection(binding, presenter, state, {iniPath, zul::GetUtilsDir()},
                            unattended ? static_cast<zul::IConnectionView*>(&unattendedViews) : &views,
                            switches.serialDriver, switches.usbDriver);
    zul::TControlWindow control({connection,
                                 binding.Dbg(),
                                 state,
                                 road,
                                 recent,
                                 presenter,
                                 iniPath,
                                 zul::GetInstallDir(),
                                 zul::GetCompilerDir(),
                                 {}},
                                mainWindow);
    mainWindow.SetLogic(&control);
    // Notified in this order: the firmware selection, the main window, the advanced window.
    state.AddListener(&firmwareSettings);
    state.AddListener(&mainSettings);
    state.AddListener(&control);
    state.AddListener(&advancedSettings);  // the advanced window's keys; the window itself follows
    mainWindow.onHelp = [&](const std::string& compilerDir) {
        zul::HelpTopics help(compilerDir, zul::OpenUrlWithDesktop, &presenter);
        help.SetHelpFile("icd");
        help.ShowHelpContents();
    };
    views.onRunMainWindow = [&] { control.EnableControls(true); };

    // The advanced window with its small windows; the part list from the device database.
    std::vector<std::string> partNames;
    zul::DeviceDatabase database(zul::GetDeviceDatabaseFile(zul::GetUtilsDir(), true));
    try {
        database.ForEachDeviceRecord(
            [&](const zul::DEVICE_RECORD& r) {
                partNames.push_back(r.name());
                return true;
            },
            0xFF);
    } catch (const std::exception&) {}
    zul::AdvancedWindow advancedWindow(&mainWindow, fileDialogs, partNames);
    zul::TAdvancedCtrl advanced({binding.Dbg(), state, road, progress, presenter, views,
                                 [&](const std::string& typed) -> std::optional<std::string> {
                                     std::optional<std::string> found;
                                     try {
                                         database.ForEachDeviceRecord(
                                             [&](const zul::DEVICE_RECORD& r) {
                                                 if (zul::equalsNoCase(r.name(), typed)) found = r.name();
                                                 return !found;
                                             },
                                             0x7F);
                                     } catch (const std::exception&) {}
                                     return found;
                                 }},
                                advancedWindow);
    advancedWindow.SetLogic(&advanced, &binding.Dbg());
    state.AddListener(&advanced);
    zul::TWriteOne writeOne(binding.Dbg(), state, presenter,
                            [&](bool on) { on ? advanced.EnableAll() : advanced.DisableAll(); });
    zul::WriteOneWindow writeOneWindow(&advancedWindow, writeOne);
    zul::ConfigFusesWindow fusesWindow(&advancedWindow);
    advancedWindow.onWriteOneWord = [&] { writeOneWindow.exec(); };
    advancedWindow.onHideWriteOneWord = [&] { writeOneWindow.hide(); };
    advancedWindow.onConfiguration = [&](const std::string& raw, const std::string& fuses) {
        fusesWindow.ShowConfiguration(raw, fuses);
    };
    mainWindow.onAdvanced = [&] {
        advanced.SetPartName(control.PartName());
        advancedWindow.exec();
    };
    zul::ImageConfigureDialog imageConfigure(&mainWindow, state, presenter);
    imageConfigure.onBrowse = [&]() -> std::optional<std::string> {
        const auto choice = fileDialogs.askOpenFile("Pictures|*.bmp;*.png;*.jpg", 1, zul::GetIcdDir());
        if (!choice) return std::nullopt;
        return choice->path;
    };
    mainWindow.onConfigurePicture = [&] { imageConfigure.Execute(); };
    // The firmware road with its windows; the split-firmware notice after a connection.
    zul::FirmwareSelectionWindow firmwareWindow(&mainWindow, fileDialogs);
    zul::TFirmwareSelection firmwareSelection(state, zul::GetFirmwareFinder(), zul::GetFWArchiveAccess(), presenter,
                                              zul::GetInstallDir(), firmwareWindow);
    firmwareWindow.SetLogic(&firmwareSelection);
    zul::IcdSelectionWindow icdTypes(&mainWindow, presenter);
    zul::IniFile firmwareIni = zul::SettingsIniFile(iniPath);
    control.SetUpdateFirmware([&] {
        firmwareIni.load();
        zul::FirmwareUpdateRoad firmwareRoad(
            {binding.Dbg(), presenter, state, zul::GetFirmwareFinder(), zul::GetFWArchiveAccess(), firmwareIni,
             progress, icdTypes, firmwareSelection,
             [&](zul::Tconnectioninfo& record) {
                 const bool ok = control.Connect(true);
                 record = control.Record();
                 return ok;
             },
             [&] { control.SaveTargetSettings(); }, [&] { control.CloseAfterFailedConnection(); }});
        firmwareRoad.window = {
            [&] { control.DisableControls(); }, [&] { control.EnableControls(false); },
            [&](const std::string& text) { control.ShowPanel(zul::IControlView::StatusPanel, text); },
            [&](const std::string& text) { control.ShowPanel(zul::IControlView::CommPanel, text); }};
        firmwareRoad.Run();
    });
    zul::TSplitFirmwareNotice splitNotice(presenter);
    zul::SplitFirmwareWindow splitWindow(&mainWindow, splitNotice);
    views.onSplitFirmwareNotice = [&] {
        if (!unattended) splitNotice.ShowIfNeeded(binding.Dbg(), iniPath, splitWindow);
    };
    zul::ProductionTestWindow productionTest(&mainWindow, binding.Dbg());
    zul::TroubleshooterWindow troubleshooter(
        &mainWindow, fileDialogs, [&](int32_t op, const std::string& args, std::string& reply, std::string& error) {
            if (!binding.Dbg().DBG_SEND_LL_COMMAND) {
                error = "The serial driver library is not active";
                return false;
            }
            uint8_t a[256], r[256] = {0}, e[256] = {0};
            zul::ToShortString(args, a);
            const bool ok = binding.Dbg().DBG_SEND_LL_COMMAND(op, a, r, 255, e, 255);
            reply = zul::FromShortString(r);
            error = zul::FromShortString(e);
            return ok;
        });
    views.onTroubleshooter = [&] { troubleshooter.exec(); };
    mainWindow.onProductionTest = [&] { productionTest.exec(); };
    auto connect = [&](zul::Tconnectioninfo& record) {
        connection.FormCreate();
        control.Connect(true);
        record = control.Record();
        partName = record.processor;
        road.PartName = partName;
        road.FirmwareType = record.firmwareType;
    };

    zul::IcdStartup startup({binding, presenter, unattended ? static_cast<zul::IStartupViews&>(unattendedViews) : views,
                             state, road, zul::GetFirmwareFinder(), connect});
    const int code = startup.Run(switches);
    zul::GetFWArchiveAccess().DeleteTempFiles();
    return code;
}
