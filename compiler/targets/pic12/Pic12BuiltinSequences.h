// The 12-bit core's built-in sequences: the word cores' own, where the 12-bit core lacks the 14-bit
// core's literal arithmetic (ADDLW, SUBLW) the same through a scratch byte, and its small RAM banks.
//
// In: the built-in tables, the record. Out: the items.
#pragma once

#include "WordBuiltinSequences.h"

namespace zul::compiler {

class Pic12BuiltinSequences final : public WordBuiltinSequences {
public:
    void PushRangeCarry(const BuiltinTables& tables, EXPR_RECORD& record, uint8_t first, uint8_t span) const override;
    // Banks of 32 bytes.
    bool smallRamBanks() const override { return true; }
};

}  // namespace zul::compiler
