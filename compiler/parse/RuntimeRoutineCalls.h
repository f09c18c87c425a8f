// The run-time routines as expressions use them: the core's multiply, divide, modulo and float
// operations and its float conversion routines.
//
// In: an expression record whose top item is a multiply, divide, modulo or float operation, or a
// request for a conversion routine. Out: the call items of a run-time routine, or the routine's name
// number, or a status. A build whose core writes no run-time routines answers internal error 36
// naming the operation, so an expression that needs them never compiles into wrong code.
#pragma once

#include "ExprRecord.h"

#include <cstdint>

namespace zul::compiler {

struct OperandTables;

// MUL, DIV or MOD on top whose result is not a float: the operation's code or routine call, as the
// core writes them (TargetSequences); internal error 36 in a build without them.
void ExpandMulDivOperator(const OperandTables& tables, EXPR_RECORD& record, uint8_t& status);
// MUL, ADD, DIV, SUB or a compare on top whose result is a float: the routine call (and for a
// compare the whole condition test).
void ExpandFloatOperator(const OperandTables& tables, EXPR_RECORD& record, uint8_t& status);

// The name numbers of the conversion routines ITOF/SITOF, DTOF/SDTOF, SFTOI and FTOSD.
uint16_t IntToFloatRoutine(const OperandTables& tables, bool isSigned, uint8_t& status);
uint16_t LongToFloatRoutine(const OperandTables& tables, bool isSigned, uint8_t& status);
uint16_t FloatToIntRoutine(const OperandTables& tables, uint8_t& status);
uint16_t FloatToLongRoutine(const OperandTables& tables, uint8_t& status);

}  // namespace zul::compiler
