// PIC18 instruction words. The operand of an entry is shaped by the top four bits of the code's base
// word (the instruction group) and ORed into that base word.
#include "Pic18Encoder.h"

#include "Pic18Table.h"

namespace zul::pic18 {
namespace {

// What the first word of an instruction leaves for its second word.
struct SecondWordPlan {
    enum Kind { None, FromOwnEntry, Fixed, FixedWithHighNibble } kind = None;
    uint16_t word = 0;
};

struct FirstWord {
    uint16_t word = 0;
    SecondWordPlan second;
};

bool isRawEntry(const isa::InsnEntry& entry) {
    return entry.code == Code::DataWord || (entry.flags & isa::InsnFlag::RawWord) != 0;
}

uint16_t relativeOffset(uint16_t target, uint32_t wordAddress, uint16_t mask) {
    return static_cast<uint16_t>((target - (wordAddress + 1)) & mask);
}

// Operand of the group-0 instructions (literal and control instructions, MULWF, DECF, MOVLB).
uint16_t shapeGroupZeroOperand(uint16_t base, uint16_t op, uint16_t split) {
    if (base == 0x00E0 || base == 0x00E1 || (base & 0xFF0) == 0x010) return 0;  // TRAP, TRET, RETFIE, RETURN
    if ((base & 0x800) || (base & 0xE00) == 0xC00) return op & 0xFF;            // literal instructions
    if ((base & 0xE00) == 0x200 || (base & 0xC00) == 0x400) return fileOperandField(op, split);  // MULWF, DECF
    if ((base & 0xFF0) == 0) return 0;  // NOP, SLEEP, CLRWDT, PUSH, POP, DAW, TBLRD, TBLWT
    // MOVLB (and RESET, whose operand is already 0): 255 means "no bank" and selects bank 0; a
    // larger bank number than the register holds must not spill into the neighbouring opcode bits.
    if (op == 255) return 0;
    return op & kBankSelectMask;
}

FirstWord encodeFirstWord(const isa::InsnEntry& entry, uint32_t wordAddress, uint16_t split) {
    uint16_t base = baseWord(entry.code);
    uint16_t op = entry.operand;
    if (entry.code == Code::Reset || entry.code == Code::ClrW) op = 0;
    if (isRawEntry(entry)) return {op, {}};

    FirstWord result;
    switch (base >> 12) {
    case 0:
        op = shapeGroupZeroOperand(base, op, split);
        break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:  // file operations
        op = fileOperandField(op, split);
        break;
    case 7:
    case 8:
    case 9:
    case 10:
    case 11: {  // BTG, BSF, BCF, BTFSS, BTFSC on a bit address
        uint16_t bit = op & 7;
        op = static_cast<uint16_t>((bit << 9) + fileOperandField(op >> 3, split));
        break;
    }
    case 12:  // MOVFF: the source; the destination is the next slot's own word
        op &= 0xFFF;
        result.second.kind = SecondWordPlan::FromOwnEntry;
        break;
    case 15:  // a second word, or the filler
        op &= 0xFFF;
        break;
    case 13:  // BRA, RCALL
        op = relativeOffset(op, wordAddress, 0x7FF);
        break;
    case 14:
        if ((base & 0x800) == 0) {  // conditional branches
            op = relativeOffset(op, wordAddress, 0xFF);
        } else if ((base & 0xF00) == 0xF00 || (base & 0xE00) == 0xC00) {  // GOTO, CALL
            result.second = {SecondWordPlan::FixedWithHighNibble, static_cast<uint16_t>(0xF000 + (op >> 8))};
            op &= 0xFF;
        } else if ((base & 0xE00) == 0xE00) {  // LFSR: FSR number * 0x1000 + 12-bit literal
            result.second = {SecondWordPlan::Fixed, static_cast<uint16_t>(0xF000 + (op & 0xFF))};
            op >>= 8;
        }
        break;
    }
    result.word = base | op;
    return result;
}

uint16_t encodeSecondWord(const SecondWordPlan& plan, const isa::InsnEntry* second, uint32_t wordAddress,
                          uint16_t split) {
    if (second && isRawEntry(*second)) return second->operand;
    switch (plan.kind) {
    case SecondWordPlan::FromOwnEntry:
        return second ? encodeFirstWord(*second, wordAddress, split).word : 0xF000;
    case SecondWordPlan::FixedWithHighNibble:
        return second ? static_cast<uint16_t>(plan.word | (second->operand & 0xF) << 8) : plan.word;
    case SecondWordPlan::Fixed:
    case SecondWordPlan::None:
        break;
    }
    return plan.word;
}

}  // namespace

uint16_t fileOperandField(uint16_t address, uint16_t split) {
    bool inAccessBank = address <= split || address > split + 0xF00;
    return static_cast<uint16_t>((address & 0xFF) + (inAccessBank ? 0 : 0x100));
}

isa::CodeWords encodeInstruction(const isa::InsnEntry& first, const isa::InsnEntry* second, uint32_t wordAddress,
                                 uint16_t split) {
    FirstWord head = encodeFirstWord(first, wordAddress, split);
    isa::CodeWords words;
    words.word[0] = head.word;
    words.count = 1;
    if (isTwoWordCode(first.code) && !isRawEntry(first)) {
        words.word[1] = encodeSecondWord(head.second, second, wordAddress + 1, split);
        words.count = 2;
    }
    return words;
}

}  // namespace zul::pic18
