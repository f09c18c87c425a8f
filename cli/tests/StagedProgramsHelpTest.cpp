// "--help" of every staged program that takes options, run as a user runs it from a shell: the
// usage on standard output, nothing on standard error, status 0, no window and no settings written.
// Without a display and a Qt platform in the environment, a program that started its windows instead
// would fail at once.
#include "BareProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(StagedProgramsHelp, PrintsTheUsageOnStandardOutputAndEndsWithZero) {
    zul::testing::TempFolder folder;
    struct Case {
        std::string program;
        std::string usage;  // how the printed text starts
    };
    const Case cases[] = {
        {ZUL_ZULC_PROGRAM, "Invoking the command-line compiler: zulc "},
        {ZUL_QEV_PROGRAM, "usage: qev "},
        {ZUL_ICD_PROGRAM, "usage: icd "},
        {ZUL_DEVFORGE_PROGRAM, "usage: devforge "},
        {ZUL_ZULUNIT_PROGRAM, "usage: zulunit "},
    };
    for (const Case& c : cases) {
        const zul::testing::ProcessOutcome o =
            zul::testing::RunBare(c.program, {"--help"}, folder.path(), folder / "config");
        EXPECT_EQ(o.exit, 0) << c.program << "\n" << o.err;
        EXPECT_EQ(o.out.rfind(c.usage, 0), 0u) << c.program << ": " << o.out;
        EXPECT_NE(o.out.find("--help"), std::string::npos) << c.program << ": " << o.out;
        EXPECT_EQ(o.err, "") << c.program;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "config")) << "settings were written";
}

// Without a display the programs with windows say so and end with 1, before Qt could abort.
TEST(StagedProgramsHelp, WindowProgramsWithoutADisplaySaySoAndEndWithOne) {
    zul::testing::TempFolder folder;
    for (const auto& [program, name] : std::vector<std::pair<std::string, std::string>>{
             {ZUL_QEV_PROGRAM, "qev"}, {ZUL_ICD_PROGRAM, "icd"}, {ZUL_DEVFORGE_PROGRAM, "devforge"}}) {
        const zul::testing::ProcessOutcome o = zul::testing::RunBare(program, {}, folder.path(), folder / "config");
        EXPECT_EQ(o.exit, 1) << program << "\n" << o.err;
        EXPECT_EQ(o.err.rfind(name + ": no display to show the windows on", 0), 0u) << program << ": " << o.err;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "config")) << "settings were written";
}

}  // namespace
