// The INHX32 writer and the HEX reader, checked against each other and against gpdasm and gpasm.
#include "Gputils.h"
#include "HexFile.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zul::testing {
namespace {

void writeFile(const std::filesystem::path& path, const std::string& text) {
    // Binary mode keeps line endings byte for byte, so a test can put "\r\n" in a file on purpose.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

TEST(HexFile, RecordsOfAtMostSixteenBytesWithChecksums) {
    HexImage image = imageOfWords(std::vector<uint16_t>{0x0E2A, 0x6E20}, 0);
    // Each word goes out low byte first, and the last byte makes a record sum to zero modulo 256:
    // 04+00+00+00+2A+0E+20+6E is 0xCA, so the checksum is 0x36.
    EXPECT_EQ(inhx32Text(image), ":020000040000FA\n:040000002A0E206E36\n:00000001FF\n");
}

TEST(HexFile, WriterAndReaderAgreeAcrossSegmentsAndGaps) {
    HexImage image;
    for (uint32_t a = 0; a < 40; ++a) image[a] = static_cast<uint8_t>(a * 7);
    // Eight bytes lie below 0x10000 and sixteen from there on; a data record holds only a 16-bit
    // address, so the upper half must change in between.
    for (uint32_t a = 0xFFF8; a < 0x10010; ++a) image[a] = static_cast<uint8_t>(a);  // crosses 64 KiB
    image[0x300000] = 0x22;                                                          // configuration memory
    ScratchFolder folder;
    writeInhx32(folder.path() / "t.hex", image);
    EXPECT_EQ(readHex(folder.path() / "t.hex"), image);
}

TEST(HexFile, ReaderSkipsCommentLinesAndRefusesBadRecords) {
    ScratchFolder folder;
    // Without an extended address record the data lands at address 0; the mixed line endings must
    // not matter.
    writeFile(folder.path() / "c.hex", ";made by a test\n:040000002A0E206E36\r\n:00000001FF\n;after the end\n");
    EXPECT_EQ(readHex(folder.path() / "c.hex"), imageOfWords(std::vector<uint16_t>{0x0E2A, 0x6E20}));
    // The same record with its checksum one too high (0x37 for 0x36).
    writeFile(folder.path() / "b.hex", ":040000002A0E206E37\n:00000001FF\n");
    EXPECT_THROW(readHex(folder.path() / "b.hex"), std::runtime_error);
    // The record announces four data bytes but stops in the middle of its address.
    writeFile(folder.path() / "s.hex", ":0400\n");
    EXPECT_THROW(readHex(folder.path() / "s.hex"), std::runtime_error);
    EXPECT_THROW(readHex(folder.path() / "missing.hex"), std::runtime_error);
    EXPECT_EQ(withoutCommentLines(";a\n:00000001FF\n;b\n"), ":00000001FF\n");
}

TEST(HexFile, GpdasmReadsWhatTheWriterWrote) {
    std::vector<uint16_t> words{0x0E2A, 0x6E20, 0xEF00, 0xF000, 0x0012};
    ScratchFolder folder;
    // The start is a word address: 0x8000 words is byte 0x10000.
    writeInhx32(folder.path() / "w.hex", imageOfWords(words, 0x8000));  // above 64 KiB
    std::vector<DisassembledWord> lines = disassembleWithGpdasm(folder.path() / "w.hex", "p18f8722");
    // ASSERT rather than EXPECT, because the lines below index into the result.
    ASSERT_EQ(lines.size(), words.size());
    for (size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(lines[i].byteAddress, 0x10000 + 2 * i);
        EXPECT_EQ(lines[i].word, words[i]);
    }
    EXPECT_EQ(lines[0].text, "movlw 0x2a");
    EXPECT_EQ(lines[2].text, "goto 0x000000");
    // GOTO takes two words; its second, 0xF000, keeps an entry of its own with no text.
    EXPECT_EQ(lines[3].text, "");
}

TEST(HexFile, ReaderReadsWhatGpasmWrote) {
    ScratchFolder folder;
    auto hex = assembleWithGpasm(
        "        processor 18f452\n        org 0x10\n        movlw 0x2a\n        dw 0xBEEF\n        end\n", "p18f452",
        folder.path());
    HexImage image = readHex(hex);
    // org counts bytes and wordAt counts words, so 0x10 becomes word 8.
    EXPECT_EQ(wordAt(image, 8), 0x0E2A);
    EXPECT_EQ(wordAt(image, 9), 0xBEEF);
    EXPECT_EQ(wordAt(image, 10), 0xFFFF);  // nothing there
}

TEST(HexFile, GpasmErrorsAreReported) {
    ScratchFolder folder;
    try {
        assembleWithGpasm("        nosuchinstruction\n        end\n", "p18f452", folder.path());
        FAIL() << "gpasm accepted an unknown instruction";
    } catch (const ToolError& e) {
        EXPECT_NE(std::string(e.what()).find("nosuchinstruction"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace zul::testing
