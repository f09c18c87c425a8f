// The parse stage: its own tables, then its parsers, made in the order they call each other.
#include "ParseStage.h"

#include "FrontEnd.h"
#include "ParsedProgram.h"

namespace zul::compiler {

namespace {

BuiltinTables BuiltinTablesOf(const ParseInputs& inputs) {
    ParsedProgram& program = inputs.program;
    FrontEnd& frontEnd = inputs.frontEnd;
    return BuiltinTables{
        .target = inputs.target,
        .database = inputs.database,
        .diagnostics = inputs.diagnostics,
        .scanner = frontEnd.scanner,
        .userNames = frontEnd.userNames,
        .part = inputs.part,
        .interrupts = inputs.interrupts,
        .configurationWords = inputs.configurationWords,
        .identifiers = program.identifiers(),
        .types = program.types(),
        .labels = program.labels(),
        .procedures = program.procedures(),
        .segmentMap = program.segmentMap(),
        .programMemory = inputs.programMemory,
        .buildControl = inputs.buildControl,
    };
}

DirectiveTables DirectiveTablesOf(const ParseInputs& inputs, BuiltinLibrary& builtins) {
    FrontEnd& frontEnd = inputs.frontEnd;
    return DirectiveTables{
        .target = inputs.target,
        .diagnostics = inputs.diagnostics,
        .reader = frontEnd.reader,
        .scanner = frontEnd.scanner,
        .preprocessor = frontEnd.preprocessor,
        .userNames = frontEnd.userNames,
        .part = inputs.part,
        .interrupts = inputs.interrupts,
        .configurationWords = inputs.configurationWords,
        .builtins = builtins,
        .programMemory = inputs.programMemory,
        .identifiers = inputs.program.identifiers(),
        .buildControl = inputs.buildControl,
    };
}

StartupTables StartupTablesOf(const ParseInputs& inputs, Directives& directives, BuiltinLibrary& builtins) {
    ParsedProgram& program = inputs.program;
    FrontEnd& frontEnd = inputs.frontEnd;
    return StartupTables{
        .target = inputs.target,
        .diagnostics = inputs.diagnostics,
        .scanner = frontEnd.scanner,
        .userNames = frontEnd.userNames,
        .directives = directives,
        .part = inputs.part,
        .interrupts = inputs.interrupts,
        .builtins = builtins,
        .identifiers = program.identifiers(),
        .types = program.types(),
        .dataMemory = program.dataMemory(),
        .procedures = program.procedures(),
    };
}

// The front end hands the directives every "#" line once they are made.
Directives& Handling(FrontEnd& frontEnd, Directives& directives) {
    frontEnd.setDirectiveHandler(directives);
    return directives;
}

}  // namespace

OperandTables OperandTablesOf(const ParseInputs& inputs, BuiltinLibrary& builtins) {
    ParsedProgram& program = inputs.program;
    return OperandTables{
        .target = inputs.target,
        .diagnostics = inputs.diagnostics,
        .part = inputs.part,
        .types = program.types(),
        .identifiers = program.identifiers(),
        .labels = program.labels(),
        .procedures = program.procedures(),
        .segmentMap = program.segmentMap(),
        .builtins = builtins,
    };
}

DeclarationTables DeclarationTablesOf(const ParseInputs& inputs, BuiltinLibrary& builtins) {
    ParsedProgram& program = inputs.program;
    FrontEnd& frontEnd = inputs.frontEnd;
    return DeclarationTables{
        .target = inputs.target,
        .diagnostics = inputs.diagnostics,
        .reader = frontEnd.reader,
        .scanner = frontEnd.scanner,
        .userNames = frontEnd.userNames,
        .part = inputs.part,
        .builtins = builtins,
        .identifiers = program.identifiers(),
        .types = program.types(),
        .dataMemory = program.dataMemory(),
        .labels = program.labels(),
    };
}

StatementTables StatementTablesOf(const ParseInputs& inputs, BuiltinLibrary& builtins) {
    ParsedProgram& program = inputs.program;
    FrontEnd& frontEnd = inputs.frontEnd;
    return StatementTables{
        .target = inputs.target,
        .diagnostics = inputs.diagnostics,
        .reader = frontEnd.reader,
        .scanner = frontEnd.scanner,
        .userNames = frontEnd.userNames,
        .builtins = builtins,
        .identifiers = program.identifiers(),
        .types = program.types(),
        .labels = program.labels(),
        .procedures = program.procedures(),
        .segmentMap = program.segmentMap(),
    };
}

TopLevelTables TopLevelTablesOf(const ParseInputs& inputs, BuiltinLibrary& builtins, DebugLog& debugLog) {
    ParsedProgram& program = inputs.program;
    FrontEnd& frontEnd = inputs.frontEnd;
    return TopLevelTables{
        .target = inputs.target,
        .diagnostics = inputs.diagnostics,
        .reader = frontEnd.reader,
        .scanner = frontEnd.scanner,
        .userNames = frontEnd.userNames,
        .part = inputs.part,
        .builtins = builtins,
        .debugLog = debugLog,
        .identifiers = program.identifiers(),
        .types = program.types(),
        .dataMemory = program.dataMemory(),
        .labels = program.labels(),
        .procedures = program.procedures(),
        .segmentMap = program.segmentMap(),
        .romData = inputs.romData,
        .buildControl = inputs.buildControl,
    };
}

ParseStage::ParseStage(const ParseInputs& inputs)
    : builtins_(BuiltinTablesOf(inputs)),
      directives_(DirectiveTablesOf(inputs, builtins_)),
      operandTables_(OperandTablesOf(inputs, builtins_)),
      startup_(StartupTablesOf(inputs, Handling(inputs.frontEnd, directives_), builtins_)),
      declarations(DeclarationTablesOf(inputs, builtins_), startup_),
      expressions(operandTables_, inputs.frontEnd.scanner, inputs.frontEnd.userNames, directives_, declarations),
      topLevel(TopLevelTablesOf(inputs, builtins_, debugLog_), StatementTablesOf(inputs, builtins_), startup_,
               declarations, expressions) {
    declarations.setConstantExpressions(&expressions);
}

}  // namespace zul::compiler
