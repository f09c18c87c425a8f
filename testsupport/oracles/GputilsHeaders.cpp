/*
 * Turns the EQU lines of a gputils header into name and value pairs and runs a caller's check over
 * the parts that have such a header. forEachPartWithHeader gets each part's map from
 * headerRegisters, which builds it from headerEquates. A header that cannot be opened shows up as
 * an empty list, then an empty map, and the part is skipped.
 */
#include "GputilsHeaders.h"

#include "DeviceDatabase.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace zul::testing {

std::vector<HeaderEquate> headerEquates(const std::string& gputilsName) {
    std::ifstream in("/usr/share/gputils/header/" + gputilsName + ".inc");
    std::vector<HeaderEquate> equates;
    // The register list runs from its heading to the first heading of a register's bits.
    bool registerFile = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(";-----")) {
            if (line.find("Register Files") != std::string::npos)
                registerFile = true;
            else if (line.find(" Bits") != std::string::npos)
                registerFile = false;
            continue;
        }
        // For "PORTA EQU H'0005'" the third word without its first two characters is "0005'";
        // std::stoul stops at the quote and gives 5.
        std::istringstream words(line);
        std::string name, equ, value;
        if (words >> name >> equ >> value && equ == "EQU" && value.starts_with("H'"))
            equates.push_back({name, static_cast<uint16_t>(std::stoul(value.substr(2), nullptr, 16)), registerFile});
    }
    return equates;
}

std::map<std::string, uint16_t> headerRegisters(const std::string& partName) {
    // "PIC16F877A" loses its first three characters and becomes "16f877a", which gives the header
    // name "p16f877a".
    std::string lower = partName.substr(3);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    std::map<std::string, uint16_t> registers;
    for (const HeaderEquate& equate : headerEquates("p" + lower))
        registers.emplace(equate.name, equate.value);  // the first value of a name stays
    return registers;
}

int forEachPartWithHeader(
    const std::string& devicesDat, DEVICE_FAMILY family,
    const std::function<void(const DEVICE_RECORD&, const std::map<std::string, uint16_t>&)>& check) {
    DeviceDatabase database(devicesDat);
    int parts = 0;
    database.ForEachDeviceRecord(
        [&](const DEVICE_RECORD& record) {
            if (record.family() != family) return true;
            const std::map<std::string, uint16_t> header = headerRegisters(record.name());
            if (header.empty()) return true;  // gputils has no header for it
            // Counted before the check runs, so a result of 0 tells the caller that nothing was
            // compared.
            ++parts;
            // Adds the part's name to any failure reported inside the check, until this call of
            // the lambda ends.
            SCOPED_TRACE(record.name());
            check(record, header);
            return true;
        },
        familyBit(family));
    return parts;
}

}  // namespace zul::testing
