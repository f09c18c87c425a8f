// Run-time routines: the float and integer routines of the core, routine calls and compiler-made
// routines.
#include "RuntimeRoutines.h"

#include "BuiltinHandlers.h"
#include "BuiltinLibrary.h"
#include "BuiltinTables.h"
#include "Diagnostics.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "ProcedureStore.h"
#include "Target.h"
#include "TargetSequences.h"
#include "UserNames.h"

namespace zul::compiler {

namespace {

// Result kind of DeclareGeneratedFunction: result Byte, Separate.
constexpr uint8_t kByteSeparateRoutine = 1;

}  // namespace

void MemcpyHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> operands,
                   uint8_t& status) {
    try {
        // The core's own MEMCPY, as a call of the built-in would run it.
        const BuiltinHandler memcpy = tables.builtins().HandlerNamed("memcpy");
        if (memcpy == nullptr) throw Ecerror(code::InternalError, "MEMCPY is not available in this compiler build");
        memcpy(tables, record, operands, 0);
    } catch (const Ecerror& error) {
        tables.diagnostics.SetErrorContext(error.what());
        status = error.code();
    }
}

void CallLibraryRoutine(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t routine,
                        const OPERAND_RECORD& argument, const OPERAND_RECORD& result,
                        const OPERAND_RECORD& secondArgument) {
    // The put routine of a hardware stream that has none of its own is written inline.
    if (const Rs232Stream* stream = tables.builtins().serial().InlinePutStream(routine)) {
        tables.builtins().serial().PutInline(record, *stream, argument, nullptr);
        if (result.kind == operand_kind::None) PushWorkingItem(record, type_code::Byte);
        return;
    }
    uint8_t status = code::NoErrors;
    const uint16_t id = tables.identifiers.FindFunctionOrError(routine, status);
    if (status != code::NoErrors)
        throw Ecerror(status == code::UndefinedIdentifier ? code::StdoutNotDefined : status, "In call_1");
    PushCallStart(record, routine, HighestScratchInUse(record), id);
    for (const OPERAND_RECORD* operand : {&argument, &secondArgument})
        if (operand->kind != operand_kind::None) record.item(PushExprItem(record)).a = *operand;
    PushCallEnd(record);
    record.topItem().label = 0xFFFF;
    const OPERAND_RECORD value = NewRegOperandTyped(pseudo_register::ScratchByte1, result.type);
    if (result.kind == operand_kind::None)
        PushWorkingItem(record, type_code::Byte);
    else if (!(result.kind == operand_kind::Addr && result.value == value.value))
        PushAssign(record, result, value);
}

bool LookupOrAddUserId(const BuiltinTables& tables, const std::string& name, uint16_t& number) {
    UserNames& names = tables.userNames;
    number = names.FindUserId(false, name);
    if (number != 0) return false;
    number = names.InternUserId(name);
    return true;
}

void CompileLibraryRoutine(const BuiltinTables& tables, const std::string& name, EXPR_RECORD& record, uint8_t& status) {
    std::string lowered = name;
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const uint16_t number = tables.userNames.InternUserId(lowered);
    tables.identifiers.DeclareGeneratedFunction(number, kByteSeparateRoutine, 0, type_code::Byte);
    // A switch's jump table "@goto<n>" belongs to its procedure, also as "@@goto<n>" in an #org
    // DEFAULT block.
    const size_t afterPrefix = lowered.find_first_not_of('@');
    const bool jumpTable =
        afterPrefix != std::string::npos && afterPrefix > 0 && lowered.compare(afterPrefix, 4, "goto") == 0;
    const uint8_t tableKind = jumpTable ? table_kind::OwnedTable : table_kind::ConstTable;
    tables.procedures.DefineProcedure(number, 0, 0, 0, record, status, tableKind, 0);
}

}  // namespace zul::compiler
