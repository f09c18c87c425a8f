// A host model of the dialect's integers for the simulator tests: values of 1, 2 and 4 bytes,
// signed or unsigned, as the compiled code keeps them in RAM.
// In: numbers and the width and signedness of a type. Out: the bytes a value leaves in RAM, the
// value those bytes stand for, and the logical shifts of the dialect (zeros enter from the top for
// every type).
#pragma once

#include <cstdint>

namespace zul::testing::host {

struct IntType {
    unsigned bytes = 1;
    bool isSigned = false;
};

inline uint64_t Mask(unsigned bytes) { return bytes >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * bytes)) - 1; }

// The bytes of v cut to the width (two's complement), as a little-endian number.
inline uint64_t Bits(int64_t v, unsigned bytes) { return static_cast<uint64_t>(v) & Mask(bytes); }

// The value that the bytes stand for in the type.
inline int64_t Value(uint64_t bits, IntType type)
{
    bits &= Mask(type.bytes);
    if (type.isSigned && type.bytes < 8 && (bits >> (8 * type.bytes - 1)) != 0)
        return static_cast<int64_t>(bits) - static_cast<int64_t>(uint64_t{1} << (8 * type.bytes));
    return static_cast<int64_t>(bits);
}

// v converted to the type: cut to its width and read back.
inline int64_t Convert(int64_t v, IntType type) { return Value(Bits(v, type.bytes), type); }

// Logical shifts of the value's bytes, the result cut to `bytes`.
inline uint64_t ShiftLeft(uint64_t bits, unsigned n, unsigned bytes) { return n >= 64 ? 0 : (bits << n) & Mask(bytes); }
inline uint64_t ShiftRight(uint64_t bits, unsigned n, unsigned bytes) { return n >= 64 ? 0 : (bits >> n) & Mask(bytes); }

}  // namespace zul::testing::host
