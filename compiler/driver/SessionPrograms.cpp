// The linked program of a compile session.
#include "SessionPrograms.h"

#include "BuiltinLibrary.h"
#include "CompileSession.h"
#include "Directives.h"

#include <sstream>

namespace zul::compiler {

ParseTables ParseTablesOf(CompileSession& session) {
    return ParseTables{
        .target = session.target(),
        .diagnostics = session.diagnostics(),
        .reader = session.reader(),
        .scanner = session.scanner(),
        .userNames = session.userNames(),
        .preprocessor = session.preprocessor(),
        .directives = session.directives(),
        .part = session.part(),
        .interrupts = session.interrupts(),
        .configurationWords = session.configurationWords(),
        .builtins = session.builtins(),
        .debugLog = session.debugLog(),
        .identifiers = session.identifiers(),
        .types = session.types(),
        .dataMemory = session.dataMemory(),
        .labels = session.labels(),
        .procedures = session.procedures(),
        .segmentMap = session.segmentMap(),
        .romData = session.romData(),
        .buildControl = session.buildControl(),
    };
}

CodeTables CodeTablesOf(CompileSession& session) {
    return CodeTables{
        .target = session.target(),
        .arguments = session.arguments(),
        .database = session.database(),
        .diagnostics = session.diagnostics(),
        .reader = session.reader(),
        .userNames = session.userNames(),
        .directives = session.directives(),
        .part = session.part(),
        .interrupts = session.interrupts(),
        .configurationWords = session.configurationWords(),
        .builtins = session.builtins(),
        .debugLog = session.debugLog(),
        .identifiers = session.identifiers(),
        .types = session.types(),
        .dataMemory = session.dataMemory(),
        .startup = session.startup(),
        .labels = session.labels(),
        .procedures = session.procedures(),
        .segmentMap = session.segmentMap(),
        .programMemory = session.programMemory(),
        .romData = session.romData(),
        .buildControl = session.buildControl(),
    };
}

LinkedProgram LinkedProgramOf(CompileSession& session, ParsedProgram& parsed, PlacedCode& placed, LineMap& lineMap) {
    std::ostringstream schedule;
    session.builtins().WriteTaskSchedule(schedule);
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
        .typeSettings = session.directives().GetTypeSettingsCode(),
        .hexComments = session.directives().hexComments(),
        .debugStreamAddresses = session.builtins().GetDebugStreamAddresses(),
        .taskSchedule = schedule.str(),
    };
}

LinkedProgram LinkedProgramOf(CompileSession& session, PlacedCode& placed, LineMap& lineMap) {
    return LinkedProgramOf(session, session.program(), placed, lineMap);
}

FileOutput FileOutputOf(CompileSession& session) { return FileOutput{session.outputFiles(), session.diagnostics()}; }

}  // namespace zul::compiler
