/*
 * Keeps recent file names in a vector ordered newest first, reorders it as names are added, and
 * copies it to and from numbered keys of a settings section.
 */
#include "MRUList.h"

#include "IniFile.h"

#include <cstdlib>

namespace zul {

void TMRUList::Add(const std::string& fileName) {
    if (items_.empty()) {
        items_.push_back(fileName);
        return;
    }
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (equalsNoCase(*it, fileName)) {
            items_.erase(it);
            break;
        }
    }
    items_.insert(items_.begin(), fileName);
    // A new name added to a list of five makes six, and the oldest, at index 5, is dropped.
    if (items_.size() > kMaxEntries) items_.erase(items_.begin() + kMaxEntries);
}

void TMRUList::Load(const IniFile& ini, const std::string& section) {
    if (ini.readString(section, "Count").empty()) return;
    items_.clear();
    const long count = ini.readInteger(section, "Count", 0);
    for (long i = 0; i < count; ++i) items_.push_back(ini.readString(section, "Item" + std::to_string(i)));
}

void TMRUList::Save(IniFile& ini, const std::string& section) const {
    // Erasing first removes the Item keys of a longer list saved earlier.
    ini.eraseSection(section);
    ini.writeInteger(section, "Count", static_cast<long>(items_.size()));
    for (size_t i = 0; i < items_.size(); ++i) ini.writeString(section, "Item" + std::to_string(i), items_[i]);
}

}  // namespace zul
