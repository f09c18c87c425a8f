// The PIC18 relocator: byte addresses, pages of 0x8000 words (at most 9), the access bit from the
// part's access-bank split.
#include "Pic18CoffRelocator.h"

#include <utility>

namespace zul::compiler {

namespace {

RelocationOutcome failed(RelocationResult result) {
    RelocationOutcome outcome;
    outcome.result = result;
    return outcome;
}

// Relative branches: the distance from the word after the branch in bytes, halved into a field of
// `bits` bits.
RelocationOutcome branch(const CoffRelocationSite& s, int64_t low, int64_t high, unsigned bits, uint16_t& w) {
    int64_t d = s.value - (int64_t(s.sectionAddress) + s.place) - 2;
    if (d > high || d < low) return failed(RelocationResult::OutOfRange);
    if (d & 1) return failed(RelocationResult::NotWordAligned);
    if (d < 0) d += int64_t(1) << (bits + 1);
    w |= static_cast<uint16_t>((d / 2) & ((1 << bits) - 1));
    return {};
}

}  // namespace

// Its parts carry DEVICE_FAMILY 3.
Pic18CoffRelocator::Pic18CoffRelocator()
    : CoffRelocator({.family = 3, .pageWords = 0x8000, .mostPages = 9, .bankBytes = 0, .addressUnit = 2}) {}

// clang-format off
RelocationOutcome Pic18CoffRelocator::Apply(const CoffPartFacts& part, const CoffRelocationSite& s, uint16_t& w,
                                            uint16_t&) const
{
    const int64_t v = s.value;
    const int64_t end = v + s.sectionSize - 1;
    auto field = [&](int64_t value, unsigned shift, uint32_t mask) {
        w |= static_cast<uint16_t>((value >> shift) & mask);
        return RelocationOutcome{};
    };
    switch (s.type) {
    case 1:  // CALL
    case 2:  // GOTO
        if (v & 1)
            return failed(RelocationResult::NotWordAligned);
        return field(v / 2, 0, 0xFF);
    case 3:
    case 6:
    case 9:
    case 13: return field(v, 8, 0xFF);  // HIGH, BANKSEL (MOVLB), IBANKSEL, MOVLB
    case 4:
    case 10:
    case 18: return field(v, 0, 0xFF);       // LOW, F, LFSR2
    case 8: return field(v, 0, 0xFFFF);      // the whole word
    case 14: return field(v / 2, 8, 0xFFF);  // second word of CALL and GOTO
    case 15: return field(v, 0, 0xFFF);      // MOVFF source
    case 16: {                               // MOVFF destination
        static const std::pair<int64_t, const char*> kForbidden[] = {
            {0xFFF, "TOSU"}, {0xFFE, "TOSH"}, {0xFFD, "TOSL"}, {0xFF9, "PCL"}};
        for (const auto& [address, name] : kForbidden)
            if (v == address)
                return {RelocationResult::MovffDestination, name, false};
        return field(v, 0, 0xFFF);
    }
    case 17: return field(v, 8, 0xF);               // LFSR first word
    case 19: return branch(s, -2048, 2047, 11, w);  // BRA, RCALL
    case 20: return branch(s, -256, 254, 8, w);     // conditional branches
    case 21: return field(v, 16, 0xFF);             // UPPER
    case 22: {                                      // the access bit
        const int64_t split = part.accessSplit;
        const bool access = (v >= 0 && v <= split) || v > 0xF00 + split;
        w = static_cast<uint16_t>(access ? (w & 0xFEFF) : (w | 0x100));
        return {};
    }
    case 25: return field(int64_t(s.sectionSize) + s.offset, 0, 0xFF);
    case 26: return field(int64_t(s.sectionSize) + s.offset, 8, 0xFF);
    case 27: return field(int64_t(s.sectionSize) + s.offset, 16, 0xFF);
    case 28:
    case 32: return field(end, 0, 0xFF);
    case 29: return field(end, 8, 0xFF);
    case 30: return field(end, 16, 0xFF);
    case 31: return field(end, 8, 0xF);
    default: return failed(RelocationResult::Unsupported);
    }
}
// clang-format on

}  // namespace zul::compiler
