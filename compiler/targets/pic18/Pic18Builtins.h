// The PIC18 build's built-in set and the generators it registers in place of the shared table's rows
// without one.
//
// In: nothing. Out: the rows the PIC18 build gives its own generator and extra word (a timer's or a
// CCP unit's number; the part's registers come from the built-in hooks, Pic18BuiltinHooks.h, and the
// device database).
#pragma once

#include "BuiltinHandlers.h"
#include "BuiltinSet.h"

#include <cstdint>

namespace zul::compiler {

const BuiltinSet& Pic18BuiltinSet();

// The table pointer and its latch, and the external memory bus's control, at one address on every PIC18.
struct Pic18TableRegisters {
    uint16_t tblptrl, tblptrh, tblptru;
    uint16_t tablat;
    uint16_t memcon;
};
inline constexpr Pic18TableRegisters kPic18Table{0xFF6, 0xFF7, 0xFF8, 0xFF5, 0xF9C};

// Pic18CopyBuiltins.cpp: STRCPY, MEMCPY and MEMSET through FSR0, FSR1 and the table pointer.
BuiltinHandlerFunction Pic18StrcpyHandler;
BuiltinHandlerFunction Pic18MemcpyHandler;
BuiltinHandlerFunction Pic18MemsetHandler;

// Pic18MemoryBuiltins.cpp: data EEPROM, program memory and external memory through the table
// pointer and EECON1.
BuiltinHandlerFunction Pic18ReadEepromHandler;
BuiltinHandlerFunction Pic18WriteEepromHandler;
BuiltinHandlerFunction Pic18ReadProgramEepromHandler;
BuiltinHandlerFunction Pic18WriteProgramEepromHandler;
BuiltinHandlerFunction Pic18EraseProgramEepromHandler;
BuiltinHandlerFunction Pic18ReadProgramMemoryHandler;
BuiltinHandlerFunction Pic18WriteProgramMemoryHandler;
BuiltinHandlerFunction Pic18WriteExternalMemoryHandler;
BuiltinHandlerFunction Pic18SetupExternalMemoryHandler;

// Pic18ProcessorBuiltins.cpp: the reset cause (RCON), the bank access through FSR1, the internal
// oscillator (OSCCON) and the refusal of the LCD driver's built-ins.
BuiltinHandlerFunction Pic18RestartCauseHandler;
BuiltinHandlerFunction Pic18ReadBankHandler;
BuiltinHandlerFunction Pic18WriteBankHandler;
BuiltinHandlerFunction Pic18SetupOscillatorHandler;
BuiltinHandlerFunction Pic18SetupLcdHandler;
BuiltinHandlerFunction Pic18LcdLoadHandler;
BuiltinHandlerFunction Pic18LcdSymbolHandler;

// Pic18TimerBuiltins.cpp: timers, watchdog, CCP and PWM (the extra word a timer's or a CCP unit's
// number, the power-PWM duty's register pair).
BuiltinHandlerFunction Pic18GetTimerHandler;
BuiltinHandlerFunction Pic18SetTimerHandler;
BuiltinHandlerFunction Pic18SetupTimer0Handler;
BuiltinHandlerFunction Pic18SetupCountersHandler;
BuiltinHandlerFunction Pic18SetupWdtHandler;
BuiltinHandlerFunction Pic18SetupTimer1Handler;
BuiltinHandlerFunction Pic18SetupTimer2Handler;
BuiltinHandlerFunction Pic18SetupTimer3Handler;
BuiltinHandlerFunction Pic18SetupTimer5Handler;
BuiltinHandlerFunction Pic18SetupCcpHandler;
BuiltinHandlerFunction Pic18SetPwmDutyHandler;
BuiltinHandlerFunction Pic18SetupPowerPwmHandler;
BuiltinHandlerFunction Pic18SetPowerPwmDutyHandler;
BuiltinHandlerFunction Pic18SetPowerPwmOverrideHandler;
BuiltinHandlerFunction Pic18SetupPowerPwmPinsHandler;

}  // namespace zul::compiler
