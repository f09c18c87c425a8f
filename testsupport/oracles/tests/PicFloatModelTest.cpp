// The host model of the float routines against IEEE single arithmetic: on normal results each
// routine stays within one unit in the last place, apart from the documented truncations (a
// difference is not rounded, DTOF drops the bits below its mantissa, the integer conversions
// truncate toward zero); and the routines' own edge cases.
#include "PicFloatModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace zul::picfloat {
namespace {

// Units in the last place between a target float and an IEEE result, measured in the target
// float's own mantissa step.
double ulpsApart(uint32_t got, double exact) {
    const double value = ToIeee(got);
    if (exact == 0.0) return value == 0.0 ? 0.0 : 1e9;
    int e = 0;
    std::frexp(exact, &e);
    return std::fabs(value - exact) / std::ldexp(1.0, e - 24);
}

// A normal result: its exponent byte would be 2..254, away from the overflow and underflow ends.
bool isNormal(double exact) {
    if (exact == 0.0) return false;
    int e = 0;
    std::frexp(exact, &e);
    return e - 1 + 127 >= 2 && e - 1 + 127 <= 254;
}

std::vector<uint32_t> sampleFloats() {
    std::vector<uint32_t> values;
    for (double v : {1.0, -1.0, 1.5, 2.25, 0.1, -0.1, 3.0, 1e-10, 1e10, 12345.678, -0.75, 1.0 / 3.0, 0.9999999,
                     16777215.0, 16777216.0, 8388608.5})
        values.push_back(FromIeee(v));
    std::mt19937 random(21);
    for (int n = 0; n < 3000; ++n) {
        const uint32_t bits = random();
        const auto exponent = static_cast<uint8_t>(60 + random() % 136);  // results stay normal
        values.push_back((bits & 0xFFFFFF00u) | exponent);
    }
    return values;
}

TEST(PicFloatModel, MultiplyAndDivideStayWithinOneUlp) {
    const std::vector<uint32_t> values = sampleFloats();
    for (size_t i = 0; i + 1 < values.size(); ++i) {
        const uint32_t x = values[i], y = values[i + 1];
        const double a = ToIeee(x), b = ToIeee(y);
        if (isNormal(a * b)) {
            ASSERT_LE(ulpsApart(MulFF(x, y), a * b), 1.0) << a << " * " << b;
        }
        if (isNormal(a / b)) {
            ASSERT_LE(ulpsApart(DivFF(x, y), a / b), 1.0) << a << " / " << b;
        }
    }
}

// A sum is rounded on one guard bit; a difference subtracts the guard bit and drops the bits below
// it without rounding: both within one ulp.
TEST(PicFloatModel, AddAndSubtractStayWithinOneUlp) {
    const std::vector<uint32_t> values = sampleFloats();
    for (size_t i = 0; i + 1 < values.size(); ++i)
        for (uint32_t step : {0u, 1u, 0x100u, 0x10000u}) {
            const uint32_t x = values[i];
            // Near exponents as well as far ones.
            const uint32_t y = step == 0 ? values[i + 1] : ((x & 0xFFFFFF00u) ^ (step << 8)) | ((x + step) & 0xFF);
            const double a = ToIeee(x), b = ToIeee(y);
            for (bool subtract : {false, true}) {
                const double exact = subtract ? a - b : a + b;
                if (!isNormal(exact)) continue;
                ASSERT_LE(ulpsApart(AddFF(x, y, subtract), exact), 1.0) << a << (subtract ? " - " : " + ") << b;
            }
        }
}

TEST(PicFloatModel, ConversionsFromIntegersAreExactOrTruncated) {
    std::mt19937 random(7);
    for (int n = 0; n < 20000; ++n) {
        const auto x16 = static_cast<uint16_t>(random());
        ASSERT_EQ(ToIeee(ItoF(x16, false)), static_cast<float>(x16));
        ASSERT_EQ(ToIeee(ItoF(x16, true)), static_cast<float>(static_cast<int16_t>(x16)));
        const uint32_t x32 = random() >> (random() % 32);
        // Bits below the 24-bit mantissa are dropped: the result is the magnitude truncated.
        const auto truncated = [](uint64_t m) {
            int top = 63 - std::countl_zero(m);
            return top < 24 ? m : m >> (top - 23) << (top - 23);
        };
        ASSERT_EQ(ToIeee(DtoF(x32, false)), static_cast<float>(truncated(x32))) << x32;
        const auto s32 = static_cast<int32_t>(x32 ^ (random() & 0x80000000u));
        const uint64_t magnitude = s32 < 0 ? 0ull - static_cast<int64_t>(s32) : static_cast<uint64_t>(s32);
        const double expected = static_cast<double>(truncated(magnitude)) * (s32 < 0 ? -1 : 1);
        ASSERT_EQ(ToIeee(DtoF(static_cast<uint32_t>(s32), true)), expected) << s32;
    }
}

TEST(PicFloatModel, ConversionsToIntegersTruncateTowardZero) {
    std::mt19937 random(9);
    for (int n = 0; n < 20000; ++n) {
        const double v = std::ldexp(static_cast<double>(random()) / 4294967296.0, static_cast<int>(random() % 40) - 4) *
                         (random() & 1 ? -1 : 1);
        const uint32_t f = FromIeee(v);
        const double value = ToIeee(f);
        if (std::fabs(value) < 32768.0) {
            ASSERT_EQ(static_cast<int16_t>(SFtoI(f)), static_cast<int16_t>(std::trunc(value))) << value;
        }
        if (std::fabs(value) < 2147483648.0) {
            ASSERT_EQ(static_cast<int32_t>(FtoSD(f)), static_cast<int32_t>(std::trunc(value))) << value;
        }
    }
}

TEST(PicFloatModel, ComparesOrderTheValues) {
    const std::vector<uint32_t> values = sampleFloats();
    for (size_t i = 0; i + 1 < values.size(); ++i) {
        const uint32_t x = values[i], y = values[i + (i % 7 == 0 ? 0 : 1)];
        const Compare c = Flt(x, y);
        EXPECT_EQ(c.less, ToIeee(x) < ToIeee(y));
        EXPECT_EQ(c.equal, ToIeee(x) == ToIeee(y));
    }
}

TEST(PicFloatModel, EdgeCases) {
    EXPECT_EQ(ToIeee(AddFF(FromIeee(1.5), FromIeee(2.25), false)), 3.75f);
    EXPECT_EQ(AddFF(FromIeee(1.0), FromIeee(1.0), true), 0u);
    const uint32_t y = FromIeee(-123.456);
    EXPECT_EQ(AddFF(0, y, false), y);
    EXPECT_EQ(AddFF(y, 0, true), y);
    EXPECT_EQ(DivFF(FromIeee(5.0), 0), 0u);
    EXPECT_EQ(MulFF(FromIeee(1e30), FromIeee(1e30)), 0u);  // the exponent passes 255
    EXPECT_EQ(MulFF(FromIeee(1e-30), FromIeee(1e-30)), 0u);
    EXPECT_EQ(DivFF(FromIeee(1e-30), FromIeee(1e30)), 0u);
    EXPECT_EQ(SFtoI(FromIeee(70000.0)), 0);
    EXPECT_EQ(static_cast<int16_t>(SFtoI(FromIeee(-2.7))), -2);
    EXPECT_EQ(SFtoI(FromIeee(40000.0)), 0x9C40);
    EXPECT_EQ(static_cast<int32_t>(FtoSD(FromIeee(-2.7))), -2);
    // A larger operand is kept when the other is 2^25 times smaller; 2^24 times smaller rounds up.
    const uint32_t big = FromIeee(1.0);
    EXPECT_EQ(AddFF(big, FromIeee(std::ldexp(1.0, -25)), false), big);
    EXPECT_EQ(ToIeee(AddFF(big, FromIeee(std::ldexp(1.0, -24)), false)), 1.0f + std::ldexp(1.0f, -23));
    // A sum whose rounding carries into the exponent.
    EXPECT_EQ(ToIeee(AddFF(FromIeee(16777215.0), FromIeee(0.5), false)), 16777216.0f);
    // A difference of operands whose exponents differ by one subtracts the bit shifted out.
    EXPECT_EQ(ToIeee(AddFF(FromIeee(16777215.0), FromIeee(16777216.0), true)), -1.0f);
    EXPECT_EQ(ToIeee(AddFF(FromIeee(1.0), Pack(126, false, 0x800001), true)), 0.5f - std::ldexp(1.0f, -24));
}

// -0.0 (exponent 0, sign set) and zeros with stray bytes: every zero is equal to every other and
// below none; every zero a routine makes is four zero bytes.
TEST(PicFloatModel, AnyZeroIsZero) {
    const uint32_t zeros[] = {0u, 0x8000u, 0x12345600u, 0xFFFFFF00u};
    for (uint32_t a : zeros)
        for (uint32_t b : zeros) {
            EXPECT_TRUE(Flt(a, b).equal);
            EXPECT_FALSE(Flt(a, b).less);
            EXPECT_EQ(AddFF(a, b, false), 0u);
            EXPECT_EQ(AddFF(a, b, true), 0u);
            EXPECT_EQ(MulFF(a, b), 0u);
        }
    EXPECT_TRUE(Flt(0x8000u, FromIeee(1.0)).less);
    EXPECT_FALSE(Flt(0x8000u, FromIeee(-1.0)).less);
    EXPECT_EQ(MulFF(FromIeee(-2.0), 0), 0u);
}

}  // namespace
}  // namespace zul::picfloat
