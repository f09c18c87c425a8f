// The 14-bit core (PIC16) for the disassembler: the core's instruction tables, and the page of a
// CALL or GOTO selected through PCLATH bits 4-3, which become address bits 12-11.
#include "OneWordCoreDecoder.h"

#include "pic14/isa/Pic14Table.h"

namespace zul {

namespace {

constexpr uint16_t kBcfPclath3 = 0x118A, kBsfPclath3 = 0x158A, kBcfPclath4 = 0x120A, kBsfPclath4 = 0x160A;
constexpr uint16_t kMovwfPclath = 0x008A, kClrfPclath = 0x018A;
constexpr uint16_t kMovlwMask = 0x3C00, kMovlw = 0x3000;  // MOVLW with its free bits

// A page instruction's effect on the target's bits 12-11.
void applyPageBit(uint16_t word, uint16_t& target) {
    if (word == kBcfPclath3) target &= ~0x0800;
    if (word == kBsfPclath3) target |= 0x0800;
    if (word == kBcfPclath4) target &= ~0x1000;
    if (word == kBsfPclath4) target |= 0x1000;
}

// The branch's own page, changed by the page instructions just before it: the nearer one is
// executed last, so it decides a bit that both set.
uint16_t resolvePage(CodeWords image, uint16_t address, uint16_t target) {
    target = static_cast<uint16_t>(target + (address & 0x1800));
    if (address == 0) return target;
    const uint16_t p1 = image[address - 1];
    if (address >= 2) applyPageBit(image[address - 2], target);
    applyPageBit(p1, target);
    if (address >= 2 && p1 == kMovwfPclath && (image[address - 2] & kMovlwMask) == kMovlw)
        return static_cast<uint16_t>(((image[address - 2] & 0x18) << 8) + (target & 0x07FF));
    if (p1 == kClrfPclath) target &= 0x07FF;
    return target;
}

}  // namespace

std::unique_ptr<CoreWordDecoder> MakeCore14Decoder() {
    return std::make_unique<OneWordCoreDecoder>(
        OneWordCoreTables{pic14::codeTable(), pic14::assemblerTable(), pic14::kWordLayout, 0x4000, resolvePage});
}

}  // namespace zul
