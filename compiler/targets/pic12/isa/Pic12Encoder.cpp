// 12-bit program words from the code table's base words and operand fields.
#include "Pic12Encoder.h"

#include "Pic12Table.h"

#include "isa/CodeTable.h"
#include "isa/IdChecksum.h"

namespace zul::pic12 {

uint16_t GetCodeWord(const isa::InsnEntry& entry) {
    return isa::encodeOneWord(codeTable(), kWordLayout, entry, kCoreName);
}

std::array<uint16_t, 4> ComputeIdChecksum(std::span<const uint16_t> programMemory) {
    return isa::idChecksumWords(isa::wordSum(programMemory), 0);
}

}  // namespace zul::pic12
