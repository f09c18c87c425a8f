// Upper-case hexadecimal texts of the output files.
//
// In: a number. Out: its hexadecimal digits, upper case, zero-filled on the left to at least the
// width asked for (never cut): ToHex4(0x1F) is "001F", ToHex3(0x12345) is "12345".
#pragma once

#include <cstdint>
#include <string>

namespace zul::compiler {

inline std::string ToHexDigits(uint32_t value, size_t minimumDigits) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    if (text.size() < minimumDigits) text.insert(0, minimumDigits - text.size(), '0');
    return text;
}

inline std::string ToHex2(uint32_t value) { return ToHexDigits(value, 2); }
inline std::string ToHex3(uint32_t value) { return ToHexDigits(value, 3); }
inline std::string ToHex4(uint32_t value) { return ToHexDigits(value, 4); }

}  // namespace zul::compiler
