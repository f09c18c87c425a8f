/*
 * Converts numbers to hexadecimal text and back, with one digit table serving both directions.
 */
#include "HexText.h"

namespace zul {

namespace {
const char kDigits[] = "0123456789ABCDEF";

int digitValue(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (int i = 0; i < 16; ++i)
        if (kDigits[i] == c) return i;
    return -1;
}
}  // namespace

std::string ByteToHex(uint8_t value) { return {kDigits[value >> 4], kDigits[value & 15]}; }

std::string WordToHex(uint16_t value) {
    return ByteToHex(static_cast<uint8_t>(value >> 8)) + ByteToHex(static_cast<uint8_t>(value));
}

std::string HexDigits(uint32_t value, int minimumDigits) {
    std::string text;
    // The body runs once before the test, so 0 still gives one digit, "0".
    do {
        text.insert(text.begin(), kDigits[value & 15]);
        value >>= 4;
    } while (value != 0);
    // The signed comparison keeps a zero or negative minimum from asking for padding.
    if (static_cast<int>(text.size()) < minimumDigits) text.insert(0, size_t(minimumDigits) - text.size(), '0');
    return text;
}

int32_t HexToInt(const std::string& text) {
    uint32_t result = 0;  // unsigned so that overflow wraps instead of being undefined
    // A bad character's -1 becomes 0xFFFFFFFF, and adding that takes one away modulo 2^32; empty
    // text leaves 0.
    for (char c : text) result = result * 16 + static_cast<uint32_t>(digitValue(c));
    return static_cast<int32_t>(result);
}

}  // namespace zul
