// Gathering the reports' figures from the compile.
#include "ReportFiles.h"

#include "CallTree.h"
#include "CompileSession.h"
#include "Directives.h"
#include "FilePaths.h"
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

std::vector<ReportProcedure> reportProcedures(CompileSession& session)
{
    const ProcedureStore& store = session.procedures();
    const ProgramMemory& memory = session.programMemory();
    const CallTree& tree = session.callTree();
    std::vector<ReportProcedure> procedures;
    for (uint16_t n = 1; n <= store.count(); ++n) {
        const PROC_RECORD& record = store.procedure(n);
        ReportProcedure p;
        p.name = session.userNames().GetUserIdName(record.identifier);
        p.root = record.kind == proc_kind::Root;
        p.inlined = record.kind == proc_kind::Inline;
        p.placed = record.placed != 0;
        p.fitted = record.imageIndex != kNoImage && record.imageIndex < memory.ImageCount();
        p.page = p.fitted ? static_cast<unsigned>(memory.Image(record.imageIndex).page) : 0;
        p.codeWords = record.codeWords;
        p.totalBytes = record.totalBytes;
        p.beingAllocated = tree.ProcedureBeingAllocated() == n;
        // A call of a routine with no procedure of its own (the start-up routine, expanded into
        // main) is no branch of the tree.
        for (uint16_t callee : tree.Callees(record))
            if (callee != 0)
                p.callees.push_back(callee);
        procedures.push_back(std::move(p));
    }
    return procedures;
}

CallTreeInputs callTreeOf(CompileSession& session, const std::string& requested)
{
    CallTreeInputs inputs{
        .rootName = FileStemOf(ToInternalPath(requested)),
        .mainProcedure = session.procedures().FindProcedure(session.userNames().MainProcId()),
        .procedures = reportProcedures(session),
    };
    // Only calls the tree shows count: a program whose main calls nothing gets an empty file.
    for (const ReportProcedure& p : inputs.procedures)
        inputs.hasLinks = inputs.hasLinks || !p.callees.empty();
    return inputs;
}

StatisticsInputs statisticsOf(CompileSession& session)
{
    StatisticsInputs inputs;
    const SourceReader& reader = session.reader();
    for (size_t n = 0; const SourceFileEntry* file = reader.GetSourceFileInfo(n); ++n) {
        if (file->path.empty())
            break;
        inputs.files.push_back({file->path, file->lines, file->statements});
    }
    const RomUsage rom = session.segmentMap().ComputeRomUsage();
    inputs.romUsedBytes = rom.usedBytes;
    inputs.romBytesWithFragments = rom.usedBytesWithFragments;
    inputs.romPercent = rom.percent;
    inputs.romPercentWithFragments = rom.percentWithFragments;
    const RamFigures ram = session.callTree().ComputeRamUsage();
    inputs.ramMainBytes = ram.mainBytes;
    inputs.ramMainPercent = ram.mainPercent;
    inputs.ramWorstBytes = ram.worstBytes;
    inputs.ramWorstPercent = ram.worstPercent;
    inputs.procedures = reportProcedures(session);
    const SegmentMap& segments = session.segmentMap();
    for (uint16_t n = 1; n <= segments.SegmentCount(); ++n) {
        const ORG_SEGMENT& s = segments.Segment(n);
        inputs.segments.push_back({s.page, s.start, s.end, s.used});
    }
    return inputs;
}

// The main source's path with "tre" or "sta" after the last "." of its file name.
std::string reportPath(CompileSession& session, bool statistics)
{
    const std::string& source = session.reader().mainSourcePath();
    const size_t slash = source.rfind('/');
    const size_t dot = source.rfind('.');
    const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasDot ? source.substr(0, dot + 1) : source + ".") + (statistics ? "sta" : "tre");
}

}  // namespace

void WriteTreeOrStatsFile(CompileSession& session, const std::string& requested, bool statistics)
{
    std::string path = reportPath(session, statistics);
    if (!CreateListedFile(session, path, statistics ? "Statistics" : "Call Tree"))
        return;
    std::ostringstream text;
    if (statistics)
        WriteStatisticsReport(text, statisticsOf(session));
    else
        WriteCallTreeReport(text, callTreeOf(session, requested));
    WriteWholeFile(session, path, text.str());
}

CompilerSettings CompilerSettingsOf(CompileSession& session)
{
    const SelectedPart& part = session.part();
    return CompilerSettings{
        .processor = part.DeviceName(),
        .pointerBits = part.PointerBits(),
        .adcResultBits = part.AdcType() != 0 ? part.AdcResultBits() : 0u,
        .optimization = session.arguments().optimization,
        .typeSettings = session.directives().GetTypeSettingsCode(),
        .icdProvisions = part.IcdMode(),
        .commandLineDefines = session.preprocessor().commandLineDefineTexts(),
    };
}

}  // namespace zul::compiler
