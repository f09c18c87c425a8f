// The PIC18 relocator of imported COFF objects: the edges of its fields, and the relocator the target
// hands out for an object's part (gplink's words for a gpasm object: targets/tests/CoffRelocatorsTest).
#include "GplinkObjects.h"
#include "Pic18CoffRelocator.h"
#include "Pic18Target.h"

#include "DeviceDatabase.h"

#include <gtest/gtest.h>

namespace zul::compiler {
namespace {

// Relative branches at the ends of their range and to themselves, the access bit on both sides of
// the split, MOVFF destinations and an unknown type.
TEST(Pic18CoffRelocator, Edges) {
    const Pic18CoffRelocator relocator;
    const CoffPartFacts pic18{.programPages = 1, .ramBanks = 16, .accessSplit = 0x7F, .addressUnit = 2};
    struct Case {
        uint16_t type;
        int64_t value;
        uint16_t word;  // before
        RelocationResult result;
        uint16_t expected;
        const char* registerName = "";
    };
    // The word lies at 0x100 + 0x10; a branch's distance counts from 0x112.
    const Case cases[] = {
        {19, 0x110, 0xD000, RelocationResult::Done, 0xD7FF},  // to itself: d = -2
        {19, 0x112 + 2046, 0xD000, RelocationResult::Done, 0xD3FF},
        {19, 0x112 + 2048, 0xD000, RelocationResult::OutOfRange, 0xD000},
        {19, 0x112 - 2050, 0xD000, RelocationResult::OutOfRange, 0xD000},
        {19, 0x113, 0xD000, RelocationResult::NotWordAligned, 0xD000},
        {20, 0x112 + 254, 0xE000, RelocationResult::Done, 0xE07F},
        {20, 0x112 + 256, 0xE000, RelocationResult::OutOfRange, 0xE000},
        {20, 0x112 - 256, 0xE000, RelocationResult::Done, 0xE080},
        {1, 0x201, 0xEC00, RelocationResult::NotWordAligned, 0xEC00},
        {22, 0x7F, 0x6F05, RelocationResult::Done, 0x6E05},  // access bank: a = 0
        {22, 0x80, 0x6E05, RelocationResult::Done, 0x6F05},  // banked: a = 1
        {22, 0xF7F, 0x6E05, RelocationResult::Done, 0x6F05},
        {22, 0xF80, 0x6F05, RelocationResult::Done, 0x6E05},
        {16, 0xFF9, 0xF000, RelocationResult::MovffDestination, 0xF000, "PCL"},
        {16, 0xFFF, 0xF000, RelocationResult::MovffDestination, 0xF000, "TOSU"},
        {16, 0xFFA, 0xF000, RelocationResult::Done, 0xFFFA},
        {99, 0, 0x1234, RelocationResult::Unsupported, 0x1234},
    };
    for (const Case& c : cases) {
        uint16_t w = c.word, w2 = 0;
        const RelocationOutcome outcome = relocator.Apply(
            pic18, {.type = c.type, .value = c.value, .sectionAddress = 0x100, .sectionSize = 0x40, .place = 0x10}, w,
            w2);
        EXPECT_EQ(outcome.result, c.result) << c.type << " " << c.value;
        EXPECT_EQ(w, c.expected) << c.type << " " << c.value;
        EXPECT_EQ(outcome.registerName, c.registerName);
    }
}

// An object is relocated on its own part's core whatever core the build compiles: the PIC18 build
// hands a 12F509 object the 12-bit relocator (its BANKSEL is BSF FSR,5), and no relocator for a
// part of a family no core has.
TEST(Pic18CoffRelocator, TheTargetHandsOutTheRelocatorOfTheObjectsPart) {
    const Pic18Target target;
    DeviceDatabase database(test::devicesDat());
    DEVICE_RECORD pic18, pic12;
    ASSERT_TRUE(database.FindDeviceRecord("PIC18F452", pic18));
    ASSERT_TRUE(database.FindDeviceRecord("PIC12F509", pic12));
    const CoffRelocator* own = target.coffRelocator(pic18);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->PartFacts(pic18).addressUnit, 2u);
    const CoffRelocator* other = target.coffRelocator(pic12);
    ASSERT_NE(other, nullptr);
    const CoffPartFacts facts = other->PartFacts(pic12);
    EXPECT_EQ(facts.addressUnit, 1u);
    EXPECT_EQ(facts.programPages, 2u);
    EXPECT_EQ(facts.ramBanks, 2u);
    uint16_t w = 0, w2 = 0;
    EXPECT_EQ(other->Apply(facts, {.type = 6, .value = 0x30}, w, w2).result, RelocationResult::Done);
    EXPECT_EQ(w, 0x5A4);

    DEVICE_RECORD unknown = pic18;
    unknown.set(device_field::family, 6);
    EXPECT_EQ(target.coffRelocator(unknown), nullptr);
}

}  // namespace
}  // namespace zul::compiler
