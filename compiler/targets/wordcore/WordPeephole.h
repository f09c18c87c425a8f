// The 14-bit peephole pass, run by the translator over the instructions of each statement group.
//
// In: the group's entries first..last of the sink's list, whether the group closes the procedure,
// the label of the next group, and the part's RAM map (a read of a special register is never
// dropped: reading RCREG, PORTB or SSPBUF has effects, and a port read gives the pins, not what was
// written). Out: the group with these edits (deletions move labels with DeleteInsnRange):
//   - pointer adjustments (FSR steps) whose pointer is set again before any INDF access, or that no
//     INDF access follows in the group, are deleted;
//   - a skip and a jump before the group's last entry are noted for StartInsnBlock (PendingSkipFix);
//   - a jump to the next entry (or, ending the group, to the next group's label) is deleted;
//   - MOVF f,W; MOVWF f drops the store, MOVWF f; MOVF f,W drops the load unless a skip tests its Z,
//     and MOVF a,W; MOVF b,W drops the first load, all on general RAM only;
//   - IORLW 0 after an instruction that set Z from W, and MOVF f,F after one that set Z from f,
//     are deleted;
//   - DECF f; BTFSS STATUS,Z becomes DECFSZ f;
//   - above level 6, MOVF g,W; MOVWF t into a temporary t (a scratch byte or slot) that the group
//     stores again: the readers of t up to that store read g instead, and the copy goes (the load
//     stays when W or the flags it set are still read). A scratch byte of the group that closes
//     the procedure keeps its store: it may carry the returned value.
// Nothing is changed across an entry that starts a block or follows a skip. Optimization level 0
// keeps only the DECFSZ rule; a group stored in no-optimization mode is left alone.
#pragma once

#include "Translator.h"
#include "isa/InstructionSet.h"

#include <optional>

namespace zul::compiler {

class InstructionSink;

class WordPeephole final : public StatementPass {
public:
    WordPeephole(InstructionSink& sink, const isa::DataMemoryMap& ram) : sink_(sink), ram_(ram) {}

    void PeepholePass(uint32_t first, uint32_t last, bool closing, uint16_t nextLabel) override;

private:
    std::optional<isa::OpForm> form(uint32_t index) const;
    bool isSkip(uint32_t index) const;
    // False when the entry starts a block, is among the first three, or one of the two entries
    // before it is a skip.
    bool InsnNotAfterSkip(uint32_t index) const;
    bool isGeneralRam(uint32_t index) const;
    void remove(uint32_t first, uint32_t last, uint32_t& rangeEnd);

    void DropPointerSteps(uint32_t first, uint32_t& last);
    // Rules on the entry at i and its neighbours; true when something was deleted at i or before it.
    bool Simplify(uint32_t i, uint32_t first, uint32_t& last, uint16_t nextLabel);
    void ForwardTemporaryStores(uint32_t first, uint32_t& last, bool closing);
    // The readers of the temporary stored at `store` up to its next store read `source` instead;
    // true when the temporary is stored again (by MOVWF) before anything else needs it.
    bool ForwardReaders(uint32_t store, uint32_t last, const isa::InsnEntry& load);
    // W, or the Z flag, set by the entry at `at` may still be read after it.
    bool LoadStillRead(uint32_t at, uint32_t last) const;

    InstructionSink& sink_;
    const isa::DataMemoryMap& ram_;
};

}  // namespace zul::compiler
