// The snapshot writer against golden files (times masked) with fake debug windows, the "Unique file"
// names, the file choices and failures, the snapshot profiles and the appended comment.
#include "SnapshotLogic.h"
#include "IniFile.h"
#include "RamLogic.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <regex>
#include <stdexcept>

using namespace zul;
using zul::testing::fileExists;
using zul::testing::readFile;
using zul::testing::TempFolder;

namespace {

// These files are compared with text that has gone through Masked, so they must hold plain LF line
// ends and "hh:mm:ss" in place of times.
const std::string kGolden = std::string(ZUL_SOURCE_DIR) + "/ide/debugger/tests/golden/snapshot/";

// The digit count is a minimum width filled with zeros: Hex(0x12, 4) gives "0012", and a longer
// value is not cut to it.
std::string Hex(unsigned value, int digits) {
    char b[16];
    std::snprintf(b, sizeof b, "%0*X", digits, value);
    return b;
}

// A debug window answering its snapshot section the way the real window does, from fixed data.
class FakeWindow : public DebugWindowLogic {
public:
    // Left unset, the window answers with no lines; here that is the case for the windows the
    // FakeSource constructor does not name.
    std::function<std::vector<std::string>(SnapshotRequest&)> answer;
    std::vector<SnapshotRequest> requests;
    std::vector<std::string> SnapshotLines(SnapshotRequest& r) override {
        // The request is copied before the answer runs, so the list keeps what the writer asked
        // for, without the "last" value an answer fills in.
        requests.push_back(r);
        return answer ? answer(r) : std::vector<std::string>();
    }
};

// A fixed session on a family 3 part, halted at 0x12. Tests change the public fields to vary it.
// Some of the window answers hold a pointer to this object, so a copy would still answer from the
// original's data.
class FakeSource : public SnapshotSource {
public:
    FakeWindow windows[DebugController::WindowCount];
    std::vector<std::string> errors{"10:00:01  No answer"};
    std::vector<std::string> infos;
    std::vector<std::string> monitor{"hello", "world", "!"};
    std::vector<std::string> log{"PC=0012 x=1", "PC=0012 x=2"};
    // The last address that exists, itself included. A request for 0x10 to 0x2F gives the 25 bytes
    // from 0x10 to 0x28: one row of sixteen and one of nine.
    int ramTop = 0x28;
    int eepromSize = 16;

    FakeSource() {
        windows[DebugController::Watches].answer = [](SnapshotRequest&) {
            return std::vector<std::string>{"      x  =>  1", "      y  =>  0x20"};
        };
        windows[DebugController::Breaks].answer = [](SnapshotRequest&) {
            return std::vector<std::string>{"   Break set at blink.c line 7"};
        };
        // Each byte is the low part of its own address, so a shifted row shows at once. A start
        // above the end leaves no bytes, and SnapshotByteRows turns that into one empty line.
        windows[DebugController::Ram].answer = [this](SnapshotRequest& r) {
            std::vector<uint8_t> bytes;
            for (int a = r.start; a <= std::min<int>(r.end, ramTop); ++a) bytes.push_back(uint8_t(a));
            return SnapshotByteRows("   RAM  ", 3, uint32_t(r.start), bytes);
        };
        windows[DebugController::DataEe].answer = [this](SnapshotRequest&) {
            std::vector<uint8_t> bytes;
            for (int i = 0; i < eepromSize; ++i) bytes.push_back(uint8_t(0xA0 + i));
            // With no EEPROM this returns no lines at all. Passing the empty list on to
            // SnapshotByteRows would give one empty line, and the section would no longer be the
            // heading alone.
            return bytes.empty() ? std::vector<std::string>() : SnapshotByteRows("   Data EEPROM  ", 2, 0, bytes);
        };
        windows[DebugController::Rom].answer = [](SnapshotRequest& r) {
            std::vector<std::string> lines;
            // Family 3 addresses count bytes and an instruction word takes two, so the loop runs
            // over words. A request for 0x0C to 0x18 gives words 6 to 12, seven lines, with the
            // mark on word 9, address 0x12.
            const int step = r.family == 3 ? 2 : 1;
            for (int w = r.start / step; w <= r.end / step; ++w)
                lines.push_back("   " + Hex(unsigned(w * step), 4) + " FFFF NOP" +
                                (w * step == r.pc ? "    <<<<<<" : ""));
            return lines;
        };
        windows[DebugController::Eval].answer = [](SnapshotRequest&) {
            return std::vector<std::string>{"   x + 1  =>  2"};
        };
        // Monitor lines are numbered from one, so the start must be at least 1: line n is element
        // n - 1. With three lines and a start of 2, the last two are returned.
        windows[DebugController::Monitor].answer = [this](SnapshotRequest& r) {
            std::vector<std::string> lines;
            for (int n = r.start; n <= int(monitor.size()); ++n)
                lines.push_back("   Monitor:  " + monitor[size_t(n - 1)]);
            // Reported even when no line was returned, so the writer's record of the last line
            // stays at the end of the list.
            r.last = int(monitor.size());
            return lines;
        };
        // Break Log lines are numbered from zero, unlike the Monitor's. The last of two lines is
        // therefore number 1, and an empty log reports -1.
        windows[DebugController::Log].answer = [this](SnapshotRequest& r) {
            std::vector<std::string> lines;
            for (int n = r.start; n < int(log.size()); ++n) lines.push_back("   Log:  " + log[size_t(n)]);
            r.last = int(log.size()) - 1;
            return lines;
        };
    }

    // This is the real local time, so the text differs from run to run; comparisons go through
    // Masked to hide it.
    std::string Clock() override {
        const std::time_t now = std::time(nullptr);
        char b[16];
        std::strftime(b, sizeof b, "%H:%M:%S", std::localtime(&now));
        return b;
    }
    std::string MainFileBase() override { return "/p/blink"; }
    std::string StatusText() override { return "Ready MCU at 20.00 MHz"; }
    int32_t PC() override { return 0x12; }
    uint8_t W() override { return 0x3F; }
    int32_t LastPC() override { return 0x0E; }
    int Family() override { return 3; }
    bool FindCLine(int32_t address, int& file, int& line) override {
        file = 0;
        line = address == 0x12 ? 7 : 0;
        return address == 0x12;
    }
    std::string SourceLineText(int, int line) override { return line == 7 ? "   x = 1;" : "?"; }
    // The list is handed over and left empty in one step, so a second call returns nothing until a
    // test adds a message.
    std::vector<std::string> TakeErrors() override { return std::exchange(errors, {}); }
    std::string DebuggerName() override { return "TVK-USB"; }
    std::string Processor() override { return "PIC18F452"; }
    DebugWindowLogic* Window(int index) override { return &windows[index]; }
    // Messages for the user are collected here, so a test can tell a reported failure from one
    // written into the snapshot file.
    void Inform(const std::string& text) override { infos.push_back(text); }
};

// Only the named option checked.
SnapshotOptions Only(bool SnapshotOptions::*option) {
    SnapshotOptions o;
    // The boxes that are on by default are cleared first. The order matters: when the option asked
    // for is one of these three, the next line must turn it on again.
    o.status = o.watches = o.rompc = false;
    o.*option = true;
    return o;
}

// The file's text with every line checked to end in CR LF, read back with LF, the times masked.
std::string Masked(const std::string& file) {
    std::string text = readFile(file), out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The CR was copied to the output one step earlier, so at the LF it is taken off again. An
        // LF without a CR fails the test, but the text is still returned for comparison.
        if (text[i] == '\n') {
            EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "a line without CR in " << file;
            if (!out.empty() && out.back() == '\r') out.pop_back();
        }
        out += text[i];
    }
    return std::regex_replace(out, std::regex("\\b\\d\\d:\\d\\d:\\d\\d\\b"), "hh:mm:ss");
}

class SnapshotWriterTest : public ::testing::Test {
protected:
    TempFolder dir;
    FakeSource source;
    SnapshotDialogLogic dialog;

    // Replaces all the options but not the record of the last Monitor and Break Log lines, which
    // lies outside them, so calls in a row act as snapshots of one session. The name is read back
    // from the dialog because the writer may change it.
    std::string Write(const SnapshotOptions& options, int where = SnapshotOptions::OverwriteFile) {
        dialog.options = options;
        dialog.options.where = where;
        dialog.options.fileName = dir / "snap.txt";
        EXPECT_TRUE(WriteSnapshot(dialog, source));
        return Masked(dialog.options.fileName);
    }
};

TEST_F(SnapshotWriterTest, EachSectionMatchesItsGoldenFile) {
    const struct {
        const char* golden;
        bool SnapshotOptions::*option;
        // Left empty for sections that take no range or are tested with the default one.
        std::function<void(SnapshotOptions&)> ranges;
    } cases[] = {
        {"status", &SnapshotOptions::status, {}},
        {"watches", &SnapshotOptions::watches, {}},
        {"breaks", &SnapshotOptions::breaks, {}},
        // The end lies beyond the RAM top (0x28): the rows stop at the top.
        {"ram", &SnapshotOptions::ram,
         [](SnapshotOptions& o) {
             // Asks for 32 bytes; 25 exist, so the second row, at 0x20, ends after nine.
             o.ramstart = 0x10;
             o.ramend = 0x2F;
         }},
        {"eeprom", &SnapshotOptions::eeprom, {}},
        {"rompc", &SnapshotOptions::rompc, {}},
        {"rompcpm6", &SnapshotOptions::rompcpm6, {}},
        // A start above the end: the heading and the empty line only.
        {"romrange", &SnapshotOptions::romrange,
         [](SnapshotOptions& o) {
             o.romstart = 0x20;
             o.romend = 0x10;
         }},
        {"lastc", &SnapshotOptions::lastc, {}},
        {"nextc", &SnapshotOptions::nextc, {}},
        {"eval", &SnapshotOptions::eval, {}},
        {"monitorall", &SnapshotOptions::monitorall, {}},
        {"logall", &SnapshotOptions::logall, {}},
        {"errors", &SnapshotOptions::errors, {}},
        {"config", &SnapshotOptions::config, {}},
        {"perifs", &SnapshotOptions::perifs, {}},
        {"stack", &SnapshotOptions::stack, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        FakeSource fresh;
        // Writing the error section empties the source's list. Refilling it gives each case the
        // same start, whatever the cases before it took.
        source.errors = fresh.errors;
        SnapshotOptions o = Only(c.option);
        if (c.ranges) c.ranges(o);
        // The case name is also the file name, so a new section needs a row in the table and a
        // golden file of that name.
        EXPECT_EQ(Write(o), readFile(kGolden + c.golden + ".txt"));
    }
}

// A halted session whose RAM byte n holds n, for the RAM window's own logic.
class CountingTarget : public DebugTargetAccess {
public:
    int reads = 0;
    int State() override { return 3; }
    void SetState(int) override {}
    void ShowError(const std::string&) override {}
    // Marks each address asked for as valid, so the RAM top alone limits the rows.
    bool ValidRam(uint16_t, uint16_t count, uint8_t* flags, std::string&) override {
        std::fill(flags, flags + count, uint8_t(1));
        return true;
    }
    bool ReadRam(uint16_t start, uint16_t count, uint8_t* bytes, std::string&) override {
        ++reads;
        // The same rule as in FakeSource, the low byte of the address, which is why both can be
        // held against one golden file.
        for (uint16_t i = 0; i < count; ++i) bytes[i] = uint8_t(start + i);
        return true;
    }
    bool WriteRam(uint16_t, uint8_t, std::string&) override { return true; }
    bool ReadEeprom(uint16_t, uint16_t, uint8_t*, std::string&) override { return false; }
    bool WriteEeprom(uint16_t, uint8_t, std::string&) override { return false; }
    bool ReadStack(int16_t&, uint32_t*, std::string&) override { return false; }
    int EepromSize() override { return 0; }
    bool InterpretStack(uint8_t, const uint32_t*, std::string&, ZULWATCH_READ_RAM, void*) override { return false; }
    bool FunctionAddress(const std::string&, uint32_t&) override { return false; }
    bool FindLine(uint32_t, int&, int&, int&) override { return false; }
    void ShowSourcePosition(int, int, int) override {}
};

// The RAM window's logic answers the writer's request the way its window does: the same file as the
// fake's, the target read first and the rows cut at the RAM top.
TEST_F(SnapshotWriterTest, TheRamWindowsLogicWritesTheGoldenRamSection) {
    CountingTarget target;
    RamLogic ram(target);
    // Equal to FakeSource's ramTop; another value would cut the rows elsewhere and no longer fit
    // the shared golden file.
    ram.SetRamTop(0x28);
    ASSERT_TRUE(ram.SessionStarted());
    // From here the real logic answers in place of the fixed data. It is captured by reference, so
    // snapshots must be written while "ram" exists.
    source.windows[DebugController::Ram].answer = [&ram](SnapshotRequest& r) { return ram.SnapshotLines(r); };
    SnapshotOptions o = Only(&SnapshotOptions::ram);
    o.ramstart = 0x10;
    o.ramend = 0x2F;
    EXPECT_EQ(Write(o), readFile(kGolden + "ram.txt"));
    // The count began before the session was started, so one read in all means that starting it
    // did not read the RAM as well.
    EXPECT_EQ(target.reads, 1) << "the snapshot reads the target RAM first";
    // A start above the end: the heading and one empty line, as with the fake.
    o.ramstart = 0x20;
    o.ramend = 0x10;
    EXPECT_EQ(Write(o), "\n\n   Ram Data:\n\n");
}

TEST_F(SnapshotWriterTest, SectionsComeInTheirOrderAndAskTheWindowsForTheirRanges) {
    SnapshotOptions all;
    // Status, watches and the ROM line at the PC are on by default and need no entry. The "new
    // lines" options, the peripherals and the stack stay off.
    for (bool SnapshotOptions::*f :
         {&SnapshotOptions::breaks, &SnapshotOptions::ram, &SnapshotOptions::eeprom, &SnapshotOptions::rompcpm6,
          &SnapshotOptions::romrange, &SnapshotOptions::lastc, &SnapshotOptions::nextc, &SnapshotOptions::eval,
          &SnapshotOptions::monitorall, &SnapshotOptions::logall, &SnapshotOptions::errors, &SnapshotOptions::config})
        all.*f = true;
    all.romstart = 0x10;
    all.romend = 0x12;
    const std::string text = Write(all);
    const char* order[] = {"hh:mm:ss  /p/blink",       "   Watches:",      "   Breaks:",   "   Ram Data:",
                           "   Eeprom Data:",          "   Rom Data:\r",   "   Last => ",  "   Next => ",
                           "   Evaluate Expressions:", "   Monitor Data:", "   Log Data:", "   Errors:",
                           "   Configuration:"};
    size_t at = 0;
    for (const char* heading : order) {
        std::string h = heading;
        if (h.back() == '\r') h.pop_back();
        const size_t found = text.find(h, at);
        ASSERT_NE(found, std::string::npos) << heading << " missing or out of order";
        // The next search starts behind this heading, so one that comes too early in the file is
        // not found and the test fails.
        at = found + 1;
    }
    // Three ROM sections: PC only, PC +/- 6, the range.
    const auto& rom = source.windows[DebugController::Rom].requests;
    ASSERT_EQ(rom.size(), 3u);
    // The requests are kept in the order they were made. With the PC at 0x12 the first asks for
    // that address alone, the second for 0x12 - 6 = 0x0C to 0x12 + 6 = 0x18, and the third starts
    // at the option's 0x10.
    EXPECT_EQ(rom[0].start, 0x12);
    EXPECT_EQ(rom[0].end, 0x12);
    EXPECT_EQ(rom[1].start, 0x0C);
    EXPECT_EQ(rom[1].end, 0x18);
    EXPECT_EQ(rom[2].start, 0x10);
    EXPECT_EQ(rom[2].family, 3);
    EXPECT_EQ(rom[2].pc, 0x12);
    // The writer passes on the default end, 255, although this RAM stops at 0x28. Cutting the
    // range is the window's task.
    EXPECT_EQ(source.windows[DebugController::Ram].requests.at(0).end, 255);
}

TEST_F(SnapshotWriterTest, TheStatusAloneWritesAnEmptyLineAndTwoLines) {
    SnapshotOptions o = Only(&SnapshotOptions::status);
    // A snapshot opens with one empty line. The other sections put a further empty line before
    // their heading, which is why their expected texts begin with two line ends.
    EXPECT_EQ(Write(o), "\nhh:mm:ss  /p/blink   Ready MCU at 20.00 MHz\n   PC=0012,  W=3F\n");
}

TEST_F(SnapshotWriterTest, NewLinesOnlyWritesWhatCameSinceTheLastSnapshot) {
    dialog.SessionConnected();  // Monitor line 1 counts as written, no Break Log line yet
    SnapshotOptions o = Only(&SnapshotOptions::monitornew);
    o.lognew = true;
    EXPECT_EQ(Write(o), "\n\n   Monitor Data:\n   Monitor:  world\n   Monitor:  !\n\n"
                        "\n   Log Data:\n   Log:  PC=0012 x=1\n   Log:  PC=0012 x=2\n\n");
    EXPECT_EQ(dialog.lastMonitorLine, 3);
    EXPECT_EQ(dialog.lastLogLine, 1);
    // Nothing new: only the headings and their empty lines.
    EXPECT_EQ(Write(o), "\n\n   Monitor Data:\n\n\n   Log Data:\n\n");
    source.monitor.push_back("more");
    EXPECT_EQ(Write(o), "\n\n   Monitor Data:\n   Monitor:  more\n\n\n   Log Data:\n\n");
}

TEST_F(SnapshotWriterTest, ErrorMessagesEmptyTheSessionsErrorList) {
    SnapshotOptions o = Only(&SnapshotOptions::errors);
    // This first snapshot takes the message out of the source, so the next one can hold nothing
    // but what is added after it.
    EXPECT_NE(Write(o).find("Error log: hh:mm:ss  No answer"), std::string::npos);
    source.errors.push_back("10:00:02  Newer");
    const std::string second = Write(o);
    EXPECT_EQ(second.find("No answer"), std::string::npos);
    EXPECT_NE(second.find("Error log: hh:mm:ss  Newer"), std::string::npos);
    // Both messages were handed over by now; the heading and its empty lines are still written.
    EXPECT_EQ(Write(o), "\n\n   Errors:\n\n");
}

TEST_F(SnapshotWriterTest, RamFromAStartAboveTheEndWritesTheHeadingAndOneEmptyLine) {
    SnapshotOptions o = Only(&SnapshotOptions::ram);
    o.ramstart = 0x30;
    o.ramend = 0x20;
    // The last empty line is the window's answer for zero bytes, a single empty string. The EEPROM
    // section without any EEPROM lacks it, because its window answers with no lines.
    EXPECT_EQ(Write(o), "\n\n   Ram Data:\n\n");
}

TEST_F(SnapshotWriterTest, APartWithoutDataEepromWritesTheHeadingOnly) {
    source.eepromSize = 0;
    EXPECT_EQ(Write(Only(&SnapshotOptions::eeprom)), "\n\n   Eeprom Data:\n");
}

TEST_F(SnapshotWriterTest, RomAroundAPcBelowSixStartsAtAddressZero) {
    // 2 - 6 would be -4, so the start is held at 0. The end is not shifted to make up for it and
    // stays 2 + 6 = 8.
    struct LowPc : FakeSource {
        int32_t PC() override { return 2; }
    } low;
    dialog.options = Only(&SnapshotOptions::rompcpm6);
    dialog.options.fileName = dir / "low.txt";
    ASSERT_TRUE(WriteSnapshot(dialog, low));
    EXPECT_EQ(low.windows[DebugController::Rom].requests.at(0).start, 0);
    EXPECT_EQ(low.windows[DebugController::Rom].requests.at(0).end, 8);
}

TEST_F(SnapshotWriterTest, WhereTheSnapshotGoes) {
    SnapshotOptions o = Only(&SnapshotOptions::config);
    const std::string one = "\n\n   Configuration:\n   Debugger: TVK-USB    PIC18F452\n\n";
    // Append to a missing file creates it; a second snapshot goes after the first.
    EXPECT_EQ(Write(o, SnapshotOptions::AppendToFile), one);
    EXPECT_EQ(Write(o, SnapshotOptions::AppendToFile), one + one);
    // Overwrite starts again.
    EXPECT_EQ(Write(o, SnapshotOptions::OverwriteFile), one);
}

TEST_F(SnapshotWriterTest, UniqueFileTakesTheNextFreeNameAndKeepsItInTheEdit) {
    // The two files hold different short texts, so the checks below would show if either had been
    // overwritten or appended to.
    dir.writeFile("debuglog.txt", "0");
    dir.writeFile("debuglog1.txt", "1");
    dialog.options = Only(&SnapshotOptions::config);
    dialog.options.where = SnapshotOptions::UniqueFile;
    dialog.options.fileName = dir / "debuglog.txt";
    ASSERT_TRUE(WriteSnapshot(dialog, source));
    // The search goes from debuglog to debuglog1 to debuglog2, the first that is free. The name
    // found is stored in the options.
    EXPECT_EQ(dialog.options.fileName, dir / "debuglog2.txt");
    EXPECT_NE(readFile(dir / "debuglog2.txt").find("Configuration:"), std::string::npos);
    EXPECT_EQ(readFile(dir / "debuglog.txt"), "0");
    EXPECT_EQ(readFile(dir / "debuglog1.txt"), "1");
    ASSERT_TRUE(WriteSnapshot(dialog, source));
    // The second search starts from the stored debuglog2, which now exists, and ends at debuglog3.
    EXPECT_EQ(dialog.options.fileName, dir / "debuglog3.txt");
}

TEST_F(SnapshotWriterTest, PrinterPrintsTheComposedFileBeforeDeletingItAndOnlyForThePrinter) {
    // Puts the working folder back when the test ends, also when an ASSERT leaves it early. This
    // happens before the fixture's temporary folder is destroyed.
    struct Cwd {
        std::string old = std::filesystem::current_path().string();
        ~Cwd() { std::filesystem::current_path(old); }
    } cwd;
    // The names in this test are relative, so the snapshot files land in the temporary folder.
    std::filesystem::current_path(dir.path());
    // What the print seam saw: the file it was given and that file's text at that moment.
    std::vector<std::string> printed, texts;
    const SnapshotPrinter print = [&](const std::string& file, std::string&) {
        printed.push_back(file);
        // The text has to be read during the call, since the writer deletes the file once printing
        // is over.
        texts.push_back(fileExists(file) ? Masked(file) : std::string("(no file)"));
        return true;
    };
    const std::string config = "\n\n   Configuration:\n   Debugger: TVK-USB    PIC18F452\n\n";
    const struct {
        int where;
        size_t prints;
    } cases[] = {{SnapshotOptions::Printer, 1},
                 {SnapshotOptions::AppendToFile, 0},
                 {SnapshotOptions::UniqueFile, 0},
                 {SnapshotOptions::OverwriteFile, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        printed.clear();
        texts.clear();
        dialog.options = Only(&SnapshotOptions::config);
        dialog.options.where = c.where;
        dialog.options.fileName = "debuglog.txt";
        ASSERT_TRUE(WriteSnapshot(dialog, source, print));
        ASSERT_EQ(printed.size(), c.prints);
        if (c.where == SnapshotOptions::Printer) {
            // For the printer the writer puts its own fixed name in place of the one in the
            // options.
            EXPECT_EQ(dialog.options.fileName, "qev-debug-snapshot.txt");
            EXPECT_EQ(printed[0], "qev-debug-snapshot.txt");
            EXPECT_EQ(texts[0], config);  // the whole snapshot, closed, when it is printed
            EXPECT_FALSE(fileExists(dir / "qev-debug-snapshot.txt"));
        } else {
            // The name is taken from the options because "Unique file" changes it: the append case
            // before it has created debuglog.txt, so this case writes debuglog1.txt.
            EXPECT_TRUE(fileExists(dir / dialog.options.fileName));
        }
    }
    EXPECT_TRUE(source.infos.empty());
}

TEST_F(SnapshotWriterTest, APrintThatFailsIsReportedAndTheFileStillDeleted) {
    struct Cwd {
        std::string old = std::filesystem::current_path().string();
        ~Cwd() { std::filesystem::current_path(old); }
    } cwd;
    std::filesystem::current_path(dir.path());
    dialog.options = Only(&SnapshotOptions::config);
    dialog.options.where = SnapshotOptions::Printer;
    // The printer returns false and gives its reason in the second argument; the writer puts its
    // own sentence in front of that reason.
    EXPECT_FALSE(WriteSnapshot(dialog, source, [](const std::string&, std::string& error) {
        error = "The printer is out of paper.";
        return false;
    }));
    ASSERT_EQ(source.infos.size(), 1u);
    EXPECT_EQ(source.infos[0], "Error while doing the snapshot. The printer is out of paper.");
    EXPECT_FALSE(fileExists(dir / "qev-debug-snapshot.txt"));
    // Without a way to print, the snapshot is not lost in silence either.
    EXPECT_FALSE(WriteSnapshot(dialog, source));
    ASSERT_EQ(source.infos.size(), 2u);
    EXPECT_EQ(source.infos[1], "Error while doing the snapshot. No printer is available.");
    EXPECT_FALSE(fileExists(dir / "qev-debug-snapshot.txt"));
}

TEST_F(SnapshotWriterTest, AFileThatCannotBeOpenedIsReportedAndNothingIsWritten) {
    // Opening a file for writing does not create missing folders, so this fails before any section
    // is written.
    dialog.options.fileName = dir / "missing-folder/snap.txt";
    dialog.options.where = SnapshotOptions::OverwriteFile;
    EXPECT_FALSE(WriteSnapshot(dialog, source));
    ASSERT_EQ(source.infos.size(), 1u);
    // Just the start of the message is compared, as the rest may differ from one system to
    // another.
    EXPECT_EQ(source.infos[0].rfind("Error while doing the snapshot. ", 0), 0u) << source.infos[0];
    EXPECT_FALSE(fileExists(dialog.options.fileName));
}

}  // namespace

TEST(SnapshotFailure, TheErrorLineEndsTheFile) {
    TempFolder dir;
    FakeSource source;
    // Fails in the middle: the file is open and the watches are already in it when the exception
    // comes.
    source.windows[DebugController::Breaks].answer = [](SnapshotRequest&) -> std::vector<std::string> {
        throw std::runtime_error("no breakpoint list");
    };
    SnapshotDialogLogic dialog;
    dialog.options = Only(&SnapshotOptions::watches);
    // The configuration section would come after the breaks. It is missing from the expected text,
    // which shows that writing stops at the error.
    dialog.options.breaks = dialog.options.config = true;
    dialog.options.fileName = dir / "snap.txt";
    EXPECT_FALSE(WriteSnapshot(dialog, source));
    // Once the file is open, the error goes into the file and not to the user as a message, unlike
    // a file that cannot be opened.
    EXPECT_TRUE(source.infos.empty());
    EXPECT_EQ(Masked(dialog.options.fileName), "\n\n   Watches:\n      x  =>  1\n      y  =>  0x20\n\n\n   Breaks:\n"
                                               "**** ERROR while doing the snapshot: no breakpoint list\n");
}

TEST(SnapshotUniqueName, FollowsTheDigitRules) {
    // A last digit below 9 goes up by one. Nines at the end stay, and the digit before them goes
    // up: 19 becomes 29. With no digit before them a 1 is put in: 99 becomes 199. In these cases
    // an ending counts as an extension when three letters follow the dot, so "x.c" grows at its
    // very end.
    const struct {
        const char* name;
        const char* next;
    } cases[] = {
        {"debuglog.txt", "debuglog1.txt"},
        {"debuglog1.txt", "debuglog2.txt"},
        {"debuglog8.txt", "debuglog9.txt"},
        {"debuglog9.txt", "debuglog19.txt"},
        {"debuglog19.txt", "debuglog29.txt"},
        {"log99.txt", "log199.txt"},
        {"9.txt", "19.txt"},
        {".txt", "1.txt"},
        {"snap", "snap1"},
        {"snap7", "snap8"},
        {"x.c", "x.c1"},
        {"notes.text", "notes.text1"},
        {"dir/run9.log", "dir/run19.log"},
    };
    for (const auto& c : cases) EXPECT_EQ(NextUniqueName(c.name), c.next) << c.name;
    // The sequence a user sees from the dialog's default name.
    std::string name = "debuglog.txt";
    // Nine steps lead from no digit to 9. The tenth gives 19, so this is not counting: 10 to 18
    // are skipped.
    for (int i = 1; i <= 9; ++i) name = NextUniqueName(name);
    EXPECT_EQ(name, "debuglog9.txt");
    EXPECT_EQ(NextUniqueName(name), "debuglog19.txt");
}

TEST(SnapshotByteRows, SixteenToARowAndTheLastRowEnded) {
    std::vector<uint8_t> b(17, 0xAB);
    const auto rows = SnapshotByteRows("   RAM  ", 3, 0x0F0, b);
    // Seventeen bytes make a row of sixteen and a row of one, whose address is 0x0F0 + 16 = 0x100.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].substr(0, 13), "   RAM  0F0: ");
    EXPECT_EQ(rows[1], "   RAM  100: AB ");
    // A full last row is followed by an empty string, while a short one is not. No bytes at all
    // give the empty string alone.
    EXPECT_EQ(SnapshotByteRows("x", 2, 0, std::vector<uint8_t>(16, 1)).back(), "");
    EXPECT_EQ(SnapshotByteRows("x", 2, 0, {}), std::vector<std::string>{""});
}

TEST(SnapshotNumberedLines, MonitorFromOneAndBreakLogFromZero) {
    const std::vector<std::string> lines{"a", "b", "c"};
    SnapshotRequest r;
    r.start = 1;
    // The third argument is the number of the first line, so the element taken first is start
    // minus that number. The last number is that number plus the size minus one: 1 + 3 - 1 = 3
    // here, 0 + 3 - 1 = 2 for the log.
    EXPECT_EQ(SnapshotNumberedLines("M ", lines, 1, r), (std::vector<std::string>{"M a", "M b", "M c"}));
    EXPECT_EQ(r.last, 3);
    r.start = 3;
    EXPECT_EQ(SnapshotNumberedLines("M ", lines, 1, r), std::vector<std::string>{"M c"});
    r.start = 4;
    EXPECT_TRUE(SnapshotNumberedLines("M ", lines, 1, r).empty());
    // A start behind the end returns nothing but still reports 3, so the next request begins at
    // the right place.
    EXPECT_EQ(r.last, 3);
    r.start = 0;  // "Log - All"
    EXPECT_EQ(SnapshotNumberedLines("L ", lines, 0, r), (std::vector<std::string>{"L a", "L b", "L c"}));
    EXPECT_EQ(r.last, 2);
    r.start = 0;  // an empty Break Log: nothing, and -1 as the last line written
    EXPECT_TRUE(SnapshotNumberedLines("L ", {}, 0, r).empty());
    EXPECT_EQ(r.last, -1);
}

TEST(SnapshotProfile, RoundTripAndTheDefaultsOfAnOldProfile) {
    TempFolder dir;
    SnapshotOptions o;
    o.where = SnapshotOptions::UniqueFile;
    o.fileName = "trace.txt";
    // Boxes are changed in both directions from their defaults, so a load that left the new object
    // as it was would not pass.
    o.breaks = o.lastc = o.whenstep = o.monitornew = true;
    o.status = o.watches = o.rompc = false;
    o.romstart = 0x100;
    o.romend = 0x1FF;
    o.ramstart = 0x20;
    o.ramend = 0x7F;
    ASSERT_TRUE(o.SaveSnapshotProfile(dir / "a.sna"));
    const std::string text = readFile(dir / "a.sna");
    EXPECT_NE(text.find("[snapshot]"), std::string::npos);
    for (const char* key :
         {"status",   "watches", "breaks",     "ram",        "eeprom", "rompc",    "rompcpm6", "romrange", "perifs",
          "stack",    "eval",    "monitorall", "monitornew", "logall", "lognew",   "errors",   "config",   "whenbreak",
          "whenstep", "lastc",   "nextc",      "romstart",   "romend", "ramstart", "ramend",   "where",    "filename"})
        EXPECT_NE(text.find(std::string("\n") + key + "="), std::string::npos) << key;
    SnapshotOptions back;
    ASSERT_TRUE(back.LoadSnapshotProfile(dir / "a.sna"));
    EXPECT_EQ(back.where, SnapshotOptions::UniqueFile);
    EXPECT_EQ(back.fileName, "trace.txt");
    EXPECT_TRUE(back.breaks && back.lastc && back.whenstep && back.monitornew);
    EXPECT_FALSE(back.status || back.watches || back.rompc);
    EXPECT_EQ(back.romstart, 0x100);
    EXPECT_EQ(back.romend, 0x1FF);
    EXPECT_EQ(back.ramstart, 0x20);
    EXPECT_EQ(back.ramend, 0x7F);

    // A profile without the range ends and the check boxes: 8191 and 255, every box unchecked.
    IniFile old;
    // Numbers in a profile are decimal: 16 is read as 16, and the default end 8191 is the 1FFF
    // shown in the dialog.
    old.parse("[snapshot]\nromstart=16\nwhere=3\n");
    SnapshotOptions fromOld;
    fromOld.LoadSnapshotProfile(old);
    EXPECT_EQ(fromOld.romstart, 16);
    EXPECT_EQ(fromOld.romend, 8191);
    EXPECT_EQ(fromOld.ramend, 255);
    EXPECT_EQ(fromOld.where, SnapshotOptions::OverwriteFile);
    EXPECT_EQ(fromOld.fileName, "debuglog.txt");
    // These boxes are on in a new object, so loading must set missing ones to off and not leave
    // them as they were.
    EXPECT_FALSE(fromOld.status || fromOld.watches || fromOld.rompc);
}

TEST(SnapshotProfile, ADebugProfileKeepsTheWindowsSectionsBesideTheSnapshotOptions) {
    TempFolder dir;
    // Saving has to keep the sections already in the file and add its own; writing the file anew
    // would lose the watch count read back below.
    const std::string file = dir.writeFile("bench.dbg", "[Watches]\nCount=1\n");
    SnapshotOptions o;
    o.eval = true;
    ASSERT_TRUE(o.SaveSnapshotProfile(file));
    IniFile ini(file);
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readInteger("Watches", "Count", 0), 1);
    SnapshotOptions back;
    ASSERT_TRUE(back.LoadSnapshotProfile(file));
    EXPECT_TRUE(back.eval);
}

TEST(SnapshotProfile, TheProfilesFolderListsItsSnaFiles) {
    TempFolder dir;
    dir.writeFile("b.sna", "");
    dir.writeFile("a.SNA", "");
    dir.writeFile("c.dbg", "");
    dir.makeFolder("d.sna");
    // The ending is compared without regard to case and dropped, and the names come sorted though
    // b was written first. The .dbg file and the folder d.sna are left out.
    EXPECT_EQ(ListSnapshotProfiles(dir.path()), (std::vector<std::string>{"a", "b"}));
    // A folder that does not exist gives an empty list and no exception.
    EXPECT_TRUE(ListSnapshotProfiles(dir / "none").empty());
}

TEST(SnapshotDialog, WhatTheControlsShow) {
    SnapshotDialogLogic d;
    EXPECT_EQ(d.options.where, SnapshotOptions::AppendToFile);
    EXPECT_EQ(d.options.fileName, "debuglog.txt");
    EXPECT_TRUE(d.options.status && d.options.watches && d.options.rompc);
    EXPECT_TRUE(d.FileControlsVisible());
    d.options.where = SnapshotOptions::Printer;
    EXPECT_FALSE(d.FileControlsVisible());
    EXPECT_FALSE(d.LastCEnabled());
    d.options.whenstep = true;
    // Depends on "whenstep" alone here: the printer is still chosen as the target.
    EXPECT_TRUE(d.LastCEnabled());
    EXPECT_EQ(d.lastMonitorLine, -1);
    d.SessionConnected();
    EXPECT_EQ(d.lastMonitorLine, 1);
    EXPECT_EQ(d.lastLogLine, -1);
}

TEST(SnapshotComment, AppendedAfterAnEmptyLineWithFiveBlanks) {
    TempFolder dir;
    const std::string file = dir.writeFile("debuglog.txt", "before\r\n");
    std::string error;
    ASSERT_TRUE(AppendSnapshotComment(file, {"first", "", "third"}, error)) << error;
    // The empty line of the comment gets its five blanks too, so the comment keeps its three
    // lines.
    EXPECT_EQ(readFile(file), "before\r\n\r\nComments:\r\n     first\r\n     \r\n     third\r\n");
    // The missing folder makes the call return false and put a reason in "error".
    EXPECT_FALSE(AppendSnapshotComment(dir / "no/such/folder.txt", {"x"}, error));
    EXPECT_FALSE(error.empty());
}
