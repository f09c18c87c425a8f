#include "DeviceList.h"

namespace zul {

size_t FillDeviceList(DeviceDatabase& database, std::vector<std::string>& list, FamilySet families,
                      uint16_t processorNumber) {
    list.clear();
    size_t index = 0;
    // Only a part that is listed can be the one selected: a record left out (another family, a
    // debugger record) never points the index at its neighbour.
    database.ForEachDeviceRecord(
        [&](const DEVICE_RECORD& record) {
            if (record.get(device_field::mplabn) == processorNumber) index = list.size();
            list.push_back(record.name());
            return true;
        },
        families);
    return index;
}

}  // namespace zul
