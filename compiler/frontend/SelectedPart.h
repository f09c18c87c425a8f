// The selected part: the part that #device chose for the rest of the compile.
//
// In: a part name from #device, looked up in the compile's device database. Out: the part's record
// and the small accessors the other stages ask (family, device number, processor id, debugger type),
// and the device-selected and device-locked flags.
#pragma once

#include "DeviceRecord.h"

#include <cstdint>
#include <string>

namespace zul::compiler {

class CompileSession;

class SelectedPart {
public:
    explicit SelectedPart(CompileSession& session);

    void ResetTargetOptions();
    // Loads the part; a failed search leaves the record of the part selected before (if any).
    bool SelectDevice(const std::string& name);
    void LockDevice() { locked_ = true; }
    bool IsDeviceLocked() const { return locked_; }
    bool IsDeviceSelected() const { return selected_; }

    // The family this build compiles: 3 PIC18, 1 14-bit core, 0 12-bit core.
    uint8_t CompilerFamily() const;
    // The part's family byte: 0 12-bit, 1 14-bit, 2 UC, 3 PIC18, 4 SX, 5 AVR, 6 dsPIC.
    uint8_t CoreType() const { return record_.get(device_field::family); }
    uint16_t DeviceNumber() const { return record_.get(device_field::device_base); }
    uint16_t ProcessorId() const { return record_.get(device_field::mplabn); }
    uint8_t IcdType() const { return record_.get(device_field::icd_type); }
    bool PartHasIcd() const { return IcdType() != 0; }
    std::string DeviceName() const { return record_.name(); }

    // --- Minimal versions of the part-model operations that the directives and GETENV call. The
    // --- part model proper (RAM map, ports, debugger reservations) replaces them.

    // One #device option word; true when some option matched: *=8, *=16, ADC=, ICD=, EMULATOR=,
    // WRITE_EEPROM=ASYNC.
    bool ParseDeviceOptions(const std::string& word);
    bool IcdMode() const { return icdMode_; }
    bool EmulatorMode() const { return emulator_; }
    // "," + keyword for each fuse the debugger record forces that the part knows.
    std::string IcdForcedFusesText() const;
    uint8_t PointerSizeBits() const { return pointerBits_; }
    uint8_t AdcResultBits() const { return adcBits_; }
    bool WriteEepromAsync() const { return writeEepromAsync_; }
    uint32_t Clock() const { return clock_; }
    uint8_t StackDepth() const { return stackDepth_; }
    uint8_t ScratchAddress() const { return record_.get(device_field::Scratch_start); }
    // Program memory in words.
    uint32_t RomSize() const;
    uint8_t ProgramWriteType() const { return record_.get(device_field::programming_algorithm); }
    // By the write type: 0, 2 or 8 words written at once, 0, 2, 8 or 64 erased (0 above type 5).
    uint8_t FlashWriteSize() const;
    uint8_t FlashEraseSize() const;
    // One byte of the part record (the peripheral counts and kinds).
    uint8_t RecordByte(ByteField field) const { return record_.get(field); }
    bool HasCcp(unsigned n) const { return record_.get(device_field::CCP_COUNT) >= n; }
    // The pin exists: bit of the pin mask of port letter A to K (no port I).
    bool PinExists(char portLetter, unsigned bit) const;
    uint64_t GetInterruptSet() const { return record_.interruptSources(); }
    // The part's configuration-fuse keywords: the first slot (from 1, up to the first empty name)
    // whose keyword equals the name exactly.
    bool FindFuseKeyword(const std::string& name, uint16_t& mask, uint16_t& value, uint8_t& word) const;
    // The highest configuration-word number of the filled slots (255 ignored); at least 1.
    uint8_t FuseWordCount() const;
    // The masks of the word's slots ORed together, then every "RESERVED" slot's value in its mask.
    uint16_t FuseWordDefault(uint8_t word) const;

private:
    std::string keywordName(const KEYWORD_SLOT& slot) const;
    // Slots 1 .. n whose keyword names are not empty.
    int filledSlotCount() const;

    CompileSession& session_;
    DEVICE_RECORD record_;
    DEBUGGER_RECORD debugger_;
    bool selected_ = false;
    bool locked_ = false;
    uint8_t pointerBytes_ = 1;
    uint8_t pointerBits_ = 16;
    uint8_t adcBits_ = 8;
    uint32_t clock_ = 4000000;
    uint8_t stackDepth_ = 0;
    bool icdMode_ = false;
    bool emulator_ = false;
    bool writeEepromAsync_ = false;
};

// The product that compiles a family: 0 "QOA", 1 "QOE", 2 "QOR", 3 "QOI", 4 "QOW", 5 "QOV",
// 6 "QOUXA" (by the family's low 7 bits); empty for any other family.
std::string FamilyProductName(uint8_t family);

}  // namespace zul::compiler
