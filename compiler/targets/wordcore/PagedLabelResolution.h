// 14-bit and 12-bit label resolution (link phase K): every label operand in the images becomes an address.
//
// In: the images after layout, the part's page count. Out: GOTO and CALL label forms as GOTO and
// CALL with the address within the label's page, the page-select placeholders before a paged GOTO
// (BCF PCLATH,3 / PCLATH,4) and before a flagged CALL set to BCF/BSF from the label's page bits,
// MOVPLW/MOVPHW as MOVLW of the label's low byte and of address bits 8..12. A label no image holds,
// and a placeholder that would lie before the start of its image, are internal error 36: a wrong
// jump is never written.
//
// The 12-bit core resolves its labels the same way with its own code table, its 512-word pages and
// one rule more: a CALL whose label holds a resolved GOTO below 256 in the same page (a call vector
// entry) calls that GOTO's target directly.
#pragma once

#include "isa/CodeTable.h"

#include <cstdint>
#include <span>

namespace zul::compiler {

struct LabelResolutionTables;

struct PagedLabelRules {
    std::span<const isa::CodeRow> codeTable;
    // MOVPHW loads page x pageHighStep + (address within the page) / 256.
    uint32_t pageHighStep = 8;
    // A CALL to a label that holds a resolved GOTO below 256 goes straight to the GOTO's target.
    bool callThroughVectors = false;
};

void ResolvePagedCodeLabels(const LabelResolutionTables& tables, uint8_t& status, const PagedLabelRules& rules);

}  // namespace zul::compiler
