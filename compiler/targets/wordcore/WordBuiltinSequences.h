// The word cores' walks of the built-ins through memory: without auto-increment the pointer steps
// with INCF/DECF FSR,F (or ADDWF FSR,F), which leave the carry alone, and the bytes rotate with
// RLF/RRF on INDF.
//
// In: the built-in tables, the record, FSR loaded with the value's address. Out: the items.
#pragma once

#include "BuiltinSequences.h"

namespace zul::compiler {

// Appends instruction items to the record and keeps no state of its own; the registers come from
// the tables. Several sequences end in a flag or a pending skip, so the caller's next instruction
// completes them.
class WordBuiltinSequences : public BuiltinSequences {
public:
    // The carry on entry is the bit shifted in. A right shift first steps FSR to the top byte and
    // works down.
    void PushShiftThroughPointer(const BuiltinTables& tables, EXPR_RECORD& record, unsigned bytes,
                                 bool left) const override;
    // The end byte is first rotated into W alone, which puts the bit that wraps round in the carry
    // before the walk changes memory.
    void PushRotateThroughPointer(const BuiltinTables& tables, EXPR_RECORD& record, unsigned bytes,
                                  bool left) const override;
    void PushStoreAndStep(const BuiltinTables& tables, EXPR_RECORD& record) const override;
    void PushIncrementPair(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& low,
                           const OPERAND_RECORD& high) const override;
    void PushAddToPointer(const BuiltinTables& tables, EXPR_RECORD& record, unsigned count) const override;
    // PCLATH must be loaded first, because the write to PCL jumps at once.
    void PushComputedJump(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& address,
                          unsigned size) const override;
    // For n = 6: bit 1 gives 4, bit 0 adds nothing, bit 2 swaps it to 0x40.
    void PushBitMask(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& n,
                     const OPERAND_RECORD& mask) const override;
    void PushRotateWLeft(const BuiltinTables& tables, EXPR_RECORD& record, unsigned count,
                         const OPERAND_RECORD& scratch) const override;
    void PushClearWSkipIfZero(const BuiltinTables& tables, EXPR_RECORD& record,
                              const OPERAND_RECORD& file) const override;
    // Needs the low bytes' borrow in the carry (clear means borrow).
    void PushSkipIfDifferenceNegative(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& high,
                                      const OPERAND_RECORD& endHigh, const OPERAND_RECORD& difference) const override;
    isa::Op rotateThroughCarry(bool left) const override;
    void PushBitToggle(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t address, uint8_t bit) const override;
    void PushLoopJump(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t label) const override;
    // Carry ends set when W - first <= span, unsigned: with 0x30 and 9, 0x35 sets it and 0x2F
    // wraps to 0xFF and clears it.
    void PushRangeCarry(const BuiltinTables& tables, EXPR_RECORD& record, uint8_t first, uint8_t span) const override;
    void PushRotateByte(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& location,
                        bool left) const override;
    void PushRotateFileRight(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& file,
                             unsigned count) const override;
    void PushChainedLiteral(const BuiltinTables& tables, EXPR_RECORD& record, bool subtract, const OPERAND_RECORD& x,
                            uint8_t k) const override;
    // H:L = 5 less 10 units borrows through H and goes to done; 0x0105 leaves 0x00FB and goes to
    // big.
    void PushDelayCountTests(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& high,
                             const OPERAND_RECORD& low, int32_t ownUnits, const DelayCountLabels& to) const override;
    // Must match the instruction paths of PushDelayCountTests.
    DelayCountCycles delayCountCycles() const override;
    uint16_t LongTableHighByte(const BuiltinTables& tables) const override;
    uint8_t kernelTimer1Control() const override;
};

}  // namespace zul::compiler
