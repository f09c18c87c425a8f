// The output writers on a test's compile session.
#pragma once

#include "CompileSession.h"
#include "OutputFileWriters.h"
#include "SessionPrograms.h"

namespace zul::compiler {

inline OutputFileWriters WritersOf(CompileSession& session) {
    return OutputFileWriters(FileOutputOf(session), session.arguments(), session.paths(), session.callTree(),
                             session.coffImport());
}

}  // namespace zul::compiler
