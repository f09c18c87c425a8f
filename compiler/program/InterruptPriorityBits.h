// The priority bits of the interrupt sources, and the shared interrupt-source lists under the
// compiler's names.
//
// In: a position of a family's interrupt list (the lists themselves are common to the tool chain:
// InterruptLists.h). Out: the bit that sets the source's priority on PIC18 parts, as register
// address * 8 + bit.
#pragma once

#include "InterruptLists.h"

#include <cstdint>

namespace zul::compiler {

using zul::InterruptList;
using zul::InterruptListEntry;
using zul::InterruptListOfFamily;
using zul::kInterruptPositions;
using zul::kLastMatchablePosition;

// The bit that sets a source's priority (PIC18 parts); 0 for none and for positions outside 1 to 51.
uint16_t InterruptPriorityBitOf(int position);

}  // namespace zul::compiler
