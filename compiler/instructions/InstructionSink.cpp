// The instruction sink: emitters, W tracking, storing entries with their
// second words and fillers, the decrement-test fusion, labels and the code-generation settings.
#include "InstructionSink.h"

#include "CodeLabels.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "ExprRecord.h"
#include "OpClasses.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;
using isa::OpForm;
namespace flag = isa::InsnFlag;

namespace {
// The label-run list holds at most this many places.
constexpr size_t kLabelRunPlaces = 15;
// Registers below this address take part in the decrement-test fusion.
constexpr uint16_t kFusionFileLimit = 0x100;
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
