#include "CompileSteps.h"

#include <gtest/gtest.h>

using namespace zul;

TEST(CompileSteps, TheOptionWordHoldsTheKeptFilesAndTheDebugBuild) {
    FileFormats f;
    f.keepTre = f.keepSta = f.keepScratch = false;
    EXPECT_EQ(CompileOptionWord(f, false), 0);
    f.keepTre = true;
    EXPECT_EQ(CompileOptionWord(f, false), 0x01);
    f.keepSta = true;
    EXPECT_EQ(CompileOptionWord(f, false), 0x03);
    f.keepScratch = true;
    EXPECT_EQ(CompileOptionWord(f, true), 0x4B);
}

TEST(CompileSteps, TheOutputsOfTheMainFileAreReleased) {
    EXPECT_EQ(
        ReleasedOutputs("/w/blink", "HEX", "LST"),
        (std::vector<std::string>{"/w/blink.HEX", "/w/blink.LST", "/w/blink.sym", "/w/blink.sta", "/w/blink.tre"}));
}

TEST(CompileSteps, TheFirstErrorIsTheFirstLineStartingWithAStarOrError) {
    EXPECT_EQ(FirstErrorLine({">>> Warning 203 ...", "*** Error 12 ...", "*** Error 13 ..."}), 1u);
    EXPECT_EQ(FirstErrorLine({"Memory usage", "Error[12]   m.c 3 : x"}), 1u);
    EXPECT_EQ(FirstErrorLine({"No Errors", "0 Errors, 0 Warnings."}), std::nullopt);
    EXPECT_EQ(FirstErrorLine({}), std::nullopt);
}

TEST(CompileSteps, TheErrorFileCanAskForAnotherCompiler) {
    const int qoe = 1, qoi = 2;
    const std::string unknown = "*** Error 24 \"/w/a.c\" Line 1(9,18): Unknown device type  -- Try ";
    struct Case {
        std::string first;
        int chosen;
        std::optional<int> next;
    };
    const Case cases[] = {
        {unknown + "QOE", qoi, qoe},
        {unknown + "QOI", qoi, std::nullopt},   // the chosen compiler: no switch
        {unknown + "QOE ", qoi, std::nullopt},  // a trailing blank matches no name
        {unknown + "QOX", qoi, std::nullopt},   // no such compiler
        {unknown + "QOUX", qoi, 5},             // a part of a name is enough
        {"Error[24]   /w/a.c 1 : Unknown device type  -- Try QOA", qoi, 0},
        {"*** Error 24 ...", qoi, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompilerToTry({c.first, "1 Errors"}, c.chosen, kCompilerTable), c.next) << c.first;
    EXPECT_EQ(CompilerToTry({}, qoi, kCompilerTable), std::nullopt);
    // Only the first line is looked at.
    EXPECT_EQ(CompilerToTry({"No Errors", unknown + "QOE"}, qoi, kCompilerTable), std::nullopt);
}

TEST(CompileSteps, AFirstErrorStartingWithABlankShowsTheRestOfTheErrorFile) {
    EXPECT_EQ(FirstErrorBoxText(" Out of ROM", {"*** Error 71 ...", "  Seg 00000-00003, 0002 left", "1 Errors"}),
              " Out of ROM\n\n  Seg 00000-00003, 0002 left\n1 Errors\n");
}
