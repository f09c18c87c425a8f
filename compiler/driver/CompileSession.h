// CompileSession: the tables of one COMPILE call, which the compile driver makes and owns.
//
// In: the library's target, the copied arguments and the ground the compile driver made before the
// session (CompileGround.h: the paths, the output-file list, the diagnostics, the progress calls and
// the front end with its source reader, scanner, user names and preprocessor), or the progress
// callback to make a ground of its own from.
// Out: one object that owns the other tables of the compile — the device database, the directives,
// the selected part with its interrupt sources and configuration words, the built-in library, the
// parsed program (ParsedProgram.h: the identifier table and types, the data memory, the code labels,
// the procedures, the segment map, the #build record, program memory and the ROM data; made before
// the tables built from it; the link takes it over into the linked program the writers read).
// No stage takes the session: the driver hands each stage the value of what it reads and fills
// (ParseTables, CodeTables, the built-in library's BuiltinTables, a LinkedProgram's ground and facts,
// FileOutput; made in
// SessionPrograms.cpp), and the parsers, what answers GETENV, the call tree and the COFF objects of
// #import are the compile's own, made beside the session where their stages run (CompileDriver.cpp).
// A session is made fresh for every COMPILE, so nothing of one compile can reach the next.
#pragma once

#include "CompileArguments.h"
#include "Progress.h"

#include "DeviceDatabase.h"
#include "ParsedProgram.h"

#include <memory>

namespace zul::compiler {

class BuiltinLibrary;
struct CompileGround;
class CompilerPaths;
class ConfigurationWords;
class DebugLog;
class Diagnostics;
class Directives;
class InterruptSources;
class OutputFiles;
class Preprocessor;
class Scanner;
class SelectedPart;
class SourceReader;
class StartupCode;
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
    Directives& directives() { return *directives_; }
    SelectedPart& part() { return *part_; }
    InterruptSources& interrupts() { return *interrupts_; }
    ConfigurationWords& configurationWords() { return *configurationWords_; }
    BuiltinLibrary& builtins() { return *builtins_; }
    DebugLog& debugLog() { return *debugLog_; }
    // The program the parse fills (its tables are taken from it).
    ParsedProgram& program() { return program_; }
    StartupCode& startup() { return *startup_; }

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
    std::unique_ptr<Directives> directives_;
    std::unique_ptr<InterruptSources> interrupts_;
    std::unique_ptr<SelectedPart> part_;
    std::unique_ptr<ConfigurationWords> configurationWords_;
    std::unique_ptr<DebugLog> debugLog_;
    ParsedProgram program_;
    std::unique_ptr<BuiltinLibrary> builtins_;
    std::unique_ptr<StartupCode> startup_;
};

}  // namespace zul::compiler
