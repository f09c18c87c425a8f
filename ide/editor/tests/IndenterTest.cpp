/*
 * Checks the Indenter's text operations without an editor window. The functions under test take
 * lines and return edits or a changed line, and small helpers apply those edits to a copy so that
 * whole texts can be compared. Block indenting, placing a typed close brace and re-indenting by
 * block structure each have their own table of cases. Lines and columns count from 1.
 */
#include "Indenter.h"

#include <gtest/gtest.h>

using namespace zul;

namespace {

const TabSettings kSpaces3{3, TabType::Spaces};
const TabSettings kTabs3{3, TabType::Tabs};

// The text after applying the edits.
QString applied(StringLines lines, const std::vector<LineEdit>& edits) {
    // Each edit replaces a whole line and none adds or removes one, so the line numbers stay valid
    // while the edits are applied. The lines are taken by value, which leaves the caller's copy as
    // it was.
    for (const LineEdit& e : edits) lines.setLine(e.line, e.text);
    return lines.text();
}

QString formatted(const char* text, int first, int last, int tabSize = 3) {
    const StringLines lines = StringLines::fromText(QString::fromUtf8(text));
    CommentRegions regions;
    // The formatter needs the comment regions of the same text; without the scan it could not tell
    // comment lines, which keep their place, from code.
    regions.rescanAll(lines);
    return applied(lines, Indenter::FormatSelection(lines, regions, first, last, tabSize));
}

}  // namespace

TEST(Indenter, IndentAndUnindentChangeOnlyTheLeadingWhiteSpace) {
    const StringLines lines = StringLines::fromText("a\nb\nc;\n  d\n\te\nf");
    // The indent goes in front of the white space already there: "\te" becomes three blanks, then
    // the tab.
    EXPECT_EQ(applied(lines, Indenter::IndentBlock(lines, 3, 5, false, kSpaces3)), "a\nb\n   c;\n     d\n   \te\nf");
    EXPECT_EQ(applied(lines, Indenter::IndentBlock(lines, 1, 2, false, kTabs3)), "\ta\n\tb\nc;\n  d\n\te\nf");
    // A line loses at most what it has: "  d" gives up two blanks although the step is three, and
    // "a" stays as it is.
    EXPECT_EQ(applied(lines, Indenter::IndentBlock(lines, 1, 6, true, kSpaces3)), "a\nb\nc;\nd\ne\nf");
    struct Case {
        const char* line;
        const char* unindented;
    };
    // One step removes up to three blanks or one tab. Five blanks leave two, a leading tab goes
    // alone and leaves the blanks after it, and in " \tx" the blank goes while the tab stays.
    // Trailing blanks are not touched.
    const Case cases[] = {{"  x", "x"}, {"\t  x", "  x"}, {"     x", "  x"}, {"", ""}, {"x  ", "x  "}, {" \tx", "\tx"}};
    for (const Case& c : cases)
        EXPECT_EQ(Indenter::UnindentLine(QString::fromLatin1(c.line), 3), QString::fromLatin1(c.unindented)) << c.line;
}

TEST(Indenter, ATypedCloseBraceGoesUnderTheLineOfItsOpenBrace) {
    struct Case {
        const char* text;
        TextPosition brace;
        TabSettings tabs;
        const char* line;  // nullptr: nothing changes
        int caret;
    };
    // The brace position is that of the typed '}', and the caret is the column just after it in
    // the new line. In the first case the '{' line is indented by two, so the brace moves from
    // column 5 to 3 and the caret to 4.
    const Case cases[] = {
        {"  if (x) {\n    y;\n    }", {3, 5}, kSpaces3, "  }", 4},
        {"\tif (x) {\n    y;\n    }", {3, 5}, kSpaces3, "   }", 5},  // a tab reaches the next tab stop
        {"    if (x) {\n  }", {2, 3}, kTabs3, "\t }", 4},            // width 4: one tab and one blank
        {"  {\n    y; }", {2, 8}, kSpaces3, nullptr, 0},             // code before the '}'
        {"    }", {1, 5}, kSpaces3, nullptr, 0},                     // no partner
        {"{\n    } x", {2, 5}, kSpaces3, "} x", 2},
    };
    for (const Case& c : cases) {
        const StringLines lines = StringLines::fromText(QString::fromUtf8(c.text));
        const auto moved = Indenter::AutoPositionCloseBrace(lines, c.brace, c.tabs);
        if (!c.line) {
            EXPECT_FALSE(moved) << c.text;
            continue;
        }
        ASSERT_TRUE(moved) << c.text;
        EXPECT_EQ(moved->text, QString::fromLatin1(c.line)) << c.text;
        EXPECT_EQ(moved->caretColumn, c.caret) << c.text;
    }
}

TEST(Indenter, FormatSelectionIndentsByBlockStructure) {
    struct Case {
        const char* text;
        int first, last;
        const char* result;
    };
    // The first and last line are both included. Case labels and plain labels stand at the level
    // of the enclosing braces with their statements one step deeper, and lines between #asm and
    // #endasm are left alone.
    const Case cases[] = {
        {"if (x)\ny = 1;\nz = 2;", 1, 3, "if (x)\n   y = 1;\nz = 2;"},
        {"switch (x)\n{\ncase A:\ny = 1;\nbreak;\ndefault:\nz = 2;\n}", 1, 8,
         "switch (x)\n{\ncase A:\n   y = 1;\n   break;\ndefault:\n   z = 2;\n}"},
        {"void f()\n{\nif (a)\n{\nb();\n}\nreturn;\n}", 1, 8,
         "void f()\n{\n   if (a)\n   {\n      b();\n   }\n   return;\n}"},
        {"{\n/* a\nb */\nx;\n}", 1, 5, "{\n/* a\nb */\n   x;\n}"},  // comment lines keep their place
        {"#define INIT \\\nx = 1; \\\ny = 2;\nz = 3;", 1, 4, "#define INIT \\\n   x = 1; \\\n   y = 2;\nz = 3;"},
        {"#asm\nbtfss x\nmovlw 5\n#endasm\nx;", 1, 5, "#asm\nbtfss x\nmovlw 5\n#endasm\nx;"},
        {"x = 1 // c\ny;", 1, 2, "x = 1 // c\ny;"},                            // a "//" ends the statement
        {"   a;\nb;\nif (c)\nd;", 2, 4, "   a;\n   b;\n   if (c)\n      d;"},  // the line above sets the base
        {"{\nlabel:\nx;\n}", 1, 4, "{\nlabel:\n   x;\n}"},
        {"{\nc = '{';\nx;\n}", 1, 4, "{\n   c = '{';\n   x;\n}"},  // a brace between quotes
    };
    for (const Case& c : cases) EXPECT_EQ(formatted(c.text, c.first, c.last), QString::fromUtf8(c.result)) << c.text;
}
