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
#include "BuiltinTables.h"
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

void loadCopyDestination(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& destination) {
    const BuiltinRegisters& registers = BuiltinRegistersOf(tables);
    if (destination.kind == ok::Addr && destination.value == registers.indf0) return;  // FSR0 already points at it
    LoadPointer(tables, record, registers.fsr0l, destination);
}

// Destination and RAM source: a value held in W is taken before the other load changes W.
void loadCopyDestinationAndSource(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& destination,
                                  const OPERAND_RECORD& source) {
    const uint16_t fsr1l = kPic18Fsr1.low;
    if (destination.kind == ok::W) {
        loadCopyDestination(tables, record, destination);
        LoadPointer(tables, record, fsr1l, source);
    } else {
        LoadPointer(tables, record, fsr1l, source);
        loadCopyDestination(tables, record, destination);
    }
}

// Interrupts off for the table pointer's walk; t keeps INTCON.
uint8_t holdInterruptsForTable(const BuiltinTables& tables, EXPR_RECORD& record) {
    const BuiltinRegisters& registers = BuiltinRegistersOf(tables);
    const uint8_t saved = ReserveScratchByte(tables, record);
    PushInstruction(tables, record, Op::MovFF, NewRegOperand(registers.intcon));
    PushInstruction(tables, record, Op::SecondWord, NewScratchOperand(saved));
    PushBitInstruction(tables, record, Op::BCF, registers.intcon, kCopyGlobalEnableBit);
    return saved;
}

void releaseInterruptsAfterTable(const BuiltinTables& tables, EXPR_RECORD& record, uint8_t saved) {
    const BuiltinRegisters& registers = BuiltinRegistersOf(tables);
    PushBitInstruction(tables, record, Op::BTFSC, NewScratchOperand(saved), kCopyGlobalEnableBit);
    PushBitInstruction(tables, record, Op::BSF, registers.intcon, kCopyGlobalEnableBit);
    FreeScratch(record, tables.types, saved, Byte);
}

// Reads the start element through the table's routine, then steps the table pointer back onto it,
// so that the loop's TBLRD*+ reads it first.
void pointTableAtStart(const BuiltinTables& tables, EXPR_RECORD& record, const TableSource& source) {
    if (source.large) {
        const OPERAND_RECORD high =
            source.known ? NewConstOperand((source.start >> 8) & 0xFF) : ByteOf(source.index, 1);
        PushAssign(record, NewRegOperand(kPic18Table.tblptrh), high);
    }
    PushAssign(record, NewWOperand(), source.known ? NewConstOperand(source.start & 0xFF) : ByteOf(source.index, 0));
    PushTableCall(tables, record, source.table);
    PushInstruction(tables, record, Op::TblRdPostDec);
}

// RAM to RAM: the byte is tested before the copy moves both pointers on.
void copyStringFromRam(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& destination,
                       const OPERAND_RECORD& source) {
    const BuiltinRegisters& registers = BuiltinRegistersOf(tables);
    const uint16_t loop = tables.labels.NewLabel();
    loadCopyDestinationAndSource(tables, record, destination, source);
    PushInstruction(tables, record, Op::MovF, NewRegOperand(kPic18Fsr1.indirect), Dest::F);
    SetItemLabel(record, loop);
    PushAssign(record, NewRegOperand(kPic18Fsr0.postinc0), NewRegOperand(kPic18Fsr1.postIncrement));
    PushBitInstruction(tables, record, Op::BTFSS, registers.status, kZeroBit);
    PushJump(tables, record, loop);
}

void copyStringFromTable(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& destination,
                         const TableSource& source) {
    const BuiltinRegisters& registers = BuiltinRegistersOf(tables);
    const uint16_t loop = tables.labels.NewLabel();
    loadCopyDestination(tables, record, destination);
    const uint8_t saved = holdInterruptsForTable(tables, record);
    pointTableAtStart(tables, record, source);
    PushInstruction(tables, record, Op::TblRdPostInc);
    SetItemLabel(record, loop);
    PushInstruction(tables, record, Op::MovF, NewRegOperand(kPic18Table.tablat), Dest::W);
    PushInstruction(tables, record, Op::MovWF, NewRegOperand(kPic18Fsr0.postinc0));
    PushInstruction(tables, record, Op::IorLW, NewConstOperand(0));
    PushBitInstruction(tables, record, Op::BTFSS, registers.status, kZeroBit);
    PushJump(tables, record, loop);
    releaseInterruptsAfterTable(tables, record, saved);
}

void copyBlockFromTable(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& destination,
                        const TableSource& source, const OPERAND_RECORD& count) {
    const BuiltinRegisters& registers = BuiltinRegistersOf(tables);
    const ProcedureStore& store = tables.procedures;
    if (count.kind == ok::Const && (count.value & 0xFFFF) == 0) return;
    if (count.kind == ok::Const && source.known) {
        const int32_t n = count.value & 0xFFFF;
        const bool direct = IsDirectCopyOperand(destination);
        if (n <= (direct ? kCopyUnrolledDirect : kCopyUnrolledThroughPointer)) {
            if (!direct) loadCopyDestination(tables, record, destination);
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
    const uint16_t loop = tables.labels.NewLabel();
    const uint16_t end = tables.labels.NewLabel();
    // The count is tested before interrupts go off, so that a count of 0 leaves them as they were.
    const CountedLoop counter = LoadCount(tables, record, count, end, false);
    loadCopyDestination(tables, record, destination);
    const uint8_t saved = holdInterruptsForTable(tables, record);
    pointTableAtStart(tables, record, source);
    PushInstruction(tables, record, Op::TblRdPostInc);
    SetItemLabel(record, loop);
    PushAssign(record, NewRegOperand(kPic18Fsr0.postinc0), NewRegOperand(kPic18Table.tablat));
    CloseCountedLoop(tables, record, counter, loop);
    releaseInterruptsAfterTable(tables, record, saved);
    PushLabelHere(record, end);
}

void copyBlockFromRam(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& destination,
                      const OPERAND_RECORD& source, const OPERAND_RECORD& count) {
    if (count.kind == ok::Const && (count.value & 0xFFFF) == 0) return;
    loadCopyDestinationAndSource(tables, record, destination, source);
    if (count.kind == ok::Const && (count.value & 0xFFFF) == 1) {
        PushAssign(record, NewRegOperand(kPic18Fsr0.postinc0), NewRegOperand(kPic18Fsr1.postIncrement));
        return;
    }
    const uint16_t loop = tables.labels.NewLabel();
    const uint16_t end = tables.labels.NewLabel();
    const CountedLoop counter = LoadCount(tables, record, count, end, false);
    PushAssign(record, NewRegOperand(kPic18Fsr0.postinc0), NewRegOperand(kPic18Fsr1.postIncrement));
    SetItemLabel(record, loop);
    CloseCountedLoop(tables, record, counter, loop);
    PushLabelHere(record, end);
}

// The value (a constant or S1) through POSTINC0.
void fillThroughPostinc0(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& destination,
                         const OPERAND_RECORD& value, const OPERAND_RECORD& count) {
    loadCopyDestination(tables, record, destination);
    const uint16_t loop = tables.labels.NewLabel();
    const uint16_t end = tables.labels.NewLabel();
    const CountedLoop counter = LoadCount(tables, record, count, end, false);
    PushAssign(record, NewRegOperand(kPic18Fsr0.postinc0), value);
    SetItemLabel(record, loop);
    CloseCountedLoop(tables, record, counter, loop);
    PushLabelHere(record, end);
}

// FSR0 walks the destination, FSR1 a RAM source, the table pointer a string constant.
const CopyForms kPic18CopyForms = {copyStringFromRam, copyStringFromTable, copyBlockFromRam, copyBlockFromTable,
                                   fillThroughPostinc0};

}  // namespace

// STRCPY(destination, source): up to and including the terminating zero.
void Pic18StrcpyHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                        uint16_t) {
    CompileStrcpy(tables, record, arguments, kPic18CopyForms);
}

// MEMCPY(destination, source, count).
void Pic18MemcpyHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                        uint16_t) {
    CompileMemcpy(tables, record, arguments, kPic18CopyForms);
}

// MEMSET(destination, value, count).
void Pic18MemsetHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                        uint16_t) {
    CompileMemset(tables, record, arguments, kPic18CopyForms);
}

}  // namespace zul::compiler
