// Types, struct members and function-pointer signatures.
//
// In: type codes (a basic type 1 to 16, or the id of an identifier whose TYPE leads on to the next
// type; bit 15 "pointer to"), the identifier table and the selected part's pointer and program sizes.
// Out: sizes, the walks along TYPE links that the parsers and code generators use, a type's shape
// (DescribeType), the member of a struct or union (FindMember), and the signatures that function
// pointers share, with the functions an indirect call through one may reach.
//
// Every walk along TYPE links stops after as many steps as the table has ids, so a chain that loops
// back on itself ends instead of hanging the compile.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace zul::compiler {

class Diagnostics;
class IdentifierTable;
class SelectedPart;

// What DescribeType tells of a type.
struct TypeDescription {
    bool isConst = false;
    uint32_t bitSize = 0;
    uint16_t dimensionCount = 0;
    std::array<uint16_t, 5> dimensions{};  // the first five; 0xFFFF for an open array
    bool pointer = false;
    bool structure = false;  // a struct or union
    bool isFloat = false;
    uint16_t base = 0;  // the last id of the walk, or the basic code itself
};

class Types {
public:
    Types(const SelectedPart& part, Diagnostics& diagnostics, IdentifierTable& identifiers);

    // Compile set-up: no function-pointer signatures.
    void Reset() { signatures_.clear(); }

    uint32_t TypeBitSize(uint16_t code) const;
    uint32_t ElementBitSize(uint16_t id) const;
    // Bytes of a value of the type: a pointer (or pointer or array identifier) the pointer size, bit
    // types 0, void 255.
    uint8_t TypeByteSize(uint16_t code) const;
    uint16_t BaseTypeOf(uint16_t code) const;
    uint16_t ResolveTypeChain(uint16_t code) const;
    uint16_t ResolveTypeAlias(uint16_t code) const;
    uint16_t ReferencedType(uint16_t code) const;
    uint16_t IdOperandType(uint16_t id) const;
    uint16_t PointerOrBaseType(uint16_t code) const;
    bool IsStructOrUnionType(uint16_t code) const;
    bool IsArrayType(uint16_t code) const;
    bool IsArrayParameter(uint16_t code) const;
    bool IsBitType(uint16_t code) const;
    uint16_t FunctionPointerTypeOf(uint16_t code) const;
    TypeDescription DescribeType(uint16_t code) const;

    // The member called name of the struct or union that base (a variable or type, bit 15 for a
    // pointer) leads to; status 9, 47, 48 or 55 and 0 otherwise. With walk, the attributes along the
    // chain of type count too.
    uint16_t FindMember(uint16_t base, uint16_t name, bool arrow, uint8_t& status, uint16_t type, bool walk);

    // The prototype (*name)(parameters) just declared becomes a signature, or is replaced by an
    // equal one declared before; name is then declared (a typedef or a variable) of that signature.
    uint16_t DeclareFunctionPointer(uint16_t name, bool isTypedef);
    // The function's code label; the function is marked as one whose address is taken.
    uint16_t TakeFunctionAddress(uint16_t name, uint8_t& status);
    // The next function after the cursor whose address is taken and whose result and parameters are
    // those of the signature.
    bool FindNextSameSignatureFunction(uint16_t& cursor, uint16_t signature, uint16_t& name) const;
    bool SameParameterList(uint16_t name, uint16_t signature);
    const std::vector<uint16_t>& FunctionPointerSignatures() const { return signatures_; }
    // An identifier was inserted at this id: the signatures from there on moved up one id.
    void FollowInsertedIdentifier(uint16_t at);

private:
    bool isUserId(uint16_t code) const;
    bool has(uint16_t id, int bit) const;
    uint16_t typeOf(uint16_t id) const;
    uint16_t stepLimit() const;
    uint16_t parameterRun(uint16_t id) const;
    bool sameSignature(uint16_t function, uint16_t signature) const;

    const SelectedPart& part_;
    Diagnostics& diagnostics_;
    IdentifierTable& ids_;
    std::vector<uint16_t> signatures_;
};

}  // namespace zul::compiler
