// The identifier table: declarations, scopes and blocks, look-ups and the compiler's own identifiers.
#include "IdentifierTable.h"

#include "CodeLabels.h"
#include "Diagnostics.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "Scanner.h"
#include "SourceReader.h"
#include "Types.h"
#include "UserNames.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace zul::compiler {

namespace {

// The depth is kept in a byte: one more level would wrap to 0, which stands for no open block.
constexpr uint8_t kMaxBlockDepth = 255;
constexpr uint8_t kGeneratedInline = 0xF4;
constexpr uint8_t kGeneratedByteSeparate = 1;
// Keeps the low six bits of the parameter argument, so a generated function has at most 63
// parameters.
constexpr uint8_t kMaxGeneratedParameters = 0x3F;

bool hasAttribute(const ID_ENTRY& e, int bit) { return (e.attributes & AttributeBit(bit)) != 0; }

// Low byte first whatever the host's byte order: 0x1234 is stored as 0x34, 0x12.
void put16(std::array<uint8_t, kIdEntrySize>& bytes, size_t at, uint16_t v) {
    bytes[at] = static_cast<uint8_t>(v);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
}

uint16_t get16(const std::array<uint8_t, kIdEntrySize>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

}  // namespace

// Fields sit at fixed offsets without padding; the single kind byte at 14 puts the attributes at
// the odd offsets 15 and 17, which is why they go through put16 in two halves. The side fields are
// not packed, so a size above 65535 bits loses its upper part here.
std::array<uint8_t, kIdEntrySize> PackIdEntry(const ID_ENTRY& e) {
    std::array<uint8_t, kIdEntrySize> bytes{};
    put16(bytes, 0, e.name);
    put16(bytes, 2, e.scope);
    put16(bytes, 4, e.parent);
    put16(bytes, 6, e.type);
    put16(bytes, 8, e.entries);
    put16(bytes, 10, e.location);
    put16(bytes, 12, e.bits);
    bytes[14] = e.kind;
    put16(bytes, 15, static_cast<uint16_t>(e.attributes));
    put16(bytes, 17, static_cast<uint16_t>(e.attributes >> 16));
    return bytes;
}

// Mirror of PackIdEntry: an offset changed in one must change in the other.
ID_ENTRY UnpackIdEntry(const std::array<uint8_t, kIdEntrySize>& bytes) {
    ID_ENTRY e;
    e.name = get16(bytes, 0);
    e.scope = get16(bytes, 2);
    e.parent = get16(bytes, 4);
    e.type = get16(bytes, 6);
    e.entries = get16(bytes, 8);
    e.location = get16(bytes, 10);
    e.bits = get16(bytes, 12);
    e.kind = bytes[14];
    e.attributes = get16(bytes, 15) | static_cast<uint32_t>(get16(bytes, 17)) << 16;
    return e;
}

// types_ is not among the parameters, so it has to be set before InsertIdentifierAt or
// DeclareGeneratedFunction, which go through it.
IdentifierTable::IdentifierTable(Diagnostics& diagnostics, SourceReader& reader, const Scanner& scanner,
                                 UserNames& userNames, CodeLabels& labels)
    : diagnostics_(diagnostics), reader_(reader), scanner_(scanner), userNames_(userNames), labels_(labels) {
    Reset();
}

// The kFirstId blank entries keep index and id equal, so the first declaration receives id
// kFirstId. entries_ and sides_ must have the same length at all times, since one id indexes both.
void IdentifierTable::Reset() {
    entries_.assign(kFirstId, ID_ENTRY());
    sides_.assign(kFirstId, IdSideFields());
    pendingTypeRefs_.clear();
    memoryTypes_.clear();
    currentMemoryType_ = 0;
    scope_ = 0;
    blockDepth_ = 0;
}

// Throws for an undeclared id, where the GetId functions answer a default. The reference points
// into a vector, so a later declaration can invalidate it; take it again after declaring anything.
ID_ENTRY& IdentifierTable::entry(uint16_t id) {
    if (!IsDeclaredId(id)) throw std::out_of_range("identifier id " + std::to_string(id) + " is not declared");
    return entries_[id];
}

// The cast lets both forms share one range check; nothing is modified through it.
const ID_ENTRY& IdentifierTable::entry(uint16_t id) const { return const_cast<IdentifierTable*>(this)->entry(id); }

// Called only for its range check, which holds for sides_ too because both vectors grow and shrink
// together.
IdSideFields& IdentifierTable::side(uint16_t id) {
    entry(id);
    return sides_[id];
}

const IdSideFields& IdentifierTable::side(uint16_t id) const { return const_cast<IdentifierTable*>(this)->side(id); }

// Runs f as if no function or block were open, then puts the caller's scope and depth back. The
// result is held in a variable across the restore, so f must return a value. The source reader is
// not told of the temporary scope.
template <typename F>
auto IdentifierTable::atFileLevel(F f) {
    const uint16_t scope = scope_;
    const uint8_t depth = blockDepth_;
    scope_ = 0;
    blockDepth_ = 0;
    auto result = f();
    scope_ = scope;
    blockDepth_ = depth;
    return result;
}

// --- scope ----------------------------------------------------------------------------------------

void IdentifierTable::SetCurrentScope(uint16_t scope) {
    // The scope is held here and in the reader; assigning scope_ alone, as the temporary switches
    // in this class do, leaves the reader on the old one.
    scope_ = scope;
    reader_.setCurrentScope(scope);
}

// On entering, mark receives the last id in use, and the caller hands the same mark back on
// leaving. Each block needs its own mark.
void IdentifierTable::EnterOrLeaveBlock(bool enter, uint16_t& mark) {
    if (enter) {
        if (blockDepth_ == kMaxBlockDepth) throw Ecerror(code::CompilerLimitReached, "blocks nested too deep");
        ++blockDepth_;
        mark = count();
        return;
    }
    if (blockDepth_ > 0) --blockDepth_;
    // Entries of the closing block stay in the table but trade the inner flag for the closed flag.
    // FindIdentifier strips only the inner flag, so their names stop matching, while
    // LocalVariableBytes strips both and still counts them. Entries closed by a nested block are
    // left as they are.
    for (uint16_t id = static_cast<uint16_t>(mark + 1); id <= count(); ++id) {
        uint16_t& scope = entries_[id].scope;
        if ((scope & kInnerBlockScope) != 0 && (scope & kClosedBlockScope) == 0)
            scope = static_cast<uint16_t>((scope & ~kInnerBlockScope) | kClosedBlockScope);
    }
}

// A newCount of kFirstId - 1 empties the table; a smaller one, or one that would not shorten it,
// is ignored.
void IdentifierTable::TruncateTo(uint16_t newCount) {
    if (newCount < kFirstId - 1 || newCount >= count()) return;
    entries_.resize(newCount + 1u);
    sides_.resize(newCount + 1u);
    // The dropped ids will be given out again, so a reference still waiting on one must be
    // retired, or a later type would overwrite the type of an unrelated identifier.
    for (PendingTypeRef& ref : pendingTypeRefs_)
        if (ref.id > newCount) ref.used = true;
}

// --- declaring ------------------------------------------------------------------------------------

uint16_t IdentifierTable::DeclareIdentifier(uint16_t name, uint8_t kind, uint16_t type, uint16_t parent, uint32_t bits,
                                            uint32_t attributes) {
    if (count() >= kMaxId) throw Ecerror(code::CompilerLimitReached, "too many identifiers");
    const auto id = static_cast<uint16_t>(count() + 1);

    // A type or tag settles every waiting reference to its name: each identifier declared with the
    // name before it existed now gets this id as its type. Settled references are marked used and
    // not erased, so a second type of that name leaves them alone.
    if (kind == id_kind::Type || kind == id_kind::Stru || kind == id_kind::Unio) {
        for (PendingTypeRef& ref : pendingTypeRefs_) {
            if (ref.used || ref.name != name) continue;
            if (IsDeclaredId(ref.id)) entries_[ref.id].type = id;
            ref.used = true;
        }
    }

    // The line map learns which variables and tags the line declares.
    if (kind == id_kind::Var || kind == id_kind::Para) reader_.AppendLineMarker("V" + std::to_string(id));
    // A structure, union or enumeration nested in a structure or union gets no marker of its own.
    const bool parentIsStructure = hasKind(parent, id_kind::Stru) || hasKind(parent, id_kind::Unio);
    if ((kind == id_kind::Stru || kind == id_kind::Unio || (attributes & AttributeBit(id_attr::Enum)) != 0) &&
        (parent < 9 || !parentIsStructure))
        reader_.AppendLineMarker("T" + std::to_string(id));

    // Labels take depth 0 and, below, no inner-block flag, so closing a block does not hide them
    // from the rest of the function.
    IdSideFields side;
    side.blockDepth = kind == id_kind::Labe ? 0 : blockDepth_;
    // The entry holds 16 bits of the size and this byte the next 8: 70000 bits is 0x11170, stored
    // as 1 here and 0x1170 in the entry. GetIdBitSize joins them again.
    side.bitsHigh = static_cast<uint8_t>(bits >> 16);
    side.declaredAt = scanner_.currentPosition();

    ID_ENTRY e;
    e.name = name;
    // Members carry a marker in place of a function id; FindIdentifier tells them apart by parent.
    if (kind == id_kind::Elem)
        e.scope = kMemberScope;
    else
        e.scope = static_cast<uint16_t>(scope_ | (blockDepth_ > 0 && kind != id_kind::Labe ? kInnerBlockScope : 0));
    e.kind = kind;
    e.type = type;
    e.attributes = attributes;
    e.bits = static_cast<uint16_t>(bits);
    e.parent = parent;
    // A parameter is at least one byte: a one-bit parameter is declared as Byte with 8 bits,
    // whatever type was asked for.
    if (kind == id_kind::Para && bits < 8) {
        e.type = type_code::Byte;
        e.bits = 8;
        side.bitsHigh = 0;
    }
    entries_.push_back(e);
    sides_.push_back(side);
    return id;
}

uint16_t IdentifierTable::DeclareFileLevelIdentifier(uint16_t name, uint8_t kind, uint16_t type, uint32_t bits,
                                                     uint32_t attributes) {
    return atFileLevel([&] { return DeclareIdentifier(name, kind, type, 0, bits, attributes); });
}

// Makes room at one id by moving the ids from there on up by one. Every stored id must follow
// before the insertion: with at = 50, a parent of 50 becomes 51 and one of 49 stays. The new entry
// is stored as given, so ids inside it must already use the new numbering.
void IdentifierTable::InsertIdentifierAt(uint16_t at, const ID_ENTRY& entry) {
    if (at < kFirstId || at > count() + 1u)
        throw std::out_of_range("identifier id " + std::to_string(at) + " cannot be inserted");
    if (count() >= kMaxId) throw Ecerror(code::CompilerLimitReached, "too many identifiers");
    // kNoName is a marker and not an id, and adding one would wrap it to another value.
    auto moved = [at](uint16_t id) { return id >= at && id != kNoName; };
    auto follow = [&](uint16_t& id) {
        if (moved(id)) ++id;
    };
    for (uint16_t id = kFirstId; id <= count(); ++id) {
        ID_ENTRY& e = entries_[id];
        follow(e.parent);
        // Values below kFirstId are built-in type codes and stay. The pointer flag is masked for
        // the comparison only, so a pointer to type 60 becomes a pointer to type 61.
        if ((e.type & ~type_code::PointerFlag) >= kFirstId && moved(e.type & ~type_code::PointerFlag)) ++e.type;
        // A scope is a function's id with block flags on top. The member marker and file level, 0,
        // are no ids and must not move.
        if (e.scope != kMemberScope && moved(e.scope & ~(kInnerBlockScope | kClosedBlockScope)) &&
            (e.scope & ~(kInnerBlockScope | kClosedBlockScope)) != 0)
            ++e.scope;
        // For a function, entries is an id; elsewhere it can be an array length or a label's
        // defined flag, which must not change.
        if (e.kind == id_kind::Proc) follow(e.entries);
        const bool variable = e.kind == id_kind::Var || e.kind == id_kind::Para;
        // An alias keeps its target's id in location. Without that attribute location is left
        // alone, since it can be a plain address.
        if (variable && hasAttribute(e, id_attr::Al) && e.location <= count()) follow(e.location);
    }
    // References held outside the entries must follow as well: waiting types, the type tables, the
    // markers already written to the line map and the scope now open.
    for (PendingTypeRef& ref : pendingTypeRefs_) follow(ref.id);
    types_->FollowInsertedIdentifier(at);
    reader_.RenumberIdMarkers(at);
    if (scope_ >= at) ++scope_;

    IdSideFields side;
    side.blockDepth = blockDepth_;
    side.declaredAt = scanner_.currentPosition();
    entries_.insert(entries_.begin() + at, entry);
    sides_.insert(sides_.begin() + at, side);
}

// Appends without the work of DeclareIdentifier: no waiting type is settled, no line marker is
// written and the side fields stay at their defaults. Entries is rebuilt, a function pointing to
// its own new id and the rest getting 0.
uint16_t IdentifierTable::AddIdentifierEntry(const ID_ENTRY& imported) {
    if (count() >= kMaxId) throw Ecerror(code::CompilerLimitReached, "too many identifiers");
    const auto id = static_cast<uint16_t>(count() + 1);
    ID_ENTRY e = imported;
    e.entries = e.kind == id_kind::Proc ? id : 0;
    entries_.push_back(e);
    sides_.push_back(IdSideFields());
    return id;
}

// Records the id that the next declaration will receive, so it must be called directly before the
// identifier in question is declared; another declaration in between would take the reference.
void IdentifierTable::AddPendingTypeRef(uint16_t name) {
    pendingTypeRefs_.push_back({static_cast<uint16_t>(count() + 1), name, false});
}

// --- look-up --------------------------------------------------------------------------------------

uint16_t IdentifierTable::FindIdentifier(uint16_t name, bool global, uint16_t parent, bool parameters) {
    // Constants match whatever parent is asked for. Parameters have their function as parent, so a
    // search with parent 0 sees them only when the caller sets parameters.
    auto nameAndParent = [&](const ID_ENTRY& e) {
        return e.name == name &&
               (e.parent == parent || e.kind == id_kind::Cons || (e.kind == id_kind::Para && parameters));
    };
    // Searching from the newest id down lets an inner declaration hide an outer one. This pass
    // covers the open scope including its open blocks; the next one adds members and, with global,
    // file level.
    uint16_t found = 0;
    for (uint16_t id = count(); id >= kFirstId && found == 0; --id) {
        const ID_ENTRY& e = entries_[id];
        if (nameAndParent(e) && (e.scope & ~kInnerBlockScope) == scope_) found = id;
    }
    // Without "global" only the current block depth counts.
    if (!global && found != 0 && sides_[found].blockDepth != blockDepth_ && entries_[found].kind != id_kind::Labe)
        found = 0;
    // Inside a block, a search without global stops here, so a name from outside the block counts
    // as free and may be declared again.
    if (found == 0 && (global || blockDepth_ == 0)) {
        for (uint16_t id = count(); id >= kFirstId && found == 0; --id) {
            const ID_ENTRY& e = entries_[id];
            if (nameAndParent(e) && (e.scope == scope_ || e.scope == kMemberScope || (global && e.scope == 0)))
                found = id;
        }
    }
    // Any successful look-up counts as a reference, even one made to see whether a name is taken.
    // FindIdentifierForward leaves the mark alone.
    if (found != 0) sides_[found].referenced = true;
    return found;
}

// Returns the oldest match and ignores parent and kind. Scopes are compared with their flags, so a
// variable declared in an inner block is not found.
uint16_t IdentifierTable::FindIdentifierForward(uint16_t name, bool global) const {
    for (uint16_t id = kFirstId; id <= count(); ++id) {
        const ID_ENTRY& e = entries_[id];
        if (e.name == name && (e.scope == scope_ || (global && e.scope == 0))) return id;
    }
    return 0;
}

// Status 9 with the name as the error name; no id.
uint16_t IdentifierTable::undefinedName(uint16_t name, uint8_t& status) {
    diagnostics_.SetErrorName(userNames_.GetUserIdName(name));
    diagnostics_.SetError(status, code::UndefinedIdentifier);
    return 0;
}

// Searching from file level keeps a local or parameter of the same name from hiding the function.
// The block depth can stay, because a global search does not compare it.
uint16_t IdentifierTable::FindFunctionOrError(uint16_t name, uint8_t& status) {
    const uint16_t scope = scope_;
    scope_ = 0;
    const uint16_t id = FindIdentifier(name, true, 0, false);
    scope_ = scope;
    if (id == 0) return undefinedName(name, status);
    if (entries_[id].kind != id_kind::Proc) {
        diagnostics_.SetError(status, code::ExpectingFunctionName);
        return 0;
    }
    return id;
}

// On failure the result is 0 and status is set; constants and parameters are accepted beside
// variables.
uint16_t IdentifierTable::FindVariableOrError(uint16_t name, uint8_t& status) {
    const uint16_t id = FindIdentifier(name, true, 0, true);
    if (id == 0) return undefinedName(name, status);
    const uint8_t kind = entries_[id].kind;
    if (kind != id_kind::Var && kind != id_kind::Cons && kind != id_kind::Para) {
        diagnostics_.SetError(status, code::ExpectingVariable);
        return 0;
    }
    return id;
}

uint16_t IdentifierTable::ParameterCount(uint16_t name, uint8_t& status) {
    const uint16_t function = FindIdentifier(name, true, 0, false);
    Diagnostics& diagnostics = diagnostics_;
    if (function == 0) {
        diagnostics.SetErrorContext(userNames_.GetUserIdName(name));
        diagnostics.SetError(status, code::UndefinedIdentifier);
        return 0;
    }
    if (entries_[function].kind != id_kind::Proc) {
        diagnostics.SetError(status, code::ExpectingFunctionName);
        return 0;
    }
    // Parameters directly follow their function, and Subs entries among them are further
    // dimensions. With Proc 40, Para 41, Subs 42, Para 43 and Var 44 the count is 2. Anything
    // declared between a function and its parameters would cut it short.
    uint16_t parameters = 0;
    for (uint16_t id = static_cast<uint16_t>(function + 1); id <= count(); ++id) {
        const uint8_t kind = entries_[id].kind;
        if (kind == id_kind::Para)
            ++parameters;
        else if (kind != id_kind::Subs)
            break;
    }
    return parameters;
}

// An unknown name gives 0, the same as an identifier without attributes.
uint32_t IdentifierTable::GetIdAttributesByName(uint16_t name) {
    const uint16_t id = FindIdentifierAnyScope(name);
    return id != 0 ? entries_[id].attributes : 0;
}

bool IdentifierTable::IsTypeName(uint16_t name) { return hasKind(FindIdentifierAnyScope(name), id_kind::Type); }

bool IdentifierTable::IsTypeOrTagName(uint16_t name) {
    const uint16_t id = FindIdentifierAnyScope(name);
    return hasKind(id, id_kind::Type) || hasKind(id, id_kind::Stru) || hasKind(id, id_kind::Unio);
}

bool IdentifierTable::IsTypemodName(uint16_t name, bool select) {
    const uint16_t id = FindIdentifierAnyScope(name);
    if (!hasKind(id, id_kind::TypeM)) return false;
    // For a memory type, location holds its number, counted from 1 as AppendMemoryType returns it.
    // With select off the call only tests the name.
    if (select) currentMemoryType_ = static_cast<uint8_t>(entries_[id].location);
    return true;
}

uint32_t IdentifierTable::BitSizeOfName(uint16_t name) { return GetIdBitSize(FindIdentifierAnyScope(name)); }

// --- by id ----------------------------------------------------------------------------------------

uint16_t IdentifierTable::GetIdNameNumber(uint16_t id) const { return IsDeclaredId(id) ? entries_[id].name : kNoName; }

// Answers 0 for an undeclared id instead of throwing, so 0 alone does not show that the identifier
// exists.
uint16_t IdentifierTable::GetIdLocation(uint16_t id) const { return IsDeclaredId(id) ? entries_[id].location : 0; }

uint32_t IdentifierTable::GetIdBitSize(uint16_t id) const {
    return IsDeclaredId(id) ? entries_[id].bits | static_cast<uint32_t>(sides_[id].bitsHigh) << 16 : 0;
}

// A size of exactly one bit makes the location a bit address, which callers must not use as a byte
// address.
uint16_t IdentifierTable::GetIdAddress(uint16_t id, bool& isBit) const {
    isBit = GetIdBitSize(id) == 1;
    return GetIdLocation(id);
}

uint16_t IdentifierTable::IdByteAddress(uint16_t id) const {
    bool isBit = false;
    const uint16_t location = GetIdAddress(id, isBit);
    // Bit address 259 is bit 3 of byte 32, so the answer is 32.
    return isBit ? static_cast<uint16_t>(location / 8) : location;
}

bool IdentifierTable::IdHasAttribute(int bit, uint16_t id) const {
    // Callers may pass a type code in place of an id. One with the pointer flag names no entry and
    // has the pointer attribute alone.
    if ((id & type_code::PointerFlag) != 0) return bit == id_attr::Ptr;
    if (bit < 0 || bit > 31 || !IsDeclaredId(id)) return false;
    return hasAttribute(entries_[id], bit);
}

void IdentifierTable::SetIdAttribute(int bit, uint16_t id) {
    if (bit >= 0 && bit <= 31 && IsDeclaredId(id)) entries_[id].attributes |= AttributeBit(bit);
}

// The function a parameter belongs to is the nearest entry before it that is no parameter (nor a
// parameter's further dimension).
uint16_t IdentifierTable::ParameterOwnerName(uint16_t id) const {
    for (uint16_t k = static_cast<uint16_t>(id - 1); IsDeclaredId(k); --k)
        if (entries_[k].kind != id_kind::Para && entries_[k].kind != id_kind::Subs) return entries_[k].name;
    return kNoName;
}

std::string IdentifierTable::ScopePrefixOfId(uint16_t id) const {
    if (!IsDeclaredId(id)) return "";
    return userNames_.GetUserIdName(entries_[id].name) + ".";
}

// The memory type goes above the 16-bit address: type 2 at 0x0130 gives 0x20130. Types count from
// 1, so 0 can stand for no memory type, even when the address is 0.
uint32_t IdentifierTable::TypemodAddressOfId(uint16_t id) const {
    if (!IdHasAttribute(id_attr::TypeM, id)) return 0;
    return static_cast<uint32_t>(sides_[id].memoryType) << 16 | entries_[id].location;
}

// Numbers start at 1, hence the subtraction; 0 means no memory type. Any which other than 1
// selects the write function.
uint16_t IdentifierTable::TypemodAccessFunction(uint8_t memoryType, int which) const {
    if (memoryType == 0 || memoryType > memoryTypes_.size()) return 0;
    const MemoryTypeRecord& record = memoryTypes_[memoryType - 1u];
    return which == 1 ? record.readFunction : record.writeFunction;
}

// Adds up bits and rounds once, so one-bit variables share bytes: three of them and a byte
// variable make 11 bits, or 2 bytes. Statics, constants and aliases are left out.
uint32_t IdentifierTable::LocalVariableBytes() const {
    constexpr uint32_t kNotLocal = AttributeBit(id_attr::Static) | AttributeBit(id_attr::Const) |
                                   AttributeBit(id_attr::All) | AttributeBit(id_attr::Al);
    uint32_t bits = 0;
    for (uint16_t id = kFirstId; id <= count(); ++id) {
        const ID_ENTRY& e = entries_[id];
        if (e.kind == id_kind::Var && (e.scope & ~(kInnerBlockScope | kClosedBlockScope)) == scope_ &&
            (e.attributes & kNotLocal) == 0)
            bits += GetIdBitSize(id);
    }
    return (bits + 7) / 8;
}

// Rounds each parameter up by itself, since parameters do not share bytes: sizes of 8 and 12 bits
// take 1 + 2 = 3 bytes.
uint32_t IdentifierTable::ParameterBytes() const {
    uint32_t bytes = 0;
    for (uint16_t id = kFirstId; id <= count(); ++id)
        if (entries_[id].kind == id_kind::Para && entries_[id].scope == scope_) bytes += (GetIdBitSize(id) + 7) / 8;
    return bytes;
}

uint8_t IdentifierTable::AppendMemoryType(const MemoryTypeRecord& record) {
    // The number returned is the new count and must fit a byte with 0 kept free, which allows 255
    // types.
    if (memoryTypes_.size() >= 255) throw Ecerror(code::CompilerLimitReached, "too many memory types");
    memoryTypes_.push_back(record);
    return static_cast<uint8_t>(memoryTypes_.size());
}

// --- identifiers the compiler makes ---------------------------------------------------------------

uint16_t IdentifierTable::DeclareGeneratedFunction(uint16_t name, uint8_t resultKind, uint8_t parameters,
                                                   uint16_t parameterType) {
    // Two result kinds return a byte and any other a word. Only the inline kind is marked Inline;
    // the rest are Separate.
    const bool byteResult = resultKind == kGeneratedByteSeparate || resultKind == kGeneratedInline;
    const uint16_t type = byteResult ? type_code::Byte : type_code::Word;
    const int callKind = resultKind == kGeneratedInline ? id_attr::Inline : id_attr::Separate;
    const uint16_t function = atFileLevel([&] {
        const uint16_t id =
            DeclareIdentifier(name, id_kind::Proc, type, 0, byteResult ? 8 : 16, AttributeBit(callKind));
        // A function's entries holds its own id, which InsertIdentifierAt relies on, and its
        // location a code label, not an address.
        entries_[id].entries = id;
        entries_[id].location = labels_.NewLabel();
        return id;
    });
    // The parameters need the new function as their scope, so atFileLevel does not serve here.
    // They are declared straight after it, as ParameterCount and ParameterOwnerName expect.
    const uint16_t scope = scope_;
    const uint8_t depth = blockDepth_;
    scope_ = function;
    blockDepth_ = 0;
    const uint32_t parameterBits = types_->TypeByteSize(parameterType) * 8u;
    for (int k = 0; k < (parameters & kMaxGeneratedParameters); ++k)
        DeclareIdentifier(kNoName, id_kind::Para, parameterType, function, parameterBits, 0);
    scope_ = scope;
    blockDepth_ = depth;
    return function;
}

uint16_t IdentifierTable::DeclareGeneratedByteArray(const std::string& name, uint16_t count) {
    const uint16_t number = userNames_.InternUserId(name);
    return atFileLevel([&] {
        // A count of 0 is a single byte, not an array: it still takes its byte of RAM.
        const uint16_t id =
            DeclareIdentifier(number, id_kind::Var, type_code::Byte, 0, std::max<uint32_t>(count, 1) * 8u, 0);
        if (count > 0) {
            entries_[id].attributes = AttributeBit(id_attr::Array);
            entries_[id].entries = count;
        }
        return id;
    });
}

// A constant already visible at this block depth takes the new value, and any other identifier
// there is an error. A new constant goes to file level even when a function is open, so it
// outlives that function.
void IdentifierTable::DeclareNamedConstant(uint16_t name, uint16_t value, uint8_t& status) {
    const uint16_t visible = FindIdentifier(name, false, 0, true);
    if (visible != 0) {
        if (entries_[visible].kind == id_kind::Cons)
            entries_[visible].location = value;
        else
            diagnostics_.SetError(status, code::IdentifierAlreadyUsed);
        return;
    }
    atFileLevel([&] {
        // 255 is still a Byte; 256 is the first Word.
        const uint16_t type = value >= 256 ? type_code::Word : type_code::Byte;
        const uint16_t id = DeclareIdentifier(name, id_kind::Cons, type, 0, 8, 0);
        entries_[id].location = value;
        return id;
    });
}

// A statement label lives in its function; only labels are taken for one, so that defining a label
// never touches a parameter or constant of the same name.
uint16_t IdentifierTable::FindOrDeclareLabel(bool defining, uint16_t name, uint16_t& label, uint16_t& other,
                                             uint8_t& status) {
    other = 0;
    label = 0;
    uint16_t found = 0;
    // Matches kind and full scope, so equal label names in two functions stay separate.
    for (uint16_t id = count(); id >= kFirstId && found == 0; --id) {
        const ID_ENTRY& e = entries_[id];
        if (e.kind == id_kind::Labe && e.name == name && e.scope == scope_) found = id;
    }
    if (found != 0) {
        sides_[found].referenced = true;
        ID_ENTRY& e = entries_[found];
        // For a label, entries is 0 while it has only been used and 1 once defined. A goto ahead
        // of its label creates it with 0, the definition sets 1, and a second definition is an
        // error.
        if (defining && e.entries == 1)
            diagnostics_.SetError(status, code::IdentifierAlreadyUsed);
        else if (defining)
            e.entries = 1;
        label = e.location;
        return found;
    }
    // A use that names something other than a label is handed back through other, with label left
    // at 0, so the caller can tell the two cases apart.
    if (!defining) {
        const uint16_t visible = FindIdentifier(name, true, 0, true);
        if (visible != 0) {
            other = visible;
            return visible;
        }
    }
    // The first mention creates the label, whether use or definition, so a forward jump already
    // has its code label to refer to.
    const uint16_t id = DeclareIdentifier(name, id_kind::Labe, 0, kLabelParent, 0, 0);
    entries_[id].location = labels_.NewLabel();
    entries_[id].entries = defining ? 1 : 0;
    label = entries_[id].location;
    return id;
}

// Compares with the current scope, so it must run before the function's scope is left. It sets
// only the error context, to the last undefined label; raising the error is up to the caller.
bool IdentifierTable::CheckUndefinedLabels() {
    uint16_t undefined = 0;
    // Only the labels of the function being compiled: another function's undefined label was
    // reported at that function's end.
    for (uint16_t id = kFirstId; id <= count(); ++id)
        if (entries_[id].kind == id_kind::Labe && entries_[id].entries == 0 && entries_[id].scope == scope_)
            undefined = id;
    if (undefined != 0) diagnostics_.SetErrorContext(userNames_.GetUserIdName(entries_[undefined].name));
    return undefined != 0;
}

// --- the dump for the compiler's diagnostic log ---------------------------------------------------

namespace {

// Indexed by kind, so the order must follow the id_kind values; the dump writes a question mark
// for a kind past the end.
const char* const kKindWords[] = {"none", "Type", "Var ", "Cons", "Proc", "Elem",
                                  "Para", "Subs", "Stru", "Unio", "Labe", "TypeM"};

// Indexed by attribute bit, 0 to 23; a word inserted in the middle would shift the names of all
// bits after it.
const char* const kAttributeWords[] = {"Static ", "Extern ",   "NoProc ",  "Ptr    ",    "Const  ", "Void   ",
                                       "Array  ", "Enum  ",    "Inline  ", "Separate  ", "Refs  ",  "Refi  ",
                                       "Bank1  ", "Iforced  ", "Char  ",   "All  ",      "Al  ",    "Intp  ",
                                       "",        "Vol  ",     "Gate ",    "TypeM",      "UGate ",  "NoRoom "};

// The attribute words in the order the dump writes them: bits 0 to 17, 19, 20, 22, 23 and 21 last.
const int kDumpAttributeOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 22, 23, 21};

// Codes up to Float index the word list, so a new code in that range needs its word at the same
// position. Larger values, such as a structure's id or a pointer, are printed as numbers.
std::string typeWord(uint16_t type) {
    static const char* const kWords[] = {"None  ", "Bit   ",  "Bits  ", "Bits  ", "Bits  ",
                                         "Bits  ", "Bits  ",  "Bits  ", "Byte  ", "SByte  ",
                                         "Word  ", "SWord  ", "DWord ", "SDWord", "Float "};
    if (type <= type_code::Float) return kWords[type];
    std::ostringstream text;
    text << std::setw(4) << type << "  ";
    return text.str();
}

}  // namespace

void IdentifierTable::DumpIdentifierTable(std::ostream& out) const {
    out << " #   --ID--       Parent    SCOPE KIND  TYPE  ENTRIES  LOCATION BITS ATTRIBS\n";
    for (uint16_t id = kFirstId; id <= count(); ++id) {
        const ID_ENTRY& e = entries_[id];
        out << std::setw(3) << id << "  ";
        if (e.name == kNoName) {
            out << " FFFF      ";
        } else {
            // The top bit of the name number is shown as an asterisk and removed before the
            // look-up. The name is cut to 20 characters to keep the columns aligned, and right
            // alignment is restored because the stream keeps the setting.
            const std::string name = userNames_.GetUserIdName(e.name & 0x7FFF).substr(0, 20);
            out << ((e.name & 0x8000) != 0 ? '*' : ' ') << std::left << std::setw(20) << name << std::right;
        }
        out << ' ' << std::setw(8) << e.parent << ' ';
        out << ' ' << std::setw(5) << e.scope << "  ";
        out << (e.kind < std::size(kKindWords) ? kKindWords[e.kind] : "?") << "  ";
        out << typeWord(e.type);
        out << std::setw(4) << e.entries << "  ";
        out << std::setw(8) << e.location << ' ';
        // Takes the joined size, as the entry's own field holds only the low 16 bits.
        out << std::setw(6) << GetIdBitSize(id) << ' ';
        for (int bit : kDumpAttributeOrder)
            if (hasAttribute(e, bit)) out << kAttributeWords[bit];
        out << '\n';
    }
}

}  // namespace zul::compiler
