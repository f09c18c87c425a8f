// What the cores' relocators share: page and bank counts of a part record and the BCF/BSF word.
#include "CoffRelocator.h"

#include <algorithm>

namespace zul::compiler {

unsigned CoffProgramPages(uint32_t programWords, uint32_t pageWords, unsigned mostPages)
{
    return std::clamp<unsigned>((programWords + pageWords - 1) / pageWords, 1, mostPages);
}

unsigned CoffRamBanks(const DeviceFileRecord& part, unsigned bankBytes)
{
    unsigned banks = 1;
    for (unsigned a = 0; a < 512; ++a)
        if (part.bytes[a] == 0)
            banks = std::max(banks, a / bankBytes + 1);
    return banks;
}

uint16_t CoffBitWord(uint16_t clear, int64_t v, unsigned bit, uint16_t set)
{
    return static_cast<uint16_t>(((v >> bit) & 1) ? clear + set : clear);
}

}  // namespace zul::compiler
