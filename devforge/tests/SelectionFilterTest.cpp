// The Device Selection Tool's filter: counts over the built devices.dat against a count of its
// bytes made here, revisions, pin ranges, the features text and the row limit.
#include "DevforgeTestSupport.h"
#include "SelectionFilter.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <set>

using namespace zul;
using namespace zul::testing;

namespace {

namespace f = device_field;

// The part records of a devices.dat read straight from its bytes.
struct RawPart {
    std::string name;
    const uint8_t* bytes;
    // As the cases below use it, 0 is 12-bit, 1 is 14-bit and 3 is PIC18.
    int family() const { return bytes[530]; }
    // Adds up the set bits of ten port mask bytes. The last three stand apart from the run at 603
    // to 609, so the offsets are listed rather than looped over.
    int pins() const {
        int n = 0;
        for (int offset : {603, 604, 605, 606, 607, 608, 609, 923, 924, 933})
            n += std::popcount(unsigned(bytes[offset]));
        return n;
    }
    // A zero byte means the memory is present. For PIC18 each of the first 16 bytes stands for a
    // 256-byte bank, so six zero bytes give 1536. For the other families each of the first 512
    // bytes stands for a single RAM address.
    int ram() const {
        int n = 0;
        if (family() == 3) {
            for (int b = 0; b < 16; ++b) n += bytes[b] == 0 ? 256 : 0;
        } else {
            for (int a = 0; a < 512; ++a) n += bytes[a] == 0;
        }
        return n;
    }
    // The size has 24 bits, with its top byte far from the low two: bytes 0x00, 0x10 and 0x00 give
    // 4096.
    long rom() const { return bytes[532] | bytes[533] << 8 | long(bytes[931]) << 16; }
};

// Walks the file as 1024-byte records, skipping the first two and any incomplete tail. It uses
// none of the database's own decoding, so an error there can't cancel out in the comparison.
size_t CountRaw(const std::string& file, const std::function<bool(const RawPart&)>& passes) {
    size_t count = 0;
    for (size_t k = 2; k < file.size() / 1024; ++k) {
        const auto* r = reinterpret_cast<const uint8_t*>(file.data() + k * 1024);
        // The name is stored as a length byte at 512 followed by its characters. The bytes pointer
        // refers into the file string, so a part is usable only while that string lives.
        const RawPart part{std::string(reinterpret_cast<const char*>(r + 513), r[512]), r};
        // The empty test must come first. It also lets a predicate call back() on the name.
        if (!part.name.empty() && part.name[0] != '@' && passes(part)) ++count;
    }
    return count;
}

// A part with the pin masks of ports A, B, ... in order.
DEVICE_RECORD Part(const std::string& name, uint8_t family, std::vector<uint8_t> ports) {
    DEVICE_RECORD r = PartRecord(name, family);
    // Takes at most ten masks, one per letter. There is no port I, so the ninth mask goes to J.
    for (size_t p = 0; p < ports.size(); ++p) r.setPortMask("ABCDEFGHJK"[p], ports[p]);
    return r;
}

}  // namespace

TEST(SelectionFilter, CountsOverTheBuiltDatabaseEqualACountOfItsBytes) {
    const std::string file = readFile(BuiltDeviceFile());
    DeviceDatabase database(BuiltDeviceFile());
    struct Case {
        const char* what;
        std::function<void(SelectionFilter&)> set;
        std::function<bool(const RawPart&)> passes;
    };
    // Each case states one condition twice, as filter settings and as a test on raw bytes; change
    // both together.
    const Case cases[] = {
        {"the three compiler families", [](SelectionFilter&) {},
         [](const RawPart& p) { return p.family() == 0 || p.family() == 1 || p.family() == 3; }},
        {"PIC18 with a UART and 1536 bytes of RAM",
         [](SelectionFilter& s) {
             s.family12Bit = s.family14Bit = false;
             s.uart = true;
             s.minimumRam = 1536;
         },
         [](const RawPart& p) { return p.family() == 3 && p.bytes[534] && p.ram() >= 1536; }},
        {"14-bit with EEPROM, 24 to 34 pins and 4K words",
         [](SelectionFilter& s) {
             s.family12Bit = s.familyPic18 = false;
             s.eeprom = true;
             s.pins = PinRange::From24To34;
             s.minimumRom = 4096;
         },
         [](const RawPart& p) {
             return p.family() == 1 && p.bytes[536] && p.pins() >= 24 && p.pins() <= 34 && p.rom() >= 4096;
         }},
        {"12-bit flash parts with up to 7 pins",
         [](SelectionFilter& s) {
             s.family14Bit = s.familyPic18 = false;
             s.flash = true;
             s.pins = PinRange::From1To7;
         },
         [](const RawPart& p) {
             return p.family() == 0 && p.name.find('F') != std::string::npos && p.pins() >= 1 && p.pins() <= 7;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectionFilter filter;
        // The raw count takes every record, so revisions must not be merged here.
        filter.skipRevisions = false;
        c.set(filter);
        const SelectionResult result = RunSelectionFilter(database, filter);
        const size_t expected = CountRaw(file, c.passes);
        // Without this, a predicate that matches nothing would agree with a filter that passes
        // nothing.
        EXPECT_GT(expected, 0u);
        EXPECT_EQ(result.passing, expected);
        EXPECT_EQ(result.rows.size(), std::min(expected, kMaxSelectionRows));
    }

    // With revisions skipped, one row per name without its last letter.
    std::set<std::string> names;
    // CountRaw serves only as a visitor here: the lambda collects names and its false result
    // leaves the count unused.
    CountRaw(file, [&](const RawPart& p) {
        std::string n = p.name;
        if (p.family() == 0 || p.family() == 1 || p.family() == 3) {
            if (n.back() >= 'A' && n.back() <= 'Z') n.pop_back();
            names.insert(n);
        }
        return false;
    });
    // The raw side ignores the obsolete flag while the default filter hides such parts, so a
    // flagged part in the built file could make the two differ.
    EXPECT_EQ(RunSelectionFilter(database, SelectionFilter{}).passing, names.size());
}

TEST(SelectionFilter, RevisionsPinRangesFamiliesAndObsoleteParts) {
    // Its family passes the default filter, so only the flag can keep it out of the first result.
    DEVICE_RECORD obsolete = Part("PIC16C74", Family14Bit, {0x3F});
    obsolete.set(f::IS_OBSOLETE, 1);
    TestDatabase db;
    // The masks give 3 + 4 * 8 = 35 pins, the lowest count that From35Up takes.
    db.add(Part("PIC16F877A", Family14Bit, {0x07, 0xFF, 0xFF, 0xFF, 0xFF}))  // 35 pins
        .add(Part("PIC16F877", Family14Bit, {0x07, 0xFF, 0xFF, 0xFF, 0xFF}))
        .add(Part("PIC16F876", Family14Bit, {0x3F, 0xFF, 0xFF}))  // 22 pins
        .add(Part("SX28AC", FamilySX, {0x0F, 0xFF}))
        .add(Part("DSPIC30F2010", FamilyDsPIC, {0xFF}))
        .add(Part("PIC17C44", FamilyUC, {0xFF}))
        .add(obsolete);
    DeviceDatabase database(db.path);
    SelectionResult all = RunSelectionFilter(database, SelectionFilter{});
    // Of seven records, the two PIC16F877 revisions share a row, three belong to families that are
    // off by default, and one is obsolete.
    ASSERT_EQ(all.rows.size(), 2u);
    EXPECT_EQ(all.rows[0].device, "PIC16F877");       // two revisions, one row, named without the letter
    EXPECT_EQ(all.rows[0].recordName, "PIC16F877A");  // which opens the record it stands for
    EXPECT_EQ(all.rows[0].ioPins, 35);
    EXPECT_EQ(all.rows[0].family, "QOE");
    EXPECT_EQ(all.rows[1].device, "PIC16F876");
    EXPECT_EQ(SelectedText(all), "2 Selected");

    SelectionFilter pins;
    pins.pins = PinRange::From35Up;
    EXPECT_EQ(RunSelectionFilter(database, pins).rows.size(), 1u);
    pins.pins = PinRange::From24To34;
    EXPECT_EQ(RunSelectionFilter(database, pins).rows.size(), 0u);
    pins.pins = PinRange::From15To23;
    EXPECT_EQ(RunSelectionFilter(database, pins).rows.size(), 1u);

    SelectionFilter everything;
    everything.skipRevisions = everything.skipObsolete = false;
    everything.familySX = everything.familyDsPic = true;
    std::vector<std::string> shown;
    for (const SelectionRow& row : RunSelectionFilter(database, everything).rows)
        shown.push_back(row.device + " " + row.family);
    // Rows keep the order of the records, and unmerged revisions keep their letter. PIC17C44 stays
    // out because its family isn't switched on.
    EXPECT_EQ(shown, (std::vector<std::string>{"PIC16F877A QOE", "PIC16F877 QOE", "PIC16F876 QOE", "SX28AC QOW",
                                               "DSPIC30F2010 QOUXA", "PIC16C74 QOE"}));
}

TEST(SelectionFilter, TheFeaturesTextNamesWhatThePartHas) {
    // No feature is set, yet one timer is reported, so the count starts at one.
    DEVICE_RECORD bare = PartRecord("PIC10F200", Family12Bit);
    EXPECT_EQ(FeaturesText(bare), "TIMERS(1)   ");

    DEVICE_RECORD rich = PartRecord("PIC18F4550", FamilyPic18);
    for (ByteField flag : {f::has_uart, f::has_9sci, f::has_uart2, f::HAS_SPI, f::has_usb, f::has_i2c_master,
                           f::HAS_I2C, f::has_cmcon, f::has_vref, f::HAS_PSP, f::HAS_TIMER1, f::HAS_TIMER2,
                           f::HAS_TIMER3, f::HAS_CAN, f::has_lcd, f::has_motorcon, f::HAS_ROM_ACCESS})
        rich.set(flag, 1);
    rich.set(f::ad_kind, 12);
    rich.set(f::ADC_CHANNELS, 13);
    // The field counts units of 16 bytes, so 16 appears as EEPROM(256).
    rich.set(f::data_eeprom, 16);
    rich.set(f::CCP_COUNT, 2);
    // TIMERS(4) is the base timer plus three flags, and I2C-M stands alone though both I2C flags
    // are set. The comparison is exact, including the uneven gaps between words.
    EXPECT_EQ(FeaturesText(rich),
              "UART9(2)   ADC(13)   EEPROM(256)   SPI   USB   I2C-M   COMP   VREF   PSP  TIMERS(4)   "
              "CAN   CCP(2)  LCD   MOTOR   PRGMEM   ");

    DEVICE_RECORD sx = PartRecord("SX28AC", FamilySX);
    sx.set(f::HAS_TIMER1, 1);
    // COMP, MIWU, CCP and PWM appear although the test sets only a timer flag.
    EXPECT_EQ(FeaturesText(sx), "TIMERS(2)   COMP    MIWU    CCP    PWM   ");
}

TEST(SelectionFilter, AtMost249RowsAreListedAndTheLabelSaysHowManyMorePass) {
    TestDatabase db;
    std::vector<DeviceFileRecord> parts;
    // The names end in digits, so skipping revisions merges none of the 300.
    for (int k = 0; k < 300; ++k) parts.push_back(PartRecord("PIC16F" + std::to_string(1000 + k), Family14Bit));
    db.add(parts);
    DeviceDatabase database(db.path);
    const SelectionResult result = RunSelectionFilter(database, SelectionFilter{});
    EXPECT_EQ(result.rows.size(), 249u);
    EXPECT_EQ(result.passing, 300u);
    // The first rows are the ones kept: the 249th has k = 248, hence 1000 + 248.
    EXPECT_EQ(result.rows.back().device, "PIC16F1248");
    EXPECT_EQ(SelectedText(result), "249 Selected (51 more pass; narrow the filters)");
}
