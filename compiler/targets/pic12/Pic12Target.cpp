// The 12-bit-core build's constants.
#include "targets/pic12/Pic12Target.h"

namespace zul::compiler {

namespace {
const TargetConstants kPic12Constants = {
    .productName = "QOA",
    .versionMacro = "__QOA__",
    .compilerOptionLetter = 'B',
    .interruptTableLetter = 'B',
    .family = 0,
    .statusCarryBit = 0x18,
    .statusZeroBit = 0x1A,
    .indirectRegister = 0,
    .pointerRegister = 4,
    .pclRegister = 2,
    .dataAddressLimit = 1024,
    .pageWords = 512,
    .largeRecordItems = 700,
    .emptyWordCode = 53,
};
}  // namespace

const TargetConstants& Pic12Target::constants() const { return kPic12Constants; }

}  // namespace zul::compiler
