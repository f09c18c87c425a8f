// The linked program of a compile session.
#include "SessionPrograms.h"

#include "BuiltinLibrary.h"
#include "CompileSession.h"
#include "Directives.h"

#include <sstream>

namespace zul::compiler {

LinkedProgram LinkedProgramOf(CompileSession& session, PlacedCode& placed) {
    std::ostringstream schedule;
    session.builtins().WriteTaskSchedule(schedule);
    return LinkedProgram{
        .target = session.target(),
        .part = session.part(),
        .configurationWords = session.configurationWords(),
        .identifiers = session.identifiers(),
        .types = session.types(),
        .userNames = session.userNames(),
        .preprocessor = session.preprocessor(),
        .reader = session.reader(),
        .dataMemory = session.dataMemory(),
        .segmentMap = session.segmentMap(),
        .procedures = session.procedures(),
        .programMemory = session.programMemory(),
        .romData = session.romData(),
        .lineMap = session.lineMap(),
        .placed = placed,
        .memoryStart = session.buildControl().memoryStart,
        .optimization = session.arguments().optimization,
        .typeSettings = session.directives().GetTypeSettingsCode(),
        .hexComments = session.directives().hexComments(),
        .debugStreamAddresses = session.builtins().GetDebugStreamAddresses(),
        .taskSchedule = schedule.str(),
    };
}

FileOutput FileOutputOf(CompileSession& session) { return FileOutput{session.outputFiles(), session.diagnostics()}; }

}  // namespace zul::compiler
