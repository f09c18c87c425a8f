// The 14-bit encoder: image entries into 14-bit program words, and the #id checksum of a program.
// In: an image entry (code, flags, operand); the program memory as the image holds it.
// Out: the entry's program word; the four ID values of #id CHECKSUM and CHECKSUM_PROGRAM.
#pragma once

#include "isa/InsnEntry.h"

#include <array>
#include <cstdint>
#include <span>

namespace zul::pic14 {

// The word of one entry: a data word (or an entry flagged RawWord) is its operand; any other is
// the code's base word ORed with the operand field: a file address's low 7 bits, a bit address as
// file | bit << 7, an 8-bit literal, an 11-bit CALL or GOTO address, the TRIS register number.
// The label forms have no field: label resolution replaces them first. An empty slot is 0x3FFF.
uint16_t GetCodeWord(const isa::InsnEntry& entry);

// The ID values of #id CHECKSUM and CHECKSUM_PROGRAM (the same on this core: no configuration word
// takes part). `programMemory` holds every program word, 0 to ROM size - 1, as the image holds it,
// an empty slot as 0xFFFF. The 16-bit sum of words 0 to ROM size - 2 and of the last word cut to
// 14 bits gives four values, its hexadecimal digits (0 to 15) from the high one down.
std::array<uint16_t, 4> ComputeIdChecksum(std::span<const uint16_t> programMemory);

}  // namespace zul::pic14
