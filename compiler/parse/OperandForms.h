// Operand forms and type conversion: reshaping the value on top of an expression record.
//
// In: an EXPR_RECORD whose top item is the value so far: a plain operand, the result of an operation,
// a condition (a BIT TEST or NOT BIT TST with a false and a true label), a value reached through a
// pointer in W, or a pending read of a #TYPEMOD variable. Out: the same record with items added or
// rewritten so that the value is usable as an operand, is a condition, is a simple operand or a
// temporary (an EXPR_RESULT), is an assignable location, or has a given type. Nothing is emitted
// here; the translator turns the items into code later.
//
// Every routine takes the status byte last (147 = no error) and does nothing useful once it is not
// 147; the record is then left as far as it got.
#pragma once

#include "ExprRecord.h"
#include "OperandTables.h"

#include <cstdint>

namespace zul::compiler {

// The value of a constant operand read in its own type: signed types sign-extended, floats truncated
// toward zero, every other type zero-extended.
int64_t ConstantValueInItsType(const OPERAND_RECORD& constant);

class OperandForms {
public:
    explicit OperandForms(const OperandTables& tables);

    // Makes the top value directly usable as an operand.
    void LoadOperandForUse(EXPR_RECORD& record, uint8_t& status);
    // The same; a float value is status 1.
    void LoadOperandNoFloat(EXPR_RECORD& record, uint8_t& status);
    // Turns the top value into a condition item with fresh labels (constants and conditions stay).
    void FinishExpression(EXPR_RECORD& record, uint8_t& status);
    // The item at andItem ANDs a variable with a constant whose set bits lie in one byte, and its
    // value is only tested against zero: the items from andItem on become a test of that byte alone
    // (a bit test for a single bit), true when the value is zero when zeroIsTrue, leading to the
    // given exits. False, with the record unchanged, for any other form.
    bool TestMaskedByte(EXPR_RECORD& record, uint16_t andItem, bool zeroIsTrue, const OPERAND_RECORD& falseExit,
                        const OPERAND_RECORD& trueExit);
    // FinishExpression, then form 2 for an operation on top, else form 0 (the item taken off).
    void ExprToOperand(EXPR_RECORD& record, EXPR_RESULT& result, uint8_t& status);
    // LoadOperandForUse, then a simple operand (form 0) or a temporary (form 1).
    void EvalToSimpleOperand(EXPR_RECORD& record, EXPR_RESULT& result, uint8_t& status);
    // The same without loading.
    void TopToSimpleOperand(EXPR_RECORD& record, EXPR_RESULT& result, uint8_t& status);
    // Stores the top value into a new temporary of the type (form 1).
    void TopToTempOperand(EXPR_RECORD& record, EXPR_RESULT& result, uint16_t type, uint8_t& status);
    // The top value as an assignable location (forms 0, 3 and 5); status 41 otherwise.
    void ExprToLvalue(EXPR_RECORD& record, EXPR_RESULT& result, uint8_t& status);
    // When the top item's B is "*W" or "*W/2": loads FSR0 and reads through INDF0.
    void IndirectThroughFsr(EXPR_RECORD& record);
    // The same for the top item's A.
    void IndirectTopThroughFsr(EXPR_RECORD& record, uint8_t& status);
    // FSR0L := pointer, then destination := INDF0.
    void PushAssignFromPointer(EXPR_RECORD& record, OPERAND_RECORD destination, OPERAND_RECORD pointer);
    // Retypes a wide value moved or added into W as a pointer to Byte.
    void AdjustWResultType(EXPR_RECORD& record);
    // Moves a source (B or C) of the top item into a new temporary just below that item, which then
    // reads the temporary.
    void SpillOperandToScratch(EXPR_RECORD& record, OPERAND_RECORD& operand, uint8_t& status);
    // Makes the top item a MOVE of the value (in B, or in C for slot 2) into W.
    void ResultToWorkingSlot1(EXPR_RECORD& record);
    void ResultToWorkingSlot2(EXPR_RECORD& record);
    // Converts the top to the operand's type and calls the write function of the pending #TYPEMOD
    // access the operand names.
    void EmitPendingCall(EXPR_RECORD& record, const OPERAND_RECORD& operand, uint8_t& status);
    // The name number of the routine that jumps to the program address read through FSR0; defined
    // once per compile.
    uint16_t MakeGotoPtrRoutine(uint8_t& status);
    // Converts the top value to the type (functionPointerType: the signature a function name must
    // match, recorded for type 0x800F). Constants written in the source out of the type's range are
    // status 90; a constant folded from an expression that names a variable is fitted to the type.
    void ConvertToType(EXPR_RECORD& record, uint16_t type, uint16_t functionPointerType, uint8_t& status);
    // A constant's value as the integer type holds it: an unsigned type its low bytes, a signed one
    // their value sign-extended from the type's top bit ((signed int8)-200 is 56, as at run time).
    void FitConstantToType(OPERAND_RECORD& constant, uint16_t type) const;
    // A row of an array at a run-time index (mx[k] of a 2-D mx) computed into W is its address: the
    // value on top gets a pointer's size, not the row's.
    void RowAddressToPointer(EXPR_RECORD& record) const;

private:
    // The type of a partly subscripted array (a row of a 2-D array): an array type or the entry of
    // one of its later dimensions.
    bool isRowAddressType(uint16_t type) const;
    void ConditionToValue(EXPR_RECORD& record);
    void BitTestToValue(EXPR_RECORD& record);
    void EmitPendingCallForUse(EXPR_RECORD& record, uint8_t& status);
    void pushTypemodCall(EXPR_RECORD& record, PR_ITEM pending, int which, uint8_t& status);
    void loadThroughPointer(EXPR_RECORD& record);
    void giveFreshLabels(PR_ITEM& item);
    void takeSimpleOperand(EXPR_RECORD& record, EXPR_RESULT& result);
    void functionAddressToType(EXPR_RECORD& record, uint16_t type, uint16_t functionPointerType, uint8_t& status);
    void floatToInteger(EXPR_RECORD& record, uint16_t type, uint8_t& status);
    void integerToFloat(EXPR_RECORD& record, uint8_t& status);
    void widenAndType(EXPR_RECORD& record, uint16_t type, uint16_t functionPointerType, uint8_t& status);
    void checkConstantRange(EXPR_RECORD& record, uint16_t type, int64_t value, uint8_t& status);
    // The top value's type resolved, a structure taken as the given type.
    void resolveTopType(EXPR_RECORD& record, uint16_t structureAs);

    OPERAND_RECORD fsrOperand() const;
    OPERAND_RECORD indfOperand(uint16_t type) const;
    bool isIndf(const OPERAND_RECORD& operand) const;

    const OperandTables tables_;
};

}  // namespace zul::compiler
