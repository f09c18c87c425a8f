// Constant folding: binary, unary, cast and logical folds, and the simplifications with one constant.
#include "ConstantFolding.h"

#include "Diagnostics.h"
#include "ErrorTable.h"
#include "OperandForms.h"
#include "HexDigits.h"
#include "PicFloat.h"
#include "SelectedPart.h"
#include "Token.h"
#include "Types.h"

#include <algorithm>
#include <cmath>

namespace zul::compiler {

namespace ok = operand_kind;
using namespace type_code;

namespace {

constexpr int64_t kLowWord = 0xFFFF;
constexpr int64_t kLowByte = 0xFF;

int64_t lowBits(int64_t value, unsigned bytes) {
    return bytes >= 8 ? value : static_cast<int64_t>(static_cast<uint64_t>(value) & ((uint64_t{1} << (8 * bytes)) - 1));
}

// The type of a folded integer: by its magnitude, or the wider operand's type when that is at
// least as large; one- and two-byte results are signed exactly when they are negative, and so is a
// four-byte result that no operand type asked for.
uint16_t foldedType(const Types& types, int64_t r, uint16_t candidate) {
    // A negative value needs the signed range of its size: -200 two bytes, -63478 four.
    const uint64_t magnitude = static_cast<uint64_t>(r);
    uint16_t type = r < 0                  ? (r >= -128     ? Byte
                                              : r >= -32768 ? Word
                                                            : DWord)
                    : magnitude > kLowWord ? DWord
                    : magnitude > kLowByte ? Word
                                           : Byte;
    if (types.TypeByteSize(candidate) >= types.TypeByteSize(type))
        type = candidate;
    else if (type == DWord && r < 0)
        return SDWord;
    switch (types.TypeByteSize(type)) {
    case 1:
        return r < 0 ? SByte : Byte;
    case 2:
        return r < 0 ? SWord : Word;
    default:
        return type;
    }
}

double floatValue(const OPERAND_RECORD& constant) {
    if (constant.type == Float) return PicFloatToFloat(static_cast<uint32_t>(constant.value));
    return static_cast<double>(ConstantValueInItsType(constant));
}

bool isMirrorable(uint8_t kind) {
    return kind == pr_kind::Less || kind == pr_kind::Greater || kind == pr_kind::LessEqual ||
           kind == pr_kind::GreaterEqual;
}

uint8_t mirrored(uint8_t kind) {
    switch (kind) {
    case pr_kind::Less:
        return pr_kind::Greater;
    case pr_kind::Greater:
        return pr_kind::Less;
    case pr_kind::LessEqual:
        return pr_kind::GreaterEqual;
    default:
        return pr_kind::LessEqual;
    }
}

bool isCompareKind(uint8_t kind) { return isMirrorable(kind) || kind == pr_kind::Equal || kind == pr_kind::NotEqual; }

// The type an operation on integers of these types has in the code: the wider size, signed when
// either operand is (a narrower signed operand is sign-extended to it), a bit field counting as an
// unsigned byte; 0 where either is no plain integer (a pointer, a float).
uint16_t integerOperationType(uint16_t left, uint16_t right) {
    auto plain = [](uint16_t t) -> uint16_t { return t >= Bit && t < Byte ? Byte : t; };
    const uint16_t l = plain(left);
    const uint16_t r = plain(right);
    if (l < Byte || l > SDWord || r < Byte || r > SDWord) return 0;
    const uint16_t unsignedOfWider = static_cast<uint16_t>(std::max(l, r) & ~uint16_t{1});
    return static_cast<uint16_t>(unsignedOfWider | ((l | r) & 1));
}

// A value read in an integer type: its low bytes, sign-extended for a signed type.
int64_t fitted(int64_t value, uint16_t type) {
    switch (type) {
    case Byte:
        return static_cast<uint8_t>(value);
    case SByte:
        return static_cast<int8_t>(value);
    case Word:
        return static_cast<uint16_t>(value);
    case SWord:
        return static_cast<int16_t>(value);
    case DWord:
        return static_cast<uint32_t>(value);
    default:
        return static_cast<int32_t>(value);
    }
}

// A compare against a constant k at or beyond an end of the other operand's range, in the order the
// rules are tried: it becomes an equality test against that end, or it is decided.
enum class Test { Equal, Below, AtMost, Above, AtLeast };
enum class Bound { Min, Max };
enum class Action { EqualBound, NotEqualBound, Zero, One };

struct CompareRule {
    uint8_t kind;
    Test test;  // k against the bound
    Bound bound;
    Action action;
};

constexpr CompareRule kCompareRules[] = {
    {pr_kind::Less, Test::Equal, Bound::Max, Action::NotEqualBound},
    {pr_kind::Greater, Test::Equal, Bound::Min, Action::NotEqualBound},
    {pr_kind::LessEqual, Test::Equal, Bound::Min, Action::EqualBound},
    {pr_kind::GreaterEqual, Test::Equal, Bound::Max, Action::EqualBound},
    {pr_kind::Less, Test::AtMost, Bound::Min, Action::Zero},
    {pr_kind::LessEqual, Test::Below, Bound::Min, Action::Zero},
    {pr_kind::GreaterEqual, Test::AtMost, Bound::Min, Action::One},
    {pr_kind::LessEqual, Test::AtLeast, Bound::Max, Action::One},
    {pr_kind::Greater, Test::Below, Bound::Min, Action::One},
    {pr_kind::Less, Test::Above, Bound::Max, Action::One},
    {pr_kind::Greater, Test::AtLeast, Bound::Max, Action::Zero},
    {pr_kind::GreaterEqual, Test::Above, Bound::Max, Action::Zero},
};

bool holds(Test test, int64_t k, int64_t bound) {
    switch (test) {
    case Test::Equal:
        return k == bound;
    case Test::Below:
        return k < bound;
    case Test::AtMost:
        return k <= bound;
    case Test::Above:
        return k > bound;
    case Test::AtLeast:
        return k >= bound;
    }
    return false;
}

}  // namespace

ConstantFolding::ConstantFolding(const OperandTables& tables) : tables_(tables) {}

// clang-format off
void ConstantFolding::FoldIntegerBinary(EXPR_RECORD& record, const EXPR_RESULT& left, uint8_t kind, uint8_t& status)
{
    const Types& types = tables_.types;
    OPERAND_RECORD& right = record.topItem().a;
    if (left.operand.type == Float || right.type == Float) {
        // Only * + / - and the compares take floats, as in code made for variables.
        status = code::FloatNotSupported;
        return;
    }
    int64_t a = ConstantValueInItsType(left.operand);
    int64_t b = ConstantValueInItsType(right);
    const uint8_t leftSize = types.TypeByteSize(left.operand.type);
    const uint8_t rightSize = types.TypeByteSize(right.type);
    const uint16_t candidate = leftSize > rightSize ? left.operand.type : right.type;
    // Between typed constants (a shift: of a typed constant), the operation is the one the code
    // does on variables of these types: both operands read in the operation's type, the result in
    // that type. A plain number keeps its whole value, as in C, and so does an operation on it.
    const bool typedLeft = left.operand.typed || left.operand.foldedFromVariable;
    const bool typedRight = right.typed || right.foldedFromVariable;
    const bool shift = kind == pr_kind::ShiftLeft || kind == pr_kind::ShiftRight;
    const uint16_t operationType = integerOperationType(left.operand.type, right.type);
    const bool inOperationType =
        operationType != 0 && !isCompareKind(kind) && typedLeft && (shift || typedRight);
    if (inOperationType) {
        a = fitted(a, operationType);
        if (!shift) b = fitted(b, operationType);
    }
    const auto ua = static_cast<uint64_t>(a);
    const auto ub = static_cast<uint64_t>(b);
    // A count is the whole value, as a constant count of a compiled shift is.
    const uint64_t count = b < 0 ? ~uint64_t{0} : static_cast<uint64_t>(b);
    int64_t r = 0;
    switch (kind) {
    case pr_kind::Mul: r = static_cast<int64_t>(ua * ub); break;
    case pr_kind::Add: r = static_cast<int64_t>(ua + ub); break;
    case pr_kind::Sub: r = static_cast<int64_t>(ua - ub); break;
    case pr_kind::Div:
    case pr_kind::Mod:
        if (b == 0) {
            status = code::DivideByZero;
            return;
        }
        r = kind == pr_kind::Div ? a / b : a % b;
        break;
    case pr_kind::ShiftRight: {
        // Logical within the width of the operation, as the code shifts a variable.
        const unsigned width = 8u * std::max(leftSize, rightSize);
        r = count >= width ? 0 : static_cast<int64_t>(static_cast<uint64_t>(lowBits(a, width / 8)) >> count);
        break;
    }
    case pr_kind::ShiftLeft: r = count >= 64 ? 0 : static_cast<int64_t>(ua << count); break;
    case pr_kind::Less: r = a < b; break;
    case pr_kind::Greater: r = a > b; break;
    case pr_kind::LessEqual: r = a <= b; break;
    case pr_kind::GreaterEqual: r = a >= b; break;
    case pr_kind::Equal: r = a == b; break;
    case pr_kind::NotEqual: r = a != b; break;
    case pr_kind::BitAnd: r = a & b; break;
    case pr_kind::Xor: r = a ^ b; break;
    case pr_kind::BitOr: r = a | b; break;
    default:
        tables_.diagnostics.SetErrorContext("BOP");
        status = code::InternalError;
        return;
    }
    right.value = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(r)));
    // An operation on a typed constant converts to a narrower type as its type says, as the code
    // for variables does: only a number written whole must fit where it goes.
    right.foldedFromVariable = typedLeft || typedRight;
    right.typed = typedLeft || typedRight;
    if (inOperationType) {
        right.type = operationType;
        right.value = static_cast<int32_t>(fitted(r, operationType));
        return;
    }
    // A constant pointer plus or minus a number is still that pointer: *((int16*)0x300 + 1) names
    // the two bytes at 0x302.
    const bool leftPointer = IsPointerType(left.operand.type);
    if ((kind == pr_kind::Add || kind == pr_kind::Sub) && leftPointer != IsPointerType(right.type)) {
        if (leftPointer)
            right.type = left.operand.type;
        return;
    }
    right.type = foldedType(types, r, candidate);
}
// clang-format on

// clang-format off
void ConstantFolding::FoldFloatBinary(EXPR_RECORD& record, const EXPR_RESULT& left, uint8_t kind, uint8_t& status)
{
    OPERAND_RECORD& right = record.topItem().a;
    const long double a = floatValue(left.operand);
    const long double b = floatValue(right);
    long double r = 0;
    bool truth = false;
    bool compare = true;
    switch (kind) {
    case pr_kind::Mul: r = a * b; compare = false; break;
    case pr_kind::Add: r = a + b; compare = false; break;
    case pr_kind::Sub: r = a - b; compare = false; break;
    case pr_kind::Div:
        if (b == 0) {
            status = code::DivideByZero;
            return;
        }
        r = a / b;
        compare = false;
        break;
    case pr_kind::Less: truth = a < b; break;
    case pr_kind::Greater: truth = a > b; break;
    case pr_kind::LessEqual: truth = a <= b; break;
    case pr_kind::GreaterEqual: truth = a >= b; break;
    case pr_kind::Equal: truth = a == b; break;
    case pr_kind::NotEqual: truth = a != b; break;
    default:
        tables_.diagnostics.SetErrorContext("BOP");
        status = code::InternalError;
        return;
    }
    const bool folded = right.foldedFromVariable || left.operand.foldedFromVariable;
    if (compare)
        right = NewConstOperandTyped(truth ? 1 : 0, Byte);
    else
        right = NewConstOperandTyped(static_cast<int32_t>(FloatToPicFloat(static_cast<double>(r))), Float);
    right.foldedFromVariable = folded;
}
// clang-format on

void ConstantFolding::FoldAddressOffset(EXPR_RECORD& record, const EXPR_RESULT& left, uint8_t kind) {
    const uint16_t constant = static_cast<uint16_t>(record.topItem().a.value);
    OPERAND_RECORD address = left.operand;
    const uint16_t step = kind == pr_kind::Add ? constant : static_cast<uint16_t>(0x10000 - constant);
    address.offset = static_cast<int16_t>(static_cast<uint16_t>(address.offset + step));
    record.topItem().a = address;
}

void ConstantFolding::SimplifyConstantCompare(EXPR_RECORD& record, uint8_t& status) {
    const Types& types = tables_.types;
    PR_ITEM& item = record.topItem();
    enum class Side { None, Left, Right } side;
    int64_t k = 0;
    uint16_t type = 0;
    int64_t max = 0, min = 0;
    if (item.b.kind == ok::Const) {
        k = ConstantValueInItsType(item.b);
        type = item.c.type;
        side = GetTypeRange(types, type, max, min) ? Side::Left : Side::None;
        if (isMirrorable(item.kind)) {
            std::swap(item.b, item.c);
            item.kind = mirrored(item.kind);
        }
    } else if (item.c.kind == ok::Const) {
        k = ConstantValueInItsType(item.c);
        type = item.b.type;
        side = GetTypeRange(types, type, max, min) ? Side::Right : Side::None;
    } else {
        return;
    }
    // The constant counts with its own value, as folded compares and the compare code take it: an
    // unsigned 200 against a signed 8-bit value stays 200, above every value of that type.
    if (side == Side::None) return;

    const bool right = side == Side::Right;
    const uint8_t kindBefore = item.kind;
    OPERAND_RECORD& constant = right ? item.c : item.b;
    OPERAND_RECORD& other = right ? item.b : item.c;
    enum class Outcome { Item, Zero, One, Other } outcome = Outcome::Item;
    switch (item.kind) {
    case pr_kind::Add:
        if (k == 0) outcome = Outcome::Other;
        break;
    case pr_kind::Sub:
        if (k == 0 && right) outcome = Outcome::Other;
        break;
    case pr_kind::Mul:
        if (k == 0) {
            outcome = Outcome::Zero;
        } else if (k == 1) {
            outcome = Outcome::Other;
        } else if (min >= 0 && IsPowerOfTwo(k) && (types.TypeByteSize(type) >= 2 || k == 2)) {
            item.kind = pr_kind::ShiftLeft;
            if (!right) item.b = item.c;
            uint16_t countType = TypeForConstant(k);
            if (types.TypeByteSize(countType) == 1 && types.TypeByteSize(item.a.type) == 2) countType = item.a.type;
            item.c = NewConstOperandTyped(Log2Floor(k), countType);
        }
        break;
    case pr_kind::Div:
    case pr_kind::Mod:
        if (k == 0) {
            if (right) {
                status = code::DivideByZero;
                return;
            }
            outcome = Outcome::Zero;
        } else if (item.kind == pr_kind::Div && k == 1 && right) {
            outcome = Outcome::Other;
        } else if (right && min >= 0 && IsPowerOfTwo(k)) {
            if (item.kind == pr_kind::Div && !IsSignedType(item.b.type)) {
                item.kind = pr_kind::ShiftRight;
                item.c = NewConstOperandTyped(Log2Floor(k), TypeForConstant(k));
            } else if (item.kind == pr_kind::Mod) {
                item.kind = pr_kind::BitAnd;
                item.c = NewConstOperandTyped(static_cast<int32_t>(k - 1), TypeForConstant(k - 1));
            }
        }
        break;
    case pr_kind::Equal:
    case pr_kind::NotEqual:
        // A constant outside the other operand's range equals none of its values.
        if (k < min || k > max) outcome = item.kind == pr_kind::Equal ? Outcome::Zero : Outcome::One;
        break;
    default:
        if (!right || !isMirrorable(item.kind)) break;
        if (item.kind == pr_kind::Less && k == 1 && min == 0) {
            item.kind = pr_kind::Equal;
            item.c = NewConstOperand(0);
            break;
        }
        for (const CompareRule& rule : kCompareRules) {
            const int64_t bound = rule.bound == Bound::Min ? min : max;
            if (rule.kind != item.kind || !holds(rule.test, k, bound)) continue;
            if (rule.action == Action::Zero || rule.action == Action::One) {
                outcome = rule.action == Action::One ? Outcome::One : Outcome::Zero;
            } else {
                item.kind = rule.action == Action::EqualBound ? pr_kind::Equal : pr_kind::NotEqual;
                item.c = NewConstOperandTyped(static_cast<int32_t>(bound), type);
            }
            break;
        }
        break;
    }

    if (right && isCompareKind(kindBefore)) {
        const bool neverLess = kindBefore == pr_kind::Less && k <= min;
        const bool neverGreater =
            (kindBefore == pr_kind::Greater && k >= max) || (kindBefore == pr_kind::GreaterEqual && k > max);
        Diagnostics& diagnostics = tables_.diagnostics;
        if (neverLess) diagnostics.ReportError(code::NeverLessThanZero, report::AtErrorLine);
        if (neverGreater) diagnostics.ReportError(code::NeverGreaterThanConstant, report::AtErrorLine);
    }
    // x + 0, x * 1 and the like are x only where x is as wide as the operation: a wider constant
    // widens x (a byte + (unsigned int16)0 is a 16-bit value).
    if (outcome == Outcome::Other && types.TypeByteSize(other.type) < types.TypeByteSize(item.a.type))
        outcome = Outcome::Item;
    if (outcome == Outcome::Item) {
        // The constant takes the other operand's type only where that keeps its value.
        if (isCompareKind(item.kind) && (right || !isMirrorable(kindBefore)) && k >= min && k <= max)
            constant.type = type;
        return;
    }
    const OPERAND_RECORD kept = other;
    // A product or quotient that is 0 keeps the operation's width (~(x * 0) is all ones in x's
    // width); a decided compare is a byte.
    const bool arithmetic = IsAnyOf(kindBefore, {pr_kind::Mul, pr_kind::Div, pr_kind::Mod});
    const uint16_t zeroType = types.TypeByteSize(item.a.type) >= types.TypeByteSize(type) ? item.a.type : type;
    item.kind = pr_kind::Nop;
    item.a = outcome == Outcome::Other ? kept
             : arithmetic              ? NewConstOperandTyped(0, zeroType)
                                       : NewConstOperand(outcome == Outcome::One ? 1 : 0);
    if (outcome != Outcome::Other) item.a.foldedFromVariable = true;
    item.b = NewNoneOperand();
    item.c = NewNoneOperand();
}

void ConstantFolding::FoldUnary(EXPR_RECORD& record, uint8_t operatorToken, uint8_t& status) {
    const Types& types = tables_.types;
    OPERAND_RECORD& a = record.topItem().a;
    const uint8_t size = types.TypeByteSize(a.type);
    switch (operatorToken) {
    case token::Plus:
        return;
    case token::Star: {
        const uint16_t type = IsPointerType(a.type) ? PointedType(a.type) : Byte;
        a = NewRegOperandTyped(static_cast<uint16_t>(a.value), type);
        return;
    }
    case token::Ampersand:
        status = code::ExpectingIdentifier;
        return;
    case token::Minus:
        if (a.type == Float) {
            a.value = static_cast<int32_t>(FloatToPicFloat(-PicFloatToFloat(static_cast<uint32_t>(a.value))));
            return;
        }
        a.value = static_cast<int32_t>(static_cast<uint32_t>(0 - static_cast<uint64_t>(ConstantValueInItsType(a))));
        a.type = size == 1 ? SByte : size == 2 ? SWord : SDWord;
        return;
    case token::Not:
        if (a.type == Float) {
            status = code::FloatNotSupported;
            return;
        }
        a.value = a.value == 0 ? 1 : 0;
        return;
    case token::Complement: {
        if (a.type == Float) {
            status = code::FloatNotSupported;
            return;
        }
        const unsigned bits = size == 1 ? 8 : size == 2 ? 16 : 32;
        int64_t inverted = lowBits(~ConstantValueInItsType(a), bits / 8);
        // A signed constant keeps its sign-extended form, as the complement of a variable reads.
        if (IsSignedType(a.type) && bits < 32 && (inverted >> (bits - 1)) != 0) inverted -= int64_t{1} << bits;
        a.value = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(inverted)));
        return;
    }
    default:
        return;
    }
}

bool ConstantFolding::AddressFitsBytePointer(uint32_t address, uint8_t& status) {
    if (!tables_.part.BeyondBytePointerReach(address)) return true;
    tables_.diagnostics.SetErrorContext(ToHex3(address) + " is out of the RAM range of 8-bit pointers");
    status = code::ConstantOutOfRange;
    return false;
}

bool ConstantFolding::ConstantPointerFits(const OPERAND_RECORD& operand, uint8_t& status) {
    if (operand.kind != operand_kind::Const || !IsPointerType(operand.type) || operand.value < 0) return true;
    return AddressFitsBytePointer(static_cast<uint32_t>(operand.value), status);
}

void ConstantFolding::FoldCast(EXPR_RECORD& record, uint16_t type, uint16_t resolved, uint8_t& status) {
    const Types& types = tables_.types;
    OPERAND_RECORD& a = record.topItem().a;
    // Where a one-byte pointer reaches the first 256 data addresses only (the 14-bit core), a constant
    // address above them cast to a pointer stays whole: dereferenced, it names the byte at that
    // address (through its bank bits), not the one at the address mod 256.
    if (IsPointerType(resolved) && a.value >= 0 &&
        tables_.part.BeyondBytePointerReach(static_cast<uint32_t>(a.value))) {
        a.type = resolved;
        return;
    }
    const uint8_t ownSize = types.TypeByteSize(a.type);
    const bool toSigned = IsSignedType(resolved);
    // A signed constant keeps its sign into a wider type, as a signed variable does.
    if (!toSigned && resolved != Float && !IsSignedType(a.type)) {
        if (ownSize == 1 || ownSize == 2) a.value = static_cast<int32_t>(lowBits(a.value, ownSize));
    } else if (toSigned && ownSize > types.TypeByteSize(resolved) && a.value < 0) {
        const unsigned bits = 8u * types.TypeByteSize(resolved);
        const uint32_t above = ~((uint32_t{1} << bits) - 1);
        if ((static_cast<uint32_t>(a.value) & above) != above && (ownSize == 1 || ownSize == 2))
            a.value = static_cast<int32_t>(lowBits(a.value, ownSize));
    }
    OperandForms(tables_).ConvertToType(record, resolved, type, status);
    record.topItem().a.typed = resolved != Float;
    if (status != code::ConstantOutOfRange) return;
    status = code::NoErrors;
    tables_.diagnostics.SetErrorContext("");
    // Constants are read in their own type: (signed int8)-200 is 56, as at run time.
    OperandForms(tables_).FitConstantToType(record.topItem().a, resolved);
}

void ConstantFolding::FoldLogical(EXPR_RECORD& record, const EXPR_RESULT& left, uint8_t kind, uint8_t& status) {
    OPERAND_RECORD& right = record.topItem().a;
    const bool a = left.operand.value != 0;
    const bool b = right.value != 0;
    right.foldedFromVariable = right.foldedFromVariable || left.operand.foldedFromVariable;
    if (kind == pr_kind::LogOr) {
        right.value = a || b ? 1 : 0;
    } else if (kind == pr_kind::LogAnd) {
        right.value = a && b ? 1 : 0;
    } else {
        tables_.diagnostics.SetErrorContext("BINREL");
        status = code::InternalError;
    }
}

}  // namespace zul::compiler
