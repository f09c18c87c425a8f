// The output writers on a test's compile session, and the program they write as the link phases
// placed it.
#pragma once

#include "CodegenLinkPhases.h"
#include "CompileSession.h"
#include "LineMap.h"
#include "LinkTables.h"
#include "OutputFileWriters.h"
#include "SessionPrograms.h"

#include <utility>

namespace zul::compiler {

inline OutputFileWriters WritersOf(CompileSession& session, LinkTables& tables) {
    return OutputFileWriters(FileOutputOf(session), session.arguments(), session.paths(), tables.tree, tables.imports);
}

// The linked program of a test's session: its parse stage's parsed program, lent to it for its life and
// given back after, with what the session's image holds placed, taken when it is made (or the placed
// addresses given), and the facts of its parse stage.
class SessionLinked {
public:
    SessionLinked(CompileSession& session, LinkTables& tables)
        : SessionLinked(session, tables.parse, PlacedAddressesOf(PlacedAddressTablesOf(session, tables.parse))) {}
    SessionLinked(CompileSession& session, ParseStage& parse, PlacedAddresses placed)
        : parse_(parse),
          program_(std::move(parse.program()), LinkedGroundOf(session), std::move(placed),
                   LinkedFactsOf(session, parse)) {}
    ~SessionLinked() { parse_.program() = std::move(program_.program()); }
    SessionLinked(const SessionLinked&) = delete;
    SessionLinked& operator=(const SessionLinked&) = delete;
    operator const LinkedProgram&() const { return program_; }
    LineMap& lineMap() const { return program_.lineMap(); }

private:
    ParseStage& parse_;
    LinkedProgram program_;
};

}  // namespace zul::compiler
