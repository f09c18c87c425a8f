// The random-program generator gives a seed the same program whatever compiler built it: the seeds
// the tests keep were chosen for their programs, and the sanitizer build (clang) runs the same seeds
// as the GCC build. Each case's program is known by its FNV-1a hash, taken when its seed was chosen.
#include "RandomProgram.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace zul::testing {
namespace {

uint64_t fnv1a(const std::string& text) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const unsigned char c : text) hash = (hash ^ c) * 0x100000001b3ull;
    return hash;
}

RandomProgramTarget midrange() {
    RandomProgramTarget target;
    target.device = "PIC16F877A";
    target.compilerMacro = "__QOE__";
    target.compilerFamily = "+FM";
    target.gpsimPart = "p16f877a";
    target.largeArrays = false;
    return target;
}

RandomProgramTarget baseline() {
    RandomProgramTarget target;
    target.device = "PIC16F505 *=8";
    target.fuses = "INTRC_IO,NOWDT,NOMCLR";
    target.compilerMacro = "__QOA__";
    target.compilerFamily = "+FB";
    target.gpsimPart = "p16f505";
    target.smallRam = true;
    target.largeArrays = false;
    return target;
}

RandomProgramShapes shapes(bool optimizer, bool wide, bool rich) {
    RandomProgramShapes s;
    s.optimizer = optimizer;
    s.wide = wide;
    s.rich = rich;
    return s;
}

TEST(RandomProgram, ASeedGivesTheSameProgramWhateverCompilerBuiltTheGenerator) {
    struct Case {
        const char* name;
        uint64_t seed;
        RandomProgramTarget target;
        RandomProgramShapes shapes;
        uint64_t hash;
    };
    const Case cases[] = {
        {"PIC18F452 rich", 3, {}, shapes(false, true, true), 0xca0cfe74bd6f2f0aull},
        {"PIC18F452 wide", 2, {}, shapes(false, true, false), 0x163e52d36affa558ull},
        {"PIC18F452 plain", 45, {}, shapes(false, false, false), 0xfe9aefe684053667ull},
        {"PIC18F452 optimizer", 1, {}, shapes(true, true, true), 0x6b58ace68f3240bbull},
        {"PIC16F877A rich", 1, midrange(), shapes(false, true, true), 0xe29b4e4d104582fcull},
        {"PIC16F877A wide", 7, midrange(), shapes(false, true, false), 0x83e07caab731fe0aull},
        {"PIC16F505 rich", 1, baseline(), shapes(false, true, true), 0x3b24c679da5514a1ull},
        {"PIC16F505 rich", 9, baseline(), shapes(false, true, true), 0xc4cb166999067258ull},
    };
    for (const Case& c : cases) {
        const std::string program = generateRandomProgram(c.seed, c.target, c.shapes);
        EXPECT_EQ(fnv1a(program), c.hash) << c.name << " seed " << c.seed;
        EXPECT_EQ(generateRandomProgram(c.seed, c.target, c.shapes), program) << c.name << " seed " << c.seed;
    }
}

}  // namespace
}  // namespace zul::testing
