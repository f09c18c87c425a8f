// Operator items: folding or building a binary operation, condition tests, && and ||, pointer
// arithmetic.
#include "OperatorItems.h"

#include "BuiltinLibrary.h"
#include "CodeLabels.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "RuntimeRoutineCalls.h"
#include "RuntimeRoutines.h"
#include "SelectedPart.h"
#include "Target.h"
#include "Types.h"

#include <algorithm>

namespace zul::compiler {

namespace ok = operand_kind;
using namespace type_code;

namespace {

// The kinds that fold as floats when an operand is a float.
bool isFloatKind(uint8_t kind) {
    return IsAnyOf(kind, {pr_kind::Mul, pr_kind::Add, pr_kind::Div, pr_kind::Sub, pr_kind::Less, pr_kind::Greater,
                          pr_kind::LessEqual, pr_kind::GreaterEqual, pr_kind::Equal, pr_kind::NotEqual});
}

bool isTestedCompare(uint8_t kind) {
    return IsAnyOf(kind, {pr_kind::Less, pr_kind::LessEqual, pr_kind::Equal, pr_kind::NotEqual});
}

bool isConstOperand(const EXPR_RESULT& result) {
    return result.form == result_form::Simple && result.operand.kind == ok::Const;
}

// True when a source of some item names the label.
bool labelUsed(const EXPR_RECORD& record, uint16_t label) {
    for (uint16_t i = 1; i <= record.top; ++i)
        for (const OPERAND_RECORD* source : {&record.item(i).b, &record.item(i).c})
            if (source->kind == operand_kind::Lab && source->value == label) return true;
    return false;
}

// True when the items from..to (no label among them) only compute into W, temporaries or the
// pointer register (the address of a value read through a pointer).
bool onlyTemporaries(const EXPR_RECORD& record, uint16_t from, uint16_t to, int32_t pointerRegister) {
    using namespace pr_kind;
    for (uint16_t i = from; i <= to; ++i) {
        const PR_ITEM& item = record.item(i);
        const bool pure =
            IsAnyOf(item.kind, {Nop, Move, MoveSE, Not, Add, Sub, ShiftLeft, ShiftRight, BitAnd, Xor, BitOr});
        const bool pointer = item.kind == Move && item.a.kind == operand_kind::Addr && item.a.value == pointerRegister;
        if (item.label != 0 || !pure ||
            (!pointer && !IsAnyOf(item.a.kind, {operand_kind::None, operand_kind::W, operand_kind::Dyn})))
            return false;
    }
    return true;
}

// A test item that no longer tests anything: it keeps only its label.
void makeEmpty(PR_ITEM& item) {
    const uint16_t label = item.label;
    item = PR_ITEM{};
    item.label = label;
}

}  // namespace

OperatorItems::OperatorItems(const OperandTables& tables) : tables_(tables), forms_(tables), folding_(tables) {}

uint16_t OperatorItems::arrayElementType(uint16_t arrayType) const {
    const Types& types = tables_.types;
    const uint16_t element = types.ReferencedType(arrayType);
    if (IsPointerType(element) || tables_.identifiers.IdHasAttribute(id_attr::Ptr, element))
        return tables_.part.PointerSize() == 1 ? Byte : Word;
    return types.BaseTypeOf(element);
}

// The pointer an array's name stands for in + and -: to its elements, a structure or union
// included (its base type is none, and a pointer to none would step by bytes).
uint16_t OperatorItems::elementPointerType(uint16_t arrayType) const {
    const uint16_t element = arrayElementType(arrayType);
    const uint16_t declared = tables_.types.ReferencedType(arrayType);
    if (element == type_code::None && declared != 0) return PointerTypeTo(declared);
    return PointerTypeTo(element);
}

// The higher of two types by their codes, a pointer counting as the integer of its size; on equal
// codes the second. A pointer type wins over any other.
uint16_t OperatorItems::higherType(uint16_t first, uint16_t second) const {
    const uint16_t pointerAsInteger = tables_.part.PointerSize() == 1 ? Byte : Word;
    auto rank = [&](uint16_t t) { return IsPointerType(t) ? pointerAsInteger : t; };
    if (IsPointerType(second)) return second;
    if (IsPointerType(first)) return first;
    return rank(first) > rank(second) ? first : second;
}

void OperatorItems::BinaryOp(EXPR_RECORD& record, EXPR_RESULT left, uint8_t kind, uint8_t& status) {
    if (status != code::NoErrors || record.top == 0) return;
    const Types& types = tables_.types;

    bool arraySeen = false;
    uint16_t elementType = 0;
    if (types.IsArrayType(record.topItem().a.type)) {
        elementType = record.topItem().a.type = arrayElementType(record.topItem().a.type);
        arraySeen = true;
    }
    if (types.IsArrayType(left.operand.type)) {
        elementType = left.operand.type = arrayElementType(left.operand.type);
        arraySeen = true;
    }
    if (record.topItem().a.kind == ok::Funct) {
        status = code::ExpectingOpenParen;
        return;
    }
    uint16_t rightType = record.topItem().a.type;
    uint16_t leftType = left.operand.type;
    if (ResolveToUserType(types, rightType) || ResolveToUserType(types, leftType)) {
        status = code::StructureFieldRequired;
        return;
    }

    const bool rightConst = IsConstItem(record);
    if (rightConst && isConstOperand(left)) {
        const bool anyFloat = left.operand.type == Float || record.topItem().a.type == Float;
        if (anyFloat && isFloatKind(kind))
            folding_.FoldFloatBinary(record, left, kind, status);
        else
            folding_.FoldIntegerBinary(record, left, kind, status);
        return;
    }
    if (rightConst && left.form == result_form::Simple && left.operand.kind == ok::VarAddress &&
        (kind == pr_kind::Add || kind == pr_kind::Sub)) {
        folding_.FoldAddressOffset(record, left, kind);
        return;
    }

    auto beyondReach = [&](const OPERAND_RECORD& o) {
        return o.kind == ok::Const && IsPointerType(o.type) && o.value >= 0 &&
               tables_.part.BeyondBytePointerReach(static_cast<uint32_t>(o.value));
    };
    const OPERAND_RECORD rightOperand = record.topItem().a;
    const bool sumBeyondReach =
        allowBeyondReachSum && beyondReachSumItem == 0 && kind == pr_kind::Add &&
        ((beyondReach(left.operand) && !rightConst) || (beyondReach(rightOperand) && !isConstOperand(left)));
    if (!sumBeyondReach &&
        (!folding_.ConstantPointerFits(left.operand, status) || !folding_.ConstantPointerFits(rightOperand, status)))
        return;
    const OPERAND_RECORD& right = record.topItem().a;
    const bool bitEquality = (kind == pr_kind::Equal || kind == pr_kind::NotEqual) && right.type == Bit &&
                             right.kind != ok::Const && record.top == left.top + 1 && left.bitItem != 0;
    kind = bitEquality ? BuildBitEquality(record, left, kind) : BuildBinaryItem(record, left, kind, status);
    if (status != code::NoErrors) return;
    if (sumBeyondReach) {
        beyondReachSumItem = record.top;
        beyondReachAddress = static_cast<uint32_t>(beyondReach(left.operand) ? left.operand.value : rightOperand.value);
    }
    PR_ITEM& item = record.topItem();
    if (kind == pr_kind::Greater || kind == pr_kind::GreaterEqual) {
        MirrorGreaterCompare(item);
        kind = item.kind;
    }
    const bool operation = item.kind == kind && kind != pr_kind::Nop;
    const bool floatResult = operation && item.a.type == Float;
    if (floatResult) {
        if (IsAnyOf(kind, {pr_kind::Mul, pr_kind::Add, pr_kind::Div, pr_kind::Sub, pr_kind::Less, pr_kind::LessEqual,
                           pr_kind::Equal, pr_kind::NotEqual}))
            ExpandFloatOperator(tables_, record, status);
        else
            status = code::FloatNotSupported;
    } else if (operation && IsAnyOf(kind, {pr_kind::Mul, pr_kind::Div, pr_kind::Mod})) {
        ExpandMulDivOperator(tables_, record, status);
    }
    if (status != code::NoErrors) return;
    if (operation && isTestedCompare(kind)) {
        if (!floatResult) AddConditionTest(record, status);
    } else if (record.topItem().kind != pr_kind::Nop && kind != pr_kind::BitCompare) {
        DupTopOperand(record);
    }
    if (arraySeen) record.topItem().a.type = PointerTypeTo(elementType);
}

uint8_t OperatorItems::BuildBinaryItem(EXPR_RECORD& record, EXPR_RESULT& left, uint8_t kind, uint8_t& status) {
    const Types& types = tables_.types;
    forms_.LoadOperandForUse(record, status);
    if (status != code::NoErrors) return pr_kind::Nop;

    const uint8_t leftSize = types.TypeByteSize(left.operand.type);
    const uint16_t rightType = record.topItem().a.type;
    // An integer in a float operation keeps its own type: the float operation converts it.
    const bool floatOperation = left.operand.type == Float || rightType == Float;
    if (!floatOperation && leftSize == 2 && rightType == SByte)
        forms_.ConvertToType(record, SWord, 0, status);
    else if (!floatOperation && leftSize == 4 && (rightType == SByte || rightType == SWord))
        forms_.ConvertToType(record, SDWord, 0, status);
    if (status != code::NoErrors) return pr_kind::Nop;

    uint16_t extendedType = 0;
    const uint16_t widenedRight = record.topItem().a.type;
    if (!floatOperation && IsSignedType(left.operand.type) && leftSize < types.TypeByteSize(widenedRight))
        signExtendLeft(record, left, widenedRight, extendedType, status);
    if (status != code::NoErrors) return pr_kind::Nop;

    forms_.ResultToWorkingSlot2(record);
    PR_ITEM& item = record.topItem();
    item.b = left.operand;
    item.kind = kind;
    item.a = NewWOperandTyped(higherType(item.b.type, item.c.type));

    avoidTemporary(record, left, extendedType);
    folding_.SimplifyConstantCompare(record, status);
    return record.topItem().kind;
}

// A temporary for a value made before the items from `first` on and read after them: it keeps
// clear of every temporary those items use, though they have given theirs back already.
uint8_t OperatorItems::allocScratchBefore(EXPR_RECORD& record, uint16_t first, uint16_t type, uint8_t& status) {
    const Types& types = tables_.types;
    const auto free = record.scratch;
    for (uint16_t i = first; i <= record.top; ++i)
        for (const OPERAND_RECORD* o : {&record.item(i).a, &record.item(i).b, &record.item(i).c})
            if (o->kind == ok::Dyn)
                for (unsigned q = o->value; q < o->value + std::max<unsigned>(types.TypeByteSize(o->type), 1); ++q)
                    if (q < record.scratch.size()) record.scratch.set(q);
    const uint8_t position = AllocScratch(record, types, type, status);
    record.scratch = free;
    if (position == 0) return position;
    const unsigned end = position + std::max<unsigned>(types.TypeByteSize(type), 1);
    for (unsigned q = position; q < end; ++q)
        if (q < record.scratch.size()) record.scratch.set(q);
    // A call among those items was given a frame above the temporaries in use when it was made; the
    // callee's frame now starts above this one as well.
    for (uint16_t i = first; i <= record.top; ++i)
        if (PR_ITEM& item = record.item(i); item.kind == pr_kind::Function)
            item.b.value = std::max<int32_t>(item.b.value, static_cast<int32_t>(end - 1));
    return position;
}

// A signed left operand narrower than the right one is sign-extended to the right's size first.
void OperatorItems::signExtendLeft(EXPR_RECORD& record, EXPR_RESULT& left, uint16_t rightType, uint16_t& extendedType,
                                   uint8_t& status) {
    const Types& types = tables_.types;
    const uint16_t extended = SignedTypeOf(rightType);
    const uint16_t index = left.top;
    // The MOVE at the left's recorded index made the left value only when it wrote the left operand
    // (a variable taken as it is left an unrelated item there, such as an element address).
    auto madeLeft = [&](const PR_ITEM& item) {
        return item.kind == pr_kind::Move && item.a.kind == left.operand.kind && item.a.value == left.operand.value;
    };
    if (index >= 1 && index <= record.top && madeLeft(record.item(index))) {
        PR_ITEM& move = record.item(index);
        move.kind = pr_kind::MoveSE;
        // The move read its source in the source's own type; a cast since then ((signed int16)*p
        // of an unsigned pointer) changed only the left value's type. The wider move reads the
        // source's low bytes as the left type, so that the sign comes from the left value's top bit.
        const uint16_t leftType = types.ResolveTypeChain(left.operand.type);
        if (move.b.kind != ok::Const && move.b.type != Float &&
            types.TypeByteSize(move.b.type) >= types.TypeByteSize(leftType))
            move.b.type = leftType;
        if (move.a.kind == ok::Dyn && types.TypeByteSize(extended) > types.TypeByteSize(move.a.type)) {
            // The temporary was taken for the narrow value: the wide one needs a run of its own.
            const uint8_t position = allocScratchBefore(record, index + 1, extended, status);
            const bool leftIsTemporary = left.operand.kind == ok::Dyn && left.operand.value == move.a.value;
            move.a.value = position;
            if (leftIsTemporary) left.operand.value = position;
        }
        // The right operand keeps its own type: an unsigned right value compares as unsigned.
        move.a.type = extended;
        left.operand.type = extended;
        extendedType = extended;
        return;
    }
    // A variable, or a value an earlier operation left in a temporary (the sum in (sb + sb) + w).
    const bool inTemporary = left.operand.kind == ok::Dyn && left.form == result_form::Temporary;
    if (left.operand.kind != ok::Var && !inTemporary) return;
    const bool rightIsOneItem = record.top == index + 1 && record.topItem().a.kind != ok::W;
    InsertEmptyItem(record, index + 1);
    OPERAND_RECORD result;
    if (rightIsOneItem) {
        result = NewWOperandTyped(extended);
    } else {
        const uint8_t position = allocScratchBefore(record, index + 1, extended, status);
        result = NewScratchOperandTyped(position, extended);
        left.top = static_cast<uint16_t>(index + 1);
        left.form = result_form::Temporary;
    }
    if (inTemporary) FreeScratch(record, types, static_cast<uint8_t>(left.operand.value), left.operand.type);
    PR_ITEM& move = record.item(index + 1);
    move.kind = pr_kind::MoveSE;
    move.a = result;
    move.b = left.operand;
    left.operand = result;
    extendedType = extended;
}

// A one-byte left value that the item just before the operation put into a temporary is read from
// where it came from instead.
void OperatorItems::avoidTemporary(EXPR_RECORD& record, const EXPR_RESULT& left, uint16_t extendedType) {
    if (left.form != result_form::Temporary || record.top < 2 || left.top != record.top - 1 ||
        tables_.types.TypeByteSize(left.operand.type) != 1)
        return;
    PR_ITEM& previous = record.item(record.top - 1);
    PR_ITEM& operation = record.topItem();
    if (previous.kind == pr_kind::Move && previous.b.type < Byte) {
        if (operation.c.kind != ok::W) {
            previous.a = NewWOperandTyped(previous.a.type);
            operation.b = NewWOperandTyped(operation.b.type);
        }
    } else if (previous.kind == pr_kind::Move && readsRaisedBank(record, record.top - 1)) {
        // The value is read where the bank bit is raised for it; the operation may be a call
        // whose argument would be read after the bit is lowered.
        return;
    } else if (previous.kind == pr_kind::Move) {
        // A wider source narrowed by a cast (a run-time routine's 2-byte result cast to a byte) is
        // read as its low byte, which only a variable or register holds at its own address. The
        // byte is read in the type of the temporary it went to: a cast may have changed only its
        // signedness ((signed int8)(int16)a[i], the element read into W unsigned).
        OPERAND_RECORD source = previous.b;
        if (tables_.types.TypeByteSize(source.type) != 1) {
            if (source.kind != ok::Var && source.kind != ok::Addr && source.kind != ok::Dyn) return;
            source.type = left.operand.type;
        } else if (source.kind != ok::Const) {
            source.type = left.operand.type;
        }
        operation.b = source;
        RemoveItem(record, record.top - 1);
    } else if (previous.kind != pr_kind::Nop && operation.label == 0) {
        const uint16_t type = extendedType != 0 ? extendedType : operation.b.type;
        previous.a = NewWOperandTyped(type);
        operation.b = NewWOperandTyped(type);
    }
}

// The item at index reads the pointed value right after a load of the pointer register that raises
// its bank bit (a sum with an address beyond the reach of one-byte pointers).
bool OperatorItems::readsRaisedBank(const EXPR_RECORD& record, uint16_t index) const {
    const TargetConstants& constants = tables_.target.constants();
    const PR_ITEM& read = record.item(index);
    if (index < 2 || read.b.kind != ok::Addr || read.b.value != constants.indirectRegister) return false;
    const PR_ITEM& load = record.item(index - 1);
    if (load.kind != pr_kind::Add || load.a.kind != ok::Addr || load.a.value != constants.pointerRegister) return false;
    for (const OPERAND_RECORD* operand : {&load.b, &load.c})
        if (operand->kind == ok::Const && operand->value >= 0 &&
            tables_.part.BeyondBytePointerReach(static_cast<uint32_t>(operand->value)))
            return true;
    return false;
}

void OperatorItems::MirrorGreaterCompare(PR_ITEM& item) {
    std::swap(item.b, item.c);
    item.kind = item.kind == pr_kind::Greater ? pr_kind::Less : pr_kind::LessEqual;
}

void OperatorItems::AddConditionTest(EXPR_RECORD& record, uint8_t& status) {
    CodeLabels& labels = tables_.labels;
    const uint16_t falseLabel = labels.NewLabel();
    const uint16_t trueLabel = labels.NewLabel();
    PushOp3(record, pr_kind::BitTest, NewNoneOperand(), NewLabelOperand(falseLabel), NewLabelOperand(trueLabel));
    if (record.top < 2) return;
    PR_ITEM& compare = record.item(record.top - 1);
    if (IsSignedType(compare.b.type) || IsSignedType(compare.c.type)) {
        if (compare.kind == pr_kind::Less)
            compare.kind = pr_kind::LessSigned;
        else if (compare.kind == pr_kind::LessEqual)
            compare.kind = pr_kind::LessEqualSigned;
    }
    // (x & k) == 0 or != 0 with k's bits in one byte of x: that byte or bit is tested.
    if (record.top >= 3 && (compare.kind == pr_kind::Equal || compare.kind == pr_kind::NotEqual)) {
        const PR_ITEM& masked = record.item(record.top - 2);
        const auto isZero = [](const OPERAND_RECORD& o) { return o.kind == ok::Const && o.value == 0; };
        const OPERAND_RECORD& other = isZero(compare.c) ? compare.b : compare.c;
        const bool sameValue = other.kind == masked.a.kind && other.value == masked.a.value &&
                               other.offset == masked.a.offset && other.type == masked.a.type;
        const PR_ITEM test = record.topItem();
        if ((isZero(compare.b) || isZero(compare.c)) && sameValue &&
            forms_.TestMaskedByte(record, record.top - 2, compare.kind == pr_kind::Equal, test.b, test.c))
            return;
    }
    for (OPERAND_RECORD* source : {&compare.b, &compare.c})
        if (IsPointerType(source->type)) source->type = PointerToByteType;
    if (compare.b.type == Float) ExpandFloatCompare(record, status);
}

// == or <> of two float values whose item is typed as a pointer: four byte compares, each with its
// own test, chained so that == holds when every byte is equal and <> when any differs.
void OperatorItems::ExpandFloatCompare(EXPR_RECORD& record, uint8_t& status) {
    const Types& types = tables_.types;
    const PR_ITEM compare = record.item(record.top - 1);
    const PR_ITEM test = record.topItem();
    if (compare.kind != pr_kind::Equal && compare.kind != pr_kind::NotEqual) {
        status = code::FloatNotSupported;
        return;
    }
    CutBackTo(record, record.top - 2);
    std::vector<uint8_t> temporaries;
    auto fromMemory = [&](OPERAND_RECORD operand) {
        if (operand.kind != ok::W) return operand;
        const uint8_t position = AllocScratch(record, types, Float, status);
        temporaries.push_back(position);
        const OPERAND_RECORD temporary = NewScratchOperandTyped(position, Float);
        PushOp3(record, pr_kind::Move, temporary, operand, NewConstOperand(4));
        return temporary;
    };
    const OPERAND_RECORD b = fromMemory(compare.b);
    const OPERAND_RECORD c = fromMemory(compare.c);
    if (status != code::NoErrors) return;
    const bool equal = compare.kind == pr_kind::Equal;
    uint16_t nextLabel = 0;
    for (unsigned byte = 0; byte < 4; ++byte) {
        OPERAND_RECORD bByte = OperandPart(b, byte);
        OPERAND_RECORD cByte = OperandPart(c, byte);
        bByte.type = cByte.type = Byte;
        PushOp3(record, compare.kind, NewWOperand(), bByte, cByte);
        if (nextLabel != 0) SetItemLabel(record, nextLabel);
        if (byte == 3) {
            PushOp3(record, pr_kind::BitTest, NewNoneOperand(), test.b, test.c);
            break;
        }
        nextLabel = tables_.labels.NewLabel();
        const OPERAND_RECORD next = NewLabelOperand(nextLabel);
        PushOp3(record, pr_kind::BitTest, NewNoneOperand(), equal ? test.b : next, equal ? next : test.c);
    }
    for (uint8_t position : temporaries) FreeScratch(record, types, position, Float);
}

uint8_t OperatorItems::BuildBitEquality(EXPR_RECORD& record, const EXPR_RESULT& left, uint8_t kind) {
    const PR_ITEM right = record.topItem();
    if (right.kind == pr_kind::NotBitTest) kind = kind == pr_kind::Equal ? pr_kind::NotEqual : pr_kind::Equal;
    PR_ITEM& comparison = record.item(left.bitItem);
    comparison.kind = pr_kind::BitCompare;
    comparison.a = NewNoneOperand();
    comparison.c = right.a;
    CutBackTo(record, left.bitItem);
    CodeLabels& labels = tables_.labels;
    const uint16_t falseLabel = labels.NewLabel();
    const uint16_t trueLabel = labels.NewLabel();
    PushOp3(record, kind == pr_kind::Equal ? pr_kind::BitTest : pr_kind::NotBitTest, NewNoneOperand(),
            NewLabelOperand(falseLabel), NewLabelOperand(trueLabel));
    return pr_kind::BitCompare;
}

// --- + and - with pointers ---

// The size an address operand steps by in + and -, 1 for an integer. An address of an array's
// element (a row of a many-dimensional array included) becomes a pointer to what it addresses.
uint16_t OperatorItems::elementSize(OPERAND_RECORD& operand) const {
    const Types& types = tables_.types;
    const IdentifierTable& ids = tables_.identifiers;
    auto sizeOf = [&](uint16_t type) { return static_cast<uint16_t>(types.TypeByteSize(type)); };
    if (operand.addressedType != 0 && IsAnyOf(operand.kind, {ok::VarAddress, ok::W, ok::Dyn})) {
        const uint16_t addressed = operand.addressedType;
        if (!IsPointerType(addressed) && types.ReferencedType(addressed) == 0) operand.type = PointerTypeTo(addressed);
        return std::max<uint16_t>(sizeOf(addressed), 1);
    }
    // A partly subscripted array, as a constant address or one computed at run time.
    const bool arrayAddress = IsAnyOf(operand.kind, {ok::VarAddress, ok::W, ok::Dyn}) && !IsPointerType(operand.type);
    const uint16_t array = operand.type;
    if (arrayAddress && ids.IsDeclaredId(array) && ids.entry(array).kind == id_kind::Subs) {
        // A row of a many-dimensional array: its elements are the next dimension's rows, or the
        // array's elements after the last dimension.
        const auto next = static_cast<uint16_t>(array + 1);
        const bool furtherDimension = ids.IsDeclaredId(next) && ids.entry(next).kind == id_kind::Subs;
        uint16_t declared = array;
        while (ids.IsDeclaredId(declared) && ids.entry(declared).kind == id_kind::Subs) --declared;
        operand.type = furtherDimension ? next : elementPointerType(declared);
        return static_cast<uint16_t>(std::max<uint32_t>(types.ElementBitSize(array) / 8, 1));
    }
    if (arrayAddress && types.IsArrayType(array)) {
        operand.type = elementPointerType(array);
        return static_cast<uint16_t>(std::max<uint32_t>(types.ElementBitSize(array) / 8, 1));
    }
    // A constant address cast to a pointer steps by its elements too: (int16*)0x30 + i is 0x30 + 2i;
    // so does a pointer computed into W or a temporary: (p + 1) - p is 1.
    const bool pointerValue = IsAnyOf(operand.kind, {ok::Const, ok::W, ok::Dyn}) && IsPointerType(operand.type);
    if (operand.kind != ok::Var && operand.kind != ok::VarAddress && !pointerValue) return 1;
    const uint16_t pointed = types.ReferencedType(operand.type);
    if (pointed == 0) return 1;
    return static_cast<uint16_t>((types.TypeBitSize(pointed) + 7) / 8);
}

void OperatorItems::AddOrSubtract(EXPR_RECORD& record, bool isPlus, EXPR_RESULT left, uint8_t& status) {
    if (status != code::NoErrors || record.top == 0) return;
    const uint16_t rightSize = elementSize(record.topItem().a);
    const uint16_t leftSize = elementSize(left.operand);
    const bool twoAddresses = IsPointerType(record.topItem().a.type) && IsPointerType(left.operand.type);
    auto pushSize = [&](uint16_t size) { SetConstOperandSlot(record, 3, size, size > 0xFF ? Word : Byte); };
    if (rightSize > 1 && leftSize == 1) {
        EXPR_RESULT pointer;
        forms_.EvalToSimpleOperand(record, pointer, status);
        pushSize(rightSize);
        BinaryOp(record, left, pr_kind::Mul, status);
        left = pointer;
    } else if (leftSize > 1 && rightSize == 1) {
        EXPR_RESULT index;
        forms_.EvalToSimpleOperand(record, index, status);
        pushSize(leftSize);
        BinaryOp(record, index, pr_kind::Mul, status);
    }
    BinaryOp(record, left, isPlus ? pr_kind::Add : pr_kind::Sub, status);
    if (isPlus || leftSize != rightSize || status != code::NoErrors) return;
    if (leftSize > 1)
        dividePointerDifference(record, leftSize, status);
    else if (twoAddresses && IsTopPlain(record) && record.topItem().a.kind != ok::Const)
        // A difference of two byte addresses counts bytes, a signed count as well.
        record.topItem().a.type = tables_.part.PointerSize() == 2 ? SWord : SByte;
}

// p - q of two addresses of elements of `size` bytes: the byte difference on top, a signed value
// (q may lie above p), divided exactly by the size; the count of elements is signed. A size that is
// a power of two 2^n divides by a shift: the difference with its sign bit flipped is an unsigned
// value in the same order, so ((d ^ 0x8000) >> n) - (0x8000 >> n) is d / 2^n for two-byte
// addresses, worked out in the difference's temporary without a signed division.
void OperatorItems::dividePointerDifference(EXPR_RECORD& record, uint16_t size, uint8_t& status) {
    const bool twoBytes = tables_.part.PointerSize() == 2;
    const uint16_t signedType = twoBytes ? SWord : SByte;
    const uint16_t unsignedType = twoBytes ? Word : Byte;
    const int32_t signBit = twoBytes ? 0x8000 : 0x80;
    EXPR_RESULT difference;
    forms_.EvalToSimpleOperand(record, difference, status);
    if (status != code::NoErrors) return;
    if (IsPowerOfTwo(size) && difference.form == result_form::Temporary) {
        const uint8_t n = Log2Floor(size);
        OPERAND_RECORD d = difference.operand;
        d.type = unsignedType;
        PushOp3(record, pr_kind::Xor, d, d, NewConstOperandTyped(signBit, unsignedType));
        PushOp3(record, pr_kind::ShiftRight, d, d, NewConstOperandTyped(n, Byte));
        PushOp3(record, pr_kind::Sub, NewWOperandTyped(signedType), d,
                NewConstOperandTyped(signBit >> n, unsignedType));
        DupTopOperand(record);
        return;
    }
    // A constant difference folds; any other is divided as a signed value.
    difference.operand.type = signedType;
    SetConstOperandSlot(record, 3, size, signedType);
    BinaryOp(record, difference, pr_kind::Div, status);
    if (status == code::NoErrors) record.topItem().a.type = signedType;
}

// --- && and || ---

void OperatorItems::RenameLabel(EXPR_RECORD& record, uint16_t oldLabel, uint16_t newLabel) {
    for (uint16_t i = 1; i <= record.top; ++i)
        for (OPERAND_RECORD* source : {&record.item(i).b, &record.item(i).c})
            if (source->kind == ok::Lab && source->value == oldLabel) source->value = newLabel;
}

void OperatorItems::LogicalOp(EXPR_RECORD& record, const EXPR_RESULT& left, uint8_t kind, uint8_t& status) {
    if (status != code::NoErrors || record.top == 0) return;
    const bool leftConst = isConstOperand(left);
    const bool rightConst = IsConstItem(record);
    if (leftConst && rightConst) {
        folding_.FoldLogical(record, left, kind, status);
        return;
    }
    const bool isOr = kind == pr_kind::LogOr;
    auto decides = [&](bool isConst, int32_t value) { return isConst && (isOr ? value != 0 : value == 0); };
    if (decides(leftConst, left.operand.value) || decides(rightConst, record.topItem().a.value)) {
        OPERAND_RECORD outcome = NewConstOperand(isOr ? 1 : 0);
        outcome.foldedFromVariable = true;
        if (IsTopPlain(record))
            record.topItem().a = outcome;
        else
            record.item(PushExprItem(record)).a = outcome;
        if (left.form == result_form::Complex) {
            const PR_ITEM test = record.item(left.item);
            makeEmpty(record.item(left.item));
            const uint16_t before = left.item - 1;
            if (before >= 1 &&
                (pr_kind::IsCompare(record.item(before).kind) || record.item(before).kind == pr_kind::BitCompare))
                makeEmpty(record.item(before));
            // Inner tests of a left side such as (a || b) still jump to the dropped test's exits:
            // both exits are placed where the dropped test was.
            for (const OPERAND_RECORD& exit : {test.c, test.b})
                if (exit.kind == ok::Lab && labelUsed(record, static_cast<uint16_t>(exit.value))) {
                    InsertEmptyItem(record, static_cast<uint16_t>(left.item + 1));
                    record.item(left.item + 1).label = static_cast<uint16_t>(exit.value);
                }
        }
        return;
    }

    forms_.FinishExpression(record, status);
    if (status != code::NoErrors || leftConst)
        return;  // a constant left that does not decide leaves the right side as the result
    const uint16_t t = left.item;
    const PR_ITEM leftTest = record.item(t);
    // The right side is reached only when the left does not decide: its exits join the left's.
    auto joinRightTest = [&] {
        const OPERAND_RECORD& rightTest = isOr ? record.topItem().c : record.topItem().b;
        RenameLabel(record, static_cast<uint16_t>(rightTest.value),
                    static_cast<uint16_t>(isOr ? leftTest.c.value : leftTest.b.value));
        if (record.item(t + 1).label != 0) InsertEmptyItem(record, t + 1);
        record.item(t + 1).label = static_cast<uint16_t>(isOr ? leftTest.b.value : leftTest.c.value);
    };
    if (pr_kind::IsConditionTest(record.topItem().kind)) {
        joinRightTest();
        return;
    }
    // A constant right that does not decide: the left test is the result. What the right side
    // computed before it folded (the widened operand of a compare decided at compile time) is
    // dropped when it only wrote temporaries, so the test stays next to its compare.
    if (t + 1 < record.top &&
        onlyTemporaries(record, t + 1, record.top - 1, tables_.target.constants().pointerRegister))
        while (record.top > t + 1) RemoveItem(record, t + 1);
    if (t == record.top - 1) {
        RemoveItem(record, record.top);
        return;
    }
    // Code that stays (a compare whose result was then compared with a constant out of its range,
    // a call) runs when the left does not decide, and the constant's truth follows it as a test of
    // two constants.
    PR_ITEM& constant = record.topItem();
    const bool truth = constant.a.value != 0;
    constant.kind = pr_kind::NotEqual;
    constant.a = NewWOperand();
    constant.b = NewConstOperand(truth ? 1 : 0);
    constant.c = NewConstOperand(0);
    AddConditionTest(record, status);
    if (status == code::NoErrors) joinRightTest();
}

}  // namespace zul::compiler
