// The PIC18 core behind the instruction-set seam: its code numbering, encoder and listing
// disassembler, reached through isa::InstructionSet.
// In: symbolic operations, image entries, program words. Out: PIC18 codes, words and listing text.
#pragma once

#include "isa/InstructionSet.h"

namespace zul::pic18 {

class Pic18InstructionSet final : public isa::InstructionSet {
public:
    std::string_view coreName() const override { return "PIC18"; }
    std::optional<uint8_t> code(isa::Op op, isa::Dest dest = isa::Dest::W) const override;
    std::optional<isa::OpForm> operation(uint8_t code) const override;
    bool isTwoWord(uint8_t code) const override;
    std::span<const isa::AsmRecord> assemblerTable() const override;
    isa::CodeWords encode(const isa::InsnEntry& first, const isa::InsnEntry* second, uint32_t wordAddress,
                          const isa::EncodeContext& context) const override;
    isa::Disassembly disassemble(std::span<const isa::ListedWord> words, uint32_t position,
                                 const isa::ListingContext& context) const override;
};

}  // namespace zul::pic18
