// The PIC18's walks of the built-ins through memory: the pointer steps with the auto-increment
// files (MOVF PREINC0/POSTINC0/POSTDEC0,F, which leave the carry alone) and the bytes rotate with
// RLCF/RRCF, on INDF0 or on the file that steps on to the next byte.
//
// In: the built-in tables, the record, FSR0 loaded with the value's address. Out: the items.
#pragma once

#include "BuiltinSequences.h"

namespace zul::compiler {

// FSR1 with INDF1 and POSTINC1.
inline constexpr SecondPointer kPic18Fsr1{0xFE1, 0xFE2, 0xFE7, 0xFE6};

// FSR0's auto-increment files.
struct Pic18PointerSteps {
    uint16_t postinc0, postdec0, preinc0;
};
// The initialiser is positional, so the addresses must stay in the order postinc0, postdec0,
// preinc0. Any access through one of these files also moves FSR0.
inline constexpr Pic18PointerSteps kPic18Fsr0{0xFEE, 0xFED, 0xFEC};

class Pic18BuiltinSequences final : public BuiltinSequences {
public:
    // FSR0 enters on the lowest byte and the incoming carry is shifted in. A left shift ends on
    // the highest byte, a right shift one below the lowest: 4 bytes take three steps up, then four
    // RRCF stepping down.
    void PushShiftThroughPointer(const BuiltinTables& tables, EXPR_RECORD& record, unsigned bytes,
                                 bool left) const override;
    // A first rotation into W copies the wrapping bit to the carry and leaves memory unchanged;
    // the real rotation then takes it in. W is lost.
    void PushRotateThroughPointer(const BuiltinTables& tables, EXPR_RECORD& record, unsigned bytes,
                                  bool left) const override;
    void PushStoreAndStep(const BuiltinTables& tables, EXPR_RECORD& record) const override;
    // INFSNZ skips the second increment unless low wrapped to 0: 0x00FF gives low 0, then high 1.
    // W is untouched.
    void PushIncrementPair(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& low,
                           const OPERAND_RECORD& high) const override;
    // MOVLW leaves the flags alone, so the low byte's carry survives to ADDWFC: 0x01F0 + 0x20
    // gives 0x10 with carry, then high 0x02.
    void PushAddToPointer(const BuiltinTables& tables, EXPR_RECORD& record, unsigned count) const override;
    // PCL must be written last, as that write loads both latches into the program counter.
    void PushComputedJump(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& address,
                          unsigned size) const override;
    // Only the low three bits of n count: 6 gives 1, then 4, no doubling, then the swap to 0x40.
    void PushBitMask(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& n,
                     const OPERAND_RECORD& mask) const override;
    void PushRotateWLeft(const BuiltinTables& tables, EXPR_RECORD& record, unsigned count,
                         const OPERAND_RECORD& scratch) const override;
    void PushClearWSkipIfZero(const BuiltinTables& tables, EXPR_RECORD& record,
                              const OPERAND_RECORD& file) const override;
    // Needs the borrow of the caller's low-byte subtraction in the carry. The result stays in W;
    // the difference operand is unused.
    void PushSkipIfDifferenceNegative(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& high,
                                      const OPERAND_RECORD& endHigh, const OPERAND_RECORD& difference) const override;
    isa::Op rotateThroughCarry(bool left) const override;
    void PushBitToggle(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t address, uint8_t bit) const override;
    void PushLoopJump(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t label) const override;
    // Carry ends set for W from first to first + span inclusive. With 0x30 and 9, 0x35 becomes 5
    // and sets it; 0x2F becomes 0xFF and clears it.
    void PushRangeCarry(const BuiltinTables& tables, EXPR_RECORD& record, uint8_t first, uint8_t span) const override;
    void PushRotateByte(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& location,
                        bool left) const override;
    void PushRotateFileRight(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& file,
                             unsigned count) const override;
    // Takes the carry of the byte before and leaves its own for the next, so bytes go lowest
    // first.
    void PushChainedLiteral(const BuiltinTables& tables, EXPR_RECORD& record, bool subtract, const OPERAND_RECORD& x,
                            uint8_t k) const override;
    // Subtracts in place, so the count is already reduced at every exit. A remainder of 0x012B
    // goes to borrow, 0x0180 through big to call. Only big is placed here.
    void PushDelayCountTests(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& high,
                             const OPERAND_RECORD& low, int32_t ownUnits, const DelayCountLabels& to) const override;
    // These figures count the instructions of PushDelayCountTests and must change with them.
    DelayCountCycles delayCountCycles() const override;
    bool selectsBankDirectly() const override { return true; }
    void PushBankZeroSelect(const BuiltinTables& tables, EXPR_RECORD& record) const override;
    uint16_t LongTableHighByte(const BuiltinTables& tables) const override;
    uint8_t kernelTimer1Control() const override;
    uint16_t productRegister() const override;
    const SecondPointer* secondPointer() const override;
    uint16_t pointerPostIncrement() const override;
};

}  // namespace zul::compiler
