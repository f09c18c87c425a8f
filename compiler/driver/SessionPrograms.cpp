// The views of a compile session's tables.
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

LinkedProgram::Ground LinkedGroundOf(CompileSession& session) {
    return LinkedProgram::Ground{
        .target = session.target(),
        .part = session.part(),
        .configurationWords = session.configurationWords(),
        .userNames = session.userNames(),
        .preprocessor = session.preprocessor(),
        .reader = session.reader(),
    };
}

LinkedProgram::Facts LinkedFactsOf(CompileSession& session) {
    std::ostringstream schedule;
    session.builtins().WriteTaskSchedule(schedule);
    return LinkedProgram::Facts{
        .optimization = session.arguments().optimization,
        .typeSettings = session.directives().GetTypeSettingsCode(),
        .hexComments = session.directives().hexComments(),
        .debugStreamAddresses = session.builtins().GetDebugStreamAddresses(),
        .taskSchedule = schedule.str(),
    };
}

FileOutput FileOutputOf(CompileSession& session) { return FileOutput{session.outputFiles(), session.diagnostics()}; }

}  // namespace zul::compiler
