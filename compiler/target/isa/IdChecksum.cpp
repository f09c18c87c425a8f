// Sums and ID digits of the #id checksum.
#include "IdChecksum.h"

namespace zul::isa {

uint16_t wordSum(std::span<const uint16_t> words) {
    uint16_t sum = 0;
    for (uint16_t word : words) sum = static_cast<uint16_t>(sum + word);
    return sum;
}

std::array<uint16_t, 4> idChecksumWords(uint16_t sum, uint16_t mark) {
    std::array<uint16_t, 4> words{};
    for (unsigned k = 0; k < 4; ++k) words[k] = static_cast<uint16_t>(mark | (sum >> (12 - 4 * k) & 0xF));
    return words;
}

}  // namespace zul::isa
