// The PIC18 encoder: image entries into 16-bit program words.
// In: an image entry (code, flags, operand), the entry of the slot after it for a two-word
// instruction, the entry's word address and the part's access-bank split.
// Out: the instruction's program words. A two-word instruction is encoded as a pair in one call;
// nothing is kept between calls.
#pragma once

#include "isa/InstructionSet.h"

#include <cstdint>

namespace zul::pic18 {

// Width of the bank select register: MOVLB takes a bank number of 0 to 15.
inline constexpr uint16_t kBankSelectMask = 0x0F;

// The file-operand field of a data address: an address in the access bank (at most `split`, or
// above split + 0xF00) is its low byte with a = 0; any other is its low byte + 0x100 (a = 1).
uint16_t fileOperandField(uint16_t address, uint16_t split);

// Encodes `first` at `wordAddress`. For a two-word code both words come back: CALL and GOTO take
// address bits 19 to 16 from the low nibble of the `second` entry's operand, MOVFF its destination
// from the `second` entry, LFSR its literal from its own operand. `second` may be null (no slot
// follows); a data word or raw word in that slot is kept as it is.
isa::CodeWords encodeInstruction(const isa::InsnEntry& first, const isa::InsnEntry* second, uint32_t wordAddress,
                                 uint16_t split);

}  // namespace zul::pic18
