// What the built-in generators (builtins/) have a core write in its own instructions where the
// cores step through memory, jump, shift or compare differently.
//
// In: the built-in tables, the record being built, and for the walks the pointer register (FSR0 /
// FSR) already loaded with the address of the value's lowest byte. Out: the items. The PIC18 steps
// with its auto-increment files (PREINC0, POSTINC0, POSTDEC0); the word cores with INCF/DECF FSR.
#pragma once

#include <cstdint>

namespace zul::isa {
enum class Op : uint8_t;
}

namespace zul::compiler {

struct BuiltinTables;
struct EXPR_RECORD;
struct OPERAND_RECORD;

// A second pointer register, which the built-ins may walk arrays with while the first one is in use.
struct SecondPointer {
    uint16_t low, high;      // its address bytes
    uint16_t indirect;       // the byte it names
    uint16_t postIncrement;  // the byte it names, the pointer stepping up after the access; the
                             // post-decrementing file lies just below
};

// The labels of the delays' tests of a two-byte count: done (a count below the sequence's own units),
// big (a low byte from 128), borrow (a low byte below 128 with a high byte left) and call.
struct DelayCountLabels {
    uint16_t done, big, borrow, call;
};

// The cycles of the delays' sequence for a two-byte count, which the delays count exactly.
struct DelayCountCycles {
    uint8_t fixed;     // all but the routine's call and the high byte's blocks: the copies of the count, the
                       // subtraction of its own units, the test for a count below them, the tests before
                       // the CALL and the high-byte loop's exit
    uint8_t toCall;    // the tests on the paths that do not borrow
    uint8_t toBorrow;  // the tests on the borrowing path up to the borrow label
};

class BuiltinSequences {
public:
    virtual ~BuiltinSequences() = default;
    // SHIFT_LEFT/RIGHT on `bytes` bytes through the pointer: the carry, already set to the bit that
    // enters, rotates through each byte from the lowest up (left) or from the highest down; the
    // pointer's moves leave the carry alone.
    virtual void PushShiftThroughPointer(const BuiltinTables& tables, EXPR_RECORD& record, unsigned bytes,
                                         bool left) const = 0;
    // ROTATE_LEFT/RIGHT on `bytes` bytes through the pointer: the bit that leaves one end is read
    // into the carry first, then the value rotates through the carry into the other end.
    virtual void PushRotateThroughPointer(const BuiltinTables& tables, EXPR_RECORD& record, unsigned bytes,
                                          bool left) const = 0;
    // Stores W where the pointer points, then steps the pointer one byte up (its low byte).
    virtual void PushStoreAndStep(const BuiltinTables& tables, EXPR_RECORD& record) const = 0;
    // Steps a two-byte value in memory up by one: its low byte, and its high byte on the carry.
    virtual void PushIncrementPair(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& low,
                                   const OPERAND_RECORD& high) const = 0;
    // The pointer := pointer + `count` (both of its bytes where it has two).
    virtual void PushAddToPointer(const BuiltinTables& tables, EXPR_RECORD& record, unsigned count) const = 0;
    // GOTO_ADDRESS: the program counter's upper latches take the upper bytes of the `size`-byte
    // address (0 for those it lacks), then the write of PCL with its low byte jumps.
    virtual void PushComputedJump(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& address,
                                  unsigned size) const = 0;
    // mask := W := 1 << (n AND 7), without a loop.
    virtual void PushBitMask(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& n,
                             const OPERAND_RECORD& mask) const = 0;
    // W rotated left `count` times; the bits that enter at bit 0 are left for the caller to mask off.
    // `scratch` is a byte the core may rotate W in.
    virtual void PushRotateWLeft(const BuiltinTables& tables, EXPR_RECORD& record, unsigned count,
                                 const OPERAND_RECORD& scratch) const = 0;
    // W := 0, and the next instruction is skipped when `file` is 0.
    virtual void PushClearWSkipIfZero(const BuiltinTables& tables, EXPR_RECORD& record,
                                      const OPERAND_RECORD& file) const = 0;
    // After W := endLow - low (SUBWF, the carry its borrow): the high bytes are subtracted with that
    // borrow and the next instruction is skipped when the difference end - value is negative.
    // `difference` is a byte the core may keep the high difference in.
    virtual void PushSkipIfDifferenceNegative(const BuiltinTables& tables, EXPR_RECORD& record,
                                              const OPERAND_RECORD& high, const OPERAND_RECORD& endHigh,
                                              const OPERAND_RECORD& difference) const = 0;
    // The rotation of a file through the carry (RLCF/RRCF, RLF/RRF).
    virtual isa::Op rotateThroughCarry(bool left) const = 0;
    // Inverts bit `bit` of the file at `address`; W may be lost.
    virtual void PushBitToggle(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t address,
                               uint8_t bit) const = 0;
    // A jump to `label` that takes two cycles wherever the label lies (a timed loop's back edge).
    virtual void PushLoopJump(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t label) const = 0;
    // Carry := W - first <= span, as bytes (span below 255); W is lost.
    virtual void PushRangeCarry(const BuiltinTables& tables, EXPR_RECORD& record, uint8_t first,
                                uint8_t span) const = 0;
    // The byte at `location` rotated one bit left or right through itself; the carry may change.
    virtual void PushRotateByte(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& location,
                                bool left) const = 0;
    // `file` rotated right `count` times; the bits that enter at bit 7 are left for the caller to mask off.
    virtual void PushRotateFileRight(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& file,
                                     unsigned count) const = 0;
    // x := x - k - borrow (`subtract`) or x + k + carry, on the carry out of the byte below (a borrow
    // is a clear carry); W is lost.
    virtual void PushChainedLiteral(const BuiltinTables& tables, EXPR_RECORD& record, bool subtract,
                                    const OPERAND_RECORD& x, uint8_t k) const = 0;
    // The delays' tests of a two-byte count H:L: H:L -= ownUnits, a borrow out of H going to
    // `to.done`; then to `to.big` for a low byte from 128, to `to.borrow` for a high byte left, else
    // to `to.call`; `to.big` is placed here and goes on to `to.call`. Every path to `to.call` takes
    // delayCountCycles().toCall cycles, the path to `to.borrow` toBorrow.
    virtual void PushDelayCountTests(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& high,
                                     const OPERAND_RECORD& low, int32_t ownUnits, const DelayCountLabels& to) const = 0;
    virtual DelayCountCycles delayCountCycles() const = 0;
    // The core selects a bank with one instruction of one cycle, whatever bank is in force.
    virtual bool selectsBankDirectly() const { return false; }
    // That selection of bank 0, told to the bank tracking (only where selectsBankDirectly()).
    virtual void PushBankZeroSelect(const BuiltinTables& tables, EXPR_RECORD& record) const {}
    // Where a long table (more than 256 elements) takes the high byte of its element number.
    virtual uint16_t LongTableHighByte(const BuiltinTables& tables) const = 0;
    // The hardware multiplier's product register (its high byte follows); 0: the core has none.
    virtual uint16_t productRegister() const { return 0; }
    // The core's second pointer register; nullptr: the core has one pointer register.
    virtual const SecondPointer* secondPointer() const { return nullptr; }
    // The file that reads or writes the pointer's byte and then steps the pointer up; 0: the core has none.
    virtual uint16_t pointerPostIncrement() const { return 0; }
    // T1CON's bits besides the prescale when the RTOS's dispatcher runs Timer1: on, from the
    // instruction clock, not synchronised.
    virtual uint8_t kernelTimer1Control() const = 0;
    // The core's RAM banks are small: printf's float conversions take their compact form.
    virtual bool smallRamBanks() const { return false; }
};

}  // namespace zul::compiler
