// The debugger's instruction texts against gpdasm over every word of both cores: every 14-bit word,
// and every PIC18 word followed by a second word.
//
// Known differences (each listed below with the words it covers):
// - 14-bit 0x0100-0x017F other than CLRF: CLRW here, as the core executes them; gpdasm takes 0x0103 only.
// - 14-bit 0x0061 and PIC18 0x0001: "halt" in gpdasm, an instruction of later cores; "???" and no text here.
// - 14-bit TRIS: the operand is the port number 5 to 7; gpdasm prints the word's low seven bits.
// - PIC18 0x0002: no text here (as 0x0001); gpdasm shows data.
// - PIC18 0xFFFF: NOP(FFFF) here, data in gpdasm.
// - PIC18 LFSR 0xEE40-0xEEFF: the FSR number is read from bits 5-4 and bits 7-6 are ignored; gpdasm
//   requires them to be zero.
// - CALL and GOTO of the 14-bit core show the 11 bits the word holds; gpdasm adds the page of the word's
//   address.
#include "PicDisassembler.h"

#include "Gputils.h"
#include "HexFile.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

namespace zul::debugger {
namespace {

struct Instruction {
    std::string mnemonic;           // lower case; "???", no text and gpdasm's "dw" all read "dw"
    std::vector<int64_t> operands;  // numbers; destination F 1, W 0; a banked file gives access flag 1
    bool operator==(const Instruction&) const = default;
};

std::string lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::vector<std::string> operandTexts(const std::string& text) {
    std::vector<std::string> out;
    std::string token;
    std::istringstream in(text);
    while (std::getline(in, token, ',')) {
        std::string t;
        for (char c : token)
            if (c != ' ') t += c;
        if (!t.empty()) out.push_back(t);
    }
    return out;
}

Instruction theirs(const testing::DisassembledWord& line) {
    Instruction i;
    const std::size_t blank = line.text.find(' ');
    i.mnemonic = line.text.substr(0, blank);
    if (i.mnemonic == "dw" || i.mnemonic.empty()) return {"dw", {}};
    if (blank != std::string::npos)
        for (const std::string& t : operandTexts(line.text.substr(blank)))
            i.operands.push_back(std::stoll(t, nullptr, 16));
    return i;
}

// Ours in the same form. PIC18 file operands become f, then d, then a as gpdasm orders them.
Instruction ours(const std::string& text, bool pic18) {
    Instruction i;
    if (text.empty() || text == "???") return {"dw", {}};
    std::size_t blank = text.find(' ');
    i.mnemonic = lower(text.substr(0, blank));
    if (i.mnemonic == "nop(ffff)") return i;
    if (blank == std::string::npos) return i;
    std::vector<std::string> ops = operandTexts(text.substr(blank));
    if (i.mnemonic == "lfsr") ops[0] = ops[0].substr(3);
    int64_t access = -1;
    for (std::size_t n = 0; n < ops.size(); ++n) {
        std::string op = ops[n];
        if (n > 0 && (op == "F" || op == "W")) {
            i.operands.push_back(op == "F");
            continue;
        }
        if (pic18 && n == 0 && i.mnemonic != "movff" && i.mnemonic != "lfsr" && i.mnemonic != "call" &&
            i.mnemonic != "goto" && i.mnemonic[0] != 'b' && i.mnemonic != "rcall") {
            // a file operand, when the instruction has one (literal forms have two digits and no "x")
            const bool literal = i.mnemonic.size() >= 4 && i.mnemonic.substr(i.mnemonic.size() - 2) == "lw";
            if (!literal && i.mnemonic != "movlb" && i.mnemonic != "return" && i.mnemonic != "retfie") access = 0;
        }
        if (pic18 && (i.mnemonic == "btg" || i.mnemonic == "bsf" || i.mnemonic == "bcf" || i.mnemonic == "btfss" ||
                      i.mnemonic == "btfsc"))
            access = 0;
        if (access >= 0 && n == 0) {
            if (op[0] == 'x') {
                access = 1;
                op.erase(0, 1);
            }
            const std::size_t dot = op.find('.');
            i.operands.push_back(std::stoll(op.substr(0, dot), nullptr, 16) & 0xFF);
            if (dot != std::string::npos) i.operands.push_back(std::stoll(op.substr(dot + 1)));
            continue;
        }
        if (op.find('.') != std::string::npos) {  // 14-bit bit operand
            i.operands.push_back(std::stoll(op.substr(0, op.find('.')), nullptr, 16));
            i.operands.push_back(std::stoll(op.substr(op.find('.') + 1)));
            continue;
        }
        i.operands.push_back(std::stoll(op, nullptr, 16));
    }
    if (i.mnemonic == "call" && pic18) i.operands.resize(2);  // no ",1": fast flag 0
    if (access >= 0) i.operands.push_back(access);
    return i;
}

std::string describe(uint16_t word, const std::string& text, const std::string& gpdasm) {
    char w[8];
    std::snprintf(w, sizeof w, "%04X", word);
    return std::string(w) + ": ours \"" + text + "\", gpdasm \"" + gpdasm + "\"";
}

TEST(PicDisassemblerOracleTest, Core14AgreesWithGpdasmOnEveryWord) {
    testing::ScratchFolder folder;
    std::vector<std::string> unexplained;
    constexpr uint32_t kChunk = 0x1000;  // below the ID and configuration words
    for (uint32_t base = 0; base < 0x4000; base += kChunk) {
        std::vector<uint16_t> words(kChunk);
        for (uint32_t n = 0; n < kChunk; ++n) words[n] = uint16_t(base + n);
        const auto hex = folder.path() / ("core14-" + std::to_string(base) + ".hex");
        testing::writeInhx32(hex, testing::imageOfWords(words));
        const auto lines = testing::disassembleWithGpdasm(hex, "p16f877a");
        ASSERT_EQ(lines.size(), kChunk);
        for (const auto& line : lines) {
            const uint16_t word = line.word;
            ASSERT_EQ(word, base + line.byteAddress);
            const std::string text = DisassembleWord('M', int32_t(line.byteAddress), word);
            Instruction a = ours(text, false), b = theirs(line);
            if ((a.mnemonic == "call" || a.mnemonic == "goto") && !b.operands.empty()) b.operands[0] &= 0x7FF;
            if (a == b) continue;
            if (word >= 0x0100 && word <= 0x017F && a.mnemonic == "clrw" && b.mnemonic == "dw") continue;
            if (word == 0x0061 && b.mnemonic == "halt") continue;
            if (a.mnemonic == "tris" && b.mnemonic == "tris" && a.operands[0] == (b.operands[0] & 7)) continue;
            unexplained.push_back(describe(word, text, line.text));
        }
    }
    EXPECT_TRUE(unexplained.empty()) << unexplained.size() << " words, first: " << unexplained.front();
}

// Every word at an even slot, followed by a second word; rotated so that relative branches stay inside
// program memory, where gpdasm reads them as branches.
TEST(PicDisassemblerOracleTest, Pic18AgreesWithGpdasmOnEveryWord) {
    constexpr uint32_t kRotation = 0x3300, kWords = 0x10000;
    const auto slotOf = [&](uint32_t w) { return 2 * ((w + kRotation) % kWords); };
    const auto secondWordFor = [](uint16_t w) -> uint16_t {
        if ((w & 0xFE00) == 0xEC00 || (w & 0xFF00) == 0xEF00) return uint16_t(0xF000 | ((w * 13u) & 0x3F));
        return uint16_t(0xF000 | ((w * 0x9E3u + 0x5A) & 0xFFF));
    };
    std::vector<uint16_t> image(2 * kWords);
    for (uint32_t w = 0; w < kWords; ++w) {
        image[slotOf(w)] = uint16_t(w);
        image[slotOf(w) + 1] = secondWordFor(uint16_t(w));
    }
    testing::ScratchFolder folder;
    const auto hex = folder.path() / "pic18.hex";
    testing::writeInhx32(hex, testing::imageOfWords(image));
    const auto lines = testing::disassembleWithGpdasm(hex, "p18f452");
    ASSERT_EQ(lines.size(), image.size());
    std::vector<std::string> unexplained;
    for (uint32_t w = 0; w < kWords; ++w) {
        const uint32_t slot = slotOf(w);
        const auto& line = lines[slot];
        ASSERT_EQ(line.word, w);
        const std::string text = DisassembleWord('H', int32_t(slot), uint16_t(w), image[slot + 1]);
        const Instruction a = ours(text, true), b = theirs(line);
        if (a == b) continue;
        if ((w == 0x0001 && b.mnemonic == "halt") || (w == 0x0002 && text.empty())) continue;
        if (w == 0xFFFF && b.mnemonic == "dw") continue;
        if (w >= 0xEE40 && w <= 0xEEFF && a.mnemonic == "lfsr" && b.mnemonic == "dw") continue;
        unexplained.push_back(describe(uint16_t(w), text, line.text));
    }
    EXPECT_TRUE(unexplained.empty()) << unexplained.size() << " words, first: " << unexplained.front();
}

}  // namespace
}  // namespace zul::debugger
