// Relational compares.
//
// In: a relational item (<, <=, < signed, <= signed, ==, <>) and the BIT TEST or NOT BIT TST after
// it with the two labels, or a ==0 item with its own labels. Out: a compare-and-branch; no truth
// value is made. One-byte compares subtract and branch on STATUS.C or STATUS.Z; signed ones flip or
// test the sign bits first; wider values are compared byte by byte from the top (== and <> from the
// bottom), each byte going on to the next only while the bytes so far are equal.
#include "Translator.h"

#include "CodeLabels.h"
#include "OperandForms.h"
#include "SelectedPart.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace zul::compiler {

using isa::Dest;
using isa::Op;
namespace ok = operand_kind;
namespace pk = pr_kind;

namespace {

constexpr uint8_t kLess = pk::Less;
constexpr uint8_t kLessEqual = pk::LessEqual;
constexpr uint8_t kEqual = pk::Equal;
constexpr uint8_t kNotEqual = pk::NotEqual;

// Byte i of a constant's value (negative values carry their sign into every byte).
ByteRef constantByte(const OPERAND_RECORD& constant, unsigned i) {
    return ByteRef::Constant(i >= 4 ? (constant.value < 0 ? 0xFF : 0)
                                    : (static_cast<uint32_t>(constant.value) >> (8 * i)) & 0xFF);
}

struct Range {
    int64_t min;
    int64_t max;
};

Range rangeOf(uint16_t type, unsigned size) {
    const unsigned bits = 8 * std::max(size, 1u);
    if (IsSignedType(type)) return {-(int64_t{1} << (bits - 1)), (int64_t{1} << (bits - 1)) - 1};
    return {0, (int64_t{1} << bits) - 1};
}

}  // namespace

void Translator::MakeRel(uint8_t relation, ByteRef x, ByteRef y, const CompareLabels& labels,
                         const ThreeWay* threeWay) {
    if (relation == kEqual || relation == kNotEqual)
        GenEqualityCompare(relation == kEqual, x, y, labels);
    else if (x.isConst() || y.isConst())
        GenCompareWithConstant(relation == kLessEqual, x, y, labels, threeWay);
    else
        GenCompareVariables(relation == kLessEqual, x, y, labels, threeWay);
}

void Translator::GenEqualityCompare(bool equal, ByteRef x, ByteRef y, const CompareLabels& labels) {
    if (x.isConst()) std::swap(x, y);
    if (x.isConst()) {
        GenJumpUnlessNext((x.value == y.value) == equal ? labels.trueLabel : labels.falseLabel, labels.next);
        return;
    }
    if (y.isConst() && y.value == 0) {
        if (x.isFile()) {
            EmitOnByte(Op::MovF, Dest::F, x);
        } else if (!ZeroFlagOfW()) {
            sink_.Emit(Op::XorLW, 0);
        }
    } else if (y.isConst() && (y.value == 1 || y.value == 255) && x.isFile()) {
        uint16_t whenTrue = labels.trueLabel;
        uint16_t whenFalse = labels.falseLabel;
        if (!equal) std::swap(whenTrue, whenFalse);
        EmitOnByte(y.value == 1 ? Op::DecFSZ : Op::IncFSZ, Dest::W, x);
        EmitExitJump(whenFalse);
        if (!IsFallThroughLabel(labels.here, labels.next, whenTrue)) EmitExitJump(whenTrue);
        return;
    } else if (y.isConst()) {
        LoadToW(x);
        CompareWithLiteral(y.value & 0xFF);
    } else {
        if (x.isW()) std::swap(x, y);
        LoadToW(y);
        EmitOnByte(Op::SubWF, Dest::W, x);
    }
    GenBitBranch(regs_.statusZeroBit, labels.trueLabel, labels.falseLabel, !equal, labels.here, labels.next);
}

bool Translator::ZeroFlagOfW() const {
    const InsnList& list = sink_.list();
    return list.count() > 0 && list.PeekInsnOpcode(0) == sink_.CodeOf(Op::MovF, Dest::W) &&
           !list.HasLabelAt(list.count() + 1);
}

void Translator::GenCompareVariables(bool lessEqual, ByteRef x, ByteRef y, const CompareLabels& labels,
                                     const ThreeWay* threeWay) {
    if (!lessEqual && threeWay == nullptr && SkipsOnCompare() &&
        IsFallThroughLabel(labels.here, labels.next, labels.trueLabel)) {
        // X < Y falling through when true: one compare that skips the jump to the false label
        // (CPFSLT X with Y in W, CPFSGT Y with X in W), no test of the carry and zero bits.
        if (x.isFile() && y.isFile()) {
            LoadToW(y);
            y = ByteRef::InW();
        }
        EmitOnByte(y.isW() ? Op::CpFSLt : Op::CpFSGt, Dest::W, y.isW() ? x : y);
        EmitExitJump(labels.falseLabel);
        return;
    }
    if (x.isFile() && y.isFile()) {
        if (lessEqual) {
            LoadToW(x);
            x = ByteRef::InW();
        } else {
            LoadToW(y);
            y = ByteRef::InW();
        }
    }
    EmitOnByte(Op::SubWF, Dest::W, x.isFile() ? x : y);
    // With W = Y the carry means X >= Y, with W = X it means Y >= X.
    const bool otherWay = lessEqual ? y.isW() : x.isW();
    const bool sense = x.isFile();
    if (threeWay == nullptr) {
        if (otherWay) {
            EmitBitAddress(Op::BTFSC, regs_.statusZeroBit);
            EmitExitJump(lessEqual ? labels.trueLabel : labels.falseLabel);
        }
        GenBitBranch(regs_.statusCarryBit, labels.trueLabel, labels.falseLabel, sense, labels.here, labels.next);
        return;
    }
    if (otherWay) {
        // The carry also holds on equality: equality first.
        EmitBitAddress(Op::BTFSC, regs_.statusZeroBit);
        EmitExitJump(threeWay->equal);
        EmitBitAddress(Op::BTFSC, regs_.statusCarryBit);
        EmitExitJump(threeWay->carry);
        EmitExitJump(threeWay->notEqual);
        return;
    }
    EmitBitAddress(sense ? Op::BTFSC : Op::BTFSS, regs_.statusCarryBit);
    EmitExitJump(threeWay->carry);
    EmitBitAddress(Op::BTFSS, regs_.statusZeroBit);
    EmitExitJump(threeWay->notEqual);
    if (!IsFallThroughLabel(labels.here, labels.next, threeWay->equal)) EmitExitJump(threeWay->equal);
}

void Translator::GenCompareWithConstant(bool lessEqual, ByteRef x, ByteRef y, const CompareLabels& labels,
                                        const ThreeWay* threeWay) {
    auto decide = [&](uint16_t label) { GenJumpUnlessNext(label, labels.next); };
    if (x.isConst() && y.isConst()) {
        const bool holds = lessEqual ? x.value <= y.value : x.value < y.value;
        if (threeWay == nullptr)
            decide(holds ? labels.trueLabel : labels.falseLabel);
        else
            decide(x.value > y.value ? threeWay->carry : x.value < y.value ? threeWay->notEqual : threeWay->equal);
        return;
    }
    const bool constantFirst = x.isConst();
    const ByteRef value = constantFirst ? y : x;
    int k = constantFirst ? x.value : y.value;
    bool decremented = false;

    // X < k is X <= k - 1; k <= Y is k - 1 < Y.
    if (!lessEqual && !constantFirst) {
        if (k == 0) {  // never below 0
            decide(labels.falseLabel);
            return;
        }
        --k;
        lessEqual = true;
        decremented = true;
    } else if (lessEqual && constantFirst) {
        if (k == 0) {  // 0 <= Y always; in a wider compare Y = 0 goes on with the next byte
            if (threeWay == nullptr) {
                decide(labels.trueLabel);
                return;
            }
            if (value.isW())
                sink_.Emit(Op::XorLW, 0);
            else
                EmitOnByte(Op::MovF, Dest::F, value);
            GenBitBranch(regs_.statusZeroBit, threeWay->notEqual, threeWay->equal, true, labels.here, labels.next);
            return;
        }
        --k;
        lessEqual = false;
        decremented = true;
    }
    if (!constantFirst && k >= 256) {  // X <= 256 and more: always, and never equal
        decide(threeWay ? threeWay->notEqual : labels.trueLabel);
        return;
    }
    if (constantFirst && k >= 255) {  // 255 < Y: never
        decide(threeWay ? threeWay->carry : labels.falseLabel);
        return;
    }
    if (threeWay == nullptr && value.isFile() && k < 255 && ComparesFileMinusLiteral()) {
        // X <= k and k < X both ask whether X >= k + 1: X - (k + 1) sets the carry exactly then.
        sink_.Emit(Op::MovLW, static_cast<uint16_t>(k + 1));
        EmitOnByte(Op::SubWF, Dest::W, value);
        GenBitBranch(regs_.statusCarryBit, labels.trueLabel, labels.falseLabel, !constantFirst, labels.here,
                     labels.next);
        return;
    }
    LoadToW(value);
    SubtractFromLiteral(static_cast<uint16_t>(k & 0xFF));
    if (threeWay == nullptr) {
        GenBitBranch(regs_.statusCarryBit, labels.trueLabel, labels.falseLabel, constantFirst, labels.here,
                     labels.next);
        return;
    }
    EmitBitAddress(constantFirst ? Op::BTFSC : Op::BTFSS, regs_.statusCarryBit);
    EmitExitJump(threeWay->carry);
    if (decremented) sink_.Emit(Op::XorLW, 0xFF);
    EmitBitAddress(Op::BTFSS, regs_.statusZeroBit);
    EmitExitJump(threeWay->notEqual);
    if (!IsFallThroughLabel(labels.here, labels.next, threeWay->equal)) EmitExitJump(threeWay->equal);
}

bool Translator::ForwardElementIntoCompare(const ResolvedItem& item, uint32_t index) {
    if (!ComparesElementInPlace() || sink_.settings().optimization < 7 || index + 2 > last_) return false;
    const PR_ITEM& move = items_->at(index);
    if (move.kind != pk::Move || move.a.kind != ok::Dyn || move.a.type != type_code::Word || move.a.bit != 0 ||
        item.a.kind != ok::Addr || !IsIndirect(item.b) || item.b.type != type_code::Word)
        return false;
    const PR_ITEM& compare = items_->at(index + 1);
    if (compare.label != 0 || (compare.kind != pk::Less && compare.kind != pk::LessEqual) || compare.a.kind != ok::W ||
        !pr_kind::IsConditionTest(items_->at(index + 2).kind))
        return false;
    // The element on one side, an unsigned variable of two bytes on the other.
    const bool elementFirst = compare.b == move.a;
    if (elementFirst == (compare.c == move.a)) return false;
    const OPERAND_RECORD& other = elementFirst ? compare.c : compare.b;
    if (other.kind != ok::Var || other.type != type_code::Word || other.bit != 0) return false;

    // Every other item that reads the temporary's bytes reads them right after a move that wrote the
    // whole temporary, with no label between: the value left out is read nowhere else.
    const auto& slots = procedures_.procedure(procedure_).scratchSlots;
    auto addressOf = [&](const OPERAND_RECORD& o) -> int {
        if (o.value < 1 || o.value > 32) return -1;
        return slots[static_cast<size_t>(o.value)] + o.offset;
    };
    const int low = addressOf(move.a);
    if (low < 0 || low != item.a.value) return false;
    auto overlaps = [&](const OPERAND_RECORD& o) {
        if (o.kind != ok::Dyn) return false;
        const int at = addressOf(o);
        const int size = std::max<int>(static_cast<int>(SizeOf(o)), 1);
        return at < 0 || (at < low + 2 && at + size > low);
    };
    // A move writes the bytes of operand `to`, from `from` on, wholly when they cover them.
    auto covers = [&](const OPERAND_RECORD& to, const OPERAND_RECORD& from) {
        if (to.kind != ok::Dyn || to.bit != 0 || from.kind != ok::Dyn) return false;
        const int at = addressOf(to), read = addressOf(from);
        return at >= 0 && read >= 0 && at <= read &&
               read + std::max<int>(static_cast<int>(SizeOf(from)), 1) <= at + static_cast<int>(SizeOf(to));
    };
    auto readsSlot = [&](const PR_ITEM& user, const OPERAND_RECORD*& read) {
        read = overlaps(user.b) ? &user.b : overlaps(user.c) ? &user.c : nullptr;
        const bool write = user.kind == pk::Move && user.a.kind == ok::Dyn && user.a.bit == 0;
        if (read == nullptr && !write && overlaps(user.a)) read = &user.a;
        return read != nullptr;
    };
    for (uint32_t k = first_; k <= last_; ++k) {
        if (k == index || k == index + 1) continue;
        const PR_ITEM& user = items_->at(k);
        const OPERAND_RECORD* read = nullptr;
        if (!readsSlot(user, read)) continue;
        // Both operands read: each must lie in what the move before wrote.
        const OPERAND_RECORD* second = overlaps(user.c) ? &user.c : read;
        if (k == first_ || user.label != 0) return false;
        const PR_ITEM& before = items_->at(k - 1);
        if (before.kind != pk::Move || overlaps(before.b) || overlaps(before.c) || !covers(before.a, *read) ||
            !covers(before.a, *second))
            return false;
    }
    elementInPlace_ = static_cast<uint16_t>(low);
    return true;
}

void Translator::GenRelational(const ResolvedItem& item, uint32_t& index) {
    struct ClearInPlace {
        std::optional<uint16_t>& slot;
        ~ClearInPlace() { slot.reset(); }
    } clearInPlace{elementInPlace_};
    const uint32_t testIndex = index + 1;
    if (testIndex > last_ || !pr_kind::IsConditionTest(items_->at(testIndex).kind))
        InternalError("GENOP SCR=" + std::to_string(line_), "GEN_OP");
    const PR_ITEM& test = items_->at(testIndex);
    uint8_t kind = item.kind;
    CompareLabels labels;
    labels.next = testIndex + 1;
    if (test.kind == pk::BitTest || kind == pk::NotEqual) {
        if (test.kind == pk::NotBitTest) kind = pk::Equal;  // <> inverted is ==
        labels.trueLabel = static_cast<uint16_t>(test.c.value);
        labels.falseLabel = static_cast<uint16_t>(test.b.value);
    } else {
        labels.trueLabel = static_cast<uint16_t>(test.b.value);
        labels.falseLabel = static_cast<uint16_t>(test.c.value);
    }
    index = testIndex;

    const OPERAND_RECORD& b = item.b;
    const OPERAND_RECORD& c = item.c;
    if (b.kind == ok::Const && c.kind == ok::Const) {
        const bool isSigned = kind == pk::LessSigned || kind == pk::LessEqualSigned;
        const int64_t x = isSigned ? int64_t{b.value} : int64_t{static_cast<uint32_t>(b.value)};
        const int64_t y = isSigned ? int64_t{c.value} : int64_t{static_cast<uint32_t>(c.value)};
        bool holds = false;
        switch (kind) {
        case pk::Less:
        case pk::LessSigned:
            holds = x < y;
            break;
        case pk::LessEqual:
        case pk::LessEqualSigned:
            holds = x <= y;
            break;
        case pk::Equal:
            holds = x == y;
            break;
        default:
            holds = x != y;
            break;
        }
        GenJumpUnlessNext(holds ? labels.trueLabel : labels.falseLabel, labels.next);
        return;
    }

    WRecord w;
    const bool indirect = IsIndirect(b) || IsIndirect(c);
    compareExit_ = {};
    compareExit_.active = indirect && (indirectStillUsed_ || part_.PointerSize() <= 1);
    compareExit_.w = &w;
    compareExit_.trueLabel = labels.trueLabel;
    compareExit_.falseLabel = labels.falseLabel;

    const unsigned sizeB = std::max<unsigned>(SizeOf(b), 1);
    const unsigned sizeC = std::max<unsigned>(SizeOf(c), 1);
    if ((kind == pk::Equal || kind == pk::NotEqual) && GenMixedSignEquality(kind == pk::Equal, b, c, labels, w)) {
        // decided by the sign alone
    } else if (sizeB == 1 && sizeC == 1)
        GenByteRelational(kind, b, c, labels, w);
    else if (kind == pk::Equal || kind == pk::NotEqual)
        GenMultiByteEquality(kind == pk::Equal, b, c, labels, w);
    else
        GenMultiByteRelational(kind, b, c, labels, w);

    if (compareExit_.active) {
        // The way out that falls through moves the pointer back here; the others through stubs.
        MovePointerTo(w, 0);
        if (!compareExit_.stubs.empty()) {
            const uint16_t after = sink_.labels().NewLabel();
            sink_.EmitJump(after);
            for (const CompareExit::Stub& stub : compareExit_.stubs) {
                sink_.StartInsnBlock(stub.stub);
                StepPointer(-stub.step, 0);
                sink_.EmitJump(stub.label);
            }
            sink_.StartInsnBlock(after);
        }
    }
    compareExit_ = {};
}

void Translator::GenByteRelational(uint8_t kind, OPERAND_RECORD b, OPERAND_RECORD c, const CompareLabels& labels,
                                   WRecord& w) {
    const bool isSigned = kind == pk::LessSigned || kind == pk::LessEqualSigned;
    const uint8_t relation = kind == pk::LessSigned ? kLess : kind == pk::LessEqualSigned ? kLessEqual : kind;
    for (OPERAND_RECORD* operand : {&b, &c})
        if (operand->kind == ok::Const && operand->value >= 0) operand->type = type_code::Byte;
    ByteRef x = GetOperandByte(b, 0, w);
    ByteRef y = GetOperandByte(c, 0, w);
    const bool xSigned = isSigned && IsSignedType(b.type);
    const bool ySigned = isSigned && IsSignedType(c.type);
    const FileRef scratch = ScratchByte(0);
    // W waits in a scratch byte, never in the one the other byte is read from (a narrowed wider
    // result sits in scratch byte 0).
    auto parkingBeside = [&](const ByteRef& kept) {
        return kept.isFile() && kept.file().address == scratch.address ? ScratchByte(1) : scratch;
    };

    if (xSigned && ySigned) {
        // With both sign bits flipped an unsigned compare orders them.
        auto flip = [&](ByteRef& byte, ByteRef& other) {
            if (byte.isConst()) {
                byte.value ^= 0x80;
                return;
            }
            if (byte.isFile() && other.isW()) {
                const FileRef parking = parkingBeside(byte);
                sink_.EmitFile(Op::MovWF, parking);
                other = ByteRef::File(parking.address);
            }
            LoadToW(byte);
            sink_.Emit(Op::XorLW, 0x80);
            byte = ByteRef::InW();
        };
        if (y.isW()) {
            flip(y, x);
            flip(x, y);
        } else {
            flip(x, y);
            flip(y, x);
        }
    } else if (xSigned) {
        if (x.isConst()) {  // a negative constant is below every unsigned value
            GenJumpUnlessNext(labels.trueLabel, labels.next);
            return;
        }
        if (x.isW()) {
            const FileRef parking = parkingBeside(y);
            sink_.EmitFile(Op::MovWF, parking);
            x = ByteRef::File(parking.address);
        }
        sink_.EmitBit(Op::BTFSC, x.file(), 7);
        EmitExitJump(labels.trueLabel);
    } else if (ySigned) {
        if (y.isConst()) {
            GenJumpUnlessNext(labels.falseLabel, labels.next);
            return;
        }
        if (y.isW()) {
            const FileRef parking = parkingBeside(x);
            sink_.EmitFile(Op::MovWF, parking);
            y = ByteRef::File(parking.address);
        }
        sink_.EmitBit(Op::BTFSC, y.file(), 7);
        EmitExitJump(labels.falseLabel);
    }
    MakeRel(relation, x, y, labels);
}

void Translator::GenMultiByteEquality(bool equal, const OPERAND_RECORD& b, const OPERAND_RECORD& c,
                                      const CompareLabels& labels, WRecord& w) {
    const unsigned n = std::max(SizeOf(b), SizeOf(c));
    auto byteOf = [&](const OPERAND_RECORD& operand, unsigned i) {
        return operand.kind == ok::Const ? constantByte(operand, i) : GetOperandByte(operand, i, w);
    };
    if (WideZeroByOr() && (b.kind == ok::Const) != (c.kind == ok::Const)) {
        // A variable whose bytes all lie in files, against 0: the bytes ORed in W, one test of Z.
        const OPERAND_RECORD& v = b.kind == ok::Const ? c : b;
        const OPERAND_RECORD& k = b.kind == ok::Const ? b : c;
        bool inFiles = !IsIndirect(v) && SizeOf(v) == n;
        for (unsigned i = 0; inFiles && i < n; ++i) inFiles = constantByte(k, i).value == 0;
        for (unsigned i = 0; inFiles && i < n; ++i) inFiles = GetOperandByte(v, i, w).isFile();
        if (inFiles) {
            EmitOnByte(Op::MovF, Dest::W, GetOperandByte(v, 0, w));
            for (unsigned i = 1; i < n; ++i) EmitOnByte(Op::IorWF, Dest::W, GetOperandByte(v, i, w));
            GenBitBranch(regs_.statusZeroBit, labels.trueLabel, labels.falseLabel, !equal, labels.here, labels.next);
            return;
        }
    }
    for (unsigned i = 0; i + 1 < n; ++i) {
        const uint16_t next = sink_.labels().NewLabel();
        CompareLabels step = labels;
        step.here = next;
        step.next = 0;  // what follows this byte is the next byte, not the next item
        if (equal) {
            step.trueLabel = next;
        } else {
            step.falseLabel = next;
        }
        const ByteRef x = byteOf(b, i);
        MakeRel(equal ? kEqual : kNotEqual, x, byteOf(c, i), step);
        sink_.StartInsnBlock(next);
    }
    const ByteRef x = byteOf(b, n - 1);
    MakeRel(equal ? kEqual : kNotEqual, x, byteOf(c, n - 1), labels);
}

ByteRef Translator::SignByte(const OPERAND_RECORD& operand, WRecord& w) {
    const unsigned top = std::max<unsigned>(SizeOf(operand), 1) - 1;
    const ByteRef byte = IsIndirect(operand) ? PositionedByte(operand, top, w) : GetOperandByte(operand, top, w);
    if (!byte.isW()) return byte;
    const FileRef scratch = ScratchByte(0);
    sink_.EmitFile(Op::MovWF, scratch);
    return ByteRef::File(scratch.address);
}

bool Translator::GenMixedSignEquality(bool equal, const OPERAND_RECORD& b, const OPERAND_RECORD& c,
                                      const CompareLabels& labels, WRecord& w) {
    if (IsSignedType(b.type) == IsSignedType(c.type)) return false;
    const OPERAND_RECORD& s = IsSignedType(b.type) ? b : c;
    const OPERAND_RECORD& u = IsSignedType(b.type) ? c : b;
    const uint16_t differ = equal ? labels.falseLabel : labels.trueLabel;
    const unsigned n = std::max<unsigned>({SizeOf(b), SizeOf(c), 1});
    if (s.kind == ok::Const) {
        if (s.value >= 0) return false;
        GenJumpUnlessNext(differ, labels.next);
        return true;
    }
    if (u.kind == ok::Const) {
        // An unsigned constant with the top bit of the compared width set is above every signed value.
        if (n >= 4 ? static_cast<uint32_t>(u.value) < 0x80000000u : u.value < (int64_t{1} << (8 * n - 1))) return false;
        GenJumpUnlessNext(differ, labels.next);
        return true;
    }
    // A narrower unsigned value has a clear top bit in the compared width: the bytes decide.
    if (SizeOf(u) < n) return false;
    sink_.EmitBit(Op::BTFSC, SignByte(s, w).file(), 7);
    EmitExitJump(differ);
    return false;
}

bool Translator::GenSignedPrecheck(OPERAND_RECORD& b, OPERAND_RECORD& c, uint8_t& relation, const CompareLabels& labels,
                                   WRecord& w) {
    const bool lessEqual = relation == kLessEqual;
    auto decide = [&](bool holds) {
        GenJumpUnlessNext(holds ? labels.trueLabel : labels.falseLabel, labels.next);
        return true;
    };
    // A constant at the end of the other operand's range decides alone; otherwise <= becomes <.
    if (c.kind == ok::Const) {
        const Range r = rangeOf(b.type, SizeOf(b));
        const int64_t k = ConstantValueInItsType(c);
        if (lessEqual ? k < r.min : k <= r.min) return decide(false);
        if (lessEqual ? k >= r.max : k > r.max) return decide(true);
        if (lessEqual) {
            ++c.value;
            relation = kLess;
        }
    } else if (b.kind == ok::Const) {
        const Range r = rangeOf(c.type, SizeOf(c));
        const int64_t k = ConstantValueInItsType(b);
        if (lessEqual ? k > r.max : k >= r.max) return decide(false);
        if (lessEqual ? k <= r.min : k < r.min) return decide(true);
        if (lessEqual) {
            // 0 <= C is -1 < C: the constant is then negative, whatever its type was.
            if (b.value == 0 && !IsSignedType(b.type)) b.type = SignedTypeOf(b.type);
            --b.value;
            relation = kLess;
        }
    }

    auto signByte = [&](const OPERAND_RECORD& operand) { return SignByte(operand, w); };
    const bool bSigned = b.kind != ok::Const && IsSignedType(b.type);
    const bool cSigned = c.kind != ok::Const && IsSignedType(c.type);
    if (b.kind == ok::Const) {
        if (cSigned) {
            const bool negative = ConstantValueInItsType(b) < 0;
            sink_.EmitBit(negative ? Op::BTFSS : Op::BTFSC, signByte(c).file(), 7);
            EmitExitJump(negative ? labels.trueLabel : labels.falseLabel);
        }
    } else if (c.kind == ok::Const) {
        if (bSigned) {
            const bool negative = ConstantValueInItsType(c) < 0;
            sink_.EmitBit(negative ? Op::BTFSS : Op::BTFSC, signByte(b).file(), 7);
            EmitExitJump(negative ? labels.falseLabel : labels.trueLabel);
        }
    } else if (bSigned && cSigned) {
        // Different signs decide; equal signs go on to the unsigned compare.
        const ByteRef bSign = signByte(b);
        const ByteRef cSign = signByte(c);
        const uint16_t bPositive = sink_.labels().NewLabel();
        const uint16_t sameSign = sink_.labels().NewLabel();
        sink_.EmitBit(Op::BTFSS, bSign.file(), 7);
        sink_.EmitJump(bPositive);
        sink_.EmitBit(Op::BTFSS, cSign.file(), 7);
        EmitExitJump(labels.trueLabel);
        sink_.EmitJump(sameSign);
        sink_.StartInsnBlock(bPositive);
        sink_.EmitBit(Op::BTFSC, cSign.file(), 7);
        EmitExitJump(labels.falseLabel);
        sink_.StartInsnBlock(sameSign);
    } else if (bSigned) {  // a negative B is below every unsigned C
        sink_.EmitBit(Op::BTFSC, signByte(b).file(), 7);
        EmitExitJump(labels.trueLabel);
    } else if (cSigned) {
        sink_.EmitBit(Op::BTFSC, signByte(c).file(), 7);
        EmitExitJump(labels.falseLabel);
    }
    return false;
}

bool Translator::GenSubtractionCompare(uint8_t kind, const OPERAND_RECORD& b, const OPERAND_RECORD& c,
                                       const CompareLabels& labels, WRecord& w) {
    const bool isSigned = kind == pk::LessSigned || kind == pk::LessEqualSigned;
    if (!ComparesBySubtraction(isSigned, IsIndirect(b) || IsIndirect(c)) ||
        (b.kind == ok::Const && c.kind == ok::Const) || (IsIndirect(b) && IsIndirect(c)))
        return false;
    const bool lessEqual = kind == pk::LessEqual || kind == pk::LessEqualSigned;
    const unsigned n = std::max<unsigned>({SizeOf(b), SizeOf(c), 1});
    if (n < 2 || n > 4) return false;
    // A narrower signed variable lying in a file (where the core allows it): its upper bytes are a
    // sign fill made in scratch before the subtraction.
    const OPERAND_RECORD* narrow = nullptr;
    for (const OPERAND_RECORD* operand : {&b, &c}) {
        if (operand->kind == ok::Const) continue;
        if (operand->type >= type_code::Bit && operand->type <= 7) return false;  // bit fields
        // Signed values of one size, or unsigned ones (a signed one read as unsigned at the full width):
        // a narrower signed value keeps the byte-by-byte form, which fills its sign.
        if (isSigned ? !IsSignedType(operand->type) : IsSignedType(operand->type) && SizeOf(*operand) < n) return false;
        if (isSigned && b.kind != ok::Const && c.kind != ok::Const && SizeOf(*operand) < n) {
            if (!ComparesNarrowSigned() || narrow != nullptr || operand->kind != ok::Addr || IsIndirect(*operand) ||
                SizeOf(*operand) == 0)
                return false;
            narrow = operand;
        }
    }

    // The compare is X < Y, or its negation (belowHolds false).
    const OPERAND_RECORD* x = nullptr;
    const OPERAND_RECORD* y = nullptr;
    uint32_t bound = 0;  // Y when it is a constant
    bool belowHolds = !lessEqual;
    unsigned width = n;
    if (b.kind == ok::Const || c.kind == ok::Const) {
        const bool constantFirst = b.kind == ok::Const;
        const OPERAND_RECORD& v = constantFirst ? c : b;
        const OPERAND_RECORD& k = constantFirst ? b : c;
        width = std::max<unsigned>(SizeOf(v), 1);
        if (width < 2) return false;
        const unsigned bits = 8 * width;
        const int64_t lo = isSigned ? -(int64_t{1} << (bits - 1)) : 0;
        const int64_t hi = isSigned ? (int64_t{1} << (bits - 1)) - 1 : (int64_t{1} << bits) - 1;
        const uint64_t mask = (uint64_t{1} << (8 * n)) - 1;
        const int64_t kv =
            isSigned ? ConstantValueInItsType(k) : static_cast<int64_t>(static_cast<uint32_t>(k.value) & mask);
        // V < K; V <= K as V < K + 1; K < V as not V < K + 1; K <= V as not V < K. The ends of V's range decide alone.
        int64_t limit = kv;
        std::optional<bool> decided;
        if (!constantFirst && !lessEqual) {
            if (kv <= lo)
                decided = false;
            else if (kv > hi)
                decided = true;
        } else if (!constantFirst) {
            if (kv < lo)
                decided = false;
            else if (kv >= hi)
                decided = true;
            limit = kv + 1;
        } else if (!lessEqual) {
            if (kv >= hi)
                decided = false;
            else if (kv < lo)
                decided = true;
            limit = kv + 1;
        } else {
            if (kv > hi)
                decided = false;
            else if (kv <= lo)
                decided = true;
        }
        if (decided) {
            GenJumpUnlessNext(*decided ? labels.trueLabel : labels.falseLabel, labels.next);
            return true;
        }
        x = &v;
        bound = static_cast<uint32_t>(limit);
        belowHolds = !constantFirst;
    } else {
        x = lessEqual ? &c : &b;
        y = lessEqual ? &b : &c;
        if (SizeOf(*x) < width && !BorrowsFromConstants() && x != narrow) return false;
        for (const OPERAND_RECORD* operand : {x, y})
            if (!IsIndirect(*operand))
                for (unsigned i = 0; i < std::min<unsigned>(SizeOf(*operand), width); ++i)
                    if (GetOperandByte(*operand, i, w).isW()) return false;
    }
    if (!IsIndirect(*x))
        for (unsigned i = 0; i < std::min<unsigned>(SizeOf(*x), width); ++i)
            if (GetOperandByte(*x, i, w).isW()) return false;

    ByteRef signFill;
    if (narrow != nullptr) {
        // The fill goes to a scratch byte that no byte of the other operand occupies: CLRF, and DECF
        // when the sign bit is set (the carry is untouched; the subtraction follows).
        const OPERAND_RECORD& other = narrow == &b ? c : b;
        const ByteRef top = GetOperandByte(*narrow, SizeOf(*narrow) - 1, w);
        std::optional<FileRef> fill;
        for (unsigned k = 0; k < 4 && !fill; ++k) {
            const FileRef candidate = ScratchByte(k);
            bool taken = top.value == candidate.address;
            for (unsigned i = 0; i < SizeOf(other); ++i) {
                const ByteRef byte = GetOperandByte(other, i, w);
                taken = taken || (byte.isFile() && byte.value == candidate.address);
            }
            if (!taken) fill = candidate;
        }
        if (!fill || !top.isFile() || (top.value == fill->address)) return false;
        sink_.EmitFile(Op::ClrF, *fill);
        sink_.EmitBit(Op::BTFSC, top.file(), 7);
        sink_.EmitFile(Op::DecF, Dest::F, *fill);
        signFill = ByteRef::File(fill->address);
    }
    auto byteOf = [&](const OPERAND_RECORD* operand, unsigned i) {
        if (operand == nullptr) return ByteRef::Constant((bound >> (8 * i)) & 0xFF);
        // The element compared where it lies: each byte is read once, the low one first.
        if (elementInPlace_ && operand->kind == ok::Addr && operand->value == *elementInPlace_ && i < 2)
            return ByteRef::File(i == 0 ? regs_.postIncrement : regs_.postDecrement);
        if (i >= SizeOf(*operand)) return operand == narrow ? signFill : ByteRef::Constant(0);
        return IsIndirect(*operand) ? PositionedByte(*operand, i, w) : GetOperandByte(*operand, i, w);
    };
    // Bytes of a constant Y below its lowest nonzero byte borrow nothing.
    unsigned first = 0;
    if (y == nullptr)
        while (first < width && ((bound >> (8 * first)) & 0xFF) == 0) ++first;
    uint16_t bit = 0;
    uint16_t reference = 0;
    bool setWhenBelow = true;
    if (first == width) {
        // Signed V < 0: the sign bit.
        const ByteRef top = byteOf(x, width - 1);
        bit = static_cast<uint16_t>(top.value * 8 + 7);
        reference = top.reference;
    } else {
        ByteRef xTop;
        ByteRef yTop;
        for (unsigned i = first; i < width; ++i) {
            xTop = byteOf(x, i);
            yTop = byteOf(y, i);
            CompareSubtractByte(xTop, yTop, i > first);
        }
        if (isSigned) {
            bit = SignedBelowBit(xTop, yTop, setWhenBelow);
        } else {
            bit = regs_.statusCarryBit;
            setWhenBelow = false;
        }
    }
    const bool holdsWhenSet = setWhenBelow == belowHolds;
    GenBitBranch(bit, holdsWhenSet ? labels.falseLabel : labels.trueLabel,
                 holdsWhenSet ? labels.trueLabel : labels.falseLabel, true, labels.here, labels.next, reference);
    return true;
}

void Translator::GenMultiByteRelational(uint8_t kind, OPERAND_RECORD b, OPERAND_RECORD c, const CompareLabels& labels,
                                        WRecord& w) {
    const FileRef s1 = ScratchByte(1);
    bool signFillUsed = false;
    for (OPERAND_RECORD* operand : {&b, &c}) {
        if (operand->kind == ok::Const && operand->value >= 0 && operand->value <= 255) operand->type = type_code::Byte;
        if (!isW(*operand)) continue;
        const unsigned size = SizeOf(*operand);
        if (size == 2) {
            EmitMovwfCached(w, s1);
        } else if (size == 1) {
            // The higher bytes' compares load W: the value waits in scratch byte 1.
            sink_.EmitFile(Op::MovWF, s1);
            *operand = NewRegOperandTyped(s1.address, operand->type);
        }
    }
    if (GenSubtractionCompare(kind, b, c, labels, w)) return;
    if (elementInPlace_) InternalError("COMPARE SCR=" + std::to_string(line_), "element compared in place");
    uint8_t relation = kind == pk::LessSigned ? kLess : kind == pk::LessEqualSigned ? kLessEqual : kind;
    const bool isSigned = kind == pk::LessSigned || kind == pk::LessEqualSigned;
    if (isSigned && GenSignedPrecheck(b, c, relation, labels, w)) return;

    const unsigned n = std::max(SizeOf(b), SizeOf(c));
    // A signed variable against an unsigned one: the sign test above sent its negative values away,
    // so its higher bytes are 0 from here on (where the core takes that form).
    auto nonNegative = [&](const OPERAND_RECORD& operand) {
        const OPERAND_RECORD& other = &operand == &b ? c : b;
        return ComparesNarrowSigned() && isSigned && operand.kind != ok::Const && IsSignedType(operand.type) &&
               other.kind != ok::Const && !IsSignedType(other.type);
    };
    // After the signs were compared, a narrower signed variable's higher bytes are its sign.
    ByteRef signFill;
    // The other operand a four-byte value in W fills every scratch byte: the sign is then that of
    // the wide value (the signs were found equal, or the narrow one not negative), and the bytes are
    // compared once for each sign, its fill a constant.
    const OPERAND_RECORD* wideBlock = isW(b) && SizeOf(b) == 4 ? &b : isW(c) && SizeOf(c) == 4 ? &c : nullptr;
    const OPERAND_RECORD* fillFromWide = nullptr;
    for (const OPERAND_RECORD* operand : {&b, &c}) {
        if (!isSigned || operand->kind == ok::Const || !IsSignedType(operand->type) || SizeOf(*operand) >= n ||
            nonNegative(*operand))
            continue;
        if (wideBlock != nullptr && !signFillUsed) {
            fillFromWide = operand;
            signFillUsed = true;
            continue;
        }
        if (wideBlock != nullptr || signFillUsed)
            InternalError("COMPARE SCR=" + std::to_string(line_), "signed compare of unequal sizes");
        const FileRef fill = ScratchByte(0);
        const ByteRef top = GetOperandByte(*operand, SizeOf(*operand) - 1, w);
        sink_.Emit(Op::MovLW, 0);
        sink_.EmitBit(Op::BTFSC, top.file(), 7);
        sink_.Emit(Op::MovLW, 0xFF);
        sink_.EmitFile(Op::MovWF, fill);
        signFill = ByteRef::File(fill.address);
        signFillUsed = true;
    }
    auto hasByte = [&](const OPERAND_RECORD& operand, unsigned i) {
        return operand.kind == ok::Const || i < SizeOf(operand) ||
               (isSigned && IsSignedType(operand.type) && !nonNegative(operand));
    };
    auto byteOf = [&](const OPERAND_RECORD& operand, unsigned i) {
        if (operand.kind == ok::Const) return constantByte(operand, i);
        if (i >= SizeOf(operand))
            return isSigned && IsSignedType(operand.type) && !nonNegative(operand) ? signFill : ByteRef::Constant(0);
        return IsIndirect(operand) ? PositionedByte(operand, i, w) : GetOperandByte(operand, i, w);
    };
    auto lowerBytes = [&](const OPERAND_RECORD& constant, unsigned i) {
        return static_cast<uint32_t>(constant.value) & ((uint32_t{1} << (8 * i)) - 1);
    };

    auto compareBytes = [&](const CompareLabels& labels) {
        for (unsigned i = n - 1; i >= 1; --i) {
            const uint16_t next = sink_.labels().NewLabel();
            CompareLabels step = labels;
            step.here = next;
            step.next = 0;  // what follows this byte is the next byte, not the next item
            const uint32_t allOnes = (uint32_t{1} << (8 * i)) - 1;
            // A constant whose lower bytes are all 0 or all 1 decides at this byte.
            if ((relation == kLess && c.kind == ok::Const && lowerBytes(c, i) == 0) ||
                (relation == kLessEqual && b.kind == ok::Const && lowerBytes(b, i) == 0)) {
                const ByteRef x = byteOf(b, i);
                MakeRel(relation, x, byteOf(c, i), labels);
                return;
            }
            if (relation == kLessEqual && c.kind == ok::Const && lowerBytes(c, i) == allOnes) {
                const ByteRef x = byteOf(b, i);
                ByteRef y = byteOf(c, i);
                y.value = static_cast<uint16_t>(y.value + 1);
                MakeRel(kLess, x, y, labels);
                return;
            }
            if (relation == kLess && b.kind == ok::Const && lowerBytes(b, i) == allOnes) {
                ByteRef x = byteOf(b, i);
                x.value = static_cast<uint16_t>(x.value + 1);
                MakeRel(kLessEqual, x, byteOf(c, i), labels);
                return;
            }
            if (!hasByte(b, i)) {
                step.falseLabel = next;
                MakeRel(kNotEqual, ByteRef::Constant(0), byteOf(c, i), step);
            } else if (!hasByte(c, i)) {
                step.trueLabel = next;
                MakeRel(kEqual, byteOf(b, i), ByteRef::Constant(0), step);
            } else {
                const ByteRef x = byteOf(b, i);
                const ByteRef y = byteOf(c, i);
                if (y.isConst() && y.value == 0) {
                    step.trueLabel = next;
                    MakeRel(kEqual, ByteRef::Constant(0), x, step);
                } else {
                    const ThreeWay threeWay{labels.falseLabel, labels.trueLabel, next};
                    MakeRel(kLessEqual, x, y, step, &threeWay);
                }
            }
            sink_.StartInsnBlock(next);
        }
        const ByteRef x = byteOf(b, 0);
        MakeRel(relation, x, byteOf(c, 0), labels);
    };
    if (fillFromWide == nullptr) {
        compareBytes(labels);
        return;
    }
    // Unless both are signed the narrow one is not negative here: its fill is 0.
    const bool bothSigned = IsSignedType(b.type) && IsSignedType(c.type);
    if (!bothSigned) {
        signFill = ByteRef::Constant(0);
        compareBytes(labels);
        return;
    }
    const uint16_t negative = sink_.labels().NewLabel();
    const ByteRef wideSign = GetOperandByte(*wideBlock, 3, w);
    sink_.EmitBit(Op::BTFSC, wideSign.file(), 7);
    sink_.EmitJump(negative);
    const WRecord atBranch = w;
    CompareLabels positive = labels;
    positive.next = 0;  // the negative side's bytes follow
    signFill = ByteRef::Constant(0);
    compareBytes(positive);
    sink_.StartInsnBlock(negative);
    w = atBranch;
    signFill = ByteRef::Constant(0xFF);
    CompareLabels onNegative = labels;
    onNegative.here = negative;
    compareBytes(onNegative);
}

bool Translator::CompareReadsNarrowSigned(const ResolvedItem& item, uint32_t& index) {
    if (!ComparesNarrowSigned() || !isW(item.a) || item.c.kind != ok::None || index + 1 > last_) return false;
    const OPERAND_RECORD& narrow = item.b;
    const unsigned wide = SizeOf(item.a);
    if (wide < 2 || wide > 4 || !IsSignedType(item.a.type) || narrow.kind != ok::Addr || IsIndirect(narrow) ||
        SizeOf(narrow) != 1 || !IsSignedType(narrow.type) || (narrow.type >= type_code::Bit && narrow.type <= 7))
        return false;
    const PR_ITEM& next = ItemAt(index + 1);
    if (next.label != 0 || (next.kind != pk::LessSigned && next.kind != pk::LessEqualSigned)) return false;
    ResolvedItem compare = ResolveItemOperands(procedure_, index + 1);
    const bool wFirst = isW(compare.b);
    if (wFirst == isW(compare.c)) return false;
    OPERAND_RECORD& widened = wFirst ? compare.b : compare.c;
    const OPERAND_RECORD& other = wFirst ? compare.c : compare.b;
    if (SizeOf(widened) != wide || other.kind != ok::Addr || IsIndirect(other) || SizeOf(other) != wide) return false;
    // The sign fill takes a scratch byte: the byte itself must lie elsewhere.
    WRecord w;
    const ByteRef byte = GetOperandByte(narrow, 0, w);
    if (!byte.isFile()) return false;
    for (unsigned k = 0; k < 4; ++k)
        if (byte.value == ScratchByte(k).address) return false;
    widened = narrow;
    uint32_t at = index + 1;
    GenRelational(compare, at);
    index = at;
    return true;
}

// ==0: A is zero (all of its bytes) goes to the C label, else to the B label.
void Translator::GenZeroTest(const ResolvedItem& item, uint32_t index) {
    const OPERAND_RECORD& a = item.a;
    const CompareLabels labels{static_cast<uint16_t>(item.c.value), static_cast<uint16_t>(item.b.value), index + 1, 0};
    WRecord w;
    const unsigned size = std::max<unsigned>(SizeOf(a), 1);
    if (size == 1 || a.kind == ok::Const) {
        GenEqualityCompare(true, GetOperandByte(a, 0, w), ByteRef::Constant(0), labels);
        GenPendingFsrStep(w);
        return;
    }
    LoadToW(GetOperandByte(a, 0, w));
    for (unsigned i = 1; i < size; ++i) EmitOnByte(Op::IorWF, Dest::W, GetOperandByte(a, i, w));
    if (w.fsrStep != 0 && (indirectStillUsed_ || part_.PointerSize() <= 1)) {
        MovePointerTo(w, 0);
        sink_.Emit(Op::IorLW, 0);  // the steps changed Z
    }
    GenBitBranch(regs_.statusZeroBit, labels.trueLabel, labels.falseLabel, false, 0, labels.next);
}

}  // namespace zul::compiler
