// The instruction codes that intermediate items carry, in the numbering of the build's own core.
//
// In: the build's target. Out: the codes of the few instructions the front end and the procedure
// store put into Mach Code items themselves (RETLW, ADDWF f,F, the label jump and the label-address
// loads), taken from the target's instruction set. A build without an instruction set raises
// internal error 36, so no item is ever made with a code of another core.
#pragma once

#include "isa/InstructionSet.h"

#include <cstdint>
#include <optional>

namespace zul::compiler {

class Target;

struct ItemCodes {
    uint8_t retlw = 0;
    uint8_t addwfToFile = 0;        // ADDWF f,F
    uint8_t jumpToLabel = 0;        // a jump to the label in C
    uint8_t movphw = 0;             // a label's program-address high byte into W
    uint8_t movplw = 0;             // ... its low byte
    std::optional<uint8_t> movpuw;  // ... its upper byte (PIC18 only)
};

ItemCodes ItemCodesOf(const Target& target);

// The code of one operation in the build's numbering; internal error 36 when the build has none.
uint8_t InstructionCodeOf(const Target& target, isa::Op op, isa::Dest dest = isa::Dest::W);

}  // namespace zul::compiler
