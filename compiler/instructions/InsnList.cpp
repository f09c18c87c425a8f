// The instruction list: entries, label places and label banks, and their upkeep under edits.
#include "InsnList.h"

#include <algorithm>

namespace zul::compiler {

// Keeps a procedure's instructions in a vector numbered from 1, with labels held apart as pairs of
// label and index. Each edit of the entries therefore has to renumber the labels as well, and
// insertion and deletion also adjust the pending skip fix and the group start. Label banks are
// keyed by label, so edits leave them alone.
void InsnList::Clear() {
    // Slot 0 stays as a placeholder, which lets index 0 mean no entry.
    entries_.resize(1);
    // The counter advances instead of restarting, so a value remembered before the clear cannot
    // match by accident.
    ++edits_;
    labels_.clear();
    labelBanks_.clear();
    pendingSkipFix = {};
    groupStart = 0;
}

uint32_t InsnList::Append(const isa::InsnEntry& entry) {
    entries_.push_back(entry);
    ++edits_;
    return count();
}

uint8_t InsnList::PeekInsnOpcode(int k) const {
    // Signed arithmetic lets a negative k run below 1 and be rejected instead of wrapping.
    const int64_t index = static_cast<int64_t>(count()) + k;
    if (index < 1 || index > static_cast<int64_t>(count())) return 0;
    return entries_[static_cast<size_t>(index)].code;
}

void InsnList::DefineInsnLabel(uint16_t label, uint32_t index) { labels_.push_back({label, index}); }

uint32_t InsnList::LabelInsnIndex(uint16_t label) const {
    for (const LabelPlace& place : labels_)
        if (place.label == label) return place.index;
    return 0;
}

int64_t InsnList::FindLabelInsn(uint16_t label) const {
    for (const LabelPlace& place : labels_)
        if (place.label == label) return place.index;
    return -1;
}

bool InsnList::IsLabelOfInsn(uint32_t index, uint16_t label) const {
    return std::any_of(labels_.begin(), labels_.end(),
                       [&](const LabelPlace& p) { return p.label == label && p.index == index; });
}

bool InsnList::HasLabelAt(uint32_t index) const {
    return std::any_of(labels_.begin(), labels_.end(), [&](const LabelPlace& p) { return p.index == index; });
}

uint8_t InsnList::GetLabelBank(uint16_t label) const {
    // Setting a bank only appends, so the search runs backwards to find the newest record.
    for (auto it = labelBanks_.rbegin(); it != labelBanks_.rend(); ++it)
        if (it->label == label) return it->bank;
    return kNoLabelBank;
}

void InsnList::SetLabelBank(uint16_t label, uint8_t bank) { labelBanks_.push_back({label, bank}); }

void InsnList::MoveInsn(uint32_t to, uint32_t from, bool replace) {
    if (to == from || to == 0 || from == 0 || to > count() || from > count()) return;
    ++edits_;
    if (replace) {
        entries_[to] = entries_[from];
        // Labels must leave `from` before the deletion, or they would fall to the entry after it.
        // Moving 3 over 5 sends them to 5, and the deletion then lowers both entry and labels to
        // 4.
        for (LabelPlace& place : labels_)
            if (place.index == from) place.index = to;
        DeleteInsnRange(from, from);
        return;
    }
    const isa::InsnEntry moved = entries_[from];
    entries_.erase(entries_.begin() + from);
    // After the erase, `to` is the final position in either direction: moving 2 to 5 shifts 3..5
    // down to 2..4.
    entries_.insert(entries_.begin() + to, moved);
    for (LabelPlace& place : labels_) {
        if (place.index == from)
            place.index = to;
        else if (to < from && place.index >= to && place.index < from)
            ++place.index;
        else if (from < to && place.index > from && place.index <= to)
            --place.index;
    }
}

void InsnList::InsertInsn(uint32_t at, const isa::InsnEntry& entry) {
    if (at == 0 || at > count() + 1) return;
    ++edits_;
    entries_.insert(entries_.begin() + at, entry);
    // Labels at `at` stay with the old entry, so the new one is inserted unlabelled.
    for (LabelPlace& place : labels_)
        if (place.index >= at) ++place.index;
    if (pendingSkipFix.active && pendingSkipFix.testIndex >= at) ++pendingSkipFix.testIndex;
    if (groupStart >= at && groupStart != 0) ++groupStart;
}

void InsnList::DeleteInsnRange(uint32_t first, uint32_t last) {
    if (first == 0 || first > last || first > count()) return;
    last = std::min(last, count());
    const uint32_t n = last - first + 1;
    ++edits_;
    entries_.erase(entries_.begin() + first, entries_.begin() + last + 1);
    // Deleting 4..6 takes a label at 8 to 5 and one at 5 to 4, where the first surviving entry now
    // stands.
    for (LabelPlace& place : labels_) {
        if (place.index > last)
            place.index -= n;
        else if (place.index >= first)
            place.index = first;
    }
    // The fix is dropped if the deletion reaches its test or jump. With the test at 10 and two
    // jump entries, deleting from 12 cancels it, while deleting from 13 leaves it.
    if (pendingSkipFix.active) {
        if (pendingSkipFix.testIndex > last)
            pendingSkipFix.testIndex -= n;
        else if (pendingSkipFix.testIndex + pendingSkipFix.jumpEntries >= first)
            pendingSkipFix = {};
    }
    // A group start equal to `first` needs no change, as the next surviving entry moves into that
    // place.
    if (groupStart > last)
        groupStart -= n;
    else if (groupStart > first)
        groupStart = first;
}

uint16_t InsnList::AddScratchRef(uint16_t address, uint8_t size, uint16_t type, uint8_t kind, uint16_t line) {
    const SCRATCH_REF ref{address, static_cast<uint8_t>(size == 0 ? 1 : size), type, kind, line};
    if (scratchRefs_.size() < kScratchRefs)
        scratchRefs_.push_back(ref);
    else
        scratchRefs_.back() = ref;
    // The new size is also the number of the reference just stored; once the table is full, 32 is
    // returned each time.
    return static_cast<uint16_t>(scratchRefs_.size());
}

uint16_t InsnList::GetScratchRefType(uint16_t n) const {
    const SCRATCH_REF* ref = scratchRef(n);
    return ref ? ref->type : 0;
}

const SCRATCH_REF* InsnList::scratchRef(uint16_t n) const {
    if (n == 0 || n > scratchRefs_.size()) return nullptr;
    // The pointer leads into the vector, so it must not be kept across a call that adds a
    // reference.
    return &scratchRefs_[n - 1];
}

}  // namespace zul::compiler
