// The target program of the emulated unit's socket part, run by gpsim's simulator library: one
// processor of the part, loaded with the part's flash, data EEPROM and configuration, executed one
// instruction at a time. Only this class sees libgpsim; the unit and the driver never do.
//
// In: the part's name as devices.dat gives it ("PIC16F877A"), program words, EEPROM bytes and the
// configuration. Out: the program counter (a word address on 14-bit parts, a byte address on PIC18),
// W, the file registers, the data EEPROM, the return addresses of the hardware stack, the cycle count
// and the level of a port pin.
//
// libgpsim prints a few lines on standard output; the unit therefore never uses standard output as a
// link (utils/zulunit moves its events to a descriptor of their own before the first processor).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zul::emu {

class GpsimTarget {
public:
    // A fresh processor of the part; none when gpsim does not model it.
    static std::unique_ptr<GpsimTarget> Create(const std::string& partName);
    ~GpsimTarget();
    GpsimTarget(const GpsimTarget&) = delete;
    GpsimTarget& operator=(const GpsimTarget&) = delete;

    bool Pic18() const { return pic18_; }
    // Program memory in words (PIC18: two bytes a word, word w at byte 2w).
    uint32_t ProgramWords() const;
    void SetProgramWord(uint32_t wordIndex, uint16_t word);
    uint16_t ProgramWord(uint32_t wordIndex) const;
    // The configuration word at a processor address (0x2007; PIC18 0x300000 + 2k for the pair k).
    void SetConfigWord(uint32_t address, uint16_t word);
    uint32_t EepromSize() const;
    uint8_t EepromByte(uint32_t offset) const;
    void SetEepromByte(uint32_t offset, uint8_t value);

    void Reset();
    // Executes one instruction.
    void Step();
    uint32_t Pc() const;
    uint8_t W() const;
    uint64_t Cycles() const;
    uint32_t RamSize() const;
    uint8_t ReadRam(uint32_t address) const;
    void WriteRam(uint32_t address, uint8_t value);
    // The return addresses on the hardware stack, oldest first.
    std::vector<uint32_t> ReturnStack() const;
    // The level of bit `bit` of port register `portAddress` as the pins show it, and driving an input
    // pin of it from outside.
    bool PortBit(uint32_t portAddress, int bit) const;
    void DrivePortBit(uint32_t portAddress, int bit, bool level);
    // The clock of the part's internal oscillator in MHz as gpsim sets it from the oscillator
    // calibration register at osccalAddress; 0 when the configuration does not run the part on its
    // internal oscillator or the part has no such register.
    double InternalClockMhz(uint32_t osccalAddress);

private:
    GpsimTarget() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool pic18_ = false;
    double configuredHz_ = 0;  // the clock the configuration word chose
};

}  // namespace zul::emu
