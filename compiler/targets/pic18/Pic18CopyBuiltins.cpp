// The PIC18 copy built-ins: STRCPY, MEMCPY (also the block copy of a structure assignment) and
// MEMSET, the PIC18 CopyForms of the shared copies (CopySupport.h).
//
// Copies run inline: FSR0 walks the destination, FSR1 a RAM source, the table pointer a string
// constant in program memory (with interrupts held off while it moves, and turned on again only when
// they were on). Counts and sizes above 255 copy in full through a 16-bit counter; a count of 0
// copies nothing.
#include "Pic18Builtins.h"
#include "Pic18BuiltinSequences.h"

#include "BuiltinSupport.h"
#include "CodeLabels.h"
#include "CompileSession.h"
#include "CopySupport.h"
#include "PartModelRules.h"
#include "ProcedureStore.h"
#include "Types.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;
namespace ok = operand_kind;
using namespace type_code;

namespace {

constexpr uint8_t kCopyGlobalEnableBit = 7;  // INTCON.GIE
// Unrolled string-constant copies: at most this many bytes stored directly, or through a pointer.
constexpr int32_t kCopyUnrolledDirect = 6;
constexpr int32_t kCopyUnrolledThroughPointer = 5;

void loadCopyDestination(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& destination) {
    const BuiltinRegisters& registers = BuiltinRegistersOf(session);
    if (destination.kind == ok::Addr && destination.value == registers.indf0) return;  // FSR0 already points at it
    LoadPointer(session, record, registers.fsr0l, destination);
}

// Destination and RAM source: a value held in W is taken before the other load changes W.
void loadCopyDestinationAndSource(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& destination,
                                  const OPERAND_RECORD& source) {
    const uint16_t fsr1l = kPic18Fsr1.low;
    if (destination.kind == ok::W) {
        loadCopyDestination(session, record, destination);
        LoadPointer(session, record, fsr1l, source);
    } else {
        LoadPointer(session, record, fsr1l, source);
        loadCopyDestination(session, record, destination);
    }
}

// Interrupts off for the table pointer's walk; t keeps INTCON.
uint8_t holdInterruptsForTable(CompileSession& session, EXPR_RECORD& record) {
    const BuiltinRegisters& registers = BuiltinRegistersOf(session);
    const uint8_t saved = ReserveScratchByte(session, record);
    PushInstruction(session, record, Op::MovFF, NewRegOperand(registers.intcon));
    PushInstruction(session, record, Op::SecondWord, NewScratchOperand(saved));
    PushBitInstruction(session, record, Op::BCF, registers.intcon, kCopyGlobalEnableBit);
    return saved;
}

void releaseInterruptsAfterTable(CompileSession& session, EXPR_RECORD& record, uint8_t saved) {
    const BuiltinRegisters& registers = BuiltinRegistersOf(session);
    PushBitInstruction(session, record, Op::BTFSC, NewScratchOperand(saved), kCopyGlobalEnableBit);
    PushBitInstruction(session, record, Op::BSF, registers.intcon, kCopyGlobalEnableBit);
    FreeScratch(record, session.types(), saved, Byte);
}

// Reads the start element through the table's routine, then steps the table pointer back onto it,
// so that the loop's TBLRD*+ reads it first.
void pointTableAtStart(CompileSession& session, EXPR_RECORD& record, const TableSource& source) {
    const BuiltinRegisters& registers = BuiltinRegistersOf(session);
    if (source.large) {
        const OPERAND_RECORD high =
            source.known ? NewConstOperand((source.start >> 8) & 0xFF) : ByteOf(source.index, 1);
        PushAssign(record, NewRegOperand(kPic18Table.tblptrh), high);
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
    loadCopyDestinationAndSource(session, record, destination, source);
    PushInstruction(session, record, Op::MovF, NewRegOperand(kPic18Fsr1.indirect), Dest::F);
    SetItemLabel(record, loop);
    PushAssign(record, NewRegOperand(kPic18Fsr0.postinc0), NewRegOperand(kPic18Fsr1.postIncrement));
    PushBitInstruction(session, record, Op::BTFSS, registers.status, kZeroBit);
    PushJump(session, record, loop);
}

void copyStringFromTable(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& destination,
                         const TableSource& source) {
    const BuiltinRegisters& registers = BuiltinRegistersOf(session);
    const uint16_t loop = session.labels().NewLabel();
    loadCopyDestination(session, record, destination);
    const uint8_t saved = holdInterruptsForTable(session, record);
    pointTableAtStart(session, record, source);
    PushInstruction(session, record, Op::TblRdPostInc);
    SetItemLabel(record, loop);
    PushInstruction(session, record, Op::MovF, NewRegOperand(kPic18Table.tablat), Dest::W);
    PushInstruction(session, record, Op::MovWF, NewRegOperand(kPic18Fsr0.postinc0));
    PushInstruction(session, record, Op::IorLW, NewConstOperand(0));
    PushBitInstruction(session, record, Op::BTFSS, registers.status, kZeroBit);
    PushJump(session, record, loop);
    releaseInterruptsAfterTable(session, record, saved);
}

void copyBlockFromTable(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& destination,
                        const TableSource& source, const OPERAND_RECORD& count) {
    const BuiltinRegisters& registers = BuiltinRegistersOf(session);
    const ProcedureStore& store = session.procedures();
    if (count.kind == ok::Const && (count.value & 0xFFFF) == 0) return;
    if (count.kind == ok::Const && source.known) {
        const int32_t n = count.value & 0xFFFF;
        const bool direct = IsDirectCopyOperand(destination);
        if (n <= (direct ? kCopyUnrolledDirect : kCopyUnrolledThroughPointer)) {
            if (!direct) loadCopyDestination(session, record, destination);
            for (int32_t k = 0; k < n; ++k) {
                const OPERAND_RECORD byte = NewConstOperand(
                    store.GetConstTableValue(source.table, static_cast<uint32_t>(source.start + k)) & 0xFF);
                if (direct)
                    PushAssign(record, DirectCopyByte(destination, k), byte);
                else
                    PushAssign(record, NewRegOperand(k + 1 < n ? kPic18Fsr0.postinc0 : registers.indf0), byte);
            }
            return;
        }
    }
    const uint16_t loop = session.labels().NewLabel();
    const uint16_t end = session.labels().NewLabel();
    // The count is tested before interrupts go off, so that a count of 0 leaves them as they were.
    const CountedLoop counter = LoadCount(session, record, count, end, false);
    loadCopyDestination(session, record, destination);
    const uint8_t saved = holdInterruptsForTable(session, record);
    pointTableAtStart(session, record, source);
    PushInstruction(session, record, Op::TblRdPostInc);
    SetItemLabel(record, loop);
    PushAssign(record, NewRegOperand(kPic18Fsr0.postinc0), NewRegOperand(kPic18Table.tablat));
    CloseCountedLoop(session, record, counter, loop);
    releaseInterruptsAfterTable(session, record, saved);
    PushLabelHere(record, end);
}

void copyBlockFromRam(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& destination,
                      const OPERAND_RECORD& source, const OPERAND_RECORD& count) {
    if (count.kind == ok::Const && (count.value & 0xFFFF) == 0) return;
    loadCopyDestinationAndSource(session, record, destination, source);
    if (count.kind == ok::Const && (count.value & 0xFFFF) == 1) {
        PushAssign(record, NewRegOperand(kPic18Fsr0.postinc0), NewRegOperand(kPic18Fsr1.postIncrement));
        return;
    }
    const uint16_t loop = session.labels().NewLabel();
    const uint16_t end = session.labels().NewLabel();
    const CountedLoop counter = LoadCount(session, record, count, end, false);
    PushAssign(record, NewRegOperand(kPic18Fsr0.postinc0), NewRegOperand(kPic18Fsr1.postIncrement));
    SetItemLabel(record, loop);
    CloseCountedLoop(session, record, counter, loop);
    PushLabelHere(record, end);
}

// The value (a constant or S1) through POSTINC0.
void fillThroughPostinc0(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& destination,
                         const OPERAND_RECORD& value, const OPERAND_RECORD& count) {
    loadCopyDestination(session, record, destination);
    const uint16_t loop = session.labels().NewLabel();
    const uint16_t end = session.labels().NewLabel();
    const CountedLoop counter = LoadCount(session, record, count, end, false);
    PushAssign(record, NewRegOperand(kPic18Fsr0.postinc0), value);
    SetItemLabel(record, loop);
    CloseCountedLoop(session, record, counter, loop);
    PushLabelHere(record, end);
}

// FSR0 walks the destination, FSR1 a RAM source, the table pointer a string constant.
const CopyForms kPic18CopyForms = {copyStringFromRam, copyStringFromTable, copyBlockFromRam, copyBlockFromTable,
                                   fillThroughPostinc0};

}  // namespace

// STRCPY(destination, source): up to and including the terminating zero.
void Pic18StrcpyHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                        uint16_t) {
    CompileStrcpy(session, record, arguments, kPic18CopyForms);
}

// MEMCPY(destination, source, count).
void Pic18MemcpyHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                        uint16_t) {
    CompileMemcpy(session, record, arguments, kPic18CopyForms);
}

// MEMSET(destination, value, count).
void Pic18MemsetHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                        uint16_t) {
    CompileMemset(session, record, arguments, kPic18CopyForms);
}

}  // namespace zul::compiler
