// The linked program of a compile session.
#include "SessionPrograms.h"

#include "BuiltinLibrary.h"
#include "CompileSession.h"
#include "Directives.h"
#include "ParseStage.h"

#include <sstream>

namespace zul::compiler {

ParseInputs ParseInputsOf(CompileSession& session) {
    return ParseInputs{
        .target = session.target(),
        .database = session.database(),
        .diagnostics = session.diagnostics(),
        .frontEnd = session.frontEnd(),
        .part = session.part(),
        .interrupts = session.interrupts(),
        .configurationWords = session.configurationWords(),
        .program = session.program(),
        .programMemory = session.programMemory(),
        .romData = session.romData(),
        .buildControl = session.buildControl(),
    };
}

CodeTables CodeTablesOf(CompileSession& session, ParseStage& parse) {
    ParsedProgram& program = session.program();
    return CodeTables{
        .target = session.target(),
        .arguments = session.arguments(),
        .database = session.database(),
        .diagnostics = session.diagnostics(),
        .reader = session.reader(),
        .userNames = session.userNames(),
        .directives = parse.directives(),
        .part = session.part(),
        .interrupts = session.interrupts(),
        .configurationWords = session.configurationWords(),
        .builtins = parse.builtins(),
        .debugLog = parse.debugLog(),
        .identifiers = program.identifiers(),
        .types = program.types(),
        .dataMemory = program.dataMemory(),
        .startup = parse.startup(),
        .labels = program.labels(),
        .procedures = program.procedures(),
        .segmentMap = program.segmentMap(),
        .programMemory = session.programMemory(),
        .romData = session.romData(),
        .buildControl = session.buildControl(),
    };
}

LinkedProgram LinkedProgramOf(CompileSession& session, ParseStage& parse, ParsedProgram& parsed, PlacedCode& placed,
                              LineMap& lineMap) {
    std::ostringstream schedule;
    parse.builtins().WriteTaskSchedule(schedule);
    return LinkedProgram{
        .target = session.target(),
        .part = session.part(),
        .configurationWords = session.configurationWords(),
        .identifiers = parsed.identifiers(),
        .types = parsed.types(),
        .userNames = session.userNames(),
        .preprocessor = session.preprocessor(),
        .reader = session.reader(),
        .dataMemory = parsed.dataMemory(),
        .segmentMap = parsed.segmentMap(),
        .procedures = parsed.procedures(),
        .programMemory = session.programMemory(),
        .romData = session.romData(),
        .lineMap = lineMap,
        .placed = placed,
        .memoryStart = session.buildControl().memoryStart,
        .optimization = session.arguments().optimization,
        .typeSettings = parse.directives().GetTypeSettingsCode(),
        .hexComments = parse.directives().hexComments(),
        .debugStreamAddresses = parse.builtins().GetDebugStreamAddresses(),
        .taskSchedule = schedule.str(),
    };
}

LinkedProgram LinkedProgramOf(CompileSession& session, ParseStage& parse, PlacedCode& placed, LineMap& lineMap) {
    return LinkedProgramOf(session, parse, session.program(), placed, lineMap);
}

FileOutput FileOutputOf(CompileSession& session) { return FileOutput{session.outputFiles(), session.diagnostics()}; }

}  // namespace zul::compiler
