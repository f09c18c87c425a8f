// The layout code the 14-bit and 12-bit cores share: the oscillator calibration, constant-table
// elements, the endings of main and of procedures entered by a jump, and page selection.
#include "WordCoreLayout.h"

#include "CallGenerators.h"
#include "CodeLabels.h"
#include "ConfigurationWords.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "InstructionSink.h"
#include "ProcedureStore.h"
#include "ProgramLayout.h"
#include "SelectedPart.h"
#include "Translator.h"

namespace zul::wordcore {

using compiler::InstructionSink;
using compiler::LayoutTables;
using compiler::PROC_RECORD;
using compiler::ProgramLayout;
using isa::Op;

namespace {

constexpr uint8_t kReturnJumpReference = 16;

uint8_t pageCount(const LayoutTables& tables) { return tables.part.RomPageCount(); }

// The page-select placeholders of a GOTO 49 on the two page bits given, set to its target's page
// when labels are resolved.
void pagePlaceholders(InstructionSink& sink, const LayoutTables& tables, uint16_t pageBit0, uint16_t pageBit1) {
    if (pageCount(tables) >= 2) sink.Emit(Op::BCF, pageBit0);
    if (pageCount(tables) > 2) sink.Emit(Op::BCF, pageBit1);
}

uint16_t lineOfItem(const LayoutTables& tables, const PROC_RECORD& p, int32_t position) {
    if (p.itemCount == 0 || position < 0 || static_cast<uint32_t>(position) >= p.itemCount) return 0;
    const int16_t line = tables.procedures.store().at(p.firstItem + static_cast<uint32_t>(position)).line;
    return line == -1 ? 0 : static_cast<uint16_t>(line);
}

}  // namespace

uint16_t InternalOscillatorCalibration(const compiler::SelectedPart& part, const compiler::ConfigurationWords& fuses) {
    const uint16_t osccal = part.OsccalAddress();
    const bool internal = fuses.FuseKeywordState("INTRC") == 2 || fuses.FuseKeywordState("INTRC_IO") == 2;
    return internal ? osccal : 0;
}

uint32_t CalibrationWord(const compiler::SelectedPart& part) {
    const uint32_t last = part.RomSize() - 1;
    return part.IcdMode() ? (last | 0x1FF) : last;
}

void EmitTableElements(ProgramLayout& layout, uint16_t table) {
    InstructionSink& sink = layout.sink();
    const LayoutTables& tables = layout.tables();
    const PROC_RECORD& p = tables.procedures.procedure(table);
    const uint32_t elements = p.itemCount > 0 ? p.itemCount - 1 : 0;
    sink.StartInsnBlock(p.tableDataLabel);
    compiler::PR_TYPE& items = tables.procedures.store();
    const bool jumps = compiler::IsJumpTable(tables.procedures, tables.userNames, table);
    for (uint32_t k = 0; k < elements; ++k) {
        const compiler::PR_ITEM& element = items.at(p.firstItem + 1 + k);
        if (jumps) {
            sink.EmitInsn(sink.CodeOf(Op::GotoLabel), static_cast<uint16_t>(element.c.value),
                          isa::InsnFlag::LabelOperand);
            continue;
        }
        const compiler::OPERAND_RECORD value = layout.translator().ResolveOperand(table, element.c, element.line);
        if (value.kind != compiler::operand_kind::Const)
            throw compiler::Ecerror(compiler::code::InternalError, "constant table element is no constant");
        sink.Emit(Op::RetLW, static_cast<uint16_t>(value.value & 0xFF));
    }
}

bool EmitSharedProcedureEnding(ProgramLayout& layout, uint16_t procedure, uint16_t pageBit0, uint16_t pageBit1) {
    const LayoutTables& tables = layout.tables();
    InstructionSink& sink = layout.sink();
    PROC_RECORD& p = tables.procedures.procedure(procedure);
    const int32_t lastItem = static_cast<int32_t>(p.itemCount) - 1;
    if (p.kind == compiler::proc_kind::Main) {
        // Main never runs into the code placed after it: the part sleeps, and sleeps again after
        // every wake-up; under the debugger it waits in a loop.
        sink.SetCurrentLine(static_cast<uint16_t>(lineOfItem(tables, p, lastItem) + 1));
        const uint16_t again = tables.labels.NewLabel();
        sink.StartInsnBlock(again);
        if (!tables.part.IcdMode()) sink.Emit(Op::Sleep);
        sink.EmitJump(again);
        return true;
    }
    if (p.kind == compiler::proc_kind::Separate && compiler::TotalCalls(p) == 1 && p.shared == 0 && p.orgSegment == 0 &&
        p.fixedCostCalls == 0) {
        // Entered by a jump from its one call site, which points this jump back at itself; the bank
        // is settled first so that nothing comes between the page placeholders and the jump.
        sink.SetCurrentLine(lineOfItem(tables, p, lastItem - 1));
        p.returnLabel = tables.labels.NewLabel();
        sink.StartInsnBlock(p.returnLabel);
        if (p.rtosTask == 0) {
            sink.SetCodeGenState(1, 0);
            pagePlaceholders(sink, tables, pageBit0, pageBit1);
            compiler::OPERAND_RECORD back = compiler::NewLabelOperand(0);
            back.offset = static_cast<int16_t>(sink.AddScratchRef(0, 1, procedure, kReturnJumpReference));
            sink.EmitInsnVar(sink.CodeOf(Op::PagedGotoLabel), back);
        }
        return true;
    }
    return false;
}

void EmitPageSelect(InstructionSink& sink, uint32_t fromPage, uint32_t toPage, bool before, uint16_t pageBit0,
                    uint16_t pageBit1) {
    if (fromPage == toPage) return;
    const uint32_t wanted = before ? toPage : fromPage;
    if (((fromPage ^ toPage) & 2) != 0) sink.Emit((wanted & 2) != 0 ? Op::BSF : Op::BCF, pageBit1);
    if (((fromPage ^ toPage) & 1) != 0) sink.Emit((wanted & 1) != 0 ? Op::BSF : Op::BCF, pageBit0);
}

bool ScratchInSharedRam(const compiler::SelectedPart& part) {
    constexpr uint16_t kBankBytes = 0x80;
    constexpr uint16_t kSharedFrom = 0x70;
    return part.HasSharedBankRam() != 0 && part.ScratchAddress() % kBankBytes >= kSharedFrom;
}

}  // namespace zul::wordcore
