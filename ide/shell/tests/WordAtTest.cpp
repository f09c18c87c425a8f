/*
 * Checks how the word at a caret column is picked out of a source line and how an include line
 * yields its file name. The word cases run from a table, and the special inputs follow it as
 * single checks. Both lookups report "nothing found" as an empty optional.
 */
#include "WordAt.h"

#include <gtest/gtest.h>

using namespace zul;

TEST(WordAt, FindsTheWordAroundTheCaret) {
    // Columns count from 1 and stand in front of their character; first and last are both inside
    // the word. In "int count = 0;" the word covers 5 to 9, and column 10 still touches its end.
    struct Case {
        const char* line;
        int column;
        bool digits;
        const char* word;
        int first;
        int last;
    };
    // With the caret on "#use" the word takes in the next one, blanks and tabs included: 4 + 3 + 5
    // = 12 characters for RS232. With the caret on "delay" it is that word alone.
    const Case cases[] = {
        {"int count = 0;", 6, true, "count", 5, 9},
        {"int count = 0;", 5, true, "count", 5, 9},          // before its first character
        {"int count = 0;", 10, true, "count", 5, 9},         // after its last
        {"#include <16F877.h>", 3, true, "#include", 1, 8},  // a "#" in front belongs to it
        {"#use delay(clock=20000000)", 2, true, "#use delay", 1, 10},
        {"#USE  \tRS232(baud=9600)", 5, true, "#USE  \tRS232", 1, 12},
        {"#use delay(clock=20000000)", 8, true, "delay", 6, 10},
        {"x = 0x1F;", 9, true, "0x1F", 5, 8},
        {"  my_var2;", 40, true, "", 0, 0},  // past the text: no word there
        {"a", 1, true, "a", 1, 1},
    };
    for (const auto& c : cases) {
        const auto found = GetWordAt(QString::fromLatin1(c.line), c.column, c.digits);
        // An empty expected word stands for "no word"; the loop moves on because there is then no
        // result to look into.
        if (c.word[0] == 0) {
            EXPECT_EQ(found, std::nullopt) << c.line << " @" << c.column;
            continue;
        }
        // Must be an ASSERT, since the lines after it read through the optional.
        ASSERT_TRUE(found) << c.line << " @" << c.column;
        EXPECT_EQ(found->word, QString::fromLatin1(c.word)) << c.line << " @" << c.column;
        EXPECT_EQ(found->first, c.first) << c.line;
        EXPECT_EQ(found->last, c.last) << c.line;
    }
    EXPECT_EQ(GetWordAt(QStringLiteral("x = 0x1F;"), 9, false), std::nullopt);  // a number without digits allowed
    EXPECT_EQ(GetWordAt(QString(), 1, true), std::nullopt);
    // Column 3 lies between a blank and "+", so no word touches it on either side.
    EXPECT_EQ(GetWordAt(QStringLiteral("a + b"), 3, true), std::nullopt);
    EXPECT_EQ(GetWordAtCaret(QString(300, u'x'), 1).lineText.size(), 256);
}

TEST(WordAt, IncludeLinesNameTheirFile) {
    EXPECT_EQ(IncludeFileOf(QStringLiteral("#include <16F877.h>")), QStringLiteral("16F877.h"));
    // Leading blanks, upper case and a comment after the name don't matter.
    EXPECT_EQ(IncludeFileOf(QStringLiteral("  #INCLUDE \"lcd.c\"  // driver")), QStringLiteral("lcd.c"));
    EXPECT_EQ(IncludeFileOf(QStringLiteral("#include <16F877.h")), std::nullopt);  // no complete name
    EXPECT_EQ(IncludeFileOf(QStringLiteral("#include \"lcd.c")), std::nullopt);
    EXPECT_EQ(IncludeFileOf(QStringLiteral("#include <>")), std::nullopt);
    EXPECT_EQ(IncludeFileOf(QStringLiteral("x = \"a\";")), std::nullopt);
}
