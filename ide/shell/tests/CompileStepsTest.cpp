/*
 * Checks the plain functions that decide what happens around a compile: the option word, the
 * outputs to release, the first error line, the compiler to try next and the text of the error
 * box. The tests need no fixture, since they pass values in and compare what comes back. The last
 * one chains them: a line built from a single error is fed to the functions that find errors,
 * source positions and help numbers.
 */
#include "CompileSteps.h"
#include "OutputLines.h"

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
    // The flags add up: 0x03 from the two kept files, and 0x48 more once keepScratch and the debug
    // argument are both set.
    EXPECT_EQ(CompileOptionWord(f, true), 0x4B);
}

TEST(CompileSteps, TheOutputsOfTheMainFileAreReleased) {
    // The extensions passed in come first, in argument order, then the fixed sym, sta and tre. The
    // vectors are compared whole, so order counts too.
    EXPECT_EQ(
        ReleasedOutputs("/w/blink", "HEX", "LST"),
        (std::vector<std::string>{"/w/blink.HEX", "/w/blink.LST", "/w/blink.sym", "/w/blink.sta", "/w/blink.tre"}));
}

TEST(CompileSteps, TheFirstErrorIsTheFirstLineStartingWithAStarOrError) {
    EXPECT_EQ(FirstErrorLine({">>> Warning 203 ...", "*** Error 12 ...", "*** Error 13 ..."}), 1u);
    EXPECT_EQ(FirstErrorLine({"Memory usage", "Error[12]   m.c 3 : x"}), 1u);
    // Both lines contain "Errors" but neither starts with the word or a star. nullopt is needed
    // for "none" because 0 is a valid index.
    EXPECT_EQ(FirstErrorLine({"No Errors", "0 Errors, 0 Warnings."}), std::nullopt);
    EXPECT_EQ(FirstErrorLine({}), std::nullopt);
}

TEST(CompileSteps, TheErrorFileCanAskForAnotherCompiler) {
    // Positions in kCompilerTable. Reordering that table changes these numbers and the 5 and 0
    // expected below.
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
    // The line holding the error itself is left out; the message, an empty line and the lines
    // after it make up the text.
    EXPECT_EQ(FirstErrorBoxText(" Out of ROM", {"*** Error 71 ...", "  Seg 00000-00003, 0002 left", "1 Errors"}),
              " Out of ROM\n\n  Seg 00000-00003, 0002 left\n1 Errors\n");
}

// An error file the compiler could not write: its first error stands for it, as a line the Output
// window follows to the source and offers help on.
TEST(CompileSteps, AnUnwrittenErrorFileIsStoodForByTheCompilersFirstError) {
    const std::string line =
        FirstErrorAsLine("File can not be opened for write   /ro/p452.err", "/ro/p452.c", 1, 0, 1, 14);
    EXPECT_EQ(line, "*** Error 14 \"/ro/p452.c\" Line 1(0,1): File can not be opened for write   /ro/p452.err");
    EXPECT_EQ(FirstErrorLine({line}), 0u);
    const auto position = ErrorLinePosition(QString::fromStdString(line));
    ASSERT_TRUE(position);
    EXPECT_EQ(position->file, QStringLiteral("/ro/p452.c"));
    EXPECT_EQ(position->line, 1);
    // Error number 14 comes back as 1014 for the help lookup.
    EXPECT_EQ(MessageHelpNumber(QString::fromStdString(line)), 1014);
}
