// The start-up settings of the built-in library, watched in gpsim: on a part with comparators the
// program's start turns them off (CMCON := 7) before main's first statement.
#include "CompileRunner.h"
#include "Gpsim.h"
#include "HexFile.h"

#include <gtest/gtest.h>

namespace zul::compiler::test {
namespace {

constexpr uint16_t kCmcon = 0xFB4;
constexpr uint8_t kComparatorsOff = 7;

TEST(StartupSettings, APartWithComparatorsStartsWithThemOff)
{
    TempFolder folder;
    CompileRequest request;
    request.source = folder.write("prog.c", "#device PIC18F4520\nint reached;\nvoid main()\n{\n   reached = 1;\n   while (1) ;\n}\n");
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

// The first #use delay on a part run from its internal oscillator sets the oscillator's speed (the
// IRCF bits of OSCCON) at start-up; a clock the oscillator cannot make sets nothing.
TEST(StartupSettings, TheInternalOscillatorStartsAtTheDelayClock)
{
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
        {"INTRC_IO", "8000000", true, 0x70},
        {"INTRC", "500000", true, 0x30},
        {"INTRC_IO", "31250", true, 0x00},
        {"INTRC_IO", "20000000", false, 0},
        {"HS", "8000000", false, 0},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        CompileRequest request;
        request.source = folder.write("prog.c", std::string("#device PIC18F4520\n#fuses ") + c.fuses +
                                                    ",NOWDT\n#use delay(clock=" + c.clock +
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
        if (!c.written)
            continue;
        const zul::testing::SimResult run = zul::testing::runHex(folder.file("prog.hex"), "p18f4520", 5000);
        EXPECT_EQ(run.ram(kOsccon) & kIrcfBits, c.value) << c.fuses << " " << c.clock;
    }
}

}  // namespace
}  // namespace zul::compiler::test
