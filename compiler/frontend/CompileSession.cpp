// The compile session: construction of every unit of one compile.
#include "frontend/CompileSession.h"

#include "builtins/BuiltinLibrary.h"
#include "codegen/CallTree.h"
#include "codegen/CodeGenerator.h"
#include "codegen/CodeLabels.h"
#include "codegen/CoffImport.h"
#include "codegen/LinkPhases.h"
#include "codegen/ProcedureStore.h"
#include "codegen/ProgramMemory.h"
#include "frontend/CompilerPaths.h"
#include "frontend/ConfigurationWords.h"
#include "frontend/DataMemory.h"
#include "frontend/DebugLog.h"
#include "frontend/DeclarationParser.h"
#include "frontend/Diagnostics.h"
#include "frontend/Ecerror.h"
#include "frontend/ErrorTable.h"
#include "frontend/Directives.h"
#include "frontend/ExpressionParser.h"
#include "frontend/IdentifierTable.h"
#include "frontend/InterruptSources.h"
#include "frontend/OutputFiles.h"
#include "frontend/Preprocessor.h"
#include "frontend/Scanner.h"
#include "frontend/SelectedPart.h"
#include "frontend/SourceReader.h"
#include "frontend/StartupCode.h"
#include "frontend/TopLevelParser.h"
#include "frontend/Types.h"
#include "frontend/UserNames.h"
#include "codegen/CodegenLinkPhases.h"
#include "output/OutputFileWriters.h"
#include "output/LineMap.h"
#include "output/RomData.h"
#include "targets/Target.h"

namespace zul::compiler {

namespace {

// Builds all the units of one compile, owns them and lets them reach each other through the
// session. The constructor makes the units, connects the expression parser to the declaration
// parser and then picks the link phases by whether the target has a layout. The code generator is
// the exception: it is made on first request. Link phases and output writers can be replaced
// afterwards through their setters.
class UnavailableLinkPhases final : public LinkPhases {
public:
    explicit UnavailableLinkPhases(uint8_t family) : family_(family) {}
    void BuildCallTree() override
    {
        // Family 1 is named as the 14-bit core and 0 as the 12-bit core; any other value gets the
        // neutral "this core".
        const char* core = family_ == 1 ? "the 14-bit core" : family_ == 0 ? "the 12-bit core" : "this core";
        throw Ecerror(code::InternalError, std::string("code generation for ") + core +
                                               " is not available in this compiler build");
    }

private:
    uint8_t family_;
};

}  // namespace

// Most units receive the session while it is still being built, so a unit's constructor may keep
// the reference but must not use a unit that does not exist yet. Members are initialised in the
// order the class declares them, whatever the order of this list, so a new unit has to be placed
// with care in the class itself. The plain LinkPhases object is only a start value: the body
// replaces it in either branch.
CompileSession::CompileSession(const Target& target, const CompileArguments& arguments, TCompileStatusProc callback)
    : target_(target),
      arguments_(arguments),
      progress_(callback, arguments.protocolWord),
      paths_(std::make_unique<CompilerPaths>()),
      outputFiles_(std::make_unique<OutputFiles>()),
      diagnostics_(std::make_unique<Diagnostics>(*this)),
      reader_(std::make_unique<SourceReader>(*this)),
      scanner_(std::make_unique<Scanner>(*this)),
      userNames_(std::make_unique<UserNames>()),
      preprocessor_(std::make_unique<Preprocessor>(*this)),
      directives_(std::make_unique<Directives>(*this)),
      part_(std::make_unique<SelectedPart>(*this)),
      interrupts_(std::make_unique<InterruptSources>()),
      configurationWords_(std::make_unique<ConfigurationWords>(*this)),
      builtins_(std::make_unique<BuiltinLibrary>()),
      debugLog_(std::make_unique<DebugLog>()),
      identifiers_(std::make_unique<IdentifierTable>(*this)),
      types_(std::make_unique<Types>(*this)),
      dataMemory_(std::make_unique<DataMemory>(*this)),
      startup_(std::make_unique<StartupCode>(*this)),
      declarations_(std::make_unique<DeclarationParser>(*this)),
      labels_(std::make_unique<CodeLabels>()),
      procedures_(std::make_unique<ProcedureStore>(*this)),
      expressions_(std::make_unique<ExpressionParser>(*this)),
      programMemory_(std::make_unique<ProgramMemory>(*this)),
      callTree_(std::make_unique<CallTree>(*this)),
      topLevel_(std::make_unique<TopLevelParser>(*this)),
      linkPhases_(std::make_unique<LinkPhases>()),
      outputWriters_(std::make_unique<OutputFileWriters>(*this)),
      romData_(std::make_unique<RomData>(*this)),
      lineMap_(std::make_unique<LineMap>(*this)),
      coffImport_(std::make_unique<CoffImport>(*this))
{
    // The declarations' constant expressions are read by the expression parser.
    declarations_->setConstantExpressions(expressions_.get());
    // A core whose code generation is built links through it; any other core says so at linking
    // rather than writing an empty program as if the compile had worked.
    if (target.layout() != nullptr)
        linkPhases_ = std::make_unique<CodegenLinkPhases>(*this);
    else
        linkPhases_ = std::make_unique<UnavailableLinkPhases>(target.constants().family);
}

// Defined here, where the included headers make the unit types complete, as unique_ptr needs in
// order to delete them.
CompileSession::~CompileSession() = default;

// The session takes ownership and destroys the phases it held, so a reference to the old ones must
// not be used after this call.
void CompileSession::setLinkPhases(std::unique_ptr<LinkPhases> phases) { linkPhases_ = std::move(phases); }

CodeGenerator& CompileSession::codeGenerator()
{
    // A target without a generator fails here, when one is first asked for, and not when the
    // session is built. The pointer then stays empty, so a later call tries again and throws
    // again; after a success every call returns the same object.
    if (!codeGenerator_) {
        codeGenerator_ = target_.MakeCodeGenerator(*this);
        if (!codeGenerator_) throw Ecerror(code::InternalError, "no code generator in this build");
    }
    return *codeGenerator_;
}

// Takes ownership as setLinkPhases does: the writers made by the constructor, or set earlier, are
// destroyed here.
void CompileSession::setOutputWriters(std::unique_ptr<OutputWriters> writers) { outputWriters_ = std::move(writers); }

}  // namespace zul::compiler
