// The two square-wave workers of the PIC tool frames, as loops that a thread runs: the programming
// voltage switched on and off on MCLR, and the device ID read again and again (so B6 and B7 toggle)
// with the count of right and wrong readings.
//
// In: the driver entries, the family (1 PIC16, 2 PIC18), a stop request polled between driver calls,
// and where the lines go. Out: the reported lines (each report is the whole text of the result memo)
// and the driver's errors.
#pragma once

#include "DriverBinding.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zul {

struct SquareWaveReports {
    std::function<bool()> terminated;
    std::function<void(const std::string&)> report;  // the whole memo text
    std::function<void(const std::string&)> error;   // a box with the caption "ICD Error"
};

// The value of "PIC16" when the reply names it, else that of "PIC18", read as hexadecimal after its
// first "x"; -1 when a character is no hexadecimal digit.
int64_t DeviceIdReading(const std::string& reply);
// The reference among three readings by their weights; nullopt when no reading is valid.
std::optional<int64_t> DeviceIdReference(const std::vector<int64_t>& readings);

void RunSquareWaveMclr(const DbgEntries& dbg, const SquareWaveReports& out);
void RunSquareWaveIcd(const DbgEntries& dbg, int family, const SquareWaveReports& out);

}  // namespace zul
