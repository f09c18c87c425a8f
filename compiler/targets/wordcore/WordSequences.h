// The 14-bit sequences: what the parser side writes in 14-bit instructions — the integer multiply,
// divide and remainder (calls of run-time routines written once per compile), the run-time read of
// a constant table's element (a CALL of the table's RETLW list per byte), the start-up routine's
// first settings and RAM clear through FSR.
#pragma once

#include "WordCoreLayout.h"
#include "TargetSequences.h"

namespace zul::wordcore {

class WordSequences : public compiler::TargetSequences {
public:
    // STATUS holds the bank bits (RP0, RP1, IRP) that start-up clears; the 12-bit core selects banks
    // through FSR instead and keeps its page bits there.
    virtual bool StatusHoldsBankBits() const { return true; }
    // The bit addresses of the page-select bits a GOTO's page comes from.
    virtual uint16_t PageSelectBit(int n) const { return n == 0 ? sfr::PageBit0 : sfr::PageBit1; }

    // WordMulDivRoutines.cpp.
    void ExpandMulDivOperator(const compiler::OperandTables& tables, compiler::EXPR_RECORD& record,
                              uint8_t& status) const override;
    // The shared float routines (FloatRoutines); the 12-bit core, without SUBLW, gets error 36.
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
    void PushSaveAreaFlag(const compiler::BuiltinTables&, compiler::EXPR_RECORD&, uint16_t) const override {}
    // On parts of two or more pages: the page bits as placeholders, then GOTO 49, the placeholders
    // set to the label's page when labels are resolved.
    bool PushJumpToAnyPage(const compiler::BuiltinTables& tables, compiler::EXPR_RECORD& record,
                           uint16_t label) const override;
    // MOVLW 0x9F; ANDWF STATUS,F: RP1 and RP0 cleared, IRP kept (2 cycles). None where the scratch
    // bytes lie in RAM every bank shares (the delays and their routines run in any bank there), nor
    // on the 12-bit core.
    uint32_t PushFixedBankZeroSelect(const compiler::BuiltinTables& tables,
                                     compiler::EXPR_RECORD& record) const override;
    bool PushTwoWordAsmInstruction(const compiler::BuiltinTables&, compiler::EXPR_RECORD&, uint8_t,
                                   const compiler::OPERAND_RECORD&, const compiler::OPERAND_RECORD&,
                                   bool) const override {
        return false;
    }
};

}  // namespace zul::wordcore
