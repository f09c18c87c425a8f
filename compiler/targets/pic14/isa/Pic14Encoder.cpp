// 14-bit program words from the code table's base words and operand fields.
#include "Pic14Encoder.h"

#include "Pic14Table.h"

#include "isa/CodeTable.h"
#include "isa/IdChecksum.h"

namespace zul::pic14 {

uint16_t GetCodeWord(const isa::InsnEntry& entry) {
    return isa::encodeOneWord(codeTable(), kWordLayout, entry, kCoreName);
}

std::array<uint16_t, 4> ComputeIdChecksum(std::span<const uint16_t> programMemory) {
    if (programMemory.empty()) return isa::idChecksumWords(0, 0);
    const size_t last = programMemory.size() - 1;
    const uint16_t sum = isa::wordSum(programMemory.first(last)) + (programMemory[last] & 0x3FFF);
    return isa::idChecksumWords(sum, 0);
}

}  // namespace zul::pic14
