// A whole-procedure rewrite of the 14-bit and 12-bit cores: a store into a scratch slot or a local of
// the procedure that no way reads before it is written again goes.
#pragma once

#include "ProcedurePass.h"
#include "WordFlow.h"

namespace zul::compiler {

class WordDeadStores final : public WordFlow {
public:
    using WordFlow::WordFlow;

    // MOVWF f or CLRF f, no skip in front of it, where f is a scratch slot that no way reads (a call
    // and leaving the procedure read every slot) or a byte of a local of the procedure that no way
    // reads (calls and leaving the procedure do not), before writing it; CLRF only where no way reads
    // Z after it before setting it. Answers the words saved.
    uint32_t DropStoresNothingReads(const LocalQuestion& local);
};

}  // namespace zul::compiler
