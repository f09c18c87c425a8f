// The RAM, Data EE and Stack windows' logic in a live session on the emulated unit (utils/zulunit
// --usb) with a zulc PIC18 program: the RAM grid against gpsim running the same HEX to the same place,
// changed bytes, an edited byte the program computes with, one read per halt, the part's data EEPROM
// and the call stack.
#include "DataEeLogic.h"
#include "DebugController.h"
#include "SessionFakes.h"
#include "DebugTargetAccess.h"
#include "HexCommentInfo.h"
#include "IniFile.h"
#include "PartLookup.h"
#include "RamLogic.h"
#include "StackLogic.h"
#include "UnitProcess.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

using namespace zul;

namespace {

using Host = zul::testing::RecordingHost;
using Editors = zul::testing::RecordingEditors;

// Counts the session's full RAM reads.
class CountingAccess : public ControllerTargetAccess {
public:
    using ControllerTargetAccess::ControllerTargetAccess;
    int reads = 0;
    bool ReadRam(uint16_t start, uint16_t count, uint8_t* bytes, std::string& error) override {
        ++reads;
        return ControllerTargetAccess::ReadRam(start, count, bytes, error);
    }
};

TEST(MemoryWindowsOnUnit, RamDataEeAndStackOfALiveSession) {
    zul::testing::TempFolder folder;
    const std::string base =
        zul::testing::CompileForSession(folder, ZUL_SOURCE_DIR "/driver/tests/data/zulc-debug-18f452.c", "+DF");
    ASSERT_FALSE(base.empty()) << "zulc failed";
    const std::string source = base + ".c";
    drv::testing::UnitProcess unit({"--usb", folder / "unit.sock", "--part", "PIC18F452"});
    setenv("ZULICD_USB_EMULATOR", unit.path().c_str(), 1);
    const std::string library = folder / "zultvku.so";
    std::filesystem::copy_file(ZUL_STAGE_DIR "/dll/zultvku.so", library);

    const std::string devices = ZUL_STAGE_DIR "/utils/devices.dat";
    Host host;
    Editors editors;
    editors.base = base;
    CountingAccess access;
    access.eepromSize = [devices] { return DataEepromBytes(devices, "PIC18F452"); };
    RamLogic ram(access);
    DataEeLogic ee(access);
    StackLogic stack(access, &ram);
    DebugSeams s = zul::testing::StagedSessionSeams(folder / "qev.ini");
    s.setRamTop = [&](int top) { ram.SetRamTop(top); };
    s.invalidateRam = [&] { ram.InvalidateRam(); };
    IniFile ini(s.iniPath);
    ini.save();
    ConfigureLogic configure;
    configure.SetDebuggers({library}, {"TVK-USB"}, ini);
    DebugController c(host, editors, configure, s);
    access.SetController(&c);
    c.SetRamService(&ram);

    c.StartSession();
    ASSERT_EQ(c.State(), 3) << (host.errors.empty() ? "" : host.errors.back());
    EXPECT_EQ(ram.RamTop(), 4095);
    ASSERT_TRUE(ram.SessionStarted());
    ee.SessionStarted();
    editors.active = source;

    // At the breakpoint of line 23 (the unit stops at 0x48) the grid equals gpsim's registers there.
    c.ToggleBreakAt(source, 23);
    c.Run();
    ASSERT_EQ(c.PC(), 0x48) << (host.errors.empty() ? "" : host.errors.back());
    std::vector<int> addresses(0x80);
    for (int a = 0; a < 0x80; ++a) addresses[a] = a;
    const std::vector<int> gpsim = zul::testing::GpsimReadingsAt(folder, base + ".hex", 0x48, addresses);
    ASSERT_EQ(gpsim.size(), 0x80u);
    access.reads = 0;
    ram.Refresh();
    ram.Refresh();
    EXPECT_EQ(access.reads, 1) << "two Refreshes in one halt read the target once";
    for (int a = 0; a < 0x80; ++a) EXPECT_EQ(ram.Current()[a], gpsim[a]) << "RAM " << std::hex << a;

    std::string value;
    ASSERT_TRUE(c.EvaluateForHint("&total", value));
    const int totalAddress = std::stoi(value, nullptr, 0);
    ASSERT_TRUE(c.EvaluateForHint("total", value));
    EXPECT_EQ(std::stoi(value, nullptr, 0), ram.Current()[totalAddress]);
    EXPECT_EQ(access.reads, 1) << "the hint's reads come from this halt's cache";

    // Round the loop once: total = (total ^ outer(2)) + outer(step) = (total ^ 9) + 8 changes total.
    const int before = ram.Current()[totalAddress];
    c.Run();
    ASSERT_EQ(c.PC(), 0x48);
    ram.Refresh();
    EXPECT_EQ(access.reads, 2);
    EXPECT_EQ(ram.Current()[totalAddress], ((before ^ 9) + 8) & 0xFF);
    ASSERT_TRUE(c.EvaluateForHint("total", value));  // a watch reading the byte keeps it red
    EXPECT_TRUE(ram.CellChanged(totalAddress)) << "red after the run";
    EXPECT_FALSE(ram.CellChanged(totalAddress + 0x100)) << "an unchanged byte stays blue";

    // An edited byte reaches the target and the program computes with it.
    ASSERT_TRUE(ram.EditByte(totalAddress, 0x40));
    c.Run();
    ASSERT_EQ(c.PC(), 0x48);
    ram.Refresh();
    EXPECT_EQ(ram.Current()[totalAddress], (0x40 ^ 9) + 8);
    ASSERT_TRUE(c.EvaluateForHint("total", value));
    EXPECT_EQ(std::stoi(value, nullptr, 0), (0x40 ^ 9) + 8);
    c.ToggleBreakAt(source, 23);

    // The part's data EEPROM: 256 bytes, written and read back through the driver.
    EXPECT_EQ(ee.Size(), 256);
    ee.Refresh();
    ASSERT_TRUE(ee.IsRead()) << (host.errors.empty() ? "" : host.errors.back());
    ASSERT_TRUE(ee.EditByte(0x21, 0xA5)) << (host.errors.empty() ? "" : host.errors.back());
    DataEeLogic again(access);
    again.SessionStarted();
    ASSERT_TRUE(again.ReadEeprom(false));
    EXPECT_EQ(again.Current()[0x21], 0xA5);
    EXPECT_EQ(again.SnapshotLines()[4].substr(0, 24), "   Data EEPROM  20: FF A");
    // A PIC18 part without data EEPROM shows the message only.
    ControllerTargetAccess noEeprom(&c);
    noEeprom.eepromSize = [devices] { return DataEepromBytes(devices, "PIC18F4410"); };
    DataEeLogic none(noEeprom);
    bool hasEeprom = true;
    none.OnHasEeprom = [&](bool on) { hasEeprom = on; };
    none.SessionStarted();
    EXPECT_FALSE(hasEeprom);
    EXPECT_FALSE(none.ReadEeprom(true));

    // Three deep: main calls outer, outer calls inner; stopped at inner's return.
    editors.caret = 10;
    c.RunToCursor();
    ASSERT_EQ(c.CurrentLine(), 10);
    ASSERT_TRUE(stack.Refresh());
    ASSERT_EQ(stack.Lines().size(), 3u) << (stack.Lines().empty() ? "" : stack.Lines()[0]);
    EXPECT_EQ(StackLogic::FunctionName(stack.Lines()[0]), "inner");
    EXPECT_EQ(StackLogic::FunctionName(stack.Lines()[1]), "outer");
    EXPECT_EQ(StackLogic::FunctionName(stack.Lines()[2]), "main");
    editors.gotos.clear();
    ASSERT_TRUE(stack.OpenFunction(stack.Lines()[1]));
    ASSERT_EQ(editors.gotos.size(), 1u);
    EXPECT_EQ(editors.gotos[0].first, source);
    EXPECT_EQ(editors.gotos[0].second, 15) << "outer's line";

    // A reset changes the target: the next watch reads it again, never the cache of the halt before.
    ASSERT_TRUE(c.EvaluateForHint("total", value));
    const int readsBeforeReset = access.reads;
    c.Reset();
    ASSERT_EQ(c.State(), 3) << (host.errors.empty() ? "" : host.errors.back());
    ASSERT_TRUE(c.EvaluateForHint("total", value));
    EXPECT_GT(access.reads, readsBeforeReset) << "the reset target was read again";
    ram.Refresh();
    EXPECT_EQ(std::stoi(value, nullptr, 0), ram.Current()[totalAddress]);

    c.StopSession(true, nullptr);
    c.StopTimerTick();
    EXPECT_TRUE(host.errors.empty()) << host.errors.front();
    unsetenv("ZULICD_USB_EMULATOR");
}

}  // namespace
