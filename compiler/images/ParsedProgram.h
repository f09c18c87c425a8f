// ParsedProgram: the program as the parse leaves it, which the link and the output stages read.
//
// In: the target and the ground the tables are made on (the diagnostics, the source reader, the
// scanner, the user names, the selected part with its interrupt sources and configuration words).
// Out: the tables the parse fills, owned here — the code labels, the identifiers and types, the data
// memory placed so far, the program-memory segments and the procedures with their items — what the
// parse writes into the program image (the #build record, program memory and the ROM data of the
// built-ins, #rom, #org and #fill_rom), and the line of main's "{".
// The tables are held on the heap: a ParsedProgram moves without moving them, so a reference to one
// of them stays good for the program's life.
#pragma once

#include "BuildControl.h"

#include <memory>

namespace zul::compiler {

class CodeLabels;
class ConfigurationWords;
class DataMemory;
class Diagnostics;
class IdentifierTable;
class InterruptSources;
class ProcedureStore;
class ProgramMemory;
class RomData;
class Scanner;
class SegmentMap;
class SelectedPart;
class SourceReader;
class Target;
class Types;
class UserNames;

class ParsedProgram {
public:
    ParsedProgram(const Target& target, Diagnostics& diagnostics, SourceReader& reader, Scanner& scanner,
                  UserNames& userNames, SelectedPart& part, InterruptSources& interrupts,
                  const ConfigurationWords& configurationWords);
    ~ParsedProgram();
    ParsedProgram(ParsedProgram&&) noexcept;
    ParsedProgram& operator=(ParsedProgram&&) noexcept;
    ParsedProgram(const ParsedProgram&) = delete;
    ParsedProgram& operator=(const ParsedProgram&) = delete;

    CodeLabels& labels() { return *labels_; }
    const CodeLabels& labels() const { return *labels_; }
    IdentifierTable& identifiers() { return *identifiers_; }
    const IdentifierTable& identifiers() const { return *identifiers_; }
    Types& types() { return *types_; }
    const Types& types() const { return *types_; }
    DataMemory& dataMemory() { return *dataMemory_; }
    const DataMemory& dataMemory() const { return *dataMemory_; }
    SegmentMap& segmentMap() { return *segmentMap_; }
    const SegmentMap& segmentMap() const { return *segmentMap_; }
    ProcedureStore& procedures() { return *procedures_; }
    const ProcedureStore& procedures() const { return *procedures_; }
    BUILD_CONTROL_RECORD& buildControl() { return *buildControl_; }
    const BUILD_CONTROL_RECORD& buildControl() const { return *buildControl_; }
    ProgramMemory& programMemory() { return *programMemory_; }
    const ProgramMemory& programMemory() const { return *programMemory_; }
    RomData& romData() { return *romData_; }
    const RomData& romData() const { return *romData_; }

    // The line index of the "{" of main (0 when main was not defined).
    unsigned mainDefinitionLine() const { return mainDefinitionLine_; }
    void setMainDefinitionLine(unsigned line) { mainDefinitionLine_ = line; }

private:
    // In the order they are made: each is made from those before it.
    std::unique_ptr<CodeLabels> labels_;
    std::unique_ptr<IdentifierTable> identifiers_;
    std::unique_ptr<Types> types_;
    std::unique_ptr<DataMemory> dataMemory_;
    std::unique_ptr<SegmentMap> segmentMap_;
    std::unique_ptr<ProcedureStore> procedures_;
    std::unique_ptr<BUILD_CONTROL_RECORD> buildControl_;
    std::unique_ptr<ProgramMemory> programMemory_;
    std::unique_ptr<RomData> romData_;
    unsigned mainDefinitionLine_ = 0;
};

}  // namespace zul::compiler
