// From level 1 on a value chosen by a bit test takes the short form.
#include "WordProcedurePasses.h"

#include "TestedLoadFolding.h"
#include "WordDeadStores.h"
#include "WordInsnSink.h"
#include "WordLocalCopies.h"
#include "WordRepeatedSums.h"

#include <array>

namespace zul::wordcore {

using compiler::ProcedurePass;
using compiler::ProcedurePassContext;
using compiler::TestedLoadFolding;

namespace {

// The whole-procedure rewrites run from this level on, as the PIC18's do.
constexpr uint16_t kWholeProcedureLevel = 7;

// The bytes of a data bank of the core whose sink holds the procedure; 0 for any other sink.
uint16_t BankSizeOf(compiler::InstructionSink& sink) {
    const auto* word = dynamic_cast<compiler::WordInsnSink*>(&sink);
    return word != nullptr ? word->BankSize() : 0;
}

constexpr std::array kPasses{
    ProcedurePass{"fold tested loads", 1, compiler::kNoLevelLimit, compiler::pass_guard::None,
                  [](ProcedurePassContext& c) { return TestedLoadFolding(c.sink()).FoldTestedLoads(); }},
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
