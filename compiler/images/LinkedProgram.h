// LinkedProgram: the program as the link leaves it, which the output writers read.
//
// In: the tables of the parsed and placed program (the part, the identifiers and types, the
// procedures, program memory with its ROM data and line map, the source files and macros), what the
// link placed (PlacedAddresses.h: label and constant-table addresses, the procedure address list), and
// the few facts of
// the stages above the image that the files show (the memory start of #build, the #type settings,
// the #hexcomment lines, the debug stream addresses, the RTOS task schedule, the optimization
// level). Out: one value handed from the link to the writers; it owns none of the tables.
#pragma once

#include "PlacedAddresses.h"

#include <cstdint>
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

struct LinkedProgram {
    const Target& target;
    SelectedPart& part;
    ConfigurationWords& configurationWords;
    IdentifierTable& identifiers;
    Types& types;
    UserNames& userNames;
    Preprocessor& preprocessor;
    SourceReader& reader;
    DataMemory& dataMemory;
    SegmentMap& segmentMap;
    ProcedureStore& procedures;
    ProgramMemory& programMemory;
    RomData& romData;
    LineMap& lineMap;
    const PlacedAddresses& placed;

    uint32_t memoryStart = 0;              // the program's first address (#build)
    uint16_t optimization = 0;             // the optimization level of the compile
    std::string typeSettings;              // the #type settings code
    std::vector<std::string> hexComments;  // the #hexcomment lines
    std::string debugStreamAddresses;      // the debug stream's addresses, for the COD file
    std::string taskSchedule;              // the RTOS task schedule of the symbol map, or none
};

}  // namespace zul::compiler
