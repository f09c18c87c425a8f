// The linked program of a compile session.
#include "SessionPrograms.h"

#include "BuiltinLibrary.h"
#include "CompileSession.h"
#include "Directives.h"

#include <sstream>

namespace zul::compiler {

ParseTables ParseTablesOf(CompileSession& session) {
    ParsedProgram& program = session.program();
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

CodeTables CodeTablesOf(CompileSession& session) {
    ParsedProgram& program = session.program();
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
        .identifiers = program.identifiers(),
        .types = program.types(),
        .dataMemory = program.dataMemory(),
        .startup = session.startup(),
        .labels = program.labels(),
        .procedures = program.procedures(),
        .segmentMap = program.segmentMap(),
        .programMemory = program.programMemory(),
        .romData = program.romData(),
        .buildControl = program.buildControl(),
    };
}

LinkedProgram LinkedProgramOf(CompileSession& session, ParsedProgram& parsed, const PlacedAddresses& placed,
                              LineMap& lineMap) {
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
        .programMemory = parsed.programMemory(),
        .romData = parsed.romData(),
        .lineMap = lineMap,
        .placed = placed,
        .memoryStart = parsed.buildControl().memoryStart,
        .optimization = session.arguments().optimization,
        .typeSettings = session.directives().GetTypeSettingsCode(),
        .hexComments = session.directives().hexComments(),
        .debugStreamAddresses = session.builtins().GetDebugStreamAddresses(),
        .taskSchedule = schedule.str(),
    };
}

LinkedProgram LinkedProgramOf(CompileSession& session, const PlacedAddresses& placed, LineMap& lineMap) {
    return LinkedProgramOf(session, session.program(), placed, lineMap);
}

FileOutput FileOutputOf(CompileSession& session) { return FileOutput{session.outputFiles(), session.diagnostics()}; }

}  // namespace zul::compiler
