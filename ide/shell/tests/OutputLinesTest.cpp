/*
 * Checks how a line of the compiler's or the search's output is turned into a place in the source,
 * a message, a name and a help page. The parsed position gives file, line and columns; the message
 * taken from it may end with a name, which is then looked up on the source line to get better
 * columns. A further step turns compiler columns, which skip tabs and count bytes, into editor
 * columns. The functions work on strings alone, so the tests need neither files nor windows, and a
 * line that does not fit gives an empty result instead of a guess.
 */
#include "OutputLines.h"

#include <gtest/gtest.h>

using namespace zul;

namespace {

// Puts a position into one string so that a table row can state it: file, line, first and last
// column with blanks between, or "-" when the line leads nowhere.
std::string shown(const std::optional<SourcePosition>& p) {
    if (!p) return "-";
    return p->file.toStdString() + " " + std::to_string(p->line) + " " + std::to_string(p->firstColumn) + " " +
           std::to_string(p->lastColumn);
}

}  // namespace

TEST(OutputLines, ErrorLinesLeadToTheirFileLineAndColumns) {
    struct Case {
        const char* line;
        const char* position;
    };
    const Case cases[] = {
        {"*** Error 12 \"/w/main.c\" Line 12(5,9): Undefined identifier   x", "/w/main.c 12 5 9"},
        {">>> Warning 203 \"/w/a b.c\" Line 4(1,3): Condition always TRUE", "/w/a b.c 4 1 3"},
        {"--- Info 300 \"/w/main.c\" Line 7(2,2): More info:   disk gone", "/w/main.c 7 2 2"},
        {"*** \"/w/main.c\" Line 3: Error #12: Undefined identifier", "/w/main.c 3 -1 -1"},
        {"... \"main.c\" Line 2(1,4): int x: y;", "main.c 2 1 4"},
        {"Error[12]   /w/main.c 3 : Undefined identifier", "/w/main.c 3 -1 -1"},  // MPLAB form ("Standard")
        {"Error[76] /w/a b.c 9 : Expect ;", "/w/a b.c 9 -1 -1"},
        {"Error[203]   /w/main.c 4 : Condition always TRUE : x", "/w/main.c 4 -1 -1"},
        {"Error[12]   9 : no file", "-"},
        {"Error[12]   /w/main.c x9 : not a number", "-"},
        {"Error[12   /w/main.c 9 : no bracket", "-"},
        {"..........", "-"},  // no quote as fifth character
        {"", "-"},
        {"*** Error 12 \"/w/main.c\" Line x2(5,9): bad field", "-"},  // not a number: ignored
        {"*** Error 12 \"/w/main.c\" Line 12(5,z): bad field", "-"},
        {"*** Error 12 \"/w/main.c\" no colon", "-"},
        {"*** Error 12 \"/w/main.c", "-"},
        {"      18 Errors,  0 Warnings.", "-"},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(ErrorLinePosition(QString::fromLatin1(c.line))), c.position) << c.line;
}

// The message of an error line and the name it ends with; where that name stands on the source line.
TEST(OutputLines, TheNameAnErrorIsAboutAndItsColumns) {
    EXPECT_EQ(ErrorLinePosition(QStringLiteral("*** Error 12 \"/w/m.c\" Line 5(17,18): Undefined identifier   count"))
                  ->message,
              QStringLiteral("Undefined identifier   count"));
    EXPECT_EQ(ErrorLinePosition(QStringLiteral("Error[12]   /w/m.c 5 : Undefined identifier   count"))->message,
              QStringLiteral("Undefined identifier   count"));
    // In this form the error number comes after the line number, so it stays part of the message;
    // in the other two it stands before the file and is left out.
    EXPECT_EQ(
        ErrorLinePosition(QStringLiteral("*** \"/w/m.c\" Line 5: Error #12: Undefined identifier   count"))->message,
        QStringLiteral("Error #12: Undefined identifier   count"));

    // The name is what follows a run of several blanks at the end of the message. Trailing blanks
    // are dropped, so "x2  " gives "x2", and a single blank is just the space between two words.
    EXPECT_EQ(ErrorMessageName(QStringLiteral("Undefined identifier   undefined_var")),
              QStringLiteral("undefined_var"));
    EXPECT_EQ(ErrorMessageName(QStringLiteral("Undefined identifier   x2  ")), QStringLiteral("x2"));
    EXPECT_EQ(ErrorMessageName(QStringLiteral("Expect ;")), QString());
    EXPECT_EQ(ErrorMessageName(QStringLiteral("A numeric expression must appear here")), QString());  // one blank
    EXPECT_EQ(ErrorMessageName(QStringLiteral("Constant out of the valid range   300")), QString());  // a number
    EXPECT_EQ(ErrorMessageName(QString()), QString());

    using Columns = std::optional<std::pair<int, int>>;
    // the compiler reports the "=" after the name (0-based 17, editor column 18): the name is before it
    EXPECT_EQ(NameColumns(QStringLiteral("   undefined_var = 3;"), QStringLiteral("undefined_var"), 18),
              Columns({4, 17}));
    // whole words only, the last one at or before the column; else the first after it
    EXPECT_EQ(NameColumns(QStringLiteral("x = xy + x;"), QStringLiteral("x"), 11), Columns({10, 11}));
    // The result is the first column and the one after the last, counted from 1. From column 4 the
    // nearest "x" at or before it is the first character, hence {1, 2}; the "x" that starts "xy"
    // is no whole word.
    EXPECT_EQ(NameColumns(QStringLiteral("x = xy + x;"), QStringLiteral("x"), 4), Columns({1, 2}));
    // Nothing stands at or before column 1, so the search goes forward: "count" starts at index 8,
    // giving 8 + 1 = 9 and 9 + 5 = 14.
    EXPECT_EQ(NameColumns(QStringLiteral("a = b + count;"), QStringLiteral("count"), 1), Columns({9, 14}));
    // "count" is just the start of "counter", so there is no match; an empty name does not match
    // anywhere either.
    EXPECT_EQ(NameColumns(QStringLiteral("counter = 1;"), QStringLiteral("count"), 9), std::nullopt);
    EXPECT_EQ(NameColumns(QStringLiteral("count = 1;"), QString(), 1), std::nullopt);
}

TEST(OutputLines, FindResultsLeadToTheirLineAndColumns) {
    // The expected text starts with a blank because the file is left empty for a find result. The
    // question mark and the colons in the found source line do not disturb the numbers.
    EXPECT_EQ(shown(FindResultPosition(QStringLiteral("... \"blink.c\" Line 8(7,20): a = b ? x : y; // c: d"))),
              " 8 7 20");
    EXPECT_EQ(shown(FindResultPosition(QStringLiteral("... \"blink.c\" Line 8(7,x): a"))), "-");
    EXPECT_EQ(shown(FindResultPosition(QStringLiteral("... \"blink.c\" nothing"))), "-");
    // The line must start with the three dots; the rest of it would fit.
    EXPECT_EQ(shown(FindResultPosition(QStringLiteral("x \"blink.c\" Line 8(7,9): a"))), "-");
}

TEST(OutputLines, HelpOnAMessageTakesTheNumberAfterError) {
    // Help pages of messages are the error number plus 1000, so 23 gives 1023.
    EXPECT_EQ(MessageHelpNumber(QStringLiteral("*** Error 23 \"m.c\" Line 1(1,2): Can not change device type")), 1023);
    EXPECT_EQ(MessageHelpNumber(QStringLiteral("*** \"m.c\" Line 3: Error #12: Undefined identifier")), 1012);
    // A warning has a number but no page of this kind.
    EXPECT_EQ(MessageHelpNumber(QStringLiteral(">>> Warning 203 \"m.c\" Line 4(1,3): Condition always TRUE")),
              std::nullopt);
    EXPECT_EQ(MessageHelpNumber(QStringLiteral("Error[12]   m.c 3 : x")), std::nullopt);
    // The line starts with dots, so neither the "Error" in the file name nor the one in the quoted
    // text counts.
    EXPECT_EQ(MessageHelpNumber(QStringLiteral("... \"Error.c\" Line 1(1,2): Error 5")), std::nullopt);
    EXPECT_EQ(MessageHelpNumber(QStringLiteral("*** Error without a number")), std::nullopt);
}

TEST(OutputLines, CompilerColumnsSkipTabsAndCountUtf8Bytes) {
    // "\tx =\t\tfoo;": the compiler's columns from 0 are x 0, blank 1, "=" 2, f 3 ... ";" 6.
    const QString tabs = QStringLiteral("\tx =\t\tfoo;");
    // The result counts characters from 1, with tabs included. "x" has index 1 in the string, so
    // compiler column 0 becomes 2; "f" has index 6 after three tabs, so column 3 becomes 7.
    EXPECT_EQ(CharacterColumnOfCompilerColumn(tabs, 0, true), 2);
    EXPECT_EQ(CharacterColumnOfCompilerColumn(tabs, 2, true), 4);
    EXPECT_EQ(CharacterColumnOfCompilerColumn(tabs, 3, true), 7);
    EXPECT_EQ(CharacterColumnOfCompilerColumn(tabs, 6, true), 10);
    EXPECT_EQ(CharacterColumnOfCompilerColumn(tabs, 7, true), 11);  // one past the end
    // Past the end each further compiler column adds one, so a mark behind the last character
    // still gets a column: 11 + 2 = 13.
    EXPECT_EQ(CharacterColumnOfCompilerColumn(tabs, 9, true), 13);
    // "é" is two bytes in a UTF-8 file and one in a Latin-1 file; "𝄞" is four bytes, two QChars.
    const QString accents = QStringLiteral("/*é*/ x \U0001D11E y");
    // The flag says whether the file is UTF-8. "x" has index 6 in the string, but the two bytes of
    // "é" put it at byte 7; in Latin-1 it is at byte 6. Both give column 7.
    EXPECT_EQ(CharacterColumnOfCompilerColumn(accents, 7, true), 7);  // x
    EXPECT_EQ(CharacterColumnOfCompilerColumn(accents, 6, false), 7);
    // "y" is at byte 14: "x" 7, a blank 8, the four-byte character 9 to 12, a blank 13. In the
    // string that character takes the indexes 8 and 9, so "y" has index 11 and column 12.
    EXPECT_EQ(CharacterColumnOfCompilerColumn(accents, 14, true), 12);  // y after the four-byte character
}
