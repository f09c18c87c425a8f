// ParsedProgram: the program as the parse leaves it, which the link and the output stages read.
//
// In: the tables the parse filled (the part and its configuration words, the user names, the source
// files and macros, the identifiers and types, the data memory placed so far, the program-memory
// segments, the code labels and the procedures with their items) and the line of main's "{". Out:
// one value handed from the parse to the stages after it; it owns none of the tables.
#pragma once

namespace zul::compiler {

class CodeLabels;
class ConfigurationWords;
class DataMemory;
class IdentifierTable;
class Preprocessor;
class ProcedureStore;
class SegmentMap;
class SelectedPart;
class SourceReader;
class Types;
class UserNames;

struct ParsedProgram {
    SelectedPart& part;
    ConfigurationWords& configurationWords;
    UserNames& userNames;
    Preprocessor& preprocessor;
    SourceReader& reader;
    IdentifierTable& identifiers;
    Types& types;
    DataMemory& dataMemory;
    SegmentMap& segmentMap;
    CodeLabels& labels;
    ProcedureStore& procedures;
    // The line index of the "{" of main (0 when main was not defined).
    unsigned mainDefinitionLine = 0;
};

}  // namespace zul::compiler
