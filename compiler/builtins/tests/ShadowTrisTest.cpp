// Port C of a part whose record names the erratum "Don't RMW on TRISC" keeps its direction in the
// "@TRIS_C" shadow byte: every direction change is made in the shadow and copied whole to TRISC,
// so a write of TRISC behind the built-ins' back is undone by the next one. The part is the staged
// PIC18F452 with that erratum bit set, run in gpsim as the 18F452 it otherwise is; the same program
// on the part without the erratum changes the TRISC bits in place. The erratum "Ext T1 set TRISC0"
// is staged the same way.
#include "CompileRunner.h"
#include "DeviceDatabase.h"
#include "Gpsim.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zul::compiler::test {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kDontRmwTrisc = 1u << 1;

const char* const kProgram = R"(#device PIC18F452
#define PIN_B1 31753
#define PIN_C0 31760
#define PIN_C2 31762
#define PIN_C3 31763
#define PIN_C7 31767
#byte TRISB = 0xF93
#byte TRISC = 0xF94
int tc1, tc2, tc3, tb;
void main()
{
   output_low(PIN_C0);
   output_high(PIN_C2);
   tc1 = TRISC;
   set_tris_c(0xF0);
   output_low(PIN_C7);
   tc2 = TRISC;
   TRISC = 0xFF;
   output_float(PIN_C3);
   tc3 = TRISC;
   output_low(PIN_B1);
   tb = TRISB;
   while (1) ;
}
)";

struct ShadowRun {
    std::map<std::string, uint16_t> symbols;
    zul::testing::SimResult sim;
    uint8_t at(const std::string& name) const { return sim.ram(symbols.at(name)); }
};

ShadowRun compileAndRun(const char* program, uint32_t errata) {
    TempFolder folder;
    fs::create_directories(folder.file("utils"));
    fs::copy_file(std::string(ZUL_STAGE_DIR) + "/utils/devices.dat", folder.file("utils/devices.dat"));
    if (errata != 0) {
        DeviceDatabase database(folder.file("utils/devices.dat"));
        DEVICE_RECORD record;
        if (!database.FindDeviceRecord("PIC18F452", record))
            throw std::runtime_error("PIC18F452 not in the staged devices.dat");
        record.set(device_field::errata, record.get(device_field::errata) | errata);
        database.RewriteFoundRecord(record);
    }
    CompileRequest request;
    request.source = folder.write("prog.c", program);
    request.compilerDirectory = folder.path().string() + "/";
    request.hexKind = 0;
    const CompileReply reply = CompilerLibrary("qoi").compile(request);
    if (reply.status != 147) throw std::runtime_error("compile failed: " + reply.firstErrorText);
    ShadowRun run{readSymbolAddresses(folder.file("prog.sym")),
                  zul::testing::runCompiled(folder.file("prog.hex"), "p18f452", 20000)};
    return run;
}

TEST(ShadowTris, PortCChangesGoThroughTheShadowOnAPartWithTheErratum) {
    const ShadowRun shadowed = compileAndRun(kProgram, kDontRmwTrisc);
    EXPECT_EQ(shadowed.at("tc1"), 0xFA);
    EXPECT_EQ(shadowed.at("tc2"), 0x70);
    EXPECT_EQ(shadowed.at("tc3"), 0x78);  // the shadow's 0x70 with bit 3 set, not 0xFF
    EXPECT_EQ(shadowed.at("tb"), 0xFD);
    ASSERT_TRUE(shadowed.symbols.count("@TRIS_C"));
    EXPECT_EQ(shadowed.at("@TRIS_C"), 0x78);
    EXPECT_FALSE(shadowed.symbols.count("@TRIS_B"));

    const ShadowRun direct = compileAndRun(kProgram, 0);
    EXPECT_EQ(direct.at("tc1"), 0xFA);
    EXPECT_EQ(direct.at("tc2"), 0x70);
    EXPECT_EQ(direct.at("tc3"), 0xFF);
    EXPECT_FALSE(direct.symbols.count("@TRIS_C"));
}

// On a part with the erratum "Ext T1 set TRISC0" SETUP_TIMER_1 with an external asynchronous clock
// (a constant or a run-time mode) makes pin C0 an input; other modes and the part without the
// erratum leave TRISC alone.
TEST(ShadowTris, ExternalTimer1MakesC0AnInputOnAPartWithTheErratum) {
    constexpr uint32_t kExternalTimer1SetsTrisc0 = 1u << 6;
    const char* const program = R"(#device PIC18F452
#byte TRISC = 0xF94
int constant_async, variable_async, variable_sync, mode;
void main()
{
   TRISC = 0;
   setup_timer_1(0x87);
   constant_async = TRISC;
   TRISC = 0;
   mode = 0x87;
   setup_timer_1(mode);
   variable_async = TRISC;
   TRISC = 0;
   mode = 0x83;
   setup_timer_1(mode);
   variable_sync = TRISC;
   while (1) ;
}
)";
    const ShadowRun erratum = compileAndRun(program, kExternalTimer1SetsTrisc0);
    EXPECT_EQ(erratum.at("constant_async"), 0x01);
    EXPECT_EQ(erratum.at("variable_async"), 0x01);
    EXPECT_EQ(erratum.at("variable_sync"), 0x00);
    const ShadowRun plain = compileAndRun(program, 0);
    EXPECT_EQ(plain.at("constant_async"), 0x00);
    EXPECT_EQ(plain.at("variable_async"), 0x00);
}

}  // namespace
}  // namespace zul::compiler::test
