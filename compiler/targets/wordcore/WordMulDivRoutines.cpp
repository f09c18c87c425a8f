// 14-bit integer multiply, divide and remainder: every one a run-time routine, the products by
// shift and add (the core has no multiplier); the float routines are the shared ones.
#include "WordSequences.h"

#include "Diagnostics.h"
#include "ErrorTable.h"
#include "FloatRoutines.h"
#include "MulDivRoutines.h"
#include "OperandTables.h"
#include "Target.h"

namespace zul::wordcore {

using namespace compiler;

void WordSequences::ExpandMulDivOperator(const OperandTables& tables, EXPR_RECORD& record, uint8_t& status) const {
    static const MulDivForms kForms{isa::Op::RLF, isa::Op::RRF, {}, {}};
    ExpandMulDivToRoutine(tables, record, status, kForms);
}

void WordSequences::ExpandFloatOperator(const OperandTables& tables, EXPR_RECORD& record, uint8_t& status) const {
    ExpandFloatToRoutine(tables, record, status);
}

uint16_t WordSequences::FloatConversionRoutine(const OperandTables& tables, FloatConversion conversion,
                                               uint8_t& status) const {
    return FloatConversionToRoutine(tables, conversion, status);
}

}  // namespace zul::wordcore
