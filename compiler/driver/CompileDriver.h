// The compile driver: the road of one COMPILE call.
//
// In: the library's target, COMPILE's arguments (copied) and the progress callback. Out: the
// results that go back through COMPILE's out-arguments, the error file and the other output files
// next to the source, and the progress calls on the way. In order: preparation (paths, devices.dat),
// the per-compile set-up, the tokens before the first declaration, the top-level loop, the link and
// output phases A to Q, the reports, the memory summary, the closing of the error file.
#pragma once

#include "CompileArguments.h"
#include "LinkPhases.h"
#include "OutputWriters.h"

#include <functional>
#include <memory>

namespace zul::compiler {

class CallTree;
class CoffImport;
class CompileSession;
class CompilerPaths;
struct LinkPhaseTables;
struct FileOutput;
class Target;

struct CompileOutcome {
    CompileResults results;
    uint16_t linesRead = 0;  // the answer of GET_LINES after this compile
};

// The link and output stages of one compile: what links the parsed program and what writes the
// linked program's files.
struct CompileStages {
    std::unique_ptr<LinkPhases> link;
    std::unique_ptr<OutputWriters> writers;
};

// The stages as this compiler runs them, made once the parse has ended from what they read: the
// core's code generation links the parsed program's tables (a core built without one says so at
// linking rather than writing an empty program as if the compile had worked) and the file writers
// write to the output-file list and the diagnostics, by the arguments and the compiler's paths;
// both reach the compile's call tree and COFF objects.
CompileStages MakeCompileStages(const LinkPhaseTables& tables, const CompileArguments& arguments,
                                const FileOutput& output, const CompilerPaths& paths, CallTree& tree,
                                CoffImport& imports);

// Called with the tables the link phases are made from and the compile's stages once the parse has
// ended, before the link runs; tests replace stages through it.
using StagesHook = std::function<void(const LinkPhaseTables&, CompileStages&)>;

// One whole compile. Never throws: an unexpected exception becomes reports 145 and 36.
CompileOutcome RunCompile(const Target& target, const CompileArguments& arguments, TCompileStatusProc callback,
                          const StagesHook& hook = {});

// Whole seconds since midnight.
unsigned SecondsOfDay();
// The compile time shown in the progress reports: the whole seconds from start to now plus one,
// counted across midnight.
unsigned ElapsedCompileSeconds(unsigned startSecondsOfDay, unsigned nowSecondsOfDay);

}  // namespace zul::compiler
