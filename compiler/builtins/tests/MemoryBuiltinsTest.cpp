// The flash-write sequences read back from gpdasm (gpsim 0.31 erases a row to 0x00, so what the
// erase and unlock sequences are is checked on the disassembly): FLASHLOAD and FLASHWR are made
// once per compile however many writes call them; FLASHWR unlocks with 0x55/0xAA, starts the write
// and clears WREN after it; ERASE_PROGRAM_EEPROM sets FREE before the call; RCON bit 6 is set
// before program writes on the 18F452 and never on the 18F4520, where it would turn brown-out reset on;
// each part's write blocks and erase rows shape its block write. The data-EEPROM registers of every
// PIC18 part are where gputils' header of the part puts them, and the EEPROM built-ins of the parts
// whose EECON1 sits at 0xF7F address those, as do their flash writes and their EEPROM interrupt.
#include "CompileRunner.h"
#include "DeviceDatabase.h"
#include "Gputils.h"
#include "GputilsHeaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace zul::compiler::test {
namespace {

struct Compiled {
    std::vector<std::string> words;  // gpdasm's text of each instruction, in address order
    std::string symbols;
};

// The source, which names the part or includes its header, read back from gpdasm.
Compiled compileProgram(const std::string& part, const std::string& source) {
    TempFolder folder;
    CompileRequest request;
    request.source = folder.write("prog.c", source);
    request.includeDirectories = (std::filesystem::path(ZUL_STAGE_DIR) / "devices").string();
    request.hexKind = 0;
    const CompileReply reply = CompilerLibrary("qoi").compile(request);
    EXPECT_EQ(reply.status, 147) << reply.firstErrorText;
    Compiled compiled;
    for (const zul::testing::DisassembledWord& word :
         zul::testing::disassembleWithGpdasm(folder.file("prog.hex"), "p" + part.substr(3)))
        if (!word.text.empty()) compiled.words.push_back(word.text);
    std::ifstream symbols(folder.file("prog.sym"));
    std::stringstream text;
    text << symbols.rdbuf();
    compiled.symbols = text.str();
    return compiled;
}

Compiled compile(const std::string& part, const std::string& body) {
    return compileProgram(part, "#device " + part + "\nint b[8];\nvoid main()\n{\n" + body + "\n   while (1) ;\n}\n");
}

size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// True when the instructions hold the run, in order, one after the other (each a prefix of gpdasm's text).
bool holdsRun(const std::vector<std::string>& words, const std::vector<std::string>& run) {
    for (size_t k = 0; k + run.size() <= words.size(); ++k) {
        size_t n = 0;
        while (n < run.size() && words[k + n].rfind(run[n], 0) == 0) ++n;
        if (n == run.size()) return true;
    }
    return false;
}

bool holds(const std::vector<std::string>& words, const std::string& text) {
    return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return w.rfind(text, 0) == 0; });
}

TEST(FlashWrites, RoutinesOnceUnlockAndWrenCleared) {
    const Compiled c =
        compile("PIC18F452", "   write_program_eeprom(0x6000, 1);\n   write_program_eeprom(0x6010, 2);\n"
                             "   write_program_memory(0x6100, b, 8);\n   write_program_memory(0x6200, b, 3);\n"
                             "   erase_program_eeprom(0x6400);");
    EXPECT_EQ(countOf(c.symbols, "@FLASHWR"), 1u) << c.symbols;
    EXPECT_EQ(countOf(c.symbols, "@FLASHLOAD"), 1u) << c.symbols;
    EXPECT_TRUE(holdsRun(
        c.words, {"movlw 0x55", "movwf 0xa7", "movlw 0xaa", "movwf 0xa7", "bsf 0xa6, 0x1", "nop", "bcf 0xa6, 0x2"}));
    EXPECT_TRUE(holdsRun(c.words, {"bsf 0xa6, 0x4", "call"}));  // FREE, then FLASHWR erases
    EXPECT_TRUE(holds(c.words, "bsf 0xd0, 0x6"));
}

TEST(FlashWrites, NoSborenOnAPartWithSoftwareBrownOut) {
    const Compiled c =
        compile("PIC18F4520", "   write_program_eeprom(0x6000, 1);\n   write_program_memory(0x6100, b, 8);\n"
                              "   erase_program_eeprom(0x6400);");
    EXPECT_FALSE(holds(c.words, "bsf 0xd0, 0x6"));
    EXPECT_TRUE(holds(c.words, "tblwt*"));
}

// Each part writes in its own write blocks and erases its own rows: the block write aligns the
// pointer to the block, calls FLASHWR at the block's last byte, and erases when the next byte starts a
// row; FLASHLOAD copies a whole block. A J part's 1,024-byte rows take TBLPTRH's low two bits too.
// clang-format off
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
        {"PIC18F24K20", {"andlw 0x0f", "movwf", "movlw 0xf0", "andwf 0xf6, 0x1"}, {"movlw 0x0f", "andwf 0xf6, 0x0", "xorlw 0x0f"},
         {"addlw 0x01", "andlw 0x3f", "btfss 0xd8, 0x2"}, {"movlw 0xf0", "andwf 0xf6, 0x1", "movlw 0x0f"}},
        {"PIC18F45K50", {"andlw 0x3f", "movwf", "movlw 0xc0", "andwf 0xf6, 0x1"}, {"movlw 0x3f", "andwf 0xf6, 0x0", "xorlw 0x3f"},
         {"addlw 0x01", "andlw 0x3f", "btfss 0xd8, 0x2"}, {"movlw 0xc0", "andwf 0xf6, 0x1", "movlw 0x3f"}},
        {"PIC18F66K80", {"andlw 0x3f", "movwf", "movlw 0xc0", "andwf 0xf6, 0x1"}, {"movlw 0x3f", "andwf 0xf6, 0x0", "xorlw 0x3f"},
         {"addlw 0x01", "andlw 0x3f", "btfss 0xd8, 0x2"}, {"movlw 0xc0", "andwf 0xf6, 0x1", "movlw 0x3f"}},
        {"PIC18F97J94", {"andlw 0x3f", "movwf", "movlw 0xc0", "andwf 0xf6, 0x1"}, {"movlw 0x3f", "andwf 0xf6, 0x0", "xorlw 0x3f"},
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
// clang-format on

// Every PIC18 part of devices.dat with a gputils header: EECON1 and EECON2 are the header's; a part
// with data EEPROM has EEDATA and EEADR where the header puts them, and EEADRH after EEADR when it
// has more than 256 bytes; a part whose header names no EEDATA has no data EEPROM in its record.
TEST(EepromRegisters, EveryPic18PartHasItsHeadersAddresses) {
    int parts = 0, moved = 0;
    zul::testing::forEachPartWithHeader(
        std::string(ZUL_STAGE_DIR) + "/utils/devices.dat", FamilyPic18,
        [&](const DEVICE_RECORD& record, const std::map<std::string, uint16_t>& header) {
            if (!header.count("EECON1")) return;  // a part without self-write registers
            ++parts;
            const Pic18EepromRegisters own = Pic18EepromRegistersOf(record);
            moved += own.eecon1 != 0xFA6;
            EXPECT_EQ(own.eecon1, header.at("EECON1"));
            EXPECT_EQ(own.eecon2, header.at("EECON2"));
            const unsigned eepromBytes = record.get(device_field::data_eeprom) * 16u;
            if (!header.count("EEDATA")) {
                EXPECT_EQ(eepromBytes, 0u);
                return;
            }
            EXPECT_EQ(own.eedata, header.at("EEDATA"));
            EXPECT_EQ(own.eeadr, header.at("EEADR"));
            if (eepromBytes > 256) {
                EXPECT_TRUE(header.count("EEADRH"));
                if (header.count("EEADRH")) {
                    EXPECT_EQ(own.eeadr + 1, header.at("EEADRH"));
                }
            }
        });
    EXPECT_GT(parts, 200);
    EXPECT_EQ(moved, 36);  // the K80, the 64/80-pin K22 and K90, the J94 and J99
}

// The EEPROM built-ins of the parts whose EECON1 sits at 0xF7F, read back from gpdasm: the address
// into EEADR:EEADRH, the byte through EEDATA, the unlock through EECON2, and none of the 0xFA6-0xFAA
// registers, which are other peripherals' there (PIR6 at 0xFA6 on the K22 and K90).
TEST(EepromRegisters, MovedRegistersOfTheF7fParts) {
    const std::string body = "   long a = 0x123;\n   b[0] = read_eeprom(a);\n   write_eeprom(a, b[1]);";
    const struct {
        const char* part;
        const char* eedata;
        const char* eeadr;
        const char* eeadrh;
    } cases[] = {
        {"PIC18F66K80", "0x73", "0x74", "0x75"},
        {"PIC18F65K22", "0x61", "0x62", "0x63"},
        {"PIC18F87K90", "0x61", "0x62", "0x63"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        const Compiled compiled = compile(c.part, body);
        const std::string eedata = c.eedata, eeadr = c.eeadr, eeadrh = c.eeadrh;
        EXPECT_TRUE(holdsRun(compiled.words, {"bcf 0x7f, 0x6", "bcf 0x7f, 0x7", "bsf 0x7f, 0x0", "movf " + eedata}));
        EXPECT_TRUE(holdsRun(compiled.words, {"bcf 0x7f, 0x6", "bcf 0x7f, 0x7", "bsf 0x7f, 0x2"}));
        EXPECT_TRUE(
            holdsRun(compiled.words, {"movlw 0x55", "movwf 0x7e", "movlw 0xaa", "movwf 0x7e", "bsf 0x7f, 0x1"}));
        EXPECT_TRUE(holds(compiled.words, "btfsc 0x7f, 0x1"));
        EXPECT_TRUE(holds(compiled.words, "bcf 0x7f, 0x2"));
        const auto names = [&](const std::string& address) {
            return std::any_of(compiled.words.begin(), compiled.words.end(), [&](const std::string& w) {
                return w.find("lw ") == std::string::npos && (w.find(" " + address) != std::string::npos ||
                                                              w.find(" 0xf" + address.substr(2)) != std::string::npos);
            });
        };
        EXPECT_TRUE(names(eeadr));
        EXPECT_TRUE(names(eeadrh));
        for (const char* classic : {"0xa6", "0xa7", "0xa8", "0xa9", "0xaa"}) EXPECT_FALSE(names(classic)) << classic;
    }
}

// The flash writes of the parts whose EECON1 sits at 0xF7F unlock and start through their own EECON2
// and EECON1 (0xF7E/0xF7F, in the access bank of these parts) and never touch 0xFA6/0xFA7, which hold
// PIR6 and another register there; a block write from a row's start erases the row first. The K
// parts, whose brown-out fuse hands control to SBOREN (RCON bit 6), get no BSF RCON,6; the J94/J99,
// which have no data EEPROM, have no ERASE_PROGRAM_EEPROM.
TEST(FlashWrites, F7fPartsUseTheirOwnEecon) {
    for (const char* part : {"PIC18F66K80", "PIC18F87K22", "PIC18F65K90", "PIC18F97J94", "PIC18F86J99"}) {
        SCOPED_TRACE(part);
        const bool j = std::string(part).find('J') != std::string::npos;
        const Compiled c =
            compile(part, std::string("   write_program_memory(0x4400, b, 8);\n   write_program_eeprom(0x4000, 1);\n") +
                              (j ? "" : "   erase_program_eeprom(0x4800);"));
        EXPECT_TRUE(
            holdsRun(c.words, {"bcf 0x7f, 0x6", "bsf 0x7f, 0x7", "bsf 0x7f, 0x2", "movlb 0xf", "movlw 0x55",
                               "movwf 0x7e", "movlw 0xaa", "movwf 0x7e", "bsf 0x7f, 0x1", "nop", "bcf 0x7f, 0x2"}));
        EXPECT_TRUE(holdsRun(c.words, {"bsf 0x7f, 0x4", "tblrd*+", "call"}));
        EXPECT_EQ(holdsRun(c.words, {"bsf 0x7f, 0x4", "call"}), !j);
        EXPECT_TRUE(holds(c.words, "bcf 0x7f, 0x4"));
        for (const std::string& w : c.words) {
            EXPECT_EQ(w.find(" 0xa6"), std::string::npos) << w;
            EXPECT_EQ(w.find(" 0xa7"), std::string::npos) << w;
            // Every EECON access goes through the access bank, never through BSR.
            if (w.find(" 0x7f,") != std::string::npos || w.find(" 0x7e,") != std::string::npos) {
                EXPECT_TRUE(w.ends_with(", 0x0")) << w;
            }
        }
        EXPECT_EQ(holds(c.words, "bsf 0xd0, 0x6"), j);
        EXPECT_EQ(countOf(c.symbols, "@FLASHWR"), 1u);
        EXPECT_EQ(countOf(c.symbols, "@FLASHLOAD"), 1u);
    }
}

// Every PIC18 part with a gputils header has a flash write scheme exactly when its header shows that
// it writes its own flash: it names EECON1 or a write-protect setting (_WRTx); the others (18C, and
// the 18F6310/6390/6393/6410/6490/6493 and 8xxx) refuse program writes as parts that cannot write
// their own program memory.
TEST(FlashWrites, SchemeExactlyWhereThePartWritesItsOwnFlash) {
    DeviceDatabase database(std::string(ZUL_STAGE_DIR) + "/utils/devices.dat");
    int withScheme = 0, without = 0;
    database.ForEachDeviceRecord(
        [&](const DEVICE_RECORD& record) {
            const auto header = zul::testing::headerRegisters(record.name());
            if (header.empty()) return true;
            const bool selfWrites = std::any_of(header.begin(), header.end(), [](const auto& equate) {
                return equate.first == "EECON1" || equate.first.starts_with("_WRT");
            });
            const unsigned block = record.get(device_field::flash_write_block);
            EXPECT_EQ(block != 0, selfWrites) << record.name();
            (block != 0 ? withScheme : without) += 1;
            return true;
        },
        familyBit(FamilyPic18));
    EXPECT_GT(withScheme, 250);
    EXPECT_EQ(without, 20);  // eight 18C parts, twelve 18F63xx/64xx/83xx/84xx
}

// A part that cannot write its own flash but has an external memory bus still writes a word of
// external program memory with WRITE_PROGRAM_EEPROM: two table writes, no flash routine.
TEST(FlashWrites, ExternalProgramMemoryWithoutSelfWrite) {
    for (const char* part : {"PIC18F8410", "PIC18C801"}) {
        SCOPED_TRACE(part);
        const Compiled c = compile(part, "   write_program_eeprom(0x20000, 0x1234);");
        EXPECT_TRUE(holds(c.words, "tblwt*+"));
        EXPECT_TRUE(holds(c.words, "tblwt*"));
        EXPECT_EQ(countOf(c.symbols, "@FLASHWR"), 0u);
    }
}

// The data-EEPROM write-complete interrupt of the K80 (EEIF/EEIE in PIR4/PIE4 bit 6) and of the
// 64/80-pin K22 and K90 (PIR6 0xFA6 / PIE6 0xF60 bit 4): ENABLE_INTERRUPTS sets the part's enable bit,
// as the part header's INT_EEPROM gives it, and the dispatcher tests that enable bit and the flag,
// and the handler's end clears the flag.
TEST(EepromRegisters, WriteCompleteInterruptOfTheF7fParts) {
    const std::string program = "int n;\n#int_eeprom\nvoid done() { n++; }\nvoid main()\n{\n"
                                "   enable_interrupts(INT_EEPROM);\n   enable_interrupts(GLOBAL);\n"
                                "   write_eeprom(1, 2);\n   while (1) ;\n}\n";
    const struct {
        const char* part;
        const char* enable;  // register, bit
        const char* flag;
    } cases[] = {
        {"PIC18F66K80", "0xb6, 0x6", "0xb7, 0x6"},
        {"PIC18F87K22", "0x60, 0x4", "0xa6, 0x4"},
        {"PIC18F65K90", "0x60, 0x4", "0xa6, 0x4"},
        {"PIC18F452", "0xa0, 0x4", "0xa1, 0x4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        const Compiled compiled =
            compileProgram(c.part, "#include <" + std::string(c.part).substr(3) + ".h>\n" + program);
        const std::string enable = c.enable, flag = c.flag;
        EXPECT_TRUE(holds(compiled.words, "bsf " + enable + ", 0x0"));
        EXPECT_TRUE(holdsRun(compiled.words, {"btfss " + enable + ", 0x0", "goto", "btfsc " + flag + ", 0x0", "goto"}));
        EXPECT_TRUE(holds(compiled.words, "bcf " + flag + ", 0x0"));
    }
}

}  // namespace
}  // namespace zul::compiler::test
