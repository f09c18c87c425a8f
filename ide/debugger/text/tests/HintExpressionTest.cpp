// The expression a value hint evaluates, for the pointer at each character of a few lines.
#include "HintExpression.h"

#include <gtest/gtest.h>

namespace zul::debugger {
namespace {

struct Case {
    const char* line;
    const char* expected;  // one entry per column of the line, "|" between entries
};

std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t bar; (bar = text.find('|', start)) != std::string::npos; start = bar + 1)
        out.push_back(text.substr(start, bar - start));
    out.push_back(text.substr(start));
    return out;
}

const Case kCases[] = {
    {"x = (a+b);", "x||||(a+b)|a||b|(a+b)|"},
    {"s.b[2]", "s||s.b|s.b[2]||s.b[2]"},
    {"f((a), c)", "f|((a), c)|(a)|a|(a)|||c|((a), c)"},
    {"p . q [ i ]", "p||||p.q||p.q[ i ]||i||p.q[ i ]"},
    {"arr[i][j].v", "arr|arr|arr|arr[i]|i|arr[i]|arr[i][j]|j|arr[i][j]||arr[i][j].v"},
    {".b c1 2x", "|||c1|c1|||"},
    {"(a", "|a"},
    {"a)", "a|"},
    {"t[1", "t||"},
};

TEST(HintExpressionTest, ExpressionAtEachColumn) {
    for (const Case& c : kCases) {
        const std::vector<std::string> expected = split(c.expected);
        const std::string line = c.line;
        ASSERT_EQ(expected.size(), line.size()) << line;
        for (std::size_t column = 0; column < line.size(); ++column)
            EXPECT_EQ(ExtractHintExpression(line, column), expected[column]) << line << " at " << column;
    }
}

TEST(HintExpressionTest, ColumnBeyondTheLineOrItsReadPart) {
    EXPECT_EQ(ExtractHintExpression("abc", 3), "");
    EXPECT_EQ(ExtractHintExpression("", 0), "");
    std::string longLine(254, ' ');
    longLine.append("ab");
    EXPECT_EQ(ExtractHintExpression(longLine, 254), "a");  // the line is read to its 255th character
    EXPECT_EQ(ExtractHintExpression(longLine, 255), "");
}

}  // namespace
}  // namespace zul::debugger
