#pragma once
// Facts the PIC18 whole-procedure rewrites share.
#include <cstdint>

#include "ProcedureFlow.h"

namespace zul::compiler::rewrite {

// The PIC18's special registers lie at and above this data address: the rewrites leave them alone.
inline constexpr uint16_t kSpecialFrom = 0xE00;
// Data addresses below this lie in the access bank of every PIC18 part.
inline constexpr uint16_t kAccessBelow = 0x60;

}  // namespace zul::compiler::rewrite
