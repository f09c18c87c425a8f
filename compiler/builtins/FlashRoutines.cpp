// The run-time routines of the flash writes: each is generated once per compile, when a built-in
// first calls it, by the core's own writer.
#include "BuiltinSupport.h"

#include "BuiltinTables.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "ProcedureStore.h"
#include "RuntimeRoutines.h"
#include "SegmentMap.h"
#include "Types.h"

namespace zul::compiler {

using namespace type_code;

namespace {

// A run-time routine of the flash writes, defined on first use by `write`; its name number.
uint16_t flashRoutine(const BuiltinTables& tables, const std::string& name,
                      void (*write)(const BuiltinTables&, EXPR_RECORD&)) {
    uint16_t number = 0;
    if (!LookupOrAddUserId(tables, tables.segmentMap.GetInternalLabelPrefix() + name, number)) return number;
    tables.identifiers.DeclareGeneratedFunction(number, generated_kind::ByteSeparate, 0, Byte);
    EXPR_RECORD body;
    InitExprRecord(body);
    write(tables, body);
    uint8_t status = code::NoErrors;
    tables.procedures.DefineProcedure(number, 0, 0, 0, body, status, table_kind::Procedure, 0);
    if (status != code::NoErrors) throw Ecerror(status);
    return number;
}

}  // namespace

void CallFlashRoutine(const BuiltinTables& tables, EXPR_RECORD& record, const std::string& name,
                      void (*write)(const BuiltinTables&, EXPR_RECORD&)) {
    const uint16_t routine = flashRoutine(tables, name, write);
    CallLibraryRoutine(tables, record, routine, NewNoneOperand(), NewNoneOperand(), NewNoneOperand());
    // The call's value is not used: drop its W item.
    RemoveItem(record, record.top);
}

}  // namespace zul::compiler
