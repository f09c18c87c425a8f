// The 14-bit-core build's constants, and what makes up its target.
#include "Pic14Target.h"

#include "pic14/isa/Pic14InstructionSet.h"
#include "Pic14PartModel.h"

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
    .coffRomWidthBits = 14,
    .coffRamWidthBits = 7,
    .coffLastSectionAddress = 0x2000,  // the ID locations
};
}  // namespace

const TargetConstants& Pic14Target::constants() const { return kPic14Constants; }

const PartModelRules& Pic14Target::partModel() const
{
    static const Pic14PartModel kPartModel(4);
    return kPartModel;
}

const isa::InstructionSet* Pic14Target::instructionSet() const
{
    static const pic14::Pic14InstructionSet kInstructionSet;
    return &kInstructionSet;
}

}  // namespace zul::compiler
