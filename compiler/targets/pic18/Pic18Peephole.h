// The PIC18 peephole pass, run by the translator over the instructions of each statement group.
//
// In: the group's entries first..last of the sink's list, whether the group closes the procedure,
// the label of the next group, the optimization level, and which data addresses are ordinary RAM
// (an access to a special register or to the indirect registers is never deleted, merged or
// moved: reading RCREG, SSPBUF or a port and writing a port or TXREG have effects). Out: the group
// rewritten by a table of rules, each one walk over the group in table order, each with the lowest
// level it runs at. Every deletion goes through DeleteInsnRange, so labels, the pending skip fix and
// the group start stay on their entries. Nothing is deleted right after a skip instruction (the
// skip would then skip something else), and a group stored under the mode word is left alone.
#pragma once

#include "Translator.h"

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace zul::compiler {

class InstructionSink;

class Pic18Peephole final : public StatementPass {
public:
    // True for an ordinary RAM byte: no special register, no indirect register.
    using OrdinaryRam = std::function<bool(uint16_t)>;

    Pic18Peephole(InstructionSink& sink, OrdinaryRam ordinaryRam, std::function<uint16_t()> accessBankSplit);

    void PeepholePass(uint32_t first, uint32_t last, bool closing, uint16_t nextLabel) override;

    // The group a rule walks; deletions shorten it.
    struct Group {
        uint32_t first = 0;
        uint32_t last = 0;
        bool closing = false;
        uint16_t nextLabel = 0;
    };
    // One rule: the lowest optimization level it runs at, its name (for tests and the debug log),
    // and the walk; a walk that answers false ends the pass.
    struct Rule {
        uint16_t level;
        const char* name;
        bool (Pic18Peephole::*walk)(Group&);
    };
    static std::span<const Rule> Rules();

private:
    std::optional<isa::OpForm> form(uint32_t index) const;
    isa::Op op(uint32_t index) const;
    bool isSkip(uint32_t index) const;
    bool afterSkip(uint32_t index) const { return index > 1 && isSkip(index - 1); }
    bool blockStart(uint32_t index) const;
    bool twoWord(uint32_t index) const;
    bool InsnNotAfterSkip(uint32_t index) const;
    bool ordinary(uint16_t address) const { return ordinaryRam_(address); }
    bool isControlTransfer(uint32_t index) const;
    bool isBanked(uint16_t address) const;
    // The register an entry reads or writes (a MOVFF: its source; its second word: its destination).
    bool WritesRegister(uint32_t index, uint16_t file) const;
    bool UsesRegister(uint32_t index, uint16_t file) const;
    void remove(Group& g, uint32_t first, uint32_t last);

    bool SameFileMove(uint32_t i, bool storeFirst) const;
    bool ReloadAfterStore(uint32_t i) const;
    bool TemporaryCopy(uint32_t i) const;
    bool LiteralIntoTemporary(uint32_t i) const;

    bool StopUnderModeWord(Group& g);
    bool DropPointerSteps(Group& g);
    bool DropTrailingPointerSteps(Group& g);
    bool NoteSkipOverJump(Group& g);
    bool InvertSkipOverJump(Group& g);
    bool DropJumpToNext(Group& g);
    bool DropRepeatedMove(Group& g);
    bool DropOverwrittenLoad(Group& g);
    bool DropZeroTestOfW(Group& g);
    bool DropZeroTestOfFile(Group& g);
    bool ForwardTemporaryCopies(Group& g);
    bool StoreLiteralsDirectly(Group& g);
    bool DropUnusedBankSelect(Group& g);
    bool DropStoreToW(Group& g);
    bool FuseDecrementTest(Group& g);

    // Rules 11 and 12 leave a group alone that ends in a jump or a return.
    bool EndsInTransfer(const Group& g) const;

    // What the entries from..to say of a value rules 7, 11 and 12 would drop: it is needed (keep
    // it), it is set again first (drop it), or the entries end first (the next group decides).
    enum class Outcome { Keep, Drop, Open };
    // The Z and N flags of a load.
    Outcome FlagsNeeded(uint32_t from, uint32_t to) const;
    // The copy of s into the temporary d at index `at`: its readers up to d's next store read s.
    Outcome ForwardCopy(uint32_t at, uint32_t from, uint32_t to);
    // The literal stored into the temporary d at index `at` (the MOVWF): copies collects the MOVFF
    // d,x that may store the literal straight into x; null when no more copies may be taken.
    Outcome LiteralStore(uint32_t at, uint32_t from, uint32_t to, std::vector<uint32_t>* copies) const;
    void StoreLiteralDirectly(Group& g, uint32_t at, std::vector<uint32_t> copies);

    // A decision of rules 7, 11 or 12 that the end of its group left open: lines of one statement
    // make groups of their own, and a temporary or the flags may carry a value into the next one.
    // The next group's pass goes on with it while the entries from `at` on are as they were.
    enum class Waiting { Reload, Copy, Literal };
    struct OpenDecision {
        Waiting rule;
        uint32_t at;                       // the MOVF, the MOVFF, the MOVWF
        std::vector<isa::InsnEntry> tail;  // the entries from `at` to the end of its group
        std::vector<uint32_t> copies;      // Literal: the copies of the temporary
    };
    Outcome Continue(OpenDecision& open, uint32_t from, uint32_t to);
    void ResumeOpenDecisions(Group& g);
    void NoteOpenDecisions(const Group& g);

    std::vector<OpenDecision> open_;
    InstructionSink& sink_;
    OrdinaryRam ordinaryRam_;
    std::function<uint16_t()> accessBankSplit_;
};

}  // namespace zul::compiler
