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

#include <sstream>

namespace zul::compiler {

CodegenLinkPhases::CodegenLinkPhases(const CodeTables& tables, CallTree& tree, CoffImport& imports)
    : tables_(tables), tree_(tree), imports_(imports) {}

CodegenLinkPhases::~CodegenLinkPhases() = default;

ProgramLayout& CodegenLinkPhases::layout() {
    if (!layout_) {
        if (tables_.target.layout() == nullptr) throw Ecerror(code::InternalError, "no program layout in this build");
        generator_ = tables_.target.MakeCodeGenerator(tables_);
        if (!generator_) throw Ecerror(code::InternalError, "no code generator in this build");
        CodeGenerator& generator = *generator_;
        generator.ConfigureForPart();
        layout_ = std::make_unique<ProgramLayout>(tables_, tree_, generator.sink(), generator.translator());
        calls_ = std::make_unique<CallGenerators>(tables_, *layout_);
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

bool CodegenLinkPhases::FindImageOfLabel(uint16_t label, uint32_t& codeAddress) const {
    const int64_t address = tables_.programMemory.LabelImageAddress(label);
    if (address < 0) return false;
    codeAddress = static_cast<uint32_t>(address);
    return true;
}

bool CodegenLinkPhases::FindConstTableData(uint16_t tableFunction, uint32_t& firstDataWord, uint8_t& lastByte) const {
    const IdentifierTable& ids = tables_.identifiers;
    if (!ids.IsDeclaredId(tableFunction)) return false;
    const ProcedureStore& store = tables_.procedures;
    const uint16_t n = store.FindProcedure(ids.entry(tableFunction).name);
    if (n == 0) return false;
    const PROC_RECORD& table = store.procedure(n);
    const int64_t data = tables_.programMemory.LabelImageAddress(table.tableDataLabel);
    if (data < 0 || table.itemCount < 2) return false;
    firstDataWord = static_cast<uint32_t>(data);
    lastByte = static_cast<uint8_t>(store.store().at(table.firstItem + table.itemCount - 1).c.value & 0xFF);
    return true;
}

void CodegenLinkPhases::WriteProcedureAddressList(std::ostream& out, bool old) {
    compiler::WriteProcedureAddressList(tables_, out, old);
}

}  // namespace zul::compiler
