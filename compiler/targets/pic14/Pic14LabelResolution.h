// 14-bit label resolution (link phase K): every label operand in the images becomes an address.
//
// In: the images after layout, the part's page count. Out: GOTO and CALL label forms as GOTO and
// CALL with the address within the label's page, the page-select placeholders before a paged GOTO
// (BCF PCLATH,3 / PCLATH,4) and before a flagged CALL set to BCF/BSF from the label's page bits,
// MOVPLW/MOVPHW as MOVLW of the label's low byte and of address bits 8..12. A label no image holds,
// and a placeholder that would lie before the start of its image, are internal error 36: a wrong
// jump is never written.
#pragma once

#include <cstdint>

namespace zul::compiler {

class CompileSession;

void ResolvePic14CodeLabels(CompileSession& session, uint8_t& status);

}  // namespace zul::compiler
