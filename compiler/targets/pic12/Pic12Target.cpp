// The 12-bit-core build's constants, and what makes up its target.
#include "Pic12Target.h"

#include "pic12/isa/Pic12InstructionSet.h"
#include "Pic12BuiltinSequences.h"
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
    .scratchByUse = true,
    .fuseWordsStart = 0xFFF,
    .heapSizeBytes = 1,
    .heapLinkBytes = 1,
    .byteDataAddresses = true,
};

// The 12-bit core's pieces, made on first use.
const WordCorePieces& Pic12Pieces() {
    static const Pic12PartModel partModel;
    static const pic12::Pic12InstructionSet instructionSet;
    static const pic12::Pic12Layout layout;
    static const pic12::Pic12Sequences sequences;
    static const WordCorePieces pieces{kPic12Constants, partModel,         instructionSet,        layout,
                                       sequences,       Pic12BuiltinSet(), MakePic12CodeGenerator};
    return pieces;
}
}  // namespace

Pic12Target::Pic12Target() : WordCoreTarget(Pic12Pieces()) {}

const BuiltinSequences* Pic12Target::builtinSequences() const {
    static const Pic12BuiltinSequences kPic12BuiltinSequences;
    return &kPic12BuiltinSequences;
}

}  // namespace zul::compiler
