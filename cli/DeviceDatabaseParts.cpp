// The part enumerator over devices.dat.
//
// In: the path of devices.dat and a family set. Out: the name and family of each part record in file
// order, read through the device-database reader; a damaged file gives the reader's error text.
#include "PartList.h"

#include "DeviceDatabase.h"

namespace zul {

PartEnumerator DeviceDatabaseParts() {
    return
        [](const std::string& databasePath, uint8_t familySet, const PartVisitor& visit) -> std::optional<std::string> {
            try {
                DeviceDatabase database(databasePath);
                database.ForEachDeviceRecord(
                    [&](const DEVICE_RECORD& record) {
                        visit(record.name(), record.family());
                        return true;
                    },
                    familySet);
            } catch (const DeviceDatabaseError& error) {
                return std::string(error.what());
            }
            return std::nullopt;
        };
}

}  // namespace zul
