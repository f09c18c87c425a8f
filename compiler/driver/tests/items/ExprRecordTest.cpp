// Expression records: growth, the scratch pool, constant slots, type helpers, the label counter and
// the text dump.
#include "Pic18Session.h"

#include "CodeLabels.h"
#include "ErrorTable.h"
#include "ExprRecord.h"
#include "SelectedPart.h"
#include "SessionPrograms.h"
#include "Types.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zul::compiler {
namespace {

using namespace type_code;
namespace ok = operand_kind;

// Builds expression records item by item with the push functions and checks what each operation
// leaves in them. Items count from 1 and top is the last one in use; scratch marks the byte
// positions that temporaries hold now, and max remembers the highest position reached.
// AllocScratch and FreeScratch work on those marks while a record is built, and
// FitScratchPositions later renumbers the temporaries in the finished items. Errors come back
// through the shared status byte, so a test that goes on after a failure resets it along with the
// record.
class ExprRecordTest : public ::testing::Test {
protected:
    void SetUp() override { InitExprRecord(record); }
    // Sets the marks directly, without AllocScratch, so max stays as it was.
    void markScratch(std::initializer_list<unsigned> positions) {
        for (unsigned p : positions) record.scratch.set(p);
    }
    std::string dump() {
        std::ostringstream out;
        DumpExprRecord(out, record);
        return out.str();
    }

    // Must stand before types, which refers to the program inside it.
    test::Pic18Session part;
    const Types& types = part.parse.program().types();
    EXPR_RECORD record;
    uint8_t status = code::NoErrors;
};

TEST_F(ExprRecordTest, ARecordGrowsByAThousandItemsAndPushesEmptyItems) {
    EXPECT_EQ(record.length(), 150);
    // Fills the record to its last item; growth happens when one more is needed, not when it
    // becomes full.
    for (int i = 0; i < 150; ++i) PushAssign(record, NewWOperand(), NewConstOperand(i));
    EXPECT_EQ(record.length(), 150);
    PushExprItem(record);
    EXPECT_EQ(record.top, 151);
    // The 151st item adds room for a thousand more: 150 + 1000.
    EXPECT_EQ(record.length(), 1150);
    EXPECT_EQ(record.topItem(), PR_ITEM{});
    // An empty item is not typeless: its operands start out as Byte.
    EXPECT_EQ(record.topItem().a.type, Byte);

    // Works on a record already in use and empties it as well as resizing it.
    InitExprRecordLarge(record, 2000);
    EXPECT_EQ(record.top, 0);
    EXPECT_EQ(record.length(), 2000);
}

TEST_F(ExprRecordTest, AllocScratchTakesTheFirstRunThatHoldsTheValue) {
    // A value takes consecutive byte positions, and bit types take a whole position too: with 1 in
    // use, a Bit goes to 2. With 1 to 30 in use, a DWord gets 31 to 34.
    const struct {
        std::initializer_list<unsigned> used;
        uint16_t type;
        uint8_t position;
        uint8_t status;
    } cases[] = {
        {{}, Byte, 1, code::NoErrors},
        {{1, 3}, Word, 4, code::NoErrors},  // position 2 alone is too short
        {{2}, DWord, 3, code::NoErrors},
        // Past position 32 while the record is built: FitScratchPositions lays the temporaries out
        // within 32 when it is stored.
        {{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
          16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30},
         DWord,
         31,
         code::NoErrors},
        {{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
          16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30},
         Word,
         31,
         code::NoErrors},
        {{1}, Bit, 2, code::NoErrors},
        {{1}, 3, 2, code::NoErrors},
        {{1, 2}, Float, 3, code::NoErrors},
    };
    for (const auto& c : cases) {
        // AllocScratch marks what it hands out, so each case needs a fresh record.
        InitExprRecord(record);
        markScratch(c.used);
        status = code::NoErrors;
        EXPECT_EQ(AllocScratch(record, types, c.type, status), c.position) << c.type;
        EXPECT_EQ(status, c.status) << c.type;
    }
    // Every position a record may hand out while it is built is in use.
    InitExprRecord(record);
    for (unsigned p = 1; p <= kScratchPositionsWhileBuilding; ++p) record.scratch.set(p);
    status = code::NoErrors;
    // Positions start at 1, which leaves 0 to mean that nothing was handed out.
    EXPECT_EQ(AllocScratch(record, types, Byte, status), 0);
    EXPECT_EQ(status, code::ExpressionTooComplex);
}

// Temporaries handed out past position 32 are laid out again by where in the items each is used:
// those used in items apart share positions, those used over overlapping items do not; a jump back
// makes a temporary used within the loop live over all of it; a call keeps what is live over it
// below the callee's frame. A record within 32 is left as it is.
class FitScratchPositionsTest : public ExprRecordTest {
protected:
    // A value of the type made in a temporary at p (MOVE Dyn(p) := 1).
    void make(uint8_t p, uint16_t type = DWord) {
        // The position is chosen by the test and not by AllocScratch, so the temporary can be put
        // past 32 and max has to be raised by hand.
        PushAssign(record, NewScratchOperandTyped(p, type), NewConstOperandTyped(1, type));
        raise(p, type);
    }
    // The temporary at p read (MOVE Var(0x20) := Dyn(p)).
    void use(uint8_t p, uint16_t type = DWord) {
        PushAssign(record, NewVarOperandTyped(0x20, type), NewScratchOperandTyped(p, type));
    }
    void raise(uint8_t p, uint16_t type) {
        // The last byte of the value: a DWord at 37 reaches 40. FitScratchPositions leaves a
        // record alone while max is within 32, so this is what makes it act.
        record.max = static_cast<uint8_t>(std::max<unsigned>(record.max, p + types.TypeByteSize(type) - 1));
    }
    // The positions the temporaries of items first..last name, in order.
    std::vector<int32_t> positions() {
        // A value that is made and then used appears twice, first as the target in operand a and
        // later as the source in operand b.
        std::vector<int32_t> out;
        for (uint16_t i = 1; i <= record.top; ++i)
            for (const OPERAND_RECORD* o : {&record.item(i).a, &record.item(i).b, &record.item(i).c})
                if (o->kind == ok::Dyn) out.push_back(o->value);
        return out;
    }
};

TEST_F(FitScratchPositionsTest, TemporariesUsedApartShareTheirPositions) {
    // The positions 1, 5, up to 37 do not overlap, as if no value had ever been given back.
    for (uint8_t p = 1; p <= 37; p += 4) {  // ten 4-byte values, each read right after it is made
        make(p);
        use(p);
    }
    ASSERT_EQ(record.max, 40);
    FitScratchPositions(record, types, status);
    EXPECT_EQ(status, code::NoErrors);
    // Ten values, each named once when made and once when read, all moved to position 1.
    EXPECT_EQ(positions(), std::vector<int32_t>(20, 1));
    // Lowered from 40 to the four bytes that one value needs.
    EXPECT_EQ(record.max, 4);
}

TEST_F(FitScratchPositionsTest, TemporariesLiveTogetherNeedTheirOwnPositions) {
    make(33, Byte);  // a byte made and read before eight values live at once (32 bytes)
    use(33, Byte);
    // All eight are made before the first is read, so they are live together and fill 32 bytes
    // exactly.
    for (uint8_t p = 1; p <= 29; p += 4) make(p);
    for (uint8_t p = 1; p <= 29; p += 4) use(p);
    FitScratchPositions(record, types, status);
    EXPECT_EQ(status, code::NoErrors);
    // Entries 0 and 1 are the byte, 2 to 9 the eight values as they are made, and 10 to 17 the
    // same values as they are read.
    const std::vector<int32_t> laidOut = positions();
    EXPECT_EQ(laidOut[0], 1);
    // The first long value takes over position 1, because the byte was read for the last time
    // before it was made.
    EXPECT_EQ(laidOut[2], 1);
    EXPECT_EQ(laidOut[9], 29);
    EXPECT_EQ(record.max, 32);

    InitExprRecord(record);
    status = code::NoErrors;
    for (uint8_t p = 1; p <= 33; p += 4) make(p);  // nine: 36 bytes
    for (uint8_t p = 1; p <= 33; p += 4) use(p);
    FitScratchPositions(record, types, status);
    // 36 bytes live at once cannot be placed in 32 by any renumbering.
    EXPECT_EQ(status, code::ExpressionTooComplex);
}

TEST_F(FitScratchPositionsTest, AJumpBackKeepsATemporaryLiveOverTheLoop) {
    make(33, Byte);  // the first value: read in the loop, so live all through it
    PushExprItem(record);
    // The label makes this item the target of the jump below.
    record.topItem().label = 5;  // the loop's head
    use(33, Byte);
    make(40, Byte);
    use(40, Byte);
    // The jump leads back to the item labelled 5, so the read of the first byte can run again
    // after the second byte was written.
    PushJumpToLabel(record, 102, 5);
    FitScratchPositions(record, types, status);
    EXPECT_EQ(status, code::NoErrors);
    // The first byte may not be overwritten inside the loop, so the second one gets position 2.
    EXPECT_EQ(positions(), (std::vector<int32_t>{1, 1, 2, 2}));

    // Without the jump the second value takes the first's position.
    InitExprRecord(record);
    make(33, Byte);
    use(33, Byte);
    make(40, Byte);
    use(40, Byte);
    FitScratchPositions(record, types, status);
    EXPECT_EQ(positions(), (std::vector<int32_t>{1, 1, 1, 1}));
}

TEST_F(FitScratchPositionsTest, ACallKeepsTheTemporariesLiveOverItBelowTheCalleesFrame) {
    make(1, Word);
    use(1, Word);    // dead before the call
    make(40, Word);  // live over the call: read after it
    make(50, Byte);  // the argument
    // The 50 is the argument's position and the start of the callee's frame; it is held in operand
    // b of the call item.
    PushCallStart(record, 100, 50, 200);
    // Reads the argument inside the call, so it has to be renumbered together with the frame
    // start.
    record.item(PushExprItem(record)).a = NewScratchOperandTyped(50, Byte);
    PushCallEnd(record);
    use(40, Word);
    FitScratchPositions(record, types, status);
    EXPECT_EQ(status, code::NoErrors);
    // The word made third is read after the call and keeps 1 and 2, which pushes the argument to
    // 3. The first word was finished earlier and shares position 1.
    EXPECT_EQ(positions(), (std::vector<int32_t>{1, 1, 1, 3, 3, 1}));
    EXPECT_EQ(record.item(5).kind, pr_kind::Function);
    // The frame start is not a Dyn operand and so is missing from positions(); it must still
    // follow the argument from 50 to 3.
    EXPECT_EQ(record.item(5).b.value, 3);  // the frame above the word and the argument
}

TEST_F(FitScratchPositionsTest, ARecordWithinTheLimitIsLeftAsItIs) {
    make(1);
    use(1);
    // A DWord at 29 ends at 32, exactly on the limit.
    make(29);
    use(29);
    FitScratchPositions(record, types, status);
    EXPECT_EQ(status, code::NoErrors);
    // The two values could share position 1, but a record that fits already is not rearranged.
    EXPECT_EQ(positions(), (std::vector<int32_t>{1, 1, 29, 29}));
    EXPECT_EQ(record.max, 32);
}

TEST_F(ExprRecordTest, AllocScratchMarksTheRunAndRaisesMax) {
    EXPECT_EQ(AllocScratch(record, types, DWord, status), 1);
    // A Bit occupies a position of its own after the DWord's 1 to 4.
    EXPECT_EQ(AllocScratch(record, types, Bit, status), 5);
    // Bit n of the set stands for position n; bit 0 is never handed out.
    EXPECT_EQ(record.scratch.to_ulong(), 0b111110ul);
    EXPECT_EQ(record.max, 5);
    EXPECT_EQ(HighestScratchInUse(record), 5);
    EXPECT_EQ(status, code::NoErrors);
}

// Giving back a value's positions frees exactly those positions: a neighbour's stay marked.
TEST_F(ExprRecordTest, FreeScratchGivesBackExactlyTheValuesPositions) {
    const uint8_t word = AllocScratch(record, types, Word, status);
    const uint8_t next = AllocScratch(record, types, Byte, status);
    ASSERT_EQ(word, 1);
    ASSERT_EQ(next, 3);
    // The type tells how many positions to free, so it must be the one the value was allocated
    // with.
    FreeScratch(record, types, word, Word);
    EXPECT_FALSE(record.scratch.test(1));
    EXPECT_FALSE(record.scratch.test(2));
    EXPECT_TRUE(record.scratch.test(3));

    // Two neighbouring marks, to show that freeing one byte leaves the next alone.
    markScratch({5, 6});
    FreeScratch(record, types, 5, Byte);
    EXPECT_FALSE(record.scratch.test(5));
    EXPECT_TRUE(record.scratch.test(6));
    FreeScratch(record, types, 6, Bit);
    EXPECT_FALSE(record.scratch.test(6));
    // Found from the marks: the byte at 3 is the highest still held.
    EXPECT_EQ(HighestScratchInUse(record), 3);
    EXPECT_EQ(record.max, 3);  // max only grows
}

TEST_F(ExprRecordTest, SetConstOperandSlotWidensByteAndWord) {
    PushExprItem(record);
    // Slot 1 is operand b, 2 is c and 0 is a. 300 does not fit in a Byte, so the type becomes
    // Word.
    SetConstOperandSlot(record, 1, 300, Byte);
    EXPECT_EQ(record.topItem().b, NewConstOperandTyped(300, Word));
    SetConstOperandSlot(record, 2, 70000, Byte);
    EXPECT_EQ(record.topItem().c, NewConstOperandTyped(70000, DWord));
    // A signed type is kept as given, even for a value beyond its range.
    SetConstOperandSlot(record, 0, 70000, SWord);
    EXPECT_EQ(record.topItem().a, NewConstOperandTyped(70000, SWord));
    SetConstOperandSlot(record, 4, 1, Byte);  // no such slot
    EXPECT_EQ(record.top, 1);
    // Slot 3 does not touch the current item: it pushes a new one and puts the constant in its
    // operand a.
    SetConstOperandSlot(record, 3, 5, Byte);
    EXPECT_EQ(record.top, 2);
    EXPECT_EQ(record.topItem().a, NewConstOperand(5));
}

TEST_F(ExprRecordTest, TypeHelpers) {
    // The type is the smallest whose byte count holds the magnitude: -255 still gives SByte, and
    // -256 is the first to give SWord.
    const struct {
        int64_t value;
        uint16_t type;
    } constants[] = {{0, Byte},   {255, Byte},   {256, Word},   {65535, Word}, {65536, DWord},
                     {-1, SByte}, {-200, SByte}, {-255, SByte}, {-256, SWord}, {-65536, SDWord}};
    for (const auto& c : constants) EXPECT_EQ(TypeForConstant(c.value), c.type) << c.value;

    EXPECT_EQ(OperandPart(NewConstOperand16(0x1234), 1).value, 0x12);
    EXPECT_EQ(OperandPart(NewConstOperandTyped(-300, SWord), 1).value, -1);
    // For a variable, part 1 is the byte one further on, so the offset grows from 2 to 3.
    EXPECT_EQ(OperandPart(NewVarOperand(40, 2, Word), 1).offset, 3);

    // Type numbers 1 to 7 are bit widths with the mask 2^n - 1, so 3 gives 7; 0 and the numbers
    // from 8 on give a full byte.
    const uint8_t masks[] = {255, 1, 3, 7, 15, 31, 63, 127, 255, 255};
    for (uint16_t t = 0; t < 10; ++t) EXPECT_EQ(BitFieldMask(t), masks[t]) << t;
    EXPECT_EQ(SignedTypeOf(Byte), SByte);
    EXPECT_EQ(SignedTypeOf(Word), SWord);
    EXPECT_EQ(SignedTypeOf(DWord), SDWord);
    // Float has no unsigned partner, so it comes back unchanged.
    EXPECT_EQ(SignedTypeOf(Float), Float);
    // A pointer type is the pointed type with 0x8000 added, and PointedType takes that off again.
    EXPECT_EQ(PointerTypeTo(Word), 0x800A);
    EXPECT_EQ(PointedType(0x800A), Word);

    EXPECT_FALSE(IsPowerOfTwo(0));
    EXPECT_TRUE(IsPowerOfTwo(1));
    EXPECT_TRUE(IsPowerOfTwo(64));
    EXPECT_FALSE(IsPowerOfTwo(6));
    // Zero has no logarithm, but 0 is returned for it just as for 1, so a caller that must tell
    // them apart has to test first.
    EXPECT_EQ(Log2Floor(0), 0);
    EXPECT_EQ(Log2Floor(1), 0);
    EXPECT_EQ(Log2Floor(8), 3);
    EXPECT_EQ(Log2Floor(9), 3);

    EXPECT_TRUE(AreTypesCompatible(Byte, Word));
    EXPECT_TRUE(AreTypesCompatible(SByte, SByte));
    // Pointers to different types count as compatible with each other; a pointer and a plain
    // integer do not.
    EXPECT_TRUE(AreTypesCompatible(0x8008, 0x800A));
    // Width does not matter between integers of the same sign, but signedness does.
    EXPECT_FALSE(AreTypesCompatible(Byte, SByte));
    EXPECT_FALSE(AreTypesCompatible(Word, Float));
    EXPECT_FALSE(AreTypesCompatible(Byte, 0x8008));
}

TEST_F(ExprRecordTest, TypeRangesFollowThePointerSize) {
    const struct {
        uint16_t type;
        bool has;
        int64_t min, max;
    } cases[] = {
        {Bit, true, 0, 255},          {5, true, 0, 255},
        {Byte, true, 0, 255},         {SByte, true, -128, 127},
        {Word, true, 0, 65535},       {SWord, true, -32768, 32767},
        {DWord, true, 0, 4294967295}, {SDWord, true, -2147483648, 2147483647},
        {Float, false, 0, 0},         {TwoByte, false, 0, 0},
        {Void, false, 0, 0},          {None, false, 0, 0},
    };
    for (const auto& c : cases) {
        // Neither value is a bound in the table, so a bound that is not written is noticed. The
        // maximum is passed before the minimum.
        int64_t max = -9, min = -9;
        ASSERT_EQ(GetTypeRange(types, c.type, max, min), c.has) << c.type;
        if (c.has) {
            EXPECT_EQ(min, c.min) << c.type;
            EXPECT_EQ(max, c.max) << c.type;
        }
    }
    int64_t max = 0, min = 0;
    ASSERT_TRUE(GetTypeRange(types, 0x800A, max, min));
    // A pointer's range depends on the pointer size in use, whatever type it points to.
    EXPECT_EQ(max, part.session.part().PointerSize() == 1 ? 255 : 65535);
    // Changes the pointer size on the live session; types sees it without being built again.
    ASSERT_TRUE(part.session.part().ParseDeviceOptions("*=16"));
    ASSERT_TRUE(GetTypeRange(types, 0x8008, max, min));
    EXPECT_EQ(max, 65535);
    ASSERT_TRUE(part.session.part().ParseDeviceOptions("*=8"));
    ASSERT_TRUE(GetTypeRange(types, 0x800E, max, min));
    EXPECT_EQ(max, 255);
    EXPECT_EQ(min, 0);
}

TEST_F(ExprRecordTest, TopPredicates) {
    // An empty record has no top item and is answered with false.
    EXPECT_FALSE(IsConstItem(record));
    SetConstOperandSlot(record, 3, 4, Byte);
    EXPECT_TRUE(IsConstItem(record));
    EXPECT_TRUE(IsConstantExpression(record));
    EXPECT_TRUE(IsTopSimpleOperand(record));
    EXPECT_FALSE(IsTopAddressable(record));
    PushAssign(record, NewWOperand(), NewVarOperandTyped(20, Byte));
    EXPECT_FALSE(IsConstItem(record));  // an operation, not a plain operand
    EXPECT_FALSE(IsTopSimpleOperand(record));
    // The two scratch registers differ: ScratchByte1 counts as an addressable place, ScratchByte0
    // as a simple operand.
    record.item(PushExprItem(record)).a = NewRegOperand(pseudo_register::ScratchByte1);
    EXPECT_TRUE(IsTopAddressable(record));
    EXPECT_FALSE(IsTopSimpleOperand(record));
    record.topItem().a = NewRegOperand(pseudo_register::ScratchByte0);
    EXPECT_TRUE(IsTopSimpleOperand(record));
    SetConstOperandSlot(record, 3, 1, Byte);
    EXPECT_TRUE(IsConstItem(record));
    // The top item is a constant, but the items under it still have to be carried out, so the
    // whole expression is not constant.
    EXPECT_FALSE(IsConstantExpression(record));
}

TEST_F(ExprRecordTest, MachineCodeItemsCarryBitNumbersInTheOffset) {
    // Here 0x80 in the offset argument says that the rest is a bit number, so 7 is stored and the
    // operand is marked with kBitInOffset.
    PushPrInsn(record, 53, ok::Addr, 0x80 | 7, 0xFF2);
    EXPECT_EQ(record.topItem().c.offset, 7);
    EXPECT_EQ(record.topItem().c.bit, kBitInOffset);
    PushPrInsn(record, 29, ok::Addr, 3, 0xFE9);
    EXPECT_EQ(record.topItem().c.offset, 3);
    EXPECT_EQ(record.topItem().c.bit, 0);
    // The flag is an argument of its own here, so the offset 0x85 is kept whole even though it
    // contains 0x80.
    PushPrInsnEx(record, 29, ok::Var, 0, 0x85, 17);
    EXPECT_EQ(record.topItem().c.offset, 0x85);
    EXPECT_EQ(record.topItem().c.bit, 0);
    // With the flag set, 0x85 is reduced to bit number 5.
    PushPrInsnEx(record, 53, ok::Var, 0x80, 0x85, 17);
    EXPECT_EQ(record.topItem().c.offset, 5);
    EXPECT_EQ(record.topItem().c.bit, kBitInOffset);
    PushPrBitInsn(record, 54, NewVarOperand(30, 2, Byte), 6);
    // The byte offset and the bit number are joined: 2 * 8 + 6 = 22.
    EXPECT_EQ(record.topItem().c.offset, 22);
    EXPECT_EQ(record.topItem().c.bit, kBitInOffset);
    const uint16_t jump = PushJumpToLabel(record, 102, 9);
    EXPECT_EQ(jump, record.top);
    EXPECT_EQ(record.topItem().b, NewConstOperand(102));
    EXPECT_EQ(record.topItem().c, NewLabelOperand(9));
}

TEST_F(ExprRecordTest, LongScratchStateStandsBeforeTheOperationItServes) {
    // Before the right operand on top, with one item or more.
    record.item(PushExprItem(record)).a = NewVarOperandTyped(20, Byte);
    // The state item goes in under the top item, which moves from 1 to 2.
    PushLongScratchState(record, types, DWord, Byte, status);
    ASSERT_EQ(record.top, 2);
    EXPECT_EQ(record.item(1).kind, pr_kind::CodeGenState);
    EXPECT_EQ(record.item(1).b.value, 2);
    // c is 1 when the first type is the four-byte one, and 2 below, where the second is.
    EXPECT_EQ(record.item(1).c.value, 1);
    EXPECT_EQ(record.item(2).a, NewVarOperandTyped(20, Byte));

    // A condition keeps its compare right before its test.
    PushOp3(record, pr_kind::Less, NewWOperand(), NewVarOperandTyped(21, Byte), NewConstOperand(3));
    PushOp3(record, pr_kind::BitTest, NewNoneOperand(), NewLabelOperand(5), NewLabelOperand(6));
    PushLongScratchState(record, types, Byte, SDWord, status);
    // Going in directly under the top would part the compare from the test that uses its result,
    // so the state item is placed below both.
    ASSERT_EQ(record.top, 5);
    EXPECT_EQ(record.item(3).kind, pr_kind::CodeGenState);
    EXPECT_EQ(record.item(3).c.value, 2);
    EXPECT_EQ(record.item(4).kind, pr_kind::Less);
    EXPECT_EQ(record.item(5).kind, pr_kind::BitTest);

    // Operands of two bytes need none.
    PushLongScratchState(record, types, Word, Word, status);
    EXPECT_EQ(record.top, 5);
    EXPECT_EQ(status, code::NoErrors);
}

// A pending user-memory access names its own item: moving items keeps that name right.
TEST_F(ExprRecordTest, MovingItemsKeepsTheIndexesThatOperandsName) {
    // An ordinary item at the bottom, so that the pending item's number is 2.
    SetConstOperandSlot(record, 3, 1, Byte);
    PR_ITEM& pending = record.item(PushExprItem(record));
    pending.kind = pr_kind::PendingAccess;
    // The value 2 is this item's own number, and the next item names it as well.
    pending.a = OPERAND_RECORD{ok::Usa, Word, 2, 0, 0};
    record.item(PushExprItem(record)).a = OPERAND_RECORD{ok::Usa, Word, 2, 0, 0};
    record.fsrItem = 3;
    // All items move up by one, so both operands and fsrItem must grow with them.
    InsertEmptyItem(record, 1);
    EXPECT_EQ(record.item(3).a.value, 3);
    EXPECT_EQ(record.item(4).a.value, 3);
    EXPECT_EQ(record.fsrItem, 4);
    // Takes out the empty item again, which brings the three numbers back.
    RemoveItem(record, 1);
    EXPECT_EQ(record.item(2).a.value, 2);
    EXPECT_EQ(record.item(3).a.value, 2);
    EXPECT_EQ(record.fsrItem, 3);
}

TEST_F(ExprRecordTest, RemovingInsertingAndCuttingItems) {
    for (int i = 1; i <= 4; ++i) SetConstOperandSlot(record, 3, i, Byte);
    RemoveItem(record, 2);
    ASSERT_EQ(record.top, 3);
    // The items above the removed one move down: 1, 2, 3, 4 becomes 1, 3, 4.
    EXPECT_EQ(record.item(2).a.value, 3);
    InsertEmptyItem(record, 1);
    ASSERT_EQ(record.top, 4);
    EXPECT_EQ(record.item(1), PR_ITEM{});
    EXPECT_EQ(record.item(2).a.value, 1);
    CutBackTo(record, 2);
    EXPECT_EQ(record.top, 2);
    // Cutting back also clears what lies above the new top, so no old operands remain there.
    EXPECT_EQ(record.item(3), PR_ITEM{});
}

// Labels stop one short of 0xFFFF, which marks "no label" in items and instructions.
TEST_F(ExprRecordTest, TheLabelCounterStopsBeforeTheNoLabelMark) {
    CodeLabels labels;
    labels.ResetLabelCounter();
    uint16_t last = 0;
    // Labels start at 1, so 0xFFFE calls end exactly at the last one allowed.
    for (int i = 0; i < 0xFFFE; ++i) last = labels.NewLabel();
    EXPECT_EQ(last, kLastLabel);
    // Caught by hand instead of with EXPECT_THROW, because the error's code is checked too.
    try {
        labels.NewLabel();
        FAIL() << "label 0xFFFF handed out";
    } catch (const Ecerror& error) {
        EXPECT_EQ(error.code(), code::CompilerLimitReached);
    }
    labels.ResetLabelCounter();
    // A reset works after the counter has run out and starts again from 1.
    EXPECT_EQ(labels.NewLabel(), 1);
}

TEST_F(ExprRecordTest, DumpWritesTheHeaderAndOneLinePerItem) {
    EXPECT_EQ(dump(), "Expresion Record:   Needs 0 temp bytes.\n");

    // The two positions raise max, which the header prints as the temporary bytes needed.
    AllocScratch(record, types, Word, status);
    PushOp3(record, pr_kind::Add, NewScratchOperandTyped(1, Word), NewVarOperand(17, 2, Word), NewConstOperand(5));
    SetItemLabel(record, 12);
    // An ordinary bit number is written after a dot: Var(18.3).
    OPERAND_RECORD bit = NewVarOperandTyped(18, Bit);
    bit.bit = 3;
    PushOp3(record, pr_kind::BitTest, bit, NewLabelOperand(7), NewLabelOperand(8));
    // With kBitInOffset the dump writes the mark and then the bit number from the offset, so 0xFD8
    // appears as 4056.255.2. This fills the column, and the next operand follows without a space.
    OPERAND_RECORD status0 = NewRegOperandTyped(0xFD8, Bit);
    status0.offset = 2;
    status0.bit = kBitInOffset;
    PushOp3(record, pr_kind::NotBitTest, status0, NewLabelOperand(1234), NewLabelOperand(12345));
    SetItemLabel(record, 12345);
    // A call item has its three values repeated at the end of the line, as 40/2/19.
    PushOp3(record, pr_kind::Function, NewConstOperand(40), NewConstOperand(2), NewConstOperand(19));
    PushWorkingItem(record, 0x8008);
    record.item(PushExprItem(record)).a = NewConstOperandTyped(-3, SByte);
    record.topItem().kind = pr_kind::PendingAccess;
    record.item(PushExprItem(record)).a.kind = 20;
    record.topItem().kind = 99;

    // Compared character by character, including the blanks that pad each line and the column
    // reserved for labels of up to five digits.
    const std::string expected = "Expresion Record:   Needs 2 temp bytes.\n"
                                 "  12: ADD           Dyn(1):Word       Var(17+2):Word    Const(5):Byte     \n"
                                 "      BIT TEST      Var(18.3):Bit     Lab(7):           Lab(8):           \n"
                                 "12345: NOT BIT TST   Addr(4056.255.2):BitLab(1234):        Lab(12345):       \n"
                                 "      FUNCTION      Const(40):Byte    Const(2):Byte     Const(19):Byte      40/2/19\n"
                                 "      NOP           W:ptr                                                 \n"
                                 "      ???           Const(-3):SByte                                       \n"
                                 "      ???           ??U:Byte                                              \n";
    EXPECT_EQ(dump(), expected);
}

}  // namespace
}  // namespace zul::compiler
