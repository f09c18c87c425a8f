// The interrupt-source lists: they agree with the devices folder's table, from which the part
// records' interrupt bits are drafted, and name the positions the editor shows.
#include "InterruptLists.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace zul {
namespace {

constexpr uint16_t bit(uint16_t reg, int number) { return static_cast<uint16_t>(reg * 8 + number); }

// devices.dat's interrupt sources are drafted from tables/interrupts.txt: its positions, names and
// flag bits must be those of the lists.
TEST(InterruptLists, AgreeWithTheDeviceDatabaseTable) {
    std::ifstream table(std::string(ZUL_SOURCE_DIR) + "/devices/tables/interrupts.txt");
    ASSERT_TRUE(table.is_open());
    std::map<char, size_t> lines;
    for (std::string line; std::getline(table, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        char letter;
        size_t position;
        std::string name, reg;
        int flagBit;
        if (!(words >> letter >> position >> name >> reg >> flagBit)) continue;
        SCOPED_TRACE(line);
        const InterruptList* list = FindInterruptList(letter);
        ASSERT_NE(list, nullptr);
        ASSERT_GE(position, 1u);
        ASSERT_LE(position, list->entries.size());
        const InterruptListEntry& entry = list->entries[position - 1];
        EXPECT_EQ(entry.name, name);
        EXPECT_EQ(entry.flagBit, bit(static_cast<uint16_t>(std::stoul(reg, nullptr, 16)), flagBit));
        EXPECT_EQ(position, ++lines[letter]);
    }
    EXPECT_EQ(lines['H'], FindInterruptList('H')->entries.size());
    EXPECT_EQ(lines['M'], FindInterruptList('M')->entries.size());
}

TEST(InterruptLists, EachFamilyNamesItsPositionsFromItsOwnList) {
    struct Case {
        uint8_t family;
        int position;
        const char* name;
    };
    const Case cases[] = {
        {FamilyPic18, 3, "TIMER1"}, {FamilyPic18, 47, "TIMER5"}, {Family14Bit, 1, "RTCC"}, {Family14Bit, 39, "CCP3"},
        {Family14Bit, 40, ""},      {FamilyUC, 15, "UART"},      {FamilySX, 10, "RTCC"},   {Family12Bit, 1, ""},
        {FamilyAVR, 1, ""},         {FamilyPic18, 0, ""},        {FamilyPic18, 48, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InterruptName(InterruptTableLetter(c.family), c.position), c.name)
            << int(c.family) << " " << c.position;
        // The compilers load their family's list directly.
        const InterruptList* list = InterruptListOfFamily(c.family);
        const std::string direct = list && c.position >= 1 && size_t(c.position) <= list->entries.size()
                                       ? list->entries[size_t(c.position) - 1].name
                                       : "";
        EXPECT_EQ(direct, c.name) << int(c.family) << " " << c.position;
    }
    EXPECT_EQ(InterruptListOfFamily(Family12Bit), nullptr);
}

// The text the wizard and the reviews read: the name, then the flag and enable bits where the list
// has bit tables.
TEST(InterruptLists, ToolsNameASourceWithItsFlagAndEnableBits) {
    struct Case {
        char letter;
        int position;
        const char* text;
    };
    const Case cases[] = {
        {'H', 1, "RTCC   FF2.2/FF2.5"},
        {'H', 3, "TIMER1   F9E.0/F9D.0"},
        {'M', 1, "RTCC   0B.2/0B.5"},
        {'M', 11, "TIMER1   0C.0/8C.0"},
        {'S', 10, "RTCC"},
        {'U', 1, "STACK   06.0/07.0"},
        {'H', 48, ""},
        {'H', 0, ""},
        {'B', 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetInterruptName(c.letter, c.position), c.text) << c.letter << " " << c.position;
}

}  // namespace
}  // namespace zul
