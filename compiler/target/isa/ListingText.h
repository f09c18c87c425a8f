// Pieces of listing text that every core's disassembler writes the same way.
// In: numbers, an instruction's image entry and the listing settings. Out: hexadecimal text, the
// text of a data word, of a code address and, for the 14-bit and 12-bit cores, of a file operand.
#pragma once

#include "InstructionSet.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zul::isa {

// What an operand stands for besides the bit numbers 0 to 7 (a bit operation's operand).
namespace OperandNumber {
inline constexpr unsigned File = 8;
inline constexpr unsigned Literal = 9;
}  // namespace OperandNumber

// `value` in upper-case hexadecimal with at least `minDigits` digits.
std::string hexText(uint32_t value, int minDigits);

// A data word: "DATA " with its low byte, a comma and its high byte.
std::string dataWordText(uint16_t word);

// A code address: the procedure's name when the listing shows names and the entry names one; else
// `address` with at least `minDigits` digits, and " (RETURN)" when the target ends in a return.
std::string codeAddressText(const ListingContext& context, const InsnEntry& entry, uint32_t address, int minDigits);

// The mnemonic padded to six columns, a blank, then the operand (the 14-bit and 12-bit listings).
std::string withOperand(std::string_view mnemonic, std::string_view operand);

// A file or literal operand in the 14-bit and 12-bit listings. `field` is the number the word holds
// (shown as two digits), `address` the full data address it stands for, `number` a bit number 0 to
// 7 (shown as a suffix) or an OperandNumber, `registerName` the core's name of that address (empty
// for none). With names shown, general RAM and literals show the procedure, scratch slot ("@@"),
// variable or scratch-area byte ("@") the entry and the address name; any other address shows its
// register name, or its number when the register has none.
std::string fileOperandText(const ListingContext& context, const InsnEntry& entry, uint16_t field, uint16_t address,
                            unsigned number, std::string_view registerName);

}  // namespace zul::isa
