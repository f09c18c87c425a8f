// Gathering what the listing shows and writing it.
#include "ListingFile.h"

#include "CallTree.h"
#include "CompileSession.h"
#include "ConfigurationWords.h"
#include "Diagnostics.h"
#include "EncodedProgram.h"
#include "ErrorTable.h"
#include "FilePaths.h"
#include "LineMap.h"
#include "ListingText.h"
#include "ProgramMemory.h"
#include "SelectedPart.h"
#include "Target.h"
#include "WrittenFile.h"

#include <fstream>
#include <memory>
#include <sstream>

namespace zul::compiler {

namespace {

class PartRam final : public isa::DataMemoryMap {
public:
    explicit PartRam(const SelectedPart& part) : part_(part) {}
    bool isGeneralRamByte(uint16_t address) const override { return part_.IsGeneralRamByte(address); }

private:
    const SelectedPart& part_;
};

ListingFigures figuresOf(CompileSession& session)
{
    const RomUsage rom = session.segmentMap().ComputeRomUsage();
    const RamFigures ram = session.callTree().ComputeRamUsage();
    const StackDepths stack = session.callTree().GetStackDepths();
    return ListingFigures{.romBytes = rom.usedBytes,
                          .romPercent = rom.percent,
                          .largestFreeFragment = rom.largestFreeFragment,
                          .ramMainBytes = ram.mainBytes,
                          .ramMainPercent = ram.mainPercent,
                          .ramWorstBytes = ram.worstBytes,
                          .ramWorstPercent = ram.worstPercent,
                          .stackMain = stack.main,
                          .stackInterrupts = stack.worstInterrupt};
}

std::vector<ConfigurationLine> configurationOf(CompileSession& session)
{
    const ConfigurationWords& fuses = session.configurationWords();
    std::vector<ConfigurationLine> lines;
    if (!fuses.fusesGiven())
        return lines;
    const SelectedPart& part = session.part();
    for (uint8_t k = 1; k <= part.FuseWordCount() && k <= kMaxFuseWords; ++k)
        lines.push_back({fuses.fuseWord(k), part.FuseNamesForWord(k, fuses.fuseWord(k))});
    return lines;
}

}  // namespace

void WriteListingFile(CompileSession& session, const std::string& listingPath, const std::string& symbolPath,
                      uint16_t format, const std::string& productName, const std::string& version,
                      const isa::ListingNames& names)
{
    const uint8_t listingFormat = static_cast<uint8_t>(format);
    std::string path = listingPath;
    if (!CreateListedFile(session, path, ListingLabel(listingFormat)))
        return;
    LineMap& lineMap = session.lineMap();
    lineMap.SetListingLayout(listingFormat, ListingHeaderLineCount(listingFormat));
    const EncodedProgram program = EncodeProgramMemory(session);
    const isa::InstructionSet* isa = session.target().instructionSet();
    if (!isa) {
        session.diagnostics().SetErrorContext("LISTING no instruction set");
        session.diagnostics().ReportError(code::InternalError, report::AtErrorPosition);
        return;
    }
    const SelectedPart& part = session.part();
    const PartRam partRam(part);

    // The symbol map of formats 1 and 2; without one the symbol section lists nothing.
    std::unique_ptr<std::ifstream> symbols;
    std::string symbolFile = symbolPath;
    if ((ListingLayout(listingFormat) == 1 || ListingLayout(listingFormat) == 2) && !ResolveExistingFile(symbolFile))
        symbols = std::make_unique<std::ifstream>(symbolFile, std::ios::binary);

    const ListingInputs inputs{
        .format = listingFormat,
        .listingPath = path,
        .productName = productName,
        .version = version,
        .figures = figuresOf(session),
        .lines = lineMap.IntermediateLines(),
        .table = lineMap.LineAddresses(),
        .wordAt = [&](uint32_t a) { return a < program.image.words.size() ? program.image.words[a] : uint16_t(0xFFFF); },
        .entryAt = [&](uint32_t a) { return session.programMemory().GetCodeImageEntry(a); },
        .memoryStart = session.buildControl().memoryStart,
        .addressUnit = session.target().constants().programAddressUnit(),
        .instructionSet = *isa,
        .context = {.symbolic = listingFormat == 3,
                    .accessBankSplit = part.AccessBankSplit(),
                    .scratchAddress = part.ScratchAddress(),
                    .scratchSize = part.ScratchSize(),
                    .names = &names,
                    .dataMemory = &partRam,
                    .partName = part.DeviceName()},
        .configuration = configurationOf(session),
        .symbolMap = symbols.get(),
    };
    std::ostringstream text;
    WriteListingText(text, inputs);
    WriteWholeFile(session, path, text.str());
}

}  // namespace zul::compiler
