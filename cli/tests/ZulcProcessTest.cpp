// zulc run as a program from a temporary install tree, as a shell or an IDE runs it, with no display
// and no runtime folder in its environment (so a platform notice would show on its error stream).
#include "BareProcess.h"
#include "TinyDeviceFile.h"
#include "ZulcTestTree.h"

#include <gtest/gtest.h>

using zul::testing::readFile;

namespace {

using Outcome = zul::testing::ProcessOutcome;

class ZulcProcessTest : public ::testing::Test, public zul::testing::ZulcTestTree {
protected:
    void SetUp() override {
        program = tree / "zulc/zulc";
        std::filesystem::copy_file(ZUL_ZULC_PROGRAM, program);
    }
    Outcome run(const std::vector<std::string>& arguments) {
        return zul::testing::RunBare(program, arguments, tree / "src", tree / "config");
    }
    std::string program;
};

}  // namespace

TEST_F(ZulcProcessTest, CleanCompileFromTheStagedLayout) {
    Outcome o = run({"+FH", "blink.c"});
    EXPECT_EQ(o.exit, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_NE(o.out.find("Project:  " + source), std::string::npos);
    EXPECT_NE(o.out.find("Output files: ERR  HEX  SYM  PJT"), std::string::npos);
    EXPECT_EQ(receivedArguments()[2], tree.path());  // the install folder is found from the program
}

TEST_F(ZulcProcessTest, ExitStatusAndStandardError) {
    script("[result]\nerrorText=Expecting a declaration\nerrorFile=" + source +
           "\nline=3\ncolumn=1\nstatus=35\nerrorLines=*** Error 35 \"blink.c\" Line 3(1,5): Expecting a declaration|"
           "1 Errors, 0 Warnings.\n");
    Outcome errors = run({"+FH", "+ST", "blink.c"});
    EXPECT_EQ(errors.exit, 1);
    EXPECT_EQ(errors.err, "*** Error 35 \"blink.c\" Line 3(1,5): Expecting a declaration\n1 Errors, 0 Warnings.\n" +
                              source + ":3:1: error: Expecting a declaration\n");

    Outcome usage = run({"+YA", "blink.c"});
    EXPECT_EQ(usage.exit, 2);
    EXPECT_EQ(usage.err, "Invalid option: +YA\n");

    Outcome noSource = run({"+FH"});  // standard input is not a terminal: nothing to ask
    EXPECT_EQ(noSource.exit, 2);
    EXPECT_EQ(noSource.err, "No file to compile.\n"
                            "Type: zulc [options] [@optionfile] file.c   (zulc --help lists the options)\n");
    EXPECT_EQ(noSource.out, "");  // no prompt that nobody can answer

    std::filesystem::remove(tree / "dll/qoi.so");
    Outcome missing = run({"+FH", "blink.c"});
    EXPECT_EQ(missing.exit, 3);
    EXPECT_EQ(missing.err.rfind("Can not open " + tree / "dll/qoi.so", 0), 0u) << missing.err;
}

TEST_F(ZulcProcessTest, ListsThePartsOfTheDeviceDatabase) {
    tree.writeFile("utils/devices.dat", zul::testing::tinyDeviceFile({
                                            {"PIC16F877", 1},
                                            {"@ICDA", 3},
                                            {"PIC18F452", 3},
                                            {"SX28", 4},
                                            {"AVR1", 5},
                                            {"EEPROM", 7},
                                            {"PIC12C508", 0},
                                        }));
    Outcome o = run({"+Q"});
    EXPECT_EQ(o.exit, 0) << o.err;
    EXPECT_EQ(o.out, "List of all chips\nPIC16F877\tQOE\nPIC18F452\tQOI\nSX28\t\tQOW\nPIC12C508\tQOA\n");

    tree.writeFile("utils/devices.dat", std::string(1500, '\0'));  // cut short: damaged
    Outcome damaged = run({"+Q"});
    EXPECT_EQ(damaged.exit, 3);
    EXPECT_NE(damaged.err, "");
}

TEST_F(ZulcProcessTest, LongWordsAreHelpVersionOrAnOptionErrorNeverThePrompt) {
    tree.writeFile("utils/devices.dat", zul::testing::tinyDeviceFile({{"PIC18F452", 3}}));
    Outcome help = run({"--help"});
    EXPECT_EQ(help.exit, 0) << help.err;
    EXPECT_EQ(help.out.rfind("Invoking the command-line compiler: zulc [options] [@optionfile] file.c\n", 0), 0u);
    EXPECT_NE(help.out.find("List of all chips\nPIC18F452\tQOI\n"), std::string::npos);

    Outcome version = run({"--version"});
    EXPECT_EQ(version.exit, 0) << version.err;
    EXPECT_NE(version.out.find("QOI version "), std::string::npos);

    for (const char* word : {"--verbose", "--", "--Help"}) {
        Outcome unknown = run({word});
        EXPECT_EQ(unknown.exit, 2) << word;
        EXPECT_EQ(unknown.err, std::string("Unknown option: ") + word + "\n");
        EXPECT_EQ(unknown.out, "") << word;
    }
    EXPECT_EQ(receivedArguments().size(), 0u);  // nothing was compiled
}

// The rows of --version: installed compilers with their versions, the others "not installed", and
// nothing on the error stream.
TEST_F(ZulcProcessTest, VersionsNameTheInstalledCompilersOnly) {
    for (const char* word : {"--version", "+V"}) {
        Outcome o = run({word});
        EXPECT_EQ(o.exit, 0) << word;
        EXPECT_EQ(o.out, "QOA not installed\nQOE version FAKE-1.0\nQOI version FAKE-1.0\nQOR not installed\n"
                         "QOW not installed\nQOUXA not installed\n")
            << word;
        EXPECT_EQ(o.err, "") << word;
    }
}

// A source file that is not there is an environment error, whatever its path looks like; standard
// error holds the message alone.
TEST_F(ZulcProcessTest, AMissingSourceFileIsAnEnvironmentError) {
    for (const std::string name :
         {"/no/such/file.c", "/zulc-no-such-source.c", "missing.c", "../src/missing.c", "/no/such/folder/"}) {
        Outcome o = run({"+FH", name});
        EXPECT_EQ(o.exit, 3) << name;
        EXPECT_EQ(o.err, "File not found: " + name + "\n") << name;
    }
    EXPECT_EQ(receivedArguments().size(), 0u);  // nothing was compiled
}

// Each mode of zulc, run without a display or a runtime folder, writes only its own lines on the
// error stream: zulc is no Qt program and prints no platform notice.
TEST_F(ZulcProcessTest, NoPlatformNoticeInAnyMode) {
    tree.writeFile("utils/devices.dat", zul::testing::tinyDeviceFile({{"PIC18F452", 3}}));
    struct Case {
        std::vector<std::string> words;
        int exit;
        std::string err;
    };
    const Case cases[] = {
        {{"+FH", "blink.c"}, 0, ""},
        {{"+Q"}, 0, ""},
        {{"--help"}, 0, ""},
        {{"--version"}, 0, ""},
        {{}, 2, "No file to compile.\nType: zulc [options] [@optionfile] file.c   (zulc --help lists the options)\n"},
        {{"+X", "nothere.c"}, 3, "File not found: nothere.c\n"},
    };
    for (const Case& c : cases) {
        Outcome o = run(c.words);
        const std::string words = c.words.empty() ? "(none)" : c.words[0];
        EXPECT_EQ(o.exit, c.exit) << words;
        EXPECT_EQ(o.err, c.err) << words;
    }
}
