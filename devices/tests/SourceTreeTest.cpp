// The source folder as a whole (build, dump, consistency findings) and the part headers.
#include "PartHeaders.h"
#include "RecordText.h"
#include "SourceTree.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace zul;
using namespace zul::devices;

namespace {

// Builds a throwaway source folder for each test and checks how it becomes a device image, is
// dumped back to text and is searched for inconsistencies. SetUp writes a small valid folder, and
// a test overwrites single files with put before building again. The last test needs no folder: it
// turns record text straight into parts and looks for lines in their headers.
class SourceFolder : public ::testing::Test {
protected:
    // The test name and process id keep tests that run in parallel processes out of each other's
    // folders.
    fs::path root = fs::temp_directory_path() /
                    ("zul-sources-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                     "-" + std::to_string(getpid()));
    void SetUp() override {
        fs::remove_all(root);
        put("keywords.txt", "# list\nHS\nXT\nNOPROTECT\n");
        put("records.txt", "debuggers/ICDC.icd\nparts/PIC16F877A.part   # the part\n");
        put("debuggers/ICDC.icd", "name = @ICDC\nrrstart = 0x3E00\nforced_fuses = NOPROTECT\n");
        put("parts/PIC16F877A.part", "name = PIC16F877A\nfamily = 1\nram = 0x20-0x7F\nfuse = HS 1 0x3 0x2\n");
    }
    void TearDown() override { fs::remove_all(root); }
    void put(const std::string& file, const std::string& text) {
        // A stream does not create directories, so the first put also makes the root itself.
        fs::create_directories((root / file).parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a build reads it.
        std::ofstream(root / file) << text;
    }
};

// Returns the message of a DeviceDatabaseError, or "no error", which contains none of the texts
// searched for and so fails the caller's check. Other exceptions pass through.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const DeviceDatabaseError& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

TEST_F(SourceFolder, BuildsKeywordRecordsThenTheListedRecordsInOrder) {
    DeviceFileImage image = buildDatabase(root);
    // Two keyword records come first, then the two listed records at 2 and 3.
    ASSERT_EQ(image.recordCount(), 4u);
    std::string text;
    EXPECT_EQ(image.ReadKeywordList(text), 2u);
    // The length is explicit because the text holds NULs: 3 + 3 + 10 = 16 bytes.
    EXPECT_EQ(text, std::string("HS\0XT\0NOPROTECT\0", 16));
    EXPECT_EQ(image.readRecord(2).name(), "@ICDC");
    DEVICE_RECORD part(image.readRecord(3));
    EXPECT_EQ(part.name(), "PIC16F877A");
    EXPECT_EQ(part.keywordSlot(1), (KEYWORD_SLOT{1, 0x3, 0x2, 1}));
    // Keywords count from 1 here: NOPROTECT is third in keywords.txt.
    EXPECT_EQ(DEBUGGER_RECORD(image.readRecord(2)).forcedFuse(0), 3);
}

TEST_F(SourceFolder, DumpThenBuildGivesTheSameBytes) {
    DeviceFileImage image = buildDatabase(root);
    // A free slot and a record of no known kind travel too.
    DeviceFileRecord freed = image.readRecord(3);
    freed.setName("@UNUSED");
    // Indexes 4 and 5 lie just past the four built records, so these writes extend the image.
    image.writeRecord(4, freed);
    DeviceFileRecord odd;
    odd.setName("@ODD");
    odd.bytes[100] = 7;
    image.writeRecord(5, odd);

    fs::path dump = root / "dump";
    dumpDatabase(image, dump);
    EXPECT_TRUE(fs::exists(dump / "parts/PIC16F877A.part"));
    EXPECT_TRUE(fs::exists(dump / "debuggers/ICDC.icd"));
    EXPECT_TRUE(fs::exists(dump / "other/UNUSED.rec"));
    EXPECT_EQ(buildDatabase(dump).bytes(), image.bytes());
    // The folder still holds the first dump, so a second one must be refused.
    EXPECT_NE(errorOf([&] { dumpDatabase(image, dump); }).find("not empty"), std::string::npos);
}

TEST_F(SourceFolder, BadListsAreRefused) {
    put("keywords.txt", "HS\nXT\nHS\n");
    EXPECT_NE(errorOf([&] { buildDatabase(root); }).find("HS is listed twice"), std::string::npos);
    put("keywords.txt", "HS\nxt\n");
    EXPECT_NE(errorOf([&] { buildDatabase(root); }).find("xt is listed twice or not upper-case"), std::string::npos);
    // The good keyword list is put back so that only the missing part file can cause the next
    // error.
    put("keywords.txt", "HS\nXT\nNOPROTECT\n");
    put("records.txt", "parts/PIC16F84A.part\n");
    EXPECT_NE(errorOf([&] { buildDatabase(root); }).find("PIC16F84A.part: cannot be read"), std::string::npos);
}

TEST_F(SourceFolder, FindsPartsOfOneNameAndKeywordsUsedTwice) {
    // The second HS is kept apart from the first by XT, so the repeat must be found between slots
    // that are not neighbours.
    put("parts/TWIN.part",
        "name = PIC16F877A\nfamily = 1\nfuse = HS 1 0x3 0x2\nfuse = XT 1 0x3 0x1\nfuse = HS 1 0x3 0x2\n");
    put("records.txt", "debuggers/ICDC.icd\nparts/PIC16F877A.part\nparts/TWIN.part\n");
    std::vector<std::string> found = findInconsistencies(buildDatabase(root));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], "record 4 (PIC16F877A): the name is also record 3's");
    EXPECT_EQ(found[1], "record 4 (PIC16F877A): the keyword HS has two slots");
    // TWIN.part stays on disk but is no longer listed, so it must not reach the image.
    put("records.txt", "debuggers/ICDC.icd\nparts/PIC16F877A.part\n");
    EXPECT_TRUE(findInconsistencies(buildDatabase(root)).empty());
}

// clang-format off
TEST(PartHeaders, NameThePartAndGiveEveryPinItsBitAddress) {
    const std::vector<std::string> none;
    struct Case { std::string source; std::string file; std::vector<std::string> lines; std::vector<std::string> absent; };
    // Pin values are port address * 8 + bit: K0 of a PIC18 is 0xF7D * 8 = 31720, and E2 of a
    // 14-bit part is 9 * 8 + 2 = 74.
    const Case cases[] = {
        {"name = PIC18F452\nfamily = 3\nport_a = 0x7F\nport_k = 0x01\n", "18F452.h",
         {"#device PIC18F452\n", "#define PIN_A0  31744\n", "#define PIN_A6  31750\n", "#define PIN_K0  31720\n"},
         {"PIN_A7", "PIN_B0"}},
        {"name = PIC16F877A\nfamily = 1\nport_b = 0x01\nport_e = 0x07\n", "16F877A.h",
         {"#device PIC16F877A\n", "#define PIN_B0  48\n", "#define PIN_E2  74\n"}, {"PIN_A0", "PIN_E3"}},
        // Ports F and G of a 14-bit part are at addresses the compiler cannot name: no constants.
        {"name = PIC16F946\nfamily = 1\nport_e = 0x0F\nport_f = 0xFF\nport_g = 0x3F\n", "16F946.h",
         {"#define PIN_E3  75\n"}, {"PIN_F", "PIN_G"}},
        {"name = PIC12F509\nfamily = 0\nport_b = 0x3F\n", "12F509.h", {"#define PIN_B5  53\n"}, {"PIN_B6"}},
        {"name = RF509AF\nfamily = 0\n", "RF509AF.h", {"#device RF509AF\n"}, {"PIN_"}},
    };
    for (const Case& c : cases) {
        DEVICE_RECORD part(recordFromText(c.source, none, "t"));
        EXPECT_EQ(partHeaderName(part), c.file);
        std::string text = partHeaderText(part);
        // Expected lines end in a newline, so a longer number with the same leading digits does
        // not match.
        for (const std::string& line : c.lines) EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
        for (const std::string& word : c.absent) EXPECT_EQ(text.find(word), std::string::npos) << word << " in\n" << text;
    }
}
// clang-format on
