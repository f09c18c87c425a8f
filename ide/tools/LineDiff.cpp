#include "LineDiff.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace zul {

namespace {

// Integers by diagonal k, for k from -reach to +reach.
class DiagonalArray {
public:
    explicit DiagonalArray(std::ptrdiff_t reach) : reach_(reach), values_(size_t(2 * reach + 1), 0) {}
    // The element of diagonal k; pointer arithmetic from it reaches the others.
    std::ptrdiff_t* at(std::ptrdiff_t k) { return values_.data() + (k + reach_); }

private:
    std::ptrdiff_t reach_;
    std::vector<std::ptrdiff_t> values_;
};

// A window on an array: element i (1-based) is array[offset + i - 1].
struct SubArray {
    std::span<const int> array;
    std::ptrdiff_t offset = 0, length = 0;
    int operator[](std::ptrdiff_t i) const { return array[size_t(offset + i - 1)]; }
};

struct Snake {
    std::ptrdiff_t d = 0;           // length of the shortest edit script of the two windows
    std::ptrdiff_t k = 0;           // the snake's diagonal (x - y)
    std::ptrdiff_t x0 = 0, x1 = 0;  // it runs from (x0, x0 - k) to (x1, x1 - k)
};

class LcsSearch {
public:
    LcsSearch(std::span<const int> a, std::span<const int> b)
        : a_(a), b_(b), forward_(reach(a, b)), reverse_(reach(a, b)) {}

    std::vector<CommonRun> run() {
        find({a_, 0, std::ptrdiff_t(a_.size())}, {b_, 0, std::ptrdiff_t(b_.size())});
        return runs_;
    }

private:
    // Forward diagonals reach ceil((n + m) / 2) + 1 either way, reverse ones that much around n - m.
    static std::ptrdiff_t reach(std::span<const int> a, std::span<const int> b) {
        return 2 * std::ptrdiff_t(a.size() + b.size()) + 2;
    }

    Snake middleSnake(const SubArray& window1, const SubArray& window2) {
        // 1-based views of the windows and the diagonal arrays by diagonal: the inner loops index them directly.
        const int* a = window1.array.data() + window1.offset - 1;
        const int* b = window2.array.data() + window2.offset - 1;
        std::ptrdiff_t* forward = forward_.at(0);
        std::ptrdiff_t* reverse = reverse_.at(0);
        const std::ptrdiff_t n = window1.length, m = window2.length, delta = n - m;
        const bool odd = delta % 2 != 0;
        forward[1] = 0;
        reverse[delta + 1] = n + 1;
        for (std::ptrdiff_t d = 0; d <= (n + m + 1) / 2; ++d) {
            for (std::ptrdiff_t k = -d; k <= d; k += 2) {
                std::ptrdiff_t x =
                    (k == -d || (k != d && forward[k - 1] < forward[k + 1])) ? forward[k + 1] : forward[k - 1] + 1;
                std::ptrdiff_t y = x - k;
                while (x < n && y < m && a[x + 1] == b[y + 1]) ++x, ++y;
                forward[k] = x;
                if (odd && k >= delta - (d - 1) && k <= delta + (d - 1) && forward[k] >= reverse[k]) {
                    Snake s{2 * d - 1, k, x, x};
                    while (s.x0 > 0 && s.x0 - k > 0 && a[s.x0] == b[s.x0 - k]) --s.x0;
                    return s;
                }
            }
            for (std::ptrdiff_t k = -d; k <= d; k += 2) {
                const std::ptrdiff_t c = delta + k;
                std::ptrdiff_t x =
                    (k == -d || (k != d && reverse[c - 1] >= reverse[c + 1])) ? reverse[c + 1] - 1 : reverse[c - 1];
                std::ptrdiff_t y = x - c;
                while (x > 0 && y > 0 && a[x] == b[y]) --x, --y;
                reverse[c] = x;
                if (!odd && c >= -d && c <= d && forward[c] >= reverse[c]) {
                    Snake s{2 * d, c, x, x};
                    while (s.x1 < n && s.x1 - c < m && a[s.x1 + 1] == b[s.x1 - c + 1]) ++s.x1;
                    return s;
                }
            }
        }
        return {n + m, 0, 0, 0};  // not reached: the paths meet by step ceil((n + m) / 2)
    }

    void record(const SubArray& a, const SubArray& b, std::ptrdiff_t i, std::ptrdiff_t j, std::ptrdiff_t length) {
        runs_.push_back({size_t(a.offset + i), size_t(b.offset + j), size_t(length)});
    }

    void find(const SubArray& a, const SubArray& b) {
        if (a.length <= 0 || b.length <= 0) return;
        const Snake s = middleSnake(a, b);
        if (s.d <= 1) {
            // At most one line differs: every line of the shorter window is matched in turn.
            const bool aShorter = a.length < b.length;
            const SubArray& shorter = aShorter ? a : b;
            const SubArray& longer = aShorter ? b : a;
            std::ptrdiff_t j = 1;
            for (std::ptrdiff_t i = 1; i <= shorter.length; ++i, ++j) {
                if (shorter[i] != longer[j]) ++j;
                if (aShorter)
                    record(a, b, i, j, 1);
                else
                    record(a, b, j, i, 1);
            }
            return;
        }
        find({a.array, a.offset, s.x0}, {b.array, b.offset, s.x0 - s.k});
        if (s.x1 > s.x0) record(a, b, s.x0 + 1, s.x0 - s.k + 1, s.x1 - s.x0);
        find({a.array, a.offset + s.x1, a.length - s.x1}, {b.array, b.offset + s.x1 - s.k, b.length - (s.x1 - s.k)});
    }

    std::span<const int> a_, b_;
    DiagonalArray forward_, reverse_;
    std::vector<CommonRun> runs_;
};

}  // namespace

std::vector<CommonRun> SearchCommonRuns(std::span<const int> a, std::span<const int> b) {
    return LcsSearch(a, b).run();
}

namespace {

// The lines of A and B whose keys the other array has too, with their 1-based places.
struct SharedLines {
    std::vector<int> a, b;
    std::vector<size_t> placeA, placeB;
    size_t setAside = 0;  // lines left out of both
};

SharedLines sharedLines(std::span<const int> a, std::span<const int> b) {
    SharedLines shared;
    if (a.empty() || b.empty()) {
        shared.setAside = a.size() + b.size();
        return shared;
    }
    // Where each key occurs: bit 0 in A, bit 1 in B. Keys are line numbers of a table, so a vector
    // indexed by key fits; arbitrary keys go through a hash map.
    const auto [lowA, highA] = std::minmax_element(a.begin(), a.end());
    const auto [lowB, highB] = std::minmax_element(b.begin(), b.end());
    const int64_t first = std::min(*lowA, *lowB), last = std::max(*highA, *highB);
    std::vector<unsigned char> dense;
    std::unordered_map<int, unsigned char> sparse;
    const bool useDense = last - first <= int64_t(4 * (a.size() + b.size()) + 1024);
    if (useDense) dense.assign(size_t(last - first + 1), 0);
    const auto where = [&](int key) -> unsigned char& { return useDense ? dense[size_t(key - first)] : sparse[key]; };
    for (int key : a) where(key) |= 1;
    for (int key : b) where(key) |= 2;
    for (size_t i = 0; i < a.size(); ++i)
        if (where(a[i]) == 3) shared.a.push_back(a[i]), shared.placeA.push_back(i + 1);
    for (size_t j = 0; j < b.size(); ++j)
        if (where(b[j]) == 3) shared.b.push_back(b[j]), shared.placeB.push_back(j + 1);
    shared.setAside = a.size() + b.size() - shared.a.size() - shared.b.size();
    return shared;
}

std::vector<CommonRun> runsOfShared(const SharedLines& shared) {
    // A run of the shared lines splits where a line set aside lay between two of its lines.
    std::vector<CommonRun> runs;
    for (const CommonRun& kept : SearchCommonRuns(shared.a, shared.b)) {
        for (size_t k = 0; k < kept.length; ++k) {
            const size_t x = shared.placeA[kept.a - 1 + k], y = shared.placeB[kept.b - 1 + k];
            if (k > 0 && runs.back().a + runs.back().length == x && runs.back().b + runs.back().length == y)
                ++runs.back().length;
            else
                runs.push_back({x, y, 1});
        }
    }
    return runs;
}

}  // namespace

std::vector<CommonRun> SetAsideCommonRuns(std::span<const int> a, std::span<const int> b) {
    return runsOfShared(sharedLines(a, b));
}

std::vector<CommonRun> CommonRuns(std::span<const int> a, std::span<const int> b) {
    // Each line set aside costs the search a pass over the diagonals: where they make it long, the
    // search runs without them. Otherwise it runs on the whole arrays, so that among equally short
    // scripts it makes its own choice.
    constexpr double kLongSearch = double(1 << 26);  // diagonal steps
    const SharedLines shared = sharedLines(a, b);
    if (double(shared.setAside) * double(a.size() + b.size()) > kLongSearch) return runsOfShared(shared);
    return SearchCommonRuns(a, b);
}

std::vector<EditEntry> IntArrayDiff(std::span<const int> a, std::span<const int> b) {
    std::vector<EditEntry> script;
    size_t lastA = 0, lastB = 0;
    const auto upTo = [&](size_t x, size_t y) {
        for (size_t i = lastA + 1; i < x; ++i) script.push_back({EditEntry::Delete, i, 0});
        for (size_t j = lastB + 1; j < y; ++j) script.push_back({EditEntry::Insert, x - 1, j});
    };
    for (const CommonRun& run : CommonRuns(a, b)) {
        upTo(run.a, run.b);
        lastA = run.a + run.length - 1;
        lastB = run.b + run.length - 1;
    }
    upTo(a.size() + 1, b.size() + 1);
    return script;
}

}  // namespace zul
