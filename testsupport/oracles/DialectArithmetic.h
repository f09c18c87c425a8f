// The dialect's integer arithmetic, computed on the host: the oracle that compiled arithmetic and
// the compiler's constant folding are checked against.
//
// In: an operator and two typed values. Types are the compiler's type codes: 8 int8 (unsigned, the
// dialect's int and char), 9 signed int8, 10 int16, 11 signed int16, 12 int32, 13 signed int32.
// Out: the type of the operation and the value the part computes at run time:
//   - the operation's type has the larger of the two sizes and is signed when either operand is;
//   - each operand is brought into that type (a signed one sign-extended, an unsigned one
//     zero-extended), the operation is done in that width and wraps around;
//   - right shifts are logical for every type (zeros enter from the top); a shift by the width or
//     more gives 0;
//   - divisions and remainders are signed when the type is signed; division truncates toward zero
//     and the remainder takes the dividend's sign;
//   - a compare orders and matches the two values each read in its own type (a signed -1 is below
//     an unsigned 200, and not equal to an unsigned 255), as the constant folder does; it gives 0 or 1;
//   - a divisor 0 has no result.
//
//   auto r = dialect::Evaluate(dialect::Op::Add, {dialect::Byte, 200}, {dialect::Byte, 100});
//   // r->type == Byte, r->value == 44
#pragma once

#include <cstdint>
#include <optional>

namespace zul::dialect {

inline constexpr uint16_t Byte = 8;
inline constexpr uint16_t SByte = 9;
inline constexpr uint16_t Word = 10;
inline constexpr uint16_t SWord = 11;
inline constexpr uint16_t DWord = 12;
inline constexpr uint16_t SDWord = 13;

// clang-format off
enum class Op { Add, Sub, Mul, Div, Mod, ShiftLeft, ShiftRight, And, Or, Xor, Less, LessEqual, Greater, GreaterEqual, Equal, NotEqual };

struct Typed {
    uint16_t type = Byte;
    int64_t value = 0;  // the value in its type's range
    bool operator==(const Typed&) const = default;
};
// clang-format on

constexpr unsigned ByteSize(uint16_t type) { return type <= SByte ? 1 : type <= SWord ? 2 : 4; }
constexpr bool IsSigned(uint16_t type) { return type == SByte || type == SWord || type == SDWord; }
constexpr unsigned BitWidth(uint16_t type) { return 8 * ByteSize(type); }

// The value brought into the type: its low bits kept, read signed or unsigned by the type.
constexpr int64_t Wrap(uint16_t type, int64_t value) {
    const unsigned bits = BitWidth(type);
    const uint64_t mask = (uint64_t{1} << bits) - 1;
    const uint64_t pattern = static_cast<uint64_t>(value) & mask;
    if (IsSigned(type) && (pattern >> (bits - 1)) != 0)
        return static_cast<int64_t>(pattern) - static_cast<int64_t>(uint64_t{1} << bits);
    return static_cast<int64_t>(pattern);
}

// True when the value is one of the type's values.
constexpr bool Fits(uint16_t type, int64_t value) { return Wrap(type, value) == value; }

constexpr uint16_t OperationType(uint16_t a, uint16_t b) {
    const unsigned size = ByteSize(a) > ByteSize(b) ? ByteSize(a) : ByteSize(b);
    const bool isSigned = IsSigned(a) || IsSigned(b);
    const uint16_t unsignedType = size == 1 ? Byte : size == 2 ? Word : DWord;
    return isSigned ? static_cast<uint16_t>(unsignedType + 1) : unsignedType;
}

constexpr bool IsCompare(Op op) { return op >= Op::Less; }

inline std::optional<Typed> Evaluate(Op op, Typed a, Typed b) {
    const uint16_t type = OperationType(a.type, b.type);
    const int64_t x = Wrap(type, a.value);
    const int64_t y = Wrap(type, b.value);
    const unsigned bits = BitWidth(type);
    const uint64_t mask = (uint64_t{1} << bits) - 1;
    auto typed = [&](int64_t v) { return Typed{type, Wrap(type, v)}; };
    auto truth = [&](bool holds) { return Typed{type, holds ? 1 : 0}; };
    const int64_t u = Wrap(a.type, a.value);  // the compared values, each in its own type
    const int64_t v = Wrap(b.type, b.value);
    switch (op) {
    case Op::Add:
        return typed(x + y);
    case Op::Sub:
        return typed(x - y);
    case Op::Mul:
        return typed(static_cast<int64_t>(static_cast<uint64_t>(x) * static_cast<uint64_t>(y)));
    case Op::Div:
        if (y == 0) return std::nullopt;
        return typed(x / y);
    case Op::Mod:
        if (y == 0) return std::nullopt;
        return typed(x % y);
    case Op::ShiftLeft:
        return typed(static_cast<uint64_t>(y) >= bits ? 0 : static_cast<int64_t>(static_cast<uint64_t>(x) << y));
    case Op::ShiftRight:
        return typed(static_cast<uint64_t>(y) >= bits ? 0
                                                      : static_cast<int64_t>((static_cast<uint64_t>(x) & mask) >> y));
    case Op::And:
        return typed(x & y);
    case Op::Or:
        return typed(x | y);
    case Op::Xor:
        return typed(x ^ y);
    case Op::Less:
        return truth(u < v);
    case Op::LessEqual:
        return truth(u <= v);
    case Op::Greater:
        return truth(u > v);
    case Op::GreaterEqual:
        return truth(u >= v);
    case Op::Equal:
        return truth(u == v);
    case Op::NotEqual:
        return truth(u != v);
    }
    return std::nullopt;
}

}  // namespace zul::dialect
