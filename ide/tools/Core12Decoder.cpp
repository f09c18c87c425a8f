// The 12-bit core (PIC10/12/16C5x): instruction texts and page resolution through the page bits
// PA1:PA0 of STATUS.
//
//   0000 0000 0xxx misc      0000 001f ffff MOVWF     0000 011f ffff CLRF      00oo oodf ffff byte ops
//   01bb bbbf ffff bit ops   1000 kkkk kkkk RETLW     1001 kkkk kkkk CALL      101k kkkk kkkk GOTO
//   11oo kkkk kkkk literals
#include "CoreWordDecoder.h"

#include <array>

namespace zul {

namespace {

constexpr uint16_t kBcfStatus5 = 0x4A3, kBcfStatus6 = 0x4C3, kBsfStatus5 = 0x5A3, kBsfStatus6 = 0x5C3;

// The byte operations by bits 9-6 (2 to 15); the six-letter ones take one blank before the operand.
constexpr std::array<const char*, 16> kByteOps = {"",      "",      "SUBWF", "DECF ", "IORWF", "ANDWF",
                                                  "XORWF", "ADDWF", "MOVF ", "COMF ", "INCF ", "DECFSZ",
                                                  "RRF  ", "RLF  ", "SWAPF", "INCFSZ"};
constexpr std::array<const char*, 4> kBitOps = {"BCF  ", "BSF  ", "BTFSC", "BTFSS"};
// The literal operations by bits 11-8 (8 and 12 to 15; 9 to 11 are CALL and GOTO).
constexpr std::array<const char*, 8> kLiteralOps = {"RETLW", nullptr, nullptr, nullptr,
                                                    "MOVLW", "IORLW", "ANDLW", "XORLW"};

std::string separator(const char* mnemonic) { return std::string(mnemonic).size() == 6 ? " " : "  "; }

// A page instruction's effect on the target's bits 10-9 (STATUS bits 6-5).
void applyPageBit(uint16_t word, uint16_t& target) {
    if (word == kBcfStatus5) target &= ~0x200;
    if (word == kBcfStatus6) target &= ~0x400;
    if (word == kBsfStatus5) target |= 0x200;
    if (word == kBsfStatus6) target |= 0x400;
}

class Core12Decoder : public CoreWordDecoder {
public:
    std::optional<uint16_t> BranchTarget(CodeWords image, uint16_t address) const override {
        const uint16_t word = image[address];
        uint16_t target;
        if ((word & 0xF00) == 0x900 && word < 0x1000) target = word & 0xFF;
        else if ((word & 0xE00) == 0xA00 && word < 0x1000) target = word & 0x1FF;
        else return std::nullopt;
        // The branch's own page, changed by the page instructions just before it (a part with four
        // pages needs two); the nearer one is executed last, so it decides a bit that both set.
        target |= address & 0x600;
        if (address >= 2) applyPageBit(image[address - 2], target);
        if (address >= 1) applyPageBit(image[address - 1], target);
        return target;
    }

    std::string InstructionText(CodeWords image, uint16_t address, const ListingFormat& format) const override {
        const uint16_t w = image[address];
        const auto f = [&](unsigned v) { return RegisterText(v, format.numbers); };
        if (w >= 0x1000) return {};
        if (w >= 0x0800) {
            if (const auto target = BranchTarget(image, address))
                return std::string(w < 0xA00 ? "CALL " : "GOTO ") + TargetText(*target, format.labels);
            return std::string(kLiteralOps[(w >> 8) & 7]) + "  " + f(w & 0xFF);
        }
        if (w >= 0x0400) return std::string(kBitOps[(w >> 8) & 3]) + "  " + f(w & 0x1F) + "," + char('0' + ((w >> 5) & 7));
        if (w >= 0x0080) {
            const char* mnemonic = kByteOps[w >> 6];
            return mnemonic + separator(mnemonic) + f(w & 0x1F) + (w & 0x20 ? ",F" : ",W");
        }
        if ((w & 0xFE0) == 0x060) return "CLRF   " + f(w & 0x1F);
        if ((w & 0xFE0) == 0x020) return "MOVWF  " + f(w & 0x1F);
        switch (w) {
            case 0x000: return "NOP";
            case 0x002: return "OPTION";
            case 0x003: return "SLEEP";
            case 0x004: return "CLRWDT";
            case 0x005: case 0x006: case 0x007: return std::string("TRIS   ") + char('0' + w);
            case 0x040: return "CLRW";
            default: return "???";
        }
    }
};

}  // namespace

std::unique_ptr<CoreWordDecoder> MakeCore12Decoder() { return std::make_unique<Core12Decoder>(); }

}  // namespace zul
