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
void Pic14GetTimerHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                          uint16_t timer);
void Pic14SetTimerHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                          uint16_t timer);
void Pic14SetupTimer0Handler(const BuiltinTables& tables, EXPR_RECORD& record,
                             std::span<const OPERAND_RECORD> arguments, uint16_t extra);
void Pic14SetupCountersHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                               std::span<const OPERAND_RECORD> arguments, uint16_t extra);
void Pic14SetupWdtHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                          uint16_t extra);
void Pic14SetupTimer1Handler(const BuiltinTables& tables, EXPR_RECORD& record,
                             std::span<const OPERAND_RECORD> arguments, uint16_t extra);
void Pic14SetupTimer2Handler(const BuiltinTables& tables, EXPR_RECORD& record,
                             std::span<const OPERAND_RECORD> arguments, uint16_t extra);
void Pic14SetupNothingHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                              std::span<const OPERAND_RECORD> arguments, uint16_t extra);
void Pic14SetupCcpHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                          uint16_t ccpcon);
void Pic14SetupTimer3Handler(const BuiltinTables& tables, EXPR_RECORD& record,
                             std::span<const OPERAND_RECORD> arguments, uint16_t extra);
// Pic14PeripheralBuiltins.cpp.
void Pic14SetupComparatorHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                                 std::span<const OPERAND_RECORD> arguments, uint16_t extra);
void Pic14SetupVrefHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                           uint16_t extra);
void Pic14RestartCauseHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                              std::span<const OPERAND_RECORD> arguments, uint16_t extra);
void Pic14SetupLcdHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                          uint16_t extra);
void Pic14LcdLoadHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                         uint16_t extra);
void Pic14LcdSymbolHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                           uint16_t extra);
// Pic14MemoryBuiltins.cpp: program memory, and the count of a byte loop: counter := the count (not
// a constant 0); a run-time 0 jumps to end.
void Pic14LoadByteCount(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& counter,
                        const OPERAND_RECORD& count, uint16_t end);
void Pic14ReadProgramEepromHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                                   std::span<const OPERAND_RECORD> arguments, uint16_t extra);
void Pic14WriteProgramEepromHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                                    std::span<const OPERAND_RECORD> arguments, uint16_t extra);
void Pic14ReadProgramMemoryHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                                   std::span<const OPERAND_RECORD> arguments, uint16_t extra);
void Pic14WriteProgramMemoryHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                                    std::span<const OPERAND_RECORD> arguments, uint16_t extra);
void Pic14EraseProgramEepromHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                                    std::span<const OPERAND_RECORD> arguments, uint16_t extra);
// Pic14MemoryBuiltins.cpp.
void Pic14ReadEepromHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                            uint16_t extra);
void Pic14WriteEepromHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                             std::span<const OPERAND_RECORD> arguments, uint16_t extra);
const BuiltinRegisters& Pic14BuiltinRegisters();

}  // namespace zul::compiler
