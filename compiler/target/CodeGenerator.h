// The code generator of one compile: the core's instruction sink and translator, made by the build's
// target (Target::MakeCodeGenerator) and owned by the link phases.
//
// In: the translator's tables (the selected part, the optimization level). Out: the sink and the
// translator the layout uses to turn each procedure's items into its instruction list.
#pragma once

#include <memory>

namespace zul::compiler {

class InstructionSink;
class Translator;

class CodeGenerator {
public:
    virtual ~CodeGenerator() = default;
    virtual InstructionSink& sink() = 0;
    virtual Translator& translator() = 0;
    // Takes the selected part's facts (scratch area, access bank, errata) and the compile's
    // optimization level; run once the part is known, before the first procedure is translated.
    virtual void ConfigureForPart() = 0;
};

}  // namespace zul::compiler
