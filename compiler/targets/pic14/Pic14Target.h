// The 14-bit-core target of the compiler (library dll/qoe.so).
//
// In: nothing. Out: the 14-bit-core build's constants through the Target interface.
#pragma once

#include "Target.h"

namespace zul::compiler {

class Pic14Target final : public Target {
public:
    const TargetConstants& constants() const override;
    const PartModelConstants& partModel() const override;
};

}  // namespace zul::compiler
