// Listing text of PIC18 program words. The word's top four bits pick the instruction group; the
// image entry tells what the word alone cannot: data words, and which variable or procedure an
// operand names when the listing shows names.
#include "Pic18Disassembler.h"

#include "isa/ListingText.h"

#include <array>

namespace zul::pic18 {
namespace {

using isa::InsnEntry;
using isa::ListingContext;
namespace Flag = isa::InsnFlag;
using isa::hexText;

// Operand kinds of formatInsnOperand besides the bit numbers 0 to 7.
constexpr unsigned kFileKind = isa::OperandNumber::File;
constexpr unsigned kLiteralKind = isa::OperandNumber::Literal;
constexpr unsigned kCodeAddressKind = 10;
constexpr unsigned kDataAddressKind = 11;

// Names of 0xFFF down to 0xF80: entry k names address 0xFFF - k.
constexpr std::array<std::string_view, 128> kSfrNames{
    "TOSU",   "TOSH",   "TOSL",   "STKPTR",   "PCLATU",   "PCLATH",   "PCL",      "TBLPTRU",  "TBLPTRH",  "TBLPTRL",
    "TABLAT", "PRODH",  "PRODL",  "INTCON",   "INTCON2",  "INTCON3",  "INDF0",    "POSTINC0", "POSTDEC0", "PREINC0",
    "PLUSW0", "FSR0H",  "FSR0L",  "WREG",     "INDF1",    "POSTINC1", "POSTDEC1", "PREINC1",  "PLUSW1",   "FSR1H",
    "FSR1L",  "BSR",    "INDF2",  "POSTINC2", "POSTDEC2", "PREINC2",  "PLUSW2",   "FSR2H",    "FSR2L",    "STATUS",
    "TMR0H",  "TMR0L",  "T0CON",  "",         "OSCCON",   "LVDCON",   "WDTCON",   "RCON",     "TMR1H",    "TMR1L",
    "T1CON",  "TMR2",   "PR2",    "T2CON",    "SSPBUF",   "SSPADD",   "SSPSTAT",  "SSPCON",   "SSPCON2",  "ADRESH",
    "ADRESL", "ADCON0", "ADCON1", "",         "CCPR1H",   "CCPR1L",   "CCP1CON",  "CCPR2H",   "CCPR2L",   "CCP2CON",
    "",       "",       "",       "",         "VRCON ",   "CMCON ",   "TMR3H",    "TMR3L",    "T3CON",    "",
    "SPBRG",  "RCREG",  "TXREG",  "TXSTA",    "RCSTA",    "",         "EEADR",    "EEDATA",   "EECON2",   "EECON1",
    "IPR3",   "PIR3",   "PIE3",   "IPR2",     "PIR2",     "PIE2",     "IPR1",     "PIR1",     "PIE1",     "",
    "",       "TRISJ",  "TRISH",  "TRISG",    "TRISF",    "TRISE",    "TRISD",    "TRISC",    "TRISB",    "TRISA",
    "LATJ",   "LATH",   "LATG",   "LATF",     "LATE",     "LATD",     "LATC",     "LATB",     "LATA",     "PORTJ",
    "PORTH",  "PORTG",  "PORTF",  "PORTE",    "PORTD",    "PORTC",    "PORTB",    "PORTA",
};

constexpr std::array<std::string_view, 8> kLiteralMnemonics{"SUBLW ", "IORLW ", "XORLW ", "ANDLW ",
                                                            "RETLW ", "MULLW ", "MOVLW ", "ADDLW "};

// File operations with a destination, by word >> 10 from 4 to 23.
constexpr std::array<std::string_view, 20> kFileDestMnemonics{
    "IORWF ", "ANDWF ", "XORWF ", "COMF  ", "ADDWFC", "ADDWF ", "INCF  ", "DECFSZ", "RRCF  ", "RLCF  ",
    "SWAPF ", "INCFSZ", "RRNCF ", "RLNCF ", "INFSNZ", "DCFSNZ", "MOVF  ", "SUBFWB", "SUBWFB", "SUBWF "};

// File operations without a destination, by word >> 9 from 48 to 55.
constexpr std::array<std::string_view, 8> kFileMnemonics{"CPFSLT", "CPFSEQ", "CPFSGT", "TSTFSZ",
                                                         "SETF  ", "CLRF  ", "NEGF  ", "MOVWF "};

// Bit operations, by word >> 12 from 7 to 11.
constexpr std::array<std::string_view, 5> kBitMnemonics{"BTG   ", "BSF   ", "BCF   ", "BTFSS ", "BTFSC "};

constexpr std::array<std::string_view, 8> kConditionalBranchMnemonics{"BZ    ", "BNZ   ", "BC    ", "BNC   ",
                                                                      "BOV   ", "BNOV  ", "BN    ", "BNN   "};

// Words 0 to 15 of group 0.
constexpr std::array<std::string_view, 16> kControlMnemonics{
    "NOP   ", "???",     "???",     "SLEEP ",  "CLRWDT", "PUSH  ",  "POP   ",  "DAW   ",
    "TBLRD*", "TBLRD*+", "TBLRD*-", "TBLRD+*", "TBLWT*", "TBLWT*+", "TBLWT*-", "TBLWT+*"};

constexpr std::string_view kUnknown = "???";

std::string destinationText(uint16_t word) { return (word & 0x200) ? ",F" : ",W"; }

class OperandFormatter {
public:
    OperandFormatter(const ListingContext& context, const InsnEntry& entry) : context_(context), entry_(entry) {}

    // `kind` is a bit number (0 to 7), or one of the kinds above.
    std::string insnOperand(uint32_t value, unsigned kind) const {
        if (kind == kDataAddressKind) return fileOperand(value & 0xFFF, kind, "");
        if (kind == kCodeAddressKind) return isa::codeAddressText(context_, entry_, value, 4);
        uint16_t low = value & 0xFF;
        if (value & 0x100) return fileOperand(low, kind, "x");  // bank-selected operand
        if (low <= context_.accessBankSplit || kind == kLiteralKind) return fileOperand(low, kind, "");
        return fileOperand(low + 0xF00, kind, "");  // a special function register in the access bank
    }

private:
    std::string fileOperand(uint16_t value, unsigned number, std::string_view prefix) const {
        std::string hex = value > 0xFF ? hexText(value, 3) : std::string(prefix) + hexText(value, 2);
        std::string suffix = number <= 7 ? "." + std::to_string(number) : "";
        if (!context_.symbolic) return hex + suffix;
        if (value >= context_.accessBankSplit + 0xF00) {
            // The names cover 0xF80 to 0xFFF; a lower access-bank register takes the name of the
            // address with the same low seven bits. A register without a name keeps its number.
            std::string_view name = kSfrNames[0x7F - (value & 0x7F)];
            return (name.empty() ? hex : std::string(name)) + suffix;
        }
        if (entry_.flags & Flag::ScratchOperand) return "@@" + hex + suffix;
        if ((entry_.flags & Flag::IdentifierOperand) && context_.names)
            return context_.names->identifierOperand(entry_.referenceType, entry_.fileAddress, number);
        if (value < context_.scratchAddress) return hex + suffix;
        if (value < context_.scratchAddress + context_.scratchSize && number == kFileKind) return "@" + hex + suffix;
        return hex + suffix;
    }

    const ListingContext& context_;
    const InsnEntry& entry_;
};

std::string groupZeroText(uint16_t w, const OperandFormatter& operands) {
    if (w == 0x00FF) return "RESET";
    if (w == 0x00E0) return "TRAP";
    if (w == 0x00E1) return "TRET";
    if (w & 0x800)
        return std::string(kLiteralMnemonics[(w >> 8) & 7]) + " " + operands.insnOperand(w & 0xFF, kLiteralKind);
    if ((w >> 4) == 0x010) return "MOVLB  " + hexText(w & 0xF, 1);
    if ((w & 0xFF0) == 0x010) {
        if ((w & 0xE) == 2) return "RETURN " + hexText(w & 1, 1);
        if ((w & 0xE) == 0) return "RETFIE " + hexText(w & 1, 1);
        return std::string(kUnknown);
    }
    if (((w >> 9) & 7) == 1) return "MULWF  " + operands.insnOperand(w, kFileKind);
    if ((w & 0xFC00) == 0x0400) return "DECF   " + operands.insnOperand(w, kFileKind) + destinationText(w);
    if (w & 0xFFF0) return std::string(kUnknown);
    return std::string(kControlMnemonics[w]);
}

std::string fileOperationText(uint16_t w, const OperandFormatter& operands) {
    unsigned group = w >> 10;
    if (group <= 23)
        return std::string(kFileDestMnemonics[group - 4]) + " " + operands.insnOperand(w, kFileKind) +
               destinationText(w);
    return std::string(kFileMnemonics[(w >> 9) - 48]) + " " + operands.insnOperand(w, kFileKind);
}

// MOVFF, GOTO, CALL and LFSR from their first word `e` and second word `w`.
std::string twoWordText(uint16_t e, uint16_t w, const OperandFormatter& firstOperands,
                        const OperandFormatter& secondOperands) {
    uint16_t f = w & 0xFFF;
    if ((e >> 12) == 12)
        return "MOVFF  " + firstOperands.insnOperand(e & 0xFFF, kDataAddressKind) + "," +
               secondOperands.insnOperand(f, kDataAddressKind);
    uint32_t target = ((e & 0xFFu) | uint32_t(f) << 8) * 2;
    if ((e & 0xF00) == 0xF00) return "GOTO   " + firstOperands.insnOperand(target, kCodeAddressKind);
    if ((e & 0xE00) == 0xC00)
        return "CALL   " + firstOperands.insnOperand(target, kCodeAddressKind) + ((e & 0x100) ? ",1" : "");
    return "LFSR  FSR" + hexText((e >> 4) & 3, 1) + "," + hexText((w & 0xFF) + (e & 0xF) * 256, 3);
}

std::string oneWordText(uint16_t w, uint32_t position, const OperandFormatter& operands) {
    unsigned group = w >> 12;
    switch (group) {
    case 0:
        return groupZeroText(w, operands);
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        return fileOperationText(w, operands);
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
        return std::string(kBitMnemonics[group - 7]) + " " + operands.insnOperand(w & 0x1FF, (w >> 9) & 7);
    case 13:
        return std::string((w & 0x800) ? "RCALL  " : "BRA    ") + formatBranchTarget(w & 0x7FF, position, 11);
    case 14:
        if ((w & 0x800) == 0)
            return std::string(kConditionalBranchMnemonics[(w >> 8) & 7]) + formatBranchTarget(w & 0xFF, position, 8);
        return std::string(kUnknown);
    case 15:  // a second word without its first word, or the filler
        return w == 0xFFFF ? "NOP(FFFF)" : std::string(kUnknown);
    default:  // a first word whose second word is missing
        return std::string(kUnknown);
    }
}

}  // namespace

bool startsTwoWordInstruction(uint16_t word) {
    if ((word >> 12) == 12) return true;
    if ((word >> 12) != 14) return false;
    return (word & 0xF00) == 0xF00 || (word & 0xF00) == 0xE00 || (word & 0xE00) == 0xC00;
}

isa::Disassembly disassembleInstruction(std::span<const isa::ListedWord> words, uint32_t position,
                                        const ListingContext& context) {
    if (words.empty()) return {std::string(kUnknown), 0};
    const isa::ListedWord& first = words[0];
    uint16_t w = first.word;
    if (first.entry.flags & Flag::DataWord) return {isa::dataWordText(w), 1};

    OperandFormatter operands(context, first.entry);
    if (!startsTwoWordInstruction(w)) return {oneWordText(w, position, operands), 1};
    // Only a word of the form 0xFxxx completes a two-word instruction; otherwise the first word
    // stands alone and the next word is an instruction of its own.
    if (words.size() < 2 || (words[1].word >> 12) != 0xF) return {std::string(kUnknown), 1};
    OperandFormatter secondOperands(context, words[1].entry);
    return {twoWordText(w, words[1].word, operands, secondOperands), 2};
}

std::string formatBranchTarget(uint16_t field, uint32_t position, unsigned width) {
    int32_t offset = field & ((1u << width) - 1);
    if (offset & (1 << (width - 1))) offset -= 1 << width;
    int64_t target = int64_t(position) + 1 + offset;
    return hexText(static_cast<uint32_t>(target * 2) & 0x1FFFFF, 4);
}

std::string_view sfrName(uint16_t address) {
    if (address < 0xF80 || address > 0xFFF) return {};
    return kSfrNames[0xFFF - address];
}

}  // namespace zul::pic18
