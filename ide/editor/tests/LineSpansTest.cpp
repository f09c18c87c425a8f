/*
 * Checks how one line of text is cut into coloured spans, and the fill colours of file-compare
 * lines. A helper scans the whole text for comment regions first, because a line may lie in a
 * comment that began above it, and then asks for the spans of one line. Spans are compared as
 * text, so a failure prints them. Columns count from 1 and the end column is included.
 */
#include "CommentRegions.h"
#include "LineSpans.h"

#include <gtest/gtest.h>

using namespace zul;

namespace {

constexpr ColorElement F = ColorElement::Font;
constexpr ColorElement S = ColorElement::Selection;
constexpr ColorElement C = ColorElement::Comments;
constexpr ColorElement K = ColorElement::Keywords;
constexpr ColorElement P = ColorElement::Preprocessors;
constexpr ColorElement B = ColorElement::BraceMatching;

// The element is written as its number, so "[1-3 n]" means columns 1 to 3 drawn as element n. An
// empty line gives an empty string.
std::string show(const std::vector<LineSpan>& spans) {
    std::string s;
    for (const auto& span : spans)
        s += "[" + std::to_string(span.from) + "-" + std::to_string(span.to) + " " + std::to_string(int(span.element)) +
             "]";
    return s;
}

// The spans of line `line` of `text` with the regions of a full scan.
std::vector<LineSpan> spansOf(const char* text, int line = 1, LineMarks marks = {}) {
    const StringLines lines = StringLines::fromText(QString::fromUtf8(text));
    CommentRegions regions;
    regions.rescanAll(lines);
    const QString t = lines.line(line);
    return LineSpans(t, regions.regionsOnLine(line, int(t.size())), marks);
}

}  // namespace

TEST(LineSpans, KeywordsAreThe39WordsWithoutCaseUnder11Characters) {
    for (const char* word : {"int1", "INT16", "Int32", "int8", "int", "VOLATILE", "while", "Separate", "entry"})
        EXPECT_TRUE(IsKeyword(QString::fromLatin1(word))) << word;
    // The list holds near misses: longer words that start with a keyword, a digit that makes no
    // known type, the empty string, and words of 11 characters, one over the limit.
    for (const char* word : {"integer", "i", "", "int2", "volatilexyz", "unsignedabc", "_int", "inline_"})
        EXPECT_FALSE(IsKeyword(QString::fromLatin1(word))) << word;
}

TEST(LineSpans, ColoursKeywordsPreprocessorWordsCommentsAndLeavesStringsInTheFont) {
    struct Case {
        const char* text;
        int line;
        std::vector<LineSpan> spans;
    };
    // Neighbouring characters of one element form a single span, and the spans cover the line
    // without gaps. In the fourth case the quoted int stays in the span 1 to 11 together with the
    // code around it, and colouring resumes with char at column 12. The fifth case has a quote
    // character between apostrophes, which must not open a string.
    const Case cases[] = {
        {"#include <stdio.h>", 1, {{1, 8, P}, {9, 18, F}}},
        {"int x; // c /* d", 1, {{1, 3, K}, {4, 7, F}, {8, 16, C}}},
        {"a /* b */ int", 1, {{1, 2, F}, {3, 9, C}, {10, 10, F}, {11, 13, K}}},
        {"s = \"int\"; char c;", 1, {{1, 11, F}, {12, 15, K}, {16, 18, F}}},
        {"c = '\"'; int x;", 1, {{1, 9, F}, {10, 12, K}, {13, 15, F}}},
        {"x /* int", 1, {{1, 2, F}, {3, 8, C}}},  // the open region's end (length + 2) is cut at the text
        {"/* a\nint b */ int c", 2, {{1, 8, C}, {9, 9, F}, {10, 12, K}, {13, 14, F}}},
        {"/* x */ /* y */", 1, {{1, 7, C}, {8, 8, F}, {9, 15, C}}},
        {"while(i)return;", 1, {{1, 5, K}, {6, 8, F}, {9, 14, K}, {15, 15, F}}},
        {"", 1, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(show(spansOf(c.text, c.line)), show(c.spans)) << c.text;
}

TEST(LineSpans, SelectionAndFlashedBracketsAreDrawnOverTheColours) {
    LineMarks braces;
    braces.brace1 = 2;
    braces.brace2 = 4;
    EXPECT_EQ(show(spansOf("f(a)", 1, braces)), show({{1, 1, F}, {2, 2, B}, {3, 3, F}, {4, 4, B}}));
    LineMarks both = braces;
    // The selection wins over a flashed bracket: column 2 is both, and is drawn as selected, while
    // the bracket in column 4 lies outside the selection and keeps its flash.
    both.selection = {1, 2};
    EXPECT_EQ(show(spansOf("f(a)", 1, both)), show({{1, 2, S}, {3, 3, F}, {4, 4, B}}));
    LineMarks all;
    // The selection runs to column 100 but the text has 11 characters, so the span is cut at 11.
    // It also replaces the keyword and comment spans below it.
    all.selection = {1, 100};
    EXPECT_EQ(show(spansOf("int /* x */", 1, all)), show({{1, 11, S}}));
}

TEST(LineSpans, FileCompareLinesAreRedOrGreenLighterOnPaper) {
    EXPECT_EQ(DiffLineKindOf(u"D  12 x"), DiffLineKind::Deleted);
    EXPECT_EQ(DiffLineKindOf(u"I  12 x"), DiffLineKind::Inserted);
    // The letter counts in the first column alone; after a blank the line is plain.
    EXPECT_EQ(DiffLineKindOf(u" D"), DiffLineKind::Plain);
    EXPECT_EQ(DiffLineFill(DiffLineKind::Deleted, false), 0xFF0000u);
    EXPECT_EQ(DiffLineFill(DiffLineKind::Deleted, true), 0xFF8080u);
    EXPECT_EQ(DiffLineFill(DiffLineKind::Inserted, false), 0x008000u);
    EXPECT_EQ(DiffLineFill(DiffLineKind::Inserted, true), 0x00B000u);
}
