// The compile session: construction of every unit of one compile.
#include "CompileSession.h"

#include "BuiltinLibrary.h"
#include "CompileGround.h"
#include "CompilerPaths.h"
#include "ConfigurationWords.h"
#include "DebugLog.h"
#include "Diagnostics.h"
#include "Directives.h"
#include "FrontEnd.h"
#include "InterruptSources.h"
#include "OutputFiles.h"
#include "SelectedPart.h"
#include "SessionPrograms.h"
#include "StartupCode.h"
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
      interrupts_(std::make_unique<InterruptSources>()),
      part_(std::make_unique<SelectedPart>(target, database_, *interrupts_)),
      configurationWords_(std::make_unique<ConfigurationWords>(target, *part_, reader_)),
      debugLog_(std::make_unique<DebugLog>()),
      program_(target, diagnostics_, reader_, scanner_, userNames_, *part_, *interrupts_, *configurationWords_),
      builtins_(std::make_unique<BuiltinLibrary>(BuiltinTables{
          .target = target,
          .database = database_,
          .diagnostics = diagnostics_,
          .scanner = scanner_,
          .userNames = userNames_,
          .part = *part_,
          .interrupts = *interrupts_,
          .configurationWords = *configurationWords_,
          .identifiers = program_.identifiers(),
          .types = program_.types(),
          .labels = program_.labels(),
          .procedures = program_.procedures(),
          .segmentMap = program_.segmentMap(),
          .programMemory = program_.programMemory(),
          .buildControl = program_.buildControl(),
      })) {
    // The directives read and change the later tables; the front end hands them every "#" line.
    directives_ = std::make_unique<Directives>(DirectiveTables{
        .target = target,
        .diagnostics = diagnostics_,
        .reader = reader_,
        .scanner = scanner_,
        .preprocessor = preprocessor_,
        .userNames = userNames_,
        .part = *part_,
        .interrupts = *interrupts_,
        .configurationWords = *configurationWords_,
        .builtins = *builtins_,
        .programMemory = program_.programMemory(),
        .identifiers = program_.identifiers(),
        .buildControl = program_.buildControl(),
    });
    ground.frontEnd.setDirectiveHandler(*directives_);
    // The start-up code reads every other table, the directives included.
    startup_ = std::make_unique<StartupCode>(ParseTablesOf(*this));
}

CompileSession::~CompileSession() = default;

}  // namespace zul::compiler
