/*
 * Turns part records into display lines, choosing the product text by family and dropping a record
 * whose family has none.
 */
#include "PartList.h"

namespace zul {

std::optional<std::string> ProductTextOfFamily(uint8_t family) {
    switch (family) {
    case 0:
        return "QOA";
    case 1:
        return "QOE";
    case 2:
        return "QOR";
    case 3:
        return "QOI";
    case 4:
        return "\tQOW";
    case 6:
        return "QOUXA";
    default:
        return std::nullopt;
    }
}

PartListResult BuildPartList(const std::string& databasePath, const PartEnumerator& parts) {
    PartListResult result;
    result.error = parts(databasePath, kListedFamilies, [&](const std::string& name, uint8_t family) {
        auto product = ProductTextOfFamily(family);
        if (!product) return;
        // "PIC18F452" and its tab make 10 characters and stay whole; a 16-character name loses the
        // tab.
        result.lines.push_back((name + "\t").substr(0, 16) + *product);
    });
    return result;
}

}  // namespace zul
