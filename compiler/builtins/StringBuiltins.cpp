// The string, memory and formatted-output built-ins: STRCPY, MEMCPY, MEMSET (also the block copy of a
// structure assignment), PRINTF, FPRINTF and SPRINTF.
//
// Copies run inline: FSR0 walks the destination, FSR1 a RAM source, the table pointer a string
// constant in program memory (with interrupts held off while it moves, and turned on again only when
// they were on). Counts and sizes above 255 copy in full through a 16-bit counter; a count of 0
// copies nothing.
#include "BuiltinHandlers.h"

#include "BuiltinLibrary.h"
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

constexpr uint8_t kGlobalEnableBit = 7;       // INTCON.GIE
constexpr uint32_t kByteTableElements = 256;  // a longer table takes a 16-bit start index
// Unrolled string-constant copies: at most this many bytes stored directly, or through a pointer.
constexpr int32_t kUnrolledDirect = 6;
constexpr int32_t kUnrolledThroughPointer = 5;

OPERAND_RECORD reg(uint16_t address) { return NewRegOperand(address); }
OPERAND_RECORD scratchByte(uint16_t pseudo) { return NewRegOperand(pseudo); }

bool isString(const OPERAND_RECORD& operand) { return operand.kind == ok::Str; }

void loadDestination(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& destination) {
    const BuiltinRegisters& registers = BuiltinRegistersOf(session);
    if (destination.kind == ok::Addr && destination.value == registers.indf0) return;  // FSR0 already points at it
    LoadPointer(session, record, registers.fsr0l, destination);
}

// Destination and RAM source: a value held in W is taken before the other load changes W.
void loadDestinationAndSource(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& destination,
                              const OPERAND_RECORD& source) {
    const uint16_t fsr1l = BuiltinRegistersOf(session).fsr1l;
    if (destination.kind == ok::W) {
        loadDestination(session, record, destination);
        LoadPointer(session, record, fsr1l, source);
    } else {
        LoadPointer(session, record, fsr1l, source);
        loadDestination(session, record, destination);
    }
}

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

namespace {

// Interrupts off for the table pointer's walk; t keeps INTCON.
uint8_t holdInterrupts(CompileSession& session, EXPR_RECORD& record) {
    const BuiltinRegisters& registers = BuiltinRegistersOf(session);
    const uint8_t saved = ReserveScratchByte(session, record);
    PushInstruction(session, record, Op::MovFF, reg(registers.intcon));
    PushInstruction(session, record, Op::SecondWord, NewScratchOperand(saved));
    PushBitInstruction(session, record, Op::BCF, registers.intcon, kGlobalEnableBit);
    return saved;
}

void releaseInterrupts(CompileSession& session, EXPR_RECORD& record, uint8_t saved) {
    const BuiltinRegisters& registers = BuiltinRegistersOf(session);
    PushBitInstruction(session, record, Op::BTFSC, NewScratchOperand(saved), kGlobalEnableBit);
    PushBitInstruction(session, record, Op::BSF, registers.intcon, kGlobalEnableBit);
    FreeScratch(record, session.types(), saved, Byte);
}

// Reads the start element through the table's routine, then steps the table pointer back onto it,
// so that the loop's TBLRD*+ reads it first.
void pointTableAtStart(CompileSession& session, EXPR_RECORD& record, const TableSource& source) {
    const BuiltinRegisters& registers = BuiltinRegistersOf(session);
    if (source.large) {
        const OPERAND_RECORD high =
            source.known ? NewConstOperand((source.start >> 8) & 0xFF) : ByteOf(source.index, 1);
        PushAssign(record, reg(registers.tblptrh), high);
    }
    PushAssign(record, NewWOperand(), source.known ? NewConstOperand(source.start & 0xFF) : ByteOf(source.index, 0));
    PushTableCall(session, record, source.table);
    PushInstruction(session, record, Op::TblRdPostDec);
}

// RAM to RAM: the byte is tested before the copy moves both pointers on.
void copyStringFromRam(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& destination,
                       const OPERAND_RECORD& source) {
    const BuiltinRegisters& registers = BuiltinRegistersOf(session);
    const uint16_t loop = session.labels().NewLabel();
    loadDestinationAndSource(session, record, destination, source);
    PushInstruction(session, record, Op::MovF, reg(registers.indf1), Dest::F);
    SetItemLabel(record, loop);
    PushAssign(record, reg(registers.postinc0), reg(registers.postinc1));
    PushBitInstruction(session, record, Op::BTFSS, registers.status, kZeroBit);
    PushJump(session, record, loop);
}

void copyStringFromTable(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& destination,
                         const TableSource& source) {
    const BuiltinRegisters& registers = BuiltinRegistersOf(session);
    const uint16_t loop = session.labels().NewLabel();
    loadDestination(session, record, destination);
    const uint8_t saved = holdInterrupts(session, record);
    pointTableAtStart(session, record, source);
    PushInstruction(session, record, Op::TblRdPostInc);
    SetItemLabel(record, loop);
    PushInstruction(session, record, Op::MovF, reg(registers.tablat), Dest::W);
    PushInstruction(session, record, Op::MovWF, reg(registers.postinc0));
    PushInstruction(session, record, Op::IorLW, NewConstOperand(0));
    PushBitInstruction(session, record, Op::BTFSS, registers.status, kZeroBit);
    PushJump(session, record, loop);
    releaseInterrupts(session, record, saved);
}

void copyBlockFromTable(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& destination,
                        const TableSource& source, const OPERAND_RECORD& count) {
    const BuiltinRegisters& registers = BuiltinRegistersOf(session);
    const ProcedureStore& store = session.procedures();
    if (count.kind == ok::Const && (count.value & 0xFFFF) == 0) return;
    if (count.kind == ok::Const && source.known) {
        const int32_t n = count.value & 0xFFFF;
        const bool direct = IsDirectCopyOperand(destination);
        if (n <= (direct ? kUnrolledDirect : kUnrolledThroughPointer)) {
            if (!direct) loadDestination(session, record, destination);
            for (int32_t k = 0; k < n; ++k) {
                const OPERAND_RECORD byte = NewConstOperand(
                    store.GetConstTableValue(source.table, static_cast<uint32_t>(source.start + k)) & 0xFF);
                if (direct)
                    PushAssign(record, DirectCopyByte(destination, k), byte);
                else
                    PushAssign(record, reg(k + 1 < n ? registers.postinc0 : registers.indf0), byte);
            }
            return;
        }
    }
    const uint16_t loop = session.labels().NewLabel();
    const uint16_t end = session.labels().NewLabel();
    // The count is tested before interrupts go off, so that a count of 0 leaves them as they were.
    const CountedLoop counter = LoadCount(session, record, count, end, false);
    loadDestination(session, record, destination);
    const uint8_t saved = holdInterrupts(session, record);
    pointTableAtStart(session, record, source);
    PushInstruction(session, record, Op::TblRdPostInc);
    SetItemLabel(record, loop);
    PushAssign(record, reg(registers.postinc0), reg(registers.tablat));
    CloseCountedLoop(session, record, counter, loop);
    releaseInterrupts(session, record, saved);
    PushLabelHere(record, end);
}

void copyBlockFromRam(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& destination,
                      const OPERAND_RECORD& source, const OPERAND_RECORD& count) {
    const BuiltinRegisters& registers = BuiltinRegistersOf(session);
    if (count.kind == ok::Const && (count.value & 0xFFFF) == 0) return;
    loadDestinationAndSource(session, record, destination, source);
    if (count.kind == ok::Const && (count.value & 0xFFFF) == 1) {
        PushAssign(record, reg(registers.postinc0), reg(registers.postinc1));
        return;
    }
    const uint16_t loop = session.labels().NewLabel();
    const uint16_t end = session.labels().NewLabel();
    const CountedLoop counter = LoadCount(session, record, count, end, false);
    PushAssign(record, reg(registers.postinc0), reg(registers.postinc1));
    SetItemLabel(record, loop);
    CloseCountedLoop(session, record, counter, loop);
    PushLabelHere(record, end);
}

}  // namespace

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

namespace {

// The value (a constant or S1) through POSTINC0.
void fill(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& destination, const OPERAND_RECORD& value,
          const OPERAND_RECORD& count) {
    loadDestination(session, record, destination);
    const uint16_t loop = session.labels().NewLabel();
    const uint16_t end = session.labels().NewLabel();
    const CountedLoop counter = LoadCount(session, record, count, end, false);
    PushAssign(record, reg(BuiltinRegistersOf(session).postinc0), value);
    SetItemLabel(record, loop);
    CloseCountedLoop(session, record, counter, loop);
    PushLabelHere(record, end);
}

// FSR0 walks the destination, FSR1 a RAM source, the table pointer a string constant.
const CopyForms kCopyForms = {copyStringFromRam, copyStringFromTable, copyBlockFromRam, copyBlockFromTable, fill};

}  // namespace

// STRCPY(destination, source): up to and including the terminating zero.
void StrcpyHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments, uint16_t) {
    CompileStrcpy(session, record, arguments, kCopyForms);
}

// MEMCPY(destination, source, count).
void MemcpyBuiltinHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                          uint16_t) {
    CompileMemcpy(session, record, arguments, kCopyForms);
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

// MEMSET(destination, value, count).
void MemsetHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments, uint16_t) {
    CompileMemset(session, record, arguments, kCopyForms);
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
    if (registers.postinc0 != 0) {
        PushInstruction(session, body, Op::MovWF, reg(registers.postinc0));
    } else {
        PushInstruction(session, body, Op::MovWF, reg(registers.indf0));
        PushInstruction(session, body, Op::IncF, reg(registers.fsr0l), Dest::F);
    }
    PushInstruction(session, body, Op::ClrF, reg(registers.indf0));
    OPERAND_RECORD low = target;
    low.kind = ok::Var;
    low.type = Byte;
    OPERAND_RECORD high = low;
    high.offset = static_cast<int16_t>(high.offset + 1);
    if (session.part().PointerSize() == 2 && HasInstruction(session, Op::InFSNZ)) {
        PushInstruction(session, body, Op::InFSNZ, low, Dest::F);
        PushInstruction(session, body, Op::IncF, high, Dest::F);
    } else if (session.part().PointerSize() == 2) {
        PushInstruction(session, body, Op::IncF, low, Dest::F);
        PushBitInstruction(session, body, Op::BTFSC, registers.status, kZeroBit);
        PushInstruction(session, body, Op::IncF, high, Dest::F);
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
