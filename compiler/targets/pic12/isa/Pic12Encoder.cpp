// 12-bit program words from the code table's base words and operand fields.
#include "Pic12Encoder.h"

#include "Pic12Table.h"

#include "isa/CodeTable.h"
#include "isa/IdChecksum.h"

namespace zul::pic12 {
namespace {

// What the last program word counts in the checksum: GOTO 0.
constexpr uint16_t kLastWordInChecksum = 0x0A00;

}  // namespace

uint16_t GetCodeWord(const isa::InsnEntry& entry) {
    return isa::encodeOneWord(codeTable(), kWordLayout, entry, kCoreName);
}

std::array<uint16_t, 4> ComputeIdChecksum(std::span<const uint16_t> programMemory) {
    if (programMemory.empty()) return isa::idChecksumWords(0, 0);
    const uint16_t sum = isa::wordSum(programMemory.first(programMemory.size() - 1)) + kLastWordInChecksum;
    return isa::idChecksumWords(sum, 0);
}

}  // namespace zul::pic12
