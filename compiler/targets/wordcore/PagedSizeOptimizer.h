// The size optimizer of the 14-bit and 12-bit cores: factoring of repeated sequences into subroutines
// and their reuse across procedures (SequenceFactoring), at the levels where the PIC18 runs them, with
// what a paged core needs besides:
//   - a CALL takes the page from the page bits (PCLATH bits 3 and 4; STATUS bits 5 and 6 on the
//     12-bit core), so a call replaces a sequence
//     only where those bits are known to hold the procedure's own page, and a sequence touches
//     neither them nor PCL; a procedure that names PCL
//     (a computed jump) stays as it is, and so do the placeholders that label resolution fills in
//     front of a jump or a call of code brought in as an object;
//   - a sequence reused from another procedure is called only where that procedure lies in the
//     same page;
//   - the bank in force at every instruction of the sequence is the same at every place;
//   - the return stack is small: a procedure takes the subroutine's level only where the call tree
//     leaves room for it;
//   - on the 12-bit core a CALL reaches the first 256 words of a page only, and the page's call
//     vectors will move the code placed there up: a subroutine is kept only where it stays in reach
//     with the most words the vectors can take in front of it; and the only return is RETLW, which
//     loads W (see SequenceFactoring::ReturnKeepsW).
// From level 10 (the level of the PIC18's branch shortening), results go back where they came from:
//   - OP x,W; MOVWF t; ...; MOVWF x with t a scratch slot of the procedure that no way on reads:
//     OP x,F, and t's readers between read x (straight code between that names x nowhere else,
//     reaches no pointer, and loads W before reading it);
//   - OP x,W; MOVWF x, where no way on reads W before loading it: OP x,F.
// OP is an operation with both forms setting the same flags (ADDWF, ANDWF, IORWF, XORWF, SUBWF, RRF,
// RLF, COMF, INCF, DECF, SWAPF); x is general RAM (no special register, no INDF) in the same bank
// at every place; nothing after a skip or at a label is rewritten. In a program with an interrupt
// handler x is a scratch slot: a handler never sees the value between the two stores.
#pragma once

#include "SequenceFactoring.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zul::compiler {

class PagedSizeOptimizer final : public SequenceFactoring {
public:
    struct Core {
        uint16_t bankMask;      // a file address's offset within its bank
        uint16_t pcl;           // PCL's offset
        uint16_t pageRegister;  // the register holding the page bits
        uint8_t pageBit0;       // its bit for page bit 0 (page bit 1 is the next)
        uint8_t pageBits;       // page bits the part has (0 to 2)
        uint32_t pageWords;
        uint32_t callReach;  // words from a page's start that a CALL reaches
        // Words that may still come in front of code placed in a page (the 12-bit call vectors).
        std::function<uint32_t()> reachMargin{};
        bool returnKeepsW = true;            // RETURN; false: RETLW only
        uint16_t ramFrom = 0x20;             // general RAM starts at this offset within a bank
        std::function<bool()> interrupts{};  // the program has an interrupt handler (none: no)
    };

    PagedSizeOptimizer(InstructionSink& sink, CodeLabels& labels, LabelAddress address, StackRoom stackRoom, Core core);

    void OptimizeProcedureCode(uint32_t start, bool labelsNamedElsewhere) override;

private:
    uint32_t CallWords() const override { return 1; }
    bool IsCoreLabelJump(uint32_t index) const override;
    bool ProcedureFixed(uint32_t index) const override;
    bool Refused(uint32_t index) const override;
    bool SiteAllowed(uint32_t index) const override;
    bool KeptInPlace(uint32_t index) const override { return index < jumpBack_.size() && jumpBack_[index]; }
    bool SameContext(const isa::InsnEntry& a, const isa::InsnEntry& b) const override { return a.bank == b.bank; }
    bool CallReaches(uint16_t label) const override;
    bool ReturnKeepsW() const override { return core_.returnKeepsW; }
    bool WLoadedAt(uint32_t index) const override;
    void ListChanged() override;
    bool AfterFactoring() override;
    bool InCallReach(int64_t address) const;

    bool namesFile(uint32_t index) const;
    bool generalRam(uint16_t file) const;
    bool mayBeSameByte(uint16_t a, uint16_t b) const;
    bool readsW(uint32_t index) const;
    bool FollowJump(uint32_t k, std::vector<uint32_t>& ways) const;
    bool WReadOnSomeWay(uint32_t from) const;
    bool SlotReadOnSomeWay(uint32_t from, uint16_t file) const;
    // From level 10, a result stored where its source was read (see StoreResultsInPlace).
    void StoreResultsInPlace();
    std::optional<isa::OpForm> ResultThenStore(uint32_t index) const;
    bool ResultIntoSource(uint32_t index);
    bool ResultBackInPlace(uint32_t index);
    bool namesPageRegister(uint32_t index) const;

    Core core_;
    std::vector<bool> ownPage_;  // per index: the page bits hold the procedure's page before it
    // Per index: part of the jump back of a procedure entered by a jump (its label, the bank and
    // page selection, the jump), which its caller finds by that shape and points back at itself.
    std::vector<bool> jumpBack_;
};

}  // namespace zul::compiler
