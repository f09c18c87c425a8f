// The word cores' whole-procedure rewrite of stores into compiler scratch slots that nothing reads:
// the cleared high byte of an element address built in a scratch slot, a copy of an address kept
// beside FSR, a value saved where no way reads it again.
#pragma once

#include "WordFlow.h"

namespace zul::wordcore {

class WordScratchStores final : public compiler::WordFlow {
public:
    using WordFlow::WordFlow;

    // CLRF s or MOVWF s of a compiler scratch slot s (no variable of the program) goes where every
    // way on writes s again (with CLRF or MOVWF) before anything names s (in any bank, or by a
    // literal that may be the address of an object holding it) and before the procedure ends, calls
    // or jumps where the way cannot be followed; CLRF only where the ways on set Z before they read
    // it.
    // Answers the words saved.
    uint32_t DropScratchStoresNothingReads();

private:
    bool WrittenAgainFirst(uint32_t from, uint16_t file) const;
};

}  // namespace zul::wordcore
