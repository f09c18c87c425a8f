// The editor's writes to devices.dat: keywords, new records, rewrites, and the limits and failed
// look-ups that must leave the file as it was.
#include "DeviceDatabase.h"
#include "SyntheticDatabase.h"

#include <gtest/gtest.h>

using namespace synthetic;
using zul::DEVICE_RECORD;
using zul::DeviceDatabase;
using zul::DeviceDatabaseError;
using zul::DeviceFileImage;
using zul::DeviceFileRecord;

namespace {

// Each test has a directory that holds devices.dat and nothing else. A test lays down a whole file
// with write(), lets the database object change it, and compares contents() byte for byte, so an
// unwanted change anywhere in the file shows up. Refusals go through expectRefused, which relies
// on the directory having no other entry.
class Writer : public ::testing::Test {
protected:
    TempDir dir{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    fs::path path = dir.file("devices.dat");
    DeviceDatabase db{path.string()};

    void write(const std::string& bytes) { writeFile(path, bytes); }
    std::string contents() const { return readFile(path); }

    // Builds a record that can be handed to a writer. The default family 3 is the one namedRecord
    // uses by default too, so the bytes found in the file can be compared with namedRecord(name)
    // directly.
    static DeviceFileRecord part(const std::string& name, uint8_t family = 3) {
        DeviceFileRecord r;
        std::string raw = namedRecord(name, family);
        std::memcpy(r.bytes.data(), raw.data(), 1024);
        return r;
    }

    // Runs a write that must fail, and checks that it says why and left the file alone.
    template <typename F>
    void expectRefused(F&& write, const std::string& reason) {
        std::string before = contents();
        try {
            write();
            // ADD_FAILURE records the failure without leaving the function, so the comparison of
            // the file below still runs after a write that wrongly succeeded.
            ADD_FAILURE() << "not refused";
        } catch (const DeviceDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
        EXPECT_EQ(contents(), before);
        // The only entry may be devices.dat; a second one means that a failed write did not clear
        // up after itself.
        EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1)
            << "a temporary file was left behind";
    }
};

}  // namespace

TEST_F(Writer, AddKeywordFindsAnExistingNameInAnyCaseAndWritesNothing) {
    write(keywordRecords(keywordText({"HS", "NOWDT"})) + namedRecord("P1"));
    std::string before = contents();
    // AddKeyword returns the keyword's number, counted from 1, whether it found the name or added
    // it.
    EXPECT_EQ(db.AddKeyword("nowdt"), 2);
    EXPECT_EQ(db.AddKeyword("HS"), 1);
    EXPECT_EQ(contents(), before);
}

TEST_F(Writer, AddKeywordAppendsUpperCasedAndRewritesBothKeywordRecords) {
    write(keywordRecords(keywordText({"HS"})) + namedRecord("P1"));
    EXPECT_EQ(db.AddKeyword("NoLvp"), 2);
    // Comparing the whole file also shows that the part record behind the keyword records keeps
    // its bytes.
    EXPECT_EQ(contents(), keywordRecords(keywordText({"HS", "NOLVP"})) + namedRecord("P1"));
    EXPECT_EQ(db.GetKeywordName(2), "NOLVP");

    // A keyword that makes the text exactly 1,022 bytes fills record 0; record 1 keeps "@A" and zeros.
    std::string text = keywordTextOfLength(1012, 20);
    // 1,012 bytes plus nine letters and a NUL make 1,022. With the two-byte mark that is exactly
    // 1,024, so the last NUL is byte 1,023 of the file.
    write(keywordRecords(text) + namedRecord("P1"));
    EXPECT_EQ(db.AddKeyword("ABCDEFGHI"), 21);
    std::string file = contents();
    EXPECT_EQ(file, keywordRecords(text + "ABCDEFGHI" + '\0') + namedRecord("P1"));
    EXPECT_EQ(file[1023], '\0');
    EXPECT_EQ(recordOf(file, 1), std::string("@A") + std::string(1022, '\0'));
    DEVICE_RECORD r;
    // Reading back through a look-up shows that a list ending exactly at the record boundary is
    // taken as finished and does not run on into record 1.
    ASSERT_TRUE(db.FindDeviceRecord("P1", r));
    EXPECT_EQ(db.GetKeywordName(21), "ABCDEFGHI");
    EXPECT_EQ(db.GetKeywordName(22), "");
}

TEST_F(Writer, AddKeywordWorksOnTheFileNotOnAStaleLookup) {
    write(keywordRecords(keywordText({"HS"})) + namedRecord("P1"));
    DEVICE_RECORD r;
    ASSERT_TRUE(db.FindDeviceRecord("P1", r));
    write(keywordRecords(keywordText({"HS", "XT"})) + namedRecord("P1"));  // another program added XT
    // The look-up above saw only HS. Working from that list would give LP number 2 and wipe out
    // XT, and every part that refers to keyword 2 would change its meaning.
    EXPECT_EQ(db.AddKeyword("LP"), 3);
    // The nine bytes are compared with an explicit length, because the NULs would otherwise end
    // the literal after "HS".
    EXPECT_EQ(recordOf(contents(), 0).substr(2, 9), std::string("HS\0XT\0LP\0", 9));
}

TEST_F(Writer, KeywordsTheFormatHasNoRoomForAreRefused) {
    write(keywordRecords(keywordText({"HS"})) + namedRecord("P1"));
    expectRefused([&] { db.AddKeyword(""); }, "empty keyword");
    // A NUL ends a keyword in the text, so this name would be read back as two keywords, A and B,
    // and shift the numbers of all later ones.
    expectRefused([&] { db.AddKeyword(std::string("A\0B", 3)); }, "NUL");

    // 2,040 + 4 = 2,044 bytes, the room of both records together. Text byte 2,040 falls at 2 +
    // (2,040 - 1,022) = 1,020 in record 1, so "ABC" and its NUL are the last four bytes there.
    // After that even a single letter, which needs two bytes, is refused.
    write(keywordRecords(keywordTextOfLength(2040, 30)) + namedRecord("P1"));
    EXPECT_EQ(db.AddKeyword("ABC"), 31);  // exactly 2,044 bytes
    EXPECT_EQ(recordOf(contents(), 1).substr(1020), std::string("ABC\0", 4));
    expectRefused([&] { db.AddKeyword("D"); }, "2,044");

    // The names "0" to "254" take only 910 bytes, so the refusal here comes from the count and not
    // from the room.
    std::string many;
    for (int i = 0; i < 255; ++i) many += std::to_string(i) + '\0';
    write(keywordRecords(many) + namedRecord("P1"));
    // "254" is the 255th name, since the names start at "0". The full list still answers for a
    // keyword it already has; only a new one is refused.
    EXPECT_EQ(db.AddKeyword("254"), 255);
    expectRefused([&] { db.AddKeyword("X"); }, "255 keywords");

    // Without the mark in record 0 there is no list to extend. Writing one would overwrite record
    // 1, which is the part P1 in such a file.
    write(blankRecord() + namedRecord("P1") + namedRecord("P2"));
    expectRefused([&] { db.AddKeyword("X"); }, "not a keyword record");
}

TEST_F(Writer, AddRecordTakesTheFirstFreeSlotElseAppends) {
    // P1, "@ODD" and P2 stand at 2 to 4 and none of them is free, so the first new record is
    // appended as record 5.
    write(keywordRecords("") + namedRecord("P1") + namedRecord("@ODD") + namedRecord("P2"));
    db.AddRecord(part("NEW1"));
    EXPECT_EQ(db.foundPosition(), 5u);
    EXPECT_EQ(recordOf(contents(), 5), namedRecord("NEW1"));

    // Delete P1 the way the editor does: look it up, rename it "@UNUSED", rewrite it.
    DEVICE_RECORD r;
    ASSERT_TRUE(db.FindDeviceRecord("P1", r));
    r.setName(zul::kFreeSlotName);
    // The record goes to position 2, where P1 was found. The new name in r differs from the one in
    // the file, which is allowed: the check concerns the name that was found, not the one being
    // written.
    db.RewriteFoundRecord(r);
    db.AddRecord(part("NEW2"));
    EXPECT_EQ(db.foundPosition(), 2u);
    std::string file = contents();
    // Still six records: NEW2 went into the freed slot instead of lengthening the file.
    EXPECT_EQ(file.size(), 6u * 1024);
    EXPECT_EQ(recordOf(file, 2), namedRecord("NEW2"));
    EXPECT_EQ(recordOf(file, 3), namedRecord("@ODD"));  // not a free slot

    // The position of the added record is the one a rewrite goes to.
    DeviceFileRecord edited = part("NEW2", 1);
    db.RewriteFoundRecord(edited);
    EXPECT_EQ(recordOf(contents(), 2), namedRecord("NEW2", 1));
}

TEST_F(Writer, RewriteAfterAFailedLookupTouchesNoRecord) {
    write(keywordRecords("") + namedRecord("P1") + namedRecord("P2"));
    DEVICE_RECORD r;
    expectRefused([&] { db.RewriteFoundRecord(part("X")); }, "no record was found");
    ASSERT_TRUE(db.FindDeviceRecord("P1", r));
    // The failed search clears the position that finding P1 had set; otherwise the rewrite below
    // would overwrite P1 with X.
    EXPECT_FALSE(db.FindDeviceRecord("P3", r));
    expectRefused([&] { db.RewriteFoundRecord(part("X")); }, "no record was found");
    ASSERT_TRUE(db.FindDeviceRecord("P2", r));
    // Setting the file forgets the found record even when the path is the same as before.
    db.SetDeviceFile(path.string());
    expectRefused([&] { db.RewriteFoundRecord(part("X")); }, "no record was found");
}

TEST_F(Writer, RewriteRefusesWhenTheFoundRecordWasReplacedMeanwhile) {
    write(keywordRecords("") + namedRecord("P1") + namedRecord("P2"));
    DEVICE_RECORD r;
    ASSERT_TRUE(db.FindDeviceRecord("P2", r));
    // Position 3 still exists but now holds P9. A rewrite that trusted the position alone would
    // destroy a different part.
    write(keywordRecords("") + namedRecord("P1") + namedRecord("P9"));
    expectRefused([&] { db.RewriteFoundRecord(r); }, "no longer \"P2\"");
    // Now the file ends after record 2, so position 3 is past its end; this is refused with the
    // same message and does not lengthen the file.
    write(keywordRecords("") + namedRecord("P1"));
    expectRefused([&] { db.RewriteFoundRecord(r); }, "no longer \"P2\"");
}

TEST_F(Writer, WritesRefuseMissingEmptyAndDamagedFiles) {
    // Adding a record does not create the database. EXPECT_THROW is used because expectRefused
    // wants to find one file in the directory, and here there is none.
    EXPECT_THROW(db.AddRecord(part("X")), DeviceDatabaseError);
    EXPECT_FALSE(fs::exists(path));
    write("");
    expectRefused([&] { db.AddRecord(part("X")); }, "empty");
    write(keywordRecords("") + namedRecord("P1").substr(0, 100));
    expectRefused([&] { db.AddRecord(part("X")); }, "cut short");
    expectRefused([&] { db.AddKeyword("X"); }, "cut short");
    write(keywordRecords(""));
    // The file is intact this time and the record to be added is at fault: its length byte says
    // 30, more than the 15 characters a name may have.
    DeviceFileRecord longName = part("X");
    longName.bytes[512] = 30;
    expectRefused([&] { db.AddRecord(longName); }, "longer than 15");
}

// Damage that a look-up reports anywhere in the file, also past the record being written, keeps
// every writer from writing, with the text of the look-up.
TEST_F(Writer, WritesRefuseAFileTheLookUpsReportAsDamaged) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    std::string longName = namedRecord("P3");
    longName[512] = 40;
    std::string atLongName = namedRecord("@UNUSED");
    // 16 is the smallest length that is too long. The limit applies to free slots as well,
    // although AddRecord would only overwrite such a slot.
    atLongName[512] = 16;
    const Case cases[] = {
        {"a part's name past its room", namedRecord("P2") + longName,
         "record 4 has a name of 40 characters, more than 15; the device database is damaged and is not written"},
        {"a free slot's name past its room", atLongName + namedRecord("P2"),
         "record 3 has a name of 16 characters, more than 15; the device database is damaged and is not written"},
        {"a record cut short", namedRecord("P2").substr(0, 524),
         "the last record is cut short; the device database is damaged and is not written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(keywordRecords(keywordText({"HS"})) + namedRecord("P1") + c.bytes);
        DEVICE_RECORD r;
        // P1 is record 2 and the damage starts at record 3 or later, so the look-up succeeds and
        // sets a position. The writers must therefore examine the whole file themselves before
        // they write.
        ASSERT_TRUE(db.FindDeviceRecord("P1", r));  // found before the damage
        // The file's path is part of the expected text, so the message has to name the file as
        // well as the damage.
        const std::string reason = path.string() + ": " + c.reason;
        expectRefused([&] { db.RewriteFoundRecord(part("P1", 1)); }, reason);
        expectRefused([&] { db.AddRecord(part("X")); }, reason);
        expectRefused([&] { db.AddKeyword("XT"); }, reason);
    }
    write(keywordRecords("").substr(0, 1024));
    expectRefused([&] { db.AddRecord(part("X")); },
                  "the second keyword record is missing; the device database is damaged and is not written");
}

TEST(WriterLimits, AFileOf65536RecordsTakesNoMore) {
    std::string bytes = keywordRecords("");
    // The padding is zero bytes. A zero-filled record is not a free slot, since that needs the
    // name "@UNUSED", so the search runs to the end and returns the number of records, the
    // position at which a new one would be appended.
    bytes.resize(zul::kMaxRecords * 1024);
    DeviceFileImage image(bytes, "big.dat");
    size_t position = image.firstFreeSlot(2);
    EXPECT_EQ(position, zul::kMaxRecords);
    EXPECT_THROW(image.writeRecord(position, DeviceFileRecord()), DeviceDatabaseError);
    // The last valid position is one below the limit; overwriting a record there does not make the
    // file longer and is accepted.
    EXPECT_NO_THROW(image.writeRecord(position - 1, DeviceFileRecord()));
}

TEST(NewDatabase, HoldsTwoKeywordRecordsWithAnEmptyList) {
    DeviceFileImage image = DeviceFileImage::newDatabase("new.dat");
    EXPECT_EQ(image.bytes(), keywordRecords(""));
    // The text starts out non-empty to show that reading an empty list clears it. The returned 2
    // is the position of the first record behind the keyword records.
    std::string text = "x";
    EXPECT_EQ(image.ReadKeywordList(text), 2u);
    EXPECT_EQ(text, "");
}
