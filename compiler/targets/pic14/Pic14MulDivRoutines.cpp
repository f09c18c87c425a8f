// 14-bit integer multiply, divide and remainder: every one a run-time routine, the products by
// shift and add (the core has no multiplier). Float arithmetic is not in this build.
#include "Pic14Sequences.h"

#include "CompileSession.h"
#include "Diagnostics.h"
#include "ErrorTable.h"
#include "MulDivRoutines.h"
#include "Target.h"

namespace zul::pic14 {

using namespace compiler;

void Pic14Sequences::ExpandMulDivOperator(CompileSession& session, EXPR_RECORD& record, uint8_t& status) const
{
    static const MulDivForms kForms{isa::Op::RLF, isa::Op::RRF, {}, {}};
    ExpandMulDivToRoutine(session, record, status, kForms);
}

namespace {

void floatNotAvailable(CompileSession& session, uint8_t& status)
{
    session.diagnostics().SetErrorContext(std::string("float arithmetic of ") + session.target().constants().coreName +
                                          " is not in this compiler build");
    status = code::InternalError;
}

}  // namespace

void Pic14Sequences::ExpandFloatOperator(CompileSession& session, EXPR_RECORD&, uint8_t& status) const
{
    floatNotAvailable(session, status);
}

uint16_t Pic14Sequences::FloatConversionRoutine(CompileSession& session, FloatConversion, uint8_t& status) const
{
    floatNotAvailable(session, status);
    return 0;
}

}  // namespace zul::pic14
