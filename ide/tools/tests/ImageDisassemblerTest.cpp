// The disassembler of 12-bit and 14-bit code images: listing lines by label style and number
// format, page resolution, gaps, words above the code area, and the input forms.
#include "ImageDisassembler.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <map>

namespace zul {
namespace {

using testing::readFile;
using testing::TempFolder;

// An image with the given words at their addresses, the rest empty.
std::vector<uint16_t> imageOf(const std::map<uint16_t, uint16_t>& words) {
    std::vector<uint16_t> image(kCodeImageWords, 0xFFFF);
    for (const auto& [address, word] : words) image[address] = word;
    return image;
}

std::string listing(const std::map<uint16_t, uint16_t>& words, bool core14, LabelStyle labels = LabelStyle::CLabel,
                    NumberFormat numbers = NumberFormat::C) {
    const auto decoder = core14 ? MakeCore14Decoder() : MakeCore12Decoder();
    return ListCodeImage(imageOf(words), *decoder, {labels, numbers});
}

std::string text14(uint16_t word, NumberFormat numbers = NumberFormat::C) {
    const auto image = imageOf({{0x10, word}});
    return MakeCore14Decoder()->InstructionText(image, 0x10, {LabelStyle::CLabel, numbers});
}

std::string text12(uint16_t word) {
    const auto image = imageOf({{0x10, word}});
    return MakeCore12Decoder()->InstructionText(image, 0x10, {});
}

TEST(ImageDisassembler, InstructionTexts) {
    struct Case {
        uint16_t word;
        const char* core14;
        const char* core12;
    } cases[] = {
        {0x0000, "NOP", "NOP"},
        {0x0020, "NOP", "MOVWF  0"},  // the 14-bit core ignores bits 6-5 of NOP
        {0x0060, "NOP", "CLRF   0"},
        {0x0061, "???", "CLRF   1"},
        {0x0040, "NOP", "CLRW"},
        {0x0008, "RETURN", "???"},
        {0x0066, "TRIS   6", "CLRF   6"},
        {0x0006, "???", "TRIS   6"},
        {0x0103, "CLRW", "IORWF  3,W"},
        {0x018A, "CLRF   0xA", "XORWF  0xA,W"},
        {0x00A5, "MOVWF  0x25", "SUBWF  5,F"},
        {0x0B20, "DECFSZ 0x20,W", "GOTO   L0120"},
        {0x0285, "SUBWF  5,F", "INCF   5,W"},
        {0x1283, "BCF    3,5", ""},
        {0x1BFF, "BTFSC  0x7F,7", ""},
        {0x0B3F, "DECFSZ 0x3F,W", "GOTO   L013F"},
        {0x0FFF, "INCFSZ 0x7F,F", "XORLW  0xFF"},
        // every literal encoding the 14-bit core defines, its free bits set or not
        {0x3012, "MOVLW  0x12", ""},
        {0x3312, "MOVLW  0x12", ""},
        {0x3712, "RETLW  0x12", ""},
        {0x3D12, "SUBLW  0x12", ""},
        {0x3F12, "ADDLW  0x12", ""},
        {0x3A12, "XORLW  0x12", ""},
        {0x3B12, "???", ""},
        {0x4000, "", ""},
        {0x0812, "MOVF   0x12,W", "RETLW  0x12"},
        {0x0C05, "RRF    5,W", "MOVLW  5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text14(c.word), c.core14) << std::hex << c.word;
        EXPECT_EQ(text12(c.word), c.core12) << std::hex << c.word;
    }
}

TEST(ImageDisassembler, NumberFormats) {
    struct Case {
        uint16_t literal;
        const char *simple, *asmText, *c;
    } cases[] = {
        {0x0A, "A", "0Ah", "0xA"}, {0x09, "9", "9", "9"}, {0x1F, "1F", "1Fh", "0x1F"}, {0xFF, "FF", "0FFh", "0xFF"}};
    for (const Case& c : cases) {
        const uint16_t movlw = static_cast<uint16_t>(0x3000 | c.literal);
        EXPECT_EQ(text14(movlw, NumberFormat::Simple), std::string("MOVLW  ") + c.simple);
        EXPECT_EQ(text14(movlw, NumberFormat::Asm), std::string("MOVLW  ") + c.asmText);
        EXPECT_EQ(text14(movlw, NumberFormat::C), std::string("MOVLW  ") + c.c);
    }
}

TEST(ImageDisassembler, PageResolution14) {
    // MOVLW 0x08, MOVWF PCLATH, CALL 0x123
    EXPECT_EQ(listing({{0x10, 0x3008}, {0x11, 0x008A}, {0x12, 0x2123}}, true),
              "0000: \n       \n0010: MOVLW  8\n       MOVWF  0xA\n       CALL   L0923\n");
    // BSF PCLATH,3 then GOTO 0x050 at 0x0100; the labelled target is listed with its label
    EXPECT_NE(listing({{0x100, 0x158A}, {0x101, 0x2850}, {0x850, 0x0008}}, true).find("GOTO   L0850\nL0850: RETURN\n"),
              std::string::npos);
    // a CALL at 0x0900 without page instructions keeps its own page
    EXPECT_NE(listing({{0x900, 0x2123}}, true).find("CALL   L0923"), std::string::npos);
    // the nearer page instruction decides a bit both set; CLRF PCLATH clears the page
    EXPECT_NE(listing({{0x10, 0x158A}, {0x11, 0x118A}, {0x12, 0x2123}}, true).find("CALL   L0123"), std::string::npos);
    EXPECT_NE(listing({{0x810, 0x018A}, {0x811, 0x2123}}, true).find("CALL   L0123"), std::string::npos);
}

TEST(ImageDisassembler, PageResolution12) {
    EXPECT_NE(listing({{0x5, 0x5A3}, {0x6, 0xA10}}, false).find("GOTO   L0210"), std::string::npos);
    EXPECT_NE(listing({{0x300, 0x945}}, false).find("CALL   L0245"), std::string::npos);
    // a part with four pages selects both bits: BSF STATUS,5 and BSF STATUS,6 before CALL 0
    EXPECT_NE(listing({{0x0, 0x5A3}, {0x1, 0x5C3}, {0x2, 0x900}}, false).find("CALL   L0600"), std::string::npos);
    EXPECT_NE(listing({{0x600, 0x4A3}, {0x601, 0x4C3}, {0x602, 0xA10}}, false).find("GOTO   L0010"), std::string::npos);
}

TEST(ImageDisassembler, LabelStylesGapsAndWordsAboveTheCode) {
    const std::map<uint16_t, uint16_t> words = {{0x0, 0x2802}, {0x2, 0x0064}, {0x100, 0x3005}, {0x2007, 0x3F31}};
    EXPECT_EQ(listing(words, true, LabelStyle::CLabel),
              "0000: \n       GOTO   L0002\nL0002: CLRWDT\n       \n0100: MOVLW  5\n2007: 3F31\n");
    EXPECT_EQ(listing(words, true, LabelStyle::McAsmLabel),
              "0000: \n       GOTO   L0002\nL0002  CLRWDT\n       \n0100: MOVLW  5\n2007: 3F31\n");
    EXPECT_EQ(listing(words, true, LabelStyle::Addresses),
              "0000: 2802  GOTO   0002\n0002: 0064  CLRWDT\n0100: 3005  MOVLW  5\n2007: 3F31\n");
    // an empty image; a 12-bit word wider than the core shows only its prefix
    EXPECT_EQ(listing({}, true, LabelStyle::CLabel), "0000: \n");
    EXPECT_EQ(listing({}, true, LabelStyle::Addresses), "");
    EXPECT_EQ(listing({{0x0, 0x1234}}, false, LabelStyle::Addresses), "0000: 1234  \n");
}

TEST(ImageDisassembler, HexAndBinaryInput) {
    // gpasm's INHX32 begins with an extended address record, which is no code at word 0
    const auto hex = LoadCodeImage(":020000040000FA\n:0400000085012828C4\n:02400E00313F40\n:00000001FF\n", true);
    EXPECT_EQ(hex[0], 0x0185);
    EXPECT_EQ(hex[1], 0x2828);
    EXPECT_EQ(hex[2], 0xFFFF);
    EXPECT_EQ(hex[0x2007], 0x3F31);
    // a record above the image stores nothing
    const auto high = LoadCodeImage(":020000040001F9\n:0200000085016C\n", true);
    EXPECT_EQ(high[0], 0xFFFF);

    // a binary image is read whole, its last bytes included, up to the image's 16,384 words
    std::string bytes(200, '\0');
    bytes[198] = 0x34;
    bytes[199] = 0x12;
    EXPECT_EQ(LoadCodeImage(bytes, false)[99], 0x1234);
    std::string large(2 * kCodeImageWords + 10, '\x01');
    EXPECT_EQ(LoadCodeImage(large, false)[kCodeImageWords - 1], 0x0101);
}

TEST(ImageDisassembler, FilesOfARun) {
    TempFolder folder;
    const std::string hex = folder.writeFile("p.hex", ":0400000085012828C4\n:00000001FF\n");
    std::string error;
    DisassemblyOptions options{true, true, {LabelStyle::Addresses, NumberFormat::C}};
    ASSERT_TRUE(DisassembleImageFile(hex, folder / "out.c", options, &error)) << error;
    EXPECT_EQ(readFile(folder / "out.c"), "0000: 0185  CLRF   5\n0001: 2828  GOTO   0028\n");

    // a missing input leaves no output behind; an unwritable output is an error too
    EXPECT_FALSE(DisassembleImageFile(folder / "none.hex", folder / "none.c", options, &error));
    EXPECT_NE(error.find("none.hex"), std::string::npos);
    EXPECT_FALSE(testing::fileExists(folder / "none.c"));
    EXPECT_FALSE(DisassembleImageFile(hex, folder / "no/such/folder/out.c", options, &error));
    EXPECT_NE(error.find("out.c"), std::string::npos);
}

}  // namespace
}  // namespace zul
