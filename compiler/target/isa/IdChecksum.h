// The four ID words of #id CHECKSUM and CHECKSUM_PROGRAM, from a 16-bit sum of program words.
// In: program words, a sum. Out: the 16-bit wrapping sum; the four ID words of a sum. Each core
// decides which words take part (see its encoder); the PIC18 adds the configuration words for
// CHECKSUM.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace zul::isa {

// The 16-bit wrapping sum of `words`.
uint16_t wordSum(std::span<const uint16_t> words);

// One hexadecimal digit of `sum` per ID word, the high digit first, each ORed with `mark` (the
// PIC18 marks its ID words 0xF000; the 14-bit and 12-bit cores keep the bare digits 0 to 15).
std::array<uint16_t, 4> idChecksumWords(uint16_t sum, uint16_t mark);

}  // namespace zul::isa
