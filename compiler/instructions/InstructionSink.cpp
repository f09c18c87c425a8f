// The core-neutral half of the instruction sink: emitters, W tracking, storing entries with their
// second words and fillers, the decrement-test fusion, labels and the code-generation settings.
#include "InstructionSink.h"

#include "CodeLabels.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "ExprRecord.h"
#include "OpClasses.h"
#include "RewriteFacts.h"

#include <map>

namespace zul::compiler {

using isa::Dest;
using isa::Op;
using isa::OpForm;
namespace flag = isa::InsnFlag;

namespace {
// The PIC18's special registers (and the alternate ones of the larger parts) lie at and above
// kSpecialFrom; the whole-procedure passes below leave them as they are.
using rewrite::kAccessBelow;
using rewrite::kSpecialFrom;
// The label-run list holds at most this many places.
constexpr size_t kLabelRunPlaces = 15;
// Registers below this address take part in the decrement-test fusion.
constexpr uint16_t kFusionFileLimit = 0x100;
// Where the element-address passes stop following the straight way: calls and returns, and the
// instructions that change the return stack, reset or trap.
bool LeavesStraightWay(Op op) {
    return op_class::EndsStraightCode(op) || op == Op::Reset || op == Op::Pop || op == Op::Push || op == Op::Trap ||
           op == Op::TRet || op == Op::PagedGotoLabel;
}
}  // namespace

InstructionSink::InstructionSink(const isa::InstructionSet& isa, const CoreRegisters& registers, CodeLabels& labels)
    : isa_(isa), registers_(registers), labels_(labels) {}

void InstructionSink::SetScratchArea(uint16_t address, uint16_t size) {
    scratchAddress_ = address;
    scratchSize_ = size;
}

bool InstructionSink::InScratchArea(uint16_t address) const {
    // By use, a byte of the area that is not reserved may hold a variable.
    if (window_.size != 0)
        return address >= window_.realBase && address < window_.realBase + window_.size &&
               (window_.reserved >> (address - window_.realBase) & 1u) != 0;
    return address >= scratchAddress_ && address < scratchAddress_ + scratchSize_;
}

uint8_t InstructionSink::CodeOf(Op op, Dest dest) const {
    const std::optional<uint8_t> code = isa_.code(op, dest);
    if (!code)
        throw Ecerror(code::InternalError, std::string("no such instruction in ") + std::string(isa_.coreName()));
    return *code;
}

// --- emitters ---

SinkInsn InstructionSink::MakeInsn(uint8_t code, uint16_t operand, uint16_t flags) const {
    SinkInsn insn;
    insn.code = code;
    insn.operand = operand;
    insn.flags = flags;
    insn.line = settings_.currentLine;
    const std::optional<OpForm> form = FormOf(code);
    insn.fileAddress = form && op_class::IsBitOperation(form->op) ? static_cast<uint16_t>(operand / 8) : operand;
    if (window_.size != 0 && form && (flags & flag::LabelOperand) == 0) PlaceWindowOperand(insn, form->op);
    return insn;
}

namespace {

bool namesFileOperand(Op op) {
    switch (op) {
    case Op::ClrF:
    case Op::MovWF:
    case Op::SetF:
    case Op::NegF:
    case Op::TstFSZ:
    case Op::CpFSEq:
    case Op::CpFSGt:
    case Op::CpFSLt:
    case Op::MulWF:
        return true;
    default:
        return op_class::HasDestination(op) || op_class::IsBitOperation(op);
    }
}

bool takesLiteral(Op op) {
    switch (op) {
    case Op::MovLW:
    case Op::AddLW:
    case Op::AndLW:
    case Op::IorLW:
    case Op::XorLW:
    case Op::SubLW:
    case Op::RetLW:
        return true;
    default:
        return false;
    }
}

}  // namespace

void InstructionSink::PlaceWindowOperand(SinkInsn& insn, Op op) const {
    const bool file = namesFileOperand(op);
    if (!file && !takesLiteral(op)) return;
    const bool bit = op_class::IsBitOperation(op);
    const uint16_t named = bit ? insn.fileAddress : insn.operand;
    if (named < window_.codeBase || named >= window_.codeBase + window_.size) return;
    const unsigned k = named - window_.codeBase;
    if (window_.measuring) {
        if (window_.used != nullptr) *window_.used |= 1u << k;
    } else if ((window_.reserved >> k & 1u) == 0) {
        throw Ecerror(code::InternalError, "scratch byte " + std::to_string(k) + " named but not reserved");
    }
    const auto real = static_cast<uint16_t>(window_.realBase + k);
    if (!file) {
        insn.operand = real;
        return;
    }
    insn.operand = bit ? static_cast<uint16_t>(real * 8 + insn.operand % 8) : real;
    insn.fileAddress = real;
    insn.flags |= flag::ScratchArea;
}

void InstructionSink::ApplyReference(SinkInsn& insn, uint16_t reference) const {
    const SCRATCH_REF* ref = list_.scratchRef(reference);
    if (ref == nullptr) return;
    insn.line = ref->line;
    insn.referenceType = ref->type;
    insn.flags |= ref->kind;
}

void InstructionSink::Emit(Op op, Dest dest, uint16_t operand, uint16_t flags) {
    AppendInstruction(MakeInsn(CodeOf(op, dest), operand, flags));
}

void InstructionSink::EmitFile(Op op, Dest dest, FileRef file, uint16_t flags) {
    SinkInsn insn = MakeInsn(CodeOf(op, dest), file.address, flags);
    ApplyReference(insn, file.reference);
    AppendInstruction(insn);
}

void InstructionSink::EmitBit(Op op, FileRef file, unsigned bit, uint16_t flags) {
    SinkInsn insn = MakeInsn(CodeOf(op), static_cast<uint16_t>(file.address * 8 + (bit & 7)), flags);
    ApplyReference(insn, file.reference);
    AppendInstruction(insn);
}

void InstructionSink::EmitFilePair(Op op, FileRef source, FileRef destination) {
    SinkInsn insn = MakeInsn(CodeOf(op), source.address, 0);
    ApplyReference(insn, source.reference);
    insn.hasSecond = true;
    insn.secondOperand = destination.address;
    if (const SCRATCH_REF* ref = list_.scratchRef(destination.reference)) {
        insn.secondFlags = ref->kind;
        insn.secondReferenceType = ref->type;
    }
    AppendInstruction(insn);
}

void InstructionSink::EmitJump(uint16_t label, uint16_t flags) {
    // A core without a separate jump form jumps with its GOTO label form.
    const uint8_t code = isa_.code(Op::JumpLabel).value_or(CodeOf(Op::GotoLabel));
    AppendInstruction(MakeInsn(code, label, static_cast<uint16_t>(flags | flag::LabelOperand)));
}

void InstructionSink::EmitInsn(uint8_t code, uint16_t operand, uint16_t flags) {
    AppendInstruction(MakeInsn(code, operand, flags));
}

void InstructionSink::EmitInsnVar(uint8_t code, const OPERAND_RECORD& operand, uint16_t flags, int byteOffset) {
    if (operand.kind == operand_kind::Lab) flags |= flag::LabelOperand;
    SinkInsn insn = MakeInsn(code, static_cast<uint16_t>(operand.value + byteOffset), flags);
    ApplyReference(insn, static_cast<uint16_t>(operand.offset));
    AppendInstruction(insn);
}

void InstructionSink::AppendRawJump(uint16_t label) {
    AppendInsnTrackingW(MakeInsn(CodeOf(Op::GotoLabel), label, flag::LabelOperand));
}

// BTFSC/BTFSS: the test is inverted and jumps over the bank selection and the instruction:
//     inverted test; GOTO G; selection; instruction; G:
// Other skips: skip; GOTO L; GOTO G; L: selection; instruction; G:
uint16_t InstructionSink::GuardSkippedInsn() {
    isa::InsnEntry& skip = list_.entry(list_.count());
    const std::optional<OpForm> form = FormOf(skip.code);
    const uint16_t guard = labels_.NewLabel();
    if (form && (form->op == Op::BTFSC || form->op == Op::BTFSS)) {
        skip.code = CodeOf(form->op == Op::BTFSC ? Op::BTFSS : Op::BTFSC);
        AppendRawJump(guard);
    } else {
        const uint16_t run = labels_.NewLabel();
        AppendRawJump(run);
        AppendRawJump(guard);
        StartBlockWithBank(run, bankInForce_);
    }
    previousWasSkip_ = false;
    return guard;
}

// --- storing ---

void InstructionSink::AppendInsnTrackingW(const SinkInsn& insn) {
    const OpForm form = FormOf(insn.code).value_or(OpForm{Op::EmptySlot});
    // Every instruction came through MakeInsn, which puts a scratch byte named through the window
    // where it lies: one still named there took another way and would reach some other file.
    if (window_.size != 0 && namesFileOperand(form.op) && insn.fileAddress >= window_.codeBase &&
        insn.fileAddress < window_.codeBase + window_.size)
        throw Ecerror(code::InternalError, "scratch byte named outside the instruction sink");
    if (settings_.optimization == 0 || !settings_.reuseW.value_or(settings_.optimization >= 6)) {
        // Nothing is known of W while it is not tracked, so tracking can resume safely later.
        wContent_ = kWUnknown;
        StoreInsnEntry(insn);
        return;
    }
    if (op_class::WritesW(form)) {
        uint16_t content = kWUnknown;
        if (form.op == Op::MovLW)
            content = static_cast<uint16_t>(kWHoldsLiteral + (insn.operand & 0xFF));
        else if (form.op == Op::ClrW)
            content = kWHoldsLiteral;
        else if (form.op == Op::MovF)
            content = static_cast<uint16_t>(kWHoldsFile + (insn.fileAddress & 0xFF));
        // A load under the mode word stays: timed code counts its cycle.
        if ((form.op == Op::MovLW || form.op == Op::ClrW) && content == wContent_ && settings_.modeWord == 0) return;
        wContent_ = content;
    } else if ((op_class::WritesFile(form) && insn.fileAddress == registers_.wreg) ||
               (insn.hasSecond && insn.secondOperand == registers_.wreg)) {
        // W written as a file register (CLRF WREG, INCF WREG,F, a file pair ending in WREG ...).
        wContent_ = kWUnknown;
    }
    StoreInsnEntry(insn);
}

void InstructionSink::RewriteEntry(uint32_t index, Op op, isa::Dest dest, std::optional<uint16_t> literal) {
    isa::InsnEntry& entry = list_.entry(index);
    entry.code = CodeOf(op, dest);
    if (literal) entry.operand = *literal;
    wContent_ = kWUnknown;
    fusion_ = Fusion::None;
}

// The list entry of an instruction, under the bank in force.
isa::InsnEntry InstructionSink::entryOf(const SinkInsn& insn) const {
    isa::InsnEntry entry;
    entry.code = insn.code;
    entry.bank = bankInForce_;
    entry.flags = insn.flags;
    entry.operand = insn.operand;
    entry.sourceLine = insn.line;
    entry.referenceType = insn.referenceType;
    entry.fileAddress = insn.fileAddress;
    return entry;
}

void InstructionSink::StoreInsnEntry(SinkInsn insn) {
    const OpForm form = FormOf(insn.code).value_or(OpForm{Op::EmptySlot});
    if (settings_.modeWord != 0) insn.flags |= flag::ModeWord;
    if (form.op == Op::DataWord || form.op == Op::DataLabel) insn.flags |= flag::DataWord;

    const uint32_t index = list_.Append(entryOf(insn));
    // The first entry after a label starts a block, though the peephole pass may have deleted
    // entries before the label since (its place then moved down with them).
    if (blockStart_ != 0) {
        list_.entry(index).flags |= flag::BlockStart;
        blockStart_ = 0;
    }

    // What the instruction after a skip leaves in W depends on the skip.
    const bool afterSkip = skipJustStored_;
    skipJustStored_ = false;
    if (afterSkip) wContent_ = kWUnknown;
    if (op_class::IsSkip(form)) {
        wContent_ = kWUnknown;
        skipJustStored_ = true;
    }
    if (op_class::EndsStraightCode(form.op)) wContent_ = kWUnknown;

    if (afterSkip)
        fusion_ = Fusion::None;  // a counter changed only on one path is no counter to test
    else
        FuseCounterTest(insn, form);
    if (list_.count() < index) return;  // the entry was fused away

    AppendFollowingWords(insn, form);
}

// DECF f,F (or INCF f,F), MOVF f,F, BTFSS STATUS,Z become DECFSZ f,F (INCFSZ f,F).
void InstructionSink::FuseCounterTest(const SinkInsn& insn, OpForm form) {
    const bool counter = insn.fileAddress < kFusionFileLimit;
    if (form == OpForm{Op::DecF, Dest::F} && counter) {
        fusion_ = Fusion::Dec;
        fusionFile_ = insn.fileAddress;
    } else if (form == OpForm{Op::IncF, Dest::F} && counter) {
        fusion_ = Fusion::Inc;
        fusionFile_ = insn.fileAddress;
    } else if (form == OpForm{Op::MovF, Dest::F} && (fusion_ == Fusion::Dec || fusion_ == Fusion::Inc) &&
               insn.fileAddress == fusionFile_) {
        fusion_ = fusion_ == Fusion::Dec ? Fusion::DecTested : Fusion::IncTested;
    } else if (form.op == Op::BTFSS && insn.operand == registers_.statusZeroBit &&
               (fusion_ == Fusion::DecTested || fusion_ == Fusion::IncTested)) {
        const uint32_t last = list_.count();
        list_.entry(last - 2).code = CodeOf(fusion_ == Fusion::DecTested ? Op::DecFSZ : Op::IncFSZ, Dest::F);
        list_.DeleteInsnRange(last - 1, last);
        // The fused instruction is a skip: the next instruction may not run.
        skipJustStored_ = true;
        previousWasSkip_ = true;
        wContent_ = kWUnknown;
        fusion_ = Fusion::None;
    } else {
        fusion_ = Fusion::None;
    }
}

// --- labels and settings ---

void InstructionSink::StartInsnBlock(uint16_t label) { StartBlockWithBank(label, std::nullopt); }

void InstructionSink::InvertSkipForPendingFix(uint16_t label) {
    PendingSkipFix fix = list_.pendingSkipFix;
    const uint32_t jumpEnd = fix.testIndex + fix.jumpEntries;
    if (list_.count() <= jumpEnd) return;  // nothing follows the jump yet: keep waiting
    list_.pendingSkipFix = {};
    uint32_t after = list_.count() - jumpEnd;
    const uint8_t firstAfter = list_.entry(jumpEnd + 1).code;
    if (after == 2 && isa_.isTwoWord(firstAfter)) after = 1;
    if (after != 1 || fix.label != label) return;
    isa::InsnEntry& test = list_.entry(fix.testIndex);
    const std::optional<OpForm> form = FormOf(test.code);
    if (!form || (form->op != Op::BTFSC && form->op != Op::BTFSS)) return;
    test.code = CodeOf(form->op == Op::BTFSC ? Op::BTFSS : Op::BTFSC);
    list_.DeleteInsnRange(fix.testIndex + 1, jumpEnd);
}

void InstructionSink::StartBlockWithBank(uint16_t label, std::optional<uint8_t> bank) {
    fusion_ = Fusion::None;
    if (list_.pendingSkipFix.active) InvertSkipForPendingFix(label);
    // The places of the last run of labels hold only while nothing was stored, deleted or moved
    // since: a peephole deletion that shrinks a group back to the same count moves entries under them.
    if (list_.edits() != editsAtLastLabel_) labelRuns_.clear();

    blockStart_ = list_.count() + 1;
    uint8_t labelBank = 0;
    if (bank) {
        labelBank = *bank;
        if (LabelsKeepBank() && list_.GetLabelBank(label) == kNoLabelBank) list_.SetLabelBank(label, labelBank);
    } else if (LabelsKeepBank()) {
        labelBank = list_.GetLabelBank(label);
        if (labelBank == kNoLabelBank) {
            labelBank = bankInForce_;
            list_.SetLabelBank(label, labelBank);
        }
    }

    uint32_t place = 0;
    if (labelBank != bankInForce_) {
        for (const BankPlace& run : labelRuns_)
            if (run.bank == labelBank) place = run.index;
        if (place == 0) {
            if (labelRuns_.size() < kLabelRunPlaces) labelRuns_.push_back({bankInForce_, list_.count() + 1});
            SelectBank(labelBank);
            if (labelRuns_.size() < kLabelRunPlaces) labelRuns_.push_back({labelBank, list_.count() + 1});
            blockStart_ = list_.count() + 1;
        }
    }
    wContent_ = kWUnknown;
    list_.DefineInsnLabel(label, place != 0 ? place : blockStart_);
    editsAtLastLabel_ = list_.edits();
}

void InstructionSink::SetCodeGenState(uint8_t selector, int32_t value) {
    switch (selector) {
    case 1:
        SelectBank(static_cast<uint8_t>(value));
        break;
    case 2:
        announcedScratchSlot_ = value;
        break;
    case 3:
        if (value == 1) {
            settings_.savedOptimization = settings_.optimization;
            settings_.optimization = 0;
            settings_.absoluteAddresses = true;
        } else {
            settings_.absoluteAddresses = false;
            settings_.optimization = settings_.savedOptimization;
        }
        break;
    case 4:
        settings_.modeWord = static_cast<uint16_t>(value);
        break;
    case 5:
        bankInForce_ = static_cast<uint8_t>(value);
        break;
    case 6:
        if (value == 1) {
            settings_.savedOptimization = settings_.optimization;
            settings_.optimization = 0;
        } else {
            settings_.optimization = settings_.savedOptimization;
        }
        break;
    default:
        break;
    }
}

std::optional<int32_t> InstructionSink::TakeAnnouncedScratchSlot() {
    std::optional<int32_t> slot = announcedScratchSlot_;
    announcedScratchSlot_.reset();
    return slot;
}

uint16_t InstructionSink::AddScratchRef(uint16_t address, uint8_t size, uint16_t type, uint8_t kind) {
    return list_.AddScratchRef(address, size, type, kind, settings_.currentLine);
}

void InstructionSink::SetPendingSkipFix(uint32_t testIndex, uint32_t jumpEntries, uint16_t label) {
    list_.pendingSkipFix = {true, testIndex, jumpEntries, label};
}

OpForm InstructionSink::FormAt(uint32_t i) const {
    return i >= 1 && i <= list_.count() ? FormOf(list_.entry(i).code).value_or(OpForm{Op::EmptySlot})
                                        : OpForm{Op::EmptySlot};
}

Op InstructionSink::OpAt(uint32_t i) const { return FormAt(i).op; }

uint32_t InstructionSink::WidthAt(uint32_t i) const {
    return i < list_.count() && isa_.isTwoWord(list_.entry(i).code) && OpAt(i + 1) == Op::SecondWord ? 2u : 1u;
}

bool InstructionSink::PushWaysOn(uint32_t k, bool labelled, unsigned state,
                                 std::vector<std::pair<uint32_t, unsigned>>& ways) const {
    const isa::InsnEntry& e = list_.entry(k);
    const OpForm form = FormOf(e.code).value_or(OpForm{Op::EmptySlot});
    const Op op = form.op;
    if (op == Op::GotoLabel || op == Op::JumpLabel || op == Op::RelJumpLabel || op == Op::BRA || op == Op::Goto ||
        op_class::IsConditionalBranch(op)) {
        const int64_t t = labelled ? list_.FindLabelInsn(e.operand) : -1;
        if (t < 1) return false;
        ways.push_back({static_cast<uint32_t>(t), state});
        if (op_class::IsConditionalBranch(op)) ways.push_back({k + WidthAt(k), state});
        return true;
    }
    if (op_class::IsSkip(form)) {
        const uint32_t next = k + WidthAt(k);
        ways.push_back({next, state});
        if (next <= list_.count()) ways.push_back({next + WidthAt(next), state});
        return true;
    }
    ways.push_back({k + WidthAt(k), state});
    return true;
}

uint32_t InstructionSink::JumpWidthAt(uint32_t i) const {
    const Op op = OpAt(i);
    if (op != Op::JumpLabel && op != Op::GotoLabel) return 0;
    if (!isa_.isTwoWord(list_.entry(i).code)) return 1;
    return OpAt(i + 1) == Op::SecondWord ? 2 : 0;
}

unsigned InstructionSink::LabelsAt(uint32_t i) const {
    unsigned n = 0;
    for (const InsnList::LabelPlace& place : list_.labels())
        if (place.index == i) ++n;
    return n;
}

unsigned InstructionSink::PlacesOf(uint16_t label) const {
    unsigned n = 0;
    for (const InsnList::LabelPlace& place : list_.labels())
        if (place.label == label) ++n;
    return n;
}

bool InstructionSink::NamesLabel(uint32_t k, uint16_t label) const {
    const isa::InsnEntry& e = list_.entry(k);
    return LabelledAt(k) && (e.operand == label || e.fileAddress == label);
}

bool InstructionSink::LabelledAt(uint32_t k) const {
    switch (OpAt(k)) {
    case Op::CallLabel:
    case Op::GotoLabel:
    case Op::JumpLabel:
    case Op::RelJumpLabel:
    case Op::PagedGotoLabel:
    case Op::MovPHW:
    case Op::MovPLW:
    case Op::MovPUW:
    case Op::DataLabel:
        return true;
    default:
        return (list_.entry(k).flags & flag::LabelOperand) != 0;
    }
}

unsigned InstructionSink::JumpsTo(uint16_t label) const {
    unsigned n = 0;
    for (uint32_t k = 1; k <= list_.count(); ++k)
        if (NamesLabel(k, label)) ++n;
    return n;
}

uint32_t InstructionSink::FoldTestedLoads() {
    uint32_t saved = 0;
    for (uint32_t i = 1; i <= list_.count(); ++i) {
        Op test = OpAt(i);
        // CPFSLT f skips the jump when f < W: where both ways then load W, the compare is made by
        // SUBWF f,W, whose carry is set when f >= W, and tested as BTFSC C.
        const bool compareSkip = test == Op::CpFSLt && registers_.statusCarryBit != kNoRegister;
        if (test != Op::BTFSC && test != Op::BTFSS && !compareSkip) continue;
        if (i > 1 && op_class::IsSkip(FormOf(list_.entry(i - 1).code).value_or(OpForm{Op::EmptySlot}))) continue;
        if (!compareSkip && registers_.wreg != kNoRegister && list_.entry(i).operand / 8 == registers_.wreg) continue;
        const uint32_t w1 = JumpWidthAt(i + 1);
        if (w1 == 0) continue;
        const uint32_t load0 = i + 1 + w1;
        if (OpAt(load0) != Op::MovLW) continue;
        const uint32_t w2 = JumpWidthAt(load0 + 1);
        if (w2 == 0) continue;
        const uint32_t load1 = load0 + 1 + w2;
        if (OpAt(load1) != Op::MovLW) continue;
        const uint16_t first = list_.entry(i + 1).operand;
        const uint16_t join = list_.entry(load0 + 1).operand;
        if (first == join || list_.LabelInsnIndex(first) != load1 || list_.LabelInsnIndex(join) != load1 + 1) continue;
        if (PlacesOf(first) != 1 || PlacesOf(join) != 1 || LabelsAt(load1) != 1 || JumpsTo(first) != 1) continue;
        // Nothing jumps into the sequence: the labels inside it (the false way's, at the first load)
        // are named by no jump.
        bool plain = true;
        for (uint32_t k = i; k <= load1 && plain; ++k)
            plain = (list_.entry(k).flags & (flag::ModeWord | flag::DataWord)) == 0;
        for (const InsnList::LabelPlace& place : list_.labels())
            if (place.index > i && place.index < load1 && (place.index != load0 || JumpsTo(place.label) != 0))
                plain = false;
        if (!plain) continue;
        isa::InsnEntry bitTest = list_.entry(i);
        // The labels left inside the new sequence (named by no jump now) go after it: the entries
        // after the subtraction are taken out and put back.
        const uint32_t subtraction = i;
        auto labelsAfter = [&](uint32_t last) {
            if (!compareSkip) return;
            std::vector<isa::InsnEntry> moved;
            for (uint32_t k = subtraction + 1; k <= last; ++k) moved.push_back(list_.entry(k));
            list_.DeleteInsnRange(subtraction + 1, last);
            for (size_t k = 0; k < moved.size(); ++k)
                list_.InsertInsn(subtraction + 1 + static_cast<uint32_t>(k), moved[k]);
        };
        if (compareSkip) {
            // At least five entries from the compare to the second load: room for the subtraction too.
            isa::InsnEntry subtract = bitTest;
            subtract.code = CodeOf(Op::SubWF, isa::Dest::W);
            list_.entry(i) = subtract;
            ++i;
            test = Op::BTFSC;
            bitTest = isa::InsnEntry{};
            bitTest.code = CodeOf(Op::BTFSC);
            bitTest.operand = registers_.statusCarryBit;
            bitTest.fileAddress = static_cast<uint16_t>(registers_.statusCarryBit / 8);
            bitTest.bank = subtract.bank;
            bitTest.sourceLine = subtract.sourceLine;
        }
        isa::InsnEntry zero = list_.entry(load0);
        isa::InsnEntry one = list_.entry(load1);
        zero.flags = static_cast<uint16_t>((zero.flags & ~flag::BlockStart) | (bitTest.flags & flag::BlockStart));
        zero.bank = bitTest.bank;
        one.flags = static_cast<uint16_t>(one.flags & ~flag::BlockStart);
        one.bank = bitTest.bank;
        isa::InsnEntry skip = bitTest;
        skip.flags = static_cast<uint16_t>(skip.flags & ~flag::BlockStart);
        list_.entry(i) = zero;
        // A 0 or 1 that is the carry itself: rotated into a cleared W (MOVLW 0; RLCF WREG,W).
        const bool carryValue = bitTest.operand == registers_.statusCarryBit &&
                                ((test == Op::BTFSC && zero.operand == 0 && one.operand == 1) ||
                                 (test == Op::BTFSS && zero.operand == 1 && one.operand == 0));
        if (carryValue && registers_.wreg != kNoRegister && isa_.code(Op::RLCF)) {
            isa::InsnEntry rotate = one;
            rotate.code = CodeOf(Op::RLCF, isa::Dest::W);
            rotate.operand = registers_.wreg;
            rotate.fileAddress = registers_.wreg;
            rotate.flags = 0;
            rotate.referenceType = 0;
            list_.entry(i).operand = 0;
            list_.entry(i + 1) = rotate;
            saved += load1 - (i + 1);
            list_.DeleteInsnRange(i + 2, load1);
            labelsAfter(i + 1);
            continue;
        }
        list_.entry(i + 1) = skip;
        list_.entry(i + 2) = one;
        saved += load1 - (i + 2);
        list_.DeleteInsnRange(i + 3, load1);
        labelsAfter(i + 2);
    }
    return saved;
}

uint32_t InstructionSink::HoistCarryRotation() {
    if (!isa_.code(Op::RLCF, Dest::F) || !isa_.code(Op::RRCF, Dest::F)) return 0;
    const uint16_t specialFrom = kSpecialFrom;  // ports and the other special registers stay out
    const uint16_t carry = registers_.statusCarryBit;
    const auto skipAt = [&](uint32_t i) {
        return i >= 1 && i <= list_.count() &&
               op_class::IsSkip(FormOf(list_.entry(i).code).value_or(OpForm{Op::EmptySlot}));
    };
    // Only labels that nothing names (a test's own way in) stand at the entry.
    const auto noWayIn = [&](uint32_t i) {
        for (const InsnList::LabelPlace& place : list_.labels())
            if (place.index == i && JumpsTo(place.label) != 0) return false;
        return true;
    };
    if (KeptAsItIs()) return 0;
    uint32_t saved = 0;
    for (uint32_t i = 2; i <= list_.count(); ++i) {
        const Op test = OpAt(i);
        if ((test != Op::BTFSC && test != Op::BTFSS) || skipAt(i - 1)) continue;
        const isa::InsnEntry bitTest = list_.entry(i);
        const uint16_t f = bitTest.fileAddress;
        const unsigned bit = bitTest.operand % 8;
        if ((bit != 7 && bit != 0) || f >= specialFrom || bitTest.operand / 8 != f) continue;
        const uint32_t w = JumpWidthAt(i + 1);
        if (w == 0) continue;
        const uint16_t elseLabel = list_.entry(i + 1).operand;
        const uint32_t a = i + 1 + w;  // the first way
        const uint32_t e = list_.LabelInsnIndex(elseLabel);
        if (e <= a || PlacesOf(elseLabel) != 1 || LabelsAt(e) != 1 || JumpsTo(elseLabel) != 1) continue;
        // The first way ends in a jump: it does not run on into the second.
        const uint32_t endJump = OpAt(e - 1) == Op::SecondWord ? e - 2 : e - 1;
        if (endJump <= a || JumpWidthAt(endJump) != e - endJump || skipAt(endJump - 1)) continue;
        // The rotation both ways start with: equal entries, the rotation of f last.
        const Op rotation = bit == 7 ? Op::RLCF : Op::RRCF;
        uint32_t n = 0;
        bool thenIntoW = false;
        for (uint32_t k = 0; a + k < endJump && e + k <= list_.count(); ++k) {
            const isa::InsnEntry& t = list_.entry(a + k);
            const isa::InsnEntry& x = list_.entry(e + k);
            if (!noWayIn(a + k) || (k != 0 && !noWayIn(e + k))) break;
            if (t.bank != bitTest.bank || x.bank != bitTest.bank) break;
            const std::optional<OpForm> tf = FormOf(t.code), xf = FormOf(x.code);
            if (!tf || !xf || t.fileAddress != x.fileAddress || t.operand != x.operand) break;
            if (xf->op == Op::BCF || xf->op == Op::BSF) {
                if (t.code != x.code || x.operand != carry) break;
                continue;
            }
            if ((xf->op != Op::RLCF && xf->op != Op::RRCF) || tf->op != xf->op || xf->dest != Dest::F) break;
            if (x.fileAddress >= specialFrom) break;
            if (x.fileAddress == f) {
                if (xf->op == rotation) n = k + 1;
                thenIntoW = tf->dest == Dest::W;
                break;
            }
            if (tf->dest != Dest::F) break;
        }
        if (n == 0) continue;
        // A first way that rotated f into W reads the rotated f instead; it must not read f again
        // before it stores W there.
        if (thenIntoW) {
            bool stored = false;
            for (uint32_t k = a + n; k < endJump && !stored; ++k) {
                const Op op = OpAt(k);
                if (!noWayIn(k)) break;
                if (op == Op::MovWF && list_.entry(k).fileAddress == f && !skipAt(k - 1)) stored = true;
                if (op != Op::MovLW && op != Op::XorLW && op != Op::AndLW && op != Op::IorLW && op != Op::AddLW &&
                    op != Op::SubLW)
                    break;
            }
            if (!stored) continue;
        }
        isa::InsnEntry movf = list_.entry(a + n - 1);
        movf.code = CodeOf(Op::MovF, Dest::W);
        std::vector<isa::InsnEntry> head;
        for (uint32_t k = 0; k < n; ++k) {
            head.push_back(list_.entry(e + k));
            head.back().flags = static_cast<uint16_t>(head.back().flags & ~flag::BlockStart);
            head.back().sourceLine = bitTest.sourceLine;  // part of the test now
        }
        head.front().flags = static_cast<uint16_t>(head.front().flags | (bitTest.flags & flag::BlockStart));
        isa::InsnEntry carryTest = bitTest;
        carryTest.operand = carry;
        carryTest.fileAddress = registers_.status;
        carryTest.flags = 0;
        carryTest.referenceType = 0;
        head.push_back(carryTest);
        for (uint32_t k = 0; k < w; ++k) {
            head.push_back(list_.entry(i + 1 + k));
            head.back().flags = static_cast<uint16_t>(head.back().flags & ~flag::BlockStart);
        }
        for (uint32_t k = 0; k < head.size(); ++k) list_.entry(i + k) = head[k];
        uint32_t second = e;
        if (thenIntoW) {
            list_.InsertInsn(a + n, movf);
            ++second;
        }
        list_.DeleteInsnRange(second, second + n - 1);
        saved += thenIntoW ? n - 1 : n;
        // The first way's jump now goes to the entry right after it when the second way was the rotation alone.
        const uint32_t jump = second - (e - endJump);
        const uint16_t join = list_.entry(jump).operand;
        if (list_.LabelInsnIndex(join) == second && PlacesOf(join) == 1 && LabelsAt(jump) == 0 && !skipAt(jump - 1)) {
            list_.DeleteInsnRange(jump, second - 1);
            saved += e - endJump;
            second = jump;
        }
        if (second <= list_.count())
            list_.entry(second).flags = static_cast<uint16_t>(list_.entry(second).flags | flag::BlockStart);
        i += n;
    }
    return saved;
}

bool InstructionSink::KeptAsItIs() const {
    for (uint32_t k = 1; k <= list_.count(); ++k) {
        const isa::InsnEntry& e = list_.entry(k);
        if ((e.flags & (flag::ModeWord | flag::DataWord)) != 0) return true;
        if (e.fileAddress == registers_.pcl && !LabelledAt(k) && OpAt(k) != Op::SecondWord) return true;
    }
    return false;
}

bool InstructionSink::ReturnJumpAt(uint32_t k) const {
    const isa::InsnEntry& e = list_.entry(k);
    const Op op = OpAt(k);
    return (op == Op::JumpLabel || op == Op::GotoLabel) && (e.flags & flag::LabelOperand) != 0 &&
           (e.flags & flag::TargetReturns) != 0 && (e.flags & flag::GotoCall) == 0 && list_.FindLabelInsn(e.operand) < 1;
}

bool InstructionSink::ReadOnSomeWay(uint32_t from, uint16_t file) const {
    const auto formAt = [&](uint32_t i) { return FormOf(list_.entry(i).code).value_or(OpForm{Op::EmptySlot}); };
    std::vector<bool> seen(list_.count() + 2, false);
    std::vector<uint32_t> ways{from};
    while (!ways.empty()) {
        const uint32_t k = ways.back();
        ways.pop_back();
        if (k > list_.count()) continue;  // the end of the procedure: its slots are free again
        if (seen[k]) continue;
        seen[k] = true;
        const isa::InsnEntry& e = list_.entry(k);
        const OpForm form = formAt(k);
        const Op op = form.op;
        if (op == Op::MovFF && WidthAt(k) == 2) {
            if (e.fileAddress == file || e.operand == file) return true;
            if (list_.entry(k + 1).fileAddress == file) continue;  // written
            ways.push_back(k + 2);
            continue;
        }
        const bool labelled = LabelledAt(k);
        if (!labelled && (e.fileAddress == file || e.operand == file)) {
            if ((op == Op::MovWF || op == Op::ClrF || op == Op::SetF) && e.fileAddress == file && e.operand == file)
                continue;
            return true;
        }
        const auto target = [&]() -> int64_t { return labelled ? list_.FindLabelInsn(e.operand) : -1; };
        switch (op) {
        case Op::Return:
        case Op::ReturnFast:
        case Op::RetLW:
        case Op::RetFIE:
        case Op::RetFIEFast:
        case Op::Reset:
            continue;
        case Op::GotoLabel:
        case Op::JumpLabel:
        case Op::RelJumpLabel:
        case Op::BRA:
        case Op::Goto: {
            // A procedure entered by a jump comes back to the entry after it.
            if ((e.flags & flag::GotoCall) != 0) {
                ways.push_back(k + WidthAt(k));
                continue;
            }
            if (ReturnJumpAt(k)) continue;
            const int64_t t = target();
            if (t < 1) return true;
            ways.push_back(static_cast<uint32_t>(t));
            continue;
        }
        case Op::BC:
        case Op::BN:
        case Op::BNC:
        case Op::BNN:
        case Op::BNOV:
        case Op::BNZ:
        case Op::BOV:
        case Op::BZ: {
            const int64_t t = target();
            if (t < 1) return true;
            ways.push_back(static_cast<uint32_t>(t));
            ways.push_back(k + 1);
            continue;
        }
        case Op::CallLabel:
        case Op::Call:
        case Op::CallFast:
        case Op::RCall:
            ways.push_back(k + WidthAt(k));
            continue;
        default:
            break;
        }
        if (op == Op::PagedGotoLabel || op == Op::TRet || op == Op::Trap || op == Op::Pop || op == Op::Push ||
            op == Op::EmptySlot)
            return true;
        if (op_class::IsSkip(form)) {
            const uint32_t next = k + 1;
            ways.push_back(next);
            ways.push_back(next + WidthAt(next));
            continue;
        }
        ways.push_back(k + WidthAt(k));
    }
    return false;
}

uint32_t InstructionSink::DropStoresNothingReads() {
    if (!isa_.code(Op::MovFF)) return 0;
    if (KeptAsItIs()) return 0;
    uint32_t saved = 0;
    for (uint32_t k = list_.count(); k > 1; --k) {
        const isa::InsnEntry& e = list_.entry(k);
        if (OpAt(k) != Op::MovWF || (e.flags & flag::ScratchOperand) == 0 || e.operand != e.fileAddress ||
            e.fileAddress >= kSpecialFrom)
            continue;
        if (op_class::IsSkip(FormOf(list_.entry(k - 1).code).value_or(OpForm{Op::EmptySlot}))) continue;
        if (ReadOnSomeWay(k + 1, e.fileAddress)) continue;
        const bool start = (e.flags & flag::BlockStart) != 0;
        list_.DeleteInsnRange(k, k);
        if (start && k <= list_.count())
            list_.entry(k).flags = static_cast<uint16_t>(list_.entry(k).flags | flag::BlockStart);
        ++saved;
    }
    return saved;
}

uint32_t InstructionSink::CopyPastScratchSlots() {
    if (!isa_.code(Op::MovFF) || KeptAsItIs()) return 0;
    const auto namesAddress = [&](uint32_t k, uint16_t file) {
        const isa::InsnEntry& e = list_.entry(k);
        return e.fileAddress == file || e.operand == file;
    };
    // The special registers stay in their order (the PIC18's lie above 0xE00 on every part).
    const auto special = [](uint16_t file) { return file >= kSpecialFrom; };
    uint32_t saved = 0;
    for (uint32_t i = 1; i + 1 <= list_.count(); ++i) {
        if (OpAt(i) != Op::MovFF || OpAt(i + 1) != Op::SecondWord) continue;
        if (i > 1 && op_class::IsSkip(FormOf(list_.entry(i - 1).code).value_or(OpForm{Op::EmptySlot}))) continue;
        const uint16_t t = list_.entry(i + 1).fileAddress;
        if ((list_.entry(i + 1).flags & flag::ScratchOperand) == 0 || special(t)) continue;
        if ((list_.entry(i).flags & (flag::ModeWord | flag::DataWord)) != 0) continue;
        // The copy out of t, with plain entries between.
        uint32_t j = i + 2;
        bool plain = true;
        for (; j <= list_.count() && plain; ++j) {
            if (OpAt(j) == Op::MovFF && list_.entry(j).fileAddress == t) break;
            const isa::InsnEntry& e = list_.entry(j);
            const Op op = OpAt(j);
            const std::optional<OpForm> form = FormOf(e.code);
            plain = form && (e.flags & (flag::BlockStart | flag::ModeWord | flag::DataWord)) == 0 &&
                    !op_class::IsSkip(*form) &&
                    (op == Op::MovFF || op == Op::SecondWord || op == Op::MovLW || op == Op::MovWF || op == Op::MovF ||
                     op == Op::ClrF) &&
                    !special(e.fileAddress) && !namesAddress(j, t);
        }
        if (!plain || j + 1 > list_.count() || OpAt(j + 1) != Op::SecondWord) continue;
        const uint16_t u = list_.entry(j + 1).fileAddress;
        if (special(u) || u == t || (list_.entry(j).flags & flag::BlockStart) != 0) continue;
        bool free = true;
        for (uint32_t k = i + 2; k < j && free; ++k) free = !namesAddress(k, u);
        for (const InsnList::LabelPlace& place : list_.labels())
            if (place.index > i && place.index <= j + 1) free = false;
        if (!free || ReadOnSomeWay(j + 2, t)) continue;
        list_.entry(i + 1) = list_.entry(j + 1);
        list_.DeleteInsnRange(j, j + 1);
        saved += 2;
    }
    return saved;
}

uint32_t InstructionSink::ElementAddressBuildAt(uint32_t i, uint16_t& file, uint16_t& base) const {
    return ElementAddressBuildAt(i, file, base, registers_.pointerLow);
}

uint32_t InstructionSink::ElementAddressBuildAt(uint32_t i, uint16_t& file, uint16_t& base,
                                                uint16_t pointerLow) const {
    const uint16_t pointerHigh = static_cast<uint16_t>(pointerLow + 1);
    const auto formAt = [&](uint32_t k) {
        return k <= list_.count() ? FormOf(list_.entry(k).code).value_or(OpForm{Op::EmptySlot}) : OpForm{Op::EmptySlot};
    };
    const auto fileOf = [&](uint32_t k) { return list_.entry(k).fileAddress; };
    uint32_t k = i;
    const OpForm first = formAt(k);
    if (first.op == Op::BCF && list_.entry(k).operand == registers_.statusCarryBit) {
        if (formAt(k + 1) != OpForm{Op::RLCF, Dest::W} || formAt(k + 2).op != Op::AddLW) return 0;
        file = fileOf(k + 1);
        base = list_.entry(k + 2).operand;
        k += 3;
    } else if (first.op == Op::MovLW) {
        if (formAt(k + 1) != OpForm{Op::AddWF, Dest::W}) return 0;
        base = list_.entry(k).operand;
        file = fileOf(k + 1);
        k += 2;
    } else if (first == OpForm{Op::IncF, Dest::W} || first == OpForm{Op::MovF, Dest::W} ||
               first == OpForm{Op::DecF, Dest::W}) {
        if (formAt(k + 1).op != Op::AddLW) return 0;
        file = fileOf(k);
        base = list_.entry(k + 1).operand;
        k += 2;
    } else {
        return 0;
    }
    if (file >= kSpecialFrom || file == registers_.wreg) return 0;
    if (formAt(k).op != Op::MovWF || fileOf(k) != pointerLow) return 0;
    // The high byte: the carry rotated into a cleared FSR0H, or (an element of an array that lies
    // within one page) the page itself, cleared or loaded.
    uint32_t n = 0;
    const bool cleared = formAt(k + 1).op == Op::ClrF && fileOf(k + 1) == pointerHigh;
    if (cleared && formAt(k + 2) == OpForm{Op::RLCF, Dest::F} && fileOf(k + 2) == pointerHigh) {
        n = k + 3 - i;
    } else if (cleared) {
        n = k + 2 - i;
    } else if (formAt(k + 1).op == Op::MovLW && formAt(k + 2).op == Op::MovWF &&
               fileOf(k + 2) == pointerHigh) {
        base = static_cast<uint16_t>((list_.entry(k + 1).operand & 0xFF) << 8 | (base & 0xFF));
        n = k + 3 - i;
    } else {
        return 0;
    }
    for (uint32_t j = i; j < i + n; ++j)
        if ((list_.entry(j).flags & (flag::ModeWord | flag::DataWord)) != 0 || (j > i && LabelsAt(j) != 0)) return 0;
    return n;
}

bool InstructionSink::WAndFlagsSetFirst(uint32_t from, unsigned opened, bool flagsEndAtReturn) const {
    // STATUS bits: C 0, DC 1, Z 2, OV 3, N 4; bit 5 of a way's state: W still open.
    constexpr unsigned C = 1, DC = 2, Z = 4, OV = 8, N = 16, All = C | DC | Z | OV | N, W = 32;
    const uint16_t status = registers_.status;
    const auto formAt = [&](uint32_t i) { return FormOf(list_.entry(i).code).value_or(OpForm{Op::EmptySlot}); };
    // Every way from `from` on, each entry with what is still open on it; a way that reads an open
    // value, leaves the procedure, calls, or cannot be followed answers false.
    std::vector<std::pair<uint32_t, unsigned>> ways{{from, opened & (W | All)}};
    if ((opened & (W | All)) == 0) return true;
    std::vector<uint64_t> seen(list_.count() + 2, 0);  // per entry, the states met there
    unsigned steps = 0;
    while (!ways.empty()) {
        auto [k, open] = ways.back();
        ways.pop_back();
        if (k < 1 || k > list_.count() || ++steps > 4096) return false;
        if ((seen[k] >> open & 1u) != 0) continue;
        seen[k] |= uint64_t{1} << open;
        const isa::InsnEntry& e = list_.entry(k);
        const OpForm form = formAt(k);
        const Op op = form.op;
        if (op == Op::EmptySlot || (e.flags & (flag::ModeWord | flag::DataWord | flag::GotoCall)) != 0) return false;
        if (op == Op::SecondWord) return false;  // only reached through a width counted wrong
        const bool labelled = LabelledAt(k);
        const bool namesFile = !op_class::HasNoFileOperand(op) && !labelled;
        const uint16_t f = e.fileAddress;
        // What it reads.
        bool readsW = false;
        switch (op) {
        case Op::MovWF:
        case Op::AddWF:
        case Op::AddWFC:
        case Op::AndWF:
        case Op::IorWF:
        case Op::XorWF:
        case Op::SubWF:
        case Op::SubWFB:
        case Op::SubFWB:
        case Op::CpFSEq:
        case Op::CpFSGt:
        case Op::CpFSLt:
        case Op::MulWF:
        case Op::AddLW:
        case Op::AndLW:
        case Op::IorLW:
        case Op::SubLW:
        case Op::XorLW:
        case Op::MulLW:
        case Op::DAW:
            readsW = true;
            break;
        default:
            break;
        }
        // W as a file, or the registers that add W to a pointer (PLUSW0, PLUSW1, PLUSW2).
        const auto namesW = [&](uint16_t file) { return file == registers_.wreg || registers_.AddsWToPointer(file); };
        if (namesFile && namesW(f)) readsW = true;
        if (op == Op::MovFF && WidthAt(k) == 2 && namesW(list_.entry(k + 1).fileAddress)) readsW = true;
        if (readsW && (open & W) != 0) return false;
        unsigned readsFlags = 0;
        if (op == Op::AddWFC || op == Op::SubWFB || op == Op::SubFWB || op == Op::RLCF || op == Op::RRCF)
            readsFlags |= C;
        if (op == Op::DAW) readsFlags |= C | DC;
        if (op == Op::BC || op == Op::BNC) readsFlags |= C;
        if (op == Op::BZ || op == Op::BNZ) readsFlags |= Z;
        if (op == Op::BN || op == Op::BNN) readsFlags |= N;
        if (op == Op::BOV || op == Op::BNOV) readsFlags |= OV;
        if ((namesFile && f == status) ||
            (op == Op::MovFF && WidthAt(k) == 2 && list_.entry(k + 1).fileAddress == status)) {
            if (op == Op::BTFSC || op == Op::BTFSS || op == Op::BTG)
                readsFlags |= 1u << (e.operand % 8);
            else if (op != Op::BCF && op != Op::BSF)
                return false;
        }
        if ((readsFlags & open) != 0) return false;
        // Where the way goes: a jump to a label of the procedure is followed below.
        const bool labelJump = op == Op::GotoLabel || op == Op::JumpLabel || op == Op::RelJumpLabel;
        if (flagsEndAtReturn && (op == Op::Return || op == Op::ReturnFast || ReturnJumpAt(k)) && (open & W) == 0)
            continue;
        if (flagsEndAtReturn && op == Op::RetLW) continue;  // W written
        if (LeavesStraightWay(op) && !labelJump) return false;
        // What it writes.
        if (op_class::WritesW(form) && !(namesFile && f == registers_.wreg && form.dest == Dest::F)) open &= ~W;
        if (op == Op::MovFF && WidthAt(k) == 2 && list_.entry(k + 1).fileAddress == registers_.wreg) open &= ~W;
        switch (op) {
        case Op::AddWF:
        case Op::AddWFC:
        case Op::SubWF:
        case Op::SubWFB:
        case Op::SubFWB:
        case Op::IncF:
        case Op::DecF:
        case Op::NegF:
        case Op::AddLW:
        case Op::SubLW:
            open &= ~All;
            break;
        case Op::RLCF:
        case Op::RRCF:
            open &= ~(C | Z | N);
            break;
        case Op::MovF:
        case Op::AndWF:
        case Op::IorWF:
        case Op::XorWF:
        case Op::ComF:
        case Op::RLNCF:
        case Op::RRNCF:
        case Op::AndLW:
        case Op::IorLW:
        case Op::XorLW:
            open &= ~(Z | N);
            break;
        case Op::ClrF:
            open &= ~Z;
            break;
        case Op::BCF:
        case Op::BSF:
            if (namesFile && f == status) open &= ~(1u << (e.operand % 8));
            break;
        default:
            break;
        }
        if (open == 0) continue;
        if (!PushWaysOn(k, labelled, open, ways)) return false;
    }
    return true;
}

uint32_t InstructionSink::CompareJumpsAsSkips() {
    if (!isa_.code(Op::CpFSLt) || !isa_.code(Op::CpFSGt) || !isa_.code(Op::CpFSEq) ||
        registers_.statusCarryBit == kNoRegister || KeptAsItIs())
        return 0;
    constexpr unsigned kWAndAllFlags = 63;  // STATUS bits 0 to 4 and W, as WAndFlagsSetFirst reads them
    const auto skipAt = [&](uint32_t k) {
        return k >= 1 && k <= list_.count() &&
               op_class::IsSkip(FormOf(list_.entry(k).code).value_or(OpForm{Op::EmptySlot}));
    };
    // Files whose address depends on W: W itself and the PLUSW registers.
    const auto readThroughW = [&](uint16_t file) {
        return file == registers_.wreg || file == 0xFEB || file == 0xFE3 || file == 0xFDB;
    };
    uint32_t saved = 0;
    for (uint32_t i = 1; i + 2 <= list_.count(); ++i) {
        const std::optional<OpForm> f = FormOf(list_.entry(i).code);
        if (!f) continue;
        const bool literal = f->op == Op::SubLW || f->op == Op::XorLW;
        const bool onFile = (f->op == Op::SubWF || f->op == Op::XorWF) && f->dest == Dest::W;
        if (!literal && !onFile) continue;
        const Op test = OpAt(i + 1);
        const isa::InsnEntry& bitTest = list_.entry(i + 1);
        if ((test != Op::BTFSC && test != Op::BTFSS) || bitTest.fileAddress != registers_.status) continue;
        const bool carry = bitTest.operand == registers_.statusCarryBit;
        const bool zero = bitTest.operand == registers_.statusZeroBit;
        const uint32_t width = JumpWidthAt(i + 2);
        if (width == 0 || (list_.entry(i + 2).flags & flag::GotoCall) != 0) continue;
        if (LabelsAt(i + 1) != 0 || LabelsAt(i + 2) != 0) continue;
        const uint32_t first = literal ? i - 1 : i;  // the load of f, or the compare itself
        if (first < 1 || skipAt(first - 1)) continue;
        if (literal && (LabelsAt(i) != 0 || FormOf(list_.entry(first).code) != OpForm{Op::MovF, Dest::W} ||
                        list_.entry(i).referenceType != 0 || (list_.entry(i).flags & flag::LabelOperand) != 0))
            continue;
        const uint16_t file = list_.entry(first).fileAddress;
        if (readThroughW(file) || (list_.entry(first).flags & flag::LabelOperand) != 0) continue;
        const uint16_t k = list_.entry(i).operand & 0xFF;
        Op skip = Op::EmptySlot;
        uint16_t value = k;
        if (zero && test == Op::BTFSS) {
            skip = Op::CpFSEq;
        } else if (carry && (f->op == Op::SubWF || f->op == Op::SubLW)) {
            // SUBWF f,W: C when f >= W. SUBLW k: C when f <= k.
            if (f->op == Op::SubWF && test == Op::BTFSC) skip = Op::CpFSLt;
            if (f->op == Op::SubLW && test == Op::BTFSS && k < 255) {
                skip = Op::CpFSLt;
                value = static_cast<uint16_t>(k + 1);
            }
            if (f->op == Op::SubLW && test == Op::BTFSC) skip = Op::CpFSGt;
        }
        if (skip == Op::EmptySlot) continue;
            const int64_t target = list_.FindLabelInsn(list_.entry(i + 2).operand);
        if (target < 1 || !WAndFlagsSetFirst(static_cast<uint32_t>(target), kWAndAllFlags) ||
            !WAndFlagsSetFirst(i + 2 + width, kWAndAllFlags))
            continue;
        if (literal) {
            isa::InsnEntry load = list_.entry(first);
            isa::InsnEntry compare = load;
            load.code = CodeOf(Op::MovLW);
            load.operand = value;
            load.fileAddress = value;
            load.referenceType = 0;
            load.flags = static_cast<uint16_t>(load.flags & flag::BlockStart);
            compare.code = CodeOf(skip);
            compare.flags = static_cast<uint16_t>(compare.flags & ~flag::BlockStart);
            list_.entry(first) = load;
            list_.entry(i) = compare;
        } else {
            list_.entry(i).code = CodeOf(skip);
        }
        list_.DeleteInsnRange(i + 1, i + 1);
        ++saved;
    }
    return saved;
}

uint32_t InstructionSink::LiteralOpsInPlace() {
    // The PIC18 only: there the special registers lie above kSpecialFrom.
    if (!isa_.code(Op::MovFF) || KeptAsItIs()) return 0;
    using rewrite::kW;
    uint32_t saved = 0;
    for (uint32_t i = 2; i + 1 <= list_.count(); ++i) {
        const std::optional<OpForm> f = FormOf(list_.entry(i).code);
        if (!f) continue;
        Op inPlace = Op::EmptySlot;
        switch (f->op) {
        case Op::AddLW: inPlace = Op::AddWF; break;
        case Op::AndLW: inPlace = Op::AndWF; break;
        case Op::IorLW: inPlace = Op::IorWF; break;
        case Op::XorLW: inPlace = Op::XorWF; break;
        default: break;
        }
        if (inPlace == Op::EmptySlot || !isa_.code(inPlace, Dest::F)) continue;
        const isa::InsnEntry& load = list_.entry(i - 1);
        const isa::InsnEntry& store = list_.entry(i + 1);
        if (FormOf(load.code) != OpForm{Op::MovF, Dest::W} || OpAt(i + 1) != Op::MovWF) continue;
        const uint16_t file = load.fileAddress;
        if (store.fileAddress != file || store.bank != load.bank || file >= kSpecialFrom ||
            file == registers_.wreg || ((load.flags | store.flags) & flag::LabelOperand) != 0)
            continue;
        if (list_.entry(i).referenceType != 0 || (list_.entry(i).flags & flag::LabelOperand) != 0) continue;
        if (LabelsAt(i) != 0 || LabelsAt(i + 1) != 0) continue;
        if (i > 2 && op_class::IsSkip(FormOf(list_.entry(i - 2).code).value_or(OpForm{Op::EmptySlot}))) continue;
        if (!WAndFlagsSetFirst(i + 2, kW)) continue;
        isa::InsnEntry literal = list_.entry(i);
        isa::InsnEntry operation = store;
        literal.code = CodeOf(Op::MovLW);
        literal.flags = static_cast<uint16_t>((literal.flags & ~flag::BlockStart) | (load.flags & flag::BlockStart));
        literal.bank = load.bank;
        operation.code = CodeOf(inPlace, Dest::F);
        operation.flags = static_cast<uint16_t>(operation.flags & ~flag::BlockStart);
        list_.entry(i - 1) = literal;
        list_.entry(i) = operation;
        list_.DeleteInsnRange(i + 1, i + 1);
        ++saved;
    }
    return saved;
}

bool InstructionSink::PointerSetFirst(uint32_t k) const {
    bool lowOpen = true, highOpen = true;
    for (unsigned steps = 0; k >= 1 && k <= list_.count() && steps < 256; ++steps) {
        const isa::InsnEntry& e = list_.entry(k);
        const OpForm form = FormOf(e.code).value_or(OpForm{Op::EmptySlot});
        const Op op = form.op;
        if (op == Op::EmptySlot || (e.flags & (flag::ModeWord | flag::DataWord | flag::GotoCall)) != 0) return false;
        if (op == Op::LFSR) {
            if (e.operand >> 12 == 0) return true;
            k += 2;
            continue;
        }
        if (op == Op::GotoLabel || op == Op::JumpLabel || op == Op::RelJumpLabel) {
            const int64_t t = list_.FindLabelInsn(e.operand);
            if (t < 1) return false;
            k = static_cast<uint32_t>(t);
            continue;
        }
        if (LeavesStraightWay(op) || op_class::IsSkip(form) || op == Op::Goto) return false;
        const bool named = !op_class::HasNoFileOperand(op) && (e.flags & flag::LabelOperand) == 0;
        const uint16_t f = e.fileAddress;
        if (named && f >= registers_.pointerLow && f <= registers_.indirect) {
            const bool store = op == Op::SecondWord || op == Op::MovWF || op == Op::ClrF || op == Op::SetF;
            if (store && f == registers_.pointerLow)
                lowOpen = false;
            else if (store && f == registers_.pointerHigh)
                highOpen = false;
            else
                return false;
            if (!lowOpen && !highOpen) return true;
        }
        ++k;
    }
    return false;
}

uint32_t InstructionSink::ReuseElementAddress() {
    if (registers_.pointerHigh == kNoRegister || registers_.preIncrement == kNoRegister || !isa_.code(Op::MovFF) ||
        !isa_.code(Op::LFSR) || KeptAsItIs())
        return 0;
    const uint16_t indirect = registers_.indirect, plusW = registers_.plusW[0];
    // The FSR0 registers (FSR0L up to INDF0), and those of FSR1 and FSR2 (FSR2L up to INDF1).
    const auto pointer0 = [&](uint16_t f) { return f >= registers_.pointerLow && f <= indirect; };
    const auto otherPointers = [](uint16_t f) { return f >= 0xFD9 && f <= 0xFE7; };
    struct Held {
        uint32_t at = 0;
        uint32_t entries = 0;
        uint16_t file = 0;
        uint16_t base = 0;
        int offset = 0;  // FSR0 now: the address built plus this
    };
    Held held;
    bool holding = false;  // FSR0 holds held's address plus its offset
    // A scratch slot that holds the byte at an element address (read there by MOVFF INDF0,slot), as
    // long as nothing may have written the slot, the file the address was built from, or memory the
    // address may reach.
    struct Value {
        std::vector<isa::InsnEntry> build;
        uint16_t file = 0;
        uint16_t base = 0;
        uint16_t slot = 0;
        uint16_t slotFlags = 0;
        uint16_t slotReference = 0;
    };
    std::optional<Value> value;
    // What FSR1 holds where an element address was built into it (the same build into FSR1L and
    // FSR1H): `file` plus `base` (in its page where the build leaves the high byte as it is). A
    // write through INDF1 then reaches only that; `fileKept` while nothing may have written the
    // file since, so that FSR1 holds base plus the file's value now.
    const uint16_t plusW1 = registers_.plusW[1];
    struct SecondPointer {
        uint16_t file = 0;
        uint16_t base = 0;
        bool carry = false;  // the high byte takes the carry of the low byte's sum
        bool fileKept = true;
        uint32_t end = 0;  // the entry after the build
    };
    std::optional<SecondPointer> second;
    // Whether a write through INDF1, FSR1 as `second` says, may reach the file or FSR0 itself.
    const auto secondMayReach = [&](uint16_t file) {
        if (!second) return true;
        const uint16_t low = second->base & 0xFF;
        const uint16_t page = second->carry ? 0 : static_cast<uint16_t>(second->base >> 8);
        // The reach: base .. base+255 with the carry, the whole page without it; FSR0 lies in the
        // last page.
        if (second->carry ? low + 255 >= registers_.pointerLow : page >= (registers_.pointerLow >> 8)) return true;
        // The same file: base + file misses the file itself unless the base's low byte is 0.
        if (second->fileKept && second->file == file) return low == 0;
        return second->carry ? file >= low && file <= low + 255 : (file >> 8) == page;
    };
    const auto skipAt = [&](uint32_t i) {
        return i >= 1 && i <= list_.count() &&
               op_class::IsSkip(FormOf(list_.entry(i).code).value_or(OpForm{Op::EmptySlot}));
    };
    const auto namedLabelAt = [&](uint32_t i) {
        for (const InsnList::LabelPlace& place : list_.labels())
            if (place.index == i && JumpsTo(place.label) != 0) return true;
        return false;
    };
    // Entry i as it bears on `second`: a build into FSR1 starts it; a label something jumps to, a
    // call or jump, another setting or step of FSR1 ends it; a write that may reach its file
    // leaves FSR1's address apart from the file's value.
    const auto trackSecond = [&](uint32_t i, bool skipped) {
        const uint16_t fsr1l = static_cast<uint16_t>(plusW1 - 2), indf1 = static_cast<uint16_t>(plusW1 + 4);
        if (second && namedLabelAt(i)) second.reset();
        uint16_t file = 0, base = 0;
        const uint32_t n = skipped ? 0 : ElementAddressBuildAt(i, file, base, fsr1l);
        if (n != 0) {
            const bool carry = FormOf(list_.entry(i + n - 1).code) == OpForm{Op::RLCF, Dest::F};
            second = SecondPointer{file, base, carry, true, i + n};
            return;
        }
        if (!second || i < second->end) return;
        const isa::InsnEntry& e = list_.entry(i);
        const OpForm form = FormOf(e.code).value_or(OpForm{Op::EmptySlot});
        const Op op = form.op;
        if (op == Op::EmptySlot || op == Op::LFSR || LeavesStraightWay(op) || op == Op::Goto ||
            (e.flags & (flag::GotoCall | flag::ModeWord | flag::DataWord)) != 0) {
            if (op_class::IsConditionalBranch(op) || (op_class::IsBranchOrJump(op) && skipped)) return;
            second.reset();
            return;
        }
        if (op_class::HasNoFileOperand(op) || (e.flags & flag::LabelOperand) != 0) return;
        const uint16_t f = e.fileAddress;
        const bool writes = op == Op::SecondWord || (op_class::WritesFile(form) && form != OpForm{Op::MovF, Dest::F});
        // FSR1L, FSR1H written, or FSR1 stepped or offset (PLUSW1 up to POSTINC1).
        if ((writes && (f == fsr1l || f == fsr1l + 1)) || (f >= plusW1 && f < indf1)) {
            second.reset();
            return;
        }
        if (writes && (f == second->file || (registers_.ThroughPointer(f) && (f != indf1 || secondMayReach(second->file)))))
            second->fileKept = false;
        // The pass may step over the second word of a copy: its target counts here.
        if (op == Op::MovFF && i < list_.count() && list_.entry(i + 1).fileAddress == second->file)
            second->fileKept = false;
    };
    const auto sameBuild = [&](const std::vector<isa::InsnEntry>& build, uint32_t i) {
        for (uint32_t k = 0; k < build.size(); ++k) {
            const isa::InsnEntry& a = build[k];
            const isa::InsnEntry& b = list_.entry(i + k);
            if (a.code != b.code || a.operand != b.operand || a.fileAddress != b.fileAddress || a.bank != b.bank)
                return false;
        }
        return true;
    };
    uint32_t saved = 0;
    for (uint32_t i = 1; i <= list_.count(); ++i) {
        // A label something jumps to forgets what FSR0 and the slot hold.
        if ((holding || value) && namedLabelAt(i)) {
            holding = false;
            value.reset();
        }
        const bool skipped = skipAt(i - 1);
        if (plusW1 != kNoRegister) trackSecond(i, skipped);
        uint16_t file = 0, base = 0;
        const uint32_t n = skipped ? 0 : ElementAddressBuildAt(i, file, base);
        // The element read again where the slot holds it: MOVF INDF0,W or MOVFF INDF0,x reads the
        // slot and the build goes, when nothing reads FSR0 before it is set again, nor the flags
        // (and, for MOVFF, W) the build left.
        if (n != 0 && value && value->build.size() == n && sameBuild(value->build, i) && i + n <= list_.count() &&
            !namedLabelAt(i + n) && (list_.entry(i + n).flags & (flag::ModeWord | flag::DataWord)) == 0 &&
            list_.entry(i + n).fileAddress == registers_.indirect) {
            constexpr unsigned C = 1, DC = 2, OV = 8, All = 31, W = 32;
            const OpForm read = FormOf(list_.entry(i + n).code).value_or(OpForm{Op::EmptySlot});
            const bool intoW = read == OpForm{Op::MovF, Dest::W};
            const bool copy = read.op == Op::MovFF && OpAt(i + n + 1) == Op::SecondWord;
            const uint32_t after = i + n + (copy ? 2 : 1);
            if ((intoW || copy) && PointerSetFirst(after) && WAndFlagsSetFirst(after, intoW ? C | DC | OV : W | All)) {
                isa::InsnEntry& reader = list_.entry(i + n);
                reader.operand = value->slot;
                reader.fileAddress = value->slot;
                reader.bank = 0;
                reader.referenceType = value->slotReference;
                reader.flags = static_cast<uint16_t>(
                    (reader.flags & ~(flag::ScratchOperand | flag::IdentifierOperand | flag::ScratchArea)) |
                    value->slotFlags);
                const bool start = (list_.entry(i).flags & flag::BlockStart) != 0;
                list_.DeleteInsnRange(i, i + n - 1);
                if (start) list_.entry(i).flags = static_cast<uint16_t>(list_.entry(i).flags | flag::BlockStart);
                saved += n;
                --i;
                continue;
            }
        }
        if (n != 0) {
            bool same = holding && held.offset == 0 && held.entries == n;
            for (uint32_t k = 0; same && k < n; ++k) {
                const isa::InsnEntry& a = list_.entry(held.at + k);
                const isa::InsnEntry& b = list_.entry(i + k);
                same = a.code == b.code && a.operand == b.operand && a.fileAddress == b.fileAddress && a.bank == b.bank;
            }
            if (same && WAndFlagsSetFirst(i + n, 63)) {
                const bool start = (list_.entry(i).flags & flag::BlockStart) != 0;
                list_.DeleteInsnRange(i, i + n - 1);
                if (start && i <= list_.count())
                    list_.entry(i).flags = static_cast<uint16_t>(list_.entry(i).flags | flag::BlockStart);
                saved += n;
                --i;
                continue;
            }
            held = Held{i, n, file, base, 0};
            holding = true;
            i += n - 1;
            continue;
        }
        if (!holding && !value) continue;
        const isa::InsnEntry& e = list_.entry(i);
        const OpForm form = FormOf(e.code).value_or(OpForm{Op::EmptySlot});
        const Op op = form.op;
        if (value) {
            const bool transfer =
                op == Op::EmptySlot || LeavesStraightWay(op) || op == Op::Goto || (e.flags & flag::GotoCall) != 0;
            const bool goesOn = op_class::IsConditionalBranch(op) || (op_class::IsBranchOrJump(op) && skipped);
            const bool named = !op_class::HasNoFileOperand(op) && (e.flags & flag::LabelOperand) == 0 && !transfer;
            const uint16_t f = e.fileAddress;
            const bool writes =
                op == Op::SecondWord || (op_class::WritesFile(form) && form != OpForm{Op::MovF, Dest::F});
            // Memory written through a pointer, or a byte the slot, the index or the element depend on.
            const bool throughPointer = registers_.ThroughPointer(f);
            if ((transfer && !goesOn) || (named && writes &&
                                          (throughPointer || f == value->slot || f == value->file ||
                                           (f + 1 >= value->base && f <= value->base + 257))))
                value.reset();
        }
        // A byte read through FSR0 where it holds the element address, into a scratch slot.
        if (holding && held.offset == 0 && !skipped && op == Op::MovFF && e.fileAddress == registers_.indirect &&
            OpAt(i + 1) == Op::SecondWord) {
            const isa::InsnEntry& slot = list_.entry(i + 1);
            if ((slot.flags & flag::ScratchOperand) != 0 && slot.fileAddress < kAccessBelow &&
                slot.fileAddress != held.file) {
                Value v;
                for (uint32_t k = 0; k < held.entries; ++k) v.build.push_back(list_.entry(held.at + k));
                v.file = held.file;
                v.base = held.base;
                v.slot = slot.fileAddress;
                v.slotFlags = static_cast<uint16_t>(
                    slot.flags & (flag::ScratchOperand | flag::IdentifierOperand | flag::ScratchArea));
                v.slotReference = slot.referenceType;
                value = v;
                ++i;  // the slot's own store
                continue;
            }
        }
        if (!holding) continue;
        if (op == Op::EmptySlot || op == Op::LFSR || LeavesStraightWay(op) || op == Op::Goto ||
            (e.flags & flag::GotoCall) != 0) {
            // A conditional branch, or a jump a skip may step over, goes on along the straight way;
            // the place it goes to has a label.
            if (op_class::IsConditionalBranch(op)) continue;
            if (op_class::IsBranchOrJump(op) && skipped) {
                if (isa_.isTwoWord(e.code) && OpAt(i + 1) == Op::SecondWord) ++i;
                continue;
            }
            holding = false;
            continue;
        }
        if (op_class::HasNoFileOperand(op) || (e.flags & flag::LabelOperand) != 0) continue;
        const uint16_t f = e.fileAddress;
        const bool second = op == Op::SecondWord;
        // MOVF f,F writes back the value it read.
        const bool writes = second || (op_class::WritesFile(form) && form != OpForm{Op::MovF, Dest::F});
        // FSR1 and FSR2 set leave FSR0 as it is; a write through them may reach f.
        const bool otherIndirect = otherPointers(f) && !(f == 0xFD9 || f == 0xFDA || f == 0xFE1 || f == 0xFE2);
        // A write through INDF1 where FSR1 holds an element address that cannot reach f or FSR0.
        const bool secondMisses = plusW1 != kNoRegister && f == plusW1 + 4 && !secondMayReach(held.file);
        if ((otherIndirect && writes && !secondMisses) || f == registers_.pointerLow || f == registers_.pointerHigh ||
            (f == held.file && writes)) {
            holding = false;
            continue;
        }
        if (!pointer0(f)) continue;
        // An access through FSR0: a write must not reach the file the address was built from, and
        // one that may be skipped must not step the pointer.
        if (writes && (f == plusW || (static_cast<int>(held.file) >= held.base + held.offset - 1 &&
                                      static_cast<int>(held.file) <= held.base + held.offset + 257))) {
            holding = false;
            continue;
        }
        const int step = f == registers_.preIncrement || f == registers_.postIncrement ? 1
                         : f == registers_.postDecrement                               ? -1
                                                                                       : 0;
        if (step != 0 && (skipped || (second && skipAt(i - 2)))) {
            holding = false;
            continue;
        }
        held.offset += step;
    }
    return saved;
}

uint32_t InstructionSink::StoreThroughSecondPointer(bool secondPointerFree) {
    if (!secondPointerFree || registers_.pointerHigh == kNoRegister || !isa_.code(Op::MovFF) || !isa_.code(Op::LFSR) ||
        KeptAsItIs())
        return 0;
    // FSR1L, FSR1H and INDF1; FSR1L up to INDF1 are the registers of the second pointer.
    constexpr uint16_t fsr1l = 0xFE1, fsr1h = 0xFE2, indf1 = 0xFE7;
    const auto second = [](uint16_t f) { return f >= fsr1l && f <= indf1; };
    const auto plainEntry = [&](uint32_t k) {
        return k <= list_.count() && (list_.entry(k).flags & (flag::ModeWord | flag::DataWord)) == 0;
    };
    const auto namesFile = [&](uint32_t k) {
        const Op op = FormAt(k).op;
        return !op_class::HasNoFileOperand(op) && (list_.entry(k).flags & flag::LabelOperand) == 0;
    };
    // Nothing else in the procedure may count on what FSR1 holds.
    for (uint32_t k = 1; k <= list_.count(); ++k)
        if (namesFile(k) && second(list_.entry(k).fileAddress)) return 0;
    const auto scratch = [&](uint32_t k) {
        const isa::InsnEntry& e = list_.entry(k);
        return (e.flags & flag::ScratchOperand) != 0 && e.fileAddress < kAccessBelow && e.operand == e.fileAddress;
    };
    // The copy MOVFF from,to at k.
    const auto copyAt = [&](uint32_t k, uint16_t from, uint16_t to) {
        return FormAt(k).op == Op::MovFF && FormAt(k + 1).op == Op::SecondWord && plainEntry(k) && plainEntry(k + 1) &&
               list_.entry(k).fileAddress == from && list_.entry(k + 1).fileAddress == to && LabelsAt(k) == 0 &&
               LabelsAt(k + 1) == 0;
    };
    // Where the size optimizer shares repeated sequences (level 10 and above), a procedure whose
    // copies into FSR0 cannot all go keeps them all: the shared form of the copies is shorter
    // than a mix of both forms.
    unsigned copies = 0;
    for (uint32_t k = 1; k + 3 <= list_.count(); ++k)
        if (FormAt(k).op == Op::MovFF && FormAt(k + 1).op == Op::SecondWord && FormAt(k + 2).op == Op::MovFF &&
            FormAt(k + 3).op == Op::SecondWord && list_.entry(k + 1).fileAddress == registers_.pointerHigh &&
            list_.entry(k + 3).fileAddress == registers_.pointerLow && scratch(k) && scratch(k + 2))
            ++copies;
    const bool all = settings_.optimization >= 10;
    uint32_t saved = 0;
    for (int pass = all ? 0 : 1; pass < 2; ++pass) {
        unsigned found = 0;
        for (uint32_t i = 1; i + 2 <= list_.count(); ++i) {
            // The build: MOVWF s; then the high byte, CLRF s+; RLCF s+,F (a carry into it), CLRF s+
            // alone (an array within page 0) or MOVLW page; MOVWF s+ (within another page).
            if (FormAt(i).op != Op::MovWF) continue;
            uint32_t highAt = 0, length = 0;
            if (FormAt(i + 1).op == Op::ClrF) {
                highAt = i + 1;
                length = FormAt(i + 2) == OpForm{Op::RLCF, Dest::F} ? 3 : 2;
            } else if (FormAt(i + 1).op == Op::MovLW && FormAt(i + 2).op == Op::MovWF) {
                highAt = i + 2;
                length = 3;
            } else {
                continue;
            }
            if (op_class::IsSkip(FormAt(i - 1)) || !plainEntry(i) || !plainEntry(i + 1) || LabelsAt(i + 1) != 0 ||
                !scratch(i) || !scratch(highAt))
                continue;
            const uint16_t low = list_.entry(i).fileAddress, high = list_.entry(highAt).fileAddress;
            if (low == high) continue;
            const bool carry = length == 3 && highAt == i + 1;
            if (carry && (!plainEntry(i + 2) || LabelsAt(i + 2) != 0 || !scratch(i + 2) ||
                          list_.entry(i + 2).fileAddress != high))
                continue;
            if (highAt == i + 2 && (!plainEntry(i + 2) || LabelsAt(i + 2) != 0)) continue;
            // X: straight code up to the copies into FSR0.
            uint32_t j = i + length;
            bool straight = true;
            for (; j <= list_.count() && straight; ++j) {
                if (copyAt(j, high, registers_.pointerHigh) || copyAt(j, low, registers_.pointerLow)) break;
                const isa::InsnEntry& e = list_.entry(j);
                const OpForm form = FormAt(j);
                const Op op = form.op;
                straight = plainEntry(j) && LabelsAt(j) == 0 && op != Op::EmptySlot && !op_class::IsSkip(form) &&
                           !LeavesStraightWay(op) && !op_class::IsBranchOrJump(op) && op != Op::Goto &&
                           op != Op::LFSR && (e.flags & (flag::GotoCall | flag::LabelOperand)) == 0 &&
                           !(namesFile(j) && (e.fileAddress == low || e.fileAddress == high || second(e.fileAddress)));
            }
            if (!straight || j > list_.count()) continue;
            const bool highFirst = copyAt(j, high, registers_.pointerHigh);
            if (!(highFirst ? copyAt(j + 2, low, registers_.pointerLow) : copyAt(j + 2, high, registers_.pointerHigh)))
                continue;
            // The one access through INDF0: an instruction on INDF0, or a copy into INDF0.
            const uint32_t k = j + 4;
            if (!plainEntry(k) || LabelsAt(k) != 0 || op_class::IsSkip(FormAt(k))) continue;
            uint32_t access = 0;
            const OpForm form = FormAt(k);
            if (form.op == Op::MovFF) {
                if (FormAt(k + 1).op == Op::SecondWord && plainEntry(k + 1) && LabelsAt(k + 1) == 0 &&
                    list_.entry(k + 1).fileAddress == registers_.indirect &&
                    list_.entry(k).fileAddress < kSpecialFrom)
                    access = k + 1;
            } else if (namesFile(k) && !LeavesStraightWay(form.op) && !op_class::IsBranchOrJump(form.op) &&
                       list_.entry(k).fileAddress == registers_.indirect && form.op != Op::SecondWord) {
                access = k;
            }
            if (access == 0) continue;
            const uint32_t after = access + 1;
            if (!PointerSetFirst(after) || ReadOnSomeWay(after, low) || ReadOnSomeWay(after, high)) continue;
            if (pass == 0) {
                ++found;
                continue;
            }
            const auto retarget = [&](uint32_t at, uint16_t file) {
                isa::InsnEntry& e = list_.entry(at);
                e.operand = file;
                e.fileAddress = file;
                e.referenceType = 0;
                e.flags = static_cast<uint16_t>(e.flags &
                                                ~(flag::ScratchOperand | flag::IdentifierOperand | flag::ScratchArea));
            };
            retarget(i, fsr1l);
            retarget(highAt, fsr1h);
            if (carry) retarget(i + 2, fsr1h);
            retarget(access, indf1);
            list_.DeleteInsnRange(j, j + 3);
            saved += 4;
            i += length - 1;
        }
        if (pass == 0 && found != copies) return 0;
    }
    return saved;
}

uint32_t InstructionSink::EarlierBuildIntoSecondPointer(bool secondPointerFree) {
    if (!secondPointerFree || registers_.pointerHigh == kNoRegister || registers_.plusW[1] == kNoRegister ||
        !isa_.code(Op::MovFF) || !isa_.code(Op::LFSR) || KeptAsItIs())
        return 0;
    const uint16_t fsr1l = static_cast<uint16_t>(registers_.plusW[1] - 2);
    const uint16_t fsr1h = static_cast<uint16_t>(fsr1l + 1), indf1 = static_cast<uint16_t>(registers_.plusW[1] + 4);
    const uint16_t fsr0l = registers_.pointerLow, fsr0h = registers_.pointerHigh, indf0 = registers_.indirect;
    const auto namesFile = [&](uint32_t k) {
        const Op op = FormAt(k).op;
        return !op_class::HasNoFileOperand(op) && (list_.entry(k).flags & flag::LabelOperand) == 0;
    };
    const auto namedLabelAt = [&](uint32_t k) {
        for (const InsnList::LabelPlace& place : list_.labels())
            if (place.index == k && JumpsTo(place.label) != 0) return true;
        return false;
    };
    const auto fsr1File = [&](uint16_t f) { return f >= fsr1l && f <= indf1; };
    const auto fsr0File = [&](uint16_t f) { return f >= fsr0l && f <= indf0; };
    // Every use of FSR1 in the procedure: builds of an element address into it, and accesses
    // through INDF1 on the straight way after one (no label something jumps to between).
    {
        bool set = false;
        for (uint32_t k = 1; k <= list_.count(); ++k) {
            if (namedLabelAt(k)) set = false;
            const isa::InsnEntry& e = list_.entry(k);
            const Op op = FormAt(k).op;
            if ((e.flags & (flag::ModeWord | flag::DataWord)) != 0) {
                if (fsr1File(e.fileAddress)) return 0;
                continue;
            }
            if (op == Op::LFSR) {
                if (e.operand >> 12 != 0) return 0;
                continue;
            }
            uint16_t file = 0, base = 0;
            if (const uint32_t n = ElementAddressBuildAt(k, file, base, fsr1l); n != 0) {
                set = true;
                k += n - 1;
                continue;
            }
            if (LeavesStraightWay(op) && !op_class::IsConditionalBranch(op)) set = false;
            if (!namesFile(k) || !fsr1File(e.fileAddress)) continue;
            if (e.fileAddress != indf1 || !set) return 0;
        }
    }
    uint32_t saved = 0;
    for (uint32_t s = 2; s <= list_.count(); ++s) {
        uint16_t file = 0, base = 0;
        const uint32_t n = ElementAddressBuildAt(s, file, base, fsr1l);
        if (n == 0) continue;
        if (namedLabelAt(s) || op_class::IsSkip(FormAt(s - 1)) || !WAndFlagsSetFirst(s + n, 63)) {
            s += n - 1;
            continue;
        }
        // Back along the straight way to an FSR0 build of the same address.
        uint32_t p = 0;
        for (uint32_t k = s - 1; k >= 1; --k) {
            const isa::InsnEntry& e = list_.entry(k);
            const OpForm form = FormAt(k);
            const Op op = form.op;
            if ((e.flags & (flag::ModeWord | flag::DataWord | flag::GotoCall)) != 0 || op == Op::EmptySlot ||
                op == Op::LFSR)
                break;
            uint16_t f0 = 0, b0 = 0;
            const uint32_t m = op_class::IsSkip(FormAt(k - 1)) ? 0 : ElementAddressBuildAt(k, f0, b0);
            if (m == n && k + m <= s && f0 == file && b0 == base) {
                bool same = true;
                for (uint32_t j = 0; j < n && same; ++j) {
                    const isa::InsnEntry& a = list_.entry(k + j);
                    const isa::InsnEntry& b = list_.entry(s + j);
                    const uint16_t mapped = a.fileAddress == fsr0l   ? fsr1l
                                            : a.fileAddress == fsr0h ? fsr1h
                                                                     : a.fileAddress;
                    same = a.code == b.code && mapped == b.fileAddress &&
                           (mapped != a.fileAddress || (a.operand == b.operand && a.bank == b.bank));
                }
                if (same) {
                    p = k;
                    break;
                }
            }
            if (namedLabelAt(k + 1)) break;
            // A conditional branch (or a jump a skip steps over) goes on along the straight way.
            if (LeavesStraightWay(op) || op == Op::Goto) {
                if (!op_class::IsConditionalBranch(op) && !(op_class::IsBranchOrJump(op) && op_class::IsSkip(FormAt(k - 1))))
                    break;
                continue;
            }
            if (op_class::HasNoFileOperand(op) || (e.flags & flag::LabelOperand) != 0) continue;
            const uint16_t f = e.fileAddress;
            const bool writes = op == Op::SecondWord || (op_class::WritesFile(form) && form != OpForm{Op::MovF, Dest::F});
            if (fsr1File(f) || (writes && (f == file || registers_.ThroughPointer(f)))) break;
        }
        if (p == 0) {
            s += n - 1;
            continue;
        }
        // Forward from the earlier build: straight code up to where FSR0L and FSR0H are both set, its
        // accesses through INDF0 only (the later build stepped over).
        std::vector<uint32_t> accesses;
        bool lowOpen = true, highOpen = true, ok = true;
        uint32_t k = p + n;
        for (; k <= list_.count() && (lowOpen || highOpen) && ok; ++k) {
            if (k == s) {
                k += n - 1;
                continue;
            }
            const isa::InsnEntry& e = list_.entry(k);
            const OpForm form = FormAt(k);
            const Op op = form.op;
            if ((k > p + n && namedLabelAt(k)) || (e.flags & (flag::ModeWord | flag::DataWord | flag::GotoCall)) != 0 ||
                op == Op::EmptySlot || LeavesStraightWay(op) || op == Op::Goto || op_class::IsSkip(form) ||
                op_class::IsBranchOrJump(op)) {
                ok = false;
                break;
            }
            if (op == Op::LFSR) {
                if (e.operand >> 12 == 0) lowOpen = highOpen = false;
                continue;
            }
            uint16_t f0 = 0, b0 = 0;
            if (ElementAddressBuildAt(k, f0, b0) != 0) {
                lowOpen = highOpen = false;
                break;
            }
            if (op_class::HasNoFileOperand(op) || (e.flags & flag::LabelOperand) != 0) continue;
            const uint16_t f = e.fileAddress;
            // FSR1 must keep the address up to there: only accesses through INDF1 after the later build.
            if (fsr1File(f) && !(f == indf1 && k > s)) {
                ok = false;
                break;
            }
            if (!fsr0File(f)) continue;
            const bool store = op == Op::MovWF || op == Op::ClrF || op == Op::SetF ||
                               (op == Op::SecondWord && FormAt(k - 1).op == Op::MovFF);
            if (f == indf0) {
                accesses.push_back(k);
            } else if (store && f == fsr0l) {
                lowOpen = false;
            } else if (store && f == fsr0h) {
                highOpen = false;
            } else {
                ok = false;
            }
        }
        if (!ok || lowOpen || highOpen) {
            s += n - 1;
            continue;
        }
        const auto retarget = [&](uint32_t at, uint16_t to) {
            isa::InsnEntry& e = list_.entry(at);
            e.operand = to;
            e.fileAddress = to;
            e.referenceType = 0;
            e.flags = static_cast<uint16_t>(e.flags & ~(flag::ScratchOperand | flag::IdentifierOperand | flag::ScratchArea));
        };
        for (uint32_t j = p; j < p + n; ++j) {
            if (list_.entry(j).fileAddress == fsr0l && namesFile(j)) retarget(j, fsr1l);
            else if (list_.entry(j).fileAddress == fsr0h && namesFile(j)) retarget(j, fsr1h);
        }
        for (const uint32_t a : accesses) retarget(a, indf1);
        const bool start = (list_.entry(s).flags & flag::BlockStart) != 0;
        list_.DeleteInsnRange(s, s + n - 1);
        if (start && s <= list_.count()) list_.entry(s).flags = static_cast<uint16_t>(list_.entry(s).flags | flag::BlockStart);
        saved += n;
        --s;
    }
    return saved;
}

void InstructionSink::ClearInsnList() {
    list_.Clear();
    bankInForce_ = 0;
    previousWasSkip_ = false;
    wContent_ = kWUnknown;
    skipJustStored_ = false;
    blockStart_ = 0;
    fusion_ = Fusion::None;
    labelRuns_.clear();
    editsAtLastLabel_ = list_.edits();
    announcedScratchSlot_.reset();
}

}  // namespace zul::compiler

