// The code generator of one compile, made by the build's target on first use: the one member of the
// compile session that stages before the driver call into, so it is defined with the seam.
#include "CodeGenerator.h"

#include "CompileSession.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "Target.h"

namespace zul::compiler {

CodeGenerator& CompileSession::codeGenerator() {
    if (!codeGenerator_) {
        codeGenerator_ = target_.MakeCodeGenerator(*this);
        if (!codeGenerator_) throw Ecerror(code::InternalError, "no code generator in this build");
    }
    return *codeGenerator_;
}

}  // namespace zul::compiler
