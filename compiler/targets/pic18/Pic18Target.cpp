// The PIC18 build's constants, and what makes up its target.
#include "Pic18Target.h"

#include "CoffRelocators.h"
#include "Pic18BuiltinHooks.h"
#include "Pic18BuiltinSequences.h"
#include "Pic18Builtins.h"
#include "CodeGenerator.h"
#include "pic18/isa/Pic18InstructionSet.h"
#include "Pic18Layout.h"
#include "Pic18PartModel.h"
#include "Pic18Sequences.h"
#include "Pic18Translator.h"

namespace zul::compiler {

namespace {
// Bit positions are held as file address times 8 plus bit number: STATUS at 0xFD8 gives 0xFD8 * 8
// = 0x7EC0 for carry (bit 0) and 0x7EC2 for zero (bit 2). The designated initializers must stay in
// the order in which TargetConstants declares its members.
const TargetConstants kPic18Constants = {
    .productName = "QOI",
    .coreName = "the PIC18 core",
    .versionMacro = "__QOI__",
    .compilerOptionLetter = 'H',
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
    .trisReadable = true,
    .switchJumpTables = true,
    .debugFuseWord = 4,
    .debugFuseBit = 0x80,
    .writesConfigurationData = true,
    .configurationByteAddress = 0x300000,
    .idByteAddress = 0x200000,
    .idChecksumMark = 0xF000,
    .hexExtendedAddresses = true,
    .coffRomWidthBits = 8,
    .coffRamWidthBits = 8,
    .coffLastSectionAddress = std::nullopt,
    .peripheralSequences = true,
    .kernelSequences = true,
    .pointerLoadKeepsW = true,
    .fuseWordsStart = std::nullopt,  // the part's defaults
};
}  // namespace

const TargetConstants& Pic18Target::constants() const { return kPic18Constants; }

// The model is built on the first call and lives until the program ends, so callers may keep the
// reference but must not delete the object. The other function-local statics below follow the same
// rule.
const PartModelRules& Pic18Target::partModel() const {
    static const Pic18PartModel kPartModel;
    return kPartModel;
}

const isa::InstructionSet* Pic18Target::instructionSet() const {
    static const pic18::Pic18InstructionSet kInstructionSet;
    return &kInstructionSet;
}

// Unlike the shared objects around it, the generator belongs to the caller, and each call asks for
// one with the given tables.
std::unique_ptr<CodeGenerator> Pic18Target::MakeCodeGenerator(const TranslatorTables& tables) const {
    return MakePic18CodeGenerator(tables);
}

// One shared const layout is enough because EmitTableReader takes its sink and tables from the
// ProgramLayout passed to it.
const TargetLayout* Pic18Target::layout() const {
    static const pic18::Pic18Layout kLayout;
    return &kLayout;
}

const TargetSequences* Pic18Target::sequences() const {
    static const pic18::Pic18Sequences kSequences;
    return &kSequences;
}

const BuiltinSet* Pic18Target::builtinSet() const { return &Pic18BuiltinSet(); }

// Must not be null: the timer built-ins fetch their register addresses through these hooks and
// throw an internal error without them.
const BuiltinHooks* Pic18Target::builtinHooks() const {
    static const Pic18BuiltinHooks kHooks;
    return &kHooks;
}

const BuiltinSequences* Pic18Target::builtinSequences() const {
    static const Pic18BuiltinSequences kBuiltinSequences;
    return &kBuiltinSequences;
}

// The choice rests on the record passed in; no state of this target enters it.
const CoffRelocator* Pic18Target::coffRelocator(const DeviceFileRecord& objectPart) const {
    return CoffRelocatorOfPart(objectPart);
}

}  // namespace zul::compiler
