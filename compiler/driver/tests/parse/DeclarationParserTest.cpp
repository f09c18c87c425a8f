// The declaration parser on small sources for the PIC18F452: type words, enumerations, structs with
// bit fields, unions, array dimensions, initial values and constant tables, function heads against
// their prototypes, old-style parameters, and the errors of each.
#include "DeclarationHarness.h"

#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "ItemCodes.h"
#include "ProcedureStore.h"
#include "SelectedPart.h"
#include "StartupCode.h"

#include <gtest/gtest.h>

namespace zul::compiler {
namespace {

// A source and the status its declarations end with.
struct SourceAndStatus {
    // Only the text after the device line; expectStatuses puts "#device PIC18F452" in front of it.
    const char* source;
    uint8_t status;
};

// GoogleTest builds a new fixture for each test, so the harness starts empty and the helpers below
// read the tables that the test's own parse() filled. A test calls parse() first and only then
// looks up names, because id(), bits() and has() search the finished identifier table.
class Declarations : public ::testing::Test {
protected:
    // Each source read by a harness of its own.
    static void expectStatuses(std::initializer_list<SourceAndStatus> cases) {
        // Several rows declare the same names, such as x, t and s, so a shared harness could let
        // one row's identifiers or error decide the next row's status. EXPECT rather than ASSERT
        // lets the remaining rows run after a mismatch, and the streamed source tells which row it
        // was.
        for (const SourceAndStatus& c : cases) {
            test::DeclarationHarness fresh;
            EXPECT_EQ(fresh.parse(std::string("#device PIC18F452\n") + c.source), c.status) << c.source;
        }
    }
    uint8_t parse(const std::string& text) { return harness.parse("#device PIC18F452\n" + text); }
    // The first identifier of that name: a file-level one, a member or a parameter.
    uint16_t id(const std::string& name) {
        // Entries hold name numbers, not text, so the spelling is turned into its number once,
        // before the search.
        const uint16_t number = harness.name(name);
        // Ids run from kFirstId to count() inclusive. The lowest matching id wins, so a parameter
        // or member declared earlier hides a later global of the same name.
        for (uint16_t k = kFirstId; k <= ids().count(); ++k)
            if (ids().entry(k).name == number) return k;
        // No entry matched. entry(), bits() and has() pass this 0 on unchecked, so they need a
        // name that the source really declares.
        return 0;
    }
    const ID_ENTRY& entry(const std::string& name) { return ids().entry(id(name)); }
    IdentifierTable& ids() { return harness.program().identifiers(); }
    uint32_t bits(const std::string& name) { return ids().GetIdBitSize(id(name)); }
    bool has(const std::string& name, int bit) { return ids().IdHasAttribute(bit, id(name)); }
    // The moves of the global initialisation record after its opening item.
    std::vector<PR_ITEM> initialMoves() {
        // top is the index of the last item in use, hence the + 1 for the end. A record with top 1
        // gives an empty vector, and top must not be lower, or the end would come before the
        // start.
        const EXPR_RECORD& record = harness.parse().startup().globalInitRecord();
        return {record.items.begin() + 2, record.items.begin() + record.top + 1};
    }

    test::DeclarationHarness harness;
};

// --- types --------------------------------------------------------------------------------------------

TEST_F(Declarations, TypeWordsGiveTypesAndSizes) {
    // Without a sign word the integer types are unsigned: long and unsigned long both give Word,
    // and only signed long gives SWord. A lone unsigned means int, and unsigned short is still a
    // single bit.
    ASSERT_EQ(parse("short a; int b; long c; signed char d; unsigned long e; signed long f; int32 g;"
                    "signed int32 h; float i; char j; unsigned k; unsigned short l;"),
              code::NoErrors);
    const struct {
        const char* name;
        uint16_t type;
        uint32_t bits;
    } cases[] = {
        {"a", type_code::Bit, 1},    {"b", type_code::Byte, 8},    {"c", type_code::Word, 16},
        {"d", type_code::SByte, 8},  {"e", type_code::Word, 16},   {"f", type_code::SWord, 16},
        {"g", type_code::DWord, 32}, {"h", type_code::SDWord, 32}, {"i", type_code::Float, 32},
        {"j", type_code::Byte, 8},   {"k", type_code::Byte, 8},    {"l", type_code::Bit, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(entry(c.name).type, c.type) << c.name;
        EXPECT_EQ(bits(c.name), c.bits) << c.name;
    }
    // char and int share the type Byte, so this attribute is the only thing here that tells them
    // apart.
    EXPECT_TRUE(has("j", id_attr::Char));
    EXPECT_FALSE(has("b", id_attr::Char));
    // The source declares 16-bit, 32-bit and float variables; the parse itself must record the
    // need for the larger scratch area, since nothing has been allocated yet.
    EXPECT_TRUE(harness.session().part().LargeScratchUsed());
}

// SubscriptOutOfRange covers two cases: a dimension of 0, and a product that is too large, as 300
// * 300 = 90000 elements. TooManyArraySubscripts is reached here with six dimensions. Arrays of
// short and pointers to short are refused because a short is one bit.
TEST_F(Declarations, ErrorsOfDeclarations) {
    // In the bit-field rows, 3 + 6 = 9 bits overrun the byte that the fields share, and a : 9
    // overruns it alone. A struct may not contain itself by value, and a pointer to a tag that was
    // never defined ends in ExpectingOpenBrace.
    expectStatuses({
        {"signed float x;", code::CannotQualifyType},
        {"long char x;", code::CannotQualifyType},
        {"int x; int x;", code::IdentifierAlreadyUsed},
        {"int a[0];", code::SubscriptOutOfRange},
        {"int a[2;", code::ExpectingCloseBracket},
        {"short bits[4];", code::ArraysOfBits},
        {"short *p;", code::PointersToBits},
        {"int m[1][1][1][1][1][1];", code::TooManyArraySubscripts},
        {"int big[300][300];", code::SubscriptOutOfRange},
        {"const int c;", code::ExpectingEquals},
        {"int x y;", code::ExpectingSemicolonOrComma},
        {"int s = ;", code::MustBeConstant},
        {"char t[2] = \"abc\";", code::StringTooLong},
        {"union u { int a; long b; } v = { 1 };", code::UnionInitialization},
        {"struct t { int a : 3; int b : 6; };", code::BitCountOutOfRange},
        {"struct t { int a : 9; };", code::BitCountOutOfRange},
        {"struct r { struct r inner; };", code::RecursiveStructure},
        {"struct s { int a; }; struct s { int b; };", code::IdentifierAlreadyUsed},
        {"struct later *p;", code::ExpectingOpenBrace},
        {"enum { X, X };", code::IdentifierAlreadyUsed},
        {"enum { 5 };", code::ExpectingIdentifier},
        {"enum { A B };", code::ExpectingCommaOrBrace},
    });
}

// A constant without a value is one more than the one before it, starting at 0. The variable's
// size follows from the largest value: one bit for A and B, eight bits once BLUE is 10.
TEST_F(Declarations, EnumerationsCountOnAndShrinkToABit) {
    ASSERT_EQ(parse("enum { A, B } e; enum color { RED = 2, GREEN, BLUE = 10 } c; enum color d;"), code::NoErrors);
    EXPECT_EQ(entry("A").kind, id_kind::Cons);
    // A constant keeps its value in the location field, where a struct member keeps its bit
    // offset.
    EXPECT_EQ(entry("A").location, 0);
    EXPECT_EQ(entry("B").location, 1);
    EXPECT_EQ(bits("e"), 1u);  // the largest value is below 2
    EXPECT_EQ(entry("GREEN").location, 3);
    EXPECT_EQ(entry("BLUE").location, 10);
    // Constants of a named enumeration have the tag as parent, and a variable declared through the
    // tag has the tag's id as its type.
    EXPECT_EQ(entry("GREEN").parent, id("color"));
    EXPECT_EQ(bits("c"), 8u);
    EXPECT_EQ(entry("d").type, id("color"));

    // The names run from N0 to N256, so the last value, 256, is one more than a byte can hold. The
    // fresh harness keeps the names declared above out of this parse.
    std::string many = "enum {";
    for (int k = 0; k < 257; ++k) many += (k ? ", N" : " N") + std::to_string(k);
    test::DeclarationHarness fresh;
    EXPECT_EQ(fresh.parse("#device PIC18F452\n" + many + " };"), code::TooManyEnumElements);
}

// --- structs and unions -----------------------------------------------------------------------------

TEST_F(Declarations, BitFieldsShareBytesAndPlainMembersStartNewOnes) {
    // Locations inside a struct count bits, not bytes. In s, a takes bits 0 to 2 and b bits 3 to
    // 7, which fills one byte exactly.
    ASSERT_EQ(parse("struct s { int a : 3; int b : 5; } v;"
                    "struct u { int a2 : 3; int c; } w;"
                    "struct p { char ch; int d; };"),
              code::NoErrors);
    EXPECT_EQ(entry("a").location, 0);
    // For a bit field the type holds its width in bits.
    EXPECT_EQ(entry("a").type, 3);
    EXPECT_EQ(bits("a"), 3u);
    EXPECT_EQ(entry("b").location, 3);
    EXPECT_EQ(bits("s"), 8u);
    EXPECT_EQ(bits("v"), 8u);
    EXPECT_EQ(entry("c").location, 8);  // 8 bits do not fit after 3
    // The five bits left after a2 stay unused: c covers bits 8 to 15, so u is two bytes.
    EXPECT_EQ(bits("u"), 16u);
    EXPECT_EQ(entry("s").entries, 2);
    EXPECT_TRUE(has("ch", id_attr::Char));
    EXPECT_FALSE(has("d", id_attr::Char));
}

// Union members all start at bit 0 and the union is as large as its largest member, here the 16
// bits of w. A struct may hold a pointer to itself while its braces are still open, because the
// pointer's size does not depend on the struct's.
TEST_F(Declarations, UnionMembersOverlayAndPointersReachTheirOwnStruct) {
    ASSERT_EQ(parse("union both { int b; long w; } x;"
                    "struct node { struct node *next; int value; } list;"),
              code::NoErrors);
    EXPECT_EQ(entry("b").location, 0);
    EXPECT_EQ(entry("w").location, 0);
    EXPECT_EQ(bits("x"), 16u);
    EXPECT_TRUE(has("next", id_attr::Ptr));
    EXPECT_EQ(bits("next"), 16u);  // the part's data pointers are two bytes
    // next takes bits 0 to 15, so value starts at 16 and the struct comes to 16 + 8 = 24 bits.
    EXPECT_EQ(entry("value").location, 16);
    EXPECT_EQ(bits("list"), 24u);
}

// --- arrays -------------------------------------------------------------------------------------------

TEST_F(Declarations, DimensionsMakeEntriesAndSizes) {
    ASSERT_EQ(parse("int grid[2][3]; long w[4]; int open[]; int three[] = {1, 2, 3}; long pair[] = {1, 2};"),
              code::NoErrors);
    const uint16_t grid = id("grid");
    EXPECT_TRUE(has("grid", id_attr::Array));
    // The array's own entry holds only the first dimension. The second has an entry of kind Subs
    // at the next id, with the array as parent, so code that steps through ids must expect it
    // there.
    EXPECT_EQ(entry("grid").entries, 2);
    EXPECT_EQ(bits("grid"), 48u);
    const ID_ENTRY& second = ids().entry(grid + 1);
    EXPECT_EQ(second.kind, id_kind::Subs);
    EXPECT_EQ(second.entries, 3);
    EXPECT_EQ(second.parent, grid);
    // The size at the Subs entry is that of one row, 3 * 8 = 24 bits; the whole grid is 2 * 24 =
    // 48.
    EXPECT_EQ(ids().GetIdBitSize(grid + 1), 24u);
    EXPECT_EQ(bits("w"), 64u);

    // Empty brackets without values make a pointer; with values, an array of that many.
    EXPECT_TRUE(has("open", id_attr::Ptr));
    EXPECT_FALSE(has("open", id_attr::Array));
    EXPECT_EQ(bits("open"), 16u);
    EXPECT_TRUE(has("three", id_attr::Array));
    // The open mark has to go once the values have fixed the size, here three elements.
    EXPECT_FALSE(has("three", id_attr::OpenArray));
    EXPECT_EQ(entry("three").entries, 3);
    EXPECT_EQ(bits("three"), 24u);
    EXPECT_EQ(entry("pair").entries, 2);
    EXPECT_EQ(bits("pair"), 32u);
}

// --- initial values -----------------------------------------------------------------------------------

TEST_F(Declarations, InitialValuesBecomeMovesOfEachByte) {
    // Multi-byte constants are split low byte first: 0x1234 gives 0x34 at offset 0 and 0x12 at
    // offset 1, and 0x203 gives 3, then 2. The string is filled up with zeroes to its four bytes.
    // The moves follow the order of declaration.
    ASSERT_EQ(parse("int x = 5; long w = 0x1234; int *p = &x; char s[4] = \"ab\";"
                    "struct q { int a; long b; } v = { 1, 0x203 }; float f = 0;"),
              code::NoErrors);
    const std::vector<PR_ITEM> items = initialMoves();
    for (const PR_ITEM& item : items) EXPECT_EQ(item.kind, pr_kind::Move);
    const uint16_t x = id("x"), w = id("w"), p = id("p"), s = id("s"), v = id("v"), f = id("f");
    // Each row is the target variable, the byte offset in it, the kind of the source operand and
    // its value.
    const std::vector<std::tuple<uint16_t, int16_t, uint8_t, int32_t>> expected = {
        {x, 0, operand_kind::Const, 5},      {w, 0, operand_kind::Const, 0x34}, {w, 1, operand_kind::Const, 0x12},
        {p, 0, operand_kind::VarAddress, x},  // the address; nothing for its second byte
        {s, 0, operand_kind::Const, 'a'},    {s, 1, operand_kind::Const, 'b'},  {s, 2, operand_kind::Const, 0},
        {s, 3, operand_kind::Const, 0},      {v, 0, operand_kind::Const, 1},    {v, 1, operand_kind::Const, 3},
        {v, 2, operand_kind::Const, 2},      {f, 0, operand_kind::Const, 0},    {f, 1, operand_kind::Const, 0},
        {f, 2, operand_kind::Const, 0},      {f, 3, operand_kind::Const, 0},
    };
    // This has to stop the test on a mismatch, because the loop indexes expected by the positions
    // of items.
    ASSERT_EQ(items.size(), expected.size());
    for (size_t k = 0; k < items.size(); ++k) {
        SCOPED_TRACE(k);
        const auto& [variable, offset, kind, value] = expected[k];
        EXPECT_EQ(items[k].a.kind, operand_kind::Var);
        EXPECT_EQ(items[k].a.value, variable);
        EXPECT_EQ(items[k].a.offset, offset);
        EXPECT_EQ(items[k].b.kind, kind);
        EXPECT_EQ(items[k].b.value, value);
    }
    // Item 3 is the move for p, after one for x and two for w. Its target is typed as a pointer,
    // unlike a move of a single constant byte.
    EXPECT_EQ(items[3].a.type, type_code::PointerToByteType);
}

TEST_F(Declarations, BitFieldValuesAndStaticZeroes) {
    // Three moves are expected: one for both fields of v, one for z, which is static and so is
    // cleared without an initial value, and one for flag.
    ASSERT_EQ(parse("struct s { int a : 3; int b : 5; } v = { 5, 17 }; static int z; short flag = 1;"), code::NoErrors);
    const std::vector<PR_ITEM> items = initialMoves();
    ASSERT_EQ(items.size(), 3u);
    // The fields are packed into one constant, a in the low three bits and b above it: 5 + 17 * 8
    // = 141.
    EXPECT_EQ(items[0].b.value, 5 | 17 << 3);
    EXPECT_EQ(items[1].a.value, id("z"));
    EXPECT_EQ(items[1].b.value, 0);
    EXPECT_EQ(items[2].a.value, id("flag"));
    EXPECT_EQ(items[2].a.type, type_code::Bit);
    EXPECT_EQ(items[2].b.value, 1);
}

TEST_F(Declarations, ConstArraysBecomeTablesOfReturns) {
    ASSERT_EQ(parse("const int table[3] = {7, 8, 9}; const char text[] = \"hi\";"), code::NoErrors);
    ProcedureStore& store = harness.program().procedures();
    const ItemCodes codes = ItemCodesOf(harness.session().target());
    // The table's routine is found by a name made of "@const" and the id of the array, so the id
    // must be looked up after the parse.
    const uint16_t routine = store.FindProcedure(harness.name("@const" + std::to_string(id("table"))));
    ASSERT_NE(routine, 0);
    const PROC_RECORD& record = store.procedure(routine);
    // One computed jump and one return for each of the three elements.
    ASSERT_EQ(record.itemCount, 4u);
    const PR_TYPE& items = store.store();
    EXPECT_EQ(items.at(record.firstItem).b.value, codes.addwfToFile);
    // 0xFF9 is PCL, the low byte of the program counter on the PIC18. Adding W to it jumps into
    // the returns that follow, and the one reached loads its element into W.
    EXPECT_EQ(items.at(record.firstItem).c.value, 0xFF9);
    for (uint32_t k = 1; k <= 3; ++k) {
        EXPECT_EQ(items.at(record.firstItem + k).b.value, codes.retlw);
        // k runs over 1 to 3, so 6 + k gives the elements 7, 8 and 9 in order.
        EXPECT_EQ(items.at(record.firstItem + k).c.value, static_cast<int32_t>(6 + k));
    }
    EXPECT_EQ(entry("text").entries, 3);  // "hi" and its 0
    EXPECT_NE(store.FindProcedure(harness.name("@const" + std::to_string(id("text")))), 0);
    // The values live in the routines' instructions, so start-up has nothing to copy into RAM.
    EXPECT_TRUE(initialMoves().empty());
}

// --- function heads ---------------------------------------------------------------------------------

TEST_F(Declarations, FunctionHeadsDeclareParameters) {
    ASSERT_EQ(parse("int f(void); int g(int a, long b, char *c); int r(int &q); int k(int a); int k(int x) {}"),
              code::NoErrors);
    uint8_t status = code::NoErrors;
    EXPECT_EQ(ids().ParameterCount(harness.name("f"), status), 0);
    // Parameters take the ids directly after their function, in order, so g + 1 to g + 3 are a, b
    // and c.
    const uint16_t g = id("g");
    EXPECT_EQ(ids().ParameterCount(harness.name("g"), status), 3);
    EXPECT_EQ(ids().entry(g + 1).type, type_code::Byte);
    EXPECT_EQ(ids().GetIdBitSize(g + 2), 16u);
    EXPECT_TRUE(ids().IdHasAttribute(id_attr::Ptr, g + 3));
    EXPECT_TRUE(ids().IdHasAttribute(id_attr::Char, g + 3));
    const uint16_t r = id("r");
    // A reference parameter also changes its function: r is marked inline, and forced to be so.
    EXPECT_TRUE(ids().IdHasAttribute(id_attr::Refi, r + 1));
    EXPECT_TRUE(ids().IdHasAttribute(id_attr::Inline, r));
    EXPECT_TRUE(ids().IdHasAttribute(id_attr::Iforced, r));
    // The definition renames the prototype's parameter.
    EXPECT_EQ(ids().entry(id("k") + 1).name, harness.name("x"));
}

TEST_F(Declarations, DefinitionsMustMatchTheirPrototypes) {
    // A definition is compared with its prototype by parameter count, in both directions, and by
    // type, pointer and dimension. Parameter names are not compared. After void, a parameter name
    // needs a star before it.
    expectStatuses({
        {"int h(int a); int h(long a) {}", code::FunctionDefinitionDifferent},
        {"int m(int a, int b); int m(int a) {}", code::FunctionDefinitionDifferent},
        {"int n(int a); int n(int a, int b) {}", code::FunctionDefinitionDifferent},
        {"int o(int *a); int o(int a) {}", code::FunctionDefinitionDifferent},
        {"int q(int a[3]); int q(int a[4]) {}", code::FunctionDefinitionDifferent},
        {"int q(int a[3]); int q(int a[3]) {}", code::NoErrors},
        {"int v(void x);", code::ExpectingStar},
        {"int w(int a b);", code::ExpectingCommaOrParen},
        {"int x; int x(int a);", code::IdentifierAlreadyUsed},
    });
}

// The dimensions of an old-style parameter insert a dimension entry; the later parameters move up
// one id, and the line that declared them names their new ids.
TEST_F(Declarations, OldStyleParametersKeepTheirMarkers) {
    // When the head is read, a and b are f + 1 and f + 2. The second dimension of a then needs an
    // entry at f + 2, which moves b to f + 3 before its own declaration is read.
    ASSERT_EQ(parse("int f(a, b)\nint a[2][3];\nlong b;\n{ }\n"), code::NoErrors);
    const uint16_t f = id("f");
    const uint16_t a = f + 1;
    EXPECT_EQ(ids().entry(a).name, harness.name("a"));
    EXPECT_EQ(ids().entry(a).entries, 2);
    EXPECT_TRUE(ids().IdHasAttribute(id_attr::Array, a));
    EXPECT_EQ(ids().GetIdBitSize(a), 48u);
    EXPECT_EQ(ids().entry(a + 1).kind, id_kind::Subs);
    EXPECT_EQ(ids().entry(a + 1).entries, 3);
    EXPECT_EQ(ids().entry(a + 1).parent, a);
    const uint16_t b = a + 2;
    EXPECT_EQ(ids().entry(b).name, harness.name("b"));
    EXPECT_EQ(ids().entry(b).type, type_code::Word);
    EXPECT_EQ(ids().entry(b).parent, f);

    // The head line's markers name a and b where they are now, and no stale id.
    std::string head;
    // Intermediate lines carry their markers after the last colon. Should several lines start with
    // this head, the last one is used.
    for (const std::string& line : harness.intermediateLines())
        if (line.rfind("int f(a, b)", 0) == 0) head = line;
    ASSERT_FALSE(head.empty());
    const std::string markers = head.substr(head.rfind(':') + 1);
    EXPECT_NE(markers.find("V" + std::to_string(a)), std::string::npos) << markers;
    EXPECT_NE(markers.find("V" + std::to_string(b)), std::string::npos) << markers;
    // a + 1 was the id of b before the insertion and now belongs to the dimension entry, so a
    // marker with it would name the wrong thing.
    EXPECT_EQ(markers.find("V" + std::to_string(a + 1)), std::string::npos) << markers;
}

TEST_F(Declarations, OldStyleDeclarationsOnlyTypeUntypedParameters) {
    // The declarations between head and body may only name parameters from the list, so c is
    // refused, and the second declaration of a fails because the first has already typed it.
    expectStatuses({
        {"int f(a) int c; { }", code::FunctionDefinitionDifferent},
        {"int f(a) int a[2]; int a[3]; { }", code::FunctionDefinitionDifferent},
        {"int f(a) int a[2; { }", code::ExpectingCloseBracket},
        {"int f(a) int a b; { }", code::ExpectingSemicolonOrComma},
    });
}

}  // namespace
}  // namespace zul::compiler
