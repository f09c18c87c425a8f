// The 14-bit build's built-in set and the registers its built-ins work on.
//
// In: nothing. Out: the names the 14-bit build does not register, the rows it gives its own
// generator or extra word (the CCP register addresses), and the registers of the shared generators:
// STATUS 3, INTCON 0x0B, OPTION_REG 0x81 (pull-ups and the external edge), FSR 4 and INDF 0 without
// auto-increment, WPU 0x95 and IOC 0x96 on parts that have them.
#pragma once

#include "BuiltinSet.h"
#include "PartModelRules.h"
#include "WordCopyBuiltins.h"

namespace zul::compiler {

const BuiltinSet& Pic14BuiltinSet();
// Pic14TimerBuiltins.cpp.
void Pic14GetTimerHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                          uint16_t timer);
void Pic14SetTimerHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                          uint16_t timer);
void Pic14SetupTimer0Handler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                             uint16_t extra);
void Pic14SetupCountersHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                               uint16_t extra);
void Pic14SetupWdtHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                          uint16_t extra);
void Pic14SetupTimer1Handler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                             uint16_t extra);
void Pic14SetupTimer2Handler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                             uint16_t extra);
void Pic14SetupNothingHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                              uint16_t extra);
void Pic14SetupCcpHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                          uint16_t ccpcon);
void Pic14SetupTimer3Handler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                             uint16_t extra);
// Pic14PeripheralBuiltins.cpp.
void Pic14SetupComparatorHandler(CompileSession& session, EXPR_RECORD& record,
                                 std::span<const OPERAND_RECORD> arguments, uint16_t extra);
void Pic14SetupVrefHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                           uint16_t extra);
void Pic14RestartCauseHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                              uint16_t extra);
void Pic14SetupLcdHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                          uint16_t extra);
void Pic14LcdLoadHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                         uint16_t extra);
void Pic14LcdSymbolHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                           uint16_t extra);
// Pic14MemoryBuiltins.cpp: program memory, and the count of a byte loop: counter := the count (not
// a constant 0); a run-time 0 jumps to end.
void Pic14LoadByteCount(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& counter,
                        const OPERAND_RECORD& count, uint16_t end);
void Pic14ReadProgramEepromHandler(CompileSession& session, EXPR_RECORD& record,
                                   std::span<const OPERAND_RECORD> arguments, uint16_t extra);
void Pic14WriteProgramEepromHandler(CompileSession& session, EXPR_RECORD& record,
                                    std::span<const OPERAND_RECORD> arguments, uint16_t extra);
void Pic14ReadProgramMemoryHandler(CompileSession& session, EXPR_RECORD& record,
                                   std::span<const OPERAND_RECORD> arguments, uint16_t extra);
void Pic14WriteProgramMemoryHandler(CompileSession& session, EXPR_RECORD& record,
                                    std::span<const OPERAND_RECORD> arguments, uint16_t extra);
void Pic14EraseProgramEepromHandler(CompileSession& session, EXPR_RECORD& record,
                                    std::span<const OPERAND_RECORD> arguments, uint16_t extra);
// Pic14MemoryBuiltins.cpp.
void Pic14ReadEepromHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                            uint16_t extra);
void Pic14WriteEepromHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                             uint16_t extra);
const BuiltinRegisters& Pic14BuiltinRegisters();

}  // namespace zul::compiler
