// The 12-bit instruction sink: the 14-bit sink with banks of 32 bytes selected by FSR bits 5 and 6,
// and, with 8-bit pointers, the pointer kept in a RAM shadow.
//
// With 8-bit pointers FSR's bank bits are also pointer bits, so the pointer lives in the shadow byte:
// every instruction that names FSR names the shadow instead (the bank selections themselves still set
// FSR's bits), and before an access through INDF FSR is loaded from the shadow, unless it still holds
// the pointer since the last load (no bank selection, no write of the shadow, no label and no call
// since). The load keeps W and the carry and never reads FSR, whose unimplemented bits read as 1:
// right after MOVWF shadow it is MOVWF FSR, otherwise an exchange through the shadow
// (XORWF s,F; XORWF s,W; MOVWF FSR; XORWF s,W; XORWF s,F). After it the bank bits are the pointer's,
// so the bank in force is unknown and the next selection sets both bits.
#pragma once

#include "WordInsnSink.h"

#include <optional>

namespace zul::compiler {

class Pic12InsnSink final : public WordInsnSink {
public:
    Pic12InsnSink(const isa::InstructionSet& isa, CodeLabels& labels);

    // The RAM copy of FSR with 8-bit pointers; none with 5-bit ones.
    void SetPointerShadow(std::optional<uint16_t> shadow) { shadow_ = shadow; }
    // The banks of general RAM the part has: FSR bits past them are not implemented (they read as 1
    // whatever is written), so a selection never sets them.
    void SetBankCount(uint8_t count) { bankCount_ = count; }

protected:
    void AppendInstruction(SinkInsn insn) override;
    void SelectBank(uint8_t bank) override;
    // From level 8, and in a timed loop (kTimedLoopMode) at any level, a label is entered with the
    // bank recorded for it: no bank selection adds a cycle to a delay loop whatever bank FSR selects.
    bool LabelsKeepBank() const override;

private:
    void LoadPointerFromShadow();
    std::optional<uint16_t> LiteralInW() const;
    void AppendPlain(isa::Op op, isa::Dest dest, uint16_t file);

    std::optional<uint16_t> shadow_;
    uint8_t bankCount_ = 4;
    bool pointerLoaded_ = false;  // FSR holds the shadow's pointer
    uint32_t loadedAt_ = 0;       // list count right after that load
};

}  // namespace zul::compiler
