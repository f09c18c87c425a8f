// The function ranges of the .cof writer as a tree of nested address ranges.
#include "FuncPrio.h"

#include <algorithm>

namespace zul::compiler {

namespace {

// Both ends count as inside, so two equal ranges hold each other.
bool holds(const FuncRange& outer, const FuncRange& inner) {
    return inner.start >= outer.start && outer.end >= inner.end;
}

}  // namespace

// Answers 0 when one range holds the other, so Find also reports a sibling around or inside the
// key. The order works only while siblings do not nest, which insert sees to.
int TFuncAddrPrioIndex::Compare(const FuncAddrNode& key, const FuncAddrNode& item) const {
    if (holds(*key.range, *item.range) || holds(*item.range, *key.range)) return 0;
    return key.range->start < item.range->start ? -1 : 1;
}

void TFuncPrio::Add(const FuncRange& range) {
    // Each range has its own allocation, so the pointers in the tree and those from FindById
    // outlast growth of the vector.
    ranges_.push_back(std::make_unique<FuncRange>(range));
    // Ranges with these starts are found by FindById but not by address.
    if (range.start == 0xFFFF || range.start == 0xFFFE) return;
    insert(tree_, FuncAddrNode{ranges_.back().get(), nullptr});
}

// A range inside a sibling goes among its children; a range around siblings takes them in.
void TFuncPrio::insert(TFuncAddrPrioIndex& list, FuncAddrNode node) {
    int index = 0;
    if (!list.Find(node, index)) {
        // On a miss, index is the place before the new node.
        list.Insert(index + 1, std::move(node));
        return;
    }
    FuncAddrNode& found = list.Get(index);
    // Tested first, so of two equal ranges the later one goes below the earlier.
    if (holds(*found.range, *node.range)) {
        if (!found.children) found.children = std::make_shared<TFuncAddrPrioIndex>();
        insert(*found.children, std::move(node));
        return;
    }
    node.children = std::make_shared<TFuncAddrPrioIndex>();
    // The siblings it holds, on both sides of the one found, become its children.
    int first = index, last = index;
    while (first > 0 && holds(*node.range, *list.Get(first - 1).range)) --first;
    while (last + 1 < list.Count() && holds(*node.range, *list.Get(last + 1).range)) ++last;
    for (int i = first; i <= last; ++i) node.children->Add(list.Get(i), true);
    // Runs backwards, so the indexes still to be deleted do not shift.
    for (int i = last; i >= first; --i) list.Delete(i);
    list.Insert(first, std::move(node));
}

// Searches level by level for a one-address range; the last match is the innermost, and null means
// no match.
FuncRange* TFuncPrio::FindByAddress(uint32_t address) const {
    FuncRange probe{.start = address, .end = address};
    const TFuncAddrPrioIndex* list = &tree_;
    FuncRange* innermost = nullptr;
    int index = 0;
    while (list && list->Find(FuncAddrNode{&probe, nullptr}, index)) {
        const FuncAddrNode& node = list->Get(index);
        innermost = node.range;
        list = node.children.get();
    }
    return innermost;
}

std::vector<FuncRange*> TFuncPrio::FindById(uint16_t id) const {
    std::vector<FuncRange*> found;
    for (const auto& range : ranges_)
        if (range->id == id) found.push_back(range.get());
    // AddFunction takes the first range as the main one, so the order by start matters.
    std::stable_sort(found.begin(), found.end(),
                     [](const FuncRange* a, const FuncRange* b) { return a->start < b->start; });
    return found;
}

}  // namespace zul::compiler
