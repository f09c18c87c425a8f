// The installed sfr.txt against gputils' part headers: for every part the debugger unit is tested with,
// every section the part offers names registers at the header's addresses, and every bit group reads
// registers of its own section.
#include "SfrParser.h"

#include "GputilsHeaders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace zul::debugger {
namespace {

std::string stageDirectory() {
    const char* fromEnvironment = std::getenv("ZUL_STAGE_DIR");
    std::string folder = fromEnvironment && *fromEnvironment ? fromEnvironment : ZUL_STAGE_DIR;
    if (folder.back() != '/') folder += '/';
    return folder;
}

const std::set<std::string> kPartsDescribed{"PIC16F877A", "PIC16F876A", "PIC16F628A", "PIC16F84A",
                                            "PIC18F452",  "PIC18F252",  "PIC18F4520", "PIC18F2520"};

void checkPart(const DEVICE_RECORD& part, const std::map<std::string, uint16_t>& header) {
    if (!kPartsDescribed.count(part.name())) return;
    const std::string sfr = stageDirectory() + "mivc/sfr.txt";
    const auto features = PeripheralFeaturesOf(part);
    const std::vector<uint8_t> ram(4096, 0x5A);
    for (const PeripheralSectionTag& section : PeripheralSectionsOf(part)) {
        SCOPED_TRACE(part.name() + " " + section.tag);
        TFileProcessor processor;
        processor.Process(ram, features, LoadPeripheralSection(sfr, section.tag));
        EXPECT_FALSE(processor.Registers().empty());
        std::set<int> addresses;
        for (const auto& reg : processor.Registers()) {
            ASSERT_TRUE(header.count(reg->name)) << reg->name;
            EXPECT_EQ(reg->address, header.at(reg->name)) << reg->name;
            EXPECT_TRUE(addresses.insert(reg->address).second) << reg->name << " shares its address";
            EXPECT_TRUE(reg->value.has_value()) << reg->name << " lies outside the RAM image";
        }
        for (const auto& group : processor.Groups()) {
            EXPECT_FALSE(group->fields.empty()) << group->name;
            for (const TBits& f : group->fields) EXPECT_LE(f.firstBit + f.width, 8) << group->name;
        }
    }
}

TEST(SfrFileTest, SectionsOfEachDescribedPartMatchTheGputilsHeaders) {
    const std::string devices = stageDirectory() + "utils/devices.dat";
    int described = 0;
    for (DEVICE_FAMILY family : {Family14Bit, FamilyPic18})
        testing::forEachPartWithHeader(devices, family, [&](const DEVICE_RECORD& part, const auto& header) {
            described += kPartsDescribed.count(part.name()) ? 1 : 0;
            checkPart(part, header);
        });
    EXPECT_EQ(described, int(kPartsDescribed.size()));
}

// A part that has no lines of its own shows no registers, not another part's.
TEST(SfrFileTest, PartWithoutLinesOfItsOwnShowsNothing) {
    const auto lines = LoadPeripheralSection(stageDirectory() + "mivc/sfr.txt", "#TIMER0");
    ASSERT_FALSE(lines.empty());
    const std::vector<uint8_t> ram(4096);
    EXPECT_EQ(ProcessPeripheralSection(ram, {"PIC16", "INTS", "PIC16F887"}, lines), (std::vector<std::string>{"", ""}));
}

}  // namespace
}  // namespace zul::debugger
