/*
 * Answers what the whole-procedure passes ask about the variables and interrupt handlers around
 * one procedure. Counters and Locals first look up the procedure's function, then hand back a
 * callable that judges an identifier and a file address against it. When that lookup failed, no
 * variable is reported as private, so a pass gets the cautious answer.
 */
#include "LayoutPassContext.h"

#include "DataMemory.h"
#include "Ecerror.h"
#include "IdentifierTable.h"
#include "InterruptSources.h"
#include "ProcedureStore.h"

namespace zul::compiler {

bool LayoutPassContext::AnyInterruptHandler() const { return interrupts_.AnyInterruptHandler(true, true, true); }

CounterQuestion LayoutPassContext::Counters() {
    FindFunction();
    // The callable captures this and must not outlive the context.
    return [this](uint16_t id, uint16_t file) {
        const IdentifierTable& ids = identifiers_;
        CounterFacts facts;
        if (!ids.IsDeclaredId(id)) return facts;
        const ID_ENTRY& e = ids.entry(id);
        facts.isVolatile = ids.IsVolatileId(id);
        facts.plain = (e.kind == id_kind::Var || e.kind == id_kind::Para) && !ids.IsVolatileId(id) &&
                      !ids.IdHasAttribute(id_attr::Array, id) && ids.GetIdBitSize(id) == 8 &&
                      ids.IdByteAddress(id) == file;
        facts.privateToProcedure = facts.plain && found_ == code::NoErrors && dataMemory_.PrivateLocal(id, function_);
        return facts;
    };
}

LocalQuestion LayoutPassContext::Locals() {
    FindFunction();
    return [this](uint16_t id, uint16_t file) {
        const IdentifierTable& ids = identifiers_;
        if (found_ != code::NoErrors || !ids.IsDeclaredId(id) || ids.entry(id).kind != id_kind::Var) return false;
        // The whole variable counts, not just its first byte: 16 bits at 0x20 cover 0x20 and 0x21.
        const uint32_t first = ids.IdByteAddress(id);
        const uint32_t bytes = (ids.GetIdBitSize(id) + 7) / 8;
        return file >= first && file < first + bytes && dataMemory_.PrivateLocal(id, function_);
    };
}

void LayoutPassContext::FindFunction() {
    if (looked_) return;
    // Set before the search, so a failed lookup is not repeated; found_ keeps its error code.
    looked_ = true;
    function_ = identifiers_.FindFunctionOrError(procedure_.identifier, found_);
}

}  // namespace zul::compiler
