// Priority lists: halving search, sorted insertion, sorting, string keys and their objects.
#include "PriorityList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace zul {
namespace {

// Items are (key, tag) pairs compared by key only, so the place of equal keys shows.
using Pair = std::pair<int, char>;

class PairList : public TPriorityList<const Pair*> {
public:
    int Compare(const Pair* const& key, const Pair* const& item) const override { return key->first - item->first; }
    std::vector<Pair> contents() const {
        std::vector<Pair> out;
        for (int i = 0; i < Count(); ++i) out.push_back(*Get(i));
        return out;
    }
};

TEST(PriorityList, FindReportsTheMatchOrTheLastSmallerItem) {
    PairList list;
    int index = 99;
    const Pair probe{5, '?'};
    EXPECT_FALSE(list.Find(&probe, index));
    EXPECT_EQ(index, -1);

    const Pair items[] = {{10, 'a'}, {20, 'b'}, {30, 'c'}};
    for (const Pair& p : items) list.Add(&p, false);
    const struct {
        int key;
        bool found;
        int index;
    } cases[] = {{5, false, -1}, {10, true, 0}, {15, false, 0}, {30, true, 2}, {35, false, 2}};
    for (const auto& c : cases) {
        const Pair key{c.key, '?'};
        EXPECT_EQ(list.Find(&key, index), c.found) << c.key;
        EXPECT_EQ(index, c.index) << c.key;
    }
}

TEST(PriorityList, SortedAddPlacesSmallerLargerAndEqualKeys) {
    PairList list;
    const Pair first{20, 'a'}, smaller{10, 'b'}, larger{40, 'c'}, middle{30, 'd'};
    EXPECT_EQ(list.Add(&first, true), 0);
    EXPECT_EQ(list.Add(&smaller, true), 0);
    EXPECT_EQ(list.Add(&larger, true), 2);
    EXPECT_EQ(list.Add(&middle, true), 2);
    // [10 20 30 40]: the halving search meets 20 first (middle of 0..3 is 1), so the equal key goes
    // straight after it.
    const Pair equal{20, 'e'};
    EXPECT_EQ(list.Add(&equal, true), 2);
    // [10 20 20 30 40]: now the search meets the second 20 (index 2) and the new one follows it.
    const Pair again{20, 'f'};
    EXPECT_EQ(list.Add(&again, true), 3);
    EXPECT_EQ(list.contents(), (std::vector<Pair>{{10, 'b'}, {20, 'a'}, {20, 'e'}, {20, 'f'}, {30, 'd'}, {40, 'c'}}));
}

TEST(PriorityList, SortOrdersByTheComparisonAsTheClassLibraryQuicksortDoes) {
    // Keys with repeats: the result is ordered, and the equal keys come out in the order the
    // class library's quicksort leaves them (worked by hand for this input).
    const Pair items[] = {{3, 'a'}, {1, 'b'}, {3, 'c'}, {2, 'd'}, {1, 'e'}};
    PairList list;
    for (const Pair& p : items) list.Add(&p, false);
    list.Sort();
    EXPECT_EQ(list.contents(), (std::vector<Pair>{{1, 'b'}, {1, 'e'}, {2, 'd'}, {3, 'a'}, {3, 'c'}}));

    std::vector<Pair> many;
    for (int i = 0; i < 200; ++i) many.push_back({(i * 7919) % 61, static_cast<char>('a' + i % 26)});
    PairList big;
    for (const Pair& p : many) big.Add(&p, false);
    big.Sort();
    const std::vector<Pair> sorted = big.contents();
    EXPECT_TRUE(
        std::is_sorted(sorted.begin(), sorted.end(), [](const Pair& x, const Pair& y) { return x.first < y.first; }));
    EXPECT_EQ(sorted.size(), many.size());
}

TEST(PriorityStringList, KeysAreCaseSensitiveAndPrefixesSortFirst) {
    TPriorityStringList<int> list;
    for (const char* key : {"b", "ab", "a", "A"}) list.AddString(key, true);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.GetString(0), "A");
    EXPECT_EQ(list.GetString(1), "a");
    EXPECT_EQ(list.GetString(2), "ab");
    EXPECT_EQ(list.GetString(3), "b");

    int index = -5;
    EXPECT_TRUE(list.FindString("ab", index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(list.FindString("B", index));
    EXPECT_EQ(index, 0);
}

TEST(PriorityStringList, ObjectsAttachByIndexAndBadIndexesRaiseTheListError) {
    TPriorityStringList<int> list;
    int value = 7;
    list.AddString("x", true);
    EXPECT_EQ(list.GetObject(0), nullptr);
    list.SetObject(0, &value);
    EXPECT_EQ(list.GetObject(0), &value);
    try {
        list.GetObject(list.Count());
        FAIL() << "no error";
    } catch (const EListError& error) {
        EXPECT_STREQ(error.what(), "List index out of bounds (1)");
    }
    EXPECT_THROW(list.SetObject(-1, &value), EListError);
}

}  // namespace
}  // namespace zul
