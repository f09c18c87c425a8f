// LinkedProgram: the program as the link leaves it, which the output writers read.
//
// In: the parsed program, moved in (ParsedProgram.h: the identifiers and types, the data memory, the
// procedures, the segment map, program memory with its ROM data and the #build record), what the
// link placed (PlacedAddresses.h: label and constant-table addresses, the procedure address list),
// the ground the tables were made on (the target, the part and its configuration words, the user
// names, the macros and the source files) and the few facts of the stages above the image that the
// files show (the #type settings, the #hexcomment lines, the debug stream addresses, the RTOS task
// schedule, the optimization level). Out: one object handed from the link to the writers that owns
// the parsed program's tables, the line map of its image and the placed addresses; the ground is
// the compile's. A writer reads a table through a const LinkedProgram and may use it (the line map
// is built as the writers ask it); the tables are held on the heap, so a LinkedProgram moves without
// moving them.
#pragma once

#include "ParsedProgram.h"
#include "PlacedAddresses.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zul::compiler {

class ConfigurationWords;
class DataMemory;
class IdentifierTable;
class LineMap;
class Preprocessor;
class ProcedureStore;
class ProgramMemory;
class RomData;
class SegmentMap;
class SelectedPart;
class SourceReader;
class Target;
class Types;
class UserNames;

class LinkedProgram {
public:
    // The compile's ground the parsed tables were made on, which outlives the linked program.
    struct Ground {
        const Target& target;
        SelectedPart& part;
        ConfigurationWords& configurationWords;
        UserNames& userNames;
        Preprocessor& preprocessor;
        SourceReader& reader;
    };
    // What the stages above the image give the files.
    struct Facts {
        uint16_t optimization = 0;             // the optimization level of the compile
        std::string typeSettings;              // the #type settings code
        std::vector<std::string> hexComments;  // the #hexcomment lines
        std::string debugStreamAddresses;      // the debug stream's addresses, for the COD file
        std::string taskSchedule;              // the RTOS task schedule of the symbol map, or none
    };

    LinkedProgram(ParsedProgram&& program, const Ground& ground, PlacedAddresses placed, Facts facts);
    ~LinkedProgram();
    LinkedProgram(LinkedProgram&&) noexcept;
    LinkedProgram& operator=(LinkedProgram&&) = delete;
    LinkedProgram(const LinkedProgram&) = delete;
    LinkedProgram& operator=(const LinkedProgram&) = delete;

    // The parsed program it keeps, with the tables below.
    ParsedProgram& program() const { return *program_; }
    IdentifierTable& identifiers() const { return program_->identifiers(); }
    Types& types() const { return program_->types(); }
    DataMemory& dataMemory() const { return program_->dataMemory(); }
    SegmentMap& segmentMap() const { return program_->segmentMap(); }
    ProcedureStore& procedures() const { return program_->procedures(); }
    ProgramMemory& programMemory() const { return program_->programMemory(); }
    RomData& romData() const { return program_->romData(); }
    // The program's first address (#build).
    uint32_t memoryStart() const;
    LineMap& lineMap() const { return *lineMap_; }
    const PlacedAddresses& placed() const { return placed_; }

    const Target& target() const { return ground_.target; }
    SelectedPart& part() const { return ground_.part; }
    ConfigurationWords& configurationWords() const { return ground_.configurationWords; }
    UserNames& userNames() const { return ground_.userNames; }
    Preprocessor& preprocessor() const { return ground_.preprocessor; }
    SourceReader& reader() const { return ground_.reader; }

    uint16_t optimization() const { return facts_.optimization; }
    const std::string& typeSettings() const { return facts_.typeSettings; }
    const std::vector<std::string>& hexComments() const { return facts_.hexComments; }
    const std::string& debugStreamAddresses() const { return facts_.debugStreamAddresses; }
    const std::string& taskSchedule() const { return facts_.taskSchedule; }

private:
    std::unique_ptr<ParsedProgram> program_;
    Ground ground_;
    std::unique_ptr<LineMap> lineMap_;
    PlacedAddresses placed_;
    Facts facts_;
};

}  // namespace zul::compiler
