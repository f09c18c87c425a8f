// The 14-bit instruction sink: bank selection with STATUS.RP0 and STATUS.RP1.
//
// In: every instruction on its way into the list (InstructionSink). Out: the instruction, preceded
// by BCF/BSF STATUS,RP0 and STATUS,RP1 when it needs a data bank (of 128 bytes) other than the one in
// force; an unknown bank (255) differs from every bank in both bits. INDF, STATUS, FSR and PCLATH are
// in every bank, and so is 0x70..0x7F on parts with RAM shared by all banks. Calls and returns are
// made with bank 0; below optimization level 8 so are jumps to labels (except in a timed loop on the
// 14-bit core, kTimedLoopMode), from level 8 a label is entered with the bank recorded for it, and a
// jump from another bank is aimed past the selections that stand at its label when they lead to the
// bank in force. A selection that would land between a skip instruction and the instruction it
// skips is guarded so that the skip still skips both.
#pragma once

#include "InstructionSink.h"

namespace zul::compiler {

// STATUS, PCLATH and their bits as the 14-bit and 12-bit cores name them.
const CoreRegisters& WordRegisters();

// How a core of the family selects a data bank: two bits of a register that every bank reaches, and
// the low addresses of a bank that are the same byte in every bank.
struct BankSelection {
    uint16_t bankSize;        // bytes of a bank
    uint16_t selectRegister;  // the register holding the two bank bits
    uint16_t bit0;            // bit address of the bank's bit 0
    uint16_t bit1;            // bit address of the bank's bit 1
    uint16_t bit2;            // bit address of the bank's bit 2; kNoRegister where banks 4..7 do not exist
    // True for a byte reached whatever bank is selected (its address within a bank).
    bool (*inEveryBank)(uint16_t withinBank);
};

// STATUS.RP0 and STATUS.RP1 over banks of 128 bytes: INDF, STATUS, FSR and PCLATH in every bank.
const BankSelection& WordBankSelection();

class WordInsnSink : public InstructionSink {
public:
    WordInsnSink(const isa::InstructionSet& isa, CodeLabels& labels, const BankSelection& banks = WordBankSelection(),
                 const CoreRegisters& registers = WordRegisters());

    // The part has RAM at 0x70..0x7F that every bank shares.
    void SetSharedBankRam(bool on) { sharedBankRam_ = on; }
    // The part has banks 4..7 (selected by the third bank bit).
    void SetEightBanks(bool on) { eightBanks_ = on; }
    // A timed loop's labels are entered with the bank in force at any level, so that no bank
    // selection adds a cycle to it (its counters lie in RAM every bank shares, or it selects their
    // bank before its first label).
    void SetTimedLoopsKeepBank(bool on) { timedLoopsKeepBank_ = on; }

    struct BankAtPlace {
        uint8_t bank;
        uint32_t position;
    };
    // The bank after the bank selections (BCF/BSF STATUS,RP0 or RP1) that stand at a list position,
    // starting from `bank`; at most two selections that change the bank are passed.
    BankAtPlace RecordInsnBank(uint8_t bank, uint32_t position) const;
    // The bytes of a data bank.
    uint16_t BankSize() const { return banks_.bankSize; }

protected:
    void AppendInstruction(SinkInsn insn) override;
    void SelectBank(uint8_t bank) override;
    bool LabelsKeepBank() const override;

    // True for an instruction that names a data address (a file or a bit operation).
    static bool NamesFile(isa::Op op);

private:
    struct BankNeed {
        uint8_t bank;
        bool change;
    };
    BankNeed InsnBankNeeded(SinkInsn& insn, isa::OpForm form, uint16_t bankAddress);
    const BankSelection& banks() const { return banks_; }
    // The bank of a jump's label from level 8; may re-aim the jump past the selections at its label.
    uint8_t LabelJumpBank(SinkInsn& insn);
    void AppendBankBit(isa::Op op, uint16_t bit);

    const BankSelection& banks_;
    bool sharedBankRam_ = false;
    bool eightBanks_ = false;
    bool timedLoopsKeepBank_ = false;
};

}  // namespace zul::compiler
