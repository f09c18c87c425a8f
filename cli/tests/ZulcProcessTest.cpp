// zulc run as a program from a temporary install tree, as a shell or an IDE runs it.
#include "TinyDeviceFile.h"
#include "ZulcTestTree.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

using zul::testing::readFile;

namespace {

struct Outcome {
    int exit = -1;
    std::string out, err;
};

std::string shellQuoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class ZulcProcessTest : public ::testing::Test, public zul::testing::ZulcTestTree {
protected:
    void SetUp() override {
        program = tree / "zulc/zulc";
        std::filesystem::copy_file(ZUL_ZULC_PROGRAM, program);
    }
    Outcome run(const std::vector<std::string>& arguments) {
        std::string command = "cd " + shellQuoted(tree / "src") +
                              " && XDG_CONFIG_HOME=" + shellQuoted(tree / "config") + " " + shellQuoted(program);
        for (const auto& a : arguments) command += " " + shellQuoted(a);
        command += " </dev/null >" + shellQuoted(tree / "out.txt") + " 2>" + shellQuoted(tree / "err.txt");
        int status = std::system(command.c_str());
        Outcome o;
        o.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        o.out = readFile(tree / "out.txt");
        o.err = readFile(tree / "err.txt");
        return o;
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
