// A shortest edit script between two sequences of line keys: Myers' O(ND) difference algorithm in
// its linear-space form (recursive search for the middle snake).
//
// In: two arrays of integers (equal keys are equal lines). Out: the common runs in ascending order
// (1-based start in each array and length) and the edit script: line a of A deleted, or line b of B
// inserted after line a of A; between two common runs all deletions come first, then all
// insertions. The search keeps two diagonal arrays for the whole run; sub-problems are windows
// (offset and length) on the two arrays.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace zul {

struct CommonRun {
    size_t a = 0, b = 0, length = 0;  // 1-based starts
};

struct EditEntry {
    enum Kind { Delete, Insert } kind = Delete;
    size_t a = 0;  // Delete: the deleted line of A; Insert: the line of A it follows (0: before the first)
    size_t b = 0;  // Insert: the inserted line of B
};

// The common runs of a shortest edit script. The search costs about (N + M) x D steps; a line whose
// key the other array lacks can be in no common run but adds to D, so where such lines would make
// the search long (two listings of one program built at other addresses) they are set aside first
// and two files that differ in most lines cost little more than their common lines. The script is
// as short either way.
std::vector<CommonRun> CommonRuns(std::span<const int> a, std::span<const int> b);
// The search over the whole arrays, and the search after setting aside every line without partner.
std::vector<CommonRun> SearchCommonRuns(std::span<const int> a, std::span<const int> b);
std::vector<CommonRun> SetAsideCommonRuns(std::span<const int> a, std::span<const int> b);
std::vector<EditEntry> IntArrayDiff(std::span<const int> a, std::span<const int> b);

}  // namespace zul
