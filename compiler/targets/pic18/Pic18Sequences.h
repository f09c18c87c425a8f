// The PIC18 sequences: what the parser side writes in PIC18 instructions — the integer multiply,
// divide and remainder (inline on the hardware multiplier, or run-time routines written once per
// compile), the float arithmetic, compares and conversions (run-time routines), the run-time read of a constant table's element with TBLRD, the start-up routine's
// first settings, RAM clear and save-area flag, and the second words of MOVFF and LFSR in #asm.
#pragma once

#include "TargetSequences.h"

namespace zul::pic18 {

class Pic18Sequences final : public compiler::TargetSequences {
public:
    // Pic18MulDivRoutines.cpp.
    void ExpandMulDivOperator(const compiler::OperandTables& tables, compiler::EXPR_RECORD& record,
                              uint8_t& status) const override;
    // The shared float routines (FloatRoutines).
    void ExpandFloatOperator(const compiler::OperandTables& tables, compiler::EXPR_RECORD& record,
                             uint8_t& status) const override;
    uint16_t FloatConversionRoutine(const compiler::OperandTables& tables, compiler::FloatConversion conversion,
                                    uint8_t& status) const override;

    void GenTableElementRead(const compiler::OperandTables& tables, const compiler::UserNames& userNames,
                             compiler::EXPR_RECORD& record, const compiler::TableElementRead& element,
                             uint8_t& status) const override;
    void PushStartupSettings(const compiler::BuiltinTables& tables, compiler::EXPR_RECORD& record,
                             bool ramWrittenFirst) const override;
    void PushClearRamRange(const compiler::BuiltinTables& tables, compiler::EXPR_RECORD& record, uint16_t first,
                           uint16_t last) const override;
    void PushSaveAreaFlag(const compiler::BuiltinTables& tables, compiler::EXPR_RECORD& record,
                          uint16_t saveArea) const override;
    bool PushTwoWordAsmInstruction(const compiler::BuiltinTables& tables, compiler::EXPR_RECORD& record,
                                   uint8_t instruction, const compiler::OPERAND_RECORD& first,
                                   const compiler::OPERAND_RECORD& second, bool bothFiles) const override;
};

}  // namespace zul::pic18
