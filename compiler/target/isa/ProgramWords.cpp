// Walks image entries in address order and encodes each instruction once, a two-word instruction
// together with the entry of the slot after it.
#include "ProgramWords.h"

namespace zul::isa {

std::vector<uint16_t> encodeProgramWords(const InstructionSet& isa, std::span<const InsnEntry> entries,
                                         uint32_t firstWordAddress, const EncodeContext& context) {
    std::vector<uint16_t> words;
    words.reserve(entries.size());
    size_t i = 0;
    while (i < entries.size()) {
        const InsnEntry* second = i + 1 < entries.size() ? &entries[i + 1] : nullptr;
        CodeWords encoded = isa.encode(entries[i], second, firstWordAddress + static_cast<uint32_t>(i), context);
        // A two-word instruction in the last slot has nowhere to put its second word.
        uint8_t count = second ? encoded.count : 1;
        for (uint8_t k = 0; k < count; ++k) words.push_back(encoded.word[k]);
        i += count;
    }
    return words;
}

}  // namespace zul::isa
