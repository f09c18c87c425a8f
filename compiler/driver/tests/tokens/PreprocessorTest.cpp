// The preprocessor: object-like and function-like macros, "#" and "##", the predefined names,
// command-line defines, GETENV, #undef and the expansion errors.
#include "ScanHarness.h"
#include "TokenText.h"

#include "Preprocessor.h"

#include <gtest/gtest.h>

#include <regex>

namespace zul::compiler::test {
namespace {

// One row of an expansion table. The source carries no final newline, since expectExpansions adds
// it, and the tokens are the expected TokenText form with one blank between tokens. Both are
// std::string so that rows can be put together at run time, as the 25-parameter case does.
struct Expansion {
    std::string source;
    std::string tokens;
};

// Scans each row in a harness of its own, so a macro defined by one row cannot reach the next. The
// defines text is handed to the scan of every row in the call, with tabs between its definitions.
void expectExpansions(const std::vector<Expansion>& cases, const std::string& defines = {}) {
    for (const Expansion& c : cases) {
        ScanHarness harness;
        EXPECT_EQ(TokenText(harness.scan(c.source + "\n", defines)), c.tokens) << c.source;
        // Checked apart from the tokens, because a row can give the right tokens and still have
        // reported an error.
        EXPECT_TRUE(harness.errors().empty()) << c.source << "\n"
                                              << (harness.errors().empty() ? "" : harness.errors()[0]);
    }
}

// Puts the separator before each copy except the first, so ("9", 3) gives "9 9 9" with no blank at
// the end. A count of zero gives an empty string.
std::string repeated(const std::string& text, int times, const std::string& between = " ") {
    std::string result;
    for (int n = 0; n < times; ++n) result += (n ? between : "") + text;
    return result;
}

TEST(Preprocessor, MacrosWithAndWithoutParameters) {
    // The blank in "F (x)" decides that F has no parameters, so its body is "( x )". Commas inside
    // parentheses, strings or character constants do not split arguments: ',' arrives whole and
    // scans as 44, its character code. Arguments left out at the end are empty, which is why F(1)
    // with three parameters gives just "1".
    expectExpansions({
        {"#define F(x) x+1\nF(2)", "2 + 1"},
        {"#define F (x)\nF", "( x )"},
        {"#define EMPTY\nEMPTY x", "x"},
        {"#define A B+1\n#define B 2\nA", "2 + 1"},
        {"#define F() 7\nF ( )", "7"},
        {"#define F(a,b) b a\nF((1,2), \",)\")", "\",)\" ( 1 , 2 )"},
        {"#define F(a,b) b a\nF(',', 1)", "1 44"},
        {"#define F(a,b) a b\nF(1,  // first\n 2)", "1 2"},
        {"#define F(a,b,c) a b c\nF(1)", "1"},
        {"#define _P(_x) _x+_x\n_P(5)", "5 + 5"},
        {"#define F(x) x\n#define G F(3)\nG", "3"},
        {"#define LONG_BODY(a) (a \\\n + a)\nLONG_BODY(4)", "( 4 + 4 )"},
    });
}

// Every occurrence of every parameter is replaced once: an argument that names another parameter is
// not replaced again, and no count limits the occurrences or the parameters.
TEST(Preprocessor, EveryParameterOccurrenceIsReplacedOnce) {
    std::string parameters, body, arguments, sum;
    // Builds four texts in step. After n = 2 they are "p1,p2", "p1+p2", "1,2" and "1 + 2". The sum
    // has blanks because it is compared with TokenText output, while the other three become
    // source.
    for (int n = 1; n <= 25; ++n) {
        const std::string separator = n > 1 ? "," : "";
        parameters += separator + "p" + std::to_string(n);
        body += (n > 1 ? "+" : "") + std::string("p") + std::to_string(n);
        arguments += separator + std::to_string(n);
        sum += (n > 1 ? " + " : "") + std::to_string(n);
    }
    // In the first row the argument b has the name of the second parameter. Replacing a and then b
    // over the whole body would turn "a+b" into "b+b" and then "1+1", so "b + 1" shows that
    // inserted text is not searched for parameters.
    expectExpansions({
        {"#define F(a,b) a+b\nF(b,1)", "b + 1"},
        {"#define T(x) " + repeated("x", 40) + "\nT(9)", repeated("9", 40)},
        {"#define SUM(" + parameters + ") " + body + "\nSUM(" + arguments + ")", sum},
    });
}

TEST(Preprocessor, StringizingAndPasting) {
    // Stringizing drops the blanks around an argument but keeps those inside it. Pasting takes the
    // argument as written: P(A, 1) gives A1 and not 51, although A is a macro. A parameter name
    // inside quotes is left alone, so 'x' is still 120, the code of the letter x.
    expectExpansions({
        {"#define S(x) #x\nS(say \"hi\\n\")", "\"say \"hi\\n\"\""},
        {"#define S(x) #x\nS(  a  +  b  )", "\"a  +  b\""},
        {"#define P(a,b) a ## b\nP(x, y)", "xy"},
        {"#define P(a,b) a##b##1\nP(x, y)", "xy1"},
        {"#define A 5\n#define P(a,b) a ## b\nP(A, 1)", "A1"},
        {"#define Q(x) \"x\" 'x'\nQ(1)", "\"x\" 120"},
    });
}

// A macro may be used in the arguments of itself: the arguments are expanded before they are put in.
TEST(Preprocessor, NestedUsesOfTheSameMacro) {
    // In the first row the inner MAX(1,2) is expanded once as an argument and then put in at both
    // places where a stands, so its full text appears twice in the result.
    expectExpansions({
        {"#define MAX(a,b) ((a)>(b)?(a):(b))\nMAX(MAX(1,2),3)",
         "( ( ( ( 1 ) > ( 2 ) ? ( 1 ) : ( 2 ) ) ) > ( 3 ) ? ( ( ( 1 ) > ( 2 ) ? ( 1 ) : ( 2 ) ) ) : ( 3 ) )"},
        {"#define ID(x) x\nID(ID(ID(7)))", "7"},
        {"#define ADD(a,b) a+b\n#define TWICE(x) ADD(x,x)\nTWICE(ADD(1,2))", "1 + 2 + 1 + 2"},
    });
}

TEST(Preprocessor, PredefinedNames) {
    ScanHarness harness;
    // No #device line has been read at this point, so __DEVICE__ yields no token at all and 2 is
    // directly followed by the semicolon.
    EXPECT_EQ(TokenText(harness.scan("__QOI__ x\n__LINE__ __DEVICE__ ;\n")), "\"3.190\" x 2 ;");
    EXPECT_EQ(TokenText(harness.scan("#device PIC18F452\n__DEVICE__\n")), "452");
    EXPECT_EQ(TokenText(harness.scan("__FILE__\n")), "\"" + harness.sourcePath() + "\"");
    const std::vector<ScannedToken> stamp = harness.scan("__DATE__ ; __TIME__\n");
    // Must be an ASSERT, because the checks below index the date at 0 and the time at 2, on either
    // side of the semicolon.
    ASSERT_EQ(stamp.size(), 3u);
    // The pattern has to match the entire text, so it also shows that a string token's text is
    // held without its quotes. TokenText adds them for display.
    EXPECT_TRUE(std::regex_match(stamp[0].text, std::regex("[0-3][0-9]-[A-Z][a-z][a-z]-[0-9][0-9]"))) << stamp[0].text;
    EXPECT_TRUE(std::regex_match(stamp[2].text, std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]"))) << stamp[2].text;
    // The line of a macro at the end of a line is the line it is on.
    EXPECT_EQ(TokenText(harness.scan("#define L __LINE__\n\nL\nL\n")), "3 4");
}

// The intermediate file holds the source as read, each character once: replacement text is not
// written, the character after a macro name is written where it stands.
TEST(Preprocessor, TheIntermediateFileHoldsTheSourceAsWritten) {
    ScanHarness harness;
    harness.scan("#define A 1\n#define F(x) x\nA A;\nF(2)\nA\n#if A\n#endif\n");
    EXPECT_TRUE(harness.errors().empty());
    const std::vector<std::string> lines = harness.intermediateLines();
    // Stops the test before lines[6] is read from a file that came out too short.
    ASSERT_GE(lines.size(), 7u);
    // The " A" before the number is not the macro A: it also follows "#endif", whose source has
    // none. Each line checked here ends with this tail and its source line number, so lines[2]
    // carries 3. The last one has a further E.
    EXPECT_EQ(lines[2], "A A; A    3 :");
    EXPECT_EQ(lines[3], "F(2) A    4 :");
    EXPECT_EQ(lines[4], "A A    5 :");
    EXPECT_EQ(lines[5], "#if A A    6 :");
    EXPECT_EQ(lines[6], "#endif A    7 :E");
}

TEST(Preprocessor, IncludeNameFromAMacro) {
    ScanHarness harness;
    // The header has to exist in the harness's folder before the scan opens it. Its token comes
    // ahead of "after", so the included text is read at the place of the directive.
    harness.folder().write("part.h", "from_header\n");
    EXPECT_EQ(TokenText(harness.scan("#define HEADER \"part.h\"\n#include HEADER\nafter\n")), "from_header after");
    EXPECT_TRUE(harness.errors().empty());
}

TEST(Preprocessor, CommandLineDefines) {
    // Quotes around a command-line value are removed, so B gives the name x and not a string. C
    // has no value and still scans as its own name.
    expectExpansions({{"A B C", "1 x C"}}, "A=1\tB=\"x\"\tC");
    // A second equals sign ends the value: A=1=9 defines A as 1.
    expectExpansions({{"A B", "1 2"}}, "A=1=9\tB=2");
    ScanHarness harness;
    harness.scan("x\n", "A=1\tB=\"x\"");
    EXPECT_EQ(harness.session().preprocessor().commandLineDefineTexts(),
              (std::vector<std::string>{"#define A 1", "#define B x"}));
    // Pins the number of the first command-line define, and that this form of the text has no
    // leading "#define".
    EXPECT_EQ(harness.session().preprocessor().GetDefineText(6), "A 1");
}

TEST(Preprocessor, GetenvAnswersFromThePartAndTheCompiler) {
    // Names are matched without regard to case, both GETENV itself and the name asked for, and an
    // unknown name answers 0. Answers follow the directives read before them: ADC=10 sets the
    // resolution, NOWDT turns the fuse answer from 0 to 1, and #id 0x1234 comes back as 4660. The
    // last row asks from within an #if.
    expectExpansions({
        {"GETENV(\"BITS_PER_INSTRUCTION\") GETENV(\"bytes_per_address\") GETENV(\"NO_SUCH_NAME\")", "16 1 0"},
        {"GETENV(\"VERSION_STRING\") getenv ( \"TIMER0\" )", "\"3.190\" 1"},
        {"#device PIC18F452\nGETENV(\"DEVICE\") GETENV(\"PROGRAM_MEMORY\") GETENV(\"DATA_EEPROM\") GETENV(\"STACK\")",
         "\"PIC18F452\" 32768 256 31"},
        {"#device PIC18F452\nGETENV(\"PIN:A7\") GETENV(\"PIN:E2\") GETENV(\"PIN:I0\") GETENV(\"CCP2\") GETENV(\"CCP3\")",
         "0 1 0 1 0"},
        {"#device PIC18F452\nGETENV(\"UART\") GETENV(\"SPI\") GETENV(\"ADC_CHANNELS\") GETENV(\"CLOCK\") GETENV(\"ICD\")",
         "1 1 8 4000000 0"},
        {"#device PIC18F452 ADC=10\nGETENV(\"ADC_RESOLUTION\") GETENV(\"FLASH_WRITE_SIZE\")", "10 8"},
        {"#device PIC18F452\nGETENV(\"FUSE_VALID:HS\") GETENV(\"FUSE_VALID:XYZ\") GETENV(\"FUSE_SET:WDT\") "
         "GETENV(\"FUSE_SET:NOWDT\")",
         "1 0 1 0"},
        {"#device PIC18F452\n#fuses NOWDT\n#id 0x1234\nGETENV(\"FUSE_SET:NOWDT\") GETENV(\"ID\")", "1 4660"},
        {"#define NAME \"STACK\"\n#device PIC18F452\n#if GETENV(\"STACK\") == 31\nyes\n#endif", "yes"},
    });
}

TEST(Preprocessor, UndefForgetsAMacroAndLeavesOtherNamesAlone) {
    ScanHarness harness;
    // A name that is no macro keeps its name and its number.
    const std::vector<ScannedToken> tokens = harness.scan("count\n#undef count\ncount\n");
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[1], tokens[0]);
    EXPECT_EQ(tokens[1].text, "count");
    EXPECT_TRUE(harness.errors().empty());
    // The fourth row takes x from plain name to macro, back to plain name and to macro again, so a
    // name already seen by the scanner must be able to change both ways.
    expectExpansions({
        {"#define A 1\n#undef A\nA", "A"},
        {"#define A 1\n#undef A\n#define A 2\nA", "2"},
        {"#define A 1\n#undef A\n#ifdef A\nyes\n#endif\n#if defined(A)\nyes\n#endif\nno", "no"},
        {"x\n#define x 5\nx\n#undef x\nx\n#define x 6\nx", "x 5 x 6"},
        {"#undef NEVER_SEEN\nok", "ok"},
    });
}

TEST(Preprocessor, ExpansionErrors) {
    struct Case {
        std::string source;
        std::string message;
    };
    // With 40 uses in a body this makes 40,000 characters, past the expansion limit. The same 40
    // uses with a one-character argument expand without error in the test of parameter
    // occurrences.
    const std::string thousand(1000, 'x');
    const Case cases[] = {
        {"#define A 1\n#define A 2", "Duplicate #define"},
        {"#define __DEVICE__ 2", "Duplicate #define"},
        {"#define F(x) x\nF;", "Macro identifier requires parameters"},
        {"#define F(x,1) x", "Define syntax error"},
        {"#define F(x y) x", "Define syntax error"},
        {"#define F(x) x\nF(1,2)", "Define syntax error"},
        {"#define F(x) x\nF(1", "End of file while within define definition"},
        {"#define A A\nA", "Macro is defined recursivly"},
        {"#define A B\n#define B A\nA", "Macro is defined recursivly"},
        {"#define\n", "Expecting an identifier"},
        {"#define 9x\n", "Expecting an identifier"},
        {"#define T(x) " + repeated("x", 40) + "\nT(" + thousand + ")", "Define expansion is too large"},
        {"#define A A\n#error A", "Macro is defined recursivly"},
        {"#define A " + thousand + "\n#define B " + repeated("A", 40) + "\n#error B", "Define expansion is too large"},
        {"GETENV(STACK)", "Expression must evaluate to a constant"},
        {"GETENV(\"STACK\"", "Expecting a , or )"},
    };
    for (const Case& c : cases) {
        ScanHarness harness;
        harness.scan(c.source + "\n");
        ASSERT_FALSE(harness.messages().empty()) << c.source.substr(0, 60);
        // Compares the first message alone, so a row may cause further messages after it. The
        // source is cut to 60 characters to keep the thousand-character rows out of the failure
        // text.
        EXPECT_EQ(harness.messages()[0], c.message) << c.source.substr(0, 60);
    }
}

// A #define that fails leaves its name as it was: the name is no macro afterwards.
TEST(Preprocessor, AFailedDefineDefinesNothing) {
    ScanHarness harness;
    // Here v is first used as a plain name and then named in a failing #define, while F was never
    // seen before its own. Both must come back as names. The scan is expected to report errors, so
    // expectExpansions, which demands none, cannot be used.
    EXPECT_EQ(TokenText(harness.scan("#define F(x,1) x\nF\nv\n#define v(1) 2\nv\n")), "F v v");
}

}  // namespace
}  // namespace zul::compiler::test
