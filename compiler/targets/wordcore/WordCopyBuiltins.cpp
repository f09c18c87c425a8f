// The 14-bit copy built-ins: STRCPY, MEMCPY (also structure assignment) and MEMSET through FSR and
// INDF. One FSR serves both sides of a RAM-to-RAM copy: the two places are kept in pointer
// temporaries of the record and FSR is loaded from each in turn, the byte crossing over in S1. A
// string constant is read by calls of its RETLW table with the index in W. Counts are those of
// the shared copies: 0 copies nothing, above 255 a 16-bit counter in S2 and S3.
#include "WordCopyBuiltins.h"

#include "BuiltinSupport.h"
#include "CodeLabels.h"
#include "CompileSession.h"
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
void WordPointFsrAt(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& pointer) {
    OPERAND_RECORD target = fsr();
    OPERAND_RECORD value = pointer;
    if (session.part().PointerSize() == 2) {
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
OPERAND_RECORD pointerTemporary(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& place) {
    const uint16_t type = PointerTypeTo(type_code::Byte);
    uint8_t status = code::NoErrors;
    const uint8_t position = AllocScratch(record, session.types(), type, status);
    if (status != code::NoErrors) throw Ecerror(status);
    const OPERAND_RECORD temporary = NewScratchOperandTyped(position, type);
    OPERAND_RECORD value = isHeldInFsr(place) ? fsr() : place;
    if (isHeldInFsr(place) || value.kind == ok::Const) value.type = type;
    PushAssign(record, temporary, value);
    return temporary;
}

// Destination and source temporaries: a place held in W or FSR is taken before the other's load.
std::pair<OPERAND_RECORD, OPERAND_RECORD> pointerTemporaries(CompileSession& session, EXPR_RECORD& record,
                                                             const OPERAND_RECORD& destination,
                                                             const OPERAND_RECORD& source) {
    if (source.kind == ok::W || isHeldInFsr(source)) {
        const OPERAND_RECORD ps = pointerTemporary(session, record, source);
        return {pointerTemporary(session, record, destination), ps};
    }
    const OPERAND_RECORD pd = pointerTemporary(session, record, destination);
    return {pd, pointerTemporary(session, record, source)};
}

void step(EXPR_RECORD& record, const OPERAND_RECORD& pointer) {
    PushOp3(record, pr_kind::Inc, pointer, pointer, NewConstOperand(1));
}

void stepFsr(CompileSession& session, EXPR_RECORD& record) {
    PushInstruction(session, record, Op::IncF, fsr(), Dest::F);
}

// The count of a copy loop; a wide count's outer counter is S3, which needs the large scratch area.
CountedLoop loadCount(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& count, uint16_t end) {
    const bool wide =
        count.kind == ok::Const ? (count.value & 0xFFFF) > 0xFF : session.types().TypeByteSize(count.type) >= 2;
    if (wide) session.part().UseLargeScratch();
    return LoadCount(session, record, count, end, false);
}

// One byte from one place to the other, through S1 (FSR serves both).
void crossByte(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& pd, const OPERAND_RECORD& ps) {
    WordPointFsrAt(session, record, ps);
    PushAssign(record, s1(), indf());
    WordPointFsrAt(session, record, pd);
    PushAssign(record, indf(), s1());
}

// The element number of a table read: one byte, or two for a table of more than 256 elements,
// whose reader takes the high byte in S4 (in bank 0, where every call enters).
struct TableIndex {
    OPERAND_RECORD low;
    OPERAND_RECORD high;
    bool large = false;
};

TableIndex tableIndex(CompileSession& session, EXPR_RECORD& record, const TableSource& source) {
    TableIndex index;
    index.large = source.large;
    index.low = NewScratchOperandTyped(ReserveScratchByte(session, record), type_code::Byte);
    PushAssign(record, index.low, source.known ? NewConstOperand(source.start & 0xFF) : ByteOf(source.index, 0));
    if (!source.large) return index;
    session.part().UseLargeScratch();
    index.high = NewScratchOperandTyped(ReserveScratchByte(session, record), type_code::Byte);
    const bool wideIndex = !source.known && session.types().TypeByteSize(source.index.type) >= 2;
    PushAssign(record, index.high,
               source.known ? NewConstOperand((source.start >> 8) & 0xFF)
               : wideIndex  ? ByteOf(source.index, 1)
                            : NewConstOperand(0));
    return index;
}

// W := the element the index names.
void readTable(CompileSession& session, EXPR_RECORD& record, const TableSource& source, const TableIndex& index) {
    if (index.large) PushAssign(record, NewRegOperand(pseudo_register::ScratchByte3), index.high);
    PushAssign(record, NewWOperand(), index.low);
    PushTableCall(session, record, source.table);
}

// The index steps to the next element.
void stepIndex(CompileSession& session, EXPR_RECORD& record, const TableIndex& index) {
    PushInstruction(session, record, Op::IncF, index.low, Dest::F);
    if (!index.large) return;
    PushBitInstruction(session, record, Op::BTFSC, 3, kZeroBit);
    PushInstruction(session, record, Op::IncF, index.high, Dest::F);
}

void copyStringFromRam(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& destination,
                       const OPERAND_RECORD& source) {
    if (source.kind == ok::Const) throw Ecerror(code::ExpectingLvalue);
    const auto [pd, ps] = pointerTemporaries(session, record, destination, source);
    const uint16_t loop = session.labels().NewLabel();
    const uint16_t end = session.labels().NewLabel();
    PushLabelHere(record, loop);
    crossByte(session, record, pd, ps);
    PushInstruction(session, record, Op::MovF, s1(), Dest::F);
    PushBitInstruction(session, record, Op::BTFSC, 3, kZeroBit);
    PushJump(session, record, end);
    step(record, pd);
    step(record, ps);
    PushJump(session, record, loop);
    PushLabelHere(record, end);
}

void copyStringFromTable(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& destination,
                         const TableSource& source) {
    const OPERAND_RECORD pd = pointerTemporary(session, record, destination);
    const TableIndex index = tableIndex(session, record, source);
    WordPointFsrAt(session, record, pd);
    const uint16_t loop = session.labels().NewLabel();
    const uint16_t end = session.labels().NewLabel();
    PushLabelHere(record, loop);
    readTable(session, record, source, index);
    PushInstruction(session, record, Op::MovWF, indf());
    PushInstruction(session, record, Op::IorLW, NewConstOperand(0));
    PushBitInstruction(session, record, Op::BTFSC, 3, kZeroBit);
    PushJump(session, record, end);
    stepIndex(session, record, index);
    stepFsr(session, record);
    PushJump(session, record, loop);
    PushLabelHere(record, end);
}

// A constant count small enough for byte moves: direct places byte by byte, or one side through FSR.
bool copyUnrolled(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& destination,
                  const OPERAND_RECORD& source, int32_t n) {
    const bool directD = IsDirectCopyOperand(destination);
    const bool directS = IsDirectCopyOperand(source);
    if (directD && directS && n <= kUnrolledRamDirect) {
        for (int32_t k = 0; k < n; ++k) PushAssign(record, DirectCopyByte(destination, k), DirectCopyByte(source, k));
        return true;
    }
    if (directD == directS || n > kUnrolledThroughPointer) return false;
    WordPointFsrAt(session, record, directD ? source : destination);
    for (int32_t k = 0; k < n; ++k) {
        if (k > 0) stepFsr(session, record);
        if (directD)
            PushAssign(record, DirectCopyByte(destination, k), indf());
        else
            PushAssign(record, indf(), DirectCopyByte(source, k));
    }
    return true;
}

void copyBlockFromRam(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& destination,
                      const OPERAND_RECORD& source, const OPERAND_RECORD& count) {
    if (isZeroCount(count)) return;
    if (count.kind == ok::Const && copyUnrolled(session, record, destination, source, count.value & 0xFFFF)) return;
    const auto [pd, ps] = pointerTemporaries(session, record, destination, source);
    const uint16_t loop = session.labels().NewLabel();
    const uint16_t end = session.labels().NewLabel();
    const CountedLoop counter = loadCount(session, record, count, end);
    PushLabelHere(record, loop);
    crossByte(session, record, pd, ps);
    step(record, pd);
    step(record, ps);
    CloseCountedLoop(session, record, counter, loop);
    PushLabelHere(record, end);
}

void copyBlockFromTable(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& destination,
                        const TableSource& source, const OPERAND_RECORD& count) {
    if (isZeroCount(count)) return;
    const ProcedureStore& store = session.procedures();
    if (count.kind == ok::Const && source.known) {
        const int32_t n = count.value & 0xFFFF;
        const bool direct = IsDirectCopyOperand(destination);
        if (n <= (direct ? kUnrolledTableDirect : kUnrolledThroughPointer)) {
            if (!direct) WordPointFsrAt(session, record, destination);
            for (int32_t k = 0; k < n; ++k) {
                const OPERAND_RECORD byte = NewConstOperand(
                    store.GetConstTableValue(source.table, static_cast<uint32_t>(source.start + k)) & 0xFF);
                if (direct) {
                    PushAssign(record, DirectCopyByte(destination, k), byte);
                } else {
                    if (k > 0) stepFsr(session, record);
                    PushAssign(record, indf(), byte);
                }
            }
            return;
        }
    }
    const OPERAND_RECORD pd = pointerTemporary(session, record, destination);
    const TableIndex index = tableIndex(session, record, source);
    const uint16_t loop = session.labels().NewLabel();
    const uint16_t end = session.labels().NewLabel();
    const CountedLoop counter = loadCount(session, record, count, end);
    WordPointFsrAt(session, record, pd);
    PushLabelHere(record, loop);
    readTable(session, record, source, index);
    PushInstruction(session, record, Op::MovWF, indf());
    stepIndex(session, record, index);
    stepFsr(session, record);
    CloseCountedLoop(session, record, counter, loop);
    PushLabelHere(record, end);
}

// The value (a constant or S1) through INDF, FSR stepped after each byte.
void fill(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& destination, const OPERAND_RECORD& value,
          const OPERAND_RECORD& count) {
    const OPERAND_RECORD pd = pointerTemporary(session, record, destination);
    const uint16_t loop = session.labels().NewLabel();
    const uint16_t end = session.labels().NewLabel();
    const CountedLoop counter = loadCount(session, record, count, end);
    WordPointFsrAt(session, record, pd);
    PushLabelHere(record, loop);
    PushAssign(record, indf(), value);
    stepFsr(session, record);
    CloseCountedLoop(session, record, counter, loop);
    PushLabelHere(record, end);
}

const CopyForms kCopyForms = {copyStringFromRam, copyStringFromTable, copyBlockFromRam, copyBlockFromTable, fill};

}  // namespace

void WordStrcpyHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                       uint16_t) {
    CompileStrcpy(session, record, arguments, kCopyForms);
}

void WordMemcpyHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                       uint16_t) {
    CompileMemcpy(session, record, arguments, kCopyForms);
}

void WordMemsetHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                       uint16_t) {
    CompileMemset(session, record, arguments, kCopyForms);
}

}  // namespace zul::compiler
