// The linked program of a compile session, and where its writers' files go.
//
// In: a session whose program is linked (or as far as its link got), its parse stage, its parsed
// program, what placed it and the line map of its image. Out: the LinkedProgram the output writers
// read: the parsed program's tables and the session's by reference, and the facts of the directives,
// the built-ins and #build the files show, taken as they stand now.
#pragma once

#include "CodeTables.h"
#include "LinkedProgram.h"
#include "ParseStage.h"
#include "ParsedProgram.h"
#include "WrittenFile.h"

namespace zul::compiler {

class CompileSession;

LinkedProgram LinkedProgramOf(CompileSession& session, ParseStage& parse, ParsedProgram& parsed, PlacedCode& placed,
                              LineMap& lineMap);
// The same, of the session's parsed program as far as its parse has read it.
LinkedProgram LinkedProgramOf(CompileSession& session, ParseStage& parse, PlacedCode& placed, LineMap& lineMap);
// What the parse stage is built on: the session's ground and the tables the parse fills.
ParseInputs ParseInputsOf(CompileSession& session);
// The tables that code generation and the link read: the session's and the parse stage's own.
CodeTables CodeTablesOf(CompileSession& session, ParseStage& parse);
// The session's output-file list and diagnostics.
FileOutput FileOutputOf(CompileSession& session);

}  // namespace zul::compiler
