/*
 * Formats the operands of a disassembly listing: numbers cut to 8 bits, and branch targets.
 */
#include "CoreWordDecoder.h"

#include "HexText.h"

namespace zul {

std::string RegisterText(unsigned value, NumberFormat format) {
    value &= 0xFF;
    std::string digits = ByteToHex(static_cast<uint8_t>(value));
    if (digits[0] == '0') digits.erase(0, 1);
    if (value < 10) return digits;
    switch (format) {
    case NumberFormat::Simple:
        return digits;
    case NumberFormat::Asm:
        // The number must not start with a letter: 0xA0 becomes "0A0h", while 0x1F stays "1Fh".
        return (digits[0] >= 'A' ? "0" : "") + digits + "h";
    case NumberFormat::C:
        return "0x" + digits;
    }
    return digits;
}

std::string TargetText(uint16_t target, LabelStyle style) {
    return (style == LabelStyle::Addresses ? "  " : "  L") + WordToHex(target);
}

}  // namespace zul
