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
// After factoring, every short branch is checked again and goes back to its long form where its
// target went out of reach. A procedure that writes PCL (a computed jump, a jump table) or holds
// data words, raw words or code stored under the mode word is left as it is. A sequence is factored
// only when it can run as a subroutine: it holds no return, no access to the program counter or the
// return stack, no jump out of it, no CALL FAST; a label inside it is used only by branches inside
// it (or by nothing, when no code outside the list names the procedure's labels); it neither starts
// after a skip nor ends on a skip or the first word of a two-word instruction.
#pragma once

#include "SizeOptimizer.h"
#include "isa/InsnEntry.h"
#include "isa/InstructionSet.h"

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

namespace zul::compiler {

class CodeLabels;
class InsnList;
class InstructionSink;

class Pic18SizeOptimizer final : public SizeOptimizer {
public:
    // A label's full word address; -1 when it has none yet.
    using LabelAddress = std::function<int64_t(uint16_t)>;
    // Whether the procedure being optimized may run that many levels deeper than the call tree
    // says (its code and what it calls, on top of the deepest use of its callers and of the
    // interrupts), and the note that it now does: it calls subroutines of its own.
    struct StackRoom {
        std::function<bool(uint16_t levels)> fits;
        std::function<void(uint16_t levels)> take;
    };

    Pic18SizeOptimizer(InstructionSink& sink, CodeLabels& labels, LabelAddress address, StackRoom stackRoom);

    void ResetSharedSequences() override;
    void KeepSharedSequences() override;
    void RestoreSharedSequences() override;
    void OptimizeProcedureCode(uint32_t start, bool labelsNamedElsewhere) override;

    size_t SharedSequenceCount() const { return sequences_.size(); }

private:
    struct Copy {
        std::vector<uint32_t> places;
        int saving = 0;
    };
    struct SharedSequence {
        uint16_t label;
        size_t first;
        size_t length;
        uint16_t depth;  // SubroutineDepth of its label
    };
    struct SharedEntry {
        isa::InsnEntry entry;
        int32_t displacement;
    };

    InsnList& list() const;
    isa::Op op(uint32_t index) const;
    bool isSkip(uint32_t index) const;
    bool afterSkip(uint32_t index) const { return index > 1 && isSkip(index - 1); }
    bool isBranch(uint32_t index) const;
    bool isCallForm(uint32_t index) const;
    // Return-stack levels a call of the label takes: 0 for no subroutine, 1 for a subroutine that
    // calls none, one more for each subroutine called inside.
    uint16_t SubroutineDepth(uint16_t label) const;
    uint16_t DeepestSubroutineCall() const;
    bool Optimizable() const;
    bool InReach(uint16_t label, uint32_t index, int64_t words) const;

    void ShortenBranches();
    void ShortenCalls();
    void RestoreReach();

    void BuildDisplacements();
    bool ExtendCandidate(uint32_t a, uint32_t start, uint32_t& end) const;
    // The labels at entries inside a sequence of length d at q are used only by branches inside it.
    bool InnerLabelsLocal(uint32_t q, uint32_t d) const;
    bool Equal(uint32_t x, uint32_t y) const;
    Copy FindRepeats(uint32_t start, uint32_t end) const;
    void FactorRepeatedSequences(bool record);
    uint32_t FactorSequence(uint32_t a, uint32_t e, bool record);
    void ReplaceWithCall(uint32_t at, uint32_t length, uint16_t label);
    void ReuseSharedSequences();
    bool MatchSharedSequence(const SharedSequence& sequence, uint32_t b) const;

    InstructionSink& sink_;
    CodeLabels& labels_;
    LabelAddress address_;
    StackRoom stackRoom_;
    uint32_t start_ = 0;
    bool labelsNamedElsewhere_ = false;
    uint32_t limit_ = 0;
    std::vector<int32_t> displacement_;
    std::set<uint16_t> subroutineLabels_;  // the subroutines factored in this procedure
    std::vector<SharedSequence> sequences_;
    std::vector<SharedEntry> sharedEntries_;
    // What the procedures whose code went into an image recorded.
    size_t keptSequences_ = 0;
    size_t keptEntries_ = 0;
};

}  // namespace zul::compiler
