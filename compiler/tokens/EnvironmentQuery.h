// What GETENV in the source asks of the compile.
//
// In: the upper-cased name given to GETENV("name"). Out: the answer as text for the source; the
// later stages answer from the selected part and the build (GetEnv).
#pragma once

#include <string>

namespace zul::compiler {

class EnvironmentQuery {
public:
    virtual ~EnvironmentQuery() = default;
    virtual std::string GetEnvValue(const std::string& name) const = 0;
};

}  // namespace zul::compiler
