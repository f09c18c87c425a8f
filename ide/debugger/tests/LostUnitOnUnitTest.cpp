// A debug session whose unit goes away while the target is halted, and comes back, on the real clock:
// utils/zulunit killed and started again on the same socket (USB build) or under the same port name
// (serial build: COM1 names a link to the unit's pseudo-terminal, as a udev rule names an adapter).
// Once the unit is gone the session is lost with its run controls off and the watches not current;
// Reset while it is still gone says so and stays lost; Reset once it is back connects again, with the
// watches read from the target.
#include "DebugController.h"
#include "SessionFakes.h"
#include "IniFile.h"
#include "UnitProcess.h"
#include "WatchesLogic.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace zul;

namespace {

// The Watches window as the session sees it.
struct WatchesWindow : DebugWindowLogic {
    WatchesLogic& logic;
    explicit WatchesWindow(WatchesLogic& l) : logic(l) {}
    bool SessionStarted() override { return true; }
    void Refresh() override { logic.EvaluateAllWatches(); }
    bool IsShowing() override { return true; }
    void TargetLost() override { logic.MarkNotCurrent(); }
};

// A variable of the environment set (unset when empty) for the test's time, as it was afterwards.
class Environment {
public:
    Environment(const char* name, const std::string& value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value.empty())
            unsetenv(name);
        else
            setenv(name, value.c_str(), 1);
    }
    ~Environment() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

void LoseAndFindTheUnit(bool usb) {
    zul::testing::TempFolder folder;
    const std::string base =
        zul::testing::CompileForSession(folder, ZUL_SOURCE_DIR "/driver/tests/data/zulc-debug-18f452.c", "+DF");
    ASSERT_FALSE(base.empty()) << "zulc failed";
    const std::string socket = folder / "unit.sock", port = folder / "unit.tty";
    auto startUnit = [&] {
        auto unit = std::make_unique<drv::testing::UnitProcess>(
            usb ? std::vector<std::string>{"--usb", socket, "--part", "PIC18F452"}
                : std::vector<std::string>{"--pty", "--part", "PIC18F452"});
        if (!usb) {
            std::filesystem::remove(port);
            std::filesystem::create_symlink(unit->path(), port);
        }
        return unit;
    };
    auto unit = startUnit();
    // A private copy of the library: the USB build chooses its transport once per load.
    const std::string library = folder / (usb ? "zultvku.so" : "zulicd.so");
    std::filesystem::copy_file(usb ? ZUL_STAGE_DIR "/dll/zultvku.so" : ZUL_STAGE_DIR "/debuggers/ZULICD/zulicd.so",
                               library);
    // The serial build finds COM1 in [Serial Ports] of the user's qev.ini.
    const Environment config("XDG_CONFIG_HOME", folder / "");
    const Environment emulator("ZULICD_USB_EMULATOR", usb ? socket : "");
    std::ofstream(folder / "qev.ini") << "[Serial Ports]\nCOM1=" << port << "\n";

    zul::testing::RecordingHost host;
    zul::testing::RecordingEditors editors;
    editors.base = base;
    DebugSeams s = zul::testing::StagedSessionSeams(folder / "qev.ini");
    IniFile ini(s.iniPath);
    ini.load();
    ConfigureLogic configure;
    configure.SetDebuggers({library}, {usb ? "TVK-USB" : "TVK-Serial"}, ini);
    DebugController c(host, editors, configure, s);
    WatchesLogic watches(MakeWatchContext(c, [&](std::string& f, int& l) { return editors.ActivePosition(f, l); }));
    WatchesWindow window(watches);
    c.SetWindow(DebugController::Watches, &window);
    watches.Insert("total");

    c.StartSession();
    ASSERT_EQ(c.State(), 3) << (host.errors.empty() ? "" : host.errors.back());
    editors.active = base + ".c";
    c.Step();
    ASSERT_EQ(c.State(), 3) << (host.errors.empty() ? "" : host.errors.back());
    EXPECT_TRUE(watches.ValuesCurrent());
    EXPECT_EQ(watches.Entries()[0].value.rfind("ERROR", 0), std::string::npos) << watches.Entries()[0].value;
    ASSERT_TRUE(host.errors.empty()) << host.errors.front();

    unit->Kill();
    c.Step();
    EXPECT_EQ(c.State(), DebugController::kConnectionLost);
    EXPECT_EQ(host.status, "Connection Lost");
    EXPECT_FALSE(host.view.run || host.view.step || host.view.stepOver || host.view.runTo || host.view.halt);
    EXPECT_TRUE(host.view.reset);
    EXPECT_FALSE(watches.ValuesCurrent());
    ASSERT_EQ(host.errors.size(), 1u) << host.errors.back();
    EXPECT_EQ(host.errors[0].rfind("The connection to the debugger unit is lost: ", 0), 0u) << host.errors[0];
    c.Step();
    EXPECT_EQ(host.errors.size(), 1u) << "one message for the loss";

    if (!usb) std::filesystem::remove(port);  // the adapter unplugged: the port is gone too
    c.Reset();
    EXPECT_EQ(c.State(), DebugController::kConnectionLost);
    ASSERT_EQ(host.errors.size(), 2u);
    EXPECT_EQ(host.errors[1].rfind("The debugger unit still does not answer: ", 0), 0u) << host.errors[1];
    EXPECT_NE(host.errors[1].find(usb ? socket : port), std::string::npos) << "names where it looked";

    unit = startUnit();
    c.Reset();
    EXPECT_EQ(c.State(), 3) << host.errors.back();
    EXPECT_EQ(host.status, "Ready MCU at 20.00 MHz");
    EXPECT_TRUE(host.view.run && host.view.step);
    EXPECT_EQ(host.errors.size(), 2u) << host.errors.back();
    EXPECT_TRUE(watches.ValuesCurrent());
    std::string total;
    ASSERT_TRUE(c.EvaluateForHint("total", total));
    EXPECT_EQ(watches.Entries()[0].value, total);
    c.Step();
    EXPECT_EQ(c.State(), 3);
    EXPECT_EQ(c.CurrentLine(), 19);

    c.StopSession(false, nullptr);
    c.StopTimerTick();
    EXPECT_FALSE(c.IsDebugging());
    c.SetWindow(DebugController::Watches, nullptr);
}

TEST(LostUnitOnUnit, UsbBuild) { LoseAndFindTheUnit(true); }
TEST(LostUnitOnUnit, SerialBuild) { LoseAndFindTheUnit(false); }

}  // namespace
