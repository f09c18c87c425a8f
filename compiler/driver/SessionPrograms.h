// The tables a compile's stages are made with, from the session and its parse stage, and where its
// writers' files go.
//
// In: the session and its parse stage. Out: what the parse stage is built on, the tables the link
// phases read and fill with those of each stage they make (and label resolution's and the placed
// addresses', for a test that runs those alone), the ground a linked program of the session reads
// and the facts of the directives and the built-ins the files show (taken as they stand now), and
// the output-file list with the diagnostics.
#pragma once

#include "CallTree.h"
#include "CodegenLinkPhases.h"
#include "CoffImport.h"
#include "LinkedProgram.h"
#include "ParseStage.h"
#include "ParsedProgram.h"
#include "TargetLayout.h"
#include "WrittenFile.h"

namespace zul::compiler {

class CompileSession;

// What the linked program of the session reads beside its own tables.
LinkedProgram::Ground LinkedGroundOf(CompileSession& session);
LinkedProgram::Facts LinkedFactsOf(CompileSession& session, ParseStage& parse);
// What the parse stage is built on: the session's ground.
ParseInputs ParseInputsOf(CompileSession& session);
// The tables the link phases read and hand on to the translator, the call generators and the
// layout: the session's and the parse stage's own.
LinkPhaseTables LinkPhaseTablesOf(CompileSession& session, ParseStage& parse);
// The tables label resolution reads and changes: the session's and the parse stage's own.
LabelResolutionTables LabelResolutionTablesOf(CompileSession& session, ParseStage& parse);
// The tables the procedure address list and the placed addresses read: the parse stage's and the
// session's own.
PlacedAddressTables PlacedAddressTablesOf(CompileSession& session, ParseStage& parse);
// The tables the call tree reads and fills: the session's and the parse stage's own.
CallTreeTables CallTreeTablesOf(CompileSession& session, ParseStage& parse);
// The tables the COFF import of #import reads and fills: the session's and the parse stage's own.
CoffImportTables CoffImportTablesOf(CompileSession& session, ParseStage& parse);
// The session's output-file list and diagnostics.
FileOutput FileOutputOf(CompileSession& session);

}  // namespace zul::compiler
