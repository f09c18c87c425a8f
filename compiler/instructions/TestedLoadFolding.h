// The shared whole-procedure pass of every core: a value chosen by a bit test takes its short form.
#pragma once

#include "ProcedureFlow.h"

namespace zul::compiler {

class TestedLoadFolding final : public ProcedureFlow {
public:
    using ProcedureFlow::ProcedureFlow;

    // A value chosen by a bit test, once the procedure is complete (every jump to its labels known):
    // BTFSx b; GOTO L1; MOVLW k0; GOTO L2; L1: MOVLW k1; L2: becomes MOVLW k0; BTFSx b; MOVLW k1
    // where nothing else jumps to L1 or into the sequence. A compare CPFSLT f in place of the bit test
    // becomes SUBWF f,W and BTFSC C (W is loaded on both ways). Answers the words saved.
    uint32_t FoldTestedLoads();
};

}  // namespace zul::compiler
