// The records of devices.dat, the device database.
//
// In: nothing but the 1024 bytes of one record. Out: typed access to the fields of a part record
// (DEVICE_RECORD), a debugger record (DEBUGGER_RECORD) and the configuration-keyword slots
// (KEYWORD_SLOT). All multi-byte numbers are little-endian; texts are length-prefixed short strings.
//
// A record of any kind is a DeviceFileRecord; DEVICE_RECORD and DEBUGGER_RECORD add the accessors of
// their layouts. Plain fields are read and written through the field constants in `device_field` and
// `debugger_field` (record.get(device_field::has_uart)); fields that span several places (program size,
// RAM map, ports, keyword slots, reserved RAM ...) have accessors of their own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zul {

inline constexpr size_t kRecordSize = 1024;
// Record positions are 16-bit numbers: a file holds at most this many records.
inline constexpr size_t kMaxRecords = 65536;
// The keyword list is bytes 2..1023 of records 0 and 1.
inline constexpr size_t kKeywordTextLimit = 2044;
// Keyword indices are stored in one byte.
inline constexpr int kMaxKeywords = 255;
inline constexpr size_t kNameCapacity = 15;
inline constexpr size_t kPdfFileCapacity = 32;
inline constexpr int kPartSlots = 50;
inline constexpr int kPic18Slots = 80;

// Every failure of the device database: a damaged file, a write that could not be done, a request
// the format has no room for. The text says what and where.
class DeviceDatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum DEVICE_FAMILY : uint8_t {
    Family12Bit = 0,
    Family14Bit = 1,
    FamilyUC = 2,
    FamilyPic18 = 3,
    FamilySX = 4,
    FamilyAVR = 5,
    FamilyDsPIC = 6,
    FamilyMemory = 7,  // a memory-device record, not a part
};

// A set of families, one bit per family (bit f = family f), as ForEachDeviceRecord takes it.
using FamilySet = uint8_t;
constexpr FamilySet familyBit(DEVICE_FAMILY f) { return static_cast<FamilySet>(1u << f); }

struct ByteField {
    uint16_t offset;
};
struct WordField {
    uint16_t offset;
};  // 16 bits
struct LongField {
    uint16_t offset;
};  // 32 bits

// One 1024-byte record of any kind.
class DeviceFileRecord {
public:
    std::array<uint8_t, kRecordSize> bytes{};

    uint8_t get(ByteField f) const { return bytes[f.offset]; }
    uint16_t get(WordField f) const { return readWord(f.offset); }
    uint32_t get(LongField f) const { return readLong(f.offset); }
    void set(ByteField f, uint8_t v) { bytes[f.offset] = v; }
    void set(WordField f, uint16_t v) { writeWord(f.offset, v); }
    void set(LongField f, uint32_t v) { writeLong(f.offset, v); }

    uint16_t readWord(size_t offset) const;
    uint32_t readLong(size_t offset) const;
    void writeWord(size_t offset, uint16_t v);
    void writeLong(size_t offset, uint32_t v);

    // The record's name, the short string at offset 512. A length byte above 15 is damage:
    // name() then gives the first 15 characters and nameIsValid() is false.
    std::string name() const;
    bool nameIsValid() const;
    // Throws DeviceDatabaseError for a name longer than 15 characters.
    void setName(std::string_view name);

    // What kind of record the name makes it (records 0 and 1 are never asked).
    bool isFreeSlot() const;        // named exactly "@UNUSED"
    bool isDebuggerRecord() const;  // named "@ICD" and more
    bool nameBeginsWithAt() const;  // the first character of the name (byte 513, whatever the length)

    bool operator==(const DeviceFileRecord&) const = default;

protected:
    std::string shortString(size_t offset, size_t capacity) const;
    void setShortString(size_t offset, size_t capacity, std::string_view text, const char* what);
};

inline constexpr std::string_view kFreeSlotName = "@UNUSED";

// The single-byte and word fields of a part record, under the names of the editor's controls.
namespace device_field {
inline constexpr WordField device_base{528};
inline constexpr ByteField family{530};
inline constexpr ByteField Scratch_start{531};
inline constexpr ByteField has_uart{534};
inline constexpr ByteField ad_kind{535};
inline constexpr ByteField data_eeprom{536};  // in units of 16 bytes
inline constexpr ByteField NO_SIMPLE_INTERRUPTS{537};
inline constexpr ByteField HAS_POR{538};
inline constexpr ByteField has_cmcon{539};
inline constexpr ByteField HAS_SPI{540};
inline constexpr ByteField HAS_TIMER1{541};
inline constexpr ByteField HAS_PSP{542};
inline constexpr ByteField CCP_COUNT{543};
inline constexpr ByteField HAS_I2C{545};
inline constexpr ByteField no_tris{546};  // 0 = the part has the TRIS instruction
inline constexpr ByteField has_lcd{547};
inline constexpr ByteField has_high_sfr{548};
inline constexpr WordField hw_device_id{549};
inline constexpr WordField hw_device_mask{551};
inline constexpr ByteField programming_algorithm{553};
inline constexpr ByteField icd_type{554};
// The flash self-write scheme of a PIC18 part, in bytes (0 = not known): the write block one write
// programs and the row one erase clears.
inline constexpr ByteField flash_write_block{555};
inline constexpr WordField flash_erase_block{556};
inline constexpr ByteField ADC_CHANNELS{594};
inline constexpr WordField par_word{597};
inline constexpr WordField ID_ADDR{601};  // families other than PIC18
inline constexpr LongField errata{610};
inline constexpr WordField mplabn{824};  // processor id
inline constexpr ByteField osccal_location{826};
inline constexpr ByteField has_i2c_master{827};
inline constexpr ByteField has_9sci{828};
inline constexpr ByteField HAS_ROM_ACCESS{829};
inline constexpr ByteField stacksize{830};
inline constexpr ByteField IS_OBSOLETE{864};
inline constexpr ByteField dip_pins{915};
inline constexpr ByteField pinout{916};
inline constexpr ByteField HAS_TIMER3{921};
inline constexpr ByteField HAS_CAN{922};
inline constexpr ByteField access_split{932};  // PIC18 only
inline constexpr ByteField eeprom_alg{934};
inline constexpr ByteField HAS_TIMER2{935};
inline constexpr ByteField emulator{936};
inline constexpr ByteField has_shared_7x{937};
inline constexpr ByteField HAS_IOC{938};
inline constexpr ByteField has_extmem{939};
inline constexpr ByteField uartx1{940};
inline constexpr ByteField uartr1{941};
inline constexpr ByteField uartx2{942};
inline constexpr ByteField uartr2{943};
inline constexpr ByteField osccon{944};
inline constexpr ByteField has_wdtcon{945};
inline constexpr ByteField advsci{946};
inline constexpr ByteField has_timer5{947};
inline constexpr ByteField eccp{948};
inline constexpr ByteField has_motorcon{1015};
inline constexpr ByteField HAS_TIMER4{1016};
inline constexpr ByteField has_uart2{1017};
inline constexpr ByteField has_vref{1019};
inline constexpr ByteField has_usb{1020};
}  // namespace device_field

// One configuration-keyword slot of a part record.
struct KEYWORD_SLOT {
    uint8_t keyword = 0;  // KEYWORD_LIST index, 0 = empty slot
    uint16_t mask = 0;
    uint16_t value = 0;
    uint8_t fuseWord = 0;  // configuration-word number, 1-based
    bool operator==(const KEYWORD_SLOT&) const = default;
};

// A part record (families 0..6) or a memory-device record (family 7).
class DEVICE_RECORD : public DeviceFileRecord {
public:
    DEVICE_RECORD() = default;
    explicit DEVICE_RECORD(const DeviceFileRecord& r) : DeviceFileRecord(r) {}

    DEVICE_FAMILY family() const { return static_cast<DEVICE_FAMILY>(get(device_field::family)); }
    bool isPic18() const { return get(device_field::family) == FamilyPic18; }

    // MAX_CODE_SIZE: program memory in words, bits 0-15 at 532 and bits 16-23 at 931.
    uint32_t maxCodeSize() const;
    void setMaxCodeSize(uint32_t words);  // throws above 24 bits

    // Families other than PIC18: RAM map byte of data address 0..511 (0 = usable by the compiler).
    uint8_t ramMap(size_t address) const { return bytes.at(address); }
    void setRamMap(size_t address, uint8_t v) { bytes.at(address) = v; }
    // PIC18: 256-byte RAM bank 0..15 exists and is usable (its byte is 0).
    bool bankPresent(int bank) const { return bytes.at(static_cast<size_t>(bank)) == 0; }
    void setBankPresent(int bank, bool present) { bytes.at(static_cast<size_t>(bank)) = present ? 0 : 0xFF; }

    // Pin mask of a port letter A..G, H, J or K (bit b = pin b exists); 0 for other letters.
    uint8_t portMask(char letter) const;
    void setPortMask(char letter, uint8_t mask);  // throws for a letter without a port field

    // intchecks: bit n (1..47) = the part has interrupt source n of its family's list.
    uint64_t interruptSources() const;
    void setInterruptSources(uint64_t set);
    // fuse_word2_slots (families other than PIC18): bit i (1..50) = slot i is in configuration word 2.
    uint64_t fuseWord2Slots() const;
    void setFuseWord2Slots(uint64_t set);

    // pdffile: data-sheet name without ".pdf", at most 32 characters.
    std::string pdfFile() const { return shortString(831, kPdfFileCapacity); }
    void setPdfFile(std::string_view name) { setShortString(831, kPdfFileCapacity, name, "data-sheet name"); }

    // Number of keyword slots the record has: 80 for PIC18, 50 for the other families.
    int slotCount() const { return isPic18() ? kPic18Slots : kPartSlots; }
    // Slot i (1..80); slots 51..80 of a record that is not PIC18 read as empty. The configuration-word
    // number is byte 255 + i for PIC18 and 1 + bit i of fuse_word2_slots for the other families.
    KEYWORD_SLOT keywordSlot(int i) const;
    // Throws for a slot the record does not have, or a word number its family cannot store.
    void setKeywordSlot(int i, const KEYWORD_SLOT& slot);
};

// The slot accessors the compilers use; slots outside 1..80, and 51..80 of records that are not
// PIC18, give 0.
uint8_t GetKeywordSlotName(const DEVICE_RECORD& record, int slot);
uint16_t GetKeywordSlotMask(const DEVICE_RECORD& record, int slot);
uint16_t GetKeywordSlotValue(const DEVICE_RECORD& record, int slot);

// The PIC18 families whose A/D inputs are made analog by analog-select registers instead of
// ADCON1's PCFG bits, their ADCON0 and ADCON2 laid out as on the "Has ADCON2" converters:
// - AnselAnselh: the 18F2x/4xK20, 18F1xK22 and 18F1xK50: ANSEL (0xF7E) holds AN0-AN7, ANSELH
//   (0xF7F) AN8 up; ADCON0 CHS3:0 (bits 5:2);
// - PortAnsel: the 18F2x/4xK22 (ANSELA 0xF38) and 18F2x/4xK50 (ANSELA 0xF5B): one register per
//   port, ANSELA to ANSELC and, with port D, ANSELD and ANSELE; bit b of ANSELx makes pin Rxb
//   analog; ADCON0 CHS4:0 (bits 6:2);
// - Ancon: the 18F/LF2x/4x/6xK80 (ANCON0 0xF5D, ANCON1 below it) and the 64- and 80-pin 18F6x/8xK22
//   and K90 (ANCON0 0xF25, ANCON1 and ANCON2 below it): ANCONk holds AN(8k) to AN(8k + 7), a set
//   bit making the channel analog; ADCON0 CHS4:0 (bits 6:2); 12-bit results;
// - AnconPcfg: the 18F/LF2x/4xJ11, J13, J50 and J53 (ANCON0 0xF48, ANCON1 0xF49) and the 64- and
//   80-pin 18F6x/8xJ11, J16, J50 and J55 (ANCON0 and ANCON1 at ADCON1's and ADCON0's addresses,
//   reached while WDTCON ADSHR is set): ANCONk holds PCFG(8k) to PCFG(8k + 7), a set bit making
//   the channel DIGITAL; ADCON0 VCFG1:VCFG0 (bits 7:6) and CHS3:0 (bits 5:2); these parts have no
//   ADCON2: ADCON1 holds ADFM, ACQT2:0 and ADCS2:0 as ADCON2 does elsewhere.
// The references are ADCON1 VCFG1:VCFG0 (bits 5:4) on the K20, VCFG1:VCFG0 with VNCFG (bit 3) on
// the Ancon parts, ADCON0 VCFG1:VCFG0 (bits 7:6) on the AnconPcfg parts and PVCFG1:0 (bits 3:2)
// with NVCFG1:0 (bits 1:0) on the others.
enum class AnalogSelectKind : uint8_t { None, AnselAnselh, PortAnsel, Ancon, AnconPcfg };
enum class AnalogReferenceBits : uint8_t { Vcfg, PvcfgNvcfg, VcfgVncfg, Adcon0Vcfg };
struct Pic18AnalogSelect {
    AnalogSelectKind kind = AnalogSelectKind::None;
    AnalogReferenceBits references = AnalogReferenceBits::Vcfg;
    uint16_t firstRegister = 0;  // ANSEL, ANSELA or ANCON0
    uint8_t registerCount = 0;   // analog-select registers from the first on
    int8_t registerStep = 1;     // the next one's address: +1, or -1 for ANCON1 below ANCON0
    // SETUP_ADC_PORTS takes one bit per channel (bit n: ANn analog) and ADCON1's reference bits
    // from this bit on (above the highest channel).
    uint8_t referenceShift = 16;
    bool fiveBitChannel = false;   // ADCON0 CHS4:0
    bool sharedWithAdcon = false;  // the registers are reached with WDTCON ADSHR set
    uint16_t switchRegister = 0;   // where that bit lies (WDTCON) on the parts whose registers are shared
    uint8_t switchBit = 0;
    uint16_t selectRegister(unsigned k) const {
        return static_cast<uint16_t>(firstRegister + registerStep * static_cast<int>(k));
    }
};
Pic18AnalogSelect Pic18AnalogSelectOf(const DEVICE_RECORD& record);
// The analog-select register (its index from the first) and bit of channel n, if the part has that
// channel.
struct AnalogSelectBit {
    uint8_t index;
    uint8_t bit;
};
std::optional<AnalogSelectBit> Pic18AnalogSelectBit(const DEVICE_RECORD& record, unsigned channel);
// The port pin of channel n on the PortAnsel parts, as letter and bit ('A', 5 for AN4).
std::optional<std::pair<char, uint8_t>> PortAnselPin(unsigned channel);
inline constexpr unsigned kPic18AnalogSelectChannels = 28;
inline constexpr uint16_t kPic18Wdtcon = 0xFC0;
inline constexpr uint8_t kWdtconAdshrBit = 4;

// The data-EEPROM and flash-control registers of a PIC18 part: EECON1 0xFA6, EECON2 0xFA7, EEDATA
// 0xFA8 and EEADR 0xFA9 (EEADRH 0xFAA) on most; EECON1 0xF7F and EECON2 0xF7E on the 18F/LF K80
// (EEDATA 0xF73, EEADR 0xF74, EEADRH 0xF75), the 64- and 80-pin 18F6x/8xK22 and K90 (EEDATA 0xF61,
// EEADR 0xF62, EEADRH 0xF63) and the J94/J99, which have no data EEPROM (EEDATA and EEADR 0).
struct Pic18EepromRegisters {
    uint16_t eecon1 = 0xFA6;
    uint16_t eecon2 = 0xFA7;
    uint16_t eedata = 0xFA8;
    uint16_t eeadr = 0xFA9;  // EEADRH follows it
};
Pic18EepromRegisters Pic18EepromRegistersOf(const DEVICE_RECORD& record);

namespace debugger_field {
inline constexpr LongField debug_start{528};  // 24 bits used; byte address on PIC18, word address otherwise
inline constexpr WordField debug_size{532};
inline constexpr LongField rrstart{598};  // start of the reserved program memory (byte address), 0 = none
inline constexpr LongField rromend{602};
inline constexpr WordField waddress{606};
inline constexpr WordField load_count{894};
}  // namespace debugger_field

// One entry of the read-algorithm table.
struct ReadAlgorithmEntry {
    uint16_t address = 0;
    uint8_t count = 0;
    uint8_t how = 0;  // 0 None .. 6 Use Alias (the next entry's address is the alias)
    bool operator==(const ReadAlgorithmEntry&) const = default;
};

// A debugger record, named "@ICD" and a letter.
class DEBUGGER_RECORD : public DeviceFileRecord {
public:
    static constexpr int kReservedRamCount = 32;
    static constexpr int kReadAlgorithmEntries = 48;
    static constexpr int kForcedFuseCount = 10;
    static constexpr size_t kExecutiveSize = 640;
    static constexpr uint16_t kNoAddress = 0xFFFF;

    DEBUGGER_RECORD() = default;
    explicit DEBUGGER_RECORD(const DeviceFileRecord& r) : DeviceFileRecord(r) {}

    // Debug executive image byte k (0..639): bytes 0..511 at offsets 0..511, 512..639 at 896..1023.
    uint8_t executiveByte(size_t k) const { return bytes.at(executiveOffset(k)); }
    void setExecutiveByte(size_t k, uint8_t v) { bytes.at(executiveOffset(k)) = v; }

    // Reserved RAM address j (0..31); kNoAddress = none.
    uint16_t reservedRam(int j) const { return readWord(534 + 2 * checked(j, kReservedRamCount)); }
    void setReservedRam(int j, uint16_t address) { writeWord(534 + 2 * checked(j, kReservedRamCount), address); }

    // Read-algorithm entry e (1..48), at offset 604 + 4e.
    ReadAlgorithmEntry readAlgorithm(int e) const;
    void setReadAlgorithm(int e, const ReadAlgorithmEntry& entry);

    // Forced fuse j (0..9): a KEYWORD_LIST index, 0 = none.
    uint8_t forcedFuse(int j) const { return bytes[800 + checked(j, kForcedFuseCount)]; }
    void setForcedFuse(int j, uint8_t keyword) { bytes[800 + checked(j, kForcedFuseCount)] = keyword; }

    // load_date: days since 30 December 1899, the fraction the time of day.
    double loadDate() const;
    void setLoadDate(double days);

private:
    static size_t executiveOffset(size_t k);
    static size_t checked(int index, int count);
};

}  // namespace zul
