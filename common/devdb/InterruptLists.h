// The interrupt-source lists of the part families.
//
// In: a family letter: "H" PIC18, "M" 14-bit core, "U" UC, "S" SX (the 12-bit core's "B" has no
// list). Out: the family's list of interrupt sources in position order (position 1 first), each
// with the code byte of its entry and its name, and, except for "S", the bit addresses (register
// address * 8 + bit) of its flag and enable bits. Bit p of a part record's set of interrupt sources
// (intchecks) stands for position p of its family's list. The compilers, the devices tool and the
// device-database editor share these lists.
#pragma once

#include "DeviceRecord.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zul {

// Positions 1 to 51 index every per-source table; a part's set of sources has bits for 1 to 47 only.
inline constexpr int kInterruptPositions = 51;
inline constexpr int kLastMatchablePosition = 47;

struct InterruptListEntry {
    uint8_t code;
    const char* name;
    uint16_t flagBit;    // 0 = none
    uint16_t enableBit;  // 0 = none
};

struct InterruptList {
    char letter;
    std::span<const InterruptListEntry> entries;
    bool hasBitTables;
};

// The list of a family letter; nullptr for a letter without one (the 12-bit core's "B" among them).
const InterruptList* FindInterruptList(char letter);
// The list of a part family's sources; nullptr for a family without one (the 12-bit core's).
const InterruptList* InterruptListOfFamily(uint8_t family);

// The letter of the list a part record's family uses: "U" UC, "M" 14-bit, "H" PIC18, "S" SX, "B"
// every other family.
char InterruptTableLetter(uint8_t family);
// The name of a position of a letter's list; empty for a position the list does not have.
std::string InterruptName(char letter, int position);
// The name of a position as the tools list it: where the list has bit tables, the name is followed by
// three blanks and the flag and enable bits as register.bit in hexadecimal ("RTCC   FF2.2/FF2.5");
// callers that want the name alone keep the text before the first blank. Empty for a position the
// list does not have and for a letter without a list (so a 12-bit part names no source).
std::string GetInterruptName(char letter, int position);

// A bit address of a family's list (register address * 8 + bit) as it stands on the named part
// ("PIC10F320" or "10F320"): the list places the first peripheral flag and enable registers (PIR1,
// PIE1) at 0x0C and 0x8C, as most 14-bit parts keep them; the few parts whose data sheets place them
// elsewhere have their own addresses. On PIC18 parts the data-EEPROM interrupt's PIR2/PIE2 bit 4
// stands where the part keeps EEIF and EEIE (PIR4/PIE4 bit 6 on the K80, PIR6/PIE6 bit 4 on the 64-
// and 80-pin K22 and the K90). Every other bit comes back unchanged.
uint16_t InterruptBitOnPart(std::string_view part, uint16_t bit);

}  // namespace zul
