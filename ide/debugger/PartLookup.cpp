/*
 * Answers questions about a part from the device database. Each function opens its own
 * DeviceDatabase from the given path, so calls share no state. The three lookups by part name
 * treat a std::exception from the search like an unlisted part, while CoffTargetName lets
 * exceptions through.
 */
#include "PartLookup.h"

#include "CoffBase.h"
#include "DeviceDatabase.h"

namespace zul {

std::string CoffTargetName(const std::string& devicesFile, const std::string& cofFile) {
    DeviceDatabase database(devicesFile);
    coff::TCoffBase reader(&database);
    // The reader holds a pointer to the database, which is declared first and so outlives it.
    reader.Open(cofFile);
    return reader.partName();
}

int DataEepromBytes(const std::string& devicesFile, const std::string& part) {
    DeviceDatabase database(devicesFile);
    DEVICE_RECORD record;
    try {
        if (!database.FindDeviceRecord(part, record)) return 0;
    } catch (const std::exception&) {
        return 0;
    }
    // The field counts units of 16 bytes: a value of 16 gives 256.
    return 16 * static_cast<int>(record.get(device_field::data_eeprom));
}

bool LookUpDebugPart(const std::string& devicesFile, const std::string& part, int& family,
                     std::vector<uint8_t>& ramMap) {
    DeviceDatabase database(devicesFile);
    DEVICE_RECORD record;
    try {
        if (!database.FindDeviceRecord(part, record)) return false;
    } catch (const std::exception&) {
        return false;
    }
    // The outputs are written only after a successful search, so a false return leaves the
    // caller's values as they were.
    family = record.family();
    ramMap.resize(512);
    for (size_t i = 0; i < ramMap.size(); ++i) ramMap[i] = record.ramMap(i);
    return true;
}

bool LookUpPartRecord(const std::string& devicesFile, const std::string& part, DeviceFileRecord& record) {
    DeviceDatabase database(devicesFile);
    DEVICE_RECORD found;
    try {
        if (!database.FindDeviceRecord(part, found)) return false;
    } catch (const std::exception&) {
        return false;
    }
    record = found;
    return true;
}

}  // namespace zul
