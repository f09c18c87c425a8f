// The images of a compile encoded word by word into an INHX32 file.
#include "ImageHex.h"

#include "HexFile.h"

#include "isa/ProgramWords.h"
#include "ProgramMemory.h"
#include "SelectedPart.h"
#include "Target.h"

namespace zul::compiler::test {

// Encodes each placed, non-empty image with the target's instruction set and gathers the words as
// bytes keyed by address. WriteImagesAsHex hands that map to the HEX writer, while DisassembledAt
// looks up gpdasm's text by byte address.
testing::HexImage ImagesAsHex(const CompiledImages& images) {
    const ProgramMemory& memory = images.memory;
    const isa::InstructionSet& isa = *images.target.instructionSet();
    isa::EncodeContext context;
    context.accessBankSplit = images.part.AccessBankSplit();
    testing::HexImage hex;
    for (int image = 0; image < memory.ImageCount(); ++image) {
        const CodeImage& held = memory.Image(image);
        // A negative page would become a huge unsigned number in the cast below, so such an image
        // is skipped first.
        if (held.page < 0 || held.used == 0) continue;
        const uint32_t first = memory.fullAddress(static_cast<uint32_t>(held.page), 0);
        std::vector<isa::InsnEntry> entries(held.slots.begin(), held.slots.begin() + held.used);
        const std::vector<uint16_t> words = isa::encodeProgramWords(isa, entries, first, context);
        for (uint32_t k = 0; k < words.size(); ++k) {
            // Word k belongs to entry k, so skipping an empty slot leaves a gap and does not shift
            // later words.
            if (entries[k].code == images.target.constants().emptyWordCode) continue;
            // Word addresses double into byte addresses, low byte first: 0x1234 at word 0x100
            // gives 0x34 at 0x200 and 0x12 at 0x201.
            hex[(first + k) * 2] = static_cast<uint8_t>(words[k]);
            hex[(first + k) * 2 + 1] = static_cast<uint8_t>(words[k] >> 8);
        }
    }
    return hex;
}

std::filesystem::path WriteImagesAsHex(const CompiledImages& images, const std::filesystem::path& path) {
    testing::writeInhx32(path, ImagesAsHex(images));
    return path;
}

std::string DisassembledAt(const std::vector<testing::DisassembledWord>& words, uint32_t byteAddress) {
    for (const testing::DisassembledWord& word : words)
        if (word.byteAddress == byteAddress) return word.text;
    return {};
}

}  // namespace zul::compiler::test
