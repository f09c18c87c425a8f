// 14-bit bank selection in front of each instruction, the label-bank re-aiming of jumps and the
// guard of a skipped instruction.
#include "WordInsnSink.h"

#include "CodeLabels.h"
#include "OpClasses.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;
using isa::OpForm;
namespace flag = isa::InsnFlag;

namespace {
// Flag bits are kept as file * 8 + bit, the form of a bit operation's operand, so they compare
// directly with it: carry is 24 and Z is 26. kNoRegister marks what these cores do not have.
const CoreRegisters kWordRegisters = {
    .status = 3,
    .statusCarryBit = 3 * 8 + 0,
    .statusZeroBit = 3 * 8 + 2,
    .indirect = 0,
    .pointerLow = 4,
    .pointerHigh = kNoRegister,
    .preIncrement = kNoRegister,
    .postIncrement = kNoRegister,
    .postDecrement = kNoRegister,
    .wreg = kNoRegister,
    .pcl = 2,
    .pclath = 10,
    .tablat = kNoRegister,
    .dataAddressLimit = 1024,
};

constexpr uint16_t kStatus = 3;
// Jumps that do not stay inside the procedure (to a place that returns, a procedure entered by a jump).
constexpr uint16_t kLeavingJumpFlags = flag::TargetReturns | flag::GotoCall;

// Instructions that name a data address: file operations and bit operations.
bool namesFile(Op op) {
    // MOVWF and CLRF are named apart because they have no choice between W and F as destination.
    return op_class::HasDestination(op) || op == Op::ClrF || op == Op::MovWF || op_class::IsBitOperation(op);
}

// Registers of every bank: INDF, STATUS, FSR, PCLATH.
bool wordInEveryBank(uint16_t file) { return file == 0 || file == 3 || file == 4 || file == 10; }

// The bank bits are operands 29 and 30. With bit2 at kNoRegister, SelectBank writes no third
// selection for this table even when eightBanks_ is set.
const BankSelection kWordBanks = {
    .bankSize = 0x80,
    .selectRegister = kStatus,
    .bit0 = kStatus * 8 + 5,
    .bit1 = kStatus * 8 + 6,
    .bit2 = kNoRegister,
    .inEveryBank = wordInEveryBank,
};

bool isGoto(Op op) { return op == Op::Goto || op == Op::GotoLabel || op == Op::PagedGotoLabel; }
}  // namespace

const CoreRegisters& WordRegisters() { return kWordRegisters; }

bool WordInsnSink::NamesFile(Op op) { return namesFile(op); }

const BankSelection& WordBankSelection() { return kWordBanks; }

WordInsnSink::WordInsnSink(const isa::InstructionSet& isa, CodeLabels& labels, const BankSelection& banks,
                           const CoreRegisters& registers)
    : InstructionSink(isa, registers, labels), banks_(banks) {}

// Follows the bank selections standing at a place and answers the bank after them and the entry
// where they end. From bank 1, BCF of bit0 then BSF of bit1 gives bank 2, two entries on. It stops
// at a selection that changes nothing, which does no harm to run again.
WordInsnSink::BankAtPlace WordInsnSink::RecordInsnBank(uint8_t bank, uint32_t position) const {
    for (int passed = 0; passed < 2 && position >= 1 && position <= list().count(); ++passed) {
        const isa::InsnEntry& e = list().entry(position);
        const std::optional<OpForm> form = FormOf(e.code);
        if (!form || (form->op != Op::BCF && form->op != Op::BSF) ||
            (e.operand != banks_.bit0 && e.operand != banks_.bit1))
            break;
        const uint8_t bit = e.operand == banks_.bit0 ? 1 : 2;
        const uint8_t after = static_cast<uint8_t>(form->op == Op::BSF ? (bank | bit) : (bank & ~bit));
        if (after == bank) break;
        bank = after;
        ++position;
    }
    return {bank, position};
}

// Answers the bank a jump must have in force on arrival, and may change the jump's target. The
// first jump to a label fixes the label's bank to the one in force; later jumps have to match it
// or find a way round.
uint8_t WordInsnSink::LabelJumpBank(SinkInsn& insn) {
    const uint16_t label = insn.fileAddress;
    const uint8_t recorded = list().GetLabelBank(label);
    if (recorded == kNoLabelBank) {
        list().SetLabelBank(label, bankInForce_);
        return bankInForce_;
    }
    // A label reached with the bank not known stays so: every jump to it keeps what it has.
    if (recorded == bankInForce_ || recorded == kUnknownBank) return recorded;
    // A label not placed yet has no code to look at, so the recorded bank stands.
    const int64_t place = list().FindLabelInsn(label);
    if (place < 0) return recorded;
    const BankAtPlace after = RecordInsnBank(recorded, static_cast<uint32_t>(place));
    // Suppose the label was recorded with bank 0, its code begins by setting bit0, and this jump
    // has bank 1. Matching the record would clear the bit only for the label to set it again.
    // Landing behind the selection reaches the same code in the same bank.
    if (after.position == static_cast<uint32_t>(place) || after.bank != bankInForce_) return recorded;
    // The selections at the label lead to the bank in force: jump past them.
    const uint16_t past = labels().NewLabel();
    // The new label gets its bank recorded at once, so later jumps to it are held to the same
    // rule.
    list().DefineInsnLabel(past, after.position);
    list().SetLabelBank(past, bankInForce_);
    insn.operand = insn.fileAddress = past;
    return bankInForce_;
}

// Decides the bank without writing any selection, but through LabelJumpBank it can record a
// label's bank and re-aim insn, so it must run once for each instruction and before that is
// appended.
WordInsnSink::BankNeed WordInsnSink::InsnBankNeeded(SinkInsn& insn, OpForm form, uint16_t bankAddress) {
    const BankNeed none{bankInForce_, false};
    auto need = [&](uint8_t bank) { return BankNeed{bank, bank != bankInForce_}; };

    const bool labelJump = form.op == Op::GotoLabel || (form.op == Op::Goto && (insn.flags & flag::LabelOperand));
    // Where labels do not keep a bank, a label is always entered in bank 0, so code arriving by
    // different jumps agrees.
    if (labelJump && (insn.flags & kLeavingJumpFlags) == 0)
        return LabelsKeepBank() ? need(LabelJumpBank(insn)) : need(0);
    // Calls and exits go out in bank 0, so the bank at these crossings is fixed.
    switch (form.op) {
    case Op::Call:
    case Op::CallLabel:
    case Op::Goto:
    case Op::GotoLabel:
    case Op::PagedGotoLabel:
    case Op::RetLW:
    case Op::Return:
        return need(0);
    default:
        break;
    }
    // The remainder is tested, so 0x83 counts as STATUS (3) and needs no selection.
    if (!namesFile(form.op) || banks_.inEveryBank(bankAddress % banks_.bankSize)) return none;
    if (sharedBankRam_ && bankAddress % banks_.bankSize >= 0x70) return none;
    // 0xA5 / 0x80 gives bank 1; its place in the bank, 0x25, plays no part.
    return need(static_cast<uint8_t>(bankAddress / banks_.bankSize));
}

bool WordInsnSink::LabelsKeepBank() const {
    return InstructionSink::LabelsKeepBank() || (timedLoopsKeepBank_ && settings().modeWord == isa::kTimedLoopMode);
}

// Takes the instruction by value because the flags and a jump's target may change before it is
// appended. The order is fixed: find the bank, guard and select, append, then restore the bank
// behind a guard.
void WordInsnSink::AppendInstruction(SinkInsn insn) {
    const OpForm form = FormOf(insn.code).value_or(OpForm{Op::EmptySlot});
    uint16_t bankAddress = kStatus;
    if (namesFile(form.op)) {
        bankAddress = insn.fileAddress;
        if (InScratchArea(insn.fileAddress)) insn.flags |= flag::ScratchArea;
        // Only the address used for the bank question is reduced: 0xA5 becomes 0x25 and asks for
        // bank 0, while the instruction keeps its own address.
        if (settings().absoluteAddresses) bankAddress &= banks_.bankSize - 1;
    }

    const BankNeed need = InsnBankNeeded(insn, form, bankAddress);
    uint16_t guard = 0;
    uint8_t guardBank = 0;
    if (need.change) {
        // A skip passes over one instruction only. A selection put right behind it would be
        // skipped in place of the instruction meant, so the group is guarded, and the bank before
        // it is kept for the way round.
        if (previousWasSkip_) {
            guardBank = bankInForce_;
            guard = GuardSkippedInsn();
        }
        SelectBank(need.bank);
    }

    AppendInsnTrackingW(insn);
    previousWasSkip_ = op_class::IsSkip(form);

    // Two ways meet at the guard label: the one round the group still has guardBank, so the one
    // through it must go back to that bank. An instruction that leaves never arrives, so no
    // selection is written for it, but bankInForce_ is still set back for the code that follows.
    if (guard != 0) {
        const bool leaves = isGoto(form.op) || form.op == Op::RetLW || form.op == Op::RetFIE || form.op == Op::Return;
        if (!leaves) SelectBank(guardBank);
        bankInForce_ = guardBank;
        StartBlockWithBank(guard, guardBank);
    }
}

// Goes past AppendInstruction, so no bank is asked for: STATUS is in every bank.
void WordInsnSink::AppendBankBit(Op op, uint16_t bit) {
    SinkInsn select;
    select.code = CodeOf(op);
    select.operand = bit;
    select.fileAddress = banks_.selectRegister;
    select.line = settings().currentLine;
    AppendInsnTrackingW(select);
}

// Writes only the bits that differ: from bank 1 to 2, 1 ^ 2 = 3 clears bit0 and sets bit1, while
// from 2 to 3 only bit0 is set. Coming from an unknown bank every bit is written, as none can be
// relied on. Asking for kUnknownBank writes nothing and just forgets the bank.
void WordInsnSink::SelectBank(uint8_t bank) {
    if (bank == bankInForce_) return;
    if (bank != kUnknownBank) {
        const bool unknown = bankInForce_ == kUnknownBank;
        if (unknown || ((bank ^ bankInForce_) & 1)) AppendBankBit(bank & 1 ? Op::BSF : Op::BCF, banks_.bit0);
        if (unknown || ((bank ^ bankInForce_) & 2)) AppendBankBit(bank & 2 ? Op::BSF : Op::BCF, banks_.bit1);
        if (eightBanks_ && banks_.bit2 != kNoRegister && (unknown || ((bank ^ bankInForce_) & 4)))
            AppendBankBit(bank & 4 ? Op::BSF : Op::BCF, banks_.bit2);
    }
    bankInForce_ = bank;
}

}  // namespace zul::compiler
