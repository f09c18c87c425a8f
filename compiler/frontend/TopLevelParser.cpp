// The top-level handlers that are not built yet.
#include "frontend/TopLevelParser.h"

#include "frontend/CompileSession.h"
#include "frontend/Diagnostics.h"
#include "frontend/ErrorTable.h"

namespace zul::compiler {

void TopLevelParser::notBuiltYet(uint8_t& status, const char* what)
{
    session_.diagnostics().SetErrorContext(what);
    session_.diagnostics().SetError(status, code::InternalError);
}

}  // namespace zul::compiler
