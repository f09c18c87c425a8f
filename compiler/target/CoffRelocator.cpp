// What the cores' relocators share: the part facts from a core's table, and the BCF/BSF word.
#include "CoffRelocator.h"

#include <algorithm>

namespace zul::compiler {

// Matches a part record to the core by its family byte, then derives the part's page and bank
// counts from that core's table.
bool CoffRelocator::Relocates(const DeviceFileRecord& part) const {
    return part.get(device_field::family) == core_.family;
}

CoffPartFacts CoffRelocator::PartFacts(const DeviceFileRecord& part) const {
    CoffPartFacts facts;
    const uint32_t words = DEVICE_RECORD(part).maxCodeSize();
    // Rounds up: with pages of 2048 words, 2049 words make 2 pages.
    facts.programPages = std::clamp<unsigned>((words + core_.pageWords - 1) / core_.pageWords, 1, core_.mostPages);
    // A 0 byte marks general RAM; with 128-byte banks, address 300 gives 300 / 128 + 1 = 3 banks.
    if (core_.bankBytes != 0)
        for (unsigned a = 0; a < 512; ++a)
            if (part.bytes[a] == 0) facts.ramBanks = std::max(facts.ramBanks, a / core_.bankBytes + 1);
    facts.accessSplit = part.get(device_field::access_split);
    facts.addressUnit = core_.addressUnit;
    return facts;
}

uint16_t CoffBitWord(uint16_t clear, int64_t v, unsigned bit, uint16_t set) {
    return static_cast<uint16_t>(((v >> bit) & 1) ? clear + set : clear);
}

}  // namespace zul::compiler
