// The instruction-set seam for a core whose every instruction is one program word (the 14-bit and
// 12-bit cores), described by the core's tables.
// In: the core's description (code table, assembler table, word layout, listing text of a word).
// Out: isa::InstructionSet over those tables: codes of operations, words of entries, listing text.
#pragma once

#include "CodeTable.h"
#include "InstructionSet.h"

#include <span>
#include <string>
#include <string_view>

namespace zul::isa {

struct OneWordCore {
    std::string_view name;
    std::span<const CodeRow> codes;
    std::span<const AsmRecord> assembler;
    WordLayout layout;
    // The listing text of one program word with the image entry it was encoded from.
    std::string (*listingText)(uint16_t word, const InsnEntry& entry, const ListingContext& context);
};

class OneWordInstructionSet : public InstructionSet {
public:
    explicit OneWordInstructionSet(const OneWordCore& core) : core_(core) {}

    std::string_view coreName() const override { return core_.name; }
    std::optional<uint8_t> code(Op op, Dest dest = Dest::W) const override;
    std::optional<OpForm> operation(uint8_t code) const override;
    bool isTwoWord(uint8_t) const override { return false; }
    std::span<const AsmRecord> assemblerTable() const override { return core_.assembler; }
    CodeWords encode(const InsnEntry& first, const InsnEntry* second, uint32_t wordAddress,
                     const EncodeContext& context) const override;
    Disassembly disassemble(std::span<const ListedWord> words, uint32_t position,
                            const ListingContext& context) const override;

private:
    OneWordCore core_;
};

}  // namespace zul::isa
