// The PIC18 layout: the reset vector, the interrupt entry with its context save and dispatch, the
// readers of constant tables, the endings of procedures, the final jump and call forms of label
// resolution, the computed jump's PCLATU and the compressed initial-value blocks, in PIC18
// instructions.
//
// Interrupt save area S (in the access bank: the entry code writes it before any bank is selected),
// n = the scratch size: S+0 W; S+1 STATUS; S+2 to S+7 FSR0L, FSR0H, FSR1L, FSR1H, FSR2L, FSR2H;
// S+8 BSR, whose bit 7 is set while no interrupt is being served; S+9 INTCON saved by a table
// reader; S+10 to S+9+n the scratch bytes; S+10+n PRODL; S+11+n PRODH; S+12+n PCLATH; S+13+n
// PCLATU (so a jump table or computed jump interrupted between its PCLATH and PCL writes still
// lands right); S+14+n the interrupt-enable byte of protected calls, when some procedure is called
// from main-line and interrupt code.
#pragma once

#include "TargetLayout.h"

namespace zul::pic18 {

class Pic18Layout final : public compiler::TargetLayout {
public:
    uint16_t InterruptSaveAreaSize(const compiler::SelectedPart& part, bool shared) const override;
    uint16_t InterruptEnableSaveOffset(const compiler::SelectedPart& part) const override;
    uint16_t InterruptSaveAreaLimit(const compiler::SelectedPart& part) const override;

    void EmitResetVector(compiler::ProgramLayout& layout) const override;
    void EmitInterruptEntry(compiler::ProgramLayout& layout, uint8_t& status) const override;
    void EmitProcedureStart(compiler::ProgramLayout& layout, uint16_t procedure) const override;
    void EmitTableReader(compiler::ProgramLayout& layout, uint16_t table) const override;
    void EmitProcedureEnding(compiler::ProgramLayout& layout, uint16_t procedure) const override;
    std::span<const compiler::ProcedurePass> ProcedurePasses() const override;
    std::unique_ptr<compiler::SizeOptimizer> MakeSizeOptimizer(compiler::ProgramLayout& layout) const override;

    void ResolveCodeLabels(const compiler::LabelResolutionTables& tables, uint8_t& status) const override;
    uint32_t LastInstructionWord(const compiler::ProgramMemory& memory, uint32_t start, uint32_t end) const override;

    uint16_t GlobalInterruptEnableBit() const override;
    uint16_t UpperProgramCounter(const compiler::SelectedPart& part) const override;
    uint16_t MachCodeOperand(uint8_t code, int32_t value) const override;
    bool GenCoreMachCode(compiler::Translator& translator, uint8_t code, const compiler::OPERAND_RECORD& operand,
                         uint32_t& index) const override;
    void GenOptimizedBlock(compiler::Translator& translator, uint32_t& index) const override;
};

// PIC18 special registers the layout names.
namespace sfr {
inline constexpr uint16_t Tosu = 0xFFF;
inline constexpr uint16_t Pclatu = 0xFFB;
inline constexpr uint16_t Pclath = 0xFFA;
inline constexpr uint16_t Pcl = 0xFF9;
inline constexpr uint16_t Tblptru = 0xFF8;
inline constexpr uint16_t Tblptrh = 0xFF7;
inline constexpr uint16_t Tblptrl = 0xFF6;
inline constexpr uint16_t Tablat = 0xFF5;
inline constexpr uint16_t Prodh = 0xFF4;
inline constexpr uint16_t Prodl = 0xFF3;
inline constexpr uint16_t Intcon = 0xFF2;
inline constexpr uint16_t Postinc0 = 0xFEE;
inline constexpr uint16_t Fsr0h = 0xFEA;
inline constexpr uint16_t Fsr0l = 0xFE9;
inline constexpr uint16_t Wreg = 0xFE8;
inline constexpr uint16_t Fsr1h = 0xFE2;
inline constexpr uint16_t Fsr1l = 0xFE1;
inline constexpr uint16_t Bsr = 0xFE0;
inline constexpr uint16_t Fsr2h = 0xFDA;
inline constexpr uint16_t Fsr2l = 0xFD9;
inline constexpr uint16_t Status = 0xFD8;
inline constexpr uint16_t StatusZeroBit = Status * 8 + 2;
inline constexpr uint16_t GlobalInterruptEnable = Intcon * 8 + 7;
}  // namespace sfr

// Errata of the part record that change the layout's code.
namespace erratum {
inline constexpr unsigned FillerAfterTableRead = 11;  // "FFFF after TBLRD"
inline constexpr unsigned FillerAfterTransfer = 12;   // "FFFF after transfer"
}  // namespace erratum

// Words of program memory in a PIC18 page: parts above one page have PCLATU and TBLPTRU to set.
inline constexpr uint32_t kPageWords = 0x8000;

}  // namespace zul::pic18
