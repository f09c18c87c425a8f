// ParseTables: the tables of one compile that the parsers and the start-up routine read and fill.
//
// In: the tables of the front end (the scanner with its reader and user names, the preprocessor and
// the directives), the selected part, the built-in library and the tables the parse fills. Out: one
// value the compile hands to each parser; it owns none of the tables. The target's hooks and the
// built-in calls take the built-in library's own tables (BuiltinLibrary::tables).
#pragma once

namespace zul::compiler {

class BuiltinLibrary;
class CodeLabels;
class ConfigurationWords;
class DataMemory;
class DebugLog;
class Diagnostics;
class Directives;
class IdentifierTable;
class InterruptSources;
class Preprocessor;
class ProcedureStore;
class RomData;
class Scanner;
class SegmentMap;
class SelectedPart;
class SourceReader;
class Target;
class Types;
class UserNames;
struct BUILD_CONTROL_RECORD;

struct ParseTables {
    const Target& target;
    Diagnostics& diagnostics;
    SourceReader& reader;
    Scanner& scanner;
    UserNames& userNames;
    Preprocessor& preprocessor;
    Directives& directives;
    SelectedPart& part;
    InterruptSources& interrupts;
    ConfigurationWords& configurationWords;
    BuiltinLibrary& builtins;
    DebugLog& debugLog;
    IdentifierTable& identifiers;
    Types& types;
    DataMemory& dataMemory;
    CodeLabels& labels;
    ProcedureStore& procedures;
    SegmentMap& segmentMap;
    RomData& romData;
    BUILD_CONTROL_RECORD& buildControl;
};

}  // namespace zul::compiler
