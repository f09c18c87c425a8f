// The ".map" file built from contents given directly: the header's fields and file slots, the line
// records with the mark of a new source line, and the block filled up with zeros.
#include "MapFile.h"

#include <gtest/gtest.h>

namespace zul::compiler {
namespace {

// Reads a little-endian word. The casts keep bytes of 0x80 and above from sign-extending, and at()
// throws if the map is too short.
uint16_t word(const std::string& map, size_t at) {
    return static_cast<uint8_t>(map.at(at)) | static_cast<uint8_t>(map.at(at + 1)) << 8;
}

TEST(MapFile, HeaderWithoutMainAndWithMoreFilesThanSlots) {
    MapContents contents;
    contents.deviceNumber = 877;
    contents.romSize = 0x12000;
    for (int k = 0; k < 32; ++k) contents.sourcePaths.push_back("/src/file" + std::to_string(k) + ".h");
    const std::string map = BuildMapFile(contents);
    ASSERT_EQ(map.size(), 2048u);
    EXPECT_EQ(map.substr(0, 6), std::string("\xFF\xAA\x20\x01\x77\x16", 6));  // 877: 87 * 16 + 7, low 8 bits
    // Only the low 16 bits of romSize fit the field, so 0x12000 reads back as 0x2000.
    EXPECT_EQ(word(map, 6), 0x2000);
    // mainAddress was left unset, which the header shows as 0xFFFF.
    EXPECT_EQ(word(map, 10), 0xFFFF);
    EXPECT_EQ(map.substr(12, 20), std::string(20, '\0'));
    // Each slot is 64 bytes: a length byte (0x0C for these 12 characters), then the path. Slots
    // start at 32, so the 31st ends at 32 + 31 * 64 = 2016.
    EXPECT_EQ(map.substr(32, 13), "\x0C/src/file0.h");
    EXPECT_EQ(map.substr(32 + 30 * 64, 14), "\x0D/src/file30.h");
    EXPECT_EQ(map.substr(2016), std::string(32, '\0'));  // file 31 has no slot
}

TEST(MapFile, LineRecordsMarkEachNewSourceLine) {
    MapContents contents;
    contents.deviceNumber = 452;
    contents.romSize = 16384;
    contents.mainAddress = 0x12;
    contents.lines = {{.sourceLine = 5, .codeAddress = 0x12, .statement = 6, .sourceFile = 0},
                      {.sourceLine = 5, .codeAddress = 0x13, .statement = 6, .sourceFile = 0},
                      {.sourceLine = 6, .codeAddress = 0x14, .statement = 7, .sourceFile = 0},
                      {.sourceLine = 6, .codeAddress = 0x15, .statement = 8, .sourceFile = 1}};
    const std::string map = BuildMapFile(contents);
    ASSERT_EQ(map.size(), 2048u + 512u);
    // 45 * 16 + 2 = 0x2D2, cut to 0xD2.
    EXPECT_EQ(static_cast<uint8_t>(map[4]), 0xD2);
    EXPECT_EQ(word(map, 10), 0x12);
    EXPECT_EQ(map.substr(2048, 32), std::string("\x12\0\x05\0\0\0\0\x80"
                                                "\x13\0\x05\0\0\0\0\0"
                                                "\x14\0\x06\0\0\0\0\x80"
                                                "\x15\0\x06\0\0\0\x01\x80",
                                                32));
    EXPECT_EQ(map.substr(2048 + 32), std::string(512 - 32, '\0'));
}

TEST(MapFile, SourceNameSlotHoldsThePathOrItsFileName) {
    EXPECT_EQ(SourceNameSlot("/work/prog.c"), "/work/prog.c");
    const std::string folder = "/" + std::string(60, 'd');
    // 61 + 4 = 65 characters exceed the 63 a slot holds after its length byte, so the folder is
    // dropped.
    EXPECT_EQ(SourceNameSlot(folder + "/p.c"), "p.c");
    // Exactly 63 characters still fit whole.
    EXPECT_EQ(SourceNameSlot(std::string(61, 'x') + ".c"), std::string(61, 'x') + ".c");
    // The file name alone has 72 characters, so its first 63 stay and the extension is lost.
    EXPECT_EQ(SourceNameSlot("/a/" + std::string(70, 'y') + ".c"), std::string(63, 'y'));
}

}  // namespace
}  // namespace zul::compiler
