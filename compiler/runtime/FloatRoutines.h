// Float arithmetic, compares and conversions through run-time routines, shared by the cores.
//
// In: an expression record whose top item is MUL, ADD, SUB, DIV or a compare with a float result,
// or a request for a conversion routine. Out: the item replaced by a call of the routine (written
// once per compile), or the routine's name number. FloatRoutines.cpp describes the routines and the
// float format.
#pragma once

#include "ExprRecord.h"
#include "OperandTables.h"
#include "TargetSequences.h"

#include <cstdint>

namespace zul::compiler {

void ExpandFloatToRoutine(const OperandTables& tables, EXPR_RECORD& record, uint8_t& status);
uint16_t FloatConversionToRoutine(const OperandTables& tables, FloatConversion conversion, uint8_t& status);

}  // namespace zul::compiler
