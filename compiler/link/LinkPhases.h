// The link phases A to K of a compile and the memory-usage figures.
//
// In: the parsed program held by the compile session. Out: the call tree, the RAM of every procedure,
// the start-up routine, the program laid out, imported code and resolved labels; ROM and RAM
// percentages for the summary, and at the end the linked program, which takes the parsed program
// over. Phase H, the configuration and ID data, belongs to the output stage's ROM data. Each phase
// reports its own errors through the session's diagnostics; the driver runs them in order and stops
// running the "clean" ones after an error.
// Until code generation is built every phase does nothing and the figures are 0.
#pragma once

#include "LinkedProgram.h"
#include "PlacedAddresses.h"

#include <utility>

namespace zul::compiler {

struct RamUsage {
    unsigned mainLevel = 0;  // percent of RAM used at main level
    unsigned worstCase = 0;  // percent in the worst case
};

class LinkPhases {
public:
    virtual ~LinkPhases() = default;

    virtual void BuildCallTree() {}                       // A
    virtual void AllocateProcedureRam() {}                // B
    virtual void PlaceReturnAndAliases() {}               // C
    virtual void PlaceImportedRam() {}                    // D
    virtual void BuildCinitRoutine(unsigned mainLine) {}  // E
    virtual void DumpProcedureTable() {}                  // F
    virtual void LayoutProgram() {}                       // G
    virtual void PlaceImportedCode() {}                   // I
    virtual void WriteImportedCode() {}                   // J
    virtual void ResolveCodeLabels() {}                   // K

    virtual unsigned ComputeRomUsage() { return 0; }
    virtual RamUsage ComputeRamUsage() { return {}; }
    // What the phases placed, as far as they ran, for the symbol map and the debug files.
    virtual PlacedAddresses Placed() const { return {}; }

    // The program as the link leaves it: the parsed program, moved in, with what the phases placed.
    LinkedProgram Linked(ParsedProgram&& program, const LinkedProgram::Ground& ground,
                         LinkedProgram::Facts facts) const {
        return LinkedProgram(std::move(program), ground, Placed(), std::move(facts));
    }
};

}  // namespace zul::compiler
