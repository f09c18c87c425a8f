// The output files of C programs compiled by the staged zulc: the HEX image in both forms against
// gpasm's image of the listed instructions with the same #fuses and #id, every listed mnemonic
// against gpdasm, the four listing formats against golden files, and the symbol map, project file,
// call tree and statistics as a compile of a program with calls, a table and an interrupt writes them.
#include "HexDecoding.h"

#include "CompileRunner.h"
#include "Gputils.h"
#include "HexFile.h"

#include "IniFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace zul::compiler {
namespace {

namespace fs = std::filesystem;
using test::decodeHex;
using test::readFile;
using test::readLines;
using test::TempFolder;

// Calls, a constant table, a timer interrupt and branches; it runs in gpsim in the program corpus.
const std::string kCallsProgram = "output_calls_tables_interrupt.c";

// A small program for the golden listings: a call with a parameter, a loop and a compare.
const char* const kGoldenSource = "// Counts up to a limit through a function.\n"
                                  "#device PIC18F452\n"
                                  "#fuses HS,NOWDT,NOLVP\n"
                                  "\n"
                                  "int8 count, limit;\n"
                                  "\n"
                                  "void step(int8 by) {\n"
                                  "   count += by;\n"
                                  "}\n"
                                  "\n"
                                  "void main() {\n"
                                  "   limit = 3;\n"
                                  "   count = 0;\n"
                                  "   while (count < limit)\n"
                                  "      step(1);\n"
                                  "   while (1) ;\n"
                                  "}\n";

std::string corpusSource(const std::string& name) {
    return readFile(std::string(ZUL_SOURCE_DIR) + "/compiler/tests/programs/" + name);
}

class ZulcOutputFiles : public ::testing::Test {
protected:
    // Runs the staged zulc on `name` (written into the folder) with the PIC18 compiler and the given
    // options; fails the test unless it exits 0.
    void compile(const std::string& name, const std::string& source, const std::vector<std::string>& options) {
        const int status = test::runZulc(folder.write(name, source), options, folder.file("zulc.out"));
        ASSERT_EQ(status, 0) << readFile(folder.file("zulc.out"));
    }
    std::string file(const std::string& name) const { return folder.file(name); }

    TempFolder folder;
};

// --- the listing's instructions as gpasm source --------------------------------------------------

std::vector<std::string> splitOperands(const std::string& text) {
    std::vector<std::string> operands;
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, ','))
        if (!item.empty()) operands.push_back(item);
    return operands;
}

// A file-register operand of the listing: "xNN" is bank-selected, "NN" and "FNN" are in the access bank.
std::string fileOperand(const std::string& text, std::string& access) {
    const bool banked = text[0] == 'x';
    access = banked ? "1" : "0";
    return "0x" + text.substr(banked ? 1 : 0);
}

// One listed instruction, such as "BCF    FD0.7", "MOVF   x23,W" or "GOTO   0102 (RETURN)", in gpasm's syntax.
std::string gpasmInstruction(std::string text) {
    const size_t note = text.find(" (RETURN)");
    if (note != std::string::npos) text.erase(note);
    std::istringstream in(text);
    std::string mnemonic, rest;
    in >> mnemonic;
    std::getline(in, rest);
    rest.erase(0, rest.find_first_not_of(' '));
    const std::vector<std::string> operands = splitOperands(rest);
    static const std::regex branch("GOTO|CALL|BRA|RCALL|BZ|BNZ|BC|BNC|BOV|BNOV|BN|BNN");
    static const std::regex literal("SUBLW|IORLW|XORLW|ANDLW|RETLW|MULLW|MOVLW|ADDLW");
    if (operands.empty()) return mnemonic;
    if (mnemonic == "DATA") return "DB 0x" + operands[0] + ", 0x" + operands[1];
    if (mnemonic == "MOVLB" || mnemonic == "RETURN" || mnemonic == "RETFIE") return mnemonic + " " + operands[0];
    if (mnemonic == "MOVFF") return mnemonic + " 0x" + operands[0] + ", 0x" + operands[1];
    if (mnemonic == "LFSR") return mnemonic + " " + operands[0].substr(3) + ", 0x" + operands[1];
    if (std::regex_match(mnemonic, branch))
        return mnemonic + " 0x" + operands[0] + (operands.size() > 1 ? ", " + operands[1] : "");
    if (std::regex_match(mnemonic, literal)) return mnemonic + " 0x" + operands[0];
    std::string access;
    const size_t dot = operands[0].find('.');
    if (dot != std::string::npos) {
        const std::string address = fileOperand(operands[0].substr(0, dot), access);
        return mnemonic + " " + address + ", " + operands[0].substr(dot + 1) + ", " + access;
    }
    const std::string address = fileOperand(operands[0], access);
    if (operands.size() > 1) return mnemonic + " " + address + ", " + (operands[1] == "F" ? "1" : "0") + ", " + access;
    return mnemonic + " " + address + ", " + access;
}

// The code lines of a format-0 listing: byte address and instruction text.
std::map<uint32_t, std::string> listedInstructions(const std::string& listingPath) {
    static const std::regex codeLine("^([0-9A-F]{4,5}):  (.*\\S)\\s*$");
    std::map<uint32_t, std::string> instructions;
    for (const std::string& line : readLines(listingPath)) {
        std::smatch m;
        if (std::regex_match(line, m, codeLine))
            instructions[static_cast<uint32_t>(std::stoul(m[1].str(), nullptr, 16))] = m[2].str();
    }
    return instructions;
}

// The listed instructions, each at its address, with the configuration settings of
// "#fuses HS,NOWDT,NOLVP" and the ID words of "#id 0x1234" (one digit in each word's low byte).
std::string gpasmSourceOf(const std::map<uint32_t, std::string>& instructions) {
    std::ostringstream source;
    source << "        LIST P=18F452\n"
              "        CONFIG OSC=HS, WDT=OFF, LVP=OFF\n";
    for (unsigned k = 0; k < 4; ++k)
        source << "        __IDLOCS 0x" << std::hex << 0x200000 + 2 * k << ", " << k + 1 << "\n"
               << "        __IDLOCS 0x" << 0x200001 + 2 * k << ", 0\n";
    for (const auto& [address, text] : instructions)
        source << "        ORG 0x" << std::hex << address << "\n        " << gpasmInstruction(text) << "\n";
    source << "        END\n";
    return source.str();
}

// Our memory image equals gpasm's. The configuration bytes the part does not implement gpasm
// leaves out; ours are written as 0, what the part reads for them.
void expectSameMemory(const std::map<uint32_t, uint8_t>& ours, const zul::testing::HexImage& gpasm,
                      const std::string& form) {
    for (const auto& [address, byte] : gpasm) {
        const auto found = ours.find(address);
        ASSERT_NE(found, ours.end()) << form << ": nothing at " << std::hex << address;
        EXPECT_EQ(found->second, byte) << form << " at " << std::hex << address;
    }
    for (const auto& [address, byte] : ours)
        if (!gpasm.count(address)) {
            EXPECT_TRUE(address >= 0x300000 && address < 0x300010 && byte == 0)
                << form << ": gpasm has nothing at " << std::hex << address;
        }
}

// The second program reaches its variables above 0x7F through the bank-select register.
TEST_F(ZulcOutputFiles, BothHexFormsHoldTheMemoryGpasmMakesOfTheListedInstructions) {
    for (const std::string& program : {kCallsProgram, std::string("output_banked_variables.c")}) {
        SCOPED_TRACE(program);
        compile("prog.c", corpusSource(program), {"+LN"});
        const std::map<uint32_t, std::string> instructions = listedInstructions(file("prog.lst"));
        ASSERT_GT(instructions.size(), 20u);
        const zul::testing::HexImage gpasm = zul::testing::readHex(
            zul::testing::assembleWithGpasm(gpasmSourceOf(instructions), "p18f452", folder.path()));

        expectSameMemory(decodeHex(readFile(file("prog.hex")), HexForm::Inhx32).bytes, gpasm, "INHX32");
        compile("prog.c", corpusSource(program), {"-L", "+OWH16"});
        expectSameMemory(decodeHex(readFile(file("prog.h16")), HexForm::Inhx16).bytes, gpasm, "INHX16");
    }
}

TEST_F(ZulcOutputFiles, GpdasmReadsEveryListedInstructionAsTheListedMnemonic) {
    compile("prog.c", corpusSource(kCallsProgram), {"+LN"});
    // The #hexcomment line leads the file; gpdasm is handed a copy without it.
    EXPECT_EQ(readLines(file("prog.hex")).front(), "; Calls, a table and a timer interrupt");
    const std::map<uint32_t, std::string> gpdasm = zul::testing::gpdasmMnemonics(file("prog.hex"), "p18f452");
    const std::map<uint32_t, std::string> instructions = listedInstructions(file("prog.lst"));
    std::set<std::string> mnemonics;
    for (const auto& [address, text] : instructions) {
        const std::string mnemonic = text.substr(0, text.find(' '));
        if (mnemonic == "DATA") continue;  // table bytes, not instructions
        ASSERT_TRUE(gpdasm.count(address)) << text;
        EXPECT_EQ(mnemonic, gpdasm.at(address)) << std::hex << address << ": " << text;
        mnemonics.insert(mnemonic);
    }
    // Calls, returns, the table read, the interrupt return and conditional skips are all among them.
    for (const char* expected : {"CALL", "GOTO", "RETURN", "RETFIE", "TBLRD*+", "BTFSC", "MOVFF"})
        EXPECT_TRUE(mnemonics.count(expected)) << expected;
}

// --- the four listing formats ---------------------------------------------------------------------

std::string goldenListing(const std::string& name) {
    return readFile(std::string(ZUL_SOURCE_DIR) + "/compiler/driver/tests/files/golden/" + name);
}

TEST_F(ZulcOutputFiles, ListingsOfTheFourFormatsMatchTheGoldenFiles) {
    const struct {
        const char* option;
        const char* golden;
    } formats[] = {
        {"+LN", "c-list.lst"}, {"+LS", "c-list-opcode.lst"}, {"+LO", "c-list-old.lst"}, {"+LY", "c-list-sym.lst"}};
    for (const auto& format : formats) {
        compile("count.c", kGoldenSource, {format.option});
        std::string listing = readFile(file("count.lst"));
        const std::string where = folder.path().string() + "/";
        for (size_t at; (at = listing.find(where)) != std::string::npos;)
            listing.replace(at, where.size(), "<folder>/");
        EXPECT_EQ(listing, goldenListing(format.golden)) << format.option << "\n" << listing;
    }
}

// --- symbol map, project file, call tree and statistics -------------------------------------------

TEST_F(ZulcOutputFiles, SymbolMapAndProjectFileDescribeTheCompile) {
    compile("prog.c", corpusSource(kCallsProgram), {"+LN"});
    const std::vector<std::string> sym = readLines(file("prog.sym"));
    // Each function's address in the symbol map is where the listing shows its first instruction.
    const std::map<uint32_t, std::string> instructions = listedInstructions(file("prog.lst"));
    static const std::regex codeAddress("^([0-9A-F]{4})  (\\w+)$");
    std::set<std::string> functions;
    for (const std::string& line : sym) {
        std::smatch m;
        if (!std::regex_match(line, m, codeAddress)) continue;
        functions.insert(m[2].str());
        EXPECT_TRUE(instructions.count(std::stoul(m[1].str(), nullptr, 16))) << line;
    }
    EXPECT_EQ(functions, (std::set<std::string>{"on_timer0", "square", "add", "main"}));
    for (const char* line :
         {"Compiler Settings:", "    Processor:      PIC18F452", "    Opt Level:      9", "Output Files:"})
        EXPECT_NE(std::find(sym.begin(), sym.end(), line), sym.end()) << line;
    for (const char* label : {"Errors:      ", "INHX32:      ", "Symbols:     ", "List:        ", "Project:     "})
        EXPECT_NE(std::find(sym.begin(), sym.end(),
                            std::string("    ") + label + folder.path().string() + "/prog." +
                                (label[0] == 'E'   ? "err"
                                 : label[0] == 'I' ? "hex"
                                 : label[0] == 'S' ? "sym"
                                 : label[0] == 'L' ? "lst"
                                                   : "pjt")),
                  sym.end())
            << label;

    zul::IniFile project(file("prog.pjt"));
    ASSERT_TRUE(project.load());
    EXPECT_EQ(project.readString("PROJECT", "Target"), "prog.hex");
    EXPECT_EQ(project.readString("Target Data", "FileList"), file("prog.c"));
    EXPECT_EQ(project.readString("Target Data", "OptionString"), "-p +FH");
    EXPECT_TRUE(std::regex_match(project.readString("PROJECT", "Processor"), std::regex("0x[0-9A-F]{4}")));
}

// +T and +A ask for the call tree and the statistics next to the source.
TEST_F(ZulcOutputFiles, CallTreeAndStatisticsOfACompiledProgram) {
    compile("prog.c", corpusSource(kCallsProgram), {"-L", "+T", "+A"});
    const std::vector<std::string> tree = readLines(file("prog.tre"));
    const std::vector<std::string> expected = {
        "\xC0\xC4prog",
        "   \xC3\xC4main  0/N  Ram=N",
        "   \xB3  \xC3\xC4square  0/N  Ram=N",
        "   \xB3  \xB3  \xC0\xC4@const18  0/N  Ram=N",
        "   \xB3  \xC0\xC4"
        "add  0/N  Ram=N",
        "   \xC0\xC4on_timer0  0/N  Ram=N",
    };
    ASSERT_EQ(tree.size(), expected.size());
    for (size_t i = 0; i < tree.size(); ++i)
        EXPECT_EQ(std::regex_replace(tree[i], std::regex("[0-9]+"), "N"),
                  std::regex_replace(expected[i], std::regex("[0-9]+"), "N"))
            << tree[i];

    // The statistics count the bytes the HEX file holds below the ID words.
    const test::DecodedHex image = decodeHex(readFile(file("prog.hex")), HexForm::Inhx32);
    const size_t programBytes =
        std::count_if(image.bytes.begin(), image.bytes.end(), [](const auto& b) { return b.first < 0x200000; });
    const std::vector<std::string> statistics = readLines(file("prog.sta"));
    ASSERT_GT(statistics.size(), 12u);
    EXPECT_EQ(statistics[1], "ROM used: " + std::to_string(programBytes) + " (1%)");
    const auto files = std::find(statistics.begin(), statistics.end(), "Lines Stmts  %   Files");
    ASSERT_NE(files, statistics.end());
    // Its lines: every line of the source and the one the reader adds after the last line end.
    const std::string source = corpusSource(kCallsProgram);
    const std::string lines = std::to_string(std::count(source.begin(), source.end(), '\n') + 1);
    EXPECT_TRUE(std::regex_match(files[2], std::regex(" +" + lines + " +[0-9]+ 100  " + file("prog.c")))) << files[2];
    const auto functions = std::find(statistics.begin(), statistics.end(), "Page ROM  %  RAM  Functions:");
    ASSERT_NE(functions, statistics.end());
    std::set<std::string> names;
    for (auto row = functions + 2; row != statistics.end() && !row->empty(); ++row)
        names.insert(std::regex_replace(row->substr(row->rfind(' ') + 1), std::regex("[0-9]+"), "N"));
    EXPECT_EQ(names, (std::set<std::string>{"@constN", "on_timerN", "square", "add", "main"}));

    // The segments' used bytes add up to the bytes used.
    const auto segments = std::find(statistics.begin(), statistics.end(), " Segment   Used  Free");
    ASSERT_NE(segments, statistics.end());
    size_t segmentBytes = 0;
    for (auto row = segments + 2; row != statistics.end() && !row->empty(); ++row) {
        std::istringstream fields(*row);
        std::string range;
        size_t used = 0;
        fields >> range >> used;
        segmentBytes += used;
    }
    EXPECT_EQ(segmentBytes, programBytes);
}

// A program whose functions call none other: main's call of the start-up routine is no call.
TEST_F(ZulcOutputFiles, CallTreeIsEmptyWhenNothingCallsAnything) {
    compile("blink.c", readFile(std::string(ZUL_SOURCE_DIR) + "/examples/blink.c"), {"-L", "+T"});
    EXPECT_TRUE(fs::exists(file("blink.tre")));
    EXPECT_EQ(readFile(file("blink.tre")), "");
}

}  // namespace
}  // namespace zul::compiler
