// The PIC18 build's part-model rules.
//
// In: the selected part's record. Out: the PIC18 ports (PORT, LAT, TRIS from 0xF80 up), RAM in whole
// 256-byte banks, 16-bit pointers by default, the fixed special-register addresses.
#pragma once

#include "PartModelRules.h"

namespace zul::compiler {

class Pic18PartModel final : public PartModelRules {
public:
    std::span<const PortRegisters> ports() const override;
    uint16_t trisOfLetterZ() const override { return 0x90; }
    uint16_t uartPinCodeBase() const override { return 31743; }  // code 1, pin 0 of port A, is 0xF80 * 8
    uint8_t maxRomPages() const override { return 9; }
    uint8_t defaultPointerBits() const override { return 16; }
    std::span<const PointerOption> pointerOptions() const override;
    void FreeRecordRam(const DEVICE_RECORD& record, std::vector<uint8_t>& map) const override;
    uint16_t RegisterAddress(PartRegister which, const DEVICE_RECORD& record) const override;
    uint16_t BankAddressOffset(const DEVICE_RECORD&, int) const override { return 0; }
    const BuiltinRegisters* builtinRegisters() const override;
    // The PIC18 families keep their CCP units at different addresses (Pic18BuiltinHooks.h).
    uint8_t Timer1Rd16WithTwoClockSourceBits() const override { return 0x02; }
};

}  // namespace zul::compiler
