// The PIC18 build's constants.
#include "targets/pic18/Pic18Target.h"

namespace zul::compiler {

namespace {
const TargetConstants kPic18Constants = {
    .productName = "QOI",
    .versionMacro = "__QOI__",
    .compilerOptionLetter = 'H',
    .interruptTableLetter = 'H',
    .family = 3,
    .statusCarryBit = 0x7EC0,
    .statusZeroBit = 0x7EC2,
    .indirectRegister = 0xFEF,
    .pointerRegister = 0xFE9,
    .pclRegister = 0xFF9,
    .dataAddressLimit = 4096,
    .pageWords = 32768,
    .largeRecordItems = 2000,
    .emptyWordCode = 113,
};
}  // namespace

const TargetConstants& Pic18Target::constants() const { return kPic18Constants; }

}  // namespace zul::compiler
