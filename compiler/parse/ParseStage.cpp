// The parse stage: its parsers, made in the order they call each other.
#include "ParseStage.h"

namespace zul::compiler {

ParseStage::ParseStage(const ParseTables& tables, StartupCode& startup)
    : declarations(tables, startup),
      expressions(tables, declarations),
      topLevel(tables, startup, declarations, expressions) {
    declarations.setConstantExpressions(&expressions);
}

}  // namespace zul::compiler
