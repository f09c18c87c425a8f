// Constant folding and constant simplification.
//
// In: the top items of an expression record while an operator is built: two constant operands, a
// constant and an address, an operation with one constant operand, a unary operator or a cast of a
// constant. Out: one constant item in place of the operation, or the operation simplified (a
// multiply by a power of two made a shift, a compare against the end of a type's range made an
// equality test or decided), with warnings 136 and 137 where a compare can never hold.
//
// Constants are read in their own type (signed types sign-extended, the others zero-extended) and
// folded with the integer arithmetic of the dialect: sums, differences and products exact and typed
// by their size, right shifts logical within the width of the operation, as the code does at run
// time. A divisor 0 is error 54.
#pragma once

#include "ExprRecord.h"
#include "OperandTables.h"

#include <cstdint>

namespace zul::compiler {

class ConstantFolding {
public:
    explicit ConstantFolding(const OperandTables& tables);

    // Both operands constant (the left taken off the record, the right the top item, which receives
    // the result).
    void FoldIntegerBinary(EXPR_RECORD& record, const EXPR_RESULT& left, uint8_t kind, uint8_t& status);
    void FoldFloatBinary(EXPR_RECORD& record, const EXPR_RESULT& left, uint8_t kind, uint8_t& status);
    // False, with status 103 naming the address, when a one-byte pointer would hold just its low
    // byte (see SelectedPart::BeyondBytePointerReach).
    bool AddressFitsBytePointer(uint32_t address, uint8_t& status);
    // A constant address above the reach of one-byte pointers as a pointer: what it may still be
    // used for is dereferencing (a direct access); anything else refuses it.
    bool ConstantPointerFits(const OPERAND_RECORD& operand, uint8_t& status);
    // An address (&Var) plus or minus a constant: the address with its byte offset moved.
    void FoldAddressOffset(EXPR_RECORD& record, const EXPR_RESULT& left, uint8_t kind);
    // The operation just built on top with one constant source.
    void SimplifyConstantCompare(EXPR_RECORD& record, uint8_t& status);
    // A unary operator (its token kind: * & - + ! ~) applied to the constant on top.
    void FoldUnary(EXPR_RECORD& record, uint8_t operatorToken, uint8_t& status);
    // A cast of the constant on top to type (resolved: its resolved chain): converted, and refitted
    // into the type's size when it does not fit.
    void FoldCast(EXPR_RECORD& record, uint16_t type, uint16_t resolved, uint8_t& status);
    // && or || of two constants.
    void FoldLogical(EXPR_RECORD& record, const EXPR_RESULT& left, uint8_t kind, uint8_t& status);

private:
    const OperandTables tables_;
};

}  // namespace zul::compiler
