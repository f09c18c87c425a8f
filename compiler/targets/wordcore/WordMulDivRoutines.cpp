// 14-bit integer multiply, divide and remainder: every one a run-time routine, the products by
// shift and add (the core has no multiplier); the float routines are the shared ones.
#include "WordSequences.h"

#include "Diagnostics.h"
#include "ErrorTable.h"
#include "FloatRoutines.h"
#include "MulDivRoutines.h"
#include "SessionPrograms.h"
#include "Target.h"

namespace zul::wordcore {

using namespace compiler;

void WordSequences::ExpandMulDivOperator(CompileSession& session, EXPR_RECORD& record, uint8_t& status) const {
    static const MulDivForms kForms{isa::Op::RLF, isa::Op::RRF, {}, {}};
    ExpandMulDivToRoutine(ParseTablesOf(session), record, status, kForms);
}

void WordSequences::ExpandFloatOperator(CompileSession& session, EXPR_RECORD& record, uint8_t& status) const {
    ExpandFloatToRoutine(ParseTablesOf(session), record, status);
}

uint16_t WordSequences::FloatConversionRoutine(CompileSession& session, FloatConversion conversion,
                                               uint8_t& status) const {
    return FloatConversionToRoutine(ParseTablesOf(session), conversion, status);
}

}  // namespace zul::wordcore
