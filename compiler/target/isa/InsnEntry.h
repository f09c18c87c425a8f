// One entry of the instruction list and of the program images: what the emitters store for every
// program word and what every writer of program memory (HEX, listing, debug files) turns into a word.
// In: nothing. Out: the record and the flag bits that the encoders and the listing read.
#pragma once

#include <cstdint>

namespace zul::isa {

struct InsnEntry {
    uint8_t code = 0;            // instruction code or pseudo code of the target's own numbering
    uint8_t bank = 0;            // the bank in force when the entry was stored
    uint16_t flags = 0;          // InsnFlag bits; the low byte also carries the reference kind
    uint16_t operand = 0;        // file address, literal, bit address, word address or label number
    uint16_t sourceLine = 0;     // line index of the item being translated
    uint16_t referenceType = 0;  // identifier or procedure number the operand came from, else 0
    uint16_t fileAddress = 0;    // register read or written (bit address / 8); the label of a jump
};

// Flag bits read by the encoders and the listing.
namespace InsnFlag {
inline constexpr uint16_t BlockStart = 0x0001;         // the first instruction of a block (a label's place)
inline constexpr uint16_t ScratchOperand = 0x0002;     // the operand is a compiler scratch location
inline constexpr uint16_t IdentifierOperand = 0x0004;  // referenceType is the identifier it names
inline constexpr uint16_t ProcedureOperand = 0x0008;   // referenceType is the procedure it calls
inline constexpr uint16_t TargetReturns = 0x0010;      // the jump target ends in a return
inline constexpr uint16_t ScratchArea = 0x0020;        // the file lies in the compiler's scratch area
inline constexpr uint16_t GotoCall = 0x0040;           // a procedure entered by a jump instead of a call
inline constexpr uint16_t DataWord = 0x0080;           // the word is data, not an instruction
inline constexpr uint16_t ModeWord = 0x0100;           // stored while the code-generation mode word was set
inline constexpr uint16_t LabelOperand = 0x0200;       // the operand is a code label
inline constexpr uint16_t PointerStep = 0x0400;        // a dummy access that only moves the pointer register
inline constexpr uint16_t PointerReload = 0x0800;      // the pointer register loaded again from its RAM copy
inline constexpr uint16_t RawWord = 0x1000;            // the operand is the word itself
inline constexpr uint16_t AsmProcedureCall = 0x2000;   // a call of a procedure brought in as object code
inline constexpr uint16_t ThroughVector = 0x4000;      // a call that runs through its call vector even where
                                                       // it could reach the callee itself
inline constexpr uint16_t CarryClear = 0x8000;         // a CLRF whose byte the RLCF after it gives a carry
                                                       // known to be clear (the RLCF may go)
// The low byte also carries the kind of the reference the operand came from (2 scratch slot,
// 4 identifier, 8 procedure).
inline constexpr uint16_t ReferenceKindMask = 0x00FF;
}  // namespace InsnFlag

// The code-generation mode word of a timed loop that works on access-bank counters only (any
// non-zero mode word keeps the peephole rules off): on a core that can, its labels are entered with
// the bank in force, so no bank selection adds a cycle to the loop.
inline constexpr uint16_t kTimedLoopMode = 2;

// The mode word of a call of a delay routine: on a core whose calls run through call vectors, the
// call takes a form that costs the same wherever caller and routine lie.
inline constexpr uint16_t kFixedCostCallMode = 3;

}  // namespace zul::isa
