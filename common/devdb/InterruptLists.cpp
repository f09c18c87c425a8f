// The interrupt-source lists of the part families, and the names the device-database editor shows.
#include "InterruptLists.h"

#include <cstdio>
#include <regex>
#include <string>

namespace zul {

namespace {

// Packs a register address and a bit number into one 16-bit value, eight bit addresses per
// register: bit(0xFF2, 2) is 0xFF2 * 8 + 2 = 0x7F92. Dividing by 8 gives the register back and the
// remainder the bit, which GetInterruptName and InterruptBitOnPart rely on. The number must be 0
// to 7, or it spills into the next register, and registers above 0x1FFF would not fit the 16 bits.
constexpr uint16_t bit(uint16_t reg, int number) { return static_cast<uint16_t>(reg * 8 + number); }

// "H": the PIC18 parts. RTCC and TIMER0 are two positions with the same bits; so are the two TBE2.
const InterruptListEntry kPic18List[] = {
    {1, "RTCC", bit(0xFF2, 2), bit(0xFF2, 5)},     {2, "TIMER0", bit(0xFF2, 2), bit(0xFF2, 5)},
    {14, "TIMER1", bit(0xF9E, 0), bit(0xF9D, 0)},  {13, "TIMER2", bit(0xF9E, 1), bit(0xF9D, 1)},
    {17, "TIMER3", bit(0xFA1, 1), bit(0xFA0, 1)},  {3, "EXT", bit(0xFF2, 1), bit(0xFF2, 4)},
    {6, "EXT1", bit(0xFF0, 0), bit(0xFF0, 3)},     {5, "EXT2", bit(0xFF0, 1), bit(0xFF0, 4)},
    {19, "EXT3", bit(0xFF0, 2), bit(0xFF0, 5)},    {4, "RB", bit(0xFF2, 0), bit(0xFF2, 3)},
    {7, "PSP", bit(0xF9E, 7), bit(0xF9D, 7)},      {8, "AD", bit(0xF9E, 6), bit(0xF9D, 6)},
    {9, "RDA", bit(0xF9E, 5), bit(0xF9D, 5)},      {10, "TBE", bit(0xF9E, 4), bit(0xF9D, 4)},
    {11, "SSP", bit(0xF9E, 3), bit(0xF9D, 3)},     {12, "CCP1", bit(0xF9E, 2), bit(0xF9D, 2)},
    {18, "CCP2", bit(0xFA1, 0), bit(0xFA0, 0)},    {15, "BUSCOL", bit(0xFA1, 3), bit(0xFA0, 3)},
    {16, "LOWVOLT", bit(0xFA1, 2), bit(0xFA0, 2)}, {20, "CANIRX", bit(0xFA4, 7), bit(0xFA3, 7)},
    {21, "CANWAKE", bit(0xFA4, 6), bit(0xFA3, 6)}, {22, "CANERR", bit(0xFA4, 5), bit(0xFA3, 5)},
    {23, "COMP", bit(0xFA1, 6), bit(0xFA0, 6)},    {24, "EEPROM", bit(0xFA1, 4), bit(0xFA0, 4)},
    {25, "TBE0", bit(0xFA4, 2), bit(0xFA3, 2)},    {26, "TBE1", bit(0xFA4, 3), bit(0xFA3, 3)},
    {27, "TBE2", bit(0xFA4, 4), bit(0xFA3, 4)},    {28, "RDA0", bit(0xFA4, 0), bit(0xFA3, 0)},
    {29, "RDA1", bit(0xFA4, 1), bit(0xFA3, 1)},    {30, "RDA2", bit(0xFA4, 5), bit(0xFA3, 5)},
    {31, "TBE2", bit(0xFA4, 4), bit(0xFA3, 4)},    {32, "TIMER4", bit(0xFA4, 3), bit(0xFA3, 3)},
    {33, "CCP3", bit(0xFA4, 0), bit(0xFA3, 0)},    {34, "CCP4", bit(0xFA4, 1), bit(0xFA3, 1)},
    {35, "CCP5", bit(0xFA4, 2), bit(0xFA3, 2)},    {36, "CANTX2", bit(0xFA4, 4), bit(0xFA3, 4)},
    {37, "CANTX1", bit(0xFA4, 3), bit(0xFA3, 3)},  {38, "CANTX0", bit(0xFA4, 2), bit(0xFA3, 2)},
    {39, "CANRX1", bit(0xFA4, 1), bit(0xFA3, 1)},  {40, "CANRX0", bit(0xFA4, 0), bit(0xFA3, 0)},
    {41, "OSCF", bit(0xFA1, 7), bit(0xFA0, 7)},    {42, "LVD", bit(0xFA1, 2), bit(0xFA0, 2)},
    {43, "PWMTB", bit(0xFA4, 4), bit(0xFA3, 4)},   {44, "IC3DR", bit(0xFA4, 3), bit(0xFA3, 3)},
    {45, "IC2QEI", bit(0xFA4, 2), bit(0xFA3, 2)},  {46, "IC1", bit(0xFA4, 1), bit(0xFA3, 1)},
    {47, "TIMER5", bit(0xFA4, 0), bit(0xFA3, 0)},
};

// "M": the 14-bit-core parts. A name may stand at several positions, each with other bits; the
// part's set of sources decides which one a program gets.
const InterruptListEntry k14BitList[] = {
    {3, "RTCC", bit(0x00B, 2), bit(0x00B, 5)},      {1, "RB", bit(0x00B, 0), bit(0x00B, 3)},
    {11, "RC", bit(0x00C, 2), bit(0x08C, 2)},       {2, "EXT", bit(0x00B, 1), bit(0x00B, 4)},
    {4, "AD", bit(0x008, 1), bit(0x00B, 6)},        {9, "AD", bit(0x00C, 1), bit(0x08C, 1)},
    {22, "AD", bit(0x00C, 6), bit(0x08C, 6)},       {7, "ADOF", bit(0x00C, 0), bit(0x08C, 0)},
    {17, "TBE", bit(0x00C, 4), bit(0x08C, 4)},      {19, "RDA", bit(0x00C, 5), bit(0x08C, 5)},
    {6, "TIMER1", bit(0x00C, 0), bit(0x08C, 0)},    {8, "TIMER2", bit(0x00C, 1), bit(0x08C, 1)},
    {10, "CCP1", bit(0x00C, 2), bit(0x08C, 2)},     {21, "CCP1", bit(0x00C, 6), bit(0x08C, 6)},
    {23, "CCP2", bit(0x00D, 0), bit(0x08D, 0)},     {12, "SSP", bit(0x00C, 3), bit(0x08C, 3)},
    {13, "I2C", bit(0x00C, 3), bit(0x08C, 3)},      {14, "PSP", bit(0x00C, 7), bit(0x08C, 7)},
    {15, "LCD", bit(0x00C, 7), bit(0x08C, 7)},      {16, "COMP", bit(0x00C, 7), bit(0x08C, 7)},
    {20, "COMP", bit(0x00C, 6), bit(0x08C, 6)},     {18, "BUTTON", bit(0x00C, 4), bit(0x08C, 4)},
    {24, "BUSCOL", bit(0x00D, 3), bit(0x08D, 3)},   {25, "LOWVOLT", bit(0x00D, 7), bit(0x08D, 7)},
    {26, "EEPROM", bit(0x00D, 4), bit(0x08D, 4)},   {5, "EEPROM", bit(0x088, 4), bit(0x00B, 6)},
    {27, "USB", bit(0x00C, 3), bit(0x08C, 3)},      {28, "TIMER0", bit(0x00B, 2), bit(0x00B, 5)},
    {29, "EEPROM", bit(0x00C, 7), bit(0x08C, 7)},   {30, "COMP", bit(0x00C, 3), bit(0x08C, 3)},
    {31, "RA", bit(0x00B, 0), bit(0x00B, 3)},       {32, "COMP", bit(0x00D, 6), bit(0x08D, 6)},
    {33, "OSC_FAIL", bit(0x00D, 7), bit(0x08D, 7)}, {34, "CCP1", bit(0x00C, 5), bit(0x08C, 5)},
    {35, "COMP2", bit(0x00C, 4), bit(0x08C, 4)},    {36, "OSC_FAIL", bit(0x00C, 2), bit(0x08C, 2)},
    {37, "TBE", bit(0x00C, 1), bit(0x08C, 1)},      {38, "LOWVOLT", bit(0x00D, 5), bit(0x08D, 5)},
    {39, "CCP3", bit(0x00D, 1), bit(0x08D, 1)},
};

// "U": the UC parts.
const InterruptListEntry kUcList[] = {
    {1, "STACK", bit(0x006, 0), bit(0x007, 0)},
    {2, "TRAP", bit(0x006, 1), bit(0x007, 1)},
    {3, "PORTA", bit(0x006, 2), bit(0x007, 2)},
    {4, "DATA_EEPROM", bit(0x006, 3), bit(0x007, 3)},
    {5, "PROGRAM_EEPROM", bit(0x006, 4), bit(0x007, 4)},
    {6, "TIMER", bit(0x008, 0), bit(0x009, 0)},
    {7, "SMBUS", bit(0x008, 1), bit(0x009, 1)},
    {8, "OVER_CURRENT", bit(0x008, 2), bit(0x009, 2)},
    {9, "ADC", bit(0x008, 3), bit(0x009, 3)},
    {10, "POWER_FAIL", bit(0x008, 4), bit(0x009, 4)},
    {11, "FUEL_GAUGE", bit(0x008, 5), bit(0x009, 5)},
    {12, "WDT", bit(0x008, 6), bit(0x009, 6)},
    {13, "TIMERAB", bit(0x006, 5), bit(0x007, 5)},
    {14, "SPI", bit(0x008, 1), bit(0x009, 1)},
    {15, "UART", bit(0x008, 7), bit(0x009, 7)},
};

// "S": the SX parts, names only.
const InterruptListEntry kSxList[] = {
    {1, "RB0", 0, 0},      {2, "RB1", 0, 0},     {3, "RB2", 0, 0},      {4, "RB3", 0, 0},
    {5, "RB4", 0, 0},      {6, "RB5", 0, 0},     {7, "RB6", 0, 0},      {8, "RB7", 0, 0},
    {9, "RB", 0, 0},       {10, "RTCC", 0, 0},   {11, "TIMER1", 0, 0},  {12, "T1_CAPT", 0, 0},
    {13, "T1_COMP", 0, 0}, {14, "TIMER2", 0, 0}, {15, "T2_CAPT", 0, 0}, {16, "T2_COMP", 0, 0},
};

// The last value tells GetInterruptName whether the rows carry real bit addresses. It is false for
// 'S', whose rows hold zeros that would otherwise be shown as "00.0/00.0".
const InterruptList kLists[] = {
    {'H', kPic18List, true},
    {'M', k14BitList, true},
    {'U', kUcList, true},
    {'S', kSxList, false},
};

}  // namespace

// The match is exact, so a lower-case letter finds nothing. The result points into the static
// table: it stays valid while the program runs and is not the caller's to free.
const InterruptList* FindInterruptList(char letter) {
    for (const InterruptList& list : kLists)
        if (list.letter == letter) return &list;
    // This is a normal outcome, not just a bad argument: InterruptTableLetter gives 'B' for
    // families without a list, so callers have to test for null.
    return nullptr;
}

// Takes the raw family byte rather than the enumeration, so a value outside DEVICE_FAMILY also
// gets an answer through the default branch.
char InterruptTableLetter(uint8_t family) {
    switch (family) {
    case FamilyUC:
        return 'U';
    case Family14Bit:
        return 'M';
    case FamilyPic18:
        return 'H';
    case FamilySX:
        return 'S';
    default:
        // 'B' has no row in kLists. The 12-bit, AVR, dsPIC and memory families end here, and a
        // lookup with this letter yields a null list and empty names.
        return 'B';
    }
}

// Null for every family that maps to 'B'.
const InterruptList* InterruptListOfFamily(uint8_t family) { return FindInterruptList(InterruptTableLetter(family)); }

// The position counts rows of the table from 1; it is not the number a row begins with.
// InterruptName('H', 3) reads the third row and gives "TIMER1", although that row begins with 14.
std::string InterruptName(char letter, int position) {
    const InterruptList* list = FindInterruptList(letter);
    // The null test has to come first because the last test reads the list. Testing for positions
    // below 1 before the cast keeps zero and negative numbers from turning into huge indices. With
    // the 15 rows of 'U', position 15 gives "UART" and 16 an empty string.
    if (!list || position < 1 || static_cast<size_t>(position) > list->entries.size()) return {};
    return list->entries[static_cast<size_t>(position) - 1].name;
}

// Finds the row as InterruptName does, by its place in the table, then appends the flag and enable
// bits as register.bit in hexadecimal. GetInterruptName('H', 3) gives "TIMER1   F9E.0/F9D.0". An
// unknown letter or a position outside the list gives an empty string.
std::string GetInterruptName(char letter, int position) {
    const InterruptList* list = FindInterruptList(letter);
    if (!list || position < 1 || static_cast<size_t>(position) > list->entries.size()) return {};
    const InterruptListEntry& entry = list->entries[static_cast<size_t>(position) - 1];
    std::string text = entry.name;
    if (!list->hasBitTables) return text;
    const auto bitText = [](uint16_t bitAddress) {
        char buffer[16];
        // Undoes the packing of bit(). Two digits are a minimum width, so 0x00B shows as "0B" and
        // 0xF9E as "F9E". The largest 16-bit input gives "1FFF.7", which fits the buffer with room
        // to spare.
        std::snprintf(buffer, sizeof buffer, "%02X.%X", bitAddress / 8u, bitAddress % 8u);
        return std::string(buffer);
    };
    return text + "   " + bitText(entry.flagBit) + "/" + bitText(entry.enableBit);
}

namespace {

// The 14-bit parts whose PIR1 and PIE1 stand elsewhere than the list's 0x0C and 0x8C, from their
// data sheets' special function register maps.
struct PeripheralInterruptRegisters {
    // Compared for equality after a leading "PIC" is dropped, so it is written without that prefix
    // and each LF variant needs its own row.
    const char* part;
    // One byte is enough for the low addresses used here; a register above 0xFF would need a wider
    // field.
    uint8_t pir1;
    uint8_t pie1;
};
constexpr PeripheralInterruptRegisters kPeripheralInterruptRegisters[] = {
    {"10F320", 0x0C, 0x0D},
    {"10F322", 0x0C, 0x0D},
    {"10LF320", 0x0C, 0x0D},
    {"10LF322", 0x0C, 0x0D},
};
// The register addresses as k14BitList writes them. InterruptBitOnPart recognises a bit to move by
// these values, so they must change together with the list.
constexpr uint16_t kListPir1 = 0x00C, kListPie1 = 0x08C;

// The PIC18 parts whose data-EEPROM write-complete flag and enable bits stand elsewhere than the
// list's PIR2 and PIE2 bit 4, from their gputils headers: EEIF/EEIE in PIR4/PIE4 bit 6 on the K80,
// in PIR6/PIE6 bit 4 on the 64- and 80-pin K22 and the K90.
struct MovedPic18Bits {
    const char* parts;  // a pattern of part names without "PIC"
    uint16_t flag, enable;
};
// Each pattern must match the whole name: "18F67K22" fits the second one, while "18F45K22" does
// not, because 4 is not in [68], and keeps the list's bits. The patterns are compiled at run time,
// so a malformed one shows up as a std::regex_error during a lookup, not when building.
const MovedPic18Bits kMovedEepromBits[] = {
    {"18L?F[246][56]K80", bit(0xFB7, 6), bit(0xFB6, 6)},
    {"18L?F[68][5-7]K(22|90)", bit(0xFA6, 4), bit(0xF60, 4)},
};
// Must equal the bits of the EEPROM row in kPic18List. No other row of the lists uses either bit,
// so the value alone identifies the source and no family needs to be passed along.
constexpr uint16_t kListEepromFlag = bit(0xFA1, 4), kListEepromEnable = bit(0xFA0, 4);

}  // namespace

// Translates a flag or enable bit taken from the lists to where it lies on the named part, and
// returns it unchanged when no exception applies. Inside the function the parameter hides the
// helper bit(), which is why addresses are put together by hand here and the EEPROM constants are
// computed outside.
uint16_t InterruptBitOnPart(std::string_view part, uint16_t bit) {
    if (part.starts_with("PIC")) part.remove_prefix(3);
    if (bit == kListEepromFlag || bit == kListEepromEnable) {
        // std::regex_match has no overload for a string_view, hence the copy. It is made only for
        // the two EEPROM bits, so other lookups avoid both the copy and the regex work.
        const std::string name(part);
        for (const MovedPic18Bits& moved : kMovedEepromBits)
            if (std::regex_match(name, std::regex(moved.parts)))
                return bit == kListEepromFlag ? moved.flag : moved.enable;
        return bit;
    }
    // Only the register is replaced and the bit number is kept. For "PIC10F320", TIMER2's enable
    // bit 0x08C.1 arrives as 1121, splits into 0x8C and 1, and leaves as 0x0D * 8 + 1 = 105.
    const uint16_t address = bit / 8, number = bit % 8;
    for (const PeripheralInterruptRegisters& r : kPeripheralInterruptRegisters) {
        if (part != r.part) continue;
        if (address == kListPir1) return static_cast<uint16_t>(r.pir1 * 8 + number);
        if (address == kListPie1) return static_cast<uint16_t>(r.pie1 * 8 + number);
    }
    // Also reached by a part that is in the table when the bit lies in another register, such as
    // 0x00B, whose bits stay as listed.
    return bit;
}

}  // namespace zul
