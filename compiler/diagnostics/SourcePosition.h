// A position in the source, as the scanner records it for diagnostics.
#pragma once

#include <cstdint>

namespace zul::compiler {

struct SourcePosition {
    uint16_t length = 1;      // columns of the token; 1 when it spans more than 200 columns or none
    uint16_t line = 0;        // line within its file
    uint16_t globalLine = 0;  // line index over all files in reading order
    uint8_t file = 0;         // 0 the main source, 1..200 include files in order of opening
    uint8_t column = 0;       // first column as counted by the reader
};

}  // namespace zul::compiler
