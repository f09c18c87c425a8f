// The start-up settings of the built-in library, watched in gpsim: on a part with comparators the
// program's start turns them off (CMCON := 7) before main's first statement.
#include "CompileRunner.h"
#include "Gpsim.h"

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

}  // namespace
}  // namespace zul::compiler::test
