// The target float: the 32-bit layout in which the compiler makes and reads float constants.
//
// In: a value (rounded to IEEE 754 single precision), or four target bytes as one 32-bit number.
// Out: the other form. Byte 0 (the low byte of the 32-bit number) holds the biased exponent, byte 1
// the sign in bit 7 and the seven highest fraction bits, bytes 2 and 3 the rest of the 23-bit
// fraction; zero is all zero bytes.
#pragma once

#include <cstdint>

namespace zul::compiler {

// The fields of the single-precision value moved unchanged; the sign comes from comparing the
// value with 0, so -0.0 gives all zero bytes.
uint32_t FloatToPicFloat(double value);
double PicFloatToFloat(uint32_t picFloat);

}  // namespace zul::compiler
