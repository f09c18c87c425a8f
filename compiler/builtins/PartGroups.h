// Register tables kept per group of parts: each group names its parts, separated by spaces, without
// the "PIC" prefix.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

namespace zul::compiler {

inline bool PartGroupLists(const char* names, std::string_view part) {
    std::istringstream in{names};
    for (std::string name; in >> name;)
        if (name == part) return true;
    return false;
}

// The registers of the group that lists the part ("PIC16F88" or "16F88"), or null.
template <typename Group, std::size_t N>
auto RegistersOfPartGroup(const Group (&groups)[N], std::string_view name) -> decltype(&groups[0].registers) {
    if (name.starts_with("PIC")) name.remove_prefix(3);
    const auto found = std::find_if(std::begin(groups), std::end(groups),
                                    [&](const Group& g) { return PartGroupLists(g.names, name); });
    return found == std::end(groups) ? nullptr : &found->registers;
}

}  // namespace zul::compiler
