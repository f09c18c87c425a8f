// Listing text of 14-bit program words. The word's top bits pick the instruction group; the image
// entry tells what the word alone cannot: data words, the bank of a file operand, and which
// variable or procedure an operand names when the listing shows names.
#include "Pic14Disassembler.h"

#include "Pic14RegisterNames.h"
#include "isa/ListingText.h"

#include <array>

namespace zul::pic14 {
namespace {

using isa::InsnEntry;
using isa::ListingContext;
using isa::OperandNumber::File;
using isa::OperandNumber::Literal;

constexpr std::string_view kUnknown = "???";

// Bit operations by bits 11-10 of the word.
constexpr std::array<std::string_view, 4> kBitMnemonics{"BCF", "BSF", "BTFSC", "BTFSS"};

// Literal operations by bits 11-8; empty where bits 9-8 are free and not zero.
constexpr std::array<std::string_view, 16> kLiteralMnemonics{"MOVLW", "",      "",      "", "RETLW", "", "",      "",
                                                             "IORLW", "ANDLW", "XORLW", "", "SUBLW", "", "ADDLW", ""};

// File operations with a destination by bits 11-8, from 2 on.
constexpr std::array<std::string_view, 16> kFileMnemonics{"",      "",      "SUBWF", "DECF",  "IORWF", "ANDWF",
                                                          "XORWF", "ADDWF", "MOVF",  "COMF",  "INCF",  "DECFSZ",
                                                          "RRF",   "RLF",   "SWAPF", "INCFSZ"};

std::string fileText(uint16_t word, const InsnEntry& entry, unsigned number, const ListingContext& context) {
    return FormatFileOperand(word & 0x7F, entry, number, context);
}

// Words below 0x1000: byte-oriented operations and the control instructions.
std::string groupZeroText(uint16_t w, const InsnEntry& entry, const ListingContext& context) {
    const unsigned operation = w >> 8;
    if (operation == 1)
        return (w & 0xF80) == 0x180 ? isa::withOperand("CLRF", fileText(w, entry, File, context)) : "CLRW";
    if (operation != 0)
        return isa::withOperand(kFileMnemonics[operation], fileText(w, entry, File, context)) +
               ((w & 0x80) ? ",F" : ",W");
    if ((w & 0xF80) == 0x80) return isa::withOperand("MOVWF", fileText(w, entry, File, context));
    if ((w & 0xFF8) == 0x60 && (w & 7) > 4) return isa::withOperand("TRIS", isa::hexText(w & 7, 1));
    switch (w) {
    case 0x00:
        return "NOP";
    case 0x08:
        return "RETURN";
    case 0x09:
        return "RETFIE";
    case 0x62:
        return "OPTION";
    case 0x63:
        return "SLEEP";
    case 0x64:
        return "CLRWDT";
    default:
        return std::string(kUnknown);
    }
}

}  // namespace

std::string DisassembleCodeWord(uint16_t w, const InsnEntry& entry, const ListingContext& context) {
    if (entry.flags & isa::InsnFlag::DataWord) return isa::dataWordText(w);
    switch (w >> 12) {
    case 0:
        return groupZeroText(w, entry, context);
    case 1:
        return isa::withOperand(kBitMnemonics[(w >> 10) & 3], fileText(w, entry, (w >> 7) & 7, context));
    case 2:
        return isa::withOperand((w & 0x800) ? "GOTO" : "CALL", isa::codeAddressText(context, entry, w & 0x7FF, 3));
    case 3: {
        std::string_view mnemonic = kLiteralMnemonics[(w >> 8) & 0xF];
        if (mnemonic.empty()) return std::string(kUnknown);
        return isa::withOperand(mnemonic, FormatFileOperand(w & 0xFF, entry, Literal, context));
    }
    default:  // wider than 14 bits
        return std::string(kUnknown);
    }
}

std::string FormatFileOperand(uint16_t file, const InsnEntry& entry, unsigned number, const ListingContext& context) {
    // A literal stands for itself; a file field for the address in the entry's bank.
    const uint16_t address =
        number == Literal ? file : static_cast<uint16_t>((entry.fileAddress & ~0x7F) | (file & 0x7F));
    const std::string_view name = Pic14RegisterName(context.partName, address);
    return isa::fileOperandText(context, entry, file, address, number, name);
}

}  // namespace zul::pic14
