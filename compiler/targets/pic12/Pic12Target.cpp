// The 12-bit-core build's constants, and what makes up its target.
#include "Pic12Target.h"

#include "CoffRelocators.h"
#include "pic12/isa/Pic12InstructionSet.h"
#include "Pic12Builtins.h"
#include "Pic12Layout.h"
#include "Pic12PartModel.h"
#include "Pic12Sequences.h"
#include "Pic12Translator.h"

namespace zul::compiler {

namespace {
const TargetConstants kPic12Constants = {
    .productName = "QOA",
    .coreName = "the 12-bit core",
    .versionMacro = "__QOA__",
    .compilerOptionLetter = 'B',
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
    .trisReadable = false,
    .switchJumpTables = false,
    .debugFuseWord = 1,
    .debugFuseBit = 0x800,
    .writesConfigurationData = true,
    .configurationByteAddress = 0x1FFE,
    .idByteAddress = 0,
    .idChecksumMark = 0,
    .hexExtendedAddresses = false,
    .coffRomWidthBits = 12,
    .coffRamWidthBits = 5,
    .coffLastSectionAddress = std::nullopt,
    .peripheralSequences = true,
    .kernelSequences = true,
    .timer0Bits = 8,
    .kernelTimer0Only = true,
    .fuseWordsStart = 0xFFF,
    .heapSizeBytes = 1,
    .heapLinkBytes = 1,
    .byteDataAddresses = true,
};
}  // namespace

const TargetConstants& Pic12Target::constants() const { return kPic12Constants; }

const PartModelRules& Pic12Target::partModel() const {
    static const Pic12PartModel kPartModel;
    return kPartModel;
}

const isa::InstructionSet* Pic12Target::instructionSet() const {
    static const pic12::Pic12InstructionSet kInstructionSet;
    return &kInstructionSet;
}

const TargetLayout* Pic12Target::layout() const {
    static const pic12::Pic12Layout kLayout;
    return &kLayout;
}

const TargetSequences* Pic12Target::sequences() const {
    static const pic12::Pic12Sequences kSequences;
    return &kSequences;
}

const BuiltinSet* Pic12Target::builtinSet() const { return &Pic12BuiltinSet(); }

std::unique_ptr<CodeGenerator> Pic12Target::MakeCodeGenerator(CompileSession& session) const {
    return MakePic12CodeGenerator(session);
}

const CoffRelocator* Pic12Target::coffRelocator(const DeviceFileRecord& objectPart) const {
    return CoffRelocatorOfPart(objectPart);
}

}  // namespace zul::compiler
