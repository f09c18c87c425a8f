// The word cores' peephole rules on the 14-bit core, each on a small list: what is deleted, what is
// kept (special registers, skips, block starts, no-optimization groups) and the levels they run at.
#include "WordPeephole.h"
#include "SinkFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace zul::compiler::testing {
namespace {

using isa::Dest;
using isa::Op;
namespace flag = isa::InsnFlag;

constexpr uint16_t kZero = 26;
constexpr uint16_t kCarry = 24;

class Pic14PeepholeRules : public ::testing::Test, protected SinkFixture {
protected:
    Lines pass(uint16_t nextLabel = 0, bool closing = false) {
        WordPeephole peephole(sink, ram);
        peephole.PeepholePass(1, sink.list().count(), closing, nextLabel);
        return Listing();
    }
    void level(uint16_t value) { sink.settings().optimization = value; }

    Pic16F877ARam ram;
};

TEST_F(Pic14PeepholeRules, RedundantMovesOnGeneralRam) {
    sink.Emit(Op::MovF, Dest::W, 0x20);
    sink.Emit(Op::MovWF, 0x20);  // rule 5: stores what 0x20 holds
    sink.Emit(Op::MovWF, 0x21);
    sink.Emit(Op::MovF, Dest::W, 0x21);  // rule 5: W holds 0x21
    sink.Emit(Op::AddLW, 1);
    sink.Emit(Op::MovF, Dest::W, 0x22);
    sink.Emit(Op::MovF, Dest::W, 0x23);  // rule 6: the load of 0x22 goes
    sink.Emit(Op::MovWF, 0x24);
    EXPECT_EQ(pass(), (Lines{"MOVF 0x20,W", "MOVWF 0x21", "ADDLW 0x01", "MOVF 0x23,W", "MOVWF 0x24"}));
}

TEST_F(Pic14PeepholeRules, SpecialRegistersAreAlwaysRead) {
    sink.Emit(Op::MovF, Dest::W, 0x06);  // PORTB: the pins
    sink.Emit(Op::MovWF, 0x06);
    sink.Emit(Op::MovWF, 0x06);
    sink.Emit(Op::MovF, Dest::W, 0x06);
    sink.Emit(Op::MovF, Dest::W, 0x1A);  // RCREG: reading takes a byte
    sink.Emit(Op::MovF, Dest::W, 0x20);
    sink.Emit(Op::MovWF, 0x21);
    const Lines before = Listing();
    EXPECT_EQ(pass(), before);
}

TEST_F(Pic14PeepholeRules, ALoadWhoseZeroFlagIsTestedStays) {
    sink.Emit(Op::MovWF, 0x21);
    sink.Emit(Op::MovF, Dest::W, 0x21);
    sink.Emit(Op::BTFSC, kZero);
    sink.Emit(Op::IncF, Dest::F, 0x22);
    const Lines before = Listing();
    EXPECT_EQ(pass(), before);
}

TEST_F(Pic14PeepholeRules, ZeroTestsAfterInstructionsThatSetZ) {
    sink.Emit(Op::MovWF, 0x30);
    sink.Emit(Op::AndLW, 0x0F);
    sink.Emit(Op::IorLW, 0);  // rule 7
    sink.Emit(Op::MovWF, 0x20);
    sink.Emit(Op::AddWF, Dest::F, 0x20);
    sink.Emit(Op::MovF, Dest::F, 0x20);  // rule 8
    sink.Emit(Op::SwapF, Dest::F, 0x20);
    sink.Emit(Op::MovF, Dest::F, 0x20);  // SWAPF sets no Z: kept
    sink.Emit(Op::MovWF, 0x21);
    EXPECT_EQ(pass(), (Lines{"MOVWF 0x30", "ANDLW 0x0F", "MOVWF 0x20", "ADDWF 0x20,F", "SWAPF 0x20,F", "MOVF 0x20,F",
                             "MOVWF 0x21"}));
}

TEST_F(Pic14PeepholeRules, NothingAfterASkipChanges) {
    sink.Emit(Op::MovWF, 0x30);
    sink.Emit(Op::BTFSC, kCarry);
    sink.Emit(Op::AndLW, 0x0F);
    sink.Emit(Op::IorLW, 0);
    sink.Emit(Op::BTFSS, kCarry);
    sink.Emit(Op::MovF, Dest::W, 0x20);
    sink.Emit(Op::MovF, Dest::W, 0x21);
    sink.Emit(Op::MovWF, 0x22);
    const Lines before = Listing();
    EXPECT_EQ(pass(), before);
}

TEST_F(Pic14PeepholeRules, JumpsToTheNextEntryGo) {
    const uint16_t next = labels.NewLabel();
    const uint16_t end = labels.NewLabel();
    sink.Emit(Op::MovWF, 0x20);
    sink.EmitJump(next);
    sink.StartInsnBlock(next);
    sink.Emit(Op::MovWF, 0x21);
    sink.Emit(Op::BTFSC, kCarry);
    sink.EmitJump(next);  // after a skip: kept
    sink.EmitJump(end);   // the group's last entry, to the next group's label
    EXPECT_EQ(pass(end), (Lines{"MOVWF 0x20", "L1:", "MOVWF 0x21", "BTFSC STATUS,C", "GOTO L1"}));
}

TEST_F(Pic14PeepholeRules, DecrementAndZeroTestBecomeDecfsz) {
    for (uint16_t lvl : {0, 5}) {
        SCOPED_TRACE(lvl);
        sink.ClearInsnList();
        level(lvl);
        sink.Emit(Op::DecF, Dest::W, 0x20);
        sink.Emit(Op::BTFSS, kZero);
        sink.Emit(Op::MovWF, 0x21);
        EXPECT_EQ(pass(), (Lines{"DECFSZ 0x20,W", "MOVWF 0x21"}));
    }
}

TEST_F(Pic14PeepholeRules, PointerStepsBeforeTheNextPointerLoadGo) {
    sink.Emit(Op::IncF, Dest::F, 0x04, flag::PointerStep);
    sink.Emit(Op::IncF, Dest::F, 0x04, flag::PointerStep);
    sink.Emit(Op::MovLW, 0x40);
    sink.Emit(Op::MovWF, 0x04);
    sink.Emit(Op::MovF, Dest::W, 0x00);
    sink.Emit(Op::IncF, Dest::F, 0x04, flag::PointerStep);  // an INDF access follows: kept
    sink.Emit(Op::MovWF, 0x00);
    sink.Emit(Op::DecF, Dest::F, 0x04, flag::PointerStep);  // ends the group: dropped
    EXPECT_EQ(pass(), (Lines{"MOVLW 0x40", "MOVWF 0x04", "MOVF 0x00,W", "INCF 0x04,F", "MOVWF 0x00"}));
}

TEST_F(Pic14PeepholeRules, NoOptimizationGroupsAndLevelZeroKeepEverything) {
    sink.SetCodeGenState(4, 1);
    sink.Emit(Op::MovF, Dest::W, 0x20);
    sink.Emit(Op::MovWF, 0x20);
    sink.SetCodeGenState(4, 0);
    sink.Emit(Op::MovWF, 0x21);
    const Lines before = Listing();
    EXPECT_EQ(pass(), before);

    sink.ClearInsnList();
    level(0);
    sink.Emit(Op::MovF, Dest::W, 0x20);
    sink.Emit(Op::MovWF, 0x20);
    EXPECT_EQ(pass(), (Lines{"MOVF 0x20,W", "MOVWF 0x20"}));
}

TEST_F(Pic14PeepholeRules, SkipAndJumpBeforeTheLastEntryAreNotedForTheNextLabel) {
    const uint16_t over = labels.NewLabel();
    sink.Emit(Op::BTFSC, kCarry);
    sink.EmitJump(over);
    sink.Emit(Op::MovWF, 0x20);
    pass();
    EXPECT_TRUE(sink.list().pendingSkipFix.active);
    sink.StartInsnBlock(over);
    EXPECT_EQ(Listing(), (Lines{"BTFSS STATUS,C", "MOVWF 0x20", "L1:"}));
}

// Above level 6 a copy of g into a temporary t (scratch 0x70..0x73 here) that the group stores again
// goes, and the readers of t in between read g; the load stays while W or Z is still read.
// clang-format off
TEST_F(Pic14PeepholeRules, CopiesIntoTemporariesAreForwarded)
{
    struct Case {
        const char* name;
        uint16_t level;
        bool closing;
        std::function<void(InstructionSink&)> build;
        Lines expected;  // empty: the list stays as it was
    };
    const uint16_t jumpLabel = labels.NewLabel();
    const Case cases[] = {
        {"stored again, W and Z set anew", 9, false, [](InstructionSink& s) {
             s.Emit(Op::MovF, Dest::W, 0x20);
             s.Emit(Op::MovWF, 0x70);
             s.Emit(Op::MovF, Dest::W, 0x21);
             s.Emit(Op::AddWF, Dest::W, 0x70);
             s.Emit(Op::BTFSC, 0x70 * 8 + 3);
             s.Emit(Op::MovWF, 0x22);
             s.Emit(Op::MovLW, 5);
             s.Emit(Op::MovWF, 0x70);
         }, {"MOVF 0x21,W", "ADDWF 0x20,W", "BTFSC 0x20,3", "MOVWF 0x22", "MOVLW 0x05", "MOVWF 0x70"}},
        {"W still read: only the store goes", 10, false, [](InstructionSink& s) {
             s.Emit(Op::MovF, Dest::W, 0x20);
             s.Emit(Op::MovWF, 0x70);
             s.Emit(Op::AddWF, Dest::W, 0x70);
             s.Emit(Op::MovWF, 0x22);
             s.Emit(Op::MovWF, 0x70);
         }, {"MOVF 0x20,W", "ADDWF 0x20,W", "MOVWF 0x22", "MOVWF 0x70"}},
        {"Z still read: only the store goes", 9, false, [](InstructionSink& s) {
             s.Emit(Op::MovF, Dest::W, 0x20);
             s.Emit(Op::MovWF, 0x70);
             s.Emit(Op::MovLW, 1);
             s.Emit(Op::MovWF, 0x70);
             s.Emit(Op::BTFSC, kZero);
             s.Emit(Op::MovWF, 0x23);
         }, {"MOVF 0x20,W", "MOVLW 0x01", "MOVWF 0x70", "BTFSC STATUS,Z", "MOVWF 0x23"}},
        {"not stored again: readers forwarded, copy kept", 9, false, [](InstructionSink& s) {
             s.Emit(Op::MovF, Dest::W, 0x20);
             s.Emit(Op::MovWF, 0x70);
             s.Emit(Op::MovF, Dest::W, 0x21);
             s.Emit(Op::AddWF, Dest::W, 0x70);
             s.Emit(Op::MovWF, 0x22);
         }, {"MOVF 0x20,W", "MOVWF 0x70", "MOVF 0x21,W", "ADDWF 0x20,W", "MOVWF 0x22"}},
        {"closing group: the scratch byte keeps its store", 9, true, [](InstructionSink& s) {
             s.Emit(Op::MovF, Dest::W, 0x20);
             s.Emit(Op::MovWF, 0x70);
             s.Emit(Op::MovF, Dest::W, 0x21);
             s.Emit(Op::AddWF, Dest::W, 0x70);
             s.Emit(Op::MovWF, 0x22);
             s.Emit(Op::MovWF, 0x70);
         }, {"MOVF 0x20,W", "MOVWF 0x70", "MOVF 0x21,W", "ADDWF 0x20,W", "MOVWF 0x22", "MOVWF 0x70"}},
        {"the source written first", 9, false, [](InstructionSink& s) {
             s.Emit(Op::MovF, Dest::W, 0x20);
             s.Emit(Op::MovWF, 0x70);
             s.Emit(Op::IncF, Dest::F, 0x20);
             s.Emit(Op::AddWF, Dest::W, 0x70);
             s.Emit(Op::MovWF, 0x21);
             s.Emit(Op::MovWF, 0x70);
         }, {}},
        {"an indirect access between", 9, false, [](InstructionSink& s) {
             s.Emit(Op::MovF, Dest::W, 0x20);
             s.Emit(Op::MovWF, 0x70);
             s.Emit(Op::ClrF, 0x00);
             s.Emit(Op::AddWF, Dest::W, 0x70);
             s.Emit(Op::MovWF, 0x21);
             s.Emit(Op::MovWF, 0x70);
         }, {}},
        {"a reader in another bank", 9, false, [](InstructionSink& s) {
             s.Emit(Op::MovF, Dest::W, 0x20);
             s.Emit(Op::MovWF, 0x70);
             s.Emit(Op::MovWF, 0xA0);
             s.Emit(Op::AddWF, Dest::W, 0x70);
             s.Emit(Op::MovWF, 0x21);
             s.Emit(Op::MovWF, 0x70);
         }, {}},
        {"the group ends in a jump", 9, false, [jumpLabel](InstructionSink& s) {
             s.Emit(Op::MovF, Dest::W, 0x20);
             s.Emit(Op::MovWF, 0x70);
             s.Emit(Op::AddWF, Dest::W, 0x70);
             s.Emit(Op::MovWF, 0x70);
             s.EmitJump(jumpLabel);
         }, {}},
        {"level 6", 6, false, [](InstructionSink& s) {
             s.Emit(Op::MovF, Dest::W, 0x20);
             s.Emit(Op::MovWF, 0x70);
             s.Emit(Op::AddWF, Dest::W, 0x70);
             s.Emit(Op::MovWF, 0x70);
         }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.ClearInsnList();
        sink.SetScratchArea(0x70, 4);
        level(c.level);
        c.build(sink);
        const Lines before = Listing();
        EXPECT_EQ(pass(0, c.closing), c.expected.empty() ? before : c.expected);
    }
}
// clang-format on

}  // namespace
}  // namespace zul::compiler::testing
