// The command line and the start-up modes with their exit codes, against the fake driver.
#include "Connection.h"
#include "Download.h"
#include "DriverFixture.h"
#include "FirmwareFinder.h"
#include "MRUList.h"
#include "Startup.h"
#include "TargetState.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zul;
using namespace zul::testing;

TEST(CommandLine, SwitchesAsTheyAreRecognised) {
    // One command line and the switches it must produce. The args need at least one entry, because
    // args[0] labels a failing case.
    struct Case {
        std::vector<std::string> args;
        std::string file;
        int port;
        bool s, u, t, log;
    };
    // The prefix decides the meaning: -T, /t and \t carry a file name, while +t asks for the
    // troubleshooter. A repeated file switch lets the last one win, and a serial check without a
    // usable number gives port 0. In the last case the unrecognised word "other" changes none of
    // the checked fields.
    const Case cases[] = {
        {{"-Tprog.hex"}, "prog.hex", 0, false, false, false, false},
        {{"/tx"}, "x", 0, false, false, false, false},
        {{"\\tC:\\a.hex"}, "C:\\a.hex", 0, false, false, false, false},
        {{"-T"}, "", 0, false, false, false, false},
        {{"-Ta.hex", "-Tb.hex"}, "b.hex", 0, false, false, false, false},
        {{"+serialcheck3"}, "", 3, false, false, false, false},
        {{"+SERIALCHECK"}, "", 0, false, false, false, false},
        {{"+SERIALCHECKabc"}, "", 0, false, false, false, false},
        {{"+s", "+U", "+t", "+debuglog", "+NODEBUGLOAD", "other"}, "", 0, true, true, true, true},
    };
    for (const Case& c : cases) {
        const StartupSwitches s = ParseCommandLine(c.args);
        EXPECT_EQ(s.downloadFile, c.file) << c.args[0];
        EXPECT_EQ(s.serialCheckPort, c.port) << c.args[0];
        EXPECT_EQ(s.serialDriver, c.s) << c.args[0];
        EXPECT_EQ(s.usbDriver, c.u) << c.args[0];
        EXPECT_EQ(s.troubleshooterOnly, c.t) << c.args[0];
        EXPECT_EQ(s.debugLog, c.log) << c.args[0];
    }
}

namespace {

// Writes each view call into one log, so the tests can compare both which windows appeared and in
// what order.
struct ScriptedViews : IStartupViews {
    void ShowMessageWindow(const std::string& c, const std::string& t) override {
        log.push_back("message " + c + ": " + t);
    }
    void HideMessageWindow() override { log.push_back("hide"); }
    void ShowTroubleshooter() override { log.push_back("troubleshooter"); }
    void ShowSplitFirmwareNotice() override { log.push_back("split notice"); }
    // Returns at once, so an interactive run ends without a user closing the window.
    void RunMainWindow() override { log.push_back("main window"); }
    std::vector<std::string> log;
};

struct NoBurnCode : IBurnCodeDialog {
    // Answers with the proposed value, as if the user had accepted it unchanged.
    std::optional<std::string> AskBurnCode(const std::string&, const std::string& initial, bool) override {
        return initial;
    }
};
struct NoProgress : IProgressView {
    void Show() override {}
    void Hide() override {}
    void SetCaption(const std::string&) override {}
    void SetPercent(int) override {}
    void SetCancelEnabled(bool) override {}
};
struct NoVerification : IVerificationView {
    void ShowResults(const VerificationReport&) override {}
};

// Holds everything a start needs around a fake installation. The default arguments install both
// driver libraries and let the test framework construct the fixture without parameters; the
// derived fixtures choose other combinations.
struct StartupFixture : ::testing::Test {
    explicit StartupFixture(bool serial = true, bool usb = true) : install(serial, usb) {
        install.folder.writeFile("utils/devices.dat", "db");
    }
    // Parses the arguments and performs one complete start, returning its exit code. The dialog
    // and the startup object are new for each call, but binding, state, views and the presenter's
    // messages carry over, so a test that runs twice sees the earlier entries unless it clears
    // them.
    int Run(const std::vector<std::string>& args) {
        const StartupSwitches s = ParseCommandLine(args);
        Tcntdlg dialog(binding, install.presenter, state, {install.folder / "qev.ini", install.folder / "utils/"},
                       nullptr, s.serialDriver, s.usbDriver);
        // The connection step is passed in as a callback because the drivers' control blocks can
        // be reached only once the libraries are loaded. The dialog is declared before startup, so
        // it is still alive whenever the callback uses it by reference.
        IcdStartup startup({binding, install.presenter, views, state, road, finder, [&](Tconnectioninfo& record) {
                                // the fake drivers are loaded now: set them up as a unit would answer
                                if (FakeDriverControl* c = ControlOf(binding, 0)) Setup(c);
                                // A library that is not installed has no control block, and the
                                // null check skips it.
                                if (FakeDriverControl* c = ControlOf(binding, 1)) Setup(c);
                                // Comes after both Setup calls, so that the driver calls made
                                // while connecting already get the prepared answers.
                                dialog.PrepareConnection(true, record);
                            }});
        return startup.Run(s);
    }
    // Copies the test's choices into a driver. It reads connects and targetFound at connection
    // time, so a test must change them before calling Run.
    void Setup(FakeDriverControl* c) {
        // Must equal the number of option strings filled in below, since the fake driver hands out
        // exactly this many.
        c->optionCount = 2;
        std::strcpy(c->options[0], "Port;S;;COM1;");
        std::strcpy(c->options[1], "ICD F/W;SR;;ZUL 1.00;");
        c->establishOk = connects;
        c->targetOk = targetFound;
        c->revision = 0x45;
    }
    // Declared first because binding takes its folder, presenter and warnings. Members are built
    // in declaration order and destroyed in reverse, so the order of the ones below matters too:
    // road needs binding, state, recent, burnCode, progress and verification to exist.
    FakeInstall install;
    DriverBinding binding{install.folder.path(), install.presenter, &install.warnings};
    TTargetState state;
    TMRUList recent;
    NoBurnCode burnCode;
    NoProgress progressView;
    ProgressWindow progress{progressView};
    NoVerification verification;
    DownloadRoad road{binding.Dbg(), state, recent, {install.presenter, burnCode, progress, verification}};
    // The folder is worked out when the finder asks for it, so a test may write firmware files
    // there after the fixture is built.
    TFirmwareFinder finder{[this] { return install.folder / "fw/"; }};
    ScriptedViews views;
    // Both succeed by default; a test sets one to 0 to make that driver call fail.
    int connects = 1, targetFound = 1;
};

// Leaves out the serial library, to test the modes that depend on it.
struct UsbOnly : StartupFixture {
    UsbOnly() : StartupFixture(false, true) {}
};
struct NoLibrary : StartupFixture {
    NoLibrary() : StartupFixture(false, false) {}
};

}  // namespace

// The image is a lone end record followed by a comment naming PIC16F877, the same part the fake
// driver reports as its target.
TEST_F(StartupFixture, UnattendedDownloadRunsAndEnds) {
    const std::string file = install.folder.writeFile("prog.hex", ":00000001FF\n;PIC16F877\n");
    EXPECT_EQ(Run({"-T" + file}), kExitOk);
    // No "main window" entry may appear: an unattended run shows its messages and ends by itself.
    EXPECT_EQ(views.log, (std::vector<std::string>{"message ICD: Connecting to ICD", "split notice", "hide",
                                                   "message ICD: The program should now be running", "hide", "hide"}));
    EXPECT_EQ(state.RunState, 1);
    // Both libraries must be unloaded again by the time Run returns.
    EXPECT_FALSE(binding.IsLoaded(0) || binding.IsLoaded(1));
}

TEST_F(StartupFixture, UnattendedDownloadWithoutTargetFails) {
    const std::string file = install.folder.writeFile("prog.hex", ":00000001FF\n");
    targetFound = 0;
    EXPECT_EQ(Run({"-T" + file}), kExitFailed);
    // Stops the test here if there is no message, because back() on an empty vector is undefined.
    ASSERT_FALSE(install.presenter.messages.empty());
    EXPECT_NE(install.presenter.messages.back().find("Target detection problems"), std::string::npos);
    EXPECT_EQ(std::count(views.log.begin(), views.log.end(), "main window"), 0);
}

TEST_F(StartupFixture, UnattendedDownloadWithoutConnectionFails) {
    const std::string file = install.folder.writeFile("prog.hex", ":00000001FF\n");
    // Makes DBG_ESTABLISH_COMMUNICATION return 0, so the run fails before a target is asked for.
    connects = 0;
    EXPECT_EQ(Run({"-T" + file}), kExitFailed);
}

TEST_F(StartupFixture, InteractiveRunsTheMainWindow) {
    EXPECT_EQ(Run({}), kExitOk);
    EXPECT_EQ(views.log, (std::vector<std::string>{"split notice", "hide", "main window", "hide"}));
}

TEST_F(StartupFixture, OlderFirmwareIsReported) {
    // The file declares firmware 2.0, while Setup's option text reports ZUL 1.00. The finding is
    // just a notice, so the exit code is still kExitOk.
    install.folder.writeFile(
        "fw/new.hex", ";$\n;FIRMWARE_MAJOR=2\n;FIRMWARE_MINOR=0\n;FIRMWARE_TYPES=40\n;TARGET_TYPES=3\n:00000001FF\n");
    EXPECT_EQ(Run({}), kExitOk);
    EXPECT_EQ(install.presenter.messages,
              (std::vector<std::string>{
                  "ICD: The connected ICD has an older version of the firmware. It is recomended that you update."}));
}

TEST_F(StartupFixture, SerialCheckAndTroubleshooter) {
    EXPECT_EQ(Run({"+SERIALCHECK3"}), kExitOk);
    EXPECT_EQ(views.log,
              (std::vector<std::string>{"message Serial test: Performing serial communication test", "hide"}));
    // The second run logs into the same views, so the first run's entries have to go before the
    // exact comparison.
    views.log.clear();
    EXPECT_EQ(Run({"+T"}), kExitOk);
    EXPECT_EQ(views.log, (std::vector<std::string>{"troubleshooter"}));
}

TEST_F(UsbOnly, SerialModesNeedTheSerialLibrary) {
    // The USB library is present, yet this mode must still fail, since it does not fall back to
    // the other driver.
    EXPECT_EQ(Run({"+T"}), kExitFailed);
    EXPECT_EQ(install.presenter.messages, (std::vector<std::string>{"ICD: Error loading: ZULICD library"}));
    EXPECT_EQ(Run({"+serialcheck1"}), kExitFailed);
    // The empty check comes first because back() needs an entry. Other entries are accepted as
    // long as the troubleshooter was not the last thing shown.
    EXPECT_TRUE(views.log.empty() || views.log.back() != "troubleshooter");
}

TEST_F(NoLibrary, NoDriverLibraryFails) {
    EXPECT_EQ(Run({}), kExitFailed);
    EXPECT_EQ(install.presenter.messages, (std::vector<std::string>{"ICD: Error loading: ZULICD library"}));
    // With neither library there is one error message and no window at all, not even the main one.
    EXPECT_TRUE(views.log.empty());
}
