// The views of a compile session's tables the stages are made with, and where its writers' files go.
//
// In: the session and its parse stage. Out: what the parse stage is built on, the tables code
// generation reads and fills, the ground a linked program of the session reads and the facts of the
// directives and the built-ins the files show (taken as they stand now), and the output-file list
// with the diagnostics.
#pragma once

#include "CodeTables.h"
#include "LinkedProgram.h"
#include "ParseStage.h"
#include "ParsedProgram.h"
#include "WrittenFile.h"

namespace zul::compiler {

class CompileSession;

// What the linked program of the session reads beside its own tables.
LinkedProgram::Ground LinkedGroundOf(CompileSession& session);
LinkedProgram::Facts LinkedFactsOf(CompileSession& session, ParseStage& parse);
// What the parse stage is built on: the session's ground and the tables the parse fills.
ParseInputs ParseInputsOf(CompileSession& session);
// The tables that code generation and the link read: the session's and the parse stage's own.
CodeTables CodeTablesOf(CompileSession& session, ParseStage& parse);
// The session's output-file list and diagnostics.
FileOutput FileOutputOf(CompileSession& session);

}  // namespace zul::compiler
