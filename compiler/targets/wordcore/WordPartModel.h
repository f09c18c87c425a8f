// The 14-bit build's part-model rules, on which the 12-bit build's rules are built.
//
// In: the selected part's record. Out: ports A..E at 5..9 with their TRIS registers in bank 1 (no
// LAT registers: pin writes go to the port itself), the RAM map from the record's first 512 bytes,
// 8-bit pointers by default, the special-register addresses that follow the A/D kind, the comparator
// kind and the device number, and the READ_BANK/WRITE_BANK bank bases.
//
// The letters F..K name no port in these builds: file addresses 10..13 are PCLATH, INTCON, PIR1 and
// PIR2, so a pin of such a port would write those registers.
#pragma once

#include "PartModelRules.h"

namespace zul::compiler {

class WordPartModel : public PartModelRules {
public:
    std::span<const PortRegisters> ports() const override;
    uint16_t trisOfLetterZ() const override { return 0x90; }
    uint16_t uartPinCodeBase() const override { return 39; }  // code 1, pin 0 of port A, is 5 * 8
    uint8_t maxRomPages() const override { return 4; }
    uint8_t defaultPointerBits() const override { return 8; }
    std::span<const PointerOption> pointerOptions() const override;
    // One-byte pointers (8 bits here, 5 or 8 on the 12-bit core) clear them.
    bool ClearsPointerRecordBytes(uint8_t pointerBits) const override { return pointerBits <= 8; }
    bool PlacedArraysWithinBytePointerReach() const override { return true; }
    void FreeRecordRam(const DEVICE_RECORD& record, std::vector<uint8_t>& map) const override;
    uint16_t RegisterAddress(PartRegister which, const DEVICE_RECORD& record) const override;
    uint16_t BankAddressOffset(const DEVICE_RECORD& record, int bank) const override;
    // T1CON has no RD16: TMR1H and TMR1L are read and written a byte at a time.
    uint8_t Timer1Rd16WithTwoClockSourceBits() const override { return 0; }
};

}  // namespace zul::compiler
