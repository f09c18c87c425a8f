// Reading and encoding program memory.
#include "EncodedProgram.h"

#include "isa/ProgramWords.h"
#include "LinkedProgram.h"
#include "ProgramMemory.h"
#include "SelectedPart.h"
#include "Target.h"

namespace zul::compiler {

namespace {

// A line index of all ones is no line.
constexpr int32_t kNoLine = 0xFFFF;

}  // namespace

EncodedProgram EncodeProgramMemory(const ProgramMemory& memory, const Target& target, const SelectedPart& part) {
    const uint8_t empty = target.constants().emptyWordCode;
    const uint32_t size = part.RomSize();
    EncodedProgram program;
    program.entries.reserve(size);
    program.image.used.assign(size, false);
    // Collects every entry before encoding, because the encoder takes the whole list and a
    // two-word instruction needs the slot after it.
    for (uint32_t address = 0; address < size; ++address) {
        program.entries.push_back(memory.GetCodeImageEntry(address));
        program.image.used[address] = program.entries.back().code != empty;
    }
    const isa::InstructionSet* isa = target.instructionSet();
    const isa::EncodeContext context{.accessBankSplit = part.AccessBankSplit()};
    // Without an instruction set every word is 0, but the list still has one word per address and
    // so stays in step with used and entries.
    program.image.words =
        isa ? isa::encodeProgramWords(*isa, program.entries, 0, context) : std::vector<uint16_t>(size, 0);
    return program;
}

EncodedProgram EncodeProgramMemory(const LinkedProgram& program) {
    return EncodeProgramMemory(program.programMemory(), program.target(), program.part());
}

std::vector<std::pair<uint32_t, uint16_t>> WordLines(const ProgramMemory& memory, const EncodedProgram& program) {
    std::vector<std::pair<uint32_t, uint16_t>> lines;
    for (uint32_t address = 0; address < program.entries.size(); ++address) {
        if (!program.image.isUsed(address)) continue;
        const int32_t line = memory.GetCodeLineAt(address);
        // Both conditions are tested before the narrowing cast: -1 would turn into 0xFFFF, the
        // very index that means no line. Addresses without a line are left out, so the result can
        // be shorter than program memory.
        if (line >= 0 && line != kNoLine) lines.emplace_back(address, static_cast<uint16_t>(line));
    }
    return lines;
}

}  // namespace zul::compiler
