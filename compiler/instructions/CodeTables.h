// CodeTables: the tables of one compile that code generation and the link read and change.
//
// In: the tables the parse filled and the program image they are laid out into. Out: one value the
// compile hands to the translator, the call generators and the link's call tree, layout and COFF
// import; it owns none of the tables. The compile session itself is only handed on to the target's
// hooks, which take it whole.
#pragma once

namespace zul {
class DeviceDatabase;
}  // namespace zul

namespace zul::compiler {

class BuiltinLibrary;
class CodeLabels;
class CompileSession;
class DataMemory;
class DebugLog;
class Diagnostics;
class IdentifierTable;
class InterruptSources;
class ProcedureStore;
class ProgramMemory;
class SegmentMap;
class SelectedPart;
class SourceReader;
class StartupCode;
class Target;
class Types;
class UserNames;
struct BUILD_CONTROL_RECORD;

struct CodeTables {
    // For the target's hooks only.
    CompileSession& session;
    const Target& target;
    DeviceDatabase& database;
    Diagnostics& diagnostics;
    SourceReader& reader;
    UserNames& userNames;
    SelectedPart& part;
    InterruptSources& interrupts;
    BuiltinLibrary& builtins;
    DebugLog& debugLog;
    IdentifierTable& identifiers;
    Types& types;
    DataMemory& dataMemory;
    StartupCode& startup;
    CodeLabels& labels;
    ProcedureStore& procedures;
    SegmentMap& segmentMap;
    ProgramMemory& programMemory;
    BUILD_CONTROL_RECORD& buildControl;
};

}  // namespace zul::compiler
