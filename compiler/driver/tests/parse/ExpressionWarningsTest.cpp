// The expression parser's entry points: their warnings with the lines they are reported on, label
// definitions, statements of one step, and the constant entry points.
#include "ExpressionHarness.h"

#include "ErrorTable.h"
#include "ExpressionParser.h"
#include "PicFloat.h"

#include <gtest/gtest.h>

#include <regex>

namespace zul::compiler::test {
namespace {

// Fits the callback that harness.next takes, so a test can choose which parser entry point reads
// its source. In the warnings test this route reports code without effect and leaves b8++ silent,
// because the step changes a variable.
void statement(ExpressionParser& parser, EXPR_RECORD& record, uint8_t& status) {
    parser.ParseExpressionStatement(record, status);
}

// The route for a parenthesised condition. In the warnings test it reports an assignment used as
// the test and a result that is already decided.
void condition(ExpressionParser& parser, EXPR_RECORD& record, uint8_t& status) {
    parser.ParseExpression(record, false, status);
}

// "Line <n>: <message>" for each line of the error file.
std::vector<std::string> reports(const std::vector<std::string>& errors) {
    const std::regex line(R"(Line (\d+)\(\d+,\d+\): (.*))");
    std::vector<std::string> out;
    for (const std::string& error : errors) {
        std::smatch m;
        // A line in another form is kept whole instead of being skipped, so an unexpected entry
        // still makes the comparison fail and shows its text.
        out.push_back(std::regex_search(error, m, line) ? "Line " + m[1].str() + ": " + m[2].str() : error);
    }
    return out;
}

TEST(ExpressionWarnings, EachWarningOnTheLineOfItsExpression) {
    const struct {
        const char* source;
        bool isCondition;
    } lines[] = {
        {"(b8 = w16)", true},                // line 2: assignment in a condition
        {"(1)", true},                       // 3: always true
        {"(0)", true},                       // 4: always false
        {"((b8))", true},                    // 5: nothing
        {"(b8 < 0)", true},                  // 6: never below 0, so always false
        {"(b8 > 255)", true},                // 7: never above 255, so always false
        {"b8", false},                       // 8: no effect
        {"b8++", false},                     // 9: nothing
        {"b8 & w16 == d32", false},          // 10: precedence, no effect
        {"b8 = b8 | w16 + 1", false},        // 11: precedence
        {"b8 = b8 << w16 + 1", false},       // 12: precedence
        {"(b8 & w16) == d32", false},        // 13: no effect
        {"b8 = b8 + w16 & d32", false},      // 14: nothing
        {"b8 = b8 & w16 & d32 + 1", false},  // 15: precedence once
    };
    std::string source;
    // One row per source line, so the line number in a report identifies its row.
    for (const auto& line : lines) source += std::string(line.source) + ";\n";
    ExpressionHarness harness;
    harness.open(source);
    for (const auto& line : lines) {
        const ParsedExpression parsed = harness.next(line.isCondition ? condition : statement);
        EXPECT_EQ(parsed.status, code::NoErrors) << line.source;
    }
    harness.finish();
    const std::string precedence = "Operator precedance rules may not be as intended, use () to clarify";
    EXPECT_EQ(reports(harness.errors()), (std::vector<std::string>{
                                             "Line 2: Assignment inside relational expresion",
                                             "Line 3: Condition always TRUE",
                                             "Line 4: Condition always FALSE",
                                             "Line 6: Unsigned variable is never less than zero",
                                             "Line 6: Condition always FALSE",
                                             "Line 7: Variable of this data type is never greater than this constant",
                                             "Line 7: Condition always FALSE",
                                             "Line 8: Code has no effect",
                                             "Line 10: " + precedence,
                                             "Line 10: Code has no effect",
                                             "Line 11: " + precedence,
                                             "Line 12: " + precedence,
                                             "Line 13: Code has no effect",
                                             "Line 15: " + precedence,
                                         }));
}

TEST(ExpressionStatements, StepsLabelsAndFunctionNames) {
    ExpressionHarness harness;
    harness.open("b8++;\nw16--;\nlbl:\nb8 = lbl: 1;\nfn;\nb8 ? lbl : w16;\n");
    // As a plain expression b8++ builds INC PREL, which keeps the old value for its user. A
    // statement has no user for it, so the item becomes INC, though the closing NOP still names W.
    EXPECT_EQ(harness.next(statement).items, "INC Var(b8):Byte Var(b8):Byte Const(1):Byte | NOP W:Byte");
    EXPECT_EQ(harness.next(statement).items, "DEC Var(w16):Word Var(w16):Word Const(1):Byte | NOP W:Word");

    // A name and a colon at the start of a statement define a label; elsewhere they are an error.
    ParsedExpression label;
    label.status = code::NoErrors;
    // Called directly, not through harness.next, because a label ends at its colon and has no
    // semicolon after it. The status therefore has to be set to NoErrors by hand first.
    statement(harness.expressions(), harness.record(), label.status);
    EXPECT_EQ(label.status, code::LabelDefined);
    EXPECT_EQ(harness.compact(harness.record()), "NOP Lab(L1):");
    EXPECT_EQ(harness.next(statement).status, code::BadLabel);

    // A function name without its call is reported in the error file, yet the status stays
    // NoErrors.
    EXPECT_EQ(harness.next(statement).status, code::NoErrors);
    // Inside ?: the colon belongs to the conditional (lbl is no variable: error 9).
    EXPECT_EQ(harness.next(statement).status, code::UndefinedIdentifier);
    harness.finish();
    const std::vector<std::string> messages = reports(harness.errors());
    // The error stops the warnings that follow (its own "Code has no effect" among them).
    EXPECT_EQ(messages, std::vector<std::string>{"Line 6: Expecting a ("});
}

TEST(ConstantEntryPoints, ConstantsAddressesAndFloats) {
    ExpressionHarness harness;
    harness.open("3 + 4 * 2;\nb8;\n&w16 + 2;\n7;\n2;\n0xFFFFFFFF;\nsizeof(w16) + 1;\nb8 < 3 > 2;\n");
    ExpressionParser& parser = harness.expressions();
    // The constant entry points stop before the semicolon. A parsing step that does nothing lets
    // harness.next move on to the next source line.
    auto semicolon = [&](uint8_t& status) { harness.next([](ExpressionParser&, EXPR_RECORD&, uint8_t&) {}); };

    uint8_t status = code::NoErrors;
    EXPECT_EQ(parser.ParseConstExpr(status), 11);
    semicolon(status);
    EXPECT_EQ(status, code::NoErrors);
    // A variable gives 0 as well as the error, so the value alone cannot tell it from a constant
    // 0.
    EXPECT_EQ(parser.ParseConstExpr(status), 0);
    EXPECT_EQ(status, code::MustBeConstant);
    semicolon(status);

    // Cleared by hand, since MustBeConstant from the line before would otherwise still be there.
    status = code::NoErrors;
    bool isAddress = false;
    int16_t offset = 0;
    // For an address the result is the variable's id and the distance comes back in offset. The 2
    // is not scaled by the size of w16, unlike pw + 3, which adds 6.
    EXPECT_EQ(parser.ParseConstOrAddressExpr(isAddress, offset, status), harness.id("w16"));
    EXPECT_TRUE(isAddress);
    EXPECT_EQ(offset, 2);
    semicolon(status);
    // isAddress is still true from the previous call, so this also shows that a plain constant
    // clears it.
    EXPECT_EQ(parser.ParseConstOrAddressExpr(isAddress, offset, status), 7);
    EXPECT_FALSE(isAddress);
    semicolon(status);

    EXPECT_EQ(parser.ParseFloatConstExpr(status), FloatToPicFloat(2.0));
    semicolon(status);
    // The constant converts with its unsigned value, 4294967295, not as -1.
    EXPECT_EQ(parser.ParseFloatConstExpr(status), FloatToPicFloat(4294967295.0));
    semicolon(status);
    EXPECT_EQ(parser.ParseConstExpr(status), 3);
    semicolon(status);
    EXPECT_EQ(status, code::NoErrors);

    // While relational operators are stopped, > ends the expression (as in a list between < >).
    parser.SetRelationalStop(true);
    OPERAND_RECORD operand;
    parser.ParseSimpleOperandExpr(operand, status);
    EXPECT_EQ(operand, NewVarOperandTyped(harness.id("b8"), type_code::Byte));
    parser.SetRelationalStop(false);
    harness.finish();
}

// A narrower value is widened into W, while one already of the type needs no MOVE. A compare is
// turned into a number: its first label is the false exit and loads 0, its second the true exit
// and loads 1. Constants are retyped in place if they fit, so -1 passes as SWord but 300 exceeds
// the 255 of Byte.
TEST(ExpressionOfType, ValuesConvertedForReturnsAndInitialValues) {
    const struct {
        const char* expression;
        uint16_t type;
        const char* items;
        uint8_t status;
    } rows[] = {
        {"b8", type_code::Word, "MOVE W:Word Var(b8):Byte | NOP W:Word", code::NoErrors},
        {"w16", type_code::Word, "NOP Var(w16):Word", code::NoErrors},
        {"b8 < 3", type_code::Byte,
         "< W:Byte Var(b8):Byte Const(3):Byte | BIT TEST Lab(L1): Lab(L2): | L1: MOVE W:Byte Const(0):Byte | "
         "GOTO Lab(L3): | L2: MOVE W:Byte Const(1):Byte | L3: NOP W:Byte | NOP W:Byte",
         code::NoErrors},
        {"300", type_code::Byte, "NOP Const(300):Byte", code::ConstantOutOfRange},
        {"-1", type_code::SWord, "NOP Const(-1):SWord", code::NoErrors},
    };
    for (const auto& row : rows) {
        ExpressionHarness harness;
        const uint16_t type = row.type;
        const ParsedExpression parsed =
            harness.parseOne(row.expression, [type](ExpressionParser& p, EXPR_RECORD& r, uint8_t& st) {
                p.ParseExpressionOfType(r, type, st);
            });
        EXPECT_EQ(parsed.items, row.items) << row.expression;
        EXPECT_EQ(parsed.status, row.status) << row.expression;
    }
}

// Without parentheses the operand takes in the operators that follow: sizeof b8 + 1 measures the
// byte sum and gives 1, and sizeof w16 + d32 gives 4, the width of the wider operand. With
// parentheses it ends at the closing one, which is why sizeof(w16) + 1 is 3 in the constants test.
TEST(Sizeof, SizesOfTypesAndOfExpressions) {
    const struct {
        const char* expression;
        int32_t size;
    } rows[] = {
        {"sizeof(w16)", 2},   {"sizeof(d32)", 4},   {"sizeof b8 + 1", 1},  {"sizeof w16 + d32", 4},
        {"sizeof(int16)", 2}, {"sizeof(float)", 4}, {"sizeof(int8 *)", 2}, {"sizeof(pw)", 2},
        {"sizeof(*pw)", 2},   {"sizeof(f)", 4},     {"sizeof(bit)", 1},    {"sizeof(signed int32)", 4},
    };
    for (const auto& row : rows) {
        ExpressionHarness harness;
        const ParsedExpression parsed = harness.parseOne(row.expression);
        EXPECT_EQ(parsed.status, code::NoErrors) << row.expression;
        // Nothing of the operand is left: sizeof does not evaluate it.
        EXPECT_EQ(parsed.items, "NOP Const(" + std::to_string(row.size) + "):Byte") << row.expression;
    }
}

}  // namespace
}  // namespace zul::compiler::test
