// The 12-bit layout: no reset or interrupt code of its own, call vectors at the start of every page,
// constant tables read by a write of PCL, procedure endings by RETLW 0 and label resolution.
//
// A CALL (and any write of PCL) reaches only the first 256 words of a page and clears address bit 8,
// so every call goes through a vector in the caller's page: a GOTO to the callee, after the page
// bits are set for it when it lies in another page. Page 0's first vector is main's: execution
// starts at the last program word (the factory calibration MOVLW, or the GOTO 0 the HEX file puts
// there) and runs on into word 0, where a part with a calibration register first stores W into it.
// The vector blocks are put in front of each page's code once everything is placed (after code bound
// by #org to the start of a page other than page 0, as long as they stay below word 256), and
// constant tables are checked at their final addresses: a table must lie wholly below word 256 of its
// page, and goes to another page when it cannot where the code has got to.
#pragma once

#include "TargetLayout.h"

namespace zul::pic12 {

class Pic12Layout final : public compiler::TargetLayout {
public:
    uint16_t InterruptSaveAreaSize(const compiler::SelectedPart&, bool) const override { return 0; }
    uint16_t InterruptEnableSaveOffset(const compiler::SelectedPart&) const override { return 0; }
    uint16_t InterruptSaveAreaLimit(const compiler::SelectedPart&) const override { return 0; }

    void ReserveProgramWords(const compiler::ProgramWordsTables& tables) const override;
    void EmitResetVector(compiler::ProgramLayout&) const override {}
    void EmitInterruptEntry(compiler::ProgramLayout&, uint8_t&) const override {}
    void EmitProcedureStart(compiler::ProgramLayout&, uint16_t) const override {}
    void EmitTableReader(compiler::ProgramLayout& layout, uint16_t table) const override;
    bool TableFitsAt(const compiler::ProgramWordsTables& tables, uint16_t table, uint32_t address) const override;
    void EmitProcedureEnding(compiler::ProgramLayout& layout, uint16_t procedure) const override;
    void FinishImagePlacement(compiler::ProgramLayout& layout) const override;

    void ResolveCodeLabels(const compiler::LabelResolutionTables& tables, uint8_t& status) const override;
    std::span<const compiler::ProcedurePass> ProcedurePasses() const override;
    std::unique_ptr<compiler::SizeOptimizer> MakeSizeOptimizer(compiler::ProgramLayout& layout) const override;

    uint16_t GlobalInterruptEnableBit() const override { return 0; }
    uint16_t UpperProgramCounter(const compiler::SelectedPart&) const override { return 0; }
    void EmitCallPageSelect(compiler::InstructionSink& sink, uint32_t fromPage, uint32_t toPage,
                            bool before) const override;
    bool EmitProcedureCall(const compiler::CallGeneratorTables& tables, compiler::InstructionSink& sink, uint32_t page,
                           int64_t calleePage, const compiler::OPERAND_RECORD& target) const override;
    bool GenComputedJump(compiler::Translator& translator, const compiler::ResolvedItem& item) const override;
    uint16_t MachCodeOperand(uint8_t, int32_t value) const override { return static_cast<uint16_t>(value); }
    bool GenCoreMachCode(compiler::Translator& translator, uint8_t code, const compiler::OPERAND_RECORD& operand,
                         uint32_t& index) const override;
    void GenOptimizedBlock(compiler::Translator&, uint32_t&) const override {}

    // The INTRC or INTRC_IO oscillator is selected: the last program word keeps the part's
    // calibration MOVLW and is not written.
    static bool KeepsCalibrationWord(const compiler::LayoutTables& tables);
};

// 12-bit special registers and bits (bits as register * 8 + bit).
namespace sfr {
inline constexpr uint16_t Indf = 0;
inline constexpr uint16_t Pcl = 2;
inline constexpr uint16_t Status = 3;
inline constexpr uint16_t Fsr = 4;
inline constexpr uint16_t CarryBit = Status * 8 + 0;
inline constexpr uint16_t PageBit0 = Status * 8 + 5;
inline constexpr uint16_t PageBit1 = Status * 8 + 6;
}  // namespace sfr

}  // namespace zul::pic12
