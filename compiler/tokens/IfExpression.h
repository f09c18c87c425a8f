// The constant expression of a #if or #elif line.
//
// In: the tokens of the line (the scanner stops at its end, which reads as the end of input), with
// macros already replaced and "defined" already a constant. Out: the value, computed in 32 bits with
// C's operators and precedence (?:, ||, &&, |, ^, &, == and !=, relational, shifts, additive,
// multiplicative, unary - + ! ~, parentheses), or an error code: 43 where an operand is missing,
// 49 for a missing ")", 50 for a missing ":", 54 for a division by zero, 21 for a float or a
// string, 9 for a name that is no macro (the name becomes the error context).
#pragma once

#include <cstdint>

namespace zul::compiler {

class Diagnostics;
class Scanner;
class UserNames;

class IfExpression {
public:
    IfExpression(Scanner& scanner, Diagnostics& diagnostics, const UserNames& userNames)
        : scanner_(scanner), diagnostics_(diagnostics), userNames_(userNames) {}

    // The value of the expression that begins with the scanner's look-ahead token; status 147 or
    // the first error. The look-ahead is left on the token after the expression.
    int32_t Evaluate(uint8_t& status);

private:
    int64_t conditional(uint8_t& status);
    int64_t binary(int level, uint8_t& status);
    int64_t unary(uint8_t& status);
    int64_t primary(uint8_t& status);
    int64_t apply(uint8_t op, int64_t left, int64_t right, uint8_t& status) const;
    void take();
    void expect(uint8_t kind, uint8_t code, uint8_t& status);

    Scanner& scanner_;
    Diagnostics& diagnostics_;
    const UserNames& userNames_;
    // Inside an operand whose value is not used (after 0 && or 1 ||, or the branch of ?: not
    // taken): a division by zero there is no error.
    int unused_ = 0;
};

}  // namespace zul::compiler
