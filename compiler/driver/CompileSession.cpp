// The compile session: construction of every unit of one compile.
#include "CompileSession.h"

#include "BuiltinLibrary.h"
#include "CallTree.h"
#include "CodeGenerator.h"
#include "CodegenLinkPhases.h"
#include "CodeLabels.h"
#include "CoffImport.h"
#include "CompilerPaths.h"
#include "ConfigurationWords.h"
#include "DataMemory.h"
#include "DebugLog.h"
#include "DeclarationParser.h"
#include "Diagnostics.h"
#include "Directives.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "ExpressionParser.h"
#include "GetEnv.h"
#include "IdentifierTable.h"
#include "InterruptSources.h"
#include "LineMap.h"
#include "LinkPhases.h"
#include "OutputFiles.h"
#include "OutputFileWriters.h"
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
#include "TopLevelParser.h"
#include "Types.h"
#include "UserNames.h"

namespace zul::compiler {

namespace {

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

CompileSession::CompileSession(const Target& target, const CompileArguments& arguments, TCompileStatusProc callback)
    : target_(target),
      arguments_(arguments),
      progress_(callback, arguments.protocolWord),
      paths_(std::make_unique<CompilerPaths>()),
      outputFiles_(std::make_unique<OutputFiles>()),
      diagnostics_(std::make_unique<Diagnostics>(*this)),
      reportPlaces_(std::make_unique<ScannedPlaces>(*this)),
      reader_(std::make_unique<SourceReader>(*this)),
      scanner_(std::make_unique<Scanner>(*this)),
      userNames_(std::make_unique<UserNames>()),
      preprocessor_(std::make_unique<Preprocessor>(*this)),
      environment_(std::make_unique<GetEnv>(*this)),
      directives_(std::make_unique<Directives>(*this)),
      part_(std::make_unique<SelectedPart>(*this)),
      interrupts_(std::make_unique<InterruptSources>()),
      configurationWords_(std::make_unique<ConfigurationWords>(*this)),
      builtins_(std::make_unique<BuiltinLibrary>(*this)),
      debugLog_(std::make_unique<DebugLog>()),
      identifiers_(std::make_unique<IdentifierTable>(*this)),
      types_(std::make_unique<Types>(*this)),
      dataMemory_(std::make_unique<DataMemory>(*this)),
      startup_(std::make_unique<StartupCode>(*this)),
      declarations_(std::make_unique<DeclarationParser>(*this)),
      labels_(std::make_unique<CodeLabels>()),
      procedures_(std::make_unique<ProcedureStore>(*this)),
      expressions_(std::make_unique<ExpressionParser>(*this)),
      segmentMap_(std::make_unique<SegmentMap>(*this)),
      programMemory_(std::make_unique<ProgramMemory>(*this)),
      callTree_(std::make_unique<CallTree>(*this)),
      topLevel_(std::make_unique<TopLevelParser>(*this)),
      linkPhases_(std::make_unique<LinkPhases>()),
      romData_(std::make_unique<RomData>(*this)),
      lineMap_(std::make_unique<LineMap>(*this)),
      coffImport_(std::make_unique<CoffImport>(*this)) {
    directiveHandler_ = directives_.get();
    objectImport_ = coffImport_.get();
    outputWriters_ =
        std::make_unique<OutputFileWriters>(FileOutputOf(*this), arguments, *paths_, *callTree_, *coffImport_);
    // The declarations' constant expressions are read by the expression parser.
    declarations_->setConstantExpressions(expressions_.get());
    // A core whose code generation is built links through it; any other core says so at linking
    // rather than writing an empty program as if the compile had worked.
    if (target.layout() != nullptr)
        linkPhases_ = std::make_unique<CodegenLinkPhases>(*this);
    else
        linkPhases_ = std::make_unique<UnavailableLinkPhases>(target.constants().coreName);
}

CompileSession::~CompileSession() = default;

void CompileSession::setLinkPhases(std::unique_ptr<LinkPhases> phases) { linkPhases_ = std::move(phases); }

void CompileSession::setOutputWriters(std::unique_ptr<OutputWriters> writers) { outputWriters_ = std::move(writers); }

}  // namespace zul::compiler
