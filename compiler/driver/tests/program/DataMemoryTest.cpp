// Data-memory allocation on the PIC18F452 of the staged devices.dat (RAM 0x000 to 0x5FF, the
// compiler's scratch bytes at 0x000): first-fit bits and bytes, the file-level and per-procedure
// passes, the interrupt save area, fixed addresses and aliases, #TYPEMOD memory types, and what a
// variable without room leaves behind. Expected addresses follow from those facts and the placement
// rules, not from an earlier run.
#include "PlacedPartFixture.h"

namespace zul::compiler {
namespace {

constexpr uint32_t bit(int n) { return AttributeBit(n); }

class Allocation : public test::PlacedPart {};

// --- the file-level pass ----------------------------------------------------------------------------

TEST_F(Allocation, BitsShareAByteAndByteVariablesTakeWholeFreeBytes) {
    const uint16_t a = var("a", 1);
    const uint16_t b = var("b", 1);
    const uint16_t c = var("c", 8);
    const uint16_t w = var("w", 16);
    const uint16_t d = var("d", 1);
    EXPECT_EQ(globals(), kNoInterruptArea);
    EXPECT_EQ(status, code::NoErrors);
    // 0x000 and 0x001 are the scratch bytes: the first free byte is 0x002.
    EXPECT_EQ(location(a), 0x002 * 8 + 0);
    EXPECT_EQ(location(b), 0x002 * 8 + 1);
    EXPECT_EQ(location(c), 0x003);
    EXPECT_EQ(location(w), 0x004);
    EXPECT_EQ(location(d), 0x002 * 8 + 2);  // the byte of bits still has room
    EXPECT_EQ(memory.workingMap()[0x002], 0b111);
    EXPECT_EQ(memory.workingMap()[0x005], 255);
    EXPECT_EQ(memory.workingMap()[0x006], 0);
    EXPECT_EQ(memory.top(), 0x5FF);
}

TEST_F(Allocation, WhatTheFileLevelPassPlacesAndLeaves) {
    const uint16_t bank1 = var("bank1", 8, bit(id_attr::Bank1));
    const uint16_t plain = var("plain", 8);
    const uint16_t constant = var("table", 8, bit(id_attr::Const));
    const uint16_t fixed = var("fixed", 8, bit(id_attr::All));
    ids.entry(fixed).location = 0x30;
    const uint16_t f = function("f");
    const uint16_t automatic = var("automatic", 8);
    const uint16_t keeps = var("keeps", 8, bit(id_attr::Static));
    globals();
    EXPECT_EQ(location(bank1), 0x100);  // even though lower RAM is free
    EXPECT_EQ(location(plain), 0x002);
    EXPECT_EQ(location(keeps), 0x003);  // a static local goes with the file-level variables
    EXPECT_EQ(location(automatic), kNotPlaced);
    EXPECT_EQ(location(constant), kNotPlaced);
    EXPECT_EQ(location(fixed), 0x30);
    EXPECT_EQ(ids.entry(f).location, kNotPlaced);
}

TEST_F(Allocation, TheInterruptSaveAreaComesFirstAndMovesTheGlobals) {
    const uint16_t x = var("x", 8);
    EXPECT_EQ(globals(14), 0x002);
    EXPECT_EQ(memory.interruptAreaAddress(), 0x002);
    EXPECT_EQ(memory.interruptAreaSize(), 14);
    EXPECT_EQ(location(x), 0x002 + 14);
}

TEST_F(Allocation, HighMarkIsKeptByAllocationsStartingAt0x80) {
    globals();
    uint16_t skips = 0;
    const uint16_t before = memory.highMark();
    EXPECT_EQ(memory.AllocateBytes(0x80, memory.top(), 2, status, skips), 0x80);
    EXPECT_EQ(memory.highMark(), before);
    EXPECT_EQ(memory.workingMap()[0x81], 255);
    EXPECT_EQ(memory.AllocateBytes(0x7F, memory.top(), 4, status, skips), 0x82);
    EXPECT_EQ(memory.highMark(), 0x85);
    EXPECT_EQ(status, code::NoErrors);
}

TEST_F(Allocation, ByteSearchCountsCandidatesPassedOver) {
    // Free runs of 2 and 1 bytes before a run of 3: 0x10 0x11 | 0x13 | 0x15 0x16 0x17.
    for (uint16_t a = 0x002; a < 0x010; ++a) session.part().ReserveRamByte(a);
    for (uint16_t a : {0x12, 0x14}) session.part().ReserveRamByte(a);
    globals();
    uint16_t skips = 1;
    EXPECT_EQ(memory.AllocateBytes(0x010, memory.top(), 3, status, skips), 0x15);
    EXPECT_EQ(skips, 3);  // 0x10, 0x11 and 0x13
    uint16_t more = 5;
    memory.AllocateBytes(0x018, memory.top(), 1, status, more);
    EXPECT_EQ(more, 5);  // the larger of the two counts
    EXPECT_EQ(status, code::NoErrors);
    EXPECT_EQ(memory.AllocateBytes(0x100, 0x101, 3, status, more), 0);
    EXPECT_EQ(status, code::NotEnoughRam);
    EXPECT_EQ(memory.AllocateBytes(0x100, 0x101, 0, status, more), 0);
    EXPECT_EQ(memory.workingMap()[0x100], 0);
}

// After error 63 the table shows the truth: the variable that did not fit is marked, every other one
// keeps the address it got.
TEST_F(Allocation, AVariableWithoutRoomDoesNotTakeTheOthersWithIt) {
    const uint16_t first = var("first", 8);
    const uint16_t huge = var("huge", 0x700 * 8);
    const uint16_t after = var("after", 16);
    const uint16_t flag = var("flag", 1);
    globals();
    EXPECT_EQ(status, code::NotEnoughRam);
    EXPECT_EQ(location(first), 0x002);
    EXPECT_FALSE(noRoom(first));
    EXPECT_TRUE(noRoom(huge));
    EXPECT_EQ(location(huge), 0);
    EXPECT_EQ(location(after), 0x003);
    EXPECT_FALSE(noRoom(after));
    EXPECT_EQ(location(flag), 0x005 * 8);
    EXPECT_FALSE(noRoom(flag));
}

// --- the per-procedure pass -------------------------------------------------------------------------

TEST_F(Allocation, LocalsStartAboveTheGlobalsAfterTheBytesToSkip) {
    var("g", 8);  // 0x002
    const uint16_t f = function("f");
    const uint16_t p = ids.DeclareIdentifier(name("p"), id_kind::Para, type_code::Word, f, 16, 0);
    const uint16_t l = var("l", 8);
    const uint16_t flag = var("flag", 1);
    const uint16_t ref = ids.DeclareIdentifier(name("r"), id_kind::Para, type_code::Byte, f, 8, bit(id_attr::Refi));
    const uint16_t other = function("other");
    const uint16_t elsewhere = var("elsewhere", 8);
    globals();
    // The committed mark is the global's 0x002: locals start at 0x003, three bytes skipped.
    EXPECT_EQ(locals(f, 3).skips, 0);
    EXPECT_EQ(status, code::NoErrors);
    EXPECT_EQ(location(p), 0x006);
    EXPECT_EQ(location(l), 0x008);
    EXPECT_EQ(location(flag), 0x009 * 8);
    EXPECT_EQ(location(ref), kNotPlaced);
    EXPECT_EQ(location(elsewhere), kNotPlaced);

    // Another procedure never active with f starts from the committed map again: the same bytes.
    locals(other);
    EXPECT_EQ(location(elsewhere), 0x003);
    // The ever-used map keeps what either used.
    EXPECT_EQ(memory.everUsedMap()[0x008], 255);
    EXPECT_EQ(memory.everUsedMap()[0x00A], 0);
}

TEST_F(Allocation, ScratchBytesAreConsecutiveOnlyWithTheLargeScratch) {
    // 0x002 to 0x004 free, then holes: 0x005, 0x007 ... 0x01F are reserved.
    for (uint16_t a = 0x005; a < 0x020; a += 2) session.part().ReserveRamByte(a);
    const uint16_t f = function("f");
    globals();
    // No globals: the committed mark is the first run of three free bytes, 0x002; locals from 0x003.
    Locals separate = locals(f, 0, 4);
    EXPECT_EQ(separate.scratch, (std::vector<uint16_t>{0x003, 0x004, 0x006, 0x008}));
    EXPECT_EQ(separate.skips, 0);

    session.part().UseLargeScratch();
    Locals consecutive = locals(f, 0, 4);
    EXPECT_EQ(consecutive.scratch, (std::vector<uint16_t>{0x020, 0x021, 0x022, 0x023}));
    EXPECT_EQ(consecutive.skips, 15);  // 0x003, 0x004, then 0x006, 0x008 ... 0x01E
    EXPECT_EQ(status, code::NoErrors);
}

TEST_F(Allocation, LocalsFromTheSavedMapIgnoreTheGlobals) {
    var("g", 8);
    const uint16_t isr = function("isr");
    const uint16_t l = var("l", 8);
    EXPECT_EQ(globals(4), 0x002);  // save area 0x002..0x005, g at 0x006
    locals(isr, kLocalsFromSavedMap);
    // The saved mark is the save area's last byte.
    EXPECT_EQ(location(l), 0x006);
}

// --- fixed addresses and aliases --------------------------------------------------------------------

TEST_F(Allocation, AddressFormDeclaresAFixedByte) {
    EXPECT_EQ(memory.DeclareLocatedVariable(false, name("PORTB"), 0, status, 0xF81), 1);
    const uint16_t id = ids.FindIdentifierAnyScope(name("PORTB"));
    ASSERT_NE(id, 0);
    EXPECT_EQ(ids.entry(id).attributes, bit(id_attr::All));
    EXPECT_EQ(ids.entry(id).location, 0xF81);
    EXPECT_EQ(ids.entry(id).type, type_code::Byte);

    // An existing variable is moved; a bit field size becomes a byte.
    const uint16_t x = ids.DeclareIdentifier(name("x"), id_kind::Var, 3, 0, 3, 0);
    EXPECT_EQ(memory.DeclareLocatedVariable(false, name("x"), 0, status, 0x40), 1);
    EXPECT_EQ(location(x), 0x40);
    EXPECT_EQ(ids.GetIdBitSize(x), 8u);
    const uint16_t w = var("w", 16);
    EXPECT_EQ(memory.DeclareLocatedVariable(false, name("w"), 0, status, 0x50), 2);
    EXPECT_TRUE(ids.IdHasAttribute(id_attr::All, w));
    EXPECT_EQ(status, code::NoErrors);
}

TEST_F(Allocation, AliasesArePlacedAfterTheirTargets) {
    const uint16_t statusReg = var("status", 8);
    const uint16_t word = var("word", 16);
    EXPECT_EQ(memory.DeclareLocatedVariable(true, name("zero"), name("status"), status, 2), 1);
    EXPECT_EQ(memory.DeclareLocatedVariable(false, name("high"), name("word"), status, 1), 1);
    const uint16_t zero = ids.FindIdentifierAnyScope(name("zero"));
    const uint16_t high = ids.FindIdentifierAnyScope(name("high"));
    EXPECT_EQ(location(zero), statusReg);  // the target's id until phase C
    globals();
    memory.PlaceReturnAndAliases();
    EXPECT_EQ(location(statusReg), 0x002);
    EXPECT_EQ(location(word), 0x003);
    EXPECT_EQ(location(zero), 0x002 * 8 + 2);
    EXPECT_EQ(location(high), 0x004);
    EXPECT_EQ(status, code::NoErrors);
}

TEST_F(Allocation, AnAliasOfALaterAliasFindsTheFinalAddress) {
    const uint16_t a = var("a", 8);
    const uint16_t b = var("b", 8);
    const uint16_t c = var("c", 8);
    memory.DeclareLocatedVariable(false, name("a"), name("b"), status, 1);  // a = b + 1
    memory.DeclareLocatedVariable(false, name("b"), name("c"), status, 2);  // b = c + 2
    globals();
    memory.PlaceReturnAndAliases();
    EXPECT_EQ(location(c), 0x002);
    EXPECT_EQ(location(b), 0x004);
    EXPECT_EQ(location(a), 0x005);
    EXPECT_EQ(status, code::NoErrors);
}

TEST_F(Allocation, LocatingNeverRewritesAFunctionOrAConstant) {
    const uint16_t f = function("f");
    ids.SetCurrentScope(0);
    ids.entry(f).location = 20;
    uint8_t named = code::NoErrors;
    ids.DeclareNamedConstant(name("LIMIT"), 7, named);
    const uint16_t limit = ids.FindIdentifierAnyScope(name("LIMIT"));
    var("v", 8);

    const struct {
        const char* name;
        const char* target;
    } cases[] = {{"f", nullptr}, {"f", "v"}, {"LIMIT", nullptr}, {"LIMIT", "v"}};
    for (const auto& c : cases) {
        uint8_t st = code::NoErrors;
        EXPECT_EQ(memory.DeclareLocatedVariable(false, name(c.name), c.target ? name(c.target) : 0, st, 0x33), 0);
        EXPECT_EQ(st, code::IdentifierAlreadyUsed) << c.name;
    }
    EXPECT_EQ(location(f), 20);
    EXPECT_EQ(location(limit), 7);
    EXPECT_EQ(ids.entry(f).attributes, 0u);

    uint8_t st = code::NoErrors;
    memory.DeclareLocatedVariable(false, name("alias"), name("f"), st, 0);
    EXPECT_EQ(st, code::ExpectingVariable);
    st = code::NoErrors;
    memory.DeclareLocatedVariable(false, name("alias"), name("nothing"), st, 0);
    EXPECT_EQ(st, code::UndefinedIdentifier);
    st = code::NoErrors;
    var("onebit", 1);
    memory.DeclareLocatedVariable(false, name("alias"), name("onebit"), st, 0);
    EXPECT_EQ(st, code::BitNotPermitted);
}

TEST_F(Allocation, TheAliasStepPassesOverImportedFunctions) {
    const uint16_t g = var("g", 8);
    // An imported function carries the alias bit; its LOCATION is a code label that looks like an id.
    const uint16_t imported = ids.DeclareGeneratedFunction(name("extfn"), 0, 0, type_code::Byte);
    ids.SetIdAttribute(id_attr::Al, imported);
    ids.entry(imported).location = g;
    globals();
    memory.PlaceReturnAndAliases();
    EXPECT_EQ(location(imported), g);
}

TEST_F(Allocation, ReturnValueLivesInTheScratchArea) {
    const uint16_t r = ids.DeclareIdentifier(name("_RETURN_"), id_kind::Var, type_code::Byte, 0, 8, bit(id_attr::Al));
    const uint16_t x = var("x", 8);
    globals();
    memory.PlaceReturnAndAliases();
    EXPECT_EQ(location(r), 0x001);
    EXPECT_EQ(ids.entry(r).attributes, bit(id_attr::All));
    EXPECT_EQ(location(x), 0x002);
}

TEST_F(Allocation, TwiceLocatedIsAnError) {
    memory.DeclareLocatedVariable(false, name("a"), 0, status, 0x20);
    var("t", 8);
    memory.DeclareLocatedVariable(false, name("a"), name("t"), status, 0);
    EXPECT_EQ(status, code::IdentifierAlreadyUsed);
}

// --- #TYPEMOD --------------------------------------------------------------------------------------

MemoryTypeRecord memoryType(std::initializer_list<std::pair<uint32_t, uint32_t>> ranges, uint16_t read = 0,
                            uint16_t write = 0, uint8_t kind = 3) {
    MemoryTypeRecord record;
    record.kind = kind;
    record.readFunction = read;
    record.writeFunction = write;
    for (const auto& [start, length] : ranges) record.ranges[record.rangeCount++] = {start, length, 0};
    return record;
}

TEST_F(Allocation, TypemodDeclarationsAreChecked) {
    const uint16_t reader = function("rd");
    for (const char* p : {"a", "b", "c"}) ids.DeclareIdentifier(name(p), id_kind::Para, type_code::Byte, reader, 8, 0);
    const uint16_t lacking = function("wr");
    ids.DeclareIdentifier(name("a"), id_kind::Para, type_code::Byte, lacking, 8, 0);
    ids.SetCurrentScope(0);

    const struct {
        const char* name;
        MemoryTypeRecord record;
        uint8_t expected;
    } cases[] = {
        {"m1", memoryType({{0x100, 0x10}, {0x108, 4}}), code::TypemodRangeInvalid},
        {"m2", memoryType({{0x100, 0x10}, {0x100, 4}}), code::TypemodRangeInvalid},
        {"m3", memoryType({{0x100, 0x10}}, name("rd"), 0, 1), code::TypemodFunctionIncorrect},
        {"m4", memoryType({{0x100, 0x10}}, 0, name("rd"), 0), code::TypemodFunctionIncorrect},
        {"m5", memoryType({{0x100, 0x10}}, name("wr")), code::TypemodRangeInvalid},
        {"m6", memoryType({{0x100, 0x10}}, name("nothing")), code::TypemodRangeInvalid},
        {"rd", memoryType({{0x100, 0x10}}), code::IdentifierAlreadyUsed},
        {"m7", memoryType({{0x100, 0x10}, {0x200, 4}}, name("rd")), code::NoErrors},
    };
    for (const auto& c : cases) {
        uint8_t st = code::NoErrors;
        memory.DeclareTypemod(name(c.name), c.record, st);
        EXPECT_EQ(st, c.expected) << c.name;
    }
    const uint16_t m7 = ids.FindIdentifierAnyScope(name("m7"));
    ASSERT_NE(m7, 0);
    EXPECT_EQ(ids.entry(m7).kind, id_kind::TypeM);
    EXPECT_EQ(ids.MemoryType(static_cast<uint8_t>(location(m7))).readFunction, name("rd"));
}

TEST_F(Allocation, AnAccessedMemoryTypeKeepsItsVariablesOutOfRam) {
    const uint16_t reader = function("rd");
    for (const char* p : {"a", "b", "c"}) ids.DeclareIdentifier(name(p), id_kind::Para, type_code::Byte, reader, 8, 0);
    ids.SetCurrentScope(0);
    memory.DeclareTypemod(name("ext"), memoryType({{0x1000, 2}, {0x2000, 8}}, name("rd")), status);
    ASSERT_TRUE(ids.IsTypemodName(name("ext"), true));
    const uint16_t small = var("small", 8, bit(id_attr::TypeM));
    memory.PlaceInTypemod(small, status);
    const uint16_t word = var("word", 16, bit(id_attr::TypeM));
    memory.PlaceInTypemod(word, status);
    const uint16_t big = var("big", 16, bit(id_attr::TypeM));
    memory.PlaceInTypemod(big, status);
    const uint16_t ram = var("ram", 8);
    EXPECT_EQ(location(small), 0x1000);
    EXPECT_EQ(location(word), 0x2000);  // one byte left in the first range: too little
    EXPECT_EQ(location(big), 0x2002);
    EXPECT_EQ(ids.side(big).memoryType, ids.CurrentMemoryType());
    EXPECT_TRUE(ids.IdHasAttribute(id_attr::TypeM, big));
    globals();
    EXPECT_EQ(location(word), 0x2000);  // the RAM pass left them alone
    EXPECT_EQ(location(ram), 0x002);

    const uint16_t none = var("none", 8 * 8, bit(id_attr::TypeM));
    memory.PlaceInTypemod(none, status);
    EXPECT_EQ(status, code::NotEnoughRam);
    EXPECT_TRUE(noRoom(none));
}

TEST_F(Allocation, AnOrdinaryMemoryTypeIsReservedRam) {
    memory.DeclareTypemod(name("fast"), memoryType({{0x020, 4}}), status);
    ASSERT_EQ(status, code::NoErrors);
    ids.IsTypemodName(name("fast"), true);
    const uint16_t v = var("v", 16, bit(id_attr::TypeM));
    memory.PlaceInTypemod(v, status);
    EXPECT_EQ(location(v), 0x020);
    EXPECT_FALSE(ids.IdHasAttribute(id_attr::TypeM, v));
    EXPECT_TRUE(ids.IdHasAttribute(id_attr::All, v));
    EXPECT_EQ(session.part().RamMap()[0x023], 255);
    EXPECT_EQ(session.part().RamMap()[0x024], 0);
}

// --- counts -----------------------------------------------------------------------------------------

TEST_F(Allocation, UsageCountsComeFromTheMaps) {
    session.part().ReserveRamByte(0x100);
    var("g", 16);
    const uint16_t f = function("f");
    var("l", 8 * 10);
    globals();
    locals(f);
    const RamUsageCounts counts = memory.GetRamUsageCounts();
    EXPECT_EQ(counts.total, 0x600u);                 // 1535 free in the part map plus the one reserved
    EXPECT_EQ(counts.freeAfterGlobals, 0x600u - 5);  // scratch 2, reserved 1, g 2
    EXPECT_EQ(counts.neverUsed, 0x600u - 5 - 10);
    EXPECT_EQ(memory.UsedRamExtent(), 4096);
}

}  // namespace
}  // namespace zul::compiler
