// The recent-file list.
#include "IniFile.h"
#include "MRUList.h"

#include <gtest/gtest.h>

using zul::IniFile;
using zul::TMRUList;

namespace {
// Copies the entries out in index order, most recent first, so that a whole list can be compared
// in one expectation.
std::vector<std::string> Items(const TMRUList& list) {
    std::vector<std::string> items;
    for (size_t i = 0; i < list.Count(); ++i) items.push_back(list.Item(i));
    return items;
}
}  // namespace

TEST(MRUList, AddMovesToFrontIgnoringCaseAndKeepsFive) {
    TMRUList list;
    list.Add("/p/a.hex");
    list.Add("/p/b.hex");
    list.Add("/p/A.HEX");  // the same file: one entry, moved to the front
    EXPECT_EQ(Items(list), (std::vector<std::string>{"/p/A.HEX", "/p/b.hex"}));
    // With A.HEX and b.hex already held, c, d and e fill the list to five. Adding f.hex then
    // pushes out b.hex, the entry that has gone longest without being added.
    for (const char* f : {"/p/c.hex", "/p/d.hex", "/p/e.hex", "/p/f.hex"}) list.Add(f);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"/p/f.hex", "/p/e.hex", "/p/d.hex", "/p/c.hex", "/p/A.HEX"}));
}

TEST(MRUList, LoadAndSave) {
    IniFile ini;
    // Count promises three entries but just Item0 is present, so Load has to go by Count and give
    // the two absent items as empty strings.
    ini.parse("[ICDMRU]\nCount=3\nItem0=/p/x.hex\n[Other]\nk=v\n");
    TMRUList list;
    list.Load(ini, "ICDMRU");
    EXPECT_EQ(Items(list), (std::vector<std::string>{"/p/x.hex", "", ""}));

    TMRUList kept;
    kept.Add("/p/keep.hex");
    kept.Load(ini, "Missing");  // no Count: unchanged
    EXPECT_EQ(Items(kept), (std::vector<std::string>{"/p/keep.hex"}));

    // The planted key must be gone after Save, which shows that the section is replaced and not
    // merged, while the Other section keeps its value.
    ini.writeString("ICDMRU", "Stale", "1");
    kept.Save(ini, "ICDMRU");
    EXPECT_EQ(ini.keys("ICDMRU"), (std::vector<std::string>{"Count", "Item0"}));
    EXPECT_EQ(ini.readString("ICDMRU", "Item0"), "/p/keep.hex");
    EXPECT_EQ(ini.readString("Other", "k"), "v");
    TMRUList again;
    again.Load(ini, "ICDMRU");
    EXPECT_EQ(Items(again), Items(kept));
}
