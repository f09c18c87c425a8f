// The word cores' peephole rules on the 14-bit and the 12-bit core, each on a small list: what is
// deleted, what is kept (special registers, skips, block starts, no-optimization groups) and the
// levels they run at. A case names general RAM by bank and byte ([b:k]) and the bytes every bank
// reaches by number ([s:k]); where a case only needs W used by a literal operation it is ADDLW on the
// 14-bit core and XORLW on the 12-bit core, which has no ADDLW.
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

class WordPeepholeRules : public ::testing::TestWithParam<const WordCore*>, protected SinkFixture {
protected:
    WordPeepholeRules() : SinkFixture(*GetParam()) {}
    Lines pass(uint16_t nextLabel = 0, bool closing = false) {
        WordPeephole peephole(sink, core.ram);
        peephole.PeepholePass(1, sink.list().count(), closing, nextLabel);
        return Listing();
    }
    void level(uint16_t value) { sink.settings().optimization = value; }
    uint16_t at(uint16_t b, uint16_t byte) const { return core.At(b, byte); }
    Lines expect(const Lines& lines) const { return core.Expand(lines); }
};

INSTANTIATE_TEST_SUITE_P(Cores, WordPeepholeRules, ::testing::ValuesIn(WordCores()), WordCoreName);

TEST_P(WordPeepholeRules, RedundantMovesOnGeneralRam) {
    sink.Emit(Op::MovF, Dest::W, at(0, 0));
    sink.Emit(Op::MovWF, at(0, 0));  // rule 5: stores what [0:0] holds
    sink.Emit(Op::MovWF, at(0, 1));
    sink.Emit(Op::MovF, Dest::W, at(0, 1));  // rule 5: W holds [0:1]
    sink.Emit(core.addLiteralOp, 1);
    sink.Emit(Op::MovF, Dest::W, at(0, 2));
    sink.Emit(Op::MovF, Dest::W, at(0, 3));  // rule 6: the load of [0:2] goes
    sink.Emit(Op::MovWF, at(0, 4));
    EXPECT_EQ(pass(), expect({"MOVF [0:0],W", "MOVWF [0:1]", "{ADDLW} 0x01", "MOVF [0:3],W", "MOVWF [0:4]"}));
}

TEST_P(WordPeepholeRules, SpecialRegistersAreAlwaysRead) {
    sink.Emit(Op::MovF, Dest::W, 0x06);  // PORTB (on both cores' parts): the pins
    sink.Emit(Op::MovWF, 0x06);
    sink.Emit(Op::MovWF, 0x06);
    sink.Emit(Op::MovF, Dest::W, 0x06);
    // RCREG: reading takes a byte; TMR0 on the 12-bit core, which has no UART: reading gives the count
    sink.Emit(Op::MovF, Dest::W, &core == &Pic14Core() ? 0x1A : 0x01);
    sink.Emit(Op::MovF, Dest::W, at(0, 0));
    sink.Emit(Op::MovWF, at(0, 1));
    const Lines before = Listing();
    EXPECT_EQ(pass(), before);
}

TEST_P(WordPeepholeRules, ALoadWhoseZeroFlagIsTestedStays) {
    sink.Emit(Op::MovWF, at(0, 1));
    sink.Emit(Op::MovF, Dest::W, at(0, 1));
    sink.Emit(Op::BTFSC, kZero);
    sink.Emit(Op::IncF, Dest::F, at(0, 2));
    const Lines before = Listing();
    EXPECT_EQ(pass(), before);
}

TEST_P(WordPeepholeRules, ZeroTestsAfterInstructionsThatSetZ) {
    sink.Emit(Op::MovWF, at(0, 15));
    sink.Emit(Op::AndLW, 0x0F);
    sink.Emit(Op::IorLW, 0);  // rule 7
    sink.Emit(Op::MovWF, at(0, 0));
    sink.Emit(Op::AddWF, Dest::F, at(0, 0));
    sink.Emit(Op::MovF, Dest::F, at(0, 0));  // rule 8
    sink.Emit(Op::SwapF, Dest::F, at(0, 0));
    sink.Emit(Op::MovF, Dest::F, at(0, 0));  // SWAPF sets no Z: kept
    sink.Emit(Op::MovWF, at(0, 1));
    EXPECT_EQ(pass(), expect({"MOVWF [0:F]", "ANDLW 0x0F", "MOVWF [0:0]", "ADDWF [0:0],F", "SWAPF [0:0],F",
                              "MOVF [0:0],F", "MOVWF [0:1]"}));
}

TEST_P(WordPeepholeRules, NothingAfterASkipChanges) {
    sink.Emit(Op::MovWF, at(0, 15));
    sink.Emit(Op::BTFSC, kCarry);
    sink.Emit(Op::AndLW, 0x0F);
    sink.Emit(Op::IorLW, 0);
    sink.Emit(Op::BTFSS, kCarry);
    sink.Emit(Op::MovF, Dest::W, at(0, 0));
    sink.Emit(Op::MovF, Dest::W, at(0, 1));
    sink.Emit(Op::MovWF, at(0, 2));
    const Lines before = Listing();
    EXPECT_EQ(pass(), before);
}

TEST_P(WordPeepholeRules, JumpsToTheNextEntryGo) {
    const uint16_t next = labels.NewLabel();
    const uint16_t end = labels.NewLabel();
    sink.Emit(Op::MovWF, at(0, 0));
    sink.EmitJump(next);
    sink.StartInsnBlock(next);
    sink.Emit(Op::MovWF, at(0, 1));
    sink.Emit(Op::BTFSC, kCarry);
    sink.EmitJump(next);  // after a skip: kept
    sink.EmitJump(end);   // the group's last entry, to the next group's label
    EXPECT_EQ(pass(end), expect({"MOVWF [0:0]", "L1:", "MOVWF [0:1]", "BTFSC STATUS,C", "GOTO L1"}));
}

TEST_P(WordPeepholeRules, DecrementAndZeroTestBecomeDecfsz) {
    for (uint16_t lvl : {0, 5}) {
        SCOPED_TRACE(lvl);
        sink.ClearInsnList();
        level(lvl);
        sink.Emit(Op::DecF, Dest::W, at(0, 0));
        sink.Emit(Op::BTFSS, kZero);
        sink.Emit(Op::MovWF, at(0, 1));
        EXPECT_EQ(pass(), expect({"DECFSZ [0:0],W", "MOVWF [0:1]"}));
    }
}

TEST_P(WordPeepholeRules, PointerStepsBeforeTheNextPointerLoadGo) {
    sink.Emit(Op::IncF, Dest::F, 0x04, flag::PointerStep);
    sink.Emit(Op::IncF, Dest::F, 0x04, flag::PointerStep);
    sink.Emit(Op::MovLW, 0x40);
    sink.Emit(Op::MovWF, 0x04);
    sink.Emit(Op::MovF, Dest::W, 0x00);
    sink.Emit(Op::IncF, Dest::F, 0x04, flag::PointerStep);  // an INDF access follows: kept
    sink.Emit(Op::MovWF, 0x00);
    sink.Emit(Op::DecF, Dest::F, 0x04, flag::PointerStep);  // ends the group: dropped
    EXPECT_EQ(pass(), expect({"MOVLW 0x40", "MOVWF 0x04", "MOVF 0x00,W", "INCF 0x04,F", "MOVWF 0x00"}));
}

TEST_P(WordPeepholeRules, NoOptimizationGroupsAndLevelZeroKeepEverything) {
    sink.SetCodeGenState(4, 1);
    sink.Emit(Op::MovF, Dest::W, at(0, 0));
    sink.Emit(Op::MovWF, at(0, 0));
    sink.SetCodeGenState(4, 0);
    sink.Emit(Op::MovWF, at(0, 1));
    const Lines before = Listing();
    EXPECT_EQ(pass(), before);

    sink.ClearInsnList();
    level(0);
    sink.Emit(Op::MovF, Dest::W, at(0, 0));
    sink.Emit(Op::MovWF, at(0, 0));
    EXPECT_EQ(pass(), expect({"MOVF [0:0],W", "MOVWF [0:0]"}));
}

TEST_P(WordPeepholeRules, SkipAndJumpBeforeTheLastEntryAreNotedForTheNextLabel) {
    const uint16_t over = labels.NewLabel();
    sink.Emit(Op::BTFSC, kCarry);
    sink.EmitJump(over);
    sink.Emit(Op::MovWF, at(0, 0));
    pass();
    EXPECT_TRUE(sink.list().pendingSkipFix.active);
    sink.StartInsnBlock(over);
    EXPECT_EQ(Listing(), expect({"BTFSS STATUS,C", "MOVWF [0:0]", "L1:"}));
}

// Above level 6 a copy of g into a temporary t (scratch bytes [s:0]..[s:3] here) that the group stores again
// goes, and the readers of t in between read g; the load stays while W or Z is still read.
// clang-format off
TEST_P(WordPeepholeRules, CopiesIntoTemporariesAreForwarded)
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
        {"stored again, W and Z set anew", 9, false, [this](InstructionSink& s) {
             s.Emit(Op::MovF, Dest::W, at(0, 0));
             s.Emit(Op::MovWF, core.Shared(0));
             s.Emit(Op::MovF, Dest::W, at(0, 1));
             s.Emit(Op::AddWF, Dest::W, core.Shared(0));
             s.Emit(Op::BTFSC, core.Shared(0) * 8 + 3);
             s.Emit(Op::MovWF, at(0, 2));
             s.Emit(Op::MovLW, 5);
             s.Emit(Op::MovWF, core.Shared(0));
         }, {"MOVF [0:1],W", "ADDWF [0:0],W", "BTFSC [0:0],3", "MOVWF [0:2]", "MOVLW 0x05", "MOVWF [s:0]"}},
        {"W still read: only the store goes", 10, false, [this](InstructionSink& s) {
             s.Emit(Op::MovF, Dest::W, at(0, 0));
             s.Emit(Op::MovWF, core.Shared(0));
             s.Emit(Op::AddWF, Dest::W, core.Shared(0));
             s.Emit(Op::MovWF, at(0, 2));
             s.Emit(Op::MovWF, core.Shared(0));
         }, {"MOVF [0:0],W", "ADDWF [0:0],W", "MOVWF [0:2]", "MOVWF [s:0]"}},
        {"Z still read: only the store goes", 9, false, [this](InstructionSink& s) {
             s.Emit(Op::MovF, Dest::W, at(0, 0));
             s.Emit(Op::MovWF, core.Shared(0));
             s.Emit(Op::MovLW, 1);
             s.Emit(Op::MovWF, core.Shared(0));
             s.Emit(Op::BTFSC, kZero);
             s.Emit(Op::MovWF, at(0, 3));
         }, {"MOVF [0:0],W", "MOVLW 0x01", "MOVWF [s:0]", "BTFSC STATUS,Z", "MOVWF [0:3]"}},
        {"not stored again: readers forwarded, copy kept", 9, false, [this](InstructionSink& s) {
             s.Emit(Op::MovF, Dest::W, at(0, 0));
             s.Emit(Op::MovWF, core.Shared(0));
             s.Emit(Op::MovF, Dest::W, at(0, 1));
             s.Emit(Op::AddWF, Dest::W, core.Shared(0));
             s.Emit(Op::MovWF, at(0, 2));
         }, {"MOVF [0:0],W", "MOVWF [s:0]", "MOVF [0:1],W", "ADDWF [0:0],W", "MOVWF [0:2]"}},
        {"closing group: the scratch byte keeps its store", 9, true, [this](InstructionSink& s) {
             s.Emit(Op::MovF, Dest::W, at(0, 0));
             s.Emit(Op::MovWF, core.Shared(0));
             s.Emit(Op::MovF, Dest::W, at(0, 1));
             s.Emit(Op::AddWF, Dest::W, core.Shared(0));
             s.Emit(Op::MovWF, at(0, 2));
             s.Emit(Op::MovWF, core.Shared(0));
         }, {"MOVF [0:0],W", "MOVWF [s:0]", "MOVF [0:1],W", "ADDWF [0:0],W", "MOVWF [0:2]", "MOVWF [s:0]"}},
        {"the source written first", 9, false, [this](InstructionSink& s) {
             s.Emit(Op::MovF, Dest::W, at(0, 0));
             s.Emit(Op::MovWF, core.Shared(0));
             s.Emit(Op::IncF, Dest::F, at(0, 0));
             s.Emit(Op::AddWF, Dest::W, core.Shared(0));
             s.Emit(Op::MovWF, at(0, 1));
             s.Emit(Op::MovWF, core.Shared(0));
         }, {}},
        {"an indirect access between", 9, false, [this](InstructionSink& s) {
             s.Emit(Op::MovF, Dest::W, at(0, 0));
             s.Emit(Op::MovWF, core.Shared(0));
             s.Emit(Op::ClrF, 0x00);
             s.Emit(Op::AddWF, Dest::W, core.Shared(0));
             s.Emit(Op::MovWF, at(0, 1));
             s.Emit(Op::MovWF, core.Shared(0));
         }, {}},
        {"a reader in another bank", 9, false, [this](InstructionSink& s) {
             s.Emit(Op::MovF, Dest::W, at(0, 0));
             s.Emit(Op::MovWF, core.Shared(0));
             s.Emit(Op::MovWF, at(1, 0));
             s.Emit(Op::AddWF, Dest::W, core.Shared(0));
             s.Emit(Op::MovWF, at(0, 1));
             s.Emit(Op::MovWF, core.Shared(0));
         }, {}},
        {"the group ends in a jump", 9, false, [this, jumpLabel](InstructionSink& s) {
             s.Emit(Op::MovF, Dest::W, at(0, 0));
             s.Emit(Op::MovWF, core.Shared(0));
             s.Emit(Op::AddWF, Dest::W, core.Shared(0));
             s.Emit(Op::MovWF, core.Shared(0));
             s.EmitJump(jumpLabel);
         }, {}},
        {"level 6", 6, false, [this](InstructionSink& s) {
             s.Emit(Op::MovF, Dest::W, at(0, 0));
             s.Emit(Op::MovWF, core.Shared(0));
             s.Emit(Op::AddWF, Dest::W, core.Shared(0));
             s.Emit(Op::MovWF, core.Shared(0));
         }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.ClearInsnList();
        sink.SetScratchArea(core.Shared(0), 4);
        level(c.level);
        c.build(sink);
        const Lines before = Listing();
        EXPECT_EQ(pass(0, c.closing), c.expected.empty() ? before : expect(c.expected));
    }
}
// clang-format on

}  // namespace
}  // namespace zul::compiler::testing
