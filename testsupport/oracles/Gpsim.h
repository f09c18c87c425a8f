// The simulator harness: runs a HEX image or a ".cod" file in gpsim, headless, for a number of cycles
// and reads back the data memory and what the program sent through the UART.
// In: a HEX file and a part gpsim models ("p18f452"), or a .cod file (which names its part), and a
// cycle count. Out: a SimResult with every file register gpsim shows ("dump r") and the bytes
// written to the UART's transmit register.
//
//   SimResult r = runHex(hex, "p18f452", 200000);
//   EXPECT_EQ(r.ram(0x20), 42);
//   EXPECT_EQ(r.uartText(), "Hi!");
//
// gpsim missing, an image or part gpsim refuses, a run that stops before the cycle count (other than
// at the write it was asked to stop at) and a run longer than the time limit are errors (ToolError):
// a test never passes on a run that did not happen.
#pragma once

#include "ToolRun.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zul::testing {

// Levels driven onto a pin at set cycles (a gpsim asynchronous stimulus attached to the pin through
// a node): the pin by gpsim's name ("portb0"), then each level from its cycle on, in cycle order.
// The pin is low before the first.
struct PinStimulus {
    std::string pin;
    std::vector<std::pair<uint64_t, bool>> levels;
};

// A voltage held on a pin (a gpsim pull-up module of that voltage attached to the pin through a
// node): the pin by gpsim's name ("porta0") and the volts.
struct PinVoltage {
    std::string pin;
    double volts = 0;
};

// A 24xx024 serial EEPROM (gpsim's e24xx024 module; its address pins open, so it answers 0xA0) on
// two pins, each line pulled up by a resistor; its 256 bytes are read back at the end of the run.
struct I2cEepromModule {
    std::string scl;  // gpsim's pin names ("portc3")
    std::string sda;
    std::vector<std::string> moreOnScl = {};  // other pins wired to the SCL line (one that holds the clock)
};

struct SimOptions {
    std::chrono::milliseconds timeLimit{120000};  // gpsim is killed after this long
    bool captureUart = true;
    std::string uartRegister = "txreg";  // gpsim's name of the register whose writes are the output; empty: none
    // The run ends early, at the first write of `stopValue` to this file register (the cycle
    // count stays the limit).
    std::optional<uint16_t> stopRegister;
    uint8_t stopValue = 0;
    std::vector<PinStimulus> stimuli;
    std::vector<PinVoltage> voltages;
    std::vector<std::vector<std::string>> joinedPins;  // pins wired together, each group on one node
    bool pullUpJoinedPins = false;                     // each group of joined pins also pulled up (an I2C line)
    bool dumpEeprom = false;                           // also read the data EEPROM ("dump e") at the end
    // More registers whose writes are logged with their cycles ("latc", "trisb"); captureUart on.
    std::vector<std::string> loggedRegisters;
    std::optional<I2cEepromModule> i2cEeprom;
    // gpsim halts at a watchdog reset: the run goes on after this many of them. A run that meets
    // fewer reaches the cycle limit and then runs on until the time limit kills gpsim.
    unsigned watchdogResets = 0;
};

// A logged write: the cycle of the instruction that made it, the register's gpsim name and address,
// the value.
struct RegisterWrite {
    uint64_t cycle = 0;
    std::string name;
    uint8_t value = 0;
    uint16_t address = 0;
};

class SimResult {
public:
    // The value of a file register; throws std::out_of_range when gpsim showed none there (an
    // address the part does not implement).
    uint8_t ram(uint16_t address) const;
    std::optional<uint8_t> tryRam(uint16_t address) const;
    // `bytes` registers from `address` on, as one little-endian number (the low byte first).
    uint32_t ramValue(uint16_t address, unsigned bytes) const;

    // A data-EEPROM byte (SimOptions::dumpEeprom); throws std::out_of_range when gpsim showed none.
    uint8_t eeprom(uint16_t address) const;
    uint32_t eepromValue(uint16_t address, unsigned bytes) const;

    // A byte of the I2C EEPROM module (SimOptions::i2cEeprom); throws std::out_of_range when gpsim
    // showed none.
    uint8_t i2cEeprom(uint16_t address) const;

    // The bytes written to the UART transmit register, in order.
    const std::string& uartText() const { return uart_; }
    // The writes of the logged registers (and of the UART register), in order.
    const std::vector<RegisterWrite>& writes() const { return writes_; }
    // True when gpsim's output held at least one row of file registers.
    bool hasRegisterDump() const { return dumped_; }
    // True when the run ended at the write of SimOptions::stopRegister.
    bool stoppedOnWrite() const { return stoppedOnWrite_; }
    // gpsim's whole output, for failure messages.
    const std::string& simulatorOutput() const { return output_; }

    // Reads gpsim's output ("dump r" rows) and its register-write log.
    static SimResult parse(const std::string& simulatorOutput, const std::string& uartLog,
                           const std::string& uartRegister);

private:
    std::array<std::optional<uint8_t>, 0x1000> ram_{};
    std::array<std::optional<uint8_t>, 0x1000> eeprom_{};
    std::array<std::optional<uint8_t>, 0x100> i2cEeprom_{};
    std::string uart_;
    std::vector<RegisterWrite> writes_;
    std::string output_;
    bool dumped_ = false;
    bool stoppedOnWrite_ = false;
};

SimResult runHex(const std::filesystem::path& hexPath, const std::string& part, uint64_t cycles,
                 const SimOptions& options = {});

// The same with a ".cod" file: gpsim takes the part from it, and applies its configuration bytes.
SimResult runCod(const std::filesystem::path& codPath, uint64_t cycles, const SimOptions& options = {});

// Runs an image (a HEX image with the part, or a .cod file with an empty part) to execution
// breakpoints: gpsim stops before the instruction at each byte address of `addresses`, and after
// each of `hits` stops reads the cycle counter ("break e ADDR", "run", "cycles", which prints
// "N = 0x…"). Out: the cycle counts of the stops in order. A run that stops fewer times before
// `maxCycles` is an error (ToolError).
std::vector<uint64_t> cyclesAtBreakpoints(const std::filesystem::path& image, const std::string& part,
                                          const std::vector<uint32_t>& addresses, size_t hits, uint64_t maxCycles,
                                          std::chrono::milliseconds timeLimit = std::chrono::milliseconds(300000));

// gpsim 0.31 takes a configuration word from a PIC18 HEX image only when one record holds both its
// bytes; when it misses CONFIG2H the watchdog resets the part at this cycle. A .cod load applies the
// configuration in any case.
inline constexpr uint64_t kHexWatchdogCycles = 11520000;

// A compiled program: its HEX image, or the ".cod" next to it for a run the watchdog would cut short.
SimResult runCompiled(const std::filesystem::path& hexPath, const std::string& part, uint64_t cycles,
                      const SimOptions& options = {});

}  // namespace zul::testing
