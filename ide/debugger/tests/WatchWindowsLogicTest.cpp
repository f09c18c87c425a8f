// The Watches, Eval and Break Log windows' logic against a fake watch library and a fake target RAM.
#include "EvalLogic.h"
#include "FakeWatchSession.h"
#include "IniFile.h"
#include "RamLogic.h"
#include "SnapshotLogic.h"
#include "WatchesLogic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using namespace zul;

using watchfake::FakeLibrary;
using watchfake::Session;

// Drives the watch list, the expression evaluator and the break log through a Session, whose
// context supplies caret, halt state, breakpoints and target RAM. Expressions go to FakeLibrary,
// which reads RAM through that context, and the answers come back as entries, a result or log
// lines. A Session starts halted with x = 7 at 0x20 and y = 0x1234 at 0x30, low byte first. Most
// tests compare texts and the writes that reached the target. FakeLibrary's records are static and
// outlive a test, so symbolsAt is cleared before it is compared.
TEST(WatchesLogicTest, FormatSuffixesSplitAtTheLastCommaAndJoinCutTo75) {
    struct Case {
        const char* text;
        const char* expression;
        WatchFormat format;
        int places;
    };
    // The text after the last comma is taken off even when it names no format: "a,q" leaves "a". A
    // call with two arguments therefore keeps its second one only with a suffix of its own, as in
    // "f(a, b),h". Places are limited to 9, a non-number after the dot gives 0, and formats other
    // than Float report 4.
    const Case cases[] = {
        {"a", "a", WatchFormat::Decimal, 4},           {"a,h", "a", WatchFormat::Hex, 4},
        {"a,b", "a", WatchFormat::Binary, 4},          {"a,c", "a", WatchFormat::Character, 4},
        {"a,s", "a", WatchFormat::String, 4},          {"a,.3", "a", WatchFormat::Float, 3},
        {"a,.x", "a", WatchFormat::Float, 0},          {"a,.12", "a", WatchFormat::Float, 9},
        {"f(a, b),h", "f(a, b)", WatchFormat::Hex, 4}, {"f(a, b)", "f(a", WatchFormat::Decimal, 4},
        {"a,q", "a", WatchFormat::Decimal, 4},
    };
    for (const Case& c : cases) {
        const WatchParts p = SplitWatchExpression(c.text);
        EXPECT_EQ(p.expression, c.expression) << c.text;
        EXPECT_EQ(p.format, c.format) << c.text;
        EXPECT_EQ(p.places, c.places) << c.text;
    }
    EXPECT_EQ(JoinWatchExpression("a", WatchFormat::Decimal, 4), "a");
    EXPECT_EQ(JoinWatchExpression("a", WatchFormat::Hex, 4), "a,h");
    EXPECT_EQ(JoinWatchExpression("a", WatchFormat::Binary, 4), "a,b");
    EXPECT_EQ(JoinWatchExpression("a", WatchFormat::Character, 4), "a,c");
    EXPECT_EQ(JoinWatchExpression("a", WatchFormat::String, 4), "a,s");
    EXPECT_EQ(JoinWatchExpression("a", WatchFormat::Float, 2), "a,.2");
    // The cut is made after joining: 80 letters and ",h" make 82 characters, and the first 75 no
    // longer hold the suffix.
    EXPECT_EQ(JoinWatchExpression(std::string(80, 'z'), WatchFormat::Hex, 0), std::string(75, 'z'));
}

TEST(WatchesLogicTest, SymbolItemsAndNames) {
    // Control characters separate items, and a run of them yields no empty item. The literal is
    // broken in two because "\x01c" would be read as one hex escape. The d behind the NUL does not
    // show up.
    EXPECT_EQ(SymbolItems("a int8\r\n\nb int16\x01"
                          "c\0d"),
              (std::vector<std::string>{"a int8", "b int16", "c"}));
    EXPECT_EQ(VariableName("loc signed int8"), "loc");
    EXPECT_EQ(DefineName("#define LIMIT 40"), "LIMIT");
    Session s;
    WatchesLogic w(s.context);
    FakeLibrary::symbolsAt.clear();
    const WatchSymbols symbols = w.Symbols();
    EXPECT_EQ(FakeLibrary::symbolsAt, "3:44:2 3:44:1 3:44:8 ");
    EXPECT_EQ(symbols.variables, (std::vector<std::string>{"loc signed int8", "x unsigned int8", "y unsigned int16"}));
    EXPECT_EQ(symbols.defines, (std::vector<std::string>{"#define LIMIT 40", "#define TWO 2"}));
    // The comma expression sets both outputs before it returns false, so the position is defined
    // even though none was found.
    s.context.caretPosition = [](int& file, int& line) { return file = -1, line = 0, false; };
    WatchesLogic outside(s.context);
    FakeLibrary::symbolsAt.clear();
    outside.Symbols();
    EXPECT_EQ(FakeLibrary::symbolsAt, "-1:0:4 -1:0:1 -1:0:8 ");
}

TEST(WatchesLogicTest, ListKeepsOneTypingRowAndEvaluatesOnlyWhileHalted) {
    Session s;
    WatchesLogic w(s.context);
    ASSERT_EQ(w.Entries().size(), 1u);
    w.Insert("x");
    w.Insert("y,h");
    w.Insert("nosuch");
    // Three inserted expressions plus the empty typing row, which stays last.
    ASSERT_EQ(w.Entries().size(), 4u);
    EXPECT_TRUE(w.Entries().back().expression.empty());
    s.halted = false;
    w.EvaluateAllWatches();
    // Still empty: Insert does not evaluate by itself, and an evaluation while the target runs
    // fills in nothing.
    EXPECT_EQ(w.Entries()[0].value, "");
    s.halted = true;
    w.EvaluateAllWatches();
    EXPECT_EQ(w.Entries()[0].value, "7");
    EXPECT_EQ(w.Entries()[1].value, "0x1234");
    EXPECT_EQ(w.Entries()[2].value, "ERROR: no symbol nosuch");  // the library's text, whatever the answer
    EXPECT_EQ(FakeLibrary::lastLimit, 255u);
    EXPECT_EQ(FakeLibrary::lastFile, 1);
    EXPECT_EQ(FakeLibrary::lastLine, 12);
    EXPECT_FALSE(w.Delete(3));  // the typing row stays
    EXPECT_TRUE(w.Delete(2));
    EXPECT_EQ(w.Entries().size(), 3u);
    // Typing into the typing row appends a new one and evaluates.
    EXPECT_TRUE(w.EditEnded(2, "x,h"));
    EXPECT_EQ(w.Entries().size(), 4u);
    EXPECT_EQ(w.Entries()[2].value, "0x7");
    EXPECT_FALSE(w.EditEnded(0, "y"));
    EXPECT_EQ(w.Entries()[0].value, "4660");
    EXPECT_EQ(s.writes.size(), 0u);
    // The typing row is left out, and each expression is shown with its format suffix as typed.
    EXPECT_EQ(w.SnapshotLines(), (std::vector<std::string>{"", "   Watches:", "      y  =>  4660",
                                                           "      y,h  =>  0x1234", "      x,h  =>  0x7", ""}));
    w.Clear();
    EXPECT_EQ(w.Entries().size(), 1u);
}

// With the unit lost the values stay as last read, marked not current, until an evaluation while halted.
TEST(WatchesLogicTest, ValuesMarkedNotCurrentStaySoUntilEvaluatedWhileHalted) {
    Session s;
    WatchesLogic w(s.context);
    w.Insert("x");
    w.EvaluateAllWatches();
    EXPECT_TRUE(w.ValuesCurrent());
    w.MarkNotCurrent();
    s.halted = false;
    // An evaluation while running changes neither the values nor the mark, so the earlier 7
    // survives it.
    w.EvaluateAllWatches();
    EXPECT_FALSE(w.ValuesCurrent());
    EXPECT_EQ(w.Entries()[0].value, "7") << "the last value read stays shown";
    s.halted = true;
    w.EvaluateAllWatches();
    EXPECT_TRUE(w.ValuesCurrent());
}

TEST(WatchesLogicTest, SettingsSkipEmptyExpressionsAndNumberWithoutGaps) {
    Session s;
    WatchesLogic w(s.context);
    IniFile ini;
    ini.parse("[debugwatch]\ncount=3\ne1=x\ne2=" + std::string(80, 'q') +
              "\ne3=\ne4=ignored\n[qevdebug]\nwatchcol0=120\n");
    w.LoadSettings(ini);
    // A count of 3 loads e1, e2 and the empty e3, and the typing row makes four. e4 lies past the
    // count and is not read.
    ASSERT_EQ(w.Entries().size(), 4u);
    EXPECT_EQ(w.Entries()[1].expression, std::string(75, 'q'));
    EXPECT_EQ(w.ExpressionColumnWidth, 120);
    IniFile out;
    out.parse("[debugwatch]\ncount=9\ne9=stale\n");
    // Saving replaces the old section instead of merging into it, or e9 would survive. Both empty
    // rows are skipped, so the count written is 2 and the numbers run on without a gap.
    w.SaveSettings(out);
    EXPECT_EQ(out.readInteger("debugwatch", "count", -1), 2);
    EXPECT_EQ(out.readString("debugwatch", "e1"), "x");
    EXPECT_EQ(out.readString("debugwatch", "e2"), std::string(75, 'q'));
    EXPECT_FALSE(out.valueExists("debugwatch", "e3"));
    EXPECT_FALSE(out.valueExists("debugwatch", "e9"));
    EXPECT_EQ(out.readInteger("qevdebug", "watchcol0", 0), 120);
    WatchesLogic empty(s.context);
    IniFile none;
    // A negative count loads nothing although e1 exists, and with no stored width the column stays
    // at 75.
    none.parse("[debugwatch]\ncount=-1\ne1=x\n");
    empty.LoadSettings(none);
    EXPECT_EQ(empty.Entries().size(), 1u);
    EXPECT_EQ(empty.ExpressionColumnWidth, 75);
}

TEST(EvalLogicTest, SideEffectsAreWrittenToTheTargetOnlyWhenKept) {
    Session s;
    EvalLogic e(s.context);
    e.Expression = "  x = 5 ";
    EXPECT_TRUE(e.EvaluateExpression());
    EXPECT_EQ(e.Result(), "5");
    EXPECT_EQ(FakeLibrary::lastLimit, 5120u);  // the buffer's size; the library keeps room for the NUL
    EXPECT_TRUE(s.writes.empty());
    EXPECT_EQ(s.ram[0x20], 7);
    e.KeepSideEffects = true;
    EXPECT_TRUE(e.EvaluateExpression());
    // The first evaluation was dropped, so the target still held 7 and the 5 counts as a change
    // now.
    EXPECT_EQ(s.writes, (std::vector<std::pair<uint16_t, uint8_t>>{{0x20, 5}}));
    // Only the bytes that changed: 0x1234 -> 0x1299 writes the low byte.
    s.writes.clear();
    e.Expression = "y = 4761";
    EXPECT_TRUE(e.EvaluateExpression());
    EXPECT_EQ(s.writes, (std::vector<std::pair<uint16_t, uint8_t>>{{0x30, 0x99}}));
    // A read-only expression writes nothing.
    s.writes.clear();
    e.Expression = "y";
    EXPECT_TRUE(e.EvaluateExpression());
    EXPECT_EQ(e.Result(), "4761");
    EXPECT_TRUE(s.writes.empty());
    // A full buffer comes back whole, NUL inside.
    e.Expression = "long";
    EXPECT_TRUE(e.EvaluateExpression());
    // The 5120-byte limit less the NUL leaves 5119. The result has to be built from a length,
    // since reading it as a C string would stop at the NUL inside.
    EXPECT_EQ(e.Result().size(), 5119u);
    // Errors: the message, the result stays; a refused write is reported once.
    e.Expression = "nosuch = 1";
    EXPECT_FALSE(e.EvaluateExpression());
    EXPECT_EQ(s.errors, (std::vector<std::string>{"Error evaluating the expression: nosuch = 1"}));
    s.failWrites = true;
    e.Expression = "y = 1";
    // Still true, because the evaluation succeeded and only the write failed. Going from 0x1299 to
    // 0x0001 changes both bytes, yet one message is added, which makes two with the earlier
    // evaluation error.
    EXPECT_TRUE(e.EvaluateExpression());
    EXPECT_EQ(s.errors.back(), "write refused");
    EXPECT_EQ(s.errors.size(), 2u);
    e.Expression = "   ";
    EXPECT_FALSE(e.EvaluateExpression());
    EXPECT_EQ(e.SnapshotLines(),
              (std::vector<std::string>{"", "   Evaluate Expressions:", "   Expression field is empty.", ""}));
    s.failWrites = false;
    e.Expression = "x";
    // The snapshot evaluates the expression itself; x reads 5 from the side effect kept above.
    EXPECT_EQ(e.SnapshotLines(), (std::vector<std::string>{"", "   Evaluate Expressions:", "   x  =>  5", ""}));
}

TEST(EvalLogicTest, Settings) {
    Session s;
    EvalLogic e(s.context);
    IniFile ini;
    ini.parse("[debugexpr]\nexpr=a+b\nsideeffects=1\n");
    e.LoadSettings(ini);
    EXPECT_EQ(e.Expression, "a+b");
    EXPECT_TRUE(e.KeepSideEffects);
    e.Expression = "x = 5";
    e.KeepSideEffects = false;
    IniFile out;
    e.SaveSettings(out);
    EvalLogic back(s.context);
    // Set to the opposite of the saved value, so the check below passes only if loading really
    // stores false.
    back.KeepSideEffects = true;
    back.LoadSettings(out);
    EXPECT_EQ(back.Expression, "x = 5");
    EXPECT_FALSE(back.KeepSideEffects);
}

TEST(BreakLogLogicTest, LogsOnlyAtItsBreakpointWithTimeOfDayAndFlags) {
    Session s;
    BreakLogLogic log(s.context);
    log.SetBreakCount(0);
    log.LogOn = true;
    // LogOn is true here, so the breakpoint count alone is enough to refuse the stop.
    EXPECT_FALSE(log.IsLogStop(0x102));  // no breakpoints: off
    log.SetBreakCount(2);
    EXPECT_EQ(log.Maximum(), 2);
    log.LogOn = true;
    log.Break = 2;
    struct Case {
        int32_t pc;
        bool log;
    };
    // With Break at 2 a stop counts from 0x200 up to 0x202, and 0x203 is already outside. The
    // addresses 0x100 to 0x102 do not match while the second breakpoint is chosen.
    for (const Case c : {Case{0x102, false}, Case{0x101, false}, Case{0x202, true}, Case{0x201, true},
                         Case{0x200, true}, Case{0x100, false}, Case{0x203, false}})
        EXPECT_EQ(log.IsLogStop(c.pc), c.log) << c.pc;
    log.LogOn = false;
    EXPECT_FALSE(log.IsLogStop(0x202));
    log.LogOn = true;

    // 2026-12-16 14:07:09 in local time: "%TIME" is the time of day, not month and seconds.
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 mean December 2026. With tm_isdst
    // at -1 mktime works out daylight saving itself, and the local time comes back as 14:07:09 in
    // the machine's own zone.
    t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 16, t.tm_hour = 14, t.tm_min = 7, t.tm_sec = 9, t.tm_isdst = -1;
    const std::time_t when = std::mktime(&t);
    log.Now = [when] { return when; };
    // Fields are split at semicolons, trimmed and joined with tabs, which leaves the comma in
    // "y,h" free for its format suffix. A field that fails puts its message in its own column, and
    // the others are still evaluated.
    log.Expressions = " %time ; x ;%date; nosuch;y,h";
    EXPECT_TRUE(log.AppendLogLine());
    EXPECT_EQ(log.Lines().back(), "14:07:09\t7\t[Error: unsupported flag]\t[Error evaluating the expression]\t0x1234");
    EXPECT_EQ(FakeLibrary::lastLimit, 2048u);
    EXPECT_EQ(FakeLibrary::lastFile, 2);  // the second breakpoint's position
    EXPECT_EQ(FakeLibrary::lastLine, 9);
    // An empty field list still appends a line, so each call adds one.
    log.Expressions = "";
    log.AppendLogLine();
    EXPECT_EQ(log.Lines().back(), "");
    // The log holds two lines; 1 skips the first, leaving one line inside the three framing ones,
    // and 0 gives both.
    EXPECT_EQ(log.SnapshotLines(1), (std::vector<std::string>{"", "   Log Data:", "   Log:  ", ""}));
    EXPECT_EQ(log.SnapshotLines(0).size(), 5u);
    log.SetBreakCount(1);
    // Break was 2 and is pulled down to the new count. A count of 0 switches logging off as well.
    EXPECT_EQ(log.Break, 1);
    log.SetBreakCount(0);
    EXPECT_FALSE(log.LogOn);
    log.Clear();
    EXPECT_TRUE(log.Lines().empty());
}

TEST(BreakLogLogicTest, SaveWritesEveryLineOrSaysWhereItFailed) {
    Session s;
    BreakLogLogic log(s.context);
    log.Expressions = "x";
    log.AppendLogLine();
    log.AppendLogLine();
    const std::string file = ::testing::TempDir() + "breaklog.txt";
    std::string error;
    ASSERT_TRUE(log.Save(file, error));
    FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Zero-filled and read one byte short, so the text ends in a NUL for the comparison. The file
    // is opened in binary mode, which shows the line ends exactly as written.
    char text[64] = {};
    std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    EXPECT_STREQ(text, "7\n7\n");
    EXPECT_FALSE(log.Save("/nonexistent-folder/x.txt", error));
    EXPECT_EQ(error, "Error saving the logging information to /nonexistent-folder/x.txt");
}

TEST(WatchRamReadsTest, ReadsEachByteOnceAndSeesItsOwnWrites) {
    Session s;
    WatchRamReads reads(s.context);
    reads.Begin();
    uint8_t* a = nullptr;
    // The caller gets a pointer into the reader's own bytes and may write there. Such writes are
    // later found as changes, and the target is not touched.
    ASSERT_EQ(WatchRamReads::Read(&reads, 0x20, 1, &a), 1);
    a[0] = 9;
    uint8_t* b = nullptr;
    // Covers 0x1F to 0x21, so index 1 is the byte at 0x20 and must show the 9 stored above instead
    // of the target's 7.
    ASSERT_EQ(WatchRamReads::Read(&reads, 0x1F, 3, &b), 1);
    EXPECT_EQ(b[1], 9);
    EXPECT_EQ(reads.Changes(), (std::vector<std::pair<uint16_t, uint8_t>>{{0x20, 9}}));
    // Two bytes from 0xFFFF would need address 0x10000, which 16 bits cannot hold.
    EXPECT_EQ(WatchRamReads::Read(&reads, 0xFFFF, 2, &b), 0);  // past the address space
    reads.Begin();
    EXPECT_TRUE(reads.Changes().empty());
    s.context.readTarget = [](uint16_t, uint16_t, uint8_t*, std::string&) { return false; };
    // Begin dropped the earlier bytes, so this one has to come from the target, and the failed
    // read is passed on as 0.
    EXPECT_EQ(WatchRamReads::Read(&reads, 0x40, 1, &b), 0);
}

namespace {

// The session's target RAM behind the RAM window's read service.
class SessionTarget : public DebugTargetAccess {
public:
    explicit SessionTarget(Session& s) : s_(s) {}
    // Counts reads made through the RAM window, apart from Session's own reads counter, so a test
    // can tell which path was taken.
    int reads = 0;
    int State() override { return 3; }
    void SetState(int) override {}
    void ShowError(const std::string& text) override { s_.errors.push_back(text); }
    bool ValidRam(uint16_t, uint16_t count, uint8_t* flags, std::string&) override {
        std::fill(flags, flags + count, uint8_t(1));
        return true;
    }
    bool ReadRam(uint16_t start, uint16_t count, uint8_t* bytes, std::string&) override {
        ++reads;
        // The sum is an int, and the cast wraps it back to 16 bits, so 0xFFFF + 1 indexes byte 0.
        for (uint16_t i = 0; i < count; ++i) bytes[i] = s_.ram[static_cast<uint16_t>(start + i)];
        return true;
    }
    // Accepts the byte and drops it; kept side effects are recorded in the session's writes
    // instead.
    bool WriteRam(uint16_t, uint8_t, std::string&) override { return true; }
    bool ReadEeprom(uint16_t, uint16_t, uint8_t*, std::string&) override { return false; }
    bool WriteEeprom(uint16_t, uint8_t, std::string&) override { return false; }
    bool ReadStack(int16_t&, uint32_t*, std::string&) override { return false; }
    int EepromSize() override { return 0; }
    bool InterpretStack(uint8_t, const uint32_t*, std::string&, ZULWATCH_READ_RAM, void*) override { return false; }
    bool FunctionAddress(const std::string&, uint32_t&) override { return false; }
    bool FindLine(uint32_t, int&, int&, int&) override { return false; }
    void ShowSourcePosition(int, int, int) override {}

private:
    // Held by reference, so the Session must outlive this object; the test declares it first.
    Session& s_;
};

}  // namespace

// With the session's read service the Watches, Eval and Break Log windows read target RAM through the
// RAM window: one read per halt is shared, a kept side effect shows in the RAM window, one not kept
// leaves it as the target has it.
TEST(WatchRamServiceTest, WatchesEvalAndBreakLogReadThroughTheRamWindow) {
    Session s;
    SessionTarget target(s);
    RamLogic ram(target);
    // The range up to 0x3F takes in both x at 0x20 and y at 0x30.
    ram.SetRamTop(0x3F);
    ASSERT_TRUE(ram.SessionStarted());
    s.context.ramService = [&ram] { return &ram; };

    WatchesLogic watches(s.context);
    watches.Insert("x");
    watches.EvaluateAllWatches();
    EXPECT_EQ(watches.Entries()[0].value, "7");
    EXPECT_EQ(s.reads, 0) << "not read past the RAM window";
    const int firstReads = target.reads;
    EXPECT_GT(firstReads, 0);
    watches.EvaluateAllWatches();
    EXPECT_EQ(target.reads, firstReads) << "bytes read since the target last ran are not read again";

    EvalLogic eval(s.context);
    eval.Expression = "x = 9";
    EXPECT_TRUE(eval.EvaluateExpression());
    EXPECT_TRUE(s.writes.empty());
    // Checked before KeepSideEffects is set, since the kept evaluation that follows changes what
    // the RAM window shows.
    EXPECT_EQ(ram.Cache()[0x20], 7) << "a side effect not kept stays out of the RAM window's copy";
    eval.KeepSideEffects = true;
    EXPECT_TRUE(eval.EvaluateExpression());
    EXPECT_EQ(s.writes, (std::vector<std::pair<uint16_t, uint8_t>>{{0x20, 9}}));
    EXPECT_EQ(ram.Current()[0x20], 9) << "the kept side effect shows in the RAM window";

    BreakLogLogic log(s.context);
    log.SetBreakCount(2);
    log.LogOn = true;
    log.Expressions = "x;y";
    ASSERT_TRUE(log.AppendLogLine());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("9"), std::string::npos) << log.Lines()[0];
    EXPECT_NE(log.Lines()[0].find("4660"), std::string::npos) << log.Lines()[0];
    EXPECT_EQ(s.reads, 0);
    EXPECT_TRUE(s.errors.empty());
}

// The writer's requests reach the windows' own section lines, less the heading and closing line the
// writer adds itself.
TEST(WatchRamServiceTest, SnapshotRequestsGiveTheSectionsBodies) {
    Session s;
    WatchesLogic watches(s.context);
    watches.Insert("x");
    SnapshotRequest r;
    // No evaluation was asked for after Insert, so the value 7 shows that the request evaluates
    // the list itself.
    EXPECT_EQ(watches.SnapshotLines(r), (std::vector<std::string>{"      x  =>  7"}));
    EvalLogic eval(s.context);
    eval.Expression = "y";
    EXPECT_EQ(eval.SnapshotLines(r), (std::vector<std::string>{"   y  =>  4660"}));
    BreakLogLogic log(s.context);
    log.SetBreakCount(2);
    log.LogOn = true;
    log.Expressions = "x";
    ASSERT_TRUE(log.AppendLogLine());
    ASSERT_TRUE(log.AppendLogLine());
    r.start = 1;
    r.last = -5;
    const std::vector<std::string> lines = log.SnapshotLines(r);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "   Log:  " + log.Lines()[1]);
    EXPECT_EQ(r.last, 1);
}
