// The program icd: one copy per user, the switches, the driver libraries, the windows and the mode.
#include "AdvancedControl.h"
#include "AdvancedWindow.h"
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
// (offscreen, minimal), where nobody could answer a box: there a message is printed (errors to stderr)
// and a question takes the answer that does nothing, so the road ends with its exit code.
class ProgramPresenter : public zul::MessagePresenter {
public:
    explicit ProgramPresenter(bool unattended) : unattended_(unattended) {}
    void setParent(QWidget* parent) { boxes_.setParent(parent); }
    zul::MessageAnswer show(const std::string& text, const std::string& caption, zul::MessageKind kind,
                            zul::ButtonSet buttons) override {
        return unattended_ ? console_.show(text, caption, kind, buttons) : boxes_.show(text, caption, kind, buttons);
    }
    std::optional<std::string> askText(const std::string& caption, const std::string& prompt) override {
        return unattended_ ? console_.askText(caption, prompt) : boxes_.askText(caption, prompt);
    }

private:
    bool unattended_;
    zul::QtMessagePresenter boxes_;
    zul::ConsolePresenter console_{std::cout, std::cerr};
};

// The windows of the unattended road with no screen: the connection window is not shown (the failed
// automatic connection stands, so the road ends with exit code 1), the burn-code prompt has no answer
// (the download stops with its reason, exit code 1) and the verification rows are printed.
class UnattendedViews : public zul::IConnectionView, public zul::IVerificationView, public zul::IBurnCodeDialog {
public:
    bool ShowModal(zul::Tcntdlg&) override { return false; }
    std::optional<std::string> AskBurnCode(const std::string&, const std::string&, bool) override {
        return std::nullopt;
    }
    void ShowResults(const zul::VerificationReport& report) override {
        for (const auto& r : report.program)
            std::cerr << r.address << "\t" << r.actual << "\t" << r.expected << "\t" << r.note << "\n";
        for (const auto& r : report.data)
            std::cerr << r.address << "\t" << r.actual << "\t" << r.expected << "\t" << r.note << "\n";
        for (const auto& f : report.fuses) std::cerr << f.actual << "\t" << f.expected << "\n";
    }
};

bool NoScreen() {
    const QString platform = QGuiApplication::platformName();
    return platform == "offscreen" || platform == "minimal";
}

}  // namespace

int main(int argc, char** argv) {
    if (zul::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc)).help) {
        std::cout << zul::kIcdUsage;  // before Qt starts: no window, no other copy's lock, no display needed
        return zul::kExitOk;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("ICD Interface Program");
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    const zul::StartupSwitches switches = zul::ParseCommandLine(args);
    const bool unattended = !switches.downloadFile.empty() && NoScreen();
    ProgramPresenter presenter(unattended);
    UnattendedViews unattendedViews;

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
    zul::ProgressWindow progress(views);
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
    std::string partName;
    zul::TFirmwareSelectionSettings firmwareSettings;
    zul::TMainWindowSettings mainSettings(state, zul::GetIcdDir());
    zul::TAdvancedSettings advancedSettings(state, binding.Dbg(), presenter, partName);

    zul::Tcntdlg connection(binding, presenter, state, {zul::GetIniFilePath(), zul::GetUtilsDir()},
                            unattended ? static_cast<zul::IConnectionView*>(&unattendedViews) : &views,
                            switches.serialDriver, switches.usbDriver);
    zul::TControlWindow control({connection,
                                 binding.Dbg(),
                                 state,
                                 road,
                                 recent,
                                 presenter,
                                 zul::GetIniFilePath(),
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
    zul::IniFile firmwareIni(zul::GetIniFilePath());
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
        if (!unattended) splitNotice.ShowIfNeeded(binding.Dbg(), zul::GetIniFilePath(), splitWindow);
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
    };

    zul::IcdStartup startup({binding, presenter, views, state, road, zul::GetFirmwareFinder(), connect});
    const int code = startup.Run(switches);
    zul::GetFWArchiveAccess().DeleteTempFiles();
    return code;
}
