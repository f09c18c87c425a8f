// The word cores' instruction sink on the 14-bit core (STATUS.RP0/RP1, banks of 128 bytes) and the
// 12-bit core (FSR bits 5 and 6, banks of 32 bytes; its own sink, on a part of four banks with 5-bit
// pointers): bank selection, registers of every bank, shared RAM, the guards of a skipped
// instruction, calls and label jumps, the label-bank re-aiming of a jump, the bank places of a run of
// labels, the scratch flag and the counter-test fusion. The 12-bit sink's own work (one and two banks,
// the pointer's RAM copy) is in pic12/tests.
#include "SinkFixture.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace zul::compiler::testing {
namespace {

using isa::Dest;
using isa::Op;

constexpr uint16_t kCarry = 24;
constexpr uint16_t kZero = 26;

class WordSink : public ::testing::TestWithParam<const WordCore*>, protected SinkFixture {
protected:
    WordSink() : SinkFixture(*GetParam()) {}
    void level(uint16_t value) { sink.settings().optimization = value; }
    void bank(uint8_t b) { sink.SetCodeGenState(5, b); }
    uint16_t at(uint16_t b, uint16_t byte) const { return core.At(b, byte); }
    Lines expect(const Lines& lines) const { return core.Expand(lines); }
};

INSTANTIATE_TEST_SUITE_P(Cores, WordSink, ::testing::ValuesIn(WordCores()), WordCoreName);

TEST_P(WordSink, SelectsBanksBitByBit) {
    sink.Emit(Op::MovWF, at(1, 0));
    sink.Emit(Op::MovWF, at(3, 0));  // bank 1 -> 3: RP1 only
    sink.Emit(Op::ClrF, at(2, 0));   // bank 3 -> 2: RP0 only
    sink.Emit(Op::ClrF, at(0, 0));
    EXPECT_EQ(Listing(), expect({"BSF {RP0}", "MOVWF [1:0]", "BSF {RP1}", "MOVWF [3:0]", "BCF {RP0}", "CLRF [2:0]",
                                 "BCF {RP1}", "CLRF [0:0]"}));

    // An unknown bank differs in both bits.
    sink.ClearInsnList();
    bank(255);
    sink.Emit(Op::MovF, Dest::W, at(0, 0));
    EXPECT_EQ(Listing(), expect({"BCF {RP0}", "BCF {RP1}", "MOVF [0:0],W"}));
}

// The special registers every bank reaches (INDF, STATUS, FSR, PCLATH in each bank on the 14-bit
// core; bytes 0..15 of each bank on the 12-bit core, its shared RAM among them).
TEST_P(WordSink, RegistersOfEveryBankAndLiteralsNeedNoSelection) {
    const bool pic14 = &core == &Pic14Core();
    const std::vector<uint16_t> files = pic14 ? std::vector<uint16_t>{0x00, 0x03, 0x84, 0x8A, 0x104}
                                              : std::vector<uint16_t>{0x00, 0x03, 0x24, 0x4A, 0x6F};
    const uint16_t statusInBankOne = pic14 ? 0x83 : 0x23;
    auto line = [](const char* format, unsigned file) {
        char text[24];
        std::snprintf(text, sizeof text, format, file);
        return std::string(text);
    };
    bank(2);
    Lines expected;
    for (uint16_t file : files) {
        sink.Emit(Op::MovWF, file);
        expected.push_back(line("MOVWF 0x%02X", file));
    }
    sink.Emit(Op::MovLW, 5);
    sink.Emit(Op::ClrW);
    sink.Emit(Op::Nop);
    sink.Emit(Op::BSF, statusInBankOne * 8 + 5);
    expected.insert(expected.end(), {"MOVLW 0x05", "CLRW", "NOP", line("BSF 0x%02X,5", statusInBankOne)});
    EXPECT_EQ(Listing(), expected);
}

TEST_P(WordSink, CallsReturnsAndLabelJumpsRunInBankZero) {
    const uint16_t target = labels.NewLabel();
    for (Op op : {Op::CallLabel, Op::GotoLabel, core.returnOp}) {
        SCOPED_TRACE(static_cast<int>(op));
        sink.ClearInsnList();
        bank(1);
        sink.Emit(op, target);
        EXPECT_EQ(Listing().front(), core.Expand("BCF {RP0}"));
        EXPECT_EQ(sink.BankInForce(), 0);
    }
    sink.ClearInsnList();
    bank(3);
    sink.EmitJump(target);
    EXPECT_EQ(Listing(), expect({"BCF {RP0}", "BCF {RP1}", "GOTO L1"}));
}

TEST_P(WordSink, BitTestBeforeAnotherBankIsInvertedAroundTheSelection) {
    sink.Emit(Op::BTFSS, kCarry);
    sink.Emit(Op::MovWF, at(1, 0));
    sink.Emit(Op::MovWF, at(0, 1));
    EXPECT_EQ(Listing(),
              expect({"BTFSC STATUS,C", "GOTO L1", "BSF {RP0}", "MOVWF [1:0]", "BCF {RP0}", "L1:", "MOVWF [0:1]"}));
}

TEST_P(WordSink, CounterSkipBeforeAnotherBankJumpsIntoTheSelection) {
    sink.Emit(Op::DecFSZ, Dest::F, at(0, 0));
    sink.Emit(Op::MovWF, at(1, 0));
    EXPECT_EQ(Listing(),
              expect({"DECFSZ [0:0],F", "GOTO L1", "GOTO L2", "L1:", "BSF {RP0}", "MOVWF [1:0]", "BCF {RP0}", "L2:"}));
    EXPECT_EQ(sink.BankInForce(), 0);
}

TEST_P(WordSink, GuardedJumpLeavesTheBankItFound) {
    const uint16_t target = labels.NewLabel();
    bank(1);
    sink.Emit(Op::BTFSC, kCarry);
    sink.Emit(Op::GotoLabel, target);
    sink.Emit(Op::MovWF, at(1, 1));  // still bank 1 on the path that did not jump
    EXPECT_EQ(Listing(), expect({"BTFSS STATUS,C", "GOTO L1", "BCF {RP0}", "GOTO L2", "L1:", "MOVWF [1:1]"}));
}

TEST_P(WordSink, AboveLevelSevenAJumpIsAimedPastTheSelectionsAtItsLabel) {
    level(8);
    const uint16_t loop = labels.NewLabel();
    sink.StartInsnBlock(loop);  // entered with bank 0
    sink.Emit(Op::MovWF, at(1, 0));
    sink.EmitJump(loop);  // from bank 1: the BSF at the label is skipped
    EXPECT_EQ(Listing(), expect({"L1:", "BSF {RP0}", "L2:", "MOVWF [1:0]", "GOTO L2"}));

    // Selections that do not lead to the bank in force: the label's bank is selected.
    sink.ClearInsnList();
    sink.StartInsnBlock(loop);
    sink.Emit(Op::MovWF, at(1, 0));
    sink.Emit(Op::MovWF, at(3, 0));
    sink.EmitJump(loop);
    EXPECT_EQ(Listing(), expect({"L1:", "BSF {RP0}", "MOVWF [1:0]", "BSF {RP1}", "MOVWF [3:0]", "BCF {RP0}",
                                 "BCF {RP1}", "GOTO L1"}));

    // At level 7 every label is entered with bank 0.
    sink.ClearInsnList();
    level(7);
    sink.StartInsnBlock(loop);
    sink.Emit(Op::MovWF, at(1, 0));
    sink.EmitJump(loop);
    EXPECT_EQ(Listing(), expect({"L1:", "BSF {RP0}", "MOVWF [1:0]", "BCF {RP0}", "GOTO L1"}));
}

TEST_P(WordSink, LabelsAfterADeletionAreNotPlacedAtTheEarlierLabelsBankPlaces) {
    // A label entered with bank 0 from bank 1 leaves "bank 1 at its BCF" for the labels after it;
    // once the peephole pass has deleted as many entries as were stored since, that place names
    // another entry, and a label entered with bank 1 gets its own selection.
    level(8);
    const uint16_t join = labels.NewLabel(), end = labels.NewLabel();
    sink.list().SetLabelBank(join, 0);
    sink.list().SetLabelBank(end, 1);
    sink.Emit(Op::MovWF, at(0, 1));
    sink.Emit(Op::MovWF, at(1, 0));
    sink.StartInsnBlock(join);
    sink.Emit(Op::MovWF, at(0, 3));
    sink.list().DeleteInsnRange(1, 1);
    sink.StartInsnBlock(end);
    sink.Emit(Op::MovWF, at(1, 1));
    EXPECT_EQ(Listing(), expect({"BSF {RP0}", "MOVWF [1:0]", "BCF {RP0}", "L1:", "MOVWF [0:3]", "BSF {RP0}",
                                 "L2:", "MOVWF [1:1]"}));
}

TEST_P(WordSink, RecordInsnBankPassesAtMostTwoSelections) {
    sink.Emit(Op::BSF, core.bankBit0);
    sink.Emit(Op::BSF, core.bankBit1);
    sink.Emit(Op::BCF, core.bankBit0);
    const WordInsnSink::BankAtPlace after = sink.RecordInsnBank(0, 1);
    EXPECT_EQ(after.bank, 3);
    EXPECT_EQ(after.position, 3u);
    // A selection that changes nothing ends the walk.
    EXPECT_EQ(sink.RecordInsnBank(1, 1).position, 1u);
}

TEST_P(WordSink, ScratchOperandsAreFlaggedAndCounterTestsFuse) {
    sink.SetScratchArea(core.Shared(7), 2);
    sink.Emit(Op::MovWF, core.Shared(8));
    sink.Emit(Op::MovWF, core.Shared(9));
    EXPECT_NE(sink.list().entry(1).flags & isa::InsnFlag::ScratchArea, 0);
    EXPECT_EQ(sink.list().entry(2).flags & isa::InsnFlag::ScratchArea, 0);

    sink.ClearInsnList();
    sink.Emit(Op::DecF, Dest::F, at(0, 0x0F));
    sink.Emit(Op::MovF, Dest::F, at(0, 0x0F));
    sink.Emit(Op::BTFSS, kZero);
    sink.Emit(Op::MovWF, at(1, 0));  // the fused DECFSZ is a skip: the selection is guarded
    EXPECT_EQ(Listing(),
              expect({"DECFSZ [0:F],F", "GOTO L1", "GOTO L2", "L1:", "BSF {RP0}", "MOVWF [1:0]", "BCF {RP0}", "L2:"}));
}

TEST_P(WordSink, AbsoluteAddressingTakesTheLowBitsOfTheBank) {
    sink.SetCodeGenState(3, 1);
    sink.Emit(Op::MovWF, at(1, 0));
    sink.SetCodeGenState(3, 0);
    EXPECT_EQ(Listing(), expect({"MOVWF [1:0]"}));
}

// RAM shared by all banks at 0x70..0x7F is a part's property on the 14-bit core only; the 12-bit
// core's bytes 0..15 are in every bank on every part (RegistersOfEveryBankAndLiteralsNeedNoSelection).
class Pic14Sink : public ::testing::Test, protected SinkFixture {
protected:
    void bank(uint8_t b) { sink.SetCodeGenState(5, b); }
};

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

}  // namespace
}  // namespace zul::compiler::testing
