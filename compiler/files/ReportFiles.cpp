// Gathering the reports' figures from the compile.
#include "ReportFiles.h"

#include "CallTree.h"
#include "FilePaths.h"
#include "LinkedProgram.h"
#include "Preprocessor.h"
#include "ProcedureStore.h"
#include "ProgramMemory.h"
#include "SelectedPart.h"
#include "SourceReader.h"
#include "UserNames.h"
#include "WrittenFile.h"

#include <sstream>

namespace zul::compiler {

namespace {

// Element n - 1 must stay procedure n, because callees and the main procedure are given as
// numbers. So no procedure is skipped here, not even an unplaced one; the statistics report
// filters them itself.
std::vector<ReportProcedure> reportProcedures(const LinkedProgram& linked, const CallTree& tree) {
    const ProcedureStore& store = linked.procedures();
    const ProgramMemory& memory = linked.programMemory();
    std::vector<ReportProcedure> procedures;
    for (uint16_t n = 1; n <= store.count(); ++n) {
        const PROC_RECORD& record = store.procedure(n);
        ReportProcedure p;
        p.name = linked.userNames().GetUserIdName(record.identifier);
        p.root = record.kind == proc_kind::Root;
        p.inlined = record.kind == proc_kind::Inline;
        p.placed = record.placed != 0;
        // Both tests guard the read of the image on the next line: the record may have no image,
        // or an index beyond the last one. Such a procedure gets page 0 and is shown with "?" in
        // place of the page.
        p.fitted = record.imageIndex != kNoImage && record.imageIndex < memory.ImageCount();
        p.page = p.fitted ? static_cast<unsigned>(memory.Image(record.imageIndex).page) : 0;
        p.codeWords = record.codeWords;
        p.totalBytes = record.totalBytes;
        // True for at most one procedure, the one whose number the call tree gives; the tree
        // report marks it with "<==".
        p.beingAllocated = tree.ProcedureBeingAllocated() == n;
        // A call of a routine with no procedure of its own (the start-up routine, expanded into
        // main) is no branch of the tree.
        for (uint16_t callee : tree.Callees(record))
            if (callee != 0) p.callees.push_back(callee);
        // The record is moved, so p must not be used after this line.
        procedures.push_back(std::move(p));
    }
    return procedures;
}

CallTreeInputs callTreeOf(const LinkedProgram& linked, const CallTree& tree, const std::string& requested) {
    // The requested path supplies just the name at the top of the tree; the folder and the
    // extension are dropped.
    CallTreeInputs inputs{
        .rootName = FileStemOf(ToInternalPath(requested)),
        .mainProcedure = linked.procedures().FindProcedure(linked.userNames().MainProcId()),
        .procedures = reportProcedures(linked, tree),
    };
    // Only calls the tree shows count: a program whose main calls nothing gets an empty file.
    for (const ReportProcedure& p : inputs.procedures) inputs.hasLinks = inputs.hasLinks || !p.callees.empty();
    return inputs;
}

StatisticsInputs statisticsOf(const LinkedProgram& linked, const CallTree& tree) {
    StatisticsInputs inputs;
    const SourceReader& reader = linked.reader();
    // The list ends at the first missing entry or the first empty path, so entries after an empty
    // path are not counted.
    for (size_t n = 0; const SourceFileEntry* file = reader.GetSourceFileInfo(n); ++n) {
        if (file->path.empty()) break;
        inputs.files.push_back({file->path, file->lines, file->statements});
    }
    // Both ROM figures come from one computation: bytes and percentage, once without and once with
    // the unused fragments.
    const RomUsage rom = linked.segmentMap().ComputeRomUsage();
    inputs.romUsedBytes = rom.usedBytes;
    inputs.romBytesWithFragments = rom.usedBytesWithFragments;
    inputs.romPercent = rom.percent;
    inputs.romPercentWithFragments = rom.percentWithFragments;
    const RamFigures ram = tree.ComputeRamUsage();
    inputs.ramMainBytes = ram.mainBytes;
    inputs.ramMainPercent = ram.mainPercent;
    inputs.ramWorstBytes = ram.worstBytes;
    inputs.ramWorstPercent = ram.worstPercent;
    inputs.procedures = reportProcedures(linked, tree);
    const SegmentMap& segments = linked.segmentMap();
    // Segments are numbered from 1, like procedures, and are taken over in that order.
    for (uint16_t n = 1; n <= segments.SegmentCount(); ++n) {
        const ORG_SEGMENT& s = segments.Segment(n);
        inputs.segments.push_back({s.page, s.start, s.end, s.used});
    }
    return inputs;
}

// The main source's path with "tre" or "sta" after the last "." of its file name.
std::string reportPath(const LinkedProgram& linked, bool statistics) {
    const std::string& source = linked.reader().mainSourcePath();
    const size_t slash = source.rfind('/');
    const size_t dot = source.rfind('.');
    // A dot counts only after the last slash, so that a dot in a folder name is not taken for an
    // extension. "src/main.c" gives "src/main.tre", while "a.b/main" has no dot of its own and
    // gives "a.b/main.tre".
    const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasDot ? source.substr(0, dot + 1) : source + ".") + (statistics ? "sta" : "tre");
}

}  // namespace

void WriteTreeOrStatsFile(const LinkedProgram& linked, const FileOutput& output, const CallTree& tree,
                          const std::string& requested, bool statistics) {
    // The file's path follows from the main source, not from the requested path, which only the
    // call-tree report uses, for its top line.
    std::string path = reportPath(linked, statistics);
    // If the file cannot be created, nothing is gathered and no report is built.
    if (!CreateListedFile(output, path, statistics ? "Statistics" : "Call Tree")) return;
    // The report is built in memory and replaces the file's content in one call. A call-tree
    // report that has nothing to show leaves this text empty.
    std::ostringstream text;
    if (statistics)
        WriteStatisticsReport(text, statisticsOf(linked, tree));
    else
        WriteCallTreeReport(text, callTreeOf(linked, tree, requested));
    ReplaceWholeFile(output, path, text.str());
}

CompilerSettings CompilerSettingsOf(const LinkedProgram& linked) {
    const SelectedPart& part = linked.part();
    // The A/D width is forced to 0 for a part whose converter type is 0, whatever the part gives
    // as its result bits. WriteCompilerSettings then leaves out the "ADC Range" line.
    return CompilerSettings{
        .processor = part.DeviceName(),
        .pointerBits = part.PointerBits(),
        .adcResultBits = part.AdcType() != 0 ? part.AdcResultBits() : 0u,
        .optimization = linked.optimization(),
        .typeSettings = linked.typeSettings(),
        .icdProvisions = part.IcdMode(),
        .commandLineDefines = linked.preprocessor().commandLineDefineTexts(),
    };
}

}  // namespace zul::compiler
