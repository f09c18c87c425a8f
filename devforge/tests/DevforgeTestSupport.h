// Test helpers of devforge: small device databases written into a temporary folder, and the
// database the build made from the part sources.
#pragma once

#include "DeviceDatabase.h"
#include "DeviceFileImage.h"
#include "TempFolder.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace zul::testing {

// The devices.dat the build staged.
inline std::string BuiltDeviceFile() { return std::string(ZUL_STAGE_DIR) + "/utils/devices.dat"; }

inline DEVICE_RECORD PartRecord(const std::string& name, uint8_t family) {
    DEVICE_RECORD r;
    r.setName(name);
    r.set(device_field::family, family);
    return r;
}

inline DEBUGGER_RECORD StyleRecord(const std::string& name) {
    DEBUGGER_RECORD r;
    r.setName(name);
    return r;
}

// A devices.dat in a temporary folder: keywords first, then records in the order added.
class TestDatabase {
public:
    explicit TestDatabase(std::initializer_list<std::string> keywords = {"HS", "XT", "NOWDT", "WDT", "DEBUG"}) {
        std::string text;
        for (const std::string& k : keywords) text += k + '\0';
        image_.writeKeywordList(text);
        image_.save(path);
    }
    TestDatabase& add(const DeviceFileRecord& record) { return add(std::vector<DeviceFileRecord>{record}); }
    TestDatabase& add(const std::vector<DeviceFileRecord>& records) {
        for (const DeviceFileRecord& record : records) image_.writeRecord(image_.recordCount(), record);
        image_.save(path);
        return *this;
    }
    std::string bytes() const { return readFile(path); }
    // The record of that name as the file holds it now.
    DEVICE_RECORD part(const std::string& name) const {
        DeviceDatabase database(path);
        DEVICE_RECORD r;
        database.FindDeviceRecord(name, r);
        return r;
    }
    DEBUGGER_RECORD style(const std::string& name) const {
        DeviceDatabase database(path);
        DeviceFileRecord r;
        database.FindNamedRecord(name, r);
        return DEBUGGER_RECORD(r);
    }

    TempFolder folder;
    std::string path = folder / "devices.dat";

private:
    DeviceFileImage image_ = DeviceFileImage::newDatabase(path);
};

}  // namespace zul::testing
