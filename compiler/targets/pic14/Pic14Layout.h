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

namespace zul::pic14 {

class Pic14Layout final : public compiler::TargetLayout {
public:
    uint16_t InterruptSaveAreaSize(compiler::CompileSession& session, bool shared) const override;
    uint16_t InterruptEnableSaveOffset(compiler::CompileSession& session) const override;
    uint16_t InterruptSaveAreaLimit(compiler::CompileSession& session) const override;

    void ReserveProgramWords(compiler::CompileSession& session) const override;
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
    std::unique_ptr<compiler::SizeOptimizer> MakeSizeOptimizer(compiler::ProgramLayout& layout) const override;

    void ResolveCodeLabels(compiler::CompileSession& session, uint8_t& status) const override;

    uint16_t GlobalInterruptEnableBit() const override;
    uint16_t UpperProgramCounter(compiler::CompileSession&) const override { return 0; }
    void EmitCallPageSelect(compiler::InstructionSink& sink, uint32_t fromPage, uint32_t toPage,
                            bool before) const override;
    bool EmitAsmProcedureCall(compiler::InstructionSink& sink, uint32_t page,
                              const compiler::OPERAND_RECORD& target) const override;
    std::optional<compiler::FixedCostCall> FixedCostCallForm(compiler::CompileSession& session) const override;
    bool EmitFixedCostCall(compiler::CompileSession& session, compiler::InstructionSink& sink, uint32_t page,
                           const compiler::OPERAND_RECORD& target) const override;
    uint16_t MachCodeOperand(uint8_t, int32_t value) const override { return static_cast<uint16_t>(value); }
    void GenOptimizedBlock(compiler::Translator&, uint32_t&) const override {}
};

// A part running on its internal oscillator loads the calibration that the RETLW in its last word
// returns: the calibration register's address (0: none, or not on the internal oscillator).
uint16_t InternalOscillatorCalibration(compiler::CompileSession& session);
// The word the calibration is called at: the last program word, under the debugger the part's own
// last word, past the debugger's reserve.
uint32_t CalibrationWord(compiler::CompileSession& session);

// The compiler's scratch bytes lie in RAM that every bank shares (0x70..0x7F), so code that reaches
// no other RAM runs in any bank.
bool ScratchInSharedRam(compiler::CompileSession& session);

// The RETLW list (or GOTO list of a jump table) of a constant table's elements, at its data label.
void EmitTableElements(compiler::ProgramLayout& layout, uint16_t table);
// The endings the 14-bit and 12-bit cores share: main's sleep loop, and the jump back of a procedure
// entered by a jump, after the page-select placeholders on the two page bits given (the one of bit 0
// first); false for any other procedure.
bool EmitSharedProcedureEnding(compiler::ProgramLayout& layout, uint16_t procedure, uint16_t pageBit0,
                               uint16_t pageBit1);

// Around a call from one page to another: the page bits that differ, set to the callee's page
// (before) or back to the caller's (after).
void EmitPageSelect(compiler::InstructionSink& sink, uint32_t fromPage, uint32_t toPage, bool before,
                    uint16_t pageBit0, uint16_t pageBit1);

// 14-bit special registers and bits the layout and the sequences name (bits as register * 8 + bit).
namespace sfr {
inline constexpr uint16_t Indf = 0;
inline constexpr uint16_t Pcl = 2;
inline constexpr uint16_t Status = 3;
inline constexpr uint16_t Fsr = 4;
inline constexpr uint16_t Pclath = 10;
inline constexpr uint16_t Intcon = 11;
inline constexpr uint16_t CommonW = 0x7F;  // where the interrupt entry keeps W (RAM every bank reaches)
inline constexpr uint16_t CarryBit = Status * 8 + 0;
inline constexpr uint16_t ZeroBit = Status * 8 + 2;
inline constexpr uint16_t Rp0Bit = Status * 8 + 5;
inline constexpr uint16_t Rp1Bit = Status * 8 + 6;
inline constexpr uint16_t IrpBit = Status * 8 + 7;
inline constexpr uint16_t PageBit0 = Pclath * 8 + 3;
inline constexpr uint16_t PageBit1 = Pclath * 8 + 4;
inline constexpr uint16_t GlobalInterruptEnable = Intcon * 8 + 7;
}  // namespace sfr

}  // namespace zul::pic14
