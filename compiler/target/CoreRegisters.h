// The registers of a core that the instruction sink and the translator name: STATUS and its flags,
// the indirect-access registers and files, W as a file, the program counter. Each target fills one table.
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
    // The lowest of each pointer register's indirect-access files, which run up to its INDFn:
    // PLUSWn (the byte at the pointer plus W), PREINCn, POSTDECn, POSTINCn, INDFn. PLUSW0, PLUSW1
    // and PLUSW2 on the PIC18; kNoRegister where the core has no such files (the word cores' INDF
    // is `indirect` alone).
    uint16_t plusW[3] = {kNoRegister, kNoRegister, kNoRegister};

    // A file that reads or writes memory through a pointer register: INDFn, POSTINCn, POSTDECn,
    // PREINCn or PLUSWn of any pointer that has them.
    constexpr bool ThroughPointer(uint16_t file) const {
        for (const uint16_t first : plusW)
            if (first != kNoRegister && file >= first && file <= first + 4) return true;
        return false;
    }
    // PLUSWn: a file whose access reads W.
    constexpr bool AddsWToPointer(uint16_t file) const {
        for (const uint16_t first : plusW)
            if (first != kNoRegister && file == first) return true;
        return false;
    }
};

}  // namespace zul::compiler
