// The relocators of every core of the tool chain. An imported object is relocated on its own part's
// core, whichever core the build compiles, so every build's target hands out from this one list.
//
// In: the part record of an imported object. Out: the relocator of its core; null when no core
// of the tool chain has that part.
#pragma once

#include "CoffRelocator.h"

namespace zul::compiler {

const CoffRelocator* CoffRelocatorOfPart(const DeviceFileRecord& part);

}  // namespace zul::compiler
