// The views of a compile session's tables the stages are made with, and where its writers' files go.
//
// In: the session. Out: the tables the parsers and code generation read and fill, the ground a
// linked program of the session reads and the facts of the directives and the built-ins the files
// show (taken as they stand now), and the output-file list with the diagnostics.
#pragma once

#include "CodeTables.h"
#include "LinkedProgram.h"
#include "ParseTables.h"
#include "ParsedProgram.h"
#include "WrittenFile.h"

namespace zul::compiler {

class CompileSession;

// What the linked program of the session reads beside its own tables.
LinkedProgram::Ground LinkedGroundOf(CompileSession& session);
LinkedProgram::Facts LinkedFactsOf(CompileSession& session);
// The session's tables that the parsers read and fill.
ParseTables ParseTablesOf(CompileSession& session);
// The session's tables that code generation and the link read.
CodeTables CodeTablesOf(CompileSession& session);
// The session's output-file list and diagnostics.
FileOutput FileOutputOf(CompileSession& session);

}  // namespace zul::compiler
