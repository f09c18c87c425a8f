// The flash-write sequences read back from gpdasm (gpsim 0.31 erases a row to 0x00, so what the
// erase and unlock sequences are is checked on the disassembly): FLASHLOAD and FLASHWR are made
// once per compile however many writes call them; FLASHWR unlocks with 0x55/0xAA, starts the write
// and clears WREN after it; ERASE_PROGRAM_EEPROM sets FREE before the call; RCON bit 6 is set
// before program writes on the 18F452 and never on the 18F4520, where it would turn brown-out reset on.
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

}  // namespace
}  // namespace zul::compiler::test
