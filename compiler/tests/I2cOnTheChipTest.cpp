// The #use i2c bus of compiled C on the chip (gpsim's 18F452 and 16F877A with the e24xx024 serial
// EEPROM on RC3/RC4, both lines pulled up): bytes written through I2C_START/I2C_WRITE/I2C_STOP are
// in the EEPROM and come back through a repeated start with I2C_READ, an absent device answers 1, for
// the MSSP master and the software master, standard and FAST, with lines released or (NOFLOAT_HIGH)
// driven high; the software master's clock high and low times from the cycle-stamped TRISC log; the
// 12-bit core's software master on the 12F509 and 16F505; the MSSP set-up read back; a lost
// arbitration; a software master waiting while another pin holds the clock low; the slave routines
// against the MSSP on wired pins; then the directive's and the built-ins' errors.
#include "CompileRunner.h"

#include "Gpsim.h"
#include "Gputils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace zul::compiler::test {
namespace {

// A part with an MSSP on RC3 (SCL) and RC4 (SDA), as compiled and as gpsim runs it.
struct Chip {
    const char* header;  // also defines PIN_B0 and PIN_B1
    const char* family;  // zulc's compiler option
    const char* gpsim;
    uint16_t sspadd, sspcon1, sspstat, trisc, sspbuf, sspcon2, pir1;
    const char* bus = "scl=PIN_C3, sda=PIN_C4";  // the directive's pins
    const char* sclPin = "portc3";               // gpsim's names of the same pins
    const char* sdaPin = "portc4";
};

constexpr Chip kPic18 = {"#device PIC18F452\n#define PIN_C3 31763\n#define PIN_C4 31764\n"
                         "#define PIN_B0 31752\n#define PIN_B1 31753\n",
                         "+FH",
                         "p18f452",
                         0xFC8,
                         0xFC6,
                         0xFC7,
                         0xF94,
                         0xFC9,
                         0xFC5,
                         0xF9E};
constexpr Chip kPic14 = {"#device PIC16F877A\n#fuses HS,NOWDT,NOLVP\n#define PIN_C3 59\n#define PIN_C4 60\n"
                         "#define PIN_B0 48\n#define PIN_B1 49\n",
                         "+FM",
                         "p16f877a",
                         0x93,
                         0x14,
                         0x94,
                         0x87,
                         0x13,
                         0x91,
                         0x0C};
const Chip* const kChips[] = {&kPic18, &kPic14};

// The 12-bit parts have no SSP and no RC3/RC4: a software bus on two of their pins, its lines driven
// through the TRIS shadow byte and the TRIS instruction.
// clang-format off
constexpr Chip kPic12F509 = {"#include <12F509.h>\n#fuses INTRC,NOWDT,NOMCLR\n", "+FB", "p12f509", 0, 0, 0, 0, 0, 0, 0,
                             "scl=PIN_B0, sda=PIN_B1", "gpio0", "gpio1"};
constexpr Chip kPic16F505 = {"#include <16F505.h>\n#fuses INTRC_IO,NOWDT,NOMCLR\n", "+FB", "p16f505", 0, 0, 0, 0, 0, 0, 0,
                             "scl=PIN_C0, sda=PIN_C1", "portc0", "portc1"};

constexpr const char* kHeader = kPic18.header;
constexpr uint8_t kWritten[] = {0x5A, 0xC3, 0x01, 0xFE};
constexpr uint8_t kWordAddress = 0x10;

struct ChipRun {
    std::map<std::string, uint16_t> addresses;
    zul::testing::SimResult sim;
    uint8_t at(const std::string& name, unsigned offset = 0) const
    {
        return sim.ram(static_cast<uint16_t>(addresses.at(name) + offset));
    }
};
// clang-format on

// Compiles the program and runs it until it sets "done"; the writes of the variables named in
// loggedVariables are logged too (gpsim names them REGxxx).
std::optional<ChipRun> compileAndRun(TempFolder& folder, const std::string& text, uint64_t cycles,
                                     zul::testing::SimOptions options, const char* level = "+Y9",
                                     const Chip& chip = kPic18, const std::vector<std::string>& loggedVariables = {}) {
    const std::string source = folder.write("prog.c", text);
    const int status = runZulc(source, {level}, folder.file("zulc.out"), chip.family);
    EXPECT_EQ(status, 0) << readFile(folder.file("zulc.out")) << "\n"
                         << readFile(folder.file("prog.err")) << "\n"
                         << text;
    if (status != 0) return std::nullopt;
    ChipRun run;
    run.addresses = readSymbolAddresses(folder.file("prog.sym"));
    options.stopRegister = run.addresses.at("done");
    for (const std::string& name : loggedVariables) {
        std::ostringstream address;
        address << "0x" << std::hex << run.addresses.at(name);
        options.loggedRegisters.push_back(address.str());
    }
    options.stopValue = 1;
    run.sim = zul::testing::runHex(folder.file("prog.hex"), chip.gpsim, cycles, options);
    EXPECT_TRUE(run.sim.stoppedOnWrite()) << "the program did not finish";
    return run;
}

zul::testing::SimOptions withEeprom(const Chip& chip = kPic18) {
    zul::testing::SimOptions options;
    options.i2cEeprom = zul::testing::I2cEepromModule{chip.sclPin, chip.sdaPin};
    return options;
}

// Writes kWritten from kWordAddress on, waits for the write cycle (acknowledge polling, so later
// starts are repeated starts), reads the bytes back through a repeated start, then addresses a
// device that is not there. The start in the branch that never runs must not make the first start
// a repeated one.
//
// gpsim 0.31's EEPROM model takes a repeated start only after it has seen a stop. gpsim's MSSP lets
// the slave release its acknowledge while SCL is still high, which the model takes as one; a
// software master, which pulls SCL low after every byte as the bus wants, gets a stop before the
// read's start instead (stopBeforeRead). Its repeated start is checked on the lines themselves.
// gpsim's MSSP also holds SDA at the level of the last bit through the acknowledge clock, so a
// missing acknowledge shows only after an address with bit 0 set: the MSSP master's absent device
// is addressed for reading (0xB1), the software master's for writing (0xB0).
std::string roundTripProgram(uint32_t clock, const std::string& options, bool stopBeforeRead = false,
                             const Chip& chip = kPic18) {
    std::ostringstream p;
    p << chip.header << "#use delay(clock=" << clock << ")\n#use i2c(master, " << chip.bus << options << ")\n"
      << "unsigned int8 done, never, absent, polls;\nunsigned int8 acks[6];\nunsigned int8 got[4];\n"
      << "void main() {\n   unsigned int8 k;\n   if (never) i2c_start();\n"
      << "   i2c_start();\n   acks[0] = i2c_write(0xA0);\n   acks[1] = i2c_write(" << int(kWordAddress) << ");\n";
    for (size_t k = 0; k < std::size(kWritten); ++k)
        p << "   acks[" << k + 2 << "] = i2c_write(" << int(kWritten[k]) << ");\n";
    p << "   i2c_stop();\n"
      << "   do { polls++; i2c_start(); k = i2c_write(0xA0); } while (k != 0);\n"
      << "   i2c_write(" << int(kWordAddress) << ");\n"
      << (stopBeforeRead ? "   i2c_stop();\n" : "") << "   i2c_start();\n   i2c_write(0xA1);\n"
      << "   got[0] = i2c_read(1);\n   got[1] = i2c_read();\n   got[2] = i2c_read(1);\n   got[3] = i2c_read(0);\n"
      << "   i2c_stop();\n   i2c_start();\n   absent = i2c_write(" << (stopBeforeRead ? "0xB0" : "0xB1")
      << ");\n   i2c_stop();\n"
      << "   done = 1;\n   while (1) ;\n}\n";
    return p.str();
}

struct BusVariant {
    uint32_t clock;
    std::string options;
    bool hardware = false;
};

TEST(I2cOnTheChip, EepromRoundTripThroughARepeatedStart) {
    const std::vector<BusVariant> variants = {
        {20000000, ""},
        {20000000, ", fast"},
        {4000000, ""},
        {40000000, ", fast"},
        {20000000, ", restart_wdt"},
        {20000000, ", multi_master"},
        {20000000, ", no_stretch"},
        {20000000, ", nofloat_high"},
        {40000000, ", nofloat_high, fast"},
        {20000000, ", force_hw", true},
        {20000000, ", force_hw, fast", true},
        {40000000, ", force_hw", true},
        {4000000, ", force_hw", true},
        {20000000, ", force_hw, multi_master", true},
        {20000000, ", noforce_sw", true},
    };
    for (const Chip* chip : kChips)
        for (const BusVariant& v : variants) {
            // The 14-bit core's clock ends at 20 MHz.
            if (chip == &kPic14 && v.clock > 20000000) continue;
            SCOPED_TRACE(std::string(chip->gpsim) + " " + std::to_string(v.clock) + " Hz" + v.options);
            TempFolder folder;
            zul::testing::SimOptions options = withEeprom();
            options.loggedRegisters = {"trisc"};
            const std::optional<ChipRun> run = compileAndRun(
                folder, roundTripProgram(v.clock, v.options, !v.hardware, *chip), 5000000, options, "+Y9", *chip);
            if (!run) continue;
            if (v.options.find("nofloat_high") != std::string::npos) {
                // SCL is driven both ways: once an output, RC3 never becomes an input again.
                bool driven = false;
                for (const auto& w : run->sim.writes())
                    if (w.name == "trisc" && (driven |= (w.value & 0x08) == 0)) {
                        EXPECT_EQ(w.value & 0x08, 0) << "SCL let go at cycle " << w.cycle;
                    }
                EXPECT_TRUE(driven);
            }
            for (unsigned k = 0; k < 6; ++k) EXPECT_EQ(run->at("acks", k), 0) << "write " << k << " not acknowledged";
            for (unsigned k = 0; k < std::size(kWritten); ++k) {
                EXPECT_EQ(run->sim.i2cEeprom(static_cast<uint16_t>(kWordAddress + k)), kWritten[k])
                    << "EEPROM byte " << k;
                EXPECT_EQ(run->at("got", k), kWritten[k]) << "byte read " << k;
            }
            EXPECT_EQ(run->sim.i2cEeprom(kWordAddress - 1), 0);
            EXPECT_EQ(run->sim.i2cEeprom(static_cast<uint16_t>(kWordAddress + std::size(kWritten))), 0);
            EXPECT_EQ(run->at("absent"), 1) << "an absent device acknowledged";
            EXPECT_GE(run->at("polls"), 1);
        }
}

// SCL's high and low phases as the logged writes of one register's bit give them (the line is
// high while the bit is set), the first phase from the first change on.
struct ClockPhases {
    int highs = 0, lows = 0;
    double shortestHigh = 1e9, shortestLow = 1e9;  // microseconds
};

ClockPhases clockPhases(const zul::testing::SimResult& sim, const std::string& name, unsigned bit, uint32_t clock) {
    const double cycleUs = 4.0e6 / clock;
    ClockPhases phases;
    std::optional<uint64_t> since;
    bool high = true;
    for (const auto& w : sim.writes()) {
        if (w.name != name) continue;
        const bool now = ((w.value >> bit) & 1) != 0;
        if (now == high) continue;
        if (since) {
            const double us = static_cast<double>(w.cycle - *since) * cycleUs;
            double& shortest = high ? phases.shortestHigh : phases.shortestLow;
            shortest = std::min(shortest, us);
            ++(high ? phases.highs : phases.lows);
        }
        high = now;
        since = w.cycle;
    }
    return phases;
}

void expectBusMinimum(const ClockPhases& phases, bool fast) {
    EXPECT_GT(phases.highs, 100);
    EXPECT_GT(phases.lows, 100);
    EXPECT_GE(phases.shortestHigh, fast ? 0.6 : 4.0);
    EXPECT_GE(phases.shortestLow, fast ? 1.3 : 4.7);
}

// The software master's clock: every high and low phase of SCL (RC3, driven through TRISC bit 3)
// lasts at least the bus minimum, at the slowest and the fastest clocks.
TEST(I2cOnTheChip, SoftwareClockPhasesMeetTheBusMinimum) {
    for (const Chip* chip : kChips)
        for (const uint32_t clock : {4000000u, 20000000u, 40000000u}) {
            if (chip == &kPic14 && clock > 20000000) continue;
            for (const bool fast : {false, true}) {
                SCOPED_TRACE(std::string(chip->gpsim) + " " + std::to_string(clock) + " Hz" +
                             (fast ? " fast" : " standard"));
                TempFolder folder;
                zul::testing::SimOptions options = withEeprom();
                options.loggedRegisters = {"trisc"};
                const std::optional<ChipRun> run = compileAndRun(
                    folder, roundTripProgram(clock, fast ? ", fast" : "", true, *chip), 5000000, options, "+Y9", *chip);
                if (!run) continue;
                ASSERT_EQ(run->at("got", 3), kWritten[3]);
                expectBusMinimum(clockPhases(run->sim, "trisc", 3, clock), fast);
            }
        }
}

// The 12-bit core's software master at 4 MHz on the 12F509 (GP0, GP1) and the 16F505 (RC0, RC1):
// the bytes written are in the EEPROM and come back, an absent device answers 1, and SCL's phases
// meet the bus minimum. The lines change by the TRIS instruction, which gpsim does not log; the
// write of the TRIS shadow byte stands a fixed two words before each one (MOVF shadow,W; TRIS), so
// its log times the phases.
TEST(I2cOnTheChip, TwelveBitSoftwareMasterRoundTripAndClock) {
    struct Case {
        const Chip* chip;
        const char* shadow;  // the shadow byte of the bus's port
    };
    const Case cases[] = {{&kPic12F509, "@TRIS_B"}, {&kPic16F505, "@TRIS_C"}};
    for (const Case& c : cases)
        for (const char* level : {"+Y0", "+Y9", "+Y=10"})
            for (const bool fast : {false, true}) {
                SCOPED_TRACE(std::string(c.chip->gpsim) + " " + level + (fast ? " fast" : " standard"));
                TempFolder folder;
                const std::optional<ChipRun> run =
                    compileAndRun(folder, roundTripProgram(4000000, fast ? ", fast" : "", true, *c.chip), 4000000,
                                  withEeprom(*c.chip), level, *c.chip, {c.shadow});
                if (!run) continue;
                for (unsigned k = 0; k < 6; ++k)
                    EXPECT_EQ(run->at("acks", k), 0) << "write " << k << " not acknowledged";
                for (unsigned k = 0; k < std::size(kWritten); ++k) {
                    EXPECT_EQ(run->sim.i2cEeprom(static_cast<uint16_t>(kWordAddress + k)), kWritten[k])
                        << "EEPROM byte " << k;
                    EXPECT_EQ(run->at("got", k), kWritten[k]) << "byte read " << k;
                }
                EXPECT_EQ(run->at("absent"), 1) << "an absent device acknowledged";
                char name[16];
                std::snprintf(name, sizeof name, "REG%03X", run->addresses.at(c.shadow));
                const unsigned sclBit = 0;  // GP0 and RC0
                expectBusMinimum(clockPhases(run->sim, name, sclBit, 4000000), fast);
            }
}

// SSPADD, SSPCON1 and SSPSTAT of a hardware master read back as set: SSPADD = R(f / 400 kHz) - 1
// (R(f / 1.6 MHz) - 1 with FAST), master mode 0x28 also for a multi-master bus, slew-rate control
// off (SMP set) in standard mode.
TEST(I2cOnTheChip, MsspSetupReadsBackAsComputed) {
    struct Case {
        uint32_t clock;
        std::string options;
        uint8_t sspadd;
        uint8_t sspcon1;
        uint8_t sspstat;
    };
    const std::vector<Case> cases = {
        {20000000, "", 49, 0x28, 0x80},
        {20000000, ", fast", 11, 0x28, 0x00},
        {40000000, "", 99, 0x28, 0x80},
        {4000000, "", 9, 0x28, 0x80},
        {20000000, ", multi_master", 49, 0x28, 0x80},
        {20000000, ", smbus", 49, 0x28, 0xC0},
    };
    for (const Chip* chip : kChips)
        for (const Case& c : cases) {
            if (chip == &kPic14 && c.clock > 20000000) continue;
            SCOPED_TRACE(std::string(chip->gpsim) + " " + std::to_string(c.clock) + " Hz" + c.options);
            std::ostringstream p;
            p << chip->header << "#use delay(clock=" << c.clock
              << ")\n#use i2c(master, force_hw, scl=PIN_C3, sda=PIN_C4" << c.options
              << ")\n#byte SSPADD = " << chip->sspadd << "\n#byte SSPCON1 = " << chip->sspcon1
              << "\n#byte SSPSTAT = " << chip->sspstat << "\n#byte TRISC = " << chip->trisc << "\n"
              << "unsigned int8 done, add, con, stat, tris;\n"
              << "void main() {\n   add = SSPADD;\n   con = SSPCON1;\n   stat = SSPSTAT;\n   tris = TRISC;\n"
              << "   done = 1;\n   while (1) ;\n}\n";
            TempFolder folder;
            const std::optional<ChipRun> run = compileAndRun(folder, p.str(), 100000, withEeprom(), "+Y9", *chip);
            if (!run) continue;
            EXPECT_EQ(run->at("add"), c.sspadd);
            EXPECT_EQ(run->at("con") & 0x3F, c.sspcon1);
            EXPECT_EQ(run->at("stat") & 0xC0, c.sspstat);
            EXPECT_EQ(run->at("tris") & 0x18, 0x18) << "SCL and SDA are inputs";
        }
}

// A software multi-master that sends a 1 while SDA reads low has lost the bus: I2C_WRITE answers 2
// and leaves both lines released.
TEST(I2cOnTheChip, SoftwareMultiMasterSeesLostArbitration) {
    for (const Chip* chip : kChips) {
        SCOPED_TRACE(chip->gpsim);
        std::ostringstream p;
        p << chip->header << "#use delay(clock=20000000)\n#use i2c(multi_master, scl=PIN_C3, sda=PIN_C4)\n"
          << "unsigned int8 done, lost;\nvoid main() {\n   lost = i2c_write(0x80);\n   done = 1;\n   while (1) ;\n}\n";
        zul::testing::SimOptions options;
        options.voltages = {{"portc3", 5.0}};
        options.stimuli = {{"portc4", {{1, false}}}};
        TempFolder folder;
        const std::optional<ChipRun> run = compileAndRun(folder, p.str(), 200000, options, "+Y9", *chip);
        if (run) {
            EXPECT_EQ(run->at("lost"), 2);
        }
    }
}

// NOFLOAT_HIGH drives both levels (the program's own TRISC write changes nothing) and lets SDA go
// for the acknowledge: the bytes reach the EEPROM and every write is acknowledged.
TEST(I2cOnTheChip, NoFloatHighDrivesBothLevels) {
    for (const Chip* chip : kChips) {
        SCOPED_TRACE(chip->gpsim);
        std::ostringstream p;
        p << chip->header << "#use delay(clock=20000000)\n#use i2c(master, scl=PIN_C3, sda=PIN_C4, nofloat_high)\n"
          << "#byte TRISC = " << chip->trisc << "\nunsigned int8 done;\nunsigned int8 acks[4];\n"
          << "void main() {\n   TRISC &= 0xE7;\n   i2c_start();\n   acks[0] = i2c_write(0xA0);\n"
          << "   acks[1] = i2c_write(" << int(kWordAddress) << ");\n   acks[2] = i2c_write(" << int(kWritten[0])
          << ");\n   acks[3] = i2c_write(" << int(kWritten[1])
          << ");\n   i2c_stop();\n   done = 1;\n   while (1) ;\n}\n";
        TempFolder folder;
        const std::optional<ChipRun> run = compileAndRun(folder, p.str(), 300000, withEeprom(), "+Y9", *chip);
        if (!run) continue;
        EXPECT_EQ(run->sim.i2cEeprom(kWordAddress), kWritten[0]);
        EXPECT_EQ(run->sim.i2cEeprom(kWordAddress + 1), kWritten[1]);
        for (unsigned k = 0; k < 4; ++k) EXPECT_EQ(run->at("acks", k), 0) << "write " << k;
    }
}

// A master waits while another device holds the clock low: RB0, wired to SCL, drives the line low
// after the start, and a Timer0 interrupt lets it go while the software master sends the address.
// The master waits, so the EEPROM takes every byte, and SCL's first high phase after the hold lasts
// the bus minimum from the release on. Without the wait (NO_STRETCH) the master clocks the address
// into the held line and the EEPROM takes nothing.
TEST(I2cOnTheChip, SoftwareMasterWaitsOnAHeldClock) {
    struct Part {
        const char* include;
        const char* timer0;
        const char* gpsim;
    };
    const Part parts[] = {{"#include <18F452.h>\n", "RTCC_INTERNAL | RTCC_DIV_4 | RTCC_8_BIT", "p18f452"},
                          {"#include <16F877A.h>\n#fuses HS,NOWDT,NOLVP\n", "RTCC_INTERNAL | RTCC_DIV_4", "p16f877a"}};
    for (const Part& part : parts)
        for (const bool stretch : {true, false}) {
            SCOPED_TRACE(std::string(part.gpsim) + (stretch ? "" : " no_stretch"));
            std::ostringstream p;
            p << part.include << "#use delay(clock=20000000)\n#use i2c(master, scl=PIN_C3, sda=PIN_C4"
              << (stretch ? "" : ", no_stretch") << ")\nunsigned int8 done, released;\nunsigned int8 acks[4];\n"
              << "#int_timer0\nvoid let_go() { output_float(PIN_B0); released = 1; disable_interrupts(INT_TIMER0); }\n"
              << "void main() {\n   i2c_start();\n   output_low(PIN_B0);\n   setup_timer_0(" << part.timer0 << ");\n"
              << "   set_timer0(0);\n   clear_interrupt(INT_TIMER0);\n   enable_interrupts(INT_TIMER0);\n"
              << "   enable_interrupts(GLOBAL);\n   acks[0] = i2c_write(0xA0);\n   disable_interrupts(GLOBAL);\n"
              << "   acks[1] = i2c_write(" << int(kWordAddress) << ");\n   acks[2] = i2c_write(" << int(kWritten[0])
              << ");\n   acks[3] = i2c_write(" << int(kWritten[1])
              << ");\n   i2c_stop();\n   done = 1;\n   while (1) ;\n}\n";
            TempFolder folder;
            zul::testing::SimOptions options;
            options.i2cEeprom = zul::testing::I2cEepromModule{"portc3", "portc4", {"portb0"}};
            options.loggedRegisters = {"trisc"};
            Chip chip = kPic18;
            chip.gpsim = part.gpsim;
            chip.family = part.gpsim == std::string("p18f452") ? "+FH" : "+FM";
            const std::optional<ChipRun> run =
                compileAndRun(folder, p.str(), 300000, options, "+Y9", chip, {"released"});
            if (!run) continue;
            std::optional<uint64_t> releasedAt;
            for (const auto& w : run->sim.writes())
                if (w.name != "trisc" && w.value == 1 && !releasedAt) releasedAt = w.cycle;
            ASSERT_TRUE(releasedAt) << "the interrupt did not let the clock go";
            if (!stretch) {
                EXPECT_NE(run->at("acks", 0), 0) << "the address went into a held clock";
                EXPECT_NE(run->sim.i2cEeprom(kWordAddress), kWritten[0]);
                continue;
            }
            for (unsigned k = 0; k < 4; ++k) EXPECT_EQ(run->at("acks", k), 0) << "write " << k;
            EXPECT_EQ(run->sim.i2cEeprom(kWordAddress), kWritten[0]);
            EXPECT_EQ(run->sim.i2cEeprom(kWordAddress + 1), kWritten[1]);
            // The master let SCL go before the release and drives it low again only a high time after it.
            std::optional<uint64_t> letGo, pulledLow;
            for (const auto& w : run->sim.writes()) {
                if (w.name != "trisc") continue;
                if (w.cycle < *releasedAt && (w.value & 0x08) != 0) letGo = w.cycle;
                if (w.cycle > *releasedAt && (w.value & 0x08) == 0 && !pulledLow) pulledLow = w.cycle;
            }
            ASSERT_TRUE(letGo && pulledLow);
            EXPECT_GT(*releasedAt - *letGo, 500u) << "the clock was held for a while";
            EXPECT_GE(*pulledLow - *releasedAt, 20u) << "4 us high after the release (20 cycles at 20 MHz)";
        }
}

// The software slave on RB0/RB1 receives from the part's own MSSP master on RC3/RC4 (the lines
// joined and pulled up): the MSSP runs on while the slave routine follows its clock. After the
// start the program holds SCL low as I2C_START does; each I2C_READ takes the byte and acknowledges
// it (ACKSTAT 0). gpsim's MSSP does not wait on a held clock, so the bytes are sent while the
// slave is ready, and a held clock is checked on the listing's order alone.
TEST(I2cOnTheChip, SoftwareSlaveReceivesFromTheMssp) {
    for (const Chip* chip : kChips) {
        SCOPED_TRACE(chip->gpsim);
        std::ostringstream p;
        p << chip->header << "#use delay(clock=20000000)\n#use i2c(master, scl=PIN_C3, sda=PIN_C4, force_hw)\n"
          << "#use i2c(slave, scl=PIN_B0, sda=PIN_B1, address=0xB0, force_sw)\n"
          << "#byte SSPBUF = " << chip->sspbuf << "\n#byte SSPCON2 = " << chip->sspcon2
          << "\n#byte PIR1 = " << chip->pir1
          << "\n#bit SEN = SSPCON2.0\n#bit ACKSTAT = SSPCON2.6\n#bit SSPIF = PIR1.3\n"
          << "unsigned int8 done, got[2], acks[2];\n"
          << "void sent() { while (!SSPIF) ; SSPIF = 0; }\n"
          << "void main() {\n   SSPIF = 0;\n   SEN = 1;\n   while (SEN) ;\n   output_low(PIN_B0);\n   SSPIF = 0;\n"
          << "   SSPBUF = 0xB0;\n   got[0] = i2c_read();\n   sent();\n   acks[0] = ACKSTAT;\n"
          << "   SSPBUF = 0x96;\n   got[1] = i2c_read();\n   sent();\n   acks[1] = ACKSTAT;\n"
          << "   done = 1;\n   while (1) ;\n}\n";
        zul::testing::SimOptions options;
        options.joinedPins = {{"portc3", "portb0"}, {"portc4", "portb1"}};
        options.pullUpJoinedPins = true;
        TempFolder folder;
        const std::optional<ChipRun> run = compileAndRun(folder, p.str(), 100000, options, "+Y9", *chip);
        if (!run) continue;
        EXPECT_EQ(run->at("got", 0), 0xB0);
        EXPECT_EQ(run->at("got", 1), 0x96);
        EXPECT_EQ(run->at("acks", 0), 0);
        EXPECT_EQ(run->at("acks", 1), 0);
    }
}

// A software slave drives a line low only with its output latch cleared first (and not set again by
// a read-modify-write of the port since): an output enabled on a latch of 1 would drive the line high
// against the master. The listing is walked in order, each run of consecutive words on its own;
// on the 14-bit core a bit write of PORTC reads the other lines back and so may set their latches,
// and STATUS.RP0 tells PORTC (0x07) from TRISC (0x87).
TEST(I2cSlave, ClearsALatchBeforeDrivingItsLineLow) {
    for (const Chip* chip : kChips) {
        SCOPED_TRACE(chip->gpsim);
        const bool pic14 = chip == &kPic14;
        TempFolder folder;
        const std::string source = folder.write(
            "prog.c",
            std::string(chip->header) +
                "#use delay(clock=20000000)\n"
                "#use i2c(slave, scl=PIN_C3, sda=PIN_C4, address=0xA0, force_sw)\n"
                "unsigned int8 a, b;\nvoid main() {\n   i2c_start();\n   a = i2c_read();\n   b = i2c_write(a);\n"
                "   i2c_stop();\n}\n");
        ASSERT_EQ(runZulc(source, {"+Y9"}, folder.file("zulc.out"), chip->family), 0)
            << readFile(folder.file("zulc.out"));
        const std::string latch = pic14 ? "07" : "F8B", tris = pic14 ? "87" : "F94";
        std::istringstream listing(readFile(folder.file("prog.lst")));
        const std::regex word(R"(^([0-9A-F]{4}):  (\w+)\s+([0-9A-F]+)\.([0-7]).*)");
        bool latchZero[8] = {};
        bool bank1 = false;
        long previous = -10;
        int outputs = 0;
        for (std::string line; std::getline(listing, line);) {
            std::smatch m;
            if (!std::regex_match(line, m, std::regex(R"(^([0-9A-F]{4}):.*)"))) continue;
            const long address = std::stol(m[1], nullptr, 16);
            if (address != previous + (pic14 ? 1 : 2)) std::fill(std::begin(latchZero), std::end(latchZero), false);
            previous = address;
            if (!std::regex_match(line, m, word)) continue;
            const std::string op = m[2];
            std::string file = m[3];
            const int bit = std::stoi(m[4]);
            if (pic14 && file == "03" && bit == 5) bank1 = op == "BSF";
            if (pic14 && file == "07" && bank1) file = "87";
            if (file == latch && (op == "BCF" || op == "BSF")) {
                if (pic14) std::fill(std::begin(latchZero), std::end(latchZero), false);
                latchZero[bit] = op == "BCF";
            }
            if (file == tris && op == "BCF" && (bit == 3 || bit == 4)) {
                ++outputs;
                EXPECT_TRUE(latchZero[bit]) << line;
            }
        }
        EXPECT_GE(outputs, 4);
    }
}

// A slave and a master on one chip: the MSSP's pins RC3/RC4 wired to RB0/RB1, both lines pulled up.
// Only one side can be a blocking routine, so the other is the MSSP, which runs by itself once the
// program has written its registers.
zul::testing::SimOptions wiredBuses() {
    zul::testing::SimOptions options;
    options.voltages = {{"portc3", 5.0}, {"portc4", 5.0}};
    options.joinedPins = {{"portc3", "portb0", "volt0.pin"}, {"portc4", "portb1", "volt1.pin"}};
    return options;
}

std::optional<ChipRun> runWired(const std::string& program, const char* level) {
    TempFolder folder;
    return compileAndRun(folder, program, 1000000, wiredBuses(), level);
}

constexpr const char* kWiredHeader =
    "#include <18F452.h>\n#use delay(clock=20000000)\n"
    "#byte SSPBUF = 0xFC9\n#byte SSPADD = 0xFC8\n#byte SSPCON2 = 0xFC5\n#byte PIR1 = 0xF9E\n";

// The software slave on RB0/RB1 against the MSSP master driven through its registers: I2C_START
// returns at the master's start, I2C_READ takes two bytes and acknowledges them, I2C_WRITE sends two
// bytes and answers the master's acknowledge (0) and its missing one (1). The master's acknowledge
// is given from its interrupt; its clock phases are slowed (SSPADD 255) so that the acknowledge clock
// outlasts the interrupt's return.
TEST(I2cOnTheChip, SoftwareSlaveAnswersTheMsspMaster) {
    const std::string program =
        std::string(kWiredHeader) +
        "#use i2c(master, scl=PIN_C3, sda=PIN_C4, force_hw)\n"
        "void master_stop() { i2c_stop(); }\n"
        "#use i2c(slave, address=0xA0, scl=PIN_B0, sda=PIN_B1)\n"
        "unsigned int8 started, got0, got1, ack0, ack1, rx0, rx1, answer0, answer1, nack, receiving, done;\n"
        "#int_ssp\nvoid ssp()\n{\n   if (receiving) {\n      if (receiving == 1) rx0 = SSPBUF; else rx1 = SSPBUF;\n"
        "      if (nack) bit_set(SSPCON2, 5); else bit_clear(SSPCON2, 5);\n      bit_set(SSPCON2, 4);\n"
        "      receiving = 0;\n   }\n}\n"
        "void master_sends(unsigned int8 b) { bit_clear(PIR1, 3); SSPBUF = b; }\n"
        "unsigned int8 master_ack() { while (!bit_test(PIR1, 3)) ; return SSPCON2 & 0x40; }\n"
        "void main() {\n   SSPADD = 255;\n   bit_set(SSPCON2, 0);\n   i2c_start();\n   started = 1;\n"
        "   master_sends(0x5A);\n   got0 = i2c_read();\n   ack0 = master_ack();\n"
        "   master_sends(0xC3);\n   got1 = i2c_read();\n   ack1 = master_ack();\n"
        "   bit_clear(PIR1, 3);\n   enable_interrupts(INT_SSP);\n   enable_interrupts(GLOBAL);\n"
        "   receiving = 1;\n   nack = 0;\n   bit_set(SSPCON2, 3);\n   answer0 = i2c_write(0x96);\n"
        "   while (bit_test(SSPCON2, 4)) ;\n"
        "   receiving = 2;\n   nack = 1;\n   bit_set(SSPCON2, 3);\n   answer1 = i2c_write(0x3C);\n"
        "   while (bit_test(SSPCON2, 4)) ;\n   disable_interrupts(GLOBAL);\n   master_stop();\n"
        "   done = 1;\n   while (1) ;\n}\n";
    for (const char* level : {"+Y0", "+Y9"}) {
        SCOPED_TRACE(level);
        const std::optional<ChipRun> run = runWired(program, level);
        if (!run) continue;
        EXPECT_EQ(run->at("started"), 1);
        EXPECT_EQ(run->at("got0"), 0x5A);
        EXPECT_EQ(run->at("got1"), 0xC3);
        EXPECT_EQ(run->at("ack0"), 0) << "the slave acknowledges what it reads";
        EXPECT_EQ(run->at("ack1"), 0);
        EXPECT_EQ(run->at("rx0"), 0x96);
        EXPECT_EQ(run->at("rx1"), 0x3C);
        EXPECT_EQ(run->at("answer0"), 0);
        EXPECT_EQ(run->at("answer1"), 1);
    }
}

// The MSSP slave (address 0xA0) on RC3/RC4 against the software master on RB0/RB1: the master's
// bytes are acknowledged, I2C_READ returns the address byte and then the data bytes, and another
// address is not acknowledged.
TEST(I2cOnTheChip, MsspSlaveTakesTheSoftwareMastersBytes) {
    const std::string program =
        std::string(kWiredHeader) +
        "#use i2c(master, scl=PIN_B0, sda=PIN_B1)\n"
        "void master_start() { i2c_start(); }\nvoid master_stop() { i2c_stop(); }\n"
        "unsigned int8 master_write(unsigned int8 b) { return i2c_write(b); }\n"
        "#use i2c(slave, address=0xA0, scl=PIN_C3, sda=PIN_C4)\n"
        "unsigned int8 acks[4];\nunsigned int8 got[3];\nunsigned int8 done;\n"
        "void main() {\n   master_start();\n   acks[0] = master_write(0xA0);\n   got[0] = i2c_read();\n"
        "   acks[1] = master_write(0x77);\n   got[1] = i2c_read();\n   acks[2] = master_write(0x81);\n"
        "   got[2] = i2c_read();\n   master_stop();\n"
        "   master_start();\n   acks[3] = master_write(0xB0);\n   master_stop();\n   done = 1;\n   while (1) ;\n}\n";
    for (const char* level : {"+Y0", "+Y9"}) {
        SCOPED_TRACE(level);
        const std::optional<ChipRun> run = runWired(program, level);
        if (!run) continue;
        for (unsigned k = 0; k < 3; ++k) EXPECT_EQ(run->at("acks", k), 0) << "byte " << k;
        EXPECT_EQ(run->at("acks", 3), 1) << "another address";
        EXPECT_EQ(run->at("got", 0), 0xA0);
        EXPECT_EQ(run->at("got", 1), 0x77);
        EXPECT_EQ(run->at("got", 2), 0x81);
    }
}

// The MSSP slave's I2C_WRITE waits until a master has clocked the byte out, which one chip cannot
// run beside it, so its words are checked as gpdasm reads them: the set-up (SSPADD the address,
// SSPCON1 0x36, RC3/RC4 inputs) and, for a constant and a variable, the received byte dropped, the
// value into SSPBUF, the clock released (CKP), SSPIF cleared and the wait while BF is set.
TEST(I2cOnTheChip, MsspSlaveWriteWordsAreTheSequence) {
    TempFolder folder;
    const std::string source =
        folder.write("prog.c", std::string("#include <18F452.h>\n#use delay(clock=20000000)\n"
                                           "#use i2c(slave, address=0xA0, scl=PIN_C3, sda=PIN_C4)\n"
                                           "unsigned int8 v;\nvoid main() { i2c_write(0x55); i2c_write(v); }\n"));
    ASSERT_EQ(runZulc(source, {"+Y9"}, folder.file("zulc.out")), 0) << readFile(folder.file("prog.err"));
    const auto addresses = readSymbolAddresses(folder.file("prog.sym"));
    char load[40];
    std::snprintf(load, sizeof load, "movf 0x%02x, 0x0, 0x0", addresses.at("v"));
    std::vector<std::string> words;
    for (const zul::testing::DisassembledWord& w :
         zul::testing::disassembleWithGpdasm(folder.file("prog.hex"), "p18f452"))
        if (!w.text.empty()) words.push_back(w.text.substr(0, w.text.find(" 0x0000")));  // a goto's target aside
    auto contains = [&](const std::vector<std::string>& run) {
        return std::search(words.begin(), words.end(), run.begin(), run.end()) != words.end();
    };
    EXPECT_TRUE(contains({"bsf 0x94, 0x3, 0x0", "bsf 0x94, 0x4, 0x0", "movlw 0xa0", "movwf 0xc8, 0x0", "movlw 0x36",
                          "movwf 0xc6, 0x0"}));
    for (const std::string& value : {std::string("movlw 0x55"), std::string(load)}) {
        SCOPED_TRACE(value);
        EXPECT_TRUE(contains({"movf 0xc9, 0x0, 0x0", value, "movwf 0xc9, 0x0", "bsf 0xc6, 0x4, 0x0",
                              "bcf 0x9e, 0x3, 0x0", "btfsc 0xc7, 0x0, 0x0", "goto"}));
    }
}

struct ErrorCase {
    std::string lines;  // after the header
    std::string message;
};

TEST(I2cErrors, DirectiveAndBuiltinsReportTheirErrors) {
    const std::string delay = "#use delay(clock=20000000)\n";
    const std::vector<ErrorCase> cases = {
        {delay + "#use i2c(master, scl=PIN_C3, sda=PIN_C4, speedy)\nvoid main() {}\n", "Bad Option: SPEEDY"},
        {delay + "#use i2c(master, scl, sda=PIN_C4)\nvoid main() {}\n", "Bad Option: SCL"},
        {delay + "#use i2c(master, scl=PIN_Q3, sda=PIN_C4)\nvoid main() {}\n", "Not a number: PIN_Q3"},
        {delay + "#use i2c(slave, address=, scl=PIN_C3, sda=PIN_C4)\nvoid main() {}\n", "Expecting Number"},
        {delay + "#use i2c(master, scl=PIN_C3, sda=PIN_C4) x\nvoid main() {}\n", "Extra characters"},
        {"#use i2c(master, scl=PIN_C3, sda=PIN_C4)\nvoid main() {}\n", "#USE I2C needs a #USE DELAY clock before it"},
        {"#use i2c(master, force_hw, scl=PIN_C3, sda=PIN_C4)\nvoid main() {}\n",
         "#USE I2C needs a #USE DELAY clock before it"},
        {"#use delay(clock=64000000)\n#use i2c(master, scl=PIN_C3, sda=PIN_C4)\nvoid main() {}\n",
         "#USE I2C needs a clock of at most 40 MHz"},
        {delay + "#use i2c(master, scl=PIN_C3, sda=PIN_C4)\nvoid main() { if (i2c_poll()) ; }\n",
         "I2C_POLL needs the MSSP"},
        {delay + "void main() { i2c_start(); }\n", "Undefined identifier"},
    };
    for (const ErrorCase& c : cases) {
        TempFolder folder;
        const std::string text = std::string(kHeader) + c.lines;
        const std::string source = folder.write("prog.c", text);
        EXPECT_NE(runZulc(source, {}, folder.file("zulc.out")), 0) << text;
        const std::string errors = readFile(folder.file("prog.err"));
        EXPECT_NE(errors.find(c.message), std::string::npos) << text << "\n" << errors;
    }
}

// A directive that names no pins puts SCL on the part's A0 and SDA on its A1: on the PIC18 the lines
// are released through TRISA and driven low through LATA, and nothing is written at file 0 or 5 (A0
// and A1's codes on the word cores); a part without pins A0 and A1 (the 12F509) needs them named.
TEST(I2cPins, ABusWithoutPinsIsOnA0AndA1) {
    TempFolder folder;
    const std::string program = "#use delay(clock=20000000)\n#use i2c(master)\n"
                                "void main() {\n   i2c_start();\n   i2c_write(0x55);\n   i2c_stop();\n}\n";
    ASSERT_EQ(runZulc(folder.write("prog.c", std::string(kHeader) + program), {}, folder.file("zulc.out")), 0)
        << readFile(folder.file("prog.err"));
    const std::string listing = readFile(folder.file("prog.lst"));
    for (const char* line : {"BSF    F92.0", "BSF    F92.1", "BCF    F89.0", "BCF    F89.1"})
        EXPECT_NE(listing.find(line), std::string::npos) << line;
    EXPECT_FALSE(std::regex_search(listing, std::regex(R"((BSF|BCF|BTFSS|BTFSC) +0[05]\.)")));

    const std::string source = folder.write("prog.c", "#include <12F509.h>\n" + program);
    EXPECT_NE(runZulc(source, {}, folder.file("zulc.out"), "+FB"), 0);
    EXPECT_NE(readFile(folder.file("prog.err")).find("#USE I2C needs SCL= and SDA= on a part without pins A0 and A1"),
              std::string::npos);
}

}  // namespace
}  // namespace zul::compiler::test
