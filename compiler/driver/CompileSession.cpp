// The compile session: construction of every unit of one compile.
#include "CompileSession.h"

#include "BuiltinLibrary.h"
#include "CodeLabels.h"
#include "CompilerPaths.h"
#include "ConfigurationWords.h"
#include "DataMemory.h"
#include "DebugLog.h"
#include "Diagnostics.h"
#include "Directives.h"
#include "IdentifierTable.h"
#include "InterruptSources.h"
#include "OutputFiles.h"
#include "Preprocessor.h"
#include "ProcedureStore.h"
#include "ProgramMemory.h"
#include "RomData.h"
#include "ScannedPlaces.h"
#include "Scanner.h"
#include "SegmentMap.h"
#include "SelectedPart.h"
#include "SessionPrograms.h"
#include "SourceReader.h"
#include "StartupCode.h"
#include "Target.h"
#include "Types.h"
#include "UserNames.h"

namespace zul::compiler {

CompileSession::CompileSession(const Target& target, const CompileArguments& arguments, TCompileStatusProc callback)
    : target_(target),
      arguments_(arguments),
      progress_(callback, arguments.protocolWord),
      paths_(std::make_unique<CompilerPaths>()),
      outputFiles_(std::make_unique<OutputFiles>()),
      diagnostics_(std::make_unique<Diagnostics>(*this)),
      reportPlaces_(std::make_unique<ScannedPlaces>(*this)),
      reader_(std::make_unique<SourceReader>(*paths_, progress_)),
      scanner_(std::make_unique<Scanner>(*this)),
      userNames_(std::make_unique<UserNames>()),
      preprocessor_(std::make_unique<Preprocessor>(*this)),
      directives_(std::make_unique<Directives>(*this)),
      part_(std::make_unique<SelectedPart>(*this)),
      interrupts_(std::make_unique<InterruptSources>()),
      configurationWords_(std::make_unique<ConfigurationWords>(target, *part_, *reader_)),
      builtins_(std::make_unique<BuiltinLibrary>(*this)),
      debugLog_(std::make_unique<DebugLog>()),
      identifiers_(std::make_unique<IdentifierTable>(*this)),
      types_(std::make_unique<Types>(*this)),
      dataMemory_(std::make_unique<DataMemory>(*this)),
      labels_(std::make_unique<CodeLabels>()),
      segmentMap_(std::make_unique<SegmentMap>(target.constants().pageWords, *labels_, *diagnostics_)),
      procedures_(std::make_unique<ProcedureStore>(target, *diagnostics_, *scanner_, *userNames_, *interrupts_,
                                                   *identifiers_, *labels_, *segmentMap_)),
      programMemory_(std::make_unique<ProgramMemory>(target, *part_, *segmentMap_, buildControl_, *scanner_,
                                                       *procedures_, *userNames_)),
      romData_(std::make_unique<RomData>(target, *part_, *configurationWords_, *programMemory_, *diagnostics_)),
      startup_(std::make_unique<StartupCode>(ParseTablesOf(*this))) {
    directiveHandler_ = directives_.get();
}

CompileSession::~CompileSession() = default;

}  // namespace zul::compiler
