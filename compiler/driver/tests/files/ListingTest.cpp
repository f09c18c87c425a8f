// The listing of a small placed program in the four formats against golden files, its line records
// and line/address table, and every listed instruction checked against gpdasm's reading of the
// same words.
#include "HexDecoding.h"
#include "SmallProgram.h"

#include "HexImage.h"
#include "ListingText.h"

#include "CompileRunner.h"
#include "Gputils.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace zul::compiler {
namespace {

using test::SmallProgram;

std::string golden(const std::string& name) {
    std::ifstream in(std::string(ZUL_SOURCE_DIR) + "/compiler/driver/tests/files/golden/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// On a difference the text written goes next to the test binary, for a look with diff.
void expectGolden(const std::string& actual, const std::string& name) {
    const std::string expected = golden(name);
    EXPECT_FALSE(expected.empty()) << "no golden file " << name;
    if (actual != expected) {
        std::ofstream(std::string(ZUL_TEST_BINARY_DIR) + "/" + name + ".actual", std::ios::binary) << actual;
        ADD_FAILURE() << name << " differs; see " << ZUL_TEST_BINARY_DIR << "/" << name << ".actual";
    }
}

TEST(LineRecords, TextFileLineListFlagAndAnnotations) {
    IntermediateLine line;
    ASSERT_TRUE(ParseIntermediateLine("   x = 6; B   12N:{5}6\r", line));
    EXPECT_EQ(line.text, "   x = 6; ");
    EXPECT_EQ(line.file, 1);
    EXPECT_EQ(line.line, 12);
    EXPECT_FALSE(line.listed);
    EXPECT_EQ(line.annotations, "{5}6");
    // An #include line's record has no blank before it; a colon in the source text stays.
    ASSERT_TRUE(ParseIntermediateLine("a: b;A    3 :", line));
    EXPECT_EQ(line.text, "a: b;");
    EXPECT_TRUE(line.listed);
    EXPECT_FALSE(ParseIntermediateLine("\x1a", line));
    EXPECT_FALSE(ParseIntermediateLine("no record", line));
}

TEST(LineAddressTable, ByLineIndexThenAddressEachWithTheLineItWasGeneratedFor) {
    const SmallProgram program;
    std::vector<std::tuple<uint32_t, uint16_t, uint32_t>> seen;  // address, line index, source line
    for (const LINE_ADDRESS_RECORD& r : program.table.records())
        seen.emplace_back(r.codeAddress, r.statement, r.sourceLine);
    const std::vector<std::tuple<uint32_t, uint16_t, uint32_t>> expected = {
        {0, 4, 3}, {1, 4, 3}, {4, 5, 4}, {5, 5, 4}, {9, 5, 4}, {10, 5, 4}, {11, 5, 4}, {6, 7, 6}, {7, 7, 6}, {8, 9, 8},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(program.table.highestStatement(), 9);
}

TEST(Listing, FourFormatsMatchTheirGoldenFiles) {
    const SmallProgram program;
    expectGolden(test::listingText(program, 0), "list.lst");
    expectGolden(test::listingText(program, 1), "list-opcode.lst");
    expectGolden(test::listingText(program, 2), "list-old.lst");
    expectGolden(test::listingText(program, 3), "list-sym.lst");
}

TEST(Listing, LabelsAndHeaderLineCountsOfTheFormats) {
    EXPECT_EQ(ListingLabel(0), "List");
    EXPECT_EQ(ListingLabel(1), "List/Opcode");
    EXPECT_EQ(ListingLabel(2), "List/Old");
    EXPECT_EQ(ListingLabel(3), "List/Sym");
    EXPECT_EQ(ListingLabel(7), "List/?");
    const SmallProgram program;
    for (uint8_t format : {0, 1, 2}) {
        // The header ends where the first source line begins.
        std::istringstream text(test::listingText(program, format));
        std::string line;
        unsigned count = 0;
        while (std::getline(text, line) && line.find("#device") == std::string::npos) ++count;
        EXPECT_EQ(count, ListingHeaderLineCount(format)) << int(format);
    }
}

// A #build start of 0x10000 puts its upper address digits in front of each code address of the main
// part; the code after the last line record keeps 4 digits.
TEST(Listing, BuildMemoryStartAboveSixteenBitsPrefixesTheAddresses) {
    const SmallProgram program;
    std::istringstream text(test::listingText(program, 0, 0x10000));
    std::vector<std::string> code;
    for (std::string line; std::getline(text, line);)
        if (line.find(":  ") != std::string::npos && line[0] != ' ') code.push_back(line.substr(0, line.find(':')));
    EXPECT_EQ(code, (std::vector<std::string>{"010000", "010008", "01000A", "010012", "010016", "0010"}));
}

// Every code line of the "List" format names the instruction gpdasm reads from the same words.
TEST(Listing, EveryListedInstructionIsTheOneGpdasmReads) {
    const SmallProgram program;
    ProgramImage image;
    image.words.assign(0x4000, 0);
    image.used.assign(0x4000, false);
    for (const auto& [address, word] : program.words) {
        image.words[address] = word;
        image.used[address] = true;
    }
    std::ostringstream hex;
    const std::vector<ROM_DATA_RECORD> none;
    WriteHexText(hex, HexFileContents{.program = image, .romData = none, .partName = "PIC18F452"}, HexForm::Inhx32);
    const test::TempFolder folder;
    const std::string path = folder.write("small.hex", hex.str());
    const std::map<uint32_t, std::string> gpdasm = zul::testing::gpdasmMnemonics(path, "p18f452");

    // Code lines of "List": "0008:  MOVLW  05".
    const std::regex codeLine("^([0-9A-F]{4}):  (\\S+)\\s*(.*)$");
    std::istringstream text(test::listingText(program, 0));
    unsigned checked = 0;
    for (std::string line; std::getline(text, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, codeLine)) continue;
        const uint32_t address = std::stoul(m[1].str(), nullptr, 16);
        ASSERT_TRUE(gpdasm.count(address)) << line;
        EXPECT_EQ(m[2].str(), gpdasm.at(address)) << line;
        ++checked;
    }
    EXPECT_EQ(checked, 6u);  // GOTO, MOVLW, MOVWF, MOVFF, BSF, SLEEP listed; MOVLW, MOVWF of #nolist not
}

}  // namespace
}  // namespace zul::compiler
