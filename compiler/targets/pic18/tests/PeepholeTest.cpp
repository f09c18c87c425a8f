// The PIC18 peephole rules, each on small lists: what is rewritten, what is kept (special and
// indirect registers, flags still read, skips, block starts, the mode word) and the levels they run
// at.
#include "InsnListBuilder.h"
#include "Pic18Peephole.h"

#include "CodeLabels.h"

#include <gtest/gtest.h>

#include <functional>

namespace zul::compiler::testing {
namespace {

using isa::Dest;
using isa::Op;
namespace flag = isa::InsnFlag;
using Lines = std::vector<std::string>;

// Bit instructions take one operand, the file address times 8 plus the bit number. STATUS bit 2 is
// therefore 0xFD8 * 8 + 2 = 0x7EC2, which the listing prints as STATUS,Z.
constexpr uint16_t kStatusZ = 0xFD8 * 8 + 2;
constexpr uint16_t kPortB = 0xF81;
constexpr uint16_t kRcreg = 0xFAE;
constexpr uint16_t kTxreg = 0xFAD;

// HarnessHolder has to stay ahead of InsnListBuilder in the base list: bases are constructed in
// that order, and the builder's constructor is handed the harness.
class Peephole : public ::testing::Test, protected HarnessHolder, protected InsnListBuilder {
protected:
    Peephole() : InsnListBuilder(harness) {}
    uint16_t scratch() { return harness.session().part().ScratchAddress(); }

    // Each call builds a new Pic18Peephole, so no decision left open by an earlier call carries
    // over. The instruction list does carry over: a second call without clear() works on what the
    // first one left. Entries are numbered from 1, hence the range 1 to count().
    Lines pass(uint16_t level, bool closing = false, uint16_t nextLabel = 0) {
        sink().settings().optimization = level;
        Pic18Peephole peephole(
            sink(), [](uint16_t address) { return address < 0x600; }, [] { return uint16_t{0x7F}; });
        peephole.PeepholePass(1, list().count(), closing, nextLabel);
        return harness.Listing();
    }
    // The listing before and after the pass at the level.
    void expectUnchanged(uint16_t level, bool closing = false) {
        // The listing is taken first because the pass rewrites the list in place.
        const Lines before = harness.Listing();
        EXPECT_EQ(pass(level, closing), before);
    }
};

// DECF then BTFSS STATUS,Z skips the INCF when 0x21 reaches zero, and DECFSZ 0x21,F does the same
// in one instruction. The store back to 0x20, the IORLW 0 after ADDLW and the store to WREG are
// just as redundant, but they go only at higher levels.
TEST_F(Peephole, AtLevelZeroOnlyTheDecrementTestIsFused) {
    add(Op::MovF, 0x20, Dest::W);
    add(Op::MovWF, 0x20);
    add(Op::AddLW, 1);
    add(Op::IorLW, 0);
    add(Op::MovWF, 0xFE8);
    add(Op::DecF, 0x21, Dest::F);
    add(Op::BTFSS, kStatusZ);
    add(Op::IncF, 0x22, Dest::F);
    EXPECT_EQ(pass(0), (Lines{"MOVF 0x20,W", "MOVWF 0x20", "ADDLW 0x01", "IORLW 0x00", "MOVWF WREG", "DECFSZ 0x21,F",
                              "INCF 0x22,F"}));
}

// The first DECF may itself be skipped, and the test after it then reads an older Z; fused, the
// test would be skipped along with the decrement. At label 7 a jump can arrive at the test without
// running the decrement above it.
TEST_F(Peephole, DecrementTestStaysAfterASkipOrAtABlockStart) {
    add(Op::BTFSC, 0x30 * 8);
    add(Op::DecF, 0x21, Dest::W);
    add(Op::BTFSS, kStatusZ);
    add(Op::DecF, 0x22, Dest::F);
    label(7);
    add(Op::BTFSS, kStatusZ);
    add(Op::Nop);
    expectUnchanged(16);
}

// Without the ModeWord flag the MOVWF would go from level 1 on, since it stores back what was just
// loaded from 0x20.
TEST_F(Peephole, AModeWordGroupIsLeftAlone) {
    add(Op::MovF, 0x20, Dest::W, flag::ModeWord);
    add(Op::MovWF, 0x20, Dest::W, flag::ModeWord);
    add(Op::Nop);
    expectUnchanged(16);
}

// With bit 1 of 0x30 clear the jump is skipped and INCF runs; with it set the jump passes over
// INCF. BTFSS gives the same two outcomes without the jump. Label 9 appears as L1 in the listing.
TEST_F(Peephole, SkipOverAJumpOverOneInstructionIsInverted) {
    add(Op::BTFSC, 0x30 * 8 + 1);
    jump(9);
    add(Op::IncF, 0x31, Dest::F);
    label(9);
    add(Op::Nop);
    EXPECT_EQ(pass(1), (Lines{"BTFSS 0x30,1", "INCF 0x31,F", "L1:", "NOP"}));
}

// Nothing lies between the jump and its label, so INCF runs on both paths. Inverting the test
// would make it skip INCF on one of them.
TEST_F(Peephole, SkipOverAJumpToTheNextInstructionStays) {
    add(Op::BTFSC, 0x30 * 8 + 1);
    jump(9);
    label(9);
    add(Op::IncF, 0x31, Dest::F);
    expectUnchanged(16);

    // A test that is itself skipped is not inverted: the other path would run the instruction.
    clear();
    add(Op::BTFSC, 0x32 * 8);
    add(Op::BTFSC, 0x30 * 8 + 1);
    jump(9);
    add(Op::IncF, 0x31, Dest::F);
    label(9);
    add(Op::Nop);
    expectUnchanged(16);
}

// Label 9 is not in the list yet, so the pass cannot tell whether the jump passes over exactly one
// instruction. It records the place instead: the test is entry 1, the jump takes two entries, and
// the label to wait for is 9.
TEST_F(Peephole, SkipOverAJumpEndingTheGroupIsNoted) {
    add(Op::BTFSC, 0x30 * 8 + 1);
    jump(9);
    add(Op::IncF, 0x31, Dest::F);
    pass(1);
    EXPECT_TRUE(list().pendingSkipFix.active);
    EXPECT_EQ(list().pendingSkipFix.testIndex, 1u);
    EXPECT_EQ(list().pendingSkipFix.jumpEntries, 2u);
    EXPECT_EQ(list().pendingSkipFix.label, 9u);
}

TEST_F(Peephole, JumpsToTheNextEntryGo) {
    add(Op::MovLW, 1);
    jump(9);
    label(9);
    add(Op::MovWF, 0x20);
    // The list holds no label 10. The third argument of pass() names it as the label that follows
    // the group, which makes this jump as redundant as the one to label 9.
    jump(10);
    EXPECT_EQ(pass(1, false, 10), (Lines{"MOVLW 0x01", "L1:", "MOVWF 0x20"}));
}

// A step is a MOVF through an indirect register run only for its side effect on FSR0. It can go
// when nothing later depends on the pointer, or when both pointer bytes are loaded anew first.
// Loading the low byte alone is not enough: stepping down from 0x0100 gives 0x00FF, so the high
// byte may have changed too.
TEST_F(Peephole, PointerStepsGoUnlessTheyAreUsed) {
    const uint16_t step = flag::PointerStep;
    struct Case {
        const char* what;
        std::vector<std::pair<Op, uint16_t>> after;  // MOVWF/MOVF W of the register
        bool kept;
    };
    const std::vector<Case> cases = {
        {"INDF0 read", {{Op::MovF, 0xFEF}}, true},
        {"POSTINC0 read", {{Op::MovF, 0xFEE}}, true},
        {"PLUSW0 read", {{Op::MovF, 0xFEB}}, true},
        {"PREINC0 write", {{Op::MovWF, 0xFEC}}, true},
        {"FSR0L read", {{Op::MovF, 0xFE9}}, true},
        {"FSR0H read", {{Op::MovF, 0xFEA}}, true},
        {"both bytes loaded", {{Op::MovWF, 0xFE9}, {Op::MovWF, 0xFEA}, {Op::MovF, 0xFEF}}, false},
        {"only the low byte loaded", {{Op::MovWF, 0xFE9}, {Op::MovF, 0xFEF}}, true},
        {"no access", {{Op::MovF, 0x20}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        // This read of INDF0 comes before the steps, so it does not count as a use of the stepped
        // pointer.
        add(Op::MovF, 0xFEF);
        add(Op::MovF, 0xFED, Dest::F, step);
        add(Op::MovF, 0xFED, Dest::F, step);
        for (const auto& [op, file] : c.after) add(op, file);
        const size_t before = harness.Listing().size();
        const size_t after = pass(1).size();
        // The two steps are one listing line each, so they are either both still there or the
        // listing is two lines shorter.
        EXPECT_EQ(after, c.kept ? before : before - 2);
    }
    // Steps that end the group go.
    clear();
    add(Op::MovF, 0xFEF);
    add(Op::MovF, 0xFEC, Dest::F, step);
    EXPECT_EQ(pass(1), (Lines{"MOVF INDF0,W"}));
}

// Fourteen instructions go in and nine come out. A move may go only if W, the file register and
// any flag still needed end up the same, which is why the flags decide several of these cases.
TEST_F(Peephole, RedundantMovesOnOrdinaryRam) {
    add(Op::MovF, 0x20, Dest::W);
    add(Op::MovWF, 0x20);  // stores what 0x20 holds
    add(Op::MovF, 0x22, Dest::W);
    add(Op::MovF, 0x23, Dest::W);  // the load of 0x22 is overwritten
    add(Op::MovWF, 0x21);
    add(Op::MovF, 0x21, Dest::W);  // W holds 0x21; the ADDLW sets Z and N again
    add(Op::AddLW, 1);
    add(Op::IorLW, 0);  // ADDLW set Z and N from W
    add(Op::MovWF, 0x24);
    add(Op::IorLW, 0);  // MOVWF sets no flag
    add(Op::IncF, 0x25, Dest::F);
    add(Op::MovF, 0x25, Dest::F);  // INCF set Z and N from 0x25
    add(Op::ClrF, 0x26);
    add(Op::MovF, 0x26, Dest::F);  // CLRF leaves N as it was
    EXPECT_EQ(pass(1), (Lines{"MOVF 0x20,W", "MOVF 0x23,W", "MOVWF 0x21", "ADDLW 0x01", "MOVWF 0x24", "IORLW 0x00",
                              "INCF 0x25,F", "CLRF 0x26", "MOVF 0x26,F"}));
}

// These are the patterns that shrink on ordinary RAM, here on registers where an access has
// effects of its own. Reading RCREG takes a received byte, writing TXREG sends one, PORTB reads
// the pins rather than the value last written, and each access to POSTINC0 moves the pointer.
TEST_F(Peephole, SpecialRegistersAreNeverMergedOrDropped) {
    add(Op::MovF, kPortB, Dest::W);
    add(Op::MovWF, kPortB);
    add(Op::MovWF, kTxreg);
    add(Op::MovF, kTxreg, Dest::W);
    add(Op::MovF, kRcreg, Dest::W);
    add(Op::MovF, 0x20, Dest::W);
    add(Op::AddWF, kPortB, Dest::F);
    add(Op::MovF, kPortB, Dest::F);
    add(Op::AddWF, 0xFEE, Dest::F);
    add(Op::MovF, 0xFEE, Dest::F);
    // ADDLW sets Z and N again, so the MOVF before it is not kept merely because its flags might
    // still be read.
    add(Op::AddLW, 3);
    expectUnchanged(16);
}

// After MOVWF 0x21 the reload changes nothing in W, but it does set Z and N, which MOVWF does not.
// It has to stay as long as one of those flags may be read before being set again.
TEST_F(Peephole, ALoadWhoseZeroOrNegativeFlagIsReadStays) {
    const std::vector<std::pair<const char*, std::pair<Op, uint16_t>>> readers = {
        {"BZ", {Op::BZ, 0}},
        {"BNZ", {Op::BNZ, 0}},
        {"BN", {Op::BN, 0}},
        {"BNN", {Op::BNN, 0}},
        {"BTFSC STATUS,Z", {Op::BTFSC, kStatusZ}},
        {"MOVF STATUS,W", {Op::MovF, 0xFD8}},
    };
    for (const auto& [what, reader] : readers) {
        SCOPED_TRACE(what);
        clear();
        add(Op::MovWF, 0x21);
        add(Op::MovF, 0x21, Dest::W);
        // The search for a reader must go on past instructions like this one that leave the flags
        // alone.
        add(Op::MovWF, 0x22);  // sets no flag
        add(reader.first, reader.second, Dest::W, reader.first == Op::MovF ? 0 : flag::LabelOperand);
        add(Op::Nop);
        expectUnchanged(16);
    }
    // Nothing after it in the group: what follows the group might read them.
    clear();
    add(Op::MovWF, 0x21);
    add(Op::MovF, 0x21, Dest::W);
    expectUnchanged(16);
}

// Deleting the MOVWF WREG would make the first skip act on the BTFSS below it instead. In the
// second pair the load may be skipped; W then holds something other than 0x20, so the MOVWF is a
// real store.
TEST_F(Peephole, NothingIsDeletedRightAfterASkip) {
    add(Op::BTFSC, 0x30 * 8);
    add(Op::MovWF, 0xFE8);
    add(Op::BTFSS, 0x30 * 8);
    add(Op::MovF, 0x20, Dest::W);
    add(Op::MovWF, 0x20);
    add(Op::Nop);
    expectUnchanged(16);
}

// The reader of s0 is turned to read 0x30 directly. The final store overwrites s0 before anything
// else reads it, so the MOVFF has no purpose left and goes.
TEST_F(Peephole, CopiesIntoTemporariesAreForwarded) {
    const uint16_t tmp = scratch();
    movff(0x30, tmp, flag::ScratchArea);
    add(Op::MovF, tmp, Dest::W);
    add(Op::AddLW, 2);
    add(Op::MovWF, 0x31);
    add(Op::MovWF, tmp);  // the temporary is stored again
    EXPECT_EQ(pass(7), (Lines{"MOVF 0x30,W", "ADDLW 0x02", "MOVWF 0x31", "MOVWF s0"}));

    // Not below level 7. Without a later store the copy stays (the temporary may carry a value
    // into the next group, or the result out of the procedure), though its reader reads the source.
    clear();
    movff(0x30, tmp, flag::ScratchArea);
    add(Op::MovF, tmp, Dest::W);
    add(Op::MovWF, 0x31);
    // Level 6 is tried first because it leaves the list as built, so the closing pass at level 7
    // starts from the same entries.
    expectUnchanged(6);
    EXPECT_EQ(pass(7, true), (Lines{"MOVFF 0x30,s0", "MOVF 0x30,W", "MOVWF 0x31"}));
}

TEST_F(Peephole, ACopyStaysWhenItsSourceChangesOrItIsASpecialRegister) {
    const uint16_t tmp = scratch();
    movff(0x30, tmp, flag::ScratchArea);
    // If the later MOVF read 0x30 instead of the temporary, it would get the incremented value.
    add(Op::IncF, 0x30, Dest::F);
    add(Op::MovF, tmp, Dest::W);
    add(Op::MovWF, 0x31);
    movff(kRcreg, tmp + 1, flag::ScratchArea);
    // Reading RCREG here instead would be a second access to the receive register and could return
    // a different byte.
    add(Op::MovF, tmp + 1, Dest::W);
    add(Op::MovWF, 0x32);
    movff(0x33, tmp + 2, flag::ScratchArea);
    add(Op::IncF, tmp + 2, Dest::F);  // changes the copy itself
    add(Op::MovF, tmp + 2, Dest::W);
    add(Op::MovWF, 0x34);
    expectUnchanged(16);
}

// W still holds the literal after the store, so each MOVFF from s0 becomes a MOVWF to its target.
// The second store to s0 makes the first one removable, and itself stays because no later store
// follows it.
TEST_F(Peephole, LiteralsAreStoredWithoutTheTemporaryFromLevelTen) {
    const uint16_t tmp = scratch();
    add(Op::MovLW, 3);
    add(Op::MovWF, tmp, Dest::W, flag::ScratchArea);
    movff(tmp, 0x40);
    movff(tmp, 0x41);
    add(Op::MovLW, 4);
    add(Op::MovWF, tmp, Dest::W, flag::ScratchArea);
    const Lines before = harness.Listing();
    EXPECT_EQ(pass(9), before);
    EXPECT_EQ(pass(10), (Lines{"MOVLW 0x03", "MOVWF 0x40", "MOVWF 0x41", "MOVLW 0x04", "MOVWF s0"}));

    // Another reader of the temporary, or no later store of it, keeps the store.
    clear();
    add(Op::MovLW, 3);
    add(Op::MovWF, tmp, Dest::W, flag::ScratchArea);
    movff(tmp, 0x40);
    add(Op::AddWF, tmp, Dest::W);
    add(Op::MovWF, tmp);
    expectUnchanged(16);
    clear();
    add(Op::MovLW, 3);
    add(Op::MovWF, tmp, Dest::W, flag::ScratchArea);
    movff(tmp, 0x40);
    expectUnchanged(16);
}

// A statement's lines make groups of their own: a decision the end of a group leaves open (is the
// temporary or the flags still read?) is taken in the next group, by the same pass.
// clang-format off
TEST_F(Peephole, WhatAGroupsEndLeavesOpenTheNextGroupDecides)
{
    const uint16_t tmp = scratch();
    const uint16_t after = harness.program().labels().NewLabel();
    struct Case {
        const char* what;
        uint16_t level;
        std::function<void()> first;   // the first group
        std::function<void()> second;  // the next one
        bool closing;                  // the next group ends the procedure
        Lines expected;
    };
    // On its own this group already has its reader turned to 0x30; whether the MOVFF can go
    // depends on what happens to s0 next.
    auto copy = [&] {
        movff(0x30, tmp, flag::ScratchArea);
        add(Op::MovF, tmp, Dest::W);
        add(Op::MovWF, 0x31);
    };
    auto reload = [&] {
        add(Op::MovWF, 0x20);
        add(Op::MovF, 0x20, Dest::W);
    };
    auto literal = [&] {
        add(Op::MovLW, 3);
        add(Op::MovWF, tmp, Dest::W, flag::ScratchArea);
        movff(tmp, 0x40);
        movff(tmp, 0x41);
    };
    // The second group may still be rewritten: ADDWF s0,W becomes ADDWF 0x30,W, and the store
    // after it lets the earlier MOVFF go. A label ends the search, so the copy stays even though
    // s0 is stored right after it. For literals a read of s0 leaves everything as it was,
    // including the MOVFFs of the first group.
    const std::vector<Case> cases = {
        {"a copy whose temporary is stored again", 7, copy, [&] { add(Op::MovLW, 1); add(Op::MovWF, tmp); }, false,
         {"MOVF 0x30,W", "MOVWF 0x31", "MOVLW 0x01", "MOVWF s0"}},
        {"a copy whose temporary is read, then stored again", 7, copy,
         [&] { add(Op::AddWF, tmp, Dest::W); add(Op::MovWF, tmp); }, false,
         {"MOVF 0x30,W", "MOVWF 0x31", "ADDWF 0x30,W", "MOVWF s0"}},
        {"a copy whose source changes first", 7, copy, [&] { add(Op::IncF, 0x30, Dest::F); add(Op::MovWF, tmp); }, false,
         {"MOVFF 0x30,s0", "MOVF 0x30,W", "MOVWF 0x31", "INCF 0x30,F", "MOVWF s0"}},
        {"a copy before a label", 7, copy, [&] { label(after); add(Op::MovWF, tmp); }, false,
         {"MOVFF 0x30,s0", "MOVF 0x30,W", "MOVWF 0x31", "L1:", "MOVWF s0"}},
        {"a copy the procedure's last group does not store again", 7, copy, [&] { add(Op::Nop); }, true,
         {"MOVFF 0x30,s0", "MOVF 0x30,W", "MOVWF 0x31", "NOP"}},
        {"a copy below level 7", 6, copy, [&] { add(Op::MovWF, tmp); }, false,
         {"MOVFF 0x30,s0", "MOVF s0,W", "MOVWF 0x31", "MOVWF s0"}},
        {"a reload whose flags are set again", 1, reload, [&] { add(Op::MovF, 0x21, Dest::W); }, false,
         {"MOVWF 0x20", "MOVF 0x21,W"}},
        {"a reload whose zero flag is read", 1, reload, [&] { add(Op::BZ, after, Dest::W, flag::LabelOperand); }, false,
         {"MOVWF 0x20", "MOVF 0x20,W", "BZ L1"}},
        {"a reload whose flags a skip reads", 1, reload, [&] { add(Op::BTFSC, kStatusZ); add(Op::Nop); }, false,
         {"MOVWF 0x20", "MOVF 0x20,W", "BTFSC STATUS,Z", "NOP"}},
        {"literals whose temporary is stored again", 10, literal, [&] { add(Op::MovLW, 4); add(Op::MovWF, tmp); },
         false, {"MOVLW 0x03", "MOVWF 0x40", "MOVWF 0x41", "MOVLW 0x04", "MOVWF s0"}},
        {"literals whose temporary is read", 10, literal, [&] { add(Op::AddWF, tmp, Dest::W); add(Op::MovWF, tmp); },
         false, {"MOVLW 0x03", "MOVWF s0", "MOVFF s0,0x40", "MOVFF s0,0x41", "ADDWF s0,W", "MOVWF s0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        sink().settings().optimization = c.level;
        // Both passes must run on the same object, since it carries the open decision from one
        // group to the next. That is why pass(), which builds a new one each time, is not used
        // here.
        Pic18Peephole peephole(
            sink(), [](uint16_t address) { return address < 0x600; }, [] { return uint16_t{0x7F}; });
        c.first();
        peephole.PeepholePass(1, list().count(), false, 0);
        // Taken after the first pass, which may have removed entries, and before the second group
        // is added, so that it is the index of that group's first entry.
        const uint32_t next = list().count() + 1;
        c.second();
        // The range begins at the second group, yet the expected listings show that settling the
        // open decision also deletes entries before it.
        peephole.PeepholePass(next, list().count(), c.closing, 0);
        EXPECT_EQ(harness.Listing(), c.expected);
    }

    // The entries the open decision stands on changed before the next group: it is dropped.
    clear();
    sink().settings().optimization = 7;
    Pic18Peephole peephole(
        sink(), [](uint16_t address) { return address < 0x600; }, [] { return uint16_t{0x7F}; });
    copy();
    peephole.PeepholePass(1, list().count(), false, 0);
    // The MOVFF takes entries 1 and 2, so entry 3 is the MOVF that now reads 0x30. Its operand and
    // fileAddress are changed together. The store to s0 that follows would otherwise remove the
    // MOVFF, but here it stays.
    list().entry(3).operand = list().entry(3).fileAddress = 0x32;
    const uint32_t next = list().count() + 1;
    add(Op::MovWF, tmp);
    peephole.PeepholePass(next, list().count(), false, 0);
    EXPECT_EQ(harness.Listing(), (Lines{"MOVFF 0x30,s0", "MOVF 0x32,W", "MOVWF 0x31", "MOVWF s0"}));
}
// clang-format on

TEST_F(Peephole, ABankSelectionNothingUsesGoes) {
    add(Op::MovLB, 1);
    add(Op::MovLW, 5);
    add(Op::MovLB, 2);
    add(Op::MovWF, 0x210, Dest::W, 0, 2);
    EXPECT_EQ(pass(7), (Lines{"MOVLW 0x05", "MOVLB 2", "MOVWF 0x210"}));

    clear();
    add(Op::MovLB, 1);
    add(Op::MovWF, 0x110, Dest::W, 0, 1);
    add(Op::MovLB, 2);
    add(Op::MovWF, 0x210, Dest::W, 0, 2);
    // MOVLB 3 stays although another selection follows, because BTFSC may skip MOVLB 4 and leave
    // bank 3 selected. MOVLB 4 stays too: without it the skip would act on the NOP.
    add(Op::MovLB, 3);
    add(Op::BTFSC, 0x20 * 8);
    add(Op::MovLB, 4);
    add(Op::Nop);
    expectUnchanged(16);
}

// MOVWF WREG copies W onto itself and sets no flag, so dropping it changes nothing. The pass at
// level 6 leaves it in the list for the pass at level 7 to remove.
TEST_F(Peephole, StoreToWGoesFromLevelSeven) {
    add(Op::MovLW, 5);
    add(Op::MovWF, 0xFE8);
    add(Op::MovWF, 0x20);
    EXPECT_EQ(pass(6), (Lines{"MOVLW 0x05", "MOVWF WREG", "MOVWF 0x20"}));
    EXPECT_EQ(pass(7), (Lines{"MOVLW 0x05", "MOVWF 0x20"}));
}

}  // namespace
}  // namespace zul::compiler::testing
