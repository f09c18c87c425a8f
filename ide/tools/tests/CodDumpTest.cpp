// The COD dump: gpasm-written files against gpvc, and damaged or unusual files built block by block.
#include "CodDump.h"

#include "Gputils.h"
#include "Gpvc.h"
#include "TempFolder.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <regex>
#include <sstream>

namespace zul {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// A COD file laid out block by block.
class CodImage {
public:
    // Every byte starts as zero, and a table field left at zero means that the table does not
    // exist, so a test sets only the fields it needs.
    explicit CodImage(size_t blocks) : bytes_(blocks * 512, '\0') {}
    // Offsets are not checked, so the block and the position must lie inside the image.
    void u8(size_t block, size_t at, uint8_t value) { bytes_[block * 512 + at] = char(value); }
    // Words are stored low byte first: 0x1234 becomes 34 12.
    void u16(size_t block, size_t at, uint16_t value) {
        u8(block, at, uint8_t(value));
        u8(block, at + 1, uint8_t(value >> 8));
    }
    // A length byte followed by the characters, so a text holds at most 255 of them and takes one
    // byte more than its length.
    void text(size_t block, size_t at, const std::string& value) {
        u8(block, at, uint8_t(value.size()));
        for (size_t i = 0; i < value.size(); ++i) u8(block, at + 1 + i, uint8_t(value[i]));
    }
    // A table is named by its first and last block, both included, in two neighbouring words of
    // the directory.
    void table(size_t directory, size_t field, uint16_t first, uint16_t last) {
        u16(directory, field, first);
        u16(directory, field + 2, last);
    }
    std::string& bytes() { return bytes_; }

private:
    std::string bytes_;
};

// Lines of the dump's section `title` (up to the next blank pair).
std::vector<std::string> section(const std::string& dump, const std::string& title, size_t from = 0,
                                 bool dashes = true) {
    std::vector<std::string> lines;
    // The search starts at `from`, which lets a caller pick the section of a later directory. A
    // missing title and a section without lines both give an empty result, so a test that must
    // tell them apart also searches the dump itself.
    const size_t start = dump.find(title + "\n", from);
    if (start == std::string::npos) return lines;
    std::istringstream in(dump.substr(start));
    std::string line;
    std::getline(in, line);
    // Most titles have a line of dashes under them; the directory page list has none and passes
    // false.
    if (dashes) std::getline(in, line);
    while (std::getline(in, line) && !line.empty()) lines.push_back(line);
    return lines;
}

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
    return text;
}

// What the dump of a gpasm-written COD file and gpvc agree on: for each directory the header
// fields, the code words (by word address), the memory map, the file names and long symbols.
void compareWithGpvc(const std::string& source, const std::string& part, unsigned bytesPerWord) {
    // bytesPerWord is the number of bytes one step of gpvc's addresses covers: 2 for the 14-bit
    // core, where gpvc counts words, and 1 for PIC18, where it counts bytes. It brings both
    // outputs to the same units.
    testing::ScratchFolder folder;
    testing::assembleWithGpasm(source, part, folder.path());
    const fs::path cod = folder.path() / "program.cod";
    const testing::GpvcDump gpvc = testing::readCodWithGpvc(cod);
    std::string error;
    // The ASSERT macros return from the function they stand in, which is why this helper returns
    // void; the checks after them would have nothing to work on.
    ASSERT_TRUE(DumpCodFile(cod, cod.string() + ".txt", (folder.path() / "program.lst").string(), &error)) << error;
    const std::string dump = testing::readTextFile(cod.string() + ".txt");

    // Directories, in chain order.
    static const std::regex page(R"(Directory page #(\d+)\n\nSource path:  (.*)\nDate/Time:    (.*)  (\d+):(\d+)\n)"
                                 R"(Compiler:     (.*)  (.*)  (.*)  COD type=(\d+)\nAddress base: ([0-9A-F]{4})0000\n)"
                                 R"(Processor:    (.*)\n)");
    std::vector<unsigned> gpvcBlocks;
    // gpvc prints block numbers in hexadecimal and the dump prints them in decimal, so both are
    // compared as numbers.
    static const std::regex block(R"(Directory block:\s+([0-9a-f]+))");
    for (auto it = std::sregex_iterator(gpvc.output.begin(), gpvc.output.end(), block); it != std::sregex_iterator();
         ++it)
        gpvcBlocks.push_back(unsigned(std::stoul((*it)[1], nullptr, 16)));
    // The loop below uses one index for both lists, so they must have the same length.
    ASSERT_EQ(gpvcBlocks.size(), gpvc.directories.size());
    std::vector<size_t> starts;
    size_t d = 0;
    for (auto it = std::sregex_iterator(dump.begin(), dump.end(), page); it != std::sregex_iterator(); ++it, ++d) {
        const std::smatch& m = *it;
        // The position of each page is kept so that its own memory map and code table can be found
        // later.
        starts.push_back(size_t(m.position(0)));
        ASSERT_LT(d, gpvc.directories.size());
        const auto& field = gpvc.directories[d];
        EXPECT_EQ(std::stoul(m[1]), gpvcBlocks[d]) << d;
        EXPECT_EQ(m[2].str(), field.at("Source file"));
        EXPECT_EQ(m[3].str(), field.at("Date"));
        const std::string time = field.at("Time");
        // The dump does not pad hours and minutes, so both times are folded into one number: "9:5"
        // and "09:05" both give 905.
        EXPECT_EQ(std::stoi(m[4]) * 100 + std::stoi(m[5]),
                  std::stoi(time.substr(0, 2)) * 100 + std::stoi(time.substr(3)));
        EXPECT_EQ(m[6].str(), field.at("Compiler"));
        EXPECT_EQ(m[7].str(), field.at("Compiler version"));
        EXPECT_EQ(m[8].str(), field.at("Notice"));
        EXPECT_EQ(m[9].str(), field.at("COD file version"));
        // gpvc's hexadecimal digits are raised to upper case to match the dump's.
        EXPECT_EQ(m[10].str(), [&] {
            std::string s = field.at("High word of 64k address");
            for (char& c : s) c = char(std::toupper(c));
            return s;
        }());
        EXPECT_EQ(m[11].str(), field.at("Processor"));
    }
    // Without this count, a page that the pattern failed to match would go unnoticed.
    EXPECT_EQ(d, gpvc.directories.size());

    // Memory map and code words, by word address.
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    std::map<uint32_t, uint16_t> words;
    static const std::regex range(R"(^\s*\d+:\s+([0-9A-F]{4})\s+([0-9A-F]{4})$)");
    static const std::regex row(R"(^([0-9A-F]{2})([0-9A-F]{4}): ((?:[0-9A-F-]{4} ){8})$)");
    for (size_t i = 0; i < starts.size(); ++i) {
        // The 14 skipped characters are the label "Address base: ". The four digits after it are
        // the upper half of a 32-bit address, so "0030" gives 0x300000.
        const uint32_t base =
            uint32_t(std::stoul(dump.substr(dump.find("Address base: ", starts[i]) + 14, 4), nullptr, 16)) << 16;
        std::smatch m;
        for (const std::string& line : section(dump, "Memory Map", starts[i]))
            if (std::regex_match(line, m, range))
                ranges.emplace_back(base + std::stoul(m[1], nullptr, 16), base + std::stoul(m[2], nullptr, 16));
        for (const std::string& line : section(dump, "Code Table", starts[i])) {
            ASSERT_TRUE(std::regex_match(line, m, row)) << line;
            // The two groups join into a six-digit byte address, halved to count words: the third
            // value of row 000010 is word 0x10 / 2 + 2 = 0x0A. Slots shown as dashes are left out
            // of the map.
            const uint32_t address = uint32_t(std::stoul(m[1].str() + m[2].str(), nullptr, 16));
            std::istringstream values(m[3].str());
            std::string value;
            for (uint32_t k = 0; values >> value; ++k)
                if (value != "----") words[address / 2 + k] = uint16_t(std::stoul(value, nullptr, 16));
        }
    }
    // Ends are inclusive, so words 0 to 7 at two bytes each become bytes 0 to 0x0F, from (7 + 1) *
    // 2 - 1.
    std::vector<std::pair<uint32_t, uint32_t>> gpvcRanges;
    for (const auto& [first, last] : gpvc.romRanges)  // gpvc counts words on the 14-bit core
        gpvcRanges.emplace_back(first * bytesPerWord, (last + 1) * bytesPerWord - 1);
    EXPECT_EQ(ranges, gpvcRanges);

    // gpvc's code rows: eight words from a word address (14-bit) or byte address (PIC18).
    std::map<uint32_t, uint16_t> gpvcWords;
    static const std::regex gpvcRow(R"(^([0-9a-f]{6}):((?:\s+[0-9a-f]{4})+)\s*$)");
    std::istringstream output(gpvc.output);
    for (std::string line; std::getline(output, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, gpvcRow)) continue;
        // A PIC18 row at 000100 is a byte address and starts at word 0x80; a 14-bit row already
        // starts at its word.
        const uint32_t first = uint32_t(std::stoul(m[1], nullptr, 16)) / (bytesPerWord == 1 ? 2 : 1);
        std::istringstream values(m[2].str());
        std::string value;
        for (uint32_t k = 0; values >> value; ++k) {
            // Only words inside the memory map are kept, as the dump shows dashes for the others.
            // The ranges come from the dump, but were compared with gpvc's just above.
            const uint32_t byte = (first + k) * 2;
            for (const auto& [a, b] : ranges)
                if (byte >= a && byte <= b) gpvcWords[first + k] = uint16_t(std::stoul(value, nullptr, 16));
        }
    }
    EXPECT_EQ(words, gpvcWords);
    // Two empty maps would also be equal, so this makes sure that words were read at all.
    EXPECT_FALSE(words.empty());

    // File names and long symbols of the first directory.
    std::vector<std::string> files;
    // Whether a file was found depends on the machine, so either mark is accepted and only the
    // name is compared.
    static const std::regex file(R"(^\s*\d+:\s+(?:Found|Not Found)  (.*)$)");
    std::smatch m;
    for (const std::string& line : section(dump, "Source File Name Table"))
        if (std::regex_match(line, m, file)) files.push_back(m[1]);
    std::vector<std::string> gpvcFiles;
    for (const std::string& name : gpvc.files) gpvcFiles.push_back(trimmed(name));
    EXPECT_EQ(files, gpvcFiles);

    // A multimap keeps repeated names. Entries with the same name stay in the order they were
    // added, so both outputs must list them in the same order.
    std::multimap<std::string, uint32_t> symbols;
    static const std::regex symbol(R"(^\s*\d+:\s+\S*\(\d+\)\s+([0-9A-F]{4})      (.*)$)");
    for (const std::string& line : section(dump, "Long Symbol Table"))
        if (std::regex_match(line, m, symbol)) symbols.emplace(m[2], uint32_t(std::stoul(m[1], nullptr, 16)));
    std::multimap<std::string, uint32_t> gpvcSymbols;
    // The dump shows four hexadecimal digits of a value, so gpvc's value is cut to its low 16
    // bits.
    for (const auto& [name, value] : gpvc.symbols) gpvcSymbols.emplace(name, value & 0xFFFF);
    EXPECT_EQ(symbols, gpvcSymbols);
    EXPECT_GT(symbols.size(), 300u);  // the part header's names fill several blocks
}

// The code sits in pieces at words 0, 4 and 0x1F0, with the configuration word far above, so the
// map has gaps that both programs must agree on.
TEST(CodDump, AgreesWithGpvcOnA14BitProgram) {
    compareWithGpvc(R"(  include p16f877a.inc
  __config _WDT_OFF & _HS_OSC
counter equ 0x20
averyveryverylongsymbolnamethatneedsroom equ 0x1234
  org 0
  goto main
  org 4
isr: retfie
main: movlw 5
  movwf counter
loop: decfsz counter, f
  goto loop
  goto main
  org 0x1F0
  dw 0x3FFF, 0x1234
  end
)",
                    "p16f877a", 2);
}

// PIC18 configuration bytes are at 0x300000, beyond the first 64K, so this program also exercises
// a directory page whose address base is not zero.
TEST(CodDump, AgreesWithGpvcOnAPic18ProgramWithConfigurationBytes) {
    compareWithGpvc(R"(  include p18f452.inc
  config WDT=OFF, OSC=HS
  org 0
start: goto main
  org 0x100
main: movlw 5
  nop
  bra main
  end
)",
                    "p18f452", 1);
}

// One directory block with the tables the test fills.
CodImage oneDirectory(size_t blocks) {
    // Fills the fixed directory fields that the page header prints. The area before byte 256 stays
    // zero here; it holds the numbers of the code blocks, one word for each 512 bytes of code, and
    // each test sets those it uses.
    CodImage cod(blocks);
    cod.text(0, 256, "C:\\work\\prog.c");
    cod.text(0, 320, "03Jan25");
    // The time is hours times 100 plus minutes, so 905 is printed as 9:5.
    cod.u16(0, 328, 905);
    cod.text(0, 330, "5.001");
    cod.text(0, 350, "ZULC");
    cod.text(0, 362, "(c) ZUL");
    cod.u16(0, 451, 1);
    cod.text(0, 453, "16F877A");
    return cod;
}

// Block 0 is the directory, and blocks 1 to 5 hold the code, memory map, source names, symbols and
// line records in that order.
TEST(CodDump, SectionsOfOneDirectory) {
    TempFolder folder;
    folder.writeFile("prog.c", "void main()\n{\n   x = 1;\n}\n");
    CodImage cod = oneDirectory(6);
    cod.u16(0, 0, 1);         // code block of bytes 0x000-0x1FF
    cod.table(0, 443, 2, 2);  // memory map
    cod.u16(2, 0, 0x0000);    // first entry 0-0 is listed
    cod.u16(2, 4, 0x0010);
    cod.u16(2, 6, 0x0013);  // bytes 0x10-0x13: two words
    // the third entry (0, 0) ends the map: 0x40 stays unused
    cod.u16(2, 12, 0x0040);
    cod.u16(2, 14, 0x0041);
    // Each word tells its own position, so a wrong address shows in the output: byte 0x10 is word
    // 8 and must print 3008.
    for (size_t k = 0; k < 256; ++k) cod.u16(1, 2 * k, uint16_t(0x3000 + k));
    cod.table(0, 430, 3, 3);  // source names
    cod.text(3, 0, "C:\\work\\prog.c");
    cod.table(0, 426, 4, 4);  // symbols
    cod.text(4, 0, "counter");
    // The type and the value have fixed places after the name field, at 13 and 14, however short
    // the name is.
    cod.u8(4, 13, 4);
    cod.u16(4, 14, 0x0020);
    // Records start at byte 6 and take six bytes each: file number, flags, source line and code
    // address. The second therefore starts at byte 12.
    cod.table(0, 434, 5, 5);  // line records: the header count, then two records
    cod.u8(5, 4, 2);
    cod.u8(5, 6, 0);
    cod.u8(5, 7, 0x80);
    cod.u16(5, 8, 3);
    cod.u16(5, 10, 0x0010);
    cod.u8(5, 12, 0);
    cod.u8(5, 13, 0x04);
    cod.u16(5, 14, 4);
    cod.u16(5, 16, 0x0012);
    const std::string dump =
        CodDumpText(cod.bytes(), {"header 1", "header 2", "0010: MOVLW 1", "0012: MOVWF x"}, folder.path());

    EXPECT_EQ(section(dump, "Directory page list:", 0, false).at(0), "   Block   0 Range: 000000 to 00FFFF");
    EXPECT_NE(
        dump.find("Source path:  C:\\work\\prog.c\nDate/Time:    03Jan25  9:5\n"
                  "Compiler:     ZULC  5.001  (c) ZUL  COD type=1\nAddress base: 00000000\nProcessor:    16F877A\n"),
        std::string::npos);
    EXPECT_EQ(section(dump, "Memory Map"),
              (std::vector<std::string>{"         Start     End", "   0:     0000    0000", "   1:     0010    0013"}));
    // Only words that the map covers are printed although the whole block is filled, and rows
    // without such a word are left out.
    EXPECT_EQ(section(dump, "Code Table"),
              (std::vector<std::string>{"000000: 3000 ---- ---- ---- ---- ---- ---- ---- ",
                                        "000010: 3008 3009 ---- ---- ---- ---- ---- ---- "}));
    // a missing path whose bare name lies beside the COD file is found and read for the line records
    EXPECT_EQ(section(dump, "Source File Name Table"),
              (std::vector<std::string>{"File#      Source File Name", "   0:      Found  C:\\work\\prog.c"}));
    EXPECT_EQ(
        section(dump, "Symbol Table Information"),
        (std::vector<std::string>{" Sym#      Type   Value      Symbol Name", "   0:   BYTE(4)    0020      counter"}));
    // The line after the dashes is blank, so the section is empty; the next check proves that the
    // title and its message are there.
    EXPECT_EQ(section(dump, "Long Symbol Table"), (std::vector<std::string>{}));
    EXPECT_NE(dump.find("Long Symbol Table\n------------------\n\nLong symbol table does not exist\n"),
              std::string::npos);
    EXPECT_NE(dump.find("Debug Message Table\n-------------------\n\n Debug message table does not exist\n"),
              std::string::npos);
    // The first record finds its list line by the address 0010 at the start of the text. The
    // second has the flag for no list line, so its list text stays empty although a line for 0012
    // exists, while its source line is still shown.
    EXPECT_NE(dump.find("Code Address: 0010 Flags: SOURCE_LINE \nList File:   3       > 0010: MOVLW 1\n"
                        "Source file: 0:3     >    x = 1;\n\n"
                        "Code Address: 0012 Flags: NO_LIST_LINE \nList File:   3       > \n"
                        "Source file: 0:4     > }\n\n"),
              std::string::npos)
        << dump;
}

// Damage must never hang the dump or stop it without a message: each case expects the readable
// part followed by an error line, or a walk that simply ends.
TEST(CodDump, DamagedFilesEndWithAnErrorLine) {
    // a directory chain that loops: 0 -> 1 -> 1
    CodImage looping = oneDirectory(2);
    // Field 441 holds the block of the next directory and field 439 the upper half of the address
    // base, so 0x30 prints as 300000. Block 1 points to itself and must still be listed once.
    looping.u16(0, 441, 1);
    looping.u16(1, 441, 1);
    looping.u16(1, 439, 0x30);
    const std::string loop = CodDumpText(looping.bytes(), {}, "");
    EXPECT_EQ(
        section(loop, "Directory page list:", 0, false),
        (std::vector<std::string>{"   Block   0 Range: 000000 to 00FFFF", "   Block   1 Range: 300000 to 30FFFF"}));

    // tables past the end of the file, and a file cut inside its directory
    CodImage cut = oneDirectory(1);
    // The range claims blocks 7 to 65535 in a file of one block, so a walk that did not stop would
    // print thousands of errors.
    cut.table(0, 462, 7, 65535);
    cut.u16(0, 0, 9);
    const std::string past = CodDumpText(cut.bytes(), {}, "");
    EXPECT_NE(past.find("**** Error reading block 9\n"), std::string::npos);
    EXPECT_NE(past.find("**** Error reading block 7\n"), std::string::npos);
    EXPECT_EQ(past.find("**** Error reading block 8\n"), std::string::npos);  // the walk ends at the file's end
    // With 300 of its 512 bytes, block 0 counts as unreadable as a whole, though some of its
    // fields are present.
    const std::string shortFile = CodDumpText(cut.bytes().substr(0, 300), {}, "");
    EXPECT_NE(shortFile.find("**** Error reading block 0\n"), std::string::npos);
    EXPECT_EQ(CodDumpText("", {}, ""), "\n\nDirectory page list:\n**** Error reading block 0\n");

    // a long symbol that would cross its block's end ends the block; the next block goes on
    CodImage symbols = oneDirectory(3);
    // An entry is a length byte, the name, two bytes of type and four of value. "first" takes 1 +
    // 5 + 2 + 4 = 12 bytes, so the next entry starts at 12; with 255 characters that one takes 262
    // and ends where the entry at 274 begins.
    symbols.table(0, 462, 1, 2);
    symbols.text(1, 0, "first");
    symbols.u8(1, 10, 0x12);  // type at 6, value at 8 (high byte first)
    symbols.u8(1, 11, 0x34);
    symbols.text(1, 12, std::string(255, 'a'));
    symbols.u8(1, 274, 240);  // an entry at 274 with 240 characters would end past byte 511
    symbols.text(2, 0, "second");
    const auto lines = section(CodDumpText(symbols.bytes(), {}, ""), "Long Symbol Table");
    // One heading and three symbols. Numbering runs on across blocks, and the entry that did not
    // fit uses up no number.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "   0:       (0)    1234      first");
    EXPECT_EQ(lines[2].substr(lines[2].size() - 10), "aaaaaaaaaa");
    EXPECT_EQ(lines[3], "   2:       (0)    0000      second");
}

// File numbers are stored in one byte that must be read as unsigned: as a signed value, 130 would
// become -126 and match no name.
TEST(CodDump, FileNumbersPast127KeepTheirNames) {
    TempFolder folder;
    const std::string source = folder.writeFile("f130.c", "line one\nline two\n");
    CodImage cod = oneDirectory(20);
    cod.table(0, 430, 1, 17);  // 17 blocks of eight names: files 0 to 135
    // Each name has a 64-byte slot, a length byte and up to 63 characters. File 130 goes to block
    // 1 + 16 = 17 at offset 2 * 64 = 128.
    for (size_t n = 0; n < 136; ++n)
        cod.text(1 + n / 8, (n % 8) * 64, n == 130 ? source : "f" + std::to_string(n) + ".c");
    cod.table(0, 434, 18, 18);
    cod.u8(18, 6, 130);
    cod.u16(18, 8, 2);
    cod.u16(18, 10, 0x20);
    const std::string dump = CodDumpText(cod.bytes(), {}, folder.path());
    EXPECT_NE(dump.find(" 130:      Found  " + source + "\n"), std::string::npos);
    EXPECT_NE(dump.find(" 135:  Not Found  f135.c\n"), std::string::npos);
    EXPECT_NE(dump.find("Source file: 130:2   > line two\n"), std::string::npos);
}

TEST(CodDump, FilesOfARun) {
    TempFolder folder;
    std::string error;
    // A missing COD file must be named in the error and must leave no output file.
    EXPECT_FALSE(DumpCodFile(folder / "none.cod", folder / "none.cod.txt", folder / "none.lst", &error));
    EXPECT_NE(error.find("none.cod"), std::string::npos);
    EXPECT_FALSE(testing::fileExists(folder / "none.cod.txt"));
}

}  // namespace
}  // namespace zul
