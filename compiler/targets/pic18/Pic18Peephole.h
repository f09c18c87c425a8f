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
    // The Z and N flags set by the entry at index are read before anything sets both again.
    bool FlagsReadAfter(uint32_t index, const Group& g) const;

    InstructionSink& sink_;
    OrdinaryRam ordinaryRam_;
    std::function<uint16_t()> accessBankSplit_;
};

}  // namespace zul::compiler
