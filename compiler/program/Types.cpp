// Types: sizes, walks along TYPE links, type descriptions, members and function-pointer signatures.
#include "Types.h"

#include "Diagnostics.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "SelectedPart.h"

namespace zul::compiler {

namespace {

// Codes above this one can only be ids of declared identifiers or carry the pointer flag; the
// walks below compare against it to know when they have reached a basic type.
constexpr uint16_t kLastBasicType = type_code::Void;

uint16_t withoutPointer(uint16_t code) { return static_cast<uint16_t>(code & ~type_code::PointerFlag); }
bool isPointerCode(uint16_t code) { return (code & type_code::PointerFlag) != 0; }

}  // namespace

// Only references are kept, so the part, the diagnostics and the identifier table must outlive
// this object.
Types::Types(const SelectedPart& part, Diagnostics& diagnostics, IdentifierTable& identifiers)
    : part_(part), diagnostics_(diagnostics), ids_(identifiers) {}

// This is the stop test of every walk: 0, a basic code or an undeclared id ends it. It also has to
// come before ids_.entry() wherever a code may not be an id.
bool Types::isUserId(uint16_t code) const { return code > kLastBasicType && ids_.IsDeclaredId(code); }

bool Types::has(uint16_t id, int bit) const { return ids_.IdHasAttribute(bit, id); }

uint16_t Types::typeOf(uint16_t id) const { return ids_.entry(id).type; }

uint16_t Types::stepLimit() const { return ids_.count(); }

// --- sizes ----------------------------------------------------------------------------------------

uint32_t Types::TypeBitSize(uint16_t code) const {
    // The flag is tested first, since the size of what is pointed to must not count: with a
    // pointer size of 2, a pointer to anything has 16 bits.
    if (isPointerCode(code)) return part_.PointerSize() * 8u;
    switch (code) {
    case type_code::None:
    case type_code::Void:
        return 0;
    case type_code::Byte:
    case type_code::SByte:
        return 8;
    case type_code::Word:
    case type_code::SWord:
    case type_code::TwoByte:
        return 16;
    case type_code::DWord:
    case type_code::SDWord:
    case type_code::Float:
        return 32;
    default:
        // Below Byte the code is itself the number of bits, so code 3 gives 3; what remains is an
        // id, whose size the table knows.
        return code < type_code::Byte ? code : ids_.GetIdBitSize(code);
    }
}

// An id without elements (no array) gives its whole size.
uint32_t Types::ElementBitSize(uint16_t id) const {
    // Anything but a declared id counts as 8 bits here, a wider basic type such as DWord included.
    if (!isUserId(id)) return 8;
    const uint16_t elements = ids_.entry(id).entries;
    // An id of 80 bits with 10 entries gives 8. Only the id's own entries divide the size; further
    // dimensions, kept in Subs entries, take no part.
    return elements != 0 ? ids_.GetIdBitSize(id) / elements : ids_.GetIdBitSize(id);
}

uint8_t Types::TypeByteSize(uint16_t code) const {
    // This must precede the size computation, or an array id would give the size of its whole
    // contents instead of that of a pointer.
    if (isPointerCode(code) || ReferencedType(code) != 0) return part_.PointerSize();
    if (code == type_code::Void) return 255;
    if (code < type_code::Byte) return 0;
    // Rounds up to whole bytes: 12 bits give (12 + 7) / 8 = 2.
    return static_cast<uint8_t>((TypeBitSize(code) + 7) / 8);
}

// --- walks along TYPE links -----------------------------------------------------------------------

uint16_t Types::BaseTypeOf(uint16_t code) const {
    // Pointer marks, arrays and typedefs are all passed over. A chain that ends without a basic
    // type, as in a struct or a loop, gives None.
    uint16_t c = withoutPointer(code);
    for (uint16_t steps = 0; isUserId(c) && steps <= stepLimit(); ++steps) c = typeOf(c);
    return c <= kLastBasicType ? c : type_code::None;
}

// Follows the links until an array, a further pointer or an id without a type. Only the first
// pointer level becomes bit 15; a second one stays in the result as the id that carries it.
uint16_t Types::ResolveTypeChain(uint16_t code) const {
    bool pointer = isPointerCode(code);
    uint16_t c = withoutPointer(code);
    // The TYPE of a Gate entry is the result of the function called, so following it would lose
    // the pointer; the part's ROM pointer type takes its place.
    auto next = [&](uint16_t id) { return has(id, id_attr::Gate) ? part_.RomPointerType() : typeOf(id); };
    // The first step stands apart because the starting id's own Ptr mark turns into the flag,
    // while a Ptr mark met later stops the loop. A variable of a typedef T for "pointer to Byte"
    // therefore resolves to T, and T itself to Byte with the flag.
    if (isUserId(c) && typeOf(c) != 0 && !has(c, id_attr::Array)) {
        pointer = pointer || has(c, id_attr::Ptr);
        c = next(c);
        for (uint16_t steps = 0;
             isUserId(c) && typeOf(c) != 0 && !has(c, id_attr::Array) && !has(c, id_attr::Ptr) && steps <= stepLimit();
             ++steps)
            c = next(c);
    }
    return pointer ? static_cast<uint16_t>(c | type_code::PointerFlag) : c;
}

// A flag on the incoming code is dropped; only a Ptr mark on the id itself puts one back. Structs
// and unions are their own answer.
uint16_t Types::ResolveTypeAlias(uint16_t code) const {
    const uint16_t c = withoutPointer(code);
    if (!isUserId(c) || ids_.entry(c).kind == id_kind::Stru || ids_.entry(c).kind == id_kind::Unio) return c;
    uint16_t resolved = typeOf(c);
    if (has(c, id_attr::Ptr)) resolved |= type_code::PointerFlag;
    // A flagged code is above the basic types as well, so it goes through ResolveTypeChain, which
    // keeps the flag.
    return resolved > kLastBasicType ? ResolveTypeChain(resolved) : resolved;
}

// Goes exactly one level down, and 0 means neither pointer nor array. For a flagged id the answer
// is the id itself, whatever marks that id has.
uint16_t Types::ReferencedType(uint16_t code) const {
    if (isPointerCode(code)) return withoutPointer(code);
    if (isUserId(code) && (has(code, id_attr::Ptr) || has(code, id_attr::Array))) return typeOf(code);
    return 0;
}

// Finds the type in which an identifier's value is handled. Unlike ResolveTypeChain it walks
// through arrays, so an array of Byte gives Byte, and it turns a pointer or reference into a plain
// integer of pointer width.
uint16_t Types::IdOperandType(uint16_t id) const {
    uint16_t c = id;
    for (uint16_t steps = 0; isUserId(c) && !has(c, id_attr::Ptr) && !has(c, id_attr::Refs) && typeOf(c) != 0 &&
                             !has(c, id_attr::Gate) && steps <= stepLimit();
         ++steps)
        c = typeOf(c);
    if (isUserId(c) && (has(c, id_attr::Ptr) || has(c, id_attr::Refs)))
        return part_.PointerSize() == 1 ? type_code::Byte : type_code::Word;
    // The walk stopped at a Gate entry, a basic type or an id without a type; ResolveTypeChain
    // turns a Gate entry into the ROM pointer type.
    return ResolveTypeChain(c);
}

// Only the id's own Ptr mark counts. Bit 15 and pointers further along the chain are passed over
// by BaseTypeOf.
uint16_t Types::PointerOrBaseType(uint16_t code) const {
    if (has(withoutPointer(code), id_attr::Ptr)) return part_.PointerSize() == 1 ? type_code::Byte : type_code::Word;
    return BaseTypeOf(code);
}

bool Types::IsStructOrUnionType(uint16_t code) const {
    // The range test comes before has(), so that no attribute is looked up beyond the table.
    if (isPointerCode(code) || code > ids_.count() || has(code, id_attr::Ptr)) return false;
    uint16_t c = code;
    // Stops on the last id rather than stepping past it, because the kind can be read only from an
    // id. An array of structs therefore counts too.
    for (uint16_t steps = 0; isUserId(c) && isUserId(typeOf(c)) && steps <= stepLimit(); ++steps) c = typeOf(c);
    return isUserId(c) && (ids_.entry(c).kind == id_kind::Stru || ids_.entry(c).kind == id_kind::Unio);
}

// One array anywhere along the chain is enough, also behind a typedef or a pointer flag.
bool Types::IsArrayType(uint16_t code) const {
    uint16_t c = withoutPointer(code);
    for (uint16_t steps = 0; isUserId(c) && steps <= stepLimit(); ++steps, c = typeOf(c))
        if (has(c, id_attr::Array)) return true;
    return false;
}

bool Types::IsArrayParameter(uint16_t code) const {
    return isUserId(code) && ids_.entry(code).kind == id_kind::Para && IsArrayType(code);
}

bool Types::IsBitType(uint16_t code) const {
    if (code >= type_code::Bit && code < type_code::Byte) return true;
    // Ids declared with 1 to 7 bits count as bit types like the basic codes; 0 and 8 bits do not.
    const uint32_t bits = TypeBitSize(code);
    return bits >= 1 && bits <= 7;
}

// Returns the id of the signature, not the variable or typedef that leads to it. A flagged code is
// a pointer to a function pointer and gives 0.
uint16_t Types::FunctionPointerTypeOf(uint16_t code) const {
    if (isPointerCode(code)) return 0;
    uint16_t c = code;
    for (uint16_t steps = 0; isUserId(c) && steps <= stepLimit(); ++steps, c = typeOf(c))
        if (has(c, id_attr::Gate)) return c;
    return 0;
}

TypeDescription Types::DescribeType(uint16_t code) const {
    TypeDescription d;
    const uint16_t b = withoutPointer(code);
    // Constness and size come from the starting id alone; for a flagged code they describe what it
    // points to.
    d.isConst = has(b, id_attr::Const);
    d.bitSize = ids_.GetIdBitSize(b);
    d.pointer = isPointerCode(code);
    d.base = b;
    auto addDimension = [&](uint16_t size) {
        // The count goes on past the array's end: six dimensions give dimensionCount 6 with five
        // stored, so readers must bound their index by dimensions.size().
        if (d.dimensionCount < d.dimensions.size()) d.dimensions[d.dimensionCount] = size;
        ++d.dimensionCount;
    };
    // Dimensions gather from the outside in: an array of 2 whose element type is a typedef for an
    // array of 3 gives 2, 3.
    for (uint16_t c = b, steps = 0; isUserId(c) && steps <= stepLimit(); c = typeOf(c), ++steps) {
        d.base = c;
        d.pointer = d.pointer || has(c, id_attr::Ptr);
        if (!has(c, id_attr::Array)) continue;
        addDimension(ids_.entry(c).entries);
        for (uint16_t s = static_cast<uint16_t>(c + 1); isUserId(s) && ids_.entry(s).kind == id_kind::Subs; ++s)
            addDimension(ids_.entry(s).entries);
    }
    // An open array replaces whatever the walk counted with a single dimension of unknown size.
    if (has(b, id_attr::OpenArray)) {
        d.dimensionCount = 1;
        d.dimensions[0] = 0xFFFF;
    }
    // Since base stays on the last id, a float is recognised by that id's TYPE; only a basic
    // starting code is compared directly.
    if (isUserId(d.base)) {
        const ID_ENTRY& last = ids_.entry(d.base);
        d.structure = last.kind == id_kind::Stru || last.kind == id_kind::Unio;
        d.isFloat = last.type == type_code::Float;
    } else {
        d.isFloat = d.base == type_code::Float;
    }
    return d;
}

// --- members --------------------------------------------------------------------------------------

uint16_t Types::FindMember(uint16_t base, uint16_t name, bool arrow, uint8_t& status, uint16_t type, bool walk) {
    Diagnostics& diagnostics = diagnostics_;
    const uint16_t b = withoutPointer(base);
    auto attributesOf = [&](uint16_t id) { return isUserId(id) ? ids_.entry(id).attributes : 0u; };
    // Bit 15 is folded into the Ptr attribute, so that one test below covers both ways of marking
    // a pointer.
    uint32_t attributes = attributesOf(b) | (isPointerCode(base) ? AttributeBit(id_attr::Ptr) : 0);
    // The chain of type only adds attributes; the struct searched is still the one base leads to.
    if (walk) {
        uint16_t c = withoutPointer(type);
        for (uint16_t steps = 0; isUserId(c) && steps <= stepLimit(); c = typeOf(c), ++steps)
            attributes |= attributesOf(c);
    }
    uint16_t e = b;
    for (uint16_t steps = 0; isUserId(e) && typeOf(e) > kLastBasicType && steps <= stepLimit(); ++steps) {
        e = typeOf(e);
        attributes |= attributesOf(e);
    }
    const bool pointer = (attributes & AttributeBit(id_attr::Ptr)) != 0;
    // The operator is checked before the struct, so an undefined base used with an arrow reports
    // ExpectingPointer, not UndefinedIdentifier.
    if (pointer && !arrow) {
        diagnostics.SetError(status, code::NotAMember);
        return 0;
    }
    if (!pointer && arrow) {
        diagnostics.SetError(status, code::ExpectingPointer);
        return 0;
    }
    if (e == 0) {
        diagnostics.SetError(status, code::UndefinedIdentifier);
        return 0;
    }
    if (!isUserId(e) || (ids_.entry(e).kind != id_kind::Stru && ids_.entry(e).kind != id_kind::Unio)) {
        diagnostics.SetError(status, code::ExpectingStructure);
        return 0;
    }
    // Members are recognised by their parent, not by position, so the search runs to the table's
    // end and passes over members of other structs in between.
    for (uint16_t m = static_cast<uint16_t>(e + 1); m <= ids_.count(); ++m)
        if (ids_.entry(m).parent == e && ids_.entry(m).name == name) return m;
    diagnostics.SetError(status, code::NotAMember);
    return 0;
}

// --- function-pointer signatures ------------------------------------------------------------------
//
// A signature, like a function, is a Proc entry followed directly by its parameters (Para entries,
// each with its further dimensions as Subs entries). Two of them are the same when their results,
// their numbers of parameter entries, and each parameter's type, elements and pointer mark agree.

uint16_t Types::parameterRun(uint16_t id) const {
    // Parameters and their extra dimensions both count: one parameter with two dimensions followed
    // by a plain one gives 3.
    uint16_t n = 0;
    for (uint16_t k = static_cast<uint16_t>(id + 1); isUserId(k); ++k, ++n) {
        const uint8_t kind = ids_.entry(k).kind;
        if (kind != id_kind::Para && kind != id_kind::Subs) break;
    }
    return n;
}

bool Types::sameSignature(uint16_t function, uint16_t signature) const {
    // Types are compared as stored codes, without resolving aliases, so a typedef and the type it
    // names differ.
    if (!isUserId(function) || !isUserId(signature) || typeOf(function) != typeOf(signature)) return false;
    const uint16_t n = parameterRun(signature);
    // Equal runs also keep function + k inside the function's own parameters in the loop.
    if (parameterRun(function) != n) return false;
    for (uint16_t k = 1; k <= n; ++k) {
        const ID_ENTRY& a = ids_.entry(static_cast<uint16_t>(function + k));
        const ID_ENTRY& b = ids_.entry(static_cast<uint16_t>(signature + k));
        const uint32_t pointerMark = AttributeBit(id_attr::Ptr);
        if (a.type != b.type || a.entries != b.entries || (a.attributes & pointerMark) != (b.attributes & pointerMark))
            return false;
    }
    return true;
}

// Must be called while the prototype and its parameters are still the last entries of the table,
// since it finds them by walking back from the end.
uint16_t Types::DeclareFunctionPointer(uint16_t name, bool isTypedef) {
    uint16_t d = ids_.count();
    while (isUserId(d) && (ids_.entry(d).kind == id_kind::Para || ids_.entry(d).kind == id_kind::Subs)) --d;
    if (!isUserId(d) || ids_.entry(d).kind != id_kind::Proc)
        throw std::logic_error("DeclareFunctionPointer: no prototype was just declared");

    uint16_t signature = 0;
    // The search ends below d, so a signature found there survives the truncation.
    for (uint16_t s = kFirstId; s < d && signature == 0; ++s)
        if (has(s, id_attr::Gate) && sameSignature(d, s)) signature = s;
    if (signature != 0) {
        // With the prototype at 120 and an equal signature at 90, the table is cut back to 119 and
        // name gets type 90.
        ids_.TruncateTo(static_cast<uint16_t>(d - 1));
    } else {
        ids_.SetIdAttribute(id_attr::Gate, d);
        signatures_.push_back(d);
        signature = d;
    }
    // The variable holds a code address, so its size is that of the ROM pointer type, not of the
    // function's result.
    const uint32_t bits = TypeBitSize(part_.RomPointerType());
    return ids_.DeclareIdentifier(name, isTypedef ? id_kind::Type : id_kind::Var, signature, 0, bits, 0);
}

uint16_t Types::TakeFunctionAddress(uint16_t name, uint8_t& status) {
    const uint16_t function = ids_.FindFunctionOrError(name, status);
    if (function == 0) return 0;
    // Without this mark FindNextSameSignatureFunction would not offer the function as a target of
    // indirect calls.
    ids_.SetIdAttribute(id_attr::UGate, function);
    return ids_.entry(function).location;
}

// Start with cursor 0 and pass it back unchanged for the next match; a cursor of 40 resumes at 41.
// At the end cursor and name are left as they were.
bool Types::FindNextSameSignatureFunction(uint16_t& cursor, uint16_t signature, uint16_t& name) const {
    for (uint16_t id = cursor == 0 ? kFirstId : static_cast<uint16_t>(cursor + 1); id <= ids_.count(); ++id) {
        if (has(id, id_attr::UGate) && sameSignature(id, signature)) {
            name = ids_.entry(id).name;
            cursor = id;
            return true;
        }
    }
    return false;
}

// The result type has to agree as well, not just the parameters.
bool Types::SameParameterList(uint16_t name, uint16_t signature) {
    return sameSignature(ids_.FindIdentifierAnyScope(name), signature);
}

// With an insertion at 50, signature 49 stays, 50 becomes 51 and 80 becomes 81. Only this list is
// adjusted here.
void Types::FollowInsertedIdentifier(uint16_t at) {
    for (uint16_t& signature : signatures_)
        if (signature >= at) ++signature;
}

}  // namespace zul::compiler
