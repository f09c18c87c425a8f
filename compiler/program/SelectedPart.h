// The selected part: the part that #device chose for the rest of the compile.
//
// In: a part name and the option words of #device, looked up in the compile's device database. Out:
// a copy of the part's record (and of its debugger record in debugging mode), the target options that
// #device sets, the RAM usage map that data-memory allocation starts from, and the small accessors
// every other stage asks: memory sizes and pages, special-register addresses, ports and pins,
// peripherals, configuration-fuse keywords and errata. What differs between the builds (port
// addresses, register addresses, page rules, map size) comes from the target's part-model rules.
//
// A failed selection leaves no part: the record is emptied, nothing answers from the record of an
// earlier search, and the RAM map has no free byte.
#pragma once

#include "DeviceRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zul {
class DeviceDatabase;
}

namespace zul::compiler {

class InterruptSources;
class PartModelRules;
class Target;
struct PortRegisters;
struct ScratchLayout;

// The options #device sets, in the order the compiler keeps them.
struct TARGET_OPTIONS {
    uint8_t pointerBytes = 1;
    uint8_t pointerBits = 16;
    uint32_t clock = 4000000;
    uint32_t romOverride = 0;  // program words of a part with external memory; 0 = none
    bool deviceLocked = false;
    bool deviceSelected = false;
    bool largeScratch = false;
    bool icdMode = false;
    bool emulator = false;
    bool asyncEepromWrite = false;
    uint8_t adcResultBits = 8;
};

// What ReserveRamByte answers.
namespace ram_reserve {
inline constexpr uint8_t Done = 0;
inline constexpr uint8_t OutOfRange = 2;    // past the map, or inside the scratch area
inline constexpr uint8_t IcdReserved = 10;  // a debugger address (marked all the same)
}  // namespace ram_reserve

class SelectedPart {
public:
    SelectedPart(const Target& target, zul::DeviceDatabase& database, InterruptSources& interrupts);

    // --- selection, options and identity ---

    void ResetTargetOptions();
    // Loads the part; false when the database has no such part (no part is selected then).
    bool SelectDevice(const std::string& name);
    // Applies the #device options found in one option word; true when some option matched. ICD=TRUE
    // on a part whose debugger record is missing from the database raises Ecerror 19 and changes
    // nothing.
    bool ParseDeviceOptions(const std::string& text);
    void LockDevice() { options_.deviceLocked = true; }
    bool IsDeviceLocked() const { return options_.deviceLocked; }
    bool IsDeviceSelected() const { return options_.deviceSelected; }
    const TARGET_OPTIONS& options() const { return options_; }
    const DEVICE_RECORD& record() const { return record_; }

    // The family this build compiles: 3 PIC18, 1 14-bit core, 0 12-bit core.
    uint8_t CompilerFamily() const;
    // The part's family byte: 0 12-bit, 1 14-bit, 2 UC, 3 PIC18, 4 SX, 5 AVR, 6 dsPIC.
    uint8_t CoreType() const { return record_.get(device_field::family); }
    uint16_t DeviceNumber() const { return record_.get(device_field::device_base); }
    uint16_t ProcessorId() const { return record_.get(device_field::mplabn); }
    std::string DeviceName() const { return record_.name(); }

    uint8_t PointerSize() const { return options_.pointerBytes; }
    uint8_t PointerBits() const { return options_.pointerBits; }
    uint32_t Clock() const { return options_.clock; }
    void SetClock(uint32_t hertz) { options_.clock = hertz; }
    void SetRomOverride(uint32_t words) { options_.romOverride = words; }
    uint8_t AdcResultBits() const { return options_.adcResultBits; }
    bool WriteEepromAsync() const { return options_.asyncEepromWrite; }
    uint16_t PartStackSize() const { return stackDepth_; }

    // --- debugging support ---

    bool PartHasIcd() const { return IcdType() != 0; }
    uint8_t IcdType() const { return record_.get(device_field::icd_type); }
    bool IcdMode() const { return options_.icdMode; }
    bool EmulatorMode() const { return options_.emulator; }
    bool IsIcdReservedRam(uint32_t address) const;
    // "," + keyword for each fuse the debugger forces that the part knows.
    std::string IcdForcedFusesText() const;

    // --- data memory ---

    void InitRamMap();
    // Marks one data address used; see ram_reserve.
    uint8_t ReserveRamByte(uint32_t address);
    const std::vector<uint8_t>& RamMap() const { return ramMap_; }
    const std::vector<uint8_t>& InitialRamMap() const { return initialRamMap_; }
    // The part's data memory as RamMap(), but with the addresses the pointers cannot reach left
    // free where nothing was reserved: what code that selects its banks itself (an imported
    // object's absolute sections) may use.
    const std::vector<uint8_t>& BankedRamMap() const { return bankedRamMap_; }
    // General-purpose RAM as the part record gives it, whatever the pointer size or the debugger
    // keeps: the listing names every other address by its special register.
    bool IsGeneralRamByte(uint32_t address) const { return address < partRam_.size() && partRam_[address] == 0; }
    // One more than the highest bank of `bankSize` bytes with general RAM in it (at least 1).
    uint8_t GeneralRamBanks(uint32_t bankSize) const;
    uint16_t UsedRamCount() const { return usedRam_; }
    // The record's scratch address; under the debugger the area moves up past the bytes the
    // debugger keeps for itself there.
    uint8_t ScratchAddress() const;
    // Bytes of the scratch area; they follow the large scratch, and on some builds the pointer size
    // and port E.
    uint8_t ScratchSize() const;
    // The scratch byte that keeps a RAM copy of the pointer register, and the one that keeps W while
    // the pointer register is loaded from that copy; none when the build keeps no such byte.
    std::optional<uint16_t> FsrShadowAddress() const;
    std::optional<uint16_t> WSaveAddress() const;
    void UseLargeScratch() { options_.largeScratch = true; }
    bool LargeScratchUsed() const { return options_.largeScratch; }

    // Scratch bytes by use (the 12-bit core, whose RAM is short), where the variables find no room
    // beside the whole scratch area: a measuring compile lets the code
    // name the scratch bytes at kScratchCodeBase and on, outside RAM, reserves none of them and
    // notes the bytes its instructions name; the real compile then reserves only those (a bit per
    // byte, bit k for byte k), and variables take the others. Without either every byte of the area
    // is reserved and the code names the bytes where they lie.
    static constexpr uint16_t kScratchCodeBase = 0x400;
    // A compile that only places the variables (the whole scratch area reserved): whether RAM is short.
    void CheckRamOnly() { ramCheckOnly_ = true; }
    bool RamCheckOnly() const { return ramCheckOnly_; }
    void MeasureScratchUse() { scratchPlan_ = ScratchPlan::Measuring; }
    bool MeasuringScratchUse() const { return scratchPlan_ == ScratchPlan::Measuring; }
    void ReserveScratchBytes(uint32_t bytes) {
        scratchPlan_ = ScratchPlan::ByUse;
        scratchReserved_ = bytes;
    }
    bool ScratchByUse() const { return scratchPlan_ != ScratchPlan::Whole; }
    // Where the code names scratch byte 0 (the bytes follow it).
    uint16_t ScratchCodeAddress() const;
    // Whether byte k of the area is kept from variables: always when the whole area is reserved,
    // never while measuring; the RAM copy of the pointer register and the W save byte always.
    bool ScratchByteReserved(unsigned k) const;
    // The reserved bytes as a mask (bit k for byte k).
    uint32_t ReservedScratchMask() const;
    // Bytes the compile names where they lie rather than through the code's addresses (the start-up
    // routine's counter, _RETURN_, getenv("SCRATCH")): the measuring compile counts them as used.
    void NeedScratchBytes(uint32_t bytes) const { scratchNeeded_ |= bytes; }
    // What the instructions named (noted by the instruction sink) and the compile needs.
    uint32_t* ScratchUseRecord() const { return &scratchUsed_; }
    uint32_t ScratchBytesUsed() const { return scratchUsed_ | scratchNeeded_; }
    // The last general-purpose address of the low access bank (0x7F on most parts); the access
    // bank's special registers start at 0xF00 plus one more.
    uint8_t AccessBankSplit() const { return record_.get(device_field::access_split); }
    uint8_t HasSharedBankRam() const { return record_.get(device_field::has_shared_7x); }
    // The base address of a bank for READ_BANK/WRITE_BANK.
    uint16_t BankAddressOffset(int bank) const;

    // --- program memory ---

    uint32_t RomSize() const;
    uint16_t RomPointerType() const;
    uint8_t RomPageCount() const;
    // The build keeps the last byte of each of the first four banks on parts of more than two pages.
    bool KeepsBankEnds() const;
    // See PartModelRules::PlacedArraysWithinBytePointerReach.
    bool PlacedArraysWithinBytePointerReach() const;
    // Where a one-byte pointer reaches the first 256 data addresses only, whether the compile's
    // pointers would hold just the low byte of this data address.
    bool BeyondBytePointerReach(uint32_t address) const;
    uint8_t ProgramWriteType() const { return record_.get(device_field::programming_algorithm); }
    // The flash write block and erase row in bytes: the part's self-write scheme where the record
    // holds one, else by the write type (0 when neither knows).
    uint8_t FlashWriteSize() const;
    uint16_t FlashEraseSize() const;
    uint8_t ReadProgram() const { return record_.get(device_field::HAS_ROM_ACCESS); }
    bool HasExternalMemory() const { return record_.get(device_field::has_extmem) != 0; }
    uint16_t FusesParWord() const { return record_.get(device_field::par_word); }
    // The file address of the oscillator-calibration register (0: none); when there is one, the
    // program starts by storing the calibration value found in W there.
    uint8_t OsccalAddress() const { return record_.get(device_field::osccal_location); }
    bool OsccalLoadNeeded() const { return OsccalAddress() != 0; }

    // --- peripherals: each one byte of the part record ---

    uint8_t UartCount() const { return record_.get(device_field::has_uart); }
    uint8_t SecondUartCount() const { return record_.get(device_field::has_uart2); }
    uint8_t AuartCount() const { return record_.get(device_field::has_9sci); }
    uint8_t SpiCount() const { return record_.get(device_field::HAS_SPI); }
    uint8_t UsbCount() const { return record_.get(device_field::has_usb); }
    uint8_t CanCount() const { return record_.get(device_field::HAS_CAN); }
    uint8_t I2cSlaveCount() const { return record_.get(device_field::HAS_I2C); }
    uint8_t I2cMasterCount() const { return record_.get(device_field::has_i2c_master); }
    uint8_t Timer1Kind() const { return record_.get(device_field::HAS_TIMER1); }
    uint8_t Timer2Kind() const { return record_.get(device_field::HAS_TIMER2); }
    uint8_t Timer3Kind() const { return record_.get(device_field::HAS_TIMER3); }
    uint8_t Timer4Kind() const { return record_.get(device_field::HAS_TIMER4); }
    uint8_t Timer5Kind() const { return record_.get(device_field::has_timer5); }
    uint8_t VrefCount() const { return record_.get(device_field::has_vref); }
    uint8_t PspCount() const { return record_.get(device_field::HAS_PSP); }
    uint8_t LcdCount() const { return record_.get(device_field::has_lcd); }
    bool HasCcp(uint8_t n) const { return record_.get(device_field::CCP_COUNT) >= n; }
    uint8_t AdcType() const { return record_.get(device_field::ad_kind); }
    uint8_t AdcChannels() const { return record_.get(device_field::ADC_CHANNELS); }
    uint8_t DataEepromSize() const { return record_.get(device_field::data_eeprom); }
    uint8_t DataEepromAlgorithm() const { return record_.get(device_field::eeprom_alg); }
    uint8_t ComparatorType() const { return record_.get(device_field::has_cmcon); }
    uint8_t InternalOscillatorType() const { return record_.get(device_field::osccon); }
    bool HasWpuIocRegisters() const { return record_.get(device_field::HAS_IOC) != 0; }
    bool HasWdtcon() const { return record_.get(device_field::has_wdtcon) != 0; }
    uint8_t HasTrisInstruction() const { return record_.get(device_field::no_tris) ^ 1; }
    uint8_t PowerPwmChannels() const;

    // --- special registers of this build ---

    uint16_t CvrconAddress() const;
    uint16_t CmconAddress() const;
    uint16_t Adcon0Address() const;
    uint16_t Adcon1Address() const;
    uint16_t AdreslAddress() const;
    uint16_t AdreshAddress() const;
    uint16_t PspControlAddress() const;
    uint16_t AnalogSelectAddress() const;
    uint16_t Timer1LowAddress() const;     // TMR1H follows it
    uint16_t I2cPinSelectAddress() const;  // 0: the MSSP has one pin pair

    // --- ports and pins (bit addresses are address * 8 + bit) ---

    uint16_t PortAddressOfLetter(char letter) const;
    char PortLetterOfAddress(uint16_t address) const;  // '@' for an address that is no PORT
    uint16_t TrisAddressOfLetter(char letter) const;
    uint16_t LatAddressOfPort(uint16_t portAddress) const;
    uint32_t LatBitOfPortBit(uint32_t bitAddress) const;
    // "A3": 8 times port A's address plus 3; 0 for a name that is not a port letter and a digit 0-7.
    uint32_t PinBitAddress(const std::string& pin) const;
    bool PinExists(uint16_t portAddress, int bit) const;
    // PinBitAddress of a pin the part has; 0 for one it has not.
    uint16_t PresentPinBitAddress(const std::string& pin) const;
    bool HasPortE() const { return record_.portMask('E') != 0; }
    bool IsHardwareUartPins(uint32_t transmitBit, uint32_t receiveBit) const;

    // --- configuration fuses ---

    bool FindFuseKeyword(const std::string& name, uint16_t& mask, uint16_t& value, uint8_t& word) const;
    uint8_t FuseWordCount() const;
    // " KEYWORD" for each keyword the value of that configuration word selects.
    std::string FuseNamesForWord(uint8_t word, uint16_t value) const;
    // The OR of the masks of the word's keyword slots and of `erased`, every "RESERVED" slot's mask
    // bits then replaced by its value bits.
    uint16_t FuseWordDefault(uint8_t word, uint16_t erased = 0) const;

    // --- errata and interrupt sources ---

    bool HasErratum(unsigned n) const { return n <= 31 && (record_.get(device_field::errata) >> n & 1) != 0; }
    uint64_t GetInterruptSet() const { return record_.interruptSources(); }

private:
    const PartModelRules& table() const;
    ScratchLayout scratch() const;
    const PortRegisters* portOfLetter(char letter) const;
    const PortRegisters* portOfAddress(uint16_t address) const;
    bool loadDebuggerRecord(DEBUGGER_RECORD& icd) const;
    void endProgramMemoryAtDebugger();
    std::string keywordOfSlot(int slot) const;

    const Target& target_;
    zul::DeviceDatabase& database_;
    InterruptSources& interrupts_;
    DEVICE_RECORD record_;
    DEBUGGER_RECORD debugger_;
    TARGET_OPTIONS options_;
    uint16_t stackDepth_ = 0;
    std::vector<uint8_t> ramMap_;
    std::vector<uint8_t> initialRamMap_;
    std::vector<uint8_t> bankedRamMap_;
    std::vector<uint8_t> partRam_;
    uint16_t usedRam_ = 0;
    enum class ScratchPlan : uint8_t { Whole, Measuring, ByUse };
    ScratchPlan scratchPlan_ = ScratchPlan::Whole;
    bool ramCheckOnly_ = false;
    uint32_t scratchReserved_ = 0;
    mutable uint32_t scratchUsed_ = 0;
    mutable uint32_t scratchNeeded_ = 0;
};

// The product that compiles a family: 0 "QOA", 1 "QOE", 2 "QOR", 3 "QOI", 4 "QOW", 5 "QOV",
// 6 "QOUXA" (by the family's low 7 bits); empty for any other family.
std::string FamilyProductName(uint8_t family);

}  // namespace zul::compiler
