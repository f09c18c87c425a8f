// The look-ups of devices.dat on small hand-laid files: keyword list, part search, debugger styles,
// family walks, and damaged files.
#include "DeviceDatabase.h"
#include "SyntheticDatabase.h"

#include <gtest/gtest.h>

#include <vector>

using namespace synthetic;
using zul::DEBUGGER_RECORD;
using zul::DEVICE_RECORD;
using zul::DeviceDatabase;
using zul::DeviceDatabaseError;
using zul::DeviceFileRecord;

namespace {

// Each test gets a directory of its own, named after the running test, and a database object that
// points at devices.dat there before the file exists. A test lays the bytes down with write() and
// then queries db. The object stays the same across several writes in one test, so a second write
// followed by a second look-up also shows whether anything from the earlier file is still held.
class Reader : public ::testing::Test {
protected:
    // Members are initialized in the order of declaration: path is built from dir and db from
    // path, so these three must stay in this order.
    TempDir dir{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    fs::path path = dir.file("devices.dat");
    DeviceDatabase db{path.string()};

    void write(const std::string& bytes) { writeFile(path, bytes); }

    // Collects the names of the parts a walk reports, in file order. The callback answers true for
    // each record, because false would end the walk early and shorten the list.
    std::vector<std::string> walk(zul::FamilySet families) {
        std::vector<std::string> names;
        db.ForEachDeviceRecord(
            [&](const DEVICE_RECORD& r) {
                names.push_back(r.name());
                return true;
            },
            families);
        return names;
    }
};

}  // namespace

// The text is 3 + 3 + 6 = 12 bytes with its NULs and fits easily into record 0, yet the second
// keyword record is still there. Records count from 0, so the first part is record 2 however short
// the list is.
TEST_F(Reader, KeywordListEndingInsideRecordZeroLeavesTheFirstPartAtRecordTwo) {
    write(keywordRecords(keywordText({"HS", "XT", "NOWDT"})) + namedRecord("PIC18F452"));
    DEVICE_RECORD r;
    ASSERT_TRUE(db.FindDeviceRecord("PIC18F452", r));
    EXPECT_EQ(db.foundPosition(), 2u);
    // Keyword numbers count from 1. Number 0 and numbers past the end of the list give an empty
    // name rather than an error.
    EXPECT_EQ(db.GetKeywordName(0), "");
    EXPECT_EQ(db.GetKeywordName(1), "HS");
    EXPECT_EQ(db.GetKeywordName(3), "NOWDT");
    EXPECT_EQ(db.GetKeywordName(4), "");
    EXPECT_EQ(db.GetKeywordName(255), "");
}

TEST_F(Reader, KeywordListsOfEveryLengthUpToTwoRecordsReadBackUnchanged) {
    // 1,022 bytes fill record 0 exactly; 1,023 put the last NUL into record 1; 2,044 fill both.
    for (size_t length : {size_t{1021}, size_t{1022}, size_t{1023}, size_t{1500}, size_t{2044}}) {
        SCOPED_TRACE(length);
        // Forty keywords, of which the first 39 take 5 bytes each with their NULs; the last one
        // takes up the rest and so is the one that crosses the record boundary.
        std::string text = keywordTextOfLength(length, 40);
        write(keywordRecords(text) + namedRecord("P1"));
        DEVICE_RECORD r;
        ASSERT_TRUE(db.FindDeviceRecord("P1", r));
        EXPECT_EQ(db.keywordText(), text);
        // Keyword 40 starts at byte 5 * 39 = 195 and ends before the final NUL. For length 1,023
        // that is 827 characters, and its NUL at text byte 1,022 is the first one after the mark
        // of record 1.
        EXPECT_EQ(db.GetKeywordName(40), text.substr(5 * 39, text.size() - 5 * 39 - 1));
        EXPECT_EQ(db.GetKeywordName(41), "");
    }
}

TEST_F(Reader, RecordZeroWithoutItsMarkGivesAnEmptyListNotTheEarlierOne) {
    write(keywordRecords(keywordText({"HS", "XT"})) + namedRecord("P1"));
    DEVICE_RECORD r;
    ASSERT_TRUE(db.FindDeviceRecord("P1", r));
    // The first list has to be loaded here, otherwise the empty answers below would prove nothing
    // about replacing it.
    ASSERT_EQ(db.GetKeywordName(1), "HS");

    // Same database object, the file now without keyword records: the scan starts at record 1.
    write(blankRecord() + namedRecord("P1") + namedRecord("P2"));
    ASSERT_TRUE(db.FindDeviceRecord("P1", r));
    EXPECT_EQ(db.foundPosition(), 1u);
    EXPECT_EQ(db.GetKeywordName(1), "");
    EXPECT_EQ(db.keywordText(), "");
    // The walk has to begin at record 1 as the search does; beginning at record 2 would lose P1.
    EXPECT_EQ(walk(0xFF), (std::vector<std::string>{"P1", "P2"}));
}

TEST_F(Reader, SecondKeywordRecordWithoutItsMarkEndsTheListAndIsNeverAPart) {
    // 1,022 bytes of text fill record 0 behind its two-byte mark, so record 1 carries no text and
    // can be replaced without cutting a keyword.
    std::string file = keywordRecords(keywordTextOfLength(1022, 10));
    file.replace(1024, 1024, namedRecord("P0"));  // record 1 is a part-like record, not "@A"
    write(file + namedRecord("P1"));
    DEVICE_RECORD r;
    // The mark of record 0 alone reserves record 1. P0 stands there with a valid name and is still
    // passed over, by the search and by the walk.
    EXPECT_FALSE(db.FindDeviceRecord("P0", r));
    ASSERT_TRUE(db.FindDeviceRecord("P1", r));
    // Nine keywords of 5 bytes come first, so keyword 10 starts at byte 45 and has 1,022 - 45 - 1
    // = 976 characters: the list ends cleanly at the end of record 0.
    EXPECT_EQ(db.GetKeywordName(10).size(), 1022u - 5 * 9 - 1);
    EXPECT_EQ(walk(0xFF), std::vector<std::string>{"P1"});
}

TEST_F(Reader, PartNamesMatchExactlyAndNamesBeginningWithAtAreNeverParts) {
    // Positions: PIC16F877A at 2, "@ICDA" at 3, the free slot at 4 and PIC16F877 at 5. The longer
    // name stands first on purpose, so a comparison by prefix would stop at record 2 instead of 5.
    write(keywordRecords("") + namedRecord("PIC16F877A", 1) + namedRecord("@ICDA", 0) +
          namedRecord(std::string(zul::kFreeSlotName), 1) + namedRecord("PIC16F877", 1));
    DEVICE_RECORD r;
    EXPECT_FALSE(db.FindDeviceRecord("pic16f877a", r));
    EXPECT_FALSE(db.FindDeviceRecord("PIC16F877A ", r));
    EXPECT_FALSE(db.FindDeviceRecord("", r));
    EXPECT_FALSE(db.FindDeviceRecord("@ICDA", r));
    EXPECT_FALSE(db.FindDeviceRecord("@UNUSED", r));
    ASSERT_TRUE(db.FindDeviceRecord("PIC16F877", r));
    EXPECT_EQ(db.foundPosition(), 5u);
    EXPECT_EQ(r.family(), zul::Family14Bit);

    DeviceFileRecord any;
    // The part search hides names that begin with "@"; FindNamedRecord does not, and it sets the
    // found position in the same way.
    ASSERT_TRUE(db.FindNamedRecord("@ICDA", any));
    EXPECT_EQ(db.foundPosition(), 3u);
}

TEST_F(Reader, FailedSearchLeavesNoRecordInUse) {
    write(keywordRecords("") + namedRecord("P1") + namedRecord("P2"));
    DEVICE_RECORD r;
    // A successful search comes first so that there is a position, and a filled record, for the
    // failed one to clear.
    ASSERT_TRUE(db.FindDeviceRecord("P1", r));
    ASSERT_TRUE(db.foundPosition());
    EXPECT_FALSE(db.FindDeviceRecord("NOSUCH", r));
    EXPECT_EQ(r, DEVICE_RECORD());  // not the last record read
    EXPECT_FALSE(db.foundPosition());
}

// clang-format off
TEST_F(Reader, DebuggerStylesMatchOnTheirFirstFiveCharacters) {
    // Positions 2 to 5. Type 1 looks for "@ICDA" and type 2 for "@ICDB"; "@ICDBX" at 3 agrees with
    // the latter in five characters and stands before the exact name at 4, so it wins. Types 0 and
    // 27 lie just outside the letters A to Z.
    write(keywordRecords("") + namedRecord("@ICDA") + namedRecord("@ICDBX") + namedRecord("@ICDB") +
          namedRecord("@ICD"));
    struct Case { int type; bool found; size_t position; };
    for (Case c : {Case{1, true, 2}, Case{2, true, 3}, Case{3, false, 0}, Case{0, false, 0}, Case{27, false, 0}}) {
        SCOPED_TRACE(c.type);
        DEBUGGER_RECORD d;
        EXPECT_EQ(db.FindDebuggerRecord(c.type, d), c.found);
        if (c.found) EXPECT_EQ(db.foundPosition(), c.position);
        else EXPECT_FALSE(db.foundPosition());
    }
    std::vector<std::string> styles;
    EXPECT_TRUE(db.ForEachDebuggerRecord([&](const DEBUGGER_RECORD& d) { styles.push_back(d.name()); return true; }));
    // The walk is wider than the search: it also reports the bare "@ICD", which has no fifth
    // character and matches no type.
    EXPECT_EQ(styles, (std::vector<std::string>{"@ICDA", "@ICDBX", "@ICDB", "@ICD"}));
    styles.clear();
    // A callback that answers false ends the walk after its first record, and the walk passes that
    // false on to its caller.
    EXPECT_FALSE(db.ForEachDebuggerRecord([&](const DEBUGGER_RECORD& d) { styles.push_back(d.name()); return false; }));
    EXPECT_EQ(styles.size(), 1u);
}
// clang-format on

TEST_F(Reader, FamilyWalkSkipsAtNamesAndFamiliesOutsideTheSet) {
    // BAD has family 9, which has no bit in the eight-bit set 0xFF, so even a walk over the full
    // set leaves it out. MEM with family 7 uses the highest bit.
    write(keywordRecords("") + namedRecord("A12", 0) + namedRecord("B14", 1) + namedRecord("@ICDA", 1) +
          namedRecord("@UNUSED", 3) + namedRecord("@ODD", 3) + namedRecord("C18", 3) + namedRecord("MEM", 7) +
          namedRecord("BAD", 9) + namedRecord("D18", 3));
    using zul::familyBit;
    EXPECT_EQ(walk(0xFF), (std::vector<std::string>{"A12", "B14", "C18", "MEM", "D18"}));
    EXPECT_EQ(walk(familyBit(zul::FamilyPic18)), (std::vector<std::string>{"C18", "D18"}));
    EXPECT_EQ(walk(familyBit(zul::FamilyMemory)), std::vector<std::string>{"MEM"});
    EXPECT_TRUE(walk(familyBit(zul::FamilySX)).empty());
    // No record matches, so the callback is not called and its false is not seen. True means that
    // nothing stopped the walk, not that something was found.
    EXPECT_TRUE(db.ForEachDeviceRecord([](const DEVICE_RECORD&) { return false; }, familyBit(zul::FamilySX)));

    // Answering false on the third match stops the walk there.
    int calls = 0;
    EXPECT_FALSE(db.ForEachDeviceRecord([&](const DEVICE_RECORD&) { return ++calls < 3; }, 0xFF));
    EXPECT_EQ(calls, 3);
}

// A missing file counts as a database without records: searches answer false and walks end
// normally with true. A file that exists but has no bytes is an error instead.
TEST_F(Reader, MissingFileFindsNothingAndWalksNothing) {
    DEVICE_RECORD r;
    DEBUGGER_RECORD d;
    EXPECT_FALSE(db.FindDeviceRecord("P1", r));
    EXPECT_FALSE(db.FindDebuggerRecord(1, d));
    int calls = 0;
    EXPECT_TRUE(db.ForEachDeviceRecord([&](const DEVICE_RECORD&) { return ++calls, true; }, 0xFF));
    EXPECT_TRUE(db.ForEachDebuggerRecord([&](const DEBUGGER_RECORD&) { return ++calls, true; }));
    EXPECT_EQ(calls, 0);
    db.SetDeviceFile(dir.file("").string());  // a folder, not a file
    EXPECT_FALSE(db.FindDeviceRecord("P1", r));
}

TEST_F(Reader, DamagedFilesGiveAClearError) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    std::string good = keywordRecords("") + namedRecord("P1");
    // Byte 512 holds the length of the name, for which there is room for 15 characters; 40 could
    // not have been written by a proper name change.
    std::string longName = namedRecord("P2");
    longName[512] = 40;
    // The two keyword records take 2,048 bytes and P1 the next 1,024, so whatever is added to
    // "good" is record 3. A file of exactly 1,024 bytes with the keyword mark holds one whole
    // record, and so gets a message of its own instead of "cut short".
    const Case cases[] = {
        {"empty", "", "empty"},
        {"first record cut short", keywordRecords("").substr(0, 1000), "record 0 is cut short (1000 of 1024"},
        {"last record cut short", good + namedRecord("P2").substr(0, 700), "record 3 is cut short (700 of 1024"},
        {"keyword record cut short", keywordRecords("").substr(0, 1500), "record 1 is cut short"},
        {"record 1 cut short, no keyword records", blankRecord() + namedRecord("P1").substr(0, 500),
         "record 1 is cut short (500 of 1024"},
        {"only the first keyword record", keywordRecords("").substr(0, 1024), "second keyword record is missing"},
        {"name longer than its room", good + longName, "record 3 has a name of 40 characters"},
    };
    // Turns a look-up into the text of its error. A look-up that does not throw gives "no error",
    // which contains none of the expected messages and so fails the comparison.
    auto errorOf = [](auto&& lookUp) {
        try {
            lookUp();
        } catch (const DeviceDatabaseError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.bytes);
        DEVICE_RECORD r;
        // The name is in none of the files, so the search has to read on until it meets the
        // damage.
        const std::string search = errorOf([&] { db.FindDeviceRecord("NOSUCH", r); });
        EXPECT_NE(search.find(c.message), std::string::npos) << search;
        EXPECT_NE(search.find(path.string()), std::string::npos) << search;
        // Both walks report the damage alike, though the debugger walk skips the keyword records.
        const std::string partWalk =
            errorOf([&] { db.ForEachDeviceRecord([](const DEVICE_RECORD&) { return true; }, 0xFF); });
        EXPECT_NE(partWalk.find(c.message), std::string::npos) << partWalk;
        EXPECT_EQ(errorOf([&] { db.ForEachDebuggerRecord([](const DEBUGGER_RECORD&) { return true; }); }), partWalk);
    }
    // A part before the damage is still found: the search stops there.
    write(good + namedRecord("P2").substr(0, 10));
    DEVICE_RECORD r;
    // Only 10 bytes of record 3 exist, but P1 is record 2 and the search never gets that far. A
    // look-up that succeeds therefore says nothing about the rest of the file.
    EXPECT_TRUE(db.FindDeviceRecord("P1", r));
}
