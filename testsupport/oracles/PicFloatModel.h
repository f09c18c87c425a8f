// The float run-time routines of the PIC18 compiler, computed on the host step for step: the oracle
// that the routines' results on the chip are compared with, byte for byte.
//
// In: values in the target float format, a uint32_t whose low byte is byte 0 as the part stores it:
//   byte 0  exponent, biased by 127; 0 means zero whatever the other bytes hold
//   byte 1  bit 7 the sign, bits 6..0 mantissa bits 22..16 (the leading 1 is implied)
//   byte 2  mantissa bits 15..8, byte 3 mantissa bits 7..0
// and integers as the routines take them. Out: what each routine leaves in S1..S4:
//   ItoF/SItoF (16-bit), DtoF/SDtoF (32-bit; bits below the 24-bit mantissa are dropped)
//   SFtoI      16-bit, truncated toward zero; magnitudes of 32768 and above give what the shift
//              count's wrap gives (70000.0 gives 0, 40000.0 the pattern 0x9C40)
//   FtoSD      32-bit, truncated toward zero; magnitudes of 2^32 and above give their low bits
//   AddFF      x + y, or x - y; the aligned operand keeps its last bit shifted out as a guard bit:
//              a sum is rounded half up on it, a difference subtracts it and is not rounded
//   MulFF, DivFF   rounded half up on one more bit of the product or quotient
//   Flt        less and equal, reading any two zeros as equal
// Overflow, underflow and a division by zero give 0; every zero result is four zero bytes.
// ToIeee/FromIeee convert to and from IEEE single for reading (FromIeee rounds to nearest, as the
// compiler's constant conversion does).
//
//   uint32_t sum = picfloat::AddFF(picfloat::FromIeee(1.5f), picfloat::FromIeee(2.25f), false);
//   // picfloat::ToIeee(sum) == 3.75f
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace zul::picfloat {

inline constexpr uint8_t ExponentOf(uint32_t f) { return static_cast<uint8_t>(f); }
inline constexpr bool IsNegative(uint32_t f) { return (f & 0x8000) != 0; }
// The 24-bit mantissa with its leading 1.
inline constexpr uint32_t MantissaOf(uint32_t f) {
    return 0x800000u | ((f >> 8) & 0x7F) << 16 | ((f >> 16) & 0xFF) << 8 | (f >> 24);
}
// Exponent, sign and a 24-bit mantissa whose bit 23 is set.
inline constexpr uint32_t Pack(uint8_t exponent, bool negative, uint32_t mantissa) {
    if (exponent == 0) return 0;
    const uint32_t high = ((mantissa >> 16) & 0x7F) | (negative ? 0x80u : 0u);
    return exponent | high << 8 | ((mantissa >> 8) & 0xFF) << 16 | (mantissa & 0xFF) << 24;
}

inline float ToIeee(uint32_t f) {
    if (ExponentOf(f) == 0) return 0.0f;
    const float magnitude = std::ldexp(static_cast<float>(MantissaOf(f)), ExponentOf(f) - 127 - 23);
    return IsNegative(f) ? -magnitude : magnitude;
}

// The nearest target float; 0 below the smallest and above the largest.
inline uint32_t FromIeee(double value) {
    if (value == 0.0 || !std::isfinite(value)) return 0;
    int e = 0;
    const double m = std::frexp(std::fabs(value), &e);  // m in [0.5, 1)
    auto mantissa = static_cast<uint64_t>(std::nearbyint(std::ldexp(m, 24)));
    if (mantissa == (uint64_t{1} << 24)) {
        mantissa >>= 1;
        ++e;
    }
    const int exponent = e - 1 + 127;
    if (exponent <= 0 || exponent > 255) return 0;
    return Pack(static_cast<uint8_t>(exponent), value < 0, static_cast<uint32_t>(mantissa));
}

// ITOF (unsigned) and SITOF (signed), from the 16-bit parameter x.
inline uint32_t ItoF(uint16_t x, bool isSigned) {
    uint8_t s1 = 142;
    uint16_t m = x;  // S2:S3
    if (isSigned && (m & 0x8000)) m = static_cast<uint16_t>(-m);
    if ((m >> 8) == 0) {
        m = static_cast<uint16_t>(m << 8);
        s1 = static_cast<uint8_t>(s1 - 8);
        if (m == 0) return 0;
    }
    while (!(m & 0x8000)) {
        m = static_cast<uint16_t>(m << 1);
        --s1;
    }
    return Pack(s1, isSigned && (x & 0x8000), static_cast<uint32_t>(m) << 8);
}

// DTOF (unsigned) and SDTOF (signed), from the 32-bit parameter x.
inline uint32_t DtoF(uint32_t x, bool isSigned) {
    const bool negative = isSigned && (x & 0x80000000u);
    if (negative) x = 0u - x;
    if (x == 0) return 0;
    uint8_t s1 = 182;
    uint64_t v = x;  // S2:S3:S4:x3:x2:x1:x0, 56 bits
    while (!(v & (uint64_t{1} << 55))) {
        v <<= 1;
        if (--s1 == 0) break;
    }
    return Pack(s1, negative, static_cast<uint32_t>(v >> 32));
}

// SFTOI: the 16-bit result (S3 high, S2 low).
inline uint16_t SFtoI(uint32_t f) {
    uint8_t count = static_cast<uint8_t>(142 - ExponentOf(f));
    uint16_t v = static_cast<uint16_t>(MantissaOf(f) >> 8);  // S3:S2
    if (count != 0) do {
            if (v == 0) break;
            v = static_cast<uint16_t>(v >> 1);
        } while (--count != 0);
    if (IsNegative(f)) v = static_cast<uint16_t>(-v);
    return v;
}

// FTOSD: the 32-bit result (S1 low to S4 high).
inline uint32_t FtoSD(uint32_t f) {
    uint8_t count = static_cast<uint8_t>(182 - ExponentOf(f));
    uint64_t v = static_cast<uint64_t>(MantissaOf(f)) << 32;  // x1:x2:x3:S4:S3:S2:S1
    do v >>= 1;
    while (--count != 0);
    auto result = static_cast<uint32_t>(v);
    if (IsNegative(f)) result = 0u - result;
    return result;
}

// ADDFF: x + y, or x - y when subtract is set.
inline uint32_t AddFF(uint32_t x, uint32_t y, bool subtract) {
    if (subtract) y ^= 0x8000;
    if (ExponentOf(x) == 0) return ExponentOf(y) == 0 ? 0 : y;
    if (ExponentOf(y) == 0) return x;
    if (ExponentOf(x) < ExponentOf(y)) {
        const uint32_t t = x;
        x = y;
        y = t;
    }
    const bool differ = IsNegative(x) != IsNegative(y);
    uint8_t e = ExponentOf(x);
    uint8_t d = static_cast<uint8_t>(ExponentOf(x) - ExponentOf(y));
    uint32_t m = MantissaOf(y);  // M2:M1:M0
    bool guard = false;          // G bit 7, the last bit shifted out of M0
    bool negative = IsNegative(x);
    // A sum carried into bit 24: shift right, rounding on the guard bit.
    auto roundSum = [&](bool carried) -> bool {
        if (carried) {
            guard = m & 1;
            m = (m >> 1) | 0x800000;
            if (++e == 0) return false;
        }
        if (guard && ++m == 0x1000000) {
            m = 0x800000;
            if (++e == 0) return false;
        }
        return true;
    };
    // Shift M:G left until bit 23 of M is set, the exponent counting down to 0 at the least.
    auto normalise = [&]() -> bool {
        while (!(m & 0x800000)) {
            m = (m << 1 | (guard ? 1 : 0)) & 0xFFFFFF;
            guard = false;
            if (--e == 0) return false;
        }
        return true;
    };
    if (d != 0) {
        for (unsigned n = 0; n < d; ++n) {
            guard = m & 1;
            m >>= 1;
        }
        if (differ) {
            // M:G negated together, so that the bit shifted out is still subtracted.
            const uint32_t negated = (0u - (m << 8 | (guard ? 0x80u : 0u)));
            m = negated >> 8;
            guard = (negated & 0x80) != 0;
        }
        m += MantissaOf(x);
        const bool carried = m > 0xFFFFFF;
        m &= 0xFFFFFF;
        if (differ ? !normalise() : !roundSum(carried)) return 0;
    } else if (!differ) {
        m += MantissaOf(x);
        m &= 0xFFFFFF;
        if (!roundSum(true)) return 0;
    } else {
        m = (0x800000 + (MantissaOf(x) & 0x7FFFFF) - (MantissaOf(y) & 0x7FFFFF)) & 0xFFFFFF;
        m ^= 0x800000;
        if (m & 0x800000) {
            m = (0x1000000 - m) & 0xFFFFFF;
            negative = IsNegative(y);
        } else if (m == 0) {
            return 0;
        }
        if (!normalise()) return 0;
    }
    return Pack(e, negative, m);
}

// MULFF: x * y.
inline uint32_t MulFF(uint32_t x, uint32_t y) {
    if (ExponentOf(x) == 0 || ExponentOf(y) == 0) return 0;
    unsigned sum = ExponentOf(x) + ExponentOf(y);
    if (sum > 255) {
        sum = (sum & 0xFF) + 129;
        if (sum > 255) return 0;
    } else {
        if (sum < 127 || sum == 127) return 0;
        sum -= 127;
    }
    auto e = static_cast<uint8_t>(sum);
    const uint64_t product = static_cast<uint64_t>(MantissaOf(x)) * MantissaOf(y);  // S2:S3:S4:M2:M1:M0
    if (++e == 0) return 0;
    auto high = static_cast<uint32_t>(product >> 24);         // S2:S3:S4
    auto next = static_cast<uint32_t>(product >> 16) & 0xFF;  // M2
    if (!(high & 0x800000)) {
        high = (high << 1 | next >> 7) & 0xFFFFFF;
        next = (next << 1) & 0xFF;
        if (--e == 0) return 0;
    }
    if ((next & 0x80) && ++high == 0x1000000) {
        high = 0x800000;
        if (++e == 0) return 0;
    }
    return Pack(e, IsNegative(x) != IsNegative(y), high);
}

// DIVFF: x / y; a divisor of 0 gives 0.
inline uint32_t DivFF(uint32_t x, uint32_t y) {
    if (ExponentOf(x) == 0 || ExponentOf(y) == 0) return 0;
    int e = ExponentOf(x) - ExponentOf(y);
    if (e >= 0) {
        e += 127;
        if (e > 255) return 0;
    } else {
        e += 256 - 129;
        if (e <= 0) return 0;
    }
    const uint64_t dividend = MantissaOf(x), divisor = MantissaOf(y);
    // 25 quotient bits: Q bit 0 : S2 : S3 : S4.
    const uint64_t scaled = dividend << 24;
    uint64_t quotient = scaled / divisor;
    uint64_t rest = scaled % divisor;
    bool roundUp = false;
    uint32_t mantissa = 0;
    if (quotient >> 24) {
        roundUp = quotient & 1;
        mantissa = static_cast<uint32_t>(quotient >> 1);
        if (!roundUp) roundUp = 2 * rest >= divisor;
    } else {
        mantissa = static_cast<uint32_t>(quotient);
        if (--e == 0) return 0;
        roundUp = 2 * rest >= divisor;
    }
    if (roundUp && ++mantissa == 0x1000000) {
        mantissa = 0x800000;
        if (++e > 255) return 0;
    }
    return Pack(static_cast<uint8_t>(e), IsNegative(x) != IsNegative(y), mantissa);
}

// FLT: less is x < y, equal is x = y; any two zeros are equal.
struct Compare {
    bool less = false;
    bool equal = false;
};

inline Compare Flt(uint32_t x, uint32_t y) {
    if (ExponentOf(x) == 0) x = 0;
    if (ExponentOf(y) == 0) y = 0;
    if (IsNegative(x) != IsNegative(y)) return {IsNegative(x), false};
    for (int k = 0; k < 4; ++k) {
        const uint8_t xk = static_cast<uint8_t>(x >> (8 * k)), yk = static_cast<uint8_t>(y >> (8 * k));
        if (xk != yk) {
            const bool below = xk < yk;
            return {IsNegative(x) ? !below : below, false};
        }
    }
    return {false, true};
}

}  // namespace zul::picfloat
