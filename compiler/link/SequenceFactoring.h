// Factoring of repeated instruction sequences into subroutines, and their reuse across procedures:
// the part of the size optimizer every core runs the same way.
//
// In: the procedure's list in the sink, the word address it starts at, the program addresses of
// labels (placed code, or the list itself), fresh labels, and whether the procedure may run more
// return-stack levels than the call tree says. Out, at level 15: a sequence that occurs more than
// once, where that saves words, becomes a subroutine at the end of the list, ended by a return and
// called from every place it was; above 15 the subroutines are recorded, and later procedures call
// them wherever the same sequence occurs in them. A sequence is factored only when it can run as a
// subroutine: it holds no return, no access to the program counter or the return stack, no jump out
// of it; a label inside it is used only by branches inside it (or by nothing, when no code outside
// the list names the procedure's labels); it neither starts after a skip nor ends on a skip or the
// first word of a two-word instruction. What differs between the cores (the words of a call, the
// registers a sequence may not touch, where a call may stand, what a call reaches) is asked of the
// core's hooks.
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
class ProgramLayout;

class SequenceFactoring : public SizeOptimizer {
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

    SequenceFactoring(InstructionSink& sink, CodeLabels& labels, LabelAddress address, StackRoom stackRoom);

    void ResetSharedSequences() override;
    void KeepSharedSequences() override;
    void RestoreSharedSequences() override;

    size_t SharedSequenceCount() const { return sequences_.size(); }

protected:
    InsnList& list() const;
    isa::Op op(uint32_t index) const;
    bool isSkip(uint32_t index) const;
    bool afterSkip(uint32_t index) const { return index > 1 && isSkip(index - 1); }
    bool isBranch(uint32_t index) const;
    bool isCallForm(uint32_t index) const;
    bool InReach(uint16_t label, uint32_t index, int64_t words) const;
    // The procedure about to be optimized starts at the word address.
    void Begin(uint32_t start, bool labelsNamedElsewhere);
    // Nothing in the list that must keep its words as they are (see ProcedureFixed).
    bool Optimizable() const;
    uint32_t JumpedOverDataEnd(uint32_t index) const;
    // A CLRWDT in the list ends recording and reuse (level 16 becomes 15) for the rest of the compile.
    void LowerLevelAtClrwdt();
    // Level 15 and above: reuse (above 15) and factoring, kept only when the core's checks after
    // them pass and the stack has room for the subroutines' levels.
    void FactorProcedure(uint16_t level);

    // --- the core's hooks ---
    // Words of the call that replaces a sequence.
    virtual uint32_t CallWords() const = 0;
    // A jump to a label of the core beyond the common label forms.
    virtual bool IsCoreLabelJump(uint32_t index) const { return false; }
    // The instruction is one that keeps its whole procedure as it is (a write of the program counter).
    virtual bool ProcedureFixed(uint32_t index) const = 0;
    // The instruction may not be part of a factored sequence (program counter, page selection).
    virtual bool Refused(uint32_t index) const = 0;
    // A call may replace a sequence starting at the index (the page selection in force there is the
    // procedure's own).
    virtual bool SiteAllowed(uint32_t index) const { return true; }
    // The instruction keeps its place: it is neither part of a factored sequence nor replaced by a
    // call (code that is found by its shape later on, such as the jump back of a procedure entered
    // by a jump).
    virtual bool KeptInPlace(uint32_t index) const { return false; }
    // Two instructions that compare equal run in the same context (the bank in force).
    virtual bool SameContext(const isa::InsnEntry& a, const isa::InsnEntry& b) const { return true; }
    // A call placed in this procedure reaches the label of a recorded sequence.
    virtual bool CallReaches(uint16_t label) const { return true; }
    // The core's return keeps W (RETURN). Where it does not (only RETLW), a sequence ending with
    // MOVLW ends its subroutine with RETLW of that literal, and any other sequence is factored only
    // where the instruction after every place loads W without reading it (WLoadedAt).
    virtual bool ReturnKeepsW() const { return true; }
    virtual bool WLoadedAt(uint32_t index) const { return false; }
    // The list changed: what the core knows of it per index is worked out again.
    virtual void ListChanged() {}
    // After reuse and after factoring: the core's passes over the new calls; false when the
    // procedure must stay as it was before.
    virtual void AfterReuse() {}
    virtual bool AfterFactoring() { return true; }

    InstructionSink& sink_;
    CodeLabels& labels_;
    LabelAddress address_;
    StackRoom stackRoom_;
    uint32_t start_ = 0;
    bool labelsNamedElsewhere_ = false;
    // Labels inside a sequence (past its first entry) keep it as it is: code outside the list may
    // jump to any label of it (the return jump of a procedure entered by a jump).
    bool noInnerLabels_ = false;

private:
    struct Copy {
        std::vector<uint32_t> places;
        int saving = 0;
        bool repeats = false;  // a copy exists, though W may keep it from being called
    };
    struct SharedSequence {
        uint16_t label;
        size_t first;
        size_t length;
        uint16_t depth;  // SubroutineDepth of its label
        bool loadsW;     // its return loads W: W must be dead after a place that calls it
    };
    struct SharedEntry {
        isa::InsnEntry entry;
        int32_t displacement;
    };

    // Return-stack levels a call of the label takes: 0 for no subroutine, 1 for a subroutine that
    // calls none, one more for each subroutine called inside.
    uint16_t SubroutineDepth(uint16_t label) const;
    uint16_t DeepestSubroutineCall() const;

    void BuildDisplacements();
    bool ExtendCandidate(uint32_t a, uint32_t start, uint32_t& end) const;
    // The labels at entries inside a sequence of length d at q are used only by branches inside it.
    bool InnerLabelsLocal(uint32_t q, uint32_t d) const;
    bool Equal(uint32_t x, uint32_t y) const;
    // The sequence ending at `end` becomes a subroutine whose return loads W with its last MOVLW.
    bool FoldsLoadIntoReturn(uint32_t end) const;
    // Where the sequence ends before `next`, the return of its subroutine leaves W as the code after
    // it expects.
    bool ReturnFitsBefore(uint32_t next, bool folds) const;
    Copy FindRepeats(uint32_t start, uint32_t end) const;
    void FactorRepeatedSequences(bool record);
    uint32_t FactorSequence(uint32_t a, uint32_t e, bool record);
    void ReplaceWithCall(uint32_t at, uint32_t length, uint16_t label);
    void ReuseSharedSequences();
    bool MatchSharedSequence(const SharedSequence& sequence, uint32_t b) const;

    uint32_t limit_ = 0;
    std::vector<int32_t> displacement_;
    std::set<uint16_t> subroutineLabels_;  // the subroutines factored in this procedure
    std::vector<SharedSequence> sequences_;
    std::vector<SharedEntry> sharedEntries_;
    // What the procedures whose code went into an image recorded.
    size_t keptSequences_ = 0;
    size_t keptEntries_ = 0;
};

// The stack room of the procedure the layout generates: with the levels it takes and those every
// procedure placed so far took, the deepest main-line use and the deepest interrupt use on top of it
// must fit the part's return stack.
SequenceFactoring::StackRoom ProcedureStackRoom(ProgramLayout& layout);

}  // namespace zul::compiler
