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

namespace {

// The code tables the translator and the code generator around it read.
TranslatorTables translatorTablesOf(const CodeTables& tables) {
    return TranslatorTables{
        .target = tables.target,
        .arguments = tables.arguments,
        .directives = tables.directives,
        .part = tables.part,
        .diagnostics = tables.diagnostics,
        .identifiers = tables.identifiers,
        .types = tables.types,
        .labels = tables.labels,
        .procedures = tables.procedures,
        .segmentMap = tables.segmentMap,
        .programMemory = tables.programMemory,
    };
}

// The code tables the call generators and the target's call hooks read.
CallGeneratorTables callGeneratorTablesOf(const CodeTables& tables) {
    return CallGeneratorTables{
        .target = tables.target,
        .part = tables.part,
        .diagnostics = tables.diagnostics,
        .userNames = tables.userNames,
        .identifiers = tables.identifiers,
        .types = tables.types,
        .procedures = tables.procedures,
        .interrupts = tables.interrupts,
        .labels = tables.labels,
        .programMemory = tables.programMemory,
        .segmentMap = tables.segmentMap,
    };
}

// The code tables the layout and the target's layout hooks read.
LayoutTables layoutTablesOf(const CodeTables& tables) {
    return LayoutTables{
        .target = tables.target,
        .diagnostics = tables.diagnostics,
        .reader = tables.reader,
        .userNames = tables.userNames,
        .part = tables.part,
        .interrupts = tables.interrupts,
        .configurationWords = tables.configurationWords,
        .builtins = tables.builtins,
        .debugLog = tables.debugLog,
        .identifiers = tables.identifiers,
        .dataMemory = tables.dataMemory,
        .labels = tables.labels,
        .procedures = tables.procedures,
        .segmentMap = tables.segmentMap,
        .programMemory = tables.programMemory,
        .romData = tables.romData,
        .buildControl = tables.buildControl,
    };
}

}  // namespace

CodegenLinkPhases::CodegenLinkPhases(const CodeTables& tables, CallTree& tree, CoffImport& imports)
    : tables_(tables), tree_(tree), imports_(imports) {}

CodegenLinkPhases::~CodegenLinkPhases() = default;

ProgramLayout& CodegenLinkPhases::layout() {
    if (!layout_) {
        if (tables_.target.layout() == nullptr) throw Ecerror(code::InternalError, "no program layout in this build");
        generator_ = tables_.target.MakeCodeGenerator(translatorTablesOf(tables_));
        if (!generator_) throw Ecerror(code::InternalError, "no code generator in this build");
        CodeGenerator& generator = *generator_;
        generator.ConfigureForPart();
        layout_ =
            std::make_unique<ProgramLayout>(layoutTablesOf(tables_), tree_, generator.sink(), generator.translator());
        calls_ = std::make_unique<CallGenerators>(callGeneratorTablesOf(tables_), *layout_);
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

PlacedAddresses CodegenLinkPhases::Placed() const {
    return PlacedAddressesOf({
        .procedures = tables_.procedures,
        .programMemory = tables_.programMemory,
        .userNames = tables_.userNames,
    });
}

PlacedAddresses PlacedAddressesOf(const PlacedAddressTables& tables) {
    PlacedAddresses placed;
    const ProgramMemory& memory = tables.programMemory;
    for (const auto& [label, address] : memory.ImageLabelAddresses()) placed.AddLabel(label, address);
    const ProcedureStore& store = tables.procedures;
    std::set<uint16_t> named;
    for (uint16_t n = 1; n <= store.count(); ++n) {
        const PROC_RECORD& table = store.procedure(n);
        if (!named.insert(table.identifier).second) continue;
        const int64_t data = memory.LabelImageAddress(table.tableDataLabel);
        if (data < 0 || table.itemCount < 2) continue;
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
