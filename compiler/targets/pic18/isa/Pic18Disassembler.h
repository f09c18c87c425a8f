// The PIC18 listing disassembler: program words back into assembler text for the listing.
// In: the encoded words of one instruction with their image entries, the word address used for
// relative branches, and the listing settings (numbers or names, access-bank split, scratch area).
// Out: the mnemonic and operand text, and how many words it covers. A two-word instruction (MOVFF,
// CALL, GOTO, LFSR) is read from both of its words in one call.
#pragma once

#include "isa/InstructionSet.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zul::pic18 {

// True for the first word of MOVFF, CALL, GOTO and LFSR.
bool startsTwoWordInstruction(uint16_t word);

isa::Disassembly disassembleInstruction(std::span<const isa::ListedWord> words, uint32_t position,
                                        const isa::ListingContext& context);

// Byte address of a relative branch target as hexadecimal text (at least 4 digits): `field` is the
// offset field of `width` bits, `position` the word address of the branch.
std::string formatBranchTarget(uint16_t field, uint32_t position, unsigned width);

// Name of a special function register at 0xF80 to 0xFFF; empty where the table has none.
std::string_view sfrName(uint16_t address);

}  // namespace zul::pic18
