// The #use i2c library: one I2C bus per directive, served by software routines on any two pins or
// by the part's MSSP in I2C mode, and the five built-ins I2C_START, I2C_STOP, I2C_READ, I2C_WRITE and
// I2C_POLL that use it.
//
// In: the directive's text after "i2c(" with its blanks removed ("master,scl=31763,sda=31764,fast"),
// the clock of #use delay and the part's MSSP pins. Out: the settings of the bus in force, its
// routines ("@I2C_WRITE_1_31763_31764", "@I2C_READU_1_31763_31764", ...) defined once per compile,
// the MSSP set-up appended to the start-up code, and the built-ins registered once per compile.
//
// A software line is driven low through its output latch and released (let the pull-up raise it)
// by making it an input; under NOFLOAT_HIGH a master drives both levels (latch, then the pin an
// output) and releases SDA only where it reads the line (the acknowledge, the bits it reads). The
// software master
// times each clock phase in instruction cycles so that the bus's minimum high and low times hold
// (4.0/4.7 us standard, 0.6/1.3 us FAST). A hardware master decides between a start and a repeated
// start at run time, from a flag byte that I2C_START sets and I2C_STOP clears.
#pragma once

#include "BuiltinSet.h"
#include "ExprRecord.h"
#include "isa/InstructionSet.h"

#include <cstdint>
#include <set>
#include <span>
#include <string>

namespace zul::compiler {

struct BuiltinTables;

// The MSSP bits the bus uses: SSPCON1 WCOL, CKP; SSPCON2 SEN ... ACKSTAT; SSPSTAT BF, CKE, SMP;
// PIR1 SSPIF, PIR2 BCLIF.
namespace mssp_bit {
inline constexpr uint8_t kWcol = 7, kCkp = 4;
inline constexpr uint8_t kSen = 0, kRsen = 1, kPen = 2, kRcen = 3, kAcken = 4, kAckdt = 5, kAckstat = 6;
inline constexpr uint8_t kBufferFull = 0, kCke = 6, kSmp = 7;
inline constexpr uint8_t kSspif = 3, kBclif = 3;
}  // namespace mssp_bit

// The settings of the #use i2c in force (each directive starts from these defaults).
struct I2cSettings {
    bool master = true;
    bool restartWdt = false;
    uint16_t slaveAddress = 0;
    bool hardware = false;
    bool multiMaster = false;
    bool floatHigh = true;
    uint16_t sclPin = 0;  // #use i2c starts from the part's A0
    uint16_t sdaPin = 0;  // and A1
    bool fast = false;
    bool stretchWait = true;    // wait while a slave holds the clock low
    uint16_t writeRoutine = 0;  // name numbers of the routines in force
    uint16_t readRoutine = 0;
};

// The clock phase a software delay stands for.
enum class I2cPhase : char { High = 'H', Low = 'L' };

class I2cBus {
public:
    explicit I2cBus(const BuiltinTables& tables) : tables_(tables) {}

    // Forgets the bus, its routines and its start-up code (each part selection).
    void Reset();
    // #use i2c(options): options is the text after "(".
    void ParseUseI2c(std::string options, uint16_t lineIndex);

    const I2cSettings& settings() const { return settings_; }
    // The start-up code of the MSSP (empty for software buses).
    const EXPR_RECORD& startup() const { return startup_; }
    // The byte whose bit 0 says that a hardware master's start is outstanding.
    OPERAND_RECORD StartedFlag();

    // The wait that makes one clock phase last at least its bus time: the phase's instruction
    // cycles less `overhead`, the cycles the code of the phase itself takes at least.
    void EmitI2cDelay(EXPR_RECORD& record, I2cPhase phase, int32_t overhead) const;
    // A software line high (released, or driven under NOFLOAT_HIGH) or low.
    void EmitI2cPinLevel(EXPR_RECORD& record, uint16_t pin, bool high) const;
    // SDA let go for the other side to drive: high released, also under NOFLOAT_HIGH.
    void EmitI2cRelease(EXPR_RECORD& record, uint16_t pin) const;
    // BCF of the pin's output latch (LAT on the PIC18, the port bit on the other cores).
    void ClearLatch(EXPR_RECORD& record, uint16_t pin) const;
    // The SCL release, then (with the clock-stretch wait) the wait until the line reads high.
    void ReleaseSclAndWait(EXPR_RECORD& record) const;
    // The instruction cycles one clock phase lasts at least, at the clock of #use delay.
    int32_t PhaseCycles(I2cPhase phase) const;
    // SSPADD of a hardware master.
    int32_t MasterBaudValue() const;

    // The MSSP's I2C registers of the build; all 0 when the core has no I2C sequences.
    struct Registers {
        uint16_t sspcon1, sspcon2, sspstat, sspadd, sspbuf, pir1, pir2;
    };
    Registers registers() const;

private:
    bool usesHardware() const;
    void requireClock() const;
    uint16_t beginRoutine(const std::string& stem, uint16_t& number, bool& made);
    void defineRoutine(uint16_t number, int16_t line, EXPR_RECORD& record);
    void softwareMasterWrite(uint16_t name, uint16_t id, int16_t line);
    void softwareMasterRead(uint16_t name, uint16_t id, int16_t line);
    void softwareSlaveWrite(uint16_t name, uint16_t id, int16_t line);
    void softwareSlaveRead(uint16_t name, uint16_t id, int16_t line);
    void hardwareMasterWrite(uint16_t name, uint16_t id, int16_t line);
    void hardwareMasterRead(uint16_t name, uint16_t id, int16_t line);
    void generateRoutines(int16_t line);
    void hardwareSetup();
    void selectPinPair();
    size_t sclLowItems() const;

    const BuiltinTables& tables_;
    I2cSettings settings_;
    std::set<std::string> made_;  // routine names generated in this compile
    EXPR_RECORD startup_;
    uint16_t startedFlag_ = 0;
};

// The pushes the bus's routines and inline code are written with, between the mode words that keep
// every optimization away from timed code.
class I2cCode {
public:
    I2cCode(const BuiltinTables& tables, const I2cBus& bus, EXPR_RECORD& record);
    void close();
    void op(isa::Op o, const OPERAND_RECORD& x = NewNoneOperand(), isa::Dest d = isa::Dest::W);
    void bit(isa::Op o, uint16_t address, uint8_t n);
    void bit(isa::Op o, const OPERAND_RECORD& location, uint8_t n);
    void pinBit(isa::Op o, uint16_t pin);
    uint16_t label();
    void place(uint16_t label);
    void jump(uint16_t label);
    void delay(I2cPhase phase, int32_t overhead);
    void level(uint16_t pin, bool high);
    void release(uint16_t pin);
    void clearLatch(uint16_t pin);
    void releaseScl();
    void move(const OPERAND_RECORD& to, int32_t value);
    // Spins while the bit reads set (or clear); the pin form reads the pin.
    void waitWhile(uint16_t address, uint8_t n, bool set);
    void waitWhilePin(uint16_t pin, bool high);

private:
    const BuiltinTables& tables_;
    const I2cBus& bus_;
    EXPR_RECORD& record_;
};

// The five built-ins (I2cBuiltins.cpp).
void I2cReadHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                    uint16_t extra);
void I2cWriteHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                     uint16_t extra);
void I2cStartHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                     uint16_t extra);
void I2cStopHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                    uint16_t extra);
void I2cPollHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                    uint16_t extra);

}  // namespace zul::compiler
