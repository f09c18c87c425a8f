// The relocators of the cores whose folders add one (zul_core_relocator), in the order the folders
// are built.
#include "CoffRelocators.h"

#include "CoreRelocators.h"

namespace zul::compiler {

const CoffRelocator* CoffRelocatorOfPart(const DeviceFileRecord& part) {
    for (const CoffRelocator* relocator : kCoreRelocators)
        if (relocator->Relocates(part)) return relocator;
    return nullptr;
}

}  // namespace zul::compiler
