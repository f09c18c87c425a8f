// The 14-bit core (PIC16): instruction texts and page resolution through PCLATH.
//
//   0000 0xx0 0000 NOP       0000 1fff ffff MOVWF     0001 0xxx xxxx CLRW      0001 1fff ffff CLRF
//   00oo oodf ffff byte ops  01bb bbff ffff bit ops   10k kkkk kkkk CALL/GOTO   11oo xxkk kkkk literals
#include "CoreWordDecoder.h"

#include <array>

namespace zul {

namespace {

constexpr uint16_t kBcfPclath3 = 0x118A, kBsfPclath3 = 0x158A, kBcfPclath4 = 0x120A, kBsfPclath4 = 0x160A;
constexpr uint16_t kMovwfPclath = 0x008A, kClrfPclath = 0x018A;

// The byte operations by bits 11-8 (2 to 15); the six-letter ones take one blank before the operand.
constexpr std::array<const char*, 16> kByteOps = {"",      "",      "SUBWF", "DECF ", "IORWF", "ANDWF",
                                                  "XORWF", "ADDWF", "MOVF ", "COMF ", "INCF ", "DECFSZ",
                                                  "RRF  ", "RLF  ", "SWAPF", "INCFSZ"};
constexpr std::array<const char*, 4> kBitOps = {"BCF  ", "BSF  ", "BTFSC", "BTFSS"};
// The literal operations by bits 11-8; the bits the core leaves free (MOVLW, RETLW, SUBLW and
// ADDLW ignore the low one or two) name the same operation. 0x3Bxx is no instruction.
constexpr std::array<const char*, 16> kLiteralOps = {"MOVLW", "MOVLW", "MOVLW", "MOVLW", "RETLW", "RETLW",
                                                     "RETLW", "RETLW", "IORLW", "ANDLW", "XORLW", nullptr,
                                                     "SUBLW", "SUBLW", "ADDLW", "ADDLW"};

std::string separator(const char* mnemonic) { return std::string(mnemonic).size() == 6 ? " " : "  "; }

// A page instruction's effect on the target's bits 12-11 (PCLATH bits 4-3).
void applyPageBit(uint16_t word, uint16_t& target) {
    if (word == kBcfPclath3) target &= ~0x0800;
    if (word == kBsfPclath3) target |= 0x0800;
    if (word == kBcfPclath4) target &= ~0x1000;
    if (word == kBsfPclath4) target |= 0x1000;
}

class Core14Decoder : public CoreWordDecoder {
public:
    std::optional<uint16_t> BranchTarget(CodeWords image, uint16_t address) const override {
        const uint16_t word = image[address];
        if (word >= 0x4000 || (word & 0x3000) != 0x2000) return std::nullopt;
        // The branch's own page, changed by the page instructions just before it: the nearer one
        // is executed last, so it decides a bit that both set.
        uint16_t target = static_cast<uint16_t>((word & 0x07FF) + (address & 0x1800));
        if (address == 0) return target;
        const uint16_t p1 = image[address - 1];
        const std::optional<uint16_t> p2 = address >= 2 ? std::optional<uint16_t>(image[address - 2]) : std::nullopt;
        if (p2) applyPageBit(*p2, target);
        applyPageBit(p1, target);
        if (p2 && p1 == kMovwfPclath && (*p2 & 0x3C00) == 0x3000)
            return static_cast<uint16_t>(((*p2 & 0x18) << 8) + (target & 0x07FF));
        if (p1 == kClrfPclath) target &= 0x07FF;
        return target;
    }

    std::string InstructionText(CodeWords image, uint16_t address, const ListingFormat& format) const override {
        const uint16_t w = image[address];
        const auto f = [&](unsigned v) { return RegisterText(v, format.numbers); };
        if (w >= 0x4000) return {};
        if (w >= 0x3000) {
            const char* mnemonic = kLiteralOps[(w >> 8) & 0xF];
            return mnemonic ? std::string(mnemonic) + "  " + f(w & 0xFF) : "???";
        }
        if (w >= 0x2000) return std::string(w & 0x0800 ? "GOTO " : "CALL ") + TargetText(*BranchTarget(image, address), format.labels);
        if (w >= 0x1000) return std::string(kBitOps[(w >> 10) & 3]) + "  " + f(w & 0x7F) + "," + char('0' + ((w >> 7) & 7));
        if (w >= 0x0200) {
            const char* mnemonic = kByteOps[w >> 8];
            return mnemonic + separator(mnemonic) + f(w & 0x7F) + (w & 0x80 ? ",F" : ",W");
        }
        if (w >= 0x0100) return (w & 0x0F80) == 0x0180 ? "CLRF   " + f(w & 0x7F) : "CLRW";
        if ((w & 0x0F80) == 0x0080) return "MOVWF  " + f(w & 0x7F);
        switch (w) {
            case 0x0000: case 0x0020: case 0x0040: case 0x0060: return "NOP";
            case 0x0008: return "RETURN";
            case 0x0009: return "RETFIE";
            case 0x0062: return "OPTION";
            case 0x0063: return "SLEEP";
            case 0x0064: return "CLRWDT";
            case 0x0065: case 0x0066: case 0x0067: return std::string("TRIS   ") + char('0' + (w & 7));
            default: return "???";
        }
    }
};

}  // namespace

std::unique_ptr<CoreWordDecoder> MakeCore14Decoder() { return std::make_unique<Core14Decoder>(); }

}  // namespace zul
