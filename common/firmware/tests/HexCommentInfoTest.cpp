// HEX comment information: header, keys, target line, burn-time lines, and the ID commit.
#include "HexCommentInfo.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string_view>

using zul::THexCommentInfo;
using zul::testing::TempFolder;

namespace {

// Binary mode leaves CR LF as it is, which the commit tests need to show that line ends are kept.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Has no comment lines and ends with a line end, so a comment added after it becomes the file's
// last line.
const char* kData = ":020000040000FA\n:0400000000000000FC\n:00000001FF\n";

// The texts joined (kept out of line: GCC 12 warns wrongly about inlined string concatenation).
[[gnu::noinline]] std::string Join(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view p : parts) text.append(p);
    return text;
}

}  // namespace

// A file without comments loads with every field empty; only the missing file makes the load fail.
TEST(HexCommentInfo, FileWithoutCommentsHasNothing) {
    TempFolder dir;
    THexCommentInfo info;
    ASSERT_TRUE(info.LoadFromFile(dir.writeFile("a.hex", kData)));
    EXPECT_EQ(info.GetHeaderMessage(), "");
    EXPECT_TRUE(info.Keys.empty());
    EXPECT_EQ(info.GetTargetName(), "");
    EXPECT_FALSE(info.HasBurnTime);
    EXPECT_FALSE(info.LoadFromFile(dir / "missing.hex"));
}

// Uses CR LF and stray blanks throughout: around "$", around "=", and inside a value.
TEST(HexCommentInfo, HeaderKeysAndTargetLine) {
    TempFolder dir;
    const std::string file = dir.writeFile(
        "fw.hex",
        "; Update only units\r\n;  labelled TVK-U40\r\n; $ \r\n;FIRMWARE_MAJOR = 0x2\r\n;FIRMWARE_TYPES = 20, 40\r\n"
        ":0400000000000000FC\r\n:00000001FF\r\n;PIC16F877;\r\n");
    THexCommentInfo info;
    ASSERT_TRUE(info.LoadFromFile(file));
    // Header lines are joined with a bare CR. The blank that opens the message is gone, but the
    // second line keeps its two leading blanks.
    EXPECT_EQ(info.GetHeaderMessage(), "Update only units\r  labelled TVK-U40");
    // Blanks go from inside the value too, so "20, 40" becomes "20,40".
    EXPECT_EQ(info.Keys, (std::vector<std::string>{"FIRMWARE_MAJOR=0x2", "FIRMWARE_TYPES=20,40"}));
    EXPECT_EQ(info.KeyValue("firmware_types").value_or("?"), "20,40");
    // The semicolons on both sides of the part's name are removed.
    EXPECT_EQ(info.GetTargetName(), "PIC16F877");
}

TEST(HexCommentInfo, HeaderRunningIntoDataHasNoKeys) {
    TempFolder dir;
    THexCommentInfo info;
    ASSERT_TRUE(info.LoadFromFile(dir.writeFile("a.hex", Join({";first\n;second\n", kData}))));
    EXPECT_EQ(info.GetHeaderMessage(), "first\rsecond");
    EXPECT_TRUE(info.Keys.empty());
    EXPECT_EQ(info.GetTargetName(), "");  // the file ends with a data record
}

// The burn-time line stands after the data and before the target line, so it is found outside the
// leading comments. The form is accepted in lower case, and quotes let a value contain blanks.
TEST(HexCommentInfo, BurnTimeLineFields) {
    TempFolder dir;
    dir.writeFile("log.txt", "");
    const std::string file = dir.writeFile(
        "a.hex",
        Join(
            {";$\n", kData,
             ";BURNTIME  0x1FF0,0x1FF3 binary EEPROM NEXT=100 PROMPT=\"Serial number\" LOG=\"burn log.txt\"\n;PIC18F452\n"}));
    THexCommentInfo info;
    ASSERT_TRUE(info.LoadFromFile(file));
    EXPECT_TRUE(info.HasBurnTime);
    EXPECT_EQ(info.BurnStart, 0x1FF0u);
    EXPECT_EQ(info.BurnEnd, 0x1FF3u);
    EXPECT_TRUE(info.BurnBinary);
    EXPECT_TRUE(info.BurnEeprom);
    EXPECT_EQ(info.BurnSourceKind, zul::kBurnNext);
    EXPECT_EQ(info.BurnSource, "100");
    EXPECT_EQ(info.BurnPrompt, "Serial number");
    // No file of this name was made, and the load still succeeded: unlike counter and list files,
    // a log need not exist beforehand.
    EXPECT_EQ(info.BurnLog, "burn log.txt");
    EXPECT_EQ(info.GetTargetName(), "PIC18F452");
    // With NEXT= the current ID is the number in the line itself, so no other file is needed.
    ASSERT_TRUE(info.LoadCurrentId());
    EXPECT_EQ(info.CurrentId, "100");
}

// Each of these lines makes the whole file unreadable.
TEST(HexCommentInfo, InvalidBurnTimeLinesRefuseTheFile) {
    // Both ends of the range are included, so 0,100 in hexadecimal is 257 bytes, one over the
    // limit.
    const char* lines[] = {
        ";BURNTIME 1FG0,1FF3 BINARY NEXT=1",        // start not hexadecimal
        ";BURNTIME 1FF0,zz BINARY NEXT=1",          // end not hexadecimal
        ";BURNTIME 1FF0 BINARY NEXT=1",             // no range
        ";BURNTIME 1FF3,1FF0 BINARY NEXT=1",        // end below start
        ";BURNTIME 0,100 BINARY NEXT=1",            // 257 bytes
        ";BURNTIME 0,3 NUMBER NEXT=1",              // unknown form
        ";BURNTIME 0,3 BINARY NEXT=1A",             // NEXT= is decimal
        ";BURNTIME 0,3 BINARY NEXT=",               // no value
        ";BURNTIME 0,3 BINARY COUNT=1",             // unknown source
        ";BURNTIME 0,3 BINARY LISTFILE=ids.txt",    // list file missing
        ";BURNTIME 0,3 BINARY NEXTFILE=next.txt",   // counter file missing
        ";BURNTIME 0,3 BINARY NEXT=1 PROMPT=\"\"",  // prompt empty once cleaned
    };
    for (const char* line : lines) {
        // A new folder for each line, so no counter or list file can be there to satisfy the file
        // cases.
        TempFolder dir;
        THexCommentInfo info;
        EXPECT_FALSE(info.LoadFromFile(dir.writeFile("a.hex", Join({kData, line, "\n"})))) << line;
        EXPECT_FALSE(info.HasBurnTime) << line;
    }
    TempFolder dir;
    THexCommentInfo info;
    // The counterpart to the refused range: 0 to FF is exactly 256 bytes and must load.
    EXPECT_TRUE(info.LoadFromFile(dir.writeFile("a.hex", Join({kData, ";BURNTIME 0,FF STRING NEXT=7\n"}))));
}

// BINARY asks whether the number fits the bytes of the range, STRING whether the text is short
// enough.
TEST(HexCommentInfo, IdFitsItsRange) {
    struct Case {
        const char* range;
        const char* form;
        const char* value;
        bool fits;
    };
    // One byte holds 255 but not 256, and "$FF" is 255 again. 0,5 spans six bytes, yet 4294967296
    // is refused because an ID number is limited to 32 bits. "ABCDE" needs five bytes where 0,3
    // has four.
    const Case cases[] = {
        {"0,0", "BINARY", "255", true},        {"0,0", "BINARY", "256", false},
        {"0,0", "BINARY", "$FF", true},        {"0,0", "BINARY", "x", false},
        {"0,5", "BINARY", "4294967295", true}, {"0,5", "BINARY", "4294967296", false},
        {"0,1", "BINARY", "65535", true},      {"0,1", "BINARY", "65536", false},
        {"0,3", "STRING", "ABCD", true},       {"0,3", "STRING", "ABCDE", false},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        THexCommentInfo info;
        ASSERT_TRUE(
            info.LoadFromFile(dir.writeFile("a.hex", Join({kData, ";BURNTIME ", c.range, " ", c.form, " NEXT=1\n"}))));
        EXPECT_EQ(info.IdFits(c.value), c.fits) << c.range << " " << c.value;
    }
}

// The text holds CR LF line ends, a second "NEXT=5" in an ordinary comment and a last line without
// a line end. All of these must survive the commit unchanged.
TEST(HexCommentInfo, CommitNextRewritesOnlyTheValue) {
    TempFolder dir;
    const std::string text =
        ":020000040000FA\r\n:0400000000000000FC\r\n;BURNTIME 0x1FF0,0x1FF3 BINARY NEXT=100 LOG=l.txt\r\n"
        ";note NEXT=5\r\n:00000001FF\r\n;PIC16F877";
    const std::string file = dir.writeFile("a.hex", text);
    THexCommentInfo info;
    ASSERT_TRUE(info.LoadFromFile(file));
    // An empty value stands for the number in the line, so 100 was used and 101 is written.
    ASSERT_TRUE(info.CommitId(""));
    std::string expected = text;
    expected.replace(expected.find("NEXT=100"), 8, "NEXT=101");
    EXPECT_EQ(ReadAll(file), expected);
    // Loads again, so that the value checked comes from the rewritten file and not from what the
    // object held.
    ASSERT_TRUE(info.LoadFromFile(file));
    EXPECT_EQ(info.BurnSource, "101");
    // An answer given by the user continues from that answer.
    ASSERT_TRUE(info.CommitId("999"));
    ASSERT_TRUE(info.LoadFromFile(file));
    EXPECT_EQ(info.BurnSource, "1000");
    // A value that is no number has no successor, so the commit is refused.
    EXPECT_FALSE(info.CommitId("abc"));
}

// Both names in the burn-time lines are relative and must be found in the folder of the HEX file,
// quoted or not.
TEST(HexCommentInfo, CommitCounterAndListFiles) {
    TempFolder dir;
    const std::string counter = dir.writeFile("next.txt", " 41 \nkeep\n");
    const std::string list = dir.writeFile("ids.txt", "AB\nCD\n");
    THexCommentInfo next, ids;
    ASSERT_TRUE(next.LoadFromFile(dir.writeFile("n.hex", Join({kData, ";BURNTIME 0,3 BINARY NEXTFILE=next.txt\n"}))));
    ASSERT_TRUE(ids.LoadFromFile(dir.writeFile("l.hex", Join({kData, ";BURNTIME 0,1 STRING LISTFILE=\"ids.txt\"\n"}))));
    ASSERT_TRUE(next.LoadCurrentId());
    EXPECT_EQ(next.CurrentId, "41");
    ASSERT_TRUE(next.CommitId(""));
    // Only the first line is replaced, by the bare number without its former blanks; the rest of
    // the counter file stays.
    EXPECT_EQ(ReadAll(counter), "42\nkeep\n");
    ASSERT_TRUE(ids.LoadCurrentId());
    EXPECT_EQ(ids.CurrentId, "AB");
    ASSERT_TRUE(ids.CommitId("AB"));
    EXPECT_EQ(ReadAll(list), "CD\n");
    // No LoadCurrentId comes between the two commits: the empty value means the entry now first in
    // the list, "CD", not the "AB" loaded earlier.
    ASSERT_TRUE(ids.CommitId(""));
    EXPECT_EQ(ReadAll(list), "");
    EXPECT_FALSE(ids.LoadCurrentId());  // the list is used up
}
