// The real-time kernel: the schedule arithmetic on tables of tasks, the directives' and calls'
// errors through the staged PIC18 library, the schedule report of the .sym file, and the minor
// cycles measured in gpsim with breakpoints where the dispatcher starts a cycle (timer 0 and 1).
#include "CompileRunner.h"
#include "Gpsim.h"
#include "HexFile.h"

#include "Ecerror.h"
#include "RtosKernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <tuple>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zul::compiler::test {
namespace {

constexpr uint16_t kCompiledStatus = 147;
constexpr uint32_t kMs = 10000;  // 100-ns units

RtosTask task(uint32_t rate, uint32_t max) {
    RtosTask t;
    if (rate != 0) {
        t.rate = rate;
        t.rateGiven = true;
    }
    if (max != 0) {
        t.max = max;
        t.maxGiven = true;
    }
    return t;
}

std::string errorOf(const auto& f) {
    try {
        f();
    } catch (const Ecerror& e) {
        return std::to_string(e.code()) + " " + e.what();
    }
    return "none";
}

TEST(RtosSchedule, FormatsTimesInTheirUnits) {
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "0 us"},     {9, "0 us"},         {10, "1 us"},      {9999, "999 us"},  {10000, "1 ms"},
        {20000, "2 ms"}, {9999999, "999 ms"}, {10000000, "1 s"}, {25000000, "2 s"},
    };
    for (const auto& [units, text] : cases) EXPECT_EQ(FormatRtosTime(units), text) << units;
}

TEST(RtosSchedule, DerivedMinorCycleDividesEveryRate) {
    EXPECT_EQ(ComputeRtosMinorCycle({task(20 * kMs, 0), task(40 * kMs, 0)}), 20 * kMs);
    EXPECT_EQ(ComputeRtosMinorCycle({task(20 * kMs, 0), task(30 * kMs, 0)}), 10 * kMs);
    EXPECT_EQ(ComputeRtosMinorCycle({task(15 * kMs, 0), task(25 * kMs, 0)}), 5 * kMs);
    EXPECT_EQ(ComputeRtosMinorCycle({task(0, 0), task(0, 0)}), 10 * kMs);             // nothing given
    EXPECT_EQ(ComputeRtosMinorCycle({task(0, 3 * kMs), task(0, 7 * kMs)}), 7 * kMs);  // the longest max
    EXPECT_EQ(ComputeRtosMinorCycle({task(30000000, 0)}), 10000000u);                 // at most 1 s
    // 1 ms and 256 ms: 256 cycles.
    EXPECT_NE(errorOf([] {
                  ComputeRtosMinorCycle({task(kMs, 0), task(256 * kMs, 0)});
              }).find("Rate not valid: 256000"),
              std::string::npos);
}

TEST(RtosSchedule, PlacesTasksInTheLeastLoadedCycle) {
    // The example: a 20 ms/2 ms, b 40 ms/5 ms, c 20 ms without max, minor cycle 10 ms.
    std::vector<RtosTask> tasks = {task(20 * kMs, 2 * kMs), task(40 * kMs, 5 * kMs), task(20 * kMs, 0)};
    EXPECT_EQ(ComputeRtosSchedule(tasks, 10 * kMs), 4);
    EXPECT_EQ(tasks[0].startCycle, 0);
    EXPECT_EQ(tasks[1].startCycle, 0);
    EXPECT_EQ(tasks[2].startCycle, 1);
    EXPECT_EQ(tasks[2].max, 10 * kMs);
    const bool runs[3][4] = {{true, false, true, false}, {true, false, false, false}, {false, true, false, true}};
    for (size_t t = 0; t < 3; ++t)
        for (uint32_t s = 0; s < 4; ++s)
            EXPECT_EQ(TaskRunsInCycle(tasks[t], 10 * kMs, 4, s), runs[t][s]) << t << " " << s;

    // Periods that do not divide the longest: the schedule is their least common multiple.
    std::vector<RtosTask> uneven = {task(20 * kMs, 0), task(30 * kMs, 0)};
    EXPECT_EQ(ComputeRtosSchedule(uneven, 10 * kMs), 6);

    // FIRST_CYCLE places a task before the others are placed round it.
    std::vector<RtosTask> first = {task(20 * kMs, 2 * kMs), task(20 * kMs, 2 * kMs)};
    first[1].firstCycleGiven = true;
    first[1].firstCycle = 0;
    EXPECT_EQ(ComputeRtosSchedule(first, 10 * kMs), 2);
    EXPECT_EQ(first[0].startCycle, 1);
    EXPECT_EQ(first[1].startCycle, 0);

    // Without any rate every task runs in every cycle.
    std::vector<RtosTask> free = {task(0, 0), task(0, 0)};
    EXPECT_EQ(ComputeRtosSchedule(free, 10 * kMs), 1);
}

TEST(RtosSchedule, BoundsAreErrors) {
    struct Case {
        std::vector<RtosTask> tasks;
        uint32_t minor;
        const char* text;
    };
    RtosTask late = task(20 * kMs, 0);
    late.firstCycleGiven = true;
    late.firstCycle = 2;
    const Case cases[] = {
        {{task(40 * kMs, 0), task(0, 0), task(0, 0), task(0, 0), task(0, 0), task(0, 0)},
         10 * kMs,
         "Tasks without RATE outnumber the minor cycles"},
        {{task(2560 * kMs, 0)}, 10 * kMs, "Rate not valid: 2560000"},
        {{task(170 * kMs, 0), task(20 * kMs, 0), task(30 * kMs, 0), task(50 * kMs, 0)},
         10 * kMs,
         "more than 255 minor cycles"},
        {{late}, 10 * kMs, "FIRST_CYCLE must be below"},
    };
    for (const Case& c : cases) {
        std::vector<RtosTask> tasks = c.tasks;
        const std::string error = errorOf([&] { ComputeRtosSchedule(tasks, c.minor); });
        EXPECT_EQ(error.substr(0, 3), "87 ") << error;
        EXPECT_NE(error.find(c.text), std::string::npos) << error;
    }
}

TEST(RtosSchedule, TimerPrescaleSpreadsAMinorCycleOverTheCount) {
    struct Case {
        uint8_t timer;
        uint32_t clock;
        uint32_t minor;
        uint8_t selection;
        uint32_t prescale;
        uint32_t count;
        uint8_t bits = 16;
    };
    const Case cases[] = {
        {0, 20000000, 10 * kMs, 6, 128, 391},     // 50,000 cycles; 196 per count wanted: 1:128
        {0, 4000000, kMs, 0, 2, 500},             // 1,000 cycles: 1:2
        {0, 4000000, 3000, 8, 1, 300},            // 300 cycles: no prescaler
        {0, 40000000, 500 * kMs, 7, 256, 19531},  // 5 * 10^6 cycles at the largest prescale
        {0, 4000000, 5 * kMs, 5, 64, 78, 8},      // an 8-bit Timer0: at most 127 counts
        {0, 20000000, 5 * kMs, 7, 256, 98, 8},
        {1, 10000000, 5 * kMs, 0x30, 8, 1563},  // 12,500 cycles: 1:8 (T1CKPS 3)
        {1, 4000000, 2 * kMs, 0x20, 4, 500},    // 2,000 cycles: 1:4
    };
    for (const Case& c : cases) {
        const RtosTimerSetup setup = ChooseRtosTimer(c.timer, c.clock, c.minor, c.bits);
        EXPECT_EQ(setup.selection, c.selection) << c.clock << " " << c.minor;
        EXPECT_EQ(setup.prescale, c.prescale) << c.clock << " " << c.minor;
        EXPECT_EQ(setup.count, c.count) << c.clock << " " << c.minor;
    }
    const std::tuple<uint8_t, uint32_t, uint32_t, const char*> errors[] = {
        {0, 0, 10 * kMs, "needs the clock of a #USE DELAY"},
        {0, 64000000, 10 * kMs, "clock above 40 MHz"},
        {0, 4000000, 2000, "Minor cycle too short for this timer"},
        {0, 40000000, 2000 * kMs, "Minor cycle too long for this timer"},
        {1, 40000000, 100 * kMs, "Minor cycle too long for this timer"},
        // Beyond half the timer's range the wait's signed difference would end every cycle at once.
        {0, 40000000, 1000 * kMs, "Minor cycle too long for this timer"},
        {1, 20000000, 60 * kMs, "Minor cycle too long for this timer"},
    };
    for (const auto& [timer, clock, minor, text] : errors) {
        const std::string error = errorOf([&] { ChooseRtosTimer(timer, clock, minor); });
        EXPECT_EQ(error.substr(0, 3), "87 ") << error;
        EXPECT_NE(error.find(text), std::string::npos) << error;
    }
    for (const uint32_t minor : {10 * kMs, 7 * kMs}) {
        const std::string error = errorOf([&] { ChooseRtosTimer(0, 20000000, minor, 8); });
        EXPECT_EQ(error.substr(0, 3), "87 ") << error;
        EXPECT_NE(error.find("Minor cycle too long for this timer"), std::string::npos) << error;
    }
}

struct ErrorCase {
    const char* source;  // after the part header
    uint16_t status;
    const char* context;
};

// prog.c compiled into prog.hex, prog.sym and prog.cod (gpsim applies the .cod's fuses).
CompileReply compileSource(TempFolder& folder, const std::string& source) {
    CompileRequest request;
    request.source = folder.write("prog.c", source);
    request.hexKind = 0;
    request.debugKind = 1;
    request.includeDirectories = (std::filesystem::path(ZUL_STAGE_DIR) / "devices").string();
    return CompilerLibrary("qoi").compile(request);
}

TEST(RtosKernel, DirectiveAndCallErrors) {
    const ErrorCase cases[] = {
        {"#use delay(clock=20000000)\n#use rtos(timer=0)\n#use rtos(timer=0)\nvoid main() {}", 87,
         "\"Only one USE RTOS allowed\""},
        {"#use rtos(timer=0,speed=3)\nvoid main() {}", 87, "\"SPEED\""},
        {"#use rtos(timer=2)\nvoid main() {}", 87, "TIMER must be 0 or 1"},
        {"#use rtos(minor_cycle=0ms)\nvoid main() {}", 87, "MINOR_CYCLE must be above 0"},
        {"#task(rate=10ms)\nvoid a() {}\nvoid main() {}", 87, "\"#USE RTOS must appear before #TASK\""},
        {"#use rtos(minor_cycle=10ms)\n#task(rate=5ms)\nvoid a() {}\nvoid main() {}", 87, "RATE less than MINOR_CYCLE"},
        {"#use rtos(minor_cycle=10ms)\n#task(rate=15ms)\nvoid a() {}\nvoid main() {}", 87,
         "RATE must be multiple of MINOR_CYCLE"},
        {"#use rtos(minor_cycle=10ms)\n#task(max=11ms)\nvoid a() {}\nvoid main() {}", 87, "MAX more than MINOR_CYCLE"},
        {"#use rtos(minor_cycle=10ms)\n#task(rate=10ms,priority=3)\nvoid a() {}\nvoid main() {}", 87, "\"PRIORITY\""},
        {"#use rtos(minor_cycle=10ms)\n#task(rate=10ms,first_cycle=999)\nvoid a() {}\nvoid main() {}", 87,
         "FIRST_CYCLE must be below 255"},
        {"#use delay(clock=20000000)\n#use rtos(timer=0)\n#task(rate=20ms)\nvoid a() {}\nvoid main() { rtos_yield(); }",
         131, "RTOS call only allowed inside task functions"},
        {"#use delay(clock=20000000)\n#use rtos(timer=0)\n#task(rate=20ms)\nvoid a() {}\nvoid f() { rtos_yield(); }\n"
         "void main() { f(); rtos_run(); }",
         131, "RTOS call only allowed inside task functions"},
        {"#use delay(clock=20000000)\n#use rtos(timer=0)\n#task(rate=20ms)\nvoid a() {}\nvoid main() { rtos_terminate(); }",
         131, "RTOS call only allowed inside task functions"},
        {"#use rtos(timer=0)\n#task(rate=20ms)\nvoid a() {}\nvoid main() { rtos_run(); }", 87,
         "RTOS needs the clock of a #USE DELAY"},
        {"#use delay(clock=64000000)\n#use rtos(timer=0)\n#task(rate=20ms)\nvoid a() {}\nvoid main() { rtos_run(); }",
         87, "RTOS clock above 40 MHz"},
        {"#use delay(clock=20000000)\n#use rtos(timer=0)\nvoid main() { rtos_run(); }", 87, "No #TASK before RTOS_RUN"},
        {"#use delay(clock=20000000)\n#use rtos(timer=0)\n#task(rate=20ms)\nvoid a();\nvoid main() { rtos_run(); }", 9,
         "has no function"},
        {"#use delay(clock=20000000)\n#use rtos(timer=1)\n#task(rate=1s)\nvoid a() {}\nvoid main() { rtos_run(); }", 87,
         "Minor cycle too long for this timer"},
        {"#use delay(clock=20000000)\n#use rtos(timer=0)\n#task(rate=20ms)\nvoid a() {}\nint x;\n"
         "void main() { rtos_disable(x); rtos_run(); }",
         95, "Expecting a task function"},
        {"#use delay(clock=20000000)\n#use rtos(timer=0)\n#task(rate=20ms)\nvoid a() {}\nvoid f();\n"
         "void g() { rtos_disable(f); }\nvoid f() {}\nvoid main() { g(); rtos_run(); }",
         95, "Expecting a task function: f"},
        {"#use delay(clock=20000000)\n#use rtos(timer=0)\n#task(rate=20ms)\nvoid a() {}\nvoid f() {}\n"
         "void g() { rtos_enable(f); }\nvoid main() { g(); rtos_run(); }",
         95, "Expecting a task function"},
        {"#use delay(clock=20000000)\n#use rtos(timer=0)\n#task(rate=20ms)\nvoid a() { rtos_wait(); }\nvoid main() { rtos_run(); }",
         36, "RTOS_WAIT is not available"},
        {"#use delay(clock=20000000)\n#use rtos(timer=0)\n#task(rate=20ms)\nvoid a() { rtos_signal(); }\nvoid main() {}",
         36, "RTOS_SIGNAL is not available"},
        {"#use delay(clock=20000000)\n#use rtos(timer=0)\n#task(rate=20ms)\nvoid a() { rtos_msg_send(1, 2); }\nvoid main() {}",
         36, "RTOS_MSG_SEND is not available"},
        {"#use delay(clock=20000000)\n#use rtos(timer=0)\n#task(rate=20ms)\nvoid a() { rtos_msg_read(); }\nvoid main() {}",
         36, "RTOS_MSG_READ is not available"},
        {"#use delay(clock=20000000)\n#use rtos(timer=0)\n#task(rate=20ms)\nvoid a() { rtos_msg_poll(); }\nvoid main() {}",
         36, "RTOS_MSG_POLL is not available"},
    };
    for (const ErrorCase& c : cases) {
        TempFolder folder;
        const CompileReply reply = compileSource(folder, std::string("#include <18F452.h>\n") + c.source + "\n");
        EXPECT_EQ(reply.status, c.status) << c.source << "\n" << reply.firstErrorText;
        EXPECT_NE(reply.firstErrorText.find(c.context), std::string::npos) << c.source << "\n" << reply.firstErrorText;
    }
}

// The timers of the smaller cores: the 14-bit core's default Timer1 on a part without one, a minor
// cycle beyond the 8-bit Timer0's 127 counts of 1:256 (10 ms at 20 MHz is 195 counts, 40 ms at 4 MHz
// 156); the 12-bit core has timer 0 alone.
TEST(RtosKernel, SmallCoreTimerErrors) {
    struct Case {
        const char* library;
        const char* head;
        const char* context;
    };
    const Case cases[] = {
        {"qoe", "#include <16F84A.h>\n#use delay(clock=4000000)\n#use rtos(minor_cycle=5ms)\n",
         "This part has no Timer1: use TIMER=0"},
        {"qoe", "#include <16F877A.h>\n#use delay(clock=20000000)\n#use rtos(timer=0,minor_cycle=10ms)\n",
         "Minor cycle too long for this timer"},
        {"qoa", "#include <12F509.h>\n#use delay(clock=4000000)\n#use rtos(timer=1,minor_cycle=5ms)\n",
         "TIMER must be 0: timer 0 is this part's only timer"},
        {"qoa", "#include <12F509.h>\n#use delay(clock=4000000)\n#use rtos(minor_cycle=40ms)\n",
         "Minor cycle too long for this timer"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        CompileRequest request;
        request.source =
            folder.write("prog.c", std::string(c.head) + "#task()\nvoid a() {}\nvoid main() { rtos_run(); }\n");
        request.includeDirectories = (std::filesystem::path(ZUL_STAGE_DIR) / "devices").string();
        const CompileReply reply = CompilerLibrary(c.library).compile(request);
        EXPECT_EQ(reply.status, 87) << c.head << reply.firstErrorText;
        EXPECT_NE(reply.firstErrorText.find(c.context), std::string::npos) << c.head << reply.firstErrorText;
    }
}

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(RtosKernel, SymbolFileEndsWithTheSchedule) {
    TempFolder folder;
    const std::string example = "#include <18F452.h>\n#use delay(clock=20000000)\n#use rtos(timer=0,minor_cycle=10ms)\n"
                                "#task(rate=20ms,max=2ms)\nvoid a() {}\n#task(rate=40ms,max=5ms)\nvoid b() {}\n"
                                "#task(rate=20ms)\nvoid c() {}\nvoid main() { rtos_run(); }\n";
    ASSERT_EQ(compileSource(folder, example).status, kCompiledStatus);
    const std::string symbols = readText(folder.file("prog.sym"));
    const std::string schedule = "\nTask Schedule:\n"
                                 "       2 ms  a\n       5 ms  b\n    Sync to next 10 ms\n"
                                 "      10 ms  c\n    Sync to next 10 ms\n"
                                 "       2 ms  a\n    Sync to next 10 ms\n"
                                 "      10 ms  c\n    Sync to next 10 ms\n";
    EXPECT_NE(symbols.find(schedule), std::string::npos) << symbols;

    TempFolder plain;
    ASSERT_EQ(compileSource(plain, "#include <18F452.h>\nvoid main() {}\n").status, kCompiledStatus);
    EXPECT_EQ(readText(plain.file("prog.sym")).find("Task Schedule:"), std::string::npos);
}

// The .sym file's schedule: the names of the tasks of each minor cycle, in order.
std::vector<std::vector<std::string>> reportedCycles(const std::string& symbolFile) {
    std::istringstream symbols(symbolFile);
    std::vector<std::vector<std::string>> cycles(1);
    bool inSchedule = false;
    for (std::string line; std::getline(symbols, line);) {
        if (line == "Task Schedule:") {
            inSchedule = true;
        } else if (inSchedule && line.starts_with("    Sync to next ")) {
            cycles.emplace_back();
        } else if (inSchedule && line.empty()) {
            break;
        } else if (inSchedule) {
            cycles.back().push_back(line.substr(line.rfind(' ') + 1));
        }
    }
    cycles.pop_back();
    return cycles;
}

// The example run in gpsim: each task logs its number and the minor cycle it runs in (read from the
// free-running Timer0, 391 counts of 1:128 per cycle at 20 MHz); over eight minor cycles the log
// is the .sym file's schedule taken twice.
TEST(RtosKernel, RunLogIsTheReportedSchedule) {
    TempFolder folder;
    const std::string source =
        "#include <18F452.h>\n#fuses HS,NOWDT\n#use delay(clock=20000000)\n#use rtos(timer=0,minor_cycle=10ms)\n"
        "int log[16];\nint n;\n"
        "void note(int task) { int16 t; t = get_timer0(); if (n < 16) { log[n] = task * 16 + (int)(t / 391); n++; } }\n"
        "#task(rate=20ms,max=2ms)\nvoid alpha() { note(1); }\n"
        "#task(rate=40ms,max=5ms)\nvoid beta() { note(2); }\n"
        "#task(rate=20ms)\nvoid gamma() { note(3); }\n"
        "void main() { rtos_run(); }\n";
    ASSERT_EQ(compileSource(folder, source).status, kCompiledStatus);

    // The report: the tasks of each cycle, in order.
    const std::vector<std::vector<std::string>> cycles = reportedCycles(readText(folder.file("prog.sym")));
    ASSERT_EQ(cycles.size(), 4u);
    const std::map<std::string, int> number = {{"alpha", 1}, {"beta", 2}, {"gamma", 3}};
    std::vector<int> reported;
    for (int s = 0; s < 8; ++s)
        for (const std::string& name : cycles[static_cast<size_t>(s % 4)]) reported.push_back(number.at(name) * 16 + s);

    // Eight cycles of 50,048 instruction cycles; the run stops before the ninth's tasks log.
    const zul::testing::SimResult run = zul::testing::runCod(folder.file("prog.cod"), 8 * 50048 + 200);
    const std::map<std::string, uint16_t> addresses = readSymbolAddresses(folder.file("prog.sym"));
    const int logged = run.ram(addresses.at("n"));
    std::vector<int> log;
    for (int k = 0; k < logged; ++k) log.push_back(run.ram(static_cast<uint16_t>(addresses.at("log") + k)));
    EXPECT_EQ(log, reported);
}

// Parts whose T1CON takes its clock source from TMR1CS1:0 in bits 7:6: the kernel's Timer 1 runs
// from the instruction clock (a set bit 7 would wait for pulses on the T1CKI pin that never come).
// On the 18F26K22 in gpsim a task of every 10 ms minor cycle runs in each of five cycles; the
// 16F753's T1CON (0x11) gets prescale 1:8 with TMR1CS1:0 clear, and the cycle wait reads its own
// TMR1H (0x10) and TMR1L (0x0F).
TEST(RtosKernel, TimerOneWithTwoClockSourceBitsCountsInstructions) {
    {
        TempFolder folder;
        const std::string source = "#include <18F26K22.h>\n#fuses HS,NOWDT,NOLVP\n#use delay(clock=20000000)\n"
                                   "#use rtos(timer=1,minor_cycle=10ms)\nint runs;\n"
                                   "#task(rate=10ms)\nvoid tick() { runs++; }\nvoid main() { rtos_run(); }\n";
        const CompileReply reply = compileSource(folder, source);
        ASSERT_EQ(reply.status, kCompiledStatus) << reply.firstErrorText;
        const zul::testing::SimResult run =
            zul::testing::runHex(folder.file("prog.hex"), "p18f26k22", 5 * 50000 + 1000);
        EXPECT_EQ(run.ram(readSymbolAddresses(folder.file("prog.sym")).at("runs")), 6);
    }
    {
        TempFolder folder;
        CompileRequest request;
        request.source = folder.write("prog.c", "#include <16F753.h>\n#use delay(clock=4000000)\n"
                                                "#use rtos(timer=1,minor_cycle=10ms)\n#task(rate=10ms)\n"
                                                "void a() {}\nvoid main() { rtos_run(); }\n");
        request.includeDirectories = (std::filesystem::path(ZUL_STAGE_DIR) / "devices").string();
        request.listingFormat = 0;
        const CompileReply reply = CompilerLibrary("qoe").compile(request);
        ASSERT_EQ(reply.status, kCompiledStatus) << reply.firstErrorText;
        const std::string listing = readText(folder.file("prog.lst"));
        EXPECT_NE(listing.find("MOVLW  35\n"), std::string::npos);
        EXPECT_NE(listing.find("MOVWF  11\n"), std::string::npos);
        EXPECT_NE(listing.find("MOVF   10,W\n"), std::string::npos);
        EXPECT_EQ(listing.find("MOVF   0E,W"), std::string::npos);
    }
}

// The 12-bit core on the 16F505 (4 MHz, timer 0 the kernel's default, 5 ms minor cycles): each task
// logs its number and the minor cycle it runs in (counted by gamma, which runs in every cycle, so
// alpha and beta log the cycle before gamma has counted it); beta yields and logs 4 when it resumes
// in its next run. The log is the .sym file's schedule. A resume address is that of a vector below
// word 256 of page 0, which a write of PCL reaches: beta also stands at word 256 of page 1, where
// the write of PCL alone would land 256 words short.
TEST(RtosKernel, TwelveBitRunLogIsTheReportedSchedule) {
    for (const char* placeBeta : {"", "#org 0x300, 0x37F\n"})
        for (const char* level : {"+Y0", "+Y9", "+Y=10"}) {
            SCOPED_TRACE(std::string(level) + " " + placeBeta);
            TempFolder folder;
            const std::string source = folder.write(
                "prog.c",
                std::string("#include <16F505.h>\n#device *=8\n#fuses INTRC_IO,NOWDT,NOMCLR\n"
                            "#use delay(clock=4000000)\n#use rtos(minor_cycle=5ms)\nint log[12];\nint n, cyc;\n"
                            "void note(int task) { if (n < 12) { log[n] = task * 16 + cyc; n++; } }\n"
                            "#task(rate=10ms,max=1ms)\nvoid alpha() { note(1); }\n#task(rate=20ms,max=2ms)\n") +
                    placeBeta +
                    "void beta() { note(2); rtos_yield(); note(4); }\n#task(rate=5ms)\n"
                    "void gamma() { cyc++; note(3); }\nvoid main() { rtos_run(); }\n");
            ASSERT_EQ(runZulc(source, {level}, folder.file("zulc.out"), "+FB"), 0) << readText(folder.file("prog.err"));
            const std::vector<std::vector<std::string>> cycles = reportedCycles(readText(folder.file("prog.sym")));
            ASSERT_EQ(cycles.size(), 4u);
            std::vector<int> reported;
            int betaRuns = 0;
            for (int s = 0; reported.size() < 12; ++s)
                for (const std::string& name : cycles[static_cast<size_t>(s % 4)]) {
                    const int logged = name == "alpha"   ? 16 + s
                                       : name == "gamma" ? 48 + s + 1
                                                         : (betaRuns++ % 2 ? 64 : 32) + s;
                    if (reported.size() < 12) reported.push_back(logged);
                }
            const std::map<std::string, uint16_t> addresses = readSymbolAddresses(folder.file("prog.sym"));
            zul::testing::SimOptions options;
            options.stopRegister = addresses.at("n");
            options.stopValue = 12;
            const zul::testing::SimResult run =
                zul::testing::runHex(folder.file("prog.hex"), "p16f505", 100000, options);
            ASSERT_TRUE(run.stoppedOnWrite()) << "the log did not fill";
            std::vector<int> log;
            for (int k = 0; k < 12; ++k) log.push_back(run.ram(static_cast<uint16_t>(addresses.at("log") + k)));
            EXPECT_EQ(log, reported);
        }
}

// The cycles at which the dispatcher starts minor cycles: gpsim stops at the dispatcher's head, the
// clearing of @CURRENT_TASK after the wait for the timer (the last CLRF of it in the image; the first
// clears it before the timer starts). Breakpoints are byte addresses on the PIC18 and word addresses
// on the 14-bit and 12-bit cores; the 12-bit image runs as HEX on the part gpsim is given.
enum class Core { Pic18, Pic14, Pic12 };

std::vector<uint64_t> cycleStarts(const std::string& source, size_t hits, uint64_t maxCycles, Core core,
                                  uint32_t level) {
    TempFolder folder;
    const std::string path = folder.write("prog.c", source);
    CompileRequest request;
    request.source = path;
    request.hexKind = 0;
    request.debugKind = 1;
    request.optimization = level;
    request.includeDirectories = (std::filesystem::path(ZUL_STAGE_DIR) / "devices").string();
    const CompileReply reply = CompilerLibrary(core == Core::Pic12   ? "qoa"
                                               : core == Core::Pic14 ? "qoe"
                                                                     : "qoi")
                                   .compile(request);
    EXPECT_EQ(reply.status, kCompiledStatus) << reply.firstErrorText;
    if (reply.status != kCompiledStatus) return {};
    const zul::testing::HexImage image = zul::testing::readHex(folder.file("prog.hex"));
    const uint16_t current = readSymbolAddresses(folder.file("prog.sym")).at("@CURRENT_TASK");
    const uint16_t clrf = core == Core::Pic18   ? static_cast<uint16_t>(0x6A00 | (current & 0xFF))
                          : core == Core::Pic14 ? static_cast<uint16_t>(0x0180 | (current & 0x7F))
                                                : static_cast<uint16_t>(0x060 | (current & 0x1F));
    const uint16_t banked = core == Core::Pic18 ? static_cast<uint16_t>(clrf | 0x100) : clrf;
    std::vector<uint32_t> heads;
    for (uint32_t word = 0; word < 0x1000; ++word) {
        const uint16_t w = zul::testing::wordAt(image, word);
        if (w == clrf || w == banked) heads.push_back(core == Core::Pic18 ? word * 2 : word);
    }
    EXPECT_EQ(heads.size(), 2u);
    if (heads.size() != 2) return {};
    const std::vector<uint32_t> head = {heads.back()};
    if (core == Core::Pic12)
        return zul::testing::cyclesAtBreakpoints(folder.file("prog.hex"), "p16f505", head, hits, maxCycles);
    return zul::testing::cyclesAtBreakpoints(folder.file("prog.cod"), "", head, hits, maxCycles);
}

TEST(RtosKernel, MinorCyclesStartOneMinorCycleApart) {
    struct Case {
        const char* use;
        uint32_t clock;
        uint64_t cyclesPerMinor;  // instruction cycles of the timer's count
        uint64_t tick;            // instruction cycles of one timer count
        Core core = Core::Pic18;
    };
    // Prescales from 1:1 (a count shorter than a pass of the wait) to 1:128.
    const Case cases[] = {
        {"timer=0,minor_cycle=10ms", 20000000, 391 * 128, 128},
        {"timer=0,minor_cycle=400us", 4000000, 400, 1},
        {"timer=0,minor_cycle=1ms", 4000000, 500 * 2, 2},
        {"timer=1,minor_cycle=400us", 4000000, 400, 1},
        {"timer=1,minor_cycle=1500us", 4000000, 375 * 4, 4},
        {"timer=1,minor_cycle=5ms", 10000000, 1563 * 8, 8},
        // The 14-bit core: an 8-bit Timer0 (at most 127 counts) and Timer1.
        {"timer=0,minor_cycle=5ms", 4000000, 78 * 64, 64, Core::Pic14},
        {"timer=0,minor_cycle=400us", 4000000, 100 * 4, 4, Core::Pic14},
        {"timer=0,minor_cycle=1ms", 4000000, 125 * 8, 8, Core::Pic14},
        {"timer=1,minor_cycle=400us", 4000000, 400, 1, Core::Pic14},
        {"timer=1,minor_cycle=5ms", 10000000, 1563 * 8, 8, Core::Pic14},
        // The 12-bit core (16F505): the same 8-bit timer 0, its default.
        {"minor_cycle=5ms", 4000000, 78 * 64, 64, Core::Pic12},
        {"timer=0,minor_cycle=400us", 4000000, 100 * 4, 4, Core::Pic12},
        {"timer=0,minor_cycle=1ms", 4000000, 125 * 8, 8, Core::Pic12},
    };
    for (const Case& c : cases)
        for (const uint32_t level : {0u, 9u, 10u}) {
            SCOPED_TRACE(std::string(c.use) + " core " + std::to_string(static_cast<int>(c.core)) + " level " +
                         std::to_string(level));
            const std::string use = c.use;
            const std::string rate = use.substr(use.rfind('=') + 1);  // one task every minor cycle
            const char* head = c.core == Core::Pic12   ? "#include <16F505.h>\n#fuses INTRC_IO,NOWDT,NOMCLR\n"
                               : c.core == Core::Pic14 ? "#include <16F877A.h>\n#fuses HS,NOWDT,NOLVP\n"
                                                       : "#include <18F452.h>\n#fuses HS,NOWDT\n";
            const std::string source = std::string(head) + "#use delay(clock=" + std::to_string(c.clock) +
                                       ")\n#use rtos(" + c.use + ")\nint n;\n#task(rate=" + rate +
                                       ")\nvoid a() { n++; }\n#task()\n"
                                       "void b() { n--; rtos_yield(); n += 2; }\nvoid main() { rtos_run(); }\n";
            const std::vector<uint64_t> starts = cycleStarts(source, 9, 2000000, c.core, level);
            ASSERT_EQ(starts.size(), 9u);
            // The timer runs freely: every start lies on the grid of whole minor cycles, less than one
            // timer count off it, also where a count is shorter than a pass of the wait.
            for (size_t k = 1; k < starts.size(); ++k) {
                const int64_t offGrid =
                    static_cast<int64_t>(starts[k] - starts[0]) - static_cast<int64_t>(k * c.cyclesPerMinor);
                EXPECT_LT(std::abs(offGrid), static_cast<int64_t>(c.tick)) << "cycle " << k;
                const int64_t apart =
                    static_cast<int64_t>(starts[k] - starts[k - 1]) - static_cast<int64_t>(c.cyclesPerMinor);
                EXPECT_LT(std::abs(apart), static_cast<int64_t>(c.tick)) << "cycle " << k;
            }
        }
}

}  // namespace
}  // namespace zul::compiler::test
