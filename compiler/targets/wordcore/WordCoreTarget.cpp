// A word core's target: the relocator of an imported object's part.
#include "WordCoreTarget.h"

#include "CoffRelocators.h"

namespace zul::compiler {

const CoffRelocator* WordCoreTarget::coffRelocator(const DeviceFileRecord& objectPart) const {
    return CoffRelocatorOfPart(objectPart);
}

}  // namespace zul::compiler
