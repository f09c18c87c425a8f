// The tables a compile's stages are made with, from the session and its parse stage.
#include "SessionPrograms.h"

#include "BuiltinLibrary.h"
#include "CompileSession.h"
#include "Directives.h"
#include "ParseStage.h"

#include <sstream>

namespace zul::compiler {

// Gathers, for each stage of a compile, the objects it works on, so that no stage needs the
// session itself. The session supplies the ground (target, diagnostics, part, reader), while the
// parse stage supplies its parsed program along with the directives, built-ins, start-up code and
// debug log. The builders create none of these objects; they go through accessors to what the two
// owners hold, so both owners must outlive the stages using them. The named initializers must
// follow the field order of each struct, or the code does not compile.
ParseInputs ParseInputsOf(CompileSession& session) {
    return ParseInputs{
        .target = session.target(),
        .diagnostics = session.diagnostics(),
        .frontEnd = session.frontEnd(),
        .part = session.part(),
        .interrupts = session.interrupts(),
        .configurationWords = session.configurationWords(),
    };
}

// The translator, call generator and layout tables name many of the same objects, such as the
// procedures, the segment map and the program memory. All are drawn from this one session and
// parse stage, so what one phase fills in is there for the next. Mixing sources between the groups
// would break that.
LinkPhaseTables LinkPhaseTablesOf(CompileSession& session, ParseStage& parse) {
    // Bound by reference, so the phases work on the parse stage's own program and not on a copy.
    ParsedProgram& program = parse.program();
    return LinkPhaseTables{
        .translator =
            TranslatorTables{
                .target = session.target(),
                .arguments = session.arguments(),
                .directives = parse.directives(),
                .part = session.part(),
                .diagnostics = session.diagnostics(),
                .identifiers = program.identifiers(),
                .types = program.types(),
                .labels = program.labels(),
                .procedures = program.procedures(),
                .segmentMap = program.segmentMap(),
                .programMemory = program.programMemory(),
            },
        .callGenerators =
            CallGeneratorTables{
                .target = session.target(),
                .part = session.part(),
                .diagnostics = session.diagnostics(),
                .userNames = session.userNames(),
                .identifiers = program.identifiers(),
                .types = program.types(),
                .procedures = program.procedures(),
                .interrupts = session.interrupts(),
                .labels = program.labels(),
                .programMemory = program.programMemory(),
                .segmentMap = program.segmentMap(),
            },
        .layout =
            LayoutTables{
                .target = session.target(),
                .diagnostics = session.diagnostics(),
                .reader = session.reader(),
                .userNames = session.userNames(),
                .part = session.part(),
                .interrupts = session.interrupts(),
                .configurationWords = session.configurationWords(),
                .builtins = parse.builtins(),
                .debugLog = parse.debugLog(),
                .identifiers = program.identifiers(),
                .dataMemory = program.dataMemory(),
                .labels = program.labels(),
                .procedures = program.procedures(),
                .segmentMap = program.segmentMap(),
                .programMemory = program.programMemory(),
                .romData = program.romData(),
                .buildControl = program.buildControl(),
            },
        .placed = PlacedAddressTablesOf(session, parse),
        .target = session.target(),
        .diagnostics = session.diagnostics(),
        .dataMemory = program.dataMemory(),
        .startup = parse.startup(),
        .procedures = program.procedures(),
        .debugLog = parse.debugLog(),
        .segmentMap = program.segmentMap(),
    };
}

// A narrow selection for running label resolution by itself. It draws on the same program memory
// and build control that LinkPhaseTablesOf hands to the layout.
LabelResolutionTables LabelResolutionTablesOf(CompileSession& session, ParseStage& parse) {
    ParsedProgram& program = parse.program();
    return LabelResolutionTables{
        .diagnostics = session.diagnostics(),
        .part = session.part(),
        .programMemory = program.programMemory(),
        .buildControl = program.buildControl(),
    };
}

// LinkPhaseTablesOf fills its placed member through this function, so a change to the selection
// here also reaches the link phases.
PlacedAddressTables PlacedAddressTablesOf(CompileSession& session, ParseStage& parse) {
    ParsedProgram& program = parse.program();
    return PlacedAddressTables{
        .procedures = program.procedures(),
        .programMemory = program.programMemory(),
        .userNames = session.userNames(),
    };
}

// The built-ins and start-up code come from the parse stage directly, the identifiers, types, data
// memory and procedures from its program.
CallTreeTables CallTreeTablesOf(CompileSession& session, ParseStage& parse) {
    ParsedProgram& program = parse.program();
    return CallTreeTables{
        .target = session.target(),
        .diagnostics = session.diagnostics(),
        .userNames = session.userNames(),
        .part = session.part(),
        .interrupts = session.interrupts(),
        .builtins = parse.builtins(),
        .identifiers = program.identifiers(),
        .types = program.types(),
        .dataMemory = program.dataMemory(),
        .procedures = program.procedures(),
        .startup = parse.startup(),
    };
}

// The one builder here that passes on the device database, beside the part already selected from
// it.
CoffImportTables CoffImportTablesOf(CompileSession& session, ParseStage& parse) {
    ParsedProgram& program = parse.program();
    return CoffImportTables{
        .target = session.target(),
        .database = session.database(),
        .diagnostics = session.diagnostics(),
        .userNames = session.userNames(),
        .part = session.part(),
        .identifiers = program.identifiers(),
        .types = program.types(),
        .dataMemory = program.dataMemory(),
        .startup = parse.startup(),
        .procedures = program.procedures(),
        .segmentMap = program.segmentMap(),
        .programMemory = program.programMemory(),
    };
}

// Needs no parse stage, since everything here belongs to the session; what depends on the parse
// goes into LinkedFactsOf.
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

// Unlike the tables, the schedule is a text fixed at the moment of the call. Call this once the
// directives and built-ins have reached the state the output files should show, as later changes
// do not reach that text.
LinkedProgram::Facts LinkedFactsOf(CompileSession& session, ParseStage& parse) {
    std::ostringstream schedule;
    // The built-ins write the schedule to a stream, so it has to be rendered before the
    // initializer below can take it as a string.
    parse.builtins().WriteTaskSchedule(schedule);
    return LinkedProgram::Facts{
        .optimization = session.arguments().optimization,
        .typeSettings = parse.directives().GetTypeSettingsCode(),
        .hexComments = parse.directives().hexComments(),
        .debugStreamAddresses = parse.builtins().GetDebugStreamAddresses(),
        .taskSchedule = schedule.str(),
    };
}

// The initializer is positional, so the output-file list must stay first and the diagnostics
// second. The session's diagnostics were themselves built on this same list.
FileOutput FileOutputOf(CompileSession& session) { return FileOutput{session.outputFiles(), session.diagnostics()}; }

}  // namespace zul::compiler
