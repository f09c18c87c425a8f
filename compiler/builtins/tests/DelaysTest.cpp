// The delays measured in gpsim: a program runs its delays between writes of a marker register, and
// the cycles between gpsim's stops before each marker write are the delay's cycles plus the two
// instructions of the marker write (MOVWF) and of the next marker's load (MOVLW).
#include "CompileRunner.h"
#include "Gpsim.h"
#include "HexFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace zul::compiler::test {
namespace {

constexpr uint64_t kMarkerCycles = 2;  // MOVWF of one marker, MOVLW of the next
constexpr uint16_t kCompiledStatus = 147;

// The part a program runs on and the marker register it writes.
struct Chip {
    const char* header;
    const char* library;         // the compiler that builds for it
    const char* marker;          // the marker's #byte line
    uint16_t movwfMarker;        // the program word of the marker write
    uint32_t programEnd;         // byte address of the end of program memory in the HEX image
    bool wordBreakpoints;        // gpsim's breakpoints take word addresses (else byte addresses)
    const char* gpsimPart = "";  // the part gpsim runs the HEX image as; "": the .cod file's own
};
const Chip kPic18 = {"18F452.h", "qoi", "#byte MARK = 0xF8C", 0x6E8C, 0x8000, false};   // MOVWF LATD, access bank
const Chip kPic14 = {"16F877A.h", "qoe", "#byte MARK = 6", 0x0086, 0x4000, true};       // MOVWF PORTB
const Chip kPic12F509 = {"12F509.h", "qoa", "#byte MARK = 6", 0x0026, 0x800, true};     // MOVWF GPIO
const Chip kPic16F505 = {"16F505.h", "qoa", "#byte MARK = 6", 0x0026, 0x800, true};     // MOVWF PORTB
const Chip kPic10F200 = {"10F200.h", "qoa", "#byte MARK = 6", 0x0026, 0x200, true};     // MOVWF GPIO
const Chip kPic16F57 = {"16F57.h", "qoa", "#byte MARK = 6", 0x0026, 0x1000, true};      // MOVWF PORTB
const Chip kPic16F628A = {"16F628A.h", "qoe", "#byte MARK = 6", 0x0086, 0x1000, true};  // one page
const Chip kPic16F84A = {"16F84A.h", "qoe", "#byte MARK = 6", 0x0086, 0x800, true, "p16f84"};  // no shared RAM

struct DelayCase {
    std::string call;         // the statement measured
    uint64_t units;           // its count
    uint64_t unitsPerSecond;  // 0: the count is in instruction cycles
    std::string setUp = {};   // a statement before the marker (a variable count's assignment)
};

uint64_t idealCycles(uint32_t clock, const DelayCase& c) {
    if (c.unitsPerSecond == 0) return c.units;
    const uint64_t divisor = 4 * c.unitsPerSecond;
    return (c.units * clock + divisor / 2) / divisor;
}

// A compiled program's program words and the cycles at gpsim's stops before each write of a marker
// (any of the marker words, in address order).
struct MarkerRun {
    std::vector<uint16_t> words;
    std::vector<uint32_t> wordAddresses;  // the word address of each of `words`
    std::vector<uint64_t> stops;
};

// Compiles the source in the folder: its HEX image (empty when the compile failed, with a failure).
zul::testing::HexImage compileImage(TempFolder& folder, const std::string& source, uint32_t optimization,
                                    const Chip& chip) {
    CompileRequest request;
    request.source = folder.write("prog.c", source);
    request.optimization = optimization;
    request.hexKind = 0;
    request.debugKind = 1;  // a .cod file: gpsim applies its configuration (watchdog off unless asked)
    request.includeDirectories = (std::filesystem::path(ZUL_STAGE_DIR) / "devices").string();
    const CompileReply reply = CompilerLibrary(chip.library).compile(request);
    EXPECT_EQ(reply.status, kCompiledStatus) << reply.firstErrorText;
    if (reply.status != kCompiledStatus) return {};
    return zul::testing::readHex(folder.file("prog.hex"));
}

MarkerRun runToMarkers(const std::string& source, uint32_t optimization, uint64_t maxCycles, const Chip& chip,
                       const std::vector<uint16_t>& markerWords) {
    TempFolder folder;
    const zul::testing::HexImage image = compileImage(folder, source, optimization, chip);
    if (image.empty()) return {};
    MarkerRun run;
    std::vector<uint32_t> markers;
    for (const auto& [address, byte] : image) {
        if (address % 2 != 0 || address >= chip.programEnd) continue;
        const uint16_t word = zul::testing::wordAt(image, address / 2);
        run.words.push_back(word);
        run.wordAddresses.push_back(address / 2);
        if (std::find(markerWords.begin(), markerWords.end(), word) != markerWords.end())
            markers.push_back(chip.wordBreakpoints ? address / 2 : address);
    }
    if (!markers.empty())
        run.stops = zul::testing::cyclesAtBreakpoints(folder.file(*chip.gpsimPart != 0 ? "prog.hex" : "prog.cod"),
                                                      chip.gpsimPart, markers, markers.size(), maxCycles);
    return run;
}

// Compiles the source and runs it in gpsim, stopping before each marker write: the cycles between
// one marker write and the next, less the marker's own two instructions.
std::vector<uint64_t> markerGaps(const std::string& source, uint32_t optimization, uint64_t maxCycles,
                                 const Chip& chip = kPic18) {
    const std::vector<uint64_t> stops = runToMarkers(source, optimization, maxCycles, chip, {chip.movwfMarker}).stops;
    std::vector<uint64_t> cycles;
    for (size_t k = 0; k + 1 < stops.size(); ++k) cycles.push_back(stops[k + 1] - stops[k] - kMarkerCycles);
    return cycles;
}

// main() with every case between marker writes.
std::string casesProgram(uint32_t clock, const std::vector<DelayCase>& cases, const std::string& useOptions,
                         const std::string& fuses, const Chip& chip) {
    std::string source = std::string("#include <") + chip.header + ">\n#fuses " + fuses +
                         "\n#use delay(clock=" + std::to_string(clock) + useOptions + ")\n" + chip.marker +
                         "\nint8 v8;\nint16 v16;\nvoid main()\n{\n";
    for (size_t k = 0; k < cases.size(); ++k)
        source +=
            "   " + cases[k].setUp + "\n   MARK = " + std::to_string(k % 200 + 1) + ";\n   " + cases[k].call + ";\n";
    source += "   MARK = 0xEE;\n   while (1) ;\n}\n";
    return source;
}

// The cycles of each case's statement.
std::vector<uint64_t> measuredCycles(uint32_t clock, const std::vector<DelayCase>& cases, uint32_t optimization = 5,
                                     const std::string& useOptions = "", const std::string& fuses = "HS,NOWDT",
                                     const Chip& chip = kPic18) {
    const std::string source = casesProgram(clock, cases, useOptions, fuses, chip);
    uint64_t total = 0;
    for (const DelayCase& c : cases) total += idealCycles(clock, c) + 1000;
    const std::vector<uint64_t> cycles = markerGaps(source, optimization, total + 100000, chip);
    EXPECT_EQ(cycles.size(), cases.size()) << "one gap for each case";
    return cycles;
}

std::vector<DelayCase> constantCases() {
    std::vector<DelayCase> cases;
    for (uint64_t n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 100, 255, 256, 257, 500, 763, 764, 765})
        cases.push_back({"delay_cycles(" + std::to_string(n) + ")", n, 0});
    for (uint64_t n : {1, 10, 255, 256, 999, 1500, 65535})
        cases.push_back({"delay_us(" + std::to_string(n) + ")", n, 1000000});
    for (uint64_t n : {1, 255, 256, 257, 1000}) cases.push_back({"delay_ms(" + std::to_string(n) + ")", n, 1000});
    return cases;
}

// The calls (CALL or RCALL) among a PIC18 program's words.
size_t pic18Calls(const std::vector<uint16_t>& words) {
    return static_cast<size_t>(std::count_if(
        words.begin(), words.end(), [](uint16_t w) { return (w & 0xFE00) == 0xEC00 || (w & 0xF800) == 0xD800; }));
}

class ConstantDelays : public ::testing::TestWithParam<uint32_t> {};

// The longer delays call the #use delay's routines (where that makes less code than inline loops).
TEST_P(ConstantDelays, TakeTheIdealCyclesExactly) {
    const uint32_t clock = GetParam();
    const std::vector<DelayCase> cases = constantCases();
    const std::vector<uint64_t> cycles = measuredCycles(clock, cases);
    ASSERT_EQ(cycles.size(), cases.size());
    for (size_t k = 0; k < cases.size(); ++k)
        EXPECT_EQ(cycles[k], idealCycles(clock, cases[k])) << cases[k].call << " at " << clock << " Hz";
    const MarkerRun run = runToMarkers(casesProgram(clock, cases, "", "HS,NOWDT", kPic18), 5, 0, kPic18, {});
    EXPECT_GE(pic18Calls(run.words), 2u) << clock << " Hz";
}

INSTANTIATE_TEST_SUITE_P(Clocks, ConstantDelays,
                         ::testing::Values(4000000u, 8000000u, 10000000u, 20000000u, 40000000u, 64000000u));

// Long constant delays stay exact over a sweep of counts around the byte limits of the loop counters
// and of a routine's count.
std::vector<DelayCase> sweepCases() {
    std::vector<DelayCase> cases;
    for (uint64_t n = 700; n < 3200; n += 61) cases.push_back({"delay_us(" + std::to_string(n) + ")", n, 1000000});
    for (uint64_t n : {1001, 9999, 65025, 65279}) cases.push_back({"delay_us(" + std::to_string(n) + ")", n, 1000000});
    for (uint64_t n : {2, 3, 7, 64, 127, 128, 129, 254})
        cases.push_back({"delay_ms(" + std::to_string(n) + ")", n, 1000});
    return cases;
}

void expectSweepExact(const Chip& chip, uint32_t clock, const std::string& fuses) {
    const std::vector<DelayCase> cases = sweepCases();
    for (uint32_t level : {0u, 9u, 10u}) {
        for (const std::string& options : {std::string(), std::string(",restart_wdt")}) {
            const std::vector<uint64_t> cycles = measuredCycles(clock, cases, level, options, fuses, chip);
            ASSERT_EQ(cycles.size(), cases.size());
            for (size_t k = 0; k < cases.size(); ++k)
                EXPECT_EQ(cycles[k], idealCycles(clock, cases[k]))
                    << chip.header << " " << cases[k].call << " at " << clock << " Hz, level " << level << options;
        }
    }
}

TEST(ConstantDelays, LongDelaysStayExactOverASweep) {
    for (uint32_t clock : {4000000u, 64000000u}) expectSweepExact(kPic18, clock, "HS,NOWDT");
}

// Clocks whose units are no whole number of cycles or put a count at a loop counter's byte limit: a
// millisecond of 766 to 774 cycles (3.064 to 3.096 MHz), a watch crystal, 33 MHz (where count x clock
// leaves 32 bits) and 48 MHz; and microsecond counts whose millisecond part leaves a byte (256,000 on).
TEST(ConstantDelays, StayExactAtUnusualClocksAndBeyondAByteOfMilliseconds) {
    std::vector<DelayCase> all;
    for (uint64_t n : {1, 2, 3, 255, 256, 1000, 70000}) all.push_back({"delay_ms(" + std::to_string(n) + ")", n, 1000});
    for (uint64_t n : {1, 7, 999, 1000, 1001, 65535, 256000, 300000})
        all.push_back({"delay_us(" + std::to_string(n) + ")", n, 1000000});
    for (uint32_t clock : {32768u, 3064000u, 3072000u, 3080000u, 3088000u, 3096000u, 33000000u, 48000000u}) {
        std::vector<DelayCase> cases;
        for (const DelayCase& c : all)
            if (idealCycles(clock, c) < 20000000) cases.push_back(c);
        const std::vector<uint64_t> cycles = measuredCycles(clock, cases);
        ASSERT_EQ(cycles.size(), cases.size()) << clock;
        for (size_t k = 0; k < cases.size(); ++k)
            EXPECT_EQ(cycles[k], idealCycles(clock, cases[k])) << cases[k].call << " at " << clock << " Hz";
    }
}

// No optimization level changes the timed instructions; with RESTART_WDT the loops clear the watchdog
// and stay exact.
TEST(ConstantDelays, StayExactAtEveryOptimizationLevelAndWithRestartWdt) {
    const uint32_t clock = 10000000;
    const std::vector<DelayCase> cases = constantCases();
    for (uint32_t level : {0u, 9u, 10u, 15u, 16u}) {
        for (const std::string& options : {std::string(), std::string(",restart_wdt")}) {
            const std::vector<uint64_t> cycles = measuredCycles(clock, cases, level, options);
            ASSERT_EQ(cycles.size(), cases.size());
            for (size_t k = 0; k < cases.size(); ++k)
                EXPECT_EQ(cycles[k], idealCycles(clock, cases[k])) << cases[k].call << " at level " << level << options;
        }
    }
}

// Under a watchdog of about 18 ms a delay of 100 ms runs through with RESTART_WDT; without it the
// part resets inside the delay and starts again at the first marker.
TEST(ConstantDelays, RestartWdtKeepsTheWatchdogFromResetting) {
    const std::vector<DelayCase> cases = {{"delay_ms(100)", 100, 1000}, {"delay_us(60000)", 60000, 1000000}};
    const std::vector<uint64_t> cycles = measuredCycles(20000000, cases, 5, ",restart_wdt", "HS,WDT,WDT1");
    ASSERT_EQ(cycles.size(), cases.size());
    EXPECT_EQ(cycles[0], 500000u);
    EXPECT_EQ(cycles[1], 300000u);
    const std::vector<uint64_t> reset = measuredCycles(20000000, cases, 5, "", "HS,WDT,WDT1");
    ASSERT_FALSE(reset.empty());
    EXPECT_LT(reset[0], 500000u);
}

// Delays for the bank tests: ten long enough for the routines (first), then three single loops.
std::vector<DelayCase> bankedDelayCases() {
    std::vector<DelayCase> cases;
    for (uint64_t n : {999, 1500, 4321, 65535}) cases.push_back({"delay_us(" + std::to_string(n) + ")", n, 1000000});
    for (uint64_t n : {1, 3, 255, 256, 257, 1000}) cases.push_back({"delay_ms(" + std::to_string(n) + ")", n, 1000});
    for (uint64_t n : {5, 100, 700}) cases.push_back({"delay_cycles(" + std::to_string(n) + ")", n, 0});
    return cases;
}

// Constant delays cost the same whatever bank the code before selected: long ones call the #use
// delay's routines with the count in W after a MOVLB 0 that they count, short ones (a single loop on
// an access-bank counter) keep the bank in force. Each delay starts after the write of a marker in
// bank 2 (MOVWF 0xA0,BANKED) among globals spread over several banks, and ends at the write of a
// marker in the access bank.
TEST(BankedConstantDelays, StayExactWhateverBankTheCodeBeforeSelected) {
    std::vector<DelayCase> cases = bankedDelayCases();
    const size_t routineCases = 10;
    for (uint64_t n : {10, 100}) cases.push_back({"delay_us(" + std::to_string(n) + ")", n, 1000000});
    for (uint32_t clock : {4000000u, 20000000u, 64000000u}) {
        std::string source =
            "#include <18F452.h>\n#fuses HS,NOWDT\n#use delay(clock=" + std::to_string(clock) +
            ")\n#byte MARK = 0xF8C\n#byte FAR = 0x2A0\nint8 a[200], b[200], c[200], d[200];\nint8 i;\n"
            "void main()\n{\n   for (i = 0; i < 200; i++) { a[i] = i; b[i] = a[i]; c[i] = b[i]; d[i] = c[i]; }\n";
        uint64_t total = 0;
        for (size_t k = 0; k < cases.size(); ++k) {
            source += "   d[" + std::to_string(k * 7 % 200) + "] = 1;\n   FAR = " + std::to_string(k + 1) + ";\n   " +
                      cases[k].call + ";\n   MARK = " + std::to_string(k + 1) + ";\n";
            total += idealCycles(clock, cases[k]) + 1000;
        }
        source += "   MARK = 0xEE;\n   while (1) ;\n}\n";
        for (uint32_t level : {0u, 5u, 9u, 10u}) {
            const MarkerRun run = runToMarkers(source, level, total + 200000, kPic18, {0x6FA0, 0x6E8C});
            ASSERT_EQ(run.stops.size(), 2 * cases.size() + 1) << clock << " Hz, level " << level;
            EXPECT_GE(pic18Calls(run.words), routineCases) << clock << " Hz, level " << level;
            for (size_t k = 0; k < cases.size(); ++k)
                EXPECT_EQ(run.stops[2 * k + 1] - run.stops[2 * k] - kMarkerCycles, idealCycles(clock, cases[k]))
                    << cases[k].call << " at " << clock << " Hz, level " << level;
        }
    }
}

// Each #use delay times the code after it: a function compiled under the 4 MHz clock keeps it after a
// second directive sets 20 MHz.
TEST(ConstantDelays, EachDirectiveTimesTheCodeAfterIt) {
    const std::string source =
        "#include <18F452.h>\n#fuses HS,NOWDT\n#byte MARK = 0xF8C\nint8 v8;\n"
        "#use delay(clock=4000000)\n"
        "void slow()\n{\n   MARK = 1;\n   delay_us(100);\n   MARK = 2;\n   delay_us(v8);\n   MARK = 3;\n}\n"
        "#use delay(clock=20000000)\n"
        "void main()\n{\n   v8 = 100;\n   slow();\n   delay_us(100);\n   MARK = 4;\n"
        "   delay_us(v8);\n   MARK = 5;\n   while (1) ;\n}\n";
    const std::vector<uint64_t> cycles = markerGaps(source, 5, 100000);
    ASSERT_EQ(cycles.size(), 4u);
    EXPECT_EQ(cycles[0], 100u);
    EXPECT_NEAR(static_cast<double>(cycles[1]), 100, 16);
    // slow()'s return and the 20 MHz delay of 500 cycles.
    EXPECT_NEAR(static_cast<double>(cycles[2]), 502, 2);
    EXPECT_NEAR(static_cast<double>(cycles[3]), 500, 16);
}

std::vector<DelayCase> variableCases() {
    std::vector<DelayCase> cases;
    for (uint64_t n : {0, 1, 20, 200, 255}) {
        const std::string set = "v8 = " + std::to_string(n) + ";";
        cases.push_back({"delay_us(v8)", n, 1000000, set});
        cases.push_back({"delay_ms(v8)", n, 1000, set});
    }
    for (uint64_t n : {0, 255, 256, 1000, 4660, 65535}) {
        const std::string set = "v16 = " + std::to_string(n) + ";";
        cases.push_back({"delay_us(v16)", n, 1000000, set});
        if (n < 5000) cases.push_back({"delay_ms(v16)", n, 1000, set});
    }
    return cases;
}

class VariableDelays : public ::testing::TestWithParam<uint32_t> {};

// A variable count runs the routine's loop: short by less than a pass (at most one unit, and 4
// cycles when a unit is shorter), and long by at most the fixed cycles of the call (the count's load,
// CALL, the routine's tests and RETURN: 15 cycles for a one-byte count, 23 for a two-byte one).
TEST_P(VariableDelays, LandWithinOneLoopPassOfTheIdeal) {
    constexpr int64_t kLongestCallCycles = 23;
    const uint32_t clock = GetParam();
    const std::vector<DelayCase> cases = variableCases();
    const std::vector<uint64_t> cycles = measuredCycles(clock, cases);
    ASSERT_EQ(cycles.size(), cases.size());
    for (size_t k = 0; k < cases.size(); ++k) {
        const int64_t unit = static_cast<int64_t>((clock / 4 + cases[k].unitsPerSecond - 1) / cases[k].unitsPerSecond);
        const int64_t error = static_cast<int64_t>(cycles[k]) - static_cast<int64_t>(idealCycles(clock, cases[k]));
        EXPECT_GE(error, -std::max<int64_t>(unit, 4)) << cases[k].setUp << " " << cases[k].call << " at " << clock;
        EXPECT_LE(error, kLongestCallCycles) << cases[k].setUp << " " << cases[k].call << " at " << clock;
    }
}

// The cycles of one pass of a delay routine's loop for u cycles per unit: b x u rounded, for the
// multiplier b of 1, 2, 4, 8 that brings it nearest a whole number, at least 3 (as bench/delays.sh).
int64_t loopPassCycles(double u) {
    int64_t b = 1;
    if (u < 10) {
        double best = 2;
        for (int64_t c : {1, 2, 4, 8}) {
            const double v = u * static_cast<double>(c);
            const double d = std::min(v - std::floor(v), 1 - (v - std::floor(v)));
            if (d < best) {
                best = d;
                b = c;
            }
        }
    }
    int64_t p = std::llround(u * static_cast<double>(b));
    if (p < 2 && b < 8) {
        b *= 2;
        p *= 2;
    }
    if (p < 3 && b < 8) p *= 2;
    return std::max<int64_t>(p, 3);
}

// Each two-byte count has its own variable, set before the first marker: the error of each delay
// from its ideal at levels 0, 9 and 10 must stay within one pass of the routine's loop.
void expectTwoByteCountsWithinOnePass(const Chip& chip, uint32_t clock, const std::string& fuses,
                                      const std::vector<uint64_t>& counts = {256, 257, 270, 300, 383, 384, 1000, 4660,
                                                                             65535},
                                      int64_t passes = 1) {
    std::vector<DelayCase> cases;
    for (uint64_t n : counts) {
        cases.push_back({"delay_us", n, 1000000});
        if (n < 5000) cases.push_back({"delay_ms", n, 1000});
    }
    std::string declarations, setUp, body;
    uint64_t total = 0;
    for (size_t k = 0; k < cases.size(); ++k) {
        const std::string v = "w" + std::to_string(k);
        declarations += "unsigned int16 " + v + ";\n";
        setUp += "   " + v + " = " + std::to_string(cases[k].units) + ";\n";
        body += "   MARK = " + std::to_string(k + 1) + ";\n   " + cases[k].call + "(" + v + ");\n";
        total += idealCycles(clock, cases[k]) + 1000;
    }
    const std::string source = std::string("#include <") + chip.header + ">\n#fuses " + fuses +
                               "\n#use delay(clock=" + std::to_string(clock) + ")\n" + chip.marker + "\n" +
                               declarations + "void main()\n{\n" + setUp + body +
                               "   MARK = 0xEE;\n   while (1) ;\n}\n";
    for (uint32_t level : {0u, 9u, 10u}) {
        const std::vector<uint64_t> cycles = markerGaps(source, level, total + 100000, chip);
        ASSERT_EQ(cycles.size(), cases.size());
        for (size_t k = 0; k < cases.size(); ++k) {
            const double unit = static_cast<double>(clock) / 4 / static_cast<double>(cases[k].unitsPerSecond);
            const int64_t error = static_cast<int64_t>(cycles[k]) - static_cast<int64_t>(idealCycles(clock, cases[k]));
            EXPECT_LE(std::abs(error), passes * loopPassCycles(unit))
                << chip.header << " " << cases[k].call << "(" << cases[k].units << ") at " << clock << ", level "
                << level << ": " << error;
        }
    }
}

// A two-byte count from 256 on lands within one pass of the routine's loop, as a one-byte count does.
TEST_P(VariableDelays, TwoByteCountsLandWithinOnePassOnPic18) {
    expectTwoByteCountsWithinOnePass(kPic18, GetParam(), "HS,NOWDT");
}

INSTANTIATE_TEST_SUITE_P(Clocks, VariableDelays,
                         ::testing::Values(4000000u, 8000000u, 10000000u, 20000000u, 40000000u, 64000000u));

// The 14-bit core (16F877A): the same loops with GOTO for BRA, exact at every level and with
// RESTART_WDT; variable counts within a loop pass of the ideal.
class Pic14Delays : public ::testing::TestWithParam<uint32_t> {};

// The CALLs among 14-bit program words at word addresses first..last.
size_t pic14CallsWithin(const MarkerRun& run, uint32_t first, uint32_t last) {
    size_t calls = 0;
    for (size_t k = 0; k < run.words.size(); ++k)
        if ((run.words[k] & 0x3800) == 0x2000 && run.wordAddresses[k] >= first && run.wordAddresses[k] <= last) ++calls;
    return calls;
}

// The longer delays call the #use delay's routines where that makes less code.
TEST_P(Pic14Delays, ConstantDelaysTakeTheIdealCyclesExactly) {
    const uint32_t clock = GetParam();
    const std::vector<DelayCase> cases = constantCases();
    for (uint32_t level : {0u, 9u, 10u}) {
        for (const std::string& options : {std::string(), std::string(",restart_wdt")}) {
            const std::vector<uint64_t> cycles = measuredCycles(clock, cases, level, options, "HS,NOWDT", kPic14);
            ASSERT_EQ(cycles.size(), cases.size());
            for (size_t k = 0; k < cases.size(); ++k)
                EXPECT_EQ(cycles[k], idealCycles(clock, cases[k]))
                    << cases[k].call << " at " << clock << " Hz, level " << level << options;
        }
    }
    // At 4 MHz the calls save more words than the routines take (four page bits around each CALL);
    // at 10 and 20 MHz they do not, and the delays stay inline.
    const MarkerRun run = runToMarkers(casesProgram(clock, cases, "", "HS,NOWDT", kPic14), 5, 0, kPic14, {});
    if (clock == 4000000)
        EXPECT_GE(pic14CallsWithin(run, 0, 0x1FFF), 2u) << clock << " Hz";
    else
        EXPECT_EQ(pic14CallsWithin(run, 0, 0x1FFF), 0u) << clock << " Hz";
}

// The routines are words of their own: a program keeps the calls only where the words they save
// outweigh the routines, so it is never bigger than with inline loops alone. Twelve long delays on
// the 16F877A (five words a call) stay inline; thirty-six call the routines, and so do twelve on
// the 16F628A (one page: a call is two words).
TEST(Pic14RoutineDelays, KeepTheCallsOnlyWhereTheyOutweighTheRoutines) {
    const std::string block = "   output_high(PIN_B0); delay_ms(1);\n   output_low(PIN_B0); delay_ms(2);\n"
                              "   output_high(PIN_B1); delay_ms(10);\n   output_low(PIN_B1); delay_ms(25);\n"
                              "   output_high(PIN_B2); delay_ms(100);\n   output_low(PIN_B2); delay_ms(250);\n"
                              "   output_high(PIN_B3); delay_ms(500);\n   output_low(PIN_B3); delay_ms(1000);\n"
                              "   output_high(PIN_B4); delay_us(1500);\n   output_low(PIN_B4); delay_us(2000);\n"
                              "   output_high(PIN_B5); delay_us(5000);\n   output_low(PIN_B5); delay_us(20000);\n";
    struct Case {
        const Chip* chip;
        int copies;
        bool calls;
    };
    for (const Case& c : {Case{&kPic14, 1, false}, Case{&kPic14, 3, true}, Case{&kPic16F628A, 1, true}}) {
        std::string source = std::string("#include <") + c.chip->header +
                             ">\n#fuses HS,NOWDT\n#use delay(clock=4000000)\nvoid main()\n{\n";
        for (int k = 0; k < c.copies; ++k) source += block;
        source += "   while (1) ;\n}\n";
        for (uint32_t level : {0u, 9u, 10u}) {
            const MarkerRun run = runToMarkers(source, level, 0, *c.chip, {});
            const size_t calls = pic14CallsWithin(run, 0, 0x1FFF);
            if (c.calls)
                EXPECT_GE(calls, 3u * c.copies) << c.chip->header << ", " << c.copies << " copies, level " << level;
            else
                EXPECT_EQ(calls, 0u) << c.chip->header << ", " << c.copies << " copies, level " << level;
        }
    }
}

// A call of a delay routine costs the same wherever the caller and the routine lie and whatever bank
// the code before left: the page bits are set before every CALL and set back after it, and the
// routines reach only RAM that every bank shares, so the calls keep the bank in force (as the timed
// loops do at their labels). Functions placed in every page but the first (and main in page 0) run
// each delay after a write in bank 1, 2 or 3; the routines lie in page 0, or in the last page when
// the #use delay stands in an #org DEFAULT block there. The marker (FSR) is reached from every bank.
struct PagedPart {
    const char* header;
    uint32_t pages;
};

class Pic14RoutineDelays : public ::testing::TestWithParam<PagedPart> {};

TEST_P(Pic14RoutineDelays, StayExactAcrossPagesAndWhateverBankTheCodeBeforeSelected) {
    const PagedPart& part = GetParam();
    const std::vector<DelayCase> cases = bankedDelayCases();
    const char* banked[] = {"BANKA", "BANKB", "BANKC"};  // MOVWF 0x65, 0x66, 0x67 with banks 1, 2, 3
    const std::vector<uint16_t> markerWords = {0x00E5, 0x00E6, 0x00E7, 0x0084};
    const uint32_t lastPage = (part.pages - 1) * 0x800;
    for (bool routinesInLastPage : {false, true}) {
        for (uint32_t clock : {4000000u, 20000000u}) {
            std::string source = std::string("#include <") + part.header +
                                 ">\n#fuses HS,NOWDT\n#byte MARK = 4\n#byte BANKA = 0xE5\n#byte BANKB = 0x166\n"
                                 "#byte BANKC = 0x1E7\n";
            const std::string directive = "#use delay(clock=" + std::to_string(clock) + ")\n";
            source += routinesInLastPage
                          ? "#org " + std::to_string(lastPage + 0x400) + ", " + std::to_string(lastPage + 0x7FF) +
                                " DEFAULT\n" + directive + "#org DEFAULT\n"
                          : directive;
            uint64_t total = 0;
            std::string mainBody, calls;
            for (uint32_t page = 0; page < part.pages; ++page) {
                std::string body;
                for (size_t k = 0; k < cases.size(); ++k) {
                    body += "   " + std::string(banked[(k + page) % 3]) + " = " + std::to_string(k + 1) + ";\n   " +
                            cases[k].call + ";\n   MARK = " + std::to_string(k + 1) + ";\n";
                    total += idealCycles(clock, cases[k]) + 1000;
                }
                if (page == 0) {
                    mainBody = body;
                    continue;
                }
                const std::string name = "inPage" + std::to_string(page);
                source += "#org " + std::to_string(page * 0x800) + ", " + std::to_string(page * 0x800 + 0x3FF) +
                          "\nvoid " + name + "()\n{\n" + body + "}\n";
                calls += "   " + name + "();\n";
            }
            source += "void main()\n{\n" + mainBody + calls + "   while (1) ;\n}\n";
            for (uint32_t level : {0u, 9u, 10u}) {
                const std::string context = std::string(part.header) + " at " + std::to_string(clock) + " Hz, level " +
                                            std::to_string(level) +
                                            (routinesInLastPage ? ", routines in the last page" : "");
                const MarkerRun run = runToMarkers(source, level, total + 200000, kPic14, markerWords);
                ASSERT_EQ(run.stops.size(), part.pages * 2 * cases.size()) << context;
                for (uint32_t page = 1; page < part.pages; ++page)
                    EXPECT_GE(pic14CallsWithin(run, page * 0x800, page * 0x800 + 0x7FF), 3u)
                        << "page " << page << ", " << context;
                // main's delays run first, then those of the other pages in order.
                for (size_t piece = 0; piece < part.pages; ++piece)
                    for (size_t k = 0; k < cases.size(); ++k) {
                        const size_t stop = 2 * (piece * cases.size() + k);
                        EXPECT_EQ(run.stops[stop + 1] - run.stops[stop] - kMarkerCycles, idealCycles(clock, cases[k]))
                            << cases[k].call << " in page " << piece << ", " << context;
                    }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, Pic14RoutineDelays,
                         ::testing::Values(PagedPart{"16F877A.h", 4}, PagedPart{"16F873A.h", 2}));

// In a procedure that reads through a constant address in bank 2 plus an index (STATUS.IRP raised
// for that access), the delays' loops stay exact: IRP is cleared where the compare leaves it, never
// at a delay loop's label.
TEST(Pic14DelaysBesideIrp, ConstantDelaysStayExactInAProcedureThatRaisesIrp) {
    std::vector<DelayCase> cases;
    for (uint64_t n : {4, 7, 100, 256, 765}) cases.push_back({"delay_cycles(" + std::to_string(n) + ")", n, 0});
    for (uint64_t n : {10, 255, 999}) cases.push_back({"delay_us(" + std::to_string(n) + ")", n, 1000000});
    cases.push_back({"delay_ms(2)", 2, 1000});
    // Before the first marker (a set-up is measured with the case before it).
    cases[0].setUp = "if (*((int8*)0x1A0 + v8) > 100) v16++; if (*((int8*)0x120 + v8) == 7) v16++; "
                     "v8 = *((int8*)0x1A0 + v8);";
    for (uint32_t level : {0u, 9u, 10u}) {
        const std::vector<uint64_t> cycles = measuredCycles(20000000, cases, level, "", "HS,NOWDT", kPic14);
        ASSERT_EQ(cycles.size(), cases.size());
        for (size_t k = 0; k < cases.size(); ++k)
            EXPECT_EQ(cycles[k], idealCycles(20000000, cases[k])) << cases[k].call << " at level " << level;
    }
}

// A function placed in the second page (#org) keeps its delays exact: the inline loops jump within
// their own page.
TEST(Pic14DelaysInAnotherPage, ConstantDelaysStayExact) {
    const std::vector<DelayCase> cases = {{"delay_us(999)", 999, 1000000},
                                          {"delay_ms(3)", 3, 1000},
                                          {"delay_cycles(700)", 700, 0},
                                          {"delay_ms(257)", 257, 1000}};
    std::string source = "#include <16F877A.h>\n#fuses HS,NOWDT\n#use delay(clock=20000000)\n#byte MARK = 6\n"
                         "#org 0x800, 0x9FF\nvoid far()\n{\n";
    for (size_t k = 0; k < cases.size(); ++k)
        source += "   MARK = " + std::to_string(k + 1) + ";\n   " + cases[k].call + ";\n";
    source += "   MARK = 0xEE;\n}\nvoid main()\n{\n   far();\n   MARK = 0xEF;\n   while (1) ;\n}\n";
    for (uint32_t level : {0u, 9u, 10u}) {
        const MarkerRun run = runToMarkers(source, level, 2000000, kPic14, {kPic14.movwfMarker});
        ASSERT_EQ(run.stops.size(), cases.size() + 2) << "level " << level;
        for (size_t k = 0; k < cases.size(); ++k)
            EXPECT_EQ(run.stops[k + 1] - run.stops[k] - kMarkerCycles, idealCycles(20000000, cases[k]))
                << cases[k].call << " at level " << level;
    }
}

// Long by at most the fixed cycles of the call, as on the PIC18, and the four page-bit settings
// around the CALL on this part of four pages.
TEST_P(Pic14Delays, VariableDelaysLandWithinOneLoopPassOfTheIdeal) {
    constexpr int64_t kLongestCallCycles = 23 + 4;
    const uint32_t clock = GetParam();
    const std::vector<DelayCase> cases = variableCases();
    const std::vector<uint64_t> cycles = measuredCycles(clock, cases, 5, "", "HS,NOWDT", kPic14);
    ASSERT_EQ(cycles.size(), cases.size());
    for (size_t k = 0; k < cases.size(); ++k) {
        const int64_t unit = static_cast<int64_t>((clock / 4 + cases[k].unitsPerSecond - 1) / cases[k].unitsPerSecond);
        const int64_t error = static_cast<int64_t>(cycles[k]) - static_cast<int64_t>(idealCycles(clock, cases[k]));
        const double unitCycles = static_cast<double>(clock) / 4 / static_cast<double>(cases[k].unitsPerSecond);
        EXPECT_GE(error, -std::max(unit, loopPassCycles(unitCycles)))
            << cases[k].setUp << " " << cases[k].call << " at " << clock;
        EXPECT_LE(error, kLongestCallCycles) << cases[k].setUp << " " << cases[k].call << " at " << clock;
    }
}

// Parts of one page (no page bits around the CALL), the 16F84A without RAM that every bank shares
// (the scratch bytes in bank 0, which the delays select first at a fixed cost).
struct Pic14Part {
    const Chip* chip;
    uint32_t clock;
};

class Pic14DelaysOnOnePageParts : public ::testing::TestWithParam<Pic14Part> {};

TEST_P(Pic14DelaysOnOnePageParts, ConstantDelaysTakeTheIdealCyclesExactly) {
    const Pic14Part& p = GetParam();
    const std::vector<DelayCase> cases = constantCases();
    for (uint32_t level : {0u, 9u, 10u}) {
        const std::vector<uint64_t> cycles = measuredCycles(p.clock, cases, level, "", "HS,NOWDT", *p.chip);
        ASSERT_EQ(cycles.size(), cases.size());
        for (size_t k = 0; k < cases.size(); ++k)
            EXPECT_EQ(cycles[k], idealCycles(p.clock, cases[k]))
                << cases[k].call << " on " << p.chip->header << " at " << p.clock << " Hz, level " << level;
    }
    const MarkerRun run = runToMarkers(casesProgram(p.clock, cases, "", "HS,NOWDT", *p.chip), 5, 0, *p.chip, {});
    EXPECT_GE(pic14CallsWithin(run, 0, 0x7FF), 2u) << p.chip->header << " at " << p.clock << " Hz";
}

// On the 16F84A every delay of a loop selects bank 0 first at a fixed cost (MOVLW 0x9F; ANDWF
// STATUS,F): exact after a write in bank 1 (OPTION_REG, MOVWF 0x01 with RP0 set), the long delays
// through the routines as the single loops.
TEST(Pic14DelaysWithoutSharedRam, DelaysStayExactAfterBankOne) {
    std::vector<DelayCase> cases = bankedDelayCases();
    for (uint64_t n : {10, 100}) cases.push_back({"delay_us(" + std::to_string(n) + ")", n, 1000000});
    for (uint64_t n : {6, 7, 765}) cases.push_back({"delay_cycles(" + std::to_string(n) + ")", n, 0});
    std::string source = "#include <16F84A.h>\n#fuses HS,NOWDT\n#use delay(clock=4000000)\n#byte MARK = 6\n"
                         "#byte OPT = 0x81\nvoid main()\n{\n";
    uint64_t total = 0;
    for (size_t k = 0; k < cases.size(); ++k) {
        source += "   OPT = " + std::to_string(k + 1) + ";\n   " + cases[k].call +
                  ";\n   MARK = " + std::to_string(k + 1) + ";\n";
        total += idealCycles(4000000, cases[k]) + 1000;
    }
    source += "   while (1) ;\n}\n";
    for (uint32_t level : {0u, 9u, 10u}) {
        const MarkerRun run = runToMarkers(source, level, total + 100000, kPic16F84A, {0x0081, 0x0086});
        ASSERT_EQ(run.stops.size(), 2 * cases.size()) << "level " << level;
        EXPECT_GE(pic14CallsWithin(run, 0, 0x3FF), 2u) << "level " << level;
        for (size_t k = 0; k < cases.size(); ++k)
            EXPECT_EQ(run.stops[2 * k + 1] - run.stops[2 * k] - kMarkerCycles, idealCycles(4000000, cases[k]))
                << cases[k].call << " at level " << level;
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, Pic14DelaysOnOnePageParts,
                         ::testing::Values(Pic14Part{&kPic16F628A, 4000000u}, Pic14Part{&kPic16F628A, 20000000u},
                                           Pic14Part{&kPic16F84A, 4000000u}, Pic14Part{&kPic16F84A, 10000000u}));

TEST_P(Pic14Delays, LongDelaysStayExactOverASweep) { expectSweepExact(kPic14, GetParam(), "HS,NOWDT"); }

// Without SUBWFB and TSTFSZ the two-byte sequence keeps every path alike with SUBWF and skips.
TEST_P(Pic14Delays, TwoByteCountsLandWithinOnePass) {
    expectTwoByteCountsWithinOnePass(kPic14, GetParam(), "HS,NOWDT");
}

INSTANTIATE_TEST_SUITE_P(Clocks, Pic14Delays, ::testing::Values(4000000u, 10000000u, 20000000u));

// Where 256 units are no whole number of cycles (a microsecond at 18.432, 11.0592 and 3.088 MHz, a
// millisecond at 11.0592 MHz) the high byte's blocks carry the fraction of a cycle, on every core.
struct OddClock {
    const Chip* chip;
    uint32_t clock;
    const char* fuses;
    int64_t passes;  // the loop passes a count may miss by: 2 where the routine's own loop drifts
};

void PrintTo(const OddClock& c, std::ostream* os) { *os << c.chip->header << " at " << c.clock << " Hz"; }

class TwoByteDelaysAtOddClocks : public ::testing::TestWithParam<OddClock> {};

// Counts with the same low byte run the same call of the routine: the difference is the high byte's
// blocks alone, which must add their units to within a cycle (255 blocks of 256 microseconds, 4 of
// 256 milliseconds).
TEST_P(TwoByteDelaysAtOddClocks, HighByteBlocksAddTheirUnitsToWithinACycle) {
    const OddClock& p = GetParam();
    struct Pair {
        const char* call;
        uint64_t unitsPerSecond, fewer, more;
    };
    for (const Pair& pair : {Pair{"delay_us", 1000000, 255, 65535}, Pair{"delay_ms", 1000, 255, 0x4FF}}) {
        const std::string source =
            std::string("#include <") + p.chip->header + ">\n#fuses " + p.fuses +
            "\n#use delay(clock=" + std::to_string(p.clock) + ")\n" + p.chip->marker +
            "\nunsigned int16 w0;\nunsigned int16 w1;\nvoid main()\n{\n   w0 = " + std::to_string(pair.fewer) +
            ";\n   w1 = " + std::to_string(pair.more) + ";\n   MARK = 1;\n   " + pair.call +
            "(w0);\n   MARK = 2;\n   " + pair.call + "(w1);\n   MARK = 0xEE;\n   while (1) ;\n}\n";
        const uint64_t total = idealCycles(p.clock, {pair.call, pair.fewer, pair.unitsPerSecond}) +
                               idealCycles(p.clock, {pair.call, pair.more, pair.unitsPerSecond}) + 100000;
        for (uint32_t level : {0u, 9u, 10u}) {
            const std::vector<uint64_t> cycles = markerGaps(source, level, total, *p.chip);
            ASSERT_EQ(cycles.size(), 2u) << p.chip->header << " " << pair.call << " level " << level;
            const double ideal = static_cast<double>(pair.more - pair.fewer) * static_cast<double>(p.clock) / 4 /
                                 static_cast<double>(pair.unitsPerSecond);
            EXPECT_LE(std::abs(static_cast<double>(cycles[1]) - static_cast<double>(cycles[0]) - ideal), 1.0)
                << p.chip->header << " " << pair.call << " at " << p.clock << ", level " << level << ": " << cycles[0]
                << " and " << cycles[1];
        }
    }
}

// At 3.088 MHz a pass of the PIC18's microsecond loop takes 3 cycles for 4 units of 3.088, so a low
// byte of 255 alone runs short by more than a pass: there counts land within two.
TEST_P(TwoByteDelaysAtOddClocks, LandWithinOnePass) {
    const OddClock& p = GetParam();
    // The 12-bit parts' bank 0 holds fewer variables.
    const bool fewVariables = std::string(p.chip->library) == "qoa";
    expectTwoByteCountsWithinOnePass(*p.chip, p.clock, p.fuses,
                                     fewVariables ? std::vector<uint64_t>{256, 65535}
                                                  : std::vector<uint64_t>{255, 256, 1000, 4660, 65535},
                                     p.passes);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, TwoByteDelaysAtOddClocks,
    ::testing::Values(OddClock{&kPic18, 18432000u, "HS,NOWDT", 1}, OddClock{&kPic18, 11059200u, "HS,NOWDT", 1},
                      OddClock{&kPic18, 3088000u, "HS,NOWDT", 2}, OddClock{&kPic14, 18432000u, "HS,NOWDT", 1},
                      OddClock{&kPic14, 11059200u, "HS,NOWDT", 1}, OddClock{&kPic14, 3088000u, "HS,NOWDT", 1},
                      OddClock{&kPic16F505, 18432000u, "HS,NOWDT,NOMCLR", 1}),
    [](const ::testing::TestParamInfo<OddClock>& info) {
        std::string name = std::string(info.param.chip->header) + "_" + std::to_string(info.param.clock);
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

// The 12-bit core (12F509 on its internal 4 MHz, 16F505 also at 20 MHz): the same loops with GOTO,
// exact at every level and with RESTART_WDT; variable counts within a loop pass of the ideal.
struct Pic12Clock {
    const Chip* chip;
    uint32_t clock;
    const char* fuses;
};

class Pic12Delays : public ::testing::TestWithParam<Pic12Clock> {};

TEST_P(Pic12Delays, ConstantDelaysTakeTheIdealCyclesExactly) {
    const Pic12Clock& p = GetParam();
    const std::vector<DelayCase> cases = constantCases();
    for (uint32_t level : {0u, 9u, 10u}) {
        for (const std::string& options : {std::string(), std::string(",restart_wdt")}) {
            const std::vector<uint64_t> cycles = measuredCycles(p.clock, cases, level, options, p.fuses, *p.chip);
            ASSERT_EQ(cycles.size(), cases.size());
            for (size_t k = 0; k < cases.size(); ++k)
                EXPECT_EQ(cycles[k], idealCycles(p.clock, cases[k]))
                    << cases[k].call << " on " << p.chip->header << " at " << p.clock << " Hz, level " << level
                    << options;
        }
    }
}

TEST_P(Pic12Delays, VariableDelaysLandWithinOneLoopPassOfTheIdeal) {
    // A call through the call vector costs 4 cycles more on parts of two pages (its GOTO, the page bit
    // set in the vector and set back after).
    constexpr int64_t kLongestCallCycles = 27;
    const Pic12Clock& p = GetParam();
    // Programs of at most six cases: more two-byte counts outgrow a page.
    std::vector<std::vector<DelayCase>> programs;
    for (const DelayCase& c : variableCases()) {
        if (programs.empty() || programs.back().size() == 6) programs.emplace_back();
        programs.back().push_back(c);
    }
    for (uint32_t level : {0u, 9u, 10u}) {
        for (const std::vector<DelayCase>& cases : programs) {
            const std::vector<uint64_t> cycles = measuredCycles(p.clock, cases, level, "", p.fuses, *p.chip);
            ASSERT_EQ(cycles.size(), cases.size());
            for (size_t k = 0; k < cases.size(); ++k) {
                const int64_t unit =
                    static_cast<int64_t>((p.clock / 4 + cases[k].unitsPerSecond - 1) / cases[k].unitsPerSecond);
                const int64_t error =
                    static_cast<int64_t>(cycles[k]) - static_cast<int64_t>(idealCycles(p.clock, cases[k]));
                const double unitCycles =
                    static_cast<double>(p.clock) / 4 / static_cast<double>(cases[k].unitsPerSecond);
                EXPECT_GE(error, -std::max(unit, loopPassCycles(unitCycles)))
                    << cases[k].setUp << " " << cases[k].call << " level " << level;
                EXPECT_LE(error, kLongestCallCycles) << cases[k].setUp << " " << cases[k].call << " level " << level;
            }
        }
    }
}

TEST_P(Pic12Delays, TwoByteCountsLandWithinOnePass) {
    const Pic12Clock& p = GetParam();
    // As many counts as the parts' bank-0 RAM holds variables for.
    expectTwoByteCountsWithinOnePass(*p.chip, p.clock, p.fuses, {256, 383, 65535});
}

INSTANTIATE_TEST_SUITE_P(Parts, Pic12Delays,
                         ::testing::Values(Pic12Clock{&kPic12F509, 4000000u, "INTRC,NOWDT,NOMCLR"},
                                           Pic12Clock{&kPic16F505, 4000000u, "INTRC,NOWDT,NOMCLR"},
                                           Pic12Clock{&kPic16F505, 20000000u, "HS,NOWDT,NOMCLR"}));

// The 10F200 keeps its scratch bytes at 0x10 on, which the code selects a bank for: once the bank is
// selected (here by the store before the first marker) the waits are exact.
TEST(Pic12Delays, TenF200DelaysAreExactOnceTheScratchBankIsSelected) {
    const std::vector<DelayCase> cases = {{"delay_cycles(7)", 7, 0, "v8 = 0;"},
                                          {"delay_us(10)", 10, 1000000},
                                          {"delay_us(255)", 255, 1000000},
                                          {"delay_ms(1)", 1, 1000},
                                          {"delay_ms(257)", 257, 1000}};
    for (uint32_t level : {0u, 9u, 10u}) {
        const std::vector<uint64_t> cycles = measuredCycles(4000000, cases, level, "", "NOWDT,NOMCLR", kPic10F200);
        ASSERT_EQ(cycles.size(), cases.size());
        for (size_t k = 0; k < cases.size(); ++k)
            EXPECT_EQ(cycles[k], idealCycles(4000000, cases[k])) << cases[k].call << " at level " << level;
    }
}

// The CALLs among a 12-bit program's words.
size_t pic12Calls(const std::vector<uint16_t>& words) {
    return static_cast<size_t>(
        std::count_if(words.begin(), words.end(), [](uint16_t w) { return (w & 0xF00) == 0x900; }));
}

// Every row of the table between markers: in main, and in a function bound by #org to the part's last
// page (the delay routines and the call vectors stay in page 0), with FSR written before each marker
// so that its bank bits point at another bank when the delay starts. The longer delays call the #use
// delay's routines through their call vectors and stay exact at levels 0, 9 and 10.
struct Pic12PagedPart {
    const Chip* chip;
    const char* fuses;
    const char* org;  // the #org range of the function in the last page
    uint32_t clock = 4000000;
};

std::vector<DelayCase> tableCases() {
    std::vector<DelayCase> cases;
    for (uint64_t n : {1, 10, 255, 256, 999, 1500, 65535})
        cases.push_back({"delay_us(" + std::to_string(n) + ")", n, 1000000});
    for (uint64_t n : {1, 255, 256, 257, 1000}) cases.push_back({"delay_ms(" + std::to_string(n) + ")", n, 1000});
    return cases;
}

std::string pagedProgram(const Pic12PagedPart& part, const std::vector<DelayCase>& cases) {
    std::string body;
    for (size_t k = 0; k < cases.size(); ++k)
        body += "   FSRBITS = " + std::to_string(k % 2 == 0 ? 0x7F : 0x3F) + ";\n   MARK = " + std::to_string(k + 1) +
                ";\n   " + cases[k].call + ";\n";
    return std::string("#include <") + part.chip->header + ">\n#fuses " + part.fuses +
           "\n#use delay(clock=" + std::to_string(part.clock) + ")\n" + part.chip->marker +
           "\n#byte FSRBITS = 4\n#org " + part.org + "\nvoid far()\n{\n" + body +
           "   MARK = 0xED;\n}\nvoid main()\n{\n" + body + "   far();\n   MARK = 0xEE;\n   while (1) ;\n}\n";
}

class Pic12RoutineDelays : public ::testing::TestWithParam<Pic12PagedPart> {};

TEST_P(Pic12RoutineDelays, StayExactAcrossPagesAndWhateverBankFsrSelects) {
    const Pic12PagedPart& part = GetParam();
    const std::vector<DelayCase> cases = tableCases();
    uint64_t total = 0;
    for (const DelayCase& c : cases) total += 2 * (idealCycles(part.clock, c) + 1000);
    const std::string source = pagedProgram(part, cases);
    for (uint32_t level : {0u, 9u, 10u}) {
        const MarkerRun run = runToMarkers(source, level, total + 100000, *part.chip, {part.chip->movwfMarker});
        ASSERT_EQ(run.stops.size(), 2 * cases.size() + 2) << part.chip->header << ", level " << level;
        EXPECT_GE(pic12Calls(run.words), 8u) << part.chip->header << ", level " << level;
        for (size_t k = 0; k < 2 * cases.size(); ++k) {
            const DelayCase& c = cases[k % cases.size()];
            // The gap after main's last delay holds the call of far(); the others end with the next
            // write of FSR (MOVLW; MOVWF).
            if (k == cases.size() - 1) continue;
            const uint64_t fsrWrite = k + 1 == 2 * cases.size() ? 0 : 2;  // far()'s last: MARK = 0xED
            EXPECT_EQ(run.stops[k + 1] - run.stops[k] - kMarkerCycles - fsrWrite, idealCycles(part.clock, c))
                << part.chip->header << " " << c.call << (k < cases.size() ? " in main" : " in page 1+") << ", level "
                << level;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, Pic12RoutineDelays,
                         ::testing::Values(Pic12PagedPart{&kPic12F509, "INTRC,NOWDT,NOMCLR", "0x300, 0x3FE"},
                                           Pic12PagedPart{&kPic16F505, "INTRC_IO,NOWDT,NOMCLR", "0x300, 0x3FE"},
                                           Pic12PagedPart{&kPic16F505, "HS,NOWDT,NOMCLR", "0x300, 0x3FE", 20000000}));

// With 8-bit pointers the bank bits of FSR are pointer bits too: after stores to arrays in banks 1
// to 3 through constant subscripts and a pointer loop, each delay still takes its ideal cycles between
// a marker write on PORTB before it and one on PORTC after it (16F505, levels 0, 9 and 10).
TEST(Pic12RoutineDelays, StayExactAfterBankedStoresWithEightBitPointers) {
    // The table and more long delays, enough for the calls to save the routine's words.
    std::vector<DelayCase> cases = tableCases();
    for (uint64_t n : {300, 500, 750, 2000}) cases.push_back({"delay_ms(" + std::to_string(n) + ")", n, 1000});
    std::string source = "#include <16F505.h>\n#device *=8\n#fuses INTRC_IO,NOWDT,NOMCLR\n#use delay(clock=4000000)\n"
                         "#byte MARK = 6\n#byte DONE = 7\nint8 a[16], b[16], c[16];\nint8 *p;\nvoid main()\n{\n"
                         "   for (p = a; p < a + 16; p++) *p = 1;\n";
    uint64_t total = 0;
    for (size_t k = 0; k < cases.size(); ++k) {
        source += "   a[" + std::to_string(k) + "] = b[" + std::to_string(k) + "] + c[" + std::to_string(k) +
                  "];\n   MARK = " + std::to_string(k + 1) + ";\n   " + cases[k].call +
                  ";\n   DONE = " + std::to_string(k + 101) + ";\n";
        total += idealCycles(4000000, cases[k]) + 1000;
    }
    source += "   while (1) ;\n}\n";
    constexpr uint16_t kMovwfPortc = 0x0027;
    for (uint32_t level : {0u, 9u, 10u}) {
        const MarkerRun run =
            runToMarkers(source, level, total + 100000, kPic16F505, {kPic16F505.movwfMarker, kMovwfPortc});
        ASSERT_EQ(run.stops.size(), 2 * cases.size()) << "level " << level;
        EXPECT_GE(pic12Calls(run.words), 4u) << "level " << level;
        for (size_t k = 0; k < cases.size(); ++k)
            EXPECT_EQ(run.stops[2 * k + 1] - run.stops[2 * k] - kMarkerCycles, idealCycles(4000000, cases[k]))
                << cases[k].call << ", level " << level;
    }
}

// On a part of one page (10F200) the vector sets no page bit and is a GOTO that the CALL could skip:
// the call still goes through it, and the long delays stay exact at levels 0, 9 and 10.
TEST(Pic12RoutineDelays, StayExactOnAPartOfOnePage) {
    std::vector<DelayCase> cases;
    for (uint64_t n : {255, 256, 257, 1000, 300, 500, 750, 2000})
        cases.push_back({"delay_ms(" + std::to_string(n) + ")", n, 1000});
    for (uint64_t n : {999, 65535}) cases.push_back({"delay_us(" + std::to_string(n) + ")", n, 1000000});
    for (uint32_t level : {0u, 9u, 10u}) {
        const std::vector<uint64_t> cycles = measuredCycles(4000000, cases, level, "", "NOWDT,NOMCLR", kPic10F200);
        ASSERT_EQ(cycles.size(), cases.size());
        for (size_t k = 0; k < cases.size(); ++k)
            EXPECT_EQ(cycles[k], idealCycles(4000000, cases[k])) << cases[k].call << " at level " << level;
        const MarkerRun run =
            runToMarkers(casesProgram(4000000, cases, "", "NOWDT,NOMCLR", kPic10F200), level, 0, kPic10F200, {});
        EXPECT_GE(pic12Calls(run.words), 4u) << "level " << level;
    }
}

// gpsim models no 12-bit part of more than two pages. On the 16F57 (four pages) the same program is
// checked for the call form the routine's timing counts on: every CALL goes to a vector in its own
// page that sets both page bits (to page 0 for the delay routines, to page 3 for main's call of
// far()) and jumps on, and is followed by both page bits set back to the caller's page; the delay
// routines are called from page 0 and from page 3 alike.
TEST(Pic12RoutineDelays, CallThroughVectorsThatSetBothPageBitsOnFourPages) {
    const Pic12PagedPart part{&kPic16F57, "XT,NOWDT", "0x700, 0x7FE"};
    auto pageBits = [](uint16_t first, uint16_t second, uint32_t page) {
        constexpr uint16_t kBcfPa1 = 0x4C3, kBsfPa1 = 0x5C3, kBcfPa0 = 0x4A3, kBsfPa0 = 0x5A3;
        return first == ((page & 2) != 0 ? kBsfPa1 : kBcfPa1) && second == ((page & 1) != 0 ? kBsfPa0 : kBcfPa0);
    };
    for (uint32_t level : {0u, 9u, 10u}) {
        TempFolder folder;
        const zul::testing::HexImage image = compileImage(folder, pagedProgram(part, tableCases()), level, *part.chip);
        ASSERT_FALSE(image.empty());
        auto word = [&](uint32_t address) { return zul::testing::wordAt(image, address); };
        std::set<uint32_t> callingPages;
        std::set<uint32_t> routines;
        for (uint32_t a = 0; a + 2 < 0x7FF; ++a) {
            if (!image.count(2 * a) || (word(a) & 0xF00) != 0x900) continue;
            const uint32_t page = a >> 9;
            EXPECT_TRUE(pageBits(word(a + 1), word(a + 2), page))
                << std::hex << "after the CALL at " << a << ", level " << level;
            const uint32_t vector = (page << 9) | (word(a) & 0xFF);
            const uint16_t jump = word(vector + 2);
            ASSERT_EQ(jump & 0xE00, 0xA00) << std::hex << "vector at " << vector << ", level " << level;
            if (pageBits(word(vector), word(vector + 1), 3)) continue;  // far()
            EXPECT_TRUE(pageBits(word(vector), word(vector + 1), 0))
                << std::hex << "vector at " << vector << ", level " << level;
            callingPages.insert(page);
            routines.insert(jump & 0x1FF);
        }
        EXPECT_EQ(callingPages, (std::set<uint32_t>{0, 3})) << "level " << level;
        EXPECT_FALSE(routines.empty()) << "level " << level;
    }
}

// The 12-bit return stack has two levels. A delay's calls are kept where the code has a level left
// for them (main, and a procedure main calls); in a procedure two calls deep the delay stays inline
// loops, and the program still fits the stack. All of them exact.
TEST(Pic12RoutineDelays, StayInlineWhereTheStackHasNoLevelLeft) {
    const std::string source =
        "#include <12F509.h>\n#fuses INTRC,NOWDT,NOMCLR\n#use delay(clock=4000000)\n#byte MARK = 6\n"
        "#separate\nvoid inner()\n{\n   MARK = 5;\n   delay_ms(1000);\n   MARK = 6;\n}\n"
        "#separate\nvoid outer()\n{\n   MARK = 3;\n   delay_ms(1000);\n   MARK = 4;\n   inner();\n}\n"
        "void main()\n{\n   MARK = 1;\n   delay_ms(1000);\n   MARK = 2;\n   outer();\n"
        "   MARK = 7;\n   while (1) ;\n}\n";
    for (uint32_t level : {0u, 9u, 10u}) {
        const MarkerRun run = runToMarkers(source, level, 6000000, kPic12F509, {kPic12F509.movwfMarker});
        ASSERT_EQ(run.stops.size(), 7u) << "level " << level;
        // main's and outer()'s delays call the routine, inner()'s does not (outer() and inner(), each
        // called once, are entered by jumps, but take a stack level in the compiler's count).
        EXPECT_EQ(pic12Calls(run.words), 2u) << "level " << level;
        for (size_t k : {0u, 2u, 4u})
            EXPECT_EQ(run.stops[k + 1] - run.stops[k] - kMarkerCycles, 1000000u)
                << "delay " << k / 2 << ", level " << level;
    }
}

// The 12-bit microsecond routine at 4 MHz takes the 21 cycles of its call (through the call vector,
// on the 12F509's two pages) off the count before dividing it by b = 4 (a pass of 4 cycles): a count
// below 21 returns at once, as soon as a count of 0; 21 to 24 leave no pass; 48 leaves 27 div 4 = 6
// passes, 4 cycles each, less the two cycles by which the loop's last DECFSZ and the zero test's skip
// undercut the GOTO of "nothing left".
TEST(Pic12Delays, MicrosecondRoutineTakesItsCallOverheadOffTheCount) {
    constexpr int64_t kOverhead = 21;
    std::vector<DelayCase> cases;
    for (uint64_t n : {0, 20, 21, 24, 25, 48, 255})
        cases.push_back({"delay_us(v" + std::to_string(n) + ")", n, 1000000,
                         "v" + std::to_string(n) + " = " + std::to_string(n) + ";"});
    std::string source = "#include <12F509.h>\n#fuses INTRC,NOWDT,NOMCLR\n#use delay(clock=4000000)\n#byte MARK = 6\n";
    for (const DelayCase& c : cases) source += "int8 v" + std::to_string(c.units) + ";\n";
    source += "void main()\n{\n";
    for (const DelayCase& c : cases) source += "   " + c.setUp + "\n";
    source += "   delay_us(v21);\n";  // the first call after the counts' stores selects their bank
    for (size_t k = 0; k < cases.size(); ++k)
        source += "   MARK = " + std::to_string(k + 1) + ";\n   " + cases[k].call + ";\n";
    source += "   MARK = 0xEE;\n   while (1) ;\n}\n";
    for (uint32_t level : {0u, 9u, 10u}) {
        const std::vector<uint64_t> cycles = markerGaps(source, level, 100000, kPic12F509);
        ASSERT_EQ(cycles.size(), cases.size()) << "level " << level;
        auto of = [&](uint64_t n) {
            return static_cast<int64_t>(cycles[static_cast<size_t>(
                std::find_if(cases.begin(), cases.end(), [&](const DelayCase& c) { return c.units == n; }) -
                cases.begin())]);
        };
        auto passes = [&](int64_t n) { return (n - kOverhead) / 4; };
        EXPECT_EQ(of(20), of(0)) << "level " << level;
        EXPECT_EQ(of(24), of(21)) << "level " << level;
        for (uint64_t n : {25, 48, 255})
            EXPECT_EQ(of(n) - of(21), 4 * passes(static_cast<int64_t>(n)) - 2) << n << " at level " << level;
        EXPECT_EQ(passes(48), 6);
        // The whole call lasts its count to within a pass.
        for (uint64_t n : {25, 48, 255})
            EXPECT_LE(std::abs(of(n) - static_cast<int64_t>(n)), 4) << n << " at level " << level;
    }
}

}  // namespace
}  // namespace zul::compiler::test
