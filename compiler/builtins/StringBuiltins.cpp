// The string, memory and formatted-output built-ins: what the copies of every core share (STRCPY,
// MEMCPY, MEMSET and the block copy of a structure assignment: the argument checks and the string
// constant's table; each core's CopyForms move the bytes), PRINTF, FPRINTF and SPRINTF.
#include "BuiltinHandlers.h"

#include "BuiltinLibrary.h"
#include "BuiltinSequences.h"
#include "BuiltinSupport.h"
#include "CopySupport.h"
#include "CodeLabels.h"
#include "CompileSession.h"
#include "Diagnostics.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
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

TableSource TableSourceOf(CompileSession& session, const EXPR_RECORD& record, const OPERAND_RECORD& string) {
    TableSource source;
    source.table = static_cast<uint32_t>(string.value);
    source.large = session.procedures().ConstTableLength(source.table) > kByteTableElements;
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

void PushTableCall(CompileSession& session, EXPR_RECORD& record, uint32_t table) {
    uint8_t status = code::NoErrors;
    const uint16_t name = session.userNames().FindUserId(false, "@const" + std::to_string(table));
    const uint16_t id = session.identifiers().FindFunctionOrError(name, status);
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

void CompileStrcpy(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                   const CopyForms& forms) {
    CheckNotString(arguments[0]);
    record.fsrItem = 0;
    const OPERAND_RECORD destination = PointerValueOf(session, arguments[0]);
    if (isString(arguments[1]))
        forms.stringFromTable(session, record, destination, TableSourceOf(session, record, arguments[1]));
    else
        forms.stringFromRam(session, record, destination, PointerValueOf(session, arguments[1]));
    PushNoValue(record);
}

void CompileMemcpy(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                   const CopyForms& forms) {
    CheckNotString(arguments[0]);
    CheckNotString(arguments[2]);
    record.fsrItem = 0;
    const OPERAND_RECORD destination = PointerValueOf(session, arguments[0]);
    if (isString(arguments[1]))
        forms.blockFromTable(session, record, destination, TableSourceOf(session, record, arguments[1]), arguments[2]);
    else
        forms.blockFromRam(session, record, destination, PointerValueOf(session, arguments[1]), arguments[2]);
    PushNoValue(record);
}

void CompileMemset(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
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
    forms.fill(session, record, PointerValueOf(session, arguments[0]), value, count);
    PushNoValue(record);
}

namespace {

void compilePrintf(CompileSession& session, EXPR_RECORD& record, uint16_t routine, size_t formatSlot,
                   std::span<const OPERAND_RECORD> arguments) {
    uint8_t status = code::NoErrors;
    CompilePrintf(session, record, routine, formatSlot, arguments, status);
    if (status != code::NoErrors) throw Ecerror(status, session.diagnostics().errorContext());
}

// The SPRINTF output routine: the character at @sprintf_string, then a 0 after it, and the pointer
// steps on. FSR0 moves (both bytes).
uint16_t sprintfOutputRoutine(CompileSession& session, const OPERAND_RECORD& target) {
    const std::string prefix = session.segmentMap().GetInternalLabelPrefix();
    uint16_t number = 0;
    if (!LookupOrAddUserId(session, prefix + "SPRINTF", number)) return number;
    const BuiltinRegisters& registers = BuiltinRegistersOf(session);
    const uint16_t id = session.identifiers().DeclareGeneratedFunction(number, 0, 1, Byte);
    EXPR_RECORD body;
    InitExprRecord(body);
    LoadPointer(session, body, registers.fsr0l, target);
    PushInstruction(session, body, Op::MovF, NewVarOperand(static_cast<uint16_t>(id + 1), 0, Byte));
    BuiltinSequencesOf(session).PushStoreAndStep(session, body);
    PushInstruction(session, body, Op::ClrF, reg(registers.indf0));
    OPERAND_RECORD low = target;
    low.kind = ok::Var;
    low.type = Byte;
    OPERAND_RECORD high = low;
    high.offset = static_cast<int16_t>(high.offset + 1);
    if (session.part().PointerSize() == 2) {
        BuiltinSequencesOf(session).PushIncrementPair(session, body, low, high);
    } else {
        PushInstruction(session, body, Op::IncF, low, Dest::F);
    }
    PushExprItem(body);
    uint8_t status = code::NoErrors;
    session.procedures().DefineProcedure(number, 0, 1, static_cast<int16_t>(session.builtins().RegistrationLine()),
                                         body, status, table_kind::Procedure, 0);
    if (status != code::NoErrors) throw Ecerror(status);
    return number;
}

}  // namespace

// PRINTF([routine,] format, arguments...): a routine given first (a label) takes the characters,
// else the put routine of STDOUT.
void PrintfHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments, uint16_t) {
    const bool routineGiven = !arguments.empty() && arguments[0].kind == ok::Lab;
    const uint16_t routine =
        routineGiven ? static_cast<uint16_t>(arguments[0].value) : session.builtins().StdoutPutRoutine();
    if (routine == 0) throw Ecerror(code::StdoutNotDefined);
    compilePrintf(session, record, routine, routineGiven ? 2 : 1, arguments);
}

// FPRINTF(stream, format, arguments...): the stream, a constant of a defined stream, takes the
// characters of this call.
void FprintfHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments, uint16_t) {
    BuiltinLibrary& library = session.builtins();
    if (arguments.empty() || arguments[0].kind != ok::Const || arguments[0].value < 1 ||
        arguments[0].value > library.StreamCount())
        throw Ecerror(code::StreamOutOfRange);
    compilePrintf(session, record, library.StreamPutRoutine(static_cast<uint8_t>(arguments[0].value)), 2, arguments);
}

// SPRINTF(string, format, arguments...): the characters go into RAM from the string's address on,
// through "@sprintf_string", which holds the address of the next one.
void SprintfHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments, uint16_t) {
    if (arguments.empty() || isString(arguments[0])) throw Ecerror(code::PointerToConstant);
    const uint8_t pointerSize = session.part().PointerSize() == 2 ? 2 : 1;
    const uint16_t name = session.userNames().InternUserId("@sprintf_string");
    uint16_t variable = session.identifiers().FindIdentifierAnyScope(name);
    if (variable == 0) variable = session.identifiers().DeclareGeneratedByteArray("@sprintf_string", pointerSize);
    const OPERAND_RECORD target = NewVarOperandTyped(variable, pointerSize == 2 ? PointerToByteType : Byte);
    OPERAND_RECORD address = PointerValueOf(session, arguments[0]);
    if (address.kind == ok::Const) address.type = pointerSize == 2 ? Word : Byte;
    PushAssign(record, target, address);
    const uint16_t routine = sprintfOutputRoutine(session, target);
    compilePrintf(session, record, routine, 2, arguments);
}

}  // namespace zul::compiler
