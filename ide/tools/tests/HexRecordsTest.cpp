// The HEX reader of the tools: data records at their full address, the end record, and lines that
// are no records.
#include "HexRecords.h"

#include <gtest/gtest.h>

namespace zul {
namespace {

TEST(HexRecords, DataRecordsTakeTheUpperAddressOfTheLastExtendedRecord) {
    const auto records = ReadHexDataRecords(":020000040000FA\r\n"      // gpasm's INHX32 output begins with one: no data
                                            ":04000000AABBccdd00\r\n"  // lower-case digits read too
                                            ":020000040030CA\n"
                                            ":02000E00FF3FB2\r"
                                            ":00000001FF\n"
                                            ":02001000111100\n");  // after the end record: nothing
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].address, 0x0000u);
    EXPECT_EQ(records[0].bytes, (std::vector<uint8_t>{0xAA, 0xBB, 0xCC, 0xDD}));
    EXPECT_EQ(records[1].address, 0x30000Eu);
    EXPECT_EQ(records[1].bytes, (std::vector<uint8_t>{0xFF, 0x3F}));
}

TEST(HexRecords, LinesThatAreNoRecordsStoreNothing) {
    const auto records = ReadHexDataRecords(";PIC16F877\n"
                                            ":0200000012\n"      // fewer data digits than the count
                                            ":02000000G13400\n"  // a digit that is none
                                            ":020000021000EC\n"  // an extended segment address record: skipped
                                            "\n"
                                            ":0200100034120000\n");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].address, 0x10u);
}

}  // namespace
}  // namespace zul
