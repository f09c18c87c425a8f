// The parse stage of one compile: the declaration parser, the expression parser and the top-level
// parser with its statement parser, each handed the parsers it calls.
//
// In: the tables of the compile (ParseTables), whose scanner gives the tokens and which the parse
// fills, and the start-up routine that takes the initial values. Out: the top-level parser, which
// reads the whole source into the tables and hands on the parsed program. Made by the compile driver
// beside the session, for the length of one compile.
#pragma once

#include "DeclarationParser.h"
#include "ExpressionParser.h"
#include "TopLevelParser.h"

namespace zul::compiler {

class StartupCode;

struct ParseStage {
    ParseStage(const ParseTables& tables, StartupCode& startup);
    ParseStage(const ParseStage&) = delete;
    ParseStage& operator=(const ParseStage&) = delete;

    DeclarationParser declarations;
    // Also reads the declarations' constant expressions.
    ExpressionParser expressions;
    TopLevelParser topLevel;
};

}  // namespace zul::compiler
