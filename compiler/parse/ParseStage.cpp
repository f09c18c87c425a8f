// The parse stage: its parsers, made in the order they call each other.
#include "ParseStage.h"

namespace zul::compiler {

ParseStage::ParseStage(CompileSession& session)
    : declarations(session), expressions(session, declarations), topLevel(session, declarations, expressions) {
    declarations.setConstantExpressions(&expressions);
}

}  // namespace zul::compiler
