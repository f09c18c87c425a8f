// The PIC18 build's constants and the fixed addresses of its part model.
#include "Pic18Target.h"

#include "CodeGenerator.h"
#include "pic18/isa/Pic18InstructionSet.h"
#include "Pic18Layout.h"
#include "Pic18Sequences.h"
#include "Pic18Translator.h"

namespace zul::compiler {

namespace {
const TargetConstants kPic18Constants = {
    .productName = "QOI",
    .coreName = "the PIC18 core",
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
    .instructionBits = 16,
    .programAddressesInBytes = true,
    .jumpTableDataWords = true,
    .bank1Start = 0x100,
    .largePartsKeepBankEnds = false,
    .debugFuseWord = 4,
    .debugFuseBit = 0x80,
    .writesConfigurationData = true,
    .lineSymbolAddressUnit = 2,
    .coffRomWidthBits = 8,
    .coffRamWidthBits = 8,
    .coffLastSectionAddress = std::nullopt,
};

// Ports of the PIC18 parts; there is no port I. Port K's LAT is its PORT address.
const PortRegisters kPic18Ports[] = {
    {'A', 0xF80, 0xF89, 0xF92, 603},
    {'B', 0xF81, 0xF8A, 0xF93, 604},
    {'C', 0xF82, 0xF8B, 0xF94, 605},
    {'D', 0xF83, 0xF8C, 0xF95, 606},
    {'E', 0xF84, 0xF8D, 0xF96, 607},
    {'F', 0xF85, 0xF8E, 0xF97, 608},
    {'G', 0xF86, 0xF8F, 0xF98, 609},
    {'H', 0xF87, 0xF90, 0xF99, 923},
    {'J', 0xF88, 0xF91, 0xF9A, 924},
    {'K', 0xF7D, 0xF7D, 0xF7F, 933},
};

const BuiltinRegisters kPic18BuiltinRegisters = {
    .status = 0xFD8,
    .intcon = 0xFF2,
    .intcon2 = 0xFF1,
    .rcon = 0xFD0,
    .fsr0l = 0xFE9, .indf0 = 0xFEF, .postinc0 = 0xFEE, .postdec0 = 0xFED, .preinc0 = 0xFEC,
    .fsr1l = 0xFE1, .fsr1h = 0xFE2, .indf1 = 0xFE7, .postinc1 = 0xFE6,
    .tablat = 0xFF5, .tblptrh = 0xFF7,
    .sfrBase = 0xF00,
    .sfrBaseOfZeroByte = 0xFF2,  // INTCON
};

const PartModelConstants kPic18PartModel = {
    .ports = kPic18Ports,
    .trisOfLetterZ = 0x90,
    .uartPinCodeBase = 31743,  // code 1, pin 0 of port A, is bit address 0xF80 * 8
    .maxRomPages = 9,
    .cvrcon = 0xFB5,
    .cmcon = 0xFB4,
    .adcon0 = 0xFC2,
    .adcon1 = 0xFC1,
    .adresl = 0xFC3,
    .adresh = 0xFC4,
    .pspControl = 0xF96,
    .pspControlWhenPortE7 = 0xFB0,
    .analogSelectOfDevice88 = 155,
    .analogSelectOfAdcType13 = 145,
    .analogSelect = 157,
    .builtins = &kPic18BuiltinRegisters,
};
}  // namespace

const TargetConstants& Pic18Target::constants() const { return kPic18Constants; }

const PartModelConstants& Pic18Target::partModel() const { return kPic18PartModel; }

const isa::InstructionSet* Pic18Target::instructionSet() const
{
    static const pic18::Pic18InstructionSet kInstructionSet;
    return &kInstructionSet;
}

std::unique_ptr<CodeGenerator> Pic18Target::MakeCodeGenerator(CompileSession& session) const
{
    return MakePic18CodeGenerator(session);
}

const TargetLayout* Pic18Target::layout() const
{
    static const pic18::Pic18Layout kLayout;
    return &kLayout;
}

const TargetSequences* Pic18Target::sequences() const
{
    static const pic18::Pic18Sequences kSequences;
    return &kSequences;
}

}  // namespace zul::compiler
