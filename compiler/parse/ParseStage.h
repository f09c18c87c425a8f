// The parse stage of one compile: the declaration parser, the expression parser and the top-level
// parser with its statement parser, each handed the parsers it calls.
//
// In: the compile session, whose scanner gives the tokens and whose tables the parse fills. Out: the
// top-level parser, which reads the whole source into the session's tables and hands on the parsed
// program. Made by the compile driver beside the session, for the length of one compile.
#pragma once

#include "DeclarationParser.h"
#include "ExpressionParser.h"
#include "TopLevelParser.h"

namespace zul::compiler {

class CompileSession;

struct ParseStage {
    explicit ParseStage(CompileSession& session);
    ParseStage(const ParseStage&) = delete;
    ParseStage& operator=(const ParseStage&) = delete;

    DeclarationParser declarations;
    // Also reads the declarations' constant expressions.
    ExpressionParser expressions;
    TopLevelParser topLevel;
};

}  // namespace zul::compiler
