// Random programs of a fixed set of seeds agree with the host at optimization levels 0, 9 and 10:
// each is built for the host and for the part and run in gpsim (RandomProgramCheck). A failing seed
// prints the whole program with its expectations, ready to be cut down into a corpus program;
// bench/random-programs.sh runs thousands of seeds the same way.
#include "RandomProgramCheck.h"

#include <gtest/gtest.h>

namespace zul::compiler::test {
namespace {

class RandomPrograms : public ::testing::TestWithParam<uint64_t> {};

TEST_P(RandomPrograms, AgreeWithTheHost)
{
    const RandomProgramCheck check = checkRandomProgram(GetParam(), {0, 9, 10});
    EXPECT_TRUE(check.agrees()) << check.report();
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomPrograms, ::testing::Range<uint64_t>(1, 34));
// Seeds of bulk runs that once disagreed (each a fault of the compiler or of the generator).
INSTANTIATE_TEST_SUITE_P(Found, RandomPrograms, ::testing::Values<uint64_t>(45, 58, 173, 196, 224, 364, 382, 538, 2277, 2466, 2807, 2908));

}  // namespace
}  // namespace zul::compiler::test
