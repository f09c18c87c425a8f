// The sequences seam: what the parser side writes in a core's own instructions.
//
// In: the operand tables (an expression's operations, conversions and table reads) or the built-in
// tables (the others), and the expression record being built. Out: items of the core's own
// instructions for integer multiply, divide and remainder (inline, or a call of a run-time routine
// written once per compile, its result in W); for float arithmetic, compares and conversions (calls
// of float run-time routines written once per compile); for the run-time read of a constant table's element;
// for the start-up routine's first settings, its RAM clear and the interrupt save area's flag; for
// a jump into another code page; and for the inline assembler's two-word instructions. The parser decides what is needed; a core's
// TargetSequences writes it. A build without one reports internal error 36 where it would be needed.
#pragma once

#include <cstdint>

namespace zul::compiler {

struct BuiltinTables;
struct OperandTables;
class UserNames;
struct EXPR_RECORD;
struct OPERAND_RECORD;

// A constant table's element read at run time; the table routine's call needs the index in W (and,
// for a large table, its high byte in scratch byte 3).
struct TableElementRead {
    uint16_t table = 0;     // the table's identifier
    uint16_t type = 0;      // the element's type
    uint8_t bitOffset = 0;  // a bit field's first bit
    bool large = false;     // the table is indexed by two bytes
};

// The float conversion routines: 16-bit and 32-bit integers to float, float to a 16-bit or 32-bit
// signed integer.
enum class FloatConversion { IntToFloat, SignedIntToFloat, LongToFloat, SignedLongToFloat, FloatToInt, FloatToLong };

class TargetSequences {
public:
    virtual ~TargetSequences() = default;

    // MUL, DIV or MOD on top whose result is not a float: the operation's code or routine call.
    virtual void ExpandMulDivOperator(const OperandTables& tables, EXPR_RECORD& record, uint8_t& status) const = 0;
    // MUL, ADD, SUB, DIV or a compare on top whose result is a float: the routine call, its result in
    // W (S1..S4), or for a compare the condition test on the routine's flags.
    virtual void ExpandFloatOperator(const OperandTables& tables, EXPR_RECORD& record, uint8_t& status) const = 0;
    // The conversion routine's name number, the routine written the first time it is asked for.
    virtual uint16_t FloatConversionRoutine(const OperandTables& tables, FloatConversion conversion,
                                            uint8_t& status) const = 0;
    // The element's value, read from the table at run time, becomes the top value (the table
    // routine's call named by its user name).
    virtual void GenTableElementRead(const OperandTables& tables, const UserNames& userNames, EXPR_RECORD& record,
                                     const TableElementRead& element, uint8_t& status) const = 0;

    // What the start-up routine sets first: the table pointer's upper byte, the pointer's high byte
    // under one-byte pointers, the interrupt priorities. ramWrittenFirst: the routine writes RAM
    // before the initial values (the RAM clear, the dynamic-memory head).
    virtual void PushStartupSettings(const BuiltinTables& tables, EXPR_RECORD& record, bool ramWrittenFirst) const = 0;
    // Clears first..last; the two bytes at the part's scratch address may count the clear and are
    // never in a range the start-up routine asks for.
    virtual void PushClearRamRange(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t first,
                                   uint16_t last) const = 0;
    // Marks the interrupt save area that starts at saveArea as not serving an interrupt.
    virtual void PushSaveAreaFlag(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t saveArea) const = 0;

    // A jump to a label that may lie in another code page (a task body's jump back to the kernel's
    // dispatcher): the items that select the label's page and jump; false when the core's jump to
    // a label reaches it as it is.
    virtual bool PushJumpToAnyPage(const BuiltinTables&, EXPR_RECORD&, uint16_t) const { return false; }

    // Bank 0 selected in the same cycles whatever bank is in force, with no bank-select instruction
    // that a jump could be aimed past, and told to the bank tracking: the items (under the mode word
    // the caller set) and their cycles; 0 and no items when the core has no such form.
    virtual uint32_t PushFixedBankZeroSelect(const BuiltinTables&, EXPR_RECORD&) const { return 0; }

    // An inline-assembler instruction that takes two words (both operands files, or the FSR load):
    // its items, the second word an item of its own; false for any other instruction, which is one
    // item.
    virtual bool PushTwoWordAsmInstruction(const BuiltinTables& tables, EXPR_RECORD& record, uint8_t instruction,
                                           const OPERAND_RECORD& first, const OPERAND_RECORD& second,
                                           bool bothFiles) const = 0;
};

}  // namespace zul::compiler
