// The 12-bit-core instruction tables: the numbering of instruction codes with their base words and
// operand fields, and the assembler table of mnemonics.
// In: nothing. Out: the code table (row k describes code k), the 39 records of the assembler table
// and the widths of the operand fields of a 12-bit word.
// Codes 0 to 51 number the instructions the 12-bit core shares with the 14-bit core as that core
// does; the core has no ADDLW, SUBLW, RETURN or RETFIE, so no code stands for them and the isa
// answers "none" when a generator asks. Everything outside the target names instructions by isa::Op.
#pragma once

#include "isa/CodeTable.h"
#include "isa/InstructionSet.h"

#include <span>
#include <string_view>

namespace zul::pic12 {

inline constexpr std::string_view kCoreName = "12-bit core";

// Number of instruction codes (0 to 53).
inline constexpr unsigned kCodeCount = 54;

// File fields of 5 bits; CALL holds 8 address bits, GOTO 9.
inline constexpr isa::WordLayout kWordLayout{.fileBits = 5, .callMask = 0xFF, .gotoMask = 0x1FF};

std::span<const isa::CodeRow> codeTable();

// The 39 records of the assembler table: the 14-bit core's records up to MOVPLW, then four records
// named "@" where that table has ADDLW, RETFIE, RETURN and SUBLW, so those mnemonics are not found.
std::span<const isa::AsmRecord> assemblerTable();

}  // namespace zul::pic12
