// The 14-bit layout: the reset vector, the interrupt entry with its context save and dispatch, the
// readers of constant tables (RETLW and GOTO lists entered by a computed jump), the endings of
// procedures, the page selection around calls between the 2048-word pages and label resolution,
// in 14-bit instructions.
//
// Interrupt save area (in bank 0, n = the scratch size), with fewer than three pages: S+0 W, S+1
// STATUS with its nibbles swapped, S+2 FSR, S+3 to S+2+n the scratch bytes, S+3+n PCLATH; with three
// or four pages S+0 holds PCLATH and nothing follows the scratch bytes. Then the byte whose bit 7
// keeps the interrupt enable of protected calls, when some procedure is called from main-line and
// interrupt code. A part with special registers in 0x100..0x1FF, with three or more pages or with RAM
// that every bank shares keeps W in 0x7F, which every bank reaches, and clears STATUS at once, so a
// handler taken with any bank selected saves into bank 0.
#pragma once

#include "TargetLayout.h"
#include "WordCoreLayout.h"

namespace zul::pic14 {

class Pic14Layout final : public compiler::TargetLayout {
public:
    uint16_t InterruptSaveAreaSize(const compiler::SelectedPart& part, bool shared) const override;
    uint16_t InterruptEnableSaveOffset(const compiler::SelectedPart& part) const override;
    uint16_t InterruptSaveAreaLimit(const compiler::SelectedPart& part) const override;

    void ReserveProgramWords(const compiler::ProgramWordsTables& tables) const override;
    void EmitResetVector(compiler::ProgramLayout& layout) const override;
    void EmitInterruptEntry(compiler::ProgramLayout& layout, uint8_t& status) const override;
    // The oscillator calibration of a part of more than one page, on the way from reset to main.
    void EmitStartupCode(compiler::ProgramLayout& layout) const override;
    void EmitProcedureStart(compiler::ProgramLayout& layout, uint16_t procedure) const override {}
    void EmitTableReader(compiler::ProgramLayout& layout, uint16_t table) const override;
    // A table of more than 256 bytes: 10 words in front of its data, as many as the longest entry.
    void EmitLargeTableReader(compiler::ProgramLayout& layout, uint16_t table) const;
    // The carry entry with its NOPs: 3 + 7 words less the first item, which is no word of its own.
    uint32_t TableOverheadWords() const override { return 9; }
    void EmitProcedureEnding(compiler::ProgramLayout& layout, uint16_t procedure) const override;
    void FinishImagePlacement(compiler::ProgramLayout& layout) const override;
    std::span<const compiler::ProcedurePass> ProcedurePasses() const override;
    std::unique_ptr<compiler::SizeOptimizer> MakeSizeOptimizer(compiler::ProgramLayout& layout) const override;

    void ResolveCodeLabels(const compiler::LabelResolutionTables& tables, uint8_t& status) const override;

    uint16_t GlobalInterruptEnableBit() const override;
    uint16_t UpperProgramCounter(const compiler::SelectedPart&) const override { return 0; }
    void EmitCallPageSelect(compiler::InstructionSink& sink, uint32_t fromPage, uint32_t toPage,
                            bool before) const override;
    bool EmitAsmProcedureCall(compiler::InstructionSink& sink, uint32_t page,
                              const compiler::OPERAND_RECORD& target) const override;
    std::optional<compiler::FixedCostCall> FixedCostCallForm(const compiler::SelectedPart& part) const override;
    bool EmitFixedCostCall(const compiler::CallGeneratorTables& tables, compiler::InstructionSink& sink, uint32_t page,
                           const compiler::OPERAND_RECORD& target) const override;
    uint16_t MachCodeOperand(uint8_t, int32_t value) const override { return static_cast<uint16_t>(value); }
    void GenOptimizedBlock(compiler::Translator&, uint32_t&) const override {}
};

}  // namespace zul::pic14
