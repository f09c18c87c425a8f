// The 14-bit instruction sink: bank selection with STATUS.RP0 and STATUS.RP1.
//
// In: every instruction on its way into the list (InstructionSink). Out: the instruction, preceded
// by BCF/BSF STATUS,RP0 and STATUS,RP1 when it needs a data bank (of 128 bytes) other than the one in
// force; an unknown bank (255) differs from every bank in both bits. INDF, STATUS, FSR and PCLATH are
// in every bank, and so is 0x70..0x7F on parts with RAM shared by all banks. Calls and returns are
// made with bank 0; below optimization level 8 so are jumps to labels, from level 8 a label is
// entered with the bank recorded for it, and a jump from another bank is aimed past the selections
// that stand at its label when they lead to the bank in force. A selection that would land between a
// skip instruction and the instruction it skips is guarded so that the skip still skips both.
#pragma once

#include "InstructionSink.h"

namespace zul::compiler {

// STATUS, PCLATH and their bits as the 14-bit and 12-bit cores name them.
const CoreRegisters& Pic14Registers();

class Pic14InsnSink final : public InstructionSink {
public:
    Pic14InsnSink(const isa::InstructionSet& isa, CodeLabels& labels);

    // The part has RAM at 0x70..0x7F that every bank shares.
    void SetSharedBankRam(bool on) { sharedBankRam_ = on; }

    struct BankAtPlace {
        uint8_t bank;
        uint32_t position;
    };
    // The bank after the bank selections (BCF/BSF STATUS,RP0 or RP1) that stand at a list position,
    // starting from `bank`; at most two selections that change the bank are passed.
    BankAtPlace RecordInsnBank(uint8_t bank, uint32_t position) const;

protected:
    void AppendInstruction(SinkInsn insn) override;
    void SelectBank(uint8_t bank) override;

private:
    struct BankNeed {
        uint8_t bank;
        bool change;
    };
    BankNeed InsnBankNeeded(SinkInsn& insn, isa::OpForm form, uint16_t bankAddress);
    // The bank of a jump's label from level 8; may re-aim the jump past the selections at its label.
    uint8_t LabelJumpBank(SinkInsn& insn);
    void AppendBankBit(isa::Op op, uint16_t bit);

    bool sharedBankRam_ = false;
};

}  // namespace zul::compiler
