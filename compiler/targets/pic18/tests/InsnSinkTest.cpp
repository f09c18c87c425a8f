// The PIC18 instruction sink: bank selection, the guard of a skipped instruction, W tracking, the
// decrement-test fusion, second words and fillers, labels and the code-generation settings.
#include "TranslatorHarness.h"

#include "CodeGenerator.h"
#include "CodeLabels.h"
#include "Ecerror.h"
#include "InstructionSink.h"
#include "Pic18Rewrites.h"
#include "TestedLoadFolding.h"

#include <gtest/gtest.h>

#include <tuple>

namespace zul::compiler::testing {
namespace {

using isa::Dest;
using isa::Op;
using Lines = std::vector<std::string>;

// Checks PIC18 code generation at two stages: what the instruction sink stores for an emitted
// instruction, and what the folding and rewrite passes make of the stored list. A test emits
// through the sink into its list, may run one pass over it, and compares the listing, the entry
// fields or the number the pass returns. The optimization level, held in the sink's settings,
// decides which sink rules apply, so it is set before emitting. Listings number labels by order of
// appearance, not by the harness's numbers. Bit operands are address times 8 plus bit: kZero is
// bit 2 of STATUS at 0xFD8.
constexpr uint16_t kZero = 0xFD8 * 8 + 2;

// The list is emptied in the constructor, so the entry numbers used in the tests count from 1. The
// default level 5 lies below the thresholds tested here: literal loads are dropped from level 6
// and labels keep a bank other than 0 from level 8. Fixtures for the later passes hand in 9
// instead.
class InsnSink : public ::testing::Test {
protected:
    explicit InsnSink(uint16_t level = 5) : harness(level) { sink().ClearInsnList(); }
    InstructionSink& sink() { return harness.codeGenerator().sink(); }
    void level(uint16_t value) { sink().settings().optimization = value; }
    Lines listing() { return harness.Listing(); }

    TranslatorHarness harness;
};

// The sink remembers the literal W was last given and leaves out a load that would repeat it. What
// it remembers must be dropped wherever control can arrive with another W, which is why the load
// after a label is stored again.
TEST_F(InsnSink, LiteralLoadsOfTheValueWAlreadyHoldsAreDroppedFromLevelSix) {
    level(6);
    sink().Emit(Op::MovLW, 5);
    sink().Emit(Op::MovLW, 5);
    sink().Emit(Op::ClrW);
    // CLRW leaves W known to be 0, so this load of 0 is dropped just like a repeated MOVLW.
    sink().Emit(Op::MovLW, 0);
    EXPECT_EQ(listing(), (Lines{"MOVLW 0x05", "CLRW"}));

    sink().ClearInsnList();
    sink().Emit(Op::MovLW, 5);
    sink().StartInsnBlock(harness.NewLabel());  // a label forgets W
    sink().Emit(Op::MovLW, 5);
    sink().Emit(Op::MovF, Dest::W, 0x20);
    sink().Emit(Op::MovF, Dest::W, 0x20);  // only literal loads are dropped
    EXPECT_EQ(listing(), (Lines{"MOVLW 0x05", "L1:", "MOVLW 0x05", "MOVF 0x20,W", "MOVF 0x20,W"}));

    sink().ClearInsnList();
    level(5);
    // The same two loads at level 5 are both stored, which ties the dropping to the level and not
    // to the operands.
    sink().Emit(Op::MovLW, 5);
    sink().Emit(Op::MovLW, 5);
    EXPECT_EQ(listing(), (Lines{"MOVLW 0x05", "MOVLW 0x05"}));
}

TEST_F(InsnSink, WIsForgottenAfterSkipsAndWhenWritten) {
    level(6);
    sink().Emit(Op::MovLW, 5);
    sink().Emit(Op::BTFSC, 0x20 * 8 + 1);
    sink().Emit(Op::MovLW, 7);  // runs only on one path
    // On the path where the bit was clear, W still holds 5, on the other it holds 7. Dropping this
    // load would leave 5 in W on the first path.
    sink().Emit(Op::MovLW, 7);
    sink().Emit(Op::ClrF, 0xFE8);  // CLRF WREG
    sink().Emit(Op::MovLW, 7);
    // W is written here through its file address 0xFE8 as the destination of a MOVFF, so it now
    // holds the unknown content of 0x20 and the next load of 7 has to stay.
    sink().EmitFilePair(Op::MovFF, {0x20, 0}, {0xFE8, 0});
    sink().Emit(Op::MovLW, 7);
    EXPECT_EQ(listing(), (Lines{"MOVLW 0x05", "BTFSC 0x20,1", "MOVLW 0x07", "MOVLW 0x07", "CLRF WREG", "MOVLW 0x07",
                                "MOVFF 0x20,WREG", "MOVLW 0x07"}));

    // Code stored while tracking is off (an #asm ASIS block) leaves W unknown afterwards.
    sink().ClearInsnList();
    sink().Emit(Op::MovLW, 5);
    sink().SetCodeGenState(3, 1);
    sink().Emit(Op::MovLW, 9);
    sink().SetCodeGenState(3, 0);
    // If the sink still believed in the 5 loaded before tracking went off, it would drop this load
    // and W would keep the 9.
    sink().Emit(Op::MovLW, 5);
    EXPECT_EQ(listing(), (Lines{"MOVLW 0x05", "MOVLW 0x09", "MOVLW 0x05"}));
}

// The bank is the address divided by 256, so 0x123 and 0x1FF share bank 1 and need one MOVLB
// between them. Access bank addresses need no selection and leave the selected bank as it was:
// after the store to 0xF81 bank 1 is still selected, so 0x80 needs a MOVLB 0. The first store to
// 0x80 has none because an empty list starts with bank 0.
TEST_F(InsnSink, BankSelectionInFrontOfBankedRegisters) {
    sink().Emit(Op::MovWF, 0x7F);  // access bank
    sink().Emit(Op::MovWF, 0x80);  // bank 0, not in the access bank
    sink().Emit(Op::MovWF, 0x123);
    sink().Emit(Op::MovWF, 0x1FF);
    sink().Emit(Op::MovWF, 0xF81);  // special registers are in the access bank
    sink().Emit(Op::MovWF, 0x80);
    EXPECT_EQ(listing(), (Lines{"MOVWF 0x7F", "MOVWF 0x80", "MOVLB 1", "MOVWF 0x123", "MOVWF 0x1FF", "MOVWF PORTB",
                                "MOVLB 0", "MOVWF 0x80"}));
    // 0x1001 would lie in bank 16, while a bank number has four bits and ends at 15. The sink
    // throws instead of storing an entry with a cut-off bank.
    EXPECT_THROW(sink().Emit(Op::MovWF, 0x1001), Ecerror);  // no such bank
}

// Below level 8 bank 0 is the fixed agreement at points where control leaves or joins, so code on
// the other side can be emitted without knowing where control came from. The price shows in the
// listing: bank 3 is selected anew for each store to 0x320, since the MOVLB 0 before it has
// replaced it.
TEST_F(InsnSink, CallsReturnsMovffAndJumpsBelowLevelEightNeedBankZero) {
    level(7);
    sink().Emit(Op::MovWF, 0x320);
    sink().EmitFilePair(Op::MovFF, {0x20, 0}, {0x21, 0});
    sink().Emit(Op::MovWF, 0x320);
    sink().EmitJump(harness.NewLabel());
    sink().Emit(Op::MovWF, 0x320);
    sink().Emit(Op::Return);
    EXPECT_EQ(listing(), (Lines{"MOVLB 3", "MOVWF 0x320", "MOVLB 0", "MOVFF 0x20,0x21", "MOVLB 3", "MOVWF 0x320",
                                "MOVLB 0", "GOTO L1", "MOVLB 3", "MOVWF 0x320", "MOVLB 0", "RETURN"}));
}

// A label takes the bank of the first jump to it, and later ways in must arrive with that same
// bank. The code after the label relies on it: the store to 0x220 is emitted without a MOVLB, and
// with bank 1 still selected it would write 0x120 instead.
TEST_F(InsnSink, FromLevelEightLabelsKeepTheirBank) {
    level(8);
    const uint16_t forward = harness.NewLabel();
    sink().Emit(Op::MovWF, 0x220);
    sink().EmitJump(forward);  // recorded with bank 2
    sink().Emit(Op::MovWF, 0x120);
    sink().StartInsnBlock(forward);  // falling in with bank 1: bank 2 is selected first
    sink().Emit(Op::MovWF, 0x220);
    sink().Emit(Op::MovWF, 0x120);
    sink().EmitJump(forward);  // back from bank 1: bank 2 again
    EXPECT_EQ(listing(), (Lines{"MOVLB 2", "MOVWF 0x220", "GOTO L1", "MOVLB 1", "MOVWF 0x120", "MOVLB 2",
                                "L1:", "MOVWF 0x220", "MOVLB 1", "MOVWF 0x120", "MOVLB 2", "GOTO L1"}));
}

// A skip covers one instruction only. A MOVLB put between the BTFSC and its store would be the one
// skipped, and the store would run in both cases. So the test is inverted and a GOTO leads around
// both. The closing MOVLB 0 gives the guarded path the same bank as the path that jumped, so the
// code at L1 can count on bank 0 either way.
TEST_F(InsnSink, ABankSelectionAfterABitSkipIsGuarded) {
    sink().Emit(Op::BTFSC, 0x20 * 8 + 1);
    sink().Emit(Op::MovWF, 0x120);
    sink().Emit(Op::MovWF, 0x21);
    EXPECT_EQ(listing(), (Lines{"BTFSS 0x20,1", "GOTO L1", "MOVLB 1", "MOVWF 0x120", "MOVLB 0", "L1:", "MOVWF 0x21"}));
}

// Here the skip itself stays and two jumps sort out the paths. When the counter reaches 0, DECFSZ
// skips GOTO L1 and GOTO L2 passes the store by; otherwise GOTO L1 leads to the bank selection and
// the store. As with a bit test, bank 0 is restored before the paths meet.
TEST_F(InsnSink, ABankSelectionAfterOtherSkipsJumpsAround) {
    sink().Emit(Op::DecFSZ, Dest::F, 0x20);
    sink().Emit(Op::MovWF, 0x120);
    EXPECT_EQ(listing(),
              (Lines{"DECFSZ 0x20,F", "GOTO L1", "GOTO L2", "L1:", "MOVLB 1", "MOVWF 0x120", "MOVLB 0", "L2:"}));
}

// MOVF f,F only sets Z from the byte just counted, and BTFSS on Z skips when it is 0, which is
// exactly when DECFSZ or INCFSZ skips. The three instructions therefore become one, with the same
// instruction still under the skip.
TEST_F(InsnSink, DecrementOrIncrementThenZeroTestBecomesOneSkip) {
    sink().Emit(Op::DecF, Dest::F, 0x20);
    sink().Emit(Op::MovF, Dest::F, 0x20);
    sink().Emit(Op::BTFSS, kZero);
    sink().EmitJump(harness.NewLabel());
    sink().Emit(Op::IncF, Dest::F, 0x21);
    sink().Emit(Op::MovF, Dest::F, 0x21);
    sink().Emit(Op::BTFSS, kZero);
    sink().Emit(Op::MovLW, 1);
    EXPECT_EQ(listing(), (Lines{"DECFSZ 0x20,F", "GOTO L1", "INCFSZ 0x21,F", "MOVLW 0x01"}));

    // Not for a banked register, not for another register, not across a label.
    sink().ClearInsnList();
    sink().Emit(Op::DecF, Dest::F, 0x120);
    sink().Emit(Op::MovF, Dest::F, 0x120);
    sink().Emit(Op::BTFSS, kZero);
    sink().Emit(Op::DecF, Dest::F, 0x20);
    sink().Emit(Op::MovF, Dest::F, 0x21);
    sink().Emit(Op::BTFSS, kZero);
    sink().Emit(Op::DecF, Dest::F, 0x20);
    sink().StartInsnBlock(harness.NewLabel());
    sink().Emit(Op::MovF, Dest::F, 0x20);
    sink().Emit(Op::BTFSS, kZero);
    // Nothing was fused, and the count includes two bank selections: MOVLB 1 and three
    // instructions on 0x120 make 4, the three on 0x20 and 0x21 make 7, and the last DECF, the
    // MOVLB 0 before the label, the MOVF and the BTFSS make 11.
    EXPECT_EQ(sink().list().count(), 11u);
}

// The fused DECFSZ must leave the sink in the same state as the BTFSS it replaces, with the next
// instruction marked as possibly skipped. Otherwise the second load of 5 would be dropped at level
// 6, and W would hold something else when the counter reached 0.
TEST_F(InsnSink, TheFusedSkipStillGuardsTheNextInstruction) {
    level(6);
    sink().Emit(Op::DecF, Dest::F, 0x20);
    sink().Emit(Op::MovF, Dest::F, 0x20);
    sink().Emit(Op::BTFSS, kZero);
    sink().Emit(Op::MovLW, 5);  // skipped when the counter reached 0
    sink().Emit(Op::MovLW, 5);
    EXPECT_EQ(listing(), (Lines{"DECFSZ 0x20,F", "MOVLW 0x05", "MOVLW 0x05"}));
}

TEST_F(InsnSink, TwoWordInstructionsGetTheirSecondWordAndTableReadsTheirFiller) {
    sink().SetTableReadFiller(true);
    // Three emits give five entries: the jump and its second word, the table read and the filler
    // that SetTableReadFiller asked for, then the NOP. Passes that address the list by entry
    // number have to count the second words.
    sink().EmitJump(7);
    sink().Emit(Op::TblRdPostInc);
    sink().Emit(Op::Nop);
    const InsnList& list = sink().list();
    ASSERT_EQ(list.count(), 5u);
    EXPECT_EQ(list.entry(1).code, 106);  // the label jump is stored as GOTO to a label
    // For a jump the address field holds the label number, here 7, and not a file address.
    EXPECT_EQ(list.entry(1).fileAddress, 7);
    EXPECT_EQ(list.entry(2).code, 104);
    EXPECT_EQ(list.entry(3).code, 89);
    EXPECT_EQ(list.entry(4).code, 111);
    EXPECT_EQ(list.entry(5).code, 32);
}

// Two stores give four entries, since bank 1 is selected for 0x120 and bank 0 again ahead of the
// label. The entry numbers below follow that order: MOVLB 1, MOVWF, MOVLB 0, MOVWF.
TEST_F(InsnSink, EntriesCarryTheirBankBlockStartsAndScratchFlags) {
    const uint16_t label = harness.NewLabel();
    sink().Emit(Op::MovWF, 0x120);
    sink().StartInsnBlock(label);
    sink().Emit(Op::MovWF, 0x01);  // a scratch byte (the area starts at 0)
    const InsnList& list = sink().list();
    ASSERT_EQ(list.count(), 4u);
    EXPECT_EQ(list.entry(2).bank, 1);
    EXPECT_EQ(list.entry(3).code, 75);  // MOVLB 0 before the label (level 5: labels are entered with bank 0)
    EXPECT_NE(list.entry(3).flags & isa::InsnFlag::BlockStart, 0);
    EXPECT_NE(list.entry(4).flags & isa::InsnFlag::BlockStart, 0);
    EXPECT_NE(list.entry(4).flags & isa::InsnFlag::ScratchArea, 0);
    // The label points behind the MOVLB 0, although that MOVLB is flagged as a block start too.
    // Code falling in passes through the bank selection, while a jump that already has bank 0
    // lands after it.
    EXPECT_EQ(list.LabelInsnIndex(label), 4u);
}

// The first argument picks a setting, the second gives its value. Setting 1 stores a MOVLB, while
// setting 5 only tells the sink which bank to assume: the store to 0x420 follows MOVLB 2 with no
// MOVLB 4 between them. Setting 4 marks the entries that come after it with ModeWord, and setting
// 2 announces a scratch slot.
TEST_F(InsnSink, CodeGenStateSelectsBanksAndSetsTheModeWord) {
    sink().SetCodeGenState(1, 2);
    sink().SetCodeGenState(5, 4);
    sink().Emit(Op::MovWF, 0x420);
    sink().SetCodeGenState(4, 1);
    sink().Emit(Op::MovWF, 0x420);
    sink().SetCodeGenState(2, 7);
    EXPECT_EQ(listing(), (Lines{"MOVLB 2", "MOVWF 0x420", "MOVWF 0x420"}));
    EXPECT_NE(sink().list().entry(3).flags & isa::InsnFlag::ModeWord, 0);
    EXPECT_EQ(sink().TakeAnnouncedScratchSlot(), 7);
    // Taking the announced slot uses it up, so one announcement serves one taker and a second call
    // gets nothing.
    EXPECT_EQ(sink().TakeAnnouncedScratchSlot(), std::nullopt);
}

// BTFSC skips the GOTO when the bit is clear, so the INCF runs exactly then. BTFSS directly in
// front of the INCF skips it when the bit is set, which comes to the same without the jump. This
// works only because a single instruction lies between the jump and its label.
TEST_F(InsnSink, APendingSkipFixInvertsTheTestWhenTheJumpOnlyHopsOneInstruction) {
    const uint16_t label = harness.NewLabel();
    sink().Emit(Op::BTFSC, 0x20 * 8 + 3);
    sink().EmitJump(label);
    // 1 and 2 are the entries at which the BTFSC and the GOTO were stored. They fit because the
    // list was empty and the BTFSC needed no bank selection.
    sink().SetPendingSkipFix(1, 2, label);
    sink().Emit(Op::IncF, Dest::F, 0x21);
    sink().StartInsnBlock(label);
    EXPECT_EQ(listing(), (Lines{"BTFSS 0x20,3", "INCF 0x21,F", "L1:"}));
}

// BTFSx b; GOTO T; [F:] MOVLW k0; GOTO J; T: MOVLW k1; J: — the value a bit test chooses.
class TestedLoads : public InsnSink {
protected:
    // True here means that the jump is taken, not that the bit is set. After BTFSS the jump runs
    // when the bit is clear, so whenTrue is then the way for a clear bit.
    struct Labels {
        uint16_t whenTrue, whenFalse, join;
    };
    // Emits seven words: the test, two jumps of two words each and two loads. The labels are
    // returned so that a test can add further jumps into the shape. Each way has its own label,
    // but only whenTrue and join are jumped to from inside it.
    Labels EmitChoice(Op test, uint16_t bit, uint8_t whenFalse = 0, uint8_t whenTrue = 1) {
        Labels l{harness.NewLabel(), harness.NewLabel(), harness.NewLabel()};
        sink().Emit(test, bit);
        sink().EmitJump(l.whenTrue);
        sink().StartInsnBlock(l.whenFalse);
        sink().Emit(Op::MovLW, whenFalse);
        sink().EmitJump(l.join);
        sink().StartInsnBlock(l.whenTrue);
        sink().Emit(Op::MovLW, whenTrue);
        sink().StartInsnBlock(l.join);
        return l;
    }
};

// The folded form loads the value of the way without the jump first and keeps the test as it was,
// so the second load runs exactly when the jump would have been taken. With BTFSS on the carry, W
// becomes 1 when the carry is clear. Seven words become three.
TEST_F(TestedLoads, AValueChosenByABitTestTakesThreeWords) {
    sink().Emit(Op::MovF, Dest::W, 0x21);
    EmitChoice(Op::BTFSS, 0xFD8 * 8 + 0, 0, 1);
    sink().Emit(Op::MovWF, 0x22);
    EXPECT_EQ(TestedLoadFolding(sink()).FoldTestedLoads(), 4u);  // two jumps of two words each
    const Lines folded = listing();
    ASSERT_GE(folded.size(), 5u);
    EXPECT_EQ(folded[0], "MOVF 0x21,W");
    EXPECT_EQ(folded[1], "MOVLW 0x00");
    EXPECT_EQ(folded[2], "BTFSS STATUS,C");
    EXPECT_EQ(folded[3], "MOVLW 0x01");
    // The last line is checked from the end because the three labels stay in the listing between
    // the loads and this store.
    EXPECT_EQ(folded.back(), "MOVWF 0x22");

    sink().ClearInsnList();
    // With BTFSC the jump is taken when Z is set, so W becomes 7 then and 200, or 0xC8, otherwise.
    // This shows that the sense of the test and the order of the two constants are kept together.
    EmitChoice(Op::BTFSC, kZero, 200, 7);
    sink().Emit(Op::MovWF, 0x22);
    EXPECT_EQ(TestedLoadFolding(sink()).FoldTestedLoads(), 4u);
    EXPECT_EQ(listing()[0], "MOVLW 0xC8");
    EXPECT_EQ(listing()[1], "BTFSC STATUS,Z");
    EXPECT_EQ(listing()[2], "MOVLW 0x07");
}

TEST_F(TestedLoads, TheCarryAsAValueIsRotatedIntoAClearedW) {
    // 1 when the carry is set: W := C in two words.
    for (const auto& [test, whenFalse, whenTrue] : {std::tuple{Op::BTFSS, 1, 0}, std::tuple{Op::BTFSC, 0, 1}}) {
        sink().ClearInsnList();
        sink().Emit(Op::SubWF, Dest::W, 0x21);
        // Both shapes give W the value of the carry: BTFSS jumps to the 0 when it is clear, BTFSC
        // jumps to the 1 when it is set. MOVLW leaves the carry alone, and rotating a W of 0 left
        // through it gives 0 or 1. Seven words become two, hence 5 below.
        EmitChoice(test, 0xFD8 * 8 + 0, static_cast<uint16_t>(whenFalse), static_cast<uint16_t>(whenTrue));
        sink().Emit(Op::MovWF, 0x22);
        EXPECT_EQ(TestedLoadFolding(sink()).FoldTestedLoads(), 5u);
        EXPECT_EQ(listing(), (Lines{"SUBWF 0x21,W", "MOVLW 0x00", "RLCF WREG,W", "L1:", "L2:", "L3:", "MOVWF 0x22"}));
    }
    // Another bit, or the other constants, keep the three-word form.
    sink().ClearInsnList();
    // RLCF can bring in only the carry, so a 0 or 1 chosen by Z still needs the test and two
    // loads.
    EmitChoice(Op::BTFSC, kZero, 0, 1);
    EXPECT_EQ(TestedLoadFolding(sink()).FoldTestedLoads(), 4u);
    EXPECT_EQ(listing()[1], "BTFSC STATUS,Z");
    sink().ClearInsnList();
    EmitChoice(Op::BTFSC, 0xFD8 * 8 + 0, 0, 2);
    EXPECT_EQ(TestedLoadFolding(sink()).FoldTestedLoads(), 4u);
    EXPECT_EQ(listing()[2], "MOVLW 0x02");
}

// The subtraction replaces the compare as one word, and what follows depends on the constants. For
// 0 and 1 the result is SUBWF, MOVLW and RLCF, three words for seven. For 200 and 7 it is four
// words, so only 3 are saved. Since SUBWF overwrites W, the fold relies on both ways loading W
// afterwards.
TEST_F(TestedLoads, ACompareThatSkipsBecomesASubtractionAndACarryTest) {
    // CPFSLT f skips the jump when f < W; both ways load W, so SUBWF f,W (carry set when f >= W)
    // takes its place: 0/1 by the rotation, other constants by a test of the carry.
    sink().Emit(Op::MovF, Dest::W, 0x20);
    EmitChoice(Op::CpFSLt, 0x21, 0, 1);
    sink().Emit(Op::MovWF, 0x22);
    EXPECT_EQ(TestedLoadFolding(sink()).FoldTestedLoads(), 4u);
    EXPECT_EQ(listing(),
              (Lines{"MOVF 0x20,W", "SUBWF 0x21,W", "MOVLW 0x00", "RLCF WREG,W", "L1:", "L2:", "L3:", "MOVWF 0x22"}));

    sink().ClearInsnList();
    sink().Emit(Op::MovF, Dest::W, 0x20);
    EmitChoice(Op::CpFSLt, 0x21, 200, 7);
    sink().Emit(Op::MovWF, 0x22);
    EXPECT_EQ(TestedLoadFolding(sink()).FoldTestedLoads(), 3u);
    EXPECT_EQ(listing(), (Lines{"MOVF 0x20,W", "SUBWF 0x21,W", "MOVLW 0xC8", "BTFSC STATUS,C", "MOVLW 0x07",
                                "L1:", "L2:", "L3:", "MOVWF 0x22"}));

    // CPFSGT (no one-bit form) and a compare that is itself skipped stay.
    sink().ClearInsnList();
    // The carry after a subtraction also covers equality: with both bytes 5 it is set, yet CPFSGT
    // does not skip. One bit test therefore cannot stand for this compare.
    EmitChoice(Op::CpFSGt, 0x21);
    EXPECT_EQ(TestedLoadFolding(sink()).FoldTestedLoads(), 0u);
    sink().ClearInsnList();
    sink().Emit(Op::BTFSC, 0x20 * 8 + 1);
    // The BTFSC skips the whole compare here. With several instructions in its place only the
    // SUBWF would be skipped, and the code behind it would use a carry from somewhere else.
    EmitChoice(Op::CpFSLt, 0x21);
    EXPECT_EQ(TestedLoadFolding(sink()).FoldTestedLoads(), 0u);
}

TEST_F(TestedLoads, LeftAloneWhereAnotherWayLeadsInOrTheTestReadsW) {
    // The true way is also reached from elsewhere (a || before it).
    Labels l = EmitChoice(Op::BTFSS, 0xFD8 * 8 + 0);
    sink().Emit(Op::MovWF, 0x22);
    // A jump from outside must find 1 in W whatever the carry is. In the folded form the second
    // load runs only under the test, so whenTrue would no longer be an entry of its own.
    sink().EmitJump(l.whenTrue);
    const Lines before = listing();
    EXPECT_EQ(TestedLoadFolding(sink()).FoldTestedLoads(), 0u);
    EXPECT_EQ(listing(), before);

    // The false way's label is jumped to.
    sink().ClearInsnList();
    l = EmitChoice(Op::BTFSS, 0xFD8 * 8 + 0);
    // Whoever arrives here expects the false value without any test. In the folded form that load
    // lies ahead of the test, which could then replace it with the true value.
    sink().EmitJump(l.whenFalse);
    EXPECT_EQ(TestedLoadFolding(sink()).FoldTestedLoads(), 0u);

    // A bit of W itself: the first load would change what is tested.
    sink().ClearInsnList();
    // With W at 0x80 the test sees bit 7 set. Were the first load of 0 moved ahead of it, the bit
    // would read clear and the other constant would be chosen.
    EmitChoice(Op::BTFSC, 0xFE8 * 8 + 7);
    EXPECT_EQ(TestedLoadFolding(sink()).FoldTestedLoads(), 0u);

    // The test is itself skipped by the instruction before it.
    sink().ClearInsnList();
    // The folded form begins with a load, so this BTFSC would skip that load instead of the test.
    sink().Emit(Op::BTFSC, 0x20 * 8 + 1);
    EmitChoice(Op::BTFSS, 0xFD8 * 8 + 0);
    EXPECT_EQ(TestedLoadFolding(sink()).FoldTestedLoads(), 0u);
}

// SUB...; BTFSx STATUS,b; GOTO E; [way on] E: [way out], each way writing W and the flags before it
// reads them unless asked otherwise, the way out ending in a jump to itself.
class CompareJumps : public InsnSink {
protected:
    CompareJumps() : InsnSink(9) {}
    struct Compare {
        Op subtraction;  // SUBLW k (a load of 0x20 before it), SUBWF/XORWF 0x20,W or XORLW k
        uint16_t operand;
        Op test;
        uint16_t bit;
    };
    // Builds a compare with two ways out of it, so that the pass has to follow both before it may
    // drop the W and flags the subtraction leaves. With outReadsCarry the way out starts with a
    // rotation, which takes in that carry before anything overwrites it.
    void EmitCompareJump(const Compare& c, bool outReadsCarry = false) {
        const uint16_t out = harness.NewLabel(), end = harness.NewLabel();
        const bool literal = c.subtraction == Op::SubLW || c.subtraction == Op::XorLW;
        if (literal) {
            sink().Emit(Op::MovF, Dest::W, 0x20);
            sink().Emit(c.subtraction, c.operand);
        } else {
            sink().Emit(Op::MovF, Dest::W, 0x21);
            sink().Emit(c.subtraction, Dest::W, c.operand);
        }
        sink().Emit(c.test, c.bit);
        sink().EmitJump(out);
        sink().Emit(Op::MovF, Dest::W, 0x22);
        // MOVF replaces W but only the Z and N flags. The ADDLW writes the carry as well, so from
        // here on nothing of the compare is left on this way.
        sink().Emit(Op::AddLW, 1);
        sink().Emit(Op::MovWF, 0x23);
        sink().StartInsnBlock(out);
        if (outReadsCarry) sink().Emit(Op::RLCF, Dest::F, 0x24);
        sink().Emit(Op::MovF, Dest::W, 0x24);
        sink().Emit(Op::AddLW, 2);
        sink().StartInsnBlock(end);
        // The jump to itself closes the flow: a search for later reads of W or the flags ends here
        // instead of running past the last entry.
        sink().EmitJump(end);
    }
};

// SUBLW 9 computes 9 minus W, so the carry is set when the byte is at most 9. BTFSS then skips for
// a byte below 10, which is MOVLW 0x0A and CPFSLT; BTFSC skips for a byte above 9, which is MOVLW
// 0x09 and CPFSGT. SUBWF computes the file minus W, so a clear carry means the file is below W.
// The compare instructions neither change W nor leave flags, so the old result must not be read on
// either way.
TEST_F(CompareJumps, ACompareWhoseResultNothingReadsSkipsTheJump) {
    constexpr uint16_t kCarry = 0xFD8 * 8 + 0;
    const struct {
        Compare compare;
        Lines head;  // the listing up to the jump
    } cases[] = {
        // 0x20 <= 9 falls through: skip while 0x20 < 10.
        {{Op::SubLW, 9, Op::BTFSS, kCarry}, {"MOVLW 0x0A", "CPFSLT 0x20"}},
        // 0x20 <= 9 jumps: skip while 0x20 > 9.
        {{Op::SubLW, 9, Op::BTFSC, kCarry}, {"MOVLW 0x09", "CPFSGT 0x20"}},
        {{Op::SubLW, 0, Op::BTFSS, kCarry}, {"MOVLW 0x01", "CPFSLT 0x20"}},
        {{Op::SubLW, 7, Op::BTFSS, kZero}, {"MOVLW 0x07", "CPFSEQ 0x20"}},
        {{Op::XorLW, 7, Op::BTFSS, kZero}, {"MOVLW 0x07", "CPFSEQ 0x20"}},
        // 0x20 >= W jumps: skip while 0x20 < W, W as it was.
        {{Op::SubWF, 0x20, Op::BTFSC, kCarry}, {"MOVF 0x21,W", "CPFSLT 0x20"}},
        {{Op::SubWF, 0x20, Op::BTFSS, kZero}, {"MOVF 0x21,W", "CPFSEQ 0x20"}},
        {{Op::XorWF, 0x20, Op::BTFSS, kZero}, {"MOVF 0x21,W", "CPFSEQ 0x20"}},
    };
    for (const auto& c : cases) {
        sink().ClearInsnList();
        EmitCompareJump(c.compare);
        EXPECT_EQ(Pic18Rewrites(sink()).CompareJumpsAsSkips(), 1u);
        const Lines after = listing();
        ASSERT_GE(after.size(), 3u);
        EXPECT_EQ(Lines(after.begin(), after.begin() + 2), c.head);
        // rfind starting at position 0 can match only there, so this checks that the third line
        // begins with GOTO and that the jump follows the skip directly.
        EXPECT_EQ(after[2].rfind("GOTO", 0), 0u) << after[2];
    }
}

TEST_F(CompareJumps, LeftAloneWhereNoSkipFitsOrSomethingReadsWhatTheCompareLeft) {
    constexpr uint16_t kCarry = 0xFD8 * 8 + 0;
    // No skip on f >= W falling through, on equality falling through, on 0x20 <= 255.
    for (const Compare& c : {Compare{Op::SubWF, 0x20, Op::BTFSS, kCarry}, Compare{Op::SubWF, 0x20, Op::BTFSC, kZero},
                             Compare{Op::SubLW, 255, Op::BTFSS, kCarry}, Compare{Op::XorLW, 7, Op::BTFSS, kCarry}}) {
        sink().ClearInsnList();
        // The literal 255 would need a compare with 256, which does not fit a byte. XORLW does not
        // write the carry, so a carry test behind it looks at an older result and not at this
        // compare. A file that is at least W cannot be told by CPFSGT, which does not skip on
        // equality.
        EmitCompareJump(c);
        EXPECT_EQ(Pic18Rewrites(sink()).CompareJumpsAsSkips(), 0u);
    }
    // The way out rotates the carry the subtraction left.
    sink().ClearInsnList();
    EmitCompareJump({Op::SubLW, 9, Op::BTFSS, kCarry}, true);
    const Lines before = listing();
    EXPECT_EQ(Pic18Rewrites(sink()).CompareJumpsAsSkips(), 0u);
    EXPECT_EQ(listing(), before);
    // The load the literal takes the place of is itself skipped.
    sink().ClearInsnList();
    // When this skips the load, W keeps its earlier value and the subtraction works on that.
    // CPFSLT would compare the file 0x20 itself and could decide differently.
    sink().Emit(Op::BTFSC, 0x30 * 8 + 1);
    EmitCompareJump({Op::SubLW, 9, Op::BTFSS, kCarry});
    EXPECT_EQ(Pic18Rewrites(sink()).CompareJumpsAsSkips(), 0u);
    // Something jumps to the bit test.
    sink().ClearInsnList();
    const uint16_t test = harness.NewLabel(), out = harness.NewLabel();
    sink().Emit(Op::MovF, Dest::W, 0x21);
    sink().Emit(Op::SubWF, Dest::W, 0x20);
    sink().StartInsnBlock(test);
    sink().Emit(Op::BTFSC, kCarry);
    sink().EmitJump(out);
    // This jump reaches the bit test without running the SUBWF again. A compare put in the place
    // of both would leave such a jump no flag test to land on.
    sink().EmitJump(test);
    sink().StartInsnBlock(out);
    sink().EmitJump(out);
    EXPECT_EQ(Pic18Rewrites(sink()).CompareJumpsAsSkips(), 0u);
}

// Loading the literal and applying it to the file gives the same byte in the file with two
// instructions for three, but leaves 7 in W where the result used to be. The MOVLW 1 after the
// store is what makes that allowed: it overwrites W before anything reads it.
TEST_F(InsnSink, ALiteralTakenThroughWGoesInPlaceWhereNothingReadsW) {
    level(9);
    const uint16_t end = harness.NewLabel();
    for (const auto& [literal, inPlace] :
         {std::pair{Op::XorLW, "XORWF 0x20,F"}, std::pair{Op::AddLW, "ADDWF 0x20,F"},
          std::pair{Op::AndLW, "ANDWF 0x20,F"}, std::pair{Op::IorLW, "IORWF 0x20,F"}}) {
        sink().ClearInsnList();
        sink().Emit(Op::MovF, Dest::W, 0x20);
        sink().Emit(literal, 7);
        sink().Emit(Op::MovWF, 0x20);
        sink().Emit(Op::MovLW, 1);
        sink().StartInsnBlock(end);
        sink().EmitJump(end);
        EXPECT_EQ(Pic18Rewrites(sink()).LiteralOpsInPlace(), 1u);
        const Lines after = listing();
        ASSERT_GE(after.size(), 3u);
        EXPECT_EQ(Lines(after.begin(), after.begin() + 3), (Lines{"MOVLW 0x07", inPlace, "MOVLW 0x01"}));
    }
    // W read after the store, another file stored, a special register: left alone.
    for (const auto& [file, readW] : {std::pair<uint16_t, bool>{0x20, true}, std::pair<uint16_t, bool>{0xF8A, false}}) {
        sink().ClearInsnList();
        sink().Emit(Op::MovF, Dest::W, file);
        sink().Emit(Op::XorLW, 7);
        sink().Emit(Op::MovWF, file);
        // This stores W after the sequence and expects the combined value there. With the
        // operation done in place it would store the literal 7.
        if (readW) sink().Emit(Op::MovWF, 0x21);
        sink().StartInsnBlock(end);
        sink().EmitJump(end);
        EXPECT_EQ(Pic18Rewrites(sink()).LiteralOpsInPlace(), 0u);
    }
    sink().ClearInsnList();
    sink().Emit(Op::MovF, Dest::W, 0x20);
    sink().Emit(Op::XorLW, 7);
    // The result goes to 0x21 while 0x20 keeps its value. An XORWF 0x20,F would change the operand
    // and leave 0x21 unwritten.
    sink().Emit(Op::MovWF, 0x21);
    sink().StartInsnBlock(end);
    sink().EmitJump(end);
    EXPECT_EQ(Pic18Rewrites(sink()).LiteralOpsInPlace(), 0u);
}

// Values of one flag or one bit, each sequence followed by `tail` and a jump to itself.
class FlagValues : public InsnSink {
protected:
    FlagValues() : InsnSink(9) {}
    enum class Tail { Nothing, ReadsW, ReadsCarry, WritesWAndFlags };
    // Ends a sequence with a known use of what it left behind. ReadsW stores W, ReadsCarry rotates
    // the carry in, and WritesWAndFlags loads W and then subtracts, because the load alone would
    // leave the old carry alive. Nothing adds only the closing jump to itself.
    void End(Tail tail) {
        if (tail == Tail::ReadsW) sink().Emit(Op::MovWF, 0x2F);
        if (tail == Tail::ReadsCarry) sink().Emit(Op::RLCF, Dest::F, 0x2F);
        if (tail == Tail::WritesWAndFlags) sink().Emit(Op::MovF, Dest::W, 0x2E);
        if (tail == Tail::WritesWAndFlags) sink().Emit(Op::SubLW, 3);
        const uint16_t end = harness.NewLabel();
        sink().StartInsnBlock(end);
        sink().EmitJump(end);
    }
    // The length is capped at the listing's own, so a pass that removes too much shows up as a
    // failed comparison and not as a read past the end.
    Lines Head(size_t n) {
        const Lines all = listing();
        return Lines(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(n, all.size())));
    }
    // Answers each question with default facts, so that no file is reported as volatile and only
    // the shape of the code decides the outcome.
    static CounterQuestion NoneVolatile() {
        return [](uint16_t, uint16_t) { return CounterFacts{}; };
    }
};

// The rewrites rest on which flags an instruction leaves alone. CLRF changes only Z, so a carry
// test or a rotation may follow it; MOVF changes Z and N, so it may go ahead of a carry test but
// not of a Z test. After a SUBWF into W, a set Z already means that W is 0, which makes the MOVLW
// 0 needless. For the scratch slot the 1 is added by INCF before the slot is loaded into W, so Z
// is tested in time.
TEST_F(FlagValues, AZeroOrOneMadeByATestIsStoredOrAddedInPlace) {
    constexpr uint16_t kCarry = 0xFD8 * 8 + 0;
    constexpr uint16_t scratchSlot = 0x01;
    const struct {
        const char* what;
        std::vector<std::tuple<Op, Dest, uint16_t, uint16_t>> code;  // op, dest, operand, flags
        Lines head;
    } cases[] = {
        {"the carry rotated into a cleared W, then stored",
         {{Op::SubWF, Dest::W, 0x21, 0},
          {Op::MovLW, Dest::W, 0, 0},
          {Op::RLCF, Dest::W, 0xFE8, 0},
          {Op::MovWF, Dest::W, 0x22, 0}},
         {"SUBWF 0x21,W", "CLRF 0x22", "RLCF 0x22,F", "MOVF 0x2E,W"}},
        {"0 or 1 by a carry test, stored",
         {{Op::SubWF, Dest::W, 0x21, 0},
          {Op::MovLW, Dest::W, 0, 0},
          {Op::BTFSS, Dest::W, kCarry, 0},
          {Op::MovLW, Dest::W, 1, 0},
          {Op::MovWF, Dest::W, 0x22, 0}},
         {"SUBWF 0x21,W", "CLRF 0x22", "BTFSS STATUS,C", "INCF 0x22,F", "MOVF 0x2E,W"}},
        {"1 or 0 by a bit test: the test inverted",
         {{Op::MovLW, Dest::W, 1, 0},
          {Op::BTFSS, Dest::W, 0x23 * 8 + 5, 0},
          {Op::MovLW, Dest::W, 0, 0},
          {Op::MovWF, Dest::W, 0x22, 0}},
         {"CLRF 0x22", "BTFSC 0x23,5", "INCF 0x22,F", "MOVF 0x2E,W"}},
        {"0 or 1 by a carry test, added to a byte",
         {{Op::SubWF, Dest::W, 0x21, 0},
          {Op::MovLW, Dest::W, 0, 0},
          {Op::BTFSC, Dest::W, kCarry, 0},
          {Op::MovLW, Dest::W, 1, 0},
          {Op::AddWF, Dest::W, 0x23, 0},
          {Op::MovWF, Dest::W, 0x24, 0}},
         {"SUBWF 0x21,W", "MOVF 0x23,W", "BTFSC STATUS,C", "ADDLW 0x01", "MOVWF 0x24", "MOVF 0x2E,W"}},
        {"W is 0 already where Z is set",
         {{Op::SubWF, Dest::W, 0x21, 0},
          {Op::MovLW, Dest::W, 0, 0},
          {Op::BTFSS, Dest::W, kZero, 0},
          {Op::MovLW, Dest::W, 1, 0},
          {Op::AddWF, Dest::W, 0x23, 0},
          {Op::MovWF, Dest::W, 0x24, 0}},
         {"SUBWF 0x21,W", "BTFSS STATUS,Z", "MOVLW 0x01", "ADDWF 0x23,W", "MOVWF 0x24", "MOVF 0x2E,W"}},
        {"0 or 1 by a Z test, added to a scratch slot nothing reads after",
         {{Op::MovWF, Dest::W, scratchSlot, isa::InsnFlag::ScratchOperand},
          {Op::MovF, Dest::W, 0x21, 0},
          {Op::XorWF, Dest::W, 0x20, 0},
          {Op::MovLW, Dest::W, 0, 0},
          {Op::BTFSC, Dest::W, kZero, 0},
          {Op::MovLW, Dest::W, 1, 0},
          {Op::AddWF, Dest::W, scratchSlot, isa::InsnFlag::ScratchOperand},
          {Op::MovWF, Dest::W, 0x24, 0}},
         {"MOVWF s1", "MOVF 0x21,W", "XORWF 0x20,W", "BTFSC STATUS,Z", "INCF s1,F", "MOVF s1,W", "MOVWF 0x24"}},
    };
    for (const auto& c : cases) {
        sink().ClearInsnList();
        for (const auto& [op, dest, operand, flags] : c.code) sink().Emit(op, dest, operand, flags);
        // The new forms leave W and the flags different from the old ones. This tail overwrites
        // both, which is the condition for the rewrite to happen at all.
        End(Tail::WritesWAndFlags);
        EXPECT_EQ(Pic18Rewrites(sink()).FlagValuesInPlace(NoneVolatile()), 1u) << c.what;
        EXPECT_EQ(Head(c.head.size()), c.head) << c.what;
    }
}

TEST_F(FlagValues, AZeroOrOneStaysWhereWOrTheFlagsAreReadOrTheTestWouldChange) {
    constexpr uint16_t kCarry = 0xFD8 * 8 + 0;
    // Leaves 1 in the file when the bit is clear and 0 when it is set. In place this would be a
    // CLRF of the file, the test and an INCF, so each refusal below names something that this form
    // would disturb.
    const auto emitStored = [&](uint16_t bit, uint16_t file) {
        sink().Emit(Op::MovLW, 0);
        sink().Emit(Op::BTFSS, bit);
        sink().Emit(Op::MovLW, 1);
        sink().Emit(Op::MovWF, file);
    };
    // W read after the store, the flags read after it.
    for (const Tail tail : {Tail::ReadsW, Tail::ReadsCarry}) {
        sink().ClearInsnList();
        emitStored(kCarry, 0x22);
        End(tail);
        EXPECT_EQ(Pic18Rewrites(sink()).FlagValuesInPlace(NoneVolatile()), 0u);
    }
    // The rotation keeps the flags it leaves, but not W.
    sink().ClearInsnList();
    sink().Emit(Op::MovLW, 0);
    sink().Emit(Op::RLCF, Dest::W, 0xFE8);
    sink().Emit(Op::MovWF, 0x22);
    End(Tail::ReadsW);
    EXPECT_EQ(Pic18Rewrites(sink()).FlagValuesInPlace(NoneVolatile()), 0u);
    // A test of Z (the CLRF would set it), of the byte stored, of W.
    for (const auto& [bit, file] :
         {std::pair<uint16_t, uint16_t>{kZero, 0x22}, {0x22 * 8 + 1, 0x22}, {0xFE8 * 8 + 0, 0x22}}) {
        sink().ClearInsnList();
        // In the second case the CLRF of 0x22 would wipe the bit of 0x22 that is tested next. In
        // the third the tested bit belongs to W, which the MOVLW has just set to 0, whereas the
        // form in place would test an older W.
        emitStored(bit, file);
        End(Tail::WritesWAndFlags);
        EXPECT_EQ(Pic18Rewrites(sink()).FlagValuesInPlace(NoneVolatile()), 0u) << bit;
    }
    // A label between the load and the test, something jumped to.
    sink().ClearInsnList();
    const uint16_t inside = harness.NewLabel();
    sink().Emit(Op::MovLW, 0);
    sink().StartInsnBlock(inside);
    sink().Emit(Op::BTFSS, kCarry);
    sink().Emit(Op::MovLW, 1);
    sink().Emit(Op::MovWF, 0x22);
    // Whoever jumps to the test brings its own W and has not passed the load. With the clearing
    // moved into the file, this way in would miss it.
    sink().EmitJump(inside);
    End(Tail::WritesWAndFlags);
    EXPECT_EQ(Pic18Rewrites(sink()).FlagValuesInPlace(NoneVolatile()), 0u);
    // An addition on a Z test to a byte that is no scratch slot; W 0 where Z is set not known when
    // the instruction before is itself skipped.
    sink().ClearInsnList();
    sink().Emit(Op::MovLW, 0);
    sink().Emit(Op::BTFSC, kZero);
    sink().Emit(Op::MovLW, 1);
    // The form for a carry test would load 0x23 into W ahead of the test, and that load would
    // overwrite the Z being tested.
    sink().Emit(Op::AddWF, Dest::W, 0x23);
    End(Tail::WritesWAndFlags);
    EXPECT_EQ(Pic18Rewrites(sink()).FlagValuesInPlace(NoneVolatile()), 0u);
    sink().ClearInsnList();
    // When the SUBWF is skipped, Z comes from an earlier instruction and says nothing about W, so
    // the MOVLW 0 cannot be left out.
    sink().Emit(Op::BTFSC, 0x30 * 8 + 1);
    sink().Emit(Op::SubWF, Dest::W, 0x21);
    sink().Emit(Op::MovLW, 0);
    sink().Emit(Op::BTFSS, kZero);
    sink().Emit(Op::MovLW, 5);
    End(Tail::WritesWAndFlags);
    EXPECT_EQ(Pic18Rewrites(sink()).FlagValuesInPlace(NoneVolatile()), 0u);
}

// A volatile variable is never cleared first: an interrupt between the CLRF and the INCF (or the
// rotation) would read a 0 the program never stored.
TEST_F(FlagValues, AVolatileVariableTakesItsZeroOrOneInOneStore) {
    constexpr uint16_t kCarry = 0xFD8 * 8 + 0;
    // Only the file address, the second argument, decides here. File 0x23 then serves as the
    // counterpart: the same sequence on it is rewritten, so the refusal for 0x22 comes from the
    // volatile answer alone.
    const CounterQuestion volatileAt22 = [](uint16_t, uint16_t file) {
        CounterFacts facts;
        facts.isVolatile = file == 0x22;
        return facts;
    };
    for (const bool rotation : {false, true}) {
        for (const uint16_t file : {uint16_t{0x22}, uint16_t{0x23}}) {
            sink().ClearInsnList();
            sink().Emit(Op::MovLW, 0);
            if (rotation) {
                sink().Emit(Op::RLCF, Dest::W, 0xFE8);
            } else {
                sink().Emit(Op::BTFSS, kCarry);
                sink().Emit(Op::MovLW, 1);
            }
            sink().Emit(Op::MovWF, Dest::W, file, isa::InsnFlag::IdentifierOperand);
            End(Tail::WritesWAndFlags);
            EXPECT_EQ(Pic18Rewrites(sink()).FlagValuesInPlace(volatileAt22), file == 0x22 ? 0u : 1u)
                << rotation << " " << file;
        }
    }
}

// The mask must have one bit: 4 is bit 2, so the merge becomes BTFSC 0x20,2 over BTG, BSF or INCF,
// depending on the operation. W and the flags are left different, so neither may be read
// afterwards.
TEST_F(FlagValues, ABitAddedOrMergedIntoAByteTakesASkip) {
    const struct {
        uint16_t mask;
        Op merge;
        Lines head;
    } cases[] = {
        {1, Op::AddWF, {"BTFSC 0x20,0", "INCF 0x21,F", "MOVF 0x2E,W"}},
        {4, Op::XorWF, {"BTFSC 0x20,2", "BTG 0x21,2", "MOVF 0x2E,W"}},
        {0x80, Op::IorWF, {"BTFSC 0x20,7", "BSF 0x21,7", "MOVF 0x2E,W"}},
    };
    for (const auto& c : cases) {
        sink().ClearInsnList();
        sink().Emit(Op::MovF, Dest::W, 0x20);
        sink().Emit(Op::AndLW, c.mask);
        sink().Emit(c.merge, Dest::F, 0x21);
        End(Tail::WritesWAndFlags);
        EXPECT_EQ(Pic18Rewrites(sink()).BitsMergedBySkips(), 1u);
        EXPECT_EQ(Head(c.head.size()), c.head);
    }
    // Two bits, an addition of bit 1, W or the flags read after, a special register.
    const struct {
        uint16_t mask;
        Op merge;
        Tail tail;
        uint16_t file;
    } kept[] = {{3, Op::XorWF, Tail::WritesWAndFlags, 0x20},
                {2, Op::AddWF, Tail::WritesWAndFlags, 0x20},
                {1, Op::AddWF, Tail::ReadsW, 0x20},
                {1, Op::XorWF, Tail::ReadsCarry, 0x20},
                {1, Op::XorWF, Tail::WritesWAndFlags, 0xF81}};
    // A mask of 3 would need two tests. Adding 2 has to carry into the higher bits, which toggling
    // or setting bit 1 does not do, and INCF adds 1 only; this is why an addition takes part only
    // with mask 1.
    for (const auto& c : kept) {
        sink().ClearInsnList();
        sink().Emit(Op::MovF, Dest::W, c.file);
        sink().Emit(Op::AndLW, c.mask);
        sink().Emit(c.merge, Dest::F, 0x21);
        End(c.tail);
        EXPECT_EQ(Pic18Rewrites(sink()).BitsMergedBySkips(), 0u) << c.mask;
    }
}

// With the literal loaded first, the skip has one instruction left to cover, so the test is
// inverted and the GOTO with its two words goes. W then holds 7 on the way around as well, and the
// code at the label must overwrite it before reading it.
TEST_F(FlagValues, ALiteralGuardedByASkipOverAJumpIsLoadedAheadOfTheTest) {
    constexpr uint16_t kCarry = 0xFD8 * 8 + 0;
    // BTFSS C; GOTO L; MOVLW 7; XORWF f,F; L: ... where L's way writes W first (or reads it).
    for (const bool readsW : {false, true}) {
        sink().ClearInsnList();
        const uint16_t over = harness.NewLabel();
        sink().Emit(Op::RLCF, Dest::F, 0x20);
        sink().Emit(Op::BTFSS, kCarry);
        sink().EmitJump(over);
        sink().Emit(Op::MovLW, 7);
        sink().Emit(Op::XorWF, Dest::F, 0x20);
        sink().StartInsnBlock(over);
        End(readsW ? Tail::ReadsW : Tail::WritesWAndFlags);
        EXPECT_EQ(Pic18Rewrites(sink()).LiteralsAheadOfSkips(), readsW ? 0u : 2u);
        if (!readsW) {
            EXPECT_EQ(Head(5), (Lines{"RLCF 0x20,F", "MOVLW 0x07", "BTFSC STATUS,C", "XORWF 0x20,F", "L1:"}));
        }
    }
    // Two instructions after the literal, a test of W, a label inside.
    for (int shape = 0; shape < 3; ++shape) {
        sink().ClearInsnList();
        const uint16_t over = harness.NewLabel(), inside = harness.NewLabel();
        // Shape 1 tests bit 7 of W, which a load of 7 ahead of the test would clear. Shape 0
        // leaves two instructions under a skip that covers one, and shape 2 adds a way in behind
        // the literal.
        sink().Emit(Op::BTFSS, shape == 1 ? 0xFE8 * 8 + 7 : kCarry);
        sink().EmitJump(over);
        sink().Emit(Op::MovLW, 7);
        if (shape == 2) sink().StartInsnBlock(inside);
        sink().Emit(Op::XorWF, Dest::F, 0x20);
        if (shape == 0) sink().Emit(Op::IncF, Dest::F, 0x21);
        sink().StartInsnBlock(over);
        if (shape == 2) sink().EmitJump(inside);
        End(Tail::WritesWAndFlags);
        EXPECT_EQ(Pic18Rewrites(sink()).LiteralsAheadOfSkips(), 0u) << shape;
    }
}

// INCF and DECF already set Z from the byte they store, so the MOVF f,F right behind them tells
// nothing new. A label in between does no harm as long as no jump uses it, and it stays in the
// listing.
TEST_F(FlagValues, TheZeroTestRightAfterACounterStepGoes) {
    for (const Op step : {Op::IncF, Op::DecF}) {
        sink().ClearInsnList();
        const uint16_t test = harness.NewLabel(), out = harness.NewLabel();
        sink().Emit(step, Dest::F, 0x20);
        sink().StartInsnBlock(test);  // a label nothing jumps to
        sink().Emit(Op::MovF, Dest::F, 0x20);
        sink().Emit(Op::BTFSC, kZero);
        sink().EmitJump(out);
        sink().StartInsnBlock(out);
        End(Tail::Nothing);
        EXPECT_EQ(Pic18Rewrites(sink()).DropTestsAfterCounters(), 1u);
        EXPECT_EQ(Head(3), (Lines{step == Op::IncF ? "INCF 0x20,F" : "DECF 0x20,F", "L1:", "BTFSC STATUS,Z"}));
    }
    // Another byte tested, the test jumped to, the step itself skipped.
    for (int shape = 0; shape < 3; ++shape) {
        sink().ClearInsnList();
        const uint16_t test = harness.NewLabel();
        // If the step is skipped, Z is left from earlier code and only the MOVF makes it speak for
        // 0x20. With shape 1 the same holds for whoever jumps to the test.
        if (shape == 2) sink().Emit(Op::BTFSC, 0x30 * 8 + 1);
        sink().Emit(Op::IncF, Dest::F, 0x20);
        sink().StartInsnBlock(test);
        sink().Emit(Op::MovF, Dest::F, shape == 0 ? 0x21 : 0x20);
        sink().Emit(Op::BTFSC, kZero);
        if (shape == 1) sink().EmitJump(test);
        End(Tail::Nothing);
        EXPECT_EQ(Pic18Rewrites(sink()).DropTestsAfterCounters(), 0u) << shape;
    }
}

// The MOVWF and the two-word MOVFF become one MOVWF, which saves 2. The slot is then never
// written, so a later read of it forbids the change. The target 0x130 stays as it is: MOVFF
// carries the full address, while a MOVWF would need bank 1 selected.
TEST_F(FlagValues, AStoreThroughAScratchSlotNothingReadsGoesStraightToItsCopy) {
    constexpr uint16_t slot = 0x01;
    for (const auto& [to, readAfter, saved] :
         {std::tuple<uint16_t, bool, uint32_t>{0x30, false, 2u}, {0x30, true, 0u}, {0x130, false, 0u}}) {
        sink().ClearInsnList();
        sink().Emit(Op::MovWF, Dest::W, slot, isa::InsnFlag::ScratchOperand);
        sink().EmitFilePair(Op::MovFF, FileRef{slot}, FileRef{to});
        if (readAfter) sink().Emit(Op::MovF, Dest::W, slot);
        End(Tail::Nothing);
        EXPECT_EQ(Pic18Rewrites(sink()).StoresPastScratchSlots(), saved) << to << readAfter;
        if (saved != 0) {
            EXPECT_EQ(Head(2), (Lines{"MOVWF 0x30", "L1:"}));
        }
    }
}

// A left rotation puts the carry into bit 0, so a set carry doubles and adds 1 at once: 5 becomes
// 11. An added 2 has no such form.
TEST_F(FlagValues, ADoubledBytePlusOneRotatesInASetCarry) {
    constexpr uint16_t kCarry = 0xFD8 * 8 + 0;
    for (const bool intoW : {true, false}) {
        sink().ClearInsnList();
        sink().Emit(Op::BCF, kCarry);
        sink().Emit(Op::RLCF, intoW ? Dest::W : Dest::F, 0x20);
        if (intoW)
            sink().Emit(Op::AddLW, 1);
        else
            sink().Emit(Op::IncF, Dest::F, 0x20);
        End(Tail::WritesWAndFlags);
        EXPECT_EQ(Pic18Rewrites(sink()).OddDoublesByCarry(), 1u);
        EXPECT_EQ(Head(3), (Lines{"BSF STATUS,C", intoW ? "RLCF 0x20,W" : "RLCF 0x20,F", "MOVF 0x2E,W"}));
    }
    // The carry read after, 2 added, another byte incremented.
    for (int shape = 0; shape < 3; ++shape) {
        sink().ClearInsnList();
        sink().Emit(Op::BCF, kCarry);
        sink().Emit(Op::RLCF, shape == 2 ? Dest::F : Dest::W, 0x20);
        if (shape == 2)
            sink().Emit(Op::IncF, Dest::F, 0x21);
        else
            sink().Emit(Op::AddLW, shape == 1 ? 2 : 1);
        // The carry differs between the two forms. For 0x80 the rotation alone leaves it set,
        // while the addition of 1 to the resulting 0 clears it, so shape 0, which reads it
        // afterwards, must be left alone.
        End(shape == 0 ? Tail::ReadsCarry : Tail::WritesWAndFlags);
        EXPECT_EQ(Pic18Rewrites(sink()).OddDoublesByCarry(), 0u) << shape;
    }
}

// Adding 0 or 1 becomes an INCF that runs or not, and subtracting becomes a DECF. Starting with 0,
// the 1 is loaded when the test does not skip, so the test stays; starting with 1, it survives
// only when the second load is skipped, so the test is inverted. Testing a bit of the very byte
// that is stepped works, since the test comes first.
TEST_F(FlagValues, AZeroOrOneAddedToOrTakenFromAByteBecomesAStep) {
    constexpr uint16_t kCarry = 0xFD8 * 8 + 0;
    const struct {
        uint16_t first;
        Op test;
        uint16_t bit;
        Op use;
        Lines head;
    } cases[] = {
        {0, Op::BTFSS, kCarry, Op::AddWF, {"BTFSS STATUS,C", "INCF 0x22,F", "MOVF 0x2E,W"}},
        {1, Op::BTFSS, kCarry, Op::AddWF, {"BTFSC STATUS,C", "INCF 0x22,F", "MOVF 0x2E,W"}},
        {0, Op::BTFSC, kZero, Op::SubWF, {"BTFSC STATUS,Z", "DECF 0x22,F", "MOVF 0x2E,W"}},
        {1, Op::BTFSC, 0x22 * 8 + 3, Op::AddWF, {"BTFSS 0x22,3", "INCF 0x22,F", "MOVF 0x2E,W"}},
    };
    for (const auto& c : cases) {
        sink().ClearInsnList();
        sink().Emit(Op::MovLW, c.first);
        sink().Emit(c.test, c.bit);
        sink().Emit(Op::MovLW, 1 - c.first);
        sink().Emit(c.use, Dest::F, 0x22);
        End(Tail::WritesWAndFlags);
        EXPECT_EQ(Pic18Rewrites(sink()).FlagValuesAddedToFiles(), 2u) << c.head[0];
        EXPECT_EQ(Head(3), c.head);
    }
    // Left alone: W or the carry read after, a test of W, a special register or W as the result, a
    // label something jumps to at the test, the load itself skipped.
    enum class Shape { ReadsW, ReadsCarry, TestOfW, Special, IntoW, Label, Skipped };
    for (const Shape shape : {Shape::ReadsW, Shape::ReadsCarry, Shape::TestOfW, Shape::Special, Shape::IntoW,
                              Shape::Label, Shape::Skipped}) {
        sink().ClearInsnList();
        const uint16_t inside = harness.NewLabel();
        if (shape == Shape::Skipped) sink().Emit(Op::BTFSC, 0x30 * 8 + 1);
        sink().Emit(Op::MovLW, 0);
        if (shape == Shape::Label) sink().StartInsnBlock(inside);
        sink().Emit(Op::BTFSS, shape == Shape::TestOfW ? 0xFE8 * 8 : kCarry);
        sink().Emit(Op::MovLW, 1);
        sink().Emit(Op::AddWF, shape == Shape::IntoW ? Dest::W : Dest::F, shape == Shape::Special ? 0xF8A : 0x22);
        End(shape == Shape::ReadsW       ? Tail::ReadsW
            : shape == Shape::ReadsCarry ? Tail::ReadsCarry
                                         : Tail::WritesWAndFlags);
        // Placed behind the closing loop, this jump only makes the label a real target, so a way
        // in exists that has not passed the first load.
        if (shape == Shape::Label) sink().EmitJump(inside);
        EXPECT_EQ(Pic18Rewrites(sink()).FlagValuesAddedToFiles(), 0u) << static_cast<int>(shape);
    }
}

// The old order reads the high byte at address plus 1, steps back and reads the low byte. The new
// one reads the low byte with POSTINC0 and the high byte with POSTDEC0, so FSR0 ends at the low
// byte both times and one word less is needed. The extra read that only moved the pointer is gone.
TEST_F(FlagValues, ATwoByteValueBehindFsr0IsReadLowByteFirst) {
    constexpr uint16_t indf0 = 0xFEF, postdec0 = 0xFED, preinc0 = 0xFEC;
    enum class Shape { Plain, SpecialHigh, Label, StepThroughIndf };
    for (const Shape shape : {Shape::Plain, Shape::SpecialHigh, Shape::Label, Shape::StepThroughIndf}) {
        sink().ClearInsnList();
        const uint16_t inside = harness.NewLabel();
        sink().EmitFilePair(Op::MovFF, {preinc0, 0},
                            {shape == Shape::SpecialHigh ? uint16_t{0xF8A} : uint16_t{0x40}, 0});
        // POSTDEC0 is what brings FSR0 back to the low byte. A read through INDF0 does not move
        // it, so in that shape the last load takes the high byte again and the new order would
        // change the result.
        sink().Emit(Op::MovF, Dest::F, shape == Shape::StepThroughIndf ? indf0 : postdec0);
        if (shape == Shape::Label) sink().StartInsnBlock(inside);
        sink().Emit(Op::MovF, Dest::W, indf0);
        End(Tail::ReadsW);
        if (shape == Shape::Label) sink().EmitJump(inside);
        EXPECT_EQ(Pic18Rewrites(sink()).WordReadsStepBack(), shape == Shape::Plain ? 1u : 0u)
            << static_cast<int>(shape);
        if (shape == Shape::Plain) {
            EXPECT_EQ(Head(3), (Lines{"MOVF POSTINC0,W", "MOVFF POSTDEC0,0x40", "MOVWF 0x2F"}));
        }
    }
}

// Two direct MOVFF copies take four words where the path through W and the slot took six. Neither
// W nor the slot holds a byte of the value afterwards, so both must be unread from there on.
TEST_F(FlagValues, ATwoByteValueCopiedThroughWAndAScratchSlotIsCopiedStraight) {
    constexpr uint16_t postinc0 = 0xFEE, postdec0 = 0xFED, slot = 0x40;
    enum class Shape { Plain, ReadsW, SlotReadAfter, NoSlot, SpecialTarget, TargetIsSource };
    for (const Shape shape : {Shape::Plain, Shape::ReadsW, Shape::SlotReadAfter, Shape::NoSlot, Shape::SpecialTarget,
                              Shape::TargetIsSource}) {
        sink().ClearInsnList();
        const bool plainBytes = shape == Shape::TargetIsSource;
        sink().Emit(Op::MovF, Dest::W, plainBytes ? 0x20 : postinc0);
        sink().EmitFilePair(Op::MovFF, {plainBytes ? uint16_t{0x21} : postdec0, 0}, {slot, 0});
        // Entry 3 is the second word of the first MOVFF, behind the MOVF at 1 and the first word
        // at 2. It carries the destination, so the mark of a scratch slot belongs there and not on
        // entry 2.
        if (shape != Shape::NoSlot) sink().list().entry(3).flags |= isa::InsnFlag::ScratchOperand;
        // In the TargetIsSource shape this writes 0x21, which is also the source of the second
        // byte. The slot has saved that byte beforehand; with direct copies it would be
        // overwritten before it was read.
        sink().Emit(Op::MovWF, plainBytes ? 0x21 : 0x30);
        sink().EmitFilePair(Op::MovFF, {slot, 0},
                            {shape == Shape::SpecialTarget ? uint16_t{0xF8A} : uint16_t{0x31}, 0});
        if (shape == Shape::SlotReadAfter) sink().Emit(Op::MovF, Dest::W, slot);
        End(shape == Shape::ReadsW ? Tail::ReadsW : Tail::WritesWAndFlags);
        EXPECT_EQ(Pic18Rewrites(sink()).WordCopiesPastW(), shape == Shape::Plain ? 2u : 0u) << static_cast<int>(shape);
        if (shape == Shape::Plain) {
            EXPECT_EQ(Head(3), (Lines{"MOVFF POSTINC0,0x30", "MOVFF POSTDEC0,0x31", "MOVF 0x2E,W"}));
        }
    }
}

// An element address FSR0 still holds after a store through FSR1 (a[i] = a[i + 1]; a[i + 1] = t):
// the store through INDF1 reaches only base + file of FSR1's build, so it cannot have written the
// index FSR0's build read, and the second build of FSR0 goes.
TEST_F(InsnSink, AnElementAddressFsr0HoldsOutlivesAStoreThroughFsr1ThatCannotReachItsIndex) {
    level(10);
    constexpr uint16_t fsr0l = 0xFE9, fsr0h = 0xFEA, indf0 = 0xFEF, fsr1l = 0xFE1, fsr1h = 0xFE2;
    enum class Between { Nothing, IndexWritten, Label, Call, Stepped, ClearedHigh };
    struct Case {
        const char* name;
        uint16_t secondFile;  // the file FSR1's build reads
        uint16_t secondBase;  // its constant
        bool carry;           // its high byte takes the carry (reach base..base+255), else its page
        Between between;
        uint32_t saved;
    };
    const Case cases[] = {
        {"same index, base not 0", 0x20, 0x05, false, Between::Nothing, 4},
        {"another index out of reach", 0x30, 0x40, true, Between::Nothing, 4},
        {"same index, base 0 reaches it", 0x20, 0x00, false, Between::Nothing, 0},
        {"another index whose reach holds the index", 0x30, 0x10, true, Between::Nothing, 0},
        {"another index, its page holds the index", 0x30, 0x40, false, Between::Nothing, 0},
        {"index written after the store", 0x20, 0x05, false, Between::IndexWritten, 0},
        {"a label jumped to before the store", 0x20, 0x05, false, Between::Label, 0},
        {"a call before the store", 0x20, 0x05, false, Between::Call, 0},
        {"FSR1 stepped by the store", 0x20, 0x05, false, Between::Stepped, 0},
        {"FSR1H written again", 0x20, 0x05, false, Between::ClearedHigh, 0},
    };
    // The reach decides for an index other than the one in 0x20. With base 0x40 and the carry
    // taken into FSR1H the store lands in 0x40 to 0x13F, which leaves 0x20 out. With base 0x10 the
    // range 0x10 to 0x10F holds it. Without the carry the sum wraps within page 0, so base 0x40
    // can reach 0x20 too. The 4 saved are the four instructions of the FSR0 build.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink().ClearInsnList();
        const uint16_t end = harness.NewLabel(), inside = harness.NewLabel(), callee = harness.NewLabel();
        // FSR0 = &a[i + 1]: INCF i,W; ADDLW 6; MOVWF FSR0L; CLRF FSR0H.
        const auto buildFsr0 = [&] {
            sink().Emit(Op::IncF, Dest::W, 0x20);
            sink().Emit(Op::AddLW, 6);
            sink().Emit(Op::MovWF, fsr0l);
            sink().Emit(Op::ClrF, fsr0h);
        };
        buildFsr0();
        sink().Emit(Op::MovF, Dest::W, indf0);
        if (c.between == Between::Label) {
            sink().StartInsnBlock(inside);
            sink().Emit(Op::MovF, Dest::W, indf0);
        }
        sink().Emit(Op::MovLW, c.secondBase);
        sink().Emit(Op::AddWF, Dest::W, c.secondFile);
        sink().Emit(Op::MovWF, fsr1l);
        sink().Emit(Op::ClrF, fsr1h);
        // FSR1H was just cleared and the carry still comes from the ADDWF, as MOVWF and CLRF do
        // not touch it. The rotation makes the high byte 1 when base plus index passes 255.
        if (c.carry) sink().Emit(Op::RLCF, Dest::F, fsr1h);
        if (c.between == Between::Call) sink().Emit(Op::CallLabel, callee, isa::InsnFlag::LabelOperand);
        if (c.between == Between::ClearedHigh) sink().Emit(Op::ClrF, fsr1h);
        sink().Emit(Op::MovWF, c.between == Between::Stepped ? 0xFE6 : 0xFE7);  // POSTINC1 or INDF1
        // The index is changed after the store, so FSR0 still points at the element of the old
        // index and has to be built again.
        if (c.between == Between::IndexWritten) sink().Emit(Op::IncF, Dest::F, 0x20);
        buildFsr0();
        sink().EmitFilePair(Op::MovFF, {0x21, 0}, {indf0, 0});
        // Without the second build, W and the flags also differ from what it would have left.
        // These two instructions overwrite them before anything reads them.
        sink().Emit(Op::MovLW, 1);
        sink().Emit(Op::AddLW, 1);
        sink().StartInsnBlock(end);
        sink().EmitJump(end);
        if (c.between == Between::Label) sink().EmitJump(inside);
        EXPECT_EQ(Pic18Rewrites(sink()).ReuseElementAddress(), c.saved);
    }
}

TEST(InsnListEdits, DeletionsAndMovesKeepLabelsOnTheirEntries) {
    InsnList list;
    for (uint16_t k = 1; k <= 6; ++k) {
        isa::InsnEntry e;
        e.operand = k;
        list.Append(e);
    }
    list.DefineInsnLabel(10, 3);
    list.DefineInsnLabel(11, 5);
    // One past the last of the six entries: a label may stand at the end of the list, and edits
    // have to move it along.
    list.DefineInsnLabel(12, 7);
    list.groupStart = 5;
    // Both bounds are included, so entries 2 and 3 go and operands 1, 4, 5, 6 remain. Label 10
    // stood on a deleted entry and passes to the next one left, now entry 2. Labels 11 and 12 and
    // the group start lie behind the gap and move down by two.
    list.DeleteInsnRange(2, 3);
    EXPECT_EQ(list.count(), 4u);
    EXPECT_EQ(list.LabelInsnIndex(10), 2u);
    EXPECT_EQ(list.LabelInsnIndex(11), 3u);
    EXPECT_EQ(list.LabelInsnIndex(12), 5u);
    EXPECT_EQ(list.groupStart, 3u);
    // The order becomes 5, 1, 4, 6. Label 11 travels with the moved entry to position 1, and label
    // 10 stays on operand 4, which is pushed from 2 to 3.
    list.MoveInsn(1, 3, false);  // entry 3 (operand 5) goes first
    EXPECT_EQ(list.entry(1).operand, 5);
    EXPECT_EQ(list.LabelInsnIndex(11), 1u);
    EXPECT_EQ(list.LabelInsnIndex(10), 3u);
    EXPECT_EQ(list.FindLabelInsn(99), -1);
    list.SetLabelBank(10, 2);
    // A second bank for the same label replaces the first. Label 11 was given none, which the list
    // reports by kNoLabelBank, so it is not mistaken for bank 0.
    list.SetLabelBank(10, 3);
    EXPECT_EQ(list.GetLabelBank(10), 3);
    EXPECT_EQ(list.GetLabelBank(11), kNoLabelBank);
}

}  // namespace
}  // namespace zul::compiler::testing
