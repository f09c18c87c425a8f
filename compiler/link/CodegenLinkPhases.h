// The link phases of a compile, as this compiler runs them: the call tree and the local data memory
// (A, B), the return value and aliases, imported data and the start-up routine of data memory and
// the start-up code (C to E), the procedure dump (F), the program layout (G), imported code (I, J)
// and label resolution (K), with the ROM and RAM figures and the addresses placed, which the symbol
// map and the debug files read.
//
// In: the tables of the parsed program (CodeTables), the call tree the phases build and the COFF
// objects #import brought. Out: the phases' work on them and on the tables; errors are reported by
// each phase. The layout, the call generators and the target's code generator are made when the
// layout first needs them, once the part is known.
#pragma once

#include "CodeTables.h"
#include "LinkPhases.h"

#include <memory>

namespace zul::compiler {

class CallGenerators;
class CallTree;
class CodeGenerator;
class CoffImport;
class ProgramLayout;
struct PlacedAddressTables;

class CodegenLinkPhases final : public LinkPhases {
public:
    CodegenLinkPhases(const CodeTables& tables, CallTree& tree, CoffImport& imports);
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
    const CodeTables tables_;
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
