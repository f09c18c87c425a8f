// The run-time routines of the flash writes: each is generated once per compile, when a built-in
// first calls it, by the core's own writer.
#include "BuiltinSupport.h"

#include "CompileSession.h"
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
uint16_t flashRoutine(CompileSession& session, const std::string& name, void (*write)(CompileSession&, EXPR_RECORD&)) {
    uint16_t number = 0;
    if (!LookupOrAddUserId(session, session.segmentMap().GetInternalLabelPrefix() + name, number)) return number;
    session.identifiers().DeclareGeneratedFunction(number, generated_kind::ByteSeparate, 0, Byte);
    EXPR_RECORD body;
    InitExprRecord(body);
    write(session, body);
    uint8_t status = code::NoErrors;
    session.procedures().DefineProcedure(number, 0, 0, 0, body, status, table_kind::Procedure, 0);
    if (status != code::NoErrors) throw Ecerror(status);
    return number;
}

}  // namespace

void CallFlashRoutine(CompileSession& session, EXPR_RECORD& record, const std::string& name,
                      void (*write)(CompileSession&, EXPR_RECORD&)) {
    const uint16_t routine = flashRoutine(session, name, write);
    CallLibraryRoutine(session, record, routine, NewNoneOperand(), NewNoneOperand(), NewNoneOperand());
    // The call's value is not used: drop its W item.
    RemoveItem(record, record.top);
}

}  // namespace zul::compiler
