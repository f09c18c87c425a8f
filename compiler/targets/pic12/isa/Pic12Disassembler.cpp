// Listing text of 12-bit program words. The word's top bits pick the instruction group; the image
// entry tells what the word alone cannot: data words, the bank of a file operand, and which
// variable or procedure an operand names when the listing shows names.
#include "Pic12Disassembler.h"

#include "Pic12RegisterNames.h"
#include "isa/ListingText.h"

#include <array>

namespace zul::pic12 {
namespace {

using isa::InsnEntry;
using isa::ListingContext;
using isa::OperandNumber::File;
using isa::OperandNumber::Literal;

constexpr std::string_view kUnknown = "???";

// Bit operations by bits 9-8 of the word.
constexpr std::array<std::string_view, 4> kBitMnemonics{"BCF", "BSF", "BTFSC", "BTFSS"};

// Literal operations (with CALL and GOTO) by bits 11-8, from 8 on.
constexpr std::array<std::string_view, 16> kLiteralMnemonics{
    "", "", "", "", "", "", "", "", "RETLW", "CALL", "GOTO", "GOTO", "MOVLW", "IORLW", "ANDLW", "XORLW"};

// File operations with a destination by bits 9-6, from 2 on.
constexpr std::array<std::string_view, 16> kFileMnemonics{"",      "",      "SUBWF", "DECF",  "IORWF", "ANDWF",
                                                          "XORWF", "ADDWF", "MOVF",  "COMF",  "INCF",  "DECFSZ",
                                                          "RRF",   "RLF",   "SWAPF", "INCFSZ"};

std::string fileText(uint16_t word, const InsnEntry& entry, unsigned number, const ListingContext& context) {
    return FormatFileOperand(word & 0x1F, entry, number, context);
}

// Words 0x400..0xFFF: bit operations, literal operations, CALL and GOTO.
std::string highWordText(uint16_t w, const InsnEntry& entry, const ListingContext& context) {
    const unsigned group = w >> 8;
    if (group < 8) return isa::withOperand(kBitMnemonics[group - 4], fileText(w, entry, (w >> 5) & 7, context));
    const std::string_view mnemonic = kLiteralMnemonics[group];
    if (group == 9) return isa::withOperand(mnemonic, isa::codeAddressText(context, entry, w & 0xFF, 3));
    if (group == 10 || group == 11)
        return isa::withOperand(mnemonic, isa::codeAddressText(context, entry, w & 0x1FF, 3));
    return isa::withOperand(mnemonic, FormatFileOperand(w & 0xFF, entry, Literal, context));
}

}  // namespace

std::string DisassembleCodeWord(uint16_t w, const InsnEntry& entry, const ListingContext& context) {
    if (entry.flags & isa::InsnFlag::DataWord) return isa::dataWordText(w);
    if (w > 0xFFF) return std::string(kUnknown);  // wider than 12 bits
    if (w >= 0x400) return highWordText(w, entry, context);
    if (w & 0xF80)
        return isa::withOperand(kFileMnemonics[w >> 6], fileText(w, entry, File, context)) + ((w & 0x20) ? ",F" : ",W");
    if ((w & 0xFE0) == 0x60) return isa::withOperand("CLRF", fileText(w, entry, File, context));
    if ((w & 0xFE0) == 0x20) return isa::withOperand("MOVWF", fileText(w, entry, File, context));
    if (w >= 5 && w <= 7) return isa::withOperand("TRIS", std::string(1, TrisOperandLetter(w & 7)));
    switch (w) {
    case 0x000:
        return "NOP";
    case 0x002:
        return "OPTION";
    case 0x003:
        return "SLEEP";
    case 0x004:
        return "CLRWDT";
    case 0x040:
        return "CLRW";
    default:
        return std::string(kUnknown);
    }
}

std::string FormatFileOperand(uint16_t file, const InsnEntry& entry, unsigned number, const ListingContext& context) {
    // A literal stands for itself; a file field for the address in the entry's bank.
    const uint16_t address =
        number == Literal ? file : static_cast<uint16_t>((entry.fileAddress & ~0x1F) | (file & 0x1F));
    return isa::fileOperandText(context, entry, file, address, number, Pic12RegisterName(context.partName, address));
}

char TrisOperandLetter(uint16_t operand) { return "0123456789ABCDEF"[operand & 0xF]; }

}  // namespace zul::pic12
