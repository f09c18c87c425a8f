// The 12-bit start-up settings.
#include "Pic12Sequences.h"

#include "CompileSession.h"
#include "Directives.h"
#include "StartupCode.h"

namespace zul::pic12 {

// The start-up routine sets FSR := 0 before the initial values: a clear here too is needed only
// where RAM is written before that (the RAM clear, the dynamic-memory head).
void Pic12Sequences::PushStartupSettings(compiler::CompileSession& session, compiler::EXPR_RECORD& record) const {
    if (session.directives().ZeroRamRequested() || session.startup().dynamicMemoryUsed())
        WordSequences::PushStartupSettings(session, record);
}

}  // namespace zul::pic12
