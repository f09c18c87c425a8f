// The 14-bit steps of the translator and the 14-bit code generator.
#include "WordTranslator.h"

#include "CodeLabels.h"
#include "CompileArguments.h"
#include "OpClasses.h"
#include "WordInsnSink.h"
#include "WordPeephole.h"
#include "SelectedPart.h"
#include "Target.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;

namespace {

// General RAM: every bank's bytes from 0x20 on; the special registers lie below.
bool wordGeneralRam(uint16_t address) { return (address & 0x7F) >= 0x20; }

class FamilyRamMap final : public isa::DataMemoryMap {
public:
    explicit FamilyRamMap(bool (*generalRam)(uint16_t)) : generalRam_(generalRam) {}
    bool isGeneralRamByte(uint16_t address) const override { return generalRam_(address); }

private:
    bool (*generalRam_)(uint16_t);
};

class FamilyCodeGenerator final : public CodeGenerator {
public:
    FamilyCodeGenerator(const TranslatorTables& tables, const FamilyCore& core)
        : tables_(tables),
          ram_(core.generalRam),
          sink_(core.makeSink(tables)),
          translator_(core.makeTranslator(tables, *sink_)),
          peephole_(*sink_, ram_),
          configure_(core.configure) {
        translator_->SetStatementPass(&peephole_);
        ConfigureForPart();
    }
    InstructionSink& sink() override { return *sink_; }
    Translator& translator() override { return *translator_; }
    void ConfigureForPart() override {
        SelectedPart& part = tables_.part;
        sink_->SetScratchArea(part.ScratchAddress(), part.ScratchSize());
        if (part.ScratchByUse())
            sink_->SetScratchWindow({.codeBase = part.ScratchCodeAddress(),
                                     .realBase = part.ScratchAddress(),
                                     .size = part.ScratchSize(),
                                     .measuring = part.MeasuringScratchUse(),
                                     .reserved = part.ReservedScratchMask(),
                                     .used = part.ScratchUseRecord()});
        else
            sink_->SetScratchWindow({});
        sink_->SetSharedBankRam(part.HasSharedBankRam() != 0);
        sink_->settings().optimization = tables_.arguments.optimization;
        if (configure_) configure_(*sink_, tables_);
    }

private:
    const TranslatorTables tables_;
    FamilyRamMap ram_;
    std::unique_ptr<WordInsnSink> sink_;
    std::unique_ptr<Translator> translator_;
    WordPeephole peephole_;
    std::function<void(WordInsnSink&, const TranslatorTables&)> configure_;
};

}  // namespace

std::unique_ptr<CodeGenerator> MakeFamilyCodeGenerator(const TranslatorTables& tables, const FamilyCore& core) {
    return std::make_unique<FamilyCodeGenerator>(tables, core);
}

std::unique_ptr<CodeGenerator> MakeWordCodeGenerator(const TranslatorTables& tables) {
    static const FamilyCore kWordCore = {
        .makeSink =
            [](const TranslatorTables& t) {
                return std::make_unique<WordInsnSink>(*t.target.instructionSet(), t.labels);
            },
        .makeTranslator = [](const TranslatorTables& t, WordInsnSink& sink) -> std::unique_ptr<Translator> {
            return std::make_unique<WordTranslator>(t, sink);
        },
        .generalRam = wordGeneralRam,
        .configure = [](WordInsnSink& sink, const TranslatorTables&) { sink.SetTimedLoopsKeepBank(true); },
    };
    return MakeFamilyCodeGenerator(tables, kWordCore);
}

WordTranslator::WordTranslator(const TranslatorTables& tables, InstructionSink& sink, const CoreRegisters& registers)
    : Translator(tables, sink, registers) {}

// Byte n of the value behind FSR: the pointer is walked onto it one byte at a time (INCF and DECF
// leave W and the carry alone).
ByteRef WordTranslator::IndirectByte(unsigned n, WRecord& w) {
    if (static_cast<int>(n) != w.fsrStep) StepPointer(static_cast<int>(n) - w.fsrStep, 0);
    w.fsrStep = static_cast<int>(n);
    return ByteRef::File(regs_.indirect);
}

void WordTranslator::StepPointer(int delta, uint16_t flags) {
    const Op op = delta > 0 ? Op::IncF : Op::DecF;
    for (int k = 0; k < (delta > 0 ? delta : -delta); ++k)
        sink_.EmitFile(op, Dest::F, {regs_.pointerLow, 0}, flags | isa::InsnFlag::PointerStep);
}

void WordTranslator::MoveFileToFile(ByteRef destination, ByteRef source) {
    LoadToW(source);
    StoreW(destination);
}

void WordTranslator::OperateWithCarryIn(Op op, ByteRef byte, bool carrySense, ByteRef into, Dest dest) {
    // carrySense: the +1 is due when C is set (addition), else when C is clear (borrow).
    const Op skipUnlessDue = carrySense ? Op::BTFSC : Op::BTFSS;
    const Op skipWhenDue = carrySense ? Op::BTFSS : Op::BTFSC;
    if (byte.isConst()) {
        const uint16_t k = byte.value & 0xFF;
        sink_.Emit(Op::MovLW, k);
        if (k == 0xFF) {
            // k + 1 is 256: the byte stays, and so does the carry or borrow.
            EmitBitAddress(skipWhenDue, regs_.statusCarryBit);
        } else {
            EmitBitAddress(skipUnlessDue, regs_.statusCarryBit);
            sink_.Emit(Op::MovLW, static_cast<uint16_t>(k + 1));
        }
    } else {
        sink_.EmitFile(Op::MovF, Dest::W, byte.file());
        EmitBitAddress(skipUnlessDue, regs_.statusCarryBit);
        sink_.EmitFile(Op::IncFSZ, Dest::W, byte.file());
    }
    EmitOnByte(op, dest, into);
}

// One byte of X - Y for a compare, into W: a file minuend; the borrow is added to the subtrahend,
// a skipped subtraction (subtrahend and borrow 256) leaving the borrow.
void WordTranslator::CompareSubtractByte(ByteRef x, ByteRef y, bool borrowIn) {
    if (!borrowIn) {
        LoadToW(y);
        if (x.isFile())
            EmitOnByte(Op::SubWF, Dest::W, x);
        else
            SubtractFromLiteral(x.value & 0xFF);
        return;
    }
    OperateWithCarryIn(Op::SubWF, y, false, x, Dest::W);
}

// After X - Y through the bytes STATUS.C is clear when X is below Y read unsigned. Where the sign bits
// differ, the signed order is the other way: C is then set to Y's sign bit (X >= Y when Y is negative).
// Against a constant the sign of one side is known: one bit test of the other side's sign and a BCF or
// BSF of C; between files MOVF/XORWF/ANDLW 0x80 finds the signs differing and RLF y,W moves Y's sign
// into C (Z and W change, C holds X >= Y).
uint16_t WordTranslator::SignedBelowBit(ByteRef xTop, ByteRef yTop, bool& setWhenBelow) {
    setWhenBelow = false;
    if (xTop.isConst() != yTop.isConst()) {
        const ByteRef file = xTop.isConst() ? yTop : xTop;
        const bool knownNegative = ((xTop.isConst() ? xTop.value : yTop.value) & 0x80) != 0;
        // The signs differ when the file's sign bit is the constant's turned over; C is then Y's sign.
        const bool yNegativeWhenDiffering = xTop.isConst() ? !knownNegative : knownNegative;
        sink_.EmitBit(knownNegative ? Op::BTFSS : Op::BTFSC, file.file(), 7);
        EmitBitAddress(yNegativeWhenDiffering ? Op::BSF : Op::BCF, regs_.statusCarryBit);
        return regs_.statusCarryBit;
    }
    if (!xTop.isFile() || !yTop.isFile()) InternalError("COMPARE", "signed compare of two constants or W");
    EmitOnByte(Op::MovF, Dest::W, xTop);
    EmitOnByte(Op::XorWF, Dest::W, yTop);
    sink_.Emit(Op::AndLW, 0x80);
    EmitBitAddress(Op::BTFSS, regs_.statusZeroBit);
    EmitOnByte(Op::RLF, Dest::W, yTop);
    return regs_.statusCarryBit;
}

void WordTranslator::LoadWithCarryIn(ByteRef byte, bool carrySense) {
    const Op skipUnlessDue = carrySense ? Op::BTFSC : Op::BTFSS;
    if (byte.isConst()) {
        sink_.Emit(Op::MovLW, byte.value & 0xFF);
        EmitBitAddress(skipUnlessDue, regs_.statusCarryBit);
        sink_.Emit(Op::MovLW, static_cast<uint16_t>((byte.value + 1) & 0xFF));
    } else {
        EmitOnByte(Op::MovF, Dest::W, byte);
        EmitBitAddress(skipUnlessDue, regs_.statusCarryBit);
        EmitOnByte(Op::IncF, Dest::W, byte);
    }
}

// a := b + c + C, no carry out: W := c + C (a constant c by MOVLW k or k + 1), ADDWF b,W, MOVWF a.
void WordTranslator::AddWithCarryAtTop(ByteRef a, ByteRef b, ByteRef c) {
    if (b.isConst()) std::swap(b, c);
    if (!a.isFile() || !b.isFile() || c.isW() || a.sameFileAs(b) || a.sameFileAs(c)) {
        AddWithCarry(a, b, c);
        return;
    }
    LoadWithCarryIn(c, true);
    EmitOnByte(Op::AddWF, Dest::W, b);
    StoreW(a);
}

// a := b - c - borrow, no borrow out: W := c + borrow, SUBWF b,W (SUBLW on a constant b where the core's
// subtraction from a literal is one word), MOVWF a.
void WordTranslator::SubtractByteAtTop(ByteRef a, ByteRef b, ByteRef c) {
    if (!a.isFile() || b.isW() || c.isW() || (b.isConst() && (c.isConst() || ComparesFileMinusLiteral())) ||
        a.sameFileAs(b) || a.sameFileAs(c)) {
        SubtractByte(a, b, c, true);
        return;
    }
    LoadWithCarryIn(c, false);
    if (b.isConst())
        SubtractFromLiteral(b.value & 0xFF);
    else
        EmitOnByte(Op::SubWF, Dest::W, b);
    StoreW(a);
}

// a := b + c + C. The sum is made in a (b copied there first), so a skipped add leaves b, as the
// carry out of b + 256 needs.
void WordTranslator::AddWithCarry(ByteRef a, ByteRef b, ByteRef c) {
    if (c.isW()) std::swap(b, c);
    if (a.sameFileAs(c)) std::swap(b, c);
    if (!a.isFile()) {
        // A W result is the lowest byte of its value: no carry out of it is needed.
        if (b.isW()) std::swap(b, c);
        LoadToW(c);
        AddCarryToW();
        if (b.isConst())
            AddLiteral(b.value & 0xFF);
        else if (b.isFile())
            EmitOnByte(Op::AddWF, Dest::W, b);
        return;
    }
    if (c.isW()) {
        const FileRef parking = ScratchByte(1);
        sink_.EmitFile(Op::MovWF, parking);
        c = ByteRef::File(parking.address);
    }
    if (!a.sameFileAs(b)) GenMoveByteViaW(a, b);
    OperateWithCarryIn(Op::AddWF, c, true, a);
}

// a := b - c - borrow. With a borrow coming in, the minuend is put into a first and c plus the borrow
// subtracted from it, a skipped subtraction (c + 1 = 256) leaving the minuend and the borrow; when a
// is c itself (or W), both ways are written out and meet at the store.
void WordTranslator::SubtractByte(ByteRef a, ByteRef b, ByteRef c, bool borrowIn) {
    const FileRef parking = ScratchByte(1);
    if (c.isW() && (borrowIn || b.isW())) {
        sink_.EmitFile(Op::MovWF, parking);
        c = ByteRef::File(parking.address);
    }
    if (!borrowIn) {
        if (c.isW()) {
            if (b.isConst()) {
                SubtractFromLiteral(b.value & 0xFF);
            } else {
                EmitOnByte(Op::SubWF, a.sameFileAs(b) ? Dest::F : Dest::W, b);
                if (a.sameFileAs(b)) return;
            }
            StoreW(a);
            return;
        }
        if (b.isW()) {
            if (c.isConst()) {
                const uint16_t k = c.value & 0xFF;
                if (k != 0)
                    AddLiteral(static_cast<uint16_t>(256 - k));
                else
                    EmitBitAddress(Op::BSF, regs_.statusCarryBit);
                StoreW(a);
                return;
            }
            sink_.EmitFile(Op::MovWF, parking);
            b = ByteRef::File(parking.address);
        }
        if (b.isConst()) {
            LoadToW(c);
            SubtractFromLiteral(b.value & 0xFF);
            StoreW(a);
            return;
        }
        LoadToW(c);
        if (a.sameFileAs(b)) {
            EmitOnByte(Op::SubWF, Dest::F, b);
        } else {
            EmitOnByte(Op::SubWF, Dest::W, b);
            StoreW(a);
        }
        return;
    }
    if (a.isFile() && !a.sameFileAs(c)) {
        if (!a.sameFileAs(b)) GenMoveByteViaW(a, b);
        OperateWithCarryIn(Op::SubWF, c, false, a);
        return;
    }
    // The result goes to W or over the subtrahend: the minuend stays where it is (a W minuend is
    // parked first) and the two ways meet at the store. A constant minuend is subtracted from by
    // SUBLW, so nothing is parked in scratch bytes that may hold the result.
    if (b.isW()) {
        sink_.EmitFile(Op::MovWF, parking);
        b = ByteRef::File(parking.address);
    }
    const uint16_t subtract = tables_.labels.NewLabel();
    const uint16_t store = tables_.labels.NewLabel();
    if (c.isConst()) {
        const uint16_t k = c.value & 0xFF;
        if (k != 0xFF) {
            sink_.Emit(Op::MovLW, k);
            EmitBitAddress(Op::BTFSS, regs_.statusCarryBit);
            sink_.Emit(Op::MovLW, static_cast<uint16_t>(k + 1));
            if (b.isConst())
                SubtractFromLiteral(b.value & 0xFF);
            else
                EmitOnByte(Op::SubWF, Dest::W, b);
            StoreW(a);
            return;
        }
        sink_.Emit(Op::MovLW, 0xFF);
        EmitBitAddress(Op::BTFSC, regs_.statusCarryBit);
    } else {
        sink_.EmitFile(Op::MovF, Dest::W, c.file());
        EmitBitAddress(Op::BTFSS, regs_.statusCarryBit);
        sink_.EmitFile(Op::IncFSZ, Dest::W, c.file());
    }
    sink_.EmitJump(subtract);
    LoadToW(b);
    sink_.EmitJump(store);
    sink_.StartInsnBlock(subtract);
    if (b.isConst())
        SubtractFromLiteral(b.value & 0xFF);
    else
        EmitOnByte(Op::SubWF, Dest::W, b);
    sink_.StartInsnBlock(store);
    StoreW(a);
}

void WordTranslator::GenNegate(const OPERAND_RECORD& a, const OPERAND_RECORD& c, unsigned n, WRecord& w) {
    GenNegateByComplement(a, c, n, w);
}

// Adds the low `count` bytes of value to the value behind FSR, byte 0 first, the carry passed up
// through every byte; FSR ends on the top byte.
void WordTranslator::AddBytesIndirect(uint32_t value, unsigned count) {
    const ByteRef indirect = ByteRef::File(regs_.indirect);
    for (unsigned n = 0; n < count; ++n) {
        const ByteRef k = ByteRef::Constant((value >> (8 * n)) & 0xFF);
        if (n == 0) {
            LoadToW(k);
            EmitOnByte(Op::AddWF, Dest::F, indirect);
        } else {
            StepPointer(1, 0);
            OperateWithCarryIn(Op::AddWF, k, true, indirect);
        }
    }
}

// (*p) += step on two bytes (a decrement adds the two's complement); FSR ends one byte past the
// base on every path.
void WordTranslator::GenIncDecIndirect16(bool increment, bool post, uint32_t step, WRecord& w) {
    const FileRef indirect{regs_.indirect, 0};
    if (post) {
        StepPointer(1, 0);
        sink_.EmitFile(Op::MovF, Dest::W, indirect);
        sink_.EmitFile(Op::MovWF, ScratchByte(3));
        StepPointer(-1, 0);
        sink_.EmitFile(Op::MovF, Dest::W, indirect);
        sink_.EmitFile(Op::MovWF, ScratchByte(0));
    }
    const uint32_t s = step & 0xFFFF;
    if (s != 0) {
        AddBytesIndirect(increment ? s : (0x10000 - s) & 0xFFFF, 2);
        w.fsrStep = 1;
    }
    if (post) sink_.EmitFile(Op::MovF, Dest::W, ScratchByte(0));
}

// (*p) += step on four bytes: a carry chain through all four, FSR ending three bytes past the base
// on every path.
void WordTranslator::GenIncDecIndirect32(bool increment, bool post, uint32_t step, WRecord& w) {
    const FileRef indirect{regs_.indirect, 0};
    if (post) {
        for (unsigned n = 0; n < 4; ++n) {
            if (n > 0) StepPointer(1, 0);
            sink_.EmitFile(Op::MovF, Dest::W, indirect);
            sink_.EmitFile(Op::MovWF, ScratchByte(n));
        }
        StepPointer(-3, 0);
    }
    if (step == 0) return;
    AddBytesIndirect(increment ? step : 0u - step, 4);
    w.fsrStep = 3;
}

// STATUS.IRP is the ninth bit of an indirect address: bit 0 of a 16-bit pointer's high byte.
void WordTranslator::SetPointerBank(ByteRef high) {
    constexpr uint16_t kIrp = 3 * 8 + 7;
    if (high.isConst()) {
        EmitBitAddress((high.value & 1) != 0 ? Op::BSF : Op::BCF, kIrp);
        return;
    }
    EmitBitAddress(Op::BCF, kIrp);
    sink_.EmitBit(Op::BTFSC, high.file(), 0);
    EmitBitAddress(Op::BSF, kIrp);
}

void WordTranslator::GetPointerBank(ByteRef high) {
    constexpr uint16_t kIrp = 3 * 8 + 7;
    EmitOnByte(Op::ClrF, Dest::W, high);
    EmitBitAddress(Op::BTFSC, kIrp);
    EmitOnByte(Op::IncF, Dest::F, high);
}

void WordTranslator::SkipWhenZero(ByteRef byte) {
    EmitOnByte(Op::MovF, Dest::F, byte);
    EmitBitAddress(Op::BTFSS, regs_.statusZeroBit);
}

bool WordTranslator::ZeroFlagOfW() const {
    if (Translator::ZeroFlagOfW()) return true;
    const InsnList& list = sink_.list();
    const uint32_t n = list.count();
    if (n == 0 || list.HasLabelAt(n + 1)) return false;
    if (n >= 2) {
        const std::optional<isa::OpForm> before = sink_.FormOf(list.entry(n - 1).code);
        if (before && op_class::IsSkip(*before)) return false;
    }
    const uint8_t code = list.entry(n).code;
    for (const Op op : {Op::AndWF, Op::IorWF, Op::XorWF})
        if (code == sink_.CodeOf(op, Dest::W)) return true;
    for (const Op op : {Op::AndLW, Op::IorLW, Op::XorLW})
        if (code == sink_.CodeOf(op)) return true;
    return false;
}

void WordTranslator::ToggleBit(uint16_t bitAddress, uint16_t reference) {
    sink_.Emit(Op::MovLW, static_cast<uint16_t>(1u << (bitAddress % 8)));
    sink_.EmitFile(Op::XorWF, Dest::F, {static_cast<uint16_t>(bitAddress / 8), reference});
}

}  // namespace zul::compiler
