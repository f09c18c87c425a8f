// A whole-procedure rewrite of the 14-bit and 12-bit cores: a sum worked out into scratch slots again,
// on the straight way after the same sum, while the slots still hold it, goes.
#pragma once

#include "WordFlow.h"

namespace zul::compiler {

class WordRepeatedSums final : public WordFlow {
public:
    using WordFlow::WordFlow;

    // A sum: MOVF x,W, then W operations on bytes (ADDWF/SUBWF/IORWF/ANDWF/XORWF/INCF/DECF x,W, the
    // carry's own bit tests after an operation that set it, INCFSZ/DECFSZ x,W) and literals, and
    // MOVWF s into scratch slots, up to its last store, every skip in it stepping over an entry of
    // it. The same entries again on the straight way on, nothing between writing a byte the sum
    // names nor anything through a pointer, and no way reading W or a flag after them before setting
    // it: the second sum goes. Answers the words saved.
    uint32_t RepeatedSumsInSlots();

private:
    // Whether the byte is RAM (no special register).
    bool Ram(uint16_t file) const;
};

}  // namespace zul::compiler
