// The 12-bit-core build's constants, and what makes up its target.
#include "Pic12Target.h"

#include "Pic14PartModel.h"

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
    .configurationByteAddress = 0x1FFE,
    .idByteAddress = 0,
    .idChecksumMark = 0,
    .hexExtendedAddresses = false,
    .coffRomWidthBits = 12,
    .coffRamWidthBits = 5,
    .coffLastSectionAddress = std::nullopt,
};
}  // namespace

const TargetConstants& Pic12Target::constants() const { return kPic12Constants; }

// The 12-bit build keeps the 14-bit part-model rules, with up to eight 512-word pages.
const PartModelRules& Pic12Target::partModel() const
{
    static const Pic14PartModel kPartModel(8);
    return kPartModel;
}

}  // namespace zul::compiler
