// The part in the emulated unit's socket: its flash, data EEPROM, configuration words, ID locations,
// device ID with revision bits and, on the 12F675 class, the factory calibration word, behaving under
// the unit's ROM-access codes as the silicon does.
//
// - The access code (command 0x41) chooses the algorithm: the PIC18 codes (0x20, 0x21, 0x28-0x2F) read
//   and write the PIC18 address space, the others the 14-bit one. Reads in the other family's mode
//   return that mode's erased value (0x3FFF words, 0xFF bytes).
// - "Program only" codes write old AND new: bits only go from 1 to 0, so writing over programmed
//   memory without an erase leaves wrong words that verification finds. "Program erase" codes erase
//   each word (14-bit) or byte range (PIC18) before writing it.
// - Erase kinds (command 0x43): 0 program memory and ID locations, 1 data EEPROM, 2 bulk (everything,
//   calibration word included, and code protection off).
// - Code protection (the part's PROTECT keyword in its configuration) makes program reads return 0
//   until a bulk erase.
// - stuckBits forces program-memory bits (word address on 14-bit parts, byte address on PIC18).
#pragma once

#include "DeviceDatabase.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zul::emu {

using Bytes = std::string;

struct TargetPart {
    std::string name;
    bool pic18 = false;
    uint16_t deviceId = 0;  // with its revision bits
    uint32_t programWords = 0;
    uint32_t eepromBytes = 0;
    unsigned configBytes = 2;                    // PIC18: the bytes from 0x300000
    uint16_t protectMask = 0, protectValue = 0;  // PROTECT keyword: code-protected when (config AND mask) = value
    int protectWord = 1;                         // its configuration word (PIC18: bytes 2(w-1), 2(w-1)+1)
    bool calibration = false;                    // the last program word holds a factory calibration word
    uint16_t osccalAddress = 0;                  // the internal oscillator's calibration register (0: none)
    uint16_t calibrationWord = 0x3480;
    uint16_t factoryConfig = 0x3FFF;  // configuration word as shipped (12F675 band-gap bits 12-13)
    // Where the part's debug executive keeps W (its debugger record's W-save address; none 0xFFFF):
    // a RAM read there while the target is halted gives W.
    uint16_t wSaveAddress = 0xFFFF;

    // The part of a devices.dat record (IDs, sizes, configuration, PROTECT keyword, calibration).
    static TargetPart FromRecord(const DEVICE_RECORD& record, DeviceDatabase& devices, uint8_t revision = 1);
};

class EmulatedTarget {
public:
    explicit EmulatedTarget(TargetPart part);

    TargetPart part;
    std::map<uint32_t, std::pair<uint16_t, uint16_t>> stuckBits;  // address -> (mask, value)

    void SetAccess(uint8_t code) { access_ = code; }
    uint8_t Access() const { return access_; }
    static bool IsPic18Code(uint8_t code);
    static bool IsProgramEraseCode(uint8_t code);

    void WriteProgram(uint32_t address, const Bytes& data);
    Bytes ReadProgram(uint32_t address, unsigned count) const;
    // Program memory as the running debugger reads and writes it (commands 0x64, 0x65): in the part's
    // own family whatever the access code, each word erased before it is written.
    void PatchProgram(uint32_t address, const Bytes& data);
    Bytes ReadProgramOfPart(uint32_t address, unsigned count);
    void WriteEeprom(uint32_t address, const Bytes& data);
    Bytes ReadEeprom(uint32_t address, unsigned count) const;
    void Erase(int kind);
    bool CodeProtected() const;
    // A jump to a debug executive is at the debug vector (14-bit word 0x2004, PIC18 0x200028).
    bool DebugVectorWritten() const;

    // Direct views for tests.
    uint16_t Word(uint32_t address) const;  // 14-bit program or configuration word
    uint8_t Byte(uint32_t address) const;   // PIC18 byte of any space
    uint8_t EepromByte(uint32_t offset) const { return offset < eeprom_.size() ? eeprom_[offset] : 0xFF; }
    void SetConfigWord(uint16_t word) {
        config_[0] = static_cast<uint8_t>(word);
        config_[1] = static_cast<uint8_t>(word >> 8);
    }

private:
    uint16_t readWord14(uint32_t address) const;
    void writeWord14(uint32_t address, uint16_t word, bool erase);
    uint8_t readByte18(uint32_t address) const;
    void writeByte18(uint32_t address, uint8_t byte, bool erase);

    uint8_t access_ = 0x11;
    std::vector<uint16_t> flash14_;
    std::vector<uint8_t> flash18_;
    std::vector<uint8_t> eeprom_;
    std::vector<uint8_t> config_;
    std::vector<uint16_t> id14_;
    std::vector<uint8_t> id18_;
    uint16_t debugVector14_ = 0x3FFF;
    std::vector<uint8_t> debugVector18_ = std::vector<uint8_t>(4, 0xFF);
};

}  // namespace zul::emu
