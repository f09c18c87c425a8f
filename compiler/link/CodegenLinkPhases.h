// The link phases of a compile, as this compiler runs them: the call tree and the local data memory
// (A, B), the return value and aliases, imported data and the start-up routine of data memory and
// the start-up code (C to E), the procedure dump (F), the program layout (G), imported code (I, J)
// and label resolution (K), with the ROM and RAM figures and the addresses placed, which the symbol
// map and the debug files read.
//
// In: the tables the phases read and hand on (LinkPhaseTables), the call tree the phases build and
// the COFF objects #import brought. Out: the phases' work on them and on the tables; errors are
// reported by each phase. The layout, the call generators and the target's code generator are made
// when the layout first needs them, once the part is known.
#pragma once

#include "CallGenerators.h"
#include "LinkPhases.h"
#include "ProgramLayout.h"
#include "Translator.h"

#include <memory>

namespace zul::compiler {

class CallGenerators;
class CallTree;
class CodeGenerator;
class CoffImport;
class DataMemory;
class DebugLog;
class StartupCode;

// What the link phases read and hand on: the tables of the translator with the core's code
// generator, of the call generators, of the layout (label resolution reads a part of them) and of
// the placed addresses, and what the phases touch themselves: the target (its layout and code
// generator), the diagnostics, data memory (return values, aliases, imported RAM), the start-up
// code, the procedures (their dump) with the debug log it goes to, and the segment map (the ROM
// figure).
struct LinkPhaseTables {
    TranslatorTables translator;
    CallGeneratorTables callGenerators;
    LayoutTables layout;
    PlacedAddressTables placed;
    const Target& target;
    Diagnostics& diagnostics;
    DataMemory& dataMemory;
    StartupCode& startup;
    const ProcedureStore& procedures;
    DebugLog& debugLog;
    const SegmentMap& segmentMap;
};

class CodegenLinkPhases final : public LinkPhases {
public:
    CodegenLinkPhases(const LinkPhaseTables& tables, CallTree& tree, CoffImport& imports);
    ~CodegenLinkPhases() override;

    void BuildCallTree() override;
    void AllocateProcedureRam() override;
    void PlaceReturnAndAliases() override;
    void PlaceImportedRam() override;
    void BuildCinitRoutine(unsigned mainLine) override;
    void DumpProcedureTable() override;
    void LayoutProgram() override;
    void PlaceImportedCode() override;
    void WriteImportedCode() override;
    void ResolveCodeLabels() override;

    unsigned ComputeRomUsage() override;
    RamUsage ComputeRamUsage() override;

    PlacedAddresses Placed() const override;

    ProgramLayout& layout();

private:
    const LinkPhaseTables tables_;
    CallTree& tree_;
    CoffImport& imports_;
    std::unique_ptr<CodeGenerator> generator_;
    std::unique_ptr<ProgramLayout> layout_;
    std::unique_ptr<CallGenerators> calls_;
};

// The addresses the layout placed in the tables' program memory: every label of the code images,
// each placed constant table routine's first data word and last byte (the table routine found by
// its name as the procedure store finds it: the first of that name), the procedure address list in
// both styles.
PlacedAddresses PlacedAddressesOf(const PlacedAddressTables& tables);

}  // namespace zul::compiler
