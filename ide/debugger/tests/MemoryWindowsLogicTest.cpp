// The RAM window's logic and read service, the Data EE window's logic and the Stack window's logic
// against an in-memory target.
#include "DataEeLogic.h"
#include "DebugController.h"
#include "DbgProxy.h"
#include "IniFile.h"
#include "RamLogic.h"
#include "StackLogic.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zul;

namespace {

// A target with RAM, EEPROM and a call stack; records every driver call.
class FakeTarget : public DebugTargetAccess {
public:
    // Tests use 3 as the state that accepts edits and 4 as one that refuses them.
    int state = 3;
    // Keeps each value passed to SetState in order, so a test can see a passing state that has
    // already been restored by the time it looks.
    std::vector<int> states;
    std::vector<std::string> errors, calls;
    // RAM is 64 bytes, so its top address is 63, and each byte starts as valid. The EEPROM stays
    // empty until a test fills it, and EepromSize then reports 0.
    std::vector<uint8_t> ram = std::vector<uint8_t>(64), valid = std::vector<uint8_t>(64, 1), eeprom;
    // When both are set, unload wins over the fail flags, because Driver throws before it looks at
    // the failure.
    bool failReads = false, failWrites = false, unload = false, interpretOk = true;
    std::vector<uint32_t> stack;
    std::string stackText;
    std::map<std::string, uint32_t> functions;
    std::vector<std::tuple<int, int, int>> shown;
    // The object and read function passed to each InterpretStack call, kept so a test can check
    // whose read service was handed over.
    std::vector<std::pair<void*, ZULWATCH_READ_RAM>> services;

    int State() override { return state; }
    void SetState(int s) override {
        state = s;
        states.push_back(s);
    }
    void ShowError(const std::string& t) override { errors.push_back(t); }
    // The common path of the driver calls. The call is logged before its outcome is decided, so
    // failed and throwing calls count too. The error text is written only on failure and is
    // otherwise left as the caller had it.
    bool Driver(const std::string& call, bool fail, std::string& error) {
        calls.push_back(call);
        if (unload) throw TRequestUnloadException();
        if (fail) error = "driver says no";
        return !fail;
    }
    bool ValidRam(uint16_t start, uint16_t count, uint8_t* flags, std::string& error) override {
        if (!Driver("valid", failReads, error)) return false;
        std::copy_n(valid.begin() + start, count, flags);
        return true;
    }
    // The log entry carries start and count, as in "read 4+16", which lets tests check how a
    // request was split into blocks. The copy does no range check: start + count must stay within
    // 64.
    bool ReadRam(uint16_t start, uint16_t count, uint8_t* bytes, std::string& error) override {
        if (!Driver("read " + std::to_string(start) + "+" + std::to_string(count), failReads, error)) return false;
        std::copy_n(ram.begin() + start, count, bytes);
        return true;
    }
    bool WriteRam(uint16_t address, uint8_t value, std::string& error) override {
        if (!Driver("write " + std::to_string(address), failWrites, error)) return false;
        ram[address] = value;
        return true;
    }
    bool ReadEeprom(uint16_t start, uint16_t count, uint8_t* bytes, std::string& error) override {
        if (!Driver("ee read", failReads, error)) return false;
        std::copy_n(eeprom.begin() + start, count, bytes);
        return true;
    }
    bool WriteEeprom(uint16_t address, uint8_t value, std::string& error) override {
        if (!Driver("ee write " + std::to_string(address), failWrites, error)) return false;
        eeprom[address] = value;
        return true;
    }
    // A null returns asks for the depth alone and is logged as "depth". With a buffer, the return
    // addresses are copied too, so it must have room for the whole stack.
    bool ReadStack(int16_t& depth, uint32_t* returns, std::string& error) override {
        if (!Driver(returns ? "stack" : "depth", failReads, error)) return false;
        depth = static_cast<int16_t>(stack.size());
        if (returns) std::copy(stack.begin(), stack.end(), returns);
        return true;
    }
    int EepromSize() override { return static_cast<int>(eeprom.size()); }
    // Logs the depth and the first return address in decimal, so three frames starting at 0x20
    // give "interpret 3 32". At depth 0 the returns pointer is not touched.
    bool InterpretStack(uint8_t depth, const uint32_t* returns, std::string& text, ZULWATCH_READ_RAM read,
                        void* object) override {
        calls.push_back("interpret " + std::to_string(depth) + (depth ? " " + std::to_string(returns[0]) : ""));
        services.emplace_back(object, read);
        uint8_t* bytes = nullptr;
        // Writes through the pointer the service handed out, not to the target's ram. The change
        // can therefore reach the grid only through the RamLogic that owns the buffer.
        if (read && read(object, 2, 1, &bytes)) bytes[0] = 0x77;  // a watch that changes a byte
        text = stackText;
        return interpretOk;
    }
    bool FunctionAddress(const std::string& name, uint32_t& address) override {
        const auto it = functions.find(name);
        if (it == functions.end()) return false;
        address = it->second;
        return true;
    }
    bool FindLine(uint32_t address, int& file, int& line, int& listLine) override {
        file = 0;
        line = static_cast<int>(address / 2);
        listLine = line + 100;
        return true;
    }
    void ShowSourcePosition(int file, int line, int listLine) override { shown.emplace_back(file, line, listLine); }

    // Counts RAM blocks, not requests. "ee read" and "valid" do not begin with "read" and stay out
    // of the count.
    int Reads() const {
        return static_cast<int>(
            std::count_if(calls.begin(), calls.end(), [](auto& c) { return c.rfind("read", 0) == 0; }));
    }
};

// Starts each test with a valid map loaded but no RAM read yet, so the first Refresh or watch has
// to go to the target.
class RamLogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each byte holds its own address, so a value read from the wrong place shows up at once.
        for (size_t i = 0; i < target.ram.size(); ++i) target.ram[i] = static_cast<uint8_t>(i);
        ram.OnRepaint = [this] { ++repaints; };
        // The top is the last address, not the size, and is set before SessionStarted, which reads
        // the valid map for that range.
        ram.SetRamTop(63);
        ASSERT_TRUE(ram.SessionStarted());
        // Drops the call for the valid map, so the tests' call lists begin with their own reads.
        target.calls.clear();
    }
    // Must stay declared before ram, which is constructed from it.
    FakeTarget target;
    RamLogic ram{target};
    int repaints = 0;
};

TEST_F(RamLogicTest, OneFullReadPerHaltAndChangedBytesAfterTheNextRun) {
    ram.Refresh();
    ram.Refresh();
    EXPECT_EQ(target.calls, std::vector<std::string>{"read 0+64"}) << "the second Refresh of the halt is free";
    // The state goes to 8 and back for both Refreshes, although only the first one reads.
    EXPECT_EQ(target.states, (std::vector<int>{8, 3, 8, 3})) << "\"Reading RAM\" while reading, then back";
    EXPECT_EQ(ram.Current(), target.ram);
    EXPECT_TRUE(ram.CellChanged(5)) << "was 0 before the first read";
    // Address 0 holds 0, the same as the grid before the first read, so it does not count as a
    // change.
    EXPECT_FALSE(ram.CellChanged(0));
    EXPECT_TRUE(ram.ReadRam(true)) << "the Refresh button always reads";
    EXPECT_EQ(target.Reads(), 2);
    // Changes are measured against the previous read: the second read found 5 again, so the mark
    // is gone.
    EXPECT_FALSE(ram.CellChanged(5));

    ram.InvalidateRam();  // the target ran and changed one byte
    target.ram[9] = 0xAA;
    ram.Refresh();
    EXPECT_EQ(target.Reads(), 3);
    EXPECT_TRUE(ram.CellChanged(9));
    EXPECT_FALSE(ram.CellChanged(8));
    // This is the third full read, yet each count is 1: the counts do not add up over the halts.
    EXPECT_EQ(ram.AccessCounts(), std::vector<int>(64, 1));
    EXPECT_EQ(ram.Cache(), ram.Current());

    ram.autoRead = false;
    ram.InvalidateRam();
    const int before = repaints;
    ram.Refresh();
    EXPECT_EQ(target.Reads(), 3) << "without Auto Read a Refresh only repaints";
    EXPECT_EQ(repaints, before + 1);
}

TEST_F(RamLogicTest, ReadFailuresShowTheDriverTextAndUnloadIsQuiet) {
    target.failReads = true;
    // An ordinary driver failure gives one message and leaves the RAM marked as unread.
    EXPECT_FALSE(ram.ReadRam(false));
    EXPECT_EQ(target.errors, std::vector<std::string>{"driver says no"});
    EXPECT_FALSE(ram.IsRead());
    EXPECT_EQ(target.state, 3);
    target.failReads = false;
    target.unload = true;
    // The unload exception ends inside ReadRam: the caller sees only false, and the message count
    // stays at one.
    EXPECT_FALSE(ram.ReadRam(true));
    EXPECT_EQ(target.errors.size(), 1u);
    EXPECT_EQ(target.state, 3) << "the state is restored however the read ends";

    // A second object is needed here, since the fixture's ram already got its valid map in SetUp.
    RamLogic other(target);
    other.SetRamTop(63);
    target.unload = false;
    target.failReads = true;
    EXPECT_FALSE(other.SessionStarted()) << "no valid map: the session's window restore stops";
    EXPECT_EQ(target.errors.size(), 2u);
}

TEST_F(RamLogicTest, ReadServiceReadsUnreadBytesOnceAndHandsOutTheCache) {
    uint8_t* bytes = nullptr;
    // Asking for two bytes fetches the 17 from 4 to 20. One driver read takes at most 16 here,
    // hence 16 and then 1.
    ASSERT_TRUE(ram.WatchReadRam(4, 2, &bytes));
    EXPECT_EQ(target.calls, (std::vector<std::string>{"read 4+16", "read 20+1"})) << "the 17-byte block from the start";
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(bytes[1], 5);
    // Byte 4 was both fetched and asked for, which makes 2. Byte 20 only came along with the
    // block, and 21 lies just past it.
    EXPECT_EQ(ram.AccessCounts()[4], 2);
    EXPECT_EQ(ram.AccessCounts()[20], 1);
    EXPECT_EQ(ram.AccessCounts()[21], 0);

    target.calls.clear();
    // Bytes 10 to 13 lie inside the block 4 to 20 fetched above.
    ASSERT_TRUE(ram.WatchReadRam(10, 4, &bytes));
    EXPECT_TRUE(target.calls.empty()) << "bytes read in this halt come from the cache";

    // A request longer than 17 bytes: every byte of it comes from the target, none stays stale.
    target.ram[40] = 0xEE;
    // The request covers 21 to 60, and the three reads of 16, 16 and 8 bytes add up to exactly
    // these 40.
    ASSERT_TRUE(ram.WatchReadRam(21, 40, &bytes));
    EXPECT_EQ(target.calls, (std::vector<std::string>{"read 21+16", "read 37+16", "read 53+8"}));
    EXPECT_EQ(bytes[40 - 21], 0xEE);
    EXPECT_EQ(bytes[60 - 21], 60);

    target.calls.clear();
    // 60 + 5 ends at address 64, one past the top of 63. A refused request, like an empty one,
    // makes no driver call.
    EXPECT_FALSE(ram.WatchReadRam(60, 5, &bytes)) << "beyond the top";
    EXPECT_FALSE(ram.WatchReadRam(0, 0, &bytes));
    EXPECT_TRUE(target.calls.empty());

    // Near the top the block stops at the top.
    ram.InvalidateRam();
    // A full block of 17 would run to 76, so only the four bytes 60 to 63 are read.
    ASSERT_TRUE(ram.WatchReadRam(60, 1, &bytes));
    EXPECT_EQ(target.calls, std::vector<std::string>{"read 60+4"});

    // A failing read hands out the current values.
    ram.InvalidateRam();
    target.calls.clear();
    target.failReads = true;
    // A driver failure still counts as success for the caller, whereas an unload, tested below,
    // returns false.
    ASSERT_TRUE(ram.WatchReadRam(0, 1, &bytes));
    EXPECT_EQ(bytes[0], ram.Current()[0]);
    EXPECT_TRUE(target.errors.empty()) << "no message from the read service";
    target.failReads = false;
    target.unload = true;
    // Without this the byte could be served from the cache and the unload would not be met.
    ram.InvalidateRam();
    EXPECT_FALSE(ram.WatchReadRam(0, 1, &bytes));
}

TEST_F(RamLogicTest, AWatchThatChangesAByteShowsItAfterEndWatchReads) {
    // Fills the cache first, so the watch below needs no read of its own and the total stays at
    // one.
    ram.Refresh();
    const int before = repaints;
    ram.BeginWatchReads();
    uint8_t* bytes = nullptr;
    // The service is a static function that takes the RamLogic as a plain object pointer, the form
    // InterpretStack passes to the library. It answers 1 for success.
    ASSERT_EQ(RamLogic::ReadService(&ram, 3, 1, &bytes), 1);
    bytes[0] = 0x99;
    EXPECT_EQ(ram.Current()[3], 3) << "the grid changes only at the end of the batch";
    // Brings the bytes written through the handed-out pointer into the grid, with one repaint for
    // the whole batch.
    ram.EndWatchReads();
    EXPECT_EQ(ram.Current()[3], 0x99);
    EXPECT_TRUE(ram.CellChanged(3));
    EXPECT_EQ(repaints, before + 1);
    EXPECT_EQ(target.ram[3], 3) << "the target itself is unchanged";
    EXPECT_EQ(target.Reads(), 1);

    // After a run, a byte the target changed stays red when a watch only reads it.
    ram.InvalidateRam();
    target.ram[4] = 0x44;
    ram.Refresh();
    ASSERT_TRUE(ram.CellChanged(4));
    ram.BeginWatchReads();
    ASSERT_EQ(RamLogic::ReadService(&ram, 4, 1, &bytes), 1);
    // Here cache and grid agree, and the end of the batch must not clear the mark the last read
    // set.
    ram.EndWatchReads();
    EXPECT_TRUE(ram.CellChanged(4));
}

TEST_F(RamLogicTest, EditsReachTheTargetOnlyWhenHalted) {
    ram.Refresh();
    // With eight columns, row 1 and column 2 give 1 * 8 + 2 = 10.
    EXPECT_TRUE(ram.EditByte(ram.AddressOf(1, 2), 0x5A));
    EXPECT_EQ(target.ram[10], 0x5A);
    EXPECT_EQ(ram.Cache()[10], 0x5A);
    EXPECT_TRUE(ram.CellChanged(10)) << "shows as changed until the next read";
    target.state = 4;
    EXPECT_FALSE(ram.CanEdit());
    // The refusal is silent: the single message checked at the end of the test comes from the
    // failed write.
    EXPECT_FALSE(ram.EditByte(11, 1));
    EXPECT_EQ(target.ram[11], 11);
    target.state = 3;
    target.failWrites = true;
    EXPECT_FALSE(ram.EditByte(12, 1));
    EXPECT_EQ(target.errors, std::vector<std::string>{"driver says no"});
}

TEST_F(RamLogicTest, ValidMapGridShapeSettingsAndSnapshot) {
    target.valid[7] = 0;
    // The map is read at session start, so the changed flag counts only after starting again.
    ASSERT_TRUE(ram.SessionStarted());
    EXPECT_FALSE(ram.CellVisible(7));
    EXPECT_TRUE(ram.CellVisible(6));
    EXPECT_FALSE(ram.CellVisible(64)) << "beyond the top in the last row";
    // 64 bytes in rows of 8 give 8 + 1 = 9. With 16 columns, below, it is 4 + 1 = 5.
    EXPECT_EQ(ram.RowCount(), 9);
    EXPECT_EQ(ram.AddressText(3), "018");
    // Resize answers true only when the number of columns changes: 434 keeps 8, 435 switches to
    // 16, and a second 435 changes nothing.
    EXPECT_FALSE(ram.shape.Resize(434));
    EXPECT_EQ(ram.shape.columns, 8);
    EXPECT_EQ(ram.shape.Headings()[1], "0/8");
    // With eight columns a heading serves two rows, so the column of 7 also stands for F. With
    // sixteen each digit has its own column.
    EXPECT_EQ(ram.shape.Headings()[8], "7/F");
    EXPECT_TRUE(ram.shape.Resize(435));
    EXPECT_EQ(ram.shape.columns, 16);
    EXPECT_FALSE(ram.shape.Resize(435));
    EXPECT_EQ(ram.shape.Headings().size(), 17u);
    EXPECT_EQ(ram.shape.Headings()[16], "F");
    EXPECT_EQ(ram.RowCount(), 5);
    EXPECT_TRUE(ram.shape.Resize(434));

    IniFile ini("unused.pjt");
    ini.parse("[debugram]\nautoread=0\n");
    ram.LoadSettings(ini);
    EXPECT_FALSE(ram.autoRead);
    ram.autoRead = true;
    ram.SaveSettings(ini);
    EXPECT_TRUE(ini.readBool("debugram", "autoread", false));
    IniFile empty("empty.pjt");
    ram.autoRead = false;
    // With no stored value Auto Read turns on, whatever it was before.
    ram.LoadSettings(empty);
    EXPECT_TRUE(ram.autoRead);

    // Nothing in this test has refreshed the RAM, so the snapshot reads it itself. The end of 100
    // is cut to the top, 63.
    EXPECT_EQ(
        ram.SnapshotLines(16, 100),
        (std::vector<std::string>{"", "   Ram Data:", "   RAM  010: 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F ",
                                  "   RAM  020: 20 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F ",
                                  "   RAM  030: 30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F ", ""}));
    // The last entry is the row still open: the short row itself here, and an empty line after
    // full rows of 16 or an empty range such as 5 to 4.
    EXPECT_EQ(ram.SnapshotLines(2, 4), (std::vector<std::string>{"", "   Ram Data:", "   RAM  002: 02 03 04 "}));
    EXPECT_EQ(ram.SnapshotLines(5, 4), (std::vector<std::string>{"", "   Ram Data:", ""}));
}

TEST(DataEeLogic, ReadsOncePerSessionEditsAndSnapshot) {
    FakeTarget target;
    target.eeprom.assign(256, 0xFF);
    target.eeprom[0x11] = 0x42;
    DataEeLogic ee(target);
    bool hasEeprom = false;
    ee.OnHasEeprom = [&](bool on) { hasEeprom = on; };
    ee.SessionStarted();
    EXPECT_TRUE(hasEeprom);
    EXPECT_EQ(ee.Size(), 256);
    EXPECT_EQ(ee.RowCount(), 33);
    EXPECT_EQ(ee.AddressText(2), "10");
    ee.Refresh();
    ee.Refresh();
    EXPECT_EQ(target.calls, std::vector<std::string>{"ee read"}) << "read once per session, even after a run";
    EXPECT_EQ(ee.Value(0x11), 0x42);
    // Unlike the RAM grid, where the first read marks bytes that differ from 0, the 0xFF bytes
    // here show no change.
    for (int a = 0; a < ee.Size(); ++a) EXPECT_FALSE(ee.CellChanged(a)) << "the first read changes nothing: " << a;
    EXPECT_EQ(ee.Value(300), 0) << "beyond the size: a zero byte";
    // Row 2 and column 2 give 2 * 8 + 2 = 0x12.
    EXPECT_TRUE(ee.EditByte(ee.AddressOf(2, 2), 0x33));
    EXPECT_EQ(target.eeprom[0x12], 0x33);
    target.state = 4;
    EXPECT_FALSE(ee.EditByte(3, 1));
    target.state = 3;
    EXPECT_TRUE(ee.CellChanged(0x12)) << "edited, until the next read";
    target.eeprom[0x11] = 0x43;  // the program wrote a byte
    EXPECT_TRUE(ee.ReadEeprom(true));
    // The first read, the write of 0x12 and this forced read. The edit refused in state 4 never
    // reached the driver.
    EXPECT_EQ(target.calls.size(), 3u);
    EXPECT_TRUE(ee.CellChanged(0x11));
    // The target returned the edited 0x33, so against the last known value nothing changed.
    EXPECT_FALSE(ee.CellChanged(0x12));
    EXPECT_FALSE(ee.CellChanged(0x10));
    target.failReads = true;
    EXPECT_FALSE(ee.ReadEeprom(true));
    EXPECT_EQ(target.errors, std::vector<std::string>{"driver says no"});

    // The read just failed, yet the snapshot keeps the values of the last good one, with 43 and 33
    // at 0x11 and 0x12.
    const std::vector<std::string> lines = ee.SnapshotLines();
    ASSERT_EQ(lines.size(), 2u + 16u + 1u);
    EXPECT_EQ(lines[1], "   Eeprom Data:");
    EXPECT_EQ(lines[3], "   Data EEPROM  10: FF 43 33 FF FF FF FF FF FF FF FF FF FF FF FF FF ");
    EXPECT_EQ(lines.back(), "");

    IniFile ini("unused.pjt");
    ini.parse("[debugeedata]\nautoread=0\n");
    ee.LoadSettings(ini);
    EXPECT_FALSE(ee.autoRead);
    ee.SaveSettings(ini);
    EXPECT_FALSE(ini.readBool("debugeedata", "autoread", true));
}

TEST(DataEeLogic, APartWithoutEepromShowsOnlyTheMessage) {
    FakeTarget target;
    DataEeLogic ee(target);
    // Starts as the opposite of the expected answer, so the check proves that the callback ran.
    bool hasEeprom = true;
    ee.OnHasEeprom = [&](bool on) { hasEeprom = on; };
    ee.SessionStarted();
    EXPECT_FALSE(hasEeprom);
    ee.Refresh();
    EXPECT_FALSE(ee.ReadEeprom(true));
    EXPECT_FALSE(ee.CanEdit());
    EXPECT_FALSE(ee.EditByte(0, 1));
    // A size of 0 stops reads and edits before the driver, even a forced read.
    EXPECT_TRUE(target.calls.empty());
    EXPECT_EQ(ee.SnapshotLines(), (std::vector<std::string>{"", "   Eeprom Data:"}));
}

TEST(StackLogic, LinesFromTheLibraryThroughTheReadService) {
    FakeTarget target;
    RamLogic ram(target);
    ram.SetRamTop(63);
    ASSERT_TRUE(ram.SessionStarted());
    StackLogic stack(target, &ram);
    target.calls.clear();
    target.stack = {0x20, 0x40, 0x60};
    // Mixes both kinds of line end, a blank line, indentation and a line break inside a quoted
    // string. Only the break in the string survives, since it belongs to the argument's value and
    // does not end the frame.
    target.stackText = "inner(x=1) a.c:10\r\n\r\n   middle(s=\"a\r\nb\") a.c:20\n@cinit\nmain() a.c:30\n";
    ASSERT_TRUE(stack.Refresh());
    EXPECT_EQ(stack.Lines(), (std::vector<std::string>{"inner(x=1) a.c:10", "middle(s=\"a\r\nb\") a.c:20", "@cinit",
                                                       "main() a.c:30"}));
    EXPECT_EQ(target.calls[0], "depth");
    EXPECT_EQ(target.calls[1], "stack");
    EXPECT_EQ(target.calls[2], "interpret 3 32");
    ASSERT_EQ(target.services.size(), 1u);
    EXPECT_EQ(target.services[0].first, &ram);
    EXPECT_EQ(ram.Current()[2], 0x77) << "the batch ended: the library's change is shown";

    target.stack.clear();
    target.interpretOk = false;
    // A failure of the library still counts as a refresh, with one line of text in the list and no
    // message.
    ASSERT_TRUE(stack.Refresh());
    EXPECT_EQ(target.calls.back(), "interpret 0") << "depth 0 still asks the library";
    EXPECT_EQ(stack.Lines(), std::vector<std::string>{"Error getting the stack information"});

    target.failReads = true;
    // A failed stack read, in contrast, returns false, empties the list and shows the driver's
    // text.
    EXPECT_FALSE(stack.Refresh());
    EXPECT_TRUE(stack.Lines().empty());
    EXPECT_EQ(target.errors, std::vector<std::string>{"driver says no"});
    target.failReads = false;
    target.unload = true;
    EXPECT_FALSE(stack.Refresh());
    EXPECT_EQ(target.errors.size(), 1u);
}

TEST(StackLogic, DoubleClickShowsTheNamedFunction) {
    EXPECT_EQ(StackLogic::FunctionName("main()"), "main");
    EXPECT_EQ(StackLogic::FunctionName("@cinit"), "@cinit");
    EXPECT_EQ(StackLogic::FunctionName("outer_2(n=3) a.c:5"), "outer_2");
    // The name has to begin at the first character. Leading blanks are not skipped, so the result
    // is empty.
    EXPECT_EQ(StackLogic::FunctionName(" x"), "");
    FakeTarget target;
    StackLogic stack(target, nullptr);
    target.functions = {{"outer", 0x40}};
    EXPECT_TRUE(stack.OpenFunction("outer(n=3) a.c:5"));
    EXPECT_EQ(target.shown, (std::vector<std::tuple<int, int, int>>{{0, 0x20, 0x20 + 100}}));
    EXPECT_FALSE(stack.OpenFunction("unknown() a.c:1"));
    // The text has no name before the bracket, and like the unknown function it moves no editor.
    EXPECT_FALSE(stack.OpenFunction("(x)"));
    EXPECT_EQ(target.shown.size(), 1u);
}

// The line a halt in a routine of the compiler's shows: the innermost frame that is on a line, its
// file found by name among the session's files.
TEST(StackLogic, FirstFramePositionIsTheInnermostFrameOnALine) {
    // Frames carry bare file names while these are full paths. Two of them end in prog.c, and the
    // first, index 0, is the one expected.
    const std::vector<std::string> files = {"/w/prog.c", "/w/inc/util.h", "/other/prog.c"};
    struct Case {
        std::vector<std::string> frames;
        bool found;
        int file, line;
    };
    const Case cases[] = {
        {{"@PRINTF_U_9600_31766_31767(P1, P1) ?", "main() prog.c:12"}, true, 0, 12},
        {{"@DIV1616(P1, P2) ?", "@PRINTF_U(P1) ?", "show(v=?) util.h:7", "main() prog.c:3"}, true, 1, 7},
        {{"main() prog.c:40"}, true, 0, 40},
        {{"@MUL1616() ?"}, false, 0, 0},
        {{"@MUL1616() ?", std::string(DebugController::kCallersUnknown)}, false, 0, 0},
        {{"f() other.c:5", "main() prog.c:9"}, true, 0, 9},  // a file the session does not know
        {{"f() prog.c:0", "g() prog.c:x", "h() prog.c:", "main() prog.c:2"}, true, 0, 2},
        {{}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames.empty() ? std::string("no frames") : c.frames.front());
        int file = -1, line = -1;
        EXPECT_EQ(StackLogic::FirstFramePosition(c.frames, files, file, line), c.found);
        // The position has a meaning only when a frame was found, so the zeros in the other cases
        // are not compared.
        if (c.found) {
            EXPECT_EQ(std::pair(file, line), std::pair(c.file, c.line));
        }
    }
}

}  // namespace
