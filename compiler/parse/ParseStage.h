// The parse stage of one compile: the program the parse fills, the tables that only the parse and
// the stages after it use (the directives, the built-in library, the start-up code and the
// compiler-debug log), and the declaration parser, the expression parser and the top-level parser
// with its statement parser, each handed the parsers it calls.
//
// In: the ground of the compile (ParseInputs: the target, the diagnostics, the front end whose
// scanner gives the tokens, the selected part with its interrupt sources and configuration words). Out: the parsed program (ParsedProgram.h: the identifiers and types, the data
// memory, the code labels, the procedures, the segment map, program memory, ROM data and the #build
// record), which the stage makes and the link takes over when the parse has ended; the stage's own
// tables; each parser made from the tables it reads (the ...TablesOf functions), and the top-level
// parser, which reads the whole source into them. Made by the compile driver for the length of one
// compile; the front end hands its directives every "#" line from then on.
#pragma once

#include "BuiltinLibrary.h"
#include "DebugLog.h"
#include "DeclarationParser.h"
#include "Directives.h"
#include "ExpressionParser.h"
#include "OperandTables.h"
#include "ParsedProgram.h"
#include "StartupCode.h"
#include "TopLevelParser.h"

namespace zul::compiler {

class ConfigurationWords;
class Diagnostics;
class InterruptSources;
class SelectedPart;
class Target;
struct FrontEnd;

struct ParseInputs {
    const Target& target;
    Diagnostics& diagnostics;
    FrontEnd& frontEnd;
    SelectedPart& part;
    InterruptSources& interrupts;
    ConfigurationWords& configurationWords;
};

// A parsed program with nothing in it yet, on the compile's ground (a test builds its tables from it).
ParsedProgram ParsedProgramOf(const ParseInputs& inputs);
// The tables each parser reads, made from the compile's inputs and the stage's built-in library (a
// test builds a parser of its own from them).
OperandTables OperandTablesOf(const ParseInputs& inputs, ParsedProgram& program, BuiltinLibrary& builtins);
DeclarationTables DeclarationTablesOf(const ParseInputs& inputs, ParsedProgram& program, BuiltinLibrary& builtins);
StatementTables StatementTablesOf(const ParseInputs& inputs, ParsedProgram& program, BuiltinLibrary& builtins);
TopLevelTables TopLevelTablesOf(const ParseInputs& inputs, ParsedProgram& program, BuiltinLibrary& builtins,
                                DebugLog& debugLog);

class ParseStage {
public:
    explicit ParseStage(const ParseInputs& inputs);
    ParseStage(const ParseStage&) = delete;
    ParseStage& operator=(const ParseStage&) = delete;

    // The program the parse fills, which the link takes over when the parse has ended.
    ParsedProgram& program() { return program_; }
    // The tables the operand forms, the operator items and the run-time routines read and fill.
    const OperandTables& operandTables() const { return operandTables_; }
    Directives& directives() { return directives_; }
    BuiltinLibrary& builtins() { return builtins_; }
    StartupCode& startup() { return startup_; }
    DebugLog& debugLog() { return debugLog_; }

private:
    ParsedProgram program_;
    DebugLog debugLog_;
    BuiltinLibrary builtins_;
    // Reads and changes the other tables; the front end hands it every "#" line.
    Directives directives_;
    const OperandTables operandTables_;
    // Reads every other table, the directives included.
    StartupCode startup_;

public:
    DeclarationParser declarations;
    // Also reads the declarations' constant expressions.
    ExpressionParser expressions;
    TopLevelParser topLevel;
};

}  // namespace zul::compiler
