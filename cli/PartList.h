// The supported-parts list (+Q) and the device-database seam of zulc.
//
// In: the device database, walked through a part enumerator (the device-database reader in the
// program, a small fixture in the tests). Out: one line per part of families 0, 1, 2, 3, 4 and 6 in
// file order: the part name followed by a tab, cut to 16 characters, then the compiler product that
// serves the family ("QOA", "QOE", "QOR", "QOI", a tab and "QOW", "QOUXA").
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zul {

// Calls `visit` with the name and family byte of every part record of `databasePath` whose family is
// in `familySet` (bit n = family n), in file order. Returns an error text when the database cannot be
// read, else nullopt.
using PartVisitor = std::function<void(const std::string& name, uint8_t family)>;
using PartEnumerator = std::function<std::optional<std::string>(const std::string& databasePath, uint8_t familySet,
                                                                const PartVisitor& visit)>;

// The families the list shows: 12-bit, 14-bit, UC, PIC18, SX and dsPIC.
constexpr uint8_t kListedFamilies = 0x5F;

// The product text of a family; nullopt for families that are not listed.
std::optional<std::string> ProductTextOfFamily(uint8_t family);

// The lines of the list, or the error of the enumerator.
struct PartListResult {
    std::vector<std::string> lines;
    std::optional<std::string> error;
};
PartListResult BuildPartList(const std::string& databasePath, const PartEnumerator& parts);

// The enumerator over the real device database.
PartEnumerator DeviceDatabaseParts();

}  // namespace zul
