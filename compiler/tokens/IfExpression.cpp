// The #if evaluator: precedence climbing over the scanner's tokens.
#include "IfExpression.h"

#include "Diagnostics.h"
#include "ErrorTable.h"
#include "Scanner.h"
#include "UserNames.h"

#include <array>

namespace zul::compiler {

namespace {

// Evaluates a #if expression by recursive descent while reading it, without building a tree.
// Control runs from the conditional operator through the binary levels, lowest first, to unary
// operators and operands; a parenthesis starts again at the top. Each step decides on the
// scanner's look-ahead token, which must already be loaded, and consumes it once recognized. The
// first error stays in the shared status and stops further operators from being applied. Values
// travel as 64-bit integers but are wrapped to signed 32 bits wherever an operation could leave
// that range.
struct BinaryOperator {
    uint8_t kind;
    int level;  // 0 binds least
};

// clang-format off
const std::array<BinaryOperator, 18> kBinaryOperators = {{
    {token::LogicalOr, 0},    {token::LogicalAnd, 1},  {token::Or, 2},          {token::Xor, 3},
    {token::Ampersand, 4},    {token::Equal, 5},       {token::NotEqual, 5},    {token::Less, 6},
    {token::LessEqual, 6},    {token::Greater, 6},     {token::GreaterEqual, 6}, {token::ShiftLeft, 7},
    {token::ShiftRight, 7},   {token::Plus, 8},        {token::Minus, 8},       {token::Star, 9},
    {token::Divide, 9},       {token::Modulo, 9},
}};
// clang-format on
constexpr int kHighestLevel = 9;

int levelOf(uint8_t kind) {
    for (const BinaryOperator& op : kBinaryOperators)
        if (op.kind == kind) return op.level;
    // Matches no level, so any token that is not a binary operator ends the loop in binary.
    return -1;
}

// The value as a 32-bit signed number, as the compiler's constants wrap.
int64_t wrap32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

}  // namespace

int32_t IfExpression::Evaluate(uint8_t& status) {
    status = code::NoErrors;
    return static_cast<int32_t>(conditional(status));
}

// Moves the look-ahead on and drops what was read; callers peek at the kind and value they need
// beforehand.
void IfExpression::take() {
    uint8_t kind, status;
    uint32_t value;
    scanner_.GetToken(kind, value, status);
}

void IfExpression::expect(uint8_t kind, uint8_t code, uint8_t& status) {
    // An earlier error is kept, not replaced by the missing token that follows from it.
    if (status != code::NoErrors) return;
    if (scanner_.PeekTokenKind() != kind) {
        status = code;
        return;
    }
    take();
}

int64_t IfExpression::conditional(uint8_t& status) {
    const int64_t condition = binary(0, status);
    if (status != code::NoErrors || scanner_.PeekTokenKind() != token::Question) return condition;
    take();
    // Both branches are parsed, since their tokens must be consumed; the count only silences
    // division by zero in the one not chosen. In "1 ? 2 : 1/0" the second branch yields 0 and the
    // result is 2.
    unused_ += condition == 0;
    const int64_t whenTrue = conditional(status);
    unused_ -= condition == 0;
    expect(token::Colon, code::ExpectingColon, status);
    if (status != code::NoErrors) return 0;
    unused_ += condition != 0;
    const int64_t whenFalse = conditional(status);
    unused_ -= condition != 0;
    return condition != 0 ? whenTrue : whenFalse;
}

// The right operand is read one level higher, so equal operators group to the left: 10 - 4 - 3
// becomes 6 - 3, giving 3.
int64_t IfExpression::binary(int level, uint8_t& status) {
    if (level > kHighestLevel) return unary(status);
    int64_t left = binary(level + 1, status);
    Scanner& scanner = scanner_;
    while (status == code::NoErrors && levelOf(scanner.PeekTokenKind()) == level) {
        const uint8_t op = scanner.PeekTokenKind();
        take();
        const bool rightUnused = (op == token::LogicalAnd && left == 0) || (op == token::LogicalOr && left != 0);
        // A count, not a flag, so leaving an inner unused operand doesn't end an outer one.
        unused_ += rightUnused;
        const int64_t right = binary(level + 1, status);
        unused_ -= rightUnused;
        if (status == code::NoErrors) left = apply(op, left, right, status);
    }
    return left;
}

// clang-format off
int64_t IfExpression::apply(uint8_t op, int64_t left, int64_t right, uint8_t& status) const
{
    switch (op) {
    case token::LogicalOr: return left != 0 || right != 0;
    case token::LogicalAnd: return left != 0 && right != 0;
    case token::Or: return left | right;
    case token::Xor: return left ^ right;
    case token::Ampersand: return left & right;
    case token::Equal: return left == right;
    case token::NotEqual: return left != right;
    case token::Less: return left < right;
    case token::LessEqual: return left <= right;
    case token::Greater: return left > right;
    case token::GreaterEqual: return left >= right;
    // Counts outside 0 to 31 are settled before shifting; 1 << 31 wraps to -2147483648.
    case token::ShiftLeft: return wrap32(right < 0 || right > 31 ? 0 : left << right);
    case token::ShiftRight: return right < 0 || right > 31 ? (left < 0 ? -1 : 0) : left >> right;
    case token::Plus: return wrap32(left + right);
    case token::Minus: return wrap32(left - right);
    case token::Star: return wrap32(left * right);
    default: break;
    }
    // Of the operators in the table, only division and modulo get this far.
    if (right == 0) {
        if (unused_ == 0)
            status = code::DivideByZero;
        return 0;
    }
    // In 64 bits, -2147483648 / -1 can be computed; the quotient then wraps back to -2147483648.
    return wrap32(op == token::Divide ? left / right : left % right);
}
// clang-format on

int64_t IfExpression::unary(uint8_t& status) {
    // Kept because take() replaces the look-ahead before the operator is applied.
    const uint8_t kind = scanner_.PeekTokenKind();
    if (kind != token::Minus && kind != token::Plus && kind != token::Not && kind != token::Complement)
        return primary(status);
    take();
    const int64_t operand = unary(status);
    switch (kind) {
    case token::Minus:
        return wrap32(-operand);
    case token::Not:
        return operand == 0;
    case token::Complement:
        return wrap32(~operand);
    default:
        return operand;
    }
}

int64_t IfExpression::primary(uint8_t& status) {
    Scanner& scanner = scanner_;
    const uint8_t kind = scanner.PeekTokenKind();
    const uint32_t value = scanner.PeekTokenValue();
    switch (kind) {
    case token::IntegerConstant:
        take();
        // Constants above 2147483647 turn negative: 0xFFFFFFFF becomes -1.
        return static_cast<int32_t>(value);
    case token::OpenParen: {
        take();
        const int64_t inner = conditional(status);
        expect(token::CloseParen, code::ExpectingCloseParen, status);
        return inner;
    }
    case token::Identifier:
        // The name must be set as context here, since only the status goes back to the caller that
        // reports it. This error arises even in an unused operand.
        diagnostics_.SetErrorContext(userNames_.GetUserIdName(static_cast<uint16_t>(value)));
        status = code::UndefinedIdentifier;
        return 0;
    case token::FloatConstant:
    case token::StringLiteral:
        status = code::MustBeConstant;
        return 0;
    // Also reached when the line ends early, as after "1 +".
    default:
        status = code::NumericExpressionExpected;
        return 0;
    }
}

}  // namespace zul::compiler
