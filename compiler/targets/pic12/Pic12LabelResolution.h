// 12-bit label resolution (link phase K): every label operand in the images becomes an address.
//
// In: the images after layout, the part's page count. Out: GOTO and CALL label forms as GOTO and CALL
// with the address within the label's page (a CALL whose label holds a call vector entry, a resolved
// GOTO below 256, goes straight to that GOTO's target), the STATUS.PA0/PA1 placeholders before a paged
// GOTO set from the label's page bits, MOVPLW/MOVPHW as MOVLW of the label's low byte and of
// page x 2 + address bit 8. A label no image holds is internal error 36: a wrong jump is never written.
#pragma once

#include <cstdint>

namespace zul::compiler {

struct LabelResolutionTables;

void ResolvePic12CodeLabels(const LabelResolutionTables& tables, uint8_t& status);

}  // namespace zul::compiler
