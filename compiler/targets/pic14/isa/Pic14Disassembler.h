// The 14-bit listing disassembler: program words back into assembler text for the listing.
// In: one program word with the image entry it was encoded from, and the listing settings (numbers
// or names, scratch area, the part's data memory). Out: the mnemonic and operand text.
#pragma once

#include "isa/InstructionSet.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zul::pic14 {

// The listing text of one word. Words no instruction has are "???"; so are the literal words whose
// free bits 9-8 are not zero (0x3100..0x33FF, 0x3500..0x37FF, 0x3D00..0x3DFF, 0x3F00..0x3FFF),
// which the encoder never writes. Every word 0x0100..0x017F is CLRW, whatever its free bits.
std::string DisassembleCodeWord(uint16_t word, const isa::InsnEntry& entry, const isa::ListingContext& context);

// The text of a file operand of 7 bits (`file`) or of a literal: two hexadecimal digits, with
// ".bit" for a bit number 0 to 7; with names shown, the part's name of the register at the entry's
// data address (bank and file), or for general RAM and literals the name of the procedure,
// variable or scratch byte the entry names.
std::string FormatFileOperand(uint16_t file, const isa::InsnEntry& entry, unsigned number,
                              const isa::ListingContext& context);

}  // namespace zul::pic14
