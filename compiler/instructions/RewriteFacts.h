#pragma once
// Facts the PIC18 whole-procedure rewrites of the instruction sink share.
#include <cstdint>

#include "OpClasses.h"

namespace zul::compiler::rewrite {

// The PIC18's special registers lie at and above this data address: the rewrites leave them alone.
inline constexpr uint16_t kSpecialFrom = 0xE00;
// Data addresses below this lie in the access bank of every PIC18 part.
inline constexpr uint16_t kAccessBelow = 0x60;
// The STATUS bits (C, DC, Z, OV, N) and W, as WAndFlagsSetFirst reads them.
inline constexpr unsigned kAllFlags = 31, kW = 32;

// Where a walk along the straight code stops: a jump, call or return, a reset, the return stack's own
// operations, and the paged jump.
constexpr bool EndsWalkedWay(isa::Op op) {
    using isa::Op;
    return op_class::EndsStraightCode(op) || op == Op::Reset || op == Op::Pop || op == Op::Push || op == Op::Trap ||
           op == Op::TRet || op == Op::PagedGotoLabel;
}

}  // namespace zul::compiler::rewrite
