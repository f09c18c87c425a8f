// Phase L: the compile's program image written as the HEX or binary file the caller asked for.
//
// In: the HEX kind (0 INHX32, 1 and other nonzero values INHX16, 2 binary), the path, the encoded
// program memory, the ROM data and fill value, the #build memory start, the HEX comment list of
// #hexcomment and #serialize, and the part's name. Out: the file, listed as "INHX32", "INHX16" or
// "Binary"; error 114 with the path when it cannot be created or written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zul::compiler {

struct FileOutput;
class LinkedProgram;

struct HexComments {
    std::vector<std::string> leading;   // "#hexcomment" texts
    std::vector<std::string> trailing;  // serial-number requests, as written after the end record
};

// The comment list split into the lines before the data and the requests after the end record. A
// request for a constant table (control character 30, the table's identifier number, a blank, the
// options) becomes "BURNTIME " + the table's program-memory range + the options; any other request
// (control character 31) loses its first character. Empty entries give no line.
HexComments SplitHexComments(const std::vector<std::string>& list,
                             const std::function<std::string(uint16_t)>& constTableRange);

void WriteHexOutput(const LinkedProgram& linked, const FileOutput& output, const std::string& path, uint16_t hexKind,
                    const std::function<std::string(uint16_t)>& constTableRange);

}  // namespace zul::compiler
