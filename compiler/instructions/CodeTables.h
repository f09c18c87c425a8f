// CodeTables: the tables of one compile that code generation and the link read and change.
//
// In: the tables the parse filled and the program image they are laid out into. Out: one value the
// compile hands to the link's layout and the target's layout hooks; it owns none of the tables. (The
// call tree, the COFF import, the translator with the core's code generator, the call generators and
// the layout's program-word hooks take only the tables they read: CallTreeTables, CoffImportTables,
// TranslatorTables, CallGeneratorTables, ProgramWordsTables.)
#pragma once

namespace zul {
class DeviceDatabase;
}  // namespace zul

namespace zul::compiler {

class BuiltinLibrary;
class CodeLabels;
class ConfigurationWords;
class DataMemory;
class DebugLog;
class Directives;
class Diagnostics;
class IdentifierTable;
class InterruptSources;
class ProcedureStore;
class ProgramMemory;
class RomData;
class SegmentMap;
class SelectedPart;
class SourceReader;
class StartupCode;
class Target;
class Types;
class UserNames;
struct BUILD_CONTROL_RECORD;
struct CompileArguments;

struct CodeTables {
    const Target& target;
    const CompileArguments& arguments;
    DeviceDatabase& database;
    Diagnostics& diagnostics;
    SourceReader& reader;
    UserNames& userNames;
    Directives& directives;
    SelectedPart& part;
    InterruptSources& interrupts;
    ConfigurationWords& configurationWords;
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
    RomData& romData;
    BUILD_CONTROL_RECORD& buildControl;
};

}  // namespace zul::compiler
