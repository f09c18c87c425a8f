// The output writers on a test's compile session, and the program they write as the link phases
// placed it.
#pragma once

#include "CodegenLinkPhases.h"
#include "CompileSession.h"
#include "LineMap.h"
#include "OutputFileWriters.h"
#include "SessionPrograms.h"

namespace zul::compiler {

inline OutputFileWriters WritersOf(CompileSession& session) {
    return OutputFileWriters(FileOutputOf(session), session.arguments(), session.paths(), session.callTree(),
                             session.coffImport());
}

// The linked program of a test's session: the link phases answer what the writers ask of the placed
// program from the session's tables; its line map reads the session's image.
class SessionLinked {
public:
    explicit SessionLinked(CompileSession& session)
        : phases_(session),
          lineMap_(session.target(), session.part(), session.programMemory(), session.reader()),
          program_(LinkedProgramOf(session, phases_, lineMap_)) {}
    operator const LinkedProgram&() const { return program_; }
    LineMap& lineMap() const { return program_.lineMap; }

private:
    CodegenLinkPhases phases_;
    LineMap lineMap_;
    LinkedProgram program_;
};

}  // namespace zul::compiler
