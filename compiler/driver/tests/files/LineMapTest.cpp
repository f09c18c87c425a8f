// The line map of the small placed program: source-line, gap and code records in the order of the
// "List" listing, their listing lines, two-word instructions, #nolist and the scope marks.
#include "SmallProgram.h"

#include "LineMap.h"
#include "ListingText.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace zul::compiler {
namespace {

using test::SmallProgram;

LINE_MAP_RECORD source(uint32_t address, uint32_t listing, uint16_t line, uint8_t listed = 1, char mark = ' ',
                       uint16_t number = 0) {
    return {.codeAddress = address,
            .listingLine = listing,
            .sourceLine = line,
            .codeFlag = 0,
            .listedFlag = listed,
            .blockStart = 1,
            .annotationMark = mark,
            .annotationNumber = number};
}

LINE_MAP_RECORD gap(uint32_t address, uint32_t listing, uint16_t line) {
    return {.codeAddress = address, .listingLine = listing, .sourceLine = line, .codeFlag = 0, .listedFlag = 1};
}

LINE_MAP_RECORD code(uint32_t address, uint32_t listing, uint16_t line, uint8_t blockStart, uint8_t listed = 1) {
    return {.codeAddress = address,
            .listingLine = listing,
            .sourceLine = line,
            .codeFlag = 1,
            .listedFlag = listed,
            .blockStart = blockStart};
}

std::vector<LINE_MAP_RECORD> mapOf(const SmallProgram& program, const LineAddressTable& table,
                                   std::function<bool(uint32_t)> inCompilerRoutine = {}) {
    return BuildLineMap(LineMapInputs{
        .lines = program.lines,
        .table = table,
        .listingFormat = 0,
        .headerLines = ListingHeaderLineCount(0),
        .startsTwoWord = [&](uint32_t a) { return program.isa.isTwoWord(program.entryAt(a).code); },
        .labelAddress = [](uint16_t label) { return uint32_t(label) * 100; },
        .inCompilerRoutine = std::move(inCompilerRoutine),
    });
}

TEST(LineMap, RecordsInTheOrderAndOnTheLinesOfTheListing) {
    const SmallProgram program;
    const std::vector<LINE_MAP_RECORD> expected = {
        source(0, 11, 1),
        source(0, 12, 2, 1, 'V', 17),
        source(0, 12, 2, 1, 'V', 18),
        source(0, 13, 3, 1, '{', 500),  // a scope mark names its label's code address
        code(0, 14, 3, 1),              // GOTO: one record for both words
        source(4, 15, 4),
        gap(4, 16, 4),
        code(4, 17, 4, 1),
        code(5, 18, 4, 0),
        gap(9, 19, 4),
        code(9, 20, 4, 1),  // MOVFF
        code(11, 21, 4, 0),
        source(6, 22, 5, 0),  // #nolist: not listed, no listing line of its own
        source(6, 22, 6, 0),
        code(6, 22, 6, 1, 0),
        code(7, 22, 6, 0, 0),
        source(8, 22, 7),
        source(8, 23, 8, 1, '}', 600),
        code(8, 24, 8, 0),  // the last line's code, after the last line record
    };
    EXPECT_EQ(mapOf(program, program.table), expected);
}

// Words 4 and 5, listed under line 4, as a routine the compiler made: they are on no line (line 0,
// file 0), and line 4's record names the line's own first word (9), not the routine's.
TEST(LineMap, TheWordsOfARoutineTheCompilerMadeAreOnNoLine) {
    const SmallProgram program;
    std::vector<LINE_MAP_RECORD> expected = mapOf(program, program.table);
    ASSERT_EQ(expected[5], source(4, 15, 4));
    expected[5] = source(9, 15, 4);
    ASSERT_EQ(expected[6], gap(4, 16, 4));
    expected[6] = gap(4, 16, 0);
    ASSERT_EQ(expected[7], code(4, 17, 4, 1));
    expected[7] = code(4, 17, 0, 1);
    ASSERT_EQ(expected[8], code(5, 18, 4, 0));
    expected[8] = code(5, 18, 0, 0);
    EXPECT_EQ(mapOf(program, program.table, [](uint32_t a) { return a == 4 || a == 5; }), expected);
}

// Each listed record's listing line is the line of the "List" listing that shows it.
TEST(LineMap, ListingLinesAreTheLinesOfTheListing) {
    const SmallProgram program;
    std::vector<std::string> listing;
    std::istringstream text(test::listingText(program, 0));
    for (std::string line; std::getline(text, line);) listing.push_back(line);
    for (const LINE_MAP_RECORD& record : mapOf(program, program.table)) {
        if (record.listedFlag == 0) continue;
        ASSERT_LE(record.listingLine, listing.size());
        const std::string& shown = listing[record.listingLine - 1];
        if (record.codeFlag == 1) {
            char address[8];
            std::snprintf(address, sizeof address, "%04X:", 2 * record.codeAddress);
            EXPECT_EQ(shown.rfind(address, 0), 0u) << shown;
        } else if (record.blockStart == 1) {
            EXPECT_EQ(shown.rfind("....", 0), 0u) << shown;
        } else {
            EXPECT_EQ(shown, "*");
        }
    }
}

TEST(LineMap, WithoutCodeOnlySourceLineRecords) {
    const SmallProgram program;
    const LineAddressTable empty;
    const std::vector<LINE_MAP_RECORD> map = mapOf(program, empty);
    ASSERT_EQ(map.size(), program.lines.size() + 1);  // the annotations V17 V18 give line 2 two records
    for (const LINE_MAP_RECORD& record : map) EXPECT_EQ(record.codeFlag, 0);
}

TEST(LineMap, AnnotationsAreMarksWithNumbers) {
    std::string text = "{5}6L";
    char mark;
    uint16_t number;
    ParseLineAnnotation(text, mark, number);
    EXPECT_EQ(mark, '{');
    EXPECT_EQ(number, 5);
    ParseLineAnnotation(text, mark, number);
    EXPECT_EQ(mark, '}');
    EXPECT_EQ(number, 6);
    ParseLineAnnotation(text, mark, number);
    EXPECT_EQ(mark, 'L');
    EXPECT_EQ(number, 0);
    EXPECT_TRUE(text.empty());
}

}  // namespace
}  // namespace zul::compiler
