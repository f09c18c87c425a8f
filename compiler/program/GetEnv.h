// GETENV: what the compiler knows about the selected part and itself, as text for the source.
//
// In: the upper-cased name given to GETENV("name"). Out: a decimal number (0 for a name that is not
// known), or a text in double quotes for "DEVICE" and "VERSION_STRING".
#pragma once

#include "EnvironmentQuery.h"

namespace zul::compiler {

class CompileSession;

class GetEnv final : public EnvironmentQuery {
public:
    explicit GetEnv(CompileSession& session) : session_(session) {}
    std::string GetEnvValue(const std::string& name) const override;

private:
    CompileSession& session_;
};

}  // namespace zul::compiler
