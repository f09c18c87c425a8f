// The PIC18 size optimizer on written lists: branch shortening and its reach, factoring of repeated
// sequences into subroutines, what is never factored, reuse of recorded sequences in a later
// procedure, CLRWDT, and the long forms given back after factoring.
#include "InsnListBuilder.h"
#include "Pic18SizeOptimizer.h"

#include "CodeLabels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace zul::compiler::testing {
namespace {

using isa::Dest;
using isa::Op;
namespace flag = isa::InsnFlag;
using Lines = std::vector<std::string>;

constexpr uint16_t kStatusZ = 0xFD8 * 8 + 2;
constexpr uint32_t kStart = 0x100;

class SizeOptimizer : public ::testing::Test, protected HarnessHolder, protected InsnListBuilder {
protected:
    SizeOptimizer()
        : InsnListBuilder(harness),
          optimizer(sink(), harness.program().labels(),
                    [this](uint16_t label) -> int64_t {
                        if (auto it = placed.find(label); it != placed.end()) return it->second;
                        const uint32_t index = list().LabelInsnIndex(label);
                        return index == 0 ? -1 : int64_t{kStart} + index - 1;
                    },
                    {[this](uint16_t levels) { return levels <= stackRoom; },
                     [this](uint16_t levels) { levelsTaken = levels; }}) {
        optimizer.ResetSharedSequences();
    }

    Lines optimize(uint16_t level) {
        sink().settings().optimization = level;
        optimizer.OptimizeProcedureCode(kStart, tables);
        return harness.Listing();
    }
    void nops(unsigned n) {
        for (unsigned k = 0; k < n; ++k) add(Op::Nop);
    }
    uint16_t newLabel() { return harness.program().labels().NewLabel(); }
    // The five-instruction sequence the factoring tests repeat.
    void sequence(uint16_t file) {
        add(Op::MovF, file, Dest::W);
        add(Op::AddLW, 3);
        add(Op::MovWF, file + 1);
        add(Op::IncF, file + 2, Dest::F);
        add(Op::ComF, file + 3, Dest::F);
    }
    // The sequence three times, other instructions between, and a loop at the end.
    void threeTimes(uint16_t end) {
        sequence(0x20);
        add(Op::MovLW, 1);
        sequence(0x20);
        add(Op::MovLW, 2);
        sequence(0x20);
        label(end);
        jump(end);
    }
    size_t countOf(const Lines& lines, const std::string& text) const {
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), text));
    }

    std::map<uint16_t, int64_t> placed;  // labels of code placed elsewhere
    uint16_t stackRoom = 30;             // levels the procedure may run deeper
    uint16_t levelsTaken = 0;            // levels it now runs deeper
    bool tables = false;                 // the procedure's jump tables name its labels
    Pic18SizeOptimizer optimizer;
};

TEST_F(SizeOptimizer, StatusTestAndJumpBecomeAConditionalBranchInReach) {
    const uint16_t near = newLabel(), far = newLabel();
    add(Op::BTFSS, kStatusZ);
    jump(near);
    nops(100);
    label(near);
    add(Op::BTFSS, kStatusZ);
    jump(far);
    nops(200);
    label(far);
    add(Op::Nop);
    const Lines lines = optimize(10);
    EXPECT_EQ(lines[0], "BNZ L1");
    EXPECT_EQ(lines[102], "BTFSS STATUS,Z");
    EXPECT_EQ(lines[103], "BRA L2");
    EXPECT_EQ(list().count(), 1u + 100 + 2 + 200 + 1);
}

TEST_F(SizeOptimizer, BackwardJumpsReachOneThousandTwentyFourWords) {
    for (const unsigned distance : {1024u, 1025u}) {
        SCOPED_TRACE(distance);
        clear();
        const uint16_t back = newLabel();
        label(back);
        nops(distance - 1);
        jump(back);  // at index `distance`: its position is kStart + distance
        const Lines lines = optimize(10);
        EXPECT_EQ(lines.back(), distance == 1024 ? "BRA L1" : "GOTO L1");
    }
}

TEST_F(SizeOptimizer, CallsInReachBecomeRcallOthersStay) {
    const uint16_t near = newLabel(), far = newLabel(), unplaced = newLabel();
    placed[near] = kStart + 500;
    placed[far] = kStart + 5000;
    call(near);
    call(far);
    call(unplaced);
    EXPECT_EQ(optimize(10), (Lines{"RCALL L1", "CALL L2", "CALL L3"}));
    EXPECT_EQ(list().count(), 5u);
}

TEST_F(SizeOptimizer, NothingBelowLevelTenAndNoStatusTestAfterASkip) {
    const uint16_t near = newLabel();
    add(Op::BTFSC, 0x20 * 8);
    add(Op::BTFSS, kStatusZ);
    jump(near);
    label(near);
    add(Op::Nop);
    const Lines before = harness.Listing();
    EXPECT_EQ(optimize(9), before);
    EXPECT_EQ(optimize(10), (Lines{"BTFSC 0x20,0", "BTFSS STATUS,Z", "BRA L1", "L1:", "NOP"}));
}

// A table of data words that the code jumps over and reads through its label (the initial-value
// table) moves with the code: the procedure's branches are still shortened. Data the code runs into
// (or that begins without a label) keeps the whole procedure as the translator made it.
TEST_F(SizeOptimizer, DataJumpedOverLeavesTheProcedureOptimizableOtherDataNot) {
    struct Case {
        const char* name;
        bool labelOnTable;
        bool jumpOver;
        bool shortened;
    };
    for (const Case& c : {Case{"jumped over", true, true, true}, Case{"run into", true, false, false},
                          Case{"no label", false, true, false}}) {
        SCOPED_TRACE(c.name);
        clear();
        const uint16_t table = newLabel(), past = newLabel(), loop = newLabel();
        if (c.jumpOver) jump(past);
        if (c.labelOnTable) label(table);
        add(Op::DataWord, 0x0102, Dest::W, flag::RawWord);
        add(Op::DataWord, 0x0304, Dest::W, flag::RawWord);
        label(past);
        label(loop);
        add(Op::Nop);
        jump(loop);
        const Lines lines = optimize(16);
        EXPECT_EQ(lines.back().substr(0, 4), c.shortened ? "BRA " : "GOTO");
        EXPECT_EQ(lines.front().substr(0, 4), c.jumpOver && c.shortened ? "BRA " : c.jumpOver ? "GOTO" : "L1:");
    }
}

TEST_F(SizeOptimizer, ASequenceOccurringThreeTimesBecomesASubroutineAtLevelFifteen) {
    const uint16_t end = newLabel();
    threeTimes(end);
    const Lines atTen = optimize(10);
    EXPECT_EQ(countOf(atTen, "COMF 0x23,F"), 3u);
    EXPECT_EQ(levelsTaken, 0);

    clear();
    threeTimes(end);
    const Lines lines = optimize(15);
    EXPECT_EQ(lines, (Lines{"RCALL L1", "MOVLW 0x01", "RCALL L1", "MOVLW 0x02", "RCALL L1", "L2:", "BRA L2",
                            "L1:", "MOVF 0x20,W", "ADDLW 0x03", "MOVWF 0x21", "INCF 0x22,F", "COMF 0x23,F", "RETURN"}));

    // Far from the subroutine the calls keep their two words, both under the line of the call
    // (the listing shows the words of a line together).
    clear();
    threeTimes(end);
    for (uint16_t k = 0; k < 1100; ++k) add(Op::MovWF, static_cast<uint16_t>(0x100 + k));  // no repeats
    for (uint32_t i = 1; i <= list().count(); ++i) list().entry(i).sourceLine = static_cast<uint16_t>(i);
    optimize(15);
    int calls = 0;
    for (uint32_t i = 2; i <= list().count(); ++i) {
        if (sink().FormOf(list().entry(i).code)->op != Op::SecondWord) continue;
        ++calls;
        EXPECT_EQ(list().entry(i).sourceLine, list().entry(i - 1).sourceLine) << i;
    }
    EXPECT_GE(calls, 3);
    // The procedure now runs one return-stack level deeper.
    EXPECT_EQ(levelsTaken, 1);
}

TEST_F(SizeOptimizer, AnIncrementSharesTheSequenceOfAnAdditionOfAnotherConstant) {
    const uint16_t end = newLabel();
    // x + 2, x + 1 (INCF, behind a bank selection) and x + 3, each followed by the same stores.
    auto build = [&] {
        for (const uint16_t k : {2, 1, 3}) {
            if (k == 1) {
                add(Op::MovLB, 1);
                add(Op::IncF, 0x20, Dest::W);
            } else {
                add(Op::MovLW, k);
                add(Op::MovLB, 1);
                add(Op::AddWF, 0x20, Dest::W);
            }
            add(Op::MovWF, 0x30);
            add(Op::MovF, 0x31, Dest::W);
            add(Op::MovWF, 0x32);
            add(Op::ComF, 0x33, Dest::F);
        }
        // An increment after a skip, and one nothing repeats, stay increments.
        add(Op::BTFSC, kStatusZ);
        add(Op::IncF, 0x24, Dest::W);
        add(Op::IncF, 0x25, Dest::W);
        label(end);
        jump(end);
    };
    build();
    EXPECT_EQ(optimize(15),
              (Lines{"MOVLW 0x02", "RCALL L1", "MOVLW 0x01", "RCALL L1", "MOVLW 0x03", "RCALL L1", "BTFSC STATUS,Z",
                     "INCF 0x24,W", "INCF 0x25,W", "L2:", "BRA L2", "L1:", "MOVLB 1", "ADDWF 0x20,W", "MOVWF 0x30",
                     "MOVF 0x31,W", "MOVWF 0x32", "COMF 0x33,F", "RETURN"}));
    // Below level 15 the increment stays as it is.
    clear();
    build();
    const Lines atTen = optimize(10);
    EXPECT_EQ(countOf(atTen, "INCF 0x20,W"), 1u);
    EXPECT_EQ(countOf(atTen, "MOVLW 0x01"), 0u);
}

TEST_F(SizeOptimizer, AnIncrementOfWStaysApartFromAnAdditionOfOneToW) {
    // INCF WREG,W is W + 1, MOVLW 1; ADDWF WREG,W is 2: neither becomes the other.
    const uint16_t end = newLabel();
    constexpr uint16_t kWreg = 0xFE8;
    add(Op::MovF, 0x20, Dest::W);
    add(Op::IncF, kWreg, Dest::W);
    add(Op::MovWF, 0x30);
    add(Op::MovLW, 1);
    add(Op::AddWF, kWreg, Dest::W);
    add(Op::MovWF, 0x31);
    label(end);
    jump(end);
    EXPECT_EQ(optimize(15), (Lines{"MOVF 0x20,W", "INCF WREG,W", "MOVWF 0x30", "MOVLW 0x01", "ADDWF WREG,W",
                                   "MOVWF 0x31", "L1:", "BRA L1"}));
}

TEST_F(SizeOptimizer, AnInnerLabelUsedOnlyInsideIsRenamedInTheSubroutine) {
    std::vector<uint16_t> inner;
    const uint16_t end = newLabel();
    for (int k = 0; k < 3; ++k) {
        inner.push_back(newLabel());
        add(Op::MovF, 0x20, Dest::W);
        add(Op::BTFSC, 0x21 * 8);
        jump(inner.back());
        add(Op::IncF, 0x22, Dest::F);
        add(Op::IncF, 0x23, Dest::F);
        label(inner.back());
        add(Op::DecF, 0x24, Dest::F);
        add(Op::MovLW, static_cast<uint16_t>(k));
    }
    label(end);
    jump(end);
    const Lines lines = optimize(15);
    // Three calls, one copy of the body whose jump goes to its own label.
    EXPECT_EQ(countOf(lines, "INCF 0x23,F"), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(countOf(lines, "RETURN"), 1u);
    const auto body = std::find(lines.begin(), lines.end(), "INCF 0x23,F");
    ASSERT_NE(body, lines.end());
    const auto test = std::find(lines.begin(), lines.end(), "BTFSC 0x21,0");
    ASSERT_NE(test, lines.end());
    const std::string jumpLine = *(test + 1);
    ASSERT_EQ(jumpLine.rfind("BRA ", 0), 0u);
    EXPECT_EQ(*(body + 1), jumpLine.substr(4) + ":");
}

TEST_F(SizeOptimizer, SequencesThatCannotRunAsASubroutineStay) {
    struct Case {
        const char* what;
        void (SizeOptimizer::*odd)();
    };
    auto build = [&](auto insert) {
        clear();
        const uint16_t end = newLabel();
        for (int k = 0; k < 3; ++k) {
            add(Op::MovF, 0x20, Dest::W);
            add(Op::AddLW, 3);
            insert(k);
            add(Op::MovWF, 0x21);
            add(Op::IncF, 0x22, Dest::F);
            add(Op::MovLW, static_cast<uint16_t>(k));
        }
        label(end);
        jump(end);
    };
    const uint16_t outside = newLabel();
    placed[outside] = kStart + 40;
    const std::vector<std::pair<const char*, std::function<void(int)>>> cases = {
        {"a return", [&](int) { add(Op::Return); }},
        {"a write to PCLATH", [&](int) { add(Op::MovWF, 0xFFA); }},
        {"a jump out of the sequence", [&](int) { jump(outside); }},
        {"a label no branch uses, in a procedure whose jump tables name its labels", [&](int) { label(newLabel()); }},
    };
    for (const auto& [what, insert] : cases) {
        SCOPED_TRACE(what);
        tables = true;
        build(insert);
        const Lines lines = optimize(15);
        EXPECT_EQ(countOf(lines, "INCF 0x22,F"), 3u) << ::testing::PrintToString(lines);
    }
    // Without jump tables a label no branch uses names nothing: the sequence is factored.
    tables = false;
    build([&](int) { label(newLabel()); });
    EXPECT_EQ(countOf(optimize(15), "INCF 0x22,F"), 1u);
    // Without room on the return stack nothing is factored.
    stackRoom = 0;
    levelsTaken = 0;
    build([](int) {});
    EXPECT_EQ(countOf(optimize(15), "INCF 0x22,F"), 3u);
    EXPECT_EQ(levelsTaken, 0);
}

TEST_F(SizeOptimizer, ASequenceNeverStartsOnTheSecondWordAfterASkip) {
    const uint16_t end = newLabel();
    for (uint16_t k = 0; k < 3; ++k) {
        add(Op::BTFSS, static_cast<uint16_t>(0x30 * 8 + k));  // differs: no sequence starts here
        movff(0x40, 0x41);
        sequence(0x20);
        add(Op::MovLW, k);
    }
    label(end);
    jump(end);
    const Lines lines = optimize(15);
    EXPECT_EQ(countOf(lines, "MOVFF 0x40,0x41"), 3u) << ::testing::PrintToString(lines);
    EXPECT_EQ(countOf(lines, "COMF 0x23,F"), 1u) << ::testing::PrintToString(lines);
    for (uint32_t i = 1; i <= list().count(); ++i) {
        if (sink().FormOf(list().entry(i).code)->op == Op::SecondWord) {
            EXPECT_TRUE(i > 1 && sink().isa().isTwoWord(list().entry(i - 1).code)) << i;
        }
    }
}

TEST_F(SizeOptimizer, ALaterProcedureCallsASequenceRecordedAboveLevelFifteen) {
    const uint16_t end = newLabel();
    threeTimes(end);
    optimize(16);
    ASSERT_EQ(optimizer.SharedSequenceCount(), 1u);
    optimizer.KeepSharedSequences();  // the procedure went into an image
    // The first procedure's subroutine label, placed where its list put it.
    uint16_t subroutine = 0;
    for (const InsnList::LabelPlace& place : list().labels())
        if (place.label != end) subroutine = place.label;
    placed[subroutine] = kStart + list().LabelInsnIndex(subroutine) - 1;

    clear();
    add(Op::MovLW, 9);
    sequence(0x20);
    add(Op::Return);
    EXPECT_EQ(optimize(16), (Lines{"MOVLW 0x09", "RCALL L1", "RETURN"}));

    // A subroutine that calls a recorded one takes two levels: where only one fits, the procedure
    // stays as it was.
    auto nested = [&] {
        clear();
        for (int k = 0; k < 3; ++k) {
            add(Op::MovLW, 9);
            add(Op::MovWF, 0x30);
            sequence(0x20);
            add(Op::MovWF, 0x31);
        }
        add(Op::Return);
    };
    nested();
    stackRoom = 1;
    levelsTaken = 0;
    const Lines flat = optimize(16);
    EXPECT_EQ(countOf(flat, "COMF 0x23,F"), 3u) << ::testing::PrintToString(flat);
    EXPECT_EQ(levelsTaken, 0);
    optimizer.RestoreSharedSequences();
    nested();
    stackRoom = 2;
    const Lines deep = optimize(16);
    EXPECT_EQ(countOf(deep, "MOVWF 0x30"), 1u) << ::testing::PrintToString(deep);
    EXPECT_EQ(levelsTaken, 2);
    stackRoom = 30;
    optimizer.RestoreSharedSequences();

    // What a procedure recorded is forgotten when its code is generated again before it was kept.
    optimizer.RestoreSharedSequences();
    EXPECT_EQ(optimizer.SharedSequenceCount(), 1u);
    optimizer.ResetSharedSequences();
    clear();
    threeTimes(end);
    optimize(16);
    EXPECT_EQ(optimizer.SharedSequenceCount(), 1u);
    clear();
    add(Op::MovLW, 9);
    sequence(0x20);
    add(Op::Return);
    EXPECT_EQ(countOf(optimize(16), "COMF 0x23,F"), 1u);
    EXPECT_EQ(optimizer.SharedSequenceCount(), 0u);
}

TEST_F(SizeOptimizer, ClrwdtStopsRecordingAndReuse) {
    const uint16_t end = newLabel();
    add(Op::ClrWdt);
    threeTimes(end);
    const Lines lines = optimize(16);
    EXPECT_EQ(countOf(lines, "COMF 0x23,F"), 1u);  // factored all the same
    EXPECT_EQ(optimizer.SharedSequenceCount(), 0u);
    EXPECT_EQ(sink().settings().optimization, 15);
}

TEST_F(SizeOptimizer, CallsThatFactoringPutOutOfReachGetTheirLongFormBack) {
    // A procedure placed 1000 words before this one: its calls near the start become RCALL; the
    // copy of the sequence at the end of the list, 300 words further, is out of RCALL's reach.
    const uint16_t end = newLabel(), far = newLabel();
    placed[far] = int64_t{kStart} - 1000;
    for (int k = 0; k < 3; ++k) {
        sequence(0x20);
        call(far);
        add(Op::MovLW, static_cast<uint16_t>(k));
    }
    nops(300);
    label(end);
    jump(end);
    const Lines lines = optimize(15);
    const auto ret = std::find(lines.begin(), lines.end(), "RETURN");
    ASSERT_NE(ret, lines.end()) << ::testing::PrintToString(lines);
    EXPECT_EQ((ret - 1)->rfind("CALL ", 0), 0u) << *(ret - 1);
    EXPECT_EQ(countOf(lines, *(ret - 1)), 1u);
}

}  // namespace
}  // namespace zul::compiler::testing
