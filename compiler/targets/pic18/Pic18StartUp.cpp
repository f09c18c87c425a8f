// PIC18 start-up and interrupt entry, procedure starts and endings, and the small per-core answers
// of the call generators.
//
// In: the layout in progress (its sink, the interrupt save area, the interrupt address) and the
// interrupt handlers with their options and priority order. Out: the jump to main; the interrupt
// entry (fast-handler jumps, context save, dispatch by priority, restore); each procedure's ending.
#include "Pic18Layout.h"

#include "CallGenerators.h"
#include "CodeLabels.h"
#include "ErrorTable.h"
#include "InstructionSink.h"
#include "InterruptSources.h"
#include "ProcedureStore.h"
#include "ProgramLayout.h"
#include "SelectedPart.h"
#include "pic18/isa/Pic18Table.h"
#include "Translator.h"
#include "UserNames.h"

#include <array>

namespace zul::pic18 {

using compiler::FileRef;
using compiler::LayoutTables;
using compiler::PROC_RECORD;
using compiler::ProgramLayout;
using compiler::SelectedPart;
using isa::Dest;
using isa::Op;

namespace {

// The registers the context save keeps at S+2 to S+7.
constexpr std::array<uint16_t, 6> kPointerRegisters = {sfr::Fsr0l, sfr::Fsr0h, sfr::Fsr1l,
                                                       sfr::Fsr1h, sfr::Fsr2l, sfr::Fsr2h};
// Offsets in the save area past the scratch bytes (n = scratch size): S+10+n on.
constexpr uint16_t kProdlPast = 10;
constexpr uint16_t kProdhPast = 11;
constexpr uint16_t kPclathPast = 12;
constexpr uint16_t kPclatuPast = 13;
constexpr uint16_t kEnableSavePast = 14;
constexpr uint16_t kBsrOffset = 8;
constexpr uint16_t kFirstScratchOffset = 10;
// The reference kind of the closing jump of a procedure entered by a jump.
constexpr uint8_t kReturnJumpReference = 16;
constexpr uint8_t kProcedureReference = 8;
// The general interrupt entry begins this many words after the vector when a fast handler exists.
constexpr int kFastVectorWords = 8;

void Move(compiler::InstructionSink& sink, uint16_t from, uint16_t to) {
    sink.EmitFile(Op::MovF, Dest::W, FileRef{from, 0});
    sink.EmitFile(Op::MovWF, FileRef{to, 0});
}

void FillerOnTransferErratum(ProgramLayout& layout) {
    if (layout.tables().part.HasErratum(erratum::FillerAfterTransfer)) layout.sink().Emit(Op::FNop);
}

uint16_t LineOfItem(const LayoutTables& tables, const PROC_RECORD& p, int32_t position) {
    if (p.itemCount == 0 || position < 0 || static_cast<uint32_t>(position) >= p.itemCount) return 0;
    const int16_t line = tables.procedures.store().at(p.firstItem + static_cast<uint32_t>(position)).line;
    return line == -1 ? 0 : static_cast<uint16_t>(line);
}

}  // namespace

// --- the save area --------------------------------------------------------------------------------

uint16_t Pic18Layout::InterruptSaveAreaSize(const SelectedPart& part, bool shared) const {
    const uint16_t n = part.ScratchSize();
    return static_cast<uint16_t>(n + kEnableSavePast + (shared ? 1 : 0));
}

uint16_t Pic18Layout::InterruptEnableSaveOffset(const SelectedPart& part) const {
    return static_cast<uint16_t>(part.ScratchSize() + kEnableSavePast);
}

uint16_t Pic18Layout::InterruptSaveAreaLimit(const SelectedPart& part) const { return part.AccessBankSplit(); }

// --- vectors --------------------------------------------------------------------------------------

void Pic18Layout::EmitResetVector(ProgramLayout& layout) const {
    compiler::InstructionSink& sink = layout.sink();
    const LayoutTables& tables = layout.tables();
    const uint16_t mainName = tables.userNames.MainProcId();
    const uint16_t main = mainName == 0 ? 0 : tables.procedures.FindProcedure(mainName);
    if (main == 0) return;
    const uint16_t label = tables.procedures.procedure(main).entryLabel;
    compiler::OPERAND_RECORD target = compiler::NewLabelOperand(label);
    target.offset = static_cast<int16_t>(sink.AddScratchRef(0, 1, main, kProcedureReference));
    sink.EmitInsnVar(sink.CodeOf(Op::JumpLabel), target);
}

void Pic18Layout::EmitInterruptEntry(ProgramLayout& layout, uint8_t& status) const {
    compiler::InstructionSink& sink = layout.sink();
    const LayoutTables& tables = layout.tables();
    const compiler::InterruptSources& interrupts = tables.interrupts;
    compiler::ProcedureStore& store = tables.procedures;
    const uint16_t s = layout.SaveArea();
    const uint16_t n = tables.part.ScratchSize();

    // The high-priority vector: the one fast handler, then the general entry eight words on.
    if (interrupts.AnyFastInterrupt()) {
        int found = 0;
        for (int slot = 1; slot <= compiler::kInterruptPositions; ++slot) {
            if (!interrupts.HasInterruptHandler(slot) ||
                (interrupts.InterruptOptions(slot) & compiler::interrupt_option::Fast) == 0)
                continue;
            if (++found > 1) {
                status = compiler::code::TooManyFastInterrupts;
                return;
            }
            sink.EmitJump(store.procedure(interrupts.GetInterruptHandler(slot)).entryLabel);
        }
        for (int k = static_cast<int>(sink.list().count()); k < kFastVectorWords; ++k) sink.Emit(Op::Nop);
    }
    FillerOnTransferErratum(layout);

    // Context save: nothing may change W, STATUS or BSR before they are kept.
    sink.EmitFile(Op::MovWF, FileRef{s, 0});
    sink.EmitFilePair(Op::MovFF, FileRef{sfr::Status, 0}, FileRef{static_cast<uint16_t>(s + 1), 0});
    for (size_t k = 0; k < kPointerRegisters.size(); ++k)
        Move(sink, kPointerRegisters[k], static_cast<uint16_t>(s + 2 + k));
    Move(sink, sfr::Prodl, static_cast<uint16_t>(s + kProdlPast + n));
    Move(sink, sfr::Prodh, static_cast<uint16_t>(s + kProdhPast + n));
    Move(sink, sfr::Bsr, static_cast<uint16_t>(s + kBsrOffset));
    Move(sink, sfr::Pclath, static_cast<uint16_t>(s + kPclathPast + n));
    Move(sink, sfr::Pclatu, static_cast<uint16_t>(s + kPclatuPast + n));
    sink.Emit(Op::MovLB, 0);
    const uint16_t scratch = tables.part.ScratchAddress();
    for (uint16_t i = 0; i < n; ++i)
        Move(sink, static_cast<uint16_t>(scratch + i), static_cast<uint16_t>(s + kFirstScratchOffset + i));

    // Dispatch in priority order: a source whose interrupt is enabled and flagged runs its handler.
    for (int k = 1; k <= compiler::kInterruptPositions; ++k) {
        const int slot = interrupts.InterruptAtPriority(k);
        if (slot < 1 || !interrupts.HasInterruptHandler(slot) ||
            (interrupts.InterruptOptions(slot) & compiler::interrupt_option::Fast) != 0)
            continue;
        const uint16_t skip = tables.labels.NewLabel();
        sink.Emit(Op::BTFSS, interrupts.InterruptEnableBit(slot));
        sink.EmitJump(skip);
        sink.Emit(Op::BTFSC, interrupts.InterruptFlagBit(slot));
        sink.EmitJump(store.procedure(interrupts.GetInterruptHandler(slot)).entryLabel);
        sink.StartInsnBlock(skip);
    }
    if (interrupts.HasInterruptHandler(-1))
        sink.EmitJump(store.procedure(interrupts.GetInterruptHandler(-1)).entryLabel);

    // Restore, where every handler ends.
    layout.SetInterruptExitAddress(layout.InterruptAddress() + sink.list().count());
    for (uint16_t i = 0; i < n; ++i)
        Move(sink, static_cast<uint16_t>(s + kFirstScratchOffset + i), static_cast<uint16_t>(scratch + i));
    sink.SetCurrentLine(0);
    Move(sink, static_cast<uint16_t>(s + kBsrOffset), sfr::Bsr);
    sink.EmitBit(Op::BSF, FileRef{static_cast<uint16_t>(s + kBsrOffset), 0}, 7);
    for (size_t k = 0; k < kPointerRegisters.size(); ++k)
        Move(sink, static_cast<uint16_t>(s + 2 + k), kPointerRegisters[k]);
    Move(sink, static_cast<uint16_t>(s + kProdlPast + n), sfr::Prodl);
    Move(sink, static_cast<uint16_t>(s + kProdhPast + n), sfr::Prodh);
    Move(sink, static_cast<uint16_t>(s + kPclathPast + n), sfr::Pclath);
    Move(sink, static_cast<uint16_t>(s + kPclatuPast + n), sfr::Pclatu);
    sink.EmitFile(Op::MovF, Dest::W, FileRef{s, 0});
    sink.EmitFilePair(Op::MovFF, FileRef{static_cast<uint16_t>(s + 1), 0}, FileRef{sfr::Status, 0});
    sink.Emit(Op::RetFIE);
}

// --- procedures -----------------------------------------------------------------------------------

void Pic18Layout::EmitProcedureStart(ProgramLayout& layout, uint16_t procedure) const {
    const LayoutTables& tables = layout.tables();
    if (!tables.part.HasErratum(erratum::FillerAfterTransfer)) return;
    const PROC_RECORD& p = tables.procedures.procedure(procedure);
    layout.sink().SetCurrentLine(static_cast<uint16_t>(LineOfItem(tables, p, 0) + 1));
    layout.sink().Emit(Op::FNop);
}

void Pic18Layout::EmitProcedureEnding(ProgramLayout& layout, uint16_t procedure) const {
    const LayoutTables& tables = layout.tables();
    compiler::InstructionSink& sink = layout.sink();
    const compiler::InterruptSources& interrupts = tables.interrupts;
    PROC_RECORD& p = tables.procedures.procedure(procedure);
    if (compiler::IsConstTable(p)) return;
    const int32_t lastItem = static_cast<int32_t>(p.itemCount) - 1;
    const uint16_t slot = interrupts.FindInterruptOfHandler(procedure);

    if (p.kind == compiler::proc_kind::Root && slot != compiler::kNoHandlerSlot) {
        sink.SetCurrentLine(static_cast<uint16_t>(LineOfItem(tables, p, lastItem) - 1));
        if (slot == 0) {
            sink.Emit(Op::RetFIE);
            FillerOnTransferErratum(layout);
            return;
        }
        const bool source = slot != compiler::kDefaultHandlerSlot;
        const uint8_t options = source ? interrupts.InterruptOptions(slot) : 0;
        if (source && (options & compiler::interrupt_option::NoClear) == 0)
            sink.Emit(Op::BCF, interrupts.InterruptFlagBit(slot));
        if ((options & compiler::interrupt_option::Fast) != 0)
            sink.Emit(Op::RetFIEFast);
        else
            sink.Emit(Op::Goto, static_cast<uint16_t>(layout.InterruptExitAddress()));
        return;
    }
    if (p.kind == compiler::proc_kind::Main) {
        // Main never runs into the code placed after it: the part sleeps, and sleeps again after
        // every wake-up; under the debugger it waits in a loop.
        sink.SetCurrentLine(static_cast<uint16_t>(LineOfItem(tables, p, lastItem) + 1));
        const uint16_t again = tables.labels.NewLabel();
        sink.StartInsnBlock(again);
        if (!tables.part.IcdMode()) sink.Emit(Op::Sleep);
        sink.EmitJump(again);
        return;
    }
    if (p.kind == compiler::proc_kind::Separate && compiler::TotalCalls(p) == 1 && p.shared == 0 && p.orgSegment == 0) {
        // Entered by a jump from its one call site, which points this jump back at itself.
        sink.SetCurrentLine(LineOfItem(tables, p, lastItem - 1));
        p.returnLabel = tables.labels.NewLabel();
        sink.StartInsnBlock(p.returnLabel);
        if (p.rtosTask == 0) {
            sink.SetCodeGenState(1, 0);
            compiler::OPERAND_RECORD back = compiler::NewLabelOperand(0);
            back.offset = static_cast<int16_t>(sink.AddScratchRef(0, 1, procedure, kReturnJumpReference));
            sink.EmitInsnVar(sink.CodeOf(Op::JumpLabel), back);
        }
        FillerOnTransferErratum(layout);
        return;
    }
    sink.Emit(Op::RetLW, 0);
    FillerOnTransferErratum(layout);
}

// --- answers for the call generators --------------------------------------------------------------

uint16_t Pic18Layout::GlobalInterruptEnableBit() const { return sfr::GlobalInterruptEnable; }

// On parts above 64 KB a computed jump sets PCLATU too: a table reader may have left it set.
uint16_t Pic18Layout::UpperProgramCounter(const SelectedPart& part) const {
    return part.RomSize() > kPageWords ? sfr::Pclatu : 0;
}

uint16_t Pic18Layout::MachCodeOperand(uint8_t code, int32_t value) const {
    const std::optional<isa::OpForm> form = operationOfCode(code);
    const bool farTransfer = form && (form->op == Op::Call || form->op == Op::CallFast || form->op == Op::Goto);
    if (farTransfer && value >= 0x10000) return static_cast<uint16_t>(value / 65536);
    return static_cast<uint16_t>(value);
}

// A two-word instruction comes as two items, the instruction and its second word. The sink writes both
// words of a two-word instruction itself, so the second item only gives MOVFF its destination.
bool Pic18Layout::GenCoreMachCode(compiler::Translator& translator, uint8_t code,
                                  const compiler::OPERAND_RECORD& operand, uint32_t& index) const {
    compiler::InstructionSink& sink = translator.sink();
    const uint8_t secondWord = sink.CodeOf(Op::SecondWord);
    if (code == secondWord) return true;
    const bool secondWordFollows = index + 1 <= translator.lastIndex() &&
                                   translator.items().at(index + 1).kind == compiler::pr_kind::MachCode &&
                                   translator.items().at(index + 1).b.value == secondWord;
    if (!secondWordFollows) return false;
    ++index;
    if (code != sink.CodeOf(Op::MovFF)) {
        sink.EmitInsnVar(code, operand);
        return true;
    }
    const compiler::OPERAND_RECORD destination = translator.ResolveItemOperands(translator.currentProcedure(), index).c;
    sink.EmitFilePair(Op::MovFF, FileRef{static_cast<uint16_t>(operand.value), static_cast<uint16_t>(operand.offset)},
                      FileRef{static_cast<uint16_t>(destination.value), static_cast<uint16_t>(destination.offset)});
    return true;
}

}  // namespace zul::pic18
