// The built-in library's run-time routines as expressions use them.
//
// In: a routine to call, a string or block to hand over, a printf format, or a record that becomes
// a compiler-made routine. Out: the call items, or a status.
#pragma once

#include "ExprRecord.h"

#include <cstdint>
#include <span>
#include <string>

namespace zul::compiler {

struct BuiltinTables;

// Appends a call of a generated routine: FUNCTION, one NOP per argument operand that is not empty,
// End Func, then the call's value (a NOP of W) or a move of it into the result operand. A routine
// that cannot be found raises Ecerror 117 (for an undefined name) or the look-up's status.
void CallLibraryRoutine(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t routine,
                        const OPERAND_RECORD& argument, const OPERAND_RECORD& result,
                        const OPERAND_RECORD& secondArgument);

// The name's number, added to the user names when missing; true when it was added.
bool LookupOrAddUserId(const BuiltinTables& tables, const std::string& name, uint16_t& number);

// The characters of a string, up to its terminating zero, each given to the function (a routine of
// one Byte parameter): a string constant read from its table from its start element on, or a RAM
// string through FSR0. Status 41 for a numeric constant.
void CompileStringArgument(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t function,
                           const OPERAND_RECORD& string, uint8_t& status);
// The copy of a block: destination address, source address and the byte count (a constant).
void MemcpyHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> operands,
                   uint8_t& status);

// The formatted output of PRINTF, FPRINTF and SPRINTF: the format is argument formatSlot (from 1),
// the characters go to the output routine (a name number). Status 147 when done, else 78 (a format
// with a start index computed at run time), 100 (an argument that does not fit its conversion), 101
// (an unknown conversion), 102 (more conversions than arguments) or the status of a service.
void CompilePrintf(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t outputRoutine, size_t formatSlot,
                   std::span<const OPERAND_RECORD> arguments, uint8_t& status);

// Defines a compiler-made routine (or the "@const<n>" table of a string literal, or a switch's
// "@goto<n>" jump table) whose body is the record.
void CompileLibraryRoutine(const BuiltinTables& tables, const std::string& name, EXPR_RECORD& record, uint8_t& status);

}  // namespace zul::compiler
