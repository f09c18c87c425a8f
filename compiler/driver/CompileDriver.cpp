// The compile driver: PrepareCompile, StartCompile, CompileSetup, CompileTopLevel, the guarded link
// and output phases, the memory summary and ReturnCompileResults.
#include "CompileDriver.h"

#include "BuiltinLibrary.h"
#include "CallTree.h"
#include "CodegenLinkPhases.h"
#include "CoffImport.h"
#include "CompilerPaths.h"
#include "CompilerVersion.h"
#include "CompileSession.h"
#include "DebugLog.h"
#include "DeviceRecord.h"
#include "Diagnostics.h"
#include "Directives.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "ExprRecord.h"
#include "FilePaths.h"
#include "GetEnv.h"
#include "InterruptSources.h"
#include "LineMap.h"
#include "LinkPhases.h"
#include "OutputFiles.h"
#include "OutputFileWriters.h"
#include "ParseStage.h"
#include "Preprocessor.h"
#include "ProcedureStore.h"
#include "RomData.h"
#include "Scanner.h"
#include "SelectedPart.h"
#include "SessionPrograms.h"
#include "SourceReader.h"
#include "StartupCode.h"
#include "Target.h"
#include "Types.h"
#include "UserNames.h"

#include "AsciiCase.h"
#include "IniFile.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

namespace zul::compiler {

unsigned SecondsOfDay() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<unsigned>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

unsigned ElapsedCompileSeconds(unsigned startSecondsOfDay, unsigned nowSecondsOfDay) {
    constexpr unsigned kSecondsPerDay = 24 * 3600;
    return (nowSecondsOfDay + kSecondsPerDay - startSecondsOfDay) % kSecondsPerDay + 1;
}

namespace {

class CompileDriver {
public:
    CompileDriver(CompileSession& session, ParseStage& parse, std::function<CompileStages()> makeStages)
        : session_(session),
          parse_(parse),
          makeStages_(std::move(makeStages)),
          args_(session.arguments()),
          diagnostics_(session.diagnostics()),
          reader_(session.reader()),
          scanner_(session.scanner()),
          progress_(session.progress()) {}

    CompileOutcome run();

private:
    void PrepareCompile();
    void StartCompile();
    void CompileSetup();
    void readProjectIncludes();
    void CompileTopLevel();
    void GuardedCompileAndWrite();
    static bool ProgramHasWideValues(const ParsedProgram& program);
    void RunCompileAndWrite(const std::string& name);
    void WriteTreeFile();
    void WriteStatisticsFile();
    void ReportMemoryUsage();
    CompileOutcome ReturnCompileResults();

    // The program the parse filled, in the parse stage until the link takes it over.
    ParsedProgram& program() { return linked_ ? linked_->program() : parse_.program(); }
    // The same as far as the parse got, main's "{" taken from the parse when it ended or, when it
    // did not end, when the program is first asked for.
    ParsedProgram& parsed();
    // The program as the link left it, made when it is first asked for: once the link has run as far
    // as it got. It takes the parsed program over.
    LinkedProgram& linked();
    bool clean() const { return diagnostics_.errorCount() == 0; }
    bool enterPhase(char letter, bool runs);
    void reportEcerror(const Ecerror& error);
    void reportDamagedDatabase(const DeviceDatabaseError& error);
    void reportUnexpected(const std::string& message, const std::string& where);
    void writing(uint32_t code, const std::string& path) const;
    unsigned elapsedSeconds() const { return ElapsedCompileSeconds(startSeconds_, SecondsOfDay()); }

    CompileSession& session_;
    ParseStage& parse_;
    // Makes the link and output stages once the parse has ended (run()).
    std::function<CompileStages()> makeStages_;
    CompileStages stages_;
    const CompileArguments& args_;
    Diagnostics& diagnostics_;
    SourceReader& reader_;
    Scanner& scanner_;
    const Progress& progress_;
    // The linked program, which the writers and the tree and statistics files read.
    std::optional<LinkedProgram> linked_;

    // The frame of one call.
    std::string sourcePath_;
    std::string sourceBasePath_;
    std::string sourceExtension_;
    std::string sourceName_;  // the file name without folder and extension
    std::string outputExtension_;
    std::string listingExtension_;
    std::string outputBasePath_;
    std::string summary_;
    std::string debuggerSuffix_;
    uint8_t status_ = code::NoErrors;
    unsigned startSeconds_ = 0;
    bool symbolFileWritten_ = false;
    char phase_ = ' ';
    bool mainLineTaken_ = false;
};

CompileOutcome CompileDriver::run() {
    PrepareCompile();
    try {
        StartCompile();
        if (status_ == code::NoErrors) CompileTopLevel();
    } catch (const Ecerror& error) {
        reportEcerror(error);
    } catch (const DeviceDatabaseError& error) {
        reportDamagedDatabase(error);
    } catch (const std::exception& error) {
        reportUnexpected(error.what(), "COMPILE SOURCE");
    } catch (...) {
        reportUnexpected("unknown exception", "COMPILE SOURCE");
    }
    reader_.CloseSourceFiles();
    // No output may be written over the source or one of its includes.
    for (size_t n = 0; const SourceFileEntry* file = reader_.GetSourceFileInfo(n); ++n)
        session_.outputFiles().AddInputFile(file->path);
    stages_ = makeStages_();
    if (clean()) GuardedCompileAndWrite();
    if (session_.part().MeasuringScratchUse() || session_.part().RamCheckOnly()) {
        reader_.CloseIntermediateFile(true);
        diagnostics_.CloseDiagnostics(true);
        CompileOutcome outcome;
        outcome.results.status = clean() ? code::NoErrors : diagnostics_.GetFirstError().code;
        return outcome;
    }
    WriteTreeFile();
    WriteStatisticsFile();
    diagnostics_.SetErrorContext("");
    if (clean() && args_.errorFormat < 2) diagnostics_.ReportError(code::NoErrors, report::AtErrorPosition);
    if (clean() && program().buildControl().exportMode == 0) ReportMemoryUsage();
    parse_.debugLog().Close();
    return ReturnCompileResults();
}

void CompileDriver::PrepareCompile() {
    symbolFileWritten_ = false;
    startSeconds_ = SecondsOfDay();
    CompilerPaths& paths = session_.paths();
    paths.SetCompilerPaths(args_.compilerDirectory, args_.includeDirectories, args_.defaultIncludeDirectories);
    session_.database().SetDeviceFile(paths.deviceDatabasePath());
    sourcePath_ = ToInternalPath(args_.sourcePath);
    outputExtension_ = zul::LowerCaseAscii(args_.hexExtension);
    listingExtension_ = zul::LowerCaseAscii(args_.listingExtension);
}

void CompileDriver::StartCompile() {
    // The extension: up to three characters after a "." among the last four of the file name.
    const std::string name = FileNameOf(sourcePath_);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && name.size() - dot <= 4) {
        sourceExtension_ = name.substr(dot + 1);
        sourceBasePath_ = sourcePath_.substr(0, sourcePath_.size() - (name.size() - dot));
    } else {
        sourceExtension_ = "C";
        sourceBasePath_ = sourcePath_;
    }
    sourceName_ = FileNameOf(sourceBasePath_);
    const Progress& progress = progress_;
    progress.send(kShowLine, "Compiling: " + sourceName_ + "." + sourceExtension_, progress::Compiling);
    progress.send(kShowLine, "in " + DirectoryOf(sourceBasePath_), progress::SourceFolder);
    progress.send(kShowLine, "  ", progress::Blank);

    debuggerSuffix_ = (args_.outputFlags & output_flag::ForDebugger) ? " ICD=1" : "";
    status_ = code::NoErrors;
    CompileSetup();
    if (status_ == code::NoErrors) {
        parse_.startup().InitGlobalAllocation();
        session_.userNames().markSourceStart();
        uint8_t kind;
        uint32_t value;
        while (scanner_.PeekTokenKind() == token::Nothing && status_ == code::NoErrors)
            scanner_.GetToken(kind, value, status_);
    }
    if (status_ == code::NoErrors && scanner_.PeekTokenKind() != token::Error && !session_.part().IsDeviceSelected())
        status_ = code::DeviceRequired;
    if (status_ != code::NoErrors) status_ = diagnostics_.ReportError(status_, report::AtErrorPosition);
}

// The per-compile set-up. The error file is created before anything that can report, so every
// early error has a place to go.
void CompileDriver::CompileSetup() {
    diagnostics_.Reset(args_.errorFormat);
    reader_.Reset();
    scanner_.Reset();
    session_.userNames().Reset();
    parse_.directives().Reset(debuggerSuffix_, args_.optimization);
    session_.part().ResetTargetOptions();
    parse_.builtins().ParseUseRtos("");
    session_.interrupts().LoadInterruptList(session_.target().constants().family);
    session_.outputFiles().Reset();
    program().buildControl() = BUILD_CONTROL_RECORD{};

    if (sourceBasePath_.empty()) {
        // No source named: there is nothing to read and no place for an error file.
        diagnostics_.SetRequestText("D");
        status_ = code::FileCannotBeOpened;
        return;
    }
    std::error_code ec;
    const std::string absolute = std::filesystem::absolute(sourceBasePath_, ec).string();
    if (!ec) sourceBasePath_ = absolute;
    const std::string mainSource = sourceBasePath_ + "." + sourceExtension_;
    reader_.setMainSourcePath(mainSource);
    const std::string opened = FindInputFile(mainSource).value_or(mainSource);
    session_.outputFiles().AddInputFile(opened);

    const std::string errorFile = diagnostics_.OpenErrorFile(sourceBasePath_);
    if (errorFile.empty()) {
        diagnostics_.SetErrorName(sourceBasePath_ + ".err");
        status_ = code::CannotOpenForWrite;
        return;
    }
    readProjectIncludes();

    if (!reader_.OpenMainSource(opened)) {
        diagnostics_.SetRequestText("D" + mainSource);
        status_ = code::FileCannotBeOpened;
    } else {
        session_.preprocessor().Reset(args_.defines);
        std::string intermediate = sourceBasePath_ + ".$$$";
        const int created = session_.outputFiles().CreateOutputFile(intermediate, "Diagnostics");
        if (created != OutputFiles::kCreated || !reader_.OpenIntermediateFile(intermediate)) {
            diagnostics_.SetErrorName(intermediate + OutputFiles::RefusalNote(created));
            status_ = code::CannotOpenForWrite;
        }
    }
    session_.outputFiles().AddListLine("Errors", errorFile);
}

// The project file "<base>.pjt" is a settings file: its [Directories] Include list goes in front
// of the include search path.
void CompileDriver::readProjectIncludes() {
    const std::optional<std::string> project = FindInputFile(sourceBasePath_ + ".pjt");
    if (!project) return;
    zul::IniFile settings(*project);
    if (!settings.load()) return;
    session_.paths().PrependProjectIncludes(settings.readString("Directories", "Include"));
}

void CompileDriver::CompileTopLevel() {
    parse_.topLevel.CompileTopLevel();
    parsed();
}

ParsedProgram& CompileDriver::parsed() {
    ParsedProgram& program = this->program();
    if (!mainLineTaken_) {
        program.setMainDefinitionLine(parse_.topLevel.mainDefinitionLine());
        mainLineTaken_ = true;
    }
    return program;
}

LinkedProgram& CompileDriver::linked() {
    if (!linked_) {
        ParsedProgram& program = parsed();
        linked_.emplace(
            stages_.link->Linked(std::move(program), LinkedGroundOf(session_), LinkedFactsOf(session_, parse_)));
    }
    return *linked_;
}

// An Ecerror of the output stage is reported and counted like any other error, so the error file
// and the status agree.
void CompileDriver::GuardedCompileAndWrite() {
    try {
        if (program().buildControl().exportMode == 0)
            RunCompileAndWrite(program().buildControl().file);
        else
            throw Ecerror(code::LinkerFunctionNotAvailable);
    } catch (const Ecerror& error) {
        reportEcerror(error);
    } catch (const DeviceDatabaseError& error) {
        reportDamagedDatabase(error);
    } catch (const std::exception& error) {
        reportUnexpected(error.what(), std::string("OUTPUT FILE ") + phase_);
    } catch (...) {
        reportUnexpected("unknown exception", std::string("OUTPUT FILE ") + phase_);
    }
}

void CompileDriver::reportEcerror(const Ecerror& error) {
    status_ = error.code();
    diagnostics_.SetErrorContext(error.what());
    diagnostics_.ReportError(error.code(), report::AtErrorPosition);
}

// A device database that cannot be read is a fault of the installation, not of the compiler: the
// file that cannot be read, with the reader's reason, as the error.
void CompileDriver::reportDamagedDatabase(const DeviceDatabaseError& error) {
    status_ = code::FileCannotBeOpened;
    diagnostics_.SetRequestText("");
    diagnostics_.SetErrorContext(error.what());
    diagnostics_.ReportError(code::FileCannotBeOpened, report::AtErrorPosition);
}

void CompileDriver::reportUnexpected(const std::string& message, const std::string& where) {
    diagnostics_.SetErrorContext(message);
    diagnostics_.ReportError(code::MoreInfo, report::AtErrorPosition);
    diagnostics_.SetErrorContext(where);
    diagnostics_.ReportError(code::InternalError, report::AtErrorPosition);
}

bool CompileDriver::enterPhase(char letter, bool runs) {
    phase_ = letter;
    return runs;
}

void CompileDriver::writing(uint32_t code, const std::string& path) const {
    progress_.send(kShowLine, "     Writing " + path, code);
}

bool CompileDriver::ProgramHasWideValues(const ParsedProgram& program) {
    const Types& types = program.types();
    auto wide = [&](const OPERAND_RECORD& operand) {
        return operand.kind != operand_kind::None && types.TypeByteSize(operand.type) >= 2;
    };
    for (const PR_ITEM& item : program.procedures().store().items)
        if (item.kind != pr_kind::MachCode && (wide(item.a) || wide(item.b) || wide(item.c))) return true;
    return false;
}

void CompileDriver::RunCompileAndWrite(const std::string& name) {
    const std::string hexPath = name.empty() ? sourceBasePath_ + "." + outputExtension_ : ToInternalPath(name);
    outputBasePath_ = WithoutExtension(hexPath);
    const uint8_t debugKind = args_.debugKind;
    const TargetConstants& target = session_.target().constants();

    // Values of two bytes or more pass through scratch bytes 2 and 3 (a 2-byte W value's high byte is
    // byte 3): the large scratch area is reserved before any variable is placed, for two-byte
    // pointers and for any such value the program computes (a constant table's index, for one).
    if (session_.part().PointerSize() > 1 || ProgramHasWideValues(parsed())) session_.part().UseLargeScratch();
    progress_.send(kShowLine, "     Linking", progress::Linking);
    if (enterPhase('A', true)) stages_.link->BuildCallTree();
    if (enterPhase('B', clean())) stages_.link->AllocateProcedureRam();
    if (enterPhase('C', clean())) stages_.link->PlaceReturnAndAliases();
    if (enterPhase('D', clean())) stages_.link->PlaceImportedRam();
    if (session_.part().RamCheckOnly()) return;
    if (enterPhase('E', clean())) stages_.link->BuildCinitRoutine(parsed().mainDefinitionLine() + 1);
    if (enterPhase('F', parse_.debugLog().isOpen())) stages_.link->DumpProcedureTable();
    if (enterPhase('G', clean())) stages_.link->LayoutProgram();
    if (enterPhase('H', clean())) program().romData().AddFuseAndIdData();
    if (enterPhase('I', clean())) stages_.link->PlaceImportedCode();
    if (enterPhase('J', clean())) stages_.link->WriteImportedCode();
    if (enterPhase('K', clean())) stages_.link->ResolveCodeLabels();
    // The ID checksum of phase H sums the program as the image holds it: labels resolved, imported
    // code written.
    if (enterPhase('H', clean())) program().romData().CompleteIdChecksum();
    // A measuring compile ends with the code: its scratch use is known, it writes nothing.
    if (session_.part().MeasuringScratchUse()) return;
    const LinkedProgram& linked = this->linked();
    if (enterPhase('L', clean() && args_.hexKind != 255)) {
        writing(progress::WritingHex, hexPath);
        stages_.writers->WriteHexOutput(linked, hexPath, args_.hexKind);
    }
    const bool symbolsWanted = !(args_.outputFlags & output_flag::NoSymbolFile) || debugKind == 1 || debugKind == 3;
    if (enterPhase('M', (clean() || diagnostics_.GetDiagnosticCount(3) != 0) && symbolsWanted)) {
        writing(progress::WritingSymbols, sourceName_ + ".sym");
        stages_.writers->WriteSymbolFile(linked, outputBasePath_ + ".sym", debugKind == 2);
        symbolFileWritten_ = true;
    }
    if (enterPhase('N', clean() && args_.listingFormat != 255)) {
        writing(progress::WritingListing, sourceName_ + "." + listingExtension_);
        stages_.writers->WriteListingFile(linked, outputBasePath_ + "." + listingExtension_, outputBasePath_ + ".sym",
                                          args_.listingFormat, target.productName, kCompilerVersion);
    }
    if (enterPhase('O', clean() && (debugKind == 1 || debugKind == 3 || debugKind == 4))) {
        if (debugKind == 4)
            writing(progress::WritingCoff, outputBasePath_ + ".cof");
        else
            writing(progress::WritingCod, outputBasePath_ + ".cod");
        stages_.writers->WriteDebugFile(linked, outputBasePath_, sourceExtension_, debugKind);
    }
    if (enterPhase('P', clean() && !(args_.outputFlags & output_flag::NoProjectFile))) {
        writing(progress::WritingProject, sourceBasePath_ + ".pjt");
        stages_.writers->WriteProjectFile(linked, sourceBasePath_, sourceExtension_, kCompilerVersion, debugKind,
                                          target.productName);
    }
    if (enterPhase('Q', clean() && debugKind == 2)) {
        writing(progress::WritingMap, outputBasePath_ + ".map");
        stages_.writers->WriteDebugFile(linked, outputBasePath_, sourceExtension_, 2);
    }
}

void CompileDriver::WriteTreeFile() {
    if (!(args_.outputFlags & output_flag::CallTree) || program().buildControl().exportMode != 0) return;
    if (!clean() && diagnostics_.GetFirstError().code != code::OutOfRom) return;
    writing(progress::WritingTree, sourceName_ + ".tre");
    stages_.writers->WriteTreeOrStatsFile(linked(), sourceBasePath_ + ".tre", false);
}

void CompileDriver::WriteStatisticsFile() {
    if (!clean() || program().buildControl().exportMode != 0 || !(args_.outputFlags & output_flag::Statistics)) return;
    writing(progress::WritingStatistics, sourceName_ + ".sta");
    stages_.writers->WriteTreeOrStatsFile(linked(), sourceBasePath_ + ".sta", true);
}

void CompileDriver::ReportMemoryUsage() {
    const unsigned romPercent = stages_.link->ComputeRomUsage();
    const std::string rom = std::to_string(romPercent);
    const RamUsage ram = stages_.link->ComputeRamUsage();
    const std::string ramText = std::to_string(ram.mainLevel) + "%" + " - " + std::to_string(ram.worstCase) + "%";
    summary_ = "No errors.\r\n\nMemory usage:  \r\n          ROM=" + rom + "%\r\n      RAM=" + ramText;

    const Progress& progress = progress_;
    progress.send(kShowHeading, "Memory usage:", progress::MemoryHeading);
    progress.send(romPercent, "          ROM=" + rom + "%", progress::RomUsage);
    progress.send(ram.worstCase, "      RAM=" + ramText, progress::RamUsage);
    if (args_.errorFormat > 1)
        diagnostics_.WriteErrorFileLine("      Memory usage:   ROM=" + rom + "%      RAM=" + ramText);
    if (progress.reportsOn()) {
        const CompileStatistics statistics = reader_.GetCompileStatistics();
        progress.send(kShowLine,
                      "Files: " + std::to_string(statistics.files) + ",  Statements: " +
                          std::to_string(statistics.statements) + ",  Time: " + std::to_string(elapsedSeconds()) +
                          " Sec" + ",  Lines: " + std::to_string(statistics.lines),
                      progress::Summary);
    }
}

CompileOutcome CompileDriver::ReturnCompileResults() {
    const uint16_t flags = args_.outputFlags;
    const FirstError first = diagnostics_.GetFirstError();
    CompileOutcome outcome;
    CompileResults& results = outcome.results;
    results.status = clean() ? code::NoErrors : first.code;
    results.line = first.line;
    results.column = first.firstColumn;
    results.lastColumn = first.lastColumn;
    if (flags & output_flag::KeepIntermediate)
        progress_.send(kShowLine, "     Keeping " + sourceName_ + ".$$$", progress::KeepingIntermediate);
    const bool deleteIntermediate = !(flags & output_flag::KeepIntermediate);
    reader_.CloseIntermediateFile(deleteIntermediate);
    const std::string counts = diagnostics_.CloseDiagnostics(deleteIntermediate);
    if (symbolFileWritten_) session_.outputFiles().AppendOutputFileList(outputBasePath_ + ".sym");
    progress_.sendWhenOn(kShowLine, counts + ",  Time: " + std::to_string(elapsedSeconds()) + " Seconds",
                         progress::End);
    results.deviceId = session_.part().ProcessorId();
    if (clean()) {
        results.firstErrorText = program().buildControl().exportMode == 0 ? summary_ : "";
        results.firstErrorFile = "";
    } else {
        results.firstErrorText = first.message;
        results.firstErrorFile = first.file.empty() ? "???" : first.file;
    }
    outcome.linesRead = reader_.linesRead();
    return outcome;
}

class UnavailableLinkPhases final : public LinkPhases {
public:
    explicit UnavailableLinkPhases(const char* coreName) : coreName_(coreName) {}
    void BuildCallTree() override {
        throw Ecerror(code::InternalError,
                      std::string("code generation for ") + coreName_ + " is not available in this compiler build");
    }

private:
    const char* coreName_;
};

}  // namespace

CompileStages MakeCompileStages(const LinkPhaseTables& tables, const CompileArguments& arguments,
                                const FileOutput& output, const CompilerPaths& paths, CallTree& tree,
                                CoffImport& imports) {
    CompileStages stages;
    if (tables.target.layout() != nullptr)
        stages.link = std::make_unique<CodegenLinkPhases>(tables, tree, imports);
    else
        stages.link = std::make_unique<UnavailableLinkPhases>(tables.target.constants().coreName);
    stages.writers = std::make_unique<OutputFileWriters>(output, arguments, paths, tree, imports);
    return stages;
}

namespace {

// One compile of the session through every stage, with the objects that live beside it for the
// length of the compile.
CompileOutcome RunStages(CompileSession& session, const StagesHook& hook) {
    // What GETENV in the source asks: the selected part and the build.
    const GetEnv environment(session.target(), session.part(), session.configurationWords(), session.interrupts());
    session.preprocessor().setEnvironment(environment);
    // The parsed program, the directives, the built-in library, the start-up code and the debug log,
    // and the parsers that read the source into them.
    ParseStage parse(ParseInputsOf(session));
    // The COFF objects of #import: read while the directives run, placed and written by the link,
    // listed by the debug-file writer.
    CoffImport imports(CoffImportTablesOf(session, parse));
    parse.directives().setObjectImport(imports);
    // The call tree the link builds and lays the program out by, which the listing and the tree and
    // statistics files report.
    CallTree tree(CallTreeTablesOf(session, parse));
    // The link and output stages, made once the parse has ended.
    auto makeStages = [&] {
        const LinkPhaseTables tables = LinkPhaseTablesOf(session, parse);
        CompileStages stages =
            MakeCompileStages(tables, session.arguments(), FileOutputOf(session), session.paths(), tree, imports);
        if (hook) hook(tables, stages);
        return stages;
    };
    CompileDriver driver(session, parse, makeStages);
    return driver.run();
}

// The compiles before the real one where the core reserves scratch bytes by use, silent and writing
// no output: the first places the variables beside the whole scratch area; only when they find no
// room there the second, measuring compile gives the bytes its code named (none when it did not
// compile clean: the real compile then reserves the whole area and reports what it finds). A
// program with room for its variables is compiled as it always was.
std::optional<uint32_t> ScratchBytesByUse(const Target& target, const CompileArguments& arguments,
                                          const StagesHook& hook) {
    auto silent = [&](bool measuring, uint32_t& used) {
        CompileSession session(target, arguments, nullptr);
        if (measuring)
            session.part().MeasureScratchUse();
        else
            session.part().CheckRamOnly();
        const uint8_t status = RunStages(session, hook).results.status;
        used = session.part().ScratchBytesUsed();
        return status;
    };
    uint32_t used = 0;
    if (silent(false, used) != code::NotEnoughRam) return std::nullopt;
    if (silent(true, used) != code::NoErrors) return std::nullopt;
    return used;
}

}  // namespace

CompileOutcome RunCompile(const Target& target, const CompileArguments& arguments, TCompileStatusProc callback,
                          const StagesHook& hook) {
    const std::optional<uint32_t> scratchUsed =
        target.constants().scratchByUse ? ScratchBytesByUse(target, arguments, hook) : std::nullopt;
    CompileSession session(target, arguments, callback);
    if (scratchUsed) session.part().ReserveScratchBytes(*scratchUsed);
    return RunStages(session, hook);
}

}  // namespace zul::compiler
