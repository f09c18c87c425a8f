// The #use argument scanner: words, numbers and times, with the errors and contexts they raise.
#include "DirectiveArguments.h"

#include "Ecerror.h"

#include <gtest/gtest.h>

#include <functional>

namespace zul::compiler {
namespace {

// Checks the directive argument parsers by what they return, what they leave in the caller's
// string and what they throw. The parsers consume text from the front of that string, so
// consecutive calls walk through one argument list. Error cases go through a helper that turns a
// thrown Ecerror into a comparable code and context.
struct Failure {
    uint8_t code;
    std::string context;
};

// Catches Ecerror alone; another exception type escapes and fails the test. Code 0 stands for a
// read that threw nothing.
template <typename Read>
Failure failureOf(Read read) {
    try {
        read();
    } catch (const Ecerror& error) {
        return {error.code(), error.what()};
    }
    return {0, "no error"};
}

TEST(DirectiveArguments, TimesInUnitsOf100Nanoseconds) {
    const struct {
        const char* text;
        // A number closed by a delimiter but without a unit counts as milliseconds: "10)" gives 10
        // * 10000 = 100000, while "250US)" gives 250 * 10 = 2500.
        uint32_t units;
        const char* rest;
    } cases[] =
        {
            {"10MS", 100000, ""}, {"10)", 100000, ""},  {"10,x", 100000, "x"},  {"250US)", 2500, ""},
            {"500NS,", 5, ""},    {"2S", 20000000, ""}, {"0x10MS", 160000, ""}, {"$1Fms)", 310000, ""},
            {"10", 10, ""},  // the text ended before a unit: units of 100 ns
        };
    for (const auto& c : cases) {
        // Needs a mutable copy, because the parser removes what it reads, including the delimiter.
        std::string text = c.text;
        EXPECT_EQ(ParseTimeArg(text), c.units) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

TEST(DirectiveArguments, NumbersAndWords) {
    std::string text = "0x1F,$1F)31";
    EXPECT_EQ(ParseNumberArg(text, ",)"), 31u);
    // The first call also took the comma, so this one starts at "$1F)".
    EXPECT_EQ(ParseNumberArg(text, ",)"), 31u);
    EXPECT_EQ(text, "31");

    std::string word;
    text = "clock=20";
    EXPECT_EQ(ScanWordUntil(text, "=", word), '=');
    EXPECT_EQ(word, "CLOCK");
    EXPECT_EQ(text, "20");
    // With no '=' left the result is empty, yet the remaining text still moves into word.
    EXPECT_FALSE(ScanWordUntil(text, "=", word).has_value());
    EXPECT_EQ(word, "20");
    EXPECT_EQ(text, "");
}

// clang-format off
TEST(DirectiveArguments, ErrorsAndTheirContexts)
{
    const struct {
        // Type-erased so that lambdas of different types fit in one table.
        std::function<void()> read;
        uint8_t code;
        const char* context;
    } cases[] = {
        {[] { std::string t = "10MX"; ParseTimeArg(t); }, 87, "Expect S,MS,US or NS"},
        {[] { std::string t = "10U"; ParseTimeArg(t); }, 87, "Expect S,MS,US or NS"},
        {[] { std::string t = "MS"; ParseTimeArg(t); }, 87, "Expecting Number"},
        {[] { std::string t = ",1"; ParseNumberArg(t, ","); }, 87, "Expecting Number"},
        {[] { std::string t = "-5,"; ParseNumberArg(t, ","); }, 87, "Not a number: -5"},
        {[] { std::string t = "12AB)"; ParseNumberArg(t, ")"); }, 87, "Not a number: 12AB"},
        {[] { std::string t = "0xZZ)"; ParseNumberArg(t, ")"); }, 87, "Not a number: $ZZ"},
        {[] { CheckArgsConsumed("  extra"); }, 91, "\"extra\""},
    };
    for (const auto& c : cases) {
        const Failure failure = failureOf(c.read);
        EXPECT_EQ(failure.code, c.code) << c.context;
        EXPECT_EQ(failure.context, c.context);
    }
    // Trailing blanks alone count as consumed.
    EXPECT_EQ(failureOf([] { CheckArgsConsumed(" \t"); }).code, 0);
}
// clang-format on

}  // namespace
}  // namespace zul::compiler
