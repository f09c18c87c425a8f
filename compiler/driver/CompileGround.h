// The ground of one compile: what is made before its session and outlives it.
//
// In: the library's target, COMPILE's arguments and the progress callback. Out: the include path
// (filled when the compile is prepared), the output-file list, the diagnostics, the progress calls
// and the front end (the source reader, the user names, the scanner and the preprocessor), which the
// session's tables are built on and which the driver hands the stages that read the source.
#pragma once

#include "CompileArguments.h"
#include "CompilerPaths.h"
#include "Diagnostics.h"
#include "FrontEnd.h"
#include "OutputFiles.h"
#include "Progress.h"

namespace zul::compiler {

class Target;

struct CompileGround {
    CompileGround(const Target& target, const CompileArguments& arguments, TCompileStatusProc callback)
        : progress(callback, arguments.protocolWord), frontEnd(target, paths, progress, diagnostics) {}
    CompileGround(const CompileGround&) = delete;
    CompileGround& operator=(const CompileGround&) = delete;

    CompilerPaths paths;
    OutputFiles outputFiles;
    Diagnostics diagnostics{outputFiles};
    Progress progress;
    FrontEnd frontEnd;
};

}  // namespace zul::compiler
