// CompileSession: the tables of one COMPILE call, which the compile driver makes and owns.
//
// In: the library's target, the copied arguments and the ground the compile driver made before the
// session (CompileGround.h: the paths, the output-file list, the diagnostics, the progress calls and
// the front end with its source reader, scanner, user names and preprocessor), or the progress
// callback to make a ground of its own from.
// Out: one object that owns the other tables of the compile — the device database, the selected
// part with its interrupt sources and configuration words, the parsed program (ParsedProgram.h: the
// identifier table and types, the data memory, the code labels, the procedures and the segment map;
// made before the tables built from it), program memory, ROM data and the #build record.
// No stage takes the session: the driver hands each stage the value of what it reads and fills
// (ParseInputs, CodeTables, LinkedProgram, FileOutput; made in SessionPrograms.cpp). The parse stage
// (ParseStage.h: the directives, the built-in library, the start-up code, the debug log and the
// parsers), what answers GETENV, the call tree and the COFF objects of #import are the compile's own,
// made beside the session where their stages run (CompileDriver.cpp).
// A session is made fresh for every COMPILE, so nothing of one compile can reach the next.
#pragma once

#include "BuildControl.h"
#include "CompileArguments.h"
#include "Progress.h"

#include "DeviceDatabase.h"
#include "ParsedProgram.h"

#include <memory>

namespace zul::compiler {

struct CompileGround;
class CompilerPaths;
class ConfigurationWords;
class Diagnostics;
struct FrontEnd;
class InterruptSources;
class OutputFiles;
class Preprocessor;
class ProgramMemory;
class RomData;
class Scanner;
class SelectedPart;
class SourceReader;
class Target;
class UserNames;

class CompileSession {
public:
    // A session on the ground the driver made, which outlives it.
    CompileSession(const Target& target, const CompileArguments& arguments, CompileGround& ground);
    // A session with a ground of its own, made from the callback.
    CompileSession(const Target& target, const CompileArguments& arguments, TCompileStatusProc callback);
    ~CompileSession();
    CompileSession(const CompileSession&) = delete;
    CompileSession& operator=(const CompileSession&) = delete;

    const Target& target() const { return target_; }
    const CompileArguments& arguments() const { return arguments_; }
    const Progress& progress() const { return progress_; }
    DeviceDatabase& database() { return database_; }

    CompilerPaths& paths() { return paths_; }
    OutputFiles& outputFiles() { return outputFiles_; }
    Diagnostics& diagnostics() { return diagnostics_; }
    // The front end's parts.
    SourceReader& reader() { return reader_; }
    Scanner& scanner() { return scanner_; }
    UserNames& userNames() { return userNames_; }
    Preprocessor& preprocessor() { return preprocessor_; }
    FrontEnd& frontEnd() { return frontEnd_; }
    SelectedPart& part() { return *part_; }
    InterruptSources& interrupts() { return *interrupts_; }
    ConfigurationWords& configurationWords() { return *configurationWords_; }
    // The program the parse fills (its tables are taken from it).
    ParsedProgram& program() { return program_; }
    ProgramMemory& programMemory() { return *programMemory_; }
    RomData& romData() { return *romData_; }
    BUILD_CONTROL_RECORD& buildControl() { return buildControl_; }

private:
    CompileSession(const Target& target, const CompileArguments& arguments, std::unique_ptr<CompileGround>&& own);
    CompileSession(const Target& target, const CompileArguments& arguments, CompileGround& ground,
                   std::unique_ptr<CompileGround>&& own);

    std::unique_ptr<CompileGround> ownGround_;  // when the session made its ground itself
    const Target& target_;
    const CompileArguments& arguments_;
    const Progress& progress_;
    DeviceDatabase database_;
    CompilerPaths& paths_;
    OutputFiles& outputFiles_;
    Diagnostics& diagnostics_;
    SourceReader& reader_;
    Scanner& scanner_;
    UserNames& userNames_;
    Preprocessor& preprocessor_;
    FrontEnd& frontEnd_;
    std::unique_ptr<InterruptSources> interrupts_;
    std::unique_ptr<SelectedPart> part_;
    std::unique_ptr<ConfigurationWords> configurationWords_;
    ParsedProgram program_;
    std::unique_ptr<ProgramMemory> programMemory_;
    std::unique_ptr<RomData> romData_;
    BUILD_CONTROL_RECORD buildControl_;
};

}  // namespace zul::compiler
