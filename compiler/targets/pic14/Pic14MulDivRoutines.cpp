// 14-bit integer multiply, divide and remainder: every one a run-time routine, the products by
// shift and add (the core has no multiplier).
#include "Pic14Sequences.h"

#include "Pic14Layout.h"

#include "MulDivRoutines.h"

namespace zul::pic14 {

using namespace compiler;

void Pic14Sequences::ExpandMulDivOperator(CompileSession& session, EXPR_RECORD& record, uint8_t& status) const
{
    static const MulDivForms kForms{sfr::Status, isa::Op::RLF, isa::Op::RRF, {}, {}};
    ExpandMulDivToRoutine(session, record, status, kForms);
}

}  // namespace zul::pic14
