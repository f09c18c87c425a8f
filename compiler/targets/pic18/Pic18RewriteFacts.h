#pragma once
// Facts the PIC18 whole-procedure rewrites share.
#include <cstdint>

#include "ProcedureFlow.h"

namespace zul::compiler::rewrite {

// The PIC18's special registers lie at and above this data address: the rewrites leave them alone.
inline constexpr uint16_t kSpecialFrom = 0xE00;
// Data addresses below this lie in the access bank of every PIC18 part.
inline constexpr uint16_t kAccessBelow = 0x60;

// The registers of pointer n (0 FSR0, 1 FSR1, 2 FSR2), from the core's registers: FSRnL and FSRnH lie
// two and one below its PLUSWn, INDFn four above it.
constexpr uint16_t PointerLowOf(const CoreRegisters& registers, unsigned n) {
    return static_cast<uint16_t>(registers.plusW[n] - 2);
}
constexpr uint16_t PointerHighOf(const CoreRegisters& registers, unsigned n) {
    return static_cast<uint16_t>(registers.plusW[n] - 1);
}
constexpr uint16_t IndirectOf(const CoreRegisters& registers, unsigned n) {
    return static_cast<uint16_t>(registers.plusW[n] + 4);
}
// FSR1L, FSR1H, FSR2L or FSR2H: setting them leaves FSR0 as it is and writes through no pointer.
constexpr bool OtherPointerSetting(const CoreRegisters& registers, uint16_t file) {
    for (const unsigned n : {1u, 2u})
        if (file == PointerLowOf(registers, n) || file == PointerHighOf(registers, n)) return true;
    return false;
}

}  // namespace zul::compiler::rewrite
