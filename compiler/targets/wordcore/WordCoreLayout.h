// What the 14-bit and 12-bit layouts share: the oscillator calibration on the way to main, the
// scratch bytes in shared RAM, constant-table elements, the endings of main and of procedures entered
// by a jump, and the page selection around calls, with the special registers the 14-bit layout and
// sequences name.
#pragma once

#include "TargetLayout.h"

namespace zul::compiler {
class ConfigurationWords;
class InstructionSink;
}  // namespace zul::compiler

namespace zul::wordcore {

// A part running on its internal oscillator loads the calibration that the RETLW in its last word
// returns: the calibration register's address (0: none, or not on the internal oscillator).
uint16_t InternalOscillatorCalibration(const compiler::SelectedPart& part, const compiler::ConfigurationWords& fuses);
// The word the calibration is called at: the last program word, under the debugger the part's own
// last word, past the debugger's reserve.
uint32_t CalibrationWord(const compiler::SelectedPart& part);

// The compiler's scratch bytes lie in RAM that every bank shares (0x70..0x7F), so code that reaches
// no other RAM runs in any bank.
bool ScratchInSharedRam(const compiler::SelectedPart& part);

// The RETLW list (or GOTO list of a jump table) of a constant table's elements, at its data label.
void EmitTableElements(compiler::ProgramLayout& layout, uint16_t table);
// The endings the 14-bit and 12-bit cores share: main's sleep loop, and the jump back of a procedure
// entered by a jump, after the page-select placeholders on the two page bits given (the one of bit 0
// first); false for any other procedure.
bool EmitSharedProcedureEnding(compiler::ProgramLayout& layout, uint16_t procedure, uint16_t pageBit0,
                               uint16_t pageBit1);

// Around a call from one page to another: the page bits that differ, set to the callee's page
// (before) or back to the caller's (after).
void EmitPageSelect(compiler::InstructionSink& sink, uint32_t fromPage, uint32_t toPage, bool before, uint16_t pageBit0,
                    uint16_t pageBit1);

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

}  // namespace zul::wordcore
