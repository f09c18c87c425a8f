// Gathering what the listing shows and writing it.
#include "ListingFile.h"

#include "CallTree.h"
#include "ConfigurationWords.h"
#include "Diagnostics.h"
#include "EncodedProgram.h"
#include "ErrorTable.h"
#include "FilePaths.h"
#include "LineMap.h"
#include "LinkedProgram.h"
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

// Gathers all that the listing shows and hands it to the text writer in one ListingInputs.
// WriteListingFile creates the file, sets the line map's layout, encodes the program, and then
// collects figures, configuration words, disassembler context and symbol map. PartRam lets the
// disassembler ask the selected part which addresses are general RAM. The inputs refer to locals
// of WriteListingFile, so they are used up before it returns.
class PartRam final : public isa::DataMemoryMap {
public:
    explicit PartRam(const SelectedPart& part) : part_(part) {}
    bool isGeneralRamByte(uint16_t address) const override { return part_.IsGeneralRamByte(address); }

private:
    const SelectedPart& part_;
};

// ROM figures come from the segment map, RAM and stack figures from the call tree. A worst
// interrupt depth of 0 makes the header print a single stack number.
ListingFigures figuresOf(const LinkedProgram& linked, const CallTree& tree) {
    const RomUsage rom = linked.segmentMap().ComputeRomUsage();
    const RamFigures ram = tree.ComputeRamUsage();
    const StackDepths stack = tree.GetStackDepths();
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

std::vector<ConfigurationLine> configurationOf(const LinkedProgram& linked) {
    const ConfigurationWords& fuses = linked.configurationWords();
    std::vector<ConfigurationLine> lines;
    if (!fuses.fusesGiven()) return lines;
    const SelectedPart& part = linked.part();
    // Words count from 1 and are added without gaps, so entry k - 1 is word k; the text writer
    // relies on this when it numbers them. The loop stops at the smaller of the part's word count
    // and kMaxFuseWords.
    for (uint8_t k = 1; k <= part.FuseWordCount() && k <= kMaxFuseWords; ++k)
        lines.push_back({fuses.fuseWord(k), part.FuseNamesForWord(k, fuses.fuseWord(k))});
    return lines;
}

}  // namespace

void WriteListingFile(const LinkedProgram& linked, const FileOutput& output, const CallTree& tree,
                      const std::string& listingPath, const std::string& symbolPath, uint16_t format,
                      const std::string& productName, const std::string& version, const isa::ListingNames& names) {
    const uint8_t listingFormat = static_cast<uint8_t>(format);
    std::string path = listingPath;
    if (!CreateListedFile(output, path, ListingLabel(listingFormat))) return;
    LineMap& lineMap = linked.lineMap();
    // The line map gets its header line count before its line addresses are read below: 12 for
    // format 1, 3 for format 2, 10 for the rest.
    lineMap.SetListingLayout(listingFormat, ListingHeaderLineCount(listingFormat));
    const EncodedProgram program = EncodeProgramMemory(linked);
    const isa::InstructionSet* isa = linked.target().instructionSet();
    // Without a disassembler no code line can be made. The early return also guards the
    // dereference of isa below, and no listing text is written.
    if (!isa) {
        output.diagnostics.SetErrorContext("LISTING no instruction set");
        output.diagnostics.ReportError(code::InternalError, report::AtErrorPosition);
        return;
    }
    const SelectedPart& part = linked.part();
    const PartRam partRam(part);

    // The symbol map of formats 1 and 2; without one the symbol section lists nothing.
    std::unique_ptr<std::ifstream> symbols;
    std::string symbolFile = symbolPath;
    // The file is opened when ResolveExistingFile returns false. Binary mode leaves carriage
    // returns in the lines, and the symbol section strips them. If opening fails, the first read
    // fails too, which gives the same empty section as a null stream.
    if ((ListingLayout(listingFormat) == 1 || ListingLayout(listingFormat) == 2) && !ResolveExistingFile(symbolFile))
        symbols = std::make_unique<std::ifstream>(symbolFile, std::ios::binary);

    // The lambdas capture program and linked by reference, and the context points at partRam and
    // names, so those must outlive this object. An address past the image reads as 0xFFFF instead
    // of indexing outside the word vector.
    const ListingInputs inputs{
        .format = listingFormat,
        .listingPath = path,
        .productName = productName,
        .version = version,
        .figures = figuresOf(linked, tree),
        .lines = lineMap.IntermediateLines(),
        .table = lineMap.LineAddresses(),
        .wordAt =
            [&](uint32_t a) { return a < program.image.words.size() ? program.image.words[a] : uint16_t(0xFFFF); },
        .entryAt = [&](uint32_t a) { return linked.programMemory().GetCodeImageEntry(a); },
        .memoryStart = linked.memoryStart(),
        .addressUnit = linked.target().constants().programAddressUnit(),
        .instructionSet = *isa,
        .context = {.symbolic = listingFormat == 3,
                    .accessBankSplit = part.AccessBankSplit(),
                    .scratchAddress = part.ScratchAddress(),
                    .scratchSize = part.ScratchSize(),
                    .scratchReserved = part.ReservedScratchMask(),
                    .names = &names,
                    .dataMemory = &partRam,
                    .partName = part.DeviceName()},
        .configuration = configurationOf(linked),
        .symbolMap = symbols.get(),
    };
    // The whole text is built in memory first, so the file is replaced with a complete listing.
    std::ostringstream text;
    WriteListingText(text, inputs);
    ReplaceWholeFile(output, path, text.str());
}

}  // namespace zul::compiler
