// Field places of the part and debugger records, checked against raw byte offsets.
#include "DeviceRecord.h"
#include "SyntheticDatabase.h"

#include <gtest/gtest.h>

using namespace synthetic;
using zul::DEBUGGER_RECORD;
using zul::DEVICE_RECORD;
using zul::DeviceDatabaseError;
using zul::KEYWORD_SLOT;

namespace {

// Copies a hand-laid record byte for byte into a part record, without going through its setters,
// so that the getters are checked against places chosen here. The source must hold at least 1,024
// bytes.
DEVICE_RECORD recordFrom(const Record& raw) {
    DEVICE_RECORD r;
    std::memcpy(r.bytes.data(), raw.data(), 1024);
    return r;
}

// Every byte of the slot areas set to a distinct value.
Record recordWithFilledSlotAreas(uint8_t family) {
    // An odd factor gives different values modulo 256 within an area of fewer than 256 bytes, so a
    // getter that reads a neighbouring place gets a different value. The areas leave out the name,
    // whose length byte is at 512.
    Record raw = namedRecord("P", family);
    for (size_t i = 256; i < 486; ++i) raw[i] = static_cast<char>(i * 7);
    for (size_t i = 615; i < 815; ++i) raw[i] = static_cast<char>(i * 3);
    for (size_t i = 865; i < 915; ++i) raw[i] = static_cast<char>(i * 5);
    return raw;
}

}  // namespace

TEST(KeywordSlots, ReadFromTheirPlacesAndHighSlotsOnlyOnPic18) {
    Record raw = recordWithFilledSlotAreas(3);
    DEVICE_RECORD pic18 = recordFrom(raw);
    // Slots 1 to 50 keep their name numbers from byte 865 on, one byte each, and mask and value as
    // a pair of words from 615 on, four bytes per slot.
    EXPECT_EQ(zul::GetKeywordSlotName(pic18, 1), static_cast<uint8_t>(raw[865]));
    EXPECT_EQ(zul::GetKeywordSlotMask(pic18, 1), wordAt(raw, 615));
    EXPECT_EQ(zul::GetKeywordSlotValue(pic18, 1), wordAt(raw, 617));
    // Slots 51 to 80 lie elsewhere: name numbers from 336, masks and values from 366. For slot 60
    // that is 336 + 9 = 345 and 366 + 4 * 9 = 402, with its configuration word at 256 + 59 = 315.
    EXPECT_EQ(zul::GetKeywordSlotName(pic18, 60), static_cast<uint8_t>(raw[345]));
    EXPECT_EQ(zul::GetKeywordSlotMask(pic18, 60), wordAt(raw, 402));
    EXPECT_EQ(zul::GetKeywordSlotValue(pic18, 60), wordAt(raw, 404));
    EXPECT_EQ(pic18.keywordSlot(60).fuseWord, static_cast<uint8_t>(raw[315]));
    // Slot numbers run from 1 to 80; outside that range the getters answer 0 and do not throw.
    EXPECT_EQ(zul::GetKeywordSlotMask(pic18, 81), 0);
    EXPECT_EQ(zul::GetKeywordSlotMask(pic18, 0), 0);

    DEVICE_RECORD mid = recordFrom(recordWithFilledSlotAreas(1));
    // The same bytes are filled here too, so the zeros come from the family and not from an empty
    // record. On this family that area does not hold keyword slots.
    EXPECT_EQ(zul::GetKeywordSlotName(mid, 60), 0);
    EXPECT_EQ(zul::GetKeywordSlotMask(mid, 60), 0);
    EXPECT_EQ(zul::GetKeywordSlotValue(mid, 60), 0);
    // The fill does not depend on the family, so the bytes of the PIC18 record above serve for
    // comparison.
    EXPECT_EQ(zul::GetKeywordSlotName(mid, 50), static_cast<uint8_t>(raw[914]));
}

TEST(KeywordSlots, ConfigurationWordOfMidRangeSlotsIsABitOfTheWordTwoSet) {
    DEVICE_RECORD r;
    r.set(zul::device_field::family, zul::Family14Bit);
    r.setKeywordSlot(3, KEYWORD_SLOT{7, 0x0030, 0x0010, 2});
    r.setKeywordSlot(50, KEYWORD_SLOT{8, 0x0001, 0x0000, 2});
    r.setKeywordSlot(4, KEYWORD_SLOT{9, 0x0004, 0x0004, 1});
    // Slot n is bit n % 8 of byte 815 + n / 8: slot 3 is bit 3 of byte 815, and slot 50 is bit 2
    // of byte 821. A set bit means word 2 and a clear one word 1, so slot 4 leaves no trace here.
    EXPECT_EQ(r.bytes[815], 1u << 3);
    EXPECT_EQ(r.bytes[821], 1u << (50 - 48));
    EXPECT_EQ(r.bytes[867], 7);
    EXPECT_EQ(r.readWord(623), 0x0030);
    EXPECT_EQ(r.keywordSlot(3), (KEYWORD_SLOT{7, 0x0030, 0x0010, 2}));
    EXPECT_EQ(r.keywordSlot(4).fuseWord, 1);
    // PIC18 parts keep a configuration word per slot in these bytes. Writing it there for a 14-bit
    // part would damage its RAM map.
    for (size_t a = 256; a < 336; ++a) EXPECT_EQ(r.bytes[a], 0) << "the RAM map is not touched at " << a;
    EXPECT_THROW(r.setKeywordSlot(51, KEYWORD_SLOT{1, 1, 1, 1}), DeviceDatabaseError);
    // One bit per slot can tell only words 1 and 2 apart, so word 3 is refused instead of being
    // stored as something else.
    EXPECT_THROW(r.setKeywordSlot(5, KEYWORD_SLOT{1, 1, 1, 3}), DeviceDatabaseError);

    DEVICE_RECORD p18;
    p18.set(zul::device_field::family, zul::FamilyPic18);
    // Slot 80 is the last one and shows where each area ends: word number at 256 + 79 = 335, name
    // at 336 + 29 = 365, mask at 366 + 4 * 29 = 482 and value at 484.
    p18.setKeywordSlot(80, KEYWORD_SLOT{200, 0xF000, 0x1000, 14});
    EXPECT_EQ(p18.bytes[335], 14);
    EXPECT_EQ(p18.bytes[365], 200);
    EXPECT_EQ(p18.readWord(482), 0xF000);
    EXPECT_EQ(p18.readWord(484), 0x1000);
}

TEST(PartRecord, SplitAndScatteredFieldsLandInTheirBytes) {
    DEVICE_RECORD r;
    // 70,000 = 65,536 + 4,464: the low 16 bits go to the word at 532 and the third byte, 1, to
    // byte 931. Three bytes hold values below 2^24, so that value itself is refused.
    r.setMaxCodeSize(70000);
    EXPECT_EQ(r.readWord(532), 4464);
    EXPECT_EQ(r.bytes[931], 1);
    EXPECT_EQ(r.maxCodeSize(), 70000u);
    EXPECT_THROW(r.setMaxCodeSize(1u << 24), DeviceDatabaseError);

    // The masks of A to G stand together from 603, while H, J and K lie further back. There is no
    // port I: reading it gives 0, but setting it throws, as the value would be lost.
    const std::pair<char, size_t> ports[] = {{'A', 603}, {'G', 609}, {'H', 923}, {'J', 924}, {'K', 933}};
    for (auto [letter, offset] : ports) {
        r.setPortMask(letter, 0x5A);
        EXPECT_EQ(r.bytes[offset], 0x5A) << letter;
    }
    EXPECT_EQ(r.portMask('j'), 0x5A);
    EXPECT_EQ(r.portMask('I'), 0);
    EXPECT_THROW(r.setPortMask('I', 1), DeviceDatabaseError);

    // Bits 1 and 47 are the lowest and highest position a part's set can hold. The set starts at
    // byte 925, so bit 47 = 5 * 8 + 7 is the top bit of byte 930.
    r.setInterruptSources(uint64_t{1} << 47 | 2);
    EXPECT_EQ(r.bytes[925], 2);
    EXPECT_EQ(r.bytes[930], 0x80);
    // The lowest byte comes first, so bit 0 lands in byte 610 and bit 31 in byte 613.
    r.set(zul::device_field::errata, 0x80000001u);
    EXPECT_EQ(r.bytes[610], 1);
    EXPECT_EQ(r.bytes[613], 0x80);
    r.set(zul::device_field::mplabn, 0x452F);
    EXPECT_EQ(r.readWord(824), 0x452F);

    r.setName("PIC18F452");
    EXPECT_EQ(r.bytes[512], 9);
    EXPECT_EQ(r.name(), "PIC18F452");
    // This name has 16 characters, one more than fits; it is refused rather than shortened.
    EXPECT_THROW(r.setName("PIC18F4550EXTRA1"), DeviceDatabaseError);
    r.setPdfFile("39564c");
    EXPECT_EQ(r.bytes[831], 6);
    EXPECT_EQ(r.pdfFile(), "39564c");
    EXPECT_THROW(r.setPdfFile(std::string(33, 'x')), DeviceDatabaseError);

    // A damaged length byte set past the setter. nameIsValid() reports it, while name() limits
    // itself to 15 characters and so does not run into the fields behind the name.
    r.bytes[512] = 16;
    EXPECT_FALSE(r.nameIsValid());
    EXPECT_EQ(r.name().size(), 15u);
}

TEST(DebuggerRecord, TablesLandInTheirBytes) {
    DEBUGGER_RECORD d;
    // The 640 bytes are split: 0 to 511 lie at the start of the record and 512 to 639 at its end,
    // from byte 896 to 1,023. Indexes 511 and 512 are the two sides of the break.
    d.setExecutiveByte(0, 1);
    d.setExecutiveByte(511, 2);
    d.setExecutiveByte(512, 3);
    d.setExecutiveByte(639, 4);
    EXPECT_EQ(d.bytes[0], 1);
    EXPECT_EQ(d.bytes[511], 2);
    EXPECT_EQ(d.bytes[896], 3);
    EXPECT_EQ(d.bytes[1023], 4);
    EXPECT_THROW(d.setExecutiveByte(640, 0), DeviceDatabaseError);

    // Reserved RAM entries count from 0 and are words: 534 + 2 * 31 = 596, directly before the
    // long at 598.
    d.setReservedRam(0, 0x0070);
    d.setReservedRam(31, 0x01E5);
    EXPECT_EQ(d.readWord(534), 0x0070);
    EXPECT_EQ(d.readWord(596), 0x01E5);
    EXPECT_THROW(d.setReservedRam(32, 0), DeviceDatabaseError);

    d.set(zul::debugger_field::rrstart, 0x7DC0);
    EXPECT_EQ(d.readLong(598), 0x7DC0u);
    // Algorithm entries count from 1 and take four bytes, a word and two single bytes. Entry 48 is
    // therefore at 608 + 4 * 47 = 796.
    d.setReadAlgorithm(1, {0x0180, 0x10, 6});
    d.setReadAlgorithm(48, {0x0F00, 0x20, 1});
    EXPECT_EQ(d.readWord(608), 0x0180);
    EXPECT_EQ(d.bytes[610], 0x10);
    EXPECT_EQ(d.bytes[611], 6);
    EXPECT_EQ(d.readWord(796), 0x0F00);
    EXPECT_EQ(d.readAlgorithm(48), (zul::ReadAlgorithmEntry{0x0F00, 0x20, 1}));
    d.setForcedFuse(9, 17);
    EXPECT_EQ(d.bytes[809], 17);
    // Half a day has an exact binary value, so comparing doubles for equality is sound here.
    d.setLoadDate(39448.5);
    EXPECT_EQ(d.loadDate(), 39448.5);
}

TEST(PartRecord, AnalogSelectPartsAreKnownByFamily) {
    using zul::AnalogReferenceBits;
    using zul::AnalogSelectKind;
    // The name's ending alone does not settle the kind: 14K22 and 26K22 differ, as do 87J11 and
    // 65J11. Names with LF or with a suffix such as LIN are classed like the plain ones.
    const struct {
        const char* name;
        uint8_t family;
        AnalogSelectKind kind;
        AnalogReferenceBits references;
    } cases[] = {
        {"PIC18F45K20", 3, AnalogSelectKind::AnselAnselh, AnalogReferenceBits::Vcfg},
        {"PIC18LF23K20", 3, AnalogSelectKind::AnselAnselh, AnalogReferenceBits::Vcfg},
        {"PIC18F14K22", 3, AnalogSelectKind::AnselAnselh, AnalogReferenceBits::PvcfgNvcfg},
        {"PIC18F14K22LIN", 3, AnalogSelectKind::AnselAnselh, AnalogReferenceBits::PvcfgNvcfg},
        {"PIC18LF13K50", 3, AnalogSelectKind::AnselAnselh, AnalogReferenceBits::PvcfgNvcfg},
        {"PIC18F26K22", 3, AnalogSelectKind::PortAnsel, AnalogReferenceBits::PvcfgNvcfg},
        {"PIC18LF45K50", 3, AnalogSelectKind::PortAnsel, AnalogReferenceBits::PvcfgNvcfg},
        {"PIC18F4520", 3, AnalogSelectKind::None, AnalogReferenceBits::Vcfg},
        {"PIC18F1220", 3, AnalogSelectKind::None, AnalogReferenceBits::Vcfg},
        {"PIC18F46K80", 3, AnalogSelectKind::Ancon, AnalogReferenceBits::VcfgVncfg},
        {"PIC18F87K90", 3, AnalogSelectKind::Ancon, AnalogReferenceBits::VcfgVncfg},
        {"PIC18F46J50", 3, AnalogSelectKind::AnconPcfg, AnalogReferenceBits::Adcon0Vcfg},
        {"PIC18LF26J13", 3, AnalogSelectKind::AnconPcfg, AnalogReferenceBits::Adcon0Vcfg},
        {"PIC18F87J11", 3, AnalogSelectKind::AnconPcfg, AnalogReferenceBits::Adcon0Vcfg},
        {"PIC18F66J55", 3, AnalogSelectKind::AnconPcfg, AnalogReferenceBits::Adcon0Vcfg},
        {"PIC18F65J11", 3, AnalogSelectKind::None, AnalogReferenceBits::Vcfg},
        {"PIC18F87J90", 3, AnalogSelectKind::None, AnalogReferenceBits::Vcfg},
        {"PIC18F97J94", 3, AnalogSelectKind::None, AnalogReferenceBits::Vcfg},
        {"PIC18F45K20", 1, AnalogSelectKind::None, AnalogReferenceBits::Vcfg},
    };
    for (const auto& c : cases) {
        // The family comes from the record and is not derived from the name. That is why the last
        // row, a K20 name with family 1, has no analog-select registers.
        const zul::Pic18AnalogSelect select = zul::Pic18AnalogSelectOf(recordFrom(namedRecord(c.name, c.family)));
        EXPECT_EQ(select.kind, c.kind) << c.name;
        EXPECT_EQ(select.references, c.references) << c.name;
    }
}

// Channels of the K22/K50 parts sit on their pins' ANSELx bits, where the part has the pin.
TEST(PartRecord, PortAnselChannelsFollowTheirPins) {
    // The port masks decide which pins exist. Without port D, port E has only bit 3 (0x08), so
    // channel 5, which belongs to E0, is missing on the small part, as is channel 20 on port D.
    auto part = [](const char* name, bool portD) {
        DEVICE_RECORD r = recordFrom(namedRecord(name, 3));
        for (char letter : std::string("ABC")) r.setPortMask(letter, 0xFF);
        r.setPortMask('D', portD ? 0xFF : 0);
        r.setPortMask('E', portD ? 0x0F : 0x08);
        return r;
    };
    const DEVICE_RECORD k22 = part("PIC18F46K22", true), k22small = part("PIC18F26K22", false),
                        k50 = part("PIC18F45K50", true);
    // Index 0 to 4 stands for ports A to E, so channel 19 at index 2, bit 7 is pin C7. Channels 15
    // and 17 are absent on the K50 part although its port C mask is 0xFF, so there the part type
    // decides and not the mask.
    const struct {
        const DEVICE_RECORD* part;
        unsigned channel;
        int index;  // of the analog-select register; -1: no such channel
        int bit;
    } cases[] = {
        {&k22, 0, 0, 0},   {&k22, 4, 0, 5},   {&k22, 5, 4, 0},       {&k22, 12, 1, 0},       {&k22, 19, 2, 7},
        {&k22, 27, 3, 7},  {&k22, 28, -1, 0}, {&k22small, 5, -1, 0}, {&k22small, 20, -1, 0}, {&k22small, 15, 2, 3},
        {&k50, 15, -1, 0}, {&k50, 17, -1, 0}, {&k50, 18, 2, 6},      {&k50, 5, 4, 0},
    };
    for (const auto& c : cases) {
        const auto at = zul::Pic18AnalogSelectBit(*c.part, c.channel);
        SCOPED_TRACE(c.part->name() + " AN" + std::to_string(c.channel));
        // Whether a channel exists is compared first, and a mismatch ends the test. For a missing
        // channel the bit column of the table means nothing and is not looked at.
        ASSERT_EQ(at.has_value(), c.index >= 0);
        if (at) {
            EXPECT_EQ(at->index, c.index);
            EXPECT_EQ(at->bit, c.bit);
        }
    }
}
