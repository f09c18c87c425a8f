// The PIC18 instruction tables: the numbering of instruction codes with their base words, and the
// assembler table of mnemonics.
// In: a code, an operation or a record number. Out: the base word (the instruction word with all
// operand fields zero), the symbolic operation, the operand kinds of an assembler record.
// The 8-bit codes show in some outputs, so their numbering is fixed; they are used only inside the
// PIC18 target. Everything outside names instructions by isa::Op.
#pragma once

#include "isa/InstructionSet.h"

#include <cstdint>
#include <optional>
#include <span>

namespace zul::pic18 {

// Number of instruction codes (0 to 113).
inline constexpr unsigned kCodeCount = 114;

// The instruction codes the encoder and the listing treat specially.
namespace Code {
inline constexpr uint8_t Reset = 80;
inline constexpr uint8_t ClrW = 100;
inline constexpr uint8_t SecondWord = 104;
inline constexpr uint8_t DataWord = 107;
}  // namespace Code

// Base word of a code; throws std::out_of_range for a code beyond the numbering.
uint16_t baseWord(uint8_t code);

std::optional<isa::OpForm> operationOfCode(uint8_t code);
std::optional<uint8_t> codeOfOperation(isa::Op op, isa::Dest dest);

// Codes whose next image slot holds the instruction's second word: MOVFF, LFSR, the calls and
// jumps to a number and the label jumps and calls.
bool isTwoWordCode(uint8_t code);

// The 79 records of the assembler table.
std::span<const isa::AsmRecord> assemblerTable();

}  // namespace zul::pic18
