// The text form of records: every record prints into text that builds back the same 1024 bytes, the
// named fields land in their bytes, and a bad line is reported with its file and line.
#include "RecordText.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <random>

using namespace zul;
using zul::devices::recordFromText;
using zul::devices::recordToText;

namespace {

// Slots and forced fuses store a keyword as its one-based position in this list, with 0 meaning
// none: XT is 2, WDT is 5, NOPROTECT is 7. Reordering or inserting entries changes the numbers
// expected in the tests below.
const std::vector<std::string> kKeywords{"LP", "XT", "HS", "NOWDT", "WDT", "PROTECT", "NOPROTECT"};

// Fills the record with reproducible noise, since std::mt19937 yields the same sequence for a
// given seed everywhere. About three bytes in four become zero, so the printer meets both empty
// and filled fields. The name and family are written after the noise, which would otherwise
// overwrite them.
DeviceFileRecord noisyRecord(unsigned seed, const std::string& name, int family) {
    std::mt19937 random(seed);
    DeviceFileRecord r;
    for (uint8_t& b : r.bytes) b = static_cast<uint8_t>(random() % 4 == 0 ? random() : 0);
    r.setName(name);
    // A negative family leaves the noise in byte 530, as the cases with an @ name want.
    if (family >= 0) r.bytes[530] = static_cast<uint8_t>(family);
    return r;
}

}  // namespace

TEST(RecordText, EveryRecordPrintsIntoTextThatBuildsTheSameBytes) {
    struct Case {
        const char* name;
        int family;
    };
    // Besides ordinary parts, the cases cover an odd family number, records whose names start with
    // @, and names that are awkward as text: # starts a comment in the text form, and a leading
    // space is easily lost around the equals sign.
    const Case cases[] = {
        {"PIC18F452", 3}, {"PIC16F877A", 1}, {"PIC12F509", 0},   {"24LC256", 7},  {"ODDFAMILY", 9},
        {"@ICDC", -1},    {"@UNUSED", -1},   {"@SOMETHING", -1}, {"HAS#HASH", 1}, {" SPACED", 1},
    };
    for (const Case& c : cases)
        for (unsigned seed = 1; seed <= 5; ++seed) {
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            DeviceFileRecord original = noisyRecord(seed, c.name, c.family);
            std::string text = recordToText(original, kKeywords);
            EXPECT_EQ(recordFromText(text, kKeywords, "t"), original) << text;
        }
    // Names the format cannot hold as text: too long for their room, or empty.
    DeviceFileRecord longName = noisyRecord(9, "X", 1);
    // Byte 512 holds the length of the name. 200 is far beyond the 15 characters a name line may
    // have, yet the record must still survive the round trip.
    longName.bytes[512] = 200;
    EXPECT_EQ(recordFromText(recordToText(longName, kKeywords), kKeywords, "t"), longName);
    // Text without a name is refused, as the last test shows, so the printed form of an empty name
    // must still satisfy the parser.
    DeviceFileRecord empty = noisyRecord(10, "", 1);
    EXPECT_EQ(recordFromText(recordToText(empty, kKeywords), kKeywords, "t"), empty);
}

TEST(RecordText, MidRangePartFieldsLandInTheirBytes) {
    DEVICE_RECORD r(recordFromText("name = PIC16F84A\n"
                                   "family = 1   # 14-bit\n"
                                   "MAX_CODE_SIZE = 1024\n"
                                   "ram = 0x00C-0x04F\n"
                                   "port_b = 0xFF\n"
                                   "mplabn = 0x684A\n"
                                   "fuse = XT 1 0x0003 0x0001\n"
                                   "fuse = WDT 2 0x0004 0x0004\n",
                                   kKeywords, "t"));
    EXPECT_EQ(r.name(), "PIC16F84A");
    EXPECT_EQ(r.maxCodeSize(), 1024u);
    // In the RAM map 0x00 marks an address inside the range and 0xFF one outside. Both ends of
    // 0x00C-0x04F belong to the range, so the checks sit on each side of both borders.
    EXPECT_EQ(r.ramMap(0x00B), 0xFF);
    EXPECT_EQ(r.ramMap(0x00C), 0x00);
    EXPECT_EQ(r.ramMap(0x04F), 0x00);
    EXPECT_EQ(r.ramMap(0x050), 0xFF);
    EXPECT_EQ(r.ramMap(0x1FF), 0xFF);
    EXPECT_EQ(r.bytes[604], 0xFF);
    EXPECT_EQ(r.readWord(824), 0x684A);
    // Slots count from 1 in the order of the fuse lines. The configuration word comes second in
    // the text but last in the slot: "XT 1 0x0003 0x0001" gives keyword 2, the two values, then
    // word 1.
    EXPECT_EQ(r.keywordSlot(1), (KEYWORD_SLOT{2, 0x0003, 0x0001, 1}));
    EXPECT_EQ(r.keywordSlot(2), (KEYWORD_SLOT{5, 0x0004, 0x0004, 2}));
    // The bit number is the slot number: slot 2 belongs to configuration word 2, so bit 2 is set,
    // while slot 1 belongs to word 1 and leaves bit 1 clear.
    EXPECT_EQ(r.fuseWord2Slots(), 1u << 2);
    EXPECT_EQ(r.keywordSlot(3).keyword, 0);

    std::string text = recordToText(r, kKeywords);
    EXPECT_NE(text.find("ram = 0x00C-0x04F\n"), std::string::npos) << text;
    EXPECT_NE(text.find("fuse = WDT 2 0x0004 0x0004\n"), std::string::npos) << text;
    // Named fields account for this whole record, so no raw bytes line may appear.
    EXPECT_EQ(text.find("bytes"), std::string::npos) << text;
}

TEST(RecordText, Pic18BanksAndSlotWordsLandInTheirBytes) {
    DEVICE_RECORD r(
        recordFromText("name = PIC18F452\nfamily = 3\nbanks = 0 1 5 F\nfuse = HS 1 0x0700 0x0200\n", kKeywords, "t"));
    // Banks are written as hexadecimal digits, so F is bank 15.
    EXPECT_TRUE(r.bankPresent(0));
    EXPECT_TRUE(r.bankPresent(5));
    EXPECT_TRUE(r.bankPresent(15));
    EXPECT_FALSE(r.bankPresent(2));
    EXPECT_EQ(r.bytes[16], 0);   // bytes past the bank flags carry nothing
    EXPECT_EQ(r.bytes[256], 1);  // configuration word of slot 1
    EXPECT_EQ(r.keywordSlot(1), (KEYWORD_SLOT{3, 0x0700, 0x0200, 1}));
}

TEST(RecordText, DebuggerFieldsLandInTheirBytes) {
    DEBUGGER_RECORD d(recordFromText("name = @ICDC\ndebug_start = 0x1F00\nrrstart = 0x3E00\n"
                                     "reserved_ram = 0x070 0x1EB\nforced_fuses = NOPROTECT\n",
                                     kKeywords, "t"));
    EXPECT_EQ(d.name(), "@ICDC");
    EXPECT_EQ(d.get(debugger_field::debug_start), 0x1F00u);
    EXPECT_EQ(d.get(debugger_field::rrstart), 0x3E00u);
    EXPECT_EQ(d.reservedRam(0), 0x070);
    EXPECT_EQ(d.reservedRam(1), 0x1EB);
    // Entries not given in the text read as kNoAddress rather than 0.
    EXPECT_EQ(d.reservedRam(2), DEBUGGER_RECORD::kNoAddress);
    EXPECT_EQ(d.reservedRam(31), DEBUGGER_RECORD::kNoAddress);
    EXPECT_EQ(d.forcedFuse(0), 7);
    EXPECT_EQ(d.forcedFuse(1), 0);
}

// The read-algorithm table fills entries 1, 2, ... in order; an executive HEX file next to the source
// becomes the image bytes and debug_size; the text of the record gives the table back.
TEST(RecordText, ReadAlgorithmAndExecutiveLandInTheirBytes) {
    zul::testing::TempFolder folder;
    folder.writeFile("exec.hex", ":020000040000FA\n:063E0000EB000000022FA0\n:00000001FF\n");
    // No file is written at this path. The text is passed in memory, and the path serves to find
    // exec.hex in the same folder.
    const std::string source = folder / "ICDC.icd";
    DEBUGGER_RECORD d(recordFromText("name = @ICDC\nwaddress = 0x1EB\nexecutive = exec.hex\n"
                                     "read_algorithm = 0x002 1 5\nread_algorithm = 0x0F0 16 2\n",
                                     kKeywords, source));
    EXPECT_EQ(d.get(debugger_field::waddress), 0x1EB);
    EXPECT_EQ(d.readAlgorithm(1), (ReadAlgorithmEntry{0x002, 1, 5}));
    EXPECT_EQ(d.readAlgorithm(2), (ReadAlgorithmEntry{0x0F0, 16, 2}));
    EXPECT_EQ(d.readAlgorithm(3), ReadAlgorithmEntry{});
    EXPECT_EQ(d.bytes[608], 0x02);  // entry 1 at offset 604 + 4
    // The text never sets debug_size; it follows from the six data bytes in the HEX file. The
    // image starts at index 0 although the HEX record is addressed at 0x3E00.
    EXPECT_EQ(d.get(debugger_field::debug_size), 6);
    const uint8_t image[] = {0xEB, 0x00, 0x00, 0x00, 0x02, 0x2F};
    for (size_t k = 0; k < 6; ++k) EXPECT_EQ(d.executiveByte(k), image[k]) << k;
    const std::string text = recordToText(d, kKeywords);
    EXPECT_NE(text.find("read_algorithm = 0x0F0 16 2\n"), std::string::npos) << text;
    // The source name "again" has no folder leading to exec.hex, so the printed text must carry
    // the image bytes itself.
    EXPECT_EQ(recordFromText(text, kKeywords, "again").bytes, d.bytes);
    for (const auto& [line, message] : std::vector<std::pair<std::string, std::string>>{
             {"read_algorithm = 0x10 1\n", "a read_algorithm line is: address count how"},
             {"read_algorithm = 0x10 1 7\n", "7 is larger than 6"},
             {"executive = missing.hex\n", "cannot read the executive image"}}) {
        try {
            recordFromText("name = @ICDC\n" + line, kKeywords, source);
            // Reached only if the bad line was accepted. An exception of another type is not
            // caught here and fails the test through GoogleTest.
            ADD_FAILURE() << line;
        } catch (const DeviceDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

TEST(RecordText, BadLinesAreReportedWithTheirFileAndLine) {
    struct Case {
        // Owning strings are needed because one case is joined with the fuse lines at run time.
        std::string text;
        std::string message;
    };
    std::string fuses;
    for (int i = 0; i < 51; ++i) fuses += "fuse = XT 1 0x3 0x1\n";
    // Faults tied to a line carry its number; a missing name or family concerns the whole record
    // and gives the file alone. Several cases sit just past a limit: the long name has 16
    // characters, and two bytes from 0x3FF, the last offset, overrun by one.
    const Case cases[] = {
        {"name = P\nfamily = 1\ncolour = red\n", "p.part:3: unknown field colour"},
        {"name = P\nfamily = 1\nport_a = 0x1FF\n", "p.part:3: 0x1FF is larger than 255"},
        {"name = P\nfamily = 1\nport_a = twelve\n", "p.part:3: \"twelve\" is not a number"},
        {"name = P\nfamily = 1\nfuse = HSPLL 1 0x7 0x6\n", "p.part:3: the keyword HSPLL is not in the keyword list"},
        {"name = P\nfamily = 1\n" + fuses, "p.part:53: more keyword slots than the record holds"},
        {"name = P\nfamily = 1\nfuse = XT 3 0x3 0x1\n",
         "p.part:3: a part record of family 1 holds configuration words 1 and 2"},
        {"name = P\nfamily = 3\nram = 0x20-0x7F\n", "p.part:3: a PIC18 record gives its RAM as \"banks\""},
        {"name = P\n", "p.part: a part record needs its family"},
        {"family = 1\n", "p.part: the record has no name"},
        {"name = PIC18F4550EXTRA1\nfamily = 3\n", "p.part:1: the record name \"PIC18F4550EXTRA1\" is longer than 15"},
        {"name = @UNUSED\nfamily = 1\n", "p.part:2: a record of this kind has only raw bytes"},
        {"name = P\nfamily = 1\nbytes 0x3FF = 01 02\n", "p.part:3: the bytes run past the end of the record"},
        {"name = P\nfamily\n", "p.part:2: expected \"key = value\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            recordFromText(c.text, kKeywords, "p.part");
            ADD_FAILURE() << "accepted";
        } catch (const DeviceDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}
