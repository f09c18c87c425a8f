// The word cores' size optimizer on written lists: repeated sequences become one subroutine called
// with CALL, except where the page bits hold another page; recorded sequences are called from later
// procedures of the same page only; no subroutine where the stack has no room. On a core whose only
// return is RETLW (the 12-bit core), a final MOVLW becomes the return, W must be dead after every
// other place, and a subroutine stays where a CALL reaches it with the page's vectors in front.
// Each case runs on the 14-bit core and, where it means the same there, on the 12-bit core's own
// sink (XORLW where a sequence has ADDLW: the 12-bit core has none).
#include "PagedSizeOptimizer.h"
#include "SinkFixture.h"

#include <gtest/gtest.h>

#include <map>

namespace zul::compiler::testing {
namespace {

using isa::Dest;
using isa::Op;
namespace flag = isa::InsnFlag;

// The page bits and placements of each core: PCLATH bit 3 and pages of 2048 words on the 14-bit
// core, STATUS.PA0 and pages of 512 words on the 12-bit core, whose CALL reaches the first 256 words
// of a page (the procedures here start within that reach).
struct PagedCore {
    const WordCore& core;
    uint16_t pageBit0;  // bit address of page bit 0
    uint32_t page;      // words of a page
    uint32_t start;     // where a procedure of page 0 starts
    PagedSizeOptimizer::Core optimizer;
};

const PagedCore& pagedCore(const WordCore& core) {
    static const PagedCore kPic14 = {Pic14Core(),
                                     10 * 8 + 3,
                                     2048,
                                     0x100,
                                     {.bankMask = 0x7F,
                                      .pcl = 2,
                                      .pageRegister = 10,
                                      .pageBit0 = 3,
                                      .pageBits = 2,
                                      .pageWords = 2048,
                                      .callReach = 2048}};
    static const PagedCore kPic12 = {Pic12Core(),
                                     3 * 8 + 5,
                                     512,
                                     0x40,
                                     {.bankMask = 0x1F,
                                      .pcl = 2,
                                      .pageRegister = 3,
                                      .pageBit0 = 5,
                                      .pageBits = 2,
                                      .pageWords = 512,
                                      .callReach = 256,
                                      .reachMargin = [] { return 0u; },
                                      .returnKeepsW = false}};
    return &core == &Pic14Core() ? kPic14 : kPic12;
}

class PagedSizeOptimizerTest : public ::testing::TestWithParam<const WordCore*>, protected SinkFixture {
protected:
    PagedSizeOptimizerTest()
        : SinkFixture(*GetParam()),
          paged(pagedCore(core)),
          start(paged.start),
          optimizer(
              sink, labels,
              [this](uint16_t label) -> int64_t {
                  if (auto it = placed.find(label); it != placed.end()) return it->second;
                  const uint32_t index = sink.list().LabelInsnIndex(label);
                  return index == 0 ? -1 : int64_t{start} + index - 1;
              },
              {[this](uint16_t levels) { return levels <= stackRoom; }, [](uint16_t) {}}, paged.optimizer) {
        optimizer.ResetSharedSequences();
        sink.settings().optimization = 16;
    }

    Lines optimize() {
        optimizer.OptimizeProcedureCode(start, false);
        return Listing();
    }
    void sequence() {
        sink.Emit(Op::MovF, Dest::W, core.At(0, 0));
        sink.Emit(core.addLiteralOp, 3);
        sink.Emit(Op::MovWF, core.At(0, 1));
        sink.Emit(Op::IncF, Dest::F, core.At(0, 2));
    }
    Lines expect(const Lines& lines) const { return core.Expand(lines); }
    // The procedure's code goes into an image: its labels have addresses from now on.
    void place() {
        for (const InsnList::LabelPlace& p : sink.list().labels()) placed[p.label] = int64_t{start} + p.index - 1;
        optimizer.KeepSharedSequences();
        sink.ClearInsnList();
    }

    const PagedCore& paged;
    std::map<uint16_t, int64_t> placed;
    uint32_t start;
    uint16_t stackRoom = 8;
    PagedSizeOptimizer optimizer;
};

INSTANTIATE_TEST_SUITE_P(Cores, PagedSizeOptimizerTest, ::testing::ValuesIn(WordCores()), WordCoreName);

// Lists whose subroutine ends in RETURN, W as the code after each place left it: the 14-bit core.
// On the 12-bit core the only return, RETLW, loads W, and these lists read W after a place (the
// last place ends the procedure, the one before a CLRF); its rules are RetlwCoreTest's below.
class ReturnKeepsWTest : public PagedSizeOptimizerTest {};

INSTANTIATE_TEST_SUITE_P(Cores, ReturnKeepsWTest, ::testing::Values(&Pic14Core()), WordCoreName);

const Lines kSequence{"MOVF [0:0],W", "{ADDLW} 0x03", "MOVWF [0:1]", "INCF [0:2],F"};

TEST_P(ReturnKeepsWTest, ACopyWhileThePageBitsHoldAnotherPageStays) {
    const uint16_t far = labels.NewLabel();
    placed[far] = paged.page;
    sequence();
    sink.Emit(Op::MovLW, 1);
    sequence();
    sink.Emit(Op::BSF, paged.pageBit0);
    sequence();  // the page bits name page 1 here: a CALL would go there
    sink.EmitInsn(sink.CodeOf(Op::CallLabel), far, flag::LabelOperand);
    sink.Emit(Op::BCF, paged.pageBit0);
    sequence();
    Lines expected{"CALL L1", "MOVLW 0x01", "CALL L1", "BSF 0x0A,3"};
    expected.insert(expected.end(), kSequence.begin(), kSequence.end());
    expected.insert(expected.end(), {"CALL L2", "BCF 0x0A,3", "CALL L1", "L1:"});
    expected.insert(expected.end(), kSequence.begin(), kSequence.end());
    expected.push_back("RETURN");
    EXPECT_EQ(optimize(), expect(expected));
}

// A procedure entered by a jump ends in its jump back (label, bank and page bits, GOTO), which the
// caller finds by that shape and points at itself: a repeat there stays, copies elsewhere are called.
TEST_P(ReturnKeepsWTest, TheJumpBackOfAProcedureEnteredByAJumpStays) {
    for (int k = 0; k < 3; ++k) {
        sequence();
        sink.Emit(Op::MovLW, static_cast<uint16_t>(k));
    }
    sink.StartInsnBlock(labels.NewLabel());
    sequence();
    sink.Emit(Op::BCF, paged.pageBit0);
    sink.EmitInsn(sink.CodeOf(Op::PagedGotoLabel), 0, flag::LabelOperand);
    Lines expected{"CALL L1", "MOVLW 0x00", "CALL L1", "MOVLW 0x01", "CALL L1", "MOVLW 0x02", "L2:"};
    expected.insert(expected.end(), kSequence.begin(), kSequence.end());
    expected.insert(expected.end(), {"BCF 0x0A,3", "GOTO L3", "L1:"});
    expected.insert(expected.end(), kSequence.begin(), kSequence.end());
    expected.push_back("RETURN");
    EXPECT_EQ(optimize(), expect(expected));
}

TEST_P(PagedSizeOptimizerTest, NoSubroutineWithoutStackRoomOrBelowLevelFifteen) {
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

TEST_P(ReturnKeepsWTest, ARecordedSequenceIsCalledFromTheSamePageOnly) {
    start = paged.page;
    sequence();
    sink.Emit(Op::MovLW, 1);
    sequence();
    sink.Emit(Op::MovLW, 2);
    sequence();
    optimize();
    ASSERT_EQ(optimizer.SharedSequenceCount(), 1u);
    place();

    for (const uint32_t at : {paged.start, paged.page + paged.start}) {
        start = at;
        sink.Emit(Op::MovLW, 5);
        sequence();
        sink.Emit(Op::ClrF, core.At(0, 3));
        Lines expected{"MOVLW 0x05"};
        if (at == paged.start) {
            expected.insert(expected.end(), kSequence.begin(), kSequence.end());
        } else {
            expected.push_back("CALL L1");
        }
        expected.push_back("CLRF [0:3]");
        EXPECT_EQ(optimize(), expect(expected)) << at;
        sink.ClearInsnList();
    }
}

// The 12-bit core's rules, on its own sink (XORLW where the 14-bit sequences have ADDLW: the core
// has none).
class RetlwCoreTest : public ::testing::Test, protected SinkFixture {
protected:
    RetlwCoreTest()
        : SinkFixture(Pic12Core()),
          optimizer(sink, labels,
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
         {{Op::ClrF, 0x18}},
         true,
         false,
         true,
         "RETLW 0x07",
         {"CLRF 0x18", "CLRF 0x19", "CLRF 0x1A"}},
        {"W loaded after every place",
         {{Op::MovLW, 0}},
         false,
         false,
         true,
         "RETLW 0x00",
         {"MOVLW 0x00", "MOVLW 0x01", "MOVLW 0x02"}},
        {"W read after the places", {{Op::MovWF, 0x1D}}, false, false, false, nullptr, {}},
        {"conditional MOVLW, W read after", {{Op::MovWF, 0x1D}}, true, true, false, nullptr, {}},
    };
    for (const RetlwCase& c : cases) {
        sink.ClearInsnList();
        Lines one;
        auto emitSequence = [&] {
            sink.Emit(Op::MovF, Dest::W, 0x10);
            sink.Emit(Op::XorLW, 3);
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
                        {"L1:", "MOVF 0x10,W", "XORLW 0x03", "MOVWF 0x11", "INCF 0x12,F", c.returnLine});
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
            sink.Emit(Op::XorLW, 3);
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
