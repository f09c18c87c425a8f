// The output phases L to Q of a compile: the files written after a clean link, and the call-tree
// and statistics reports the driver asks for after them.
//
// In: the linked program, and the paths and formats the driver chose from COMPILE's arguments. Out:
// the HEX (or binary) image, the symbol map, the listing, the debug file (COD or COFF), the project
// file, the MAP file and the ".tre" and ".sta" reports. Each writer creates its file through the
// compile's output-file list and reports its own errors. Until the writers are built they write
// nothing.
#pragma once

#include <cstdint>
#include <string>

namespace zul::compiler {

class LinkedProgram;

class OutputWriters {
public:
    virtual ~OutputWriters() = default;

    virtual void WriteHexOutput(const LinkedProgram& program, const std::string& hexPath, uint16_t hexKind) {}  // L
    virtual void WriteSymbolFile(const LinkedProgram& program, const std::string& symbolPath, bool debugKindIsMap) {
    }  // M
    virtual void WriteListingFile(const LinkedProgram& program, const std::string& listingPath,
                                  const std::string& symbolPath, uint16_t listingFormat, const std::string& productName,
                                  const std::string& version) {}  // N
    virtual void WriteDebugFile(const LinkedProgram& program, const std::string& outputBasePath,
                                const std::string& sourceExtension, uint8_t debugKind) {}  // O, Q
    virtual void WriteProjectFile(const LinkedProgram& program, const std::string& sourceBasePath,
                                  const std::string& sourceExtension, const std::string& version, uint8_t debugKind,
                                  const std::string& productName) {}  // P
    // The ".tre" (statistics false) or ".sta" (statistics true) report.
    virtual void WriteTreeOrStatsFile(const LinkedProgram& program, const std::string& path, bool statistics) {}
};

}  // namespace zul::compiler
