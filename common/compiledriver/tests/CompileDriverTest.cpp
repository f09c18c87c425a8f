#include "CompileDriver.h"
#include "IniFile.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <sstream>

using namespace zul;
using zul::testing::fileExists;
using zul::testing::readFile;
using zul::testing::TempFolder;

namespace {

// Remembers every message instead of showing it.
class RecordingPresenter : public MessagePresenter {
public:
    // Answers at once, so a message from the driver cannot block a test. Only the text is kept, in
    // the order shown, which lets tests count the boxes as well as read them.
    MessageAnswer show(const std::string& text, const std::string&, MessageKind kind, ButtonSet) override {
        messages.push_back(text);
        return MessageAnswer::Ok;
    }
    std::optional<std::string> askText(const std::string&, const std::string&) override { return std::nullopt; }
    std::vector<std::string> messages;
};

// Remembers every activity line and the hold decision.
class RecordingView : public CompileStatusObserver {
public:
    void rowChanged(const CompileStatusState& state, StatusRow row) override {
        // The state is the live model, so the text is copied at the moment of the change. Changes
        // of other rows are dropped, and the list is the history of the activity row alone.
        if (row == StatusRow::Line3) activity.push_back(state.line3);
    }
    void finished(const CompileStatusState&, const HoldDecision& decision) override { hold = decision; }
    std::vector<std::string> activity;
    std::optional<HoldDecision> hold;
};

// An install tree with the fake library as dll/qoi.so and dll/qoe.so, and a source in src/.
class CompileDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree.makeFolder("dll");
        installFake(ZUL_FAKE_COMPILER, "qoi.so");
        // A second copy rather than a link: the loader recognises one file under two names as the
        // same library, and the switch from QOI to QOE could then not be observed.
        installFake(ZUL_FAKE_COMPILER, "qoe.so");
        source = tree.writeFile("src/blink.c", "#device PIC18F452\nvoid main() {}\n");
        driver.status().addObserver(&view);
        driver.setStdErrWriter([this](const std::string& line) { stderrLines.push_back(line); });
    }
    void installFake(const char* from, const std::string& name) {
        // copy_file throws when the target exists unless it may overwrite, and SetUp has already
        // taken the names qoi.so and qoe.so.
        std::filesystem::copy_file(from, tree / ("dll/" + name), std::filesystem::copy_options::overwrite_existing);
    }
    // The library reads this file inside COMPILE, so the script has to be written before
    // compileFile and stays in force for later compiles of the same test.
    void script(const std::string& text) { tree.writeFile("src/fake.ini", text); }

    // The arguments the fake library received, by number.
    std::map<int, std::string> receivedArguments() {
        std::map<int, std::string> args;
        std::istringstream in(readFile(tree / "src/fake-args.txt"));
        std::string line;
        while (std::getline(in, line)) {
            // Splits at the first equals sign only, so "5=DEBUG=1" gives number 5 and the value
            // "DEBUG=1". One line per argument holds because the library writes line feeds inside
            // a value as \n.
            auto eq = line.find('=');
            args[std::stoi(line.substr(0, eq))] = line.substr(eq + 1);
        }
        return args;
    }

    // A request that compiles cleanly; tests change just the fields they are about. The name is
    // upper case while the file is qoi.so, so each use also goes through the lower-casing of the
    // library name.
    CompileRequest request() {
        CompileRequest r;
        r.compilerName = "QOI";
        r.basePath = tree / "src/blink";
        r.extension = "c";
        r.compilerDir = tree.path();
        r.outputExtension = "hex";
        r.listingExtension = "lst";
        r.errorFormat = 1;
        r.optimization = 9;
        return r;
    }

    TempFolder tree;
    std::string source;
    RecordingPresenter presenter;
    RecordingView view;
    std::vector<std::string> stderrLines;
    // Has to stay below tree and presenter, since its initializer uses both and members are built
    // in declaration order. In the reverse order of destruction it also goes before the view it
    // was given.
    CompileDriver driver{tree / "dll/", presenter};
};

bool isLoaded(const std::string& path) {
    // RTLD_NOLOAD yields a handle only if the library is already in the process. Such a handle
    // still adds a reference, so without the dlclose the library would outlive the driver's own
    // unload and later checks would find it loaded.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

}  // namespace

// clang-format off
TEST_F(CompileDriverTest, PassesTheTwentyOneArgumentsInOrder) {
    // The six numeric settings below all differ, and so do the texts, so two arguments passed in
    // each other's place change the outcome.
    CompileRequest r = request();
    r.includeList = "/inc/a;/inc/b";
    r.defines = "DEBUG=1\tNAME=\"x\"\t";
    r.debugKind = 4;
    r.hexKind = 1;
    r.listingFormat = 3;
    r.errorFormat = 0xC000;
    r.optimization = 11;
    r.optionFlags = 0x0053;
    r.outputExtension = "HX";
    r.listingExtension = "SYM";
    ASSERT_TRUE(driver.compileFile(r).succeeded());

    // Numbers come back in decimal: 0xC000 is 49152 and 0x0053 is 83. The doubled backslashes in 5
    // stand for the library's two-character spelling of a tab. Arguments 14 and 15 record only
    // that a buffer was passed, and 16 to 19 and 21 are the values on entry, before the library
    // overwrites them; 18 carries the protocol word in and the last column out.
    const std::map<int, std::string> expected = {
        {1, source}, {2, tree.path()}, {3, "/inc/a;/inc/b"}, {4, ""}, {5, "DEBUG=1\\tNAME=\"x\"\\t"},
        {6, "4"}, {7, "1"}, {8, "3"}, {9, "49152"}, {10, "11"}, {11, "83"}, {12, "HX"}, {13, "SYM"},
        {14, "buffer"}, {15, "buffer"}, {16, "0"}, {17, "0"}, {18, "8515"},  // protocol word 0x2143
        {19, "0"}, {20, "callback"}, {21, "0"},
    };
    EXPECT_EQ(receivedArguments(), expected);
}
// clang-format on

TEST_F(CompileDriverTest, ExtensionWithOrWithoutItsDotGivesTheSameSourcePath) {
    // Both spellings must end in src/blink.c, with neither a missing nor a doubled dot, in the
    // result as well as in what the library received.
    for (const char* extension : {"c", ".c"}) {
        CompileRequest r = request();
        r.extension = extension;
        EXPECT_EQ(driver.compileFile(r).sourcePath, source) << extension;
        EXPECT_EQ(receivedArguments()[1], source) << extension;
    }
}

// There is no script here, so the library sends its built-in report sequence and default results;
// each expected row can be traced to one of those reports.
TEST_F(CompileDriverTest, CleanCompileShowsProgressAndTheOutputFiles) {
    CompileResult result = driver.compileFile(request());
    ASSERT_TRUE(result.succeeded());
    // Success is not zero: 147 is the status the library returns when the script names none, and
    // the compile counts as clean with it.
    EXPECT_EQ(result.status, 147);
    EXPECT_EQ(result.deviceId, 0x452);
    EXPECT_EQ(result.firstErrorFile, "");
    EXPECT_EQ(result.firstErrorText, "No errors.");

    const auto& s = driver.status().state();
    EXPECT_EQ(s.caption, "ZUL QOI C Compiler, Version FAKE-1.0");
    EXPECT_EQ(s.line1, "Project:  " + source);
    // The text of the code 20 report, which first replaced the running line count and then
    // survived the end of the compile. Without such a report the row would read "Compilation
    // complete.".
    EXPECT_EQ(s.line2, "Files: 1,  Statements: 3,  Time: 1 Sec,  Lines: 12");
    EXPECT_EQ(s.line7, "0 Errors,  0 Warnings,  Time: 1 Seconds");
    // ERR is there from the start; the reports 80, 90 and 96 then add the output extension in
    // upper case, SYM and PJT. The listing extension is absent because no report 93 was sent.
    EXPECT_EQ(s.line3, "Output files: ERR  HEX  SYM  PJT");
    EXPECT_EQ(s.lineCount, 126);  // two reports of 213, each adding 63
    EXPECT_EQ(s.romPercent, 5);
    EXPECT_EQ(s.ramPercent, 3);
    EXPECT_TRUE(s.barsShown);
    EXPECT_FALSE(s.errorPanelShown);
    EXPECT_FALSE(s.animationShown);

    // Fourteen entries from fifteen reports: the two line-count reports do not touch this row, and
    // the end of the compile adds the output-file list. Leading blanks are kept because these
    // reports have a non-zero show value.
    const std::vector<std::string> activity = {
        "Compiling: blink.c",
        "in " + tree / "src/",
        "  ",
        "Compiling:  blink.c",
        "     Linking",
        "     Writing " + tree / "src/blink.hex",
        "     Writing " + tree / "src/blink.SYM",
        "     Writing " + tree / "src/blink.PJT",
        "Memory usage:",
        "          ROM=5%",
        "      RAM=3% - 4%",
        "Files: 1,  Statements: 3,  Time: 1 Sec,  Lines: 12",
        "0 Errors,  0 Warnings,  Time: 1 Seconds",
        "Output files: ERR  HEX  SYM  PJT",
    };
    EXPECT_EQ(view.activity, activity);
}

// The returned error text ends in "   x", which the line in the error file lacks, so the checks
// below tell the library's out-argument from the file. The blanks inside the text must survive
// unchanged.
TEST_F(CompileDriverTest, ReportsTheFirstError) {
    script("[result]\nerrorText=Undefined identifier   x\nerrorFile=" + source +
           "\nline=5\ncolumn=3\nlastColumn=7\nstatus=12\nerrorLines=*** Error 12 \"blink.c\" Line 5(3,7): "
           "Undefined identifier|1 Errors, 0 Warnings.\n");
    CompileRequest r = request();
    r.holdFlags = 0x0040;
    CompileResult result = driver.compileFile(r);
    EXPECT_EQ(result.outcome, CompileOutcome::SourceErrors);
    EXPECT_EQ(result.firstErrorText, "Undefined identifier   x");
    EXPECT_EQ(result.firstErrorFile, source);
    EXPECT_EQ(result.line, 5);
    EXPECT_EQ(result.column, 3);
    EXPECT_EQ(result.lastColumn, 7);
    EXPECT_EQ(result.status, 12);
    EXPECT_TRUE(result.hold.untilDismissed);

    const auto& s = driver.status().state();
    EXPECT_TRUE(s.errorPanelShown);
    EXPECT_TRUE(s.line7Shown);
    // The built-in reports had switched the bars on with code 102; ending with an error hides them
    // again in favour of the error panel.
    EXPECT_FALSE(s.barsShown);
    EXPECT_EQ(s.error1, source + ",  Line 5");
    EXPECT_EQ(s.error2, "Undefined identifier   x");
    EXPECT_TRUE(stderrLines.empty());  // the error file is copied only with option bit 0x80
}

TEST_F(CompileDriverTest, AnErrorStatusWithoutAnErrorFileNameIsStillAnError) {
    script("[result]\nerrorText=This linker function is not available in this compiler version\nstatus=122\n");
    CompileResult result = driver.compileFile(request());
    EXPECT_EQ(result.outcome, CompileOutcome::SourceErrors);
    EXPECT_EQ(result.firstErrorFile, "???");
    EXPECT_TRUE(driver.status().state().errorPanelShown);
}

// The library turns each bar in errorLines into a line break, so the error file has three lines,
// and the writer gets them one by one without their line ends. A warning leaves the status at 147,
// so the compile still succeeds.
TEST_F(CompileDriverTest, CopiesTheErrorFileToStandardErrorWithOptionBit80) {
    script("[result]\nerrorLines=>>> Warning 203 \"blink.c\" Line 2(1,5): Condition always TRUE|"
           "No Errors|0 Errors, 1 Warnings.\n");
    CompileRequest r = request();
    r.optionFlags = 0x80;
    ASSERT_TRUE(driver.compileFile(r).succeeded());
    EXPECT_EQ(stderrLines, (std::vector<std::string>{">>> Warning 203 \"blink.c\" Line 2(1,5): Condition always TRUE",
                                                     "No Errors", "0 Errors, 1 Warnings."}));
    EXPECT_EQ(receivedArguments()[11], "128");  // the bit reaches the library as well
}

TEST_F(CompileDriverTest, AMissingLibraryFailsWithoutCallingAnything) {
    std::filesystem::remove(tree / "dll/qoi.so");
    CompileResult result = driver.compileFile(request());
    EXPECT_EQ(result.outcome, CompileOutcome::LibraryMissing);
    EXPECT_FALSE(result.succeeded());
    EXPECT_NE(result.firstErrorFile, "");
    // Only the beginning is compared, because the rest is the loader's own reason and differs
    // between systems.
    EXPECT_EQ(result.firstErrorText.rfind("Can not open " + tree / "dll/qoi.so", 0), 0u);
    ASSERT_EQ(presenter.messages.size(), 1u);  // shown once
    EXPECT_EQ(presenter.messages[0].rfind("Can not open " + tree / "dll/qoi.so", 0), 0u);
    EXPECT_FALSE(fileExists(tree / "src/fake-args.txt"));
    EXPECT_EQ(driver.status().state().caption, "ZUL QOI C Compiler, Version DLL Error");
    EXPECT_TRUE(driver.status().state().errorPanelShown);
    // Asking for the version tries the load again and fails again, which brings the second
    // message.
    EXPECT_EQ(driver.getCompilerDllVersion("QOI"), "DLL Error");
    ASSERT_EQ(presenter.messages.size(), 2u);
    EXPECT_EQ(driver.getCompilerDllVersion("QOI", false), "DLL Error");  // asked quietly: no third box
    EXPECT_EQ(presenter.messages.size(), 2u);

    // Nothing stays loaded: once the library is there, the same name loads it.
    installFake(ZUL_FAKE_COMPILER, "qoi.so");
    // Works only because a failed load keeps no handle and no name; a remembered QOI would be
    // taken for loaded and the file never opened.
    EXPECT_TRUE(driver.compileFile(request()).succeeded());
}

// Loading this library succeeds, but its COMPILE pointer is null, so the driver must stop before
// the call. The version can still be read, since each entry is bound independently of the others.
TEST_F(CompileDriverTest, ALibraryWithoutCompileEntryIsRefused) {
    installFake(ZUL_FAKE_COMPILER_NOCOMPILE, "qoa.so");
    CompileRequest r = request();
    r.compilerName = "QOA";
    CompileResult result = driver.compileFile(r);
    EXPECT_EQ(result.outcome, CompileOutcome::EntryMissing);
    EXPECT_FALSE(fileExists(tree / "src/fake-args.txt"));
    EXPECT_EQ(driver.getCompilerDllVersion("QOA"), "BROKEN-1.0");
    ASSERT_FALSE(presenter.messages.empty());
    EXPECT_NE(presenter.messages[0].find("has no COMPILE entry"), std::string::npos);
}

TEST_F(CompileDriverTest, AStaleErrorFileNeverPassesForANewOne) {
    tree.writeFile("src/blink.err", "No Errors\n");
    // The library will write nothing, so the "No Errors" file above could only be an old one. The
    // driver has to delete it before the call and then report the absence instead of reading a
    // result.
    script("[result]\nwriteErrorFile=0\n");
    CompileResult result = driver.compileFile(request());
    EXPECT_EQ(result.outcome, CompileOutcome::ErrorFileProblem);
    EXPECT_FALSE(fileExists(tree / "src/blink.err"));
    EXPECT_EQ(result.failureText, "The compiler wrote no error file " + tree / "src/blink.err");

    // An old error file that cannot be removed stops the compile before the library runs.
    tree.writeFile("src/blink.err/keep", "");
    // The first compile did run the library and left this file, which would spoil the last check.
    // blink.err is now a folder with something in it, so a plain delete of it fails.
    std::filesystem::remove(tree / "src/fake-args.txt");
    result = driver.compileFile(request());
    EXPECT_EQ(result.outcome, CompileOutcome::ErrorFileProblem);
    EXPECT_EQ(result.failureText, "Can not delete the old error file " + tree / "src/blink.err");
    EXPECT_FALSE(fileExists(tree / "src/fake-args.txt"));
}

TEST_F(CompileDriverTest, OverlongTextsAreRefusedNotCut) {
    struct Case {
        const char* what;
        // A pointer to member lets one loop fill a different field per row; in fits.*c.field the
        // part c.field is taken first.
        std::string CompileRequest::*field;
        size_t limit;
    };
    const Case cases[] = {
        {"include path", &CompileRequest::includeList, 255},
        {"defines", &CompileRequest::defines, 1023},
        {"output extension", &CompileRequest::outputExtension, 255},
        {"listing extension", &CompileRequest::listingExtension, 255},
    };
    // Tests both sides of each limit: 255 characters must compile and 256 must be refused, for the
    // defines 1023 and 1024. The accepted compile leaves fake-args.txt behind, hence the removal
    // before the refused one.
    for (const auto& c : cases) {
        CompileRequest fits = request();
        fits.*c.field = std::string(c.limit, 'x');
        EXPECT_TRUE(driver.compileFile(fits).succeeded()) << c.what;

        std::filesystem::remove(tree / "src/fake-args.txt");
        CompileRequest tooLong = request();
        tooLong.*c.field = std::string(c.limit + 1, 'x');
        CompileResult result = driver.compileFile(tooLong);
        EXPECT_EQ(result.outcome, CompileOutcome::BadRequest) << c.what;
        EXPECT_NE(result.failureText.find("too long"), std::string::npos) << c.what;
        EXPECT_FALSE(fileExists(tree / "src/fake-args.txt")) << c.what;
    }
    CompileRequest longSource = request();
    // The path also contains the temporary folder, whose length varies, so this case goes well
    // past the limit instead of standing exactly on it.
    longSource.basePath = tree / std::string(300, 'a');
    EXPECT_EQ(driver.compileFile(longSource).outcome, CompileOutcome::BadRequest);
}

TEST_F(CompileDriverTest, KeepsOneLibraryLoadedAndFreesItOnASwitch) {
    ASSERT_TRUE(driver.compileFile(request()).succeeded());
    // The entry's address serves as the mark of the loaded library: the same address after the
    // second compile means the same library answered.
    void* first = reinterpret_cast<void*>(driver.library().compileEntry());
    ASSERT_TRUE(driver.compileFile(request()).succeeded());
    EXPECT_EQ(reinterpret_cast<void*>(driver.library().compileEntry()), first);
    EXPECT_TRUE(isLoaded(tree / "dll/qoi.so"));

    CompileRequest r = request();
    r.compilerName = "QOE";
    ASSERT_TRUE(driver.compileFile(r).succeeded());
    EXPECT_EQ(driver.library().loadedName(), "QOE");
    // Asks the process, not the driver, so it fails if the driver merely forgot the old library
    // without closing it.
    EXPECT_FALSE(isLoaded(tree / "dll/qoi.so"));
    EXPECT_TRUE(isLoaded(tree / "dll/qoe.so"));
}

// Joined to the dll folder this name would reach dll/../evil.so, the file written here. The slash
// makes load() refuse it before dlopen, and the driver reports that like a library it could not
// find.
TEST_F(CompileDriverTest, CompilerNamesCannotLeaveTheDllFolder) {
    tree.writeFile("evil.so", "");
    CompileRequest r = request();
    r.compilerName = "../evil";
    EXPECT_EQ(driver.compileFile(r).outcome, CompileOutcome::LibraryMissing);
}

TEST(CompileStatus, ProgressCodesChangeTheRows) {
    struct Case {
        uint8_t show;
        const char* text;
        uint32_t code;
        const char* line3;
        const char* line2;
        int lineCount;
        const char* outputFiles;
    };
    const char* same = nullptr;  // row unchanged from its start value
    // Low bytes above 150 add the excess to the line count: 213 gives 63, 151 gives 1, 255 gives
    // 105, and 0x1D5 has the low byte 213 again. With show 0 the text loses its leading blanks and
    // appears for 70 and the codes from 80 up to 99 listed here, but not for 69, 100 or 101. A
    // non-zero show displays it as it is. Codes 89 and 94 show text without naming an output file.
    const Case cases[] = {
        {0, nullptr, 213, same, "Lines: 63", 63, same},
        {0, nullptr, 151, same, "Lines: 1", 1, same},
        {0, nullptr, 255, same, "Lines: 105", 105, same},
        {0, nullptr, 0x1D5, same, "Lines: 63", 63, same},  // only the low byte counts
        {1, "Files: 2", 20, "Files: 2", "Files: 2", 0, same},
        {0, "   Linking", 70, "Linking", same, 0, same},
        {1, "   Linking", 70, "   Linking", same, 0, same},
        {0, "  Writing x.hex", 80, "Writing x.hex", same, 0, "Output files: ERR  HX"},
        {0, "w", 90, "w", same, 0, "Output files: ERR  SYM"},
        {0, "w", 91, "w", same, 0, "Output files: ERR  TRE"},
        {0, "w", 92, "w", same, 0, "Output files: ERR  STA"},
        {0, "w", 93, "w", same, 0, "Output files: ERR  LS"},
        {0, "w", 95, "w", same, 0, "Output files: ERR  $$$"},
        {0, "w", 96, "w", same, 0, "Output files: ERR  PJT"},
        {0, "w", 97, "w", same, 0, "Output files: ERR  MAP"},
        {0, "w", 98, "w", same, 0, "Output files: ERR  COD"},
        {0, "w", 99, "w", same, 0, "Output files: ERR  COF"},
        {0, " x", 94, "x", same, 0, same},
        {0, " x", 89, "x", same, 0, same},
        {0, " x", 69, same, same, 0, same},
        {0, " x", 100, same, same, 0, same},
        {2, "Memory usage:", 100, "Memory usage:", same, 0, same},
        {0, "ROM=0%", 101, same, same, 0, same},
        {40, "ROM=40%", 101, "ROM=40%", same, 0, same},
    };
    for (const auto& c : cases) {
        CompileStatus status;
        status.beginCompile("/p/x.c", "hx", "ls");
        // A copy, because state() returns a reference that the report would change as well. The
        // model is new for each row, so line counts and file names do not add up across rows.
        CompileStatusState before = status.state();
        status.report(c.show, c.text, c.code);
        const auto& s = status.state();
        const std::string label = std::to_string(c.code) + " show " + std::to_string(c.show);
        EXPECT_EQ(s.line3, c.line3 ? c.line3 : before.line3) << label;
        EXPECT_EQ(s.line2, c.line2 ? c.line2 : before.line2) << label;
        EXPECT_EQ(s.lineCount, c.lineCount) << label;
        EXPECT_EQ(s.outputFiles, c.outputFiles ? c.outputFiles : before.outputFiles) << label;
    }
}

TEST(CompileStatus, BarsAndCounts) {
    CompileStatus status;
    status.beginCompile("/p/x.c", "hex", "lst");
    EXPECT_TRUE(status.state().animationShown);
    status.report(17, "ROM=17%", 101);
    EXPECT_EQ(status.state().romPercent, 17);
    EXPECT_EQ(status.state().romText, "ROM=17%");
    // The ROM report stores its value but shows nothing yet; the bars and the count row appear
    // with the RAM report, code 102, even at 0%.
    EXPECT_FALSE(status.state().barsShown);
    status.report(0, "RAM=0%", 102);
    EXPECT_EQ(status.state().ramText, "RAM=0%");  // the bar's text, although a 0% leaves the activity row alone
    EXPECT_TRUE(status.state().barsShown);
    EXPECT_TRUE(status.state().line7Shown);
    status.report(1, "1 Errors,  0 Warnings", 21);
    EXPECT_EQ(status.state().line7, "1 Errors,  0 Warnings");
    status.endCompile(false, "", 0, "");
    // No code 20 report came, so the end of the compile supplies its own summary, and with no
    // writing report the list holds ERR alone.
    EXPECT_EQ(status.state().line2, "Compilation complete.");
    EXPECT_EQ(status.state().line3, "Output files: ERR");
}

TEST(CompileStatus, HoldFlagsDecideHowLongTheWindowStays) {
    struct Case {
        uint16_t flags;
        bool error;
        HoldDecision decision;
    };
    // The high byte is the seconds: 0x0520 gives 5 with or without an error. 0x80 holds a clean
    // compile in 0x0080, but together with 0x20 in 0x03A0 the clean compile is timed for 3 seconds
    // instead. In 0x03E0 an error is held through 0x40 and the 3 seconds are dropped, while a
    // clean compile gets them.
    const Case cases[] = {
        {0x0000, false, {false, 0}}, {0x0000, true, {false, 0}},  {0x0080, false, {true, 0}},
        {0x0080, true, {false, 0}},  {0x0040, true, {true, 0}},   {0x0040, false, {false, 0}},
        {0x03A0, false, {false, 3}}, {0x03A0, true, {false, 0}},  // 0xA0 + 3 s: nothing after an error
        {0x03E0, true, {true, 0}},   {0x03E0, false, {false, 3}}, {0x0520, true, {false, 5}},
        {0x0520, false, {false, 5}}, {0x00C0, false, {true, 0}},  {0x00C0, true, {true, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecideHold(c.flags, c.error), c.decision) << std::hex << c.flags << " error " << c.error;
}
