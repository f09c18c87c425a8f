// What the built-in functions ask of the build's core beyond the registers every part of the core
// has (PartModelRules::builtinRegisters): the registers that move from part to part.
//
// In: the selected part's name. Out: its timer, watchdog and CCP register addresses, and the timer
// and power-PWM registers that lie at one address on every part of the core that has them. The built-in
// generators (builtins/) ask these hooks; each core that has such parts supplies them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zul::compiler {

// The timer, watchdog and CCP registers of one part, each 0 where the part has none.
struct PartTimerRegisters {
    uint16_t t2con;  // PR2 and TMR2 follow it
    uint16_t t3con;  // TMR3L and TMR3H follow it
    uint16_t t4con, pr4, tmr4;
    uint16_t wdtcon;                 // bit 0 SWDTEN
    std::array<uint16_t, 5> ccpcon;  // CCP1CON to CCP5CON
    std::array<uint16_t, 5> ccprl;   // CCPR1L to CCPR5L (CCPRxH follows each)
    // The CCP timer choice in T3CON: 2 both T3CCP2 (bit 6) and T3CCP1 (bit 3); 1 T3CCP1 alone (the one
    // CCP unit on Timer3 when set); 0 none (the choice lies elsewhere or the part has no Timer3).
    uint8_t t3ccpBits;
};

// The timer and power-PWM registers at the core's fixed addresses.
struct CoreTimerRegisters {
    uint16_t t0con, tmr0l;  // TMR0H follows TMR0L
    uint16_t t1con;         // (TMR1L and TMR1H: BuiltinRegisters)
    uint16_t t5con, tmr5l;  // the motor-control parts' Timer5; TMR5H follows TMR5L
    // The motor-control parts' power-PWM module; PTMRH, PTPERH and SEVTCMPH follow their low bytes.
    uint16_t ptcon0, ptcon1, ptmr, ptper, sevtcmp;
    uint16_t pdc0l;  // the first duty register pair; PDC1L to PDC3L lie 2, 4 and 6 below, each PDCxH above its low byte
    uint16_t pwmcon1, dtcon, ovdcond, ovdcons;
};

class BuiltinHooks {
public:
    virtual ~BuiltinHooks() = default;
    // The part's timer, watchdog and CCP registers ("PIC18F46K22" or "18F46K22"); a part the core
    // does not list (a hand-made record) gets those of the core's usual parts.
    virtual const PartTimerRegisters& TimerRegistersOfPart(std::string_view partName) const = 0;
    virtual const CoreTimerRegisters& timerRegisters() const = 0;
};

}  // namespace zul::compiler
