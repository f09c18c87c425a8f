// The part enumerator over devices.dat.
//
// In: the path of devices.dat. Out: the name and family of each part record, through the
// device-database reader of common/devdb once it is part of the build; until then a clear error.
#include "PartList.h"

namespace zul {

PartEnumerator DeviceDatabaseParts() {
    return [](const std::string& databasePath, uint8_t, const PartVisitor&) -> std::optional<std::string> {
        return "The device database reader is not part of this build; cannot list " + databasePath;
    };
}

}  // namespace zul
