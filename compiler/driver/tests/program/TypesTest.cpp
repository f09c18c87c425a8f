// Types: sizes, the walks along TYPE links, type descriptions, struct members and function-pointer
// signatures, on identifiers declared the way the declaration parser declares them.
#include "ErrorTable.h"
#include "IdentifierTables.h"

#include <gtest/gtest.h>

namespace zul::compiler {
namespace {

// Builds identifier tables by hand, without parsing any source, and checks what the type queries
// answer about them. An entry's type field holds either a basic type code or the number of another
// entry, so a query follows links until it meets a basic code, a structure, an array or a pointer.
// Entries that belong to another, such as members, parameters and further dimensions, name it as
// their parent and are declared after it. Declaration order therefore matters, and several tests
// compute an entry's number from its neighbour's.
constexpr uint32_t kPtr = AttributeBit(id_attr::Ptr);
constexpr uint32_t kArray = AttributeBit(id_attr::Array);

class TypeWalks : public ::testing::Test, protected IdentifierTables {
protected:
    // A part has to be selected before any size is asked for, because pointer width belongs to the
    // part's settings: these tests see 16-bit pointers until a device option changes that. The
    // ASSERT stops a test whose part could not be selected.
    void SetUp() override { ASSERT_TRUE(selectPart("PIC18F452")); }
    // The size is passed in rather than derived from the type, so the caller must keep the two
    // consistent. It covers the whole object: three 16-bit words are declared with 48 bits. The
    // result is the entry's number, usable with ids.entry and as the type of later entries.
    uint16_t declare(const std::string& text, uint8_t kind, uint16_t type, uint32_t bits, uint32_t attributes = 0,
                     uint16_t parent = 0) {
        return ids.DeclareIdentifier(text.empty() ? kNoName : name(text), kind, type, parent, bits, attributes);
    }
    // A prototype (*p)(parameters) as the declarator parser leaves it: a Proc and its Para entries.
    void prototype(uint16_t result, std::initializer_list<std::pair<uint16_t, uint32_t>> parameters) {
        // The Proc goes in before its parameters because they need its number as their parent. It
        // stays unnamed; DeclareFunctionPointer later picks it up as the newest prototype, so
        // nothing else may be declared in between.
        const uint16_t d = declare("", id_kind::Proc, result, 8);
        for (const auto& [type, attributes] : parameters) declare("", id_kind::Para, type, 16, attributes, d);
    }
    // Declares a function whose address has been taken, which makes it a candidate for indirect
    // calls. The label has to be stored before TakeFunctionAddress runs, since that call is
    // expected to hand back exactly this location with no error.
    uint16_t functionWithAddressTaken(const std::string& text, uint16_t result,
                                      std::initializer_list<uint16_t> parameters) {
        const uint16_t f = declare(text, id_kind::Proc, result, 8);
        ids.entry(f).entries = f;
        ids.entry(f).location = labels.NewLabel();
        for (uint16_t type : parameters) declare("", id_kind::Para, type, 16, 0, f);
        uint8_t status = code::NoErrors;
        EXPECT_EQ(types.TakeFunctionAddress(name(text), status), ids.entry(f).location);
        EXPECT_EQ(status, code::NoErrors);
        return f;
    }
};

TEST_F(TypeWalks, SizesOfBasicTypesAndPointers) {
    // Codes below 8 act as bit widths, so code 5 is five bits wide and fills no whole byte. Void
    // has no bits, yet its byte size is the marker 255 rather than 0, so callers can't treat the
    // two sizes as multiples of each other. An unknown code such as 400 gives 0 for both.
    const struct {
        uint16_t code;
        uint32_t bits;
        uint8_t bytes;
    } cases[] = {{type_code::None, 0, 0},
                 {type_code::Bit, 1, 0},
                 {5, 5, 0},
                 {type_code::Byte, 8, 1},
                 {type_code::SWord, 16, 2},
                 {type_code::SDWord, 32, 4},
                 {type_code::Float, 32, 4},
                 {type_code::TwoByte, 16, 2},
                 {type_code::Void, 0, 255},
                 {type_code::PointerToByteType, 16, 2},
                 {400, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(types.TypeBitSize(c.code), c.bits) << c.code;
        EXPECT_EQ(types.TypeByteSize(c.code), c.bytes) << c.code;
    }
    // Must follow the table above, which expects two-byte pointers; from here on a pointer is 8
    // bits, hence one byte.
    ASSERT_TRUE(part.ParseDeviceOptions("*=8"));
    EXPECT_EQ(types.TypeByteSize(type_code::PointerToByteType), 1);
    EXPECT_TRUE(types.IsBitType(3));
    EXPECT_FALSE(types.IsBitType(type_code::Byte));
    // The declared width decides, not the type: this member is a Byte by type but holds only 3
    // bits, so it counts as a bit type.
    const uint16_t field = declare("f", id_kind::Elem, type_code::Byte, 3);
    EXPECT_TRUE(types.IsBitType(field));
}

TEST_F(TypeWalks, ResolveTypeChain) {
    const uint16_t t1 = declare("T1", id_kind::Type, type_code::Word, 16);
    const uint16_t t2 = declare("T2", id_kind::Type, t1, 16);
    const uint16_t p = declare("p", id_kind::Var, type_code::Byte, 16, kPtr);
    // An array of three words: 48 bits over 3 entries gives the 16-bit element size checked below.
    const uint16_t a = declare("a", id_kind::Var, type_code::Word, 48, kArray);
    ids.entry(a).entries = 3;
    const uint16_t viaTypedef = declare("v", id_kind::Var, t2, 16);

    EXPECT_EQ(types.ResolveTypeChain(t2), type_code::Word);
    EXPECT_EQ(types.ResolveTypeChain(viaTypedef), type_code::Word);
    EXPECT_EQ(types.ResolveTypeChain(p), type_code::PointerToByteType);
    // The walk stops at an array and returns the array's own number, since a basic code would lose
    // its dimensions. BaseTypeOf goes on to the element type.
    EXPECT_EQ(types.ResolveTypeChain(a), a);
    EXPECT_EQ(types.ResolveTypeChain(type_code::Byte), type_code::Byte);
    // The pointer flag survives the walk: T1 resolves to Word, code 10, and the flag is put back
    // on top, giving 0x800A.
    EXPECT_EQ(types.ResolveTypeChain(static_cast<uint16_t>(t1 | type_code::PointerFlag)), 0x800A);
    EXPECT_EQ(types.BaseTypeOf(viaTypedef), type_code::Word);
    EXPECT_EQ(types.BaseTypeOf(a), type_code::Word);
    EXPECT_EQ(types.ResolveTypeAlias(viaTypedef), type_code::Word);
    EXPECT_EQ(types.ResolveTypeAlias(p), type_code::PointerToByteType);
    EXPECT_EQ(types.ReferencedType(p), type_code::Byte);
    EXPECT_EQ(types.ReferencedType(a), type_code::Word);
    EXPECT_EQ(types.ReferencedType(0x800A), type_code::Word);
    // Zero means there is nothing to refer to: v is a plain word behind two typedefs, neither a
    // pointer nor an array.
    EXPECT_EQ(types.ReferencedType(viaTypedef), 0);
    EXPECT_EQ(types.TypeByteSize(a), 2);  // an array name is a pointer
    EXPECT_EQ(types.ElementBitSize(a), 16u);
    EXPECT_TRUE(types.IsArrayType(a));
    EXPECT_FALSE(types.IsArrayType(viaTypedef));
}

TEST_F(TypeWalks, OperandTypeOfPointersFollowsThePointerSize) {
    const uint16_t s = declare("s", id_kind::Stru, 0, 32);
    const uint16_t p = declare("p", id_kind::Var, s, 16, kPtr);
    // A reference parameter is handled as an address, so its operand type is the 16-bit Word
    // although the value it refers to is a 32-bit DWord.
    const uint16_t r = declare("r", id_kind::Para, type_code::DWord, 32, AttributeBit(id_attr::Refs));
    const uint16_t t = declare("T", id_kind::Type, type_code::SWord, 16);
    const uint16_t v = declare("v", id_kind::Var, t, 16);
    EXPECT_EQ(types.IdOperandType(p), type_code::Word);
    EXPECT_EQ(types.IdOperandType(r), type_code::Word);
    EXPECT_EQ(types.IdOperandType(v), type_code::SWord);
    EXPECT_EQ(types.PointerOrBaseType(p), type_code::Word);
    EXPECT_EQ(types.PointerOrBaseType(v), type_code::SWord);
    // Narrowing the pointers changes the answer for the same p from Word to Byte, so an operand
    // type must not be kept across a change of device options.
    ASSERT_TRUE(part.ParseDeviceOptions("*=8"));
    EXPECT_EQ(types.IdOperandType(p), type_code::Byte);
    EXPECT_EQ(types.PointerOrBaseType(p), type_code::Byte);
}

TEST_F(TypeWalks, DescribeType) {
    // A 3 by 4 array of bytes: 3 * 4 * 8 = 96 bits. The first dimension sits in the array's own
    // entry, the second in a Subs entry whose parent is the array.
    const uint16_t grid = declare("grid", id_kind::Var, type_code::Byte, 96, kArray | AttributeBit(id_attr::Const));
    ids.entry(grid).entries = 3;
    declare("", id_kind::Subs, 0, 0, 0, grid);
    // The Subs entry was declared right after grid, so its number is grid + 1.
    ids.entry(static_cast<uint16_t>(grid + 1)).entries = 4;
    TypeDescription d = types.DescribeType(grid);
    EXPECT_TRUE(d.isConst);
    EXPECT_EQ(d.bitSize, 96u);
    EXPECT_EQ(d.dimensionCount, 2);
    EXPECT_EQ(d.dimensions[0], 3);
    EXPECT_EQ(d.dimensions[1], 4);
    EXPECT_FALSE(d.pointer);
    EXPECT_FALSE(d.structure);
    // With a basic element type the base is the described identifier itself; for the pointer to a
    // structure below, it is the structure.
    EXPECT_EQ(d.base, grid);

    const uint16_t s = declare("s", id_kind::Stru, 0, 24);
    const uint16_t ps = declare("ps", id_kind::Var, s, 16, kPtr);
    d = types.DescribeType(ps);
    EXPECT_TRUE(d.pointer);
    EXPECT_TRUE(d.structure);
    EXPECT_EQ(d.base, s);

    const uint16_t open = declare("open", id_kind::Var, type_code::Byte, 0, AttributeBit(id_attr::OpenArray));
    d = types.DescribeType(open);
    EXPECT_EQ(d.dimensionCount, 1);
    // An open array has one dimension of unknown length, reported as 0xFFFF, so code that
    // multiplies dimensions must test for it first.
    EXPECT_EQ(d.dimensions[0], 0xFFFF);

    const uint16_t f = declare("f", id_kind::Var, type_code::Float, 32);
    EXPECT_TRUE(types.DescribeType(f).isFloat);
    // The flag can be set on an identifier's number as well as on a type code, meaning a pointer
    // to that identifier's type.
    EXPECT_TRUE(types.DescribeType(static_cast<uint16_t>(f | type_code::PointerFlag)).pointer);
    EXPECT_TRUE(types.DescribeType(type_code::Float).isFloat);
}

TEST_F(TypeWalks, StructMembers) {
    const uint16_t point = declare("point", id_kind::Stru, 0, 16);
    const uint16_t x = declare("x", id_kind::Elem, type_code::Byte, 8, 0, point);
    const uint16_t y = declare("y", id_kind::Elem, type_code::Byte, 8, 0, point);
    const uint16_t other = declare("other", id_kind::Unio, 0, 8);
    declare("z", id_kind::Elem, type_code::Byte, 8, 0, other);
    const uint16_t named = declare("Point", id_kind::Type, point, 16);
    const uint16_t v = declare("v", id_kind::Var, named, 16);
    const uint16_t p = declare("p", id_kind::Var, point, 16, kPtr);
    const uint16_t b = declare("b", id_kind::Var, type_code::Byte, 8);

    // The operator has to fit the base. An arrow on a non-pointer gives ExpectingPointer, while a
    // dot on a pointer gives NotAMember even though the structure has that member. The member z
    // exists, but in another aggregate, so the parent is checked as well as the name. A failed
    // lookup returns 0.
    const struct {
        uint16_t base;
        const char* member;
        bool arrow;
        uint16_t found;
        uint8_t status;
    } cases[] = {
        {v, "x", false, x, code::NoErrors},
        {v, "y", false, y, code::NoErrors},
        {p, "y", true, y, code::NoErrors},
        {v, "z", false, 0, code::NotAMember},
        {p, "x", false, 0, code::NotAMember},
        {v, "x", true, 0, code::ExpectingPointer},
        {b, "x", false, 0, code::ExpectingStructure},
        {0, "x", false, 0, code::UndefinedIdentifier},
        {static_cast<uint16_t>(point | type_code::PointerFlag), "x", true, x, code::NoErrors},
    };
    for (const auto& c : cases) {
        uint8_t status = code::NoErrors;
        EXPECT_EQ(types.FindMember(c.base, name(c.member), c.arrow, status, 0, false), c.found) << c.member;
        EXPECT_EQ(status, c.status) << c.member;
    }
    // With the walk flag the pointer mark of the type counts too.
    uint8_t status = code::NoErrors;
    // The structure by itself is no pointer and would not accept an arrow; here p, passed along as
    // the identifier, supplies the pointer.
    EXPECT_EQ(types.FindMember(point, name("x"), true, status, p, true), x);
    EXPECT_EQ(status, code::NoErrors);

    EXPECT_TRUE(types.IsStructOrUnionType(v));
    EXPECT_TRUE(types.IsStructOrUnionType(other));
    // A pointer to a structure is not a structure, whether the pointer comes from an attribute or
    // from the flag.
    EXPECT_FALSE(types.IsStructOrUnionType(p));
    EXPECT_FALSE(types.IsStructOrUnionType(static_cast<uint16_t>(v | type_code::PointerFlag)));
    EXPECT_FALSE(types.IsStructOrUnionType(b));
}

TEST_F(TypeWalks, FunctionPointerSignaturesAreShared) {
    prototype(type_code::Byte, {{type_code::Word, 0}});
    // count() is the number of the newest entry, here the single parameter, so the Proc is one
    // below it.
    const uint16_t first = ids.count() - 1;
    const uint16_t handler = types.DeclareFunctionPointer(name("handler"), true);
    EXPECT_TRUE(ids.IdHasAttribute(id_attr::Gate, first));
    EXPECT_EQ(ids.entry(handler).kind, id_kind::Type);
    EXPECT_EQ(ids.entry(handler).type, first);
    EXPECT_EQ(ids.GetIdBitSize(handler), 16u);
    EXPECT_EQ(types.FunctionPointerSignatures(), std::vector<uint16_t>{first});

    // The same result and parameters: the prototype goes, the first signature serves.
    const uint16_t before = ids.count();
    prototype(type_code::Byte, {{type_code::Word, 0}});
    const uint16_t again = types.DeclareFunctionPointer(name("callback"), false);
    // The duplicate prototype took before + 1 and before + 2. Both entries are dropped before the
    // variable is declared, so it reuses before + 1 and becomes the newest entry.
    EXPECT_EQ(again, before + 1);
    EXPECT_EQ(ids.count(), again);
    EXPECT_EQ(ids.entry(again).kind, id_kind::Var);
    EXPECT_EQ(ids.entry(again).type, first);
    EXPECT_EQ(types.FunctionPointerTypeOf(again), first);
    EXPECT_EQ(types.ResolveTypeChain(again), 10);  // a program-memory address

    // One parameter more, or a pointer in place of a value, is another signature.
    prototype(type_code::Byte, {{type_code::Word, 0}, {type_code::Word, 0}});
    const uint16_t two = types.DeclareFunctionPointer(name("two"), false);
    EXPECT_NE(ids.entry(two).type, first);
    prototype(type_code::Byte, {{type_code::Word, kPtr}});
    const uint16_t pointer = types.DeclareFunctionPointer(name("viaPointer"), false);
    EXPECT_NE(ids.entry(pointer).type, first);
    EXPECT_EQ(types.FunctionPointerSignatures().size(), 3u);

    // A prototype without parameters.
    prototype(type_code::Word, {});
    const uint16_t none = types.DeclareFunctionPointer(name("none"), false);
    EXPECT_EQ(ids.entry(ids.entry(none).type).type, type_code::Word);
}

TEST_F(TypeWalks, FunctionsAnIndirectCallMayReach) {
    prototype(type_code::Byte, {{type_code::Word, 0}});
    const uint16_t signature = ids.count() - 1;
    types.DeclareFunctionPointer(name("fp"), false);

    const uint16_t f = functionWithAddressTaken("f", type_code::Byte, {type_code::Word});
    functionWithAddressTaken("g", type_code::Byte, {type_code::Word, type_code::Word});
    functionWithAddressTaken("w", type_code::Word, {type_code::Word});
    const uint16_t h = declare("h", id_kind::Proc, type_code::Byte, 8);  // address never taken
    declare("", id_kind::Para, type_code::Word, 16, 0, h);
    const uint16_t k = functionWithAddressTaken("k", type_code::Byte, {type_code::Word});

    // The cursor starts at 0 and each hit moves it to the function found, so passing it back
    // unchanged resumes the search after that function. The other output is the function's name,
    // not its entry number.
    uint16_t cursor = 0, found = 0;
    ASSERT_TRUE(types.FindNextSameSignatureFunction(cursor, signature, found));
    EXPECT_EQ(found, name("f"));
    EXPECT_EQ(cursor, f);
    ASSERT_TRUE(types.FindNextSameSignatureFunction(cursor, signature, found));
    EXPECT_EQ(found, name("k"));
    EXPECT_EQ(cursor, k);
    EXPECT_FALSE(types.FindNextSameSignatureFunction(cursor, signature, found));

    EXPECT_TRUE(types.SameParameterList(name("f"), signature));
    EXPECT_TRUE(types.SameParameterList(name("h"), signature));
    EXPECT_FALSE(types.SameParameterList(name("g"), signature));
    // The result type counts too: w takes the same single Word but returns a Word instead of a
    // Byte.
    EXPECT_FALSE(types.SameParameterList(name("w"), signature));
    EXPECT_FALSE(types.SameParameterList(name("nothing"), signature));

    uint8_t status = code::NoErrors;
    EXPECT_EQ(types.TakeFunctionAddress(name("nothing"), status), 0);
    EXPECT_EQ(status, code::UndefinedIdentifier);
}

TEST_F(TypeWalks, ChainsThatLoopBackEnd) {
    // Registered before A is declared with type 0, so that declaring B fills in A's type. The
    // chain then runs A to B and back to A.
    ids.AddPendingTypeRef(name("B"));
    const uint16_t a = declare("A", id_kind::Type, 0, 16);
    const uint16_t b = declare("B", id_kind::Type, a, 16);
    ASSERT_EQ(ids.entry(a).type, b);
    // These four calls have no expected value: the test is that they return at all.
    types.ResolveTypeChain(a);
    types.BaseTypeOf(a);
    types.IdOperandType(a);
    types.DescribeType(a);
    EXPECT_FALSE(types.IsStructOrUnionType(a));
    EXPECT_FALSE(types.IsArrayType(a));
    EXPECT_EQ(types.FunctionPointerTypeOf(a), 0);
    uint8_t status = code::NoErrors;
    types.FindMember(a, name("x"), false, status, 0, false);
    EXPECT_EQ(status, code::ExpectingStructure);
}

TEST_F(TypeWalks, ElementSizeOfAnIdWithoutElements) {
    const uint16_t v = declare("v", id_kind::Var, type_code::Word, 16);
    EXPECT_EQ(types.ElementBitSize(v), 16u);
    // A bare type code has no entry to take a size from, and the answer is 8 bits even for Word.
    EXPECT_EQ(types.ElementBitSize(type_code::Word), 8u);
}

}  // namespace
}  // namespace zul::compiler
