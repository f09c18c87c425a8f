// The word cores' instruction sink on the 14-bit core: bank selection with RP0/RP1, registers of
// every bank, shared RAM, the guards of a skipped instruction, calls and label jumps, the label-bank
// re-aiming of a jump, the bank places of a run of labels, the scratch flag and the counter-test fusion.
#include "SinkFixture.h"

#include <gtest/gtest.h>

namespace zul::compiler::testing {
namespace {

using isa::Dest;
using isa::Op;

constexpr uint16_t kCarry = 24;

class Pic14Sink : public ::testing::Test, protected SinkFixture {
protected:
    void level(uint16_t value) { sink.settings().optimization = value; }
    void bank(uint8_t b) { sink.SetCodeGenState(5, b); }
};

TEST_F(Pic14Sink, SelectsBanksBitByBit) {
    sink.Emit(Op::MovWF, 0xA0);
    sink.Emit(Op::MovWF, 0x1A0);  // bank 1 -> 3: RP1 only
    sink.Emit(Op::ClrF, 0x120);   // bank 3 -> 2: RP0 only
    sink.Emit(Op::ClrF, 0x20);
    EXPECT_EQ(Listing(), (Lines{"BSF STATUS,RP0", "MOVWF 0xA0", "BSF STATUS,RP1", "MOVWF 0x1A0", "BCF STATUS,RP0",
                                "CLRF 0x120", "BCF STATUS,RP1", "CLRF 0x20"}));

    // An unknown bank differs in both bits.
    sink.ClearInsnList();
    bank(255);
    sink.Emit(Op::MovF, Dest::W, 0x20);
    EXPECT_EQ(Listing(), (Lines{"BCF STATUS,RP0", "BCF STATUS,RP1", "MOVF 0x20,W"}));
}

TEST_F(Pic14Sink, RegistersOfEveryBankAndLiteralsNeedNoSelection) {
    bank(2);
    for (uint16_t file : {0x00, 0x03, 0x84, 0x8A, 0x104}) sink.Emit(Op::MovWF, file);
    sink.Emit(Op::MovLW, 5);
    sink.Emit(Op::ClrW);
    sink.Emit(Op::Nop);
    sink.Emit(Op::BSF, 0x83 * 8 + 5);
    EXPECT_EQ(Listing(), (Lines{"MOVWF 0x00", "MOVWF 0x03", "MOVWF 0x84", "MOVWF 0x8A", "MOVWF 0x104", "MOVLW 0x05",
                                "CLRW", "NOP", "BSF 0x83,5"}));
}

TEST_F(Pic14Sink, SharedRamNeedsNoBankOnPartsThatHaveIt) {
    bank(1);
    sink.Emit(Op::MovWF, 0x75);
    sink.Emit(Op::MovWF, 0x1F5);
    EXPECT_EQ(Listing(), (Lines{"MOVWF 0x75", "MOVWF 0x1F5"}));

    sink.ClearInsnList();
    sink.SetSharedBankRam(false);
    bank(1);
    sink.Emit(Op::MovWF, 0x75);
    EXPECT_EQ(Listing(), (Lines{"BCF STATUS,RP0", "MOVWF 0x75"}));
}

TEST_F(Pic14Sink, CallsReturnsAndLabelJumpsRunInBankZero) {
    const uint16_t target = labels.NewLabel();
    for (Op op : {Op::CallLabel, Op::GotoLabel, Op::Return}) {
        SCOPED_TRACE(static_cast<int>(op));
        sink.ClearInsnList();
        bank(1);
        sink.Emit(op, target);
        EXPECT_EQ(Listing().front(), "BCF STATUS,RP0");
        EXPECT_EQ(sink.BankInForce(), 0);
    }
    sink.ClearInsnList();
    bank(3);
    sink.EmitJump(target);
    EXPECT_EQ(Listing(), (Lines{"BCF STATUS,RP0", "BCF STATUS,RP1", "GOTO L1"}));
}

TEST_F(Pic14Sink, BitTestBeforeAnotherBankIsInvertedAroundTheSelection) {
    sink.Emit(Op::BTFSS, kCarry);
    sink.Emit(Op::MovWF, 0xA0);
    sink.Emit(Op::MovWF, 0x21);
    EXPECT_EQ(Listing(), (Lines{"BTFSC STATUS,C", "GOTO L1", "BSF STATUS,RP0", "MOVWF 0xA0", "BCF STATUS,RP0",
                                "L1:", "MOVWF 0x21"}));
}

TEST_F(Pic14Sink, CounterSkipBeforeAnotherBankJumpsIntoTheSelection) {
    sink.Emit(Op::DecFSZ, Dest::F, 0x20);
    sink.Emit(Op::MovWF, 0xA0);
    EXPECT_EQ(Listing(), (Lines{"DECFSZ 0x20,F", "GOTO L1", "GOTO L2", "L1:", "BSF STATUS,RP0", "MOVWF 0xA0",
                                "BCF STATUS,RP0", "L2:"}));
    EXPECT_EQ(sink.BankInForce(), 0);
}

TEST_F(Pic14Sink, GuardedJumpLeavesTheBankItFound) {
    const uint16_t target = labels.NewLabel();
    bank(1);
    sink.Emit(Op::BTFSC, kCarry);
    sink.Emit(Op::GotoLabel, target);
    sink.Emit(Op::MovWF, 0xA1);  // still bank 1 on the path that did not jump
    EXPECT_EQ(Listing(), (Lines{"BTFSS STATUS,C", "GOTO L1", "BCF STATUS,RP0", "GOTO L2", "L1:", "MOVWF 0xA1"}));
}

TEST_F(Pic14Sink, AboveLevelSevenAJumpIsAimedPastTheSelectionsAtItsLabel) {
    level(8);
    const uint16_t loop = labels.NewLabel();
    sink.StartInsnBlock(loop);  // entered with bank 0
    sink.Emit(Op::MovWF, 0xA0);
    sink.EmitJump(loop);  // from bank 1: the BSF at the label is skipped
    EXPECT_EQ(Listing(), (Lines{"L1:", "BSF STATUS,RP0", "L2:", "MOVWF 0xA0", "GOTO L2"}));

    // Selections that do not lead to the bank in force: the label's bank is selected.
    sink.ClearInsnList();
    sink.StartInsnBlock(loop);
    sink.Emit(Op::MovWF, 0xA0);
    sink.Emit(Op::MovWF, 0x1A0);
    sink.EmitJump(loop);
    EXPECT_EQ(Listing(), (Lines{"L1:", "BSF STATUS,RP0", "MOVWF 0xA0", "BSF STATUS,RP1", "MOVWF 0x1A0",
                                "BCF STATUS,RP0", "BCF STATUS,RP1", "GOTO L1"}));

    // At level 7 every label is entered with bank 0.
    sink.ClearInsnList();
    level(7);
    sink.StartInsnBlock(loop);
    sink.Emit(Op::MovWF, 0xA0);
    sink.EmitJump(loop);
    EXPECT_EQ(Listing(), (Lines{"L1:", "BSF STATUS,RP0", "MOVWF 0xA0", "BCF STATUS,RP0", "GOTO L1"}));
}

TEST_F(Pic14Sink, LabelsAfterADeletionAreNotPlacedAtTheEarlierLabelsBankPlaces) {
    // A label entered with bank 0 from bank 1 leaves "bank 1 at its BCF" for the labels after it;
    // once the peephole pass has deleted as many entries as were stored since, that place names
    // another entry, and a label entered with bank 1 gets its own selection.
    level(8);
    const uint16_t join = labels.NewLabel(), end = labels.NewLabel();
    sink.list().SetLabelBank(join, 0);
    sink.list().SetLabelBank(end, 1);
    sink.Emit(Op::MovWF, 0x21);
    sink.Emit(Op::MovWF, 0xA0);
    sink.StartInsnBlock(join);
    sink.Emit(Op::MovWF, 0x23);
    sink.list().DeleteInsnRange(1, 1);
    sink.StartInsnBlock(end);
    sink.Emit(Op::MovWF, 0xA1);
    EXPECT_EQ(Listing(), (Lines{"BSF STATUS,RP0", "MOVWF 0xA0", "BCF STATUS,RP0", "L1:", "MOVWF 0x23", "BSF STATUS,RP0",
                                "L2:", "MOVWF 0xA1"}));
}

TEST_F(Pic14Sink, RecordInsnBankPassesAtMostTwoSelections) {
    sink.Emit(Op::BSF, 29);
    sink.Emit(Op::BSF, 30);
    sink.Emit(Op::BCF, 29);
    const WordInsnSink::BankAtPlace after = sink.RecordInsnBank(0, 1);
    EXPECT_EQ(after.bank, 3);
    EXPECT_EQ(after.position, 3u);
    // A selection that changes nothing ends the walk.
    EXPECT_EQ(sink.RecordInsnBank(1, 1).position, 1u);
}

TEST_F(Pic14Sink, ScratchOperandsAreFlaggedAndCounterTestsFuse) {
    sink.SetScratchArea(0x77, 2);
    sink.Emit(Op::MovWF, 0x78);
    sink.Emit(Op::MovWF, 0x79);
    EXPECT_NE(sink.list().entry(1).flags & isa::InsnFlag::ScratchArea, 0);
    EXPECT_EQ(sink.list().entry(2).flags & isa::InsnFlag::ScratchArea, 0);

    sink.ClearInsnList();
    sink.Emit(Op::DecF, Dest::F, 0x30);
    sink.Emit(Op::MovF, Dest::F, 0x30);
    sink.Emit(Op::BTFSS, 26);
    sink.Emit(Op::MovWF, 0xA0);  // the fused DECFSZ is a skip: the selection is guarded
    EXPECT_EQ(Listing(), (Lines{"DECFSZ 0x30,F", "GOTO L1", "GOTO L2", "L1:", "BSF STATUS,RP0", "MOVWF 0xA0",
                                "BCF STATUS,RP0", "L2:"}));
}

TEST_F(Pic14Sink, AbsoluteAddressingTakesTheLowSevenBits) {
    sink.SetCodeGenState(3, 1);
    sink.Emit(Op::MovWF, 0xA0);
    sink.SetCodeGenState(3, 0);
    EXPECT_EQ(Listing(), (Lines{"MOVWF 0xA0"}));
}

}  // namespace
}  // namespace zul::compiler::testing
