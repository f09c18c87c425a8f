// From level 1 on a value chosen by a bit test takes the short form.
#include "WordProcedurePasses.h"

#include "TestedLoadFolding.h"

#include <array>

namespace zul::wordcore {

using compiler::ProcedurePass;
using compiler::ProcedurePassContext;
using compiler::TestedLoadFolding;

namespace {

constexpr std::array kPasses{
    ProcedurePass{"fold tested loads", 1, compiler::kNoLevelLimit, compiler::pass_guard::None,
                  [](ProcedurePassContext& c) { return TestedLoadFolding(c.sink()).FoldTestedLoads(); }},
};

}  // namespace

std::span<const ProcedurePass> WordProcedurePasses() { return kPasses; }

}  // namespace zul::wordcore
