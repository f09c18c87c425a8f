// The ROM, Breaks and Peripherals windows' logic against the in-process fakes of the driver and the
// watch library, without a display.
#include "BreaksLogic.h"
#include "DebugController.h"
#include "FakeLibraries.h"
#include "IniFile.h"
#include "PeripheralsLogic.h"
#include "RomLogic.h"
#include "SnapshotLogic.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

using namespace zul;

namespace {

// --- ROM ---------------------------------------------------------------------------------------

struct RomFixture {
    // Tests change these fields after building the RomLogic, and the next call sees the new values
    // because the session callbacks read them afresh. Value 3 gives byte addresses with two bytes
    // per row, 1 gives word addresses, and 0 serves as the unknown family.
    int family = 3;
    int32_t pc = 0;
    std::vector<int32_t> breaks;
    std::vector<int32_t> shown;
    // The callbacks capture this fixture by pointer, so it must stay in place and outlive the
    // RomLogic built from the session. Each test therefore declares the fixture before the logic.
    RomSession Session() {
        RomSession s;
        s.family = [this] { return family; };
        s.pc = [this] { return pc; };
        s.breakAddresses = [this] { return breaks; };
        s.showSource = [this](int32_t a) { shown.push_back(a); };
        return s;
    }
};

// The stream is a temporary that closes at the end of the statement, so the whole text is on disk
// when the function returns. Binary mode keeps each newline a single byte, and an existing file is
// replaced.
void Write(const std::string& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// 0x0E05 MOVLW 05 at 0x000, 0x6E81 at 0x002; GOTO 0x234 (EF1A F001) at 0x100; configuration bytes at
// 0x300000 behind an extended linear address record.
const char* kPic18Hex = ":04000000050E816EFA\n"
                        ":040100001AEF01F001\n"
                        ":020000040030CA\n"
                        ":0E000000FFFAFFFEFFFFFFFFFFFFFFFFFFFF06\n"
                        ":00000001FF\n";

// Rows are two bytes wide here, so row number times two is the address: row 0x80 stands for 0x100.
// The instruction bytes in the HEX records are low byte first, so 05 0E reads as the word 0x0E05.
TEST(RomLogicTest, Pic18RowsShowAddressWordAndWholeTwoWordInstructions) {
    zul::testing::TempFolder folder;
    Write(folder / "p.hex", kPic18Hex);
    RomFixture f;
    RomLogic rom(f.Session());
    // With nothing loaded the window still has a fixed number of rows, so the row count alone does
    // not tell whether a program is present; Loaded() does.
    EXPECT_EQ(rom.RowCount(), RomLogic::kRowsBeforeLoading);
    rom.LoadHexImage(folder / "p.hex");
    // The last program byte is at 0x103, which gives 0x104 / 2 = 0x82 rows. Counting up to the
    // configuration bytes would give more than a million rows.
    EXPECT_EQ(rom.RowCount(), 0x82) << "the configuration record at 0x300000 adds no rows";
    EXPECT_EQ(rom.RowText(0), "0000:  0E05   MOVLW  05");
    EXPECT_EQ(rom.RowText(1), "0002:  6E81   MOVWF  F81");
    EXPECT_EQ(rom.RowText(2), "0004:  ") << "a word the HEX file did not fill shows only its address";
    // The target comes from both words: 1A from the first and 001 from the second form word
    // address 0x11A, and doubled that is byte address 0x234.
    EXPECT_EQ(rom.RowText(0x80), "0100:  EF1A   GOTO   0234");
    EXPECT_EQ(rom.RowText(0x81), "0102:  F001   ") << "the second word alone is blanked";
}

// For this family one row is one program counter step, so the four bytes of the record make rows 0
// and 1, and both pc and breakpoint addresses equal their row numbers without halving.
TEST(RomLogicTest, FourteenBitRowsUseWordAddresses) {
    zul::testing::TempFolder folder;
    Write(folder / "p.hex", ":040000008607051852\n:00000001FF\n");  // 0x0786 ADDWF 06,F; 0x1805 BTFSC 05.0
    RomFixture f;
    f.family = 1;
    f.pc = 1;
    f.breaks = {0};
    RomLogic rom(f.Session());
    rom.LoadHexImage(folder / "p.hex");
    EXPECT_EQ(rom.RowCount(), 2);
    EXPECT_EQ(rom.RowText(0), "0000:  0786   ADDWF  06,F");
    EXPECT_EQ(rom.RowText(1), "0001:  1805   BTFSC  05.0");
    EXPECT_TRUE(rom.IsBreakRow(0));
    EXPECT_FALSE(rom.IsBreakRow(1));
    EXPECT_TRUE(rom.IsPcRow(1));
    EXPECT_EQ(rom.PcRow(), 1);
}

// No image is loaded, so the mapping between rows and addresses depends on the family alone. With
// family 3 an address is halved: pc 0x100 lands on row 0x80 and the breakpoint 0x102 on row 0x81.
TEST(RomLogicTest, PcAndBreakpointRowsAreInTheProgramCounterUnit) {
    RomFixture f;
    f.pc = 0x100;
    f.breaks = {0x102};
    RomLogic rom(f.Session());
    EXPECT_EQ(rom.PcRow(), 0x80);
    EXPECT_TRUE(rom.IsPcRow(0x80));
    // Row 0x100 has the same number as the pc, and would match if a row were compared with the
    // address without conversion.
    EXPECT_FALSE(rom.IsPcRow(0x100));
    EXPECT_TRUE(rom.IsBreakRow(0x81));
    // The family changes on a live RomLogic, which has to ask for it on each call and not keep the
    // value from its construction.
    f.family = 0;
    EXPECT_FALSE(rom.IsBreakRow(0x102)) << "no breakpoint rows for an unknown family";
    EXPECT_EQ(rom.RowText(5), "") << "and no address label";
    f.family = 3;
    // The conversion in the other direction: row 0x81 is doubled, and the callback receives
    // address 0x102.
    rom.ShowSourceOf(0x81);
    EXPECT_EQ(f.shown, std::vector<int32_t>{0x102});
}

// TopRowFor takes the pc row, the present top row and the number of visible rows, and returns the
// new top row. It needs no session, so plain numbers are enough.
TEST(RomLogicTest, RefreshScrollsAnOutOfViewPcIntoTheMiddle) {
    struct Case {
        int pc, top, visible, expected;
    };
    // A pc out of view gives top = pc - visible / 2 + 1, so row 50 with 20 visible rows gives 50 -
    // 10 + 1 = 41. Rows 105 and 118 leave the top at 100, but 119, the last of the 20 rows,
    // already counts as out of view and gives 110. Row 3 would give -6 and is held at 0.
    for (const Case& c : {Case{50, 100, 20, 41}, Case{105, 100, 20, 100}, Case{119, 100, 20, 110},
                          Case{118, 100, 20, 100}, Case{3, 10, 20, 0}}) {
        SCOPED_TRACE(c.pc);
        EXPECT_EQ(RomLogic::TopRowFor(c.pc, c.top, c.visible), c.expected);
    }
}

// A good image is loaded first, so the test can tell "nothing is kept" from "nothing was ever
// loaded".
TEST(RomLogicTest, BadRecordIsRefusedNamingFileAndLineAndNothingIsKept) {
    zul::testing::TempFolder folder;
    Write(folder / "good.hex", kPic18Hex);
    Write(folder / "bad.hex", ":04000000050E816EFA\n:0400000005ZE816EFA\n");
    RomFixture f;
    RomLogic rom(f.Session());
    rom.LoadHexImage(folder / "good.hex");
    try {
        rom.LoadHexImage(folder / "bad.hex");
        FAIL() << "accepted";
    } catch (const debugger::RomHexError& e) {
        // The joined path is no file name here: it builds the expected "path:line" text, which
        // must occur somewhere in the message.
        EXPECT_NE(std::string(e.what()).find(folder / "bad.hex:2"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(rom.Loaded());
    EXPECT_EQ(rom.RowText(0), "0000:  ") << "the previous program is not shown for the new one";
    // A file that cannot be opened raises the same exception type as a malformed record, so
    // callers need one handler for both.
    EXPECT_THROW(rom.LoadHexImage(folder / "missing.hex"), debugger::RomHexError);
}

// The section runs from the first to the last address, both included, between a blank line, the
// heading and a closing blank line. The marker is appended to row 1, since pc 2 is halved.
TEST(RomLogicTest, SnapshotSectionMarksThePcRow) {
    zul::testing::TempFolder folder;
    Write(folder / "p.hex", kPic18Hex);
    RomFixture f;
    f.pc = 2;
    RomLogic rom(f.Session());
    rom.LoadHexImage(folder / "p.hex");
    EXPECT_EQ(rom.SnapshotLines(0, 4),
              std::vector<std::string>({"", "   Rom Data:", "   0000:  0E05   MOVLW  05",
                                        "   0002:  6E81   MOVWF  F81    <<<<<<", "   0004:  ", ""}));
    // Equal bounds give one row: blank line, heading, row and blank line make 4. From -6 to 2 the
    // rows at 0 and 2 remain, which makes 5.
    EXPECT_EQ(rom.SnapshotLines(2, 2).size(), 4u) << "PC location only";
    EXPECT_EQ(rom.SnapshotLines(-6, 2).size(), 5u) << "a range below 0 starts at 0";
    // A range whose start lies above its end yields no rows but keeps the frame of heading and
    // blank lines.
    EXPECT_EQ(rom.SnapshotLines(8, 4), std::vector<std::string>({"", "   Rom Data:", ""}));
}

// --- Breaks --------------------------------------------------------------------------------------

class Host : public DebugHost {
public:
    // Error boxes and plain notices go into the same list in order of arrival, so a test that
    // compares the whole list also proves that no further box appeared.
    std::vector<std::string> boxes;
    void ShowState(const DebugStateView&) override {}
    void ShowStatusText(const std::string&) override {}
    void ShowErrorBox(const std::string& t) override { boxes.push_back(t); }
    void Inform(const std::string& t) override { boxes.push_back(t); }
    // Each question is answered with yes, so no test waits for input.
    bool Ask(const std::string&, const std::string&, AskDefault) override { return true; }
    void SetBusyCursor(bool) override {}
    void StartStopTimer() override {}
    void StopStopTimer() override {}
    bool IsControllerVisible() override { return true; }
    void ShowController() override {}
    void CloseController() override {}
    void LoadVisibility() override {}
    void HideSessionWindows() override {}
    void SetWindowActionsEnabled(bool) override {}
    void SetDebugActions(bool, bool) override {}
};

// Records what the logic asks of the editors. Only Activate or the test itself changes the active
// file; Open just notes the name and reports success.
class Editors : public DebugEditors {
public:
    std::string base, active;
    int caret = 0;
    std::map<std::string, std::set<int>> marks;
    std::vector<std::pair<std::string, int>> gotos;
    std::vector<std::string> opened;
    std::string MainFileBase() override { return base; }
    int DebugFileChoice() override { return 4; }
    // The outputs are written in either case; callers must go by the result, which is false when
    // no file is active.
    bool ActivePosition(std::string& f, int& l) override {
        f = active;
        l = caret;
        return !active.empty();
    }
    std::string ActiveFile() override { return active; }
    // Reporting each file as closed means that showing a file that is not active has to go through
    // Open, where it is recorded.
    bool IsOpen(const std::string&) override { return false; }
    bool Open(const std::string& f) override {
        opened.push_back(f);
        return true;
    }
    void Activate(const std::string& f) override { active = f; }
    std::vector<std::string> OpenEditors() override { return {}; }
    void SetDebug(const std::string&, bool) override {}
    void SetCurrentLine(const std::string&, int) override {}
    void GotoLine(const std::string& f, int l, bool) override { gotos.emplace_back(f, l); }
    // Erasing the last line of a file leaves an empty set under its name. Tests that remove
    // breakpoints singly therefore check the file's set, while only ClearBreakMarkers makes the
    // whole map empty.
    void SetBreakMarker(const std::string& f, int l, bool on) override {
        if (on)
            marks[f].insert(l);
        else
            marks[f].erase(l);
    }
    void ClearBreakMarkers() override { marks.clear(); }
};

// A Breaks window registered with the controller the way the IDE registers it.
class BreaksWindow : public DebugWindowLogic {
public:
    // Holds a reference, so the logic must outlive this adapter; the fixture declares the logic
    // first and so destroys it after the window.
    explicit BreaksWindow(BreaksLogic& l) : logic(l) {}
    bool SessionStarted() override { return logic.SessionStarted(); }
    bool SessionEnded() override { return logic.SessionEnded(); }
    bool LoadSettings(IniFile& ini) override { return logic.LoadSettings(ini); }
    bool SaveSettings(IniFile& ini) override { return logic.SaveSettings(ini); }
    std::vector<std::string> SnapshotLines(SnapshotRequest& r) override { return logic.SnapshotLines(r); }
    BreaksLogic& logic;
};

class BreaksLogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fakes are reached through global accessors and carry their state from test to test,
        // so both are reset before anything uses them.
        fake::D().Reset();
        fake::W().Reset();
        // The base is the project path without extension; the .c, .lst, .hex and .pjt files used
        // by the tests share it.
        editors.base = folder / "main";
        source = folder / "main.c";
        list = folder / "main.lst";
        std::ofstream(source) << "void main() {\n}\n";
        fake::W().files = {source};
        fake::W().lines = {{0x0, 0, 1, 10}, {0x10, 0, 3, 12}, {0x14, 0, 4, 14}, {0x20, 0, 5, 16}, {0x30, 0, 6, 18}};
        IniFile ini(folder / "qev.ini");
        ini.save();
        configure.SetDebuggers({"fake.so"}, {"TVK-USB"}, ini);
        DebugSeams s;
        s.iniPath = folder / "qev.ini";
        s.coffTarget = [](const std::string&) { return std::string("PIC18F452"); };
        s.partRecord = [](const std::string&, int& family, std::vector<uint8_t>& map) {
            family = 3;
            map.assign(512, 0);
            return true;
        };
        // The real proxy classes run on top of the fakes' resolvers, so calls pass through the
        // same proxy layer as in the program.
        s.makeDriver = [](const std::string& f) { return std::make_unique<TDbgProxy>(f, fake::DriverResolver()); };
        s.makeWatch = [](const std::string& f) { return std::make_unique<TWatchProxy>(f, fake::WatchResolver()); };
        // rom is still null when this callback is made, because RomLogic needs the controller and
        // the controller needs the seams. The pointer is looked up only at the call, so rom must
        // be set before StartSession loads the image.
        s.loadHexImage = [this](const std::string& f) { rom->LoadHexImage(f); };
        // The HEX file has to exist before the session starts, since the start loads it through
        // the seam above.
        Write(folder / "main.hex", kPic18Hex);
        controller = std::make_unique<DebugController>(host, editors, configure, s);
        rom = std::make_unique<RomLogic>(RomSessionOf(*controller));
        logic = std::make_unique<BreaksLogic>(*controller, editors);
        window = std::make_unique<BreaksWindow>(*logic);
        // Window and listener are registered before StartSession, so the session's start already
        // reaches the Breaks logic.
        controller->SetWindow(DebugController::Breaks, window.get());
        controller->AddBreaksListener([this] { ++changes; });
        controller->StartSession();
        ASSERT_EQ(controller->State(), 3);
        // Calls and notifications from the session start are dropped, so each test counts only
        // what it causes itself.
        fake::D().calls.clear();
        changes = 0;
    }
    // Picks the set and clear calls out of the driver's log and keeps their order. The addresses
    // in them are decimal: 0x14 appears as 20.
    std::vector<std::string> BreakCalls() {
        std::vector<std::string> calls;
        for (const auto& c : fake::D().calls)
            if (c.find("_BREAK") != std::string::npos) calls.push_back(c);
        return calls;
    }

    // Declaration order matters: members are destroyed in reverse, so window, logic and rom go
    // before the controller they were built on, and the controller goes before the host, editors
    // and folder it uses.
    zul::testing::TempFolder folder;
    std::string source, list;
    Host host;
    Editors editors;
    ConfigureLogic configure;
    std::unique_ptr<DebugController> controller;
    std::unique_ptr<RomLogic> rom;
    std::unique_ptr<BreaksLogic> logic;
    std::unique_ptr<BreaksWindow> window;
    int changes = 0;
};

// The second toggle finds the breakpoint by file and line and removes it, with one driver call and
// one listener call for each toggle.
TEST_F(BreaksLogicTest, TogglingALineTwiceSetsAndClearsOnce) {
    controller->ToggleBreakAt(source, 4);
    ASSERT_EQ(logic->Count(), 1);
    EXPECT_EQ(logic->ItemTexts(), std::vector<std::string>{"0014   " + source + ":4"});
    EXPECT_EQ(editors.marks[source], std::set<int>{4});
    controller->ToggleBreakAt(source, 4);
    EXPECT_EQ(logic->Count(), 0);
    EXPECT_EQ(BreakCalls(), std::vector<std::string>({"SET_BREAK 20", "CLEAR_BREAK 20"}));
    EXPECT_TRUE(editors.marks[source].empty());
    EXPECT_EQ(changes, 2) << "the Break Log and ROM windows hear of each change";
}

// Four refused attempts give only three message boxes: an empty file name returns -1 without a
// message. None of them reaches the driver.
TEST_F(BreaksLogicTest, AddRefusesFilesOutsideTheSessionAndLinesWithoutCode) {
    editors.active = folder / "other.c";
    editors.caret = 4;
    EXPECT_EQ(logic->Add(), -1);
    EXPECT_EQ(controller->AddBreakAt(folder / "other.lst", 12), -1);
    EXPECT_EQ(controller->AddBreakAt(source, 2), -1);
    EXPECT_EQ(controller->AddBreakAt("", 2), -1);
    EXPECT_EQ(host.boxes, std::vector<std::string>({"Error adding the breakpoint: The file " + folder / "other.c" +
                                                        " does not belong to the debugging session.",
                                                    "Error adding the breakpoint: The file " + folder / "other.lst" +
                                                        " is not the list file of the project.",
                                                    "Error adding the breakpoint at " + source + ", line: 2"}));
    EXPECT_TRUE(BreakCalls().empty());
    EXPECT_TRUE(controller->ErrorList().empty()) << "plain message boxes, not driver errors";
    editors.active = source;
    EXPECT_EQ(logic->Add(), 0);
    EXPECT_EQ(controller->Breakpoints()[0].address, 0x14);
}

// Items keep the order in which they were added, and each keeps the file it was set in, so a
// list-file line and a C line are marked and found separately.
TEST_F(BreaksLogicTest, ListFileAndCLineBreakpointsComeBackFromTheProjectThroughModesTwoAndOne) {
    EXPECT_EQ(controller->AddBreakAt(list, 16), 0);   // 0x20 through mode 2
    EXPECT_EQ(controller->AddBreakAt(source, 6), 1);  // 0x30 through mode 1
    EXPECT_EQ(logic->ItemTexts(), std::vector<std::string>({"0020   " + list + ":16", "0030   " + source + ":6"}));
    EXPECT_EQ(editors.marks[list], std::set<int>{16});
    EXPECT_EQ(editors.marks[source], std::set<int>{6});
    EXPECT_EQ(controller->FindBreak(list, 16), 0);
    EXPECT_EQ(controller->FindBreak(source, 6), 1);
    IniFile pjt(folder / "main.pjt");
    // A leftover key from an earlier, longer list. Saving must clear the section first, or old
    // entries would stay beside the new ones.
    pjt.writeString("debugbreak", "f9", "stale");
    logic->SaveSettings(pjt);
    EXPECT_EQ(pjt.readInteger("debugbreak", "count", -1), 2);
    EXPECT_EQ(pjt.readString("debugbreak", "f1"), list);
    EXPECT_EQ(pjt.readInteger("debugbreak", "l1", 0), 16);
    EXPECT_EQ(pjt.readString("debugbreak", "l2"), "6");
    EXPECT_FALSE(pjt.valueExists("debugbreak", "f9"));
    EXPECT_EQ(logic->Count(), 2) << "saving keeps the breakpoints";

    // The list-file line 16 is found again by its list line only: the library's C line table does not
    // hold it, so mode 1 could not give it back.
    fake::W().lines = {{0x20, 0, 0, 16}, {0x30, 0, 6, 18}};
    fake::D().calls.clear();
    // Loading replaces the list: the two present breakpoints are cleared in the driver (0x20 is
    // 32, 0x30 is 48) before the saved ones are set, so none is armed twice.
    logic->LoadSettings(pjt);
    EXPECT_EQ(BreakCalls(),
              std::vector<std::string>({"CLEAR_BREAK 32", "CLEAR_BREAK 48", "SET_BREAK 32", "SET_BREAK 48"}));
    EXPECT_EQ(logic->ItemTexts(), std::vector<std::string>({"0020   " + list + ":16", "0030   " + source + ":6"}));

    IniFile empty;
    logic->LoadSettings(empty);
    EXPECT_EQ(logic->Count(), 0) << "no saved count: the list is emptied and nothing is added";
}

TEST_F(BreaksLogicTest, FourBreakpointsAreClearedByFourCallsAndARefusedOneStays) {
    for (int line : {1, 3, 4, 5}) controller->ToggleBreakAt(source, line);
    ASSERT_EQ(logic->Count(), 4);
    fake::D().calls.clear();
    controller->DeleteAllBreaks();
    EXPECT_EQ(BreakCalls(),
              std::vector<std::string>({"CLEAR_BREAK 0", "CLEAR_BREAK 16", "CLEAR_BREAK 20", "CLEAR_BREAK 32"}));
    EXPECT_EQ(logic->Count(), 0);
    EXPECT_TRUE(editors.marks.empty());
    // Both indexes are outside the list, -1 below it and 7 beyond its end, and must be ignored
    // without a driver call.
    logic->Delete(-1);
    logic->Delete(7);
    EXPECT_EQ(BreakCalls().size(), 4u) << "no selection, no call";
}

TEST_F(BreaksLogicTest, SavingAProfileDuringTheSessionKeepsTheBreakpointsAndTheSessionEndRemovesThem) {
    controller->ToggleBreakAt(source, 4);
    controller->ToggleBreakAt(source, 5);
    fake::D().calls.clear();
    // This goes through the registered window's SaveSettings, the same path that the session's end
    // uses, so saving itself must not empty the list.
    controller->SaveSettingsTo(folder / "profile.dbg");
    EXPECT_EQ(logic->Count(), 2);
    EXPECT_TRUE(BreakCalls().empty()) << "the driver keeps them armed";
    EXPECT_EQ(logic->SnapshotLines(),
              std::vector<std::string>({"", "   Breaks:", "   Break set at 0014   " + source + ":4",
                                        "   Break set at 0020   " + source + ":5", ""}));
    // The snapshot writer reaches the same lines through the registered window.
    SnapshotDialogLogic dialog;
    // The other sections are switched off so that the file can be compared as a whole.
    dialog.options.status = dialog.options.watches = dialog.options.rompc = false;
    dialog.options.breaks = true;
    dialog.options.where = SnapshotOptions::OverwriteFile;
    dialog.options.fileName = folder / "snap.txt";
    ControllerSnapshotSource snapshotSource(*controller, configure, host, {});
    ASSERT_TRUE(WriteSnapshot(dialog, snapshotSource));
    // The writer ends lines with CR LF and puts one more blank line ahead of the section, hence
    // two line ends before the heading where SnapshotLines() has one empty string.
    EXPECT_EQ(zul::testing::readFile(folder / "snap.txt"), "\r\n\r\n   Breaks:\r\n   Break set at 0014   " + source +
                                                               ":4\r\n   Break set at 0020   " + source + ":5\r\n\r\n");
    // The run starts below both breakpoints and stops at the first, 0x14, which shows that the
    // driver still holds it and not just the list.
    controller->Run();
    EXPECT_EQ(controller->PC(), 0x14) << "still armed after the save";

    // The session's end writes the project's settings first, then empties the list.
    controller->StopSession(false, nullptr);
    EXPECT_FALSE(controller->IsDebugging());
    EXPECT_EQ(logic->Count(), 0);
    // A count of 2 in the file proves the order: had the list been emptied before the save, 0
    // would have been written.
    IniFile pjt(folder / "main.pjt");
    pjt.load();
    EXPECT_EQ(pjt.readInteger("debugbreak", "count", -1), 2);

    // The next session restores them from the project.
    controller->StartSession();
    EXPECT_EQ(logic->ItemTexts(), std::vector<std::string>({"0014   " + source + ":4", "0020   " + source + ":5"}));
}

TEST_F(BreaksLogicTest, DoubleClickShowsTheLineInTheActiveListFileOrTheItemsOwnFile) {
    controller->AddBreakAt(list, 16);
    controller->ToggleBreakAt(source, 4);
    fake::W().lines = {{0x14, 0, 4, 14}};
    controller->ToggleBreakAt(source, 4);
    controller->AddBreakAtAddress(source, 0, true, 0x14, 0, 0);  // the position comes from the address
    ASSERT_EQ(logic->Count(), 2);
    EXPECT_EQ(logic->Item(1).listLine, 14);
    // Earlier steps may have moved the editors, so the records are emptied to leave only what
    // ShowItem does.
    editors.gotos.clear();
    editors.opened.clear();
    editors.active = list;
    logic->ShowItem(1);
    editors.active = source;
    logic->ShowItem(1);
    editors.active.clear();
    logic->ShowItem(0);
    EXPECT_EQ(editors.gotos, (std::vector<std::pair<std::string, int>>{{list, 14}, {source, 4}, {list, 16}}));
    EXPECT_EQ(editors.opened, std::vector<std::string>{list});
    EXPECT_EQ(controller->AddBreakAtAddress(source, 0, true, 0x10, 0, 0), -1) << "no source line below 0x14";
    EXPECT_EQ(host.boxes.back(), "Error adding the breakpoint at " + source + ", address: 0x0010");
}

TEST_F(BreaksLogicTest, RomRowsFollowTheSessionAndABadHexFileIsReportedWithoutEndingIt) {
    EXPECT_EQ(rom->RowCount(), 0x82);
    EXPECT_TRUE(rom->IsPcRow(0));
    controller->ToggleBreakAt(source, 4);
    EXPECT_TRUE(rom->IsBreakRow(0x14 / 2));
    Write(folder / "main.hex", ":04000000050E816EFA\n:04000000050E816EFF\n");
    // Reloading reads the file again through the seam. The reader's exception ends up in the
    // controller's error list, and the session stays in state 3 without a program image.
    controller->ReloadTarget();
    EXPECT_EQ(controller->State(), 3);
    ASSERT_FALSE(controller->ErrorList().empty());
    EXPECT_NE(controller->ErrorList().back().find(folder / "main.hex:2"), std::string::npos)
        << controller->ErrorList().back();
    EXPECT_FALSE(rom->Loaded());
}

// --- Peripherals ---------------------------------------------------------------------------------

const char* kSfr = "#TIMER0\n"
                   ":TMR0L,FD6,FF(PIC18F452)\n"
                   ":T0CON,FD5,FF(PIC18F452)\n"
                   "!Count,TMR0L.0:8(PIC18F452)\n"
                   "!Rate,T0CON.0:3(PIC18F452)\n"
                   "0:1:2\n"
                   "7:1:256\n"
                   "\n"
                   "#USART\n"
                   ":TXSTA,FAC,FF(PIC18F452)\n"
                   "!TXEN,TXSTA.5(SCI)\n"
                   "0:Off\n"
                   "1:On\n"
                   "\n"
                   "#TIMER1\n"
                   ":T1CON,FCD,FF\n";

struct PeripheralsFixture {
    zul::testing::TempFolder folder;
    // 4096 bytes reach up to 0xFFF, so a register's address, such as 0xFD6, is used directly as
    // the index.
    std::vector<uint8_t> ram = std::vector<uint8_t>(4096, 0);
    bool ramOk = true;
    std::vector<std::string> errors;
    PeripheralsLogic logic;
    PeripheralsFixture() {
        Write(folder / "sfr.txt", kSfr);
        logic.sfrFile = folder / "sfr.txt";
        logic.partRecord = [](DeviceFileRecord& part) {
            part.setName("PIC18F452");
            part.bytes[530] = 3;  // PIC18
            part.bytes[534] = 1;  // a UART, no timer 1
            return true;
        };
        // The bytes are copied even when the read is reported as failed, so the logic has to go by
        // the result and not by whether data arrived.
        logic.readRam = [this](std::vector<uint8_t>& r) {
            r = ram;
            return ramOk;
        };
        logic.showError = [this](const std::string& e) { errors.push_back(e); };
    }
};

// The part record decides which sections exist: Timer 1 is missing although the register file
// describes it, and the last two are offered although the file has no section for them.
TEST(PeripheralsLogicTest, SectionsOfThePartAndTheirRegistersDecoded) {
    PeripheralsFixture f;
    f.logic.SessionStarted();
    std::vector<std::string> captions;
    for (const auto& s : f.logic.Sections()) captions.push_back(s.caption);
    EXPECT_EQ(captions,
              std::vector<std::string>({"Timer 0", "Serial Comm Interface (SCI)", "Misc MPU Registers", "Interrupts"}));
    EXPECT_EQ(f.logic.SelectedCaption(), "Timer 0");
    EXPECT_EQ(f.logic.Features().back(), "PIC18F452");
    f.ram[0xFD6] = 0x2A;
    f.ram[0xFD5] = 0x87;
    ASSERT_TRUE(f.logic.Refresh());
    // Registers come first, then two blank lines, then the fields. Count takes 8 bits from bit 0
    // of 0x2A, which is 42. Rate takes 3 bits of 0x87, which is 7, and the file's line "7:1:256"
    // supplies the text after its first colon.
    EXPECT_EQ(f.logic.Lines(), std::vector<std::string>(
                                   {"TMR0L      FD6   00101010   0x2A  ", "T0CON      FD5   10000111   0x87  ", "", "",
                                    "Count      FD6.0-8         42  ", "Rate       FD5.0-3         7   1:256"}));
    f.ram[0xFAC] = 0x20;
    // Choosing a section reads the RAM again without a separate Refresh. 0x20 has bit 5 set, so
    // TXEN is 1 and shows "On".
    ASSERT_TRUE(f.logic.Choose(1));
    EXPECT_EQ(f.logic.Lines().back(), "TXEN       FAC.5           1   On");
}

TEST(PeripheralsLogicTest, FailuresKeepThePreviousText) {
    PeripheralsFixture f;
    f.logic.SessionStarted();
    ASSERT_TRUE(f.logic.Choose(0));
    const auto before = f.logic.Lines();
    // The failed RAM read returns false without a message; the error list compared below holds
    // only the entry for the missing file.
    f.ramOk = false;
    EXPECT_FALSE(f.logic.Choose(1));
    EXPECT_EQ(f.logic.Lines(), before);
    f.ramOk = true;
    // The path changes after a successful load and the next Choose notices it, so the register
    // file is read again on each choice.
    f.logic.sfrFile = f.folder / "missing.txt";
    EXPECT_FALSE(f.logic.Choose(1));
    EXPECT_EQ(f.logic.Lines(), before);
    EXPECT_EQ(f.errors, std::vector<std::string>{"Error reading " + f.folder / "missing.txt"});
    f.logic.sfrFile = f.folder / "sfr.txt";
    ASSERT_TRUE(f.logic.Choose(2)) << "a section missing from the file";
    // The two blank lines that separate registers from fields remain even when both groups are
    // empty, and the call still counts as a success.
    EXPECT_EQ(f.logic.Lines(), std::vector<std::string>({"", ""}));
}

// The settings hold the caption and not the index, since the list of sections depends on the part
// and the same index could mean another section.
TEST(PeripheralsLogicTest, SelectionIsKeptInTheSettingsAndAMissingOneIsIgnored) {
    PeripheralsFixture f;
    f.logic.SessionStarted();
    IniFile ini;
    ini.writeString("debugperif", "selected", "Timer 1");
    f.logic.LoadSettings(ini);
    EXPECT_EQ(f.logic.SelectedCaption(), "Timer 0") << "a part without timer 1 offers no Timer 1";
    ini.writeString("debugperif", "selected", "Serial Comm Interface (SCI)");
    f.logic.LoadSettings(ini);
    EXPECT_EQ(f.logic.Selected(), 1);
    f.logic.Choose(2);
    f.logic.SaveSettings(ini);
    EXPECT_EQ(ini.readString("debugperif", "selected"), "Misc MPU Registers");
}

}  // namespace
