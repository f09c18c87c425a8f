// A word core's target: the relocator of an imported object's part and the built-ins' walks through memory.
#include "WordCoreTarget.h"

#include "CoffRelocators.h"
#include "WordBuiltinSequences.h"

namespace zul::compiler {

const CoffRelocator* WordCoreTarget::coffRelocator(const DeviceFileRecord& objectPart) const {
    return CoffRelocatorOfPart(objectPart);
}

// The 14-bit and 12-bit cores step through memory alike (INCF/DECF FSR,F).
const BuiltinSequences* WordCoreTarget::builtinSequences() const {
    static const WordBuiltinSequences kWordBuiltinSequences;
    return &kWordBuiltinSequences;
}

}  // namespace zul::compiler
