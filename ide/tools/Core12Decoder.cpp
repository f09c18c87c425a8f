// The 12-bit core (PIC10/12/16C5x) for the disassembler: the core's instruction tables, and the page
// of a CALL or GOTO selected through the page bits PA1:PA0 of STATUS, which become address bits
// 10-9.
#include "OneWordCoreDecoder.h"

#include "pic12/isa/Pic12Table.h"

namespace zul {

namespace {

constexpr uint16_t kBcfStatus5 = 0x4A3, kBcfStatus6 = 0x4C3, kBsfStatus5 = 0x5A3, kBsfStatus6 = 0x5C3;

// A page instruction's effect on the target's bits 10-9.
void applyPageBit(uint16_t word, uint16_t& target) {
    if (word == kBcfStatus5) target &= ~0x200;
    if (word == kBcfStatus6) target &= ~0x400;
    if (word == kBsfStatus5) target |= 0x200;
    if (word == kBsfStatus6) target |= 0x400;
}

// The branch's own page, changed by the page instructions just before it (a part with four pages
// needs two); the nearer one is executed last, so it decides a bit that both set.
uint16_t resolvePage(CodeWords image, uint16_t address, uint16_t target) {
    target |= address & 0x600;
    if (address >= 2) applyPageBit(image[address - 2], target);
    if (address >= 1) applyPageBit(image[address - 1], target);
    return target;
}

}  // namespace

std::unique_ptr<CoreWordDecoder> MakeCore12Decoder() {
    return std::make_unique<OneWordCoreDecoder>(
        OneWordCoreTables{pic12::codeTable(), pic12::assemblerTable(), pic12::kWordLayout, 0x1000, resolvePage});
}

}  // namespace zul
