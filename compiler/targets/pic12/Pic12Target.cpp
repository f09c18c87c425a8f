// The 12-bit-core build's constants and what its part model has so far.
#include "Pic12Target.h"

namespace zul::compiler {

namespace {
const TargetConstants kPic12Constants = {
    .productName = "QOA",
    .coreName = "the 12-bit core",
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
    .instructionBits = 12,
    .programAddressesInBytes = false,
    .jumpTableDataWords = false,
    .bank1Start = 0x30,
    .largePartsKeepBankEnds = false,
    .debugFuseWord = 1,
    .debugFuseBit = 0x800,
    .writesConfigurationData = false,
    .lineSymbolAddressUnit = 1,
    .coffRomWidthBits = 12,
    .coffRamWidthBits = 5,
    .coffLastSectionAddress = std::nullopt,
};

// The 12-bit core's port table and special registers come with that build's part model.
const PartModelConstants kPic12PartModel = {
    .uartPinCodeBase = 39,  // code 1, pin 0 of port A, is bit address 5 * 8
    .maxRomPages = 8,
};
}  // namespace

const TargetConstants& Pic12Target::constants() const { return kPic12Constants; }

const PartModelConstants& Pic12Target::partModel() const { return kPic12PartModel; }

}  // namespace zul::compiler
