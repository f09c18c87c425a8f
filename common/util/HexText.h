// Hexadecimal text of bytes and words, and the lenient hexadecimal reader every program uses.
//
// In: numbers or hexadecimal text. Out: upper-case hexadecimal digits, or a number.
#pragma once

#include <cstdint>
#include <string>

namespace zul {

std::string ByteToHex(uint8_t value);   // two upper-case digits: 10 -> "0A"
std::string WordToHex(uint16_t value);  // four upper-case digits, high byte first
// Upper-case digits of the value, at least `minimumDigits` of them: (0x30, 2) -> "30", (0x130, 2) -> "130".
std::string HexDigits(uint32_t value, int minimumDigits);

// Reads hexadecimal digits of either case from the left: result = result * 16 + digit. A character
// that is not a hexadecimal digit counts as -1 ("1G" gives 15). Wraps at 32 bits like the original.
int32_t HexToInt(const std::string& text);

}  // namespace zul
