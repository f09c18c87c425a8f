// The recent-file list of the main window: newest first, at most five names, kept in a section of a
// settings file ("Count", then "Item0", "Item1", ...).
#pragma once

#include <string>
#include <vector>

namespace zul {

class IniFile;

class TMRUList {
public:
    static constexpr size_t kMaxEntries = 5;

    // Moves `fileName` to the front (an entry equal to it without regard to case is removed first).
    void Add(const std::string& fileName);
    size_t Count() const { return items_.size(); }
    const std::string& Item(size_t index) const { return items_.at(index); }

    // A section without "Count" (or with an empty one) leaves the list as it is.
    void Load(const IniFile& ini, const std::string& section);
    void Save(IniFile& ini, const std::string& section) const;

private:
    std::vector<std::string> items_;
};

}  // namespace zul
