// The word cores' size optimizer on written lists: repeated sequences become one subroutine called
// with CALL, except where the page bits hold another page; recorded sequences are called from later
// procedures of the same page only; no subroutine where the stack has no room. On a core whose only
// return is RETLW (the 12-bit core), a final MOVLW becomes the return, W must be dead after every
// other place, and a subroutine stays where a CALL reaches it with the page's vectors in front.
#include "PagedSizeOptimizer.h"
#include "SinkFixture.h"

#include <gtest/gtest.h>

#include <map>

namespace zul::compiler::testing {
namespace {

using isa::Dest;
using isa::Op;
namespace flag = isa::InsnFlag;

constexpr uint16_t kPageBit0 = 10 * 8 + 3;  // PCLATH,3

class PagedSizeOptimizerTest : public ::testing::Test, protected SinkFixture {
protected:
    PagedSizeOptimizerTest()
        : optimizer(sink, labels,
                    [this](uint16_t label) -> int64_t {
                        if (auto it = placed.find(label); it != placed.end()) return it->second;
                        const uint32_t index = sink.list().LabelInsnIndex(label);
                        return index == 0 ? -1 : int64_t{start} + index - 1;
                    },
                    {[this](uint16_t levels) { return levels <= stackRoom; }, [](uint16_t) {}},
                    {.bankMask = 0x7F,
                     .pcl = 2,
                     .pageRegister = 10,
                     .pageBit0 = 3,
                     .pageBits = 2,
                     .pageWords = 2048,
                     .callReach = 2048}) {
        optimizer.ResetSharedSequences();
        sink.settings().optimization = 16;
    }

    Lines optimize() {
        optimizer.OptimizeProcedureCode(start, false);
        return Listing();
    }
    void sequence() {
        sink.Emit(Op::MovF, Dest::W, 0x20);
        sink.Emit(Op::AddLW, 3);
        sink.Emit(Op::MovWF, 0x21);
        sink.Emit(Op::IncF, Dest::F, 0x22);
    }
    // The procedure's code goes into an image: its labels have addresses from now on.
    void place() {
        for (const InsnList::LabelPlace& p : sink.list().labels()) placed[p.label] = int64_t{start} + p.index - 1;
        optimizer.KeepSharedSequences();
        sink.ClearInsnList();
    }

    std::map<uint16_t, int64_t> placed;
    uint32_t start = 0x100;
    uint16_t stackRoom = 8;
    PagedSizeOptimizer optimizer;
};

const Lines kSequence{"MOVF 0x20,W", "ADDLW 0x03", "MOVWF 0x21", "INCF 0x22,F"};

TEST_F(PagedSizeOptimizerTest, ACopyWhileThePageBitsHoldAnotherPageStays) {
    const uint16_t far = labels.NewLabel();
    placed[far] = 0x800;
    sequence();
    sink.Emit(Op::MovLW, 1);
    sequence();
    sink.Emit(Op::BSF, kPageBit0);
    sequence();  // PCLATH names page 1 here: a CALL would go there
    sink.EmitInsn(sink.CodeOf(Op::CallLabel), far, flag::LabelOperand);
    sink.Emit(Op::BCF, kPageBit0);
    sequence();
    Lines expected{"CALL L1", "MOVLW 0x01", "CALL L1", "BSF 0x0A,3"};
    expected.insert(expected.end(), kSequence.begin(), kSequence.end());
    expected.insert(expected.end(), {"CALL L2", "BCF 0x0A,3", "CALL L1", "L1:"});
    expected.insert(expected.end(), kSequence.begin(), kSequence.end());
    expected.push_back("RETURN");
    EXPECT_EQ(optimize(), expected);
}

TEST_F(PagedSizeOptimizerTest, NoSubroutineWithoutStackRoomOrBelowLevelFifteen) {
    for (const bool room : {false, true}) {
        sink.ClearInsnList();
        stackRoom = room ? 8 : 0;
        sink.settings().optimization = room ? 10 : 16;
        sequence();
        sink.Emit(Op::MovLW, 1);
        sequence();
        sink.Emit(Op::MovLW, 2);
        sequence();
        const Lines before = Listing();
        EXPECT_EQ(optimize(), before);
    }
}

TEST_F(PagedSizeOptimizerTest, ARecordedSequenceIsCalledFromTheSamePageOnly) {
    start = 0x800;
    sequence();
    sink.Emit(Op::MovLW, 1);
    sequence();
    sink.Emit(Op::MovLW, 2);
    sequence();
    optimize();
    ASSERT_EQ(optimizer.SharedSequenceCount(), 1u);
    place();

    for (const uint32_t at : {0x100u, 0x900u}) {
        start = at;
        sink.Emit(Op::MovLW, 5);
        sequence();
        sink.Emit(Op::ClrF, 0x23);
        Lines expected{"MOVLW 0x05"};
        if (at == 0x100) {
            expected.insert(expected.end(), kSequence.begin(), kSequence.end());
        } else {
            expected.push_back("CALL L1");
        }
        expected.push_back("CLRF 0x23");
        EXPECT_EQ(optimize(), expected) << at;
        sink.ClearInsnList();
    }
}

// The 12-bit core's rules, with its 14-bit instruction codes (the same operations).
class RetlwCoreTest : public ::testing::Test, protected SinkFixture {
protected:
    RetlwCoreTest()
        : optimizer(sink, labels,
                    [this](uint16_t label) -> int64_t {
                        const uint32_t index = sink.list().LabelInsnIndex(label);
                        return index == 0 ? -1 : int64_t{start} + index - 1;
                    },
                    {[](uint16_t) { return true; }, [](uint16_t) {}},
                    {.bankMask = 0x1F,
                     .pcl = 2,
                     .pageRegister = 3,
                     .pageBit0 = 5,
                     .pageBits = 1,
                     .pageWords = 512,
                     .callReach = 256,
                     .reachMargin = [this] { return margin; },
                     .returnKeepsW = false}) {
        optimizer.ResetSharedSequences();
        sink.settings().optimization = 15;
    }

    uint32_t start = 0x40;
    uint32_t margin = 0;
    PagedSizeOptimizer optimizer;
};

struct RetlwCase {
    const char* name;
    std::vector<std::pair<Op, uint16_t>> tail;  // after each copy of the sequence (literal or file operand)
    bool endsOnLiteral;                         // the sequence ends with MOVLW 0x07 (after a skip: BTFSS first)
    bool skipBeforeLiteral;
    bool factored;
    const char* returnLine;
    std::vector<std::string> tailLines;  // the tails as listed
};

TEST_F(RetlwCoreTest, TheReturnLeavesWAsTheCodeAfterEachPlaceExpects) {
    const RetlwCase cases[] = {
        {"final MOVLW becomes RETLW",
         {{Op::ClrF, 0x48}},
         true,
         false,
         true,
         "RETLW 0x07",
         {"CLRF 0x48", "CLRF 0x49", "CLRF 0x4A"}},
        {"W loaded after every place",
         {{Op::MovLW, 0}},
         false,
         false,
         true,
         "RETLW 0x00",
         {"MOVLW 0x00", "MOVLW 0x01", "MOVLW 0x02"}},
        {"W read after the places", {{Op::MovWF, 0x31}}, false, false, false, nullptr, {}},
        {"conditional MOVLW, W read after", {{Op::MovWF, 0x31}}, true, true, false, nullptr, {}},
    };
    for (const RetlwCase& c : cases) {
        sink.ClearInsnList();
        Lines one;
        auto emitSequence = [&] {
            sink.Emit(Op::MovF, Dest::W, 0x10);
            sink.Emit(Op::AddLW, 3);
            sink.Emit(Op::MovWF, 0x11);
            sink.Emit(Op::IncF, Dest::F, 0x12);
            if (c.skipBeforeLiteral) sink.Emit(Op::BTFSS, 3 * 8 + 0);
            if (c.endsOnLiteral) sink.Emit(Op::MovLW, 7);
        };
        for (int k = 0; k < 3; ++k) {
            emitSequence();
            // Each place's own tail: no longer sequence repeats.
            for (const auto& [o, value] : c.tail) sink.Emit(o, static_cast<uint16_t>(value + k));
        }
        const Lines before = Listing();
        optimizer.OptimizeProcedureCode(start, false);
        const Lines after = Listing();
        if (!c.factored) {
            EXPECT_EQ(after, before) << c.name;
            continue;
        }
        Lines expected;
        for (int k = 0; k < 3; ++k) expected.insert(expected.end(), {"CALL L1", c.tailLines[k]});
        expected.insert(expected.end(),
                        {"L1:", "MOVF 0x10,W", "ADDLW 0x03", "MOVWF 0x11", "INCF 0x12,F", c.returnLine});
        EXPECT_EQ(after, expected) << c.name;
    }
}

TEST_F(RetlwCoreTest, ASubroutineBeyondTheReachOfCallWithTheVectorsInFrontIsNotMade) {
    // The subroutine would start at word 0xF6 of the page; the vectors may take `margin` words more
    // in front of it.
    start = 0xF0;
    for (const uint32_t words : {0u, 16u}) {
        margin = words;
        sink.ClearInsnList();
        for (int k = 0; k < 3; ++k) {
            sink.Emit(Op::MovF, Dest::W, 0x10);
            sink.Emit(Op::AddLW, 3);
            sink.Emit(Op::MovWF, 0x11);
            sink.Emit(Op::MovLW, 7);
            sink.Emit(Op::ClrF, 0x12);
        }
        const Lines before = Listing();
        optimizer.OptimizeProcedureCode(start, false);
        if (words == 0)
            EXPECT_NE(Listing(), before);
        else
            EXPECT_EQ(Listing(), before);
    }
}

}  // namespace
}  // namespace zul::compiler::testing
