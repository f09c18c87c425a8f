// 14-bit integer multiply, divide and remainder.
#include "Pic14Sequences.h"

#include "CompileSession.h"
#include "Diagnostics.h"
#include "ErrorTable.h"

namespace zul::pic14 {

using namespace compiler;

void Pic14Sequences::ExpandMulDivOperator(CompileSession& session, EXPR_RECORD&, uint8_t& status) const
{
    session.diagnostics().SetErrorContext("integer multiply and divide of the 14-bit core are not available");
    status = code::InternalError;
}

}  // namespace zul::pic14
