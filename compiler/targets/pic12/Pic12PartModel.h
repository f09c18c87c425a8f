// The 12-bit build's part-model rules: the 14-bit rules with 32-byte banks and no TRIS registers.
//
// In: the selected part's record. Out: ports A..E at 5..9 whose directions are set by the TRIS
// instruction (no TRIS register; only the letter Z names one, 0x90), up to eight 512-word pages,
// 5-bit pointers by default ("*=5", "*=8"; no 16-bit pointers), which reach data addresses 0..31
// only, the READ_BANK/WRITE_BANK offset 16 of every bank, and the scratch area with its pointer
// shadow and W save byte.
//
// Scratch area (n = 1 with the large scratch, else 0): scratch bytes 1 and 2 (and 3 and 4 with the
// large scratch) come first. A part with port-E pins has 3n + 4 bytes: the next-to-last keeps the
// RAM copy of FSR and the last keeps W while FSR is reloaded from that copy. Any other part has
// 3n + 2 bytes, plus one for the FSR copy with 8-bit pointers (its last byte): 5-bit pointers never
// touch the bank bits of FSR, so they need no copy.
#pragma once

#include "WordPartModel.h"

namespace zul::compiler {

class Pic12PartModel final : public WordPartModel {
public:
    std::span<const PortRegisters> ports() const override;
    uint8_t maxRomPages() const override { return 8; }
    uint8_t defaultPointerBits() const override { return 5; }
    std::span<const PointerOption> pointerOptions() const override;
    bool KeepsBytePointers() const override { return true; }
    size_t PointerReach(uint8_t pointerBits) const override;
    bool PlacedArraysWithinBytePointerReach() const override { return false; }
    ScratchLayout Scratch(const DEVICE_RECORD& record, bool large, uint8_t pointerBits) const override;
    uint16_t BankAddressOffset(const DEVICE_RECORD&, int) const override { return 16; }
    const BuiltinRegisters* builtinRegisters() const override;
};

}  // namespace zul::compiler
