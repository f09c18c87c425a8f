// The 14-bit-core build's constants, and what makes up its target.
#include "Pic14Target.h"

#include "pic14/isa/Pic14InstructionSet.h"
#include "Pic14Builtins.h"
#include "Pic14Layout.h"
#include "WordPartModel.h"
#include "WordSequences.h"
#include "WordTranslator.h"

namespace zul::compiler {

namespace {
// The initializers are designated, so they have to keep the order in which TargetConstants
// declares its members. The two status bits are bit addresses, register * 8 + bit: STATUS is
// register 3, so carry (bit 0) is 3 * 8 + 0 = 0x18 and zero (bit 2) is 0x1A. emptyWordCode has to
// stay equal to the EmptySlot row of the code table, 57.
const TargetConstants kPic14Constants = {
    .productName = "QOE",
    .coreName = "the 14-bit core",
    .versionMacro = "__QOE__",
    .compilerOptionLetter = 'M',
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
    .trisReadable = true,
    .switchJumpTables = true,
    .debugFuseWord = 1,
    .debugFuseBit = 0x800,
    .writesConfigurationData = true,
    .configurationByteAddress = 0x400E,
    .idByteAddress = 0,
    .idChecksumMark = 0,
    .hexExtendedAddresses = false,
    .coffRomWidthBits = 14,
    .coffRamWidthBits = 7,
    .coffLastSectionAddress = 0x2000,  // the ID locations
    .peripheralSequences = true,
    .kernelSequences = true,
    .timer0Bits = 8,
    .fuseWordsStart = std::nullopt,  // the part's defaults
    .erasedFuseBits = 0x3FFF,
    .heapSizeBytes = 1,
};

// The word cores' part-model rules with the registers of the 14-bit built-ins.
class Pic14PartRules final : public WordPartModel {
public:
    // Hands out the address of the object the function refers to, so the result here is never
    // null.
    const BuiltinRegisters* builtinRegisters() const override { return &Pic14BuiltinRegisters(); }
};

// The 14-bit core's pieces, made on first use.
const WordCorePieces& Pic14Pieces() {
    // Function-local statics are built once, in the order written, on the first call; these four
    // stand before pieces because its initializer uses them.
    static const Pic14PartRules partModel;
    static const pic14::Pic14InstructionSet instructionSet;
    static const pic14::Pic14Layout layout;
    static const wordcore::WordSequences sequences;
    // These initializers match by position, so a reordering has to follow WordCorePieces itself.
    static const WordCorePieces pieces{kPic14Constants, partModel,         instructionSet,       layout,
                                       sequences,       Pic14BuiltinSet(), MakeWordCodeGenerator};
    return pieces;
}
}  // namespace

// The pieces are fetched while the base is being constructed, so the first target builds them and
// later ones share the same set.
Pic14Target::Pic14Target() : WordCoreTarget(Pic14Pieces()) {}

}  // namespace zul::compiler
