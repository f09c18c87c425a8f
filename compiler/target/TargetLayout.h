// The layout seam: what program layout and the calls write differently on each core.
//
// In: the layout's tables (the part, the interrupt handlers, the images: LayoutTables, through the
// layout), label resolution's (LabelResolutionTables), the layout in progress
// and the instruction sink it fills, or the translator for items of a procedure. Out: the core's
// reset vector and interrupt entry, its readers of constant tables, the endings of its procedures,
// the final jump and call forms chosen when labels are resolved, the computed jump's extra register,
// and the compressed initial-value blocks. The generic layout (ProgramLayout) and the call
// generators (CallGenerators) decide what goes where; a core's TargetLayout writes it.
#pragma once

#include "ProcedurePass.h"
#include "SizeOptimizer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace zul::compiler {

struct BUILD_CONTROL_RECORD;
struct CallGeneratorTables;
struct LayoutTables;
class Diagnostics;
class InstructionSink;
class ProgramLayout;
class ProgramMemory;
class ProcedureStore;
class RomData;
class SegmentMap;
class SelectedPart;
class Translator;
struct OPERAND_RECORD;
struct ResolvedItem;

// What the hooks that keep program words from code and place constant tables read: the part, the
// free segments of program memory, the images (their call vectors and reserved words), the
// procedures (a table's elements) and the ROM data (fixed bytes a part keeps).
struct ProgramWordsTables {
    const SelectedPart& part;
    SegmentMap& segmentMap;
    ProgramMemory& programMemory;
    const ProcedureStore& procedures;
    RomData& romData;
};

// What label resolution reads and changes: the part (its page count), the images it resolves, the
// build's memory start (the upper address bits of a PIC18 CALL or GOTO) and the diagnostics that
// take the failing slot's error context.
struct LabelResolutionTables {
    Diagnostics& diagnostics;
    const SelectedPart& part;
    ProgramMemory& programMemory;
    const BUILD_CONTROL_RECORD& buildControl;
};

// What a core's fixed-cost call adds to the CALL and the return: the same wherever the caller and
// the callee lie in program memory.
struct FixedCostCall {
    uint32_t words = 0;
    uint32_t cycles = 0;
};

class TargetLayout {
public:
    virtual ~TargetLayout() = default;

    // --- data memory the entry code needs (phase B) ---

    // Bytes of the interrupt save area; shared: some procedure is called from main-line and from
    // interrupt code, so the save area holds the interrupt-enable byte of protected calls too.
    virtual uint16_t InterruptSaveAreaSize(const SelectedPart& part, bool shared) const = 0;
    // Where that interrupt-enable byte lies in the save area.
    virtual uint16_t InterruptEnableSaveOffset(const SelectedPart& part) const = 0;
    // The highest address the save area may reach (its code runs before any bank is selected).
    virtual uint16_t InterruptSaveAreaLimit(const SelectedPart& part) const = 0;

    // --- phase G ---

    // Program words no code may take (before anything is placed).
    virtual void ReserveProgramWords(const ProgramWordsTables& tables) const {}

    // The jump to main at the reset address.
    virtual void EmitResetVector(ProgramLayout& layout) const = 0;
    // The code the reset vector jumps to when it set ProgramLayout::SetStartupLabel; it ends with
    // the jump to main.
    virtual void EmitStartupCode(ProgramLayout& layout) const {}
    // The interrupt entry: fast-handler jumps, context save, dispatch to the handlers, and the
    // restore, whose address it records (SetInterruptExitAddress). Status 124 for a second fast
    // handler.
    virtual void EmitInterruptEntry(ProgramLayout& layout, uint8_t& status) const = 0;
    // What every procedure starts with after its entry label (a filler word on some parts).
    virtual void EmitProcedureStart(ProgramLayout& layout, uint16_t procedure) const = 0;
    // The code of a constant table: its reader and its data words.
    virtual void EmitTableReader(ProgramLayout& layout, uint16_t table) const = 0;
    // Whether the table's code may start at the program word address (a core whose tables are
    // entered by a write of PCL reaches only part of a page).
    virtual bool TableFitsAt(const ProgramWordsTables& tables, uint16_t table, uint32_t address) const { return true; }
    // Words a table's code takes at most besides one word per item (room kept beside its owner).
    virtual uint32_t TableOverheadWords() const { return 7; }
    // How a procedure ends: return, return from interrupt, jump back to its only caller, or the
    // end of main.
    virtual void EmitProcedureEnding(ProgramLayout& layout, uint16_t procedure) const = 0;

    // The core's whole-procedure passes over each generated procedure's instruction list, in the
    // order they run (none by default).
    virtual std::span<const ProcedurePass> ProcedurePasses() const { return {}; }
    // The optimizer of finished procedure lists for one layout (one that does nothing by default).
    virtual std::unique_ptr<SizeOptimizer> MakeSizeOptimizer(ProgramLayout& layout) const {
        return std::make_unique<SizeOptimizer>();
    }

    // Once every procedure is placed: what the vectors take from where the procedures went.
    virtual void FinishImagePlacement(ProgramLayout& layout) const {}

    // --- phase K ---

    // Every label operand in every image becomes an address and every label form its final jump,
    // call or load. A label that no image holds, and a branch that cannot reach its target, set
    // status 36 with the slot's source line in the error context; resolution goes on.
    virtual void ResolveCodeLabels(const LabelResolutionTables& tables, uint8_t& status) const = 0;

    // --- the debug files ---

    // The last word of a source line's instructions stored in program words start..end: data words
    // after them and the words the core writes after an instruction (a second word, a filler) are
    // not part of the line's range. By default the range ends where it was stored.
    virtual uint32_t LastInstructionWord(const ProgramMemory& memory, uint32_t start, uint32_t end) const {
        return end;
    }

    // --- calls and other control items of the translator ---

    // Bit address of the global interrupt enable.
    virtual uint16_t GlobalInterruptEnableBit() const = 0;
    // The register above PCLATH that a computed jump sets too, 0 when the part needs none.
    virtual uint16_t UpperProgramCounter(const SelectedPart& part) const = 0;
    // What a call or a jump-call from one program-memory page to another sets first (before) and
    // sets back after it returns (not before).
    virtual void EmitCallPageSelect(InstructionSink& sink, uint32_t fromPage, uint32_t toPage, bool before) const {}
    // The CALL of a procedure from code in `page` (calleePage: -1 while the callee is not placed);
    // false when the plain CALL with EmitCallPageSelect around it does.
    virtual bool EmitProcedureCall(const CallGeneratorTables& tables, InstructionSink& sink, uint32_t page,
                                   int64_t calleePage, const OPERAND_RECORD& target) const {
        return false;
    }
    // The call of a procedure brought in as object code, whose page is known only once labels are
    // resolved, from code in `page`; false when the plain call (flagged as such) does.
    virtual bool EmitAsmProcedureCall(InstructionSink& sink, uint32_t page, const OPERAND_RECORD& target) const {
        return false;
    }
    // The call form of a procedure marked fixedCostCalls (never entered by a jump): its cost does
    // not depend on where the caller and the callee are placed; none when the core's plain call is
    // such a form already.
    virtual std::optional<FixedCostCall> FixedCostCallForm(const SelectedPart& part) const { return std::nullopt; }
    // That call from code in `page` (bank 0 in force at the CALL); false leaves it to the plain call.
    virtual bool EmitFixedCostCall(const CallGeneratorTables& tables, InstructionSink& sink, uint32_t page,
                                   const OPERAND_RECORD& target) const {
        return false;
    }
    // A computed jump (DISP) to the code address in the item's operand on a core without PCLATH;
    // false when the core has none of its own.
    virtual bool GenComputedJump(Translator& translator, const ResolvedItem& item) const { return false; }
    // The operand a Mach Code item's instruction is emitted with.
    virtual uint16_t MachCodeOperand(uint8_t code, int32_t value) const = 0;
    // A Mach Code item the core emits itself (such as an instruction whose second word comes as the
    // next item), with the operand MachCodeOperand gave; true when done, the index then on the
    // last item used. False leaves it to the plain instruction.
    virtual bool GenCoreMachCode(Translator& translator, uint8_t code, const OPERAND_RECORD& operand,
                                 uint32_t& index) const {
        return false;
    }
    // The block of global initial values (opening item at index, above optimization level 10): a
    // compressed table and the loop that writes it; a block too small for it leaves the index on
    // the opening item and emits nothing.
    virtual void GenOptimizedBlock(Translator& translator, uint32_t& index) const = 0;
};

}  // namespace zul::compiler
