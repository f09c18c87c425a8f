// The 12-bit encoder: image entries into 12-bit program words, and the #id checksum of a program.
// In: an image entry (code, flags, operand); the program memory as the image holds it.
// Out: the entry's program word; the four ID values of #id CHECKSUM and CHECKSUM_PROGRAM.
#pragma once

#include "isa/InsnEntry.h"

#include <array>
#include <cstdint>
#include <span>

namespace zul::pic12 {

// The word of one entry: a data word (or an entry flagged RawWord) is its operand; any other is
// the code's base word ORed with the operand field: a file address's low 5 bits, a bit address as
// file | bit << 5, an 8-bit literal, CALL's 8 and GOTO's 9 address bits, the TRIS register number.
// The label forms have no field: label resolution replaces them first. An empty slot is 0xFFF.
uint16_t GetCodeWord(const isa::InsnEntry& entry);

// The ID values of #id CHECKSUM and CHECKSUM_PROGRAM (the same on this core). `programMemory` holds
// every program word, 0 to ROM size - 1, as the image holds it, an empty slot as 0xFFFF: the last
// word counts as the GOTO 0 (0x0A00) the layout puts there when the HEX file writes it, and as an
// empty slot when the part keeps its calibration word there. The 16-bit sum gives four values, its
// hexadecimal digits (0 to 15) from the high one down.
std::array<uint16_t, 4> ComputeIdChecksum(std::span<const uint16_t> programMemory);

}  // namespace zul::pic12
