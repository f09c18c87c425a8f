// A recent list (File > Reopen, Project > Reopen): ten entries, the newest first, kept in qev.ini.
//
// In: names as files or projects are opened; the settings file. Out: the names the menu shows, each
// captioned "&<n>: <name>" from 1, and the sections "MRU" and "MRUP" ("count" and keys "0" ...).
//
// The list is ten slots and the number of menu items shown. A name already shown (compared without
// case) moves to the top; a new one goes on top, the oldest dropping out, and adds a menu
// item while fewer than ten are shown.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace zul {

class IniFile;

class RecentList {
public:
    static constexpr int kCapacity = 10;

    void add(const std::string& name);
    int count() const { return shown_; }
    const std::string& name(int i) const { return slots_[size_t(i)]; }
    std::vector<std::string> names() const;
    // "&1: newest" ... for the shown items.
    std::vector<std::string> menuCaptions() const;

    // Reads "count" and the keys from count - 1 down to 0, adding each: the list ends in stored order.
    void load(const IniFile& ini, const std::string& section);
    void save(IniFile& ini, const std::string& section) const;

private:
    std::array<std::string, kCapacity> slots_;
    int shown_ = 0;
};

}  // namespace zul
