// gputils' part headers (/usr/share/gputils/header/p<part>.inc) as facts about the parts: the
// register addresses they name, for tests that check the compiler's own tables against them.
// In: a part name ("PIC16F877A" as devices.dat has it, or gputils' "p16f877a"). Out: the header's
// EQU lines with hexadecimal values, or the parts of one family of devices.dat that have a header.
#pragma once

#include "DeviceRecord.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zul::testing {

// One "NAME EQU H'...'" line of a header.
struct HeaderEquate {
    std::string name;
    uint16_t value = 0;
    bool registerFile = false;  // in the register list (its value an address), not a bit or a setting
};

// Every "NAME EQU H'...'" line of gputils' header `gputilsName` ("p16f57"), in file order: register
// addresses, bit numbers and configuration values alike. Empty when gputils has no such header.
std::vector<HeaderEquate> headerEquates(const std::string& gputilsName);

// The header's values by name for a part of devices.dat ("PIC16F877A"); a name the header gives twice
// keeps its first value. Empty when gputils has no header for the part.
std::map<std::string, uint16_t> headerRegisters(const std::string& partName);

// Calls `check` with every part of `family` in `devicesDat` that gputils has a header for, and the
// header's values by name (as headerRegisters); answers how many parts there were.
int forEachPartWithHeader(
    const std::string& devicesDat, DEVICE_FAMILY family,
    const std::function<void(const DEVICE_RECORD&, const std::map<std::string, uint16_t>&)>& check);

}  // namespace zul::testing
