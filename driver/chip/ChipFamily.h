// What differs between the parts the chip model programs and debugs, as one row of facts a family: the
// 14-bit-core parts and the PIC18 parts. The chip model (TFPIC) reads its row and never tests a family
// number; a new family is a new row.
//
// In: a part record (its programming-algorithm byte chooses the row, its family byte the fuse facts).
// Out: the row: address spaces and units, the erased word, the configuration, ID and data-EEPROM
// places, the debug fuse, the unit's programming algorithms, the debug executive's jump and the break
// word, and how the part is checked before the erase that precedes a write.
#pragma once

#include "DeviceDatabase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zul::drv {

using Bytes = std::string;

// One programming algorithm of the part records (record byte 553) and what the unit is told for it.
struct AlgorithmFacts {
    uint8_t algorithm;
    int romAccess0;            // the ROM-access index (command 0x41) in program mode 0
    int romAccess1;            // ... in program mode 1
    int configAccess = -1;     // sent again before the configuration is written; -1: nothing
    int breakGroup = 1;        // program words a flash break rewrites together
    bool modeWarning = false;  // the file's processor mode is checked before the erase
};

struct ChipFamily {
    const char* name;
    uint8_t familyByte;  // the family byte of its part records (record byte 530)
    std::vector<AlgorithmFacts> algorithms;
    // Program modes above 1 take program mode 1's access (false: they take none).
    bool otherModesAsOne;

    // --- addresses: HEX files hold byte addresses; the unit takes device addresses ---
    int addressShift;        // device address = HEX address >> shift (1: program words)
    int32_t hexPassThrough;  // device addresses with one of these bits set are HEX addresses already
    int deviceUnitsPerWord;  // device addresses per program word
    Bytes blankWord;         // an erased program word, as HEX bytes
    int32_t configDevice;    // the configuration words' device address
    int32_t configHex;       // ... and HEX address
    int32_t eepromHex;       // data EEPROM byte k at eepromHex + k x eepromStride
    int eepromStride;
    int32_t eepromOffsetMask;   // a data block's offset is kept to these bits
    int32_t idHex;              // the ID locations' HEX address; 0: the part record's ID word gives it
    bool configWordsFromSlots;  // the configuration words are counted from the keyword slots
    bool reservedConfigBits;    // a "RESERVED" keyword masks the configuration word

    // --- the debug fuse in the configuration bytes (set: debugging off) ---
    int debugFuseByte;
    uint8_t debugFuseBit;
    uint16_t debugKeywordMask;  // the fuse is touched only when a keyword slot has this mask; 0: always

    // --- programming ---
    bool programModeOnBegin;  // programming begins by entering program mode
    // The acknowledge wait of a program write in program mode 1, and of the processor-mode byte's write
    // in program mode 0 (every other write waits 5000 ms).
    uint32_t longWriteMs;
    int programResultKind;  // a program difference's kind in the verification report
    bool quietEnd;          // the end of programming swallows a failure of its own
    // The check before the erase that precedes a write: the configuration word's code protection
    // (read also without a part record), or, with a part record, the unit's type read first, the
    // file's processor mode checked (modeWarning algorithms) and the block protection bytes read.
    enum class EraseCheck : uint8_t { ConfigWord, ProtectionBytes } eraseCheck;
    int32_t protectDevice;  // where the protection bits are read
    uint16_t protectMask;   // the part is protected when (the bits AND mask) are 0

    // --- debugging ---
    uint16_t breakWord;                      // the word a flash break writes
    bool breaksInProgramCopy;                // flash breaks patch the copy of the program image
    uint32_t executiveStartMask;             // the executive's start address as a break address
    int32_t debugVectorHex;                  // where the jump to the executive goes
    Bytes (*executiveJump)(uint32_t start);  // that jump's program bytes
    bool calibrates;                         // the oscillator can be calibrated (OSCCAL)

    const AlgorithmFacts* Algorithm(uint8_t algorithm) const;
};

const ChipFamily& ChipFamily14Bit();
const ChipFamily& ChipFamilyPic18();
// The family whose programming algorithms include the record's; nullptr when none does.
const ChipFamily* FamilyOfAlgorithm(const DEVICE_RECORD& record);
// The facts a record's configuration follows: its family byte's row (the 14-bit row for every family
// but PIC18).
const ChipFamily& FuseFamilyOf(const DEVICE_RECORD& record);

}  // namespace zul::drv
