// The random program of a seed is the same on every host: the programs of two seeds, for each part
// the tests generate for and each set of shapes, pinned by their FNV-1a hashes. The seeds of the
// compiler's tests and the corpus were chosen with these programs; a host compiler that drew the
// random numbers in another order (an unsequenced draw) would give other programs.
#include "RandomProgram.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace zul::testing {
namespace {

uint64_t fnv1a(const std::string& text) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (unsigned char c : text) h = (h ^ c) * 0x100000001B3ull;
    return h;
}

RandomProgramTarget targetOf(int part) {
    RandomProgramTarget t;  // 0: the PIC18F452
    if (part == 1) {
        t.device = "PIC16F877A";
        t.compilerMacro = "__QOE__";
        t.compilerFamily = "+FM";
        t.gpsimPart = "p16f877a";
        t.largeArrays = false;
    } else if (part == 2) {
        t.device = "PIC16F505 *=8";
        t.fuses = "INTRC_IO,NOWDT,NOMCLR";
        t.compilerMacro = "__QOA__";
        t.compilerFamily = "+FB";
        t.gpsimPart = "p16f505";
        t.smallRam = true;
        t.largeArrays = false;
    }
    return t;
}

RandomProgramShapes shapesOf(int set) {
    RandomProgramShapes s;  // 0: rich and wide
    if (set == 1) s.rich = false;
    if (set == 2) s.rich = s.wide = false;
    if (set == 3) s.optimizer = true;
    return s;
}

TEST(RandomProgramTest, SameProgramForASeedOnEveryHost) {
    struct Case {
        int part;               // 0 PIC18F452, 1 PIC16F877A, 2 PIC16F505
        int shapes;             // 0 rich, 1 wide only, 2 plain, 3 optimizer
        uint64_t seed1, seed2;  // the hashes of the programs of seeds 1 and 2
    };
    const Case cases[] = {
        {0, 0, 0x507C544202089684ull, 0xD6E3BEF4033335F9ull}, {0, 1, 0x77F00834C023AED9ull, 0x163E52D36AFFA558ull},
        {0, 2, 0xB8001C046BA637FFull, 0x3FA4611CA5E4C635ull}, {0, 3, 0x6B58ACE68F3240BBull, 0xD5448010B802FCB4ull},
        {1, 0, 0xFAAD09AA757B2B3Dull, 0x4074A42EF194A439ull}, {1, 1, 0x390BB1E08C34A3B9ull, 0x31129E48803FAD64ull},
        {1, 2, 0x59500D3479EBA8F9ull, 0x169D59BD128A0EEFull}, {1, 3, 0x6F6663B37FF80EE6ull, 0x33F53AEAB941AE2Aull},
        {2, 0, 0x0F874F46BF09B3D6ull, 0x7B1A5443F020FADEull}, {2, 1, 0xD43F48F6274E9332ull, 0x3AE839720C45EBDAull},
        {2, 2, 0x46519C8DD012A89Aull, 0x8C0BB6B6F2DB4864ull}, {2, 3, 0xB3BBC222C661D509ull, 0x13ECE9DF4891E1A6ull},
    };
    for (const Case& c : cases) {
        const RandomProgramTarget target = targetOf(c.part);
        const RandomProgramShapes shapes = shapesOf(c.shapes);
        EXPECT_EQ(fnv1a(generateRandomProgram(1, target, shapes)), c.seed1)
            << target.device << ", shapes " << c.shapes << ", seed 1";
        EXPECT_EQ(fnv1a(generateRandomProgram(2, target, shapes)), c.seed2)
            << target.device << ", shapes " << c.shapes << ", seed 2";
    }
}

}  // namespace
}  // namespace zul::testing
