// Integer multiply, divide and remainder through run-time routines, shared by the builds.
//
// In: an expression record whose top item is MUL, DIV or MOD on integer operands, and the core's forms
// (its rotations through the carry; its own 16- and 32-bit products where it has a multiplier). Out:
// the item replaced by a call of a run-time routine and the move of its result into W. Each routine
// ("@MUL88", "@MUL1616", "@MUL3232", "@DIV88", "@DIVS88", "@DIV1616", "@DIVS1616", "@DIV3232",
// "@DIVS3232") is written once per compile as a separate procedure whose two parameters x and y are
// the identifiers after the routine's own. No routine uses a pointer register.
// Results come back in the scratch bytes S1..S4 (pseudo-registers 0x1001..0x1004):
//   MUL88     product S1 high, S2 low          DIV88/DIVS88      quotient S2, remainder S1
//   MUL1616   product S2 low, S3 high          DIV1616/DIVS1616  quotient S3:S2, remainder S4:S1
//   MUL3232   product S1 (low) .. S4 (high)    DIV3232/DIVS3232  quotient S1 .. S4, remainder in x
// A divide by 0 gives quotient 255 and remainder x in 8 bits, quotient 0 and remainder 0 wider.
// A signed quotient is truncated toward zero; a signed remainder takes the dividend's sign.
// A core without a multiplier multiplies by shift and add, carries travelling by skips around the
// next byte's load.
#pragma once

#include "ExprRecord.h"
#include "OperandTables.h"
#include "isa/InstructionSet.h"

#include <functional>
#include <string>
#include <vector>

namespace zul::compiler {

class CodeLabels;
class RoutineWriter;
class Target;
class Types;

// What differs between the cores: the rotations through the carry, and the core's own 16- and
// 32-bit products (empty: shift and add).
struct MulDivForms {
    isa::Op rotateLeft;
    isa::Op rotateRight;
    std::function<void(RoutineWriter&, uint8_t&)> mul16;
    std::function<void(RoutineWriter&, uint8_t&)> mul32;
};

// Writes one routine's instructions into a record: file, bit, literal and jump instructions, and
// labels that mark the next instruction written.
class RoutineWriter {
public:
    // The core's instructions and registers come from the target, the scratch bytes' types from the
    // types, new labels from the code labels. forms: what the multiply and divide routines need of the
    // core (the other routines need none).
    RoutineWriter(const Target& target, const Types& types, CodeLabels& labels, EXPR_RECORD& record, uint16_t routineId,
                  const MulDivForms* forms = nullptr)
        : target_(target), types_(types), labels_(labels), record_(record), routineId_(routineId), forms_(forms) {}

    const MulDivForms& forms() const { return *forms_; }
    // Whether the core has the operation.
    bool has(isa::Op op) const;
    // STATUS of the core.
    OPERAND_RECORD status() const;
    // Byte n of the first (x) or second (y) parameter.
    OPERAND_RECORD x(int n = 0) const { return parameterByte(1, n); }
    OPERAND_RECORD y(int n = 0) const { return parameterByte(2, n); }
    static OPERAND_RECORD reg(uint16_t address) { return NewRegOperand(address); }

    OPERAND_RECORD temporary(uint8_t& status);
    uint16_t newLabel();
    // Two labels in a row: a NOP carries the first.
    void mark(uint16_t label);
    void file(isa::Op op, const OPERAND_RECORD& operand, isa::Dest dest = isa::Dest::W);
    void fileF(isa::Op op, const OPERAND_RECORD& operand) { file(op, operand, isa::Dest::F); }
    void bit(isa::Op op, const OPERAND_RECORD& operand, uint8_t n);
    void literal(isa::Op op, int32_t value);
    // W := k - W, Z set when they are equal: SUBLW, or where the core lacks it a SUB item (whose
    // expansion passes W through a scratch byte: see the core's translator).
    void subtractFromLiteral(int32_t k);
    void jump(uint16_t label);
    // A label with no instruction after it: a NOP carries it.
    void finish();
    void copy(const OPERAND_RECORD& from, const OPERAND_RECORD& to);

private:
    OPERAND_RECORD parameterByte(int which, int n) const {
        return NewVarOperand(static_cast<uint16_t>(routineId_ + which), static_cast<int16_t>(n), type_code::Byte);
    }
    void placeLabel();

    const Target& target_;
    const Types& types_;
    CodeLabels& labels_;
    EXPR_RECORD& record_;
    uint16_t routineId_;
    const MulDivForms* forms_;
    uint16_t pendingLabel_ = 0;
};

// COMF of every byte, then INCF of the low byte and of each higher byte while the bytes below are 0.
void NegateInPlace(RoutineWriter& w, const std::vector<OPERAND_RECORD>& bytes);

// The routine's name number ("@" or "@@" and the name): a new name is declared with its parameters
// (two unless told) of the type, written by `write` and defined with the scratch-size value; a known
// one is returned.
uint16_t RoutineNumber(const OperandTables& tables, const std::string& name, uint16_t parameterType,
                       uint8_t scratchSize, const std::function<void(RoutineWriter&, uint8_t&)>& write, uint8_t& status,
                       uint8_t parameters = 2, const MulDivForms* forms = nullptr);

// The top MUL, DIV or MOD item becomes a call of its routine (written the first time) and the move of
// the result into W.
void ExpandMulDivToRoutine(const OperandTables& tables, EXPR_RECORD& record, uint8_t& status, const MulDivForms& forms);

// The scratch bytes the routines leave their results in.
inline constexpr uint16_t kMulDivS1 = pseudo_register::ScratchByte0;
inline constexpr uint16_t kMulDivS2 = pseudo_register::ScratchByte1;
inline constexpr uint16_t kMulDivS3 = pseudo_register::ScratchByte2;
inline constexpr uint16_t kMulDivS4 = pseudo_register::ScratchByte3;

}  // namespace zul::compiler
