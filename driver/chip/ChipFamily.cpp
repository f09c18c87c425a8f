/*
 * Holds one constant row of facts for each chip family and the lookups that choose between them. A
 * record's programming algorithm selects the row for programming, and its family byte selects the
 * row for the fuses; the two choices are made independently. The rows also carry the function that
 * encodes the jump to the debug executive, so callers need no test of the family.
 */
#include "ChipFamily.h"

namespace zul::drv {

namespace {

// Low byte first, the order of HEX data: 0x2805 gives 05 28.
Bytes wordBytes(uint16_t w) { return Bytes{static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)}; }

// GOTO the executive's word address, at the 14-bit debug vector.
Bytes jump14(uint32_t start) { return wordBytes(static_cast<uint16_t>(0x2800 | (start & 0xFFF))); }

// GOTO the executive's byte address (two words), at the PIC18 debug vector.
Bytes jumpPic18(uint32_t start) {
    // The instruction holds a word address, hence the halving. Byte address 0x1F000 gives w =
    // 0xF800 and the words 0xEF00 and 0xF0F8, stored as 00 EF F8 F0.
    const uint32_t w = start / 2;
    return wordBytes(static_cast<uint16_t>(0xEF00 | (w & 0xFF))) +
           wordBytes(static_cast<uint16_t>(0xF000 | ((w >> 8) & 0xFFF)));
}

// clang-format off
const ChipFamily kFamily14Bit{
    .name = "14-bit",
    .familyByte = Family14Bit,
    //           algorithm, index 0, index 1, configuration, break group
    .algorithms = {{1, 0, 1}, {2, 2, 3, 2, 4}, {6, 4, 4}, {7, 10, 10}, {8, 5, 6}, {9, 11, 11}, {10, 15, 15},
                   {11, 16, 17, -1, 4}, {12, 18, 18, -1, 4}, {13, 19, 19}},
    .otherModesAsOne = true,
    .addressShift = 1,
    .hexPassThrough = 0x4200,
    .deviceUnitsPerWord = 1,
    .blankWord = Bytes("\xFF\x3F", 2),
    .configDevice = 0x2007,
    .configHex = 0x400E,
    .eepromHex = 0x4200,
    .eepromStride = 2,
    .eepromOffsetMask = 0xFF,
    .idHex = 0,
    .configWordsFromSlots = false,
    .reservedConfigBits = true,
    .debugFuseByte = 1,
    .debugFuseBit = 0x08,
    .debugKeywordMask = 0x0800,
    .programModeOnBegin = true,
    .longWriteMs = 5000,
    .programResultKind = 2,
    .quietEnd = true,
    .eraseCheck = ChipFamily::EraseCheck::ConfigWord,
    .protectDevice = 0x2007,
    .protectMask = 0x3000,
    .breakWord = 0x0061,
    .breaksInProgramCopy = false,
    .executiveStartMask = 0xFFFFFF,
    .debugVectorHex = 0x4008,
    .executiveJump = jump14,
    .calibrates = true,
};

// Device addresses here are byte addresses: the shift is 0, a program word spans two of them, and
// configDevice equals configHex. In the 14-bit row the shift of 1 turns 0x400E into 0x2007.
// Algorithm 4 spells out -1 and 1, which are the defaults, only to reach modeWarning behind them.
const ChipFamily kFamilyPic18{
    .name = "PIC18",
    .familyByte = FamilyPic18,
    .algorithms = {{3, 7, 12}, {4, 8, 13, -1, 1, true}, {5, 9, 14}, {14, 20, 21}, {15, 22, 23}},
    .otherModesAsOne = false,
    .addressShift = 0,
    .hexPassThrough = 0,
    .deviceUnitsPerWord = 2,
    .blankWord = Bytes(1, '\xFF'),
    .configDevice = 0x300000,
    .configHex = 0x300000,
    .eepromHex = 0xF00000,
    .eepromStride = 1,
    .eepromOffsetMask = 0x7FFFFFFF,
    .idHex = 0x200000,
    .configWordsFromSlots = true,
    .reservedConfigBits = false,
    .debugFuseByte = 6,
    .debugFuseBit = 0x80,
    .debugKeywordMask = 0,
    .programModeOnBegin = false,
    .longWriteMs = 8000,
    .programResultKind = 1,
    .quietEnd = false,
    .eraseCheck = ChipFamily::EraseCheck::ProtectionBytes,
    .protectDevice = 0x300008,
    .protectMask = 0x80FF,
    .breakWord = 0x00E0,
    .breaksInProgramCopy = true,
    .executiveStartMask = 0xFFFF,
    .debugVectorHex = 0x200028,
    .executiveJump = jumpPic18,
    .calibrates = false,
};
// clang-format on

}  // namespace

// The pointer leads into this row's own vector, so it is valid as long as the row is. Callers must
// expect nullptr for an algorithm the row lacks.
const AlgorithmFacts* ChipFamily::Algorithm(uint8_t algorithm) const {
    for (const AlgorithmFacts& a : algorithms)
        if (a.algorithm == algorithm) return &a;
    return nullptr;
}

const ChipFamily& ChipFamily14Bit() { return kFamily14Bit; }

const ChipFamily& ChipFamilyPic18() { return kFamilyPic18; }

const ChipFamily* FamilyOfAlgorithm(const DEVICE_RECORD& record) {
    const uint8_t algorithm = record.get(device_field::programming_algorithm);
    // No algorithm number stands in both rows, so the order of the search does not matter; a new
    // entry must keep it so. Algorithm 14 finds PIC18, 13 the 14-bit row, and 16 neither.
    for (const ChipFamily* family : {&kFamily14Bit, &kFamilyPic18})
        if (family->Algorithm(algorithm)) return family;
    return nullptr;
}

const ChipFamily& FuseFamilyOf(const DEVICE_RECORD& record) {
    // Never fails: a record whose algorithm no row knows still gets fuse facts.
    return record.get(device_field::family) == kFamilyPic18.familyByte ? kFamilyPic18 : kFamily14Bit;
}

}  // namespace zul::drv
