// The start-up settings of the built-in library, watched in gpsim: on a part with comparators the
// program's start turns them off (CMCON := 7) before main's first statement; on a part with an A/D
// converter it makes every converter pin digital.
#include "CompileRunner.h"
#include "Gpsim.h"
#include "HexFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zul::compiler::test {
namespace {

constexpr uint16_t kCmcon = 0xFB4;
constexpr uint8_t kComparatorsOff = 7;

TEST(StartupSettings, APartWithComparatorsStartsWithThemOff) {
    TempFolder folder;
    CompileRequest request;
    request.source = folder.write(
        "prog.c", "#device PIC18F4520\nint reached;\nvoid main()\n{\n   reached = 1;\n   while (1) ;\n}\n");
    request.hexKind = 0;
    const CompileReply reply = CompilerLibrary("qoi").compile(request);
    ASSERT_EQ(reply.status, 147) << reply.firstErrorText;
    zul::testing::SimOptions options;
    options.stopRegister = kCmcon;
    options.stopValue = kComparatorsOff;
    const zul::testing::SimResult run = zul::testing::runHex(folder.file("prog.hex"), "p18f4520", 5000, options);
    EXPECT_TRUE(run.stoppedOnWrite());
    // The write comes before main's own statements.
    EXPECT_EQ(run.ram(static_cast<uint16_t>(readSymbolAddresses(folder.file("prog.sym")).at("reached"))), 0);
}

// The A/D port configuration of the start-up makes every pin digital, by the converter's ADCON1
// (the 16C71x's PCFG1:0 = 11, the "8 Bit" converters' PCFG2:0 = 11x, 111 on four-channel parts):
// the converter pins held high read back as 1 in main (pins left analog read as 0).
TEST(StartupSettings, TheConverterPinsStartDigital) {
    const struct {
        const char* part;
        const char* simPart;
        uint16_t adcon1;
        uint8_t value;
        std::vector<int> pins;  // port A pins of the converter
    } cases[] = {
        {"PIC16C71", "p16c71", 0x88, 3, {0, 1, 2, 3}},
        {"PIC16C712", "p16c712", 0x9F, 7, {0, 1, 2, 3}},
        {"PIC16F73", "p16f73", 0x9F, 6, {0, 1, 2, 3, 5}},
        {"PIC16F74", "p16f74", 0x9F, 6, {0, 1, 2, 3, 5}},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        CompileRequest request;
        request.source = folder.write("prog.c", std::string("#device ") + c.part +
                                                    "\n#byte PORTA = 5\nint seen;\nvoid main()\n{\n   seen = PORTA;\n"
                                                    "   while (1) ;\n}\n");
        request.hexKind = 0;
        const CompileReply reply = CompilerLibrary("qoe").compile(request);
        ASSERT_EQ(reply.status, 147) << c.part << " " << reply.firstErrorText;
        zul::testing::SimOptions options;
        uint8_t mask = 0;
        for (int pin : c.pins) {
            options.voltages.push_back({"porta" + std::to_string(pin), 5.0});
            mask |= static_cast<uint8_t>(1u << pin);
        }
        const zul::testing::SimResult run = zul::testing::runHex(folder.file("prog.hex"), c.simPart, 2000, options);
        EXPECT_EQ(run.ram(c.adcon1) & 7, c.value) << c.part;
        const auto seen = static_cast<uint16_t>(readSymbolAddresses(folder.file("prog.sym")).at("seen"));
        EXPECT_EQ(run.ram(seen) & mask, mask) << c.part;
    }
}

// The first #use delay on a part run from its internal oscillator sets the oscillator's speed (the
// IRCF bits of OSCCON) at start-up; a clock the oscillator cannot make sets nothing.
TEST(StartupSettings, TheInternalOscillatorStartsAtTheDelayClock) {
    constexpr uint16_t kOsccon = 0xFD3;
    constexpr uint16_t kMovwfOsccon = 0x6ED3;
    constexpr uint16_t kClrfOsccon = 0x6AD3;
    constexpr uint8_t kIrcfBits = 0x70;
    struct Case {
        const char* fuses;
        const char* clock;
        bool written;
        uint8_t value;
    } cases[] = {
        {"INTRC_IO", "8000000", true, 0x70}, {"INTRC", "500000", true, 0x30}, {"INTRC_IO", "31250", true, 0x00},
        {"INTRC_IO", "20000000", false, 0},  {"HS", "8000000", false, 0},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        CompileRequest request;
        request.source = folder.write(
            "prog.c", std::string("#device PIC18F4520\n#fuses ") + c.fuses + ",NOWDT\n#use delay(clock=" + c.clock +
                          ")\nint reached;\nvoid main()\n{\n   reached = 1;\n   while (1) ;\n}\n");
        request.hexKind = 0;
        const CompileReply reply = CompilerLibrary("qoi").compile(request);
        ASSERT_EQ(reply.status, 147) << reply.firstErrorText;
        const zul::testing::HexImage image = zul::testing::readHex(folder.file("prog.hex"));
        bool writesOsccon = false;
        for (const auto& [address, byte] : image)
            writesOsccon |= address % 2 == 0 && address < 0x8000 &&
                            (zul::testing::wordAt(image, address / 2) == kMovwfOsccon ||
                             zul::testing::wordAt(image, address / 2) == kClrfOsccon);
        EXPECT_EQ(writesOsccon, c.written) << c.fuses << " " << c.clock;
        if (!c.written) continue;
        const zul::testing::SimResult run = zul::testing::runHex(folder.file("prog.hex"), "p18f4520", 5000);
        EXPECT_EQ(run.ram(kOsccon) & kIrcfBits, c.value) << c.fuses << " " << c.clock;
    }
}

}  // namespace
}  // namespace zul::compiler::test
