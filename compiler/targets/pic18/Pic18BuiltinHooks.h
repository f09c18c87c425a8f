// The PIC18 build's built-in hooks: the timer, watchdog and CCP registers of the PIC18 parts whose
// families keep them at different addresses (the K22, K50, K80, K90, J11, J13, J50, J53 and J94
// parts among others).
//
// In: a part's name ("PIC18F46K22" or "18F46K22"). Out: its registers, each 0 where the part has
// none. A part the table does not know (a hand-made record) gets the addresses of the 18F452 family.
// The registers every PIC18 part keeps in one place: T0CON 0xFD5, T1CON 0xFCD, the motor-control
// parts' Timer5 (T5CON 0xFB7, TMR5 0xF87) and power-PWM module (0xF6A to 0xF7F).
#pragma once

#include "BuiltinHooks.h"

namespace zul::compiler {

const PartTimerRegisters& Pic18TimerRegistersOf(std::string_view name);

class Pic18BuiltinHooks final : public BuiltinHooks {
public:
    const PartTimerRegisters& TimerRegistersOfPart(std::string_view partName) const override {
        return Pic18TimerRegistersOf(partName);
    }
    const CoreTimerRegisters& timerRegisters() const override;
};

}  // namespace zul::compiler
