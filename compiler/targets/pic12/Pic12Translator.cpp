// The 12-bit steps of the translator and the 12-bit code generator.
#include "Pic12Translator.h"

#include "OpClasses.h"
#include "Pic12InsnSink.h"
#include "SelectedPart.h"
#include "Target.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;

namespace {

constexpr uint16_t kFsr = 4;

const CoreRegisters kPic12Registers = [] {
    CoreRegisters registers = WordRegisters();
    registers.pclath = kNoRegister;
    return registers;
}();

bool pic12InEveryBank(uint16_t file) { return file < 16; }

const BankSelection kPic12Banks = {
    .bankSize = 32,
    .selectRegister = kFsr,
    .bit0 = kFsr * 8 + 5,
    .bit1 = kFsr * 8 + 6,
    .bit2 = kFsr * 8 + 7,  // the parts with eight banks (16F59)
    .inEveryBank = pic12InEveryBank,
};

// General RAM: from 8 on in a bank's first half (ports and OSCCAL lie below), all of its second half.
bool pic12GeneralRam(uint16_t address) { return (address & 0x1F) >= 8; }

}  // namespace

const CoreRegisters& Pic12Registers() { return kPic12Registers; }

const BankSelection& Pic12BankSelection() { return kPic12Banks; }

Pic12Translator::Pic12Translator(const TranslatorTables& tables, InstructionSink& sink)
    : WordTranslator(tables, sink, kPic12Registers) {}

// Values of two bytes or more pass through scratch bytes 0 to 3, and the low byte of a 2-byte W
// value waits in byte 1 while its high byte is compared or summed: the large area's fifth byte is
// the one no value uses. The small area serves programs without such values, and there byte 1 is
// free for it.
FileRef Pic12Translator::LiteralTemp() const { return ScratchByte(tables_.part.LargeScratchUsed() ? 4 : 1); }

void Pic12Translator::AddLiteral(uint16_t k) {
    sink_.EmitFile(Op::MovWF, LiteralTemp());
    sink_.Emit(Op::MovLW, static_cast<uint16_t>(k & 0xFF));
    sink_.EmitFile(Op::AddWF, Dest::W, LiteralTemp());
}

// Without ADDLW the sum waits in a scratch byte, unless the instructions that made W, in the same
// straight code, can make the sum instead: W = f becomes W = f + 1 or f - 1 (INCF, DECF), and
// W = f + k1 becomes W = f + (k1 + k) (MOVLW, ADDWF). No entry may be reached but through the one
// before it, nor be skipped.
void Pic12Translator::AddLiteralWithoutCarry(uint16_t k) {
    k &= 0xFF;
    const InsnList& list = sink_.list();
    const uint32_t n = list.count();
    auto is = [&](uint32_t index, Op op, Dest dest) { return list.entry(index).code == sink_.CodeOf(op, dest); };
    auto isSkip = [&](uint32_t index) {
        const std::optional<isa::OpForm> form = index >= 1 ? sink_.FormOf(list.entry(index).code) : std::nullopt;
        return form && op_class::IsSkip(*form);
    };
    const bool straight = n >= 1 && !list.HasLabelAt(n + 1) && !isSkip(n - 1);
    if (straight && (k == 1 || k == 0xFF) && is(n, Op::MovF, Dest::W)) {
        sink_.RewriteEntry(n, k == 1 ? Op::IncF : Op::DecF, Dest::W);
        return;
    }
    if (straight && n >= 2 && !list.HasLabelAt(n) && !isSkip(n - 2) && is(n, Op::AddWF, Dest::W) &&
        is(n - 1, Op::MovLW, Dest::W)) {
        sink_.RewriteEntry(n - 1, Op::MovLW, Dest::W, static_cast<uint16_t>((list.entry(n - 1).operand + k) & 0xFF));
        return;
    }
    if (k == 1 || k == 0xFF) {
        sink_.EmitFile(Op::MovWF, LiteralTemp());
        sink_.EmitFile(k == 1 ? Op::IncF : Op::DecF, Dest::W, LiteralTemp());
        return;
    }
    AddLiteral(k);
}

// k - W = NOT W + k + 1: the carry is set exactly when k >= W, Z when they are equal.
void Pic12Translator::SubtractFromLiteral(uint16_t k) {
    sink_.Emit(Op::XorLW, 0xFF);
    if ((k & 0xFF) == 0xFF) {
        EmitBitAddress(Op::BSF, regs_.statusCarryBit);
        return;
    }
    AddLiteral(static_cast<uint16_t>((k & 0xFF) + 1));
}

void Pic12Translator::AddCarryToW() {
    sink_.EmitFile(Op::MovWF, LiteralTemp());
    EmitBitAddress(Op::BTFSC, regs_.statusCarryBit);
    sink_.EmitFile(Op::IncF, Dest::F, LiteralTemp());
    sink_.EmitFile(Op::MovF, Dest::W, LiteralTemp());
}

void Pic12Translator::CompareWithLiteral(uint16_t k) { sink_.Emit(Op::XorLW, static_cast<uint16_t>(k & 0xFF)); }

void Pic12Translator::AddLiteralToFile(ByteRef file, uint16_t k) {
    sink_.Emit(Op::MovLW, static_cast<uint16_t>(k & 0xFF));
    EmitOnByte(Op::AddWF, Dest::W, file);
}

std::unique_ptr<CodeGenerator> MakePic12CodeGenerator(const TranslatorTables& tables) {
    static const FamilyCore kPic12Core = {
        .makeSink = [](const TranslatorTables& t) -> std::unique_ptr<WordInsnSink> {
            return std::make_unique<Pic12InsnSink>(*t.target.instructionSet(), t.labels);
        },
        .makeTranslator = [](const TranslatorTables& t, WordInsnSink& sink) -> std::unique_ptr<Translator> {
            return std::make_unique<Pic12Translator>(t, sink);
        },
        .generalRam = pic12GeneralRam,
        .configure =
            [](WordInsnSink& sink, const TranslatorTables& t) {
                const SelectedPart& part = t.part;
                const std::vector<uint8_t>& ram = part.InitialRamMap();
                bool eightBanks = false;
                for (size_t a = 0x80; a < 0x100 && a < ram.size(); ++a) eightBanks |= ram[a] != 255;
                sink.SetEightBanks(eightBanks);
                static_cast<Pic12InsnSink&>(sink).SetBankCount(part.GeneralRamBanks(32));
                static_cast<Pic12InsnSink&>(sink).SetPointerShadow(part.PointerBits() == 8 ? part.FsrShadowAddress()
                                                                                           : std::nullopt);
            },
    };
    return MakeFamilyCodeGenerator(tables, kPic12Core);
}

}  // namespace zul::compiler
