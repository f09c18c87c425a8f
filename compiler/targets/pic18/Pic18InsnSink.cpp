// PIC18 bank selection in front of each instruction, and the guard of a skipped instruction.
#include "Pic18InsnSink.h"

#include "CodeLabels.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "OpClasses.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;
using isa::OpForm;
namespace flag = isa::InsnFlag;

namespace {
// An address in the access bank, used for instructions that name no data address.
constexpr uint16_t kAccessBankAddress = 0xFD8;
// Banks the bank select register holds.
constexpr uint8_t kBankCount = 16;
// Flags of jumps that do not stay inside the procedure (a procedure entered by a jump, a jump to a
// place that returns).
constexpr uint16_t kLeavingJumpFlags = 0x50;

bool isLabelJumpForm(Op op) { return op == Op::JumpLabel || op == Op::GotoLabel; }

// Branches and jumps that name a label only when flagged so.
bool mayNameLabel(Op op) {
    return op == Op::BRA || op_class::IsConditionalBranch(op) || op == Op::Goto || op == Op::RelJumpLabel;
}

// Calls and returns, plus whatever branch or jump InsnBankNeeded has not already handled as a jump
// to a label; it asks bank 0 for all of them.
bool isOtherControlTransfer(Op op) {
    switch (op) {
    case Op::RCall:
    case Op::Call:
    case Op::CallFast:
    case Op::CallLabel:
    case Op::RetLW:
    case Op::Return:
    case Op::RetFIEFast:
    case Op::ReturnFast:
        return true;
    default:
        return op_class::IsBranchOrJump(op);
    }
}
}  // namespace

Pic18InsnSink::Pic18InsnSink(const isa::InstructionSet& isa, const CoreRegisters& registers, CodeLabels& labels)
    : InstructionSink(isa, registers, labels) {}

// With the split at 0x7F, 0x000 to 0x07F and everything from 0xF80 up need no MOVLB; 0x080 to
// 0xF7F do.
bool Pic18InsnSink::IsAccessBankAddress(uint16_t address) const {
    return address <= accessBankSplit_ || address > 0xF00 + accessBankSplit_;
}

// Besides answering, this may record the bank in force for a label, so call it once per
// instruction, before bankInForce_ changes.
Pic18InsnSink::BankNeed Pic18InsnSink::InsnBankNeeded(const SinkInsn& insn, OpForm form, uint16_t bankAddress) {
    const BankNeed none{bankInForce_, false};
    auto need = [&](uint8_t bank) { return BankNeed{bank, bank != bankInForce_}; };

    if (form.op == Op::MovFF || form.op == Op::SecondWord) return need(0);
    const bool namesLabel = isLabelJumpForm(form.op) || (mayNameLabel(form.op) && (insn.flags & flag::LabelOperand));
    // This test must precede the control transfer test, which would send label jumps to bank 0 as
    // well. A jump with either leaving flag set falls through to it.
    if (namesLabel && (insn.flags & kLeavingJumpFlags) == 0) {
        if (!LabelsKeepBank()) return need(0);
        const uint16_t label = insn.fileAddress;
        const uint8_t recorded = list().GetLabelBank(label);
        // The first jump fixes the label's bank and later ones adapt: if it was made in bank 2, a
        // jump from bank 5 gets MOVLB 2 in front.
        if (recorded == kNoLabelBank) {
            list().SetLabelBank(label, bankInForce_);
            return none;
        }
        return need(recorded);
    }
    if (isOtherControlTransfer(form.op)) return need(0);
    if (form.op == Op::RetFIE || op_class::HasNoFileOperand(form.op)) return none;
    if (bankAddress >= registers().dataAddressLimit)
        throw Ecerror(code::InternalError, "data address beyond the banks: " + std::to_string(bankAddress));
    if (IsAccessBankAddress(bankAddress)) return none;
    // For example, 0x2A5 gives bank 2.
    const unsigned bank = bankAddress / 256;
    if (bank >= kBankCount)
        throw Ecerror(code::InternalError, "data address beyond the banks: " + std::to_string(bankAddress));
    return need(static_cast<uint8_t>(bank));
}

bool Pic18InsnSink::LabelsKeepBank() const {
    return settings().optimization >= 8 || settings().modeWord == isa::kTimedLoopMode;
}

void Pic18InsnSink::AppendInstruction(SinkInsn insn) {
    // JumpLabel would resolve to a BRA, limited to 1024 words back and 1023 on; GotoLabel becomes
    // a GOTO, which has no such limit.
    if (insn.code == CodeOf(Op::JumpLabel)) insn.code = CodeOf(Op::GotoLabel);
    const OpForm form = FormOf(insn.code).value_or(OpForm{Op::EmptySlot});

    uint16_t bankAddress = kAccessBankAddress;
    if (!op_class::HasNoFileOperand(form.op) && !op_class::EndsStraightCode(form.op)) {
        bankAddress = insn.fileAddress;
        if (InScratchArea(insn.fileAddress)) insn.flags |= flag::ScratchArea;
        // Only the bank choice sees the masked address: 0x2A5 counts as 0xA5 and asks for bank 0,
        // while the instruction keeps its own address.
        if (settings().absoluteAddresses) bankAddress &= 0xFF;
    }

    const BankNeed need = InsnBankNeeded(insn, form, bankAddress);
    uint16_t guard = 0;
    uint8_t guardBank = 0;
    if (need.change) {
        // A skip steps over one instruction, so an unguarded MOVLB would be skipped and the
        // instruction behind it would run. The bank is saved before SelectBank overwrites it.
        if (previousWasSkip_) {
            guardBank = bankInForce_;
            guard = GuardSkippedInsn();
        }
        SelectBank(need.bank);
    }

    AppendInsnTrackingW(insn);
    previousWasSkip_ = op_class::IsSkip(form);

    if (guard != 0) {
        // Both ways must meet at the guard label in the same bank. With bank 0 before the skip and
        // an operand in bank 2, the order is MOVLB 2, the instruction, MOVLB 0, the label.
        if (!op_class::IsBranchOrJump(form.op) && bankInForce_ != guardBank) SelectBank(guardBank);
        bankInForce_ = 0;
        StartInsnBlock(guard);
        bankInForce_ = guardBank;
    }
}

// Appends past AppendInstruction, so a MOVLB neither asks for a bank itself nor alters
// previousWasSkip_.
void Pic18InsnSink::SelectBank(uint8_t bank) {
    if (bank == bankInForce_) return;
    SinkInsn movlb;
    movlb.code = CodeOf(Op::MovLB);
    movlb.operand = bank;
    movlb.line = settings().currentLine;
    AppendInsnTrackingW(movlb);
    bankInForce_ = bank;
}

void Pic18InsnSink::AppendFollowingWords(const SinkInsn& insn, OpForm form) {
    if (isa().isTwoWord(insn.code) && (insn.flags & flag::RawWord) == 0) {
        SinkInsn second;
        second.code = CodeOf(Op::SecondWord);
        second.line = insn.line;
        if (insn.hasSecond) {
            // The address goes in both fields because the rewrites look for the written file in
            // fileAddress.
            second.operand = second.fileAddress = insn.secondOperand;
            second.flags = insn.secondFlags;
            second.referenceType = insn.secondReferenceType;
            if (InScratchArea(insn.secondOperand)) second.flags |= flag::ScratchArea;
        }
        if (settings().modeWord != 0) second.flags |= flag::ModeWord;
        // Appended straight to the list, so nothing, not even a MOVLB, can come between the two
        // words.
        list().Append(entryOf(second));
    }
    if (TableReadFiller() && op_class::IsTableRead(form.op)) {
        isa::InsnEntry filler;
        filler.code = CodeOf(Op::FNop);
        filler.bank = bankInForce_;
        filler.sourceLine = insn.line;
        list().Append(filler);
    }
}

}  // namespace zul::compiler
