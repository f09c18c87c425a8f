// The character built-ins of the #use rs232 streams: PUTCHAR, PUTS, GETCH, GETS, KBHIT, SETUP_UART
// and SET_UART_SPEED. A stream argument, when given, is the last argument: a constant naming a
// defined stream (else error 115); without it the output built-ins use STDOUT and the others STDIN.
#include "BuiltinHandlers.h"

#include "BuiltinLibrary.h"
#include "BuiltinSequences.h"
#include "BuiltinSupport.h"
#include "CodeLabels.h"
#include "BuiltinTables.h"
#include "Diagnostics.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "RuntimeRoutines.h"
#include "SelectedPart.h"
#include "Target.h"
#include "Types.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;
namespace ok = operand_kind;

namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kSpenBit = 7, kCrenBit = 4, kAddenBit = 3;
constexpr int32_t kLargestStoredLine = 255;  // a GETS limit counts in one byte

// The stream the built-in works on: its last argument when there are more than `plain`, else the
// default.
uint8_t streamOf(const BuiltinTables& tables, std::span<const OPERAND_RECORD> arguments, size_t plain, bool output) {
    const SerialStreams& serial = tables.builtins().serial();
    if (arguments.size() <= plain) return output ? serial.stdoutStream() : serial.stdinStream();
    const OPERAND_RECORD& last = arguments.back();
    if (last.kind != ok::Const || last.value < 1 || last.value > serial.count()) throw Ecerror(code::StreamOutOfRange);
    return static_cast<uint8_t>(last.value);
}

// The size of an array named directly (its address), else 0.
int32_t arrayBytes(const BuiltinTables& tables, const OPERAND_RECORD& buffer) {
    if (!IsAnyOf(buffer.kind, {ok::VarAddress, ok::Var}) || buffer.offset != 0) return 0;
    const IdentifierTable& identifiers = tables.identifiers;
    const uint16_t id = static_cast<uint16_t>(buffer.value);
    if (!identifiers.IsDeclaredId(id)) return 0;
    const ID_ENTRY& entry = identifiers.entry(id);
    if (entry.kind != id_kind::Var || (entry.attributes & AttributeBit(id_attr::Array)) == 0) return 0;
    return static_cast<int32_t>(entry.bits / 8);
}

// The character read from the stream into W: the inline get of a hardware stream, else a call of its
// get routine (its result S2 moved to W).
void getCharacter(const BuiltinTables& tables, EXPR_RECORD& record, const Rs232Stream& stream) {
    if (stream.hardware && !stream.hwGetRoutineMade) {
        tables.builtins().serial().GetInline(record, stream);
        return;
    }
    CallLibraryRoutine(tables, record, stream.getRoutine, NewNoneOperand(), NewWOperand(), NewNoneOperand());
}

}  // namespace

// PUTCHAR(c [, stream]).
void PutcharHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                    uint16_t) {
    const uint8_t n = streamOf(tables, arguments, 1, true);
    const OPERAND_RECORD& c = arguments[0];
    if (!IsAnyOf(c.kind, {ok::Const, ok::Var, ok::Addr, ok::Dyn, ok::W}))
        throw Ecerror(code::NumericExpressionExpected);
    CallLibraryRoutine(tables, record, tables.builtins().serial().stream(n).putRoutine, c, NewNoneOperand(),
                       NewNoneOperand());
}

// PUTS(string [, stream]): the string, then a carriage return and a line feed.
void PutsHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                 uint16_t) {
    const uint8_t n = streamOf(tables, arguments, 1, true);
    const uint16_t put = tables.builtins().serial().stream(n).putRoutine;
    uint8_t status = code::NoErrors;
    CompileStringArgument(tables, record, put, arguments[0], status);
    if (status != code::NoErrors) throw Ecerror(status, tables.diagnostics.errorContext());
    for (uint8_t c : {kCarriageReturn, kLineFeed})
        CallLibraryRoutine(tables, record, put, NewConstOperand(c), NewNoneOperand(), NewNoneOperand());
}

// GETCH([stream]): the character as W.
void GetchHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                  uint16_t) {
    const Rs232Stream& stream = tables.builtins().serial().stream(streamOf(tables, arguments, 0, false));
    getCharacter(tables, record, stream);
    PushNoValue(record);
}

// GETS(buffer [, limit], stream) / GETS(buffer): characters into the buffer up to the carriage return,
// which is stored as the terminating 0. When the buffer is an array or a limit is given, at most its
// size - 1 characters are stored; the rest of the line is read and dropped.
void GetsHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                 uint16_t) {
    const OPERAND_RECORD& buffer = arguments[0];
    if (buffer.kind == ok::Const || buffer.kind == ok::Str) throw Ecerror(code::ExpectingLvalue);
    const Rs232Stream& stream = tables.builtins().serial().stream(streamOf(tables, arguments, 1, false));
    int32_t limit = 0;
    if (arguments.size() == 3) {
        limit = ConstantArgument(arguments, 1, code::NumericExpressionExpected);
        if (limit < 1) throw Ecerror(code::UseValueOutOfRange, "GETS limit");
    } else {
        limit = arrayBytes(tables, buffer);
    }
    const BuiltinRegisters& registers = BuiltinRegistersOf(tables);
    record.fsrItem = 0;
    const OPERAND_RECORD character = NewScratchOperand(ReserveScratchByte(tables, record));
    OPERAND_RECORD room;
    if (limit > 0) {
        room = NewScratchOperand(ReserveScratchByte(tables, record));
        PushAssign(record, room, NewConstOperand(std::min(limit - 1, kLargestStoredLine)));
    }
    LoadPointer(tables, record, registers.fsr0l, PointerValueOf(tables, buffer));
    // A get routine may use FSR0 (the software streams count their delays in it): it is kept, both
    // bytes where it has two.
    const bool keepPointer = !(stream.hardware && !stream.hwGetRoutineMade);
    const bool twoBytes = registers.fsr0h != 0;
    OPERAND_RECORD savedLow, savedHigh;
    if (keepPointer) {
        savedLow = NewScratchOperand(ReserveScratchByte(tables, record));
        if (twoBytes) savedHigh = NewScratchOperand(ReserveScratchByte(tables, record));
    }
    const uint16_t loop = tables.labels.NewLabel();
    const uint16_t end = tables.labels.NewLabel();
    PushLabelHere(record, loop);
    if (keepPointer) {
        PushAssign(record, savedLow, NewRegOperand(registers.fsr0l));
        if (twoBytes) PushAssign(record, savedHigh, NewRegOperand(registers.fsr0h));
    }
    getCharacter(tables, record, stream);
    PushInstruction(tables, record, Op::MovWF, character);
    if (keepPointer) {
        PushAssign(record, NewRegOperand(registers.fsr0l), savedLow);
        if (twoBytes) PushAssign(record, NewRegOperand(registers.fsr0h), savedHigh);
    }
    record.fsrItem = 0;
    PushInstruction(tables, record, Op::MovF, character);
    PushInstruction(tables, record, Op::XorLW, NewConstOperand(kCarriageReturn));
    PushBitInstruction(tables, record, Op::BTFSC, registers.status, kZeroBit);
    PushJump(tables, record, end);
    if (limit > 0) {
        PushInstruction(tables, record, Op::MovF, room, Dest::F);
        PushBitInstruction(tables, record, Op::BTFSC, registers.status, kZeroBit);
        PushJump(tables, record, loop);
        PushInstruction(tables, record, Op::DecF, room, Dest::F);
    }
    PushInstruction(tables, record, Op::MovF, character);
    BuiltinSequencesOf(tables).PushStoreAndStep(tables, record);
    PushJump(tables, record, loop);
    PushLabelHere(record, end);
    PushInstruction(tables, record, Op::ClrF, NewRegOperand(registers.indf0));
    record.fsrItem = 0;
    PushNoValue(record);
}

// KBHIT([stream]): true while a received character waits (hardware), or while the receive line holds
// a start bit (software; a stream without pins always has one).
void KbhitHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                  uint16_t) {
    const Rs232Stream& stream = tables.builtins().serial().stream(streamOf(tables, arguments, 0, false));
    CodeLabels& labels = tables.labels;
    if (!stream.hardware && stream.rcvPin == 0) {
        record.item(PushExprItem(record)).a = NewConstOperand(1);
        return;
    }
    const uint16_t bit = stream.hardware ? stream.rcifBit : stream.rcvPin;
    const uint8_t kind = stream.hardware || !stream.notInverted ? pr_kind::BitTest : pr_kind::NotBitTest;
    PushOp3(record, kind, RegisterBitOperand(static_cast<uint16_t>(bit / 8), static_cast<uint8_t>(bit % 8)),
            NewLabelOperand(labels.NewLabel()), NewLabelOperand(labels.NewLabel()));
}

// SETUP_UART(value [, stream]) and SET_UART_SPEED(value [, stream]): 0 turns the UART off, 1 on; 2
// turns address detection on, 3 and 4 off; a larger value is a new baud rate.
void SetupUartHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                      uint16_t) {
    const uint8_t n = streamOf(tables, arguments, 1, false);
    const int32_t value = ConstantArgument(arguments, 0, code::NumericExpressionExpected);
    SerialStreams& serial = tables.builtins().serial();
    Rs232Stream& stream = serial.stream(n);
    if (!stream.hardware) throw Ecerror(code::UseValueOutOfRange, "UART does not have the feature");
    if (value == 0 || value == 1) {
        const Op op = value == 1 ? Op::BSF : Op::BCF;
        PushBitInstruction(tables, record, op, stream.rcsta, kSpenBit);
        PushBitInstruction(tables, record, op, stream.rcsta, kCrenBit);
    } else if (value > 4) {
        Rs232Stream changed = stream;
        changed.baud = value;
        serial.SetupUartBaud(record, changed, false);
        stream.baud = value;
    } else {
        if (tables.part.AuartCount() == 0) throw Ecerror(code::UseValueOutOfRange, "UART does not have the feature");
        PushBitInstruction(tables, record, value == 2 ? Op::BSF : Op::BCF, stream.rcsta, kAddenBit);
    }
    PushNoValue(record);
}

}  // namespace zul::compiler
