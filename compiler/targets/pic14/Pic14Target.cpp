// The 14-bit-core build's constants.
#include "targets/pic14/Pic14Target.h"

namespace zul::compiler {

namespace {
const TargetConstants kPic14Constants = {
    .productName = "QOE",
    .versionMacro = "__QOE__",
    .compilerOptionLetter = 'M',
    .interruptTableLetter = 'M',
    .family = 1,
    .statusCarryBit = 0x18,
    .statusZeroBit = 0x1A,
    .indirectRegister = 0,
    .pointerRegister = 4,
    .pclRegister = 2,
    .dataAddressLimit = 1024,
    .pageWords = 2048,
    .largeRecordItems = 700,
    .emptyWordCode = 57,
};
}  // namespace

const TargetConstants& Pic14Target::constants() const { return kPic14Constants; }

}  // namespace zul::compiler
