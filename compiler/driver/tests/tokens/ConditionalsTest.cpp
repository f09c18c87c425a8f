// The conditional directives: chains of #if, #elif, #else and #endif, #ifdef and #ifndef, the
// constant expression and "defined", false sections skipped over literals and comments, and the
// errors of unbalanced chains.
#include "ScanExpectations.h"

#include <gtest/gtest.h>

namespace zul::compiler::test {
namespace {

// Feeds short sources to the scanner and compares the tokens that come out, joined by spaces,
// together with the errors reported. Letters placed in each section show which one was taken,
// since a skipped section leaves no tokens. Within a chain the first true condition wins and later
// ones are ignored, while chains nested in a skipped section are still matched so that their #else
// and #endif don't end the outer one. Most tests demand an empty error list as well, so skipped
// text must not be diagnosed.
TEST(Conditionals, OnlyTheTakenSectionIsScanned) {
    struct Case {
        const char* source;
        const char* tokens;
    };
    const Case cases[] = {
        {"#if 0\na\n#elif 1\nb\n#else\nc\n#endif\nd", "b d"},
        {"#if 1\na\n#elif 1\nb\n#else\nc\n#endif\nd", "a d"},
        {"#if 0\na\n#elif 0\nb\n#else\nc\n#endif", "c"},
        {"#if 0\na\n#elif 0\nb\n#elif 2\nc\n#endif", "c"},
        {"#if 0\n#if 1\na\n#else\nb\n#endif\nc\n#else\nd\n#endif", "d"},
        {"#if 1\n#if 0\na\n#else\nb\n#endif\nc\n#else\nd\n#endif", "b c"},
        {"#ifdef __DEVICE__\na\n#endif\n#ifndef __DEVICE__\nb\n#endif", "a"},
        {"#define M\n#ifdef M\na\n#else\nb\n#endif\n#ifndef M\nc\n#else\nd\n#endif", "a d"},
        {"#pragma if 1\na\n#pragma endif", "a"},
        {"#if 1\n+\n#endif", "+"},
        {"#if 0\nprintf(\"#endif\");\nc = '#';\n// #endif\n/* #else\n */\n#endif\nz", "z"},
        {"#if 0\nthis isn't code, it's text\n#endif\nz", "z"},
        {"#if 0\n#bogus directive\n#endif\nz", "z"},
        {"#if 0 // comment\na\n#endif /* done */\nz", "z"},
    };
    for (const Case& c : cases) {
        ScanHarness harness;
        EXPECT_EQ(TokenText(harness.scan(std::string(c.source) + "\n")), c.tokens) << c.source;
        EXPECT_TRUE(harness.errors().empty()) << c.source;
    }
}

// "defined" asks the user-name table: a variable's name is defined there, but it is no macro for
// #ifdef.
TEST(Conditionals, DefinedAndIfdef) {
    // The leading x is scanned as an ordinary token, which enters it in the user-name table;
    // without it defined(x) would be false. Asking about y twice also shows that the question
    // itself does not define the name.
    ScanHarness harness;
    EXPECT_EQ(TokenText(harness.scan("x\n#ifdef x\na\n#endif\n#if defined(x)\nb\n#endif\n"
                                     "#if defined x && !defined(y) && !DEFINED (y)\nc\n#endif\n")),
              "x b c");
    EXPECT_TRUE(harness.errors().empty());
}

// clang-format off
TEST(Conditionals, ConstantExpressions)
{
    struct Case {
        const char* expression;
        bool value;
    };
    // Values are signed 32-bit and wrap: 0xFFFFFFFF is -1, so adding 2 gives 1. Precedence follows
    // C: 5 & 3 ^ 1 | 8 is 1, then 0, then 8, which is true. The operand that && , || or ?: does
    // not choose may divide by zero without an error.
    const Case cases[] = {
        {"2*3 > 5 && 7 % 4 == 3", true},  {"(1 << 4) == 16", true},       {"-1 < 0", true},
        {"~0 == -1", true},               {"10 / 3 == 3", true},          {"1 ? 0 : 1", false},
        {"0 ? 1 : 2 == 2", true},         {"0 && 1/0", false},            {"1 || 1/0", true},
        {"1 ? 2 : 3/0", true},            {"0x80000000 < 0", true},       {"0xFFFFFFFF + 2 == 1", true},
        {"5 & 3 ^ 1 | 8", true},          {"!!7 == 1", true},             {"'A' == 65", true},
        {"ONE + ONE == 2", true},         {"TWICE(3) == 6", true},        {"+3 - -3 == 6", true},
        {"1 >= 2", false},                {"2 <= 2 != 0", true},          {"(4 >> 1) - 2", false},
    };
    for (const Case& c : cases) {
        ScanHarness harness;
        // The macros come first so that conditions can use them, and the #else makes a false
        // condition print "no" instead of nothing.
        const std::string source =
            std::string("#define ONE 1\n#define TWICE(x) ((x)*2)\n#if ") + c.expression + "\nyes\n#else\nno\n#endif\n";
        EXPECT_EQ(TokenText(harness.scan(source)), c.value ? "yes" : "no") << c.expression;
        EXPECT_TRUE(harness.errors().empty()) << c.expression << ": " << (harness.errors().empty() ? "" : harness.errors()[0]);
    }
}
// clang-format on

// Lines stay counted right around #if lines, with and without a macro at their end.
TEST(Conditionals, LinesAfterIfLines) {
    ScanHarness harness;
    EXPECT_EQ(TokenText(harness.scan("#define A 1\n#if A\n__LINE__\n#endif\n#if 1\n__LINE__\n#endif\n__LINE__\n")),
              "3 6 8");
}

TEST(Conditionals, Errors) {
    ScanHarness harness;
    // Each row gives a source, the errors expected in order, and the tokens left. A condition with
    // an error counts as false, so its section is skipped and scanning goes on after #endif. An
    // undefined name is an error here, not 0 as in standard C. Rows that end inside an open chain
    // are followed by others on the same harness, so an unfinished skip must not carry over.
    ExpectScans(
        harness,
        {
            {"#endif\na", {"#ENDIF with no corresponding #IF"}, "a"},
            {"#else\na", {"ELSE with no corresponding IF"}, "a"},
            {"#if 1\n#else\n#else\n#endif\na", {"ELSE with no corresponding IF"}, "a"},
            {"#if 1\nb\n#elif 0\n#else\n#endif\na", {}, "b a"},
            {"#elif 1\na", {"Invalid Pre-Processor directive"}, "a"},
            {"#if 0\na", {"Missing #ENDIF"}, ""},
            {"#if 1\na", {"Missing #ENDIF"}, "a"},
            {"#if 1\n#else\na", {"Missing #ENDIF"}, ""},
            {"#if 1 2\na\n#endif\nb", {"Extra characters on preprocessor command line"}, "b"},
            {"#if x\na\n#endif\nb", {"Undefined identifier  x"}, "b"},
            {"#if 1/0\na\n#endif", {"Divide by zero"}, ""},
            {"#if (1\na\n#endif", {"Expecting a close paren"}, ""},
            {"#if 1 ? 2\na\n#endif", {"Expecting :"}, ""},
            {"#if\na\n#endif", {"A numeric expression must appear here"}, ""},
            {"#if 1.5\na\n#endif", {"Expression must evaluate to a constant"}, ""},
            {"#if defined(\na\n#endif", {"Expecting an identifier", "A numeric expression must appear here"}, ""},
            {"#ifdef\na\n#endif", {"Expecting an identifier"}, ""},
            {"#ifdef A B\na\n#endif", {"Extra characters on preprocessor command line"}, ""},
        });
}

}  // namespace
}  // namespace zul::compiler::test
