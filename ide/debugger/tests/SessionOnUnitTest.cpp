// A whole debug session on the emulated unit, on the real clock: zulc compiles a PIC18 program (with
// COFF, and with expanded COD), the controller binds the USB build of the driver and the watch library,
// talks to utils/zulunit --usb, and steps, runs to the cursor, stops at a breakpoint and is disabled
// while the target runs.
#include "DebugController.h"
#include "SessionFakes.h"
#include "HexCommentInfo.h"
#include "IniFile.h"
#include "PartLookup.h"
#include "UnitProcess.h"

#include "TempFolder.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

// The driver processes the host's events here while it waits for the unit.
extern "C" __attribute__((visibility("default"))) void zul_host_idle(void) { QCoreApplication::processEvents(); }

using namespace zul;

namespace {

using Host = zul::testing::RecordingHost;
using Editors = zul::testing::RecordingEditors;

void Session(int debugChoice, const char* debugOption) {
    zul::testing::TempFolder folder;
    const std::string base =
        zul::testing::CompileForSession(folder, ZUL_SOURCE_DIR "/driver/tests/data/zulc-debug-18f452.c", debugOption);
    ASSERT_FALSE(base.empty()) << "zulc failed";
    drv::testing::UnitProcess unit({"--usb", folder / "unit.sock", "--part", "PIC18F452"});
    setenv("ZULICD_USB_EMULATOR", unit.path().c_str(), 1);
    const std::string library = folder / "zultvku.so";  // a private copy: the transport is chosen once per library
    std::filesystem::copy_file(ZUL_STAGE_DIR "/dll/zultvku.so", library);

    Host host;
    Editors editors;
    editors.base = base;
    editors.choice = debugChoice;
    DebugSeams s = zul::testing::StagedSessionSeams(folder / "qev.ini");
    IniFile ini(s.iniPath);
    ini.save();
    ConfigureLogic configure;
    configure.SetDebuggers({library}, {"TVK-USB"}, ini);
    DebugController c(host, editors, configure, s);

    c.StartSession();
    ASSERT_EQ(c.State(), 3) << (host.errors.empty() ? "" : host.errors.back());
    EXPECT_EQ(host.status, "Ready MCU at 20.00 MHz");
    const std::string source = base + ".c";
    ASSERT_EQ(c.FileNumberOf(source), 0);
    editors.active = source;

    // From reset into the start-up code the compiler put on main's first line (@cinit), then over
    // the rest of that routine in one run to its run-over address, then to the next line.
    c.Step();
    EXPECT_EQ(c.CurrentLine(), 19);
    EXPECT_EQ(c.PC(), 0x2A);
    c.Step();
    EXPECT_EQ(c.CurrentLine(), 19);
    EXPECT_EQ(c.PC(), 0x34) << "the unit stops one instruction past the run-over address 0x32";
    c.Step();
    EXPECT_EQ(c.CurrentLine(), 20) << std::hex << c.PC() << " " << (host.errors.empty() ? "" : host.errors.back());
    EXPECT_EQ(editors.lines[source], 20);

    editors.caret = 10;
    c.RunToCursor();
    EXPECT_EQ(c.CurrentLine(), 10) << "inner's return";
    EXPECT_EQ(c.State(), 3);

    c.ToggleBreakAt(source, 23);
    EXPECT_EQ(editors.breaks[source], std::set<int>{23});
    // The unit stops one instruction past a breakpoint: line 23's first instruction is at 0x46, and
    // 0x48 (the store of outer's argument for line 23) is line 23's too.
    // gpsim runs the same HEX to the same place twice: `total` must read the same through the unit.
    const std::vector<int> gpsimTotals = zul::testing::GpsimReadingsAt(folder, base + ".hex", 0x48, {5}, 2);
    ASSERT_EQ(gpsimTotals.size(), 2u);
    std::string value;
    c.Run();
    EXPECT_EQ(c.PC(), 0x48) << (host.errors.empty() ? "" : host.errors.back());
    EXPECT_EQ(c.CurrentLine(), 23);
    ASSERT_TRUE(c.EvaluateForHint("total", value));
    EXPECT_EQ(std::stoi(value, nullptr, 0), gpsimTotals[0]);
    c.Run();
    EXPECT_EQ(c.PC(), 0x48) << "round the loop to the breakpoint again";
    ASSERT_TRUE(c.EvaluateForHint("total", value));
    EXPECT_EQ(std::stoi(value, nullptr, 0), gpsimTotals[1]);
    c.ToggleBreakAt(source, 23);
    EXPECT_TRUE(editors.breaks[source].empty());

    // Step Over on a call line of main runs over the call and ends on main's next line.
    editors.caret = 22;
    c.RunToCursor();
    ASSERT_EQ(c.CurrentLine(), 22);
    c.StepOver();
    EXPECT_EQ(c.CurrentLine(), 23) << "stepped into outer instead of over it";
    EXPECT_EQ(c.State(), 3);

    // Halt while the target runs: the run ends where the target was, inside the program's loop.
    QTimer::singleShot(300, [&] { c.Halt(); });
    c.Run();
    EXPECT_EQ(c.State(), 3);
    EXPECT_GE(c.PC(), 0x04);
    EXPECT_LT(c.PC(), 0x56);
    EXPECT_NE(c.CurrentLine(), 0);
    EXPECT_EQ(editors.lines[source], c.CurrentLine());

    // Disabled while the target runs: the run call returns, then the library is freed.
    bool ended = false;
    QTimer::singleShot(300, [&] { c.StopSession(true, [&] { ended = true; }); });
    c.Run();
    EXPECT_TRUE(c.IsDebugging()) << "freed only by the stop timer's next tick";
    c.StopTimerTick();
    EXPECT_FALSE(c.IsDebugging());
    EXPECT_TRUE(ended);
    EXPECT_EQ(c.State(), 0);
    EXPECT_TRUE(host.errors.empty()) << host.errors.front();
    unsetenv("ZULICD_USB_EMULATOR");
}

TEST(SessionOnUnit, Coff) { Session(4, "+DF"); }
TEST(SessionOnUnit, ExpandedCod) { Session(3, "+DC"); }

}  // namespace
