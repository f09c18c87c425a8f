// From level 1 on a value chosen by a bit test takes the short form; from level 7 on a 0 or 1 chosen
// by a bit test is stored or added in its short form, after the stores into scratch slots that
// nothing reads (an element address's cleared high byte) go.
#include "WordProcedurePasses.h"

#include "TestedLoadFolding.h"
#include "WordFlagValues.h"
#include "WordScratchStores.h"

#include <array>

namespace zul::wordcore {

using compiler::ProcedurePass;
using compiler::ProcedurePassContext;
using compiler::TestedLoadFolding;

namespace {

constexpr uint16_t kWholeProcedureLevel = 7;

constexpr std::array kPasses{
    ProcedurePass{"fold tested loads", 1, compiler::kNoLevelLimit, compiler::pass_guard::None,
                  [](ProcedurePassContext& c) { return TestedLoadFolding(c.sink()).FoldTestedLoads(); }},
    ProcedurePass{"drop scratch stores nothing reads", kWholeProcedureLevel, compiler::kNoLevelLimit,
                  compiler::pass_guard::None,
                  [](ProcedurePassContext& c) { return WordScratchStores(c.sink()).DropScratchStoresNothingReads(); }},
    ProcedurePass{"flag values in place", kWholeProcedureLevel, compiler::kNoLevelLimit, compiler::pass_guard::None,
                  [](ProcedurePassContext& c) { return WordFlagValues(c.sink()).FlagValuesInPlace(); }},
};

}  // namespace

std::span<const ProcedurePass> WordProcedurePasses() { return kPasses; }

}  // namespace zul::wordcore
