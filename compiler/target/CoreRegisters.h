// The registers of a core that the instruction sink and the translator name: STATUS and its flags,
// the indirect-access registers, W as a file, the program counter. Each target fills one table.
#pragma once

#include <cstdint>

namespace zul::compiler {

inline constexpr uint16_t kNoRegister = 0xFFFF;

struct CoreRegisters {
    uint16_t status;
    uint16_t statusCarryBit;  // bit addresses (register * 8 + bit)
    uint16_t statusZeroBit;
    uint16_t indirect;       // INDF0 / INDF: the byte the pointer register points at
    uint16_t pointerLow;     // FSR0L / FSR
    uint16_t pointerHigh;    // FSR0H; kNoRegister when the core has none
    uint16_t preIncrement;   // PREINC0: the pointer moves up, then the byte is accessed
    uint16_t postIncrement;  // POSTINC0: the byte is accessed, then the pointer moves up
    uint16_t postDecrement;  // POSTDEC0
    uint16_t wreg;           // W as a file register; kNoRegister when the core has none
    uint16_t pcl;
    uint16_t pclath;
    uint16_t tablat;            // TABLAT
    uint16_t dataAddressLimit;  // data addresses lie below this
};

}  // namespace zul::compiler
