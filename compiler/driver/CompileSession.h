// CompileSession: the ground of one COMPILE call, which the compile driver makes and owns.
//
// In: the library's target, the copied arguments and the progress callback.
// Out: one object that owns what every stage of the compile stands on — the include path (filled
// when the compile is prepared), the output-file list, the diagnostics, the progress calls, the front
// end (the source reader, the user names, the scanner and the preprocessor), the device database and
// the selected part with its interrupt sources and configuration words.
// No stage takes the session: the driver hands each stage the value of what it reads and fills
// (ParseInputs, LinkPhaseTables, a LinkedProgram's ground, FileOutput; made in SessionPrograms.cpp). The
// parse stage (ParseStage.h: the parsed program the parse fills and the link takes over, the
// directives, the built-in library, the start-up code, the debug log and the parsers), what answers
// GETENV, the call tree and the COFF objects of #import are the compile's own, made beside the
// session where their stages run (CompileDriver.cpp).
// A session is made fresh for every COMPILE, so nothing of one compile can reach the next.
#pragma once

#include "CompileArguments.h"
#include "CompilerPaths.h"
#include "Diagnostics.h"
#include "FrontEnd.h"
#include "OutputFiles.h"
#include "Progress.h"

#include "DeviceDatabase.h"

#include <memory>

namespace zul::compiler {

class ConfigurationWords;
class InterruptSources;
class SelectedPart;
class Target;

class CompileSession {
public:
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
    // The front end, and its parts.
    FrontEnd& frontEnd() { return frontEnd_; }
    SourceReader& reader() { return frontEnd_.reader; }
    Scanner& scanner() { return frontEnd_.scanner; }
    UserNames& userNames() { return frontEnd_.userNames; }
    Preprocessor& preprocessor() { return frontEnd_.preprocessor; }
    SelectedPart& part() { return *part_; }
    InterruptSources& interrupts() { return *interrupts_; }
    ConfigurationWords& configurationWords() { return *configurationWords_; }

private:
    const Target& target_;
    const CompileArguments& arguments_;
    CompilerPaths paths_;
    OutputFiles outputFiles_;
    Diagnostics diagnostics_{outputFiles_};
    Progress progress_;
    FrontEnd frontEnd_;
    DeviceDatabase database_;
    std::unique_ptr<InterruptSources> interrupts_;
    std::unique_ptr<SelectedPart> part_;
    std::unique_ptr<ConfigurationWords> configurationWords_;
};

}  // namespace zul::compiler
