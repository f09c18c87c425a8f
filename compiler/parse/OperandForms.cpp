// Operand forms: loading, conditions, simple operands and temporaries, lvalues, indirect access
// through FSR0, pending #TYPEMOD accesses and conversion to a type.
#include "OperandForms.h"

#include "BuiltinLibrary.h"
#include "CodeLabels.h"
#include "Diagnostics.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "ItemCodes.h"
#include "PicFloat.h"
#include "ProcedureStore.h"
#include "ProgramMemory.h"
#include "RuntimeRoutineCalls.h"
#include "RuntimeRoutines.h"
#include "SelectedPart.h"
#include "Target.h"
#include "Types.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zul::compiler {

namespace ok = operand_kind;
using namespace type_code;

namespace {

// The range takes in Bit itself as well as the codes between it and Byte, so it depends on the
// order of the type codes. Code that treats a single bit differently has to test for Bit first, as
// LoadOperandForUse and ConvertToType do.
bool isBitType(uint16_t type) { return type >= Bit && type < Byte; }

// The first error wins: a status that already holds one is left alone, so the message refers to
// the place where things first went wrong.
void setStatus(uint8_t& status, uint8_t code) {
    if (status == code::NoErrors) status = code;
}

}  // namespace

// The result has 64 bits so that both negative values and the whole unsigned 32-bit range fit. The
// stored bits 0xFFFFFFFF read as -1 in a signed type and as 4294967295 in an unsigned one.
int64_t ConstantValueInItsType(const OPERAND_RECORD& constant) {
    // A Float constant keeps the bit pattern of the PIC format in its value field, so it is
    // decoded first and then cut toward zero: -2.75 gives -2.
    if (constant.type == Float)
        return static_cast<int64_t>(std::trunc(PicFloatToFloat(static_cast<uint32_t>(constant.value))));
    if (IsSignedType(constant.type)) return constant.value;
    // Going through uint32_t stops the sign from being extended into the upper half of the 64-bit
    // result.
    return static_cast<uint32_t>(constant.value);
}

OperandForms::OperandForms(const OperandTables& tables) : tables_(tables) {}

OPERAND_RECORD OperandForms::fsrOperand() const { return NewRegOperand(tables_.target.constants().pointerRegister); }

OPERAND_RECORD OperandForms::indfOperand(uint16_t type) const {
    return NewRegOperandTyped(tables_.target.constants().indirectRegister, type);
}

bool OperandForms::isIndf(const OPERAND_RECORD& operand) const {
    return operand.kind == ok::Addr && operand.value == tables_.target.constants().indirectRegister;
}

// Operand b receives the exit for false and c the exit for true, which is how ConditionToValue
// reads them back. Whatever b and c held is lost, so a caller that still needs a source operand
// moves it to a beforehand.
void OperandForms::giveFreshLabels(PR_ITEM& item) {
    CodeLabels& labels = tables_.labels;
    item.b = NewLabelOperand(labels.NewLabel());
    item.c = NewLabelOperand(labels.NewLabel());
}

// --- loading ---

void OperandForms::LoadOperandForUse(EXPR_RECORD& record, uint8_t& status) {
    // With an error already pending, setStatus changes nothing and the call is a plain return; an
    // empty record is what produces the new error.
    if (status != code::NoErrors || record.top == 0) {
        setStatus(status, code::NumericExpressionExpected);
        return;
    }
    // A move on top has its value in its destination. A plain item for that value goes above it,
    // because further down anything but a plain item is refused. The reference to the top is taken
    // after this step, since the top may have changed.
    if (record.topItem().kind == pr_kind::Move || record.topItem().kind == pr_kind::MovePart) DupTopOperand(record);
    PR_ITEM& top = record.topItem();
    // This comes before the test for a plain item, because a pending access is neither plain nor a
    // condition and still has a value once its read function has been called.
    if (top.kind == pr_kind::PendingAccess || top.a.kind == ok::Usa) {
        EmitPendingCallForUse(record, status);
        return;
    }
    if (pr_kind::IsConditionTest(top.kind)) {
        ConditionToValue(record);
        return;
    }
    if (top.kind != pr_kind::Nop) {
        status = code::NumericExpressionExpected;
        return;
    }
    // A copy, because the bit field case below overwrites the top item's a while it still needs
    // the old operand as its source.
    const OPERAND_RECORD a = top.a;
    switch (a.kind) {
    case ok::Const:
    case ok::W:
    case ok::VarAddress:
    case ok::DynAddress:
        return;
    case ok::Var:
    case ok::Addr:
    case ok::Dyn:
        // Pointers and types that refer to another type are usable as they stand. They leave
        // before the numeric ranges are checked, which they need not fall into.
        if (IsPointerType(a.type) || tables_.types.ReferencedType(a.type) != 0) return;
        if (a.type == Bit) {
            BitTestToValue(record);
        } else if (isBitType(a.type)) {
            // A bit field is moved into W, with the field as the source, and a plain item for W is
            // put on top, so the caller sees an ordinary value and not a move.
            top.kind = pr_kind::Move;
            top.b = a;
            top.a = NewWOperand();
            DupTopOperand(record);
        } else if (!((a.type >= Byte && a.type <= Float) || (a.type >= 0x8008 && a.type <= 0x800F))) {
            status = code::NumericExpressionExpected;
        }
        return;
    case ok::IndirectW:
        loadThroughPointer(record);
        return;
    case ok::Str:
        status = code::BadExpressionSyntax;
        return;
    default:
        status = code::NumericExpressionExpected;
        return;
    }
}

// The plain "*W" on top: FSR0L := W, then W := INDF0; the value is then W.
void OperandForms::loadThroughPointer(EXPR_RECORD& record) {
    // The index is noted before the removal, yet it fits the item pushed next: with top at 3, the
    // removal leaves 2 and the load of FSR0L becomes item 3 again.
    record.fsrItem = static_cast<uint8_t>(record.top);
    OPERAND_RECORD kept = record.topItem().a;
    RemoveItem(record, record.top);
    PushAssign(record, fsrOperand(), NewWOperandTyped(PointerToByteType));
    AdjustWResultType(record);
    // A bit field is read into W as the byte of its value, as a field of a variable is.
    PushAssign(record, NewWOperandTyped(kept.type < Byte ? Byte : kept.type), indfOperand(kept.type));
    // The bit position goes to the source of the move, where the field is picked out of its byte.
    // The value left in W is then a whole Byte with no bit position, so that later code does not
    // select bits from it a second time.
    if (kept.type < Byte) {
        record.topItem().b.bit = kept.bit;
        kept.type = Byte;
        kept.bit = 0;
    }
    kept.kind = ok::W;
    record.item(PushExprItem(record)).a = kept;
}

// The type is judged after loading, because loading may change what is on top. FinishExpression
// comes through here, which is why a Float is refused as a condition unless it is a constant or is
// reached through a pointer.
void OperandForms::LoadOperandNoFloat(EXPR_RECORD& record, uint8_t& status) {
    LoadOperandForUse(record, status);
    if (status == code::NoErrors && record.topItem().a.type == Float) status = code::FloatNotSupported;
}

// A condition on top becomes 0 or 1 in W: by branches when other items lead to its labels, else by
// moving the tested bit.
void OperandForms::ConditionToValue(EXPR_RECORD& record) {
    PR_ITEM& test = record.topItem();
    // Both labels are read before anything is changed: the simple path below overwrites b and c,
    // and the branching path pushes further items.
    const uint16_t falseLabel = static_cast<uint16_t>(test.b.value);
    const uint16_t trueLabel = static_cast<uint16_t>(test.c.value);
    bool branching = false;
    if (record.top > 1) {
        const uint8_t below = record.item(record.top - 1).kind;
        // A comparison directly below means that the test reads its outcome and not a bit in
        // memory, so there is no bit that could simply be moved.
        branching = pr_kind::IsCompare(below) || below == pr_kind::BitCompare;
        // Items count from 1 and the top is left out, since it is the test itself. An earlier item
        // that names one of the two labels, as the left side of a logical operator may, jumps to
        // it, so both labels must stay as real places in the code.
        for (uint16_t i = 1; i < record.top && !branching; ++i) {
            const PR_ITEM& item = record.item(i);
            for (const OPERAND_RECORD* source : {&item.b, &item.c})
                if (source->kind == ok::Lab && (source->value == falseLabel || source->value == trueLabel))
                    branching = true;
        }
    }
    // The items after the test read: false label, W := 0, goto end; true label, W := 1; end. The
    // end label sits on a plain item with another plain item above it, so the top carries no label
    // and can be replaced without losing the place where both paths meet.
    if (branching) {
        const uint16_t end = tables_.labels.NewLabel();
        PushAssign(record, NewWOperand(), NewConstOperand(0));
        SetItemLabel(record, falseLabel);
        PushOp3(record, pr_kind::Goto, NewLabelOperand(end), NewNoneOperand(), NewNoneOperand());
        PushAssign(record, NewWOperand(), NewConstOperand(1));
        SetItemLabel(record, trueLabel);
        PushWorkingItem(record, Byte);
        SetItemLabel(record, end);
        PushWorkingItem(record, Byte);
        return;
    }
    // The kind has to be read before it is overwritten. A constant 1 in c marks the inverted move,
    // so a NotBitTest of a set bit gives 0 and of a clear bit gives 1.
    const bool inverted = test.kind == pr_kind::NotBitTest;
    test.kind = pr_kind::Move;
    test.b = test.a;
    test.b.type = Bit;
    test.a = NewWOperand();
    test.c = inverted ? NewConstOperand(1) : NewNoneOperand();
    PushWorkingItem(record, Byte);
}

// The labels are new, so no earlier item can refer to them. ConditionToValue therefore takes its
// short path here unless a comparison lies directly below.
void OperandForms::BitTestToValue(EXPR_RECORD& record) {
    PR_ITEM& top = record.topItem();
    top.kind = pr_kind::BitTest;
    giveFreshLabels(top);
    ConditionToValue(record);
}

// --- pending #TYPEMOD accesses ---

void OperandForms::EmitPendingCallForUse(EXPR_RECORD& record, uint8_t& status) {
    // A plain item that repeats the operand kind of the item below it is a mere stand-for of that
    // item. It is dropped so that the pending access itself comes to the top.
    if (record.top > 1 && record.topItem().kind == pr_kind::Nop &&
        record.topItem().a.kind == record.item(record.top - 1).a.kind)
        RemoveItem(record, record.top);
    if (record.topItem().kind != pr_kind::PendingAccess) {
        tables_.diagnostics.SetErrorContext("USA");
        status = code::InternalError;
        return;
    }
    // Taken by value, because the item is removed before the call that is built from it.
    const PR_ITEM pending = record.topItem();
    RemoveItem(record, record.top);
    pushTypemodCall(record, pending, 1, status);
}

// The value to be written is on top and the access lies further down: operand.value is the index
// of its item in the record. The value is converted to the variable's type first, since the buffer
// and the byte count are both sized by that type.
void OperandForms::EmitPendingCall(EXPR_RECORD& record, const OPERAND_RECORD& operand, uint8_t& status) {
    ConvertToType(record, operand.type, 0, status);
    if (status != code::NoErrors) return;
    // The index has been carried along while the record changed, so both its range and the kind of
    // the item are checked before it is used.
    if (operand.value < 1 || operand.value > record.top || record.item(operand.value).kind != pr_kind::PendingAccess) {
        tables_.diagnostics.SetErrorContext("USA");
        status = code::InternalError;
        return;
    }
    pushTypemodCall(record, record.item(operand.value), 0, status);
}

// The call of a #TYPEMOD memory's read (which 1) or write (which 0) function with the address, a
// temporary of the variable's type as the buffer and the byte count; the value is that temporary.
// A write first moves the value on top into the buffer, which is how the write function receives
// it. The temporary stays reserved: it holds the value the expression goes on with.
void OperandForms::pushTypemodCall(EXPR_RECORD& record, PR_ITEM pending, int which, uint8_t& status) {
    const Types& types = tables_.types;
    const uint16_t type = pending.a.type;
    // One number carries two things: the memory type in its top byte and the address in the lower
    // 24 bits. 0x05001234 is memory type 5, address 0x1234. The shift is done unsigned so that a
    // type of 128 or more does not come out sign-extended.
    const uint8_t memoryType = static_cast<uint8_t>(static_cast<uint32_t>(pending.b.value) >> 24);
    const int32_t address = pending.b.value & 0xFFFFFF;
    const uint16_t function = tables_.identifiers.TypemodAccessFunction(memoryType, which);

    uint8_t buffer = 0;
    // For a write this has to happen before the address is worked out: ResultToWorkingSlot1 acts
    // on the top item, and the sum below would put another item there. The move it makes goes to
    // W, and its destination is then changed to the buffer.
    if (which == 0) {
        buffer = AllocScratch(record, types, type, status);
        if (status != code::NoErrors) return;
        ResultToWorkingSlot1(record);
        record.topItem().a = NewScratchOperandTyped(buffer, type);
    }
    OPERAND_RECORD addressArgument = pending.c;
    // A constant offset is folded into the address, so 0x1200 with offset 4 passes 0x1204 and
    // needs no code. Any other offset is added at run time into a Word temporary, which then
    // serves as the argument.
    if (addressArgument.kind == ok::Const) {
        addressArgument.value += address;
    } else {
        const uint8_t sum = AllocScratch(record, types, Word, status);
        if (status != code::NoErrors) return;
        PushOp3(record, pr_kind::Add, NewScratchOperandTyped(sum, Word), NewConstOperandTyped(address, Word),
                pending.c);
        addressArgument = record.topItem().a;
    }
    if (which != 0) buffer = AllocScratch(record, types, type, status);
    if (status != code::NoErrors) return;
    const uint16_t id = tables_.identifiers.FindFunctionOrError(function, status);
    // The call passes three arguments in this order: the address in the memory, the address of the
    // buffer, and the number of bytes of the variable's type.
    PushCallStart(record, function, HighestScratchInUse(record), id);
    record.item(PushExprItem(record)).a = addressArgument;
    record.item(PushExprItem(record)).a = NewDynAddressOperand(buffer, PointerToByteType);
    SetConstOperandSlot(record, 3, types.TypeByteSize(type), Byte);
    PushCallEnd(record);
    record.fsrItem = static_cast<uint8_t>(record.top);
    // The value has the variable's type and takes its bit position from the pending access, so a
    // bit field is picked out of the buffer after the call.
    OPERAND_RECORD value = NewScratchOperandTyped(buffer, type);
    value.bit = pending.b.bit;
    record.item(PushExprItem(record)).a = value;
}

// --- conditions ---

bool OperandForms::TestMaskedByte(EXPR_RECORD& record, uint16_t andItem, bool zeroIsTrue,
                                  const OPERAND_RECORD& falseExit, const OPERAND_RECORD& trueExit) {
    // Every check stands before the record is cut back, so a result of false means that the record
    // is unchanged and the caller may try another form. A result of true means that the AND and
    // everything above it have given way to a test with the two exits.
    const Types& types = tables_.types;
    if (andItem < 1 || andItem > record.top) return false;
    PR_ITEM& item = record.item(andItem);
    if (item.kind != pr_kind::BitAnd) return false;
    // The items above the AND are about to be removed, and a jump to a label on one of them would
    // lose its target.
    for (uint16_t i = andItem + 1; i <= record.top; ++i)
        if (record.item(i).label != 0) return false;
    OPERAND_RECORD value = item.b;
    OPERAND_RECORD mask = item.c;
    // The constant may stand on either side of the AND; from here on it is the mask.
    if (value.kind == ok::Const) std::swap(value, mask);
    const unsigned size = types.TypeByteSize(item.a.type);
    const auto integer = [](uint16_t type) { return type >= Byte && type <= SDWord; };
    if (mask.kind != ok::Const || !integer(item.a.type) || !integer(value.type) ||
        types.TypeByteSize(value.type) != size || size > 4)
        return false;
    // A byte of a wider variable is read alone only in ordinary memory: a register pair may latch
    // one byte when the other is read, and a volatile value is read whole.
    if (size == 1) {
        // The byte must lie in memory where it can be read or tested directly. A value already in
        // W does not qualify.
        if (!IsAnyOf(value.kind, {ok::Var, ok::Addr, ok::Dyn})) return false;
    } else if (value.kind == ok::Var) {
        const IdentifierTable& identifiers = tables_.identifiers;
        const uint16_t id = static_cast<uint16_t>(value.value);
        if (identifiers.IsVolatileId(id) || identifiers.entry(id).location != kNotPlaced ||
            identifiers.IdHasAttribute(id_attr::Al, id))
            return false;
    } else if (value.kind != ok::Dyn) {
        return false;
    }
    // Mask bits above the value's size are dropped, so a 2-byte value is masked with 0xFFFF. Four
    // bytes need a case of their own, because shifting a 32-bit number by 32 is undefined.
    const uint32_t k = static_cast<uint32_t>(mask.value) & (size >= 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1);
    if (k == 0) return false;
    // Finds the highest byte of the mask with a bit set. A mask of 0x0F00 stops at byte 1 with kb
    // 0x0F and nothing left over, so it is accepted. A mask of 0x0180 also stops at byte 1, but
    // 0x80 remains in byte 0, so it is refused.
    unsigned byte = 0;
    while ((k >> (8 * byte)) > 0xFF) ++byte;
    const uint32_t kb = (k >> (8 * byte)) & 0xFF;
    if (kb == 0 || (k & ~(kb << (8 * byte))) != 0) return false;
    OPERAND_RECORD part = OperandPart(value, byte);
    part.type = Byte;
    CutBackTo(record, andItem);
    PR_ITEM& test = record.item(andItem);
    // A single mask bit needs no AND at all. With a mask of 0x0800, byte 1 of the value is tested
    // at bit 3. The item is rewritten in place and keeps any label it had, so jumps to the AND
    // still arrive at the test.
    if (IsPowerOfTwo(kb)) {
        test.kind = zeroIsTrue ? pr_kind::NotBitTest : pr_kind::BitTest;
        test.a = part;
        test.a.type = Bit;
        test.a.bit = Log2Floor(kb);
        test.b = falseExit;
        test.c = trueExit;
        return true;
    }
    test.a = NewWOperand();
    test.b = part;
    test.c = NewConstOperandTyped(static_cast<int32_t>(kb), Byte);
    if (kb == 0xFF) {
        // No AND is made of the byte, so no instruction may set Z: the byte is compared.
        PushOp3(record, zeroIsTrue ? pr_kind::Equal : pr_kind::NotEqual, NewWOperand(), NewWOperand(),
                NewConstOperand(0));
        PushOp3(record, pr_kind::BitTest, NewNoneOperand(), falseExit, trueExit);
        return true;
    }
    // ANDLW sets Z.
    const uint16_t zeroBit = tables_.target.constants().statusZeroBit;
    // The constant is a bit address: the register is the quotient by 8 and the bit the remainder,
    // so 26 means register 3, bit 2. kBitInOffset says that the bit number is to be found in
    // offset.
    OPERAND_RECORD zero = NewRegOperandTyped(zeroBit / 8, Bit);
    zero.offset = static_cast<int16_t>(zeroBit % 8);
    zero.bit = kBitInOffset;
    // Z is set when the masked byte is zero, so the plain test is true for zero and the inverted
    // one for a nonzero result.
    PushOp3(record, zeroIsTrue ? pr_kind::BitTest : pr_kind::NotBitTest, zero, falseExit, trueExit);
    return true;
}

// Brings an expression into the form of a condition: afterwards the top is a test with two exits
// or still a constant. The cheap forms are tried first, and a general comparison with zero comes
// last. An empty record is left alone without an error.
void OperandForms::FinishExpression(EXPR_RECORD& record, uint8_t& status) {
    if (status != code::NoErrors || record.top == 0) return;
    const Types& types = tables_.types;
    PR_ITEM& top = record.topItem();

    // A value ANDed with a constant whose bits lie in one byte: a test of that byte or bit.
    if (record.top > 1 && top.kind == pr_kind::Nop && top.a.kind == ok::W) {
        const PR_ITEM& below = record.item(record.top - 1);
        if (below.kind == pr_kind::BitAnd && below.a.kind == ok::W && below.a.type == top.a.type) {
            CodeLabels& labels = tables_.labels;
            const OPERAND_RECORD falseExit = NewLabelOperand(labels.NewLabel());
            const OPERAND_RECORD trueExit = NewLabelOperand(labels.NewLabel());
            // When this is refused the record is as before and the two labels simply stay unused,
            // so the cases below can go on with the same top.
            if (TestMaskedByte(record, record.top - 1, false, falseExit, trueExit)) return;
        }
    }
    // A byte ANDed with a single bit: a test of that bit.
    if (record.top > 1 && top.a.kind == ok::W && types.TypeByteSize(top.a.type) == 1) {
        // This also catches an AND whose result was given another one-byte type afterwards, which
        // the case above turns away because it wants equal types. With a constant of 0x10, bit 4
        // of the operand is tested.
        PR_ITEM& below = record.item(record.top - 1);
        if (below.kind == pr_kind::BitAnd && below.a.kind == ok::W && below.c.kind == ok::Const &&
            IsPowerOfTwo(below.c.value) && IsAnyOf(below.b.kind, {ok::Var, ok::Addr, ok::Dyn})) {
            const uint8_t bit = Log2Floor(below.c.value);
            RemoveItem(record, record.top);
            PR_ITEM& test = record.topItem();
            test.kind = pr_kind::BitTest;
            // The operand moves from b to a before giveFreshLabels, which overwrites b and c with
            // the exits.
            test.a = test.b;
            test.a.type = Bit;
            test.a.bit = bit;
            giveFreshLabels(test);
            return;
        }
    }
    const bool plain = top.kind == pr_kind::Nop;
    if (plain && IsAnyOf(top.a.kind, {ok::Var, ok::Addr}) && top.a.type == Bit) {
        top.kind = pr_kind::BitTest;
        giveFreshLabels(top);
        return;
    }
    // A constant stays a constant, so the caller can decide the condition at compile time;
    // ExprToOperand hands it out as a simple operand.
    if ((plain && top.a.kind == ok::Const) || pr_kind::IsConditionTest(top.kind)) return;

    // The address is in W, so the top item becomes the load of the pointer register and a second
    // item looks at the byte behind it. The operand is copied first, because the load overwrites
    // it.
    if (plain && IsAnyOf(top.a.kind, {ok::IndirectW, ok::IndirectW2})) {
        const OPERAND_RECORD pointed = top.a;
        top.kind = pr_kind::Move;
        top.a = fsrOperand();
        top.b = NewWOperandTyped(Word);
        top.c = NewNoneOperand();
        PR_ITEM& next = record.item(PushExprItem(record));
        record.fsrItem = static_cast<uint8_t>(record.top);
        // A single bit is tested in place through INDF0, its number passed in offset. Other types
        // go on to the comparison with zero that both branches share at the end.
        if (pointed.type == Bit) {
            next.kind = pr_kind::BitTest;
            next.a = indfOperand(Bit);
            next.a.offset = pointed.bit;
            next.a.bit = kBitInOffset;
            giveFreshLabels(next);
            return;
        }
        next.kind = pr_kind::NotEqual;
        next.b = indfOperand(pointed.type);
        // A bit field is tested where it lies in its byte.
        if (pointed.type < Byte) next.b.bit = pointed.bit;
    } else {
        LoadOperandNoFloat(record, status);
        if (status != code::NoErrors) return;
        ResultToWorkingSlot1(record);
        PR_ITEM& move = record.topItem();
        // Two bytes are tested by ORing them into W and looking at Z. For 0x0100 the bytes 0x00
        // and 0x01 give 0x01, Z is clear and the condition is true.
        if (types.TypeByteSize(move.b.type) == 2) {
            // A 2-byte value in W has its low byte in W and its high byte in ScratchByte3. From
            // memory the high byte is part 1 of the operand. It has to be formed before the type
            // of b is narrowed to Byte below.
            OPERAND_RECORD high =
                move.b.kind == ok::W ? NewRegOperand(pseudo_register::ScratchByte3) : OperandPart(move.b, 1);
            high.type = Byte;
            move.kind = pr_kind::BitOr;
            move.a = NewWOperand();
            move.b.type = Byte;
            move.c = high;
            const uint16_t zeroBit = tables_.target.constants().statusZeroBit;
            OPERAND_RECORD zero = NewRegOperandTyped(zeroBit / 8, Bit);
            zero.offset = static_cast<int16_t>(zeroBit % 8);
            zero.bit = kBitInOffset;
            PushOp3(record, pr_kind::NotBitTest, zero, NewNoneOperand(), NewNoneOperand());
            giveFreshLabels(record.topItem());
            return;
        }
        move.kind = pr_kind::NotEqual;
    }
    // Both ways of getting here leave a NotEqual on top with its source in b. It is completed to a
    // comparison with 0, and the test pushed above it branches on the outcome.
    PR_ITEM& compare = record.topItem();
    compare.a = NewWOperand();
    compare.c = NewConstOperand(0);
    PushExprItem(record);
    record.topItem().kind = pr_kind::BitTest;
    giveFreshLabels(record.topItem());
}

// --- simple operands, temporaries and lvalues ---

void OperandForms::ExprToOperand(EXPR_RECORD& record, EXPR_RESULT& result, uint8_t& status) {
    // A test left by FinishExpression stays in the record and is reported as Complex with its
    // index. A plain operand is taken out and returned by value, and result.top then gives the
    // height of the record without it.
    result = EXPR_RESULT{};
    FinishExpression(record, status);
    if (status != code::NoErrors || record.top == 0) return;
    if (record.topItem().kind != pr_kind::Nop) {
        result.form = result_form::Complex;
        result.item = record.top;
        return;
    }
    result.form = result_form::Simple;
    result.operand = record.topItem().a;
    RemoveItem(record, record.top);
    result.top = record.top;
}

// The caller has made sure that the top is plain. The value of c goes along in extra, because
// widenAndType leaves the function pointer type there.
void OperandForms::takeSimpleOperand(EXPR_RECORD& record, EXPR_RESULT& result) {
    result.form = result_form::Simple;
    result.operand = record.topItem().a;
    result.extra = static_cast<int16_t>(record.topItem().c.value);
    RemoveItem(record, record.top);
    result.top = record.top;
}

void OperandForms::TopToTempOperand(EXPR_RECORD& record, EXPR_RESULT& result, uint16_t type, uint8_t& status) {
    if (status != code::NoErrors || record.top == 0) return;
    const uint8_t topKind = record.topItem().a.kind;
    // A partly subscripted array computed into W is the address of a row: the temporary holds that
    // address, and the operand keeps the row's type, which + and - step by.
    const IdentifierTable& ids = tables_.identifiers;
    // The same condition as in isRowAddressType, limited to a value in W; a change to one belongs
    // in the other too.
    const bool rowAddress =
        topKind == ok::W && !IsPointerType(type) &&
        (tables_.types.IsArrayType(type) || (ids.IsDeclaredId(type) && ids.entry(type).kind == id_kind::Subs));
    const uint16_t heldType = rowAddress ? PointerToByteType : type;
    // For an operand reached through W it is the address that gets stored, so the temporary is as
    // large as a pointer, whatever the size of the thing pointed to.
    const uint16_t allocationType = IsAnyOf(topKind, {ok::IndirectW, ok::IndirectW2}) ? PointerToByteType : heldType;
    const uint8_t position = AllocScratch(record, tables_.types, allocationType, status);
    if (status != code::NoErrors) return;
    OPERAND_RECORD temporary = NewScratchOperandTyped(position, heldType);
    // An element's address taken with & stays one in its temporary (a value read never is).
    if (IsAnyOf(topKind, {ok::W, ok::VarAddress})) temporary.addressedType = record.topItem().a.addressedType;

    bool redirected = false;
    if (record.top > 1) {
        const PR_ITEM& top = record.topItem();
        const PR_ITEM& previous = record.item(record.top - 1);
        // Only an item that leaves the whole value takes the temporary as its destination: a
        // 2-byte remainder's move leaves its low byte, the high byte waiting where 2-byte W keeps it.
        redirected =
            top.kind == pr_kind::Nop && top.label == 0 && top.a.kind == previous.a.kind &&
            top.a.value == previous.a.value && previous.kind != pr_kind::Nop &&
            tables_.types.TypeByteSize(previous.a.type) == tables_.types.TypeByteSize(top.a.type) &&
            !IsAnyOf(previous.kind, {pr_kind::Inc, pr_kind::Dec, pr_kind::IncPrel, pr_kind::DecPrel, pr_kind::EndFunc});
    }
    // Saves a move: for W := x + y followed by a plain W, the plain item goes away and the
    // addition writes straight to the temporary. A label on the plain item forbids this, since the
    // label would go away with it.
    if (redirected) {
        RemoveItem(record, record.top);
        record.topItem().a = temporary;
    } else {
        if (record.topItem().label != 0) {
            // The labelled item stays where jumps reach it; the store follows it.
            const PR_ITEM copy = record.topItem();
            // The copy is pushed without the label, so a path that jumps there and one that falls
            // through both reach the store.
            PushExprItem(record);
            record.topItem() = copy;
            record.topItem().label = 0;
        }
        PR_ITEM& item = record.topItem();
        // The value has to become the source before a is overwritten with the destination.
        item.b = item.a;
        item.a = temporary;
        if (type == Float) item.c = NewConstOperand(4);
        item.b.type = heldType;
        item.kind = pr_kind::Move;
    }
    result = EXPR_RESULT{};
    result.form = result_form::Temporary;
    result.operand = record.topItem().a;
    // The temporary may have been typed as a pointer to hold an address, while the caller still
    // gets the type it asked for.
    result.operand.type = type;
    result.item = record.top;
    result.top = record.top;
    result.extra = static_cast<int16_t>(record.topItem().c.value);
}

void OperandForms::EvalToSimpleOperand(EXPR_RECORD& record, EXPR_RESULT& result, uint8_t& status) {
    result = EXPR_RESULT{};
    if (status != code::NoErrors) return;
    // Remembers where a plain Bit operand lies. This must come before the load, which turns such
    // an operand into a test and a value in W. Zero means that there was none.
    const uint16_t bitItem = IsTopPlain(record) && IsAnyOf(record.topItem().a.kind, {ok::Var, ok::Addr, ok::Dyn}) &&
                                     record.topItem().a.type == Bit
                                 ? record.top
                                 : 0;
    LoadOperandForUse(record, status);
    if (status != code::NoErrors) return;
    const OPERAND_RECORD& a = record.topItem().a;
    // W, INDF0 and the scratch registers are reused by the code that follows, so a value in one of
    // them is copied to a temporary. Constants and variables keep their place and are handed out
    // directly.
    const bool held =
        a.kind == ok::W || (a.kind == ok::Addr && (isIndf(a) || a.value == pseudo_register::ScratchByte0 ||
                                                   a.value == pseudo_register::ScratchByte1));
    if (IsTopPlain(record) && !held && !IsAnyOf(a.kind, {ok::IndirectW, ok::IndirectW2})) {
        takeSimpleOperand(record, result);
    } else if (held) {
        if (!IsTopPlain(record)) DupTopOperand(record);
        TopToTempOperand(record, result, record.topItem().a.type, status);
    } else {
        tables_.diagnostics.SetErrorContext("SLAN");
        status = code::InternalError;
        return;
    }
    result.bitItem = bitItem;
}

// Unlike EvalToSimpleOperand this does not load the value first, so a bit variable or a pending
// access is not turned into a value here.
void OperandForms::TopToSimpleOperand(EXPR_RECORD& record, EXPR_RESULT& result, uint8_t& status) {
    result = EXPR_RESULT{};
    if (status != code::NoErrors || record.top == 0) return;
    OPERAND_RECORD& a = record.topItem().a;
    const bool held =
        IsAnyOf(a.kind, {ok::W, ok::IndirectW, ok::IndirectW2}) ||
        (a.kind == ok::Addr && (a.value == pseudo_register::ScratchByte0 || a.value == pseudo_register::ScratchByte1));
    if (IsTopPlain(record) && !held) {
        takeSimpleOperand(record, result);
    } else if (held) {
        // Treating the operand as W stores what W holds, which is the address; nothing is read
        // through it.
        if (a.kind == ok::IndirectW) a.kind = ok::W;
        if (!IsTopPlain(record)) DupTopOperand(record);
        TopToTempOperand(record, result, record.topItem().a.type, status);
    } else {
        tables_.diagnostics.SetErrorContext("SL");
        status = code::InternalError;
    }
}

void OperandForms::ExprToLvalue(EXPR_RECORD& record, EXPR_RESULT& result, uint8_t& status) {
    result = EXPR_RESULT{};
    if (status != code::NoErrors) return;
    // An operation on top yields a value without a place to store to, so it cannot be assigned to.
    if (!IsTopPlain(record)) {
        status = code::ExpectingLvalue;
        return;
    }
    const OPERAND_RECORD a = record.topItem().a;
    switch (a.kind) {
    case ok::Var:
    case ok::Addr:
        takeSimpleOperand(record, result);
        return;
    case ok::Usa: {
        result.form = result_form::Typemod;
        result.operand = a;
        RemoveItem(record, record.top);
        result.top = record.top;
        if (a.value < 1 || a.value > record.top) return;
        const OPERAND_RECORD offset = record.item(a.value).c;
        // The offset of the pending access is still in W, which the right side of the assignment
        // will need. It is saved in a temporary and the pending item is pointed there, so that
        // pushTypemodCall finds it later when the write is made.
        if (IsAnyOf(offset.kind, {ok::W, ok::IndirectW})) {
            const uint8_t position = AllocScratch(record, tables_.types, offset.type, status);
            const OPERAND_RECORD temporary = NewScratchOperandTyped(position, offset.type);
            PushAssign(record, temporary, offset);
            record.item(a.value).c = temporary;
        }
        return;
    }
    case ok::IndirectW: {
        // The pointer itself is saved and not the value behind it, because the store comes after
        // the right side has been evaluated and W has been reused. The result names the temporary
        // but carries the type, bit and offset of the target, so a bit field is stored at its own
        // position.
        ResultToWorkingSlot1(record);
        record.fsrItem = static_cast<uint8_t>(record.top);
        PR_ITEM& move = record.topItem();
        move.b = NewWOperandTyped(PointerToByteType);
        move.a.type = PointerToByteType;
        AdjustWResultType(record);
        const uint8_t position = AllocScratch(record, tables_.types, PointerToByteType, status);
        record.topItem().a = NewScratchOperandTyped(position, PointerToByteType);
        result.form = result_form::ThroughPointer;
        result.item = record.top;
        result.operand = record.topItem().a;
        result.operand.type = a.type;
        result.operand.bit = a.bit;
        result.operand.offset = a.offset;
        result.extra = static_cast<int16_t>(record.topItem().c.value);
        return;
    }
    default:
        status = code::ExpectingLvalue;
        return;
    }
}

// --- indirect access ---

void OperandForms::IndirectThroughFsr(EXPR_RECORD& record) {
    // The top item reads through an address in W. It is replaced by two: the load of the pointer
    // register and the same operation with INDF0 as its source. With anything else in b the record
    // is not touched.
    if (record.top == 0 || !IsAnyOf(record.topItem().b.kind, {ok::IndirectW, ok::IndirectW2})) return;
    const PR_ITEM removed = record.topItem();
    record.fsrItem = 0;
    RemoveItem(record, record.top);
    PushAssign(record, fsrOperand(), NewWOperandTyped(removed.b.kind == ok::IndirectW ? Byte : Word));
    AdjustWResultType(record);
    PR_ITEM& access = record.item(PushExprItem(record));
    access.kind = removed.kind;
    access.a = removed.a;
    access.a.type = removed.b.type;
    access.b = indfOperand(removed.b.type);
    access.b.bit = removed.b.bit;
}

// For a target that is already a plain variable, register or pending access there is nothing to
// do. One addressed through W leaves its address in the pointer register and INDF0, in the
// target's type, as the plain top item.
void OperandForms::IndirectTopThroughFsr(EXPR_RECORD& record, uint8_t& status) {
    if (status != code::NoErrors || record.top == 0) return;
    const OPERAND_RECORD a = record.topItem().a;
    if (!IsAnyOf(a.kind, {ok::IndirectW, ok::IndirectW2})) {
        if (!(IsTopPlain(record) && IsAnyOf(a.kind, {ok::Var, ok::Addr, ok::Usa}))) status = code::ExpectingLvalue;
        return;
    }
    ResultToWorkingSlot1(record);
    record.fsrItem = static_cast<uint8_t>(record.top);
    PR_ITEM& move = record.topItem();
    move.a = fsrOperand();
    move.b = NewWOperandTyped(Word);
    AdjustWResultType(record);
    record.item(PushExprItem(record)).a = indfOperand(a.type);
    record.fsrItem = 0;
}

// The operands come by value, so they can be retyped here without changing the caller's. The
// pointer is loaded into the pointer register and the two bytes behind it go to the destination as
// a pointer.
void OperandForms::PushAssignFromPointer(EXPR_RECORD& record, OPERAND_RECORD destination, OPERAND_RECORD pointer) {
    if (pointer.kind == ok::IndirectW) pointer.kind = ok::W;
    pointer.type = PointerToByteType;
    PushAssign(record, fsrOperand(), pointer);
    PushAssign(record, destination, indfOperand(PointerToByteType));
    record.topItem().a.type = PointerToByteType;
}

// Meant to be called right after a move out of W has been pushed. If the item below filled W from
// a source wider than one byte, both ends are typed as a pointer; left as a Byte, the move would
// carry the low byte of the address alone.
void OperandForms::AdjustWResultType(EXPR_RECORD& record) {
    if (record.top < 2) return;
    PR_ITEM& below = record.item(record.top - 1);
    if (below.a.kind == ok::W && (below.kind == pr_kind::Move || below.kind == pr_kind::Add) &&
        tables_.types.TypeByteSize(below.b.type) > 1) {
        below.a.type = PointerToByteType;
        record.topItem().b.type = PointerToByteType;
    }
}

void OperandForms::SpillOperandToScratch(EXPR_RECORD& record, OPERAND_RECORD& operand, uint8_t& status) {
    const uint8_t position = AllocScratch(record, tables_.types, operand.type, status);
    if (status != code::NoErrors || record.top == 0) return;
    // The operand is a source of the top item, which moves up by one: the moved item's source is
    // the one that names the temporary.
    OPERAND_RECORD PR_ITEM::*source = &operand == &record.topItem().b ? &PR_ITEM::b : &PR_ITEM::c;
    // Copied now, because operand refers into the item that is turned into the spill below. For
    // the same reason the choice between b and c above is made before anything is pushed. An
    // operand that is not the top's b is taken to be its c.
    const OPERAND_RECORD value = operand;
    const uint16_t old = record.top;
    PushExprItem(record);
    record.item(record.top) = record.item(old);
    record.item(record.top).label = 0;  // jumps reach the spill first
    PR_ITEM& spill = record.item(old);
    spill.kind = pr_kind::Move;
    spill.a = NewScratchOperandTyped(position, value.type);
    spill.b = value;
    spill.c = NewNoneOperand();
    record.topItem().*source = spill.a;
}

// Leaves a move to W on top with the value in b, ready for callers that then exchange the
// destination or turn the move into another operation. A plain item is rewritten in place, while
// an operation stays and a new item reads its result.
void OperandForms::ResultToWorkingSlot1(EXPR_RECORD& record) {
    if (record.top == 0) return;
    if (record.topItem().kind != pr_kind::Nop) {
        const PR_ITEM operation = record.topItem();
        PR_ITEM& item = record.item(PushExprItem(record));
        item.b = operation.a;
        if (operation.kind == pr_kind::Move) item.c = operation.c;
    } else {
        record.topItem().b = record.topItem().a;
    }
    PR_ITEM& item = record.topItem();
    item.a = NewWOperandTyped(item.b.type);
    item.kind = pr_kind::Move;
}

// The counterpart with the value in c and b empty, for use as the second source.
void OperandForms::ResultToWorkingSlot2(EXPR_RECORD& record) {
    if (record.top == 0) return;
    if (record.topItem().kind != pr_kind::Nop) {
        const OPERAND_RECORD value = record.topItem().a;
        record.item(PushExprItem(record)).c = value;
    } else {
        record.topItem().c = record.topItem().a;
    }
    PR_ITEM& item = record.topItem();
    item.b = NewNoneOperand();
    item.a = NewWOperandTyped(item.c.type);
    item.kind = pr_kind::Move;
}

// --- compiler-made routines ---

uint16_t OperandForms::MakeGotoPtrRoutine(uint8_t& status) {
    const std::string name = tables_.segmentMap.GetInternalLabelPrefix() + "GOTOPTR";
    uint16_t number = 0;
    // When the name already exists its number is returned at once, so the routine is made a single
    // time however many jumps use it.
    if (!LookupOrAddUserId(tables_.builtins.tables(), name, number)) return number;
    IdentifierTable& ids = tables_.identifiers;
    ids.DeclareGeneratedFunction(number, 0, 0, None);
    // The lookup has a status of its own that is not looked at, so it cannot turn into a compile
    // error. The caller's status is passed on to DefineProcedure instead.
    uint8_t lookup = code::NoErrors;
    ids.FindFunctionOrError(number, lookup);
    EXPR_RECORD body;
    InitExprRecordLarge(body, tables_.target.constants().largeRecordItems);
    PushOp3(body, pr_kind::Goto, indfOperand(tables_.part.RomPointerType()), NewNoneOperand(), NewNoneOperand());
    tables_.procedures.DefineProcedure(number, 0, 0, 0, body, status, table_kind::Procedure, 0);
    return number;
}

// --- conversion ---

void OperandForms::functionAddressToType(EXPR_RECORD& record, uint16_t type, uint16_t functionPointerType,
                                         uint8_t& status) {
    Types& types = tables_.types;
    const uint16_t name = static_cast<uint16_t>(record.topItem().a.value);
    // A function's address can be converted to the code pointer type of the selected part and to
    // nothing else.
    if (type != tables_.part.RomPointerType()) {
        status = code::ImproperFunctionUse;
        return;
    }
    if (!types.SameParameterList(name, functionPointerType)) {
        status = code::InvalidTypeConversion;
        return;
    }
    const uint16_t label = types.TakeFunctionAddress(name, status);
    if (status != code::NoErrors) return;
    RemoveItem(record, record.top);
    const ItemCodes codes = ItemCodesOf(tables_.target);
    auto store = [&](uint16_t scratchByte) { PushAssign(record, NewRegOperand(scratchByte), NewWOperand()); };
    // Four bytes are filled from the top down: ScratchByte3 gets 0, then the upper, high and low
    // parts of the label pass through W into bytes 2, 1 and 0.
    if (types.TypeByteSize(type) == 4 && codes.movpuw) {
        PushAssign(record, NewRegOperand(pseudo_register::ScratchByte3), NewConstOperand(0));
        PushPrInsnOp(record, *codes.movpuw, NewLabelOperand(label));
        store(pseudo_register::ScratchByte2);
        PushPrInsnOp(record, codes.movphw, NewLabelOperand(label));
        store(pseudo_register::ScratchByte1);
        PushPrInsnOp(record, codes.movplw, NewLabelOperand(label));
        store(pseudo_register::ScratchByte0);
    } else {
        // The 2-byte form keeps the high part in ScratchByte3 and the low part in W, as
        // FinishExpression expects. The low part is loaded last, because the high one passes
        // through W.
        PushPrInsnOp(record, codes.movphw, NewLabelOperand(label));
        store(pseudo_register::ScratchByte3);
        PushPrInsnOp(record, codes.movplw, NewLabelOperand(label));
    }
    PushWorkingItem(record, type);
}

// A structure or union is treated as a number of the given integer type, so that it passes the
// type check in LoadOperandForUse.
void OperandForms::resolveTopType(EXPR_RECORD& record, uint16_t structureAs) {
    const Types& types = tables_.types;
    OPERAND_RECORD& a = record.topItem().a;
    a.type = types.ResolveTypeChain(a.type);
    if (types.IsStructOrUnionType(a.type)) a.type = structureAs;
}

void OperandForms::floatToInteger(EXPR_RECORD& record, uint16_t type, uint8_t& status) {
    OPERAND_RECORD& a = record.topItem().a;
    // Folded at compile time, 3.9 to 3. Whether the number fits the target is judged at the end of
    // ConvertToType with the value taken before this step.
    if (a.kind == ok::Const) {
        a.value = static_cast<int32_t>(ConstantValueInItsType(a));
        a.type = type;
        return;
    }
    const bool toLong = tables_.types.TypeByteSize(type) == 4;
    const uint16_t routine = toLong ? FloatToLongRoutine(tables_, status) : FloatToIntRoutine(tables_, status);
    if (status != code::NoErrors) return;
    // The reference a points into the item about to be removed, so the argument is copied first.
    const OPERAND_RECORD argument = a;
    RemoveItem(record, record.top);
    CallLibraryRoutine(tables_.builtins.tables(), record, routine, argument, NewNoneOperand(), NewNoneOperand());
    // The routines leave their result at different places: a long starts at ScratchByte0, an int
    // at ScratchByte1 and is signed. For other targets widenAndType then adapts the type.
    record.topItem().a = toLong ? NewRegOperandTyped(pseudo_register::ScratchByte0, type)
                                : NewRegOperandTyped(pseudo_register::ScratchByte1, SWord);
}

void OperandForms::integerToFloat(EXPR_RECORD& record, uint8_t& status) {
    OPERAND_RECORD& a = record.topItem().a;
    if (a.kind == ok::Const) {
        // Read in its own type first, so an unsigned 0xFFFFFFFF becomes 4294967295.0 and not -1.0.
        a.value = static_cast<int32_t>(FloatToPicFloat(static_cast<double>(ConstantValueInItsType(a))));
        a.type = Float;
        return;
    }
    const bool isLong = tables_.types.TypeByteSize(a.type) == 4;
    const bool isSigned = IsSignedType(a.type);
    const uint16_t routine =
        isLong ? LongToFloatRoutine(tables_, isSigned, status) : IntToFloatRoutine(tables_, isSigned, status);
    if (status != code::NoErrors) return;
    OPERAND_RECORD argument = a;
    // An operand named by this register is the same thing as a value in W of that size, so it is
    // passed to the call as W.
    const uint16_t inW = isLong ? pseudo_register::ScratchByte0 : pseudo_register::ScratchByte3;
    if (argument.kind == ok::Addr && argument.value == inW) argument = NewWOperandTyped(a.type);
    RemoveItem(record, record.top);
    CallLibraryRoutine(tables_.builtins.tables(), record, routine, argument, NewNoneOperand(), NewNoneOperand());
    record.topItem().a = NewWOperandTyped(Float);
}

// Widening into W (with sign extension from a signed value) or retyping in place.
void OperandForms::widenAndType(EXPR_RECORD& record, uint16_t type, uint16_t functionPointerType, uint8_t& status) {
    const Types& types = tables_.types;
    const uint8_t targetSize = types.TypeByteSize(type);
    const OPERAND_RECORD value = record.topItem().a;
    const uint8_t valueSize = types.TypeByteSize(value.type);
    // Constants and addresses of variables need no code to become wider; they fall through to the
    // branch that changes the type.
    if (valueSize < targetSize && value.kind != ok::Const && value.kind != ok::VarAddress) {
        if (targetSize > 4) {
            status = code::InvalidTypeConversion;
            return;
        }
        if (!IsTopPlain(record)) DupTopOperand(record);
        // A signed value keeps its sign into every wider type.
        const bool signExtend = (value.type == SByte && targetSize >= 2) || (value.type == SWord && targetSize == 4);
        PR_ITEM& move = record.topItem();
        // A signed byte 0xFF becomes 0xFFFF in two bytes and keeps the value -1, while an unsigned
        // 0xFF is filled with zeros and becomes 0x00FF.
        move.kind = signExtend ? pr_kind::MoveSE : pr_kind::Move;
        move.a = NewWOperandTyped(type);
        move.b = value;
        move.c = NewNoneOperand();
        DupTopOperand(record);
    } else {
        OPERAND_RECORD& a = record.topItem().a;
        // A 4-byte value said to be in W really starts at ScratchByte0, so it is named by that
        // register. Its lowest byte comes first there, and a narrower type reads the right part.
        if (a.kind == ok::W && valueSize == 4) {
            a = NewRegOperandTyped(pseudo_register::ScratchByte0, type);
        } else if (targetSize == 2 || a.kind != ok::W) {
            a.type = type;
        } else {
            // One byte of a value in W: W holds it, and a wider store extends it from there.
            // The move that filled W reads only that byte of a wider variable or register (a
            // run-time routine's result), so an operation that reads the move's source, or widens
            // the move itself, sees the narrowed value, in the signedness of the cast (a
            // remainder's low byte read as a signed byte).
            if (record.top > 1 && record.item(record.top - 1).kind == pr_kind::Move &&
                record.item(record.top - 1).a.kind == ok::W) {
                PR_ITEM& fill = record.item(record.top - 1);
                fill.a.type = type;
                const uint8_t kind = fill.b.kind;
                if ((kind == ok::Var || kind == ok::Addr || kind == ok::Dyn) && !types.IsBitType(fill.b.type) &&
                    fill.b.type != Float && types.TypeByteSize(fill.b.type) >= 1)
                    fill.b.type = type;
            }
            a.type = type;
        }
    }
    // The number of the function pointer type does not fit into the operand's type, so it travels
    // in c, from where takeSimpleOperand copies it to extra.
    if (type == 0x800F) record.topItem().c.value = functionPointerType;
}

// Applies to a plain constant and a type with a known range. With a range of 0..255 and a value of
// 300 the error context reads "300 is not 0..255".
void OperandForms::checkConstantRange(EXPR_RECORD& record, uint16_t type, int64_t value, uint8_t& status) {
    int64_t max = 0, min = 0;
    if (!IsTopPlain(record) || record.topItem().a.kind != ok::Const || !GetTypeRange(tables_.types, type, max, min))
        return;
    if (value >= min && value <= max) return;
    tables_.diagnostics.SetErrorContext(std::to_string(value) + " is not " + std::to_string(min) + ".." +
                                        std::to_string(max));
    status = code::ConstantOutOfRange;
}

void OperandForms::ConvertToType(EXPR_RECORD& record, uint16_t type, uint16_t functionPointerType, uint8_t& status) {
    if (status != code::NoErrors || record.top == 0) return;
    // A function name has no value to load, so it is dealt with before the general path, which
    // would refuse it.
    if (IsTopPlain(record) && record.topItem().a.kind == ok::Funct) {
        functionAddressToType(record, type, functionPointerType, status);
        return;
    }
    // Done before any size is asked for, so that the address counts as a pointer and not as the
    // array it points into.
    RowAddressToPointer(record);
    // A constant is range-checked with its value read in the type it came with.
    const bool constant = IsConstItem(record);
    // Taken before the conversion, which overwrites the constant's value and type. Otherwise the
    // check at the end would see the number after it had been changed.
    const int64_t value = constant ? ConstantValueInItsType(record.topItem().a) : 0;

    if (type == Bit) {
        FinishExpression(record, status);
    } else if (type == None || isBitType(type)) {
        status = code::InvalidTypeConversion;
    } else {
        // An operation gets a plain item for its result. A condition is left as it is, because
        // LoadOperandForUse turns it into 0 or 1 itself.
        if (record.topItem().kind != pr_kind::Nop && !pr_kind::IsConditionTest(record.topItem().kind))
            DupTopOperand(record);
        const Types& types = tables_.types;
        const uint8_t size = types.TypeByteSize(type);
        if (type == Float) {
            LoadOperandForUse(record, status);
            if (status == code::NoErrors && record.topItem().a.type != Float) integerToFloat(record, status);
        } else if (size == 1 || size == 2 || size == 4) {
            if (size == 1) {
                resolveTopType(record, Byte);
                OPERAND_RECORD& a = record.topItem().a;
                // Narrowing the type before the load means that one byte is read through the
                // pointer instead of the whole value. A Float has to be read whole to be
                // converted, and a bit field needs its own type to be found in the byte.
                if (a.kind == ok::IndirectW && a.type != Float && !types.IsBitType(a.type)) a.type = type;
            } else if (size == 2) {
                resolveTopType(record, Word);
            } else {
                // The size is taken before resolveTopType replaces the type, so a structure of two
                // bytes is loaded as a Word and one of another size as a DWord.
                const uint16_t valueType = types.ResolveTypeChain(record.topItem().a.type);
                resolveTopType(record, types.TypeByteSize(valueType) == 2 ? Word : DWord);
            }
            LoadOperandForUse(record, status);
            if (status == code::NoErrors && record.topItem().a.type == Float) {
                floatToInteger(record, type, status);
            } else if (status == code::NoErrors && size == 1) {
                // The low byte of a 4-byte value lies in ScratchByte0, so the operand is named by
                // that register before it is narrowed.
                OPERAND_RECORD& a = record.topItem().a;
                if (a.kind == ok::W && types.TypeByteSize(a.type) == 4)
                    a = NewRegOperandTyped(pseudo_register::ScratchByte0, a.type);
            }
        } else {
            LoadOperandForUse(record, status);
        }
        if (status == code::NoErrors) widenAndType(record, type, functionPointerType, status);
    }
    if (status != code::NoErrors || !constant) return;
    // A constant that was worked out from a variable wraps as it would at run time. One that was
    // not so derived must fit the type, and its value from before the conversion is checked.
    OPERAND_RECORD& converted = record.topItem().a;
    if (converted.foldedFromVariable && converted.kind == ok::Const && type != Float)
        FitConstantToType(converted, type);
    else
        checkConstantRange(record, type, value, status);
}

void OperandForms::RowAddressToPointer(EXPR_RECORD& record) const {
    if (record.top != 0 && IsTopPlain(record) && record.topItem().a.kind == ok::W &&
        isRowAddressType(record.topItem().a.type))
        record.topItem().a.type = PointerToByteType;
}

// True for an array type and for a declared identifier that describes a subscripted part of one.
// IsDeclaredId is asked first, so that an entry is looked up for declared numbers alone.
bool OperandForms::isRowAddressType(uint16_t type) const {
    const IdentifierTable& ids = tables_.identifiers;
    return !IsPointerType(type) &&
           (tables_.types.IsArrayType(type) || (ids.IsDeclaredId(type) && ids.entry(type).kind == id_kind::Subs));
}

void OperandForms::FitConstantToType(OPERAND_RECORD& constant, uint16_t type) const {
    // The size is kept within 1 to 4, so that the shifts below stay inside 32 bits: a size of 0
    // would make the shift for the top bit negative.
    const unsigned s = std::clamp<unsigned>(tables_.types.TypeByteSize(type), 1, 4);
    const auto value = static_cast<uint32_t>(constant.value);
    const uint32_t masked = s >= 4 ? value : value & ((uint32_t{1} << (8 * s)) - 1);
    // For one byte the top bit is 0x80. 300 becomes 44 in either signedness. 200 stays 200
    // unsigned, but in a signed byte 0xC8 has the top bit set and is filled up to 0xFFFFFFC8,
    // which is -56.
    const uint32_t topBit = uint32_t{1} << (8 * s - 1);
    if (!IsSignedType(type) || (masked & topBit) == 0)
        constant.value = static_cast<int32_t>(masked);
    else
        constant.value = static_cast<int32_t>(masked | ~(topBit - 1));
}

}  // namespace zul::compiler
