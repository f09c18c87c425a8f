// BuiltinTables: the tables of one compile that the built-in library and its generators read and fill.
//
// In: the compile's target, diagnostics, scanner and user names, the selected part
// with its interrupt sources and configuration words, the identifier table and types, the code
// labels, the procedures, the segment map, program memory and the #build settings. Out: one value
// the library keeps (its own copy names the library itself) and hands to every generator, the
// cores' built-in sequences and the run-time routines; it owns none of the tables.
#pragma once

namespace zul::compiler {

class BuiltinLibrary;
class CodeLabels;
class ConfigurationWords;
class Diagnostics;
class IdentifierTable;
class InterruptSources;
class ProcedureStore;
class ProgramMemory;
class Scanner;
class SegmentMap;
class SelectedPart;
class Target;
class Types;
class UserNames;
struct BUILD_CONTROL_RECORD;

struct BuiltinTables {
    const Target& target;
    Diagnostics& diagnostics;
    Scanner& scanner;
    UserNames& userNames;
    SelectedPart& part;
    InterruptSources& interrupts;
    ConfigurationWords& configurationWords;
    IdentifierTable& identifiers;
    Types& types;
    CodeLabels& labels;
    ProcedureStore& procedures;
    SegmentMap& segmentMap;
    ProgramMemory& programMemory;
    BUILD_CONTROL_RECORD& buildControl;
    BuiltinLibrary* library = nullptr;  // set by the library in its own copy

    BuiltinLibrary& builtins() const { return *library; }
};

}  // namespace zul::compiler
