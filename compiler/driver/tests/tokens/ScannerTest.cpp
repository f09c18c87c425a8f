// The scanner: integer, character, floating and string constants, operators, keywords under #case
// and #type, names, comments, illegal characters and the assembler words.
#include "ScanHarness.h"
#include "TokenText.h"

#include "isa/AsmTable.h"
#include "Pic18Target.h"
#include "PicFloat.h"
#include "Scanner.h"
#include "Token.h"
#include "UserNames.h"

#include <gtest/gtest.h>

namespace zul::compiler::test {
namespace {

// clang-format off
TEST(Scanner, IntegerAndCharacterConstantsWithTheirWidths)
{
    struct Case {
        const char* source;
        uint32_t value;
        uint8_t width;
    };
    // The width is the smallest of 8, 16 and 32 bits that holds the value, but an L or U suffix
    // raises it to at least 16: 255 is 8 bits wide and 255L is 16. A leading zero means octal, so
    // 012 is 10. An unknown escape stands for its own letter, and \x without digits is 0.
    const Case cases[] = {
        {"255", 255, 8},           {"256", 256, 16},         {"65535", 65535, 16},
        {"65536", 65536, 32},      {"4294967295", 0xFFFFFFFF, 32},
        {"255L", 255, 16},         {"255uL", 255, 16},       {"7lu", 7, 16},      {"300U", 300, 16},
        {"0x10", 16, 8},           {"0XFFFF", 65535, 16},    {"0xFFFFFFFF", 0xFFFFFFFF, 32},
        {"012", 10, 8},            {"0", 0, 8},              {"0b101", 5, 8},
        {"'A'", 65, 8},            {"'\\x41'", 65, 8},       {"'\\101'", 65, 8},  {"'\\q'", 'q', 8},
        {"'\\n'", 10, 8},          {"'\\\\'", '\\', 8},      {"'\\''", '\'', 8},  {"'\\x'", 0, 8},
    };
    for (const Case& c : cases) {
        ScanHarness harness;
        const std::vector<ScannedToken> tokens = harness.scan(std::string(c.source) + "\n");
        ASSERT_EQ(tokens.size(), 1u) << c.source;
        // Compares kind, value, width and the empty text in one step, so a constant that carried
        // any text would fail too.
        EXPECT_EQ(tokens[0], (ScannedToken{token::IntegerConstant, c.value, c.width, {}})) << c.source;
        EXPECT_TRUE(harness.errors().empty()) << c.source;
    }
}
// clang-format on

// A malformed or too large constant is one error, and nothing of it comes back as another token.
TEST(Scanner, MalformedAndTooLargeConstantsAreOneErrorEach) {
    struct Case {
        const char* source;
        const char* message;
    };
    // The semicolon after each constant shows where scanning goes on. The range rows sit just past
    // 32 bits: 4294967296 is one more than the largest value, and the binary row has 33 ones.
    const Case cases[] = {
        {"09 ;", "A numeric expression must appear here"},
        {"0x ;", "A numeric expression must appear here"},
        {"0b2 ;", "A numeric expression must appear here"},
        {"1e ;", "A numeric expression must appear here"},
        {"4294967296 ;", "Constant out of the valid range"},
        {"99999999999999999999999 ;", "Constant out of the valid range"},
        {"0x1234567890 ;", "Constant out of the valid range"},
        {"0b111111111111111111111111111111111 ;", "Constant out of the valid range"},
        {"1e39 ;", "Constant out of the valid range  Real must be 1.5E-45 to 3.4E38"},
        {"1e-50 ;", "Constant out of the valid range  Real must be 1.5E-45 to 3.4E38"},
        {"'ab' ;", "Character constant constructed incorrectly"},
        {"@ ;", "Illegal C character in input file  0x40"},
        {"\\ x ;", "Illegal C character in input file  0x78 after \\"},
    };
    for (const Case& c : cases) {
        ScanHarness harness;
        const std::vector<ScannedToken> tokens = harness.scan(std::string(c.source) + "\n");
        // Comparing with a list of one entry fails on a second message as well as on a missing
        // one.
        EXPECT_EQ(harness.messages(), std::vector<std::string>{c.message}) << c.source;
        // In the backslash row the error names the character after the backslash, 0x78, but does
        // not consume it, so x still comes back as a name.
        EXPECT_EQ(TokenText(tokens), c.source[0] == '\\' ? "x ;" : ";") << c.source;
    }
}

TEST(Scanner, FloatingConstantsInTheTargetLayout) {
    struct Case {
        const char* source;
        uint32_t bits;  // exponent in byte 0, sign and high fraction in byte 1
        uint8_t fractionDigits;
    };
    // The exponent byte is biased by 127. 1.5 has 0x7F there, and its fraction .5 sets 0x40 in
    // byte 1. 2e3 is 1.953125 times 2 to the 10th, giving 137 or 0x89, and .953125 is 122/128,
    // giving 0x7A. The digit count covers what is written after the point, whatever the exponent,
    // so 12.5E-1 has 1.
    const Case cases[] = {
        {"1.5", 0x407F, 1},   {"2e3", 0x7A89, 0}, {"3F", 0x4080, 0},      {".5", 0x7E, 1},
        {"1.25f", 0x207F, 2}, {"0.0", 0, 1},      {"12.5E-1", 0x207F, 1},
    };
    for (const Case& c : cases) {
        ScanHarness harness;
        const std::vector<ScannedToken> tokens = harness.scan(std::string(c.source) + "\n");
        ASSERT_EQ(tokens.size(), 1u) << c.source;
        EXPECT_EQ(tokens[0].kind, token::FloatConstant) << c.source;
        EXPECT_EQ(tokens[0].value, c.bits) << c.source;
        EXPECT_EQ(harness.session().scanner().GetFractionDigitCount(), c.fractionDigits) << c.source;
    }
}

TEST(Scanner, TargetFloatFieldsAndSign) {
    // 2.5 is 1.25 times 2, so the exponent byte is 0x80. Byte 1 joins the sign bit 0x80 with 0x20
    // for the fraction .25, giving 0xA0. Negative zero loses its sign and becomes plain 0.
    EXPECT_EQ(FloatToPicFloat(-2.5), 0xA080u);
    EXPECT_EQ(FloatToPicFloat(-0.0), 0u);
    EXPECT_EQ(FloatToPicFloat(0.0), 0u);
    // The way there and back is compared at float precision, because values such as 0.1 do not fit
    // the 32-bit layout exactly as a double holds them.
    for (double value : {1.5, -2.5, 3.14159, 1e-30, -6.02e23, 0.1})
        EXPECT_FLOAT_EQ(static_cast<float>(PicFloatToFloat(FloatToPicFloat(value))), static_cast<float>(value));
}

TEST(Scanner, StringLiteralsJoinAndKeepTheirEscapes) {
    struct Case {
        const char* source;
        const char* text;
    };
    // Neighbouring literals become one token across blanks, line ends and comments, but another
    // token between them keeps them apart. TokenText prints the decoded characters between quotes
    // without escaping them again, so \x41 and \101 both show as A. An empty literal is still a
    // token.
    const Case cases[] = {
        {"\"ab\" \"cd\"", "\"abcd\""},
        {"\"ab\"\n\n   \"cd\"", "\"abcd\""},
        {"\"ab\" /* between */ \"cd\" ;", "\"abcd\" ;"},
        {"\"ab\" x \"cd\"", "\"ab\" x \"cd\""},
        {"\"a\\tb\\x41\\101\\q\\\"\"", "\"a\tbAAq\"\""},
        {"\"one \\\ntwo\"", "\"one two\""},
        {"\"\"", "\"\""},
    };
    for (const Case& c : cases) {
        ScanHarness harness;
        EXPECT_EQ(TokenText(harness.scan(std::string(c.source) + "\n")), c.text) << c.source;
        EXPECT_TRUE(harness.errors().empty()) << c.source;
    }
}

TEST(Scanner, OperatorsTakeTheLongestMatch) {
    ScanHarness harness;
    // The operators are separated by single blanks, so the same text serves as input and as
    // expected output.
    const std::string source =
        ">>= <<= >> << >= <= -> -- -= != == && &= || |= ++ += *= /= %= ^= ! ~ ? : , . ; [ ] { } ( )";
    EXPECT_EQ(TokenText(harness.scan(source + "\n")), source);
    // Without blanks the longest match decides: ">>=" is not split into ">>" and "=", and "--->"
    // gives "--" first and then "->".
    EXPECT_EQ(TokenText(harness.scan("a>>=b<<c--->d\n")), "a >>= b << c -- -> d");
}

TEST(Scanner, KeywordsFollowCaseAndTypeSettings) {
    struct Case {
        const char* source;
        std::vector<uint8_t> kinds;
    };
    // Kind 41 is a plain name, which is what While and INT become once #case is on. #type moves
    // only the plain words: short goes from 11 to 9, int from 9 to 10 and long from 10 to 15,
    // while int8 stays 9.
    const Case cases[] = {
        {"While int long short int8 int16 int32 int1 char unsigned typedef",
         {36, 9, 10, 11, 9, 10, 15, 11, 16, 21, 26}},
        {"#case\nWhile while INT int", {41, 36, 41, 9}},
        {"#pragma case\nWhile while", {41, 36}},
        {"#type short=8, int=16, long=32\nshort int long int8", {9, 10, 15, 9}},
        {"#type int=1\nint", {11}},
    };
    for (const Case& c : cases) {
        ScanHarness harness;
        std::vector<uint8_t> kinds;
        for (const ScannedToken& t : harness.scan(std::string(c.source) + "\n")) kinds.push_back(t.kind);
        EXPECT_EQ(kinds, c.kinds) << c.source;
        EXPECT_TRUE(harness.errors().empty()) << c.source;
    }
}

TEST(Scanner, NamesKeepTheirFirst64CharactersAndOneNumber) {
    ScanHarness harness;
    // The second name in the source is the first 64 characters of this one. The two get the same
    // number, so names that differ only after character 64 count as one.
    const std::string longName(70, 'n');
    const std::vector<ScannedToken> tokens = harness.scan(longName + " " + longName.substr(0, 64) + " Abc ABC\n");
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[0].text, longName.substr(0, 64));
    EXPECT_EQ(tokens[0].value, tokens[1].value);
    EXPECT_EQ(tokens[2].value, tokens[3].value);  // not case-sensitive
    EXPECT_EQ(tokens[2].text, "Abc");             // stored as first written
}

TEST(Scanner, MainIsFoundByTheCaseRule) {
    ScanHarness harness;
    const std::vector<ScannedToken> anyCase = harness.scan("x Main\n");
    EXPECT_EQ(harness.session().userNames().MainProcId(), anyCase[1].value);
    // Under #case only the exact spelling "main" counts, so MAIN before it is passed over.
    const std::vector<ScannedToken> exact = harness.scan("#case\nMAIN main\n");
    EXPECT_EQ(harness.session().userNames().MainProcId(), exact[1].value);
    EXPECT_EQ(TokenText(harness.scan("#case\nMain\n")), "Main");
    // Zero means that no main was found. The earlier scans of this harness did find one, so the
    // answer must not carry over from them.
    EXPECT_EQ(harness.session().userNames().MainProcId(), 0);
}

TEST(Scanner, CommentsAndAnUnclosedComment) {
    ScanHarness harness;
    EXPECT_EQ(TokenText(harness.scan("a // b\nc /* d\n e */ f\n")), "a c f");
    // The tokens ahead of an unclosed comment are still delivered, and the error comes in addition
    // to them.
    EXPECT_EQ(TokenText(harness.scan("a /* never closed\n")), "a");
    EXPECT_EQ(harness.messages(),
              std::vector<std::string>{"End of source file reached without closing comment */ symbol"});
}

TEST(Scanner, AssemblerModeWords) {
    ScanHarness harness;
    // Between #asm and #endasm a semicolon starts a comment, x.1 splits into three tokens, and W,
    // f and ASIS read as the numbers 0, 1 and 32784. After #endasm, W and movwf are names again
    // and 1.5 is one floating constant, whose bits 0x407F print as 16511.
    const std::vector<ScannedToken> tokens =
        harness.scan("#asm\nmovwf x.1, W ; comment\nASIS f\n#endasm\nW 1.5 movwf\n");
    const std::span<const isa::AsmRecord> table = Pic18Target().instructionSet()->assemblerTable();
    // The mnemonic's number is looked up rather than written out, so adding or moving table
    // records does not break the expected text.
    const uint16_t movwf = isa::findMnemonic(table, "MOVWF");
    ASSERT_NE(movwf, isa::kNoAsmRecord);
    EXPECT_EQ(TokenText(tokens), "95:0 97:" + std::to_string(movwf) + " x . 1 , 0 32784 1 96:0 W 43:16511 movwf");
    // Index 6 is the W operand, after #asm, movwf, x, the point, 1 and the comma. Its value 0
    // would need only 8 bits as an ordinary constant.
    EXPECT_EQ(tokens[6].width, 16);  // W
}

}  // namespace
}  // namespace zul::compiler::test
