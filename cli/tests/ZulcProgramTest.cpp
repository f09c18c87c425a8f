/*
 * Calls RunZulc inside the test process on a temporary install tree, with string streams for the
 * terminal and callbacks that stand in for the parts database and the opening of files. A test
 * prepares the tree, and with script() what the fake compiler library reports, then calls run()
 * and checks the exit status, the two streams and the arguments the library received. Each run()
 * clears the streams, so they hold the last run alone, while the parts, the recorded paths and the
 * tree carry over from one run to the next within a test.
 */
#include "Zulc.h"
#include "ZulcTestTree.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace zul;
using zul::testing::fileExists;
using zul::testing::readFile;

namespace {

// The family is a bit position in the family set that zulc asks for, and that set has eight bits,
// so values from 0 to 7 can match.
struct FixturePart {
    std::string name;
    uint8_t family;
};

// zulc run in this process over a test install tree, with printed messages and a fixture parts list.
class ZulcProgramTest : public ::testing::Test, public zul::testing::ZulcTestTree {
protected:
    // Returns the exit status. `typed` is what stands on standard input; left empty, a prompt
    // meets the end of the input at once.
    int run(std::vector<std::string> arguments, const std::string& typed = "") {
        out.str("");
        err.str("");
        std::istringstream input(typed);
        // The install folder is derived from this program path. The lookup answers for one
        // variable and reports the others as unset, so that through it the settings folder lies in
        // the test tree and not in the home of whoever runs the tests.
        InstallDirs dirs(tree / "zulc/zulc", [this](const std::string& name) -> std::optional<std::string> {
            if (name == "XDG_CONFIG_HOME") return tree / "config";
            return std::nullopt;
        });
        // The presenter gets a pointer to `input`, which therefore has to be declared before it
        // and stay alive until RunZulc returns.
        ConsolePresenter presenter(out, err, &input);
        // The members are filled by position, so this list has to keep the order in which
        // ZulcEnvironment declares them.
        ZulcEnvironment env{
            dirs,
            out,
            err,
            presenter,
            [this](const std::string& path, uint8_t familySet, const PartVisitor& visit) -> std::optional<std::string> {
                // Recorded before a failure is returned, so the chosen database is known for a
                // failing listing as well.
                partsPath = path;
                if (partsError) return partsError;
                // Family 3, for example, is passed on when bit 0x08 is in the set. The order of
                // `parts` is kept, which the expected listings rely on.
                for (const auto& p : parts)
                    if (familySet & (1u << p.family)) visit(p.name, p.family);
                return std::nullopt;
            },
            [this](const std::string& file) -> std::optional<std::string> {
                // Notes the path and reports success without starting a program.
                opened.push_back(file);
                return std::nullopt;
            },
            canAsk};
        return RunZulc(arguments, env);
    }
    bool printed(const std::ostringstream& stream, const std::string& text) {
        return stream.str().find(text) != std::string::npos;
    }

    std::ostringstream out, err;
    std::vector<FixturePart> parts;
    // While this is set, a listing fails with this text before any part is visited.
    std::optional<std::string> partsError;
    // Keeps its value when a run does not reach the listing, so a check on it means something just
    // after a run that did.
    std::string partsPath;
    // Grows over the runs of a test; clear it before a run whose opened files are checked.
    std::vector<std::string> opened;
    bool canAsk = true;  // standard input is a terminal
};

}  // namespace

TEST_F(ZulcProgramTest, OptionsBecomeTheCompileArguments) {
    ASSERT_EQ(
        run({"+FH", "+DF", "+EA", "+LYSYM", "+OBbin", "+Y=12", "+T", "+A", "+ST", "I=/inc", "+GX=1", "#y=2", source}),
        0)
        << err.str();
    // Arguments 6 to 13 carry the options as decimal text: "+EA" is 0xC000, so 49152, and the
    // flags of "+T", "+A" and "+ST" are 1 + 2 + 0x80 = 131. In argument 5 the tab that ends each
    // define is recorded as a backslash and a "t", hence the doubled backslashes.
    const std::map<int, std::string> expected = {
        {1, source}, {2, tree.path()}, {3, "/inc"},    {4, ""},    {5, "X=1\\ty=2\\t"}, {6, "4"},
        {7, "2"},    {8, "3"},         {9, "49152"},   {10, "12"}, {11, "131"},         {12, "BIN"},
        {13, "SYM"}, {14, "buffer"},   {15, "buffer"}, {16, "0"},  {17, "0"},           {18, "8515"},
        {19, "0"},   {20, "callback"}, {21, "0"},
    };
    // Compares the whole map, so an argument too many or too few fails as well as a wrong value.
    EXPECT_EQ(receivedArguments(), expected);
}

// Without an option word the compiler is QOE, and the values that reach the library are the
// defaults of ZulcOptions.
TEST_F(ZulcProgramTest, DefaultsCompileWithQoe) {
    ASSERT_EQ(run({source}), 0) << err.str();
    auto args = receivedArguments();
    EXPECT_EQ(args[6], "3");
    EXPECT_EQ(args[7], "0");
    EXPECT_EQ(args[8], "0");
    EXPECT_EQ(args[9], "1");
    EXPECT_EQ(args[10], "9");
    EXPECT_EQ(args[11], "0");
    EXPECT_EQ(args[12], "HEX");
    EXPECT_EQ(args[13], "LST");
    EXPECT_TRUE(printed(out, "ZUL QOE C Compiler, Version FAKE-1.0"));
}

// The output is compared as a whole, so blanks count: "Compiling: " has one in the line with the
// short name and "Compiling:  " two in the progress line. ERR is among the output files although
// no "Writing" line names it.
TEST_F(ZulcProgramTest, PrintsWhatTheStatusWindowShows) {
    ASSERT_EQ(run({"+FH", source}), 0);
    const std::string expected = "Project:  " + source + "\n" +
                                 "ZUL QOI C Compiler, Version FAKE-1.0\n"
                                 "Compiling: blink.c\n"
                                 "in " +
                                 tree / "src/" + "\n" +
                                 "Compiling:  blink.c\n"
                                 "     Linking\n"
                                 "     Writing " +
                                 tree / "src/blink.HEX" + "\n" + "     Writing " + tree / "src/blink.SYM" + "\n" +
                                 "     Writing " + tree / "src/blink.PJT" + "\n" +
                                 "Memory usage:\n"
                                 "          ROM=5%\n"
                                 "      RAM=3% - 4%\n"
                                 "Files: 1,  Statements: 3,  Time: 1 Sec,  Lines: 12\n"
                                 "0 Errors,  0 Warnings,  Time: 1 Seconds\n"
                                 "Output files: ERR  HEX  SYM  PJT\n";
    EXPECT_EQ(out.str(), expected);
    EXPECT_EQ(err.str(), "");
}

// A program too small for one percent of ROM or RAM: the window still shows both bars (at 0%), so the
// printed status shows both rows after "Memory usage:".
TEST_F(ZulcProgramTest, MemoryRowsArePrintedAtZeroPercentToo) {
    // The script gives ROM and RAM first at zero and then again with new values. A window could
    // redraw its bars, but printed text cannot, so all four rows are expected in the order they
    // arrive.
    script("[progress]\n1=100 2 Memory usage:\n2=101 0 ROM=0%\n3=102 0 RAM=0% - 0%\n4=101 7 ROM=7%\n"
           "5=102 9 RAM=8% - 9%\n");
    ASSERT_EQ(run({"+FH", source}), 0) << err.str();
    EXPECT_TRUE(printed(out, "Memory usage:\nROM=0%\nRAM=0% - 0%\nROM=7%\nRAM=8% - 9%\nCompilation complete.\n"))
        << out.str();
}

// Without "+ST" the error stream gets a single line built from file, line, column and text, here
// ":5:3: error:". The run of blanks inside the error text is kept.
TEST_F(ZulcProgramTest, TheFirstErrorAlsoGoesToStandardError) {
    script("[result]\nerrorText=Undefined identifier   x\nerrorFile=" + source +
           "\nline=5\ncolumn=3\nstatus=12\nerrorLines=*** Error 12 \"" + source +
           "\" Line 5(3,4): Undefined "
           "identifier|      1 Errors,  0 Warnings.\n[progress]\n1=21 1 1 Errors,  0 Warnings\n");
    EXPECT_EQ(run({"+FH", source}), 1);
    EXPECT_EQ(err.str(), source + ":5:3: error: Undefined identifier   x\n");
    EXPECT_TRUE(printed(out, "ERROR\n" + source + ",  Line 5\nUndefined identifier   x\n"));

    // With "+ST" the lines of the compiler's error file come first, one for each part between "|"
    // in the script, and the single line follows them.
    EXPECT_EQ(run({"+FH", "+ST", source}), 1);
    EXPECT_EQ(err.str(), "*** Error 12 \"" + source +
                             "\" Line 5(3,4): Undefined identifier\n"
                             "      1 Errors,  0 Warnings.\n" +
                             source + ":5:3: error: Undefined identifier   x\n");
}

// clang-format off
TEST_F(ZulcProgramTest, ExitStatusSaysWhatWentWrong) {
    // `prepare` changes the tree or the script just before the run. A message has to stand at the
    // very start of standard error; an empty one demands that nothing is written there.
    struct Case {
        const char* what;
        std::vector<std::string> words;
        std::function<void(zul::testing::ZulcTestTree&)> prepare;
        int exit;
        std::string message;  // expected on standard error
    };
    auto nothing = [](zul::testing::ZulcTestTree&) {};
    // Status 1 is for errors in the source, 2 for a command line zulc cannot use, and 3 for
    // something around the compile that is missing or fails. That is why compiler status 12 ends
    // in 1, but 13 and 114, where a file cannot be read or written, end in 3. A script without
    // line and column is reported as 1:1.
    const std::vector<Case> cases = {
        {"clean compile", {"+FH", source}, nothing, 0, ""},
        {"information mode", {"+V"}, nothing, 0, ""},  // QOA is not installed: a row, no message
        {"source errors", {"+FH", source},
         [](auto& t) { t.script("[result]\nerrorText=Bad\nerrorFile=x.c\nstatus=12\n"); }, 1, "x.c:1:1: error: Bad"},
        {"a file the compile reads is damaged", {"+FH", source},
         [](auto& t) { t.script("[result]\nerrorText=File can not be opened\nerrorFile=x.c\nstatus=13\n"); }, 3,
         "x.c:1:1: error: File can not be opened"},
        {"a file the compile writes cannot be written", {"+FH", source},
         [](auto& t) { t.script("[result]\nerrorText=File can not be opened for write\nerrorFile=x.c\nstatus=114\n"); },
         3, "x.c:1:1: error: File can not be opened for write"},
        {"bad option", {"+K", source}, nothing, 2, "Invalid option: +K"},
        {"unknown long option", {"--verbose", source}, nothing, 2, "Unknown option: --verbose"},
        {"help", {"--help"}, nothing, 0, ""},
        {"missing option file", {"@nothere.opt", source}, nothing, 2, "File not found: nothere.opt"},
        {"no source and nothing typed", {"+FH"}, nothing, 2, "No file to compile."},
        {"over-long defines", {"+FH", "#D=" + std::string(1100, 'x'), source}, nothing, 2,
         "The list of defines is too long"},
        {"missing library", {"+FU", source}, nothing, 3, "Can not open " + tree / "dll/qor.so"},
        {"missing source", {"+FH", tree / "src/nosuch.c"}, nothing, 3, "File not found: " + tree / "src/nosuch.c"},
        {"missing device database", {"+FH", source},
         [](auto& t) { std::filesystem::remove(t.tree / "utils/devices.dat"); }, 3,
         "Device database not found: " + tree / "utils/devices.dat"},
        {"no error file written", {"+FH", source}, [](auto& t) { t.script("[result]\nwriteErrorFile=0\n"); }, 3,
         "The compiler wrote no error file " + tree / "src/blink.err"},
    };
    for (const auto& c : cases) {
        c.prepare(*this);
        EXPECT_EQ(run(c.words), c.exit) << c.what;
        if (c.message.empty()) {
            EXPECT_EQ(err.str(), "") << c.what;
        } else {
            EXPECT_EQ(err.str().find(c.message), 0u) << c.what << ": " << err.str();
        }
        // Undoes what `prepare` may have done, so that one row does not decide the next. Removing
        // a file that is not there is no error, and an empty database is enough, since the parts
        // come from the callback.
        std::filesystem::remove(tree / "src/fake.ini");
        tree.writeFile("utils/devices.dat", "");
    }
}
// clang-format on

TEST_F(ZulcProgramTest, TheDefaultOptionFileIsReadFirst) {
    // The compiler and the include path come from the file and flag 2 from the command line, which
    // shows that the later words add to those of the file.
    tree.writeFile("zulc.ini", "+FH I=\"/from/ini\"\n+GX=1\n");
    ASSERT_EQ(run({"+A", source}), 0) << err.str();
    auto args = receivedArguments();
    EXPECT_EQ(args[3], "/from/ini");
    EXPECT_EQ(args[5], "X=1\\t");
    EXPECT_EQ(args[11], "2");
    EXPECT_TRUE(printed(out, "ZUL QOI C Compiler"));

    // The file is read first, so its source is the first name in the message and the one on the
    // command line is the duplicate.
    tree.writeFile("zulc.ini", "other.c\n");
    EXPECT_EQ(run({source}), 2);
    EXPECT_EQ(err.str(), "Duplicate filename on command line. \"other.c\" and \"" + source + "\"\n");
}

TEST_F(ZulcProgramTest, FindsTheSourceWithoutRegardToCaseAndAcceptsBackslashes) {
    // The library has to receive the name as it is spelled on disk, not the typed one, because
    // file names here depend on case.
    ASSERT_EQ(run({"+FH", tree / "src\\BLINK.C"}), 0) << err.str();
    EXPECT_EQ(receivedArguments()[1], source);
}

// The compiler opens a name without an extension as the name + ".c": zulc looks for that file.
TEST_F(ZulcProgramTest, ASourceNamedWithoutExtensionIsItsCFile) {
    ASSERT_EQ(run({"+FH", tree / "src/blink"}), 0) << err.str();
    EXPECT_EQ(receivedArguments()[1], source);

    // The file "notes" does exist, yet the run fails: the name with ".c" is what counts, and the
    // message shows that name.
    tree.writeFile("src/notes", "a file that is no source\n");
    EXPECT_EQ(run({"+FH", tree / "src/notes"}), 3);
    EXPECT_EQ(err.str(), "File not found: " + tree / "src/notes.c" + "\n");
}

// A source named like the compile's error file is neither deleted as a stale one nor compiled.
TEST_F(ZulcProgramTest, ASourceNamedLikeItsErrorFileIsKept) {
    // The error file takes the name of the source with the extension "err", as blink.c gives
    // blink.err, so for this source the two are the same file.
    const std::string named = tree.writeFile("src/prog.err", "#device PIC18F452\nvoid main() {}\n");
    EXPECT_EQ(run({"+FH", named}), 2);
    EXPECT_EQ(err.str().find("The source file " + named + " has the name of the compile's error file"), 0u)
        << err.str();
    EXPECT_EQ(readFile(named), "#device PIC18F452\nvoid main() {}\n");
}

TEST_F(ZulcProgramTest, AsksForTheSourceWhenNoneIsGiven) {
    // The line end that closes the typed line must not become part of the file name.
    ASSERT_EQ(run({"+FH"}, source + "\n"), 0) << err.str();
    EXPECT_EQ(out.str().rfind("Enter file to compile: ", 0), 0u);
    EXPECT_EQ(receivedArguments()[1], source);
}

TEST_F(ZulcProgramTest, WithoutATerminalABareZulcSaysWhatToType) {
    canAsk = false;
    EXPECT_EQ(run({}, source + "\n"), 2);  // what stands on standard input is not read as a file name
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "No file to compile.\n"
                         "Type: zulc [options] [@optionfile] file.c   (zulc --help lists the options)\n");
    // No received arguments means that the compiler library was not called.
    EXPECT_EQ(receivedArguments().size(), 0u);
}

TEST_F(ZulcProgramTest, ListsTheVersionsOfEveryCompiler) {
    // Rows keep a fixed order whether or not a library is there: adding QOW changes its own row
    // and moves none of the others.
    installLibrary("qow.so");
    const std::string versions = "QOA not installed\nQOE version FAKE-1.0\nQOI version FAKE-1.0\nQOR not installed\n"
                                 "QOW version FAKE-1.0\nQOUXA not installed\n";
    for (const char* word : {"+V", "--version"}) {
        ASSERT_EQ(run({word}), 0) << word;
        EXPECT_EQ(out.str(), versions) << word;
        EXPECT_EQ(err.str(), "") << word;
    }

    // An installed library that cannot be loaded keeps its row, says why and fails the run.
    tree.writeFile("dll/qoa.so", "not a library");
    // The listing goes on after the library that fails, so the QOE row still follows; the failure
    // shows in the status and on standard error.
    EXPECT_EQ(run({"--version"}), 3);
    EXPECT_EQ(out.str().rfind("QOA version DLL Error\nQOE version FAKE-1.0\n", 0), 0u) << out.str();
    EXPECT_EQ(err.str().rfind("Can not open " + tree / "dll/qoa.so: ", 0), 0u) << err.str();
}

TEST_F(ZulcProgramTest, ListsTheSupportedParts) {
    // Families 5 and 7 are given here but missing from the expected list, as no compiler is named
    // for them. SX28 is followed by two tabs while the shorter UC1 has one, so the number of tabs
    // does not depend on the length of the name. A long name is printed uncut.
    parts = {{"PIC16F877", 1}, {"PIC18F452", 3},       {"SX28", 4},  {"AT90S", 5}, {"DSPIC30F", 6}, {"PIC10F200", 0},
             {"UC1", 2},       {"ABCDEFGHIJKLMNO", 3}, {"MEMORY", 7}};
    ASSERT_EQ(run({"+Q"}), 0) << err.str();
    EXPECT_EQ(out.str(), "List of all chips\nPIC16F877\tQOE\nPIC18F452\tQOI\nSX28\t\tQOW\nDSPIC30F\tQOUXA\n"
                         "PIC10F200\tQOA\nUC1\tQOR\nABCDEFGHIJKLMNO\tQOI\n");
    EXPECT_EQ(partsPath, tree / "utils/devices.dat");

    // Help needs no source file, so it must not ask for one even though `canAsk` is true here.
    for (const char* word : {"-?", "--help"}) {
        ASSERT_EQ(run({word}), 0) << word;
        EXPECT_EQ(out.str().rfind("Invoking the command-line compiler", 0), 0u) << word;
        EXPECT_TRUE(printed(out, "List of all chips\nPIC16F877\tQOE\n")) << word;
        EXPECT_FALSE(printed(out, "Enter file to compile")) << word;
    }

    partsError = "devices.dat is damaged";
    EXPECT_EQ(run({"+Q"}), 3);
    EXPECT_EQ(err.str(), "devices.dat is damaged\n");
}

TEST_F(ZulcProgramTest, CompileAndPartsListUseTheSameDeviceDatabase) {
    // With a utils folder, both look there only; a devices.dat beside it is not taken by either.
    std::filesystem::remove(tree / "utils/devices.dat");
    // A decoy in the install folder: it would satisfy a lookup that fell back too early.
    tree.writeFile("devices.dat", "");
    const std::string expected = "Device database not found: " + tree / "utils/devices.dat" + "\n";
    // The parts callback would succeed here, so this message comes from zulc's own search for the
    // file, and the compile below gives the same one.
    EXPECT_EQ(run({"+Q"}), 3);
    EXPECT_EQ(err.str(), expected);
    EXPECT_EQ(run({"+FH", source}), 3);
    EXPECT_EQ(err.str(), expected);

    // Without a utils folder, both take the one in the install folder.
    std::filesystem::remove_all(tree / "utils");
    // The same decoy is now the right file, because the folder that took precedence is gone.
    EXPECT_EQ(run({"+Q"}), 0);
    EXPECT_EQ(partsPath, tree / "devices.dat");
    EXPECT_EQ(run({"+FH", source}), 0);
}

TEST_F(ZulcProgramTest, OpensExampleDriverAndDeviceFiles) {
    tree.writeFile("examples/ex_pwm.c", "");
    tree.writeFile("drivers/lcd.c", "");
    tree.writeFile("devices/18F452.h", "");
    struct Case {
        const char* name;
        std::string opened;
    };
    // One name is looked up in the examples, drivers and devices folders without regard to case,
    // and the path handed on has the spelling on disk.
    const Case cases[] = {
        {"ex_pwm.c", tree / "examples/ex_pwm.c"},
        {"EX_PWM.C", tree / "examples/ex_pwm.c"},
        {"lcd.c", tree / "drivers/lcd.c"},
        {"18F452.h", tree / "devices/18F452.h"},
    };
    for (const auto& c : cases) {
        opened.clear();
        EXPECT_EQ(run({"+X", c.name}), 0) << c.name;
        EXPECT_EQ(opened, std::vector<std::string>{c.opened}) << c.name;
    }

    opened.clear();
    EXPECT_EQ(run({"+X", "nothere.c"}), 3);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(err.str(), "File not found: nothere.c\n");

    // With an "fe" folder, examples and drivers are looked up there only.
    tree.writeFile("fe/other.c", "");
    // The example still exists in its old folder, but the new "fe" folder has taken the place of
    // that one in the search.
    EXPECT_EQ(run({"+X", "ex_pwm.c"}), 3);
    opened.clear();
    EXPECT_EQ(run({"+X", "other.c"}), 0);
    EXPECT_EQ(opened, std::vector<std::string>{tree / "fe/other.c"});
}
