// Operator items: one binary operator of an expression turned into intermediate items.
//
// In: an expression record whose top item holds the right operand, the left operand taken off the
// record (an EXPR_RESULT) and the operator's item kind. Out: the operation folded into one constant,
// or an operation item with its operands' types settled (signed values sign-extended, the higher of
// the two types as the result); a comparison followed by its condition test (a BIT TEST whose false
// and true labels are fresh); && and || as tests wired by their labels; pointer arithmetic scaled by
// the pointed-to size. Multiply, divide, modulo and float operations are handed to the built-in
// library's expanders.
#pragma once

#include "ConstantFolding.h"
#include "ExprRecord.h"
#include "OperandForms.h"
#include "OperandTables.h"

#include <cstdint>

namespace zul::compiler {

class OperatorItems {
public:
    explicit OperatorItems(const OperandTables& tables);

    // Builds or folds the operator; the record's top holds the result.
    void BinaryOp(EXPR_RECORD& record, EXPR_RESULT left, uint8_t kind, uint8_t& status);
    // + and - with pointer scaling, then BinaryOp.
    void AddOrSubtract(EXPR_RECORD& record, bool isPlus, EXPR_RESULT left, uint8_t& status);
    // && (LOG AND) and || (LOG OR); the left side was taken off with ExprToOperand.
    void LogicalOp(EXPR_RECORD& record, const EXPR_RESULT& left, uint8_t kind, uint8_t& status);
    // Every label source operand (B or C) of every item naming oldLabel names newLabel instead.
    static void RenameLabel(EXPR_RECORD& record, uint16_t oldLabel, uint16_t newLabel);

    // Set while the operand of a unary * is parsed: C + e, with C a constant address beyond the reach
    // of one-byte pointers and e a run-time value, is built (the sum goes into the pointer register
    // with its bank bit) and its item noted here, for the * to check that it takes that very sum.
    bool allowBeyondReachSum = false;
    uint16_t beyondReachSumItem = 0;
    uint32_t beyondReachAddress = 0;

private:
    bool readsRaisedBank(const EXPR_RECORD& record, uint16_t index) const;
    uint8_t BuildBinaryItem(EXPR_RECORD& record, EXPR_RESULT& left, uint8_t kind, uint8_t& status);
    void signExtendLeft(EXPR_RECORD& record, EXPR_RESULT& left, uint16_t rightType, uint16_t& extendedType,
                        uint8_t& status);
    uint8_t allocScratchBefore(EXPR_RECORD& record, uint16_t first, uint16_t type, uint8_t& status);
    void avoidTemporary(EXPR_RECORD& record, const EXPR_RESULT& left, uint16_t extendedType);
    static void MirrorGreaterCompare(PR_ITEM& item);
    void AddConditionTest(EXPR_RECORD& record, uint8_t& status);
    void ExpandFloatCompare(EXPR_RECORD& record, uint8_t& status);
    uint8_t BuildBitEquality(EXPR_RECORD& record, const EXPR_RESULT& left, uint8_t kind);
    uint16_t arrayElementType(uint16_t arrayType) const;
    uint16_t elementPointerType(uint16_t arrayType) const;
    uint16_t higherType(uint16_t a, uint16_t b) const;
    uint16_t elementSize(OPERAND_RECORD& operand) const;
    void dividePointerDifference(EXPR_RECORD& record, uint16_t size, uint8_t& status);

    const OperandTables tables_;
    OperandForms forms_;
    ConstantFolding folding_;
};

}  // namespace zul::compiler
