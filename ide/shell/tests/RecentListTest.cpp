/*
 * Checks a list of recent names: how adding orders and limits it, how its numbered menu captions
 * read, and how it is loaded from and saved to a named ini section. The ini text is given and
 * compared as strings.
 */
#include "IniFile.h"
#include "RecentList.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zul;

TEST(RecentList, KeepsTenNamesNewestFirstAndMovesAKnownOne) {
    RecentList list;
    // Eleven adds overfill the list by one, so f1 drops off the end and f2 is left as number 10.
    for (int i = 1; i <= 11; ++i) list.add("/w/f" + std::to_string(i) + ".c");
    ASSERT_EQ(list.count(), 10);
    EXPECT_EQ(list.menuCaptions().front(), "&1: /w/f11.c");
    EXPECT_EQ(list.menuCaptions().back(), "&10: /w/f2.c");
    list.add("/W/F5.C");  // the same name in another case moves to the top, written as given now
    EXPECT_EQ(list.count(), 10);
    const std::vector<std::string> names = list.names();
    EXPECT_EQ(names[0], "/W/F5.C");
    EXPECT_EQ(names[1], "/w/f11.c");
    EXPECT_EQ(std::count(names.begin(), names.end(), "/w/f5.c"), 0);
}

TEST(RecentList, LoadsInStoredOrderAndSavesCountAndKeys) {
    IniFile ini;
    ini.parse("[MRU]\ncount=3\n0=/a.c\n1=/b.c\n2=/c.c\n[MRUP]\ncount=3\n0=/p.pjt\n2=/r.pjt\n");
    RecentList files, projects;
    files.load(ini, "MRU");
    projects.load(ini, "MRUP");
    EXPECT_EQ(files.names(), (std::vector<std::string>{"/a.c", "/b.c", "/c.c"}));
    EXPECT_EQ(projects.names(), (std::vector<std::string>{"/p.pjt", "", "/r.pjt"}));  // a missing key: empty
    IniFile out;
    files.save(out, "MRU");
    EXPECT_EQ(out.text(), "[MRU]\ncount=3\n0=/a.c\n1=/b.c\n2=/c.c\n");
    // The saved text has only an MRU section, so loading MRUP from it must give an empty list.
    RecentList none;
    none.load(out, "MRUP");
    EXPECT_EQ(none.count(), 0);
}
