// Variable references, subscripts and members: a name, or the value on top of the record, followed by
// any chain of [ ], . and ->.
//
// In: the identifier (or the record's top) and the tokens of the chain. Out: one operand on the
// record's top: a RAM variable with a byte offset (and a bit for a bit field), the address of a
// partly subscripted array, an access through W (*W) when the offset is only known at run time or
// the object is reached through a pointer, an element of a constant table (its value when the index
// is constant, else a call of the table routine and table reads), a named constant, or a pending
// access to a #TYPEMOD memory. While the chain is built, the byte offset reached so far is the
// record's top item.
#include "ExpressionParser.h"

#include "BuiltinLibrary.h"
#include "Diagnostics.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "ItemCodes.h"
#include "ProcedureStore.h"
#include "Scanner.h"
#include "SelectedPart.h"
#include "Target.h"
#include "TargetSequences.h"
#include "Token.h"
#include "Types.h"

#include <optional>
#include <string>

namespace zul::compiler {

namespace ok = operand_kind;
using namespace type_code;
using isa::Op;

// What a chain reaches and how; not file-local, as the chain, a member type of the parser, holds them.
namespace postfix_chain {
enum class Storage { Ram, ConstTable, NamedConstant, UserMemory };
enum class BaseMode { Direct, Indexed, ThroughPointer };
enum class Shape { Scalar, Array, Structure };
}  // namespace postfix_chain

using postfix_chain::BaseMode;
using postfix_chain::Shape;
using postfix_chain::Storage;

namespace {

// An object larger than this counts its offsets in words.
constexpr uint32_t kLargeObjectBits = 2048;

}  // namespace

struct ExpressionParser::PostfixChain {
    struct Dimension {
        uint16_t entry = 0;  // the identifier that stands for this and the later dimensions
        uint16_t size = 0;
        uint32_t stride = 0;  // bytes between two elements of this dimension
    };
    OPERAND_RECORD base;
    uint16_t baseId = 0;  // 0 when the chain continues a value of the record
    Storage storage = Storage::Ram;
    BaseMode mode = BaseMode::Direct;
    Shape shape = Shape::Scalar;
    uint16_t type = 0;         // the type reached; the pointer bit kept
    uint16_t elementType = 0;  // the type of an element once every dimension is subscripted
    std::vector<Dimension> dimensions;
    unsigned subscripts = 0;
    bool large = false;
    uint8_t bitOffset = 0;
    bool stopped = false;      // a bit field ends the chain
    bool subscripted = false;  // a subscript was applied: the value is an element of an array
    uint8_t lastToken = 0;
};

// The type reached becomes t (an identifier or a type code): its dimensions, its element type and its
// shape. Every dimension of a chain of array types is recorded, however many there are.
void ExpressionParser::setChainType(PostfixChain& chain, uint16_t t, uint16_t id) {
    Types& types = tables_.types;
    IdentifierTable& ids = tables_.identifiers;
    chain.dimensions.clear();
    chain.subscripts = 0;
    chain.type = id != 0 ? types.ResolveTypeChain(id) : t;
    chain.elementType = chain.type;
    uint16_t c = id != 0 && ids.IdHasAttribute(id_attr::Array, id) ? id : chain.type;
    for (unsigned steps = 0; !IsPointerType(c) && ids.IdHasAttribute(id_attr::Array, c) && steps <= ids.count();
         ++steps) {
        chain.dimensions.push_back({c, ids.entry(c).entries, 0});
        for (uint16_t s = static_cast<uint16_t>(c + 1); ids.IsDeclaredId(s) && ids.entry(s).kind == id_kind::Subs; ++s)
            chain.dimensions.push_back({s, ids.entry(s).entries, 0});
        const uint16_t element = types.ResolveTypeChain(ids.entry(c).type);
        if (ids.IdHasAttribute(id_attr::Ptr, c)) {
            chain.elementType = PointerTypeTo(PointedType(element));
            break;
        }
        chain.elementType = element;
        c = element;
    }
    uint32_t stride = types.TypeByteSize(chain.elementType);
    for (size_t k = chain.dimensions.size(); k-- > 0;) {
        chain.dimensions[k].stride = stride;
        stride *= chain.dimensions[k].size;
    }
    chain.large = !IsPointerType(chain.type) && types.TypeBitSize(chain.type) > kLargeObjectBits;
    if (!chain.dimensions.empty())
        chain.shape = Shape::Array;
    else if (!IsPointerType(chain.type) && types.IsStructOrUnionType(chain.type))
        chain.shape = Shape::Structure;
    else
        chain.shape = Shape::Scalar;
    // An array parameter holds the address of the array.
    if (id != 0 && ids.entry(id).kind == id_kind::Para && !chain.dimensions.empty())
        chain.mode = BaseMode::ThroughPointer;
}

void ExpressionParser::ParsePostfixChain(EXPR_RECORD& record, uint8_t token, uint16_t name, uint8_t& status) {
    if (status != code::NoErrors) return;
    IdentifierTable& ids = tables_.identifiers;
    PostfixChain chain;
    if (token == token::Identifier) {
        const uint16_t id = ids.FindVariableOrError(name, status);
        if (status == code::ExpectingVariable && ids.IsFunctionId(ids.FindIdentifierAnyScope(name))) {
            // A function's name alone is a value; its misuse is reported where it is used.
            status = code::NoErrors;
            OPERAND_RECORD value;
            value.kind = ok::Funct;
            value.type = None;
            value.value = name;
            record.item(PushExprItem(record)).a = value;
            return;
        }
        if (status != code::NoErrors) return;
        chain.baseId = id;
        chain.base = NewVarOperandTyped(id, tables_.types.ResolveTypeChain(id));
        if (ids.IsNamedConstant(id))
            chain.storage = Storage::NamedConstant;
        else if (ids.IsConstId(id))
            chain.storage = Storage::ConstTable;
        else if (ids.IdHasAttribute(id_attr::TypeM, id))
            chain.storage = Storage::UserMemory;
        setChainType(chain, 0, id);
        SetConstOperandSlot(record, 3, 0, Byte);
    } else {
        startChainFromTop(record, chain, token, status);
    }

    const bool assembler = scanner_.assemblerMode();
    while (status == code::NoErrors && !chain.stopped) {
        const uint8_t next = peek();
        if (next != token::OpenBracket && next != token::Dot && next != token::Arrow) break;
        // In an assembler block "x.3" names bit 3 of x.
        if (next == token::Dot && assembler && chain.shape != Shape::Structure) break;
        take(status);
        if (next == token::OpenBracket)
            ApplySubscript(record, chain, status);
        else
            ApplyMember(record, chain, next, status);
    }
    if (status == code::NoErrors) FinishPostfixChain(record, chain, status);
}

// [ . or -> after a value of the record: the value is the base.
void ExpressionParser::startChainFromTop(EXPR_RECORD& record, PostfixChain& chain, uint8_t token, uint8_t& status) {
    if (record.top == 0) {
        tables_.diagnostics.SetError(status, code::ExpectingIdentifier);
        return;
    }
    PR_ITEM& top = record.topItem();
    if (top.kind == pr_kind::Move && top.a.kind == ok::Dyn && top.b.kind == ok::IndirectW) {
        // The pointer itself is kept instead of what it points to.
        const OPERAND_RECORD kept = top.a;
        top.b = NewWOperandTyped(PointerToByteType);
        top.a.type = PointerToByteType;
        record.item(PushExprItem(record)).a = kept;
        chain.mode = BaseMode::ThroughPointer;
    } else if (IsTopPlain(record) && top.a.kind == ok::IndirectW) {
        const uint16_t accessType = top.a.type;
        const uint8_t position = AllocScratch(record, tables_.types, PointerToByteType, status);
        if (status != code::NoErrors) return;
        PR_ITEM& store = record.topItem();
        store.kind = pr_kind::Move;
        store.a = NewScratchOperandTyped(position, PointerToByteType);
        store.b = NewWOperandTyped(PointerToByteType);
        record.item(PushExprItem(record)).a = NewScratchOperandTyped(position, accessType);
        chain.mode = BaseMode::ThroughPointer;
    }
    EXPR_RESULT base;
    forms_.TopToSimpleOperand(record, base, status);
    if (status != code::NoErrors) return;
    const uint16_t type = base.operand.type;
    if ((token == token::Dot || token == token::Arrow) &&
        !tables_.types.IsStructOrUnionType(PointedType(tables_.types.ResolveTypeChain(type)))) {
        tables_.diagnostics.SetError(status, code::ExpectingStructure);
        return;
    }
    chain.base = base.operand;
    const BaseMode mode = chain.mode;
    setChainType(chain, tables_.types.ResolveTypeChain(type), 0);
    chain.mode = mode;
    SetConstOperandSlot(record, 3, 0, Byte);
}

// The chain so far gives a pointer value, which becomes the base of what follows.
void ExpressionParser::rebaseOnPointerValue(EXPR_RECORD& record, PostfixChain& chain, uint8_t& status) {
    FinishPostfixChain(record, chain, status);
    if (status != code::NoErrors) return;
    const uint16_t pointer = record.topItem().a.type;
    if (!IsPointerType(pointer)) {
        tables_.diagnostics.SetError(status, code::ExpectingPointer);
        return;
    }
    forms_.LoadOperandForUse(record, status);
    EXPR_RESULT value;
    forms_.TopToSimpleOperand(record, value, status);
    if (status != code::NoErrors) return;
    chain.base = value.operand;
    chain.baseId = 0;
    chain.storage = Storage::Ram;
    chain.mode = BaseMode::Direct;
    chain.bitOffset = 0;
    setChainType(chain, pointer, 0);
    SetConstOperandSlot(record, 3, 0, Byte);
}

void ExpressionParser::ApplySubscript(EXPR_RECORD& record, PostfixChain& chain, uint8_t& status) {
    Diagnostics& diagnostics = tables_.diagnostics;
    Types& types = tables_.types;
    // Every dimension subscripted already: only a pointer element can take one more.
    if (!chain.dimensions.empty() && chain.subscripts == chain.dimensions.size() && !IsPointerType(chain.type)) {
        diagnostics.SetError(status, code::TooManySubscripts);
        return;
    }
    if (chain.mode != BaseMode::Direct && chain.shape == Shape::Scalar) rebaseOnPointerValue(record, chain, status);
    EXPR_RESULT offset;
    forms_.EvalToSimpleOperand(record, offset, status);
    const uint16_t before = record.top;
    ParseAssignment(record, status);
    if (status != code::NoErrors) return;
    ++chain.subscripts;
    chain.subscripted = true;
    uint32_t elementSize = 0;
    if (chain.dimensions.empty()) {
        const uint16_t pointed = types.ReferencedType(chain.type);
        if (pointed == 0) {
            diagnostics.SetError(status, code::ExpectingPointer);
            return;
        }
        elementSize = (types.TypeBitSize(pointed) + 7) / 8;
        chain.mode = BaseMode::ThroughPointer;
        chain.type = types.ResolveTypeChain(pointed);
        chain.shape = types.IsStructOrUnionType(chain.type) ? Shape::Structure : Shape::Scalar;
    } else {
        if (chain.subscripts > chain.dimensions.size()) {
            diagnostics.SetError(status, code::TooManySubscripts);
            return;
        }
        const PostfixChain::Dimension& dimension = chain.dimensions[chain.subscripts - 1];
        if (record.top == before + 1 && IsConstItem(record) &&
            static_cast<uint32_t>(record.topItem().a.value) >= dimension.size) {
            diagnostics.SetError(status, code::SubscriptOutOfRange);
            return;
        }
        if (chain.subscripts == chain.dimensions.size()) {
            chain.type = chain.elementType;
            chain.shape =
                !IsPointerType(chain.type) && types.IsStructOrUnionType(chain.type) ? Shape::Structure : Shape::Scalar;
        }
        if (chain.mode != BaseMode::ThroughPointer) chain.mode = BaseMode::Indexed;
        elementSize = dimension.stride;
    }
    // A signed byte index is widened to the address width before it is scaled: an element offset
    // of 128 bytes or more is no negative byte.
    const uint16_t indexType = record.topItem().a.type;
    const bool widened =
        !chain.large && elementSize > 1 && types.TypeByteSize(indexType) == 1 && IsSignedType(indexType);
    if (widened && status == code::NoErrors) forms_.ConvertToType(record, SWord, 0, status);
    EXPR_RESULT index;
    forms_.EvalToSimpleOperand(record, index, status);
    SetConstOperandSlot(record, 3, static_cast<int32_t>(elementSize), chain.large || widened ? Word : Byte);
    operators_.BinaryOp(record, index, pr_kind::Mul, status);
    // The offset of a small object is added to its address in the address's width: where every data
    // address and pointer is one byte, a byte offset makes no wide value.
    if (!chain.large && !tables_.target.constants().byteDataAddresses) forms_.ConvertToType(record, Word, 0, status);
    operators_.BinaryOp(record, offset, pr_kind::Add, status);
    if (status == code::NoErrors && peek() != token::CloseBracket)
        diagnostics.SetError(status, code::ExpectingCloseBracket);
    if (status == code::NoErrors) take(status);
    chain.lastToken = token::OpenBracket;
}

void ExpressionParser::ApplyMember(EXPR_RECORD& record, PostfixChain& chain, uint8_t token, uint8_t& status) {
    Diagnostics& diagnostics = tables_.diagnostics;
    IdentifierTable& ids = tables_.identifiers;
    Types& types = tables_.types;
    uint32_t name = 0;
    if (take(name, status) != token::Identifier) {
        diagnostics.SetError(status, code::ExpectingIdentifier);
        return;
    }
    const bool reference = chain.baseId != 0 && ids.IdHasAttribute(id_attr::Refs, chain.baseId);
    const bool throughPointer = token == token::Arrow || (chain.mode == BaseMode::Direct && reference) ||
                                (chain.lastToken == token::OpenBracket && IsPointerType(chain.type));
    if (throughPointer) {
        // Only a pointer held as it is can be followed at once; a pointer reached by an offset is
        // read first.
        if (chain.mode != BaseMode::Direct) rebaseOnPointerValue(record, chain, status);
        if (status != code::NoErrors) return;
        if (!IsPointerType(chain.type) && !reference) {
            diagnostics.SetError(status, code::ExpectingPointer);
            return;
        }
        chain.mode = BaseMode::ThroughPointer;
        chain.type = types.ResolveTypeChain(PointedType(chain.type));
        chain.dimensions.clear();
    }
    if (chain.subscripts < chain.dimensions.size()) {
        diagnostics.SetError(status, code::NotAMember);
        return;
    }
    const uint16_t member = types.FindMember(chain.type, static_cast<uint16_t>(name), false, status, 0, false);
    if (status != code::NoErrors) return;
    const uint16_t memberType = ids.entry(member).type;
    if (memberType >= Bit && memberType < Byte) chain.stopped = true;

    EXPR_RESULT offset;
    forms_.EvalToSimpleOperand(record, offset, status);
    const uint16_t place = ids.GetIdLocation(member);
    SetConstOperandSlot(record, 3, place / 8, chain.large ? Word : Byte);
    operators_.BinaryOp(record, offset, pr_kind::Add, status);
    chain.bitOffset = static_cast<uint8_t>(place % 8);
    if (chain.bitOffset != 0) chain.stopped = true;
    if (chain.mode == BaseMode::Direct) chain.mode = BaseMode::Indexed;
    const BaseMode mode = chain.mode;
    const bool large = chain.large;
    setChainType(chain, 0, member);
    chain.mode = mode;
    chain.large = chain.large || large;
    chain.lastToken = token;
}

void ExpressionParser::FinishPostfixChain(EXPR_RECORD& record, PostfixChain& chain, uint8_t& status) {
    IdentifierTable& ids = tables_.identifiers;
    switch (chain.storage) {
    case Storage::UserMemory: {
        PR_ITEM& pending = record.topItem();
        const OPERAND_RECORD offset = pending.a;
        pending.kind = pr_kind::PendingAccess;
        pending.c = offset;
        pending.b = chain.base;
        pending.b.value = static_cast<int32_t>(static_cast<uint32_t>(ids.side(chain.baseId).memoryType) << 24 |
                                               ids.GetIdLocation(chain.baseId));
        pending.b.bit = chain.bitOffset;
        pending.a = OPERAND_RECORD{};
        pending.a.kind = ok::Usa;
        pending.a.value = record.top;
        pending.a.type = chain.type;
        DupTopOperand(record);
        return;
    }
    case Storage::ConstTable:
        finishConstTable(record, chain, status);
        return;
    default:
        break;
    }
    finishRam(record, chain, status);
    if (status == code::NoErrors && chain.baseId != 0 && ids.IdHasAttribute(id_attr::Refs, chain.baseId) &&
        chain.mode != BaseMode::ThroughPointer) {
        // A reference parameter holds the address of its argument.
        const uint16_t referenced = record.topItem().a.type;
        forms_.ResultToWorkingSlot1(record);
        record.topItem().a.type = PointerToByteType;
        record.topItem().b.type = PointerToByteType;
        DupTopOperand(record);
        record.topItem().a.kind = ok::IndirectW;
        record.topItem().a.type = referenced;
    }
}

void ExpressionParser::finishRam(EXPR_RECORD& record, PostfixChain& chain, uint8_t& status) {
    PR_ITEM& top = record.topItem();
    const bool constantOffset = IsConstItem(record);
    const bool partly = chain.subscripts < chain.dimensions.size();
    const uint16_t remaining = partly ? chain.dimensions[chain.subscripts].entry : 0;
    if (chain.storage == Storage::NamedConstant) {
        SetConstOperandSlot(record, 0, tables_.identifiers.GetIdLocation(chain.baseId),
                            chain.type == None ? Byte : chain.type);
        return;
    }
    // An array placed beyond the reach of one-byte pointers (the 14-bit core's banks 2 and 3): an
    // element at a run-time index is reached as through the constant address of the array, its
    // bank raised for that access; the array's address as a value would lose its bank.
    const std::optional<uint32_t> placedBeyondReach = [&]() -> std::optional<uint32_t> {
        if (chain.mode == BaseMode::ThroughPointer || chain.baseId == 0) return std::nullopt;
        const std::optional<uint32_t> placed = placedAddress(chain.base);
        if (placed && !tables_.part.BeyondBytePointerReach(*placed)) return std::nullopt;
        return placed;
    }();
    if (placedBeyondReach && partly && !sizeofOperand_) {
        folding_.AddressFitsBytePointer(*placedBeyondReach, status);
        return;
    }
    if (chain.mode == BaseMode::Direct || (chain.mode == BaseMode::Indexed && constantOffset)) {
        OPERAND_RECORD result = chain.base;
        if (chain.mode == BaseMode::Indexed) result.offset = static_cast<int16_t>(result.offset + top.a.value);
        if (partly) {
            result.kind = ok::VarAddress;
            result.type = remaining;
        } else {
            result.type = chain.type;
            result.bit = chain.bitOffset;
            // An element of an array (or a member of one): its address steps by its type.
            result.addressedType = chain.subscripted ? chain.type : 0;
        }
        top.a = result;
        return;
    }
    const OPERAND_RECORD& base = chain.base;
    if (chain.mode == BaseMode::ThroughPointer && constantOffset && base.kind == ok::Const && base.value >= 0 &&
        tables_.part.BeyondBytePointerReach(static_cast<uint32_t>(base.value))) {
        // A constant address beyond the reach of one-byte pointers: the member is reached directly
        // (through its bank bits), as *(T*)address is; a one-byte pointer would lose its bank.
        const auto address = static_cast<uint32_t>(base.value + top.a.value);
        if (partly) {
            top.a = NewConstOperandTyped(static_cast<int32_t>(address), PointerToByteType);
            return;
        }
        top.a = NewRegOperandTyped(static_cast<uint16_t>(address), chain.type);
        top.a.bit = chain.bitOffset;
        return;
    }
    // The address is computed into W: the offset plus the base's address, or the pointer the base
    // holds.
    OPERAND_RECORD address = chain.base;
    if (placedBeyondReach)
        address = NewConstOperand(static_cast<int32_t>(*placedBeyondReach));
    else if (chain.mode != BaseMode::ThroughPointer)
        address.kind = ok::VarAddress;
    address.type = PointerToByteType;
    if (chain.mode == BaseMode::ThroughPointer && constantOffset && top.a.value == 0) {
        top.kind = pr_kind::Move;
        top.b = address;
    } else {
        top.kind = pr_kind::Add;
        top.b = top.a;
        top.c = address;
    }
    top.a = NewWOperandTyped(PointerToByteType);
    DupTopOperand(record);
    OPERAND_RECORD& result = record.topItem().a;
    if (partly) {
        result.type = remaining;
        return;
    }
    result.kind = ok::IndirectW;
    result.type = chain.type;
    result.bit = chain.bitOffset;
}

void ExpressionParser::finishConstTable(EXPR_RECORD& record, PostfixChain& chain, uint8_t& status) {
    ProcedureStore& store = tables_.procedures;
    Types& types = tables_.types;
    const uint32_t table = chain.baseId;
    const bool constantOffset = IsConstItem(record);
    const bool partly = chain.subscripts < chain.dimensions.size();
    const uint8_t elementBytes = types.TypeByteSize(chain.type);
    const bool smallElement = !partly && elementBytes >= 1 && elementBytes <= 4;
    // A table reference: the element's offset, then the table with the index of the offset's item.
    auto tableReference = [&](uint16_t offsetItem) {
        OPERAND_RECORD reference;
        reference.kind = ok::Str;
        reference.type = chain.type;
        reference.value = static_cast<int32_t>(table);
        reference.offset = static_cast<int16_t>(offsetItem);
        record.item(PushExprItem(record)).a = reference;
    };
    if (constantOffset && chain.mode != BaseMode::ThroughPointer) {
        const int32_t offset = record.topItem().a.value;
        const bool keptWhole = tables_.identifiers.IsVolatileId(chain.baseId) || store.IsConstTableBT(table);
        if (smallElement && !keptWhole) {
            readConstTableAtCompileTime(record, chain, offset);
            return;
        }
        if (!smallElement) {
            record.topItem().a = NewConstOperand16(offset);
            tableReference(record.top);
            return;
        }
        GenTableElementRead(record, chain, status);
        return;
    }
    if (partly) {
        const uint16_t type = chain.large ? Word : Byte;
        const uint8_t position = AllocScratch(record, types, type, status);
        if (status != code::NoErrors) return;
        forms_.ResultToWorkingSlot1(record);
        record.topItem().a = NewScratchOperandTyped(position, type);
        tableReference(record.top);
        return;
    }
    if (!smallElement) {
        tableReference(record.top);
        return;
    }
    GenTableElementRead(record, chain, status);
}

// The element's bytes as the table holds them, low byte first, with the operand kind stored for it.
void ExpressionParser::readConstTableAtCompileTime(EXPR_RECORD& record, PostfixChain& chain, int32_t offset) {
    const ProcedureStore& store = tables_.procedures;
    const uint32_t table = chain.baseId;
    const uint16_t type = chain.type;
    const uint8_t size = tables_.types.TypeByteSize(type);
    uint32_t value = 0;
    for (uint8_t b = 0; b < size; ++b)
        value |= static_cast<uint32_t>(store.GetConstTableValue(table, static_cast<uint32_t>(offset) + b) & 0xFF)
                 << (8 * b);
    int32_t signedValue = static_cast<int32_t>(value);
    if (type == SByte)
        signedValue = static_cast<int8_t>(value);
    else if (type == SWord)
        signedValue = static_cast<int16_t>(value);
    if (type >= Bit && type < Byte) signedValue = static_cast<int32_t>((value >> chain.bitOffset) & BitFieldMask(type));
    OPERAND_RECORD element;
    element.kind = store.GetConstTableElementKind(table, static_cast<uint32_t>(offset));
    if (element.kind == ok::None) element.kind = ok::Const;
    element.type = type;
    element.value = signedValue;
    // An element at an index folded from a variable (c[300 == b] for a byte b) is such a fold too:
    // it converts to its target type as its type says, as the read at run time would.
    element.foldedFromVariable = element.kind == ok::Const && record.topItem().a.foldedFromVariable;
    element.typed = element.kind == ok::Const;
    record.topItem().a = element;
}

// A run-time read of a table element, in the core's own instructions.
void ExpressionParser::GenTableElementRead(EXPR_RECORD& record, PostfixChain& chain, uint8_t& status) {
    const Target& target = tables_.target;
    const TargetSequences* sequences = target.sequences();
    if (sequences == nullptr) {
        tables_.diagnostics.SetErrorContext(std::string("a constant table read in ") + target.constants().productName);
        status = code::InternalError;
        return;
    }
    sequences->GenTableElementRead(tables_, userNames_, record,
                                   {chain.baseId, chain.type, chain.bitOffset, chain.large}, status);
}

}  // namespace zul::compiler
