// The compile driver: the road of one COMPILE call.
//
// In: the library's target, COMPILE's arguments (copied) and the progress callback. Out: the
// results that go back through COMPILE's out-arguments, the error file and the other output files
// next to the source, and the progress calls on the way. In order: preparation (paths, devices.dat),
// the per-compile set-up, the tokens before the first declaration, the top-level loop, the link and
// output phases A to Q, the reports, the memory summary, the closing of the error file.
#pragma once

#include "CompileArguments.h"

#include <functional>

namespace zul::compiler {

class CompileSession;
class Target;

struct CompileOutcome {
    CompileResults results;
    uint16_t linesRead = 0;  // the answer of GET_LINES after this compile
};

// Called with the fresh session before the compile runs; tests replace stages through it.
using SessionHook = std::function<void(CompileSession&)>;

// One whole compile. Never throws: an unexpected exception becomes reports 145 and 36.
CompileOutcome RunCompile(const Target& target, const CompileArguments& arguments, TCompileStatusProc callback,
                          const SessionHook& hook = {});

// Whole seconds since midnight.
unsigned SecondsOfDay();
// The compile time shown in the progress reports: the whole seconds from start to now plus one,
// counted across midnight.
unsigned ElapsedCompileSeconds(unsigned startSecondsOfDay, unsigned nowSecondsOfDay);

}  // namespace zul::compiler
