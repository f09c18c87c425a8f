// The description files fuses.txt and ints.txt (one line per keyword, so that the first match the
// wizard's fuse list takes and the last match the reviews take agree) and the review lines built
// from them: the TAB rules, RESERVED left out, and the interrupt sources of a part's own family.
#include "KeywordDescriptions.h"

#include "InterruptLists.h"
#include "TempFolder.h"
#include "TinyDeviceFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>

namespace zul {
namespace {

using testing::TempFolder;

const std::string kStage = std::string(ZUL_STAGE_DIR) + "/";

KeywordDescriptions load(const std::string& path) {
    KeywordDescriptions descriptions;
    std::string error;
    EXPECT_TRUE(descriptions.load(path, &error)) << error;
    return descriptions;
}

// Every keyword once: checked against the list each file describes.
void expectOneLinePerKeyword(const KeywordDescriptions& file, const std::vector<std::string>& keywords) {
    std::map<std::string, int> lines;
    for (const std::string& keyword : file.keywords()) ++lines[keyword];
    for (const auto& [keyword, count] : lines) EXPECT_EQ(count, 1) << keyword << " has " << count << " lines";
    const std::set<std::string> wanted(keywords.begin(), keywords.end());
    for (const std::string& keyword : wanted) {
        EXPECT_TRUE(lines.count(keyword)) << keyword << " has no description";
        if (lines.count(keyword)) {
            EXPECT_FALSE(file.describe(keyword).empty()) << keyword;
        }
    }
    for (const auto& [keyword, count] : lines) EXPECT_TRUE(wanted.count(keyword)) << keyword << " is no keyword";
}

TEST(KeywordDescriptions, FusesTxtDescribesEveryKeywordOfTheDatabaseOnce) {
    std::vector<std::string> keywords;
    std::ifstream list(std::string(ZUL_SOURCE_DIR) + "/devices/keywords.txt");
    ASSERT_TRUE(list.is_open());
    for (std::string line; std::getline(list, line);)
        if (!line.empty() && line[0] != '#') keywords.push_back(line);
    ASSERT_GT(keywords.size(), 100u);
    const KeywordDescriptions fuses = load(kStage + "mivc/fuses.txt");
    expectOneLinePerKeyword(fuses, keywords);
    EXPECT_EQ(fuses.describe("HS"), "HS oscillator");
    EXPECT_EQ(fuses.describe("hs"), "") << "keywords are compared with case";
}

TEST(KeywordDescriptions, IntsTxtDescribesEveryInterruptNameOfTheListsOnce) {
    std::vector<std::string> names;
    for (const char letter : {'H', 'M', 'U', 'S'})
        for (const InterruptListEntry& entry : FindInterruptList(letter)->entries) names.push_back(entry.name);
    expectOneLinePerKeyword(load(kStage + "mivc/ints.txt"), names);
}

TEST(KeywordDescriptions, ALineIsAKeywordABlankAndTheRest) {
    TempFolder folder;
    folder.writeFile("d.txt", "HS HS oscillator\r\nNOBLANK\r\nXT  two blanks\nHS second\n");
    const KeywordDescriptions d = load(folder / "d.txt");
    EXPECT_EQ(d.describe("HS"), "HS oscillator");
    EXPECT_EQ(d.describe("XT"), " two blanks");
    EXPECT_EQ(d.describe("NOBLANK"), "");
    KeywordDescriptions missing;
    std::string error;
    EXPECT_FALSE(missing.load(folder / "none.txt", &error));
    EXPECT_NE(error.find(folder / "none.txt"), std::string::npos);
}

// A part with chosen keyword slots in a tiny database whose keyword list holds RESERVED.
TEST(KeywordReviews, FuseLinesFollowTheTabRulesAndLeaveOutReserved) {
    TempFolder folder;
    std::string file = testing::tinyDeviceFile({{"PIC18FTEST", FamilyPic18, 0x1234}});
    const char names[] = "PROTECT\0WRT\0CPD\0Reserved\0NOPROTECT\0BORV20\0EBTRB\0INTRC_IO\0HSPLL";
    std::memcpy(&file[2], names, sizeof names);
    folder.writeFile("devices.dat", file);
    DeviceDatabase database(folder / "devices.dat");
    DEVICE_RECORD record;
    ASSERT_TRUE(database.FindDeviceRecord("PIC18FTEST", record));
    for (uint8_t k = 1; k <= 9; ++k) record.setKeywordSlot(k, KEYWORD_SLOT{k, 0x0F, 0x0F, 1});
    KeywordDescriptions descriptions;
    descriptions.lines = {
        {"PROTECT", "Code protected from reads"}, {"WRT", "  Write protected"}, {"BORV20", std::string(120, 'x')}};
    const std::vector<std::string> expected = {
        "PROTECT\tCode protected from reads",  // 7 characters: one TAB
        "WRT\t\tWrite protected",              // shorter than 7: two; leading blanks go
        "CPD\t\t",                             // no description
        "NOPROTECT\t",
        "BORV20\t\t" + std::string(100, 'x'),  // cut to 100 characters
        "EBTRB\t\t",
        "INTRC_IO\t\t",  // shorter than 9 with an I
        "HSPLL\t\t",
    };
    EXPECT_EQ(FuseReviewLines(record, database, descriptions), expected);
}

TEST(KeywordReviews, InterruptLinesNameThePartsOwnSources) {
    DeviceDatabase database(kStage + "utils/devices.dat");
    const KeywordDescriptions ints = load(kStage + "mivc/ints.txt");
    DEVICE_RECORD pic18, pic12;
    ASSERT_TRUE(database.FindDeviceRecord("PIC18F452", pic18));
    ASSERT_TRUE(database.FindDeviceRecord("PIC12F509", pic12));
    // Exactly the sources of the part's set, in position order.
    std::vector<std::string> names;
    for (int n = 1; n <= kLastMatchablePosition; ++n)
        if (pic18.interruptSources() >> n & 1) names.push_back(InterruptName('H', n));
    const std::vector<std::string> lines = InterruptReviewLines(pic18, ints);
    ASSERT_EQ(lines.size(), names.size());
    ASSERT_GT(lines.size(), 10u);
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].substr(0, lines[i].find('\t')), names[i]);
    // One TAB more when longer than 6 without a W; one more when shorter than 7, or than 9 with an I.
    const std::map<std::string, std::string> tabs = {
        {"TIMER1", "\t\t"}, {"RTCC", "\t\t"}, {"LOWVOLT", "\t"}, {"EEPROM", "\t\t"}, {"BUSCOL", "\t\t"}};
    for (const std::string& line : lines) {
        const std::string name = line.substr(0, line.find('\t'));
        const size_t end = line.find_first_not_of('\t', name.size());
        if (tabs.count(name)) {
            EXPECT_EQ(line.substr(name.size(), end - name.size()), tabs.at(name)) << line;
        }
        EXPECT_EQ(line.substr(end), ints.describe(name)) << line;
    }
    // A 12-bit part has no list: nothing, also after a PIC18 part was reviewed.
    EXPECT_TRUE(InterruptReviewLines(pic12, ints).empty());
    DEVICE_RECORD sx = pic18;
    sx.set(device_field::family, FamilySX);
    int first = 1;
    while (!(sx.interruptSources() >> first & 1)) ++first;
    const std::string sxLine = InterruptReviewLines(sx, ints).front();
    EXPECT_EQ(sxLine.substr(0, sxLine.find('\t')), InterruptName('S', first));
}

}  // namespace
}  // namespace zul
