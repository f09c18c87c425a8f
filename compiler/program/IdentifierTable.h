// The identifier table: every name a compile declares, and the scopes it is seen in.
//
// In: declarations from the declaration parser, the directives and the code generators (user-name
// numbers, kinds, types, attribute bits), the parser's moves between functions and blocks, and
// look-ups by name. Out: 16-bit ids (1 to 16 stand for the basic types; declared identifiers start at
// 17), the ID_ENTRY of each id with its side fields (block depth, alias offset, memory type, sort
// position, the high byte of the size, the declaration's source position and whether the identifier
// was ever found), and the compiler's own functions, arrays, named constants and goto labels.
//
// Scopes: an identifier's SCOPE is the id of the function it was declared in (0 at file level), with
// bit 14 when it was declared in an inner block and bit 15 once that block has closed. Look-ups find
// the innermost and latest visible declaration; a closed block is never found again.
//
// Ids must stay below 0x4000, since SCOPE keeps its two flags above a function's id; declaring past
// that raises Ecerror 99 "Internal compiler limit reached".
#pragma once

#include "SourcePosition.h"

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace zul::compiler {

class CodeLabels;
class Diagnostics;
class Scanner;
class SourceReader;
class Types;
class UserNames;

// TYPE_CODE: basic types 1 to 16, user types by their id, bit 15 "pointer to".
namespace type_code {
inline constexpr uint16_t None = 0;
inline constexpr uint16_t Bit = 1;  // 2 to 7: bit fields of that width
inline constexpr uint16_t Byte = 8;
inline constexpr uint16_t SByte = 9;
inline constexpr uint16_t Word = 10;
inline constexpr uint16_t SWord = 11;
inline constexpr uint16_t DWord = 12;
inline constexpr uint16_t SDWord = 13;
inline constexpr uint16_t Float = 14;
inline constexpr uint16_t TwoByte = 15;
inline constexpr uint16_t Void = 16;
inline constexpr uint16_t PointerFlag = 0x8000;
inline constexpr uint16_t PointerToByteType = 0x8008;
// A bit field (one bit or 2 to 7 bits wide).
inline constexpr bool IsFieldType(uint16_t type) { return type >= Bit && type <= 7; }
}  // namespace type_code

// ID_KIND.
namespace id_kind {
inline constexpr uint8_t None = 0;
inline constexpr uint8_t Type = 1;  // typedef name, enumeration type or function-pointer type
inline constexpr uint8_t Var = 2;
inline constexpr uint8_t Cons = 3;    // enumeration or named constant
inline constexpr uint8_t Proc = 4;    // function
inline constexpr uint8_t Elem = 5;    // struct or union member
inline constexpr uint8_t Para = 6;    // parameter
inline constexpr uint8_t Subs = 7;    // further dimension of an array
inline constexpr uint8_t Stru = 8;    // struct tag
inline constexpr uint8_t Unio = 9;    // union tag
inline constexpr uint8_t Labe = 10;   // goto label
inline constexpr uint8_t TypeM = 11;  // #TYPEMOD memory type
}  // namespace id_kind

// Attribute bit numbers.
namespace id_attr {
inline constexpr int Static = 0;
inline constexpr int Extern = 1;
inline constexpr int NoProc = 2;  // auto, register or volatile
inline constexpr int Ptr = 3;
inline constexpr int Const = 4;  // kept in program memory
inline constexpr int Void = 5;
inline constexpr int Array = 6;
inline constexpr int Enum = 7;
inline constexpr int Inline = 8;
inline constexpr int Separate = 9;
inline constexpr int Refs = 10;  // reference parameter, handled as a pointer
inline constexpr int Refi = 11;  // parameter without data memory
inline constexpr int Bank1 = 12;
inline constexpr int Iforced = 13;
inline constexpr int Char = 14;
inline constexpr int All = 15;   // placed at a fixed address or by the compiler
inline constexpr int Al = 16;    // alias of another identifier
inline constexpr int Intp = 17;  // function declared after an interrupt directive
inline constexpr int OpenArray = 18;
inline constexpr int Vol = 19;
inline constexpr int Gate = 20;    // function-pointer signature
inline constexpr int TypeM = 21;   // variable of a #TYPEMOD memory type
inline constexpr int UGate = 22;   // function whose address is taken
inline constexpr int NoRoom = 23;  // did not fit into data memory
}  // namespace id_attr

constexpr uint32_t AttributeBit(int bit) { return 1u << bit; }

// The result kinds of DeclareGeneratedFunction.
namespace generated_kind {
inline constexpr uint8_t ByteSeparate = 1;
inline constexpr uint8_t Inline = 0xF4;
}  // namespace generated_kind

inline constexpr uint16_t kNoName = 0xFFFF;
inline constexpr uint16_t kNotPlaced = 0xFFFF;
inline constexpr uint16_t kMemberScope = 0xFFFF;
inline constexpr uint16_t kLabelParent = 0xFFFF;
inline constexpr uint16_t kInnerBlockScope = 0x4000;
inline constexpr uint16_t kClosedBlockScope = 0x8000;
inline constexpr uint16_t kFirstId = 17;
inline constexpr uint16_t kMaxId = 0x3FFF;

// One identifier; 19 bytes when packed (PackIdEntry) for the COFF importer and the .cod file.
struct ID_ENTRY {
    uint16_t name = kNoName;
    uint16_t scope = 0;
    uint16_t parent = 0;
    uint16_t type = 0;
    uint16_t entries = 0;
    uint16_t location = kNotPlaced;
    uint16_t bits = 0;  // low 16 bits of the size in bits
    uint8_t kind = id_kind::None;
    uint32_t attributes = 0;
    bool operator==(const ID_ENTRY&) const = default;
};

inline constexpr size_t kIdEntrySize = 19;
std::array<uint8_t, kIdEntrySize> PackIdEntry(const ID_ENTRY& entry);
ID_ENTRY UnpackIdEntry(const std::array<uint8_t, kIdEntrySize>& bytes);

// The side fields of one id.
struct IdSideFields {
    uint8_t blockDepth = 0;
    uint8_t aliasOffset = 0;
    uint8_t memoryType = 0;
    uint16_t sortPosition = 0;
    uint8_t bitsHigh = 0;  // bits 16 to 23 of the size in bits
    SourcePosition declaredAt;
    bool referenced = false;  // some look-up found the identifier
};

// A #TYPEMOD memory type.
struct MemoryTypeRecord {
    struct Range {
        uint32_t start = 0;
        uint32_t length = 0;
        uint32_t used = 0;
    };
    uint16_t name = 0;
    uint8_t kind = 3;  // 0: no write function allowed, 1: no read function allowed
    uint16_t readFunction = 0;
    uint16_t writeFunction = 0;
    uint8_t rangeCount = 0;
    std::array<Range, 8> ranges{};
};

class IdentifierTable {
public:
    IdentifierTable(Diagnostics& diagnostics, SourceReader& reader, const Scanner& scanner, UserNames& userNames,
                    CodeLabels& labels);
    // The types, which follow an identifier inserted into the table; made after it, from it.
    void setTypes(Types& types) { types_ = &types; }

    // Empties the table: count 16, file level, block depth 0, no pending type references and no
    // memory types.
    void Reset();

    uint16_t count() const { return static_cast<uint16_t>(entries_.size() - 1); }
    bool IsDeclaredId(uint16_t id) const { return id >= kFirstId && id <= count(); }
    // Throw std::out_of_range for an id that was not declared.
    ID_ENTRY& entry(uint16_t id);
    const ID_ENTRY& entry(uint16_t id) const;
    IdSideFields& side(uint16_t id);
    const IdSideFields& side(uint16_t id) const;

    // --- scope ---

    // Also tells the source reader, which records the scope of each line.
    void SetCurrentScope(uint16_t scope);
    uint16_t GetCurrentScope() const { return scope_; }
    uint8_t BlockDepth() const { return blockDepth_; }
    // enter: one block deeper and mark := count; leave: one block out, and every identifier declared
    // since the mark in an inner block is closed.
    void EnterOrLeaveBlock(bool enter, uint16_t& mark);
    // Drops every id above the new count (a function-pointer prototype replaced by its signature).
    void TruncateTo(uint16_t newCount);

    // --- declaring ---

    // Appends an entry; the caller refuses duplicates. Returns the new id.
    uint16_t DeclareIdentifier(uint16_t name, uint8_t kind, uint16_t type, uint16_t parent, uint32_t bits,
                               uint32_t attributes);
    // DeclareIdentifier with the scope and block depth of file level during the call.
    uint16_t DeclareFileLevelIdentifier(uint16_t name, uint8_t kind, uint16_t type, uint32_t bits, uint32_t attributes);
    // Inserts an entry that gets the id `at`; the entries from `at` on move up one id, and every
    // reference to a moved id follows it: PARENT, TYPE, SCOPE, a function's ENTRIES, an alias's
    // LOCATION, pending type references, function-pointer signatures and the line markers.
    void InsertIdentifierAt(uint16_t at, const ID_ENTRY& entry);
    // Appends an entry of an imported object. Returns the new id.
    uint16_t AddIdentifierEntry(const ID_ENTRY& imported);
    // The next identifier refers to a struct, union or type name not declared yet.
    void AddPendingTypeRef(uint16_t name);

    // --- look-up (each answers an id, 0 when nothing is found) ---

    uint16_t FindIdentifier(uint16_t name, bool global, uint16_t parent, bool parameters);
    uint16_t FindIdentifierAnyScope(uint16_t name) { return FindIdentifier(name, true, 0, true); }
    uint16_t FindIdentifierForward(uint16_t name, bool global) const;
    uint16_t FindFunctionOrError(uint16_t name, uint8_t& status);
    uint16_t FindVariableOrError(uint16_t name, uint8_t& status);
    uint16_t ParameterCount(uint16_t name, uint8_t& status);
    uint32_t GetIdAttributesByName(uint16_t name);
    bool IsTypeName(uint16_t name);
    bool IsTypeOrTagName(uint16_t name);
    // With select, the memory type found becomes the current one.
    bool IsTypemodName(uint16_t name, bool select);
    uint32_t BitSizeOfName(uint16_t name);

    // --- by id ---

    uint16_t GetIdNameNumber(uint16_t id) const;
    uint16_t GetIdLocation(uint16_t id) const;
    uint32_t GetIdBitSize(uint16_t id) const;
    uint16_t GetIdAddress(uint16_t id, bool& isBit) const;
    uint16_t IdByteAddress(uint16_t id) const;
    bool IsNamedConstant(uint16_t id) const { return hasKind(id, id_kind::Cons); }
    bool IsConstId(uint16_t id) const { return IdHasAttribute(id_attr::Const, id); }
    bool IsVolatileId(uint16_t id) const { return IdHasAttribute(id_attr::Vol, id); }
    bool IsFunctionId(uint16_t id) const { return hasKind(id, id_kind::Proc); }
    // A type code with bit 15 answers true for Ptr (bit 3) only.
    bool IdHasAttribute(int bit, uint16_t id) const;
    void SetIdAttribute(int bit, uint16_t id);
    uint16_t ParameterOwnerName(uint16_t id) const;
    std::string ScopePrefixOfId(uint16_t id) const;
    uint32_t TypemodAddressOfId(uint16_t id) const;
    uint16_t TypemodAccessFunction(uint8_t memoryType, int which) const;
    uint32_t LocalVariableBytes() const;
    uint32_t ParameterBytes() const;
    const SourcePosition& DeclarationPosition(uint16_t id) const { return side(id).declaredAt; }
    bool IsReferenced(uint16_t id) const { return side(id).referenced; }

    // --- #TYPEMOD memory types (indexes from 1) ---

    uint8_t AppendMemoryType(const MemoryTypeRecord& record);
    MemoryTypeRecord& MemoryType(uint8_t index) { return memoryTypes_.at(index - 1u); }
    uint8_t MemoryTypeCount() const { return static_cast<uint8_t>(memoryTypes_.size()); }
    uint8_t CurrentMemoryType() const { return currentMemoryType_; }

    // --- identifiers the compiler makes ---

    // resultKind 1 (generated_kind::ByteSeparate): Byte and Separate; 0xF4 (generated_kind::Inline):
    // Byte and Inline; other: Word and Separate. The low 6
    // bits of parameters give the number of unnamed parameters of parameterType.
    uint16_t DeclareGeneratedFunction(uint16_t name, uint8_t resultKind, uint8_t parameters, uint16_t parameterType);
    // A Byte variable at file level: an array of count bytes, or a single byte for a count of 0.
    uint16_t DeclareGeneratedByteArray(const std::string& name, uint16_t count);
    void DeclareNamedConstant(uint16_t name, uint16_t value, uint8_t& status);
    // label holds nothing on entry and the label's code label on return; other is the id of a
    // visible identifier of that name that is not a label. Returns the label's id.
    uint16_t FindOrDeclareLabel(bool defining, uint16_t name, uint16_t& label, uint16_t& other, uint8_t& status);
    // True when some goto label of the current function was used and never defined; its name becomes
    // the error context.
    bool CheckUndefinedLabels();

    void DumpIdentifierTable(std::ostream& out) const;

private:
    uint16_t undefinedName(uint16_t name, uint8_t& status);
    bool hasKind(uint16_t id, uint8_t kind) const { return IsDeclaredId(id) && entries_[id].kind == kind; }
    // Runs f with the scope and block depth of file level.
    template <typename F>
    auto atFileLevel(F f);

    Diagnostics& diagnostics_;
    SourceReader& reader_;
    const Scanner& scanner_;
    UserNames& userNames_;
    CodeLabels& labels_;
    Types* types_ = nullptr;
    std::vector<ID_ENTRY> entries_;  // index = id; 0 to 16 unused
    std::vector<IdSideFields> sides_;
    struct PendingTypeRef {
        uint16_t id;
        uint16_t name;
        bool used;
    };
    std::vector<PendingTypeRef> pendingTypeRefs_;
    std::vector<MemoryTypeRecord> memoryTypes_;
    uint8_t currentMemoryType_ = 0;
    uint16_t scope_ = 0;
    uint8_t blockDepth_ = 0;
};

}  // namespace zul::compiler
