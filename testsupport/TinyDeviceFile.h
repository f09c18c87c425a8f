// Test helper: a small devices.dat laid out byte by byte: the two keyword records, then one record
// per entry with its name (short string at 512), family byte (530) and processor number (824).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zul::testing {

struct TinyDeviceRecord {
    std::string name;
    uint8_t family = 3;
    uint16_t processorNumber = 0;
};

inline std::string tinyDeviceFile(const std::vector<TinyDeviceRecord>& records) {
    std::string file(2048, '\0');
    file[0] = '@';
    file[1] = '3';
    std::memcpy(&file[2], "NOWDT\0WDT\0", 10);
    file[1024] = '@';
    file[1025] = 'A';
    for (const auto& r : records) {
        std::string record(1024, '\0');
        record[512] = static_cast<char>(r.name.size());
        std::memcpy(&record[513], r.name.data(), r.name.size());
        record[530] = static_cast<char>(r.family);
        record[824] = static_cast<char>(r.processorNumber & 0xFF);
        record[825] = static_cast<char>(r.processorNumber >> 8);
        file += record;
    }
    return file;
}

}  // namespace zul::testing
