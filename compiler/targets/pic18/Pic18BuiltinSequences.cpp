// The PIC18's built-in sequences: the walks of SHIFT_LEFT/RIGHT and ROTATE_LEFT/RIGHT through FSR0,
// the pointer's steps, the computed jump, and the shifts and compares that use PIC18 instructions.
#include "Pic18BuiltinSequences.h"

#include "BuiltinSupport.h"
#include "PartModelRules.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;

namespace {

constexpr uint16_t kWreg = 0xFE8;
constexpr uint16_t kProdl = 0xFF3;  // PRODH follows
constexpr uint16_t kTblptrh = 0xFF7;
constexpr uint16_t kPclatu = 0xFFB;
constexpr uint8_t kNegativeBit = 4;  // STATUS

void pic18FileOp(const BuiltinTables& tables, EXPR_RECORD& record, Op op, uint16_t file, Dest dest = Dest::F) {
    PushInstruction(tables, record, op, NewRegOperand(file), dest);
}

}  // namespace

// The pointer's moves leave the carry alone (MOVF PREINC0,F steps to the last byte).
void Pic18BuiltinSequences::PushShiftThroughPointer(const BuiltinTables& tables, EXPR_RECORD& record, unsigned bytes,
                                                    bool left) const {
    const BuiltinRegisters& registers = BuiltinRegistersOf(tables);
    if (!left)
        for (unsigned k = 1; k < bytes; ++k) pic18FileOp(tables, record, Op::MovF, kPic18Fsr0.preinc0);
    if (left) {
        pic18FileOp(tables, record, Op::RLCF, registers.indf0);
        for (unsigned k = 1; k < bytes; ++k) pic18FileOp(tables, record, Op::RLCF, kPic18Fsr0.preinc0);
    } else {
        for (unsigned k = 0; k < bytes; ++k) pic18FileOp(tables, record, Op::RRCF, kPic18Fsr0.postdec0);
    }
}

// The pointer steps between the carry's read and the rotation with MOVF POSTINC0/POSTDEC0,F,
// which leave the carry alone (INCF and DECF would change it).
void Pic18BuiltinSequences::PushRotateThroughPointer(const BuiltinTables& tables, EXPR_RECORD& record, unsigned bytes,
                                                     bool left) const {
    const BuiltinRegisters& registers = BuiltinRegistersOf(tables);
    if (left) {
        PushInstruction(tables, record, Op::MovLW, NewConstOperand(static_cast<int32_t>(bytes - 1)));
        pic18FileOp(tables, record, Op::AddWF, registers.fsr0l);
        pic18FileOp(tables, record, Op::RLCF, registers.indf0, Dest::W);
        for (unsigned k = 1; k < bytes; ++k) pic18FileOp(tables, record, Op::MovF, kPic18Fsr0.postdec0);
        pic18FileOp(tables, record, Op::RLCF, registers.indf0);
        for (unsigned k = 1; k < bytes; ++k) pic18FileOp(tables, record, Op::RLCF, kPic18Fsr0.preinc0);
    } else {
        pic18FileOp(tables, record, Op::RRCF, registers.indf0, Dest::W);
        for (unsigned k = 1; k < bytes; ++k) pic18FileOp(tables, record, Op::MovF, kPic18Fsr0.postinc0);
        for (unsigned k = 0; k < bytes; ++k) pic18FileOp(tables, record, Op::RRCF, kPic18Fsr0.postdec0);
    }
}

// MOVWF POSTINC0.
void Pic18BuiltinSequences::PushStoreAndStep(const BuiltinTables& tables, EXPR_RECORD& record) const {
    PushInstruction(tables, record, Op::MovWF, NewRegOperand(kPic18Fsr0.postinc0));
}

// INFSNZ low,F; INCF high,F.
void Pic18BuiltinSequences::PushIncrementPair(const BuiltinTables& tables, EXPR_RECORD& record,
                                              const OPERAND_RECORD& low, const OPERAND_RECORD& high) const {
    PushInstruction(tables, record, Op::InFSNZ, low, Dest::F);
    PushInstruction(tables, record, Op::IncF, high, Dest::F);
}

// FSR0L := FSR0L + count, the carry into FSR0H.
void Pic18BuiltinSequences::PushAddToPointer(const BuiltinTables& tables, EXPR_RECORD& record, unsigned count) const {
    const uint16_t fsr0l = BuiltinRegistersOf(tables).fsr0l;
    PushInstruction(tables, record, Op::MovLW, NewConstOperand(static_cast<int32_t>(count)));
    pic18FileOp(tables, record, Op::AddWF, fsr0l);
    PushInstruction(tables, record, Op::MovLW, NewConstOperand(0));
    pic18FileOp(tables, record, Op::AddWFC, static_cast<uint16_t>(fsr0l + 1));
}

// PCLATU and PCLATH take the upper bytes, then MOVWF PCL.
void Pic18BuiltinSequences::PushComputedJump(const BuiltinTables& tables, EXPR_RECORD& record,
                                             const OPERAND_RECORD& address, unsigned size) const {
    const BuiltinRegisters& registers = BuiltinRegistersOf(tables);
    PushAssign(record, NewRegOperand(kPclatu), size >= 3 ? ByteOf(address, 2) : NewConstOperand(0));
    PushAssign(record, NewRegOperand(registers.pclath), size >= 2 ? ByteOf(address, 1) : NewConstOperand(0));
    PushAssign(record, NewWOperand(), ByteOf(address, 0));
    PushInstruction(tables, record, Op::MovWF, NewRegOperand(registers.pcl));
}

// 1 or 4 by bit 1, doubled by bit 0, moved to the high nibble by bit 2, in W through WREG.
void Pic18BuiltinSequences::PushBitMask(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& n,
                                        const OPERAND_RECORD& mask) const {
    const OPERAND_RECORD wreg = NewRegOperand(kWreg);
    const OPERAND_RECORD bits = ByteOf(n, 0);
    PushInstruction(tables, record, Op::MovLW, NewConstOperand(1));
    PushBitInstruction(tables, record, Op::BTFSC, bits, 1);
    PushInstruction(tables, record, Op::MovLW, NewConstOperand(4));
    PushBitInstruction(tables, record, Op::BTFSC, bits, 0);
    PushInstruction(tables, record, Op::AddWF, wreg, Dest::W);
    PushBitInstruction(tables, record, Op::BTFSC, bits, 2);
    PushInstruction(tables, record, Op::SwapF, wreg, Dest::W);
    PushInstruction(tables, record, Op::MovWF, mask);
}

// RLNCF WREG,W, `count` times.
void Pic18BuiltinSequences::PushRotateWLeft(const BuiltinTables& tables, EXPR_RECORD& record, unsigned count,
                                            const OPERAND_RECORD&) const {
    for (unsigned k = 0; k < count; ++k) PushInstruction(tables, record, Op::RLNCF, NewRegOperand(kWreg), Dest::W);
}

// MOVLW 0; TSTFSZ file.
void Pic18BuiltinSequences::PushClearWSkipIfZero(const BuiltinTables& tables, EXPR_RECORD& record,
                                                 const OPERAND_RECORD& file) const {
    PushInstruction(tables, record, Op::MovLW, NewConstOperand(0));
    PushInstruction(tables, record, Op::TstFSZ, file);
}

// MOVF high,W; SUBWFB endHigh,W; BTFSS STATUS,N.
void Pic18BuiltinSequences::PushSkipIfDifferenceNegative(const BuiltinTables& tables, EXPR_RECORD& record,
                                                         const OPERAND_RECORD& high, const OPERAND_RECORD& endHigh,
                                                         const OPERAND_RECORD&) const {
    PushInstruction(tables, record, Op::MovF, high, Dest::W);
    PushInstruction(tables, record, Op::SubWFB, endHigh, Dest::W);
    PushBitInstruction(tables, record, Op::BTFSS, BuiltinRegistersOf(tables).status, kNegativeBit);
}

isa::Op Pic18BuiltinSequences::rotateThroughCarry(bool left) const { return left ? Op::RLCF : Op::RRCF; }

// BTG.
void Pic18BuiltinSequences::PushBitToggle(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t address,
                                          uint8_t bit) const {
    PushBitInstruction(tables, record, Op::BTG, address, bit);
}

// BRA.
void Pic18BuiltinSequences::PushLoopJump(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t label) const {
    PushInstruction(tables, record, Op::BRA, NewLabelOperand(label));
}

// ADDLW -first; SUBLW span.
void Pic18BuiltinSequences::PushRangeCarry(const BuiltinTables& tables, EXPR_RECORD& record, uint8_t first,
                                           uint8_t span) const {
    PushInstruction(tables, record, Op::AddLW, NewConstOperand((256 - first) & 0xFF));
    PushInstruction(tables, record, Op::SubLW, NewConstOperand(span));
}

// RLNCF/RRNCF location,F.
void Pic18BuiltinSequences::PushRotateByte(const BuiltinTables& tables, EXPR_RECORD& record,
                                           const OPERAND_RECORD& location, bool left) const {
    PushInstruction(tables, record, left ? Op::RLNCF : Op::RRNCF, location, Dest::F);
}

// RRNCF file,F, `count` times.
void Pic18BuiltinSequences::PushRotateFileRight(const BuiltinTables& tables, EXPR_RECORD& record,
                                                const OPERAND_RECORD& file, unsigned count) const {
    for (unsigned k = 0; k < count; ++k) PushInstruction(tables, record, Op::RRNCF, file, Dest::F);
}

// MOVLW k; SUBWFB/ADDWFC x,F.
void Pic18BuiltinSequences::PushChainedLiteral(const BuiltinTables& tables, EXPR_RECORD& record, bool subtract,
                                               const OPERAND_RECORD& x, uint8_t k) const {
    PushInstruction(tables, record, Op::MovLW, NewConstOperand(k));
    PushInstruction(tables, record, subtract ? Op::SubWFB : Op::AddWFC, x, Dest::F);
}

// MOVLW ownUnits; SUBWF L,F; MOVLW 0; SUBWFB H,F; BTFSS STATUS,C; BRA done. Then BTFSC L,7; BRA big;
// TSTFSZ H; BRA borrow; BRA call, and big: NOP; BRA call: 6 cycles to the call on either path, 5 to
// borrow.
void Pic18BuiltinSequences::PushDelayCountTests(const BuiltinTables& tables, EXPR_RECORD& record,
                                                const OPERAND_RECORD& high, const OPERAND_RECORD& low, int32_t ownUnits,
                                                const DelayCountLabels& to) const {
    const uint16_t status = BuiltinRegistersOf(tables).status;
    PushInstruction(tables, record, Op::MovLW, NewConstOperand(ownUnits));
    PushInstruction(tables, record, Op::SubWF, low, Dest::F);
    PushInstruction(tables, record, Op::MovLW, NewConstOperand(0));
    PushInstruction(tables, record, Op::SubWFB, high, Dest::F);
    PushBitInstruction(tables, record, Op::BTFSS, status, kCarryBit);
    PushLoopJump(tables, record, to.done);
    PushBitInstruction(tables, record, Op::BTFSC, low, 7);
    PushLoopJump(tables, record, to.big);
    PushInstruction(tables, record, Op::TstFSZ, high, Dest::W);
    PushLoopJump(tables, record, to.borrow);
    PushLoopJump(tables, record, to.call);  // 6 cycles: BTFSC skipping, TSTFSZ skipping, BRA
    PushLabelHere(record, to.big);
    PushInstruction(tables, record, Op::Nop);
    PushLoopJump(tables, record, to.call);  // 6 cycles: BTFSC, BRA, NOP, BRA
}

// The copies 4, the subtraction 4, the test 2, the tests 6, the exit 4.
DelayCountCycles Pic18BuiltinSequences::delayCountCycles() const { return {4 + 4 + 2 + 6 + 4, 6, 5}; }

// MOVLB 0.
void Pic18BuiltinSequences::PushBankZeroSelect(const BuiltinTables& tables, EXPR_RECORD& record) const {
    PushInstruction(tables, record, Op::MovLB, NewConstOperand(0));
    PushCodeGenState(record, 5, 0);
}

// TBLPTRH.
uint16_t Pic18BuiltinSequences::LongTableHighByte(const BuiltinTables&) const { return kTblptrh; }

// PRODL.
uint16_t Pic18BuiltinSequences::productRegister() const { return kProdl; }

const SecondPointer* Pic18BuiltinSequences::secondPointer() const { return &kPic18Fsr1; }

// POSTINC0.
uint16_t Pic18BuiltinSequences::pointerPostIncrement() const { return kPic18Fsr0.postinc0; }

// RD16 (TMR1H read and written with TMR1L), T1SYNC (not synchronised), TMR1ON.
uint8_t Pic18BuiltinSequences::kernelTimer1Control() const { return 0x85; }

}  // namespace zul::compiler
