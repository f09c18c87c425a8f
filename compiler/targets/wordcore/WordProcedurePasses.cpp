// From level 1 on a value chosen by a bit test takes the short form. From level 7 the stores into
// scratch slots that nothing reads go (an element address's cleared high byte), a 0 or 1 chosen by a
// bit test is stored or added in its short form, the tests after a byte's step go, loops that count a
// byte count it down or test it at their end, a local whose last value is copied into another byte is
// kept in it, a sum worked out again into slots that still hold it goes, and stores into locals and
// slots that nothing reads go.
#include "WordProcedurePasses.h"

#include "TestedLoadFolding.h"
#include "WordCountingLoops.h"
#include "WordDeadStores.h"
#include "WordFlagValues.h"
#include "WordInsnSink.h"
#include "WordLocalCopies.h"
#include "WordRepeatedSums.h"
#include "WordScratchStores.h"

#include <array>

namespace zul::wordcore {

using compiler::ProcedurePass;
using compiler::ProcedurePassContext;
using compiler::TestedLoadFolding;

namespace {

// The level the whole-procedure rewrites start at, with the peephole group above 6.
constexpr uint16_t kWholeProcedureLevel = 7;

// The bytes of a data bank of the core whose sink holds the procedure; 0 for any other sink.
uint16_t BankSizeOf(compiler::InstructionSink& sink) {
    const auto* word = dynamic_cast<compiler::WordInsnSink*>(&sink);
    return word != nullptr ? word->BankSize() : 0;
}

constexpr std::array kPasses{
    ProcedurePass{"fold tested loads", 1, compiler::kNoLevelLimit, compiler::pass_guard::None,
                  [](ProcedurePassContext& c) { return TestedLoadFolding(c.sink()).FoldTestedLoads(); }},
    ProcedurePass{"drop scratch stores nothing reads", kWholeProcedureLevel, compiler::kNoLevelLimit,
                  compiler::pass_guard::None,
                  [](ProcedurePassContext& c) {
                      return WordScratchStores(c.sink(), BankSizeOf(c.sink())).DropScratchStoresNothingReads();
                  }},
    ProcedurePass{"flag values in place", kWholeProcedureLevel, compiler::kNoLevelLimit, compiler::pass_guard::None,
                  [](ProcedurePassContext& c) {
                      return WordFlagValues(c.sink(), BankSizeOf(c.sink())).FlagValuesInPlace(c.Counters());
                  }},
    ProcedurePass{"drop tests after counters", kWholeProcedureLevel, compiler::kNoLevelLimit,
                  compiler::pass_guard::None,
                  [](ProcedurePassContext& c) {
                      return WordCountingLoops(c.sink(), BankSizeOf(c.sink())).DropTestsAfterCounters(c.Counters());
                  }},
    ProcedurePass{"count loops down", kWholeProcedureLevel, compiler::kNoLevelLimit, compiler::pass_guard::None,
                  [](ProcedurePassContext& c) {
                      return WordCountingLoops(c.sink(), BankSizeOf(c.sink())).CountLoopsDown(c.Counters());
                  }},
    ProcedurePass{"loop tests at bottom", kWholeProcedureLevel, compiler::kNoLevelLimit, compiler::pass_guard::None,
                  [](ProcedurePassContext& c) {
                      return WordCountingLoops(c.sink(), BankSizeOf(c.sink())).LoopTestsAtBottom(c.Counters());
                  }},
    ProcedurePass{
        "locals kept in their final byte", kWholeProcedureLevel, compiler::kNoLevelLimit,
        compiler::pass_guard::NoInterruptHandler,
        [](ProcedurePassContext& c) {
            return compiler::WordLocalCopies(c.sink(), BankSizeOf(c.sink())).LocalsKeptInTheirFinalByte(c.Locals());
        }},
    ProcedurePass{"repeated sums in slots", kWholeProcedureLevel, compiler::kNoLevelLimit,
                  compiler::pass_guard::NoInterruptHandler,
                  [](ProcedurePassContext& c) {
                      return compiler::WordRepeatedSums(c.sink(), BankSizeOf(c.sink())).RepeatedSumsInSlots();
                  }},
    ProcedurePass{
        "drop stores nothing reads", kWholeProcedureLevel, compiler::kNoLevelLimit,
        compiler::pass_guard::NoInterruptHandler,
        [](ProcedurePassContext& c) {
            return compiler::WordDeadStores(c.sink(), BankSizeOf(c.sink())).DropStoresNothingReads(c.Locals());
        }},
};

}  // namespace

std::span<const ProcedurePass> WordProcedurePasses() { return kPasses; }

}  // namespace zul::wordcore
