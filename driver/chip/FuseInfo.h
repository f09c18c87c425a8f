// The configuration-word facts of a part record: how many configuration words it has, the keywords a
// configuration word holds, and the mask of a 14-bit part's reserved bits.
#pragma once

#include "DeviceDatabase.h"

#include <cstdint>
#include <string>

namespace zul::drv {

// 1 for every family but PIC18; for PIC18 the largest fuse-word number of the keyword slots (at least 1).
int ConfigWordCount(const DEVICE_RECORD& record);
// The keyword names of the slots of fuse word `fuseWord` whose value the word holds, each
// after a blank.
std::string FuseKeywordsText(const DEVICE_RECORD& record, const DeviceDatabase& devices, int fuseWord, unsigned word);
// The value AND mask of a 14-bit part's "RESERVED" keyword slot; false when it has none.
bool FuseReservedMask(const DEVICE_RECORD& record, const DeviceDatabase& devices, uint16_t& mask);

}  // namespace zul::drv
