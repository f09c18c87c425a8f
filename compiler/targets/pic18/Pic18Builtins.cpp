// The PIC18 build's built-in set: the shared table's rows without a generator (reset, restart cause,
// bank access, copies, memory, timers, CCP, PWM, oscillator and LCD) given the PIC18 generators of
// Pic18ProcessorBuiltins.cpp, Pic18CopyBuiltins.cpp, Pic18MemoryBuiltins.cpp and Pic18TimerBuiltins.cpp.
#include "Pic18Builtins.h"

#include "BuiltinSupport.h"

#include <string_view>

namespace zul::compiler {

namespace {

// RESET_CPU: the RESET instruction.
void pic18ResetCpu(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD>, uint16_t) {
    PushInstruction(tables, record, isa::Op::Reset);
    PushNoValue(record);
}

// clang-format off
// The rows of the shared registration table that take a PIC18 generator; the timer, CCP and
// power-PWM rows carry the timer's or the unit's number, the part's registers come from the
// built-in hooks.
constexpr BuiltinVariant kVariants[] = {
    {"RESET_CPU", pic18ResetCpu, 0},
    {"RESTART_CAUSE", Pic18RestartCauseHandler, 0},
    {"READ_BANK", Pic18ReadBankHandler, 0},
    {"WRITE_BANK", Pic18WriteBankHandler, 0},
    {"STRCPY", Pic18StrcpyHandler, 0},
    {"MEMSET", Pic18MemsetHandler, 0},
    {"MEMCPY", Pic18MemcpyHandler, 0},
    {"READ_EEPROM", Pic18ReadEepromHandler, 0},
    {"WRITE_EEPROM", Pic18WriteEepromHandler, 0},
    {"READ_PROGRAM_EEPROM", Pic18ReadProgramEepromHandler, 0},
    {"WRITE_PROGRAM_EEPROM", Pic18WriteProgramEepromHandler, 0},
    {"WRITE_PROGRAM_MEMORY", Pic18WriteProgramMemoryHandler, 0},
    {"READ_PROGRAM_MEMORY", Pic18ReadProgramMemoryHandler, 0},
    {"ERASE_PROGRAM_EEPROM", Pic18EraseProgramEepromHandler, 0},
    {"READ_EXTERNAL_MEMORY", Pic18ReadProgramMemoryHandler, 0},
    {"WRITE_EXTERNAL_MEMORY", Pic18WriteExternalMemoryHandler, 0},
    {"SETUP_EXTERNAL_MEMORY", Pic18SetupExternalMemoryHandler, 0},
    {"GET_RTCC", Pic18GetTimerHandler, 0},
    {"SET_RTCC", Pic18SetTimerHandler, 0},
    {"GET_TIMER0", Pic18GetTimerHandler, 0},
    {"SET_TIMER0", Pic18SetTimerHandler, 0},
    {"SETUP_COUNTERS", Pic18SetupCountersHandler, 0},
    {"SETUP_WDT", Pic18SetupWdtHandler, 0},
    {"SETUP_TIMER_0", Pic18SetupTimer0Handler, 0},
    {"SETUP_TIMER_1", Pic18SetupTimer1Handler, 0},
    {"GET_TIMER1", Pic18GetTimerHandler, 1},
    {"SET_TIMER1", Pic18SetTimerHandler, 1},
    {"SETUP_TIMER_2", Pic18SetupTimer2Handler, 2},
    {"GET_TIMER2", Pic18GetTimerHandler, 2},
    {"SET_TIMER2", Pic18SetTimerHandler, 2},
    {"SETUP_TIMER_3", Pic18SetupTimer3Handler, 0},
    {"SET_TIMER3", Pic18SetTimerHandler, 3},
    {"GET_TIMER3", Pic18GetTimerHandler, 3},
    {"SETUP_TIMER_4", Pic18SetupTimer2Handler, 4},
    {"GET_TIMER4", Pic18GetTimerHandler, 4},
    {"SET_TIMER4", Pic18SetTimerHandler, 4},
    {"SETUP_TIMER_5", Pic18SetupTimer5Handler, 0},
    {"GET_TIMER5", Pic18GetTimerHandler, 5},
    {"SET_TIMER5", Pic18SetTimerHandler, 5},
    {"SETUP_CCP1", Pic18SetupCcpHandler, 1},
    {"SET_PWM1_DUTY", Pic18SetPwmDutyHandler, 1},
    {"SETUP_CCP2", Pic18SetupCcpHandler, 2},
    {"SET_PWM2_DUTY", Pic18SetPwmDutyHandler, 2},
    {"SETUP_POWER_PWM", Pic18SetupPowerPwmHandler, 0},
    {"SET_POWER_PWM0_DUTY", Pic18SetPowerPwmDutyHandler, 0},
    {"SET_POWER_PWM2_DUTY", Pic18SetPowerPwmDutyHandler, 1},
    {"SET_POWER_PWM4_DUTY", Pic18SetPowerPwmDutyHandler, 2},
    {"SET_POWER_PWM6_DUTY", Pic18SetPowerPwmDutyHandler, 3},
    {"SET_POWER_PWM_OVERRIDE", Pic18SetPowerPwmOverrideHandler, 0},
    {"SETUP_POWER_PWM_PINS", Pic18SetupPowerPwmPinsHandler, 0},
    {"SETUP_CCP3", Pic18SetupCcpHandler, 3},
    {"SET_PWM3_DUTY", Pic18SetPwmDutyHandler, 3},
    {"SETUP_CCP4", Pic18SetupCcpHandler, 4},
    {"SET_PWM4_DUTY", Pic18SetPwmDutyHandler, 4},
    {"SETUP_CCP5", Pic18SetupCcpHandler, 5},
    {"SET_PWM5_DUTY", Pic18SetPwmDutyHandler, 5},
    {"SETUP_OSCILLATOR", Pic18SetupOscillatorHandler, 0},
    {"SETUP_LCD", Pic18SetupLcdHandler, 0},
    {"LCD_LOAD", Pic18LcdLoadHandler, 0},
    {"LCD_SYMBOL", Pic18LcdSymbolHandler, 0},
};
// clang-format on

const BuiltinSet kSet = {{}, kVariants, {}};

}  // namespace

const BuiltinSet& Pic18BuiltinSet() { return kSet; }

}  // namespace zul::compiler
