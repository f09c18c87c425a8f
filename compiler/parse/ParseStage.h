// The parse stage of one compile: the tables that only the parse and the stages after it use (the
// directives, the built-in library, the start-up code and the compiler-debug log), and the
// declaration parser, the expression parser and the top-level parser with its statement parser, each
// handed the parsers it calls.
//
// In: the ground of the compile (ParseInputs: the target, the device database, the diagnostics, the
// front end whose scanner gives the tokens, the selected part) and the tables the parse fills (the
// parsed program, program memory, ROM data and the #build record). Out: the stage's own tables, each
// parser made from the tables it reads (the ...TablesOf functions), and the top-level parser, which
// reads the whole source into them. Made by the compile driver for the length of one compile; the
// front end hands its directives every "#" line from then on.
#pragma once

#include "BuiltinLibrary.h"
#include "DebugLog.h"
#include "DeclarationParser.h"
#include "Directives.h"
#include "ExpressionParser.h"
#include "OperandTables.h"
#include "StartupCode.h"
#include "TopLevelParser.h"

namespace zul {
class DeviceDatabase;
}  // namespace zul

namespace zul::compiler {

class ConfigurationWords;
class Diagnostics;
class InterruptSources;
class ParsedProgram;
class ProgramMemory;
class RomData;
class SelectedPart;
class Target;
struct BUILD_CONTROL_RECORD;
struct FrontEnd;

struct ParseInputs {
    const Target& target;
    DeviceDatabase& database;
    Diagnostics& diagnostics;
    FrontEnd& frontEnd;
    SelectedPart& part;
    InterruptSources& interrupts;
    ConfigurationWords& configurationWords;
    ParsedProgram& program;
    ProgramMemory& programMemory;
    RomData& romData;
    BUILD_CONTROL_RECORD& buildControl;
};

// The tables each parser reads, made from the compile's inputs and the stage's built-in library (a
// test builds a parser of its own from them).
OperandTables OperandTablesOf(const ParseInputs& inputs, BuiltinLibrary& builtins);
DeclarationTables DeclarationTablesOf(const ParseInputs& inputs, BuiltinLibrary& builtins);
StatementTables StatementTablesOf(const ParseInputs& inputs, BuiltinLibrary& builtins);
TopLevelTables TopLevelTablesOf(const ParseInputs& inputs, BuiltinLibrary& builtins, DebugLog& debugLog);

class ParseStage {
public:
    explicit ParseStage(const ParseInputs& inputs);
    ParseStage(const ParseStage&) = delete;
    ParseStage& operator=(const ParseStage&) = delete;

    // The tables the operand forms, the operator items and the run-time routines read and fill.
    const OperandTables& operandTables() const { return operandTables_; }
    Directives& directives() { return directives_; }
    BuiltinLibrary& builtins() { return builtins_; }
    StartupCode& startup() { return startup_; }
    DebugLog& debugLog() { return debugLog_; }

private:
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
