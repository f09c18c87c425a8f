// The compile session: construction of the ground of one compile.
#include "CompileSession.h"

#include "CompilerPaths.h"
#include "ConfigurationWords.h"
#include "Diagnostics.h"
#include "FrontEnd.h"
#include "InterruptSources.h"
#include "OutputFiles.h"
#include "SelectedPart.h"
#include "Target.h"

namespace zul::compiler {

// Members are built in the order the class declares them, not the order listed here: interrupts_
// must exist before part_ dereferences it, and part_ before configurationWords_. target and
// arguments are kept by reference, so both must outlive the session.
CompileSession::CompileSession(const Target& target, const CompileArguments& arguments, TCompileStatusProc callback)
    : target_(target),
      arguments_(arguments),
      progress_(callback, arguments.protocolWord),
      frontEnd_(target, paths_, progress_, diagnostics_),
      interrupts_(std::make_unique<InterruptSources>()),
      part_(std::make_unique<SelectedPart>(target, database_, *interrupts_)),
      configurationWords_(std::make_unique<ConfigurationWords>(target, *part_, frontEnd_.reader)) {}

// Defined here because the unique_ptr members can only delete complete types, which the header
// merely forward-declares.
CompileSession::~CompileSession() = default;

}  // namespace zul::compiler
