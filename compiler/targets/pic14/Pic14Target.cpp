// The 14-bit-core build's constants and what its part model has so far.
#include "Pic14Target.h"

namespace zul::compiler {

namespace {
const TargetConstants kPic14Constants = {
    .productName = "QOE",
    .coreName = "the 14-bit core",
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
    .instructionBits = 14,
    .programAddressesInBytes = false,
    .jumpTableDataWords = false,
    .bank1Start = 0x80,
    .largePartsKeepBankEnds = true,
    .debugFuseWord = 1,
    .debugFuseBit = 0x800,
    .writesConfigurationData = false,
    .lineSymbolAddressUnit = 1,
    .coffRomWidthBits = 14,
    .coffRamWidthBits = 7,
    .coffLastSectionAddress = 0x2000,  // the ID locations
};

// The 14-bit core's port table and special registers come with that build's part model.
const PartModelConstants kPic14PartModel = {
    .uartPinCodeBase = 39,  // code 1, pin 0 of port A, is bit address 5 * 8
    .maxRomPages = 4,
};
}  // namespace

const TargetConstants& Pic14Target::constants() const { return kPic14Constants; }

const PartModelConstants& Pic14Target::partModel() const { return kPic14PartModel; }

}  // namespace zul::compiler
