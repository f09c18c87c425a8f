// Assignment: = and the compound operators into a location the left side gave.
//
// In: the location (an EXPR_RESULT of ExprToLvalue: a variable or register, a location through a
// pointer held in a temporary, or a #TYPEMOD element) and the value on top of the record. Out: the
// store items — a MOVE into the location, the operation that computed the value made to write the
// location itself, a store through FSR0 and INDF0, the write call of a #TYPEMOD memory, the two bit
// moves of a condition, or a block copy — and the location on top as the value of the assignment.
#include "ExpressionParser.h"

#include "BuiltinLibrary.h"
#include "CodeLabels.h"
#include "Diagnostics.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "RuntimeRoutines.h"
#include "SelectedPart.h"
#include "Target.h"
#include "Token.h"
#include "Types.h"

namespace zul::compiler {

namespace ok = operand_kind;
using namespace type_code;

namespace {

// The item kind of a compound assignment operator.
uint8_t CompoundAssignKind(uint8_t operatorToken) {
    switch (operatorToken) {
    case token::DivideAssign:
        return pr_kind::Div;
    case token::MultiplyAssign:
        return pr_kind::Mul;
    case token::AndAssign:
        return pr_kind::BitAnd;
    case token::MinusAssign:
        return pr_kind::Sub;
    case token::PlusAssign:
        return pr_kind::Add;
    case token::XorAssign:
        return pr_kind::Xor;
    case token::OrAssign:
        return pr_kind::BitOr;
    case token::ShiftRightAssign:
        return pr_kind::ShiftRight;
    case token::ShiftLeftAssign:
        return pr_kind::ShiftLeft;
    case token::ModuloAssign:
        return pr_kind::Mod;
    default:
        return pr_kind::Move;
    }
}

bool isPlainInteger(uint16_t type) { return type == Byte || type == Word || type == DWord; }
bool isBitField(uint16_t type) { return type > Bit && type < Byte; }

// The pointer a location through a pointer is reached by.
OPERAND_RECORD pointerOf(const EXPR_RESULT& location) {
    OPERAND_RECORD pointer = location.operand;
    pointer.type = PointerToByteType;
    pointer.offset = 0;
    pointer.bit = 0;
    return pointer;
}

// The value a location through a pointer names, read or written through the indirect register: its
// type, its byte offset and, for a bit field, the bit it starts at.
OPERAND_RECORD pointedValue(uint16_t indirect, const EXPR_RESULT& location) {
    OPERAND_RECORD value = NewRegOperandTyped(indirect, location.operand.type);
    value.offset = location.operand.offset;
    value.bit = location.operand.bit;
    return value;
}

}  // namespace

void ExpressionParser::ParseCompoundAssignment(EXPR_RECORD& record, const EXPR_RESULT& location, uint8_t& status) {
    const uint16_t indirect = tables_.target.constants().indirectRegister;
    uint16_t pointerLoad = 0;
    uint16_t valueRead = 0;
    bool readIntoTemporary = false;
    if (location.form == result_form::ThroughPointer) {
        pushPointerLoad(record, location);
        pointerLoad = record.top;
        record.fsrItem = static_cast<uint8_t>(pointerLoad);
        const OPERAND_RECORD value = pointedValue(indirect, location);
        // A bit field is read as the byte of its value, as a field of a variable is: a temporary
        // typed as the field would be a field itself, read again through W by the operation, where
        // W may hold the right side.
        const uint16_t readType = location.operand.type < Byte ? Byte : location.operand.type;
        if (locationBank_ != 0) {
            // The value is read at once, while the bank bit is raised for it: the operation may
            // call a routine or loop, which lowers it.
            const uint8_t position = AllocScratch(record, tables_.types, readType, status);
            if (status != code::NoErrors) return;
            const OPERAND_RECORD temporary = NewScratchOperandTyped(position, readType);
            PushAssign(record, temporary, value);
            valueRead = record.top;
            record.item(PushExprItem(record)).a = temporary;
            readIntoTemporary = true;
        } else {
            PushAssign(record, NewWOperandTyped(readType), value);
            valueRead = record.top;
        }
    } else if (location.form == result_form::Typemod) {
        // The pending access stays for the write; a copy of it is read.
        record.item(PushExprItem(record)) = record.item(static_cast<uint16_t>(location.operand.value));
    } else {
        record.item(PushExprItem(record)).a = location.operand;
    }
    EXPR_RESULT left;
    forms_.EvalToSimpleOperand(record, left, status);
    if (readIntoTemporary) left.form = result_form::Temporary;
    uint32_t ignored = 0;
    const uint8_t operatorToken = take(ignored, status);
    const uint16_t rightStart = record.top;
    ParseAssignment(record, status);
    if (status != code::NoErrors) return;

    pointerLoadItem_ = 0;
    const bool indirectRight = IsAnyOf(record.topItem().a.kind, {ok::IndirectW, ok::IndirectW2});
    if (pointerLoad != 0 && record.fsrItem == static_cast<uint8_t>(pointerLoad) && !indirectRight &&
        !pr_kind::IsConditionTest(record.topItem().kind) && keepsRaisedBank(record, operatorToken) &&
        fieldReadBesideRight(record, location.operand.type)) {
        // Nothing after the pointer's load used FSR0: the operation reads INDF0 where it is.
        if (left.form == result_form::Temporary)
            FreeScratch(record, tables_.types, static_cast<uint8_t>(left.operand.value), left.operand.type);
        for (uint16_t i = valueRead; i <= rightStart && i <= record.top; ++i)
            if (record.item(i).kind == pr_kind::Move && record.item(i).b.kind == ok::Addr &&
                record.item(i).b.value == indirect)
                record.item(i) = PR_ITEM{};
        left = EXPR_RESULT{};
        left.operand = pointedValue(indirect, location);
        pointerLoadItem_ = pointerLoad;
    }
    // A four-byte shift by a variable count keeps its counter in a scratch byte, as in x >> n.
    if (operatorToken == token::ShiftLeftAssign || operatorToken == token::ShiftRightAssign)
        PushLongScratchState(record, tables_.types, left.operand.type, record.topItem().a.type, status);
    if (operatorToken == token::PlusAssign || operatorToken == token::MinusAssign)
        operators_.AddOrSubtract(record, operatorToken == token::PlusAssign, left, status);
    else
        operators_.BinaryOp(record, left, CompoundAssignKind(operatorToken), status);
}

// A bit field is read through W and scratch byte 0, where its bits are moved down and masked: in
// place it may meet only a right side that is no value in W or the scratch bytes and no field.
bool ExpressionParser::fieldReadBesideRight(const EXPR_RECORD& record, uint16_t locationType) const {
    if (!type_code::IsFieldType(locationType)) return true;
    if (!IsTopPlain(record)) return false;
    const OPERAND_RECORD& right = record.topItem().a;
    const bool scratch = right.kind == ok::Addr && right.value >= pseudo_register::ScratchByte0 &&
                         right.value <= pseudo_register::ScratchByte3;
    return right.kind == ok::Const ||
           (IsAnyOf(right.kind, {ok::Var, ok::Addr}) && !scratch && !type_code::IsFieldType(right.type));
}

// A location whose pointer raises the bank bit (locationBank_) keeps it raised only while every item
// names the pointed value: the operation may work on it in place only when it is one item on it with
// a constant or a variable (no call, no loop); otherwise the value is read, worked on and stored
// with the pointer loaded again.
bool ExpressionParser::keepsRaisedBank(const EXPR_RECORD& record, uint8_t operatorToken) const {
    if (locationBank_ == 0) return true;
    if (!IsTopPlain(record)) return false;
    const OPERAND_RECORD& right = record.topItem().a;
    const bool constant = right.kind == ok::Const;
    const bool plain = constant || IsAnyOf(right.kind, {ok::Var, ok::Addr});
    switch (operatorToken) {
    case token::PlusAssign:
    case token::MinusAssign:
    case token::AndAssign:
    case token::OrAssign:
    case token::XorAssign:
        return plain;
    case token::ShiftLeftAssign:
    case token::ShiftRightAssign:
        return constant;
    default:
        return false;
    }
}

void ExpressionParser::AssignToLvalue(EXPR_RECORD& record, const EXPR_RESULT& location, uint8_t& status) {
    if (status != code::NoErrors || record.top == 0) {
        pointerLoadItem_ = 0;
        return;
    }
    Types& types = tables_.types;
    const uint16_t type = location.operand.type;
    if (IsTopPlain(record) && !folding_.ConstantPointerFits(record.topItem().a, status)) {
        pointerLoadItem_ = 0;
        return;
    }
    if (IsTopPlain(record) && record.topItem().a.kind == ok::Funct) {
        // A function's address for a function pointer; anything else is refused by the conversion to
        // the location's type below.
        uint16_t signature = location.operand.kind == ok::Var
                                 ? types.FunctionPointerTypeOf(static_cast<uint16_t>(location.operand.value))
                                 : 0;
        if (signature == 0) signature = static_cast<uint16_t>(location.extra);
        if (signature != 0) forms_.ConvertToType(record, tables_.part.RomPointerType(), signature, status);
    }
    if (status != code::NoErrors) return;
    if (type == Bit) {
        AssignBit(record, location, status);
        pointerLoadItem_ = 0;
        return;
    }
    if (location.form == result_form::Typemod) {
        forms_.EmitPendingCall(record, location.operand, status);
        return;
    }

    uint16_t resolved = type;
    const bool structure = ResolveToUserType(types, resolved) && types.IsStructOrUnionType(resolved);
    const bool basicOrPointer = (type >= Byte && type < Float) || IsPointerType(type);
    if (location.form != result_form::ThroughPointer && !structure && record.top >= 2 && IsTopPlain(record) &&
        record.topItem().label == 0 && record.topItem().a.kind == ok::W) {
        const PR_ITEM& below = record.item(record.top - 1);
        const uint16_t valueType = record.topItem().a.type;
        const bool floatFromConstant = type == Float && below.kind == pr_kind::Move && below.b.kind == ok::Const;
        // Only into a location of the value's size: a wider location would make the operation wider.
        if (below.a.kind == ok::W && below.a.type == valueType && below.kind != pr_kind::EndFunc &&
            !pr_kind::IsConditionTest(below.kind) && AreTypesCompatible(type, valueType) &&
            types.TypeByteSize(type) == types.TypeByteSize(valueType) && (basicOrPointer || floatFromConstant)) {
            StoreDirect(record, location);
            return;
        }
    }

    // The value in the location's type: a constant is range-checked; a plain unsigned value of
    // another size is stored as it is.
    if (!structure) {
        const OPERAND_RECORD& value = record.topItem().a;
        const bool plainValue =
            IsTopPlain(record) && !IsAnyOf(value.kind, {ok::IndirectW, ok::IndirectW2, ok::None, ok::Const});
        if (isBitField(type))
            forms_.ConvertToType(record, Byte, 0, status);
        else if (!(isPlainInteger(type) && plainValue && isPlainInteger(value.type)))
            forms_.ConvertToType(record, type, static_cast<uint16_t>(location.extra), status);
    }
    if (status != code::NoErrors) return;
    if (record.topItem().a.kind == ok::Usa) forms_.LoadOperandForUse(record, status);
    if (status != code::NoErrors) return;
    if (location.form == result_form::ThroughPointer) {
        StoreThroughPointer(record, location, status);
        return;
    }
    if (record.top >= 2 && IsTopPlain(record) && record.topItem().a.kind == ok::W && !isBitField(type)) {
        const PR_ITEM& below = record.item(record.top - 1);
        if (below.kind == pr_kind::Move && below.a.kind == ok::W && below.b.type == Bit) {
            StoreDirect(record, location);
            return;
        }
    }
    StoreSimple(record, location, status);
}

// The item that computed the value into W writes the location instead; the value of the assignment
// is the location.
void ExpressionParser::StoreDirect(EXPR_RECORD& record, const EXPR_RESULT& location) {
    const uint16_t label = record.topItem().label;
    RemoveItem(record, record.top);
    PR_ITEM& producer = record.topItem();
    if (producer.kind == pr_kind::Nop) {
        producer.kind = pr_kind::Move;
        producer.b = producer.a;
    }
    producer.a = location.operand;
    record.item(PushExprItem(record)).a = location.operand;
    record.topItem().label = label;
}

void ExpressionParser::StoreSimple(EXPR_RECORD& record, const EXPR_RESULT& location, uint8_t& status) {
    Types& types = tables_.types;
    uint16_t resolved = location.operand.type;
    const bool structure = ResolveToUserType(types, resolved) && types.IsStructOrUnionType(resolved);
    const OPERAND_RECORD value = record.topItem().a;
    const bool wide = structure && (IsAnyOf(value.kind, {ok::W, ok::IndirectW, ok::IndirectW2}) ||
                                    types.TypeBitSize(location.operand.type) > 32);
    if (wide) {
        StoreWide(record, location, status);
        return;
    }
    forms_.ResultToWorkingSlot1(record);
    record.topItem().a = location.operand;
    record.item(PushExprItem(record)).a = location.operand;
}

// A struct or union: a constant fills it; any other value is copied as a block.
void ExpressionParser::StoreWide(EXPR_RECORD& record, const EXPR_RESULT& location, uint8_t& status) {
    Types& types = tables_.types;
    // The size in bytes in full: a structure may be longer than 255 bytes.
    const uint32_t size = (types.TypeBitSize(location.operand.type) + 7) / 8;
    const int32_t count = size == 0 ? 1 : static_cast<int32_t>(size);
    if (IsConstItem(record)) {
        PR_ITEM& fill = record.topItem();
        fill.kind = pr_kind::Move;
        fill.b = fill.a;
        fill.b.type = Byte;
        fill.a = location.operand;
        fill.a.type = Byte;
        fill.c = NewConstOperand(count);
        record.item(PushExprItem(record)).a = location.operand;
        return;
    }
    OPERAND_RECORD source = record.topItem().a;
    if (source.kind == ok::Var && !IsPointerType(source.type))
        source.kind = ok::VarAddress;
    else if (IsAnyOf(source.kind, {ok::IndirectW, ok::IndirectW2}))
        source.kind = ok::W;
    source.type = PointerToByteType;
    OPERAND_RECORD destination = location.operand;
    destination.kind = ok::VarAddress;
    destination.type = PointerToByteType;
    const OPERAND_RECORD operands[] = {destination, source, NewConstOperandTyped(count, count > 0xFF ? Word : Byte)};
    try {
        MemcpyHandler(tables_.builtins.tables(), record, operands, status);
    } catch (const Ecerror& error) {
        tables_.diagnostics.SetErrorContext(error.what());
        status = error.code();
    } catch (const std::exception&) {
        tables_.diagnostics.SetErrorContext("MEMCPY");
        status = code::InternalError;
    }
}

// FSR0L := the pointer of the location, unless it still holds it from the read of a compound
// assignment.
void ExpressionParser::loadPointerOfLocation(EXPR_RECORD& record, const EXPR_RESULT& location) {
    if (pointerLoadItem_ != 0 && record.fsrItem == static_cast<uint8_t>(pointerLoadItem_)) return;
    pushPointerLoad(record, location);
}

// FSR0L := the pointer of the location. A pointer kept as the low byte of an address beyond the
// reach of one-byte pointers gets its high bits back as a constant added on the way in: that sum
// into the pointer register sets its bank bit for the access that follows.
void ExpressionParser::pushPointerLoad(EXPR_RECORD& record, const EXPR_RESULT& location) {
    const OPERAND_RECORD fsr = NewRegOperand(tables_.target.constants().pointerRegister);
    if (locationBank_ == 0) {
        PushAssign(record, fsr, pointerOf(location));
        return;
    }
    PushOp3(record, pr_kind::Add, fsr, pointerOf(location), NewConstOperandTyped(locationBank_, PointerToByteType));
}

// The value goes through INDF0. A value read through FSR0, or held in W on a core whose pointer load
// goes through W, is kept in a temporary first, so that loading FSR0L with the location's pointer
// cannot touch it (on the PIC18 core MOVFF loads it and leaves W and the scratch bytes alone).
void ExpressionParser::StoreThroughPointer(EXPR_RECORD& record, const EXPR_RESULT& location, uint8_t& status) {
    Types& types = tables_.types;
    const uint16_t indirect = tables_.target.constants().indirectRegister;
    const bool fsrKept = pointerLoadItem_ != 0 && record.fsrItem == static_cast<uint8_t>(pointerLoadItem_);
    forms_.ResultToWorkingSlot1(record);
    OPERAND_RECORD value = record.topItem().b;
    // W by the W convention: the register itself or the scratch bytes a wider value sits in.
    const bool inW = value.kind == ok::W || (value.kind == ok::Addr && (value.value == pseudo_register::ScratchByte0 ||
                                                                        value.value == pseudo_register::ScratchByte1));
    const bool throughPointer =
        IsAnyOf(value.kind, {ok::IndirectW, ok::IndirectW2}) || (value.kind == ok::Addr && value.value == indirect);
    const bool held = throughPointer || (inW && !tables_.target.constants().pointerLoadKeepsW);
    if (held && !fsrKept) {
        const uint8_t position = AllocScratch(record, types, value.type, status);
        if (status != code::NoErrors) return;
        record.topItem().a = NewScratchOperandTyped(position, value.type);
        value = record.topItem().a;
    } else {
        RemoveItem(record, record.top);
    }
    loadPointerOfLocation(record, location);
    PushAssign(record, pointedValue(indirect, location), value);
    record.item(PushExprItem(record)).a = value;
    FreeScratch(record, types, static_cast<uint8_t>(location.operand.value), PointerToByteType);
    pointerLoadItem_ = 0;
}

void ExpressionParser::AssignBit(EXPR_RECORD& record, const EXPR_RESULT& location, uint8_t& status) {
    forms_.FinishExpression(record, status);
    if (status != code::NoErrors) return;
    const bool throughPointer = location.form == result_form::ThroughPointer;
    if (IsConstItem(record)) {
        const OPERAND_RECORD bit = NewBitConstOperand(record.topItem().a.value != 0 ? 1 : 0);
        if (throughPointer) {
            RemoveItem(record, record.top);
            loadPointerOfLocation(record, location);
            OPERAND_RECORD target = NewRegOperandTyped(tables_.target.constants().indirectRegister, Bit);
            target.offset = location.operand.offset;
            target.bit = location.operand.bit;
            PushAssign(record, target, bit);
            DupTopOperand(record);
            return;
        }
        InsertEmptyItem(record, record.top);
        PR_ITEM& store = record.item(record.top - 1);
        store.kind = pr_kind::Move;
        store.a = location.operand;
        store.b = bit;
        return;
    }
    PR_ITEM& test = record.topItem();
    const bool singleTest = record.top == location.top + 1 && pr_kind::IsConditionTest(test.kind) && test.label == 0 &&
                            test.a.kind != ok::None;
    if (singleTest && !throughPointer) {
        // The tested bit, or its inverse, is copied.
        test.kind = test.kind == pr_kind::BitTest ? pr_kind::BitToBit : pr_kind::BitToNotBit;
        test.b = test.a;
        test.a = location.operand;
        test.c = NewNoneOperand();
        record.item(PushExprItem(record)).a = location.operand;
        return;
    }
    if (throughPointer)
        AssignBitThroughPointer(record, location, status);
    else
        AssignBitFromCondition(record, location, status);
}

// bit := 0 where the condition is false, bit := 1 where it is true.
void ExpressionParser::AssignBitFromCondition(EXPR_RECORD& record, const EXPR_RESULT& location, uint8_t& status) {
    const PR_ITEM test = record.topItem();
    const uint16_t end = tables_.labels.NewLabel();
    PushAssign(record, location.operand, NewBitConstOperand(0));
    SetItemLabel(record, static_cast<uint16_t>(test.b.value));
    PushOp3(record, pr_kind::Goto, NewLabelOperand(end), NewNoneOperand(), NewNoneOperand());
    PushAssign(record, location.operand, NewBitConstOperand(1));
    SetItemLabel(record, static_cast<uint16_t>(test.c.value));
    record.item(PushExprItem(record)).a = location.operand;
    SetItemLabel(record, end);
    (void)status;
}

void ExpressionParser::AssignBitThroughPointer(EXPR_RECORD& record, const EXPR_RESULT& location, uint8_t& status) {
    const PR_ITEM test = record.topItem();
    const uint16_t end = tables_.labels.NewLabel();
    OPERAND_RECORD target = NewRegOperandTyped(tables_.target.constants().indirectRegister, Bit);
    target.offset = location.operand.offset;
    target.bit = location.operand.bit;
    pushPointerLoad(record, location);
    SetItemLabel(record, static_cast<uint16_t>(test.b.value));
    PushAssign(record, target, NewBitConstOperand(0));
    PushOp3(record, pr_kind::Goto, NewLabelOperand(end), NewNoneOperand(), NewNoneOperand());
    pushPointerLoad(record, location);
    SetItemLabel(record, static_cast<uint16_t>(test.c.value));
    PushAssign(record, target, NewBitConstOperand(1));
    record.item(PushExprItem(record)).a = target;
    SetItemLabel(record, end);
    FreeScratch(record, tables_.types, static_cast<uint8_t>(location.operand.value), PointerToByteType);
    (void)status;
}

}  // namespace zul::compiler
