// The output writers on a test's compile session, and the program they write as the link phases
// placed it.
#pragma once

#include "CodegenLinkPhases.h"
#include "CompileSession.h"
#include "OutputFileWriters.h"
#include "SessionPrograms.h"

namespace zul::compiler {

inline OutputFileWriters WritersOf(CompileSession& session) {
    return OutputFileWriters(FileOutputOf(session), session.arguments(), session.paths(), session.callTree(),
                             session.coffImport());
}

// The linked program of a test's session: the link phases answer what the writers ask of the placed
// program from the session's tables.
class SessionLinked {
public:
    explicit SessionLinked(CompileSession& session) : phases_(session), program_(LinkedProgramOf(session, phases_)) {}
    operator const LinkedProgram&() const { return program_; }

private:
    CodegenLinkPhases phases_;
    LinkedProgram program_;
};

}  // namespace zul::compiler
