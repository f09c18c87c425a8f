// The HEX and binary images on program words and ROM data given directly: the records, their
// addresses and counts in both HEX forms, the comment lines, the last program word, and the
// memory both forms describe, checked against gpasm's image of the same words.
#include "HexDecoding.h"

#include "HexImage.h"
#include "HexOutput.h"

#include "Gputils.h"
#include "HexFile.h"

#include "CompileRunner.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zul::compiler {
namespace {

using test::dataRecord;
using test::decodeHex;
using test::hexLines;
using test::programOf;

// Feeds program words, ROM data and comments straight to the HEX and binary writers and compares
// the result with exact lines, decoded memory or gpasm's own output. HexCase holds the optional
// inputs, and hexText passes them with the program to WriteHexText and returns the text. Tests on
// record layout compare lines, while tests on memory content go through decodeHex. The binary
// tests call BinaryImageBytes directly.
struct HexCase {
    // Without a value, unused words are left out and break the records; with one, every program
    // word is written.
    std::optional<uint16_t> fill;
    uint32_t memoryStart = 0;
    std::vector<ROM_DATA_RECORD> romData;
    std::vector<std::string> leading;
    std::vector<std::string> trailing;
};

std::string hexText(const ProgramImage& program, HexForm form, const HexCase& c = {}) {
    std::ostringstream out;
    WriteHexText(out,
                 HexFileContents{.program = program,
                                 .fill = c.fill,
                                 .memoryStart = c.memoryStart,
                                 .romData = c.romData,
                                 .leadingComments = c.leading,
                                 .trailingComments = c.trailing,
                                 .partName = "PIC18F452"},
                 form);
    return out.str();
}

TEST(HexImage, GapsAndSixteenByteBoundariesStartNewRecords) {
    // A GOTO at word 0 and a procedure at words 4 to 9.
    const ProgramImage program = programOf(
        0x4000,
        {{0, 0xEF04}, {1, 0xF000}, {4, 0x0E01}, {5, 0x6E20}, {6, 0x0E02}, {7, 0x6E21}, {8, 0x0012}, {9, 0x0000}});
    // Words 4 to 9 are bytes 0x08 to 0x13, so the run splits at 0x10 into 8 and 4 bytes, low byte
    // of each word first. Word 9 is written although it is 0x0000, because the used flag decides
    // and not the value.
    EXPECT_EQ(hexLines(hexText(program, HexForm::Inhx32)),
              (std::vector<std::string>{":020000040000FA", dataRecord(4, 0x0000, {0x04, 0xEF, 0x00, 0xF0}),
                                        dataRecord(8, 0x0008, {0x01, 0x0E, 0x20, 0x6E, 0x02, 0x0E, 0x21, 0x6E}),
                                        dataRecord(4, 0x0010, {0x12, 0x00, 0x00, 0x00}), ":00000001FF", ";PIC18F452"}));
}

TEST(HexImage, FillValueWritesEveryWordInAlignedRecordsOfSixteenBytes) {
    HexCase c;
    c.fill = 0x1111;
    const std::vector<std::string> lines = hexLines(hexText(programOf(64, {{3, 0x1234}}), HexForm::Inhx32, c));
    // One extended address record, then 64 words or 128 bytes in eight records of 16, then the end
    // record and the part name.
    ASSERT_EQ(lines.size(), 1u + 8 + 2);
    for (uint16_t k = 0; k < 8; ++k) {
        std::vector<uint8_t> data(16, 0x11);
        if (k == 0) {
            // Word 3 starts at byte 6, and its low byte 0x34 comes first.
            data[6] = 0x34;
            data[7] = 0x12;
        }
        EXPECT_EQ(lines[1 + k], dataRecord(16, uint16_t(16 * k), data));
    }
}

TEST(HexImage, Inhx16CarriesWordAddressesWordCountsAndHighBytesFirst) {
    EXPECT_EQ(hexLines(hexText(programOf(0x4000, {{8, 0x1234}}), HexForm::Inhx16))[1], ":010008001234B1");
}

// The last program word is written once, whatever its value, with or without a fill value.
TEST(HexImage, LastProgramWordIsWrittenOnceWhateverItsValue) {
    // 0xFFFF equals the fill value used below, so it shows that a used word is not dropped or
    // repeated for matching the fill.
    for (uint16_t last : {uint16_t(0x3FFF), uint16_t(0xFFFF), uint16_t(0x0012)}) {
        for (std::optional<uint16_t> fill : {std::optional<uint16_t>(), std::optional<uint16_t>(0xFFFF)}) {
            HexCase c;
            c.fill = fill;
            const std::string text = hexText(programOf(16, {{0, 0x0E05}, {15, last}}), HexForm::Inhx32, c);
            const test::DecodedHex image = decodeHex(text, HexForm::Inhx32);
            // Word 15 starts at byte 30. The decoded map keeps just the last value for an address,
            // so a second write of the same value would show only in this count.
            EXPECT_EQ(image.timesWritten.at(30), 1) << std::hex << last;
            EXPECT_EQ(image.bytes.at(30), last & 0xFF);
            EXPECT_EQ(image.bytes.at(31), last >> 8);
        }
    }
}

TEST(HexImage, ConfigurationAndIdRecordsFollowTheirExtendedAddresses) {
    HexCase c;
    // The higher address is given first on purpose: the records must keep the order of the list.
    // Each one needs its own type 04 record, 0x0030 and then 0x0020, after which the 16-bit
    // address starts again at 0.
    c.romData = {{.address = 0x300000, .bytes = {0x00, 0x22}}, {.address = 0x200000, .bytes = {1, 0, 2, 0}}};
    const std::vector<std::string> lines = hexLines(hexText(programOf(0x4000, {{0, 0x0012}}), HexForm::Inhx32, c));
    EXPECT_EQ(lines, (std::vector<std::string>{":020000040000FA", dataRecord(2, 0, {0x12, 0x00}), ":020000040030CA",
                                               dataRecord(2, 0, {0x00, 0x22}), ":020000040020DA",
                                               dataRecord(4, 0, {1, 0, 2, 0}), ":00000001FF", ";PIC18F452"}));
}

TEST(HexImage, BuildMemoryStartShiftsEveryProgramRecord) {
    HexCase c;
    c.memoryStart = 0x10000;
    const std::vector<std::string> lines = hexLines(hexText(programOf(0x4000, {{2, 0x0012}}), HexForm::Inhx32, c));
    // The start 0x10000 goes into the upper address as 0001, and word 2 keeps its low address
    // 0x0004, so together they give byte 0x10004.
    EXPECT_EQ(lines[0], ":020000040001F9");
    EXPECT_EQ(lines[1], dataRecord(2, 0x0004, {0x12, 0x00}));
}

TEST(HexImage, CommentsBeforeTheDataAndRequestsAfterTheEndRecord) {
    HexCase c;
    c.leading = {"Serial 0001"};
    c.trailing = {"BURNTIME 000100,000101 BINARY NEXT=\"5\" "};
    const std::vector<std::string> lines = hexLines(hexText(programOf(16, {{0, 0x0012}}), HexForm::Inhx32, c));
    ASSERT_EQ(lines.size(), 6u);
    // A leading comment gets a semicolon and a space; a trailing one gets the semicolon alone and
    // keeps its own final space.
    EXPECT_EQ(lines[0], "; Serial 0001");
    EXPECT_EQ(lines[3], ":00000001FF");
    EXPECT_EQ(lines[4], ";BURNTIME 000100,000101 BINARY NEXT=\"5\" ");
    EXPECT_EQ(lines[5], ";PIC18F452");
}

TEST(HexComments, TextsBeforeTheDataSerialNumberRequestsAfterTheEndRecord) {
    // The marker bytes stand in separate literals because a hex escape takes in every hex digit
    // after it: joined, the 1 and 7 of "17" or the B of "BURNTIME" would become part of the
    // escape.
    const std::vector<std::string> list = {
        "Board rev 2",
        "",
        "\x1e"
        "17 NEXT=\"5\" ",
        "\x1f"
        "BURNTIME 010,011 BINARY EEPROM ",
        "\x1e"
        "3",
    };
    // The callback puts the table number in angle brackets, so the expected texts show where its
    // result lands. An entry marked 0x1E gets "BURNTIME " and that result in place of its number,
    // one marked 0x1F keeps its text without the marker, and the empty entry is dropped.
    const HexComments comments =
        SplitHexComments(list, [](uint16_t table) { return "<" + std::to_string(table) + ">"; });
    EXPECT_EQ(comments.leading, std::vector<std::string>{"Board rev 2"});
    EXPECT_EQ(comments.trailing, (std::vector<std::string>{"BURNTIME <17> NEXT=\"5\" ",
                                                           "BURNTIME 010,011 BINARY EEPROM ", "BURNTIME <3>"}));
}

// INHX16 writes ROM data as whole words, high byte first, so a record of odd length or at an odd
// address still has a word count and a word address; the two forms describe the same memory.
TEST(HexImage, Inhx16RomDataAsWordsOfTheSameMemory) {
    HexCase c;
    // The last record covers bytes 0x101 and 0x102, the high half of word 0x80 and the low half of
    // word 0x81. INHX16 must therefore write bytes 0x100 to 0x103.
    c.romData = {{.address = 0x300000, .bytes = {0x00, 0x22, 0x0F, 0x0E}},
                 {.address = 0x200000, .bytes = {0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00}},
                 {.address = 0x0101, .bytes = {0xAA, 0xBB}}};
    const ProgramImage program = programOf(0x4000, {{0, 0x1234}, {1, 0xABCD}});
    const test::DecodedHex wide = decodeHex(hexText(program, HexForm::Inhx32, c), HexForm::Inhx32);
    const test::DecodedHex words = decodeHex(hexText(program, HexForm::Inhx16, c), HexForm::Inhx16);
    for (const auto& [address, byte] : wide.bytes) EXPECT_EQ(words.bytes.at(address), byte) << std::hex << address;
    // The partners of the odd record's first and last bytes are the erased value.
    EXPECT_EQ(words.bytes.at(0x100), 0xFF);
    EXPECT_EQ(words.bytes.at(0x103), 0xFF);
    // The loop above only shows that no INHX32 byte is missing or different; the size shows that
    // the two padding bytes are the only additions.
    EXPECT_EQ(words.bytes.size(), wide.bytes.size() + 2);
    const std::vector<std::string> lines = hexLines(hexText(program, HexForm::Inhx16, c));
    // Byte address 0x300000 is word address 0x180000, so the upper half is 0x0018 and not 0x0030.
    EXPECT_NE(std::find(lines.begin(), lines.end(), ":020000040018E2"), lines.end());
    // Word 0x80 is 0xAAFF and word 0x81 is 0xFFBB, each high byte first. The count 2 and the
    // address 0x0080 are in words.
    EXPECT_NE(std::find(lines.begin(), lines.end(), dataRecord(2, 0x0080, {0xAA, 0xFF, 0xFF, 0xBB})), lines.end());
}

TEST(HexImage, BothFormsHoldTheMemoryGpasmWritesForTheSameWordsAndConfiguration) {
    const test::TempFolder folder;
    const std::filesystem::path reference = zul::testing::assembleWithGpasm("        LIST P=18F452\n"
                                                                            "        ORG 0\n"
                                                                            "        DW 0xEF04, 0xF000\n"
                                                                            "        ORG 8\n"
                                                                            "        DW 0x0E2A, 0x6E20, 0x0012\n"
                                                                            "        ORG 0x7FFE\n"
                                                                            "        DW 0x3FFF\n"
                                                                            "        CONFIG OSC=HS, WDT=OFF, LVP=OFF\n"
                                                                            "        __IDLOCS 0x200000, 1\n"
                                                                            "        __IDLOCS 0x200002, 2\n"
                                                                            "        END\n",
                                                                            "p18f452", folder.path());
    const zul::testing::HexImage expected = zul::testing::readHex(reference);

    // The same memory as our writers' input: program words below 0x8000, the rest ROM data.
    ProgramImage program = programOf(0x4000, {});
    HexCase c;
    for (const auto& [address, byte] : expected) {
        // Byte 0x8000 is the end of the 0x4000 words of program memory.
        if (address < 0x8000) {
            program.used[address / 2] = true;
            const unsigned shift = address % 2 ? 8 : 0;
            // Only the half named by the address is replaced, so the two bytes of a word can
            // arrive one at a time: 0x04 at address 0 and 0xEF at address 1 give 0xEF04.
            program.words[address / 2] =
                static_cast<uint16_t>((program.words[address / 2] & ~(0xFF << shift)) | byte << shift);
            continue;
        }
        // A byte joins the last record only if its address is the next one; any gap starts a new
        // record, so no record claims bytes that gpasm did not write.
        if (c.romData.empty() || c.romData.back().address + c.romData.back().bytes.size() != address)
            c.romData.push_back({.address = address});
        c.romData.back().bytes.push_back(byte);
    }
    for (HexForm form : {HexForm::Inhx32, HexForm::Inhx16}) {
        const test::DecodedHex ours = decodeHex(hexText(program, form, c), form);
        for (const auto& [address, byte] : expected) EXPECT_EQ(ours.bytes.at(address), byte) << std::hex << address;
        // The other direction: INHX16 may round a record out to whole words, so extra bytes are
        // accepted as long as they are 0xFF.
        for (const auto& [address, byte] : ours.bytes)
            if (!expected.count(address)) {
                EXPECT_EQ(byte, 0xFF) << "an extra byte that is not erased memory at " << std::hex << address;
            }
    }
    // INHX32 is the form gpasm itself reads back: our text must parse as gpasm's does.
    const std::string ours = folder.write("ours.hex", hexText(program, HexForm::Inhx32, c));
    EXPECT_EQ(zul::testing::readHex(ours), expected);
}

TEST(BinaryImage, WordsUpToTheOneAfterTheLastUsedThenRomDataInProgramMemory) {
    std::map<size_t, uint16_t> words;
    for (size_t i = 0; i < 100; ++i) words[i] = static_cast<uint16_t>(0x0E00 + i);
    words.erase(50);
    const ProgramImage program = programOf(0x4000, words);
    std::vector<uint8_t> bytes = BinaryImageBytes(program, {});
    // Words 0 to 99 with a hole at 50, and one more word after the last used one: 101 words, or
    // 202 bytes.
    ASSERT_EQ(bytes.size(), 202u);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0x0E);
    EXPECT_EQ(bytes[100], 0x00);  // word 50 holds nothing: 0x0000
    EXPECT_EQ(bytes[101], 0x00);
    EXPECT_EQ(bytes[200], 0x00);  // the word after the last used one
    EXPECT_EQ(bytes[201], 0x00);

    const std::vector<ROM_DATA_RECORD> romData = {{.address = 0x300, .bytes = {0x11, 0x22}},
                                                  {.address = 0x300000, .bytes = {0x00, 0x22}},
                                                  {.address = 0x200000, .bytes = {1, 0}}};
    bytes = BinaryImageBytes(program, romData);
    // The record at 0x300 stretches the image to its own end at 0x302, with zeros in the gap
    // before it. The records at 0x200000 and 0x300000 lie outside program memory and add nothing.
    ASSERT_EQ(bytes.size(), 0x302u);
    EXPECT_EQ(bytes[0x2FF], 0x00);
    EXPECT_EQ(bytes[0x300], 0x11);
    EXPECT_EQ(bytes[0x301], 0x22);
}

TEST(BinaryImage, AUsedLastWordIsKept) {
    const std::vector<uint8_t> bytes = BinaryImageBytes(programOf(16, {{0, 0x0012}, {15, 0xABCD}}), {});
    // Word 15 is the last of the 16, so there is no following word to add and the size stays at 32
    // bytes.
    ASSERT_EQ(bytes.size(), 32u);
    EXPECT_EQ(bytes[30], 0xCD);
    EXPECT_EQ(bytes[31], 0xAB);
}

}  // namespace
}  // namespace zul::compiler
