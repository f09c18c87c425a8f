// The PIC18's whole-procedure passes, in the order they run over each procedure's instruction list.
//
// From level 7 on (with the copy rules of the peephole pass): a rotation both ways of a bit test
// start with goes in front of the test, then stores and copies through scratch slots that nothing
// reads go, then element addresses FSR0 still holds. From level 1 on a value chosen by a bit test
// takes the short form. Then values of one flag or one bit take their short forms; below level 10 a
// two-byte value behind FSR0 is read low byte first and copied into its place past W (from level 10
// on the sequence factoring shares the high-byte-first reads with other code); loops that count a
// byte walk their elements by FSR0, count their trips down and test at the bottom; below level 10 a
// compare whose result and flags nothing reads skips its jump (from level 10 on the bit test and the
// jump become one conditional branch and the subtraction is left for the sequence factoring); bytes
// take literals and 0xFF in place; and a local whose last value is copied into another byte lives in
// that byte.
#include "Pic18Rewrites.h"
#include "TestedLoadFolding.h"
#include "Pic18Layout.h"

#include <array>

namespace zul::pic18 {

using compiler::kNoLevelLimit;
using compiler::Pic18Rewrites;
using compiler::ProcedurePass;
using compiler::ProcedurePassContext;
using compiler::TestedLoadFolding;
namespace guard = compiler::pass_guard;

namespace {

constexpr uint16_t kWholeProcedureLevel = 7;
constexpr uint16_t kFactoringLevel = 10;

constexpr std::array kPasses{
    ProcedurePass{"hoist carry rotation", kWholeProcedureLevel, kNoLevelLimit, guard::None,
                  [](ProcedurePassContext& c) { return Pic18Rewrites(c.sink()).HoistCarryRotation(); }},
    ProcedurePass{"drop stores nothing reads", kWholeProcedureLevel, kNoLevelLimit, guard::None,
                  [](ProcedurePassContext& c) { return Pic18Rewrites(c.sink()).DropStoresNothingReads(); }},
    ProcedurePass{"copy past scratch slots", kWholeProcedureLevel, kNoLevelLimit, guard::None,
                  [](ProcedurePassContext& c) { return Pic18Rewrites(c.sink()).CopyPastScratchSlots(); }},
    ProcedurePass{"store through second pointer", kWholeProcedureLevel, kNoLevelLimit, guard::SecondPointerFree,
                  [](ProcedurePassContext& c) { return Pic18Rewrites(c.sink()).StoreThroughSecondPointer(); }},
    ProcedurePass{"reuse element address", kWholeProcedureLevel, kNoLevelLimit, guard::None,
                  [](ProcedurePassContext& c) { return Pic18Rewrites(c.sink()).ReuseElementAddress(); }},
    ProcedurePass{"element address kept at joins", kWholeProcedureLevel, kNoLevelLimit, guard::None,
                  [](ProcedurePassContext& c) { return Pic18Rewrites(c.sink()).ElementAddressKeptAtJoins(); }},
    ProcedurePass{"repeated sums in slots", kWholeProcedureLevel, kNoLevelLimit, guard::NoInterruptHandler,
                  [](ProcedurePassContext& c) { return Pic18Rewrites(c.sink()).RepeatedSumsInSlots(); }},
    ProcedurePass{"earlier build into second pointer", kWholeProcedureLevel, kNoLevelLimit, guard::SecondPointerFree,
                  [](ProcedurePassContext& c) { return Pic18Rewrites(c.sink()).EarlierBuildIntoSecondPointer(); }},
    ProcedurePass{"fold tested loads", 1, kNoLevelLimit, guard::None,
                  [](ProcedurePassContext& c) { return TestedLoadFolding(c.sink()).FoldTestedLoads(); }},
    ProcedurePass{"stores past scratch slots", kWholeProcedureLevel, kNoLevelLimit, guard::None,
                  [](ProcedurePassContext& c) { return Pic18Rewrites(c.sink()).StoresPastScratchSlots(); }},
    ProcedurePass{"flag values in place", kWholeProcedureLevel, kNoLevelLimit, guard::None,
                  [](ProcedurePassContext& c) { return Pic18Rewrites(c.sink()).FlagValuesInPlace(c.Counters()); }},
    ProcedurePass{"bits merged by skips", kWholeProcedureLevel, kNoLevelLimit, guard::None,
                  [](ProcedurePassContext& c) { return Pic18Rewrites(c.sink()).BitsMergedBySkips(); }},
    ProcedurePass{"drop tests after counters", kWholeProcedureLevel, kNoLevelLimit, guard::None,
                  [](ProcedurePassContext& c) { return Pic18Rewrites(c.sink()).DropTestsAfterCounters(); }},
    ProcedurePass{"odd doubles by carry", kWholeProcedureLevel, kNoLevelLimit, guard::None,
                  [](ProcedurePassContext& c) { return Pic18Rewrites(c.sink()).OddDoublesByCarry(); }},
    ProcedurePass{"halved sums in place", kWholeProcedureLevel, kNoLevelLimit, guard::None,
                  [](ProcedurePassContext& c) { return Pic18Rewrites(c.sink()).HalvedSumsInPlace(); }},
    ProcedurePass{"flag values added to files", kWholeProcedureLevel, kNoLevelLimit, guard::None,
                  [](ProcedurePassContext& c) { return Pic18Rewrites(c.sink()).FlagValuesAddedToFiles(); }},
    ProcedurePass{"word reads step back", kWholeProcedureLevel, kFactoringLevel, guard::None,
                  [](ProcedurePassContext& c) { return Pic18Rewrites(c.sink()).WordReadsStepBack(); }},
    ProcedurePass{"word copies past W", kWholeProcedureLevel, kFactoringLevel, guard::None,
                  [](ProcedurePassContext& c) { return Pic18Rewrites(c.sink()).WordCopiesPastW(); }},
    ProcedurePass{"walk elements by pointer", kWholeProcedureLevel, kNoLevelLimit, guard::None,
                  [](ProcedurePassContext& c) { return Pic18Rewrites(c.sink()).WalkElementsByPointer(c.Counters()); }},
    ProcedurePass{"count loops down", kWholeProcedureLevel, kNoLevelLimit, guard::None,
                  [](ProcedurePassContext& c) { return Pic18Rewrites(c.sink()).CountLoopsDown(c.Counters()); }},
    ProcedurePass{"loop tests at bottom", kWholeProcedureLevel, kNoLevelLimit, guard::None,
                  [](ProcedurePassContext& c) { return Pic18Rewrites(c.sink()).LoopTestsAtBottom(c.Counters()); }},
    ProcedurePass{"swaps past locals", kWholeProcedureLevel, kNoLevelLimit, guard::None,
                  [](ProcedurePassContext& c) { return Pic18Rewrites(c.sink()).SwapsPastLocals(c.Counters()); }},
    ProcedurePass{"compare jumps as skips", kWholeProcedureLevel, kFactoringLevel, guard::None,
                  [](ProcedurePassContext& c) { return Pic18Rewrites(c.sink()).CompareJumpsAsSkips(); }},
    ProcedurePass{"literal ops in place", kWholeProcedureLevel, kNoLevelLimit, guard::None,
                  [](ProcedurePassContext& c) { return Pic18Rewrites(c.sink()).LiteralOpsInPlace(); }},
    ProcedurePass{"literals ahead of skips", kWholeProcedureLevel, kNoLevelLimit, guard::None,
                  [](ProcedurePassContext& c) { return Pic18Rewrites(c.sink()).LiteralsAheadOfSkips(); }},
    ProcedurePass{"ones set in place", kWholeProcedureLevel, kNoLevelLimit, guard::None,
                  [](ProcedurePassContext& c) { return Pic18Rewrites(c.sink()).OnesSetInPlace(); }},
    ProcedurePass{"locals kept in their copies", kWholeProcedureLevel, kNoLevelLimit, guard::NoInterruptHandler,
                  [](ProcedurePassContext& c) { return Pic18Rewrites(c.sink()).LocalsKeptInTheirCopies(c.Locals()); }},
};

}  // namespace

std::span<const ProcedurePass> Pic18Layout::ProcedurePasses() const { return kPasses; }

}  // namespace zul::pic18
