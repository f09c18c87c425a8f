// The 14-bit-core relocator: word addresses, pages of 0x800 words (at most 4), RAM banks of 128
// bytes selected by STATUS.RP0/RP1, pages by PCLATH bits 3 and 4.
#include "Pic14CoffRelocator.h"

namespace zul::compiler {

// Its parts carry DEVICE_FAMILY 1.
Pic14CoffRelocator::Pic14CoffRelocator()
    : CoffRelocator({.family = 1, .pageWords = 0x800, .mostPages = 4, .bankBytes = 128, .addressUnit = 1}) {}

RelocationOutcome Pic14CoffRelocator::Apply(const CoffPartFacts& part, const CoffRelocationSite& s, uint16_t& w,
                                            uint16_t& w2) const {
    const int64_t v = s.value;
    RelocationOutcome done;
    switch (s.type) {
    case 1:
    case 2:
        w |= static_cast<uint16_t>(v & 0x7FF);
        return done;  // CALL, GOTO
    case 3:
        w |= static_cast<uint16_t>((v >> 8) & 0xFF);
        return done;
    case 4:
        w |= static_cast<uint16_t>(v & 0xFF);
        return done;
    case 6:  // BANKSEL: BCF/BSF STATUS,RP0 and, with more than two banks, STATUS,RP1
        w = CoffBitWord(0x1283, v, 7, 0x400);
        if (part.ramBanks > 2) {
            w2 = CoffBitWord(0x1303, v, 8, 0x400);
            done.secondWord = true;
        }
        return done;
    case 7:
    case 23:  // PAGESEL through W
        w = static_cast<uint16_t>(0x3000 + ((v >> 8) & 0xFF));
        w2 = 0x008A;
        done.secondWord = true;
        return done;
    case 8:
        w |= static_cast<uint16_t>(v);
        return done;
    case 9:
        w = CoffBitWord(0x1383, v, 8, 0x400);
        return done;  // IBANKSEL: STATUS,IRP
    case 10:
        w |= static_cast<uint16_t>(v & 0x7F);
        return done;
    case 24:  // PAGESEL: BCF/BSF PCLATH,3 and PCLATH,4
        if (part.programPages > 1) w = CoffBitWord(0x118A, v, 11, 0x400);
        if (part.programPages > 2) {
            w2 = CoffBitWord(0x120A, v, 12, 0x400);
            done.secondWord = true;
        }
        return done;
    default: {
        RelocationOutcome unsupported;
        unsupported.result = RelocationResult::Unsupported;
        return unsupported;
    }
    }
}

}  // namespace zul::compiler
