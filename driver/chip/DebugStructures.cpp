/*
 * Keeps breakpoints by address, turns a debugger record's read-algorithm table into alias,
 * blackout and PCL ranges, and packs scattered addresses into bounded reads. Build fills the range
 * lists and then folds the dependencies into the other three, so it has to run before AliasOf,
 * IsBlackout and IsPcl. Those queries scan in order, and AliasOf gives the first entry that covers
 * the address.
 */
#include "DebugStructures.h"

#include "DeviceRecord.h"

#include <algorithm>
#include <map>

namespace zul::drv {

// The pointer goes into Items, so an Add or Remove can invalidate it; do not keep it across
// either.
TBreakPoint* TBreakPointList::Find(int32_t address) {
    for (TBreakPoint& b : Items)
        if (b.Address == address) return &b;
    return nullptr;
}

bool TBreakPointList::Add(int32_t address) {
    if (Find(address)) return false;
    Items.push_back({address, 0, {}});
    return true;
}

bool TBreakPointList::Remove(int32_t address) {
    auto it = std::find_if(Items.begin(), Items.end(), [&](const TBreakPoint& b) { return b.Address == address; });
    if (it == Items.end()) return false;
    Items.erase(it);
    return true;
}

// --- the alias list ---

void TAliasList::Build(const DEBUGGER_RECORD& record) {
    Aliases.clear();
    Dependencies.clear();
    Blackout.clear();
    Pcl.clear();
    // Table entries are numbered from 1, and an unused entry is skipped without ending the scan.
    for (int i = 1; i <= 47; ++i) {
        const ReadAlgorithmEntry e = record.readAlgorithm(i);
        if (e.address == 0xFFFF || e.how == 0) continue;
        const int32_t a = e.address, n = e.count;
        switch (e.how) {
        case 1:
            Aliases.push_back({a, a, n});
            break;
        // Cases 2 and 3 record only that the range behaves like the one 0x80 or 0x100 below it.
        case 2:
            Dependencies.push_back({a, a - 0x80, n});
            break;
        case 3:
            Dependencies.push_back({a, a - 0x100, n});
            break;
        case 4:
            Blackout.push_back({a, a, n});
            break;
        case 5:
            Pcl.push_back({a, a, n});
            break;
        // This kind takes two entries: address and count from this one, target from the next.
        // Entry 47 has no successor and is dropped.
        case 6:
            if (i < 47) Aliases.push_back({a, record.readAlgorithm(i + 1).address, n});
            ++i;  // the next entry only names the alias
            break;
        default:
            break;
        }
    }
    ResolveDependencies();
}

// Each dependency takes, address by address, what its target address has in the alias, blackout and
// PCL lists (in that order); a run of addresses that one entry covers becomes one entry.
void TAliasList::ResolveDependencies() {
    // With dependency {0x8A, 0x0A, 4} and alias {0x0B, 0x30, 2}, 0x0A finds nothing, 0x0B gives a
    // run of 2 stored as {0x8B, 0x30, 2}, and 0x0D finds nothing.
    for (const TAliasEntry& d : Dependencies) {
        for (std::vector<TAliasEntry>* list : {&Aliases, &Blackout, &Pcl}) {
            for (int32_t i = 0; i < d.Length;) {
                const int32_t t = d.Target + i;
                auto it = std::find_if(list->begin(), list->end(), [&](const TAliasEntry& e) { return e.Holds(t); });
                if (it == list->end()) {
                    ++i;
                    continue;
                }
                // Copied because the push_back below may reallocate the list that the iterator
                // points into.
                const TAliasEntry e = *it;
                const int32_t run = std::min(d.Length - i, e.Address + e.Length - t);
                list->push_back({d.Address + i, e.Target + (t - e.Address), run});
                i += run;
            }
        }
    }
    Dependencies.clear();
}

const TAliasEntry* TAliasList::AliasOf(int32_t address) const {
    for (const TAliasEntry& e : Aliases)
        if (e.Holds(address)) return &e;
    return nullptr;
}

bool TAliasList::IsBlackout(int32_t address) const {
    return std::any_of(Blackout.begin(), Blackout.end(), [&](const TAliasEntry& e) { return e.Holds(address); });
}

bool TAliasList::IsPcl(int32_t address) const {
    return std::any_of(Pcl.begin(), Pcl.end(), [&](const TAliasEntry& e) { return e.Holds(address); });
}

// With a gap of 5, 0x20 and 0x26 share one group of 7, while 0x20 and 0x27 stay apart. A group of
// 130 is cut at 60 into 60, 60 and 10. The maximum must be above 0 for the cutting to advance.
std::vector<TMemoryGroup> OptimizeAliases(const std::vector<int32_t>& addresses, int gap, int maximum) {
    std::vector<TMemoryGroup> groups;
    if (addresses.empty()) return groups;
    std::vector<int32_t> sorted = addresses;
    // Joining compares an address with the last group only, which needs ascending order.
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Marked addresses join a group across runs of up to `gap` unmarked ones.
    for (int32_t a : sorted) {
        if (!groups.empty()) {
            TMemoryGroup& g = groups.back();
            const int32_t last = g.Start + g.Length - 1;
            if (a - last - 1 <= gap) {
                g.Length = a - g.Start + 1;
                continue;
            }
        }
        groups.push_back({a, 1});
    }
    std::vector<TMemoryGroup> cut;
    for (const TMemoryGroup& g : groups)
        for (int32_t off = 0; off < g.Length; off += maximum)
            cut.push_back({g.Start + off, std::min(maximum, g.Length - off)});
    return cut;
}

uint8_t TByteStack::Pop() {
    if (items_.empty()) throw EBSStructEmpty("The TByteStack was empty");
    const uint8_t b = items_.back();
    items_.pop_back();
    return b;
}

uint8_t TByteQueue::Pop() {
    if (items_.empty()) throw EBSStructEmpty("The TByteQueue was empty");
    const uint8_t b = items_.front();
    items_.pop_front();
    return b;
}

}  // namespace zul::drv
