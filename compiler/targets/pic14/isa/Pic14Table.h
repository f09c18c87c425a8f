// The 14-bit-core instruction tables: the numbering of instruction codes with their base words and
// operand fields, and the assembler table of mnemonics.
// In: nothing. Out: the code table (row k describes code k), the 39 records of the assembler table
// and the widths of the operand fields of a 14-bit word.
// The 8-bit codes show in some outputs, so their numbering is fixed; they are used only inside the
// 14-bit target. Everything outside names instructions by isa::Op.
#pragma once

#include "isa/CodeTable.h"
#include "isa/InstructionSet.h"

#include <span>
#include <string_view>

namespace zul::pic14 {

inline constexpr std::string_view kCoreName = "14-bit core";

// Number of instruction codes (0 to 57).
inline constexpr unsigned kCodeCount = 58;

// File fields of 7 bits, CALL and GOTO addresses of 11 bits.
inline constexpr isa::WordLayout kWordLayout{.fileBits = 7, .callMask = 0x7FF, .gotoMask = 0x7FF};

std::span<const isa::CodeRow> codeTable();

// The 39 records of the assembler table.
std::span<const isa::AsmRecord> assemblerTable();

}  // namespace zul::pic14
