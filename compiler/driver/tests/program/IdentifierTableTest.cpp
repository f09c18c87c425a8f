// The identifier table: scopes and blocks, look-up tie-breaks, labels, the compiler's own
// identifiers, the packed entry, the table's limit and its dump.
#include "Ecerror.h"
#include "ErrorTable.h"
#include "IdentifierTables.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zul::compiler {
namespace {

// Each test declares identifiers into a fresh set of compiler tables and then asks the identifier
// table what it sees from a chosen scope, block depth or parent. The fixture inherits those tables
// and adds short helpers: one declares, one looks up, and one opens a function whose parameters
// take the ids right after its own. What a look-up finds depends on the current scope and on the
// blocks open at that moment, so the order of scope changes, block calls and declarations is part
// of each test. Expected ids rest on numbering that starts at 17 and rises by one per entry.
class Identifiers : public ::testing::Test, protected IdentifierTables {
protected:
    // With the defaults this makes an 8-bit Byte without attributes or parent. The parent comes
    // last here but before the bit size in DeclareIdentifier, so take care when turning a helper
    // call into a direct one.
    uint16_t declare(const std::string& text, uint8_t kind, uint16_t type = type_code::Byte, uint32_t bits = 8,
                     uint32_t attributes = 0, uint16_t parent = 0) {
        return ids.DeclareIdentifier(name(text), kind, type, parent, bits, attributes);
    }
    // Asks with parent 0 and the parameters flag set, so a parameter of the current function is
    // found without naming its owner. Passing false for global limits the search to the current
    // block depth, which is the question to ask before declaring a name.
    uint16_t find(const std::string& text, bool global = true) {
        return ids.FindIdentifier(name(text), global, 0, true);
    }
    // A function with its parameters, whose scope becomes the current one.
    uint16_t function(const std::string& text, std::initializer_list<const char*> parameters) {
        // The function itself must be declared at file level. Without this step a second call
        // would declare its function inside the scope left current by the first.
        ids.SetCurrentScope(0);
        const uint16_t f = declare(text, id_kind::Proc);
        ids.SetCurrentScope(f);
        // Each parameter is a 16-bit Word with f as its parent. Nothing is declared in between, so
        // the first parameter has id f + 1 and the second f + 2; several tests compute ids this
        // way.
        for (const char* p : parameters) declare(p, id_kind::Para, type_code::Word, 16, 0, f);
        return f;
    }

    // Receives the error code of the calls that report through a status argument. Tests set it
    // back to NoErrors after an expected error, so that a later check cannot pass or fail on the
    // old code.
    uint8_t status = code::NoErrors;
};

TEST_F(Identifiers, FirstIdIs17AndEntriesStartUnplaced) {
    // The first entry gets 17 because lower numbers are not table entries. For 16, below the
    // range, and 99, past the end, the bit size is simply 0, while entry() throws for 16; code
    // that is unsure of an id must not go through entry().
    const uint16_t x = declare("x", id_kind::Var, type_code::Word, 16);
    EXPECT_EQ(x, 17);
    const ID_ENTRY& e = ids.entry(x);
    EXPECT_EQ(e.scope, 0);
    EXPECT_EQ(e.location, kNotPlaced);
    EXPECT_EQ(e.entries, 0);
    EXPECT_EQ(ids.GetIdBitSize(x), 16u);
    EXPECT_EQ(ids.GetIdBitSize(16), 0u);
    EXPECT_EQ(ids.GetIdBitSize(99), 0u);
    EXPECT_THROW(ids.entry(16), std::out_of_range);
}

TEST_F(Identifiers, AnInnerBlockHidesAFileLevelNameUntilItCloses) {
    const uint16_t outer = declare("x", id_kind::Var);
    const uint16_t f = function("f", {});
    // The same variable goes to the call that enters the block and the call that leaves it. The
    // nested block further down has its own, so the outer block's mark is still there when that
    // one closes.
    uint16_t mark = 0;
    ids.EnterOrLeaveBlock(true, mark);
    EXPECT_EQ(find("x"), outer);
    EXPECT_EQ(find("x", false), 0);  // not declared at this depth: free to declare
    const uint16_t inner = declare("x", id_kind::Var);
    // The scope keeps the function's id and adds a flag for the open block, so one number tells
    // both the owner and the state of the entry.
    EXPECT_EQ(ids.entry(inner).scope, f | kInnerBlockScope);
    EXPECT_EQ(find("x"), inner);
    EXPECT_EQ(find("x", false), inner);

    // This deeper block declares nothing. The look-up has to pass through it to the enclosing
    // block, and closing it must leave the enclosing block's x open.
    uint16_t deeperMark = 0;
    ids.EnterOrLeaveBlock(true, deeperMark);
    EXPECT_EQ(find("x"), inner);
    ids.EnterOrLeaveBlock(false, deeperMark);

    ids.EnterOrLeaveBlock(false, mark);
    EXPECT_EQ(ids.BlockDepth(), 0);
    // Closing a block does not remove its entries; it swaps the open-block flag in their scope for
    // the closed one. That is what makes the next look-up fall back to the file-level x.
    EXPECT_EQ(ids.entry(inner).scope, f | kClosedBlockScope);
    EXPECT_EQ(find("x"), outer);

    // A closed block is never found again, even from another block of the same function.
    ids.EnterOrLeaveBlock(true, mark);
    EXPECT_EQ(find("x"), outer);
}

TEST_F(Identifiers, LatestDeclarationWinsAndMembersStayOpen) {
    const uint16_t s = declare("s", id_kind::Stru, 0, 0);
    // The struct s as parent makes this a member. It shares its name with a variable declared
    // later in a block, so the checks below can tell the two entries apart.
    const uint16_t member = declare("m", id_kind::Elem, type_code::Byte, 8, 0, s);
    const uint16_t f = function("f", {});
    uint16_t mark = 0;
    ids.EnterOrLeaveBlock(true, mark);
    const uint16_t local = declare("m", id_kind::Var);
    ids.EnterOrLeaveBlock(false, mark);
    // Closing the block marks only the variable. The member has the special member scope instead
    // of a function's, and it must stay reachable through its struct after the block has gone.
    EXPECT_EQ(ids.entry(member).scope, kMemberScope);
    EXPECT_EQ(ids.entry(local).scope, f | kClosedBlockScope);
    // Asking with parent s and without the parameters flag picks the member, although the other m
    // was declared later.
    EXPECT_EQ(ids.FindIdentifier(name("m"), true, s, false), member);

    const uint16_t first = declare("dup", id_kind::Var);
    // The table accepts a second declaration of a name at the same level and gives it a new id.
    // Refusing duplicates is therefore up to the caller, and a plain look-up answers with the
    // newer entry.
    const uint16_t second = declare("dup", id_kind::Var);
    EXPECT_NE(first, second);
    EXPECT_EQ(find("dup"), second);
}

TEST_F(Identifiers, EachFunctionFindsItsOwnParameter) {
    const uint16_t f = function("f", {"x"});
    // The only parameter directly follows its function, so its id is one higher. Both functions
    // call theirs x, and only the current scope decides which one a look-up returns.
    const uint16_t fx = static_cast<uint16_t>(f + 1);
    const uint16_t g = function("g", {"x"});
    const uint16_t gx = static_cast<uint16_t>(g + 1);
    ids.SetCurrentScope(f);
    EXPECT_EQ(find("x"), fx);
    ids.SetCurrentScope(g);
    EXPECT_EQ(find("x"), gx);
    EXPECT_EQ(ids.ParameterOwnerName(gx), name("g"));
    ids.SetCurrentScope(0);
    // At file level neither x is visible, even with the parameters flag set.
    EXPECT_EQ(find("x"), 0);
    // Without the parameters flag a parameter must have the parent asked for.
    ids.SetCurrentScope(f);
    EXPECT_EQ(ids.FindIdentifier(name("x"), true, 0, false), 0);
    EXPECT_EQ(ids.FindIdentifier(name("x"), true, f, false), fx);
}

TEST_F(Identifiers, ConstantsMatchAnyParent) {
    const uint16_t e = declare("colour", id_kind::Type, type_code::Byte, 8, AttributeBit(id_attr::Enum));
    // The constant has the enumeration as its parent, yet the look-up below with parent 0 and no
    // parameters flag still finds it. A parameter asked for in that way is not found.
    const uint16_t red = declare("RED", id_kind::Cons, type_code::Byte, 8, 0, e);
    EXPECT_EQ(ids.FindIdentifier(name("RED"), true, 0, false), red);
    EXPECT_TRUE(ids.IsNamedConstant(red));
}

TEST_F(Identifiers, FindForwardTakesTheFirstDeclaration) {
    // Two entries of one name separate the search directions: the forward search returns the older
    // one, where the ordinary look-up returns the newer.
    const uint16_t first = declare("_RETURN_", id_kind::Var);
    declare("_RETURN_", id_kind::Var);
    const uint16_t f = function("f", {});
    // From inside f, a forward search with the flag false does not reach file level and gives 0;
    // with true it does. Once the scope is 0 again, false is enough to find f.
    EXPECT_EQ(ids.FindIdentifierForward(name("_RETURN_"), false), 0);
    EXPECT_EQ(ids.FindIdentifierForward(name("_RETURN_"), true), first);
    ids.SetCurrentScope(0);
    EXPECT_EQ(ids.FindIdentifierForward(name("f"), false), f);
}

TEST_F(Identifiers, LookupsWithStatus) {
    const uint16_t v = declare("v", id_kind::Var);
    const uint16_t f = function("f", {"a", "b"});
    // This entry and the local after it follow the parameters in the table. Neither may be counted
    // as one, so the count checked at the end must be 2, for a and b, and not 3 or 4.
    declare("", id_kind::Subs, 0, 0, 0, static_cast<uint16_t>(f + 2));  // a further dimension of b
    declare("local", id_kind::Var);
    uint16_t mark = 0;
    ids.EnterOrLeaveBlock(true, mark);

    // Functions are found from any scope and block.
    EXPECT_EQ(ids.FindFunctionOrError(name("f"), status), f);
    EXPECT_EQ(status, code::NoErrors);
    // A name that exists but is no function and a name that does not exist both give 0. Only the
    // status tells them apart, so a caller that reports errors has to read it.
    EXPECT_EQ(ids.FindFunctionOrError(name("v"), status), 0);
    EXPECT_EQ(status, code::ExpectingFunctionName);
    status = code::NoErrors;
    EXPECT_EQ(ids.FindFunctionOrError(name("nothing"), status), 0);
    EXPECT_EQ(status, code::UndefinedIdentifier);

    status = code::NoErrors;
    EXPECT_EQ(ids.FindVariableOrError(name("v"), status), v);
    // A parameter counts as a variable here, and a is f + 1. A function does not, although its
    // name is known.
    EXPECT_EQ(ids.FindVariableOrError(name("a"), status), f + 1);
    EXPECT_EQ(ids.FindVariableOrError(name("f"), status), 0);
    EXPECT_EQ(status, code::ExpectingVariable);

    status = code::NoErrors;
    EXPECT_EQ(ids.ParameterCount(name("f"), status), 2);
    EXPECT_EQ(status, code::NoErrors);
    EXPECT_EQ(ids.ParameterCount(name("v"), status), 0);
    EXPECT_EQ(status, code::ExpectingFunctionName);
}

TEST_F(Identifiers, NarrowParametersBecomeBytes) {
    const uint16_t f = function("f", {});
    // A one-bit parameter is stored as an 8-bit Byte, whereas the one-bit variable declared below
    // keeps its Bit type. Code that reads a parameter's type sees the widened one, not the
    // declared one.
    const uint16_t flag = declare("flag", id_kind::Para, type_code::Bit, 1, 0, f);
    EXPECT_EQ(ids.entry(flag).type, type_code::Byte);
    EXPECT_EQ(ids.GetIdBitSize(flag), 8u);
    const uint16_t one = declare("one", id_kind::Var, type_code::Bit, 1);
    bool isBit = false;
    // For a Bit the location counts bits, not bytes: 0x123 is 291, which is bit 3 of byte 36.
    // GetIdAddress returns the raw number and says through isBit how to read it, while
    // IdByteAddress divides by 8.
    ids.entry(one).location = 0x123;
    EXPECT_EQ(ids.GetIdAddress(one, isBit), 0x123);
    EXPECT_TRUE(isBit);
    EXPECT_EQ(ids.IdByteAddress(one), 0x123 / 8);
}

TEST_F(Identifiers, LabelsUsedBeforeTheyAreDefined) {
    const uint16_t f = function("f", {"x"});
    uint16_t label = 0, other = 0;
    // False means the label is used, not defined, as with a goto that comes before its label. The
    // entry is made at once and its location is a code label number the jump can already refer to.
    const uint16_t later = ids.FindOrDeclareLabel(false, name("later"), label, other, status);
    EXPECT_EQ(ids.entry(later).kind, id_kind::Labe);
    EXPECT_EQ(ids.entry(later).entries, 0);
    EXPECT_EQ(ids.entry(later).scope, f);
    EXPECT_EQ(label, ids.entry(later).location);
    EXPECT_EQ(other, 0);
    // For a label, entries is 0 until it is defined and 1 afterwards. The check returns true while
    // such a label is left over and puts its name in the error context.
    EXPECT_TRUE(ids.CheckUndefinedLabels());
    EXPECT_EQ(diagnostics.errorContext(), "later");

    uint16_t again = 0;
    // Defining the label must take up the entry made by its first use and hand back the same code
    // label. A new number would leave the earlier jump pointing at a label that is never placed.
    EXPECT_EQ(ids.FindOrDeclareLabel(true, name("later"), again, other, status), later);
    EXPECT_EQ(again, label);
    EXPECT_EQ(ids.entry(later).entries, 1);
    EXPECT_FALSE(ids.CheckUndefinedLabels());
    EXPECT_EQ(status, code::NoErrors);

    // entries is already 1 at this point, so a second definition is refused.
    ids.FindOrDeclareLabel(true, name("later"), again, other, status);
    EXPECT_EQ(status, code::IdentifierAlreadyUsed);

    // A label in a block belongs to the function.
    status = code::NoErrors;
    uint16_t mark = 0;
    ids.EnterOrLeaveBlock(true, mark);
    const uint16_t inBlock = ids.FindOrDeclareLabel(true, name("inner"), label, other, status);
    ids.EnterOrLeaveBlock(false, mark);
    // The scope is the bare function id without a block flag. Closing the block therefore does not
    // hide the label, and a later goto outside the block gets the same entry.
    EXPECT_EQ(ids.entry(inBlock).scope, f);
    EXPECT_EQ(ids.FindOrDeclareLabel(false, name("inner"), label, other, status), inBlock);
}

TEST_F(Identifiers, ALabelNamedLikeAParameterLeavesTheParameterAlone) {
    const uint16_t f = function("f", {"x"});
    const uint16_t x = static_cast<uint16_t>(f + 1);
    // A recognisable location is planted in the parameter. If the label took over the parameter's
    // entry, the returned label would be 0x40 and the parameter's entries would become 1.
    ids.entry(x).location = 0x40;
    uint16_t label = 0, other = 0;
    const uint16_t defined = ids.FindOrDeclareLabel(true, name("x"), label, other, status);
    EXPECT_NE(defined, x);
    EXPECT_EQ(ids.entry(defined).kind, id_kind::Labe);
    EXPECT_EQ(ids.entry(x).entries, 0);
    EXPECT_NE(label, 0x40);
    EXPECT_EQ(status, code::NoErrors);

    // A goto to a name that is only a variable reports that variable.
    const uint16_t v = declare("v", id_kind::Var);
    // No label is made in this case: the id returned and the one stored in other are both the
    // variable's. In the cases above other stays 0, so a nonzero value tells the caller that the
    // name belongs to something else.
    EXPECT_EQ(ids.FindOrDeclareLabel(false, name("v"), label, other, status), v);
    EXPECT_EQ(other, v);
}

TEST_F(Identifiers, NamedConstants) {
    // The value is stored in location and chooses the type: 300 does not fit in a byte and gives
    // Word, while 255 further down still gives Byte. The bit size is 8 even for the Word.
    ids.DeclareNamedConstant(name("LIMIT"), 300, status);
    const uint16_t limit = find("LIMIT");
    EXPECT_EQ(ids.entry(limit).type, type_code::Word);
    EXPECT_EQ(ids.entry(limit).location, 300);
    EXPECT_EQ(ids.GetIdBitSize(limit), 8u);
    // Declaring the constant again changes its value in place. count() is the highest id in use,
    // so its being equal to limit shows that no entry was added. The type stays Word although 5
    // would fit in a Byte.
    ids.DeclareNamedConstant(name("LIMIT"), 5, status);
    EXPECT_EQ(ids.count(), limit);
    EXPECT_EQ(ids.entry(limit).location, 5);
    EXPECT_EQ(ids.entry(limit).type, type_code::Word);
    EXPECT_EQ(status, code::NoErrors);

    ids.DeclareNamedConstant(name("SMALL"), 255, status);
    EXPECT_EQ(ids.entry(find("SMALL")).type, type_code::Byte);

    declare("taken", id_kind::Var);
    // Only a constant may be given a new value this way; a name held by a variable is reported as
    // already used.
    ids.DeclareNamedConstant(name("taken"), 1, status);
    EXPECT_EQ(status, code::IdentifierAlreadyUsed);
}

TEST_F(Identifiers, GeneratedFunctionsAndArrays) {
    const uint16_t f = function("user", {});
    uint16_t mark = 0;
    ids.EnterOrLeaveBlock(true, mark);
    // With the counter reset, the two routines below get code labels 1 and 2, which is what their
    // locations are compared with.
    labels.ResetLabelCounter();

    // The call is made inside a block of a user function, yet the routine has to land at file
    // level. The second argument 0 makes it a separate routine, and 2 is its number of parameters.
    const uint16_t routine = ids.DeclareGeneratedFunction(name("@MUL1616"), 0, 2, type_code::Word);
    const ID_ENTRY& r = ids.entry(routine);
    EXPECT_EQ(r.kind, id_kind::Proc);
    EXPECT_EQ(r.scope, 0);
    EXPECT_EQ(r.type, type_code::Word);
    EXPECT_EQ(r.attributes, AttributeBit(id_attr::Separate));
    // A generated function carries its own id in entries. A function made by DeclareIdentifier
    // starts with 0 there, as the dump test shows.
    EXPECT_EQ(r.entries, routine);
    EXPECT_EQ(r.location, 1);
    for (uint16_t p = routine + 1; p <= routine + 2; ++p) {
        EXPECT_EQ(ids.entry(p).kind, id_kind::Para);
        EXPECT_EQ(ids.entry(p).name, kNoName);
        EXPECT_EQ(ids.entry(p).scope, routine);
        EXPECT_EQ(ids.GetIdBitSize(p), 16u);
    }
    EXPECT_EQ(ids.count(), routine + 2);
    // The table changes scope and block state while it adds the routine. Both must be put back, or
    // the rest of the user's function would be compiled at file level.
    EXPECT_EQ(ids.GetCurrentScope(), f);
    EXPECT_EQ(ids.BlockDepth(), 1);

    // With 0xF4 as second argument the routine is marked Inline and its own type is Byte, while
    // the DWord asked for goes to its parameter, which has 32 bits.
    const uint16_t inlined = ids.DeclareGeneratedFunction(name("@INL"), 0xF4, 0x41, type_code::DWord);
    EXPECT_EQ(ids.entry(inlined).type, type_code::Byte);
    EXPECT_EQ(ids.entry(inlined).attributes, AttributeBit(id_attr::Inline));
    EXPECT_EQ(ids.entry(inlined).location, 2);
    EXPECT_EQ(ids.count(), inlined + 1);  // the low 6 bits of 0x41
    EXPECT_EQ(ids.GetIdBitSize(inlined + 1), 32u);
    EXPECT_EQ(ids.entry(ids.DeclareGeneratedFunction(name("@B"), 1, 0, type_code::Byte)).type, type_code::Byte);

    // Four elements of 8 bits make the 32 bits checked below. With a length of 0 the entry is no
    // array at all: it has no Array attribute and no entries.
    const uint16_t buffer = ids.DeclareGeneratedByteArray("@buffer", 4);
    EXPECT_EQ(ids.entry(buffer).scope, 0);
    EXPECT_EQ(ids.entry(buffer).attributes, AttributeBit(id_attr::Array));
    EXPECT_EQ(ids.entry(buffer).entries, 4);
    EXPECT_EQ(ids.GetIdBitSize(buffer), 32u);
    const uint16_t empty = ids.DeclareGeneratedByteArray("@empty", 0);
    EXPECT_EQ(ids.entry(empty).attributes, 0u);
    EXPECT_EQ(ids.entry(empty).entries, 0);
}

TEST_F(Identifiers, AttributeQuestions) {
    const uint16_t v =
        declare("v", id_kind::Var, type_code::Byte, 8, AttributeBit(id_attr::Vol) | AttributeBit(id_attr::Const));
    EXPECT_TRUE(ids.IsVolatileId(v));
    EXPECT_TRUE(ids.IsConstId(v));
    EXPECT_FALSE(ids.IdHasAttribute(id_attr::Ptr, v));
    // The attributes are a 32-bit set, so number 40 has no bit in it. The answer must be false and
    // not come from a shift past the width.
    EXPECT_FALSE(ids.IdHasAttribute(40, v));
    EXPECT_FALSE(ids.IdHasAttribute(id_attr::Vol, 8));
    // Numbers below 17 are type codes. A pointer type answers the Ptr question through its flag,
    // without any table entry behind it.
    EXPECT_TRUE(ids.IdHasAttribute(id_attr::Ptr, type_code::PointerToByteType));
    // With the pointer flag added, the number means a pointer to v. The volatility of v must not
    // pass to the pointer.
    EXPECT_FALSE(ids.IdHasAttribute(id_attr::Vol, static_cast<uint16_t>(v | type_code::PointerFlag)));
    ids.SetIdAttribute(id_attr::Ptr, v);
    EXPECT_TRUE(ids.IdHasAttribute(id_attr::Ptr, v));
    EXPECT_EQ(ids.GetIdAttributesByName(name("v")) & AttributeBit(id_attr::Ptr), AttributeBit(id_attr::Ptr));
    EXPECT_EQ(ids.GetIdAttributesByName(name("nothing")), 0u);
    EXPECT_EQ(ids.ScopePrefixOfId(v), "v.");
    EXPECT_EQ(ids.ScopePrefixOfId(0), "");
}

TEST_F(Identifiers, LocalAndParameterBytes) {
    // The file-level variable, the static one and the constant take no part in the local total,
    // but the variable of the closed block does. Rounding each local to whole bytes would give 1 +
    // 1 + 2 + 1 = 5 instead of 4.
    declare("global", id_kind::Var, type_code::DWord, 32);
    const uint16_t f = function("f", {"a"});
    declare("b", id_kind::Para, type_code::Bit, 1, 0, f);
    declare("bit1", id_kind::Var, type_code::Bit, 1);
    declare("bit2", id_kind::Var, type_code::Bit, 1);
    declare("word", id_kind::Var, type_code::Word, 16);
    declare("kept", id_kind::Var, type_code::Byte, 8, AttributeBit(id_attr::Static));
    declare("table", id_kind::Var, type_code::Byte, 8, AttributeBit(id_attr::Const));
    uint16_t mark = 0;
    ids.EnterOrLeaveBlock(true, mark);
    declare("inner", id_kind::Var, type_code::Byte, 8);
    ids.EnterOrLeaveBlock(false, mark);
    EXPECT_EQ(ids.LocalVariableBytes(), 4u);  // 1 + 1 + 16 + 8 bits, rounded once
    EXPECT_EQ(ids.ParameterBytes(), 3u);      // Word a and the bit b made a Byte
}

TEST_F(Identifiers, PendingTypeReferencesAreFilledWhenTheTypeIsDeclared) {
    // The name is noted before the element that needs it is declared with type 0. When node is
    // declared, the table writes its id into that element, which is how a struct can point to a
    // type that comes later.
    ids.AddPendingTypeRef(name("node"));
    const uint16_t next = declare("next", id_kind::Elem, 0, 16, AttributeBit(id_attr::Ptr));
    const uint16_t node = declare("node", id_kind::Stru, 0, 0);
    EXPECT_EQ(ids.entry(next).type, node);
    const uint16_t another = declare("node", id_kind::Type, node, 0);
    EXPECT_EQ(ids.entry(next).type, node);  // used once
    EXPECT_NE(another, node);
}

TEST_F(Identifiers, TheReferencedFlagKeepsTheDeclarationPosition) {
    const uint16_t v = declare("v", id_kind::Var);
    // The numbers all differ, so two fields swapped by the table would show up in the checks
    // below.
    ids.side(v).declaredAt = SourcePosition{3, 12, 40, 1, 5};
    EXPECT_FALSE(ids.IsReferenced(v));
    // Called only for its side effect: a successful look-up marks the entry as referenced. The
    // mark must not disturb the position stored beside it.
    find("v");
    EXPECT_TRUE(ids.IsReferenced(v));
    const SourcePosition& at = ids.DeclarationPosition(v);
    EXPECT_EQ(at.line, 12);
    EXPECT_EQ(at.globalLine, 40);
    EXPECT_EQ(at.file, 1);
    EXPECT_EQ(at.column, 5);
}

TEST_F(Identifiers, TheTableGrowsToItsLimitAndThenStops) {
    const uint16_t first = declare("v0", id_kind::Var);
    // The 2100 variables take ids 17 to 2116, enough to make the table grow several times over.
    // The first and last are then looked up by name to show that growing lost or renumbered
    // nothing.
    for (int k = 1; k < 2100; ++k) declare("v" + std::to_string(k), id_kind::Var);
    EXPECT_EQ(find("v0"), first);
    EXPECT_EQ(find("v2099"), first + 2099);
    while (ids.count() < kMaxId) ids.DeclareIdentifier(kNoName, id_kind::Var, type_code::Byte, 0, 8, 0);
    try {
        // kMaxId is the last id that can be given out. One more declaration raises the limit
        // error, and the import call below must stop at the same point without changing the count.
        ids.DeclareIdentifier(kNoName, id_kind::Var, type_code::Byte, 0, 8, 0);
        FAIL() << "no error";
    } catch (const Ecerror& error) {
        EXPECT_EQ(error.code(), code::CompilerLimitReached);
    }
    EXPECT_THROW(ids.AddIdentifierEntry(ID_ENTRY()), Ecerror);
    EXPECT_EQ(ids.count(), kMaxId);
}

TEST_F(Identifiers, ImportedEntriesAndThePackedLayout) {
    // Most fields have two different bytes, so swapped bytes or fields out of order show up in the
    // packed form. Each number is stored low byte first: 0x1234 becomes 34 12, and the four
    // attribute bytes come last, after the kind.
    ID_ENTRY e;
    e.name = 0x1234;
    e.scope = 0x0011;
    e.parent = 0x2233;
    e.type = 0x800A;
    e.entries = 7;
    e.location = 0xABCD;
    e.bits = 0x0102;
    e.kind = id_kind::Proc;
    e.attributes = 0x00C00201;
    const std::array<uint8_t, kIdEntrySize> packed = PackIdEntry(e);
    const std::array<uint8_t, kIdEntrySize> expected = {0x34, 0x12, 0x11, 0x00, 0x33, 0x22, 0x0A, 0x80, 0x07, 0x00,
                                                        0xCD, 0xAB, 0x02, 0x01, 0x04, 0x01, 0x02, 0xC0, 0x00};
    EXPECT_EQ(packed, expected);
    EXPECT_EQ(UnpackIdEntry(packed), e);

    // Adding an entry does not keep its entries value of 7. A function gets its own new id there
    // and a variable gets 0, while the location is taken over as it is.
    const uint16_t function = ids.AddIdentifierEntry(e);
    EXPECT_EQ(ids.entry(function).entries, function);
    e.kind = id_kind::Var;
    const uint16_t variable = ids.AddIdentifierEntry(e);
    EXPECT_EQ(ids.entry(variable).entries, 0);
    EXPECT_EQ(ids.entry(variable).location, 0xABCD);
}

TEST_F(Identifiers, MemoryTypes) {
    MemoryTypeRecord record;
    record.name = name("eeprom");
    record.readFunction = name("read_ext");
    record.writeFunction = name("write_ext");
    // The first memory type gets index 1, which leaves 0 to mean none, as CurrentMemoryType shows
    // before one is chosen.
    const uint8_t index = ids.AppendMemoryType(record);
    EXPECT_EQ(index, 1);
    const uint16_t type = declare("eeprom", id_kind::TypeM, 0, 0);
    // The type name's entry links to the memory type through its location. The flag passed to
    // IsTypemodName below decides whether the call only asks or also makes that type the current
    // one.
    ids.entry(type).location = index;
    EXPECT_TRUE(ids.IsTypemodName(name("eeprom"), false));
    EXPECT_EQ(ids.CurrentMemoryType(), 0);
    EXPECT_TRUE(ids.IsTypemodName(name("eeprom"), true));
    EXPECT_EQ(ids.CurrentMemoryType(), 1);
    // The second argument picks the function, 1 for reading and 2 for writing. An index with no
    // record behind it gives 0.
    EXPECT_EQ(ids.TypemodAccessFunction(1, 1), name("read_ext"));
    EXPECT_EQ(ids.TypemodAccessFunction(1, 2), name("write_ext"));
    EXPECT_EQ(ids.TypemodAccessFunction(2, 1), 0);

    const uint16_t v = declare("v", id_kind::Var, type_code::Byte, 8, AttributeBit(id_attr::TypeM));
    ids.side(v).memoryType = 1;
    ids.entry(v).location = 0x0010;
    // The memory type goes above the 16-bit location: index 1 and location 0x0010 make 0x00010010.
    // The type's own entry has no TypeM attribute and gives 0.
    EXPECT_EQ(ids.TypemodAddressOfId(v), 0x00010010u);
    EXPECT_EQ(ids.TypemodAddressOfId(type), 0u);
}

TEST_F(Identifiers, DumpForTheDiagnosticLog) {
    const uint16_t v =
        declare("counter", id_kind::Var, type_code::Word, 16,
                AttributeBit(id_attr::Static) | AttributeBit(id_attr::TypeM) | AttributeBit(id_attr::Vol));
    ids.entry(v).location = 0x20;
    const uint16_t f = function("f", {});
    // Type 300 is neither a type code nor an id in this table, so the dump prints the plain
    // number.
    declare("p", id_kind::Para, 300, 8, 0, f);
    // An entry without a name is printed as FFFF. Its size of 65536 shows that the bits column is
    // not cut to 16 bits.
    ids.DeclareIdentifier(kNoName, id_kind::Subs, 3, v, 0x10000, 0);
    std::ostringstream dump;
    ids.DumpIdentifierTable(dump);
    // The text is compared exactly, padding and trailing blanks included. Entries that were never
    // placed show 65535 as location, and attributes are listed in a fixed order, Static before Vol
    // before TypeM.
    EXPECT_EQ(dump.str(),
              " #   --ID--       Parent    SCOPE KIND  TYPE  ENTRIES  LOCATION BITS ATTRIBS\n"
              " 17   counter                     0      0  Var   Word     0        32     16 Static Vol  TypeM\n"
              " 18   f                           0      0  Proc  Byte     0     65535      8 \n"
              " 19   p                          18     18  Para   300     0     65535      8 \n"
              " 20   FFFF             17     18  Subs  Bits     0     65535  65536 \n");
}

}  // namespace
}  // namespace zul::compiler
