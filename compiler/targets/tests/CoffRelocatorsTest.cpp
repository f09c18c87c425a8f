// Every core's relocator of imported COFF objects against gplink, as the list of the cores' relocators
// hands it out for a part of that core: BANKSEL, PAGESEL, CALL, GOTO and literal fields of gpasm
// objects, the words gplink writes with the same sections at the same addresses.
#include "CoffRelocators.h"
#include "GplinkObjects.h"

#include "DeviceDatabase.h"

#include <gtest/gtest.h>

namespace zul::compiler {
namespace {

struct CoreCase {
    const char* core;
    const char* part;  // a part of the core, whose relocator the list hands out
    unsigned objects;  // the gpasm objects of the core's parts
};

const CoreCase kCores[] = {
    {"Pic18", "PIC18F452", 1},   // 18F452
    {"Pic14", "PIC16F877A", 2},  // 16F877A (four banks, four pages) and 16F84A (two banks, one page)
    {"Pic12", "PIC12F509", 2},   // 16F57 (four banks, four pages) and 12F509 (two banks, two pages)
};

class CoreCoffRelocator : public ::testing::TestWithParam<CoreCase> {};

TEST_P(CoreCoffRelocator, WritesTheWordsGplinkWrites) {
    DeviceDatabase database(test::devicesDat());
    DEVICE_RECORD record;
    ASSERT_TRUE(database.FindDeviceRecord(GetParam().part, record));
    const CoffRelocator* relocator = CoffRelocatorOfPart(record);
    ASSERT_NE(relocator, nullptr);
    EXPECT_EQ(test::expectRelocatorWritesGplinkWords(*relocator), GetParam().objects);
}

INSTANTIATE_TEST_SUITE_P(Cores, CoreCoffRelocator, ::testing::ValuesIn(kCores),
                         [](const ::testing::TestParamInfo<CoreCase>& info) { return std::string(info.param.core); });

}  // namespace
}  // namespace zul::compiler
