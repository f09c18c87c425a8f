// FloatToPicFloat and PicFloatToFloat.
#include "PicFloat.h"

#include <bit>

namespace zul::compiler {

// Converts float constants between a double and the target's four-byte layout by moving the sign,
// exponent and fraction fields of the IEEE single to other bit positions, with no change to their
// values. The second function undoes the first: -2.5 has exponent 128 and fraction 0x200000, so it
// becomes 0x0000A080 and reads back as -2.5.
uint32_t FloatToPicFloat(double value) {
    const uint32_t ieee = std::bit_cast<uint32_t>(static_cast<float>(value));
    const uint32_t exponent = (ieee >> 23) & 0xFF;
    const uint32_t fraction = ieee & 0x7FFFFF;
    const uint32_t sign = value < 0 ? 1 : 0;
    // A tiny negative value can round to zero while its sign is still 1; returning here keeps that
    // sign bit out of byte 1, so zero stays all zero bytes.
    if (exponent == 0 && fraction == 0) return 0;
    const uint32_t byte0 = exponent;
    const uint32_t byte1 = (sign << 7) | (fraction >> 16);
    const uint32_t byte2 = (fraction >> 8) & 0xFF;
    const uint32_t byte3 = fraction & 0xFF;
    return byte0 | (byte1 << 8) | (byte2 << 16) | (byte3 << 24);
}

double PicFloatToFloat(uint32_t picFloat) {
    const uint32_t exponent = picFloat & 0xFF;
    const uint32_t byte1 = (picFloat >> 8) & 0xFF;
    const uint32_t fraction = ((byte1 & 0x7F) << 16) | (((picFloat >> 16) & 0xFF) << 8) | ((picFloat >> 24) & 0xFF);
    const uint32_t sign = byte1 >> 7;
    return std::bit_cast<float>((sign << 31) | (exponent << 23) | fraction);
}

}  // namespace zul::compiler
