// The linked program of a compile session.
#include "SessionPrograms.h"

#include "BuiltinLibrary.h"
#include "CompileSession.h"
#include "Directives.h"
#include "TopLevelParser.h"

#include <sstream>

namespace zul::compiler {

LinkedProgram LinkedProgramOf(CompileSession& session, const ParsedProgram& parsed, PlacedCode& placed,
                              LineMap& lineMap) {
    std::ostringstream schedule;
    session.builtins().WriteTaskSchedule(schedule);
    return LinkedProgram{
        .target = session.target(),
        .part = parsed.part,
        .configurationWords = parsed.configurationWords,
        .identifiers = parsed.identifiers,
        .types = parsed.types,
        .userNames = parsed.userNames,
        .preprocessor = parsed.preprocessor,
        .reader = parsed.reader,
        .dataMemory = parsed.dataMemory,
        .segmentMap = parsed.segmentMap,
        .procedures = parsed.procedures,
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
    return LinkedProgramOf(session, ParsedProgramOf(session, 0), placed, lineMap);
}

FileOutput FileOutputOf(CompileSession& session) { return FileOutput{session.outputFiles(), session.diagnostics()}; }

}  // namespace zul::compiler
