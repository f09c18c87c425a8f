// The 14-bit copy built-ins: STRCPY, MEMCPY (also structure assignment) and MEMSET through FSR and
// INDF. One FSR serves both sides of a RAM-to-RAM copy: the two places are kept in pointer
// temporaries of the record and FSR is loaded from each in turn, the byte crossing over in S1. A
// string constant is read by calls of its RETLW table with the index in W. Counts are those of
// the shared copies: 0 copies nothing, above 255 a 16-bit counter in S2 and S3.
#include "WordCopyBuiltins.h"

#include "BuiltinSupport.h"
#include "CodeLabels.h"
#include "BuiltinTables.h"
#include "CopySupport.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "ProcedureStore.h"
#include "SelectedPart.h"
#include "Types.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;
namespace ok = operand_kind;

namespace {

constexpr uint16_t kFsr = 4;
constexpr uint16_t kIndf = 0;
// Unrolled copies: at most this many bytes between two places given directly, or through FSR.
constexpr int32_t kUnrolledRamDirect = 8;
constexpr int32_t kUnrolledTableDirect = 6;
constexpr int32_t kUnrolledThroughPointer = 5;

OPERAND_RECORD indf() { return NewRegOperand(kIndf); }
OPERAND_RECORD fsr() { return NewRegOperand(kFsr); }
OPERAND_RECORD s1() { return NewRegOperand(pseudo_register::ScratchByte0); }

bool isZeroCount(const OPERAND_RECORD& count) { return count.kind == ok::Const && (count.value & 0xFFFF) == 0; }

// A place held in FSR by the expression before the call (INDF as an address operand).
bool isHeldInFsr(const OPERAND_RECORD& place) { return place.kind == ok::Addr && place.value == kIndf; }

}  // namespace

// FSR := the pointer (IRP with it under 16-bit pointers).
void WordPointFsrAt(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& pointer) {
    OPERAND_RECORD target = fsr();
    OPERAND_RECORD value = pointer;
    if (tables.part.PointerSize() == 2) {
        target.type = PointerTypeTo(type_code::Byte);
        if (value.kind == ok::Const) value.type = type_code::Word;
    } else if (value.kind != ok::Const && value.kind != ok::VarAddress) {
        value = ByteOf(value, 0);
    }
    if (!isHeldInFsr(pointer)) PushAssign(record, target, value);
    record.fsrItem = 0;
}

namespace {

// A pointer temporary of the record holding the place.
OPERAND_RECORD pointerTemporary(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& place) {
    const uint16_t type = PointerTypeTo(type_code::Byte);
    uint8_t status = code::NoErrors;
    const uint8_t position = AllocScratch(record, tables.types, type, status);
    if (status != code::NoErrors) throw Ecerror(status);
    const OPERAND_RECORD temporary = NewScratchOperandTyped(position, type);
    OPERAND_RECORD value = isHeldInFsr(place) ? fsr() : place;
    if (isHeldInFsr(place) || value.kind == ok::Const) value.type = type;
    PushAssign(record, temporary, value);
    return temporary;
}

// Destination and source temporaries: a place held in W or FSR is taken before the other's load.
std::pair<OPERAND_RECORD, OPERAND_RECORD> pointerTemporaries(const BuiltinTables& tables, EXPR_RECORD& record,
                                                             const OPERAND_RECORD& destination,
                                                             const OPERAND_RECORD& source) {
    if (source.kind == ok::W || isHeldInFsr(source)) {
        const OPERAND_RECORD ps = pointerTemporary(tables, record, source);
        return {pointerTemporary(tables, record, destination), ps};
    }
    const OPERAND_RECORD pd = pointerTemporary(tables, record, destination);
    return {pd, pointerTemporary(tables, record, source)};
}

void step(EXPR_RECORD& record, const OPERAND_RECORD& pointer) {
    PushOp3(record, pr_kind::Inc, pointer, pointer, NewConstOperand(1));
}

void stepFsr(const BuiltinTables& tables, EXPR_RECORD& record) {
    PushInstruction(tables, record, Op::IncF, fsr(), Dest::F);
}

// The count of a copy loop; a wide count's outer counter is S3, which needs the large scratch area.
CountedLoop loadCount(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& count, uint16_t end) {
    const bool wide =
        count.kind == ok::Const ? (count.value & 0xFFFF) > 0xFF : tables.types.TypeByteSize(count.type) >= 2;
    if (wide) tables.part.UseLargeScratch();
    return LoadCount(tables, record, count, end, false);
}

// One byte from one place to the other, through S1 (FSR serves both).
void crossByte(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& pd, const OPERAND_RECORD& ps) {
    WordPointFsrAt(tables, record, ps);
    PushAssign(record, s1(), indf());
    WordPointFsrAt(tables, record, pd);
    PushAssign(record, indf(), s1());
}

// The element number of a table read: one byte, or two for a table of more than 256 elements,
// whose reader takes the high byte in S4 (in bank 0, where every call enters).
struct TableIndex {
    OPERAND_RECORD low;
    OPERAND_RECORD high;
    bool large = false;
};

TableIndex tableIndex(const BuiltinTables& tables, EXPR_RECORD& record, const TableSource& source) {
    TableIndex index;
    index.large = source.large;
    index.low = NewScratchOperandTyped(ReserveScratchByte(tables, record), type_code::Byte);
    PushAssign(record, index.low, source.known ? NewConstOperand(source.start & 0xFF) : ByteOf(source.index, 0));
    if (!source.large) return index;
    tables.part.UseLargeScratch();
    index.high = NewScratchOperandTyped(ReserveScratchByte(tables, record), type_code::Byte);
    const bool wideIndex = !source.known && tables.types.TypeByteSize(source.index.type) >= 2;
    PushAssign(record, index.high,
               source.known ? NewConstOperand((source.start >> 8) & 0xFF)
               : wideIndex  ? ByteOf(source.index, 1)
                            : NewConstOperand(0));
    return index;
}

// W := the element the index names.
void readTable(const BuiltinTables& tables, EXPR_RECORD& record, const TableSource& source, const TableIndex& index) {
    if (index.large) PushAssign(record, NewRegOperand(pseudo_register::ScratchByte3), index.high);
    PushAssign(record, NewWOperand(), index.low);
    PushTableCall(tables, record, source.table);
}

// The index steps to the next element.
void stepIndex(const BuiltinTables& tables, EXPR_RECORD& record, const TableIndex& index) {
    PushInstruction(tables, record, Op::IncF, index.low, Dest::F);
    if (!index.large) return;
    PushBitInstruction(tables, record, Op::BTFSC, 3, kZeroBit);
    PushInstruction(tables, record, Op::IncF, index.high, Dest::F);
}

void copyStringFromRam(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& destination,
                       const OPERAND_RECORD& source) {
    if (source.kind == ok::Const) throw Ecerror(code::ExpectingLvalue);
    const auto [pd, ps] = pointerTemporaries(tables, record, destination, source);
    const uint16_t loop = tables.labels.NewLabel();
    const uint16_t end = tables.labels.NewLabel();
    PushLabelHere(record, loop);
    crossByte(tables, record, pd, ps);
    PushInstruction(tables, record, Op::MovF, s1(), Dest::F);
    PushBitInstruction(tables, record, Op::BTFSC, 3, kZeroBit);
    PushJump(tables, record, end);
    step(record, pd);
    step(record, ps);
    PushJump(tables, record, loop);
    PushLabelHere(record, end);
}

void copyStringFromTable(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& destination,
                         const TableSource& source) {
    const OPERAND_RECORD pd = pointerTemporary(tables, record, destination);
    const TableIndex index = tableIndex(tables, record, source);
    WordPointFsrAt(tables, record, pd);
    const uint16_t loop = tables.labels.NewLabel();
    const uint16_t end = tables.labels.NewLabel();
    PushLabelHere(record, loop);
    readTable(tables, record, source, index);
    PushInstruction(tables, record, Op::MovWF, indf());
    PushInstruction(tables, record, Op::IorLW, NewConstOperand(0));
    PushBitInstruction(tables, record, Op::BTFSC, 3, kZeroBit);
    PushJump(tables, record, end);
    stepIndex(tables, record, index);
    stepFsr(tables, record);
    PushJump(tables, record, loop);
    PushLabelHere(record, end);
}

// A constant count small enough for byte moves: direct places byte by byte, or one side through FSR.
bool copyUnrolled(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& destination,
                  const OPERAND_RECORD& source, int32_t n) {
    const bool directD = IsDirectCopyOperand(destination);
    const bool directS = IsDirectCopyOperand(source);
    if (directD && directS && n <= kUnrolledRamDirect) {
        for (int32_t k = 0; k < n; ++k) PushAssign(record, DirectCopyByte(destination, k), DirectCopyByte(source, k));
        return true;
    }
    if (directD == directS || n > kUnrolledThroughPointer) return false;
    WordPointFsrAt(tables, record, directD ? source : destination);
    for (int32_t k = 0; k < n; ++k) {
        if (k > 0) stepFsr(tables, record);
        if (directD)
            PushAssign(record, DirectCopyByte(destination, k), indf());
        else
            PushAssign(record, indf(), DirectCopyByte(source, k));
    }
    return true;
}

void copyBlockFromRam(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& destination,
                      const OPERAND_RECORD& source, const OPERAND_RECORD& count) {
    if (isZeroCount(count)) return;
    if (count.kind == ok::Const && copyUnrolled(tables, record, destination, source, count.value & 0xFFFF)) return;
    const auto [pd, ps] = pointerTemporaries(tables, record, destination, source);
    const uint16_t loop = tables.labels.NewLabel();
    const uint16_t end = tables.labels.NewLabel();
    const CountedLoop counter = loadCount(tables, record, count, end);
    PushLabelHere(record, loop);
    crossByte(tables, record, pd, ps);
    step(record, pd);
    step(record, ps);
    CloseCountedLoop(tables, record, counter, loop);
    PushLabelHere(record, end);
}

void copyBlockFromTable(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& destination,
                        const TableSource& source, const OPERAND_RECORD& count) {
    if (isZeroCount(count)) return;
    const ProcedureStore& store = tables.procedures;
    if (count.kind == ok::Const && source.known) {
        const int32_t n = count.value & 0xFFFF;
        const bool direct = IsDirectCopyOperand(destination);
        if (n <= (direct ? kUnrolledTableDirect : kUnrolledThroughPointer)) {
            if (!direct) WordPointFsrAt(tables, record, destination);
            for (int32_t k = 0; k < n; ++k) {
                const OPERAND_RECORD byte = NewConstOperand(
                    store.GetConstTableValue(source.table, static_cast<uint32_t>(source.start + k)) & 0xFF);
                if (direct) {
                    PushAssign(record, DirectCopyByte(destination, k), byte);
                } else {
                    if (k > 0) stepFsr(tables, record);
                    PushAssign(record, indf(), byte);
                }
            }
            return;
        }
    }
    const OPERAND_RECORD pd = pointerTemporary(tables, record, destination);
    const TableIndex index = tableIndex(tables, record, source);
    const uint16_t loop = tables.labels.NewLabel();
    const uint16_t end = tables.labels.NewLabel();
    const CountedLoop counter = loadCount(tables, record, count, end);
    WordPointFsrAt(tables, record, pd);
    PushLabelHere(record, loop);
    readTable(tables, record, source, index);
    PushInstruction(tables, record, Op::MovWF, indf());
    stepIndex(tables, record, index);
    stepFsr(tables, record);
    CloseCountedLoop(tables, record, counter, loop);
    PushLabelHere(record, end);
}

// The value (a constant or S1) through INDF, FSR stepped after each byte.
void fill(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& destination,
          const OPERAND_RECORD& value, const OPERAND_RECORD& count) {
    const OPERAND_RECORD pd = pointerTemporary(tables, record, destination);
    const uint16_t loop = tables.labels.NewLabel();
    const uint16_t end = tables.labels.NewLabel();
    const CountedLoop counter = loadCount(tables, record, count, end);
    WordPointFsrAt(tables, record, pd);
    PushLabelHere(record, loop);
    PushAssign(record, indf(), value);
    stepFsr(tables, record);
    CloseCountedLoop(tables, record, counter, loop);
    PushLabelHere(record, end);
}

const CopyForms kCopyForms = {copyStringFromRam, copyStringFromTable, copyBlockFromRam, copyBlockFromTable, fill};

}  // namespace

void WordStrcpyHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                       uint16_t) {
    CompileStrcpy(tables, record, arguments, kCopyForms);
}

void WordMemcpyHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                       uint16_t) {
    CompileMemcpy(tables, record, arguments, kCopyForms);
}

void WordMemsetHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                       uint16_t) {
    CompileMemset(tables, record, arguments, kCopyForms);
}

}  // namespace zul::compiler
