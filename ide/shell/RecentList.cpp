/*
 * Keeps the newest name in slot 0 by shifting the others down, and restores a stored list through
 * the same add that takes new names.
 */
#include "RecentList.h"

#include "IniFile.h"

#include <algorithm>

namespace zul {

void RecentList::add(const std::string& name) {
    // A new name starts at the last slot, whose content is overwritten. With a, b, c shown, adding
    // B gives k = 1 and the list B, a, c: the new spelling replaces the old.
    int k = kCapacity - 1;
    bool known = false;
    for (int i = 0; i < shown_; ++i) {
        if (equalsNoCase(slots_[size_t(i)], name)) {
            k = i;
            known = true;
            break;
        }
    }
    for (int i = k; i >= 1; --i) slots_[size_t(i)] = slots_[size_t(i - 1)];
    slots_[0] = name;
    if (!known && shown_ < kCapacity) ++shown_;
}

std::vector<std::string> RecentList::names() const { return {slots_.begin(), slots_.begin() + shown_}; }

std::vector<std::string> RecentList::menuCaptions() const {
    std::vector<std::string> captions;
    for (int i = 0; i < shown_; ++i) captions.push_back("&" + std::to_string(i + 1) + ": " + slots_[size_t(i)]);
    return captions;
}

void RecentList::load(const IniFile& ini, const std::string& section) {
    // Clamping keeps a negative or oversized stored count within the ten slots.
    const long count = std::clamp(ini.readInteger(section, "count", 0), 0L, long(kCapacity));
    for (long i = count - 1; i >= 0; --i) add(ini.readString(section, std::to_string(i)));
}

void RecentList::save(IniFile& ini, const std::string& section) const {
    ini.writeInteger(section, "count", shown_);
    for (int i = 0; i < shown_; ++i) ini.writeString(section, std::to_string(i), slots_[size_t(i)]);
}

}  // namespace zul
