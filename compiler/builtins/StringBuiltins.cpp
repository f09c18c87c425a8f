// The string, memory and formatted-output built-ins: what the copies of every core share (STRCPY,
// MEMCPY, MEMSET and the block copy of a structure assignment: the argument checks and the string
// constant's table; each core's CopyForms move the bytes), PRINTF, FPRINTF and SPRINTF.
#include "BuiltinHandlers.h"

#include "BuiltinLibrary.h"
#include "BuiltinSequences.h"
#include "BuiltinSupport.h"
#include "CopySupport.h"
#include "CodeLabels.h"
#include "BuiltinTables.h"
#include "Diagnostics.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "InterruptHold.h"
#include "ProcedureStore.h"
#include "RuntimeRoutines.h"
#include "SegmentMap.h"
#include "SelectedPart.h"
#include "Target.h"
#include "Types.h"
#include "UserNames.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;
namespace ok = operand_kind;
using namespace type_code;

namespace {

constexpr uint32_t kByteTableElements = 256;  // a longer table takes a 16-bit start index

OPERAND_RECORD reg(uint16_t address) { return NewRegOperand(address); }
OPERAND_RECORD scratchByte(uint16_t pseudo) { return NewRegOperand(pseudo); }

bool isString(const OPERAND_RECORD& operand) { return operand.kind == ok::Str; }

}  // namespace

TableSource TableSourceOf(const BuiltinTables& tables, const EXPR_RECORD& record, const OPERAND_RECORD& string) {
    TableSource source;
    source.table = static_cast<uint32_t>(string.value);
    source.large = tables.procedures.ConstTableLength(source.table) > kByteTableElements;
    if (string.offset > 0 && string.offset <= record.top) {
        const OPERAND_RECORD& start = record.item(static_cast<uint16_t>(string.offset)).a;
        if (start.kind == ok::Const)
            source.start = start.value;
        else {
            source.known = false;
            source.index = start;
        }
    }
    return source;
}

void PushTableCall(const BuiltinTables& tables, EXPR_RECORD& record, uint32_t table) {
    uint8_t status = code::NoErrors;
    const uint16_t name = tables.userNames.FindUserId(false, "@const" + std::to_string(table));
    const uint16_t id = tables.identifiers.FindFunctionOrError(name, status);
    if (status != code::NoErrors) throw Ecerror(status);
    PushCallStart(record, name, 0, id);
    PushCallEnd(record);
    PushWorkingItem(record, Byte);
}

bool IsDirectCopyOperand(const OPERAND_RECORD& operand) {
    return operand.kind == ok::Const || operand.kind == ok::VarAddress;
}

OPERAND_RECORD DirectCopyByte(const OPERAND_RECORD& operand, int32_t k) {
    if (operand.kind == ok::Const) return reg(static_cast<uint16_t>(operand.value + k));
    OPERAND_RECORD byte = operand;
    byte.kind = ok::Var;
    byte.type = Byte;
    byte.offset = static_cast<int16_t>(byte.offset + k);
    return byte;
}

void CheckNotString(const OPERAND_RECORD& operand) {
    if (isString(operand)) throw Ecerror(code::ExpectingLvalue);
}

void CompileStrcpy(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                   const CopyForms& forms) {
    CheckNotString(arguments[0]);
    record.fsrItem = 0;
    const OPERAND_RECORD destination = PointerValueOf(tables, arguments[0]);
    if (isString(arguments[1]))
        forms.stringFromTable(tables, record, destination, TableSourceOf(tables, record, arguments[1]));
    else
        forms.stringFromRam(tables, record, destination, PointerValueOf(tables, arguments[1]));
    PushNoValue(record);
}

void CompileMemcpy(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                   const CopyForms& forms) {
    CheckNotString(arguments[0]);
    CheckNotString(arguments[2]);
    record.fsrItem = 0;
    const OPERAND_RECORD destination = PointerValueOf(tables, arguments[0]);
    if (isString(arguments[1]))
        forms.blockFromTable(tables, record, destination, TableSourceOf(tables, record, arguments[1]), arguments[2]);
    else
        forms.blockFromRam(tables, record, destination, PointerValueOf(tables, arguments[1]), arguments[2]);
    PushNoValue(record);
}

void CompileMemset(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                   const CopyForms& forms) {
    if (arguments[0].kind == ok::Const) throw Ecerror(code::ExpectingLvalue);
    CheckNotString(arguments[0]);
    CheckNotString(arguments[1]);
    CheckNotString(arguments[2]);
    record.fsrItem = 0;
    const OPERAND_RECORD& count = arguments[2];
    if (count.kind == ok::Const && (count.value & 0xFFFF) == 0) {
        PushNoValue(record);
        return;
    }
    OPERAND_RECORD value = ByteOf(arguments[1], 0);
    if (value.kind != ok::Const) {
        PushAssign(record, scratchByte(pseudo_register::ScratchByte0), value);
        value = scratchByte(pseudo_register::ScratchByte0);
    }
    forms.fill(tables, record, PointerValueOf(tables, arguments[0]), value, count);
    PushNoValue(record);
}

namespace {

void compilePrintf(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t routine, size_t formatSlot,
                   std::span<const OPERAND_RECORD> arguments) {
    uint8_t status = code::NoErrors;
    CompilePrintf(tables, record, routine, formatSlot, arguments, status);
    if (status != code::NoErrors) throw Ecerror(status, tables.diagnostics.errorContext());
}

// The SPRINTF output routine: the character at @sprintf_string, then a 0 after it, and the pointer
// steps on. FSR0 moves (both bytes).
uint16_t sprintfOutputRoutine(const BuiltinTables& tables, const OPERAND_RECORD& target) {
    const std::string prefix = tables.segmentMap.GetInternalLabelPrefix();
    uint16_t number = 0;
    if (!LookupOrAddUserId(tables, prefix + "SPRINTF", number)) return number;
    const BuiltinRegisters& registers = BuiltinRegistersOf(tables);
    const uint16_t id = tables.identifiers.DeclareGeneratedFunction(number, 0, 1, Byte);
    EXPR_RECORD body;
    InitExprRecord(body);
    LoadPointer(tables, body, registers.fsr0l, target);
    PushInstruction(tables, body, Op::MovF, NewVarOperand(static_cast<uint16_t>(id + 1), 0, Byte));
    BuiltinSequencesOf(tables).PushStoreAndStep(tables, body);
    PushInstruction(tables, body, Op::ClrF, reg(registers.indf0));
    OPERAND_RECORD low = target;
    low.kind = ok::Var;
    low.type = Byte;
    OPERAND_RECORD high = low;
    high.offset = static_cast<int16_t>(high.offset + 1);
    if (tables.part.PointerSize() == 2) {
        BuiltinSequencesOf(tables).PushIncrementPair(tables, body, low, high);
    } else {
        PushInstruction(tables, body, Op::IncF, low, Dest::F);
    }
    PushExprItem(body);
    uint8_t status = code::NoErrors;
    tables.procedures.DefineProcedure(number, 0, 1, static_cast<int16_t>(tables.builtins().RegistrationLine()), body,
                                      status, table_kind::Procedure, 0);
    if (status != code::NoErrors) throw Ecerror(status);
    return number;
}

}  // namespace

// PRINTF([routine,] format, arguments...): a routine given first (a label) takes the characters,
// else the put routine of STDOUT.
void PrintfHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                   uint16_t) {
    const bool routineGiven = !arguments.empty() && arguments[0].kind == ok::Lab;
    const uint16_t routine =
        routineGiven ? static_cast<uint16_t>(arguments[0].value) : tables.builtins().StdoutPutRoutine();
    if (routine == 0) throw Ecerror(code::StdoutNotDefined);
    compilePrintf(tables, record, routine, routineGiven ? 2 : 1, arguments);
}

// FPRINTF(stream, format, arguments...): the stream, a constant of a defined stream, takes the
// characters of this call.
void FprintfHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                    uint16_t) {
    BuiltinLibrary& library = tables.builtins();
    if (arguments.empty() || arguments[0].kind != ok::Const || arguments[0].value < 1 ||
        arguments[0].value > library.StreamCount())
        throw Ecerror(code::StreamOutOfRange);
    compilePrintf(tables, record, library.StreamPutRoutine(static_cast<uint8_t>(arguments[0].value)), 2, arguments);
}

// SPRINTF(string, format, arguments...): the characters go into RAM from the string's address on,
// through "@sprintf_string", which holds the address of the next one.
void SprintfHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                    uint16_t) {
    if (arguments.empty() || isString(arguments[0])) throw Ecerror(code::PointerToConstant);
    const uint8_t pointerSize = tables.part.PointerSize() == 2 ? 2 : 1;
    const uint16_t name = tables.userNames.InternUserId("@sprintf_string");
    uint16_t variable = tables.identifiers.FindIdentifierAnyScope(name);
    if (variable == 0) variable = tables.identifiers.DeclareGeneratedByteArray("@sprintf_string", pointerSize);
    const OPERAND_RECORD target = NewVarOperandTyped(variable, pointerSize == 2 ? PointerToByteType : Byte);
    OPERAND_RECORD address = PointerValueOf(tables, arguments[0]);
    if (address.kind == ok::Const) address.type = pointerSize == 2 ? Word : Byte;
    PushAssign(record, target, address);
    const uint16_t store = record.top;
    const uint16_t routine = sprintfOutputRoutine(tables, target);
    compilePrintf(tables, record, routine, 2, arguments);
    // The statement's end: where interrupt code shares the output routine, the code generator holds
    // interrupts off from the store into the pointer up to this mark. A format that writes nothing
    // calls nothing and needs no mark.
    bool calls = false;
    for (uint16_t i = store + 1; i <= record.top && !calls; ++i) calls = record.item(i).kind == pr_kind::Function;
    if (!calls) return;
    // The empty items after the last call (the values of the calls, the place the last loop ends)
    // are left as the end of a statement leaves them, so that the mark follows the statement's last
    // item; the built-in's value comes after the mark.
    for (uint16_t i = record.top; i > store && record.item(i).kind == pr_kind::Nop; --i) {
        PR_ITEM& item = record.item(i);
        if (item.label == 0) {
            RemoveItem(record, i);
            continue;
        }
        const uint16_t label = item.label;
        item = PR_ITEM{};
        item.label = label;
    }
    PushOp3(record, pr_kind::CodeGenState, NewNoneOperand(), NewConstOperand(kInterruptHoldSelector),
            NewConstOperand(routine));
    PushNoValue(record);
}

}  // namespace zul::compiler
