// The 12-bit-core target of the compiler (library dll/qoa.so).
//
// In: nothing. Out: the 12-bit-core build's constants through the Target interface.
#pragma once

#include "Target.h"

namespace zul::compiler {

class Pic12Target final : public Target {
public:
    const TargetConstants& constants() const override;
    const PartModelConstants& partModel() const override;
};

}  // namespace zul::compiler
