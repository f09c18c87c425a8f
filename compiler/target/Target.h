// The target seam: what differs between the three compiler builds.
//
// In: nothing. Out: the per-build constants (product name, option letter, family code, the register
// addresses and sizes and the rules that several stages use) of one core family, its part model, its
// instruction set, its layout and sequences and its code generator. The compiler core is written
// against this interface only and never asks for a family number; each library (dll/qoi.so,
// dll/qoe.so, dll/qoa.so) links the core with one implementation and names it through
// libraryTarget().
#pragma once

#include "CodeGenerator.h"
#include "DeviceRecord.h"
#include "PartModelRules.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace zul::isa {
class InstructionSet;
}

namespace zul::compiler {

class CoffRelocator;
struct TranslatorTables;
struct BuiltinSet;
class BuiltinHooks;
class BuiltinSequences;
class TargetLayout;
class TargetSequences;

struct TargetConstants {
    const char* productName;            // "QOI", "QOE", "QOA"
    const char* coreName;               // how messages name the core: "the PIC18 core", "the 14-bit core" ...
    const char* versionMacro;           // predefined version name: "__QOI__", "__QOE__", "__QOA__"
    char compilerOptionLetter;          // the letter after "+F" in the project's option text: H, M, B
    uint8_t family;                     // DEVICE_FAMILY this build compiles: 3 PIC18, 1 14-bit, 0 12-bit
                                        // (its parts' interrupt sources are that family's list)
    uint16_t statusCarryBit;            // bit address of STATUS.C
    uint16_t statusZeroBit;             // bit address of STATUS.Z
    uint16_t indirectRegister;          // INDF0 / INDF
    uint16_t pointerRegister;           // FSR0L / FSR
    uint16_t pclRegister;               // PCL
    uint16_t dataAddressLimit;          // data addresses lie below this
    uint32_t pageWords;                 // program-memory page size in words
    uint16_t largeRecordItems;          // items of a large expression record
    uint8_t emptyWordCode;              // instruction code of an empty program-memory word
    uint8_t instructionBits;            // bits of a program word: 16, 14, 12
    bool programAddressesInBytes;       // program addresses in the source (#org, #rom, #build, #asm) and in
                                        // GETENV count bytes, two to a word; otherwise words
    bool jumpTableDataWords;            // a switch's jump table holds its targets as data words, else GOTOs
    uint16_t bank1Start;                // where Bank1 variables start
    bool largePartsKeepBankEnds;        // the large parts keep the last byte of each of the first four banks
    bool trisReadable;                  // a port's direction register reads back, so it is changed in place;
                                        // else the TRIS instruction writes it whole from a RAM shadow
    bool switchJumpTables;              // a dense switch on a byte may become a computed jump into a table
    uint8_t debugFuseWord;              // the DEBUG fuse when the part's fuse table does not name it: its
    uint16_t debugFuseBit;              // configuration word (from 1) and its bit
    bool writesConfigurationData;       // the configuration, PAR and ID words go into the image (RomData)
    uint32_t configurationByteAddress;  // where the configuration words go in the HEX file
    uint32_t idByteAddress;             // where the ID words go; 0: twice the part's ID-location address
    uint16_t idChecksumMark;            // ORed into each ID word of a checksum
    bool hexExtendedAddresses;          // HEX files carry extended linear address records (kind 0 is INHX32);
                                        // else kind 0 is INHX8 and no form has them: 16-bit record
                                        // addresses reach every byte the build writes
    uint8_t coffRomWidthBits;           // the .cof optional header's program and data memory widths
    uint8_t coffRamWidthBits;
    std::optional<uint32_t> coffLastSectionAddress;  // a .cof section header written after the others
    bool peripheralSequences = false;        // the delay, timer, CCP and serial built-ins have this core's sequences
    bool kernelSequences = false;            // the #use rtos dispatcher, task records and cycle wait have them too
                                             // (a core's built-in set names those of its rows still without them)
    uint8_t timer0Bits = 16;                 // the width of Timer0's count as the kernel runs it
    bool kernelTimer0Only = false;           // timer 0 is the only timer: the kernel's default and its one choice
    bool scratchByUse = false;               // a measuring compile finds the scratch bytes the code names, and
                                             // the real compile reserves only those (RAM is short)
    bool pointerLoadKeepsW = false;          // loading the pointer register from a variable leaves W and
                                             // the scratch bytes alone (MOVFF), so a value held there need
                                             // not be kept aside for a store through a pointer
    std::optional<uint16_t> fuseWordsStart;  // every configuration word before #fuses; else the part's default
    uint16_t erasedFuseBits = 0;  // with the part's default, the bits no keyword of the word sets: erased, as
                                  // a part leaves them (its factory calibration bits among them)
    // A free block of dynamic memory starts with its length less the header, in this many bytes,
    // then the address of the next free block in `heapLinkBytes` bytes (low byte first); the head
    // of the free list is as wide as a link.
    uint8_t heapSizeBytes = 2;
    uint8_t heapLinkBytes = 2;
    bool byteDataAddresses = false;  // every data address and pointer is one byte: an element's offset
                                     // in a small object is added to its address as a byte

    // The program addresses one word takes: its byte address counts 2, its word address 1. The line
    // symbols of a .cod file and the program-memory addresses of a .cof file use the same unit.
    uint8_t programAddressUnit() const { return programAddressesInBytes ? 2 : 1; }
};

class Target {
public:
    virtual ~Target() = default;
    virtual const TargetConstants& constants() const = 0;
    virtual const PartModelRules& partModel() const = 0;
    // The core's instruction set; null while the build has none.
    virtual const isa::InstructionSet* instructionSet() const { return nullptr; }
    // How the core's program layout is written (start-up, interrupts, calls); null while the build
    // has none, and then the core cannot link.
    virtual const TargetLayout* layout() const { return nullptr; }
    // What the parser side writes in the core's own instructions; null while the build has none.
    virtual const TargetSequences* sequences() const { return nullptr; }
    // How the core's built-in functions differ from the shared table; null: they do not.
    virtual const BuiltinSet* builtinSet() const { return nullptr; }
    // The part facts the built-in functions ask of the core; null: the core's built-ins ask none.
    virtual const BuiltinHooks* builtinHooks() const { return nullptr; }
    // The built-ins' walks through memory in the core's instructions; null: the core's built-ins
    // walk through none.
    virtual const BuiltinSequences* builtinSequences() const { return nullptr; }
    // The core's instruction sink and translator for one compile; null while the build has none.
    virtual std::unique_ptr<CodeGenerator> MakeCodeGenerator(const TranslatorTables& tables) const { return nullptr; }
    // The relocator of an imported COFF object made for `objectPart`: the one of that part's core,
    // which need not be the core the build compiles; null when no core relocates it.
    virtual const CoffRelocator* coffRelocator(const DeviceFileRecord& objectPart) const { return nullptr; }
};

// The target of the library being built; defined by each library's entry file.
const Target& libraryTarget();

}  // namespace zul::compiler
