// The compile session: construction of every unit of one compile.
#include "CompileSession.h"

#include "CompileGround.h"
#include "CompilerPaths.h"
#include "ConfigurationWords.h"
#include "Diagnostics.h"
#include "FrontEnd.h"
#include "InterruptSources.h"
#include "OutputFiles.h"
#include "ProgramMemory.h"
#include "RomData.h"
#include "SelectedPart.h"
#include "Target.h"

namespace zul::compiler {

CompileSession::CompileSession(const Target& target, const CompileArguments& arguments, TCompileStatusProc callback)
    : CompileSession(target, arguments, std::make_unique<CompileGround>(target, arguments, callback)) {}

CompileSession::CompileSession(const Target& target, const CompileArguments& arguments, CompileGround& ground)
    : CompileSession(target, arguments, ground, nullptr) {}

CompileSession::CompileSession(const Target& target, const CompileArguments& arguments,
                               std::unique_ptr<CompileGround>&& own)
    : CompileSession(target, arguments, *own, std::move(own)) {}

CompileSession::CompileSession(const Target& target, const CompileArguments& arguments, CompileGround& ground,
                               std::unique_ptr<CompileGround>&& own)
    : ownGround_(std::move(own)),
      target_(target),
      arguments_(arguments),
      progress_(ground.progress),
      paths_(ground.paths),
      outputFiles_(ground.outputFiles),
      diagnostics_(ground.diagnostics),
      reader_(ground.frontEnd.reader),
      scanner_(ground.frontEnd.scanner),
      userNames_(ground.frontEnd.userNames),
      preprocessor_(ground.frontEnd.preprocessor),
      frontEnd_(ground.frontEnd),
      interrupts_(std::make_unique<InterruptSources>()),
      part_(std::make_unique<SelectedPart>(target, database_, *interrupts_)),
      configurationWords_(std::make_unique<ConfigurationWords>(target, *part_, reader_)),
      program_(target, diagnostics_, reader_, scanner_, userNames_, *part_, *interrupts_),
      programMemory_(std::make_unique<ProgramMemory>(target, *part_, program_.segmentMap(), buildControl_, scanner_,
                                                     program_.procedures(), userNames_)),
      romData_(std::make_unique<RomData>(target, *part_, *configurationWords_, *programMemory_, diagnostics_)) {}

CompileSession::~CompileSession() = default;

}  // namespace zul::compiler
