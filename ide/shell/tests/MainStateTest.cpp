/*
 * Checks, without a window, how a main file path is split, how an include list becomes folders and
 * how command line arguments become a file, a line count and trace levels. The path cases run from
 * a table with a fresh state per row, so no row can lean on the one before. Bad arguments are
 * expected to come back as messages in the parsed result, with the rest of the line still used.
 */
#include "MainState.h"
#include "QevCommandLine.h"

#include <gtest/gtest.h>

using namespace zul;

TEST(MainState, TheMainFileGivesFolderNameExtensionAndTheOutputBase) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* extension;
    };
    const Case cases[] = {
        {"/work/blink.c", "/work/", "blink", ".c"},
        {"/work/BLINK.C", "/work/", "BLINK", ".C"},
        {"/work/lcd.h", "/work/", "lcd", ".h"},
        {"/v1.2/main", "/v1.2/", "main", ""},  // a "." in a folder is no extension
        {"/w/a.b.c", "/w/", "a.b", ".c"},
        {"blink.c", "", "blink", ".c"},
    };
    for (const auto& c : cases) {
        MainState state;
        state.setMainFile(c.path);
        EXPECT_EQ(state.mainFolder(), c.folder) << c.path;
        EXPECT_EQ(state.mainName(), c.name) << c.path;
        EXPECT_EQ(state.mainExtension(), c.extension) << c.path;
        // The three parts put together give the path back: "/w/" + "a.b" + ".c" is "/w/a.b.c", so
        // only the last "." starts the extension.
        EXPECT_EQ(state.mainFilePath(), c.path);
    }
    MainState state;
    EXPECT_FALSE(state.hasMainFile());
    state.setMainFile("/work/blink.c");
    EXPECT_EQ(state.basePath(), "/work/blink");
    EXPECT_EQ(state.projectFilePath(), "/work/blink.pjt");
    EXPECT_EQ(kCompilerTable[kDefaultCompilerIndex].displayText, std::string("Microchip 14 bit"));
}

TEST(MainState, IncludeListsSplitAtSemicolons) {
    EXPECT_EQ(IncludeFolders("/i/devices/;/i/drivers/"), (std::vector<std::string>{"/i/devices/", "/i/drivers/"}));
    EXPECT_EQ(IncludeFolders("a;b;"), (std::vector<std::string>{"a", "b"}));  // no empty folder at the end
    EXPECT_EQ(IncludeFolders(""), std::vector<std::string>{});
}

TEST(QevCommandLine, SwitchesFilesAndPrintLines) {
    const QevCommandLine a = ParseQevCommandLine({"PRINTLINES=58", "blink.c"});
    EXPECT_EQ(a.printLines, 58);
    EXPECT_EQ(a.file, "blink.c");
    EXPECT_EQ(a.traceLevel(), 0);
    EXPECT_TRUE(a.messages.empty());

    const QevCommandLine b = ParseQevCommandLine({"+DEBUG", "+debuglog", "x.cpp", "proj.PJT", "readme.txt"});
    EXPECT_EQ(b.traceLevels, (std::vector<int>{1, 3}));  // the trace file is made, then level 3 counts
    EXPECT_EQ(b.traceLevel(), 3);
    EXPECT_EQ(b.file, "proj.PJT");                            // a later file replaces an earlier one
    EXPECT_EQ(ParseQevCommandLine({"x.cpp"}).file, "x.cpp");  // ".cpp" holds ".C"
    EXPECT_EQ(ParseQevCommandLine({"-toolbar"}).traceLevel(), 2);
}

TEST(QevCommandLine, PrintLinesWithoutTwoDigitsIsReportedAndIgnored) {
    // Exactly two digits count: "5" is too short, "580" too long, and "5x" and "-1" hold a
    // character that is no digit. The message quotes the argument as typed.
    for (const char* argument : {"PRINTLINES=", "PRINTLINES=5", "PRINTLINES=5x", "printlines=580", "PRINTLINES=-1"}) {
        const QevCommandLine line = ParseQevCommandLine({argument, "a.c"});
        EXPECT_EQ(line.printLines, std::nullopt) << argument;
        ASSERT_EQ(line.messages.size(), 1u) << argument;
        EXPECT_NE(line.messages[0].find(argument), std::string::npos);
        EXPECT_EQ(line.file, "a.c");
    }
    // A leading zero is accepted and the keyword's case does not matter.
    EXPECT_EQ(ParseQevCommandLine({"printlines=01"}).printLines, 1);
}
