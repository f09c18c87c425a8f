// GETENV: what the compiler knows about the selected part and itself, as text for the source.
//
// In: the upper-cased name given to GETENV("name"). Out: a decimal number (0 for a name that is not
// known), or a text in double quotes for "DEVICE" and "VERSION_STRING".
#pragma once

#include "EnvironmentQuery.h"

namespace zul::compiler {

class ConfigurationWords;
class InterruptSources;
class SelectedPart;
class Target;

class GetEnv final : public EnvironmentQuery {
public:
    GetEnv(const Target& target, const SelectedPart& part, const ConfigurationWords& configurationWords,
           const InterruptSources& interrupts)
        : target_(target), part_(part), configurationWords_(configurationWords), interrupts_(interrupts) {}
    std::string GetEnvValue(const std::string& name) const override;

private:
    const Target& target_;
    const SelectedPart& part_;
    const ConfigurationWords& configurationWords_;
    const InterruptSources& interrupts_;
};

}  // namespace zul::compiler
