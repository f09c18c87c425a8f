// The declaration parser: type specifiers, struct, union and enum definitions, declarators and
// declaration lists, and function heads with their parameters.
#include "DeclarationParser.h"
#include "BuiltinLibrary.h"
#include "NestingDepth.h"

#include "CodeLabels.h"
#include "DataMemory.h"
#include "Diagnostics.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "ItemCodes.h"
#include "ProcedureStore.h"
#include "RuntimeRoutines.h"
#include "Scanner.h"
#include "SelectedPart.h"
#include "SourceReader.h"
#include "StartupCode.h"
#include "Target.h"
#include "Token.h"
#include "UserNames.h"

#include <algorithm>

namespace zul::compiler {

namespace {

// The largest array: 0xFFE0 bytes.
constexpr uint32_t kLargestArrayBits = 0xFFE0u * 8;
// An enum is stored as an 8-bit type, so ParseEnum compares its largest constant with this value.
// The limit is on the value, not on how many constants there are: a single constant set to 256
// already exceeds it.
constexpr uint32_t kEnumLargestValue = 255;
// The operand bit that marks the RETLW of an address's high byte.
constexpr uint8_t kHighByteOfAddress = 129;

// The id_attr names passed here are bit numbers, not masks; AttributeBit makes the mask. Passing a
// mask instead would test the wrong bit.
bool has(uint32_t attributes, int bit) { return (attributes & AttributeBit(bit)) != 0; }

}  // namespace

// The constant-expression parser is not among the arguments: constants_ may still be null when a
// method runs, and constant() and parseScalarInitializer test for that.
DeclarationParser::DeclarationParser(const DeclarationTables& tables, StartupCode& startup)
    : tables_(tables), startup_(startup), ids_(tables.identifiers) {}

// --- tokens ---------------------------------------------------------------------------------------

uint8_t DeclarationParser::take(uint8_t& status) {
    // For tokens whose kind says it all; the value is dropped.
    uint32_t value;
    return take(status, value);
}

// Returns the kind even when the scanner reports an error, so a caller that goes on to use the
// token has to look at status as well.
uint8_t DeclarationParser::take(uint8_t& status, uint32_t& value) {
    uint8_t kind;
    uint8_t taken;
    // The scanner reports into a local variable, so that a later read that succeeds cannot clear
    // an earlier error. The first error is the one kept.
    tables_.scanner.GetToken(kind, value, taken);
    if (taken != code::NoErrors && status == code::NoErrors) status = taken;
    return kind;
}

uint8_t DeclarationParser::peek() const { return tables_.scanner.PeekTokenKind(); }

// The name is meaningful only while peek() gives Identifier; the callers test that first.
uint16_t DeclarationParser::peekName() const { return static_cast<uint16_t>(tables_.scanner.PeekTokenValue()); }

// Takes the token only on a match, otherwise the input is left as it was. It does not look at
// status first, and it returns true even if the read itself set an error, so loops built on it
// test status themselves.
bool DeclarationParser::accept(uint8_t kind, uint8_t& status) {
    if (peek() != kind) return false;
    take(status);
    return true;
}

// Unlike accept, this consumes the next token even when it is the wrong one. Where the token must
// stay readable after a mismatch, as for the "*" after an undeclared tag, the caller has to peek
// instead.
bool DeclarationParser::expect(uint8_t kind, uint8_t error, uint8_t& status) {
    if (status != code::NoErrors) return false;
    if (take(status) == kind) return true;
    tables_.diagnostics.SetError(status, error);
    return false;
}

// Takes the separator after a list item. False means either the end token or an error, so callers
// that do more after the list check status to tell the two apart.
bool DeclarationParser::nextInList(uint8_t endKind, uint8_t error, uint8_t& status) {
    if (status != code::NoErrors) return false;
    const uint8_t after = take(status);
    if (after != endKind && after != token::Comma) tables_.diagnostics.SetError(status, error);
    return after == token::Comma && status == code::NoErrors;
}

// Gives 0 after an error, which is also a valid value: callers test status before they use the
// number.
int32_t DeclarationParser::constant(uint8_t& status) {
    if (status != code::NoErrors) return 0;
    if (constants_ == nullptr) {
        tables_.diagnostics.SetErrorContext("no constant expressions");
        tables_.diagnostics.SetError(status, code::InternalError);
        return 0;
    }
    return constants_->ParseConstExpr(status);
}

// A size has 24 bits, the low 16 in the entry and the high 8 in the side record. The largest
// array, 0xFFE0 bytes, is 0x7FF00 bits and is stored as 0xFF00 and 7. Writing the bits field alone
// would leave a stale high part.
void DeclarationParser::setBits(uint16_t id, uint32_t bits) {
    ids_.entry(id).bits = static_cast<uint16_t>(bits);
    ids_.side(id).bitsHigh = static_cast<uint8_t>(bits >> 16);
}

// --- type specifiers --------------------------------------------------------------------------------

uint16_t DeclarationParser::ParseTypeSpecifier(uint8_t& status, bool forward, bool& tag, bool& isChar) {
    // The result is a type code or the id of a type; 0 means an error or, when status is clean,
    // that no type was written. With forward set, an undeclared name followed by "*" is accepted
    // as a type still to come; without it the name is left unread for the caller.
    tag = false;
    isChar = false;
    if (status != code::NoErrors) return 0;
    Diagnostics& diagnostics = tables_.diagnostics;
    SelectedPart& part = tables_.part;

    // signed, unsigned
    enum class Sign { None, Signed, Unsigned } sign = Sign::None;
    uint16_t type = 0;
    if (peek() == token::Signed || peek() == token::Unsigned) {
        sign = take(status) == token::Signed ? Sign::Signed : Sign::Unsigned;
        const uint8_t next = peek();
        // A name may follow directly, as in "unsigned x"; the sign alone then decides the type. A
        // one-bit type goes with unsigned but not with signed.
        const bool allowed = next == token::Int8 || next == token::Int16 || next == token::Int32 ||
                             next == token::Char || next == token::Identifier ||
                             (sign == Sign::Unsigned && next == token::Int1);
        if (!allowed) {
            diagnostics.SetError(status, code::CannotQualifyType);
            return 0;
        }
        // The type if no width follows: "signed x" is a signed byte and "unsigned x" a byte. A
        // width token below replaces it.
        type = sign == Sign::Signed ? type_code::SByte : type_code::Byte;
    }

    // long, short, int32
    const uint8_t sized = peek();
    if (sized == token::Int16 || sized == token::Int1 || sized == token::Int32) {
        take(status);
        if (sized == token::Int1) {
            type = type_code::Bit;
        } else {
            // Requested for the 16-bit and 32-bit types here and for float below, but not for a
            // bit.
            part.UseLargeScratch();
            if (sized == token::Int16)
                type = sign == Sign::Signed ? type_code::SWord : type_code::Word;
            else
                type = sign == Sign::Signed ? type_code::SDWord : type_code::DWord;
        }
        // Comma and ")" are allowed because a parameter in a prototype may have no name, as in
        // "f(long, long)". Char, float and the tag keywords are missing from the list, so the
        // cases below that ignore type cannot discard a width already read.
        const uint8_t next = peek();
        const bool allowed = next == token::Int8 || next == token::Identifier || next == token::Star ||
                             next == token::CloseParen || next == token::Comma || next == token::Ampersand ||
                             next == token::Const || next == token::OpenParen;
        if (!allowed) {
            diagnostics.SetError(status, code::CannotQualifyType);
            return 0;
        }
    }

    uint32_t value = 0;
    // What is left is the base word, if there is one. For "long int" the Int8 case takes the
    // second word and returns the width chosen above; for "long *" the default case returns it and
    // leaves the "*" to the declarator.
    switch (peek()) {
    case token::Int8:
        take(status);
        return type != 0 ? type : type_code::Byte;
    case token::Char:
        take(status);
        isChar = true;
        // A plain char is unsigned. The caller learns from isChar that char was written and turns
        // that into an attribute, since the type code is the same as for a byte.
        return sign == Sign::Signed ? type_code::SByte : type_code::Byte;
    case token::Float:
    case token::Double:
        take(status);
        part.UseLargeScratch();
        return type_code::Float;
    case token::Struct:
    case token::Union: {
        const bool isUnion = take(status) == token::Union;
        tag = true;
        // Saved before the call because ParseStructOrUnion takes the name token, and the pending
        // reference below needs it.
        const uint16_t pendingName = peek() == token::Identifier ? peekName() : 0;
        const uint16_t id = ParseStructOrUnion(status, isUnion ? id_kind::Unio : id_kind::Stru, 0);
        // A pointer to a tag not declared yet: patched when the tag is declared.
        if (status == code::ExpectingOpenBrace && forward && pendingName != 0 && peek() == token::Star) {
            // The error can be withdrawn because ParseStructOrUnion only peeked for the "{": the
            // "*" is still the next token. For "struct node *next" the member becomes a pointer to
            // byte for now, and the name goes on the list of pending references.
            status = code::NoErrors;
            ids_.AddPendingTypeRef(pendingName);
            return type_code::Byte;
        }
        return id;
    }
    case token::Enum:
        take(status);
        tag = true;
        return ParseEnum(status);
    case token::Identifier:
        if (sign != Sign::None || type != 0) return type;  // the declarator's name
        // A declared type name ends the specifier. Its id, not a built-in type code, becomes the
        // type.
        if (ids_.IsTypeName(peekName())) {
            take(status, value);
            return ids_.FindIdentifierAnyScope(static_cast<uint16_t>(value));
        }
        if (!forward) return 0;  // no type: a function without a result type, or an untyped parameter
        // Here a type is required, as in a member line. An unknown name passes only as the target
        // of a pointer, because a pointer's size does not depend on what it points to.
        take(status, value);
        if (peek() == token::Star) {
            ids_.AddPendingTypeRef(static_cast<uint16_t>(value));
            return type_code::Byte;
        }
        diagnostics.SetError(status, code::UnknownType);
        return 0;
    default:
        return type;
    }
}

// --- struct and union -------------------------------------------------------------------------------

uint16_t DeclarationParser::ParseStructOrUnion(uint8_t& status, uint8_t kind, uint32_t attributes) {
    if (status != code::NoErrors) return 0;
    Diagnostics& diagnostics = tables_.diagnostics;
    // Nested definitions recurse through parseMemberLines and ParseTypeSpecifier back to this
    // method. The depth is counted so that deeply nested input ends in a compiler-limit error.
    NestingDepth nesting(nesting_);
    if (nesting.tooDeep()) {
        diagnostics.SetError(status, code::CompilerLimitReached);
        return 0;
    }
    uint16_t id = 0;
    if (peek() == token::Identifier) {
        uint32_t name = 0;
        take(status, name);
        const uint16_t existing = ids_.FindIdentifierForward(static_cast<uint16_t>(name), true);
        if (existing != 0) {
            // A known tag may be named again only with the same keyword and without a body: "union
            // S" after "struct S {...}" is refused, and so is a second "struct S {...}".
            if (ids_.entry(existing).kind != kind || peek() == token::OpenBrace) {
                diagnostics.SetError(status, code::IdentifierAlreadyUsed);
                return 0;
            }
            return existing;
        }
        // Tested with a peek and before anything is declared: ParseTypeSpecifier relies on both
        // when it turns this error into a forward reference.
        if (peek() != token::OpenBrace) {
            diagnostics.SetError(status, code::ExpectingOpenBrace);
            return 0;
        }
        // Declared before the members are read, so its id is lower than theirs;
        // parseStructInitializer searches for members upward from this id.
        id = ids_.DeclareIdentifier(static_cast<uint16_t>(name), kind, 0, struct_, 0, attributes);
    } else {
        id = ids_.DeclareIdentifier(kNoName, kind, 0, struct_, 0, attributes);
    }
    if (!expect(token::OpenBrace, code::ExpectingOpenBrace, status)) return id;

    // A member line can itself define a struct, which would overwrite the running id and size.
    // They are saved here and put back below, also when the members end in an error.
    const uint16_t outer = struct_;
    const uint32_t outerSize = structSize_;
    struct_ = id;
    structSize_ = 0;
    parseMemberLines(id, kind == id_kind::Unio, status);
    // placeMember left the highest bit reached in structSize_. It is rounded up to whole bytes: 11
    // bits become (11 + 7) / 8 * 8 = 16.
    setBits(id, (structSize_ + 7) / 8 * 8);
    struct_ = outer;
    structSize_ = outerSize;
    // parseMemberLines stops in front of the brace without taking it.
    if (status == code::NoErrors) take(status);  // the "}"
    return id;
}

void DeclarationParser::parseMemberLines(uint16_t tag, bool isUnion, uint8_t& status) {
    // In a struct the offset runs on from line to line, since ParseDeclarationList advances it by
    // reference. In a union it goes back to 0, so the members overlap.
    uint32_t offset = 0;
    while (status == code::NoErrors && peek() != token::CloseBrace) {
        if (peek() == token::EndOfInput) {
            tables_.diagnostics.SetError(status, code::ExpectCloseBrace);
            return;
        }
        if (isUnion) offset = 0;
        bool tagged = false;
        bool isChar = false;
        // Forward references are allowed here, which is what lets two structs point to each other.
        const uint16_t type = ParseTypeSpecifier(status, true, tagged, isChar);
        if (status != code::NoErrors) return;
        // A struct cannot contain itself, as its size would have no end; a pointer to itself has a
        // known size and is allowed.
        if (type == tag && peek() != token::Star) {
            tables_.diagnostics.SetError(status, code::RecursiveStructure);
            return;
        }
        if (tagged && peek() == token::Semicolon) {
            take(status);  // a nested tag definition without members of its own
            continue;
        }
        ParseDeclarationList(isChar ? AttributeBit(id_attr::Char) : 0, type, status, false, tag, kNoPreReadName, offset,
                             isUnion ? declaration_class::UnionMember : declaration_class::StructMember);
        ++ids_.entry(tag).entries;
    }
}

// --- enum ---------------------------------------------------------------------------------------------

uint16_t DeclarationParser::ParseEnum(uint8_t& status) {
    if (status != code::NoErrors) return 0;
    Diagnostics& diagnostics = tables_.diagnostics;
    uint16_t id;
    if (peek() == token::Identifier) {
        uint32_t name = 0;
        take(status, name);
        const uint16_t existing = ids_.FindIdentifierForward(static_cast<uint16_t>(name), true);
        if (existing != 0) {
            // A known enum may be used by name but not given a second list, and the name must
            // belong to an enum, not to some other identifier.
            if (!ids_.IdHasAttribute(id_attr::Enum, existing) || peek() == token::OpenBrace) {
                diagnostics.SetError(status, code::IdentifierAlreadyUsed);
                return 0;
            }
            return existing;
        }
        // Declared as a one-byte type first, because the constants need its id as their parent.
        // The size is reduced to one bit below if the values allow it.
        id = ids_.DeclareIdentifier(static_cast<uint16_t>(name), id_kind::Type, type_code::Byte, 0, 8,
                                    AttributeBit(id_attr::Enum));
    } else {
        id = ids_.DeclareIdentifier(kNoName, id_kind::Type, type_code::Byte, 0, 8, AttributeBit(id_attr::Enum));
    }
    if (!expect(token::OpenBrace, code::ExpectingOpenBrace, status)) return id;

    int32_t next = 0;
    int32_t largest = 0;
    while (status == code::NoErrors) {
        uint32_t name = 0;
        // A comma has to be followed by another name, so a list that ends in ",}" stops here with
        // an error.
        if (take(status, name) != token::Identifier) {
            diagnostics.SetError(status, code::ExpectingIdentifier);
            break;
        }
        if (ids_.FindIdentifier(static_cast<uint16_t>(name), false, 0, true) != 0) {
            diagnostics.SetError(status, code::IdentifierAlreadyUsed);
            break;
        }
        // The constant is an entry of its own whose location field holds its value, not an
        // address.
        const uint16_t constantId =
            ids_.DeclareIdentifier(static_cast<uint16_t>(name), id_kind::Cons, type_code::Byte, id, 8, 0);
        // A given value also moves the count for the names after it: "{ A, B = 5, C }" gives 0, 5
        // and 6, and largest ends at 6.
        if (accept(token::Assign, status)) next = constant(status);
        ids_.entry(constantId).location = static_cast<uint16_t>(next);
        largest = std::max(largest, next);
        ++next;
        if (!nextInList(token::CloseBrace, code::ExpectingCommaOrBrace, status)) break;
    }
    if (status != code::NoErrors) return id;
    // Values 0 and 1 fit in one bit, so "{ OFF, ON }" makes a type of one bit. Type and size are
    // changed together, as later sizes are taken from both.
    if (largest < 2) {
        ids_.entry(id).type = type_code::Bit;
        setBits(id, 1);
    }
    if (largest > static_cast<int32_t>(kEnumLargestValue)) diagnostics.SetError(status, code::TooManyEnumElements);
    return id;
}

// --- declarators ------------------------------------------------------------------------------------

void DeclarationParser::ParseDeclarator(uint8_t& status, uint16_t type, uint32_t attributes, uint16_t& id, bool bit,
                                        bool typedefFlag, uint16_t parent, uint16_t name, uint8_t declarationClass) {
    // The id stays 0 when parsing stops before the entry is declared. A nonzero id does not mean
    // success: the dimensions are read after the declaration and can still set status.
    id = 0;
    if (status != code::NoErrors) return;
    Diagnostics& diagnostics = tables_.diagnostics;
    Types& types = tables_.types;
    const bool parameter = declarationClass == declaration_class::Parameter;
    const bool member =
        declarationClass == declaration_class::StructMember || declarationClass == declaration_class::UnionMember;
    // The locals of a Bank1 function are static; its parameters stay parameters.
    if (functionIsBank1_ && !parameter && ids_.GetCurrentScope() != 0) attributes |= AttributeBit(id_attr::Static);

    // What stands before the name: a memory type, const, "*", and "&" for a parameter.
    bool reference = false;
    // The marks may come in any order and are collected as attributes. When the caller has already
    // read the name, whatever precedes it has been read too, and the loop is skipped.
    while (name == kNoPreReadName && status == code::NoErrors) {
        const uint8_t next = peek();
        if (next == token::Identifier && ids_.IsTypemodName(peekName(), true)) {
            take(status);
            attributes |= AttributeBit(id_attr::TypeM);
        } else if (next == token::Const) {
            take(status);
            attributes |= AttributeBit(id_attr::Const);
        } else if (next == token::Star) {
            take(status);
            attributes |= AttributeBit(id_attr::Ptr);
        } else if (next == token::Ampersand && parameter) {
            take(status);
            reference = true;
        } else {
            break;
        }
    }
    // The bit argument is needed beside the type, because DeclareFunctionHeader has already
    // changed a bit parameter's type to byte and passes on only this flag.
    if (has(attributes, id_attr::Ptr) && (bit || types.IsBitType(type))) {
        diagnostics.SetError(status, code::PointersToBits);
        return;
    }
    if (reference) {
        // For a parameter the parent is the function being declared, so the reference can be
        // treated according to that function's attributes.
        const uint16_t function = parent;
        if (ids_.IdHasAttribute(id_attr::Separate, function)) {
            // A separate function is compiled on its own, so the reference is passed as an
            // address; the entry gets a pointer's size below.
            attributes |= AttributeBit(id_attr::Refs);
        } else {
            // Otherwise the reference works by expanding the function in place, so the function is
            // made inline. Iforced records that the source did not ask for this, and
            // DeclareFunctionHeader then accepts a definition without the inline keyword.
            attributes |= AttributeBit(id_attr::Refi);
            // Undoes the change from bit to byte made in the parameter list: a parameter expanded
            // in place can be a bit.
            if (bit) type = type_code::Bit;
            ids_.SetIdAttribute(id_attr::Inline, function);
            ids_.SetIdAttribute(id_attr::Iforced, function);
        }
    }

    uint16_t declared = name;
    // Only a parameter may go without a name; it is declared under kNoName and skips the duplicate
    // check, so several of them can stand in one list.
    if (declared == kNoPreReadName) {
        if (peek() == token::Identifier) {
            uint32_t value = 0;
            take(status, value);
            declared = static_cast<uint16_t>(value);
        } else if (!parameter) {
            diagnostics.SetError(status, code::ExpectingIdentifier);
            return;
        } else {
            declared = kNoName;
        }
    }
    if (declared != kNoName) {
        const uint16_t visible = ids_.FindIdentifier(declared, false, parent, !member);
        // A member may carry the name of a constant, since it is reached through its struct; any
        // other match is a duplicate.
        if (visible != 0 && !(member && ids_.entry(visible).kind == id_kind::Cons)) {
            diagnostics.SetErrorName(tables_.userNames.GetUserIdName(declared));
            diagnostics.SetError(status, code::IdentifierAlreadyUsed);
            return;
        }
    }

    uint8_t kind = id_kind::Var;
    if (declarationClass == declaration_class::Object)
        kind = typedefFlag ? id_kind::Type : id_kind::Var;
    else if (member)
        kind = id_kind::Elem;
    else
        kind = id_kind::Para;
    // A pointer or a reference passed by address takes the size of a pointer whatever it refers
    // to. An in-place reference (Refi) keeps the size of its type.
    const bool pointerSized = has(attributes, id_attr::Ptr) || has(attributes, id_attr::Refs);
    const uint32_t bits = pointerSized ? tables_.part.PointerSize() * 8u : types.TypeBitSize(type);
    id = ids_.DeclareIdentifier(declared, kind, type, parent, bits, attributes);

    // At this point the entry's size is that of one element; parseDimensions multiplies it and
    // writes the array's size back.
    const unsigned dimensions = parseDimensions(
        id, ids_.GetIdBitSize(id), has(attributes, id_attr::Refi) || has(attributes, id_attr::Refs), status);
    // The count is checked after all dimensions have been read and entered, so an array with too
    // many is reported here and not inside the loop.
    if (dimensions > kMaxDimensions && status == code::NoErrors)
        diagnostics.SetError(status, code::TooManyArraySubscripts);
    // Placement comes last because it needs the final size, dimensions included.
    if (status == code::NoErrors && kind == id_kind::Var && has(attributes, id_attr::TypeM))
        tables_.dataMemory.PlaceInTypemod(id, status);
}

// Each "[" constant "]" sets a dimension: the first on the declared entry, each further one on a
// dimension entry of its own after it. "[]" first makes an open array. The sizes follow: the whole
// array on the entry, each dimension entry the part that one index of the dimension before it spans.
unsigned DeclarationParser::parseDimensions(uint16_t id, uint32_t elementBits, bool reference, uint8_t& status) {
    Diagnostics& diagnostics = tables_.diagnostics;
    std::vector<uint16_t> entries;  // the declared entry, then its dimension entries
    std::vector<uint32_t> sizes;
    while (status == code::NoErrors && peek() == token::OpenBracket) {
        // Checked inside the loop, so a bit is refused only if a bracket really follows it.
        if (elementBits < 8) {
            diagnostics.SetError(status, code::ArraysOfBits);
            return 0;
        }
        if (reference) {
            diagnostics.SetError(status, code::ReferenceArrays);
            return 0;
        }
        take(status);
        // An empty pair of brackets counts only as the first dimension and ends the list. The
        // count of 1 gives the array the size of one element until its initializer is read or
        // openArrayToPointer changes it.
        if (entries.empty() && peek() == token::CloseBracket) {
            take(status);
            ids_.SetIdAttribute(id_attr::OpenArray, id);
            ids_.entry(id).entries = 1;
            entries.push_back(id);
            sizes.push_back(1);
            break;
        }
        const int32_t size = constant(status);
        if (status != code::NoErrors) return static_cast<unsigned>(entries.size());
        // The count is kept in a 16-bit field, and a zero size would be a divisor in the loop at
        // the end.
        if (size <= 0 || size > 0xFFFF) {
            diagnostics.SetError(status, code::SubscriptOutOfRange);
            return static_cast<unsigned>(entries.size());
        }
        if (!expect(token::CloseBracket, code::ExpectingCloseBracket, status))
            return static_cast<unsigned>(entries.size());
        uint16_t entry = id;
        if (entries.empty()) {
            ids_.SetIdAttribute(id_attr::Array, id);
        } else {
            const ID_ENTRY& declared = ids_.entry(id);
            // Further dimensions are unnamed entries declared right after the array, so they take
            // the ids that follow it. CheckParameterAgainstPrototype and nthParameter depend on
            // this order.
            entry = ids_.DeclareIdentifier(kNoName, id_kind::Subs, declared.type, id, 0, 0);
        }
        ids_.entry(entry).entries = static_cast<uint16_t>(size);
        entries.push_back(entry);
        sizes.push_back(static_cast<uint32_t>(size));
    }
    if (entries.empty()) return 0;
    // Held in 64 bits because two large dimensions already exceed 32: 0xFFFF * 0xFFFF elements of
    // 8 bits need 35 bits.
    uint64_t total = elementBits;
    for (uint32_t size : sizes) total *= size;
    if (total > kLargestArrayBits) {
        diagnostics.SetError(status, code::SubscriptOutOfRange);
        return static_cast<unsigned>(entries.size());
    }
    // For [3][4] with 8-bit elements the total is 96 bits. The array's entry gets 96, then 96 / 3
    // = 32 goes to the second entry, the size of one row.
    uint64_t part = total;
    for (size_t k = 0; k < entries.size(); ++k) {
        setBits(entries[k], static_cast<uint32_t>(part));
        part /= sizes[k];
    }
    return static_cast<unsigned>(entries.size());
}

// Used for an open array parameter and for an open array object without an initializer. The
// attributes, the count and the size must change together, or later code would see a pointer that
// still has a dimension.
void DeclarationParser::openArrayToPointer(uint16_t id) {
    ID_ENTRY& e = ids_.entry(id);
    e.attributes &= ~(AttributeBit(id_attr::Array) | AttributeBit(id_attr::OpenArray));
    e.attributes |= AttributeBit(id_attr::Ptr);
    e.entries = 0;
    setBits(id, tables_.part.PointerSize() * 8u);
}

// --- declaration lists ------------------------------------------------------------------------------

// A member's place: a bit field stays in the current byte; any other member that does not fit in the
// rest of a byte already begun starts at the next byte. LOCATION is the bit offset in the struct.
void DeclarationParser::placeMember(uint16_t id, bool isUnion, uint32_t& bitOffset, uint8_t& status) {
    ID_ENTRY& e = ids_.entry(id);
    uint32_t width = ids_.GetIdBitSize(id);
    // The width of a bit field comes after the name, so it is read here and not in
    // ParseDeclarator.
    if (accept(token::Colon, status)) {
        const int32_t bits = constant(status);
        if (status != code::NoErrors) return;
        // The declared type may be at most one byte wide, and the field must fit in the rest of
        // the current byte. At bit offset 6 a field of 2 bits fits (6 + 2 = 8), while 3 bits are
        // refused and not moved on.
        if (width > 8 || bits < 1 || bits > 8 || bitOffset % 8 + static_cast<uint32_t>(bits) > 8) {
            tables_.diagnostics.SetError(status, code::BitCountOutOfRange);
            return;
        }
        width = static_cast<uint32_t>(bits);
    }
    // After a 3-bit field an 8-bit member does not fit (3 + 8 > 8), so the offset moves from 3 to
    // 8. A single bit at offset 3 stays in the same byte.
    if (bitOffset % 8 != 0 && bitOffset % 8 + width > 8) bitOffset = (bitOffset + 7) / 8 * 8;
    e.location = static_cast<uint16_t>(bitOffset);
    setBits(id, width);
    // For a member narrower than a byte the width itself serves as the type code: a 3-bit field
    // gets type 3.
    if (width < 8) e.type = static_cast<uint16_t>(width);
    bitOffset += width;
    // Keeps the highest end reached, not the last one, because in a union the offset goes back to
    // 0 after each member and the largest member sets the size.
    structSize_ = std::max(structSize_, bitOffset);
    if (isUnion) bitOffset = 0;
}

// Reads the declarators up to the ";" and finishes each one before the next: ParseDeclarator makes
// the entry, then an object gets its initializer and a member its place. bitOffset is passed on
// between members and back to the caller.
void DeclarationParser::ParseDeclarationList(uint32_t attributes, uint16_t type, uint8_t& status, bool typedefFlag,
                                             uint16_t parent, uint16_t name, uint32_t& bitOffset,
                                             uint8_t declarationClass) {
    if (status != code::NoErrors) return;
    Diagnostics& diagnostics = tables_.diagnostics;
    if (has(attributes, id_attr::Void)) {
        diagnostics.SetError(status, code::CannotQualifyType);
        return;
    }
    // Type 0 is how ParseTypeSpecifier reports that no type was written; here one is required.
    if (type == 0) {
        diagnostics.SetError(status, code::UnknownType);
        return;
    }
    if (has(attributes, id_attr::Inline) || has(attributes, id_attr::Separate)) {
        diagnostics.SetError(status, code::OnlyForFunctions);
        return;
    }
    const bool isUnion = declarationClass == declaration_class::UnionMember;
    const bool member = isUnion || declarationClass == declaration_class::StructMember;
    while (status == code::NoErrors) {
        if (isUnion) bitOffset = 0;
        uint16_t id = 0;
        ParseDeclarator(status, type, attributes, id, false, typedefFlag, parent, name, declarationClass);
        // A "*" the caller read belongs to the first declarator only.
        attributes &= ~AttributeBit(id_attr::Ptr);
        // The same holds for a name the caller has read: from the second declarator on, the name
        // comes from the input.
        name = kNoPreReadName;
        if (status != code::NoErrors) return;
        // Read back from the entry, because ParseDeclarator can add const, static, pointer or
        // array marks that the shared attributes do not have.
        const uint32_t own = ids_.entry(id).attributes;
        if (declarationClass == declaration_class::Object && !typedefFlag) {
            if (peek() == token::Assign) {
                take(status);
                ParseInitializer(id, status);
            } else if (has(own, id_attr::Const)) {
                // A const object lives in a table built from its values and cannot be assigned
                // later, so it has to have an initializer.
                diagnostics.SetError(status, code::ExpectingEquals);
            } else {
                // The change to a pointer comes first, as zeroInitialize takes the number of bytes
                // to clear from the entry's size.
                if (has(own, id_attr::OpenArray)) openArrayToPointer(id);
                if (has(own, id_attr::Static)) zeroInitialize(id);
            }
        }
        // Done after the declarator, when the member's size with its dimensions is known and the
        // next token can be the ":" of a bit field.
        if (member) placeMember(id, isUnion, bitOffset, status);
        if (!nextInList(token::Semicolon, code::ExpectingSemicolonOrComma, status)) return;
    }
}

// --- initializers -------------------------------------------------------------------------------

namespace {

// The bits of the scalar (or struct, or pointer) element of an array description.
uint32_t scalarBits(const TypeDescription& description) {
    // Divides the total size by the number of elements: 96 bits for [3][4] give 8. An open
    // dimension (0xFFFF) counts as one element, which agrees with the size parseDimensions gave
    // it.
    uint64_t elements = 1;
    for (uint16_t k = 0; k < std::min<uint16_t>(description.dimensionCount, kMaxDimensions); ++k)
        elements *= description.dimensions[k] == 0xFFFF ? 1 : description.dimensions[k];
    return static_cast<uint32_t>(description.bitSize / std::max<uint64_t>(elements, 1));
}

// The bits of one element at a level of an array description (level 1 is the outermost dimension).
uint32_t elementBitsAt(const TypeDescription& description, unsigned level) {
    // Levels count from 1 and the array from 0, so dimensions[level] is already the next inner
    // dimension. For [3][4] with 8-bit elements, level 1 gives 32 bits and level 2 gives 8.
    uint64_t bits = scalarBits(description);
    for (unsigned k = level; k < std::min<unsigned>(description.dimensionCount, kMaxDimensions); ++k)
        bits *= description.dimensions[k];
    return static_cast<uint32_t>(bits);
}

}  // namespace

void DeclarationParser::zeroInitialize(uint16_t id) {
    StartupCode& startup = startup_;
    // Rounded up to whole bytes, so a one-bit variable still gets one zero byte.
    startup.image().FillZero((ids_.GetIdBitSize(id) + 7) / 8);
    const uint16_t scope = ids_.GetCurrentScope();
    // The code for a static variable is generated at scope 0 instead of inside the function being
    // parsed; the scope is put back so that parsing goes on in the function.
    ids_.SetCurrentScope(0);
    startup.GenerateVariableInit(id);
    ids_.SetCurrentScope(scope);
}

void DeclarationParser::ParseInitializer(uint16_t id, uint8_t& status) {
    if (status != code::NoErrors) return;
    StartupCode& startup = startup_;
    InitialImage& image = startup.image();
    // Taken before the values are read, while an open array still has its open dimension; its size
    // is set from the image afterwards.
    const TypeDescription description = tables_.types.DescribeType(id);
    image.Clear();
    // Zeros first, so values left out of the initializer stay 0. An open array starts empty,
    // because the length of its image decides its size.
    if (!ids_.IdHasAttribute(id_attr::OpenArray, id)) image.FillZero((ids_.GetIdBitSize(id) + 7) / 8);

    if (ids_.IdHasAttribute(id_attr::Const, id)) {
        // The image is addressed in bits and its bytes are numbered from 1, so the first value
        // goes to bit 8. An open array must be given its size before the table or the startup code
        // is made from it.
        ParseInitializerValue(description, 8, 1, status);
        startup.SizeOpenArrayFromInitializer(id);
        buildConstantTable(id, status);
    } else if (ids_.IdHasAttribute(id_attr::Static, id)) {
        const uint16_t scope = ids_.GetCurrentScope();
        ids_.SetCurrentScope(0);
        image.Clear();
        ParseInitializerValue(description, 8, 1, status);
        startup.SizeOpenArrayFromInitializer(id);
        startup.GenerateVariableInit(id);
        ids_.SetCurrentScope(scope);
    } else {
        ParseInitializerValue(description, 8, 1, status);
        startup.SizeOpenArrayFromInitializer(id);
        startup.GenerateVariableInit(id);
    }
}

// Calls itself once per element of a dimension, with level one higher, until level passes the last
// dimension and a scalar or struct is read. Position is the element's bit address in the image.
void DeclarationParser::ParseInitializerValue(const TypeDescription& description, uint32_t position, unsigned level,
                                              uint8_t& status) {
    if (status != code::NoErrors) return;
    const unsigned dimensions = std::min<unsigned>(description.dimensionCount, kMaxDimensions);
    if (level > dimensions) {
        // A pointer to a struct is initialized as a plain value; only a struct itself is filled
        // member by member.
        if (description.structure && !description.pointer)
            parseStructInitializer(description, position, status);
        else
            parseScalarInitializer(description, position, scalarBits(description), status);
        return;
    }

    const uint16_t dimension = description.dimensions[level - 1];
    const bool open = dimension == 0xFFFF;
    const uint32_t elementBits = elementBitsAt(description, level);
    bool brace = false;
    // In an array of structs a "{" can open either the array or its first struct. It is taken as
    // the array's only at the start of the image and when the dimension is open or has at least
    // two elements; otherwise parseStructInitializer finds it.
    if ((!description.structure || (position == 8 && (open || dimension >= 2))) && peek() == token::OpenBrace)
        brace = accept(token::OpenBrace, status);
    // A literal fills a whole innermost dimension at once, so in a two-dimensional array each row
    // can be given as a string.
    if (level == dimensions && peek() == token::StringLiteral) {
        parseStringInitializer(position, dimension, status);
    } else {
        uint32_t count = 0;
        // A fixed dimension runs through all its elements even if the values end early: for [4]
        // with "{1, 2}" the last two calls meet the "}" and store nothing. An open dimension ends
        // at the brace or at the first missing comma.
        for (uint32_t i = 1; (open || i <= dimension) && status == code::NoErrors; ++i) {
            if (open && (peek() == token::CloseBrace || peek() == token::EndOfInput)) break;
            // The third 8-bit element of an array at position 8 goes to 8 + 2 * 8 = 24.
            ParseInitializerValue(description, position + (i - 1) * elementBits, level + 1, status);
            ++count;
            if (!accept(token::Comma, status) && open) break;
        }
        // An open array holds every element given, zero bytes at its end included.
        if (open && count > 0) startup_.image().PadTo((position + count * elementBits - 1) / 8);
    }
    if (brace) expect(token::CloseBrace, code::ExpectCloseBrace, status);
}

void DeclarationParser::parseStringInitializer(uint32_t position, uint16_t dimension, uint8_t& status) {
    take(status);
    const std::string text = tables_.scanner.GetLastStringLiteral();
    // The terminating zero needs room too: "abc" takes 4 elements, so [3] is refused and [4]
    // accepted.
    if (dimension != 0xFFFF && dimension < text.size() + 1) {
        tables_.diagnostics.SetError(status, code::StringTooLong);
        return;
    }
    InitialImage& image = startup_.image();
    for (size_t k = 0; k < text.size(); ++k)
        image.SetInitialBits(position + static_cast<uint32_t>(k) * 8, static_cast<uint8_t>(text[k]), 8);
    // The zero is stored explicitly so that it counts in the length of an open array: "abc" at
    // position 8 puts it at bit 32 and makes the array 4 bytes long.
    image.SetInitialBits(position + static_cast<uint32_t>(text.size()) * 8, 0, 8);
}

// A value, or "}" for a value not given (0). The address of a variable at a fixed address is that
// constant address; any other address needs an element of a pointer's size.
void DeclarationParser::parseScalarInitializer(const TypeDescription& description, uint32_t position,
                                               uint32_t elementBits, uint8_t& status) {
    // The brace is left in place for the level that opened the list.
    if (peek() == token::CloseBrace) return;
    // Calls constant() only for its internal error.
    if (constants_ == nullptr) {
        constant(status);
        return;
    }
    InitialImage& image = startup_.image();
    const unsigned width = static_cast<unsigned>(elementBits);
    // The float's 32-bit pattern is stored as it is. A pointer to float is excluded here, since
    // its value is an address.
    if (description.isFloat && !description.pointer) {
        const uint32_t value = constants_->ParseFloatConstExpr(status);
        if (status == code::NoErrors) image.SetInitialBits(position, value, 32);
        return;
    }
    bool isAddress = false;
    int16_t offset = 0;
    // The result has two meanings: the number itself or, when isAddress is set, the id of a
    // variable, with offset counted from its start.
    const int32_t value = constants_->ParseConstOrAddressExpr(isAddress, offset, status);
    if (status != code::NoErrors) return;
    if (!isAddress) {
        image.SetInitialBits(position, static_cast<uint32_t>(value), width);
        return;
    }
    const uint16_t target = static_cast<uint16_t>(value);
    // This variable's location is already fixed, so the sum with the offset is an ordinary number
    // and may go into an element of another size than a pointer.
    if (ids_.IdHasAttribute(id_attr::All, target)) {
        image.SetInitialBits(position, static_cast<uint32_t>(ids_.GetIdLocation(target) + offset), width);
        return;
    }
    if (elementBits != tables_.part.PointerSize() * 8u) {
        tables_.diagnostics.SetError(status, code::MustBeConstant);
        return;
    }
    // The address is not known yet, so the image keeps the variable's id and the offset.
    // buildConstantTable later turns such an entry into address operands.
    image.SetInitialAddress(position, static_cast<uint16_t>(offset), target, width);
}

void DeclarationParser::parseStructInitializer(const TypeDescription& description, uint32_t position, uint8_t& status) {
    const uint16_t structure = description.base;
    // Refused because the values alone do not tell which of the overlapping members they are for.
    if (ids_.entry(structure).kind == id_kind::Unio) {
        tables_.diagnostics.SetError(status, code::UnionInitialization);
        return;
    }
    // The braces are optional, so the values of a nested struct can also be written in one flat
    // list.
    const bool brace = accept(token::OpenBrace, status);
    bool first = true;
    // Members have higher ids than their struct, but other entries lie between them, such as
    // dimensions and the members of nested structs. The scan therefore runs over all later ids and
    // keeps the ones whose parent is this struct.
    for (uint16_t member = static_cast<uint16_t>(structure + 1); ids_.IsDeclaredId(member) && status == code::NoErrors;
         ++member) {
        const ID_ENTRY& e = ids_.entry(member);
        if (e.parent != structure || e.kind != id_kind::Elem) continue;
        if (!first) accept(token::Comma, status);
        first = false;
        // A member's location is its bit offset, so it adds directly to the position: offset 16 in
        // a struct at bit 8 gives 24. The member is described anew because it may be an array or a
        // struct itself.
        ParseInitializerValue(tables_.types.DescribeType(member), position + e.location, 1, status);
    }
    if (brace) expect(token::CloseBrace, code::ExpectCloseBrace, status);
}

// A const variable lives in program memory: a routine that adds W to the program counter and
// returns the byte so chosen, one RETLW per byte of the image. An address takes one RETLW per byte
// of a pointer.
void DeclarationParser::buildConstantTable(uint16_t id, uint8_t& status) {
    if (status != code::NoErrors) return;
    const InitialImage& image = startup_.image();
    const ItemCodes codes = ItemCodesOf(tables_.target);
    EXPR_RECORD table;
    // Room for two instructions per image byte, the most an entry can take, plus the jump; the
    // count is capped to fit 16 bits.
    InitExprRecordLarge(table, static_cast<uint16_t>(std::min<uint32_t>(image.InitialImageLength() * 2 + 2, 0xFFFF)));
    // Has to be the first instruction: the index in W counts from the instruction after it, so any
    // code put in between would shift the table.
    PushPrInsn(table, codes.addwfToFile, operand_kind::Const, 0, tables_.target.constants().pclRegister);
    for (uint32_t k = 1; k <= image.InitialImageLength(); ++k) {
        const ImageEntry entry = image.entry(k);
        // Marks a further byte of an address; the RETLWs for the whole address were written at its
        // first byte.
        if (entry.id == kContinuesAddress) continue;
        if (entry.id == 0) {
            PushPrInsn(table, codes.retlw, operand_kind::Const, 0, entry.value);
            continue;
        }
        PushPrInsnOp(table, codes.retlw, NewVarAddressOperand(entry.id, static_cast<int16_t>(entry.value)));
        // The low byte is already in the table, so the high byte follows it. Both operands are the
        // same but for the mark in bit.
        if (tables_.part.PointerSize() == 2) {
            OPERAND_RECORD high = NewVarAddressOperand(entry.id, static_cast<int16_t>(entry.value));
            high.bit = kHighByteOfAddress;
            PushPrInsnOp(table, codes.retlw, high);
        }
    }
    // The table is the compiler-made routine "@const" + id.
    CompileLibraryRoutine(tables_.builtins.tables(), ("@CONST" + std::to_string(id)).substr(0, 15), table, status);
}

// --- function heads -----------------------------------------------------------------------------------

void DeclarationParser::DeclareFunctionHeader(uint16_t name, uint16_t type, uint32_t attributes, uint8_t& status) {
    if (status != code::NoErrors) return;
    Diagnostics& diagnostics = tables_.diagnostics;
    Types& types = tables_.types;
    // A function's result is at least a byte, so a bit result is widened before the function is
    // declared.
    if (type == type_code::Bit) type = type_code::Byte;
    // Stays set after this method returns: ParseDeclarator reads it for the locals in the
    // function's body and makes them static.
    functionIsBank1_ = has(attributes, id_attr::Bank1);

    uint16_t function = ids_.FindIdentifierAnyScope(name);
    const bool prototype = function != 0 && ids_.entry(function).kind == id_kind::Proc;
    if (function != 0 && !prototype) {
        diagnostics.SetErrorName(tables_.userNames.GetUserIdName(name));
        diagnostics.SetError(status, code::IdentifierAlreadyUsed);
        return;
    }
    if (prototype) {
        const uint32_t earlier = ids_.entry(function).attributes;
        const bool separateDiffers = has(earlier, id_attr::Separate) != has(attributes, id_attr::Separate);
        // An inline mark that a reference parameter forced on the prototype is no difference, as
        // the source never wrote it.
        const bool inlineDiffers =
            has(earlier, id_attr::Inline) != has(attributes, id_attr::Inline) && !has(earlier, id_attr::Iforced);
        if (separateDiffers || inlineDiffers) {
            diagnostics.SetError(status, code::FunctionDefinitionDifferent);
            return;
        }
    } else {
        // Functions belong to the global scope whatever scope was current before.
        ids_.SetCurrentScope(0);
        function = ids_.DeclareIdentifier(name, id_kind::Proc, type, 0, types.TypeBitSize(type), attributes);
        ids_.entry(function).entries = function;
        // The label is made with the first declaration, so calls can refer to the function before
        // its body is read. A later definition skips this branch and keeps the same label.
        ids_.entry(function).location = tables_.labels.NewLabel();
    }
    // The parameters are declared in the function's own scope, which is still current on return,
    // when the body follows.
    ids_.SetCurrentScope(function);

    if (!expect(token::OpenParen, code::ExpectingOpenParen, status)) return;
    unsigned n = 0;
    while (status == code::NoErrors) {
        // Only tried before the first parameter, so "(a, )" does not pass as the end of the list.
        if (n == 0 && accept(token::CloseParen, status)) break;
        uint32_t marks = 0;
        uint16_t parameterType = 0;
        bool bit = false;
        if (accept(token::Void, status)) {
            if (n == 0 && accept(token::CloseParen, status)) break;  // "(void)": no parameters
            if (peek() != token::Star) {
                diagnostics.SetError(status, code::ExpectingStar);
                return;
            }
            take(status);
            // A "void *" parameter is handled as a pointer to byte.
            parameterType = type_code::Byte;
            marks |= AttributeBit(id_attr::Ptr);
        } else {
            bool tag = false;
            bool isChar = false;
            parameterType = ParseTypeSpecifier(status, false, tag, isChar);
            if (isChar) marks |= AttributeBit(id_attr::Char);
            // A type code can carry the pointer mark itself. It is moved to the attributes, so
            // that the checks below compare plain types.
            if ((parameterType & type_code::PointerFlag) != 0) {
                marks |= AttributeBit(id_attr::Ptr);
                parameterType &= static_cast<uint16_t>(~type_code::PointerFlag);
            }
            // No type means a byte, which covers the bare names of an old-style list. A bit is
            // widened to a byte too, but remembered for ParseDeclarator.
            if (parameterType == 0 || parameterType == type_code::Bit) {
                bit = parameterType == type_code::Bit;
                parameterType = type_code::Byte;
            }
        }
        ++n;
        uint16_t id = 0;
        // After a prototype the parameters exist already, so they are compared and renamed;
        // declaring them again would make duplicates.
        if (prototype) {
            CheckParameterAgainstPrototype(status, parameterType, marks, id, function, n);
        } else {
            ParseDeclarator(status, parameterType, marks, id, bit, false, function, kNoPreReadName,
                            declaration_class::Parameter);
            if (status == code::NoErrors && ids_.IdHasAttribute(id_attr::OpenArray, id)) openArrayToPointer(id);
        }
        if (!nextInList(token::CloseParen, code::ExpectingCommaOrParen, status)) break;
    }
    // A definition with fewer parameters than its prototype differs from it as well.
    if (status == code::NoErrors && prototype && nthParameter(function, n + 1) != 0)
        diagnostics.SetError(status, code::FunctionDefinitionDifferent);
    // Anything but a body or a ";" after the ")" must be the type lines of an old-style
    // definition, as in "f(a, b) long a; {".
    if (status == code::NoErrors && peek() != token::OpenBrace && peek() != token::Semicolon)
        ParseOldStyleParameters(status, function);
}

// The n-th parameter of a function (from 1), dimension entries not counted; 0 when it has fewer.
uint16_t DeclarationParser::nthParameter(uint16_t function, unsigned n) const {
    // Relies on the parameters being declared directly after the function, with only their
    // dimension entries between. If function 10 has a two-dimensional parameter 11 with dimension
    // entry 12, the second parameter is 13. The first entry of another kind, such as a local, ends
    // the search.
    unsigned seen = 0;
    for (uint16_t id = static_cast<uint16_t>(function + 1); ids_.IsDeclaredId(id); ++id) {
        const ID_ENTRY& e = ids_.entry(id);
        if (e.kind == id_kind::Subs) continue;
        if (e.kind != id_kind::Para || e.parent != function) return 0;
        if (++seen == n) return id;
    }
    return 0;
}

// Reads one parameter of a definition and compares it with the n-th one declared. Differences are
// gathered in same and reported once at the end, after the whole declarator has been read; a
// missing parameter is reported at once.
void DeclarationParser::CheckParameterAgainstPrototype(uint8_t& status, uint16_t type, uint32_t attributes,
                                                       uint16_t& id, uint16_t function, unsigned n) {
    id = 0;
    if (status != code::NoErrors) return;
    Diagnostics& diagnostics = tables_.diagnostics;
    // The mark can also come in with the attributes, from "void *" or from a type that is a
    // pointer itself.
    const bool pointer = accept(token::Star, status) || has(attributes, id_attr::Ptr);
    const bool reference = accept(token::Ampersand, status);
    uint16_t name = kNoName;
    if (peek() == token::Identifier) {
        uint32_t value = 0;
        take(status, value);
        name = static_cast<uint16_t>(value);
    }
    id = nthParameter(function, n);
    if (id == 0) {
        diagnostics.SetError(status, code::FunctionDefinitionDifferent);
        return;
    }
    ID_ENTRY& p = ids_.entry(id);
    // The names in a prototype do not bind the definition: the entry takes the name written here,
    // so the body finds the parameter under it. It becomes nameless if none is given.
    p.name = name;
    tables_.reader.AppendLineMarker("V" + std::to_string(id));

    // The base type matches as well, so a parameter can be written with a type derived from the
    // one in the prototype.
    bool same = p.type == type || p.type == tables_.types.BaseTypeOf(type);
    // Either kind of reference matches, as which one the prototype received depended on the
    // function and not on how the parameter was written.
    same = same && (has(p.attributes, id_attr::Refs) || has(p.attributes, id_attr::Refi)) == reference;
    // The dimensions: each one equals the next dimension entry; "[]" first matches a parameter that
    // was made a pointer and ends the dimensions.
    bool openArray = false;
    // The entry the next bracket is compared with: first the parameter, then its dimension
    // entries, and 0 once they are used up. A bracket met at 0 is one dimension too many.
    uint16_t dimension = has(p.attributes, id_attr::Array) ? id : 0;
    bool first = true;
    while (status == code::NoErrors && accept(token::OpenBracket, status)) {
        if (first && accept(token::CloseBracket, status)) {
            openArray = true;
            break;
        }
        const int32_t size = constant(status);
        if (!expect(token::CloseBracket, code::ExpectingCloseBracket, status)) return;
        same = same && dimension != 0 && ids_.entry(dimension).entries == size;
        const uint16_t next = static_cast<uint16_t>(dimension + 1);
        dimension = dimension != 0 && ids_.IsDeclaredId(next) && ids_.entry(next).kind == id_kind::Subs ? next : 0;
        first = false;
    }
    if (status != code::NoErrors) return;
    if (!openArray && dimension != 0) same = false;  // the prototype has more dimensions
    // An open array in the prototype was turned into a pointer by openArrayToPointer, so "[]" and
    // "*" count as the same here.
    same = same && has(p.attributes, id_attr::Ptr) == (pointer || openArray);
    if (!same) diagnostics.SetError(status, code::FunctionDefinitionDifferent);
}

// --- old-style parameter declarations -----------------------------------------------------------

void DeclarationParser::ParseOldStyleParameters(uint8_t& status, uint16_t function) {
    Diagnostics& diagnostics = tables_.diagnostics;
    // Each turn reads one type and the names that share it, up to the body.
    while (status == code::NoErrors && peek() != token::OpenBrace && peek() != token::EndOfInput) {
        bool tag = false;
        bool isChar = false;
        uint16_t type = ParseTypeSpecifier(status, false, tag, isChar);
        if (status != code::NoErrors) return;
        if (type == 0) {
            diagnostics.SetError(status, code::UnknownType);
            return;
        }
        if (type == type_code::Bit) type = type_code::Byte;
        while (status == code::NoErrors) {
            // The "*" belongs to a single name, so it is read again for each one: in "long *a, b;"
            // only a is a pointer.
            const bool pointer = accept(token::Star, status);
            uint32_t name = 0;
            if (take(status, name) != token::Identifier) {
                diagnostics.SetError(status, code::ExpectingIdentifier);
                return;
            }
            uint16_t parameter = 0;
            // Searched afresh for each name, because the dimension entries inserted for an earlier
            // parameter move the ids of those behind it.
            for (unsigned n = 1; parameter == 0; ++n) {
                const uint16_t candidate = nthParameter(function, n);
                if (candidate == 0) break;
                if (ids_.entry(candidate).name == name) parameter = candidate;
            }
            // Names in the list were entered as bytes, so another type shows that the parameter
            // has been typed already. References have their size and passing settled at
            // declaration and cannot be retyped here.
            if (parameter == 0 || ids_.entry(parameter).type != type_code::Byte ||
                ids_.IdHasAttribute(id_attr::Refs, parameter) || ids_.IdHasAttribute(id_attr::Refi, parameter)) {
                diagnostics.SetError(status, code::FunctionDefinitionDifferent);
                return;
            }
            // The parameter is typed and sized as it would have been in the parameter list.
            ID_ENTRY& p = ids_.entry(parameter);
            p.type = type;
            if (pointer) p.attributes |= AttributeBit(id_attr::Ptr);
            if (isChar) p.attributes |= AttributeBit(id_attr::Char);
            // Set before the dimensions are read, since parseOldStyleDimensions takes this size as
            // that of one element.
            setBits(parameter,
                    pointer ? tables_.part.PointerSize() * 8u : std::max<uint32_t>(tables_.types.TypeBitSize(type), 8));
            parseOldStyleDimensions(parameter, status);
            if (!nextInList(token::Semicolon, code::ExpectingSemicolonOrComma, status)) break;
        }
    }
}

// The dimensions of an old-style parameter: the first on the parameter, each further one on a
// dimension entry inserted right after the one before (the later parameters move up one id).
void DeclarationParser::parseOldStyleDimensions(uint16_t parameter, uint8_t& status) {
    Diagnostics& diagnostics = tables_.diagnostics;
    std::vector<uint32_t> sizes;
    while (status == code::NoErrors && accept(token::OpenBracket, status)) {
        // Empty brackets count as a dimension of 1.
        int32_t size = 1;
        if (!accept(token::CloseBracket, status)) {
            size = constant(status);
            if (!expect(token::CloseBracket, code::ExpectingCloseBracket, status)) return;
        }
        if (sizes.empty()) {
            // A count that is already set means the parameter had dimensions before this line.
            if (ids_.entry(parameter).entries != 0) {
                diagnostics.SetError(status, code::FunctionDefinitionDifferent);
                return;
            }
            ids_.entry(parameter).entries = static_cast<uint16_t>(size);
            ids_.SetIdAttribute(id_attr::Array, parameter);
        } else {
            // Built by hand because DeclareIdentifier would not put it right behind the parameter,
            // where nthParameter and the size loop below expect it.
            ID_ENTRY dimension;
            dimension.name = kNoName;
            dimension.kind = id_kind::Subs;
            dimension.type = ids_.entry(parameter).type;
            dimension.parent = parameter;
            dimension.scope = ids_.entry(parameter).scope;
            dimension.entries = static_cast<uint16_t>(size);
            // For the second dimension sizes holds one value, so the entry goes to parameter + 1,
            // the third to parameter + 2.
            ids_.InsertIdentifierAt(static_cast<uint16_t>(parameter + sizes.size()), dimension);
        }
        sizes.push_back(static_cast<uint32_t>(size));
    }
    if (sizes.empty() || status != code::NoErrors) return;
    uint64_t part = ids_.GetIdBitSize(parameter);
    for (uint32_t size : sizes) part *= size;
    if (part > kLargestArrayBits) {
        diagnostics.SetError(status, code::SubscriptOutOfRange);
        return;
    }
    // The same sharing out of sizes as in parseDimensions: [2][3] with 8-bit elements gives 48
    // bits to the parameter and 48 / 2 = 24 to the entry after it.
    for (size_t k = 0; k < sizes.size(); ++k) {
        setBits(static_cast<uint16_t>(parameter + k), static_cast<uint32_t>(part));
        part /= sizes[k];
    }
}

}  // namespace zul::compiler
