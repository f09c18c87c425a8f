// The list of part names of a family set, as the part choosers show it.
//
// In: the device database, a family set (bit n = family n) and a processor number. Out: the names of
// the part records of those families in file order (keyword records, debugger records, free slots and
// every name beginning with "@" left out) and the list index of the part whose processor number
// (mplabn) is the one asked for; 0 when no listed part carries it.
#pragma once

#include "DeviceDatabase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zul {

// Throws DeviceDatabaseError for a damaged database; a missing one gives an empty list.
size_t FillDeviceList(DeviceDatabase& database, std::vector<std::string>& list, FamilySet families,
                      uint16_t processorNumber);

}  // namespace zul
