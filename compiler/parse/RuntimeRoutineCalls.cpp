// The run-time routines as expressions use them, through the core's sequences.
#include "RuntimeRoutineCalls.h"

#include "Diagnostics.h"
#include "ErrorTable.h"
#include "OperandTables.h"
#include "Target.h"
#include "TargetSequences.h"

#include <string>

namespace zul::compiler {

namespace {

// Sets only the message and the status, then returns normally, so each caller has to leave by
// itself straight afterwards.
void notAvailable(const OperandTables& tables, const std::string& what, uint8_t& status) {
    tables.diagnostics.SetErrorContext(what +
                                       " needs the run-time math routines, which are not in this compiler build");
    status = code::InternalError;
}

}  // namespace

// On the error path the record stays as it was, with the operator still on top; a caller must test
// status before it goes on as if the operator had been expanded.
void ExpandMulDivOperator(const OperandTables& tables, EXPR_RECORD& record, uint8_t& status) {
    const TargetSequences* sequences = tables.target.sequences();
    if (sequences == nullptr) {
        tables.diagnostics.SetErrorContext(std::string(ItemKindText(record.topItem().kind)) +
                                           " needs run-time routines not in this compiler build");
        status = code::InternalError;
        return;
    }
    sequences->ExpandMulDivOperator(tables, record, status);
}

// The operator's kind is read from the top item before anything changes, so a missing set of
// sequences gives a message that begins with "float " and the operator's text.
void ExpandFloatOperator(const OperandTables& tables, EXPR_RECORD& record, uint8_t& status) {
    const TargetSequences* sequences = tables.target.sequences();
    if (sequences == nullptr) {
        notAvailable(tables, std::string("float ") + ItemKindText(record.topItem().kind), status);
        return;
    }
    sequences->ExpandFloatOperator(tables, record, status);
}

namespace {

// The single path by which the four functions below get a name number. The name argument serves
// the error message only; the conversion value selects the routine.
uint16_t floatConversion(const OperandTables& tables, FloatConversion conversion, const char* name, uint8_t& status) {
    const TargetSequences* sequences = tables.target.sequences();
    if (sequences == nullptr) {
        notAvailable(tables, name, status);
        // This 0 is a filler beside the error status: callers must look at status before they use
        // the result as a name number.
        return 0;
    }
    return sequences->FloatConversionRoutine(tables, conversion, status);
}

}  // namespace

// Signedness picks a different routine, not a flag on one routine: a signed source asks for SITOF,
// an unsigned one for ITOF.
uint16_t IntToFloatRoutine(const OperandTables& tables, bool isSigned, uint8_t& status) {
    return isSigned ? floatConversion(tables, FloatConversion::SignedIntToFloat, "SITOF", status)
                    : floatConversion(tables, FloatConversion::IntToFloat, "ITOF", status);
}

uint16_t LongToFloatRoutine(const OperandTables& tables, bool isSigned, uint8_t& status) {
    return isSigned ? floatConversion(tables, FloatConversion::SignedLongToFloat, "SDTOF", status)
                    : floatConversion(tables, FloatConversion::LongToFloat, "DTOF", status);
}

// Unlike the conversions to float, there is no choice by sign here: a single routine serves each
// integer width.
uint16_t FloatToIntRoutine(const OperandTables& tables, uint8_t& status) {
    return floatConversion(tables, FloatConversion::FloatToInt, "SFTOI", status);
}

uint16_t FloatToLongRoutine(const OperandTables& tables, uint8_t& status) {
    return floatConversion(tables, FloatConversion::FloatToLong, "FTOSD", status);
}

}  // namespace zul::compiler
