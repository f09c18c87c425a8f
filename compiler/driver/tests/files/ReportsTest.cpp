// The call-tree and statistics reports and the compiler settings block on figures given directly.
#include "Reports.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zul::compiler {
namespace {

// Gives the report writers figures made by hand, catches their text in a string stream and
// compares it line by line. The call-tree tests start from motor(), change the fields they are
// about and render the result with tree(). The statistics and settings tests fill their own inputs
// and spell out the expected block, so column widths count too. Splitting at newlines means that a
// final newline adds no entry and that empty output gives an empty vector.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// By default a procedure is placed, calls nothing and takes no code or RAM, so a test states only
// what it needs. The code size is in words, though the reports print bytes.
ReportProcedure procedure(const std::string& name, std::vector<uint16_t> callees = {}, uint16_t words = 0,
                          uint16_t ram = 0) {
    ReportProcedure p;
    p.name = name;
    p.callees = std::move(callees);
    p.codeWords = words;
    p.totalBytes = ram;
    p.placed = true;
    return p;
}

std::vector<std::string> tree(const CallTreeInputs& inputs) {
    std::ostringstream out;
    WriteCallTreeReport(out, inputs);
    return linesOf(out.str());
}

// main (1) calls a (2) then b (3); a calls c (4).
CallTreeInputs motor() {
    // Callees are numbers counted from 1, so procedure n is procedures[n - 1] and main's {2, 3}
    // are a and b. A mainProcedure of 0 means there is none.
    return CallTreeInputs{
        .rootName = "motor",
        .mainProcedure = 1,
        .hasLinks = true,
        .procedures = {procedure("main", {2, 3}), procedure("a", {4}), procedure("b"), procedure("c")}};
}

TEST(CallTree, BranchesOfEachLevel) {
    // The byte 0xC3 opens a node with later siblings, 0xC0 the last one, and 0xB3 carries the bar
    // down past a deeper level. The literals are split before "a", "b" and "c" because a hex
    // escape would otherwise take those letters as further digits.
    const std::vector<std::string> expected = {
        "\xC0\xC4motor",
        "   \xC0\xC4main  Ram=0",
        "      \xC3\xC4"
        "a  Ram=0",
        "      \xB3  \xC0\xC4"
        "c  Ram=0",
        "      \xC0\xC4"
        "b  Ram=0",
    };
    EXPECT_EQ(tree(motor()), expected);
}

TEST(CallTree, ARootAddsASubtreeAfterMainsAndABarBelowMain) {
    CallTreeInputs inputs = motor();
    // The new procedure is number 5 and shares c with a, so c is printed twice, once below each
    // caller.
    inputs.procedures.push_back(procedure("isr", {4}));
    inputs.procedures.back().root = true;
    const std::vector<std::string> lines = tree(inputs);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[1], "   \xC3\xC4main  Ram=0");
    for (size_t i = 2; i <= 4; ++i) EXPECT_EQ(lines[i].substr(0, 6), "   \xB3  ") << i;
    EXPECT_EQ(lines[5], "   \xC0\xC4isr  Ram=0");
    EXPECT_EQ(lines[6], "      \xC0\xC4"
                        "c  Ram=0");
}

TEST(CallTree, NodeTextShowsPageSizeInlineRamAndTheProcedureBeingAllocated) {
    CallTreeInputs inputs = motor();
    // 50 words are printed as 100 bytes after the page, giving "0/100". Calls now run main, a, b
    // in a single chain, so c is not reached and four lines remain.
    inputs.procedures[0] = procedure("main", {2}, 50, 7);
    inputs.procedures[1].inlined = true;
    inputs.procedures[1].totalBytes = 3;
    inputs.procedures[1].callees = {3};
    inputs.procedures[2].codeWords = 4;
    // A procedure that did not fit has no page yet, so "?" stands in its place, before 4 words as
    // 8 bytes.
    inputs.procedures[2].fitted = false;
    inputs.procedures[2].beingAllocated = true;
    const std::vector<std::string> lines = tree(inputs);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "   \xC0\xC4main  0/100  Ram=7");
    EXPECT_EQ(lines[2], "      \xC0\xC4"
                        "a  (Inline)  Ram=3");
    EXPECT_EQ(lines[3], "         \xC0\xC4"
                        "b  ?/8  Ram=0 <==");
}

TEST(CallTree, EmptyWithoutCallsOrWithoutMain) {
    CallTreeInputs inputs = motor();
    inputs.hasLinks = false;
    EXPECT_TRUE(tree(inputs).empty());
    inputs = motor();
    inputs.mainProcedure = 0;
    EXPECT_TRUE(tree(inputs).empty());
}

TEST(CallTree, AProcedureOnItsOwnPathIsNotExpandedAgain) {
    CallTreeInputs inputs = motor();
    inputs.procedures[3].callees = {2};  // c calls a: a cycle the call tree normally refuses
    const std::vector<std::string> lines = tree(inputs);
    // The path is main, a, c, a. The second a is printed but its callees are not, which ends the
    // recursion; b then makes the sixth line.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], "      \xB3     \xC0\xC4"
                        "a  Ram=0");
}

// 2.5 goes down to 2 and 3.5 up to 4, while 2.6 and 2.4 simply go to the nearest number. A divisor
// of 0 gives the dividend back.
TEST(Rounding, HalvesToTheEvenNeighbour) {
    EXPECT_EQ(RoundedQuotient(5, 2), 2u);
    EXPECT_EQ(RoundedQuotient(7, 2), 4u);
    EXPECT_EQ(RoundedQuotient(26, 10), 3u);
    EXPECT_EQ(RoundedQuotient(24, 10), 2u);
    EXPECT_EQ(RoundedQuotient(9, 0), 9u);
}

TEST(Statistics, FilesFunctionsAndSegments) {
    StatisticsInputs inputs;
    // The percent column is the share of statements, not of lines: 10 of 40 is 25 and 30 of 40 is
    // 75. The averages divide the 1000 ROM bytes by the totals: 1000 / 60 rounds to 17 and 1000 /
    // 40 is 25.
    inputs.files = {{"/w/motor.c", 40, 10}, {"/w/motor.h", 20, 30}};
    inputs.romUsedBytes = 1000;
    inputs.romBytesWithFragments = 1010;
    inputs.romPercent = 3;
    inputs.romPercentWithFragments = 3;
    inputs.ramMainBytes = 12;
    inputs.ramMainPercent = 1;
    inputs.ramWorstBytes = 20;
    inputs.ramWorstPercent = 2;
    // main's 100 words are 200 bytes, 20% of the ROM used. The inlined helper shows only its RAM,
    // and the unplaced procedure gets no line.
    inputs.procedures = {procedure("main", {}, 100, 5), procedure("helper", {}, 0, 2), procedure("gone")};
    inputs.procedures[1].inlined = true;
    inputs.procedures[2].placed = false;
    // Segments are given in words and printed in bytes. Words 4 to 0x3FFF become 00008-07FFE, the
    // end being the address of the last word; 500 of the 16380 words are used, which leaves 15880
    // words or 31760 bytes free.
    inputs.segments = {{0, 0, 3, 2}, {0, 4, 0x3FFF, 500}};
    std::ostringstream out;
    WriteStatisticsReport(out, inputs);
    const std::vector<std::string> expected = {
        "",
        "ROM used: 1000 (3%)",
        "          1010 (3%) including unused fragments",
        "",
        "          17 Average locations per line",
        "          25 Average locations per statement",
        "",
        "RAM used: 12 (1%) at main() level",
        "          20 (2%) worst case",
        "",
        "Lines Stmts  %   Files",
        "----- ----- ---  -----",
        "   40    10  25  /w/motor.c",
        "   20    30  75  /w/motor.h",
        "----- -----",
        "   60    40 Total",
        "",
        "Page ROM  %  RAM  Functions:",
        "---- --- --- ---  ----------",
        "0    200  20   5  main",
        " Inline        2  helper",
        "",
        " Segment   Used  Free",
        "---------  ----  ----",
        "00000-00006     4  4",
        "00008-07FFE  1000  31760",
        "",
    };
    EXPECT_EQ(linesOf(out.str()), expected);
}

TEST(CompilerSettings, LinesOfTheBlock) {
    // Ten ADC bits are printed as the range 0-1023, the highest value being 2^10 - 1.
    CompilerSettings settings{.processor = "PIC18F452",
                              .pointerBits = 16,
                              .adcResultBits = 10,
                              .optimization = 9,
                              .typeSettings = std::string{1, 16, 11, 9, 10},
                              .icdProvisions = true,
                              .commandLineDefines = {"#define DEBUG 1"}};
    std::ostringstream out;
    WriteCompilerSettings(out, settings);
    EXPECT_EQ(linesOf(out.str()), (std::vector<std::string>{"", "Compiler Settings:", "    Processor:      PIC18F452",
                                                            "    Pointer Size:   16", "    ADC Range:      0-1023",
                                                            "    Opt Level:      9", "    Short,Int,Long: 1,8,16",
                                                            "    Case Sensitive: Yes", "    ICD Provisions: Yes",
                                                            "    Predefined symbols:", "       #define DEBUG 1"}));
    settings.adcResultBits = 0;
    settings.typeSettings[0] = 0;
    settings.icdProvisions = false;
    settings.commandLineDefines.clear();
    std::ostringstream plain;
    WriteCompilerSettings(plain, settings);
    // The full block above has 11 lines. With these settings zeroed, off or empty, five of them
    // are left out.
    EXPECT_EQ(linesOf(plain.str()).size(), 6u);
}

}  // namespace
}  // namespace zul::compiler
