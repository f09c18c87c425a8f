// The output writers on a test's compile session, and the program they write as the link phases
// placed it.
#pragma once

#include "CodegenLinkPhases.h"
#include "CompileSession.h"
#include "LineMap.h"
#include "LinkTables.h"
#include "OutputFileWriters.h"
#include "SessionPrograms.h"

namespace zul::compiler {

inline OutputFileWriters WritersOf(CompileSession& session, LinkTables& tables) {
    return OutputFileWriters(FileOutputOf(session), session.arguments(), session.paths(), tables.tree, tables.imports);
}

// The linked program of a test's session: the link phases answer what the writers ask of the placed
// program from the session's tables; its line map reads the session's image.
class SessionLinked {
public:
    SessionLinked(CompileSession& session, LinkTables& tables)
        : phases_(CodeTablesOf(session, tables.parse), tables.tree, tables.imports),
          lineMap_(session.target(), session.part(), session.programMemory(), session.reader()),
          program_(LinkedProgramOf(session, tables.parse, phases_, lineMap_)) {}
    operator const LinkedProgram&() const { return program_; }
    LineMap& lineMap() const { return program_.lineMap; }

private:
    CodegenLinkPhases phases_;
    LineMap lineMap_;
    LinkedProgram program_;
};

}  // namespace zul::compiler
