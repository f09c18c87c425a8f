// Moves, sign extension, byte composition and complement.
//
// In: resolved MOVE, MOVE SE, MOVE PART and NOT items (A the destination, B the source, C a
// modifier). Out: the byte moves, bit-to-value conversions, bit-field stores, block copies, float
// negations, byte extractions and compositions, and complements that realise them.
#include "Translator.h"

#include "CodeLabels.h"
#include "SelectedPart.h"
#include "Types.h"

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

// The 4-byte scratch form of a W value, as a block copy and the complement use it.
OPERAND_RECORD scratchForm(const OPERAND_RECORD& operand, uint16_t scratchAddress) {
    OPERAND_RECORD block = operand;
    block.kind = ok::Addr;
    block.value = scratchAddress;
    block.type = type_code::DWord;
    block.offset = 0;
    return block;
}

}  // namespace

void Translator::GenMove(uint8_t kind, OPERAND_RECORD a, OPERAND_RECORD b, const OPERAND_RECORD& c,
                         bool valueMayLieInPlace) {
    WRecord w;
    const auto isPointerRegister = [&](const OPERAND_RECORD& o) {
        return o.kind == ok::Addr && o.value == regs_.pointerLow;
    };
    const bool blockMove = c.kind == ok::Const && c.value != 1;
    if (isPointerRegister(a) && !blockMove && RaisesPointerBank(b)) {
        LoadToW(ByteRef::Constant(static_cast<uint32_t>(b.value) & 0xFF));
        StoreW(ByteRef::File(regs_.pointerLow));
        SetPointerBank(ByteRef::Constant(static_cast<uint32_t>(b.value) >> 8));
        pointerBankRaised_ = true;
        pointerBankForCall_ = true;
        return;
    }
    if (part_.PointerSize() == 2 && regs_.pointerHigh == kNoRegister && !blockMove) {
        // The pointer register's bank bit moves with its byte.
        if (isPointerRegister(a) && !isPointerRegister(b) && SizeOf(b) >= 2) {
            if (IsIndirect(b)) {
                const OPERAND_RECORD inW = NewWOperandTyped(type_code::Word);
                GenMove(pk::Move, inW, b, c);
                b = inW;
            }
            LoadToW(GetOperandByte(b, 0, w));
            SetPointerBank(GetOperandByte(b, 1, w));
            StoreW(ByteRef::File(regs_.pointerLow));
            GenAdjustFsr(w);
            return;
        }
        if (isPointerRegister(b) && !isPointerRegister(a) && SizeOf(a) >= 2 && !IsIndirect(a)) {
            GenMoveByteViaW(GetOperandByte(a, 0, w), ByteRef::File(regs_.pointerLow));
            GetPointerBank(GetOperandByte(a, 1, w));
            for (unsigned i = 2; i < SizeOf(a); ++i) GenMoveByteViaW(GetOperandByte(a, i, w), ByteRef::Constant(0));
            return;
        }
    }
    if (part_.PointerSize() == 2 && regs_.pointerHigh != kNoRegister) {
        // FSR0H moves with FSR0L.
        if (a.kind == ok::Addr && a.value == regs_.pointerLow) a.type = type_code::Word;
        if (b.kind == ok::Addr && b.value == regs_.pointerLow) b.type = type_code::Word;
    }
    // A move of W into itself does nothing, unless it inverts a float's sign.
    const bool invertsSign = c.kind == ok::Const && c.value == 255;
    if (isW(a) && isW(b) && a.type == b.type && !invertsSign) return;
    const bool sameValue = sameLocation(a, b) && a.type == b.type && !type_code::IsFieldType(a.type);

    if (c.kind == ok::Const && c.value != 1) {
        GenMoveBytes(a, b, static_cast<uint32_t>(c.value), w);
    } else if (a.type == type_code::Bit && b.kind == ok::Const) {
        EmitBitAddress(b.value != 0 ? Op::BSF : Op::BCF, BitAddressOf(a), BitReference(a));
    } else if (b.type == type_code::Bit) {
        GenBitToValue(a, b, c.kind == ok::Const && c.value == 1, w);
    } else if (!type_code::IsFieldType(a.type)) {
        if (!sameValue) {
            const unsigned size = SizeOf(a);
            // Bytes go from the top down, unless the destination overlaps the source from below
            // (a value moved one place down in RAM): then the lower bytes go first, so that no
            // source byte is overwritten before it is read.
            const bool overlapsFromBelow = a.kind == ok::Addr && b.kind == ok::Addr && !IsIndirect(a) &&
                                           !IsIndirect(b) && a.value < b.value &&
                                           a.value + static_cast<int32_t>(size) > b.value;
            // A narrower value in RAM stored through the pointer may lie in the pointed bytes
            // themselves (w->v = u.b[1], w pointing to u, or u.h[1] into the 32-bit u.v): the bytes
            // go from the bottom up, the value's first and the extension after them, so that no byte
            // of the value is cleared before it is read. A temporary, which no pointer reaches,
            // keeps the order of any other move.
            const bool narrowerIntoPointed = valueMayLieInPlace && IsIndirect(a) && b.kind == ok::Addr &&
                                             !IsIndirect(b) && SizeOf(b) < size &&
                                             (b.value < ScratchByte(0).address || b.value > ScratchByte(3).address);
            const bool ascending = (isW(b) && SizeOf(b) == 2) || (isW(a) && size > 2) ||
                                   (SizeOf(b) == 4 && (IsIndirect(a) || IsIndirect(b))) || overlapsFromBelow ||
                                   narrowerIntoPointed;
            for (unsigned k = 0; k < size; ++k) {
                const unsigned i = ascending ? k : size - 1 - k;
                const ByteRef destination = GetOperandByte(a, i, w);
                GenMoveByteViaW(destination, GetOperandByte(b, i, w));
            }
        }
    } else {
        GenStoreBitField(FieldOf(a, w), b, w);
    }

    const unsigned from = SizeOf(b);
    const bool narrower = from > 0 && from < SizeOf(a) && !type_code::IsFieldType(b.type);
    const bool extend = kind == pk::MoveSE ? narrower && IsSignedType(b.type)
                                           : narrower && IsSignedType(a.type) && IsSignedType(b.type);
    if (extend && b.kind != ok::Const) GenSignExtend(a, from, w);
    GenAdjustFsr(w);
}

void Translator::GenSignExtend(const OPERAND_RECORD& a, unsigned n, WRecord& w) {
    const unsigned m = SizeOf(a);
    if (m <= n || n == 0) return;
    ByteRef sign;
    std::vector<ByteRef> upper;
    if (isW(a)) {
        if (n == 1 && m == 2) {
            sink_.EmitFile(Op::MovWF, ScratchByte(0));
            sign = ByteRef::File(ScratchByte(0).address);
            upper.push_back(ByteRef::File(ScratchByte(3).address));
        } else {
            sign = ByteRef::File(ScratchByte(n - 1).address);
            for (unsigned k = n; k < m; ++k) upper.push_back(ByteRef::File(ScratchByte(k).address));
        }
    } else if (IsIndirect(a)) {
        // Behind the pointer the sign is spread through W, so that no access hangs on a skip.
        const ByteRef top = PositionedByte(a, n - 1, w);
        sink_.Emit(Op::MovLW, 0);
        sink_.EmitBit(Op::BTFSC, top.file(), 7);
        sink_.Emit(Op::MovLW, 0xFF);
        for (unsigned k = n; k < m; ++k) StoreW(GetOperandByte(a, k, w));
        return;
    } else {
        sign = GetOperandByte(a, n - 1, w);
        for (unsigned k = n; k < m; ++k) upper.push_back(GetOperandByte(a, k, w));
    }
    if (m == 4) {
        const uint16_t over = sink_.labels().NewLabel();
        sink_.EmitBit(Op::BTFSS, sign.file(), 7);
        sink_.EmitJump(over);
        for (const ByteRef& byte : upper) EmitOnByte(Op::DecF, Dest::F, byte);
        sink_.StartInsnBlock(over);
    } else {
        sink_.EmitBit(Op::BTFSC, sign.file(), 7);
        EmitOnByte(Op::DecF, Dest::F, upper.front());
    }
}

// A receives 0 or 1 from the bit (its complement when invert).
void Translator::GenBitToValue(const OPERAND_RECORD& a, const OPERAND_RECORD& bit, bool invert, WRecord& w) {
    const uint16_t bitAddress = BitAddressOf(bit);
    const uint16_t reference = BitReference(bit);
    const Op test = invert ? Op::BTFSS : Op::BTFSC;
    const unsigned size = std::max<unsigned>(SizeOf(a), 1);
    const OPERAND_RECORD place = isW(a) && size > 2 ? scratchForm(a, ScratchByte(0).address) : a;
    if (isW(a) && size <= 2) {
        sink_.Emit(Op::MovLW, 0);
        EmitBitAddress(test, bitAddress, reference);
        sink_.Emit(Op::MovLW, 1);
    } else if (bitAddress == regs_.statusZeroBit || BitLiesIn(bitAddress, place)) {
        // CLRF would change the bit before it is tested.
        const ByteRef low = GetOperandByte(a, 0, w);
        sink_.Emit(Op::MovLW, 0);
        EmitBitAddress(test, bitAddress, reference);
        if (bitAddress == regs_.statusZeroBit) {
            sink_.Emit(Op::XorLW, 1);
        } else {
            sink_.Emit(Op::MovLW, 1);
        }
        StoreW(low);
    } else {
        const ByteRef low = PositionedByte(a, 0, w);
        EmitOnByte(Op::ClrF, Dest::W, low);
        EmitBitAddress(test, bitAddress, reference);
        EmitOnByte(Op::IncF, Dest::F, low);
    }
    for (unsigned i = 1; i < size; ++i) GenMoveByteViaW(GetOperandByte(a, i, w), ByteRef::Constant(0));
}

// A block copy of `count` bytes; 255: a 4-byte float copy with its sign (bit 7 of byte 1) inverted.
void Translator::GenMoveBytes(const OPERAND_RECORD& a, const OPERAND_RECORD& b, uint32_t count, WRecord& w) {
    const bool invert = count == 255;
    const uint32_t bytes = invert ? 4 : count;
    const uint16_t scratch = ScratchByte(0).address;
    const OPERAND_RECORD to = isW(a) ? scratchForm(a, scratch) : a;
    OPERAND_RECORD from = isW(b) ? scratchForm(b, scratch) : b;
    bool invertAtRunTime = invert;
    if (invert && from.kind == ok::Const) {
        // Zero (exponent byte 0) stays zero.
        if ((from.value & 0xFF) != 0) from.value ^= 0x8000;
        invertAtRunTime = false;
    }
    for (uint32_t i = 0; i < bytes; ++i) {
        if (invertAtRunTime && i == 1) {
            // The sign is inverted only when the exponent byte is not 0: a zero stays four zero
            // bytes. Only the literal XORLW follows the skip, so no bank selection falls between.
            LoadToW(RawByte(from, 1, w));
            SkipWhenZero(RawByte(from, 0, w));
            sink_.Emit(Op::XorLW, 0x80);
            StoreW(RawByte(to, 1, w));
            continue;
        }
        const ByteRef destination = RawByte(to, i, w);
        GenMoveByteViaW(destination, RawByte(from, i, w));
    }
}

void Translator::GenParallelMove(const std::vector<BytePair>& pairs) {
    const BytePair* intoW = nullptr;
    bool wHeld = false;  // W already holds its destination's value
    bool constantNeedsW = false;
    for (const BytePair& pair : pairs) {
        if (pair.destination.isW()) {
            if (pair.source.isW())
                wHeld = true;
            else
                intoW = &pair;
        } else if (pair.source.isConst() && (pair.source.value & 0xFF) != 0) {
            constantNeedsW = true;
        }
    }
    for (const BytePair& pair : pairs)
        if (pair.source.isW() && !pair.destination.isW()) GenMoveByteViaW(pair.destination, pair.source);
    const bool keepW = wHeld && constantNeedsW;
    if (keepW) sink_.EmitFile(Op::MovWF, ScratchByte(0));
    for (const BytePair& pair : pairs)
        if (!pair.source.isW() && !pair.destination.isW()) GenMoveByteViaW(pair.destination, pair.source);
    if (keepW) sink_.EmitFile(Op::MovF, Dest::W, ScratchByte(0));
    if (intoW != nullptr) GenMoveByteViaW(intoW->destination, intoW->source);
}

void Translator::GenMovePart(const ResolvedItem& item, uint32_t& index) {
    WRecord w;
    const OPERAND_RECORD& a = item.a;
    std::vector<BytePair> pairs;
    auto byteOf = [&](const OPERAND_RECORD& operand, unsigned n) { return GetOperandByte(operand, n, w); };

    if (item.c.kind == ok::Const && item.c.value >= 1000) {
        // Byte extraction: A's byte 0 := byte (C and 3) of B, the rest of A 0.
        pairs.push_back({byteOf(a, 0), byteOf(item.b, static_cast<unsigned>(item.c.value & 3))});
        for (unsigned i = 1; i < std::min<unsigned>(SizeOf(a), 4); ++i)
            pairs.push_back({byteOf(a, i), ByteRef::Constant(0)});
        GenParallelMove(pairs);
        GenAdjustFsr(w);
        return;
    }

    auto nextIs = [&](uint32_t at, uint8_t kind) { return at <= lastIndex() && ItemAt(at).kind == kind; };
    if (isW(a) && SizeOf(a) == 4 && a.type == type_code::DWord && nextIs(index + 1, pk::MovePart)) {
        // Four parts over two items; the first part lands in the most significant bytes.
        const ResolvedItem second = ResolveItemOperands(procedure_, index + 1);
        OPERAND_RECORD destination = a;
        uint32_t consumed = index + 1;
        if (nextIs(index + 2, pk::Move) && ItemAt(index + 2).b.kind == ok::W) {
            destination = ResolveItemOperands(procedure_, index + 2).a;
            consumed = index + 2;
        }
        const unsigned size = SizeOf(destination);
        int counter = 4;
        for (const OPERAND_RECORD* part : {&item.b, &item.c, &second.b, &second.c}) {
            if (counter <= 0) break;
            const int partSize = std::max<int>(SizeOf(*part), 1);
            counter = std::max(counter - partSize, 0);
            if (static_cast<unsigned>(counter) < size)
                pairs.push_back({byteOf(destination, counter), byteOf(*part, 0)});
            if (partSize >= 2 && static_cast<unsigned>(counter) + 1 < size)
                pairs.push_back({byteOf(destination, counter + 1), byteOf(*part, 1)});
        }
        index = consumed;
    } else {
        OPERAND_RECORD destination = a;
        if (isW(a) && nextIs(index + 1, pk::Move) && ItemAt(index + 1).b.kind == ok::W) {
            destination = ResolveItemOperands(procedure_, index + 1).a;
            ++index;
        }
        const unsigned size = SizeOf(destination);
        if (size > 1) pairs.push_back({byteOf(destination, 1), byteOf(item.b, 0)});
        pairs.push_back({byteOf(destination, 0), byteOf(item.c, 0)});
        if (size == 4) {
            pairs.push_back({byteOf(destination, 2), ByteRef::Constant(0)});
            pairs.push_back({byteOf(destination, 3), ByteRef::Constant(0)});
        }
    }
    GenParallelMove(pairs);
    GenAdjustFsr(w);
}

// A := NOT B.
void Translator::GenNot(ResolvedItem item, uint32_t& index) {
    if (item.a.type == type_code::Bit && item.b.type == type_code::Bit) {
        GenBitAssign(pk::BitToNotBit, item.a, item.b);
        return;
    }
    OPERAND_RECORD a = item.a;
    OPERAND_RECORD b = item.b;
    const unsigned resultSize = SizeOf(a);
    if (isW(a) && (resultSize == 1 || resultSize == 2 || resultSize == 4) && index + 1 <= lastIndex()) {
        const PR_ITEM& next = ItemAt(index + 1);
        if (next.kind == pk::Move && next.b.kind == ok::W && next.label == 0 &&
            types_.TypeByteSize(next.b.type) == resultSize) {
            const OPERAND_RECORD store = ResolveItemOperands(procedure_, index + 1).a;
            // Only into a location of the complement's own size: a wider one is zero- or
            // sign-extended by the move.
            if (store.kind == ok::Addr && SizeOf(store) == resultSize) {
                a = store;
                ++index;
            }
        }
    }
    if (b.kind != ok::Addr && !isW(b))
        InternalError("MOVEBAD SCR=" + std::to_string(line_) + " TYPE=" + std::to_string(b.kind), "bad move");

    const uint16_t scratch = ScratchByte(0).address;
    if (isW(a) && SizeOf(a) == 4) a = scratchForm(a, scratch);
    if (isW(b) && SizeOf(b) == 4) b = scratchForm(b, scratch);
    const unsigned sa = SizeOf(a);
    const unsigned sb = SizeOf(b);
    // NOT of a narrower signed value is the sign extension of the complement.
    const bool signedNarrower = IsSignedType(b.type) && sb < sa;
    WRecord w;
    const FileRef s0 = ScratchByte(0);
    const FileRef s3 = ScratchByte(3);
    auto allOnes = [&](ByteRef byte) {
        if (signedNarrower) {
            EmitOnByte(Op::ClrF, Dest::W, byte);
            return;
        }
        EmitOnByte(Op::ClrF, Dest::W, byte);
        EmitOnByte(Op::DecF, Dest::F, byte);
    };
    auto complementInto = [&](ByteRef to, ByteRef from) {
        LoadToW(from);
        StoreW(to);
        EmitOnByte(Op::ComF, Dest::F, to);
    };

    if (b.kind == ok::Addr && a.kind == ok::Addr && sameLocation(a, b)) {
        for (unsigned i = 0; i < sa; ++i) EmitOnByte(Op::ComF, Dest::F, GetOperandByte(a, i, w));
    } else if (b.kind == ok::Addr && a.kind == ok::Addr) {
        complementInto(PositionedByte(a, 0, w), GetOperandByte(b, 0, w));
        if (sa >= 2) {
            if (sb == 1) {
                allOnes(PositionedByte(a, 1, w));
            } else {
                const ByteRef from = GetOperandByte(b, 1, w);
                complementInto(PositionedByte(a, 1, w), from);
            }
        }
        if (sa == 4) {
            if (sb == 4) {
                for (unsigned i = 2; i < 4; ++i) {
                    const ByteRef from = GetOperandByte(b, i, w);
                    complementInto(PositionedByte(a, i, w), from);
                }
            } else if (signedNarrower) {
                for (unsigned i = 2; i < 4; ++i) EmitOnByte(Op::ClrF, Dest::W, GetOperandByte(a, i, w));
            } else {
                sink_.Emit(Op::MovLW, 0xFF);
                StoreW(GetOperandByte(a, 2, w));
                StoreW(GetOperandByte(a, 3, w));
            }
        }
    } else if (b.kind == ok::Addr) {  // into W (1 or 2 bytes)
        if (sa == 2) {
            if (sb >= 2) {
                LoadToW(GetOperandByte(b, 1, w));
                sink_.EmitFile(Op::MovWF, s3);
                sink_.EmitFile(Op::ComF, Dest::F, s3);
            } else {
                allOnes(ByteRef::File(s3.address));
            }
        }
        LoadToW(GetOperandByte(b, 0, w));
        sink_.Emit(Op::XorLW, 0xFF);
    } else if (isW(a)) {  // W into W
        if (sa == 2 && sb == 2) {
            sink_.EmitFile(Op::ClrF, s0);
            sink_.EmitFile(Op::DecF, Dest::F, s0);
            sink_.EmitFile(Op::XorWF, Dest::F, s0);
            sink_.Emit(Op::MovLW, 0xFF);
            sink_.EmitFile(Op::XorWF, Dest::F, s3);
            sink_.EmitFile(Op::MovF, Dest::W, s0);
        } else {
            sink_.Emit(Op::XorLW, 0xFF);
            if (sa == 2 && sb == 1) allOnes(ByteRef::File(s3.address));
        }
    } else {  // W into a variable
        sink_.Emit(Op::XorLW, 0xFF);
        StoreW(GetOperandByte(a, 0, w));
        if (sa >= 2) {
            if (sb == 1) {
                allOnes(PositionedByte(a, 1, w));
            } else {
                sink_.Emit(Op::MovLW, 0xFF);
                sink_.EmitFile(Op::XorWF, Dest::W, s3);
                StoreW(GetOperandByte(a, 1, w));
            }
        }
        if (sa > 2) {
            if (signedNarrower) {
                for (unsigned i = 2; i < sa; ++i) EmitOnByte(Op::ClrF, Dest::W, GetOperandByte(a, i, w));
            } else {
                sink_.Emit(Op::MovLW, 0xFF);
                StoreW(GetOperandByte(a, 2, w));
                StoreW(GetOperandByte(a, 3, w));
            }
        }
    }
    if (signedNarrower) GenSignExtend(a, sb, w);
    GenAdjustFsr(w);
}

void Translator::GenExtendResult(const OPERAND_RECORD& a, unsigned from, bool signExtend, WRecord& w) {
    const unsigned size = SizeOf(a);
    if (from == 0 || from >= size) return;
    if (signExtend && IsIndirect(a)) {
        GenSignExtend(a, from, w);  // writes every upper byte
        return;
    }
    for (unsigned i = from; i < size; ++i) {
        const ByteRef byte = GetOperandByte(a, i, w);
        EmitOnByte(Op::ClrF, Dest::W, byte);
        if (!signExtend) continue;
        const ByteRef top = GetOperandByte(a, from - 1, w);
        if (top.isW() && regs_.wreg == kNoRegister) {
            // W cannot be bit-tested on this core: its copy in scratch byte 0 is.
            sink_.EmitFile(Op::MovWF, ScratchByte(0));
            sink_.EmitBit(Op::BTFSC, ScratchByte(0), 7);
        } else if (top.isW())
            EmitBitAddress(Op::BTFSC, static_cast<uint16_t>(regs_.wreg * 8 + 7));
        else
            sink_.EmitBit(Op::BTFSC, top.file(), 7);
        EmitOnByte(Op::DecF, Dest::F, byte);
    }
}

}  // namespace zul::compiler
