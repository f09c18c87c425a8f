// Test helper: what a compile keeps beside its session, as RunCompile makes it — the parse stage
// with the directives, the built-in library, the start-up code and the debug log it owns, the call
// tree the link phases build and the writers report, and the COFF objects of #import (none until a
// test imports one).
#pragma once

#include "CallTree.h"
#include "CoffImport.h"
#include "ParseStage.h"
#include "SessionPrograms.h"

namespace zul::compiler {

class CompileSession;

struct LinkTables {
    explicit LinkTables(CompileSession& session)
        : parse(ParseInputsOf(session)),
          tree(CallTreeTablesOf(session, parse)),
          imports(CoffImportTablesOf(session, parse)) {
        parse.directives().setObjectImport(imports);
    }
    ParseStage parse;
    CallTree tree;
    CoffImport imports;
};

}  // namespace zul::compiler
