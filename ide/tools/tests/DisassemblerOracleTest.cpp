// The 12-bit and 14-bit disassembler against gpdasm, word by word over every word of each core,
// and against gpasm's own listing for the page resolution of CALL and GOTO.
//
// Where the two disagree on purpose (listed in knownDifference):
// - 14-bit CLRW: every word 0x0100-0x017F that is not CLRF is CLRW; gpdasm takes only 0x0103.
// - 14-bit 0x0061: gpdasm knows it as "halt", an instruction of other cores.
// - TRIS: the operand is the port number (5 to 7); gpdasm prints the word's low seven (14-bit) or
//   three (12-bit) bits, and on the 12-bit core also takes 0x001 as TRIS 1, which is no port.
// - 12-bit BCF 0x00-0x03,0 (0x400-0x403): gpdasm shows them as data words.
// - 12-bit 0xFFF (XORLW 0xFF): gpdasm shows the erased value as a data word.
// A word neither core defines is "???" here and "dw" in gpdasm. CALL and GOTO compare by the
// target bits the word holds; the page resolution is checked against gpasm below.
#include "ImageDisassembler.h"

#include "Gputils.h"
#include "HexFile.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace zul {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

struct Instruction {
    std::string mnemonic;            // lower case; "???" and gpdasm's "dw" both read "dw"
    std::vector<uint32_t> operands;  // numbers; a destination F is 1, W is 0
};

uint32_t number(const std::string& text) {
    if (text == "F") return 1;
    if (text == "W") return 0;
    if (text.rfind("0x", 0) == 0) return uint32_t(std::stoul(text.substr(2), nullptr, 16));
    return uint32_t(std::stoul(text, nullptr, 16));  // a single digit, or a branch target in Addresses style
}

Instruction parse(const std::string& text) {
    Instruction instruction;
    std::istringstream words(std::regex_replace(text, std::regex(","), " "));
    words >> instruction.mnemonic;
    for (char& c : instruction.mnemonic) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (instruction.mnemonic == "???") instruction.mnemonic = "dw";
    for (std::string operand; words >> operand;)
        if (instruction.mnemonic != "dw") instruction.operands.push_back(number(operand));
    return instruction;
}

bool knownDifference(bool core14, uint16_t word, const Instruction& ours, const Instruction& theirs) {
    if (ours.mnemonic == "tris" && theirs.mnemonic == "tris")
        return ours.operands == std::vector<uint32_t>{theirs.operands[0] & 7u};
    if (core14) return (word >= 0x0100 && word <= 0x017F && ours.mnemonic == "clrw") || word == 0x0061;
    return (word >= 0x400 && word <= 0x403) || word == 0xFFF || word == 0x001;
}

// Lists `words` at word addresses 0.. with both disassemblers and reports every disagreement.
std::vector<std::string> disagreements(bool core14, const std::vector<uint16_t>& words, const std::string& part) {
    ScratchFolder folder;
    const fs::path hex = folder.path() / "words.hex";
    testing::writeInhx32(hex, testing::imageOfWords(words));
    std::vector<uint16_t> image(kCodeImageWords, 0xFFFF);
    std::copy(words.begin(), words.end(), image.begin());
    const auto decoder = core14 ? MakeCore14Decoder() : MakeCore12Decoder();
    std::istringstream ours(ListCodeImage(image, *decoder, {LabelStyle::Addresses, NumberFormat::C}));
    std::map<uint32_t, std::string> ourTexts;
    for (std::string line; std::getline(ours, line);)
        ourTexts[uint32_t(std::stoul(line.substr(0, 4), nullptr, 16))] = line.substr(12);

    const uint32_t targetMask = core14 ? 0x7FF : 0x1FF;
    std::vector<std::string> found;
    const auto theirWords = testing::disassembleWithGpdasm(hex, part);
    EXPECT_EQ(theirWords.size(), words.size());
    for (const testing::DisassembledWord& theirs : theirWords) {
        const uint16_t word = words.at(theirs.byteAddress);
        Instruction a = parse(ourTexts.at(theirs.byteAddress)), b = parse(theirs.text);
        if ((a.mnemonic == "call" || a.mnemonic == "goto") && !a.operands.empty()) a.operands[0] &= targetMask;
        if ((a.mnemonic == b.mnemonic && a.operands == b.operands) || knownDifference(core14, word, a, b)) continue;
        char wordText[8];
        std::snprintf(wordText, sizeof wordText, "%04X", word);
        found.push_back(std::string(wordText) + ": " + ourTexts.at(theirs.byteAddress) + " | " + theirs.text);
    }
    return found;
}

std::vector<uint16_t> wordsFrom(uint16_t first, uint16_t last) {
    std::vector<uint16_t> words;
    for (uint32_t w = first; w <= last; ++w) words.push_back(uint16_t(w));
    return words;
}

TEST(DisassemblerOracle, Every14BitWordAgreesWithGpdasm) {
    // Words below 0x2000 are decoded at their own address; the upper half is moved down to be decoded too.
    for (const auto& [first, last] : {std::pair<uint16_t, uint16_t>{0x0000, 0x1FFF}, {0x2000, 0x3FFF}}) {
        const auto found = disagreements(true, wordsFrom(first, last), "p16f877a");
        EXPECT_TRUE(found.empty()) << found.size() << " words differ, the first: " << found.front();
    }
}

TEST(DisassemblerOracle, Every12BitWordAgreesWithGpdasm) {
    const auto found = disagreements(false, wordsFrom(0x000, 0xFFF), "p12f509");
    EXPECT_TRUE(found.empty()) << found.size() << " words differ, the first: " << found.front();
}

// Assembles `source`, then checks that every CALL and GOTO of gpasm's listing reaches the address
// gpasm's symbol table gives its label.
void checkBranchTargets(const std::string& source, const std::string& part, bool core14) {
    ScratchFolder folder;
    const fs::path hex = testing::assembleWithGpasm(source, part, folder.path());
    const std::string listingText = testing::readTextFile(folder.path() / "program.lst");
    std::map<std::string, uint32_t> labels;
    std::map<uint32_t, std::string> branches;
    static const std::regex symbol(R"(^(\w+)\s+([0-9A-F]{8})\s*$)");
    static const std::regex branch(R"(^([0-9A-F]{4})\s+[0-9A-F]{3,4}\s+\d+\s+(?:\w+:)?\s*(call|goto)\s+(\w+)\s*$)",
                                   std::regex::icase);
    std::istringstream lines(listingText);
    std::smatch m;
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_match(line, m, symbol)) labels[m[1]] = uint32_t(std::stoul(m[2], nullptr, 16));
        if (std::regex_match(line, m, branch)) branches[uint32_t(std::stoul(m[1], nullptr, 16))] = m[3];
    }
    ASSERT_GE(branches.size(), 6u) << listingText;

    const std::vector<uint16_t> image = LoadCodeImage(testing::readTextFile(hex), true);
    const auto decoder = core14 ? MakeCore14Decoder() : MakeCore12Decoder();
    for (const auto& [address, label] : branches) {
        const auto target = decoder->BranchTarget(image, uint16_t(address));
        ASSERT_TRUE(target) << std::hex << address;
        EXPECT_EQ(*target, labels.at(label)) << label << " from " << std::hex << address;
    }
}

TEST(DisassemblerOracle, PageSelectionOfGpasmPrograms) {
    checkBranchTargets(R"(  include p16f877a.inc
  org 0
start: pagesel far1
  call far1
  pagesel far2
  goto far2
  org 0x900
far1: pagesel far3
  call far3
  pagesel start
  goto start
  org 0x1A00
far2: pagesel near
  call near
  movlw high far1
  movwf PCLATH
  goto far1
  clrf PCLATH
  goto near
  org 0x1810
far3: pagesel far2
  goto far2
  org 0x10
near: return
  end
)",
                       "p16f877a", true);
    checkBranchTargets(R"(  include p16f57.inc
  org 0
start: pagesel far1
  call far1
  pagesel far2
  goto far2
  org 0x600
far1: retlw 0
  org 0x2F0
far2: pagesel near
  call near
  pagesel far3
  goto far3
  org 0x410
far3: pagesel far1
  call far1
  pagesel start
  goto start
  org 0x10
near: retlw 1
  end
)",
                       "p16f57", false);
}

}  // namespace
}  // namespace zul
