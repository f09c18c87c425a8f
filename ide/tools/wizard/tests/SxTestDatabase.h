// Test helper of the SX wizard: a device database with SX part records, written by the database's
// own writer (the staged devices.dat has no SX part).
//
// In: a folder. Out: <folder>devices.dat with the oscillator keywords and the parts SX28AC (ports A0-A3,
// B, C; no multi-function timers), SX52BD (ports A to E, the timers; E0 missing) and one 14-bit part.
#pragma once

#include "DeviceDatabase.h"
#include "DeviceFileImage.h"

#include <string>

namespace zul::testing {

inline std::string WriteSxTestDatabase(const std::string& folder) {
    const std::string path = folder + "devices.dat";
    DeviceFileImage::newDatabase(path).save(path);
    DeviceDatabase database(path);
    // INT8MHZ, an internal oscillator of no known rate (its item's rate is empty), comes first: every
    // later internal item sits one place further down than the known rates alone would put it.
    for (const char* keyword : {"LP", "XT", "HS", "RC", "NOWDT", "INT8MHZ", "INT4MHZ", "INT2MHZ", "INT1MHZ",
                                "INT500KHZ", "INT250KHZ", "INT125KHZ", "INT62KHZ", "INT31KHZ", "WDT"})
        database.AddKeyword(keyword);
    const auto part = [&](const char* name, DEVICE_FAMILY family, const char* ports, const uint8_t* masks,
                          bool timers) {
        DEVICE_RECORD record;
        record.setName(name);
        record.set(device_field::family, family);
        for (size_t i = 0; ports[i]; ++i) record.setPortMask(ports[i], masks[i]);
        record.set(device_field::HAS_TIMER1, timers ? 1 : 0);
        database.AddRecord(record);
    };
    const uint8_t sx52[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFE};
    const uint8_t sx28[] = {0x0F, 0xFF, 0xFF};
    const uint8_t pic[] = {0x3F, 0xFF};
    part("SX52BD", FamilySX, "ABCDE", sx52, true);
    part("PIC16F84X", Family14Bit, "AB", pic, false);
    part("SX28AC", FamilySX, "ABC", sx28, false);
    return path;
}

}  // namespace zul::testing
