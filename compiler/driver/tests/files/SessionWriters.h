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

// The linked program of a test's session: what the session's image holds placed, taken when it is
// made; its line map reads the session's image.
class SessionLinked {
public:
    explicit SessionLinked(CompileSession& session)
        : placed_(PlacedAddressesOf(CodeTablesOf(session))),
          lineMap_(session.target(), session.part(), session.program().programMemory(), session.reader()),
          program_(LinkedProgramOf(session, placed_, lineMap_)) {}
    operator const LinkedProgram&() const { return program_; }
    LineMap& lineMap() const { return program_.lineMap; }

private:
    PlacedAddresses placed_;
    LineMap lineMap_;
    LinkedProgram program_;
};

}  // namespace zul::compiler
