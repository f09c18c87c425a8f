// A one-word core's tables behind the instruction-set seam.
#include "OneWordInstructionSet.h"

namespace zul::isa {

std::optional<uint8_t> OneWordInstructionSet::code(Op op, Dest dest) const {
    return codeOfOperation(core_.codes, op, dest);
}

std::optional<OpForm> OneWordInstructionSet::operation(uint8_t code) const {
    return operationOfCode(core_.codes, code);
}

// The next entry, the address and the context play no part in a one-word encoding. The count of 1
// makes encodeProgramWords advance by one slot.
CodeWords OneWordInstructionSet::encode(const InsnEntry& first, const InsnEntry*, uint32_t,
                                        const EncodeContext&) const {
    CodeWords words;
    words.word[0] = encodeOneWord(core_.codes, core_.layout, first, core_.name);
    words.count = 1;
    return words;
}

Disassembly OneWordInstructionSet::disassemble(std::span<const ListedWord> words, uint32_t,
                                               const ListingContext& context) const {
    // With no input the text covers 0 words, so a caller that advances by this count does not step
    // past the end.
    if (words.empty()) return {"???", 0};
    return {core_.listingText(words[0].word, words[0].entry, context), 1};
}

}  // namespace zul::isa
