// The 12-bit-core relocator: word addresses, pages of 0x200 words (at most 8) selected by STATUS
// bits 5 and 6 (PA0, PA1), RAM banks of 32 bytes selected by FSR bits 5 and 6.
#include "Pic12CoffRelocator.h"

namespace zul::compiler {

// Its parts carry DEVICE_FAMILY 0.
Pic12CoffRelocator::Pic12CoffRelocator()
    : CoffRelocator({.family = 0, .pageWords = 0x200, .mostPages = 8, .bankBytes = 32, .addressUnit = 1}) {}

// clang-format off
RelocationOutcome Pic12CoffRelocator::Apply(const CoffPartFacts& part, const CoffRelocationSite& s, uint16_t& w,
                                            uint16_t& w2) const
{
    const int64_t v = s.value;
    RelocationOutcome done;
    // One BCF/BSF word per selection bit the part has: FSR bits 5 and 6 for the bank, STATUS bits 5
    // and 6 (PA0, PA1) for the page.
    auto select = [&](uint16_t clear5, uint16_t clear6, int64_t value, unsigned count) {
        if (count > 1)
            w = CoffBitWord(clear5, value, 0, 0x100);
        if (count > 2) {
            w2 = CoffBitWord(clear6, value, 1, 0x100);
            done.secondWord = true;
        }
        return done;
    };
    switch (s.type) {
    case 1:
    case 4: w |= static_cast<uint16_t>(v & 0xFF); return done;
    case 2: w |= static_cast<uint16_t>(v & 0x1FF); return done;
    case 3: w |= static_cast<uint16_t>((v >> 8) & 0xFF); return done;
    case 8: w |= static_cast<uint16_t>(v); return done;
    case 10: w |= static_cast<uint16_t>(v & 0x1F); return done;
    case 11: w |= static_cast<uint16_t>(v & 7); return done;
    case 6:
    case 9: return select(0x4A4, 0x4C4, (v >> 5) & 3, part.ramBanks);
    case 7:
    case 24: return select(0x4A3, 0x4C3, (v >> 9) & 3, part.programPages);
    default: {
        RelocationOutcome unsupported;
        unsupported.result = RelocationResult::Unsupported;
        return unsupported;
    }
    }
}
// clang-format on

}  // namespace zul::compiler
