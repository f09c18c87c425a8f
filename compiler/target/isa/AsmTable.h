// Looking mnemonics up in a core's assembler table (InstructionSet::assemblerTable).
// In: the table and an upper-case mnemonic. Out: record numbers, counted from 1.
#pragma once

#include "InstructionSet.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace zul::isa {

inline constexpr uint16_t kNoAsmRecord = 0xFFFF;

// The number of the first record whose mnemonic equals `mnemonic`, or kNoAsmRecord.
uint16_t findMnemonic(std::span<const AsmRecord> table, std::string_view mnemonic);

// When record n + 1 has the same mnemonic as record n, steps n to it and returns true; the inline
// assembler uses it to try the next form of a mnemonic whose operands did not fit.
bool nextMnemonicVariant(std::span<const AsmRecord> table, uint16_t& n);

// Record n (from 1); n must be within the table.
const AsmRecord& asmRecord(std::span<const AsmRecord> table, uint16_t n);

}  // namespace zul::isa
