// ICD Information's values without widgets: the read-algorithm rows with their alias pairs, "+"
// and "-", forced fuses, the name rules, the load date, and the debug executive loaded from HEX
// files (one made by gpasm).
#include "DebuggerForm.h"
#include "DevforgeTestSupport.h"
#include "ExecutiveLoader.h"
#include "FakePresenter.h"
#include "Gputils.h"
#include "HexFile.h"
#include "LoadDate.h"

#include <gtest/gtest.h>

#include <random>

using namespace zul;
using namespace zul::testing;

namespace {

namespace d = debugger_field;

// The length is given because the text holds zeros; without it the string would end after "HS".
// The 23 characters are 22 written ones plus the literal's own terminator. Fuse numbers in the
// tests are positions counted from 1: HS 1, XT 2, NOWDT 3, WDT 4, DEBUG 5.
const std::string kKeywords = std::string("HS\0XT\0NOWDT\0WDT\0DEBUG\0", 23);

// The generator is fully defined by the standard, so a seed gives the same record on every
// platform. The name is set last because the fill also overwrites the name bytes.
DEBUGGER_RECORD RandomStyle(unsigned seed) {
    std::mt19937 random(seed);
    DEBUGGER_RECORD r;
    for (uint8_t& b : r.bytes) b = uint8_t(random());
    r.setName("@ICDC");
    return r;
}

// A style whose read-algorithm table holds a plain entry, an alias pair and another plain entry.
DEBUGGER_RECORD StyleWithPair() {
    DEBUGGER_RECORD r = StyleRecord("@ICDC");
    // Slots are numbered from 1 here, while the form's entries start at 0, so slot 2 with
    // kHowUseAlias is entries[1] and its partner in slot 3 is entries[2].
    r.setReadAlgorithm(1, {0x010, 2, 1});
    r.setReadAlgorithm(2, {0x020, 1, kHowUseAlias});
    r.setReadAlgorithm(3, {0x1A0, 0, 0});
    r.setReadAlgorithm(4, {0x030, 1, 4});
    return r;
}

std::vector<uint16_t> Addresses(const DebuggerForm& form, int count) {
    std::vector<uint16_t> a;
    for (int e = 0; e < count; ++e) a.push_back(form.values.entries[size_t(e)].address);
    return a;
}

}  // namespace

TEST(DebuggerForm, AnUntouchedStyleAndAnEditOfOneFieldKeepEveryOtherByte) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        // Random bytes also fill places no field covers and values no control would offer, so any
        // tidying up on the way through the form shows as a difference.
        const DEBUGGER_RECORD record = RandomStyle(seed);
        DebuggerForm unchanged(record, kKeywords, {});
        std::vector<std::string> messages;
        EXPECT_EQ(unchanged.Apply(messages), record);
        EXPECT_TRUE(messages.empty());

        DebuggerForm form(record, kKeywords, {});
        // Flipping the lowest bit guarantees a changed value whatever the seed produced, and it
        // touches just one byte of the record.
        form.values.debugSize = uint16_t(form.values.debugSize ^ 1);
        DEBUGGER_RECORD written = form.Apply(messages);
        // Byte 532 is the one allowed to differ. Putting the old value back lets a single
        // comparison check all the others.
        written.bytes[532] = record.bytes[532];
        EXPECT_EQ(written, record) << seed;
    }
}

TEST(DebuggerForm, AnAliasPairIsOneRowAndPlusAndMinusMoveEntries) {
    DebuggerForm form(StyleWithPair(), kKeywords, {});
    std::vector<ReadAlgorithmRow> rows = form.Rows();
    ASSERT_EQ(rows.size(), 47u);  // 48 entries, one pair
    EXPECT_EQ(rows[1].entry, 1);
    EXPECT_EQ(rows[1].entries, 2);
    // The row of the pair covers entries 1 and 2, so the next row starts at entry 3.
    EXPECT_EQ(rows[2].entry, 3);

    form.InsertRow(1);  // before the pair: the new entry keeps address and length, how None
    // The entries from the pair on move down by one, so 0x020 appears twice: first the new plain
    // entry, then the alias entry it was copied from.
    EXPECT_EQ(Addresses(form, 5), (std::vector<uint16_t>{0x010, 0x020, 0x020, 0x1A0, 0x030}));
    EXPECT_EQ(form.values.entries[1].how, 0);
    EXPECT_EQ(form.values.entries[2].how, kHowUseAlias);
    // The pair now sits in entries 2 and 3 and must still be shown as one row.
    EXPECT_EQ(form.Rows()[2].entries, 2);

    form.RemoveRow(2);  // the pair goes whole
    EXPECT_EQ(Addresses(form, 3), (std::vector<uint16_t>{0x010, 0x020, 0x030}));
    // Removing two entries moves 46 and 47 up to 44 and 45. Nothing follows to refill the last two
    // places, so the tail appears twice.
    EXPECT_EQ(form.values.entries[46], form.values.entries[44]);  // the last entries keep their values
    EXPECT_EQ(form.values.entries[47], form.values.entries[45]);

    DEBUGGER_RECORD last = StyleRecord("@ICDC");
    // Slot 48 is the last entry, so an alias there has to count as a single row and must not reach
    // past the table.
    last.setReadAlgorithm(48, {0x7F, 1, kHowUseAlias});  // no partner after the last entry
    DebuggerForm lastForm(last, kKeywords, {});
    EXPECT_EQ(lastForm.Rows().size(), 48u);
    EXPECT_EQ(lastForm.Rows().back().entries, 1);
}

TEST(DebuggerForm, ForcedFusesAreLookedUpWithoutAddingKeywords) {
    DEBUGGER_RECORD record = StyleRecord("@ICDC");
    // Place 0 stays empty and place 1 holds NOWDT. Had Apply rebuilt the list from the unchanged
    // text, NOWDT would move to place 0 and the comparison below would fail.
    record.setForcedFuse(1, 3);  // a gap before NOWDT: kept while the text is untouched
    DebuggerForm form(record, kKeywords, {});
    EXPECT_EQ(form.values.forcedFuses, "NOWDT");
    std::vector<std::string> messages;
    EXPECT_EQ(form.Apply(messages), record);

    // Commas and blanks both separate, empty pieces are skipped and case does not matter. The
    // unknown FOO is reported and takes no place, so the numbers 1, 3 and 5 are stored without a
    // gap.
    form.values.forcedFuses = " ,hs, foo  nowdt,,debug";
    const DEBUGGER_RECORD written = form.Apply(messages);
    EXPECT_EQ(messages, (std::vector<std::string>{"FOO is not a valid fuse"}));
    const uint8_t expected[10] = {1, 0, 3, 5, 0, 0, 0, 0, 0, 0};
    for (int j = 0; j < 10; ++j) EXPECT_EQ(written.forcedFuse(j), expected[j]) << j;

    messages.clear();
    // Repeated names are not merged: ten times HS fills all ten places, and the two names after
    // them are reported as left out.
    form.values.forcedFuses = "HS HS HS HS HS HS HS HS HS HS XT WDT";
    form.Apply(messages);
    EXPECT_EQ(messages, (std::vector<std::string>{"Only 10 forced fuses are kept: XT WDT is not stored"}));
}

TEST(DebuggerForm, SavingKeepsTheKeywordListAndTellsOfUnknownFuses) {
    TestDatabase db;
    db.add(StyleRecord("@ICDC")).add(StyleRecord("@ICDF"));
    DeviceDatabase database(db.path);
    DeviceFileRecord read;
    ASSERT_TRUE(database.FindNamedRecord("@ICDF", read));
    DebuggerForm form(DEBUGGER_RECORD(read), database.keywordText(), {});
    form.values.forcedFuses = "WDT, BOGUS";
    FakePresenter presenter;
    ASSERT_TRUE(SaveDebuggerForm(database, form, presenter));
    EXPECT_EQ(presenter.messages, (std::vector<std::string>{"ICD Information: BOGUS is not a valid fuse"}));
    // The first 2048 bytes are the two keyword records. Comparing them with a fresh database shows
    // that BOGUS was not added as a keyword.
    EXPECT_EQ(db.bytes().substr(0, 2048), TestDatabase().bytes().substr(0, 2048));  // keyword records as made
    // The style is read back from the database: WDT is stored as 4, and the rejected name leaves
    // the second place at 0.
    EXPECT_EQ(db.style("@ICDF").forcedFuse(0), 4);
    EXPECT_EQ(db.style("@ICDF").forcedFuse(1), 0);
}

// The file was damaged after the style was read: the save says why and writes nothing.
TEST(DebuggerForm, SavingIntoAFileDamagedMeanwhileSaysWhyAndWritesNothing) {
    TestDatabase db;
    db.add(StyleRecord("@ICDC")).add(StyleRecord("@ICDF")).add(PartRecord("PIC16F84A", Family14Bit));
    // The database object and the form both exist before the file is changed, so the damage can
    // only be noticed during the save itself.
    DeviceDatabase database(db.path);
    DeviceFileRecord read;
    ASSERT_TRUE(database.FindNamedRecord("@ICDF", read));
    DebuggerForm form(DEBUGGER_RECORD(read), database.keywordText(), {});
    form.values.forcedFuses = "WDT";
    std::string bytes = db.bytes();
    // Records are 1024 bytes. After two keyword records and two styles the part is record 4, and
    // byte 512 of a record holds its name length. The damage is in a record other than the one
    // being saved.
    bytes[4 * 1024 + 512] = char(40);  // PIC16F84A's name length, past the name's room
    db.folder.writeFile("devices.dat", bytes);
    FakePresenter presenter;
    EXPECT_FALSE(SaveDebuggerForm(database, form, presenter));
    EXPECT_EQ(presenter.messages, (std::vector<std::string>{"Error: " + db.path +
                                                            ": record 4 has a name of 40 characters, more than 15; "
                                                            "the device database is damaged"}));
    // The file must still equal the damaged bytes exactly, so neither the edited style nor a
    // repair may have been written.
    EXPECT_EQ(db.bytes(), bytes);
}

TEST(DebuggerForm, ANewNameIsAStyleNoOtherRecordHas) {
    DebuggerForm form(StyleRecord("@ICDF"), kKeywords, {});
    // The list leaves out the form's own name, ICDF, so an unchanged name does not count as a
    // clash with itself.
    const std::vector<std::string> others = {"@ICDC", "@ICDG"};
    EXPECT_TRUE(form.Problems(others).empty());
    struct Case {
        const char* name;
        const char* problem;
    };
    // The letter after ICD decides the style, so ICDGX clashes with ICDG although the names
    // differ. The last name has 15 characters; the limit is 14 because the stored form adds "@"
    // and a record name holds 15.
    const Case cases[] = {
        {"icdh", nullptr},
        {"ICDC", "The style ICDC is already defined (ICDC)."},
        {"ICDGX", "The style ICDG is already defined (ICDG)."},
        {"FOO", "The name \"FOO\" is no debugger style: it begins with ICD and a letter."},
        {"ICD1", "The name \"ICD1\" is no debugger style: it begins with ICD and a letter."},
        {"ICDHABCDEFGHIJK", "The name \"ICDHABCDEFGHIJK\" is longer than 14 characters."},
    };
    for (const Case& c : cases) {
        form.values.name = c.name;
        const std::vector<std::string> problems = form.Problems(others);
        // A null problem stands for an empty list, so each bad name must give exactly one message
        // and no second complaint.
        EXPECT_EQ(problems, c.problem ? std::vector<std::string>{c.problem} : std::vector<std::string>{}) << c.name;
    }
    form.values.name = "icdh";
    std::vector<std::string> messages;
    // The typed name has neither "@" nor capitals; Apply adds both.
    EXPECT_EQ(form.Apply(messages).name(), "@ICDH");
}

TEST(DebuggerForm, TheChipsOfAStyleAreItsPartsAndTheLastOneSetsTheAddressKind) {
    DEVICE_RECORD a = PartRecord("PIC16F877A", Family14Bit), b = PartRecord("PIC18F452", FamilyPic18),
                  c = PartRecord("PIC18F4520", FamilyPic18), sx = PartRecord("SX28", FamilySX);
    // The number is the place of the style letter in the alphabet: 3 is C and 6 is F.
    a.set(device_field::icd_type, 3);
    b.set(device_field::icd_type, 6);
    c.set(device_field::icd_type, 6);
    // The SX part carries the same number as the F parts but must stay out of the list, so the
    // number alone does not decide.
    sx.set(device_field::icd_type, 6);
    TestDatabase db;
    // A style record sits between the two F parts to show that the search goes on past it and
    // keeps file order.
    db.add(a).add(b).add(StyleRecord("@ICDF")).add(c).add(sx);
    DeviceDatabase database(db.path);
    const StyleChips f = ChipsOfStyle(database, 'F');
    EXPECT_EQ(f.names, (std::vector<std::string>{"PIC18F452", "PIC18F4520"}));
    EXPECT_TRUE(f.pic18);
    const StyleChips c3 = ChipsOfStyle(database, 'C');
    EXPECT_EQ(c3.names, (std::vector<std::string>{"PIC16F877A"}));
    EXPECT_FALSE(c3.pic18);
    // A style no part uses gives an empty list and no error.
    EXPECT_TRUE(ChipsOfStyle(database, 'Q').names.empty());
}

TEST(LoadDate, DaysSince1899AsTheLabelShowsThem) {
    // Day 0 is 30 December 1899, and the fraction is the time of day, so .5 below shows as 12:00.
    EXPECT_EQ(LoadDateText(0.0), "30-Dec-99  00:00");
    EXPECT_EQ(LoadDateText(45000.5), "15-Mar-23  12:00");
    // The fraction is less than a second short of midnight. The time is cut and not rounded, or
    // the label would show 24:00 or the next day.
    EXPECT_EQ(LoadDateText(36526.999999), "01-Jan-00  23:59");
    EXPECT_EQ(LoadDateText(std::nan("")), "???");
    // The zone is fixed so the expected values do not depend on the machine's local time; tzset
    // makes the C library read the new setting.
    setenv("TZ", "UTC", 1);
    tzset();
    // 25569 days lie between 30 December 1899 and 1 January 1970, the zero of Unix time. One day
    // and six hours later adds 1.25.
    EXPECT_DOUBLE_EQ(LoadDateOf(0), 25569.0);
    EXPECT_DOUBLE_EQ(LoadDateOf(86400 + 6 * 3600), 25570.25);

    DEBUGGER_RECORD record = StyleRecord("@ICDC");
    record.set(d::load_count, 0x200);
    DebuggerForm form(record, kKeywords, {});
    EXPECT_EQ(form.LoadCountText(), "200h bytes");
}

TEST(ExecutiveLoader, GpasmWordsAtTheEndOfA14BitPartLoadIntoTheWindow) {
    TempFolder folder;
    std::string source = "\tprocessor 16f877a\n\torg 0x1F00\n";
    // The decimal digits of 1000 + w are written after 0x and so read as hex: w = 255 gives
    // 0x1255. Every word stays below 0x4000 and fits in 14 bits.
    for (int w = 0; w < 256; ++w) source += "\tdw 0x" + std::to_string(1000 + w) + "\n";
    source += "\tend\n";
    const std::string hex = readFile(assembleWithGpasm(source, "16f877a", folder.path(), "exec"));

    DEBUGGER_RECORD record = StyleRecord("@ICDC");
    // The start and size are in words for a 14-bit part, so 0x100 words give the 512 bytes
    // expected below.
    const ExecutiveLoad load = LoadExecutiveHex(hex, 0x1F00, 0x100, false, record);
    EXPECT_EQ(load.error, "");
    EXPECT_EQ(load.count, 512);
    for (int w = 0; w < 256; ++w) {
        const int word = std::stoi(std::to_string(1000 + w), nullptr, 16);
        // Each word is stored low byte first: 0x1255 becomes 0x55 and then 0x12.
        ASSERT_EQ(record.executiveByte(size_t(2 * w)), word & 0xFF) << w;
        ASSERT_EQ(record.executiveByte(size_t(2 * w + 1)), word >> 8) << w;
    }

    DEBUGGER_RECORD outside = StyleRecord("@ICDC");
    // The marker byte would reveal a load that clears the image before it finds that no data falls
    // into the window.
    outside.setExecutiveByte(0, 0x5A);
    const DEBUGGER_RECORD before = outside;
    const ExecutiveLoad none = LoadExecutiveHex(hex, 0x0F00, 0x100, false, outside);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(outside, before);
}

TEST(ExecutiveLoader, ExtendedAddressesPlaceBytesAndTheWindowEndsAt640Bytes) {
    DEBUGGER_RECORD record = StyleRecord("@ICDF");
    // The type 04 record sets the upper address half to 1, so the following data at offset 0 lands
    // at 0x10000, the start of the window. The comment line must be skipped.
    std::string hex =
        "; a comment line\n" + hexRecordLine(0, 0x04, {0x00, 0x01}) + hexRecordLine(0x0000, 0x00, {1, 2, 3, 4});
    std::vector<uint8_t> block(16);
    for (int k = 0; k < 48; ++k) {  // 768 bytes from 0x10000: only 640 fit
        for (int i = 0; i < 16; ++i) block[size_t(i)] = uint8_t(k * 16 + i);
        hex += hexRecordLine(uint16_t(k * 16), 0x00, block);
    }
    hex += hexRecordLine(0, 0x01, {}) + hexRecordLine(0x0000, 0x00, {9});  // after the end record: not read
    // The window of 0x400 bytes is larger than the image, so the 640-byte image sets the limit
    // here.
    const ExecutiveLoad load = LoadExecutiveHex(hex, 0x10000, 0x400, true, record);
    EXPECT_EQ(load.error, "");
    // The count is of bytes stored, not of places filled: the first four are written again by the
    // first block and count twice.
    EXPECT_EQ(load.count, 4 + 640);
    EXPECT_EQ(record.executiveByte(639), uint8_t(639));
    EXPECT_EQ(record.executiveByte(600), uint8_t(600));
    EXPECT_EQ(record.bytes[896 + 127], uint8_t(639));  // image byte 639 at record offset 1023

    DEBUGGER_RECORD damaged = StyleRecord("@ICDF");
    std::string bad = hexRecordLine(0, 0x00, {1, 2, 3});
    // The last character is the line end, so this changes the final digit of the check byte. The
    // record's bytes add up to 9, which makes the check byte F7, and the flip turns it into F6,
    // still a valid hex number.
    bad[bad.size() - 2] ^= 1;  // a wrong check byte
    // The first line is good and holds a byte inside the window. The record must stay untouched
    // all the same, so a file loads completely or not at all.
    const ExecutiveLoad refused = LoadExecutiveHex(hexRecordLine(0, 0x00, {7}) + bad, 0, 0x10, true, damaged);
    EXPECT_EQ(refused.error, "Line 2 of the HEX file has a wrong check byte; nothing was loaded.");
    EXPECT_EQ(damaged, StyleRecord("@ICDF"));
}

TEST(DebuggerForm, ALoadChangesDateAndCountOnlyWhenBytesWereLoaded) {
    DEBUGGER_RECORD record = StyleRecord("@ICDC");
    record.set(d::debug_start, 0x1F00);
    record.set(d::debug_size, 0x100);
    DebuggerForm form(record, kKeywords, {{"PIC16F877A"}, false});
    // The data lies outside the window, so the date passed in must not reach the record either;
    // the comparison after Apply would show it.
    EXPECT_EQ(form.LoadExecutive(hexRecordLine(0x0000, 0x00, {1, 2}), 45000.5).count, 0);
    std::vector<std::string> messages;
    EXPECT_EQ(form.Apply(messages), record);
    // HEX files address bytes, so the window at word 0x1F00 begins at 2 * 0x1F00 = 0x3E00.
    EXPECT_EQ(form.LoadExecutive(hexRecordLine(0x3E00, 0x00, {1, 2}), 45000.5).count, 2);
    EXPECT_EQ(form.LoadDateText(), "15-Mar-23  12:00");
    EXPECT_EQ(form.LoadCountText(), "002h bytes");
    const DEBUGGER_RECORD written = form.Apply(messages);
    EXPECT_EQ(written.executiveByte(1), 2);
    EXPECT_EQ(written.get(d::load_count), 2);
}
