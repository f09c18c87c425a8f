// Addition, subtraction, negation and bitwise logic.
//
// In: resolved ADD, SUB, BIT AND, XOR and BIT OR items (A := B op C) on values of 1, 2 or 4 bytes.
// Out: byte-by-byte code from byte 0 up, the carry or borrow passed along; shortcuts for constants,
// W, results computed in place and single-bit masks; the bytes of A beyond the computed ones cleared
// or sign-filled.
#include "Translator.h"

#include "Diagnostics.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "HexDigits.h"
#include "IdentifierTable.h"
#include "SelectedPart.h"

#include <algorithm>
#include <utility>

namespace zul::compiler {

using isa::Dest;
using isa::Op;
namespace ok = operand_kind;
namespace pk = pr_kind;

namespace {

bool sameLocation(const OPERAND_RECORD& a, const OPERAND_RECORD& b) {
    return a.kind == ok::Addr && b.kind == ok::Addr && a.value == b.value;
}

uint32_t applyLogic(uint8_t kind, uint32_t b, uint32_t c) {
    switch (kind) {
    case pk::BitAnd:
        return b & c;
    case pk::Xor:
        return b ^ c;
    default:
        return b | c;
    }
}

bool isSingleBit(unsigned v) { return v != 0 && (v & (v - 1)) == 0; }

unsigned bitNumber(unsigned singleBit) {
    unsigned n = 0;
    while ((singleBit >> n) != 1) ++n;
    return n;
}

}  // namespace

Translator::ByteTriple Translator::OperandBytes(const OPERAND_RECORD& a, const OPERAND_RECORD& b,
                                                const OPERAND_RECORD& c, unsigned i, WRecord& w) {
    ByteTriple bytes;
    bytes.a = IsIndirect(a) ? PositionedByte(a, i, w) : GetOperandByte(a, i, w);
    bytes.b = sameLocation(a, b) && a.type == b.type ? bytes.a : GetOperandByte(b, i, w);
    bytes.c = sameLocation(a, c) && a.type == c.type ? bytes.a : GetOperandByte(c, i, w);
    return bytes;
}

bool Translator::MoveConstantResult(uint8_t kind, const OPERAND_RECORD& a, const OPERAND_RECORD& b,
                                    const OPERAND_RECORD& c) {
    if (b.kind != ok::Const || c.kind != ok::Const) return false;
    const uint32_t x = static_cast<uint32_t>(b.value);
    const uint32_t y = static_cast<uint32_t>(c.value);
    uint32_t r = 0;
    switch (kind) {
    case pk::Add:
        r = x + y;
        break;
    case pk::Sub:
        r = x - y;
        break;
    default:
        r = applyLogic(kind, x, y);
        break;
    }
    const unsigned size = SizeOf(a);
    const uint16_t type = size == 4 ? type_code::DWord : size == 2 ? type_code::Word : type_code::Byte;
    GenMove(pk::Move, a, NewConstOperandTyped(static_cast<int32_t>(r), type), NewNoneOperand());
    return true;
}

// --- addition ---

void Translator::GenAdd(OPERAND_RECORD a, OPERAND_RECORD b, OPERAND_RECORD c) {
    WRecord w;
    if (part_.PointerSize() == 2 && a.kind == ok::Addr && a.value == regs_.pointerLow) {
        if (regs_.pointerHigh == kNoRegister) {
            // The sum is made in W and moved in with the pointer register's bank bit.
            const OPERAND_RECORD inW = NewWOperandTyped(type_code::Word);
            GenAdd(inW, b, c);
            GenMove(pr_kind::Move, a, inW, NewNoneOperand());
            return;
        }
        a.type = type_code::Word;
    }
    if (MoveConstantResult(pk::Add, a, b, c)) return;
    if (a.kind == ok::Addr && a.value == regs_.pointerLow && (RaisesPointerBank(b) || RaisesPointerBank(c))) {
        // The sum's low byte goes into the pointer register, the constant's bank into its bank bit.
        OPERAND_RECORD& base = RaisesPointerBank(b) ? b : c;
        const uint32_t bank = static_cast<uint32_t>(base.value) >> 8;
        const bool wholeBank = (base.value & 0xFF) == 0;
        base = NewConstOperandTyped(base.value & 0xFF, type_code::Byte);
        // Only the bank added (a pointer kept as its low byte while a stored value was made):
        // the byte itself is moved in.
        if (wholeBank)
            GenMove(pk::Move, a, &base == &b ? c : b, NewNoneOperand());
        else
            GenAdd(a, b, c);
        SetPointerBank(ByteRef::Constant(bank));
        pointerBankRaised_ = true;
        return;
    }
    for (const OPERAND_RECORD* operand : {&b, &c}) {
        // Such an address kept as a one-byte value anywhere else would lose its bank.
        if (RaisesPointerBank(*operand) && SizeOf(*operand) <= 1) {
            diagnostics_.SetErrorContext(ToHex3(static_cast<uint32_t>(operand->value)) +
                                         " is out of the RAM range of 8-bit pointers");
            throw Ecerror(code::ConstantOutOfRange, "constant address beyond the pointer's reach");
        }
    }
    const std::optional<OPERAND_RECORD> field = TakeBitFieldTarget(a);
    const bool bIsVariable = b.kind == ok::Addr;
    const bool cIsVariable = c.kind == ok::Addr;
    if (sameLocation(a, c) || (b.kind == ok::Const && (cIsVariable || isW(c))) ||
        (bIsVariable && cIsVariable && SizeOf(b) < SizeOf(c)))
        std::swap(b, c);

    const unsigned n = std::min<unsigned>(SizeOf(a), std::max(SizeOf(b), SizeOf(c)));
    // A result byte made in W waits in scratch byte 1, or in byte 2 when a source still to be read
    // lies there (an address computed from a four-byte index, held in a variable or, as a four-byte
    // W value, in scratch bytes 0 to 3).
    auto readsLater = [&](const OPERAND_RECORD& o, uint16_t address) {
        const bool inScratch = o.kind == ok::W && SizeOf(o) >= 3;
        const int32_t first = inScratch ? ScratchByte(0).address : o.value;
        return (inScratch || (o.kind == ok::Addr && !IsIndirect(o))) && address > first && address < first + SizeOf(o);
    };
    const FileRef parking = readsLater(b, ScratchByte(1).address) || readsLater(c, ScratchByte(1).address)
                                ? ScratchByte(2)
                                : ScratchByte(1);
    bool carry = false;
    bool previousInW = false;
    // An element address within its array's page: the low byte carries nothing into the high one.
    // Where repeated sequences are factored (from level 15 on) a high byte of 0 is still made by
    // CLRF and RLCF, so that it shares its sequence with sums that do carry; the CLRF is marked and
    // the size optimizer drops the RLCF where the sequence stays in place.
    const bool inPage = n == 2 && (IndexStaysInPage(b, c) || IndexStaysInPage(c, b));
    const OPERAND_RECORD& base = b.kind == ok::Const ? b : c;
    const bool marked =
        inPage && sink_.settings().optimization >= 15 && (static_cast<uint32_t>(base.value) >> 8 & 0xFF) == 0;
    const bool dropCarry = inPage && !marked;
    for (unsigned i = 0; i < n; ++i) {
        if (previousInW) EmitMovwfCached(w, parking);
        const ByteTriple bytes = OperandBytes(a, b, c, i, w);
        GenAddOperands(bytes.a, bytes.b, bytes.c, carry, i + 1 < n && !dropCarry);
        if (dropCarry) carry = false;
        previousInW = bytes.a.isW();
    }
    if (marked) MarkClearCarryRotation();
    GenExtendResult(a, n, IsSignedType(a.type) && (IsSignedType(b.type) || IsSignedType(c.type)), w);
    GenAdjustFsr(w);
    if (w.wFile >= 0) sink_.EmitFile(Op::MovF, Dest::W, {static_cast<uint16_t>(w.wFile), 0});
    StoreBitFieldTarget(field, w);
}

void Translator::MarkClearCarryRotation() {
    InsnList& l = sink_.list();
    const uint32_t last = l.count();
    if (last < 2) return;
    isa::InsnEntry& clear = l.entry(last - 1);
    const isa::InsnEntry& rotate = l.entry(last);
    const std::optional<isa::OpForm> clearForm = sink_.FormOf(clear.code);
    const std::optional<isa::OpForm> rotateForm = sink_.FormOf(rotate.code);
    if (clearForm && rotateForm && clearForm->op == Op::ClrF && *rotateForm == isa::OpForm{Op::RLCF, Dest::F} &&
        clear.fileAddress == rotate.fileAddress && clear.bank == rotate.bank)
        clear.flags |= isa::InsnFlag::CarryClear;
}

bool Translator::IndexStaysInPage(const OPERAND_RECORD& base, const OPERAND_RECORD& index) const {
    if (regs_.pointerHigh == kNoRegister || base.kind != ok::Const || SizeOf(base) != 2 || index.kind == ok::Const ||
        SizeOf(index) != 1 || IsSignedType(index.type) || type_code::IsFieldType(index.type))
        return false;
    // The last reference of the list may have been overwritten by a later one.
    const uint16_t reference = static_cast<uint16_t>(base.offset);
    if (reference == 0 || reference >= kScratchRefs) return false;
    const SCRATCH_REF* ref = sink_.list().scratchRef(reference);
    if (ref == nullptr || ref->kind != ref_kind::Identifier) return false;
    const IdentifierTable& ids = identifiers_;
    const uint16_t id = ref->type;
    if (!ids.IdHasAttribute(id_attr::Array, id)) return false;
    bool isBit = false;
    const uint32_t start = ids.GetIdAddress(id, isBit);
    const uint32_t bits = ids.GetIdBitSize(id);
    if (isBit || bits < 8 || start != ref->address) return false;
    // The address just past the array must lie in the page too: a pointer may point there.
    const uint32_t end = start + (bits + 7) / 8;
    const uint32_t from = static_cast<uint32_t>(base.value) & 0xFFFF;
    return from >= start && from <= end && (from >> 8) == (end >> 8);
}

void Translator::GenAddOperands(ByteRef a, ByteRef b, ByteRef c, bool& carryPending, bool carryOutUsed) {
    if (b.isConst() || (b.isW() && c.isFile()) || c.sameFileAs(a)) std::swap(b, c);
    if (b.isConst() && c.isConst()) {
        const uint16_t sum = (b.value + c.value) & 0xFF;
        if (a.isW()) {
            sink_.Emit(Op::MovLW, sum);
            if (carryPending) AddCarryToW();
            return;
        }
        if (carryPending && !IncrementSetsCarry()) {
            AddWithCarry(a, b, c);
            return;
        }
        if (carryPending && sum == 0 && a.isFile() && RotatesCarryIntoClearedByte()) {
            sink_.EmitFile(Op::ClrF, a.file());
            EmitOnByte(RotateLeftOp(), Dest::F, a);
            return;
        }
        GenMoveByteViaW(a, ByteRef::Constant(sum));
        if (carryPending) {
            EmitBitAddress(Op::BTFSC, regs_.statusCarryBit);
            EmitOnByte(Op::IncF, Dest::F, a);
        }
        return;
    }
    if (b.isW() && c.isConst()) {
        const uint16_t k = c.value & 0xFF;
        if (k != 0 && carryOutUsed)
            AddLiteral(k);
        else if (k != 0)
            AddLiteralWithoutCarry(k);
        StoreW(a);
        carryPending = k != 0;
        return;
    }
    if (carryPending) {
        if (carryOutUsed)
            AddWithCarry(a, b, c);
        else
            AddWithCarryAtTop(a, b, c);
        return;
    }
    if (c.isConst() && (c.value & 0xFF) == 0) {
        if (!a.sameFileAs(b)) {
            LoadToW(b);
            StoreW(a);
        }
        return;
    }
    if (c.isConst() && IsIndirectByte(b) && !a.sameFileAs(b)) {
        // A constant added to a byte read through the pointer register (the first byte of a sum
        // whose lower bytes the constant leaves alone): the byte is read with MOVF and the constant
        // added in W, the same size as MOVLW and ADDWF on the register, which gpsim 0.31 runs on the
        // wrong byte.
        AddLiteralToFile(b, c.value & 0xFF);
        StoreW(a);
        carryPending = true;
        return;
    }
    if (c.isConst() && (c.value & 0xFF) == 1 && IncrementSetsCarry() && b.isFile() && !IsIndirectByte(b)) {
        // b + 1: INCF sets the carry as ADDWF with 1 does, without the load of the 1.
        if (a.sameFileAs(b)) {
            EmitOnByte(Op::IncF, Dest::F, b);
        } else {
            EmitOnByte(Op::IncF, Dest::W, b);
            StoreW(a);
        }
        carryPending = true;
        return;
    }
    LoadToW(c);
    if (a.sameFileAs(b)) {
        EmitOnByte(Op::AddWF, Dest::F, b);
    } else {
        EmitOnByte(Op::AddWF, Dest::W, b);
        StoreW(a);
    }
    carryPending = true;
}

// --- subtraction ---

void Translator::GenNegateByComplement(const OPERAND_RECORD& a, const OPERAND_RECORD& c, unsigned n, WRecord& w) {
    const bool same = a.value == c.value;
    for (unsigned i = 0; i < n; ++i) {
        const ByteRef from = GetOperandByte(c, i, w);
        if (same) {
            EmitOnByte(Op::ComF, Dest::F, from);
        } else {
            EmitOnByte(Op::ComF, Dest::W, from);
            StoreW(GetOperandByte(a, i, w));
        }
    }
    EmitOnByte(Op::IncF, Dest::F, GetOperandByte(a, 0, w));
    for (unsigned i = 1; i < n; ++i) {
        EmitBitAddress(Op::BTFSC, regs_.statusZeroBit);
        EmitOnByte(Op::IncF, Dest::F, GetOperandByte(a, i, w));
    }
}

void Translator::GenSubtract(OPERAND_RECORD a, OPERAND_RECORD b, OPERAND_RECORD c) {
    WRecord w;
    if (MoveConstantResult(pk::Sub, a, b, c)) return;
    const std::optional<OPERAND_RECORD> field = TakeBitFieldTarget(a);
    // 0 - c in place by complement: only where c is as wide as the result, since a narrower c must be
    // widened before it is negated ((int32)0 - 171 is 0xFFFFFF55): the subtraction below does that.
    if (b.kind == ok::Const && b.value == 0 && a.kind == ok::Addr && c.kind == ok::Addr && !IsIndirect(a) &&
        !IsIndirect(c) && SizeOf(c) >= SizeOf(a)) {
        const unsigned n = SizeOf(a);
        GenNegate(a, c, n, w);
        GenExtendResult(a, n, IsSignedType(a.type) && IsSignedType(c.type), w);
        GenAdjustFsr(w);
        StoreBitFieldTarget(field, w);
        return;
    }
    const unsigned n = std::min<unsigned>(SizeOf(a), std::max(SizeOf(b), SizeOf(c)));
    for (unsigned i = 0; i < n; ++i) {
        const ByteTriple bytes = OperandBytes(a, b, c, i, w);
        GenSubtractOperands(bytes.a, bytes.b, bytes.c, i > 0, i + 1 < n);
        if (i == 0 && n > 1 && isW(a) && SizeOf(a) == 2) EmitMovwfCached(w, ScratchByte(0));
    }
    const bool sameSources = sameLocation(b, c);
    GenExtendResult(a, n, !sameSources && IsSignedType(a.type) && (IsSignedType(b.type) || IsSignedType(c.type)), w);
    GenAdjustFsr(w);
    if (w.wFile >= 0) sink_.EmitFile(Op::MovF, Dest::W, {static_cast<uint16_t>(w.wFile), 0});
    StoreBitFieldTarget(field, w);
}

void Translator::GenSubtractOperands(ByteRef a, ByteRef b, ByteRef c, bool borrowIn, bool moreBytes) {
    if (b.isConst() && c.isW()) {
        const uint16_t k = b.value & 0xFF;
        if (k != 255) {
            sink_.Emit(Op::XorLW, 0xFF);
            AddLiteral(static_cast<uint16_t>(k + 1));
        } else {
            SubtractFromLiteral(0xFF);
        }
        StoreW(a);
        return;
    }
    if (b.isW() && c.isConst()) {
        const uint16_t k = c.value & 0xFF;
        if (k != 0)
            AddLiteral(static_cast<uint16_t>(256 - k));
        else if (moreBytes)
            EmitBitAddress(Op::BSF, regs_.statusCarryBit);  // subtracting 0 borrows nothing
        StoreW(a);
        return;
    }
    if (borrowIn && !moreBytes)
        SubtractByteAtTop(a, b, c);
    else
        SubtractByte(a, b, c, borrowIn);
}

bool Translator::SumMovedOnAtOnce(uint32_t index) {
    if (regs_.pointerHigh == kNoRegister || sink_.settings().optimization == 0 || index + 2 > last_) return false;
    PR_ITEM& sum = items_->at(index);
    PR_ITEM& first = items_->at(index + 1);
    PR_ITEM& second = items_->at(index + 2);
    const unsigned size = SizeOf(sum.a);
    if (size < 1 || size > 4 || size == 3) return false;
    auto sameVariable = [](const OPERAND_RECORD& x, const OPERAND_RECORD& y) {
        return x.kind == ok::Var && y.kind == ok::Var && x.value == y.value && x.offset == y.offset &&
               x.type == y.type && x.bit == y.bit;
    };
    if (first.kind != pk::Move || second.kind != pk::Move || first.label != 0 || second.label != 0 ||
        first.c.kind != ok::None || second.c.kind != ok::None)
        return false;
    const OPERAND_RECORD& x = first.a;
    const OPERAND_RECORD& y = first.b;
    const OPERAND_RECORD& t = sum.a;
    if (!sameVariable(second.a, y) || !sameVariable(second.b, t)) return false;
    if (!((sameVariable(sum.b, x) && sameVariable(sum.c, y)) || (sameVariable(sum.b, y) && sameVariable(sum.c, x))))
        return false;
    if (x.value == y.value || x.value == t.value || y.value == t.value) return false;
    if (!PlainVariable(x) || !PlainVariable(y) || !PlainVariable(t) || x.type != t.type || y.type != t.type)
        return false;
    if (!LocalDeadAfter(index + 3, t)) return false;
    const OPERAND_RECORD a = ResolveItemOperands(procedure_, index + 1).a;
    const OPERAND_RECORD b = ResolveItemOperands(procedure_, index + 1).b;
    auto plainPlace = [&](const OPERAND_RECORD& o) {
        return o.kind == ok::Addr && o.bit == 0 && o.value >= 0 && o.value < regs_.dataAddressLimit && !IsIndirect(o) &&
               o.value != regs_.pointerLow && o.value != regs_.pointerHigh;
    };
    if (!plainPlace(a) || !plainPlace(b)) return false;
    WRecord w;
    for (unsigned i = 0; i < size; ++i) {
        const ByteRef xi = GetOperandByte(a, i, w);
        const ByteRef yi = GetOperandByte(b, i, w);
        // Moving a byte file to file leaves W and the carry as they are.
        LoadToW(xi);
        MoveFileToFile(xi, yi);
        EmitOnByte(i == 0 ? Op::AddWF : Op::AddWFC, Dest::F, yi);
    }
    first.kind = pk::Nop;
    second.kind = pk::Nop;
    return true;
}

// --- logic ---

void Translator::GenLogic(uint8_t kind, OPERAND_RECORD a, OPERAND_RECORD b, OPERAND_RECORD c) {
    WRecord w;
    const std::optional<OPERAND_RECORD> field = TakeBitFieldTarget(a);
    if (c.kind == ok::Const || (b.kind == ok::Addr && isW(c)) || sameLocation(a, b)) std::swap(b, c);
    const unsigned size = std::max<unsigned>(SizeOf(a), 1);
    for (unsigned i = 0; i < size; ++i) {
        const ByteTriple bytes = OperandBytes(a, b, c, i, w);
        GenLogicByte(kind, bytes.a, bytes.b, bytes.c);
        if (i == 0 && size == 2 && isW(a)) EmitMovwfCached(w, ScratchByte(0));
    }
    GenAdjustFsr(w);
    if (w.wFile >= 0) sink_.EmitFile(Op::MovF, Dest::W, {static_cast<uint16_t>(w.wFile), 0});
    StoreBitFieldTarget(field, w);
}

void Translator::GenLogicByte(uint8_t kind, ByteRef a, ByteRef b, ByteRef c) {
    if (c.isConst()) std::swap(b, c);
    if (b.isConst() && c.isConst()) {
        const uint16_t r = static_cast<uint16_t>(applyLogic(kind, b.value, c.value) & 0xFF);
        if (a.isW())
            sink_.Emit(Op::MovLW, r);
        else
            GenMoveByteViaW(a, ByteRef::Constant(r));
        return;
    }
    const bool inPlace = a.isFile() && a.sameFileAs(c);
    const Op fileOp = kind == pk::BitAnd ? Op::AndWF : kind == pk::Xor ? Op::XorWF : Op::IorWF;
    if (inPlace && b.isConst()) {
        const unsigned k = b.value & 0xFF;
        if ((kind == pk::BitAnd && k == 0xFF) || (kind != pk::BitAnd && k == 0)) return;
        if (kind == pk::BitOr && isSingleBit(k)) {
            sink_.EmitBit(Op::BSF, a.file(), bitNumber(k));
            return;
        }
        if (kind == pk::BitAnd && isSingleBit(~k & 0xFF)) {
            sink_.EmitBit(Op::BCF, a.file(), bitNumber(~k & 0xFF));
            return;
        }
        // AND 0 clears the byte, OR 0xFF sets it (neither reads it), XOR 0xFF complements it.
        if ((kind == pk::BitAnd && k == 0) || (kind == pk::BitOr && k == 0xFF)) {
            GenSetByte(a, static_cast<uint16_t>(k));
            return;
        }
        if (kind == pk::Xor && k == 0xFF) {
            EmitOnByte(Op::ComF, Dest::F, a);
            return;
        }
    }
    // Not for a source read through the pointer register: the read steps the pointer.
    if (b.isConst() && !inPlace && c.isFile() && !IsIndirectByte(c)) {
        const unsigned k = b.value & 0xFF;
        if ((kind == pk::BitAnd && k == 0) || (kind == pk::BitOr && k == 0xFF)) {
            if (a.isW())
                sink_.Emit(Op::MovLW, static_cast<uint16_t>(k));
            else
                GenSetByte(a, static_cast<uint16_t>(k));
            return;
        }
        if (kind == pk::Xor && k == 0xFF) {
            EmitOnByte(Op::ComF, Dest::W, c);
            StoreW(a);
            return;
        }
    }
    if (!b.isConst() || inPlace) {
        LoadToW(b);
        if (inPlace) {
            EmitOnByte(fileOp, Dest::F, c);
        } else {
            EmitOnByte(fileOp, Dest::W, c);
            StoreW(a);
        }
        return;
    }
    const unsigned k = b.value & 0xFF;
    LoadToW(c);
    if (kind == pk::BitAnd && k != 0xFF) sink_.Emit(Op::AndLW, static_cast<uint16_t>(k));
    if (kind == pk::Xor && k != 0) sink_.Emit(Op::XorLW, static_cast<uint16_t>(k));
    if (kind == pk::BitOr && k != 0) sink_.Emit(Op::IorLW, static_cast<uint16_t>(k));
    StoreW(a);
}

// A byte made 0 or 0xFF whatever it held: CLRF, or the constant moved in.
void Translator::GenSetByte(ByteRef a, uint16_t k) {
    if (k == 0xFF && a.isFile() && SetFile(a)) return;
    GenMoveByteViaW(a, ByteRef::Constant(k));
}

}  // namespace zul::compiler

namespace zul::compiler {

// --- W and a literal: ADDLW and SUBLW, on the cores that have them ------------------------------

void Translator::AddLiteral(uint16_t k) { sink_.Emit(isa::Op::AddLW, k); }

void Translator::SubtractFromLiteral(uint16_t k) { sink_.Emit(isa::Op::SubLW, k); }

void Translator::AddCarryToW() {
    EmitBitAddress(isa::Op::BTFSC, regs_.statusCarryBit);
    AddLiteral(1);
}

bool Translator::SetFile(ByteRef) { return false; }

void Translator::SkipWhenZero(ByteRef byte) { EmitOnByte(isa::Op::TstFSZ, isa::Dest::W, byte); }

void Translator::AddLiteralToFile(ByteRef file, uint16_t k) {
    LoadToW(file);
    AddLiteral(k);
}

}  // namespace zul::compiler
