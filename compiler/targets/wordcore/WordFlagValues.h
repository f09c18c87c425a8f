// The word cores' whole-procedure rewrites of values made of one flag or one bit: a 0 or 1 chosen
// by a bit test (a compare's carry or zero flag, a port bit) and stored into a byte, added to a
// byte in W or added to a byte in place.
#pragma once

#include "WordFlow.h"

namespace zul::wordcore {

class WordFlagValues final : public compiler::WordFlow {
public:
    using WordFlow::WordFlow;

    // After an instruction that set Z from W, MOVLW 0; BTFSS Z; MOVLW k loses its MOVLW 0. Else
    // MOVLW 0; BTFSx b; MOVLW 1 (or 1 and 0, the test inverted) followed by
    //   MOVWF f    becomes CLRF f; BTFSx b; INCF f,F (the carry itself: CLRF f; RLF f,F, or where W
    //              is read after, CLRF f; RLF f,W; MOVWF f),
    //   ADDWF t,W  becomes MOVF t,W; BTFSx b; INCF t,W (a scratch t: BTFSx b; INCF t,F; MOVF t,W),
    //   ADDWF f,F  becomes BTFSx b; INCF f,F,
    // where the ways on write W and the flags the new form leaves otherwise before they read them.
    // The stores that clear f first are left for a volatile variable (`counter` tells). Answers the
    // words saved.
    uint32_t FlagValuesInPlace(const compiler::CounterQuestion& counter);
};

}  // namespace zul::wordcore
