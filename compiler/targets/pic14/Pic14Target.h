// The 14-bit-core target of the compiler (library dll/qoe.so).
//
// In: nothing. Out: the 14-bit-core build's pieces through the word cores' Target interface.
#pragma once

#include "WordCoreTarget.h"

namespace zul::compiler {

class Pic14Target final : public WordCoreTarget {
public:
    Pic14Target();
};

}  // namespace zul::compiler
