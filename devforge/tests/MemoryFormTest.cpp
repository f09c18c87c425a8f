// Memory Device's values without widgets, and the value lists the editor shows.
#include "DeviceValueLists.h"
#include "DevforgeTestSupport.h"
#include "MemoryForm.h"

#include <gtest/gtest.h>

#include <random>

using namespace zul;
using namespace zul::testing;

namespace f = device_field;

TEST(MemoryForm, SavesTheChangedFieldsAndClearsByte826Only) {
    // The fixed seed makes a failure repeatable, and random contents make a stray write to almost
    // any byte visible.
    std::mt19937 random(7);
    DEVICE_RECORD record;
    for (uint8_t& b : record.bytes) b = uint8_t(random());
    record.setName("24LC256");
    record.set(f::family, FamilyMemory);
    // A value other than zero, so that the clearing done by Apply shows up in the comparison.
    record.set(f::osccal_location, 0x8F);

    MemoryForm unchanged(record);
    DEVICE_RECORD expected = record;
    expected.set(f::osccal_location, 0);
    EXPECT_EQ(unchanged.Apply(), expected);

    MemoryForm form(record);
    // 70000 is 65536 + 4464: the low 16 bits go to the word at 532 and the remaining 1 to byte
    // 931.
    form.values.size = 70000;
    form.values.algorithm = 16;
    // Inverting the shown value guarantees a real change, whatever the random byte held.
    form.values.obsolete = !form.shown().obsolete;
    form.values.pdfFile = "21203M.pdf";
    EXPECT_TRUE(form.Problems().empty());
    const DEVICE_RECORD written = form.Apply();
    EXPECT_EQ(written.readWord(532), 4464);
    EXPECT_EQ(written.bytes[931], 1);
    EXPECT_EQ(written.get(f::programming_algorithm), 16);
    EXPECT_EQ(written.get(f::IS_OBSOLETE), form.values.obsolete ? 1 : 0);
    EXPECT_EQ(written.pdfFile(), "21203M");
    EXPECT_EQ(written.get(f::osccal_location), 0);
    EXPECT_EQ(written.get(f::hw_device_id), record.get(f::hw_device_id));

    // 1 << 24 is the first size that no longer fits the three bytes.
    form.values.size = 1LL << 24;
    EXPECT_EQ(form.Problems(), (std::vector<std::string>{"The memory size 16777216 is outside 0 to 16777215."}));
}

TEST(ValueLists, HoldEveryStoredValueTheRecordLayoutNames) {
    EXPECT_EQ(ProgrammingAlgorithmNames().size(), 17u);
    EXPECT_STREQ(ProgrammingAlgorithmNames()[16], "RAM");  // one list for parts and memory devices
    EXPECT_STREQ(ProgrammingAlgorithmNames()[14], "18Fx585");
    EXPECT_EQ(DebuggerStyleNames().size(), 25u);
    EXPECT_STREQ(DebuggerStyleNames()[24], "7x7");
    EXPECT_EQ(AdKindNames().size(), 18u);
    EXPECT_EQ(ComparatorNames().size(), 10u);
    EXPECT_EQ(EepromAlgorithmNames().size(), 5u);
    EXPECT_EQ(OscillatorControlNames().size(), 7u);
    EXPECT_EQ(EmulatorNames().size(), 39u);
    EXPECT_STREQ(EmulatorNames()[38], "12XB0");
    EXPECT_EQ(ErrataNames().size(), 32u);
    EXPECT_STREQ(ErrataNames()[13], "e13");
    EXPECT_EQ(ReadAlgorithmHowNames().size(), 7u);
    // A value past the end of its list is shown as its number: there are ten comparator names, so
    // 12 has none.
    EXPECT_EQ(ValueName(ComparatorNames(), 12), "12");

    EXPECT_EQ(UartPinNames().size(), 73u);
    EXPECT_EQ(UartPinName(0), "na");
    EXPECT_EQ(UartPinName(1), "A0");
    EXPECT_EQ(UartPinName(24), "C7");
    EXPECT_EQ(UartPinName(57), "H0");
    EXPECT_EQ(UartPinName(72), "J7");
    EXPECT_EQ(UartPinName(73), "73");
}
