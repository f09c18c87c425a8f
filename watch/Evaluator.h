// Evaluator: a C expression of the compiler's dialect over the identifiers in scope at a source
// position, evaluated against target RAM read (and written) through the caller's callback.
//
// In: the debug information, the function whose locals and parameters are in scope (none: globals
// only), the expression with an optional format suffix (",h" ",b" ",c" ",s" ",.N"), and the RAM
// callback (none: constants and addresses only). Out: the value text; EvaluationError with the
// reason for anything else.
#pragma once

#include "DebugInfo.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "zul/watch_api.h"

namespace zul::watch {

class EvaluationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RamAccess {
    ZULWATCH_READ_RAM read = nullptr;
    void* context = nullptr;
};

// The value text of `expression`.
std::string Evaluate(const DebugInfo& info, const Function* scope, const std::string& expression, RamAccess ram);
// The value of one identifier as the stack lines show it.
std::string FormatIdentifier(const DebugInfo& info, const Identifier& e, RamAccess ram);
// The type of an identifier as the symbol list names it ("int8", "unsigned int16*", "struct pt"...).
std::string TypeName(const DebugInfo& info, const Identifier& e);
// The target float format (exponent byte first) to and from the host's double.
double DecodeFloat(uint32_t bytes);
uint32_t EncodeFloat(double value);

}  // namespace zul::watch
