// The delays measured in gpsim: a program runs its delays between writes of a marker register, and
// the cycles between gpsim's stops before each marker write are the delay's cycles plus the two
// instructions of the marker write (MOVWF) and of the next marker's load (MOVLW).
#include "CompileRunner.h"
#include "Gpsim.h"
#include "HexFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zul::compiler::test {
namespace {

constexpr uint16_t kMovwfMarker = 0x6E8C;  // MOVWF LATD (0xF8C), access bank
constexpr uint64_t kMarkerCycles = 2;       // MOVWF of one marker, MOVLW of the next
constexpr uint32_t kProgramEnd = 0x8000;
constexpr uint16_t kCompiledStatus = 147;

struct DelayCase {
    std::string call;       // the statement measured
    uint64_t units;         // its count
    uint64_t unitsPerSecond; // 0: the count is in instruction cycles
    std::string setUp = {}; // a statement before the marker (a variable count's assignment)
};

uint64_t idealCycles(uint32_t clock, const DelayCase& c)
{
    if (c.unitsPerSecond == 0)
        return c.units;
    const uint64_t divisor = 4 * c.unitsPerSecond;
    return (c.units * clock + divisor / 2) / divisor;
}

// Compiles main() with every case between marker writes and runs it in gpsim: the cycles of each
// case's statement.
std::vector<uint64_t> measuredCycles(uint32_t clock, const std::vector<DelayCase>& cases, uint32_t optimization = 5,
                                     const std::string& useOptions = "")
{
    std::string source = "#include <18F452.h>\n#fuses HS,NOWDT\n#use delay(clock=" + std::to_string(clock) + useOptions +
                         ")\n#byte MARK = 0xF8C\nint8 v8;\nint16 v16;\nvoid main()\n{\n";
    for (size_t k = 0; k < cases.size(); ++k)
        source += "   " + cases[k].setUp + "\n   MARK = " + std::to_string(k % 200 + 1) + ";\n   " + cases[k].call + ";\n";
    source += "   MARK = 0xEE;\n   while (1) ;\n}\n";
    TempFolder folder;
    CompileRequest request;
    request.source = folder.write("prog.c", source);
    request.optimization = optimization;
    request.hexKind = 0;
    request.debugKind = 1;  // a .cod file: gpsim applies its configuration (no watchdog)
    request.includeDirectories = (std::filesystem::path(ZUL_STAGE_DIR) / "devices").string();
    const CompileReply reply = CompilerLibrary("qoi").compile(request);
    EXPECT_EQ(reply.status, kCompiledStatus) << reply.firstErrorText;
    if (reply.status != kCompiledStatus)
        return {};
    const zul::testing::HexImage image = zul::testing::readHex(folder.file("prog.hex"));
    std::vector<uint32_t> markers;
    for (const auto& [address, byte] : image)
        if (address % 2 == 0 && address < kProgramEnd && zul::testing::wordAt(image, address / 2) == kMovwfMarker)
            markers.push_back(address);
    EXPECT_EQ(markers.size(), cases.size() + 1) << "marker writes in the image";
    uint64_t total = 0;
    for (const DelayCase& c : cases)
        total += idealCycles(clock, c) + c.units * 64;
    const std::vector<uint64_t> stops =
        zul::testing::cyclesAtBreakpoints(folder.file("prog.cod"), "", markers, markers.size(), total + 100000);
    std::vector<uint64_t> cycles;
    for (size_t k = 0; k + 1 < stops.size(); ++k)
        cycles.push_back(stops[k + 1] - stops[k] - kMarkerCycles);
    return cycles;
}

std::vector<DelayCase> constantCases()
{
    std::vector<DelayCase> cases;
    for (uint64_t n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 100, 255, 256, 257, 500, 763, 764, 765})
        cases.push_back({"delay_cycles(" + std::to_string(n) + ")", n, 0});
    for (uint64_t n : {1, 10, 255, 256, 999, 1500, 65535})
        cases.push_back({"delay_us(" + std::to_string(n) + ")", n, 1000000});
    for (uint64_t n : {1, 255, 256, 257, 1000})
        cases.push_back({"delay_ms(" + std::to_string(n) + ")", n, 1000});
    return cases;
}

class ConstantDelays : public ::testing::TestWithParam<uint32_t> {};

TEST_P(ConstantDelays, TakeTheIdealCyclesExactly)
{
    const uint32_t clock = GetParam();
    const std::vector<DelayCase> cases = constantCases();
    const std::vector<uint64_t> cycles = measuredCycles(clock, cases);
    ASSERT_EQ(cycles.size(), cases.size());
    for (size_t k = 0; k < cases.size(); ++k)
        EXPECT_EQ(cycles[k], idealCycles(clock, cases[k])) << cases[k].call << " at " << clock << " Hz";
}

INSTANTIATE_TEST_SUITE_P(Clocks, ConstantDelays,
                         ::testing::Values(4000000u, 8000000u, 10000000u, 20000000u, 40000000u, 64000000u));

}  // namespace
}  // namespace zul::compiler::test
