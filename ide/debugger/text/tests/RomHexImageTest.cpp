// The ROM window's HEX reader: what it loads, and the records it refuses with file and line.
#include "RomHexImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace zul::debugger {
namespace {

// The name "prog.hex" is only a label that the reader puts in front of its messages; the records
// come from the string, and a RomHexError passes through to the caller.
RomImage read(const std::string& text) {
    std::istringstream in(text);
    return ReadRomHexImage(in, "prog.hex");
}

TEST(RomHexImageTest, LoadsWordsLowByteFirst) {
    const RomImage image = read(";comment\r\n"
                                ":0400000012EF34F0D7\r\n"
                                ":020004000E05E7\n"
                                ":00000001FF\n");
    EXPECT_EQ(image.words[0], 0xEF12);
    EXPECT_EQ(image.words[1], 0xF034);
    EXPECT_EQ(image.words[2], 0x050E);
    EXPECT_TRUE(image.loaded[2]);
    EXPECT_FALSE(image.loaded[3]);
    // The last data record puts two bytes at byte address 4, so the highest is 5, which lies in
    // word 2; words 0 to 2 make three rows.
    EXPECT_EQ(image.highestByteAddress, 5u);
    EXPECT_EQ(image.RowCount(), 3u);
}

TEST(RomHexImageTest, ConfigurationBehindAnExtendedAddressAddsNothing) {
    // The type 04 record sets the upper address half to 0x0030, so the byte 22 belongs to
    // 0x300001. It must neither mark a word as loaded nor stretch the row count.
    const RomImage image = read(":020000000E05EB\n"
                                ":020000040030CA\n"
                                ":0100010022DC\n"
                                ":00000001FF\n");
    EXPECT_EQ(image.RowCount(), 1u);
    EXPECT_EQ(std::count(image.loaded.begin(), image.loaded.end(), true), 1);
}

TEST(RomHexImageTest, RecordAtAnOddAddressFillsTheHighByte) {
    const RomImage image = read(":0300010011223396\n");
    // Bytes 11, 22 and 33 go to byte addresses 1 to 3: 11 is the high byte of word 0, whose low
    // byte stays 0, and 22 and 33 form word 1.
    EXPECT_EQ(image.words[0], 0x1100);
    EXPECT_EQ(image.words[1], 0x3322);
    EXPECT_EQ(image.highestByteAddress, 3u);
}

TEST(RomHexImageTest, BadRecordsAreRefusedWithFileAndLine) {
    struct Case {
        const char* record;
        const char* message;
    } cases[] = {
        {":02000000GE05E9", "prog.hex:2: \"GE\" is no hex byte"},
        {":040000000E05EB", "prog.hex:2: the byte count 4 does not match the record's 2 data bytes"},
        {":020000000E05EC", "prog.hex:2: wrong checksum"},
        {":0200", "prog.hex:2: the record is too short or has an odd number of digits"},
        {":020000000E05E", "prog.hex:2: the record is too short or has an odd number of digits"},
        {":00000006FA", "prog.hex:2: unknown record type 6"},
        {":0100000400FB", "prog.hex:2: an address record holds two bytes"},
    };
    for (const Case& c : cases) {
        try {
            read(std::string(":020000000E05EB\n") + c.record + "\n:00000001FF\n");
            ADD_FAILURE() << c.record;
        } catch (const RomHexError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_NO_THROW(read(":020000000e05eb  \n"));  // lower-case digits and trailing blanks are fine
}

TEST(RomHexImageTest, MissingFileIsAnError) { EXPECT_THROW(LoadRomHexImage("/nonexistent/prog.hex"), RomHexError); }

}  // namespace
}  // namespace zul::debugger
