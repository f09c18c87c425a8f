// 14-bit label resolution (link phase K): the paged resolver of the word cores with the 14-bit codes
// and 2048-word pages (MOVPHW loads address bits 8..12).
#pragma once

#include <cstdint>

namespace zul::compiler {

struct LabelResolutionTables;

void ResolvePic14CodeLabels(const LabelResolutionTables& tables, uint8_t& status);

}  // namespace zul::compiler
