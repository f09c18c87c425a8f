/*
 * Checks FindPartner and BracketColumnAtCaret against small C texts whose expected columns were
 * counted by hand. Each text becomes a StringLines, so an LF in the literal starts a new line, and
 * lines and columns count from 1. Results are compared as "line:column" or "none", which keeps a
 * missing partner distinct from a position.
 */
#include "BraceMatcher.h"

#include <gtest/gtest.h>

using namespace zul;

namespace {

std::string show(std::optional<TextPosition> p) {
    return p ? std::to_string(p->line) + ":" + std::to_string(p->column) : "none";
}

}  // namespace

TEST(BraceMatcher, FindsThePartnerSkippingStringsCommentsAndCharacterLiterals) {
    struct Case {
        const char* text;
        TextPosition from;
        const char* partner;
    };
    const Case cases[] = {
        {"f(a, (b))", {1, 9}, "1:2"},
        {"f(a, (b))", {1, 2}, "1:9"},
        {"(\")\")", {1, 1}, "1:5"},
        {"(\")\")", {1, 5}, "1:1"},
        {"( /* ) */ )", {1, 1}, "1:11"},
        {"( /* ) */ )", {1, 11}, "1:1"},
        {"( // )\n)", {1, 1}, "2:1"},
        {"(\n// (\n)", {3, 1}, "1:1"},     // a partner after "//" is passed over
        {"x // )", {1, 6}, "none"},        // a bracket after "//" has none
        {"( \"\\\"(\" )", {1, 1}, "1:9"},  // a string with an escaped quote and a bracket
        {"( \"\\\"(\" )", {1, 9}, "1:1"},
        {"( '(' )", {1, 1}, "1:7"},  // a bracket between single quotes is a character
        {"( ')' )", {1, 7}, "1:1"},
        {"( '\"' )", {1, 1}, "1:7"},
        {"{\n  a[i] = b[(j)];\n}", {1, 1}, "3:1"},
        {"{\n  a[i] = b[(j)];\n}", {2, 6}, "2:4"},
        {"(\"a\\\n)\")", {1, 1}, "2:3"},  // an escaped line end keeps the string open
        {"((", {1, 1}, "none"},
        {"a", {1, 1}, "none"},
        {"/* ( */ )", {1, 9}, "none"},
    };
    for (const Case& c : cases) {
        const StringLines lines = StringLines::fromText(QString::fromUtf8(c.text));
        // The last two arguments are the first and last line that may be read; here they span the
        // whole text.
        EXPECT_EQ(show(BraceMatcher::FindPartner(lines, c.from, 1, lines.lineCount())), c.partner)
            << c.text << " from " << c.from.line << ":" << c.from.column;
    }
}

TEST(BraceMatcher, ReadsOnlyTheLinesItIsGiven) {
    const StringLines lines = StringLines::fromText("(\n\n)\n(");
    EXPECT_EQ(show(BraceMatcher::FindPartner(lines, {1, 1}, 1, 2)), "none");
    EXPECT_EQ(show(BraceMatcher::FindPartner(lines, {1, 1}, 1, 3)), "3:1");
    EXPECT_EQ(show(BraceMatcher::FindPartner(lines, {3, 1}, 2, 4)), "none");
}

TEST(BraceMatcher, TheCaretStandsOnTheBracketAtOrBeforeIt) {
    struct Case {
        const char* line;
        int caret;
        int column;  // 0: none
    };
    // In "f(a)" caret 5 is behind the last character and takes the ")" before it at 4; caret 3
    // likewise takes the "(" at 2. Caret 9 in "x" is past the line's end and must give none.
    const Case cases[] = {{"f(a)", 5, 4}, {"f(a)", 2, 2}, {"f(a)", 3, 2}, {"f(a)", 1, 0}, {"", 1, 0}, {"x", 9, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(BracketColumnAtCaret(QString::fromLatin1(c.line), c.caret).value_or(0), c.column)
            << c.line << " " << c.caret;
}
