// The word cores' built-in sequences: the walks of SHIFT_LEFT/RIGHT and ROTATE_LEFT/RIGHT through
// FSR, the pointer's steps, the computed jump, and the shifts and compares without PIC18 instructions,
// in the 14-bit core's instructions (the 12-bit core replaces those it lacks: Pic12BuiltinSequences).
#include "WordBuiltinSequences.h"

#include "BuiltinSupport.h"
#include "BuiltinTables.h"
#include "SelectedPart.h"
#include "PartModelRules.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;

namespace {

void wordWalkFileOp(const BuiltinTables& tables, EXPR_RECORD& record, Op op, uint16_t file, Dest dest = Dest::F) {
    PushInstruction(tables, record, op, NewRegOperand(file), dest);
}

}  // namespace

void WordBuiltinSequences::PushShiftThroughPointer(const BuiltinTables& tables, EXPR_RECORD& record, unsigned bytes,
                                                   bool left) const {
    const BuiltinRegisters& registers = BuiltinRegistersOf(tables);
    const Op rotate = RotateThroughCarry(tables, left);
    if (!left)
        for (unsigned k = 1; k < bytes; ++k) wordWalkFileOp(tables, record, Op::IncF, registers.fsr0l);
    wordWalkFileOp(tables, record, rotate, registers.indf0);
    for (unsigned k = 1; k < bytes; ++k) {
        wordWalkFileOp(tables, record, left ? Op::IncF : Op::DecF, registers.fsr0l);
        wordWalkFileOp(tables, record, rotate, registers.indf0);
    }
}

void WordBuiltinSequences::PushRotateThroughPointer(const BuiltinTables& tables, EXPR_RECORD& record, unsigned bytes,
                                                    bool left) const {
    const BuiltinRegisters& registers = BuiltinRegistersOf(tables);
    const Op rotate = RotateThroughCarry(tables, left);
    if (left && bytes == 2) {
        wordWalkFileOp(tables, record, Op::IncF, registers.fsr0l);
    } else if (left && bytes > 2) {
        PushInstruction(tables, record, Op::MovLW, NewConstOperand(static_cast<int32_t>(bytes - 1)));
        wordWalkFileOp(tables, record, Op::AddWF, registers.fsr0l);
    }
    wordWalkFileOp(tables, record, rotate, registers.indf0, Dest::W);
    for (unsigned k = 1; k < bytes; ++k) wordWalkFileOp(tables, record, left ? Op::DecF : Op::IncF, registers.fsr0l);
    wordWalkFileOp(tables, record, rotate, registers.indf0);
    for (unsigned k = 1; k < bytes; ++k) {
        wordWalkFileOp(tables, record, left ? Op::IncF : Op::DecF, registers.fsr0l);
        wordWalkFileOp(tables, record, rotate, registers.indf0);
    }
}

// MOVWF INDF; INCF FSR,F.
void WordBuiltinSequences::PushStoreAndStep(const BuiltinTables& tables, EXPR_RECORD& record) const {
    const BuiltinRegisters& registers = BuiltinRegistersOf(tables);
    PushInstruction(tables, record, Op::MovWF, NewRegOperand(registers.indf0));
    wordWalkFileOp(tables, record, Op::IncF, registers.fsr0l);
}

// INCF low,F; BTFSC STATUS,Z; INCF high,F.
void WordBuiltinSequences::PushIncrementPair(const BuiltinTables& tables, EXPR_RECORD& record,
                                             const OPERAND_RECORD& low, const OPERAND_RECORD& high) const {
    PushInstruction(tables, record, Op::IncF, low, Dest::F);
    PushBitInstruction(tables, record, Op::BTFSC, BuiltinRegistersOf(tables).status, kZeroBit);
    PushInstruction(tables, record, Op::IncF, high, Dest::F);
}

// FSR := FSR + count; no object crosses 0x100 (IRP gives the high bit).
void WordBuiltinSequences::PushAddToPointer(const BuiltinTables& tables, EXPR_RECORD& record, unsigned count) const {
    PushInstruction(tables, record, Op::MovLW, NewConstOperand(static_cast<int32_t>(count)));
    wordWalkFileOp(tables, record, Op::AddWF, BuiltinRegistersOf(tables).fsr0l);
}

// PCLATH takes the high byte, then MOVWF PCL.
void WordBuiltinSequences::PushComputedJump(const BuiltinTables& tables, EXPR_RECORD& record,
                                            const OPERAND_RECORD& address, unsigned size) const {
    const BuiltinRegisters& registers = BuiltinRegistersOf(tables);
    PushAssign(record, NewRegOperand(registers.pclath), size >= 2 ? ByteOf(address, 1) : NewConstOperand(0));
    PushAssign(record, NewWOperand(), ByteOf(address, 0));
    PushInstruction(tables, record, Op::MovWF, NewRegOperand(registers.pcl));
}

// 1 or 4 by bit 1, doubled by bit 0, moved to the high nibble by bit 2, in the mask byte (W has no
// file address).
void WordBuiltinSequences::PushBitMask(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& n,
                                       const OPERAND_RECORD& mask) const {
    const OPERAND_RECORD bits = ByteOf(n, 0);
    PushInstruction(tables, record, Op::MovLW, NewConstOperand(1));
    PushBitInstruction(tables, record, Op::BTFSC, bits, 1);
    PushInstruction(tables, record, Op::MovLW, NewConstOperand(4));
    PushInstruction(tables, record, Op::MovWF, mask);
    PushBitInstruction(tables, record, Op::BTFSC, bits, 0);
    PushInstruction(tables, record, Op::AddWF, mask, Dest::F);
    PushBitInstruction(tables, record, Op::BTFSC, bits, 2);
    PushInstruction(tables, record, Op::SwapF, mask, Dest::F);
}

// MOVWF scratch; RLF scratch,F `count` times; MOVF scratch,W.
void WordBuiltinSequences::PushRotateWLeft(const BuiltinTables& tables, EXPR_RECORD& record, unsigned count,
                                           const OPERAND_RECORD& scratch) const {
    PushInstruction(tables, record, Op::MovWF, scratch);
    for (unsigned k = 0; k < count; ++k) PushInstruction(tables, record, Op::RLF, scratch, Dest::F);
    PushInstruction(tables, record, Op::MovF, scratch);
}

// MOVF file,F; MOVLW 0 (which leaves STATUS.Z alone); BTFSS STATUS,Z.
void WordBuiltinSequences::PushClearWSkipIfZero(const BuiltinTables& tables, EXPR_RECORD& record,
                                                const OPERAND_RECORD& file) const {
    PushInstruction(tables, record, Op::MovF, file, Dest::F);
    PushInstruction(tables, record, Op::MovLW, NewConstOperand(0));
    PushBitInstruction(tables, record, Op::BTFSS, BuiltinRegistersOf(tables).status, kZeroBit);
}

// Without SUBWFB the borrow goes into the value's high byte, and the difference's sign bit is
// tested in `difference`.
void WordBuiltinSequences::PushSkipIfDifferenceNegative(const BuiltinTables& tables, EXPR_RECORD& record,
                                                        const OPERAND_RECORD& high, const OPERAND_RECORD& endHigh,
                                                        const OPERAND_RECORD& difference) const {
    PushInstruction(tables, record, Op::MovF, high, Dest::W);
    PushBitInstruction(tables, record, Op::BTFSS, BuiltinRegistersOf(tables).status, kCarryBit);
    PushInstruction(tables, record, Op::IncF, high, Dest::W);
    PushInstruction(tables, record, Op::SubWF, endHigh, Dest::W);
    PushInstruction(tables, record, Op::MovWF, difference);
    PushBitInstruction(tables, record, Op::BTFSS, difference, 7);
}

isa::Op WordBuiltinSequences::rotateThroughCarry(bool left) const { return left ? Op::RLF : Op::RRF; }

// MOVLW mask; XORWF file,F.
void WordBuiltinSequences::PushBitToggle(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t address,
                                         uint8_t bit) const {
    PushInstruction(tables, record, Op::MovLW, NewConstOperand(1 << bit));
    PushInstruction(tables, record, Op::XorWF, NewRegOperand(address), Dest::F);
}

// The core's jump to a label (GOTO, with the page selection the label needs).
void WordBuiltinSequences::PushLoopJump(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t label) const {
    PushJump(tables, record, label);
}

// ADDLW -first; SUBLW span.
void WordBuiltinSequences::PushRangeCarry(const BuiltinTables& tables, EXPR_RECORD& record, uint8_t first,
                                          uint8_t span) const {
    PushInstruction(tables, record, Op::AddLW, NewConstOperand((256 - first) & 0xFF));
    PushInstruction(tables, record, Op::SubLW, NewConstOperand(span));
}

// RLF/RRF location,W (the bit that leaves enters the carry); RLF/RRF location,F.
void WordBuiltinSequences::PushRotateByte(const BuiltinTables& tables, EXPR_RECORD& record,
                                          const OPERAND_RECORD& location, bool left) const {
    const Op rotate = rotateThroughCarry(left);
    PushInstruction(tables, record, rotate, location, Dest::W);
    PushInstruction(tables, record, rotate, location, Dest::F);
}

// RRF file,F, `count` times.
void WordBuiltinSequences::PushRotateFileRight(const BuiltinTables& tables, EXPR_RECORD& record,
                                               const OPERAND_RECORD& file, unsigned count) const {
    for (unsigned k = 0; k < count; ++k) PushInstruction(tables, record, Op::RRF, file, Dest::F);
}

// Without SUBWFB and ADDWFC k is adjusted by the carry first: MOVLW k; BTFSS/BTFSC STATUS,C; MOVLW
// k + 1; SUBWF/ADDWF x,F. A k of 0xFF with a carry that cancels it leaves x and the carry as they are:
// the BTFSC/BTFSS skips the SUBWF/ADDWF then.
void WordBuiltinSequences::PushChainedLiteral(const BuiltinTables& tables, EXPR_RECORD& record, bool subtract,
                                              const OPERAND_RECORD& x, uint8_t k) const {
    const uint16_t status = BuiltinRegistersOf(tables).status;
    PushInstruction(tables, record, Op::MovLW, NewConstOperand(k));
    if (k == 0xFF) {
        PushBitInstruction(tables, record, subtract ? Op::BTFSC : Op::BTFSS, status, kCarryBit);
    } else {
        PushBitInstruction(tables, record, subtract ? Op::BTFSS : Op::BTFSC, status, kCarryBit);
        PushInstruction(tables, record, Op::MovLW, NewConstOperand(k + 1));
    }
    PushInstruction(tables, record, subtract ? Op::SubWF : Op::AddWF, x, Dest::F);
}

// Without SUBWFB and TSTFSZ: MOVLW ownUnits; SUBWF L,F; MOVLW 1; BTFSS STATUS,C; SUBWF H,F (5
// cycles either way, the carry clear only when H:L went below 0); BTFSS STATUS,C; GOTO done. Then
// BTFSC L,7; GOTO big; MOVF H,F; BTFSS STATUS,Z; GOTO borrow; NOP; GOTO call, and big: NOP; NOP;
// GOTO call: 7 cycles to the call on either path, 6 to borrow.
void WordBuiltinSequences::PushDelayCountTests(const BuiltinTables& tables, EXPR_RECORD& record,
                                               const OPERAND_RECORD& high, const OPERAND_RECORD& low, int32_t ownUnits,
                                               const DelayCountLabels& to) const {
    const uint16_t status = BuiltinRegistersOf(tables).status;
    PushInstruction(tables, record, Op::MovLW, NewConstOperand(ownUnits));
    PushInstruction(tables, record, Op::SubWF, low, Dest::F);
    PushInstruction(tables, record, Op::MovLW, NewConstOperand(1));
    PushBitInstruction(tables, record, Op::BTFSS, status, kCarryBit);
    PushInstruction(tables, record, Op::SubWF, high, Dest::F);
    PushBitInstruction(tables, record, Op::BTFSS, status, kCarryBit);
    PushLoopJump(tables, record, to.done);
    PushBitInstruction(tables, record, Op::BTFSC, low, 7);
    PushLoopJump(tables, record, to.big);
    PushInstruction(tables, record, Op::MovF, high, Dest::F);
    PushBitInstruction(tables, record, Op::BTFSS, status, kZeroBit);
    PushLoopJump(tables, record, to.borrow);
    PushInstruction(tables, record, Op::Nop);
    PushLoopJump(tables, record, to.call);  // 7 cycles: BTFSC skipping, MOVF, BTFSS skipping, NOP, GOTO
    PushLabelHere(record, to.big);
    PushInstruction(tables, record, Op::Nop);
    PushInstruction(tables, record, Op::Nop);
    PushLoopJump(tables, record, to.call);  // 7 cycles: BTFSC, GOTO, NOP, NOP, GOTO
}

// The copies 4, the subtraction 5, the test 2, the tests 7, the exit 4.
DelayCountCycles WordBuiltinSequences::delayCountCycles() const { return {4 + 5 + 2 + 7 + 4, 7, 6}; }

// Scratch byte S4, which a table's reader reads in bank 0, the bank every call enters with.
uint16_t WordBuiltinSequences::LongTableHighByte(const BuiltinTables& tables) const {
    tables.part.UseLargeScratch();
    return pseudo_register::ScratchByte3;
}

// T1SYNC (not synchronised), TMR1ON, and bit 7, which the 14-bit parts' T1CON does not implement,
// set as on the PIC18.
uint8_t WordBuiltinSequences::kernelTimer1Control() const { return 0x85; }

}  // namespace zul::compiler
