// Test helper: what a compile keeps beside its session for the link, as RunCompile makes it — the
// call tree the link phases build and the writers report, and the COFF objects of #import (none
// until a test imports one).
#pragma once

#include "CallTree.h"
#include "CoffImport.h"
#include "SessionPrograms.h"

namespace zul::compiler {

class CompileSession;

struct LinkTables {
    explicit LinkTables(CompileSession& session) : tree(CodeTablesOf(session)), imports(CodeTablesOf(session)) {}
    CallTree tree;
    CoffImport imports;
};

}  // namespace zul::compiler
