// Edit Device's values without widgets: what a save writes for each control, what it keeps, the
// keyword-slot rules, the family layouts and the save through the device database.
#include "DevforgeTestSupport.h"
#include "FakePresenter.h"
#include "PartForm.h"

#include <gtest/gtest.h>

#include <random>

using namespace zul;
using namespace zul::testing;

namespace {

namespace f = device_field;

// The length is given because the text contains NULs that would otherwise end it after "HS". The
// names with their terminators take 22 bytes, and the literal's own NUL is the 23rd. Keyword ids
// count from 1: HS 1, XT 2, NOWDT 3, WDT 4, DEBUG 5.
const std::string kKeywords = std::string("HS\0XT\0NOWDT\0WDT\0DEBUG\0", 23);

// Every byte random (a fixed seed), with a valid name and the family given.
DEVICE_RECORD RandomRecord(uint8_t family, unsigned seed) {
    std::mt19937 random(seed);
    DEVICE_RECORD r;
    for (uint8_t& b : r.bytes) b = uint8_t(random());
    // The name and family are set after the random fill, which would otherwise overwrite them.
    r.setName("PIC16F999");
    r.set(f::family, family);
    return r;
}

// Which bytes of two records differ.
std::vector<int> Differences(const DeviceFileRecord& a, const DeviceFileRecord& b) {
    // Offsets are collected in ascending order, so the expected lists in the tests must be sorted
    // too.
    std::vector<int> offsets;
    for (int k = 0; k < 1024; ++k)
        if (a.bytes[size_t(k)] != b.bytes[size_t(k)]) offsets.push_back(k);
    return offsets;
}

// Stands in for the callback that Apply uses to get an id for a keyword missing from the table.
// Tests that add no keyword pass it, so that an unexpected request fails the test; the returned 0
// merely satisfies the signature.
int NoKeyword(const std::string& name) {
    ADD_FAILURE() << "a keyword was asked for: " << name;
    return 0;
}

// Checks that the form has no problems before applying it. EXPECT does not stop the test, so Apply
// runs even after a failed check and its result can still be compared.
DEVICE_RECORD Applied(const PartForm& form) {
    EXPECT_EQ(form.Problems(), std::vector<std::string>{});
    return form.Apply(NoKeyword);
}

}  // namespace

TEST(PartForm, AnEditOfOneFieldKeepsEveryByteTheControlsCannotShow) {
    // Random bytes are flag bytes other than 0 and 1, a pinout below 33, UART bytes that the
    // presence bytes hide, RAM-map and slot bytes of either layout and the bytes nobody reads.
    for (uint8_t family : {Family12Bit, Family14Bit, FamilyPic18, FamilySX, FamilyUC, FamilyAVR}) {
        for (unsigned seed = 1; seed <= 20; ++seed) {
            const DEVICE_RECORD record = RandomRecord(family, seed);
            PartForm unchanged(record, kKeywords);
            // Building a form and applying it untouched must give back the same 1024 bytes,
            // including values that the controls show only approximately.
            EXPECT_EQ(Applied(unchanged), record) << int(family) << " " << seed;

            PartForm form(record, kKeywords);
            // Flipping the lowest bit always gives a different value that still fits the 16-bit
            // field, and it alters only the field's low byte, at offset 528.
            form.values.field("device_base") = record.get(f::device_base) ^ 1;
            EXPECT_EQ(Differences(Applied(form), record), (std::vector<int>{528})) << int(family) << " " << seed;
        }
    }
}

// clang-format off
TEST(PartForm, ChangedControlsLandInTheirBytes) {
    DEVICE_RECORD record = PartRecord("PIC16F877A", Family14Bit);
    record.set(f::HAS_TIMER1, 2);  // a count the check box shows as checked
    // The check box shows the opposite of this field: 0 is a checked box, and clearing the box
    // stores 1. NO_SIMPLE_INTERRUPTS works the same way in the cases below.
    record.set(f::no_tris, 0);
    record.set(f::has_uart, 1);    // a UART without pin codes
    record.set(f::uartx2, 9);      // a pin code of an absent second UART
    record.setInterruptSources(1 | uint64_t{1} << 3);  // bit 0 is no interrupt source: carried
    // Each case makes one edit, lists every byte offset that may differ afterwards, and then
    // checks the decoded value. The offsets catch side effects that the decoded value alone would
    // miss.
    struct Case {
        const char* what;
        std::function<void(PartValues&)> edit;
        std::vector<int> bytes;
        std::function<void(const DEVICE_RECORD&)> check;
    };
    const Case cases[] = {
        {"program size 70,000 words", [](PartValues& v) { v.maxCodeSize = 70000; }, {532, 533, 931},
         [](const DEVICE_RECORD& r) { EXPECT_EQ(r.readWord(532), 4464); EXPECT_EQ(r.bytes[931], 1); }},
        {"data EEPROM 100 bytes", [](PartValues& v) { v.dataEeprom = 100; }, {536},
         [](const DEVICE_RECORD& r) { EXPECT_EQ(r.get(f::data_eeprom), 6); }},
        {"empty pinout", [](PartValues& v) { v.pinout = ""; }, {916},
         [](const DEVICE_RECORD& r) { EXPECT_EQ(r.get(f::pinout), '?'); }},
        {"pinout B", [](PartValues& v) { v.pinout = "B"; }, {916},
         [](const DEVICE_RECORD& r) { EXPECT_EQ(r.get(f::pinout), 'B'); }},
        {"Timer1 cleared", [](PartValues& v) { v.field("HAS_TIMER1") = 0; }, {541},
         [](const DEVICE_RECORD& r) { EXPECT_EQ(r.get(f::HAS_TIMER1), 0); }},
        {"TRIS instruction cleared", [](PartValues& v) { v.field("no_tris") = 0; }, {546},
         [](const DEVICE_RECORD& r) { EXPECT_EQ(r.get(f::no_tris), 1); }},
        {"Perf Interrupts cleared", [](PartValues& v) { v.field("NO_SIMPLE_INTERRUPTS") = 0; }, {537},
         [](const DEVICE_RECORD& r) { EXPECT_EQ(r.get(f::NO_SIMPLE_INTERRUPTS), 1); }},
        {"SPI set", [](PartValues& v) { v.field("HAS_SPI") = 1; }, {540},
         [](const DEVICE_RECORD& r) { EXPECT_EQ(r.get(f::HAS_SPI), 1); }},
        {"ID location", [](PartValues& v) { v.idAddress = 0x2000; }, {602},
         [](const DEVICE_RECORD& r) { EXPECT_EQ(r.get(f::ID_ADDR), 0x2000); }},
        {"RCV#1 C7", [](PartValues& v) { v.uartPins[Rcv1] = 1 + 8 * 2 + 7; }, {941},
         [](const DEVICE_RECORD& r) { EXPECT_EQ(r.get(f::uartr1), 24); EXPECT_EQ(r.get(f::has_uart), 1); }},
        {"RCV#2 chosen", [](PartValues& v) { v.uartPins[Rcv2] = 2; }, {943, 1017},
         [](const DEVICE_RECORD& r) { EXPECT_EQ(r.get(f::has_uart2), 1); EXPECT_EQ(r.get(f::uartx2), 9); }},
        {"port C", [](PartValues& v) { v.ports[2] = 0xC0; }, {605},
         [](const DEVICE_RECORD& r) { EXPECT_EQ(r.portMask('C'), 0xC0); }},
        {"port K", [](PartValues& v) { v.ports[9] = 0x01; }, {933},
         [](const DEVICE_RECORD& r) { EXPECT_EQ(r.portMask('K'), 0x01); }},
        {"data sheet with extension", [](PartValues& v) { v.pdfFile = "39582b.pdf"; }, {831, 832, 833, 834, 835, 836, 837},
         [](const DEVICE_RECORD& r) { EXPECT_EQ(r.pdfFile(), "39582b"); }},
        {"data sheet without", [](PartValues& v) { v.pdfFile = "sheet"; }, {831, 832, 833, 834, 835, 836},
         [](const DEVICE_RECORD& r) { EXPECT_EQ(r.pdfFile(), "sheet"); }},
        {"errata", [](PartValues& v) { v.errata = 1u << 31 | 1; }, {610, 613},
         [](const DEVICE_RECORD& r) { EXPECT_EQ(r.get(f::errata), 0x80000001u); }},
        {"interrupt 47 checked, 3 cleared", [](PartValues& v) { v.interrupts = uint64_t{1} << 47; }, {925, 930},
         [](const DEVICE_RECORD& r) { EXPECT_EQ(r.interruptSources(), 1 | uint64_t{1} << 47); }},
        {"RAM byte 0x21 reserved (shown 00)", [](PartValues& v) { v.ramMap[0x21] = 0x00; }, {0x21},
         [](const DEVICE_RECORD& r) { EXPECT_EQ(r.ramMap(0x21), 0xFF); }},
        {"family 12-bit", [](PartValues& v) { v.family = Family12Bit; }, {530},
         [](const DEVICE_RECORD& r) { EXPECT_EQ(r.family(), Family12Bit); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh form for each case starts again from the same record, so edits do not add up.
        PartForm form(record, kKeywords);
        c.edit(form.values);
        const DEVICE_RECORD written = Applied(form);
        // The order and number of offsets must match exactly; an extra byte fails as surely as a
        // missing one.
        EXPECT_EQ(Differences(written, record), c.bytes);
        c.check(written);
    }
}
// clang-format on

TEST(PartForm, Pic18KeepsTheIdLocationInTheAccessSplitAndTheBanksAsFlags) {
    DEVICE_RECORD record = PartRecord("PIC18F452", FamilyPic18);
    // On this family bytes 0 to 15 are one flag for each RAM bank, 0x00 for present and 0xFF for
    // absent. Banks 0 and 1 start as present.
    for (int b = 0; b < 16; ++b) record.bytes[size_t(b)] = b < 2 ? 0x00 : 0xFF;
    record.bytes[2] = 0x01;  // neither present nor absent: kept while its box is untouched
    PartForm form(record, kKeywords);
    EXPECT_TRUE(form.shown().banks[0] && form.shown().banks[1]);
    EXPECT_FALSE(form.shown().banks[2]);
    // One bank is switched on and one off, so both stored values are written: byte 3 becomes 0x00
    // and byte 1 becomes 0xFF. Bank 2 stays untouched, and its odd 0x01 must be missing from the
    // differences below.
    form.values.banks[3] = true;
    form.values.banks[1] = false;
    form.values.idAddress = 0x5F;
    form.values.ramMap[0x100] = 0x12;  // no RAM map on PIC18: ignored
    const DEVICE_RECORD written = Applied(form);
    EXPECT_EQ(Differences(written, record), (std::vector<int>{1, 3, 932}));
    EXPECT_EQ(written.bytes[1], 0xFF);
    EXPECT_EQ(written.bytes[3], 0x00);
    EXPECT_EQ(written.bytes[932], 0x5F);

    // 0x100 is the first value that does not fit byte 932. The message uses the caption this
    // family gives the field, not "ID Location".
    form.values.idAddress = 0x100;
    EXPECT_EQ(form.Problems(), (std::vector<std::string>{"Last Low AB: 256 is outside 0 to 255."}));
}

TEST(PartForm, KeywordSlotsFollowTheMaskAndNameRules) {
    DEVICE_RECORD record = PartRecord("PIC18F452", FamilyPic18);
    // A slot holds the keyword id, mask, value and configuration word, in that order. Slots are
    // numbered from 1 in the record, but the form's array starts at 0, so slot 60 is
    // keywordSlots[59].
    record.setKeywordSlot(1, {1, 0x0700, 0x0200, 1});   // HS
    record.setKeywordSlot(2, {5, 0x0080, 0x0080, 4});   // DEBUG
    record.setKeywordSlot(3, {3, 0x0001, 0x0000, 2});   // NOWDT
    record.setKeywordSlot(60, {4, 0x0001, 0x0001, 2});  // WDT
    PartForm form(record, kKeywords);
    ASSERT_EQ(form.shown().keywordSlots[0].name, "HS");
    EXPECT_EQ(form.shown().keywordSlots[59].name, "WDT");
    EXPECT_EQ(form.shown().keywordSlots[59].word, 2);

    form.values.keywordSlots[0].mask = 0;           // loses its keyword
    form.values.keywordSlots[1].mask = 0;           // DEBUG keeps it
    form.values.keywordSlots[2].name = "brownout";  // a new keyword
    form.values.keywordSlots[2].word = 7;
    form.values.keywordSlots[59].mask = 0;  // PIC18 slots 51..80 keep it
    std::vector<std::string> asked;
    // The callback is expected once, for the one name that the table lacks, and it receives the
    // name as typed. Its result, 6, becomes the keyword id stored in slot 3.
    const DEVICE_RECORD written = form.Apply([&](const std::string& name) {
        asked.push_back(name);
        return 6;
    });
    EXPECT_EQ(asked, (std::vector<std::string>{"brownout"}));
    // Clearing the mask drops the keyword id here, but the value 0x0200 and word 1 stay. Slots 2
    // and 60 below keep their ids because of the exceptions noted above.
    EXPECT_EQ(written.keywordSlot(1), (KEYWORD_SLOT{0, 0, 0x0200, 1}));
    EXPECT_EQ(written.keywordSlot(2), (KEYWORD_SLOT{5, 0, 0x0080, 4}));
    EXPECT_EQ(written.keywordSlot(3), (KEYWORD_SLOT{6, 0x0001, 0x0000, 7}));
    EXPECT_EQ(written.keywordSlot(60), (KEYWORD_SLOT{4, 0, 0x0001, 2}));
}

TEST(PartForm, ASlotWithAMaskAndNoNameOrAWordTheFamilyLacksIsAProblem) {
    DEVICE_RECORD record = PartRecord("PIC16F84A", Family14Bit);
    record.setKeywordSlot(1, {1, 0x0003, 0x0002, 1});
    PartForm form(record, kKeywords);
    // Slot 1 keeps its mask of 3 while losing its name, which is the same problem that slot 5 gets
    // from the other direction. Both are reported in one pass, in slot order.
    form.values.keywordSlots[0].name = "";
    form.values.keywordSlots[4].mask = 0x0010;  // an empty slot given a mask
    form.values.keywordSlots[5].word = 2;       // an empty slot in word 2: no problem
    EXPECT_EQ(form.Problems(),
              (std::vector<std::string>{"Slot 1 has a mask but no #FUSE id: name its keyword or clear the mask.",
                                        "Slot 5 has a mask but no #FUSE id: name its keyword or clear the mask."}));
    form.values.keywordSlots[0].name = "HS";
    form.values.keywordSlots[4].name = "WDT";
    // The name is now valid, so only the word is left to complain about: this family has words 1
    // and 2.
    form.values.keywordSlots[4].word = 3;
    EXPECT_EQ(form.Problems(),
              (std::vector<std::string>{"Slot 5: configuration word 3 is not one this family has (1 or 2)."}));
    form.values.keywordSlots[4].word = 2;
    // The callback returns 4, which is also WDT's place in the table, so the expected slot holds
    // whether or not the callback is used.
    const DEVICE_RECORD written = form.Apply([](const std::string&) { return 4; });
    EXPECT_EQ(written.keywordSlot(5), (KEYWORD_SLOT{4, 0x0010, 0, 2}));
    // Bit n of this mask stands for slot n, so slots 5 and 6 give 0x60. Slot 6 is included
    // although it is empty, because its word was set to 2 above.
    EXPECT_EQ(written.fuseWord2Slots(), uint64_t{1} << 5 | uint64_t{1} << 6);
}

TEST(PartForm, NumbersTooLargeForTheirBytesAreProblems) {
    // All five problems must come back from a single call, in this order: the plain fields, the
    // two sizes, then the file name.
    PartForm form(PartRecord("PIC16F84A", Family14Bit), kKeywords);
    form.values.field("device_base") = 70000;
    form.values.field("dip_pins") = -1;
    // Like the 4096 below, this is the first value past its limit: 0x1000000 is 16777216, one more
    // than three bytes can hold.
    form.values.maxCodeSize = 0x1000000;
    form.values.dataEeprom = 4096;
    // The extension does not count towards the limit, so 33 characters remain and the message
    // shows the name without ".pdf".
    form.values.pdfFile = std::string(33, 'x') + ".pdf";
    EXPECT_EQ(
        form.Problems(),
        (std::vector<std::string>{"C Device #: 70000 is outside 0 to 65535.", "DIP Pins: -1 is outside 0 to 255.",
                                  "The program memory size 16777216 is outside 0 to 16777215.",
                                  "The data EEPROM size 4096 is outside 0 to 4095.",
                                  "The PDF file name \"" + std::string(33, 'x') + "\" is longer than 32 characters."}));
}

TEST(PartForm, MovingAPartToPic18WritesTheSlotsAndBanksInTheNewLayout) {
    DEVICE_RECORD record = PartRecord("PIC16F877A", Family14Bit);
    // Addresses 0x20 to 0x7F are marked usable with 0 and the rest reserved with 0xFF. This leaves
    // plenty of bytes that are not zero, which would be mistaken for slots or banks if they were
    // carried over unchanged.
    for (int a = 0; a < 512; ++a) record.setRamMap(size_t(a), a >= 0x20 && a < 0x80 ? 0 : 0xFF);
    record.setKeywordSlot(1, {1, 0x0003, 0x0002, 2});
    record.set(f::ID_ADDR, 0x2000);
    PartForm form(record, kKeywords);
    // The family is changed first in the form's values; the banks and the one-byte ID value after
    // it only make sense in the new layout.
    form.values.family = FamilyPic18;
    form.values.banks[0] = true;
    form.values.idAddress = 0x7F;
    const DEVICE_RECORD written = Applied(form);
    EXPECT_TRUE(written.isPic18());
    // The slot must read the same through the new layout, including word 2, even though the record
    // is now interpreted differently.
    EXPECT_EQ(written.keywordSlot(1), (KEYWORD_SLOT{1, 0x0003, 0x0002, 2}));
    for (int i = 2; i <= 80; ++i) {  // empty, not RAM-map bytes read as slots
        const KEYWORD_SLOT slot = written.keywordSlot(i);
        // Adding the three parts checks them in one expectation: an empty slot sums to 0. The word
        // is not part of the check.
        EXPECT_EQ(slot.keyword + slot.mask + slot.value, 0) << i;
    }
    EXPECT_TRUE(written.bankPresent(0));
    // Only bank 0 was ticked, so the other fifteen must be stored as absent and not inherit old
    // RAM-map bytes.
    for (int b = 1; b < 16; ++b) EXPECT_FALSE(written.bankPresent(b)) << b;
    EXPECT_EQ(written.bytes[932], 0x7F);
    EXPECT_EQ(written.get(f::ID_ADDR), 0x2000);  // the other family's field is carried
}

TEST(PartForm, SavingAppendsANewKeywordBeforeRewritingThePart) {
    DEVICE_RECORD part = PartRecord("PIC18F452", FamilyPic18);
    part.setKeywordSlot(1, {1, 0x0700, 0x0200, 1});
    TestDatabase db;
    db.add(PartRecord("PIC16F84A", Family14Bit)).add(part);
    DeviceDatabase database(db.path);
    DEVICE_RECORD read;
    // ASSERT is used because the form below is built from this record and would be meaningless if
    // the look-up failed.
    ASSERT_TRUE(database.FindDeviceRecord("PIC18F452", read));
    PartForm form(read, database.keywordText());
    // Index 1 is slot 2. The name is not among the five in the file, so saving has to extend the
    // keyword table; the slot refers to its keyword by id and needs that entry to exist.
    form.values.keywordSlots[1] = {"lvp", 0x0004, 0x0004, 4, 0};
    FakePresenter presenter;
    ASSERT_TRUE(SavePartForm(database, form, presenter));
    EXPECT_TRUE(presenter.messages.empty());

    // A second database object is opened on the same path, so the checks read what was saved and
    // do not depend on state held by the first one.
    DeviceDatabase after(db.path);
    DEVICE_RECORD written;
    ASSERT_TRUE(after.FindDeviceRecord("PIC18F452", written));
    // The new name is stored in upper case at the end. Existing ids therefore stay valid, and LVP
    // gets id 6, which slot 2 must hold.
    EXPECT_EQ(KeywordNames(after.keywordText()),
              (std::vector<std::string>{"HS", "XT", "NOWDT", "WDT", "DEBUG", "LVP"}));
    EXPECT_EQ(written.keywordSlot(2), (KEYWORD_SLOT{6, 0x0004, 0x0004, 4}));
    EXPECT_EQ(written.keywordSlot(1), part.keywordSlot(1));
}

TEST(PartForm, ARefusedSaveWritesNothingAndSaysWhy) {
    TestDatabase db;
    db.add(PartRecord("PIC16F84A", Family14Bit));
    const std::string before = db.bytes();
    DeviceDatabase database(db.path);
    DEVICE_RECORD read;
    ASSERT_TRUE(database.FindDeviceRecord("PIC16F84A", read));
    PartForm form(read, database.keywordText());
    // Slot 1 brings a new keyword and slot 2 an error. The unchanged file at the end shows that
    // the problem is found before any keyword is appended, not just before the part is rewritten.
    form.values.keywordSlots[0] = {"NEWFUSE", 0, 0, 1, 0};
    form.values.keywordSlots[1] = {"", 0x0003, 0, 1, 0};
    FakePresenter presenter;
    EXPECT_FALSE(SavePartForm(database, form, presenter));
    // The problems follow a heading line that names the part, all within one message.
    EXPECT_EQ(presenter.messages,
              (std::vector<std::string>{"Error: PIC16F84A is not saved:\n"
                                        "Slot 2 has a mask but no #FUSE id: name its keyword or clear the mask."}));
    EXPECT_EQ(db.bytes(), before);
}

TEST(FamilyButtons, TheThirdButtonShowsQorOrAvrAndKeepsItsCaption) {
    FamilyButtons buttons;
    // Before any record is shown the third button, index 2, reads "PIC17" and already stands for
    // FamilyUC.
    EXPECT_EQ(buttons.Caption(2), "PIC17");
    EXPECT_EQ(buttons.FamilyOf(2), FamilyUC);
    // ShowFamily returns the index of the button to select and may also change the caption of
    // button 2, so the order of these calls matters: each check depends on the ones before it.
    EXPECT_EQ(buttons.ShowFamily(FamilyUC), 2);
    EXPECT_EQ(buttons.Caption(2), "QOR");
    EXPECT_EQ(buttons.ShowFamily(Family14Bit), 1);
    EXPECT_EQ(buttons.Caption(2), "QOR");  // kept for later records
    EXPECT_EQ(buttons.FamilyOf(2), FamilyUC);
    EXPECT_EQ(buttons.ShowFamily(FamilyAVR), 2);
    EXPECT_EQ(buttons.Caption(2), "AVR");
    // The family behind button 2 follows its caption, so it is now AVR where it was FamilyUC
    // before. Button 5 stands for AVR as well.
    EXPECT_EQ(buttons.FamilyOf(2), FamilyAVR);
    EXPECT_EQ(buttons.FamilyOf(5), FamilyAVR);
    // A memory device has no family button, and -1 says so; a caller must not use the result as an
    // index without checking it.
    EXPECT_EQ(buttons.ShowFamily(FamilyMemory), -1);
}

TEST(PartLayout, CaptionsAndTablesFollowTheFamily) {
    EXPECT_EQ(LayoutOf(Family14Bit).idCaption, "ID Location:");
    EXPECT_EQ(LayoutOf(FamilyPic18).idCaption, "Last Low AB:");
    EXPECT_TRUE(LayoutOf(FamilyPic18).banksShown);
    EXPECT_EQ(LayoutOf(FamilyPic18).legend, "Check indicates 256 byte RAM bank exists");
    EXPECT_EQ(LayoutOf(Family12Bit).legend, "1 indicates memory may be used by C");
    // SX differs from the other families tested here in several ways at once, so its layout is
    // fetched once and checked field by field.
    const PartLayout sx = LayoutOf(FamilySX);
    EXPECT_EQ(sx.processorIdCaption, "Emul #");
    EXPECT_FALSE(sx.adGroupShown);
    EXPECT_TRUE(sx.featuresOneRow);
    EXPECT_EQ(LayoutOf(Family14Bit).processorIdCaption, "MPLAB #");
}
