// The parse stage: its own tables, then its parsers, made in the order they call each other.
#include "ParseStage.h"

#include "FrontEnd.h"
#include "ParsedProgram.h"

namespace zul::compiler {

namespace {

// Filled from the inputs and the program alone: there is no builtins entry because the built-in
// library is itself constructed from this result. The program must already be constructed, since
// its accessors are called here at once.
BuiltinTables BuiltinTablesOf(const ParseInputs& inputs, ParsedProgram& program) {
    // The inputs are const, yet this binds a non-const FrontEnd: constness of the record does not
    // reach through its reference member, so work done through the tables can change the caller's
    // front end.
    FrontEnd& frontEnd = inputs.frontEnd;
    // Designated initializers must follow the order in which the struct declares its members, so
    // moving a member there means moving its line here as well.
    return BuiltinTables{
        .target = inputs.target,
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
        .programMemory = program.programMemory(),
        .buildControl = program.buildControl(),
    };
}

// Needs the built-in library as well as the program, so it can run only after both exist. Of the
// table sets built here, this is the one that receives the preprocessor.
DirectiveTables DirectiveTablesOf(const ParseInputs& inputs, ParsedProgram& program, BuiltinLibrary& builtins) {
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
        .programMemory = program.programMemory(),
        .identifiers = program.identifiers(),
        .buildControl = program.buildControl(),
    };
}

// Takes the directives as a parameter so that the caller can pass them through Handling, which
// registers them with the front end before this body runs.
StartupTables StartupTablesOf(const ParseInputs& inputs, ParsedProgram& program, Directives& directives,
                              BuiltinLibrary& builtins) {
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
    // Registration has to wait until the directives object is constructed. Returning the same
    // object lets the step sit inside a constructor's initializer list, where a separate statement
    // is not possible.
    frontEnd.setDirectiveHandler(directives);
    return directives;
}

}  // namespace

// The result is returned as a prvalue, so it is constructed directly in the caller's object, with
// no copy or move. The tables filled afterwards therefore draw on the program at its final place.
ParsedProgram ParsedProgramOf(const ParseInputs& inputs) {
    FrontEnd& frontEnd = inputs.frontEnd;
    return ParsedProgram(inputs.target, inputs.diagnostics, frontEnd.reader, frontEnd.scanner, frontEnd.userNames,
                         inputs.part, inputs.interrupts, inputs.configurationWords);
}

// The constructor keeps this result as a member and hands that member to the expression parser,
// instead of building the set in the call as it does for the other parsers.
OperandTables OperandTablesOf(const ParseInputs& inputs, ParsedProgram& program, BuiltinLibrary& builtins) {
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

// Carries no expression parser: that link is made separately, at the end of the ParseStage
// constructor, because the expression parser is constructed from the declarations.
DeclarationTables DeclarationTablesOf(const ParseInputs& inputs, ParsedProgram& program, BuiltinLibrary& builtins) {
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

StatementTables StatementTablesOf(const ParseInputs& inputs, ParsedProgram& program, BuiltinLibrary& builtins) {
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

// The debug log comes in as its own argument because it belongs neither to the inputs nor to the
// program; the stage passes its own member.
TopLevelTables TopLevelTablesOf(const ParseInputs& inputs, ParsedProgram& program, BuiltinLibrary& builtins,
                                DebugLog& debugLog) {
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
        .romData = program.romData(),
        .buildControl = program.buildControl(),
    };
}

// Each initializer uses members made before it: program, then built-in library, then directives,
// then startup, declarations, expressions and top level. C++ runs them in the order the class
// declares the members, not in the order written here, so the declarations must keep this sequence
// or a parser would be built from an unconstructed member. Handling runs while the argument for
// startup_ is evaluated, so the directive handler is set before startup_ and the parsers after it
// are constructed.
ParseStage::ParseStage(const ParseInputs& inputs)
    : program_(ParsedProgramOf(inputs)),
      builtins_(BuiltinTablesOf(inputs, program_)),
      directives_(DirectiveTablesOf(inputs, program_, builtins_)),
      operandTables_(OperandTablesOf(inputs, program_, builtins_)),
      startup_(StartupTablesOf(inputs, program_, Handling(inputs.frontEnd, directives_), builtins_)),
      declarations(DeclarationTablesOf(inputs, program_, builtins_), startup_),
      expressions(operandTables_, inputs.frontEnd.scanner, inputs.frontEnd.userNames, directives_, declarations),
      topLevel(TopLevelTablesOf(inputs, program_, builtins_, debugLog_), StatementTablesOf(inputs, program_, builtins_),
               startup_, declarations, expressions) {
    // Closes the cycle between the two parsers: expressions takes declarations in its constructor,
    // so declarations can get its pointer back only now. Until this call the declarations lack
    // that link, so no constructor above may depend on it.
    declarations.setConstantExpressions(&expressions);
}

}  // namespace zul::compiler
