// The linked program of a compile session, and where its writers' files go.
//
// In: a session whose program is linked (or as far as its link got), its parsed program, the addresses
// the link placed and the line map of its image. Out: the LinkedProgram the output writers read: the parsed
// program's tables and the session's by reference, and the facts of the directives, the built-ins and
// #build the files show, taken as they stand now.
#pragma once

#include "CodeTables.h"
#include "LinkedProgram.h"
#include "ParseTables.h"
#include "ParsedProgram.h"
#include "WrittenFile.h"

namespace zul::compiler {

class CompileSession;

LinkedProgram LinkedProgramOf(CompileSession& session, ParsedProgram& parsed, const PlacedAddresses& placed,
                              LineMap& lineMap);
// The same, of the session's parsed program as far as its parse has read it.
LinkedProgram LinkedProgramOf(CompileSession& session, const PlacedAddresses& placed, LineMap& lineMap);
// The session's tables that the parsers read and fill.
ParseTables ParseTablesOf(CompileSession& session);
// The session's tables that code generation and the link read.
CodeTables CodeTablesOf(CompileSession& session);
// The session's output-file list and diagnostics.
FileOutput FileOutputOf(CompileSession& session);

}  // namespace zul::compiler
