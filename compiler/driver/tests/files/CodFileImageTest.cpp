// The ".cod" file's blocks built from contents given directly: where each table lands, the chain of
// directories, the ROM data above program memory, the memory map's runs, the line symbols' blocks,
// the symbols' "?" of another range and the extended records; every file read back by gpvc too.
#include "HexDecoding.h"

#include "CodFileImage.h"

#include "CompileRunner.h"
#include "Gpvc.h"

#include <gtest/gtest.h>

namespace zul::compiler {
namespace {

using test::programOf;

// A file read back block by block.
struct CodBytes {
    std::string bytes;

    size_t blocks() const { return bytes.size() / kCodBlockSize; }
    // at() throws past the end of the file, so a wrong block number fails the test instead of
    // reading stray memory. The cast keeps a byte such as 0xC8 from turning negative where char is
    // signed.
    uint8_t byte(size_t block, size_t offset) const {
        return static_cast<uint8_t>(bytes.at(block * kCodBlockSize + offset));
    }
    // Words lie low byte first: the bytes 63 0E read as 0x0E63.
    uint16_t word(size_t block, size_t offset) const { return byte(block, offset) | byte(block, offset + 1) << 8; }
    // A text is a length byte followed by that many characters, so the read starts one past the
    // offset.
    std::string text(size_t block, size_t offset) const {
        return bytes.substr(block * kCodBlockSize + offset + 1, byte(block, offset));
    }
    bool zero(size_t block) const {
        return bytes.substr(block * kCodBlockSize, kCodBlockSize) == std::string(kCodBlockSize, '\0');
    }
};

// The parts of the contents that vary between tests; build() gives the rest fixed values. A test
// fills the tables it is about and leaves the others empty.
struct CodCase {
    explicit CodCase(ProgramImage p) : program(std::move(p)) {}

    ProgramImage program;
    std::vector<CodLineSymbol> lines;
    std::vector<CodSymbol> symbols;
    std::vector<CodExtendedRecord> extended;
    // Byte address to value. The map keeps the bytes in address order, whatever order a test adds
    // them in.
    std::map<uint32_t, uint8_t> rom;
    // Line symbols name their file by its index in this list, hence the .file = 0 in the tests.
    std::vector<std::string> sourceNames = {"/work/prog.c"};
};

// The fixed fields come back as constants in the checks: CodTime(9, 5) as 905, and headerLines 10
// as the 0x0A in the line table's first record.
CodBytes build(const CodCase& c) {
    const std::string bytes = BuildCodFile(CodContents{.sourceName = "/work/prog.c",
                                                       .date = CodDate(7, 3, 2026),
                                                       .time = CodTime(9, 5),
                                                       .version = "03.19",
                                                       .compilerName = "QOI",
                                                       .processor = "18F452",
                                                       .program = c.program,
                                                       .sourceNames = c.sourceNames,
                                                       .headerLines = 10,
                                                       .lineSymbols = c.lines,
                                                       .symbols = c.symbols,
                                                       .extended = c.extended,
                                                       .romAboveProgram = c.rom});
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return one.
    EXPECT_EQ(bytes.size() % kCodBlockSize, 0u);
    return CodBytes{bytes};
}

// gpvc's reading of the file.
zul::testing::GpvcDump gpvc(const CodBytes& cod) {
    test::TempFolder folder;
    return zul::testing::readCodWithGpvc(folder.write("prog.cod", cod.bytes));
}

// Word w holds 0x0E00 + w, so word 99 is 0x0E63. No value is 0, so a dropped word cannot pass for
// a written one.
std::map<size_t, uint16_t> hundredWords() {
    std::map<size_t, uint16_t> words;
    for (size_t w = 0; w < 100; ++w) words[w] = static_cast<uint16_t>(0x0E00 + w);
    return words;
}

// The expected layout is block 0 for the directory, 1 to 65 for code, then one block each for the
// map, the names, the line symbols and the symbols: 70 blocks in all.
TEST(CodFileImage, HundredWordsOnASixteenKWordPart) {
    CodCase c(programOf(16384, hundredWords()));
    c.symbols = {{"main", 0x2E, 0}};
    const CodBytes cod = build(c);

    // The directory: its texts and the tables behind the code blocks.
    EXPECT_EQ(cod.text(0, 256), "/work/prog.c");
    EXPECT_EQ(cod.text(0, 320), "07Mar26");
    EXPECT_EQ(cod.word(0, 328), 905);
    EXPECT_EQ(cod.text(0, 330), "03.19");
    EXPECT_EQ(cod.text(0, 350), "QOI");
    EXPECT_EQ(cod.byte(0, 451), 1);
    EXPECT_EQ(cod.text(0, 453), "18F452");
    EXPECT_EQ(cod.word(0, 439), 0);
    EXPECT_EQ(cod.word(0, 441), 0);
    // Code blocks 1 to 65, only block 1 named by the index.
    EXPECT_EQ(cod.word(0, 0), 1);
    // The index has 128 entries of one 512-byte block each, which together span 64K bytes. An
    // entry of 0 means that no block is named for that stretch.
    for (size_t k = 1; k < 128; ++k) EXPECT_EQ(cod.word(0, 2 * k), 0) << k;
    EXPECT_EQ(cod.word(1, 0), 0x0E00);
    EXPECT_EQ(cod.word(1, 2 * 99), 0x0E63);
    EXPECT_EQ(cod.word(1, 2 * 100), 0);
    for (size_t block = 2; block <= 65; ++block) EXPECT_TRUE(cod.zero(block)) << block;
    // The map in block 66 with one run, then names, line symbols and symbols (first and last block
    // of each table), no extended records.
    const std::pair<size_t, uint16_t> tables[] = {{443, 66}, {445, 66}, {430, 67}, {432, 67}, {434, 68},
                                                  {436, 68}, {462, 69}, {464, 69}, {466, 0},  {468, 0}};
    for (const auto& [field, block] : tables) EXPECT_EQ(cod.word(0, field), block) << field;
    EXPECT_EQ(cod.word(66, 0), 0x0000);
    // A run's end is its last byte, not the one after it: 100 words are bytes 0 to 199, and 199 is
    // 0xC7.
    EXPECT_EQ(cod.word(66, 2), 0x00C7);
    EXPECT_EQ(cod.word(66, 4), 0);
    EXPECT_EQ(cod.text(67, 0), "/work/prog.c");
    EXPECT_EQ(cod.blocks(), 70u);

    const zul::testing::GpvcDump dump = gpvc(cod);
    ASSERT_EQ(dump.directories.size(), 1u);
    EXPECT_EQ(dump.directories[0].at("Processor"), "18F452");
    EXPECT_EQ(dump.directories[0].at("Source file"), "/work/prog.c");
    EXPECT_EQ(dump.directories[0].at("Compiler"), "QOI");
    // gpvc prints block numbers in hex, so 0042 is block 66 of the table above.
    EXPECT_EQ(dump.directories[0].at("Rom table start block"), "0042  end block: 0042");
    for (size_t w = 0; w < 100; ++w) EXPECT_EQ(dump.rom.at(2 * w), 0x0E00 + w);
    EXPECT_EQ(dump.symbols.find("main")->second, 0u);
}

TEST(CodFileImage, CodeAtWord0x8000GetsASecondChainedDirectory) {
    // Word 0x8000 is byte 0x10000, the first byte of the second 64K range, so the three words fall
    // into two directories.
    CodCase c(programOf(0x10000, {{0, 0xEF00}, {0x8000, 0x0012}, {0x8001, 0x0013}}));
    c.symbols = {{"low", 0x2E, 0}, {"high", 0x2E, 0x10000}, {"x", 4, 0x20}};
    c.lines = {{.file = 0, .flags = cod_line::BlockStart, .line = 3, .address = 0},
               {.file = 0, .flags = cod_line::BlockStart, .line = 9, .address = 0x10000}};
    const CodBytes cod = build(c);

    EXPECT_EQ(cod.word(0, 439), 0);
    const uint16_t second = cod.word(0, 441);
    // Has to stop the test here: with 0 as the block number, the checks below would read the first
    // directory again.
    ASSERT_NE(second, 0);
    EXPECT_EQ(cod.word(second, 439), 1);
    EXPECT_EQ(cod.word(second, 441), 0);
    EXPECT_EQ(cod.text(second, 453), "18F452");
    // The second range's code: bytes 0 to 3 of its first block.
    const uint16_t code = cod.word(second, 0);
    EXPECT_EQ(cod.word(code, 0), 0x0012);
    EXPECT_EQ(cod.word(code, 2), 0x0013);

    // Each range's line symbols: the other range's address is no program word of it.
    const uint16_t lines0 = cod.word(0, 434), lines1 = cod.word(second, 434);
    // A line record has 6 bytes: file, flags, line (2) and address (2). Record 0 is the header, so
    // the flags of the two symbols lie at 6 + 1 and 12 + 1.
    EXPECT_EQ(cod.byte(lines0, 6 + 1), cod_line::BlockStart);
    EXPECT_EQ(cod.byte(lines0, 12 + 1), cod_line::BlockStart | cod_line::NotCode);
    EXPECT_EQ(cod.byte(lines1, 6 + 1), cod_line::BlockStart | cod_line::NotCode);
    EXPECT_EQ(cod.byte(lines1, 12 + 1), cod_line::BlockStart);
    EXPECT_EQ(cod.word(lines1, 12 + 4), 0);

    // A symbol of the other range has "?" in front; its value keeps only the low 16 bits, high byte first.
    auto symbolNames = [&](uint16_t block) {
        std::vector<std::string> names;
        // An entry takes its length byte, the name, 2 bytes of type and 4 of value, which makes
        // the name's length plus 7. A length of 0 ends the walk.
        for (size_t at = 0; cod.byte(block, at) != 0; at += cod.byte(block, at) + 7u)
            names.push_back(cod.text(block, at));
        return names;
    };
    EXPECT_EQ(symbolNames(cod.word(0, 462)), (std::vector<std::string>{"low", "?high", "x"}));
    EXPECT_EQ(symbolNames(cod.word(second, 462)), (std::vector<std::string>{"?low", "high", "?x"}));
    const uint16_t symbols0 = cod.word(0, 462);
    // "low" takes 3 + 7 = 10 bytes, so "?high" starts at offset 10. The length 12 is given because
    // the literal contains zero bytes.
    EXPECT_EQ(cod.bytes.substr(symbols0 * kCodBlockSize + 10, 12), std::string("\x05?high\x2E\0\0\0\0\0", 12));

    const zul::testing::GpvcDump dump = gpvc(cod);
    ASSERT_EQ(dump.directories.size(), 2u);
    EXPECT_EQ(dump.directories[1].at("High word of 64k address"), "0001");
    EXPECT_EQ(dump.rom.at(0x10000), 0x0012);
    EXPECT_EQ(dump.rom.at(0x10002), 0x0013);
    EXPECT_EQ(dump.symbols.count("?high"), 1u);
    EXPECT_EQ(dump.symbolTypes.at("x"), "c_ushort");
}

TEST(CodFileImage, IdAndConfigurationBytesGetDirectoriesOfTheirOwn) {
    CodCase c(programOf(16384, {{0, 0xEF00}}));
    for (uint32_t i = 0; i < 8; ++i) c.rom[0x200000 + i] = static_cast<uint8_t>(i + 1);
    // Added out of order and without byte 0x300000, so that the run has to start at an odd
    // address.
    c.rom[0x300001] = 0x22;
    c.rom[0x300003] = 0x0E;
    c.rom[0x300002] = 0x0F;
    const CodBytes cod = build(c);

    // The chain runs upwards by address: program memory, then the range at 0x200000, then the one
    // at 0x300000, whose link of 0 ends it.
    const uint16_t id = cod.word(0, 441);
    const uint16_t configuration = cod.word(id, 441);
    EXPECT_EQ(cod.word(configuration, 441), 0);
    EXPECT_EQ(cod.word(id, 439), 0x20);
    EXPECT_EQ(cod.word(configuration, 439), 0x30);
    for (uint16_t d : {id, configuration}) {
        // One code block and one run; no names, line symbols or symbols.
        EXPECT_NE(cod.word(d, 0), 0);
        EXPECT_EQ(cod.word(d, 2), 0);
        const uint16_t map = cod.word(d, 443);
        EXPECT_EQ(cod.word(d, 445), map);
        EXPECT_EQ(cod.word(map, 4), 0);
        EXPECT_EQ(cod.word(map, 6), 0);
        for (size_t field : {430, 432, 434, 436, 462, 464}) EXPECT_EQ(cod.word(d, field), 0) << field;
    }
    EXPECT_EQ(cod.word(cod.word(id, 443), 0), 0);
    EXPECT_EQ(cod.word(cod.word(id, 443), 2), 7);
    // Runs count single bytes: 0x300001 to 0x300003 is the run 1 to 3, not widened to whole words.
    EXPECT_EQ(cod.word(cod.word(configuration, 443), 0), 1);
    EXPECT_EQ(cod.word(cod.word(configuration, 443), 2), 3);
    EXPECT_EQ(cod.word(cod.word(id, 0), 6), 0x0807);

    const zul::testing::GpvcDump dump = gpvc(cod);
    ASSERT_EQ(dump.directories.size(), 3u);
    EXPECT_EQ(dump.rom.at(0x200000), 0x0201);
    EXPECT_EQ(dump.rom.at(0x200006), 0x0807);
    // Byte 0x300000 was not given and reads as 0, so the word is 0x22 above 0x00.
    EXPECT_EQ(dump.rom.at(0x300000), 0x2200);
    EXPECT_EQ(dump.rom.at(0x300002), 0x0E0F);
}

// Every other word used: one run per used word.
std::map<size_t, uint16_t> alternateWords(size_t runs) {
    std::map<size_t, uint16_t> words;
    for (size_t k = 0; k < runs; ++k) words[2 * k] = 0x0012;
    return words;
}

TEST(CodFileImage, MemoryMapHoldsOneHundredTwentyEightRunsToABlockAndAnyNumberOfThem) {
    for (size_t runs : {size_t(128), size_t(129), size_t(2000)}) {
        const CodBytes cod = build(CodCase(programOf(16384, alternateWords(runs))));
        const uint16_t first = cod.word(0, 443), last = cod.word(0, 445);
        // A run takes 4 bytes, so 128 fill a block exactly. 129 runs need 2 blocks and 2000 need
        // 16.
        EXPECT_EQ(last - first + 1u, (runs + 127) / 128) << runs;
        const size_t lastRun = runs - 1;
        // With 129 runs the last is number 128: entry 0 of the second block, bytes 512 to 513.
        const uint16_t block = static_cast<uint16_t>(first + lastRun / 128);
        EXPECT_EQ(cod.word(block, 4 * (lastRun % 128)), 4 * lastRun) << runs;
        EXPECT_EQ(cod.word(block, 4 * (lastRun % 128) + 2), 4 * lastRun + 1) << runs;
    }
}

TEST(CodFileImage, LineSymbolsGoEightyFourToABlock) {
    CodCase c(programOf(16384, hundredWords()));
    // Symbol n is line n + 1 at byte 2n, so a record's expected content follows from its position.
    for (uint16_t n = 0; n < 100; ++n)
        c.lines.push_back(
            {.file = 0, .flags = cod_line::BlockStart, .line = static_cast<uint16_t>(n + 1), .address = 2u * n});
    const CodBytes cod = build(c);
    const uint16_t first = cod.word(0, 434);
    ASSERT_EQ(cod.word(0, 436), first + 1);
    // The header record, then 83 symbols; bytes 504 to 511 stay 0.
    EXPECT_EQ(cod.bytes.substr(first * kCodBlockSize, 6), std::string("\x00\xFF\x00\x00\x0A\x00", 6));
    EXPECT_EQ(cod.word(first, 83 * 6 + 2), 83);
    EXPECT_EQ(cod.bytes.substr(first * kCodBlockSize + 504, 8), std::string(8, '\0'));
    EXPECT_EQ(cod.word(first + 1, 2), 84);
    EXPECT_EQ(cod.word(first + 1, 4), 2 * 83);

    const zul::testing::GpvcDump dump = gpvc(cod);
    ASSERT_GE(dump.lines.size(), 100u);
    for (uint16_t n = 0; n < 100; ++n) {
        const auto found = std::find_if(dump.lines.begin(), dump.lines.end(),
                                        [&](const zul::testing::GpvcLine& l) { return l.sourceLine == n + 1u; });
        ASSERT_NE(found, dump.lines.end()) << n + 1;
        EXPECT_EQ(found->address, 2u * n);
    }
}

TEST(CodFileImage, ExtendedRecordsOnlyWithThemAndNeverSplit) {
    CodCase c(programOf(16384, {{0, 0xEF00}}));
    EXPECT_EQ(build(c).word(0, 466), 0);
    EXPECT_EQ(build(c).word(0, 468), 0);

    // Records of 6 + 200 bytes: two to a block.
    c.extended = {{1, "ZUL Inc. 2 " + std::string(5, '\x01') + std::string(8, '\0')},
                  {0x400, std::string(200, 'a')},
                  {0x400, std::string(200, 'b')},
                  {0x400, std::string(200, 'c')}};
    const CodBytes cod = build(c);
    const uint16_t first = cod.word(0, 466);
    ASSERT_NE(first, 0);
    EXPECT_EQ(cod.word(0, 468), first + 1);
    // The type stands high byte first, and the byte after the "C" is the data's length, 0x18 = 24.
    // The literal is split because "\x01C" would be read as one escape.
    EXPECT_EQ(cod.bytes.substr(first * kCodBlockSize, 17), std::string("\x80\x00\x00\x01"
                                                                       "C\x18"
                                                                       "ZUL Inc. 2 ",
                                                                       17));
    EXPECT_EQ(cod.bytes.substr(first * kCodBlockSize + 30, 6), std::string("\x80\x00\x04\x00"
                                                                           "C\xC8",
                                                                           6));
    EXPECT_EQ(cod.byte(first, 30 + 206 + 6), 'b');
    // The block is used up to 30 + 2 * 206 = 442. The 70 bytes left cannot hold another 206, so
    // they stay 0 and the "c" record opens the next block.
    EXPECT_EQ(cod.byte(first, 30 + 2 * 206), 0);
    EXPECT_EQ(cod.byte(first + 1, 6), 'c');
}

// The date has a two-digit day and year, so 2009 gives "09". The time is hours * 100 + minutes, so
// 23:59 is 2359.
TEST(CodFileImage, DatesAndTimes) {
    EXPECT_EQ(CodDate(1, 1, 2025), "01Jan25");
    EXPECT_EQ(CodDate(31, 12, 2009), "31Dec09");
    EXPECT_EQ(CodTime(0, 0), 0);
    EXPECT_EQ(CodTime(23, 59), 2359);
}

}  // namespace
}  // namespace zul::compiler
