// The writer of the PIC18 run-time routines: one routine's instructions, file, bit, literal and jump
// instructions and labels, written into the record that becomes the routine's body; and the
// routine's name number, the routine written and declared the first time a compile asks for it.
//
// In: the routine's identifier (its parameters x and y are the identifiers after it). Out: items of
// PIC18 instructions. Used by the multiply and divide routines and the float routines.
#pragma once

#include "CodeLabels.h"
#include "CompileSession.h"
#include "ExprRecord.h"
#include "ItemCodes.h"
#include "Target.h"
#include "Types.h"

#include <functional>
#include <string>
#include <vector>

namespace zul::pic18 {

using namespace compiler;
using isa::Dest;
using isa::Op;

inline constexpr uint16_t kStatus = 0xFD8;
inline constexpr uint8_t kCarry = 0;
inline constexpr uint8_t kZero = 2;

inline constexpr uint16_t kS1 = pseudo_register::ScratchByte0;
inline constexpr uint16_t kS2 = pseudo_register::ScratchByte1;
inline constexpr uint16_t kS3 = pseudo_register::ScratchByte2;
inline constexpr uint16_t kS4 = pseudo_register::ScratchByte3;

// Writes one routine's instructions into a record: file, bit, literal and jump instructions, and
// labels that mark the next instruction written.
class RoutineWriter {
public:
    RoutineWriter(compiler::CompileSession& session, compiler::EXPR_RECORD& record, uint16_t routineId)
        : session_(session), record_(record), routineId_(routineId)
    {
    }

    // Byte n of the first (x) or second (y) parameter.
    compiler::OPERAND_RECORD x(int n = 0) const { return parameterByte(1, n); }
    compiler::OPERAND_RECORD y(int n = 0) const { return parameterByte(2, n); }
    static compiler::OPERAND_RECORD reg(uint16_t address) { return NewRegOperand(address); }

    compiler::OPERAND_RECORD temporary(uint8_t& status)
    {
        const uint8_t p = AllocScratch(record_, session_.types(), type_code::Byte, status);
        return NewScratchOperand(p);
    }

    uint16_t newLabel() { return session_.labels().NewLabel(); }
    // Two labels in a row: a NOP carries the first.
    void mark(uint16_t label)
    {
        finish();
        pendingLabel_ = label;
    }

    void file(Op op, const compiler::OPERAND_RECORD& operand, Dest dest = Dest::W)
    {
        PushPrInsnOp(record_, InstructionCodeOf(session_.target(), op, dest), operand);
        placeLabel();
    }
    void fileF(Op op, const compiler::OPERAND_RECORD& operand) { file(op, operand, Dest::F); }
    void bit(Op op, const compiler::OPERAND_RECORD& operand, uint8_t n)
    {
        PushPrBitInsn(record_, InstructionCodeOf(session_.target(), op), operand, n);
        placeLabel();
    }
    void literal(Op op, int32_t value)
    {
        PushPrInsnOp(record_, InstructionCodeOf(session_.target(), op), NewConstOperand(value & 0xFF));
        placeLabel();
    }
    void jump(uint16_t label)
    {
        PushJumpToLabel(record_, ItemCodesOf(session_.target()).jumpToLabel, label);
        placeLabel();
    }
    // A label with no instruction after it: a NOP carries it.
    void finish()
    {
        if (pendingLabel_ != 0)
            file(Op::Nop, NewNoneOperand());
    }

    void copy(const compiler::OPERAND_RECORD& from, const compiler::OPERAND_RECORD& to)
    {
        file(Op::MovF, from);
        file(Op::MovWF, to);
    }

private:
    compiler::OPERAND_RECORD parameterByte(int which, int n) const
    {
        return NewVarOperand(static_cast<uint16_t>(routineId_ + which), static_cast<int16_t>(n), type_code::Byte);
    }
    void placeLabel()
    {
        if (pendingLabel_ != 0) {
            record_.topItem().label = pendingLabel_;
            pendingLabel_ = 0;
        }
    }

    compiler::CompileSession& session_;
    compiler::EXPR_RECORD& record_;
    uint16_t routineId_;
    uint16_t pendingLabel_ = 0;
};

// COMF of every byte, then INCF of the low byte and of each higher byte while the bytes below are 0.
inline void NegateInPlace(RoutineWriter& w, const std::vector<compiler::OPERAND_RECORD>& bytes)
{
    for (const compiler::OPERAND_RECORD& b : bytes)
        w.fileF(Op::ComF, b);
    w.fileF(Op::IncF, bytes[0]);
    for (size_t k = 1; k < bytes.size(); ++k) {
        w.bit(Op::BTFSC, RoutineWriter::reg(kStatus), kZero);
        w.fileF(Op::IncF, bytes[k]);
    }
}

// The routine's name number ("@" or "@@" and the name): a new name is declared with its parameters
// (two unless told) of the type, written by `write` and defined with the scratch-size value; a known
// one is returned.
uint16_t RoutineNumber(compiler::CompileSession& session, const std::string& name, uint16_t parameterType,
                       uint8_t scratchSize, const std::function<void(RoutineWriter&, uint8_t&)>& write,
                       uint8_t& status, uint8_t parameters = 2);

}  // namespace zul::pic18
