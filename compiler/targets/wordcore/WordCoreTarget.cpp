// A word core's target: the relocator of an imported object's part and the built-ins' walks through memory.
#include "WordCoreTarget.h"

#include "CoffRelocators.h"
#include "WordBuiltinSequences.h"

namespace zul::compiler {

const CoffRelocator* WordCoreTarget::coffRelocator(const DeviceFileRecord& objectPart) const {
    return CoffRelocatorOfPart(objectPart);
}

// The word cores step through memory alike (INCF/DECF FSR,F); the 12-bit target gives its own
// sequences where it lacks a 14-bit instruction.
const BuiltinSequences* WordCoreTarget::builtinSequences() const {
    static const WordBuiltinSequences kWordBuiltinSequences;
    return &kWordBuiltinSequences;
}

}  // namespace zul::compiler
