// The PIC18 instruction sink: bank selection with MOVLB.
//
// In: every instruction on its way into the list (InstructionSink). Out: the instruction, preceded
// by MOVLB when it needs a data bank other than the one in force. Calls and returns are made with
// bank 0; below optimization level 8 so are jumps to labels (every label is entered with bank 0),
// from level 8, and in a timed loop (kTimedLoopMode) at any level, a label is entered with the bank
// recorded for it. A MOVLB that would land between a skip instruction and the instruction it skips
// is guarded so that the skip still skips both. A two-word instruction is followed by its second word
// (naming MOVFF's destination), a table read on a part with the table-read erratum by FNOP.
#pragma once

#include "InstructionSink.h"

namespace zul::compiler {

class Pic18InsnSink final : public InstructionSink {
public:
    Pic18InsnSink(const isa::InstructionSet& isa, const CoreRegisters& registers, CodeLabels& labels);

    // The last general address of the access bank (the part's AccessBankSplit).
    void SetAccessBankSplit(uint16_t split) { accessBankSplit_ = split; }
    bool IsAccessBankAddress(uint16_t address) const;

protected:
    void AppendInstruction(SinkInsn insn) override;
    void SelectBank(uint8_t bank) override;
    void AppendFollowingWords(const SinkInsn& insn, isa::OpForm form) override;
    bool LabelsKeepBank() const override;

private:
    struct BankNeed {
        uint8_t bank;
        bool change;
    };
    BankNeed InsnBankNeeded(const SinkInsn& insn, isa::OpForm form, uint16_t bankAddress);

    uint16_t accessBankSplit_ = 0x7F;
};

}  // namespace zul::compiler
