/*
 * Turns one PIC program word into a line of assembler text, for the 14-bit core (letter 'M') and
 * the PIC18 core (letter 'H'). DisassembleWord picks the decoder by letter; each decoder switches
 * on the top four bits and then narrows down with masks, whose order matters where a broad pattern
 * contains a special one. PIC18 instructions of two words also need the word that follows, and
 * without it the text is empty. Nothing is kept between calls, so a caller walking through code
 * uses IsPic18FirstOfTwoWords to know when to take two words.
 */
#include "PicDisassembler.h"

#include <cstdio>

namespace zul::debugger {
namespace {

// The digit count is a minimum: shorter values are padded with zeros and longer ones are never
// cut.
std::string hex(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

std::string decode14(uint16_t word) {
    if (word > 0x3FFF) return {};
    // The fields overlap, and each instruction format uses only its own: bit 7 is the destination
    // flag in byte operations but the lowest bit of the bit number in bit operations. For 0x1683,
    // f is 03 and b is 5, which reads as BSF 03.5.
    const unsigned f = word & 0x7F, d = (word >> 7) & 1, b = (word >> 7) & 7, k = word & 0xFF, n = word & 0x7FF;
    const std::string file = hex(f, 2);
    const std::string bit = file + "." + std::to_string(b);
    const unsigned high = (word >> 8) & 0xF;
    switch (word >> 12) {
    case 0: {
        // Bit 7 separates the two: 0x0185 is CLRF 05, while 0x0103 is CLRW, whose low seven bits
        // are ignored.
        if (high == 1) return (word & 0xF80) == 0x180 ? "CLRF   " + file : std::string("CLRW");
        if (high >= 2) {
            static const char* const kByte[16] = {nullptr, nullptr, "SUBWF", "DECF ", "IORWF", "ANDWF",
                                                  "XORWF", "ADDWF", "MOVF ", "COMF ", "INCF ", "DECFSZ",
                                                  "RRF  ", "RLF  ", "SWAPF", "INCFSZ"};
            std::string mnemonic = kByte[high];
            // Table entries have five or six characters, and the padding starts the operand in the
            // same column for both. 0x0A8C gives "INCF   0C,F".
            return mnemonic + (mnemonic.size() == 6 ? " " : "  ") + file + (d ? ",F" : ",W");
        }
        if ((word & 0xF80) == 0x080) return "MOVWF  " + file;
        // Only 0x65 to 0x67 are TRIS. The words 0x60 to 0x64 share the mask but must go on to the
        // switch, which holds OPTION, SLEEP and CLRWDT.
        if ((word & 0xFF8) == 0x060 && (word & 7) > 4) return "TRIS   " + hex(word & 7, 1);
        switch (word) {
        case 0x0000:
        case 0x0020:  // the NOP encodings with their don't-care bits set
        case 0x0040:
        case 0x0060:
            return "NOP";
        case 0x0008:
            return "RETURN";
        case 0x0009:
            return "RETFIE";
        case 0x0062:
            return "OPTION";
        case 0x0063:
            return "SLEEP";
        case 0x0064:
            return "CLRWDT";
        default:
            return "???";
        }
    }
    case 1: {
        static const char* const kBit[4] = {"BCF  ", "BSF  ", "BTFSC", "BTFSS"};
        return std::string(kBit[(word >> 10) & 3]) + "  " + bit;
    }
    case 2:
        // The word carries just 11 address bits, so the target shown lies within a 2K page: 0x2805
        // reads "GOTO   005". The page bits come from PCLATH at run time and are not known here.
        return std::string(word & 0x800 ? "GOTO " : "CALL ") + "  " + hex(n, 3);
    default: {
        // MOVLW, RETLW, SUBLW and ADDLW leave bits 9..8 (SUBLW and ADDLW bit 8) free: every form reads as
        // the instruction; 0x3Bxx is no instruction.
        static const char* const kLiteral[16] = {"MOVLW", "MOVLW", "MOVLW", "MOVLW", "RETLW", "RETLW",
                                                 "RETLW", "RETLW", "IORLW", "ANDLW", "XORLW", nullptr,
                                                 "SUBLW", "SUBLW", "ADDLW", "ADDLW"};
        const char* mnemonic = kLiteral[high];
        if (!mnemonic) return "???";
        return std::string(mnemonic) + "  " + hex(k, 2);
    }
    }
}

// Bit 8 set means the bank is chosen by BSR, which the word does not reveal, so the "x" stands in
// for it. Otherwise the access bank applies, split here at 0x80: 0x12 stays "12", and 0x8A becomes
// "F8A" in the special function registers.
std::string file18(uint16_t word) {
    const unsigned f = word & 0xFF;
    if (word & 0x100) return "x" + hex(f, 2);
    return f < 0x80 ? hex(f, 2) : hex(0xF00 + f, 3);
}

std::string address12(unsigned value) { return hex(value, value <= 0xFF ? 2 : 3); }

std::string longTarget(uint16_t first, uint16_t second, LongTarget form) {
    // The first word holds the low 8 bits and the second the high 12 bits of a word address;
    // doubling it gives the byte address. EF00 F080 yields 0x10000, shown as "10000", or as "0000"
    // in the Within64K form, which keeps 16 bits.
    uint32_t target = ((first & 0xFFu) | ((second & 0xFFFu) << 8)) * 2;
    if (form == LongTarget::Within64K) return hex(target & 0xFFFF, 4);
    return hex(target, target >= 0x10000 ? 5 : 4);
}

std::string relativeTarget(int32_t address, int32_t offset) {
    // The address counts words, and the offset is relative to the next instruction, hence the 1.
    // At word 0x100 an offset of -1 gives (0x100 + 1 - 1) * 2, a branch to itself at "0200".
    int32_t target = ((address & 0xFFFF) + 1 + offset) * 2;
    return hex(static_cast<uint32_t>(target), 4);
}

std::string twoWords(uint16_t first, uint16_t second, LongTarget form) {
    // A genuine second word has 1111 in its top bits; anything else means the pair is not an
    // instruction.
    if ((second >> 12) != 0xF) return "???";
    // This test must come first: the low 12 bits of a MOVFF word are the source address, so 0xCF00
    // would otherwise pass for a GOTO.
    if ((first >> 12) == 0xC) return "MOVFF  " + address12(first & 0xFFF) + "," + address12(second & 0xFFF);
    if (((first >> 8) & 0xF) == 0xF) return "GOTO   " + longTarget(first, second, form);
    // Bits 11 to 9 equal to 110 cover both ECxx and EDxx; bit 8 is the fast-call flag, shown as
    // ",1".
    if (((first >> 9) & 7) == 6) return "CALL   " + longTarget(first, second, form) + (first & 0x100 ? ",1" : "");
    // The 12-bit value is split, four bits in the first word and eight in the second: EE12 F034
    // loads FSR1 with 234.
    return "LFSR  FSR" + std::to_string((first >> 4) & 3) + "," + hex(((first & 0xFu) << 8) | (second & 0xFFu), 3);
}

std::string decode18(int32_t address, uint16_t word, std::optional<uint16_t> following, LongTarget form) {
    const bool d = word & 0x200;
    const std::string destination = d ? ",F" : ",W";
    switch (word >> 12) {
    case 0x0: {
        if (word == 0x00FF) return "RESET";
        if (word == 0x00E0) return "TRAP";
        if (word == 0x00E1) return "TRET";
        if (word & 0x800) {
            static const char* const kLiteral[8] = {"SUBLW ", "IORLW ", "XORLW ", "ANDLW ",
                                                    "RETLW ", "MULLW ", "MOVLW ", "ADDLW "};
            return std::string(kLiteral[(word >> 8) & 7]) + " " + hex(word & 0xFF, 2);
        }
        if ((word & 0xFFF0) == 0x0100) return "MOVLB  " + hex(word & 0xF, 1);
        if ((word & 0xFF0) == 0x010) {
            const std::string s = (word & 1) ? "1" : "0";
            if ((word & 0xE) == 2) return "RETURN " + s;
            if ((word & 0xE) == 0) return "RETFIE " + s;
            return "???";
        }
        if ((word & 0xE00) == 0x200) return "MULWF  " + file18(word);
        if ((word & 0xFC00) == 0x400) return "DECF   " + file18(word) + destination;
        // After this test only 0x0000 to 0x000F remain, so the low four bits can index the table
        // directly.
        if ((word & 0xFFF0) != 0) return "???";
        static const char* const kControl[16] = {"NOP   ", "",        "",        "SLEEP ",  "CLRWDT",  "PUSH  ",
                                                 "POP   ", "DAW   ",  "TBLRD*",  "TBLRD*+", "TBLRD*-", "TBLRD+*",
                                                 "TBLWT*", "TBLWT*+", "TBLWT*-", "TBLWT+*"};
        return kControl[word & 0xF];
    }
    case 0x1:
    case 0x2:
    case 0x3:
    case 0x4:
    case 0x5:
    case 0x6: {
        if (word < 0x6000) {
            static const char* const kByte[20] = {"IORWF ", "ANDWF ", "XORWF ", "COMF  ", "ADDWFC", "ADDWF ", "INCF  ",
                                                  "DECFSZ", "RRCF  ", "RLCF  ", "SWAPF ", "INCFSZ", "RRNCF ", "RLNCF ",
                                                  "INFSNZ", "DCFSNZ", "MOVF  ", "SUBFWB", "SUBWFB", "SUBWF "};
            // For 0x1000 to 0x5FFF the top six bits run from 4 to 23, which gives the 20 entries
            // after subtracting 4. For 0x5012 the index is 20 - 4 = 16, so the text is "MOVF
            // 12,W".
            return std::string(kByte[(word >> 10) - 4]) + " " + file18(word) + destination;
        }
        // In the 0x6xxx group bit 9 belongs to the operation code, so no destination is printed.
        static const char* const kNoDestination[8] = {"CPFSLT", "CPFSEQ", "CPFSGT", "TSTFSZ",
                                                      "SETF  ", "CLRF  ", "NEGF  ", "MOVWF "};
        return std::string(kNoDestination[(word >> 9) & 7]) + " " + file18(word);
    }
    case 0x7:
    case 0x8:
    case 0x9:
    case 0xA:
    case 0xB: {
        static const char* const kBit[5] = {"BTG   ", "BSF   ", "BCF   ", "BTFSS ", "BTFSC "};
        // Bits 11 to 9 hold the bit number: 0x8AD8 reads "BSF    FD8.5".
        return std::string(kBit[(word >> 12) - 7]) + " " + file18(word) + "." + std::to_string((word >> 9) & 7);
    }
    case 0xC:
        return following ? twoWords(word, *following, form) : std::string();
    case 0xD: {
        int32_t offset = word & 0x7FF;
        // Extends the sign of the 11-bit offset: 0x7FF becomes -1, so 0xD7FF is a branch to
        // itself. Bit 11 is not part of it and selects RCALL.
        if (offset & 0x400) offset -= 0x800;
        return std::string(word & 0x800 ? "RCALL  " : "BRA    ") + relativeTarget(address, offset);
    }
    case 0xE: {
        const unsigned high = (word >> 8) & 0xF;
        if (high < 8) {
            static const char* const kBranch[8] = {"BZ    ", "BNZ   ", "BC    ", "BNC   ",
                                                   "BOV   ", "BNOV  ", "BN    ", "BNN   "};
            int32_t offset = word & 0xFF;
            // The same for an 8-bit offset: 0xFE becomes -2, and the reach is -128 to 127 words.
            if (offset & 0x80) offset -= 0x100;
            return std::string(kBranch[high]) + relativeTarget(address, offset);
        }
        // ECxx to EFxx open CALL, LFSR and GOTO; E8xx to EBxx have no meaning in this decoder.
        if (high >= 0xC) return following ? twoWords(word, *following, form) : std::string();
        return "???";
    }
    default:
        // Words starting with F are second halves of two-word instructions. 0xFFFF is named apart
        // because erased program memory reads that way.
        return word == 0xFFFF ? "NOP(FFFF)" : "???";
    }
}

}  // namespace

// Must accept exactly the words for which decode18 asks for the following one, Cxxx and ECxx to
// EFxx; otherwise a caller would decode an operand word as an instruction.
bool IsPic18FirstOfTwoWords(uint16_t word) {
    return (word >> 12) == 0xC || (word >> 12 == 0xE && ((word >> 8) & 0xF) >= 0xC);
}

std::string DisassembleWord(char coreLetter, int32_t address, uint16_t word, std::optional<uint16_t> following,
                            LongTarget longTargetForm) {
    // The address, the following word and the target form have no effect for this core, whose
    // instructions fit in one word.
    if (coreLetter == 'M') return decode14(word);
    if (coreLetter == 'H') return decode18(address, word, following, longTargetForm);
    return {};
}

}  // namespace zul::debugger
