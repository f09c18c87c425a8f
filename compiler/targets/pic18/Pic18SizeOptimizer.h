// The PIC18 size optimizer: shrinks the finished instruction list of one procedure.
//
// In: the procedure's list in the sink, the word address it starts at, the optimization level, the
// program addresses of labels (placed code, or the list itself), fresh labels, and whether the
// procedure may run one return-stack level deeper than the call tree says. Out:
//   - level 10 and above: BTFSx STATUS,bit; GOTO L becomes the conditional branch, GOTO L the
//     one-word BRA and CALL L the one-word RCALL, where the target is in reach;
//   - level 15: a sequence that occurs more than once, where that saves words, becomes a subroutine
//     at the end of the list, ended by RETURN and called with CALL from every place it was;
//   - above 15: the subroutines are recorded, and later procedures call them wherever the same
//     sequence occurs in them. A CLRWDT stops recording and reuse for the rest of the compile.
//     For both, INCF f,W counts as MOVLW 1; ADDWF f,W (the same value and flags), so that an
//     increment shares the sequence of an addition of another constant.
// Factoring and reuse are the cores' common SequenceFactoring; the PIC18 adds branch shortening.
// After factoring, every short branch is checked again and goes back to its long form where its
// target went out of reach. A procedure that writes PCL (a computed jump, a jump table) or holds
// data words, raw words or code stored under the mode word is left as it is. A sequence is factored
// only when it can run as a subroutine: it holds no return, no access to the program counter or the
// return stack, no jump out of it, no CALL FAST; a label inside it is used only by branches inside
// it (or by nothing, when no code outside the list names the procedure's labels); it neither starts
// after a skip nor ends on a skip or the first word of a two-word instruction.
#pragma once

#include "SequenceFactoring.h"

#include <cstdint>

namespace zul::compiler {

class Pic18SizeOptimizer final : public SequenceFactoring {
public:
    using SequenceFactoring::SequenceFactoring;

    void OptimizeProcedureCode(uint32_t start, bool labelsNamedElsewhere) override;

private:
    uint32_t CallWords() const override { return 2; }
    bool ProcedureFixed(uint32_t index) const override;
    bool Refused(uint32_t index) const override;
    void AfterReuse() override { ShortenCalls(); }
    bool AfterFactoring() override;

    void ShortenBranches();
    void ShortenCalls();
    void RestoreReach();
    // Around factoring: INCF f,W is written as MOVLW 1; ADDWF f,W (in front of the bank selections
    // before it), so that it matches the sequences that add another constant; every MOVLW 1 that
    // stays in front of its ADDWF f,W becomes INCF f,W again.
    void SpellIncrementsAsAdds();
    void JoinIncrements();
    // CLRF f; RLCF f,F whose carry is known clear (the CLRF marked so): the RLCF goes.
    void DropClearCarryRotations();
};

}  // namespace zul::compiler
