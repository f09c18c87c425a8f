// Differential testing with random programs: the program of a seed (the test harness's generator)
// is built for the host with `cc -fwrapv` (and the undefined-behaviour sanitizer, so a program with
// undefined behaviour is caught as the generator's fault), run there for its expectations, then
// compiled by the staged `zulc` at each optimization level and run in gpsim until it writes `done`;
// its RAM must meet every expectation.
// In: a seed and optimization levels. Out: for each level whether the part agrees with the host, and
// if not how: a wrong value, an internal error, a refused program, a compiler that crashed or hung,
// a program that never finished, or a wrong value where the code meets a known fault of gpsim.
//
//   RandomProgramCheck check = checkRandomProgram(7, {0, 9, 10});
//   for (const LevelOutcome& o : check.outcomes) if (o.kind != Outcome::Agree) ...
#pragma once

#include "RandomProgram.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zul::compiler::test {

// SimulatorFault: a wrong value from a PIC18 image that holds one of the ADDWF forms on an indirect
// register that gpsim 0.31 runs otherwise than the chip (GpsimAddwfFault.h); such a program is
// reported but is no disagreement.
enum class Outcome {
    Agree,
    WrongResult,
    InternalError,
    Refused,
    CompilerFailed,
    DidNotFinish,
    HostFailed,
    SimulatorFault
};

const char* outcomeName(Outcome outcome);

struct LevelOutcome {
    unsigned level = 0;
    Outcome kind = Outcome::Agree;
    std::string detail;  // the first error, the unmet expectations, or what failed
};

struct RandomProgramCheck {
    uint64_t seed = 0;
    std::string source;
    std::string expectations;  // the host's lines, "// expect ..."
    std::vector<LevelOutcome> outcomes;
    // Lines of the generated program left out because their expression needs more than the
    // dialect's 32 bytes of temporaries (error 50): checkRandomProgram runs the program again
    // without them, so the rest of it is still checked. Other programs are checked as generated.
    std::vector<unsigned> overTemporaryLimit;
    // Every level agrees or meets only the simulator's known fault.
    bool agrees() const;
    // The program with its seed, outcomes and expectations as comments: a corpus program as it stands.
    std::string report() const;
};

// shapes: what the program of the seed holds besides the usual (RandomProgramShapes).
RandomProgramCheck checkRandomProgram(uint64_t seed, const std::vector<unsigned>& levels,
                                      const zul::testing::RandomProgramTarget& target = {},
                                      const zul::testing::RandomProgramShapes& shapes = {});
// The same for a program of the generator's form written elsewhere (a saved one, cut down by hand).
RandomProgramCheck checkProgramSource(const std::string& source, const std::vector<unsigned>& levels,
                                      const zul::testing::RandomProgramTarget& target = {});
// The target of a part named on the command line: "16F877A" (one-byte pointers), "16F877A*=16"
// (two-byte pointers) and "16F628A" build with the 14-bit compiler, "12F509" and "16F505" with the 12-bit one (their arrays kept small), "" (or "18F452")
// is the PIC18F452; any other name throws std::invalid_argument.
zul::testing::RandomProgramTarget randomProgramTargetOf(const std::string& part);

}  // namespace zul::compiler::test
