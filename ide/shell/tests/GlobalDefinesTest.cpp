/*
 * Checks a table of nine rows of defines and the three forms it is turned into: a string for the
 * compiler, numbered keys in the settings and #define lines. MakeDefineName() makes the
 * identifiers valid on the way out, and a row without an identifier counts as free in each form.
 * Loading replaces the rows that were there before.
 */
#include "GlobalDefines.h"
#include "IniFile.h"

#include <gtest/gtest.h>

using namespace zul;

TEST(GlobalDefines, MakeDefineNameGivesAnIdentifier) {
    EXPECT_EQ(MakeDefineName("my def"), "mydef");
    EXPECT_EQ(MakeDefineName("2X"), "_2X");
    // Removing the spaces would leave an empty name, so a fixed word takes its place.
    EXPECT_EQ(MakeDefineName("   "), "space");
    EXPECT_EQ(MakeDefineName("_ok"), "_ok");
    // The dollar sign may stay in a name but not begin one, so it gets the same underscore as a
    // digit.
    EXPECT_EQ(MakeDefineName("$x"), "_$x");
}

TEST(GlobalDefines, TheCompilerGetsTheUsedRowsEachEndedByATabOnlyWhenEnabled) {
    GlobalDefines d;
    d.rows[0] = {"my def", "1"};
    d.rows[2] = {"2X", ""};  // a free row between them is skipped
    d.rows[3] = {"   ", "7"};
    d.rows[4] = {"", "lost"};  // no identifier: a free row
    EXPECT_EQ(d.GetGlobalDefines(), "");
    d.enabled = true;
    // A row with an empty value is still passed on, as a name followed by the equals sign.
    EXPECT_EQ(d.GetGlobalDefines(), "mydef=1\t_2X=\tspace=7\t");
}

TEST(GlobalDefines, StoresWithoutGapsAndAnEndMarkAndReadsUpToIt) {
    GlobalDefines d;
    d.rows[0] = {"A", "1"};
    d.rows[4] = {"B", "2"};
    d.rows[8] = {"C", "3"};
    IniFile ini;
    ini.parse("[defines]\nD5=OLD\nV5=9\n");
    d.Save(ini);
    // Rows 0, 4 and 8 become D1 to D3, and the empty D4 is the end mark. The old D5 is left in
    // place behind it.
    EXPECT_EQ(ini.text(), "[defines]\nD5=OLD\nV5=9\nD1=A\nV1=1\nD2=B\nV2=2\nD3=C\nV3=3\nD4=\nV4=\n");
    GlobalDefines back;
    back.Load(ini);
    EXPECT_EQ(back.rows[1].identifier, "B");
    EXPECT_EQ(back.rows[2].value, "3");
    EXPECT_TRUE(back.rows[3].identifier.empty());
    EXPECT_TRUE(back.rows[4].identifier.empty());  // reading stops at the end mark, before the old D5

    // Nine defines leave no room for an end mark.
    GlobalDefines full;
    for (int i = 0; i < 9; ++i) full.rows[size_t(i)] = {"N" + std::to_string(i), ""};
    IniFile nine;
    full.Save(nine);
    EXPECT_FALSE(nine.valueExists("defines", "D10"));
    // Nine rows with a D and a V key each make 18 keys.
    EXPECT_EQ(nine.keys("defines").size(), 18u);
}

TEST(GlobalDefines, DefFilesHoldOneDefineLinePerUsedRow) {
    GlobalDefines d;
    for (int i = 0; i < 5; ++i) d.rows[size_t(i)] = {"R" + std::to_string(i), std::to_string(i)};
    d.rows[1] = {"my def", "(1 + 2)"};
    EXPECT_EQ(d.DefFileLines(), (std::vector<std::string>{"#define R0 0", "#define mydef (1 + 2)", "#define R2 2",
                                                          "#define R3 3", "#define R4 4"}));
    // Only lines that begin with a lower-case #define in the first column are taken. The value is
    // the rest of the line after the name and may be empty.
    d.LoadDefFile(
        {"#define X 1", "#DEFINE UPPER 1", "  #define INDENTED 2", "// #define C 3", "#define ALONE", "#define Y a b"});
    EXPECT_EQ(d.rows[0].identifier, "X");
    EXPECT_EQ(d.rows[1].identifier, "ALONE");
    EXPECT_EQ(d.rows[1].value, "");
    EXPECT_EQ(d.rows[2].identifier, "Y");
    EXPECT_EQ(d.rows[2].value, "a b");
    // Rows 3 and 4 held R3 and R4 before, so loading has cleared them.
    for (size_t i = 3; i < 9; ++i) EXPECT_TRUE(d.rows[i].identifier.empty()) << i;

    std::vector<std::string> many;
    for (int i = 0; i < 12; ++i) many.push_back("#define M" + std::to_string(i) + " " + std::to_string(i));
    d.LoadDefFile(many);
    EXPECT_EQ(d.rows[8].identifier, "M8");  // lines beyond the ninth row are dropped
}
