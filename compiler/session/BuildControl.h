// BUILD_CONTROL_RECORD: the #export and #build settings that decide what the output stage does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zul::compiler {

struct BUILD_CONTROL_RECORD {
    uint8_t exportMode = 0;      // 0 normal compile and write; 1 #export; 2 #export(COFF)
    std::string file;            // FILE= of #export: the output file the compile writes
    uint8_t symbolListMode = 2;  // 2 none, 0 ONLY=, 1 EXCEPT=
    std::vector<std::string> symbolList;
    uint32_t resetAddress = 0;
    uint32_t interruptAddress = 4;
    uint32_t memoryStart = 0;
    uint32_t memoryEnd = 0x0FFFFFFF;
    uint8_t buildGiven = 0;
};

}  // namespace zul::compiler
