// The flash-write sequences read back from gpdasm (gpsim 0.31 erases a row to 0x00, so what the
// erase and unlock sequences are is checked on the disassembly): FLASHLOAD and FLASHWR are made
// once per compile however many writes call them; FLASHWR unlocks with 0x55/0xAA, starts the write
// and clears WREN after it; ERASE_PROGRAM_EEPROM sets FREE before the call; RCON bit 6 is set
// before program writes on the 18F452 and never on the 18F4520, where it would turn brown-out reset on;
// each part's write blocks and erase rows shape its block write.
#include "CompileRunner.h"
#include "Gputils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace zul::compiler::test {
namespace {

struct Compiled {
    std::vector<std::string> words;  // gpdasm's text of each instruction, in address order
    std::string symbols;
};

Compiled compile(const std::string& part, const std::string& body)
{
    TempFolder folder;
    CompileRequest request;
    request.source = folder.write("prog.c", "#device " + part + "\nint b[8];\nvoid main()\n{\n" + body + "\n   while (1) ;\n}\n");
    request.hexKind = 0;
    const CompileReply reply = CompilerLibrary("qoi").compile(request);
    EXPECT_EQ(reply.status, 147) << reply.firstErrorText;
    Compiled compiled;
    for (const zul::testing::DisassembledWord& word :
         zul::testing::disassembleWithGpdasm(folder.file("prog.hex"), "p" + part.substr(3)))
        if (!word.text.empty())
            compiled.words.push_back(word.text);
    std::ifstream symbols(folder.file("prog.sym"));
    std::stringstream text;
    text << symbols.rdbuf();
    compiled.symbols = text.str();
    return compiled;
}

size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// True when the instructions hold the run, in order, one after the other (each a prefix of gpdasm's text).
bool holdsRun(const std::vector<std::string>& words, const std::vector<std::string>& run)
{
    for (size_t k = 0; k + run.size() <= words.size(); ++k) {
        size_t n = 0;
        while (n < run.size() && words[k + n].rfind(run[n], 0) == 0)
            ++n;
        if (n == run.size())
            return true;
    }
    return false;
}

bool holds(const std::vector<std::string>& words, const std::string& text)
{
    return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return w.rfind(text, 0) == 0; });
}

TEST(FlashWrites, RoutinesOnceUnlockAndWrenCleared)
{
    const Compiled c = compile("PIC18F452", "   write_program_eeprom(0x6000, 1);\n   write_program_eeprom(0x6010, 2);\n"
                                            "   write_program_memory(0x6100, b, 8);\n   write_program_memory(0x6200, b, 3);\n"
                                            "   erase_program_eeprom(0x6400);");
    EXPECT_EQ(countOf(c.symbols, "@FLASHWR"), 1u) << c.symbols;
    EXPECT_EQ(countOf(c.symbols, "@FLASHLOAD"), 1u) << c.symbols;
    EXPECT_TRUE(holdsRun(c.words, {"movlw 0x55", "movwf 0xa7", "movlw 0xaa", "movwf 0xa7", "bsf 0xa6, 0x1", "nop",
                                   "bcf 0xa6, 0x2"}));
    EXPECT_TRUE(holdsRun(c.words, {"bsf 0xa6, 0x4", "call"}));  // FREE, then FLASHWR erases
    EXPECT_TRUE(holds(c.words, "bsf 0xd0, 0x6"));
}

TEST(FlashWrites, NoSborenOnAPartWithSoftwareBrownOut)
{
    const Compiled c = compile("PIC18F4520", "   write_program_eeprom(0x6000, 1);");
    EXPECT_FALSE(holds(c.words, "bsf 0xd0, 0x6"));
    EXPECT_TRUE(holds(c.words, "tblwt*"));
}

// Each part writes in its own write blocks and erases its own rows: the block write aligns the
// pointer to the block, calls FLASHWR at the block's last byte, and erases when the next byte starts a
// row; FLASHLOAD copies a whole block. A J part's 1,024-byte rows take TBLPTRH's low two bits too.
TEST(FlashWrites, BlockAndRowOfEachScheme)
{
    const struct {
        const char* part;
        std::vector<std::string> alignAndOffset, blockEnd, rowStart, load;
    } cases[] = {
        {"PIC18F452", {"andlw 0x07", "movwf", "movlw 0xf8", "andwf 0xf6, 0x1"}, {"movlw 0x07", "andwf 0xf6, 0x0", "xorlw 0x07"},
         {"addlw 0x01", "andlw 0x3f", "btfss 0xd8, 0x2"}, {"movlw 0xf8", "andwf 0xf6, 0x1", "movlw 0x07"}},
        {"PIC18F14K22", {"andlw 0x0f", "movwf", "movlw 0xf0", "andwf 0xf6, 0x1"}, {"movlw 0x0f", "andwf 0xf6, 0x0", "xorlw 0x0f"},
         {"addlw 0x01", "andlw 0x3f", "btfss 0xd8, 0x2"}, {"movlw 0xf0", "andwf 0xf6, 0x1", "movlw 0x0f"}},
        {"PIC18F4520", {"andlw 0x1f", "movwf", "movlw 0xe0", "andwf 0xf6, 0x1"}, {"movlw 0x1f", "andwf 0xf6, 0x0", "xorlw 0x1f"},
         {"addlw 0x01", "andlw 0x3f", "btfss 0xd8, 0x2"}, {"movlw 0xe0", "andwf 0xf6, 0x1", "movlw 0x1f"}},
        {"PIC18F2620", {"andlw 0x3f", "movwf", "movlw 0xc0", "andwf 0xf6, 0x1"}, {"movlw 0x3f", "andwf 0xf6, 0x0", "xorlw 0x3f"},
         {"addlw 0x01", "andlw 0x3f", "btfss 0xd8, 0x2"}, {"movlw 0xc0", "andwf 0xf6, 0x1", "movlw 0x3f"}},
        {"PIC18F46J11", {"andlw 0x3f", "movwf", "movlw 0xc0", "andwf 0xf6, 0x1"}, {"movlw 0x3f", "andwf 0xf6, 0x0", "xorlw 0x3f"},
         {"movf 0xf7, 0x0", "addlw 0x01", "andlw 0x03", "btfss 0xd8, 0x2"},
         {"movlw 0xc0", "andwf 0xf6, 0x1", "movlw 0x3f"}},
    };
    for (const auto& c : cases) {
        const Compiled compiled = compile(c.part, "   write_program_memory(0x6105, b, 8);\n   write_program_eeprom(0x6000, 1);");
        EXPECT_TRUE(holdsRun(compiled.words, c.alignAndOffset)) << c.part;
        EXPECT_TRUE(holdsRun(compiled.words, c.blockEnd)) << c.part;
        EXPECT_TRUE(holdsRun(compiled.words, c.rowStart)) << c.part;
        EXPECT_TRUE(holdsRun(compiled.words, c.load)) << c.part;
        EXPECT_EQ(countOf(compiled.symbols, "@FLASHLOAD"), 1u) << c.part;
    }
}

}  // namespace
}  // namespace zul::compiler::test
