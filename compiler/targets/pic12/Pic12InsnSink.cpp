// The 12-bit sink: the pointer shadow of 8-bit pointers and the loads of FSR from it.
#include "Pic12InsnSink.h"

#include "OpClasses.h"
#include "Pic12Translator.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;
using isa::OpForm;

namespace {
constexpr uint16_t kIndf = 0;
constexpr uint16_t kFsr = 4;

bool leavesStraightCode(Op op) {
    return op == Op::Call || op == Op::CallLabel || op == Op::Goto || op == Op::GotoLabel || op == Op::PagedGotoLabel ||
           op == Op::RetLW;
}
}  // namespace

Pic12InsnSink::Pic12InsnSink(const isa::InstructionSet& isa, CodeLabels& labels)
    : WordInsnSink(isa, labels, Pic12BankSelection(), Pic12Registers()) {}

void Pic12InsnSink::SelectBank(uint8_t bank) {
    const uint32_t before = list().count();
    if (bank != kUnknownBank && bank != bankInForce_ && bankCount_ <= 2) {
        // A part of one bank has no bank bits at all; one of two banks has only bit 5, whatever bit 6
        // was left at: only the bits the part has are set.
        if (bankCount_ <= 1) {
            bankInForce_ = bank;
            return;
        }
        const uint8_t from = bankInForce_ == kUnknownBank ? static_cast<uint8_t>(bank ^ 1) : bankInForce_;
        bankInForce_ = static_cast<uint8_t>((from & 1) | (bank & ~1));
    }
    WordInsnSink::SelectBank(bank);
    if (list().count() != before) pointerLoaded_ = false;
}

bool Pic12InsnSink::LabelsKeepBank() const {
    return settings().optimization >= 8 || settings().modeWord == isa::kTimedLoopMode;
}

void Pic12InsnSink::AppendPlain(Op op, Dest dest, uint16_t file) {
    SinkInsn insn;
    insn.flags = isa::InsnFlag::PointerReload;
    insn.code = op == Op::MovWF ? CodeOf(op) : CodeOf(op, dest);
    insn.operand = file;
    insn.fileAddress = file;
    insn.line = settings().currentLine;
    AppendInsnTrackingW(insn);
}

void Pic12InsnSink::LoadPointerFromShadow() {
    const uint16_t shadow = *shadow_;
    const InsnList& entries = list();
    const bool afterShadowStore = entries.count() >= 1 && BlockStart() <= entries.count() &&
                                  entries.entry(entries.count()).code == CodeOf(Op::MovWF) &&
                                  entries.entry(entries.count()).operand == shadow;
    if (afterShadowStore) {
        AppendPlain(Op::MovWF, Dest::W, kFsr);
    } else {
        // shadow ^= W; W = pointer; FSR = W; W = old W; shadow = pointer.
        AppendPlain(Op::XorWF, Dest::F, shadow);
        AppendPlain(Op::XorWF, Dest::W, shadow);
        AppendPlain(Op::MovWF, Dest::W, kFsr);
        AppendPlain(Op::XorWF, Dest::W, shadow);
        AppendPlain(Op::XorWF, Dest::F, shadow);
    }
    bankInForce_ = 255;
    pointerLoaded_ = true;
    loadedAt_ = entries.count();
}

// The literal W holds when the next instruction runs: the last entry is MOVLW k, nothing jumps in
// between and the MOVLW itself is never skipped.
std::optional<uint16_t> Pic12InsnSink::LiteralInW() const {
    const InsnList& entries = list();
    const uint32_t n = entries.count();
    if (n < 1 || n < BlockStart() || entries.HasLabelAt(n + 1) || entries.entry(n).code != CodeOf(Op::MovLW))
        return std::nullopt;
    if (n >= 2) {
        const std::optional<OpForm> before = FormOf(entries.entry(n - 1).code);
        if (!before || op_class::IsSkip(*before)) return std::nullopt;
    }
    return static_cast<uint16_t>(entries.entry(n).operand & 0xFF);
}

void Pic12InsnSink::AppendInstruction(SinkInsn insn) {
    const OpForm form = FormOf(insn.code).value_or(OpForm{Op::EmptySlot});
    const bool file = NamesFile(form.op);
    const bool namesFsr = file && (insn.fileAddress & 0x1F) == kFsr && insn.fileAddress < 0x20;
    const bool writesFsr = namesFsr && !(form.op == Op::BTFSC || form.op == Op::BTFSS ||
                                         (op_class::HasDestination(form.op) && form.dest == Dest::W));
    if (!shadow_) {
        const bool mayBeSkipped = previousWasSkip_;
        const uint16_t literal = form.op == Op::MovWF ? LiteralInW().value_or(0x100) : 0x100;
        WordInsnSink::AppendInstruction(insn);
        // FSR written by the program itself (a pointer, READ_BANK): its bank bits are no longer the
        // bank the sink selected, unless FSR was cleared (the start-up routine's CLRF): bank 0, or
        // loaded with a literal below 0x80: the literal's bits 5 and 6.
        if (writesFsr) {
            bankInForce_ = kUnknownBank;
            if (!mayBeSkipped && form.op == Op::ClrF) bankInForce_ = 0;
            if (!mayBeSkipped && literal < 0x80) bankInForce_ = static_cast<uint8_t>(literal >> 5);
        }
        return;
    }
    bool writesShadow = false;
    if (namesFsr) {
        const bool bit = op_class::IsBitOperation(form.op);
        insn.operand = bit ? static_cast<uint16_t>(*shadow_ * 8 + insn.operand % 8) : *shadow_;
        insn.fileAddress = *shadow_;
        writesShadow = writesFsr;
    }
    if (file && insn.fileAddress == kIndf) {
        const bool stillLoaded = pointerLoaded_ && BlockStart() <= loadedAt_;
        if (!stillLoaded) {
            uint16_t guard = 0;
            const uint8_t guardBank = bankInForce_;
            if (previousWasSkip_) guard = GuardSkippedInsn();
            LoadPointerFromShadow();
            WordInsnSink::AppendInstruction(insn);
            if (guard != 0) {
                // Both ways meet with the bank that stood before and FSR not known to hold the pointer.
                SelectBank(guardBank);
                bankInForce_ = guardBank;
                StartBlockWithBank(guard, guardBank);
                pointerLoaded_ = false;
            }
            return;
        }
    }
    WordInsnSink::AppendInstruction(insn);
    if (writesShadow || leavesStraightCode(form.op)) pointerLoaded_ = false;
}

}  // namespace zul::compiler
