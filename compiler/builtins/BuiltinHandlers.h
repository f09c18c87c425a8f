// The generators of the built-in functions, one family to a file.
//
// In: the built-in tables, the caller's expression record, the argument operands and the entry's
// extra word (the port letter, a direction flag ...). Out: the built-in's items with its value as the
// top item, or an Ecerror with the error-table code (and context) of the problem.
#pragma once

#include "ExprRecord.h"

#include <cstdint>
#include <span>

namespace zul::compiler {

struct BuiltinTables;

// Every handler has this type; BuiltinHandler points to one.
using BuiltinHandlerFunction = void(const BuiltinTables& tables, EXPR_RECORD& record,
                                    std::span<const OPERAND_RECORD> arguments, uint16_t extra);

// PinBuiltins.cpp: pins and ports.
BuiltinHandlerFunction OutputHighHandler;
BuiltinHandlerFunction OutputLowHandler;
BuiltinHandlerFunction OutputFloatHandler;
BuiltinHandlerFunction OutputToggleHandler;
BuiltinHandlerFunction OutputBitHandler;
BuiltinHandlerFunction InputHandler;
BuiltinHandlerFunction OutputPortHandler;
BuiltinHandlerFunction InputPortHandler;
BuiltinHandlerFunction SetTrisHandler;
BuiltinHandlerFunction SetTrisEHandler;
BuiltinHandlerFunction PortPullupsHandler;

// ValueBuiltins.cpp: bits, bytes, values and processor control.
BuiltinHandlerFunction BitSetHandler;
BuiltinHandlerFunction BitClearHandler;
BuiltinHandlerFunction BitTestHandler;
BuiltinHandlerFunction SwapHandler;
BuiltinHandlerFunction ShiftHandler;
BuiltinHandlerFunction RotateHandler;
BuiltinHandlerFunction Make8Handler;
BuiltinHandlerFunction Make16Handler;
BuiltinHandlerFunction Make32Handler;
BuiltinHandlerFunction AbsHandler;
BuiltinHandlerFunction CaseHandler;
BuiltinHandlerFunction LabelAddressHandler;
BuiltinHandlerFunction SleepHandler;
BuiltinHandlerFunction RestartWdtHandler;
BuiltinHandlerFunction IsAmongHandler;
BuiltinHandlerFunction OffsetOfBitHandler;
BuiltinHandlerFunction GotoAddressHandler;

// StringBuiltins.cpp: formatted output (the copies of STRCPY, MEMCPY and MEMSET are each core's, through
// CopySupport.h).
BuiltinHandlerFunction PrintfHandler;
BuiltinHandlerFunction FprintfHandler;
BuiltinHandlerFunction SprintfHandler;

// SerialBuiltins.cpp: the character built-ins of the #use rs232 streams.
BuiltinHandlerFunction PutcharHandler;
BuiltinHandlerFunction PutsHandler;
BuiltinHandlerFunction GetchHandler;
BuiltinHandlerFunction GetsHandler;
BuiltinHandlerFunction KbhitHandler;
BuiltinHandlerFunction SetupUartHandler;

// InterruptBuiltins.cpp.
BuiltinHandlerFunction EnableInterruptsHandler;
BuiltinHandlerFunction DisableInterruptsHandler;
BuiltinHandlerFunction ClearInterruptHandler;
BuiltinHandlerFunction ExtIntEdgeHandler;

// AnalogBuiltins.cpp: A/D converter, comparators and voltage reference.
BuiltinHandlerFunction SetupAdcPortsHandler;
BuiltinHandlerFunction SetupAdcHandler;
BuiltinHandlerFunction SetAdcChannelHandler;
BuiltinHandlerFunction ReadAdcHandler;
BuiltinHandlerFunction SetupComparatorHandler;
BuiltinHandlerFunction SetupVrefHandler;
BuiltinHandlerFunction ReadCalibrationHandler;

// PeripheralBuiltins.cpp: SPI and parallel slave port.
BuiltinHandlerFunction SetupSpiHandler;
BuiltinHandlerFunction SpiWriteHandler;
BuiltinHandlerFunction SpiReadHandler;
BuiltinHandlerFunction SpiDataIsInHandler;
BuiltinHandlerFunction SetupPspHandler;
BuiltinHandlerFunction PspStatusHandler;

// CcpBuiltins.cpp: what the cores' CCP built-ins share (the timer, watchdog, CCP and PWM generators
// themselves are each core's, in its built-in set).
// SET_PWMx_DUTY where CCPxCON lies at the core's distance (BuiltinRegisters::ccpconFromCcprl) above
// CCPRxL, the extra word.
BuiltinHandlerFunction SetPwmDutyHandler;
// The PWM duty (a constant, a byte, or 10 bits of a wider value) to CCPRxL and CCPxCON bits 5 and 4.
void PushPwmDuty(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& duty, uint16_t ccprl,
                 uint16_t ccpcon);
// CCP1's pin (its bit address): RB3 on the 16F627/628; else where the CCPB3 or CCPB2 fuse puts it;
// else RC2 where the part has it, RB3 where not. The cores' other units have pins of their own.
uint32_t Ccp1Pin(const BuiltinTables& tables);
// SETUP_CCPx after the core's timer choice: the pin's direction by the mode, then the mode to CCPxCON.
void SetupCcpPinAndMode(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& mode, uint32_t pin,
                        uint16_t ccpcon);

// Delays.cpp.
BuiltinHandlerFunction DelayCyclesHandler;
BuiltinHandlerFunction DelayMsHandler;
BuiltinHandlerFunction DelayUsHandler;

}  // namespace zul::compiler
