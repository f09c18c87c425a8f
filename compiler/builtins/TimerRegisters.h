// The timer, watchdog and CCP registers of the PIC18 parts whose families keep them at different
// addresses (the K22, K50, K80, K90, J11, J13, J50, J53 and J94 parts among others).
//
// In: a part's name ("PIC18F46K22" or "18F46K22"). Out: its registers, each 0 where the part has
// none. A part the table does not know (a hand-made record) gets the addresses of the 18F452 family.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zul::compiler {

struct Pic18TimerRegisters {
    uint16_t t2con;   // PR2 and TMR2 follow it
    uint16_t t3con;   // TMR3L and TMR3H follow it
    uint16_t t4con, pr4, tmr4;
    uint16_t wdtcon;  // bit 0 SWDTEN
    std::array<uint16_t, 5> ccpcon;  // CCP1CON to CCP5CON
    std::array<uint16_t, 5> ccprl;   // CCPR1L to CCPR5L (CCPRxH follows each)
    // The CCP timer choice in T3CON: 2 both T3CCP2 (bit 6) and T3CCP1 (bit 3); 1 T3CCP1 alone (the one
    // CCP unit on Timer3 when set); 0 none (the choice lies elsewhere or the part has no Timer3).
    uint8_t t3ccpBits;
};

const Pic18TimerRegisters& Pic18TimerRegistersOf(std::string_view name);

}  // namespace zul::compiler
