// The 12-bit listing disassembler: program words back into assembler text for the listing.
// In: one program word with the image entry it was encoded from, and the listing settings (numbers
// or names, scratch area, the part's data memory). Out: the mnemonic and operand text.
#pragma once

#include "isa/InstructionSet.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zul::pic12 {

// The listing text of one word; words no instruction has (0x001 among them) are "???".
std::string DisassembleCodeWord(uint16_t word, const isa::InsnEntry& entry, const isa::ListingContext& context);

// The text of a file operand of 5 bits (`file`) or of a literal: two hexadecimal digits, with
// ".bit" for a bit number 0 to 7; with names shown, the name of a special register of the part
// (whole), or for general RAM and literals the name of the procedure, variable or scratch byte the
// entry names.
std::string FormatFileOperand(uint16_t file, const isa::InsnEntry& entry, unsigned number,
                              const isa::ListingContext& context);

// The operand of TRIS in the listing: the hexadecimal digit of its low four bits.
char TrisOperandLetter(uint16_t operand);

}  // namespace zul::pic12
