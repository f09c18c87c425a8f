// 14-bit label resolution (link phase K): the paged resolver of the word cores with the 14-bit codes
// and 2048-word pages (MOVPHW loads address bits 8..12).
#pragma once

#include <cstdint>

namespace zul::compiler {

struct CodeTables;

void ResolvePic14CodeLabels(const CodeTables& tables, uint8_t& status);

}  // namespace zul::compiler
