// Shifts.
//
// In: resolved >> and << items: A := B shifted by C. Out: for a constant count, byte moves, nibble
// swaps and rotations through the carry with a final mask; for a variable count, a loop. Right
// shifts are logical for every type. The result is B, zero-extended, shifted and cut to A's size.
#include "Translator.h"

#include "CodeLabels.h"
#include "ProcedureStore.h"

#include <algorithm>

namespace zul::compiler {

using isa::Dest;
using isa::Op;
namespace ok = operand_kind;
namespace pk = pr_kind;

namespace {

bool sameLocation(const OPERAND_RECORD& a, const OPERAND_RECORD& b) {
    return a.kind == ok::Addr && b.kind == ok::Addr && a.value == b.value;
}

// Two operands in RAM whose bytes meet.
bool overlaps(const OPERAND_RECORD& a, unsigned sizeA, const OPERAND_RECORD& b, unsigned sizeB) {
    return a.kind == ok::Addr && b.kind == ok::Addr && a.value < b.value + static_cast<int32_t>(sizeB) &&
           b.value < a.value + static_cast<int32_t>(sizeA);
}

uint16_t typeOfSize(unsigned size) {
    return size >= 4 ? type_code::DWord : size == 2 ? type_code::Word : type_code::Byte;
}

}  // namespace

void Translator::CopyByte(const OPERAND_RECORD& a, unsigned i, const OPERAND_RECORD& b, unsigned j, WRecord& w) {
    if (IsIndirect(a) && IsIndirect(b)) {
        // One pointer reaches both: through W.
        if (i == j) return;
        LoadToW(PositionedByte(b, j, w));
        StoreW(PositionedByte(a, i, w));
        return;
    }
    const ByteRef destination = IsIndirect(a) ? PositionedByte(a, i, w) : GetOperandByte(a, i, w);
    GenMoveByteViaW(destination, GetOperandByte(b, j, w));
}

void Translator::GenShift(bool left, OPERAND_RECORD a, OPERAND_RECORD b, OPERAND_RECORD c) {
    WRecord w;
    const std::optional<OPERAND_RECORD> field = TakeBitFieldTarget(a);
    if (type_code::IsFieldType(b.type)) {
        // A count in W waits in scratch byte 1 while the field is read into W (the field's own
        // extraction works in scratch byte 0).
        if (c.kind == ok::W) {
            const FileRef count = ScratchByte(1);
            sink_.EmitFile(Op::MovWF, count);
            c = NewRegOperandTyped(count.address, type_code::Byte);
        }
        GetOperandByte(b, 0, w);  // the field, right-aligned in W
        b = NewWOperandTyped(type_code::Byte);
    }
    if (c.kind != ok::Const) {
        GenShiftVariable(left, a, b, c, w);
    } else {
        const uint32_t n = static_cast<uint32_t>(c.value);
        const unsigned sizeA = SizeOf(a);
        const unsigned sizeB = SizeOf(b);
        if (n == 0) {
            GenShiftByBytes(a, b, 0, 0, w);
        } else if ((!left && n > 8 * sizeB - 1) || (left && n > 8 * sizeA - 1)) {
            for (unsigned i = 0; i < sizeA; ++i) GenMoveByteViaW(GetOperandByte(a, i, w), ByteRef::Constant(0));
        } else if (n == 8 || n == 16 || n == 24) {
            GenShiftByBytes(a, b, left ? 0 : n / 8, left ? n / 8 : 0, w);
        } else if (!ShiftByteInW(left, a, b, n, w)) {
            GenShiftConstant(left, a, b, n, w);
        }
    }
    StoreBitFieldTarget(field, w);
    GenAdjustFsr(w);
}

void Translator::GenShiftByBytes(const OPERAND_RECORD& a, const OPERAND_RECORD& b, unsigned right, unsigned left,
                                 WRecord& w) {
    const int sizeA = SizeOf(a);
    const int sizeB = SizeOf(b);
    auto clear = [&](int i) { CopyByte(a, i, NewConstOperand(0), 0, w); };
    if (right > 0) {
        for (int d = right; d < sizeB; ++d)
            if (d - static_cast<int>(right) < sizeA) CopyByte(a, d - right, b, d, w);
        for (int i = std::max(sizeB - static_cast<int>(right), 0); i < sizeA; ++i) clear(i);
        return;
    }
    const int top = std::min(sizeB - 1, sizeA - static_cast<int>(left) - 1);
    for (int k = top; k >= 0; --k) CopyByte(a, left + k, b, k, w);
    for (int i = 0; i < static_cast<int>(left) && i < sizeA; ++i) clear(i);
    for (int i = left + top + 1; i < sizeA; ++i) clear(i);
}

Translator::ShiftPlan Translator::PlanShift(bool left, const OPERAND_RECORD& a, const OPERAND_RECORD& b) {
    ShiftPlan plan;
    plan.destination = a;
    plan.source = b;
    const unsigned sizeA = std::max<unsigned>(SizeOf(a), 1);
    const unsigned sizeB = std::max<unsigned>(SizeOf(b), 1);
    // A value in W is shifted in the scratch block too: W itself has no shift or swap.
    plan.throughBlock = isW(a) || isW(b) || (a.kind == ok::Addr && sizeA < sizeB);
    if (plan.throughBlock) {
        unsigned block = std::max(sizeA, sizeB);
        if (block == 3) block = 4;
        // W values are held in scratch: bytes 2 and 3 for two bytes, from byte 0 otherwise.
        OPERAND_RECORD destination;
        destination.kind = ok::Addr;
        destination.value = ScratchByte(block == 2 ? 2 : 0).address;
        destination.type = typeOfSize(block);
        plan.destination = destination;
        if (isW(b)) {
            WRecord none;
            if (sizeB == 4) {
                // already the block
            } else if (sizeB == 2 && block == 2) {
                sink_.EmitFile(Op::MovWF, ScratchByte(2));
            } else {
                sink_.EmitFile(Op::MovWF, ScratchByte(block == 2 ? 2 : 0));
                if (sizeB == 2)
                    GenMoveByteViaW(ByteRef::File(ScratchByte(1).address), ByteRef::File(ScratchByte(3).address));
                for (unsigned i = sizeB; i < block; ++i)
                    GenMoveByteViaW(GetOperandByte(destination, i, none), ByteRef::Constant(0));
            }
            plan.source = destination;
        }
    }
    const unsigned sizeD = SizeOf(plan.destination);
    plan.width = left ? std::max(sizeD, static_cast<unsigned>(SizeOf(plan.source))) : SizeOf(plan.source);
    if (plan.width == 3) plan.width = 4;
    return plan;
}

// The result into A when it was computed in a block: W by its convention, or a narrower variable.
void Translator::FinishShift(const ShiftPlan& plan, const OPERAND_RECORD& a, WRecord& w) {
    if (!plan.throughBlock) return;
    const unsigned block = SizeOf(plan.destination);
    const FileRef low = {static_cast<uint16_t>(plan.destination.value), 0};
    if (isW(a)) {
        const unsigned size = SizeOf(a);
        if (size >= 4) return;
        if (size == 2) {
            if (block == 4) {
                sink_.EmitFile(Op::MovF, Dest::W, ScratchByte(1));
                sink_.EmitFile(Op::MovWF, ScratchByte(3));
            }
            sink_.EmitFile(Op::MovF, Dest::W, low);
            return;
        }
        const InsnList& list = sink_.list();
        const uint32_t last = list.count();
        const bool storedLast = last > 1 && list.entry(last).code == sink_.CodeOf(Op::MovWF) &&
                                list.entry(last).operand == low.address &&
                                (list.entry(last).flags & isa::InsnFlag::BlockStart) == 0 && !list.HasLabelAt(last + 1);
        const std::optional<isa::OpForm> before = sink_.FormOf(list.entry(last > 1 ? last - 1 : 1).code);
        const bool afterSkip = before && (before->op == Op::BTFSC || before->op == Op::BTFSS);
        if (storedLast && !afterSkip)
            sink_.list().DeleteInsnRange(last, last);  // W still holds the value
        else
            sink_.EmitFile(Op::MovF, Dest::W, low);
        return;
    }
    for (unsigned i = 0; i < SizeOf(a); ++i) {
        LoadToW(GetOperandByte(plan.destination, i, w));
        StoreW(IsIndirect(a) ? PositionedByte(a, i, w) : GetOperandByte(a, i, w));
    }
}

void Translator::GenShiftConstant(bool left, const OPERAND_RECORD& a, const OPERAND_RECORD& b, unsigned n, WRecord& w) {
    const ShiftPlan plan = PlanShift(left, a, b);
    const OPERAND_RECORD& d = plan.destination;
    const OPERAND_RECORD& s = plan.source;
    const unsigned width = plan.width;
    const unsigned sizeD = SizeOf(d);
    const unsigned sizeS = SizeOf(s);
    const bool inPlace = sameLocation(d, s);
    const Op rotate = left ? RotateLeftOp() : RotateRightOp();
    auto dest = [&](unsigned i) { return IsIndirect(d) ? PositionedByte(d, i, w) : GetOperandByte(d, i, w); };
    auto src = [&](unsigned k) { return inPlace && IsIndirect(s) ? PositionedByte(s, k, w) : GetOperandByte(s, k, w); };
    auto clearDest = [&](unsigned i) {
        if (i < 8 && (shiftDeadBytes_ & (1u << i)) != 0) return;
        EmitOnByte(Op::ClrF, Dest::W, dest(i));
    };

    unsigned bytes = n / 8;
    const unsigned bits = n % 8;
    if (n == 8 * width - 1) {
        // Every byte 0 and one bit carried over.
        const unsigned top = width - 1;
        if (inPlace) {
            EmitOnByte(left ? RotateRightOp() : RotateLeftOp(), Dest::W, src(left ? 0 : top));
            for (unsigned i = 0; i < sizeD; ++i) clearDest(i);
            const ByteRef target = dest(left ? top : 0);
            EmitBitAddress(Op::BTFSC, regs_.statusCarryBit);
            sink_.EmitBit(Op::BSF, target.file(), left ? 7 : 0);
        } else {
            for (unsigned i = 0; i < sizeD; ++i) clearDest(i);
            const ByteRef target = dest(left ? top : 0);
            const ByteRef from = src(left ? 0 : sizeS - 1);
            sink_.EmitBit(Op::BTFSC, from.file(), left ? 0 : 7);
            sink_.EmitBit(Op::BSF, target.file(), left ? 7 : 0);
        }
        FinishShift(plan, a, w);
        return;
    }

    if (!left && inPlace && bytes > 0 && width > 1) {
        for (unsigned i = 0; i < width; ++i) {
            if (i + bytes >= sizeS) {
                clearDest(i);
            } else {
                LoadToW(src(i + bytes));
                StoreW(dest(i));
            }
        }
        bytes = 0;
    }
    const uint8_t mask = left ? static_cast<uint8_t>(0xFF << bits) : static_cast<uint8_t>(0xFF >> bits);
    const unsigned maskIndex = left ? bytes : width - bytes - 1;

    unsigned done = 0;
    if (bits > 3 && width == bytes + 1) {
        // Four bits by a nibble swap of the one byte that remains.
        const unsigned target = left ? width - 1 : 0;
        if (inPlace && width == 1) {
            EmitOnByte(Op::SwapF, Dest::F, dest(0));
        } else {
            EmitOnByte(Op::SwapF, Dest::W, src(left ? 0 : width - 1));
            StoreW(dest(target));
            for (unsigned i = 0; i < sizeD; ++i)
                if (i != target) clearDest(i);
        }
        done = 4;
    } else {
        if (bits == 1) EmitBitAddress(Op::BCF, regs_.statusCarryBit);
        if ((bytes > 0 || !inPlace) && bits > 0) {
            if (left && inPlace) {
                GenShiftByBytes(d, s, 0, bytes, w);
            } else if (left) {
                for (unsigned i = 0; i < width; ++i) {
                    if (i < bytes) {
                        clearDest(i);
                    } else if (i - bytes >= sizeS) {
                        const ByteRef byte = dest(i);
                        EmitOnByte(Op::ClrF, Dest::W, byte);
                        EmitOnByte(rotate, Dest::F, byte);
                    } else {
                        EmitOnByte(rotate, Dest::W, src(i - bytes));
                        StoreW(dest(i));
                    }
                }
                done = 1;
            } else {
                for (unsigned i = width; i-- > 0;) {
                    if (i + bytes >= sizeS) {
                        clearDest(i);
                    } else {
                        EmitOnByte(rotate, Dest::W, src(i + bytes));
                        StoreW(dest(i));
                    }
                }
                done = 1;
            }
        }
    }
    for (unsigned r = done; r < bits; ++r) {
        if (left) {
            for (unsigned i = bytes; i < width; ++i) EmitOnByte(rotate, Dest::F, dest(i));
        } else {
            for (unsigned i = width - bytes; i-- > 0;) EmitOnByte(rotate, Dest::F, dest(i));
        }
    }
    if (bits != 1 && maskIndex < sizeD) {
        sink_.Emit(Op::MovLW, mask);
        EmitOnByte(Op::AndWF, Dest::F, dest(maskIndex));
    }
    if (!left && !inPlace)
        for (unsigned i = width; i < sizeD; ++i) clearDest(i);
    FinishShift(plan, a, w);
}

bool Translator::ShiftCombinedAtOnce(const ResolvedItem& item, uint32_t index) {
    if (regs_.pointerHigh == kNoRegister || sink_.settings().optimization == 0 || index + 1 > last_) return false;
    const PR_ITEM& shift = items_->at(index);
    PR_ITEM& next = items_->at(index + 1);
    const unsigned size = SizeOf(shift.a);
    if (shift.a.kind != ok::W || (size != 2 && size != 4) || shift.c.kind != ok::Const ||
        type_code::IsFieldType(shift.a.type) || type_code::IsFieldType(shift.b.type) ||
        shift.b.type < type_code::Byte || shift.b.type > type_code::SDWord || SizeOf(shift.b) != size)
        return false;
    const uint32_t n = static_cast<uint32_t>(shift.c.value);
    if (n == 0 || n >= 8 * size) return false;
    if ((next.kind != pk::Xor && next.kind != pk::BitOr) || next.label != 0 || next.line != shift.line ||
        !PlainVariable(next.a) || next.a.type != shift.a.type)
        return false;
    auto sameVariable = [](const OPERAND_RECORD& x, const OPERAND_RECORD& y) {
        return x.kind == y.kind && x.value == y.value && x.offset == y.offset && x.type == y.type && x.bit == y.bit;
    };
    const bool wInC = next.c.kind == ok::W && SizeOf(next.c) == size && sameVariable(next.b, next.a);
    const bool wInB = next.b.kind == ok::W && SizeOf(next.b) == size && sameVariable(next.c, next.a);
    if (!wInB && !wInC) return false;
    // An item after the combination that reads W or the scratch bytes expects the shift's result.
    if (index + 2 <= last_) {
        const PR_ITEM& after = items_->at(index + 2);
        auto readsResult = [&](const OPERAND_RECORD& o) {
            return o.kind == ok::W || (o.kind == ok::Addr && o.value >= pseudo_register::ScratchByte0 &&
                                       o.value <= pseudo_register::ScratchByte3);
        };
        if (readsResult(after.a) || readsResult(after.b) || readsResult(after.c) || after.kind == pk::MachCode)
            return false;
    }
    const OPERAND_RECORD& s = item.b;
    const ResolvedItem combine = ResolveItemOperands(procedure_, index + 1);
    const OPERAND_RECORD& a = combine.a;
    auto plainPlace = [&](const OPERAND_RECORD& o) {
        return o.kind == ok::Addr && o.bit == 0 && o.value >= 0 && o.value < regs_.dataAddressLimit && !IsIndirect(o) &&
               o.value != regs_.pointerLow && o.value != regs_.pointerHigh;
    };
    if (!plainPlace(a)) return false;
    const bool left = shift.kind == pk::ShiftLeft;
    const unsigned bytes = n / 8;
    const unsigned bits = n % 8;
    // The bytes the shift leaves zero: the lowest for a left shift, the highest for a right one.
    auto zero = [&](unsigned i) { return left ? i < bytes : i >= size - bytes; };
    const Op fileOp = next.kind == pk::Xor ? Op::XorWF : Op::IorWF;
    WRecord w;
    const bool same = plainPlace(s) && s.value == a.value;
    const bool apart = plainPlace(s) && (s.value + static_cast<int32_t>(size) <= a.value ||
                                         a.value + static_cast<int32_t>(size) <= s.value);
    if (bits >= 2 && (apart || same) && ShiftCombinedByProducts(s, a, left, size, n, fileOp)) {
        next.kind = pk::Nop;
        return true;
    }
    // Straight from the source into the variable, byte by byte (one pass through the carry at
    // most): a byte of the variable is changed only once no later byte of the result reads it.
    if (bits <= 1 && (apart || (same && (bits == 0 || bytes == 0 || 2 * bytes > size - 1)))) {
        if (bits == 1) EmitBitAddress(Op::BCF, regs_.statusCarryBit);
        // Without a pass through the carry, each byte of the variable is changed after the bytes of
        // the source it needs were read: upward for a right shift, downward for a left one.
        const bool upward = bits == 0 ? !left : left;
        for (unsigned k = 0; k < size; ++k) {
            const unsigned i = upward ? k : size - 1 - k;
            if (zero(i)) continue;
            const ByteRef from = GetOperandByte(s, left ? i - bytes : i + bytes, w);
            if (bits == 1)
                EmitOnByte(left ? RotateLeftOp() : RotateRightOp(), Dest::W, from);
            else
                LoadToW(from);
            EmitOnByte(fileOp, Dest::F, GetOperandByte(a, i, w));
        }
        next.kind = pk::Nop;
        return true;
    }
    // Through the scratch block: only the bytes that are not zero are made and combined.
    if (bytes == 0 || size != 4 || n == 8 * size - 1 || bits == 0) return false;
    uint8_t dead = 0;
    for (unsigned i = 0; i < size; ++i)
        if (zero(i)) dead = static_cast<uint8_t>(dead | (1u << i));
    shiftDeadBytes_ = dead;
    GenShift(left, item.a, item.b, item.c);
    shiftDeadBytes_ = 0;
    for (unsigned i = 0; i < size; ++i) {
        if (zero(i)) continue;
        const FileRef scratch = ScratchByte(i);
        LoadToW(ByteRef::File(scratch.address, scratch.reference));
        EmitOnByte(fileOp, Dest::F, GetOperandByte(a, i, w));
    }
    next.kind = pk::Nop;
    return true;
}

bool Translator::BitOfCountAtOnce(const ResolvedItem& item, uint32_t index) {
    if (regs_.pointerHigh == kNoRegister || sink_.settings().optimization == 0 || index + 1 > last_) return false;
    const PR_ITEM& mask = items_->at(index);
    PR_ITEM& shift = items_->at(index + 1);
    if (item.a.kind != ok::W || SizeOf(item.a) != 1 || shift.kind != pk::ShiftLeft || shift.label != 0 ||
        shift.line != mask.line)
        return false;
    const bool constantLast = item.c.kind == ok::Const;
    const OPERAND_RECORD& k = constantLast ? item.c : item.b;
    const OPERAND_RECORD& x = constantLast ? item.b : item.c;
    const OPERAND_RECORD& xItem = constantLast ? mask.b : mask.c;
    if (k.kind != ok::Const || k.value < 1 || k.value > 7 || SizeOf(x) != 1 || type_code::IsFieldType(x.type))
        return false;
    // The count's bits are read up to three times: a variable of ordinary RAM, or W kept in scratch.
    const bool countInW = isW(x);
    if (!countInW && !(x.kind == ok::Addr && !IsIndirect(x) && PlainVariable(xItem))) return false;
    const ResolvedItem s = ResolveItemOperands(procedure_, index + 1);
    if (s.b.kind != ok::Const || s.b.value != 1 || !isW(s.c) || SizeOf(s.c) != 1 || SizeOf(s.a) != 1 ||
        type_code::IsFieldType(s.a.type))
        return false;
    // The bit is made in its variable when that is ordinary RAM (no port sees the steps), else in
    // scratch byte 0 and then loaded into W.
    const bool intoW = isW(s.a);
    if (!intoW && !(s.a.kind == ok::Addr && !IsIndirect(s.a) && (shift.a.kind == ok::Dyn || PlainVariable(shift.a))))
        return false;
    WRecord w;
    const FileRef scratch = ScratchByte(0);
    const ByteRef bit = intoW ? ByteRef::File(scratch.address, scratch.reference) : GetOperandByte(s.a, 0, w);
    const FileRef counter = ScratchByte(1);
    const ByteRef count = countInW ? ByteRef::File(counter.address, counter.reference) : GetOperandByte(x, 0, w);
    if (!bit.isFile() || !count.isFile() || bit.sameFileAs(count)) return false;
    if (countInW) StoreW(count);
    const uint32_t bits = static_cast<uint32_t>(k.value);
    sink_.Emit(Op::MovLW, 1);
    if ((bits & 2) != 0) {
        sink_.EmitBit(Op::BTFSC, count.file(), 1);
        sink_.Emit(Op::MovLW, 4);
    }
    StoreW(bit);
    if ((bits & 1) != 0) {
        sink_.EmitBit(Op::BTFSC, count.file(), 0);
        EmitOnByte(Op::AddWF, Dest::F, bit);
    }
    if ((bits & 4) != 0) {
        sink_.EmitBit(Op::BTFSC, count.file(), 2);
        EmitOnByte(Op::SwapF, Dest::F, bit);
    }
    if (intoW) LoadToW(bit);
    shift.kind = pk::Nop;
    return true;
}

bool Translator::ShiftCombinedByProducts(const OPERAND_RECORD& source, const OPERAND_RECORD& a, bool left,
                                         unsigned size, unsigned n, Op fileOp) {
    const uint16_t productLow = ProductLow();
    if (productLow == kNoRegister) return false;
    const int bytes = static_cast<int>(n / 8);
    const unsigned bits = n % 8;
    // Source byte k times 2^m: its low product byte lands on result byte k + lowAt, its high one on
    // the byte above (a right shift by b is a left one by 8 - b, a byte further down).
    const unsigned m = left ? bits : 8 - bits;
    const int lowAt = left ? bytes : -bytes - 1;
    const ByteRef low = ByteRef::File(productLow);
    const ByteRef high = ByteRef::File(static_cast<uint16_t>(productLow + 1));
    WRecord w;
    // A product lands on the byte it was made from or on the bytes away from the shift's way: in
    // place, each source byte is read before anything is combined into it when the bytes are taken
    // downward for a left shift and upward for a right one.
    for (unsigned step = 0; step < size; ++step) {
        const unsigned k = left ? size - 1 - step : step;
        const int lowByte = static_cast<int>(k) + lowAt;
        const int highByte = lowByte + 1;
        const bool lowIn = lowByte >= 0 && lowByte < static_cast<int>(size);
        const bool highIn = highByte >= 0 && highByte < static_cast<int>(size);
        if (!lowIn && !highIn) continue;
        LoadToW(GetOperandByte(source, k, w));
        sink_.Emit(Op::MulLW, static_cast<uint16_t>(1u << m));
        if (lowIn) {
            LoadToW(low);
            EmitOnByte(fileOp, Dest::F, GetOperandByte(a, static_cast<unsigned>(lowByte), w));
        }
        if (highIn) {
            LoadToW(high);
            EmitOnByte(fileOp, Dest::F, GetOperandByte(a, static_cast<unsigned>(highByte), w));
        }
    }
    return true;
}

void Translator::GenShiftVariable(bool left, const OPERAND_RECORD& a, const OPERAND_RECORD& b, const OPERAND_RECORD& c,
                                  WRecord& w) {
    const ShiftPlan plan = PlanShift(left, a, b);
    const OPERAND_RECORD& d = plan.destination;
    const OPERAND_RECORD& s = plan.source;
    const unsigned sizeD = SizeOf(d);
    // A count the copy of the source would overwrite is taken first: one in the destination's bytes,
    // or a wider value W stands for (its bytes are the scratch bytes from 0, not W).
    const bool countInW = isW(c) && SizeOf(c) <= 2;
    const bool countIsDestination =
        sameLocation(c, d) || (isW(c) && !countInW) || overlaps(c, std::max<unsigned>(SizeOf(c), 1), d, sizeD);

    FileRef counter;
    if (sizeD == 2) {
        counter = ScratchByte(0);
    } else if (sizeD <= 1) {
        counter = ScratchByte(1);
    } else {
        const std::optional<int32_t> slot = sink_.TakeAnnouncedScratchSlot();
        if (!slot) InternalError("SHIFT SCR=" + std::to_string(line_), "bad SHIFT");
        const PROC_RECORD& procedure = procedures_.procedure(procedure_);
        const uint16_t address =
            *slot == 0 ? procedure.localsStart : procedure.scratchSlots.at(static_cast<size_t>(*slot));
        counter = {address, 0};
    }
    const uint16_t end = sink_.labels().NewLabel();
    const uint16_t loop = sink_.labels().NewLabel();
    auto copySource = [&]() {
        if (sameLocation(d, s) && d.type == s.type) return;
        for (unsigned i = 0; i < sizeD; ++i) CopyByte(d, i, s, i, w);
    };

    if (countInW) {
        sink_.EmitFile(Op::MovWF, counter);
        copySource();
        sink_.EmitFile(Op::MovF, Dest::F, counter);
    } else if (countIsDestination) {
        LoadToW(GetOperandByte(c, 0, w));
        sink_.EmitFile(Op::MovWF, counter);
        copySource();
        sink_.EmitFile(Op::MovF, Dest::W, counter);
    } else {
        copySource();
        LoadToW(GetOperandByte(c, 0, w));
        sink_.EmitFile(Op::MovWF, counter);
    }
    const int loopStep = w.fsrStep;
    EmitBitAddress(Op::BTFSC, regs_.statusZeroBit);
    sink_.EmitJump(end);
    sink_.StartInsnBlock(loop);
    EmitBitAddress(Op::BCF, regs_.statusCarryBit);
    const Op rotate = left ? RotateLeftOp() : RotateRightOp();
    auto dest = [&](unsigned i) { return IsIndirect(d) ? PositionedByte(d, i, w) : GetOperandByte(d, i, w); };
    if (left) {
        for (unsigned i = 0; i < sizeD; ++i) EmitOnByte(rotate, Dest::F, dest(i));
    } else {
        for (unsigned i = sizeD; i-- > 0;) EmitOnByte(rotate, Dest::F, dest(i));
    }
    MovePointerTo(w, loopStep);  // every pass starts where the first did
    sink_.EmitFile(Op::DecFSZ, Dest::F, counter);
    sink_.EmitJump(loop);
    sink_.StartInsnBlock(end);
    FinishShift(plan, a, w);
}

}  // namespace zul::compiler
