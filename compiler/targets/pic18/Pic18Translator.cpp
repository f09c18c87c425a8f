// The PIC18 steps of the translator, the PIC18 register table and the PIC18 code generator.
#include "Pic18Translator.h"

#include "CodeLabels.h"
#include "CompileArguments.h"
#include "Directives.h"
#include "Pic18InsnSink.h"
#include "Pic18Peephole.h"
#include "SelectedPart.h"
#include "Target.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;

namespace {

const CoreRegisters kPic18Registers = {
    .status = 0xFD8,
    .statusCarryBit = 0xFD8 * 8 + 0,
    .statusZeroBit = 0xFD8 * 8 + 2,
    .indirect = 0xFEF,
    .pointerLow = 0xFE9,
    .pointerHigh = 0xFEA,
    .preIncrement = 0xFEC,
    .postIncrement = 0xFEE,
    .postDecrement = 0xFED,
    .wreg = 0xFE8,
    .pcl = 0xFF9,
    .pclath = 0xFFA,
    .tablat = 0xFF5,
    .dataAddressLimit = 4096,
    .plusW = {0xFEB, 0xFE3, 0xFDB},
};

// Registers MOVFF must not write: PCL and the top of the return stack.
bool movffCannotWrite(uint16_t address) { return address == 0xFF9 || (address >= 0xFFD && address <= 0xFFF); }

// General-purpose RAM of the part, below the special registers of the access bank: the peephole
// pass deletes and merges accesses to these bytes only.
bool IsOrdinaryRam(const SelectedPart& part, uint16_t address) {
    const std::vector<uint8_t>& map = part.InitialRamMap();
    return address <= 0xF00 + part.AccessBankSplit() && address < map.size() && map[address] == 0;
}

// The erratum "FFFF after TBLRD" (bit 11 of the part's errata).
constexpr unsigned kTableReadErratum = 11;

class Pic18CodeGenerator final : public CodeGenerator {
public:
    explicit Pic18CodeGenerator(const TranslatorTables& tables)
        : tables_(tables),
          sink_(*tables.target.instructionSet(), kPic18Registers, tables.labels),
          translator_(tables, sink_),
          peephole_(
              sink_, [this](uint16_t address) { return IsOrdinaryRam(tables_.part, address); },
              [this]() -> uint16_t { return tables_.part.AccessBankSplit(); }) {
        translator_.SetStatementPass(&peephole_);
        ConfigureForPart();
    }
    InstructionSink& sink() override { return sink_; }
    Translator& translator() override { return translator_; }
    void ConfigureForPart() override {
        SelectedPart& part = tables_.part;
        sink_.SetScratchArea(part.ScratchAddress(), part.ScratchSize());
        sink_.SetAccessBankSplit(part.AccessBankSplit());
        sink_.SetTableReadFiller(part.HasErratum(kTableReadErratum));
        // #opt sets the level of code generation; the reuse of W keeps COMPILE's level.
        const uint16_t compileLevel = tables_.arguments.optimization;
        const uint16_t level =
            tables_.directives.optimizationLevelSet() ? tables_.directives.optimizationLevel() : compileLevel;
        sink_.settings().optimization = level;
        if (level != compileLevel)
            sink_.settings().reuseW = compileLevel > 5;
        else
            sink_.settings().reuseW.reset();
    }

private:
    const TranslatorTables tables_;
    Pic18InsnSink sink_;
    Pic18Translator translator_;
    Pic18Peephole peephole_;
};

}  // namespace

const CoreRegisters& Pic18Registers() { return kPic18Registers; }

std::unique_ptr<CodeGenerator> MakePic18CodeGenerator(const TranslatorTables& tables) {
    return std::make_unique<Pic18CodeGenerator>(tables);
}

Pic18Translator::Pic18Translator(const TranslatorTables& tables, InstructionSink& sink)
    : Translator(tables, sink, kPic18Registers) {}

// Byte n of the value behind FSR0: the access goes through PREINC0 when it moves the pointer up,
// and the rest of the way is walked with dummy accesses.
ByteRef Pic18Translator::IndirectByte(unsigned n, WRecord& w) {
    int s = w.fsrStep;
    uint16_t file = regs_.indirect;
    if (static_cast<int>(n) >= s + 1) {
        file = regs_.preIncrement;
        ++s;
    }
    if (static_cast<int>(n) != s) StepPointer(static_cast<int>(n) - s, 0);
    w.fsrStep = static_cast<int>(n);
    return ByteRef::File(file);
}

void Pic18Translator::StepPointer(int delta, uint16_t flags) {
    const uint16_t file = delta > 0 ? regs_.postIncrement : regs_.postDecrement;
    for (int k = 0; k < (delta > 0 ? delta : -delta); ++k) sink_.EmitFile(Op::MovF, Dest::F, {file, 0}, flags);
}

void Pic18Translator::MoveFileToFile(ByteRef destination, ByteRef source) {
    if (movffCannotWrite(destination.value)) {
        LoadToW(source);
        StoreW(destination);
        return;
    }
    sink_.EmitFilePair(Op::MovFF, source.file(), destination.file());
}

void Pic18Translator::AddWithCarry(ByteRef a, ByteRef b, ByteRef c) {
    LoadToW(c);
    if (a.sameFileAs(b)) {
        EmitOnByte(Op::AddWFC, Dest::F, b);
    } else {
        EmitOnByte(Op::AddWFC, Dest::W, b);
        StoreW(a);
    }
}

// One byte of b - c; the subtraction is reversed (SUBFWB) when only c is a file.
void Pic18Translator::SubtractByte(ByteRef a, ByteRef b, ByteRef c, bool borrowIn) {
    if (b.isConst() && c.isConst()) {
        // Both constants, a borrow coming in: the minuend is put into the result first.
        GenMoveByteViaW(a, b);
        b = a;
    }
    bool reversed = false;
    if (c.isFile() && !b.isFile()) {
        std::swap(b, c);
        reversed = true;
    }
    LoadToW(c);
    const Dest dest = a.sameFileAs(b) ? Dest::F : Dest::W;
    if (reversed) {
        if (!borrowIn) EmitBitAddress(Op::BSF, regs_.statusCarryBit);
        EmitOnByte(Op::SubFWB, dest, b);
    } else {
        EmitOnByte(borrowIn ? Op::SubWFB : Op::SubWF, dest, b);
    }
    if (dest == Dest::W) StoreW(a);
}

// One byte of X - Y for a compare, into W: SUBWF/SUBWFB on a file minuend, SUBLW/SUBFWB on a
// constant one.
void Pic18Translator::CompareSubtractByte(ByteRef x, ByteRef y, bool borrowIn) {
    if (x.isFile()) {
        LoadToW(y);
        EmitOnByte(borrowIn ? Op::SubWFB : Op::SubWF, Dest::W, x);
    } else if (!borrowIn) {
        LoadToW(y);
        SubtractFromLiteral(x.value & 0xFF);
    } else {
        LoadToW(x);
        EmitOnByte(Op::SubFWB, Dest::W, y);
    }
}

// STATUS.N xor STATUS.OV after the top byte: N is turned over where the subtraction overflowed.
uint16_t Pic18Translator::SignedBelowBit() {
    const uint16_t overflow = static_cast<uint16_t>(regs_.statusCarryBit + 3);
    const uint16_t negative = static_cast<uint16_t>(regs_.statusCarryBit + 4);
    EmitBitAddress(Op::BTFSC, overflow);
    EmitBitAddress(Op::BTG, negative);
    return negative;
}

void Pic18Translator::GenNegate(const OPERAND_RECORD& a, const OPERAND_RECORD& c, unsigned n, WRecord& w) {
    const bool same = a.value == c.value;
    if (n == 1 && same) {
        EmitOnByte(Op::NegF, Dest::W, GetOperandByte(a, 0, w));
        return;
    }
    GenNegateByComplement(a, c, n, w);
}

// (*p) += step on two bytes: FSR0 ends one byte past the base on every path.
void Pic18Translator::GenIncDecIndirect16(bool increment, bool post, uint32_t step, WRecord& w) {
    const FileRef postInc{regs_.postIncrement, 0};
    const FileRef postDec{regs_.postDecrement, 0};
    const FileRef indirect{regs_.indirect, 0};
    if (post) {
        sink_.EmitFile(Op::MovF, Dest::W, postInc);
        sink_.EmitFile(Op::MovWF, ScratchByte(0));
        sink_.EmitFile(Op::MovF, Dest::W, postDec);
        sink_.EmitFile(Op::MovWF, ScratchByte(3));
    }
    const uint32_t s = step & 0xFFFF;
    if (s != 0) {
        if (s <= 255) {
            sink_.Emit(Op::MovLW, static_cast<uint16_t>(increment ? s : 256 - s));
            sink_.EmitFile(Op::AddWF, Dest::F, postInc);
            if (increment) {
                const uint16_t over = sink_.labels().NewLabel();
                EmitBitAddress(Op::BTFSS, regs_.statusCarryBit);
                sink_.EmitJump(over);
                sink_.EmitFile(Op::IncF, Dest::F, indirect);
                sink_.StartInsnBlock(over);
            } else {
                EmitBitAddress(Op::BTFSS, regs_.statusCarryBit);
                sink_.EmitFile(Op::DecF, Dest::F, indirect);
            }
        } else {
            sink_.Emit(Op::MovLW, static_cast<uint16_t>(s & 0xFF));
            sink_.EmitFile(increment ? Op::AddWF : Op::SubWF, Dest::F, postInc);
            sink_.Emit(Op::MovLW, static_cast<uint16_t>(s >> 8));
            sink_.EmitFile(increment ? Op::AddWFC : Op::SubWFB, Dest::F, indirect);
        }
        w.fsrStep = 1;
    }
    if (post) sink_.EmitFile(Op::MovF, Dest::W, ScratchByte(0));
}

// (*p) += step on four bytes: a straight carry chain, FSR0 ending three bytes past the base.
void Pic18Translator::GenIncDecIndirect32(bool increment, bool post, uint32_t step, WRecord& w) {
    const FileRef postInc{regs_.postIncrement, 0};
    const FileRef postDec{regs_.postDecrement, 0};
    const FileRef indirect{regs_.indirect, 0};
    if (post) {
        for (unsigned n = 0; n < 4; ++n) {
            sink_.EmitFile(Op::MovF, Dest::W, n < 3 ? postInc : postDec);
            sink_.EmitFile(Op::MovWF, ScratchByte(n));
        }
        StepPointer(-2, 0);
    }
    if (step == 0) return;
    for (unsigned n = 0; n < 4; ++n) {
        sink_.Emit(Op::MovLW, static_cast<uint16_t>((step >> (8 * n)) & 0xFF));
        const Op op = increment ? (n == 0 ? Op::AddWF : Op::AddWFC) : (n == 0 ? Op::SubWF : Op::SubWFB);
        sink_.EmitFile(op, Dest::F, n < 3 ? postInc : indirect);
    }
    w.fsrStep = 3;
}

void Pic18Translator::ToggleBit(uint16_t bitAddress, uint16_t reference) {
    EmitBitAddress(Op::BTG, bitAddress, reference);
}

bool Pic18Translator::SetFile(ByteRef byte) {
    sink_.EmitFile(Op::SetF, byte.file());
    return true;
}

// The byte rotated left by r = n (left) or 8 - n (right) without the carry, then masked:
// SWAPF for four, SWAPF and one rotation for three and five, one or two rotations otherwise;
// three words at most, the result in W. Into a file it adds the store, and there the carry
// rotations of the general form are as short for some counts.
bool Pic18Translator::ShiftByteInW(bool left, const OPERAND_RECORD& a, const OPERAND_RECORD& b, unsigned n,
                                   WRecord& w) {
    namespace ok = operand_kind;
    // By one the general form is as short (BCF STATUS,C and a rotation) and leaves the bit shifted
    // out in the carry, where the size optimizer tests it.
    if (n < 2 || n > 7 || SizeOf(a) != 1 || SizeOf(b) != 1 || type_code::IsFieldType(a.type) ||
        type_code::IsFieldType(b.type) || (a.kind != ok::W && a.kind != ok::Addr) ||
        (b.kind != ok::W && b.kind != ok::Addr) || IsIndirect(a) || IsIndirect(b))
        return false;
    if (a.kind == ok::Addr) {
        const bool inPlace = b.kind == ok::Addr && a.value == b.value;
        const bool shorter = inPlace ? (n == 3 || n == 6 || n == 7) : (n >= 2 && n <= 6);
        if (!shorter) return false;
    }
    const ByteRef source = b.kind == ok::W ? ByteRef::File(regs_.wreg) : GetOperandByte(b, 0, w);
    if (!source.isFile()) return false;
    const FileRef wreg{regs_.wreg, 0};
    const unsigned r = left ? n : 8 - n;
    if (r >= 3 && r <= 5) {
        EmitOnByte(Op::SwapF, Dest::W, source);
        if (r != 4) sink_.EmitFile(r == 3 ? Op::RRNCF : Op::RLNCF, Dest::W, wreg);
    } else {
        const Op rotate = r < 4 ? Op::RLNCF : Op::RRNCF;
        const unsigned times = r < 4 ? r : 8 - r;
        EmitOnByte(rotate, Dest::W, source);
        if (times == 2) sink_.EmitFile(rotate, Dest::W, wreg);
    }
    sink_.Emit(Op::AndLW, left ? static_cast<uint8_t>(0xFF << n) : static_cast<uint8_t>(0xFF >> n));
    if (a.kind == ok::Addr) StoreW(GetOperandByte(a, 0, w));
    return true;
}

}  // namespace zul::compiler
