/*
 * Checks the shared helpers on small inputs and their edge cases: hexadecimal text, message boxes,
 * the trace file, the device list, version text and line splitting. Tests that read or write real
 * files do so in a temporary folder of their own. Message box answers are plain numbers here: 0 is
 * OK, 1 Cancel, 2 No and 3 Yes.
 */
#include "DeviceList.h"
#include "HexText.h"
#include "Messages.h"
#include "TextFileLines.h"
#include "ProgramVersion.h"
#include "TempFolder.h"
#include "TinyDeviceFile.h"
#include "TraceLog.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace zul;

TEST(HexText, WritesAndReadsHexadecimal) {
    EXPECT_EQ(ByteToHex(10), "0A");
    EXPECT_EQ(ByteToHex(0xFF), "FF");
    EXPECT_EQ(WordToHex(0x7F70), "7F70");
    EXPECT_EQ(WordToHex(0x000A), "000A");
    struct Case {
        const char* text;
        int32_t value;
    };
    // Each digit is added to sixteen times the value so far, so "1G" gives 1 * 16 - 1 = 15, and
    // "G" alone gives -1, the same value as "FFFFFFFF".
    const Case cases[] = {
        {"1f", 31}, {"1F", 31},       {"", 0},          {"00ff", 255}, {"1G", 15},  // a non-digit counts as -1
        {"G", -1},  {"FFFFFFFF", -1}, {"100000000", 0},                             // wraps at 32 bits
    };
    for (const auto& c : cases) EXPECT_EQ(HexToInt(c.text), c.value) << c.text;
}

TEST(Messages, ButtonByteChoosesTheButtonSet) {
    struct Case {
        uint8_t buttons;
        ButtonSet set;
    };
    // Bits count in pairs: 3 (1 + 2) gives OK and Cancel, 12 (4 + 8) gives Yes and No, and 14 adds
    // Cancel to those. A lone 2, 4 or 8 falls back to OK. With all four bits set, 15, the OK and
    // Cancel pair wins.
    const Case cases[] = {
        {0, ButtonSet::Ok},           {1, ButtonSet::Ok},     {3, ButtonSet::OkCancel}, {15, ButtonSet::OkCancel},
        {14, ButtonSet::YesNoCancel}, {12, ButtonSet::YesNo}, {8, ButtonSet::Ok},       {4, ButtonSet::Ok},
        {2, ButtonSet::Ok},           {9, ButtonSet::Ok},
    };
    for (const auto& c : cases) EXPECT_EQ(ChooseButtonSet(c.buttons), c.set) << int(c.buttons);
}

TEST(Messages, ConsoleAnswersFromInputOrTakesTheQuietAnswer) {
    struct Case {
        uint8_t buttons;
        const char* input;
        uint8_t answer;
    };
    // An answer counts only if the box offers that button: "maybe" is passed over for the next
    // line, and "yes" to an OK and Cancel box runs into the end of input. There the quiet answer
    // applies: No for 12, Cancel for 14 and 3, otherwise OK.
    const Case cases[] = {
        {12, "y\n", 3}, {12, "No\n", 2}, {12, "maybe\nyes\n", 3}, {12, "", 2}, {14, "cancel\n", 1}, {14, "", 1},
        {3, "ok\n", 0}, {3, "", 1},      {3, "yes\n", 1},         {1, "", 0},  {8, "", 0},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        std::istringstream in(c.input);
        ConsolePresenter presenter(out, err, &in);
        EXPECT_EQ(XMessageBox(presenter, "Proceed?", "Title", c.buttons), c.answer) << int(c.buttons) << " " << c.input;
        EXPECT_NE(out.str().find("Proceed?"), std::string::npos);
    }
    std::ostringstream out, err;
    ConsolePresenter quiet(out, err);
    EXPECT_EQ(XMessageBox(quiet, "Delete?", "", 12), 2);
    ShowErrorMessage(quiet, "It broke");
    EXPECT_EQ(err.str(), "It broke\n");
    EXPECT_EQ(quiet.askText("Enter filename", "Enter file to compile: "), std::nullopt);
}

TEST(TraceLog, WritesCheckpointsOnlyAtLevelOne) {
    zul::testing::TempFolder folder;
    TraceLog log(folder / "qevdbg.txt");
    EXPECT_TRUE(log.isTraceLevel(0));
    EXPECT_TRUE(log.traceLine("A"));
    EXPECT_FALSE(zul::testing::fileExists(log.filePath()));

    folder.writeFile("qevdbg.txt", "old contents\n");
    // Entering level 1 starts the file afresh with its heading line, so the old contents are gone.
    EXPECT_TRUE(log.setTraceLevel(1));
    EXPECT_TRUE(log.traceLine("A"));
    EXPECT_TRUE(log.traceLine("B"));
    EXPECT_EQ(zul::testing::readFile(log.filePath()), "QEV debug file\nA\nB\n");

    EXPECT_TRUE(log.setTraceLevel(3));  // "+DEBUGLOG" after "+DEBUG": the last one wins
    EXPECT_TRUE(log.isTraceLevel(3));
    log.traceLine("C");
    EXPECT_EQ(zul::testing::readFile(log.filePath()), "QEV debug file\nA\nB\n");
}

TEST(TraceLog, AnUnwritableTraceFileIsReportedNotFatal) {
    TraceLog log("/nonexistent-folder-zul/qevdbg.txt");
    EXPECT_FALSE(log.setTraceLevel(1));
    // The level is kept although the file couldn't be opened, so a later traceLine reports the
    // failure too.
    EXPECT_TRUE(log.isTraceLevel(1));
    EXPECT_FALSE(log.traceLine("A"));
}

TEST(DeviceList, ListsTheFamiliesAskedForAndFindsThePart) {
    zul::testing::TempFolder folder;
    // A record holds a name, a family number and a part number. "@ICDA" shares family 3 and 0x452
    // with PIC18F452 and comes first, so it would take the match if it weren't left out.
    const std::string path = folder.writeFile("devices.dat", zul::testing::tinyDeviceFile({
                                                                 {"PIC12C508", 0, 0x508},
                                                                 {"@ICDA", 3, 0x452},
                                                                 {"PIC16F877", 1, 0x877},
                                                                 {"SX28", 4, 0x28},
                                                                 {"@UNUSED", 3, 0},
                                                                 {"PIC18F452", 3, 0x452},
                                                                 {"AVR1", 5, 0x999},
                                                                 {"EEPROM", 7, 0x24},
                                                             }));
    DeviceDatabase database(path);
    // The mask has one bit per family number: 0x0B is bits 0, 1 and 3. The result is the matching
    // part's position in the list, here 2 for PIC18F452, and the stale entry must be gone.
    std::vector<std::string> list{"stale"};
    // 12-bit, 14-bit and PIC18: no SX, AVR, memory, debugger or free records.
    EXPECT_EQ(FillDeviceList(database, list, 0x0B, 0x452), 2u);
    EXPECT_EQ(list, (std::vector<std::string>{"PIC12C508", "PIC16F877", "PIC18F452"}));
    // A part of a family not listed never selects its neighbour.
    EXPECT_EQ(FillDeviceList(database, list, 0x0B, 0x28), 0u);
    EXPECT_EQ(FillDeviceList(database, list, 0x1B, 0x28), 2u);
    EXPECT_EQ(list, (std::vector<std::string>{"PIC12C508", "PIC16F877", "SX28", "PIC18F452"}));

    DeviceDatabase missing(folder / "none.dat");
    EXPECT_EQ(FillDeviceList(missing, list, 0xFF, 1), 0u);
    EXPECT_TRUE(list.empty());
}

TEST(ProgramVersion, CutsTheFileVersionAtItsSecondDot) {
    EXPECT_EQ(ProgramVersionText("4.110.22.1"), "4.110");
    EXPECT_EQ(ProgramVersionText("4"), "4");
    EXPECT_EQ(ProgramVersionText("4.110"), "4.110");
    EXPECT_EQ(ProgramVersionText(""), "");
    EXPECT_EQ(ProgramVersionText(std::nullopt), "???");
}

TEST(TextFileLines, ReadsEveryFormOfLineEnd) {
    zul::testing::TempFolder folder;
    // A carriage return with its line feed is one line end, two line feeds in a row give an empty
    // line, and the last line counts without an end.
    const std::string path = folder.writeFile("e.err", "a\r\nb\rc\n\nlast");
    EXPECT_EQ(ReadTextFileLines(path), (std::vector<std::string>{"a", "b", "c", "", "last"}));
    std::string error;
    EXPECT_FALSE(ReadTextFileLines(folder / "missing.err", &error));
    EXPECT_EQ(error, "Cannot read " + folder / "missing.err" + ": No such file or directory");
}
