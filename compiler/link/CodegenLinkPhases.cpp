// The link phases A to K of this compiler and the figures and addresses they leave.
#include "CodegenLinkPhases.h"

#include "CallGenerators.h"
#include "CallTree.h"
#include "CodeGenerator.h"
#include "CoffImport.h"
#include "DataMemory.h"
#include "DebugLog.h"
#include "Diagnostics.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "ProcedureStore.h"
#include "ProgramLayout.h"
#include "ProgramMemory.h"
#include "StartupCode.h"
#include "Target.h"
#include "Translator.h"

#include <set>
#include <sstream>

namespace zul::compiler {

// Binds the shared tables, the call tree and the importer without building anything. The tables
// are copied as a struct, yet most of its members are references, so the objects behind them must
// outlive the phases.
CodegenLinkPhases::CodegenLinkPhases(const LinkPhaseTables& tables, CallTree& tree, CoffImport& imports)
    : tables_(tables), tree_(tree), imports_(imports) {}

// Defined here because the header merely forward-declares CodeGenerator, and unique_ptr needs the
// complete type to delete it. Members die in reverse order: the call generators before the layout
// they refer to, the layout before the generator whose sink and translator it was given.
CodegenLinkPhases::~CodegenLinkPhases() = default;

// Builds the generator, the layout and the call generators on the first call and returns the same
// layout afterwards. The order matters: the generator is configured for the part before its sink
// and translator are passed on, and the translator receives the call generators last, once they
// exist.
ProgramLayout& CodegenLinkPhases::layout() {
    if (!layout_) {
        if (tables_.target.layout() == nullptr) throw Ecerror(code::InternalError, "no program layout in this build");
        generator_ = tables_.target.MakeCodeGenerator(tables_.translator);
        if (!generator_) throw Ecerror(code::InternalError, "no code generator in this build");
        CodeGenerator& generator = *generator_;
        generator.ConfigureForPart();
        layout_ = std::make_unique<ProgramLayout>(tables_.layout, tree_, generator.sink(), generator.translator());
        calls_ = std::make_unique<CallGenerators>(tables_.callGenerators, *layout_);
        generator.translator().SetControlItemGenerators(calls_.get());
    }
    return *layout_;
}

// An interrupt handler that needs more stack than the part has is an error of its own: the tree is
// otherwise sound, and the compile must not go on as if the stack sufficed.
void CodegenLinkPhases::BuildCallTree() {
    uint8_t status = code::NoErrors;
    tree_.BuildCallTree(status);
    if (status == code::InterruptStackTooDeep) tables_.diagnostics.ReportError(status, report::AtErrorPosition);
}

void CodegenLinkPhases::AllocateProcedureRam() { tree_.AllocateProcedureRam(); }

void CodegenLinkPhases::PlaceReturnAndAliases() { tables_.dataMemory.PlaceReturnAndAliases(); }

void CodegenLinkPhases::PlaceImportedRam() { tables_.dataMemory.PlaceImportedRam(false); }

void CodegenLinkPhases::PlaceImportedCode() { imports_.PlaceImportedCode(); }

void CodegenLinkPhases::WriteImportedCode() { imports_.WriteImportedCode(); }

void CodegenLinkPhases::BuildCinitRoutine(unsigned mainLine) {
    tables_.startup.BuildCinitRoutine(static_cast<int16_t>(mainLine));
}

// The dump is written to a string first and then split, since the debug log takes one line at a
// time. The call tree supplies the callees of each procedure through the lambda.
void CodegenLinkPhases::DumpProcedureTable() {
    std::ostringstream dump;
    const CallTree& tree = tree_;
    tables_.procedures.DumpProcedureTable(dump, [&tree](const PROC_RECORD& p) { return tree.Callees(p); });
    std::istringstream lines(dump.str());
    for (std::string line; std::getline(lines, line);) tables_.debugLog.WriteLine(line);
}

void CodegenLinkPhases::LayoutProgram() { layout().LayoutProgram(); }

void CodegenLinkPhases::ResolveCodeLabels() { layout().ResolveCodeLabels(); }

unsigned CodegenLinkPhases::ComputeRomUsage() { return tables_.segmentMap.ComputeRomUsage().percent; }

RamUsage CodegenLinkPhases::ComputeRamUsage() {
    const RamFigures figures = tree_.ComputeRamUsage();
    return {figures.mainPercent, figures.worstPercent};
}

PlacedAddresses CodegenLinkPhases::Placed() const { return PlacedAddressesOf(tables_.placed); }

// Reads the tables without building a layout, so it gives what has been placed so far.
PlacedAddresses PlacedAddressesOf(const PlacedAddressTables& tables) {
    PlacedAddresses placed;
    const ProgramMemory& memory = tables.programMemory;
    for (const auto& [label, address] : memory.ImageLabelAddresses()) placed.AddLabel(label, address);
    const ProcedureStore& store = tables.procedures;
    std::set<uint16_t> named;
    for (uint16_t n = 1; n <= store.count(); ++n) {
        const PROC_RECORD& table = store.procedure(n);
        // The name is recorded before the checks below, so a first routine that is skipped still
        // hides later ones of the same name.
        if (!named.insert(table.identifier).second) continue;
        // A negative result means that the label has no address in the image.
        const int64_t data = memory.LabelImageAddress(table.tableDataLabel);
        if (data < 0 || table.itemCount < 2) continue;
        // With firstItem 40 and itemCount 5 the last item is 44; the low byte of its value is
        // kept.
        const uint8_t lastByte =
            static_cast<uint8_t>(store.store().at(table.firstItem + table.itemCount - 1).c.value & 0xFF);
        placed.AddConstTable(table.identifier, static_cast<uint32_t>(data), lastByte);
    }
    std::ostringstream list, oldList;
    WriteProcedureAddressList(tables, list, false);
    WriteProcedureAddressList(tables, oldList, true);
    placed.SetProcedureAddressLists(list.str(), oldList.str());
    return placed;
}

}  // namespace zul::compiler
