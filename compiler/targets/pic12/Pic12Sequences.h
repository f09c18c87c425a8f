// The 12-bit sequences of the parser side: those of the 14-bit core (the run-time multiply, divide
// and remainder routines, the table element read, the RAM clear through FSR) without the STATUS bank
// bits, which on this core are its page bits; the calibration is stored by page 0's first word. FSR,
// which holds the bank bits here, is cleared once: by the start-up routine's own assignment when no
// RAM clear and no dynamic-memory head come before it.
#pragma once

#include "Pic12Layout.h"
#include "WordSequences.h"

namespace zul::pic12 {

class Pic12Sequences final : public wordcore::WordSequences {
public:
    bool StatusHoldsBankBits() const override { return false; }
    uint16_t PageSelectBit(int n) const override { return n == 0 ? pic12::sfr::PageBit0 : pic12::sfr::PageBit1; }
    void PushStartupSettings(const compiler::BuiltinTables& tables, compiler::EXPR_RECORD& record,
                             bool ramWrittenFirst) const override;
};

}  // namespace zul::pic12
