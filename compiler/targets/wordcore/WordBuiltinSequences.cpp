// The word cores' built-in sequences: the walks of SHIFT_LEFT/RIGHT and ROTATE_LEFT/RIGHT through
// FSR, the pointer's steps, the computed jump, and the shifts and compares without PIC18 instructions,
// in the 14-bit core's instructions (the 12-bit core replaces those it lacks: Pic12BuiltinSequences).
#include "WordBuiltinSequences.h"

#include "BuiltinSupport.h"
#include "CompileSession.h"
#include "SelectedPart.h"
#include "PartModelRules.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;

namespace {

void wordWalkFileOp(CompileSession& session, EXPR_RECORD& record, Op op, uint16_t file, Dest dest = Dest::F) {
    PushInstruction(session, record, op, NewRegOperand(file), dest);
}

}  // namespace

void WordBuiltinSequences::PushShiftThroughPointer(CompileSession& session, EXPR_RECORD& record, unsigned bytes,
                                                   bool left) const {
    const BuiltinRegisters& registers = BuiltinRegistersOf(session);
    const Op rotate = RotateThroughCarry(session, left);
    if (!left)
        for (unsigned k = 1; k < bytes; ++k) wordWalkFileOp(session, record, Op::IncF, registers.fsr0l);
    wordWalkFileOp(session, record, rotate, registers.indf0);
    for (unsigned k = 1; k < bytes; ++k) {
        wordWalkFileOp(session, record, left ? Op::IncF : Op::DecF, registers.fsr0l);
        wordWalkFileOp(session, record, rotate, registers.indf0);
    }
}

void WordBuiltinSequences::PushRotateThroughPointer(CompileSession& session, EXPR_RECORD& record, unsigned bytes,
                                                    bool left) const {
    const BuiltinRegisters& registers = BuiltinRegistersOf(session);
    const Op rotate = RotateThroughCarry(session, left);
    if (left && bytes == 2) {
        wordWalkFileOp(session, record, Op::IncF, registers.fsr0l);
    } else if (left && bytes > 2) {
        PushInstruction(session, record, Op::MovLW, NewConstOperand(static_cast<int32_t>(bytes - 1)));
        wordWalkFileOp(session, record, Op::AddWF, registers.fsr0l);
    }
    wordWalkFileOp(session, record, rotate, registers.indf0, Dest::W);
    for (unsigned k = 1; k < bytes; ++k)
        wordWalkFileOp(session, record, left ? Op::DecF : Op::IncF, registers.fsr0l);
    wordWalkFileOp(session, record, rotate, registers.indf0);
    for (unsigned k = 1; k < bytes; ++k) {
        wordWalkFileOp(session, record, left ? Op::IncF : Op::DecF, registers.fsr0l);
        wordWalkFileOp(session, record, rotate, registers.indf0);
    }
}

// MOVWF INDF; INCF FSR,F.
void WordBuiltinSequences::PushStoreAndStep(CompileSession& session, EXPR_RECORD& record) const {
    const BuiltinRegisters& registers = BuiltinRegistersOf(session);
    PushInstruction(session, record, Op::MovWF, NewRegOperand(registers.indf0));
    wordWalkFileOp(session, record, Op::IncF, registers.fsr0l);
}

// INCF low,F; BTFSC STATUS,Z; INCF high,F.
void WordBuiltinSequences::PushIncrementPair(CompileSession& session, EXPR_RECORD& record,
                                             const OPERAND_RECORD& low, const OPERAND_RECORD& high) const {
    PushInstruction(session, record, Op::IncF, low, Dest::F);
    PushBitInstruction(session, record, Op::BTFSC, BuiltinRegistersOf(session).status, kZeroBit);
    PushInstruction(session, record, Op::IncF, high, Dest::F);
}

// FSR := FSR + count; no object crosses 0x100 (IRP gives the high bit).
void WordBuiltinSequences::PushAddToPointer(CompileSession& session, EXPR_RECORD& record, unsigned count) const {
    PushInstruction(session, record, Op::MovLW, NewConstOperand(static_cast<int32_t>(count)));
    wordWalkFileOp(session, record, Op::AddWF, BuiltinRegistersOf(session).fsr0l);
}

// PCLATH takes the high byte, then MOVWF PCL.
void WordBuiltinSequences::PushComputedJump(CompileSession& session, EXPR_RECORD& record,
                                            const OPERAND_RECORD& address, unsigned size) const {
    const BuiltinRegisters& registers = BuiltinRegistersOf(session);
    PushAssign(record, NewRegOperand(registers.pclath), size >= 2 ? ByteOf(address, 1) : NewConstOperand(0));
    PushAssign(record, NewWOperand(), ByteOf(address, 0));
    PushInstruction(session, record, Op::MovWF, NewRegOperand(registers.pcl));
}

// 1 or 4 by bit 1, doubled by bit 0, moved to the high nibble by bit 2, in the mask byte (W has no
// file address).
void WordBuiltinSequences::PushBitMask(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& n,
                                       const OPERAND_RECORD& mask) const {
    const OPERAND_RECORD bits = ByteOf(n, 0);
    PushInstruction(session, record, Op::MovLW, NewConstOperand(1));
    PushBitInstruction(session, record, Op::BTFSC, bits, 1);
    PushInstruction(session, record, Op::MovLW, NewConstOperand(4));
    PushInstruction(session, record, Op::MovWF, mask);
    PushBitInstruction(session, record, Op::BTFSC, bits, 0);
    PushInstruction(session, record, Op::AddWF, mask, Dest::F);
    PushBitInstruction(session, record, Op::BTFSC, bits, 2);
    PushInstruction(session, record, Op::SwapF, mask, Dest::F);
}

// MOVWF scratch; RLF scratch,F `count` times; MOVF scratch,W.
void WordBuiltinSequences::PushRotateWLeft(CompileSession& session, EXPR_RECORD& record, unsigned count,
                                           const OPERAND_RECORD& scratch) const {
    PushInstruction(session, record, Op::MovWF, scratch);
    for (unsigned k = 0; k < count; ++k) PushInstruction(session, record, Op::RLF, scratch, Dest::F);
    PushInstruction(session, record, Op::MovF, scratch);
}

// MOVF file,F; MOVLW 0 (which leaves STATUS.Z alone); BTFSS STATUS,Z.
void WordBuiltinSequences::PushClearWSkipIfZero(CompileSession& session, EXPR_RECORD& record,
                                                const OPERAND_RECORD& file) const {
    PushInstruction(session, record, Op::MovF, file, Dest::F);
    PushInstruction(session, record, Op::MovLW, NewConstOperand(0));
    PushBitInstruction(session, record, Op::BTFSS, BuiltinRegistersOf(session).status, kZeroBit);
}

// Without SUBWFB the borrow goes into the value's high byte, and the difference's sign bit is
// tested in `difference`.
void WordBuiltinSequences::PushSkipIfDifferenceNegative(CompileSession& session, EXPR_RECORD& record,
                                                        const OPERAND_RECORD& high, const OPERAND_RECORD& endHigh,
                                                        const OPERAND_RECORD& difference) const {
    PushInstruction(session, record, Op::MovF, high, Dest::W);
    PushBitInstruction(session, record, Op::BTFSS, BuiltinRegistersOf(session).status, kCarryBit);
    PushInstruction(session, record, Op::IncF, high, Dest::W);
    PushInstruction(session, record, Op::SubWF, endHigh, Dest::W);
    PushInstruction(session, record, Op::MovWF, difference);
    PushBitInstruction(session, record, Op::BTFSS, difference, 7);
}

isa::Op WordBuiltinSequences::rotateThroughCarry(bool left) const { return left ? Op::RLF : Op::RRF; }

// MOVLW mask; XORWF file,F.
void WordBuiltinSequences::PushBitToggle(CompileSession& session, EXPR_RECORD& record, uint16_t address,
                                         uint8_t bit) const {
    PushInstruction(session, record, Op::MovLW, NewConstOperand(1 << bit));
    PushInstruction(session, record, Op::XorWF, NewRegOperand(address), Dest::F);
}

// The core's jump to a label (GOTO, with the page selection the label needs).
void WordBuiltinSequences::PushLoopJump(CompileSession& session, EXPR_RECORD& record, uint16_t label) const {
    PushJump(session, record, label);
}

// ADDLW -first; SUBLW span.
void WordBuiltinSequences::PushRangeCarry(CompileSession& session, EXPR_RECORD& record, uint8_t first,
                                          uint8_t span) const {
    PushInstruction(session, record, Op::AddLW, NewConstOperand((256 - first) & 0xFF));
    PushInstruction(session, record, Op::SubLW, NewConstOperand(span));
}

// Scratch byte S4, which a table's reader reads in bank 0, the bank every call enters with.
uint16_t WordBuiltinSequences::LongTableHighByte(CompileSession& session) const {
    session.part().UseLargeScratch();
    return pseudo_register::ScratchByte3;
}

}  // namespace zul::compiler
