// The 12-bit-core target of the compiler (library dll/qoa.so).
//
// In: nothing. Out: the 12-bit-core build's pieces through the word cores' Target interface.
#pragma once

#include "WordCoreTarget.h"

namespace zul::compiler {

class Pic12Target final : public WordCoreTarget {
public:
    Pic12Target();
    const BuiltinSequences* builtinSequences() const override;
};

}  // namespace zul::compiler
