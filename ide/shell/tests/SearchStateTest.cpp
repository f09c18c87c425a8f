/*
 * Checks how search settings become flags, which of them a repeated search keeps, and how matching
 * lines are collected. The direction is 1 for forwards, -1 for backwards and 0 for the whole file.
 */
#include "SearchState.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace zul;

TEST(SearchState, FlagsOfFindAndReplaceAndWhatNextRepeats) {
    SearchState s;
    EXPECT_EQ(s.last(), LastSearch::None);
    EXPECT_EQ(s.find(QStringLiteral("x"), false, 1), kSearchFind);
    EXPECT_EQ(s.find(QStringLiteral("x"), true, -1), kSearchFind | kSearchBackwards | kSearchMatchCase);
    EXPECT_EQ(s.find(QStringLiteral("y"), false, 0), kSearchFind | kSearchWholeFile);
    EXPECT_EQ(s.repeatFindFlags(), kSearchFind);  // Next goes on from the caret
    EXPECT_EQ(s.last(), LastSearch::Find);
    EXPECT_EQ(s.text(), QStringLiteral("y"));

    // A request left at its defaults covers the whole file; setting down to false below replaces
    // that with a backwards search.
    ReplaceRequest r;
    r.matchCase = true;
    EXPECT_EQ(s.replace(r), kSearchReplace | kSearchWholeFile | kSearchMatchCase);
    EXPECT_EQ(s.last(), LastSearch::Replace);
    EXPECT_EQ(s.repeatReplaceFlags(), kSearchReplace | kSearchMatchCase);  // Next goes on from the caret
    r = ReplaceRequest();
    r.down = false;
    r.findNext = true;
    r.replaceAll = true;
    // With both findNext and replaceAll set, the flags are those of replaceAll alone.
    EXPECT_EQ(s.replace(r), kSearchReplaceAll | kSearchBackwards);
    s.setLastFind();
    EXPECT_EQ(s.last(), LastSearch::Find);
    // The flags of the last find, for "y", have outlived both replaces.
    EXPECT_EQ(s.findFlags(), kSearchFind | kSearchWholeFile);
}

TEST(SearchState, FindAllListsEachMatchingLineOnce) {
    const QStringList lines = {"int Count;", "count = COUNT + 1;", "none", "\tcount++;"};
    // Line numbers count from 1, the list from 0.
    const auto line = [&](int n) { return lines[n - 1]; };
    const auto all =
        FindAllInLines(line, int(lines.size()), 3, QStringLiteral("count"), false, 0, QStringLiteral("a.c"));
    ASSERT_EQ(all.size(), 3u);
    // Count starts after four characters, so its columns run from 5 up to, but not including, 10.
    EXPECT_EQ(all[0].text, QStringLiteral("... \"a.c\" Line 1(5,10): int Count;"));
    EXPECT_EQ(all[1].text, QStringLiteral("... \"a.c\" Line 2(1,6): count = COUNT + 1;"));
    EXPECT_EQ(all[2].column, 2);  // a tab counts as one column
    EXPECT_EQ(FindAllInLines(line, 4, 3, QStringLiteral("count"), true, 0, {}).size(), 2u);
    const auto backwards = FindAllInLines(line, 4, 3, QStringLiteral("count"), false, -1, {});
    ASSERT_EQ(backwards.size(), 2u);
    EXPECT_EQ(backwards[0].line, 2);
    EXPECT_EQ(backwards[1].line, 1);
    EXPECT_EQ(FindAllInLines(line, 4, 3, QStringLiteral("count"), false, 1, {}).size(), 1u);
    // Only the first 180 characters of a line count.
    const QString longLine = QString(180, u'x') + QStringLiteral("count");
    // The word starts at character 181, just past the limit, so nothing is found.
    EXPECT_TRUE(FindAllInLines([&](int) { return longLine; }, 1, 1, QStringLiteral("count"), false, 0, {}).empty());
}
