/*
 * Finds a part's register list by searching sets of space-separated part names, then a register's
 * name by scanning that list for its address. Both searches take the first match and return an
 * empty result when nothing fits.
 */
#include "PartRegisterNames.h"

#include <algorithm>

namespace zul::isa {
namespace {

// True when the space-separated `names` hold `part`.
bool listed(std::string_view names, std::string_view part) {
    while (!names.empty()) {
        const size_t end = std::min(names.find(' '), names.size());
        if (names.substr(0, end) == part) return true;
        // The last name has no space after it; min keeps the step from removing more than is left.
        names.remove_prefix(std::min(end + 1, names.size()));
    }
    return false;
}

}  // namespace

std::span<const NamedRegister> RegistersOfPart(std::span<const PartRegisterSet> sets, std::string_view part) {
    if (part.starts_with("PIC")) part.remove_prefix(3);
    const auto found =
        std::find_if(sets.begin(), sets.end(), [&](const PartRegisterSet& s) { return listed(s.parts, part); });
    return found == sets.end() ? std::span<const NamedRegister>{} : found->registers;
}

std::string_view RegisterNameAt(std::span<const NamedRegister> registers, uint16_t address) {
    for (const NamedRegister& r : registers)
        if (r.address == address) return r.name;
    return {};
}

}  // namespace zul::isa
