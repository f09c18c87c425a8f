// The whole-procedure passes the 14-bit and 12-bit cores run, in the order they run.
#pragma once

#include "ProcedurePass.h"

#include <span>

namespace zul::wordcore {

std::span<const compiler::ProcedurePass> WordProcedurePasses();

}  // namespace zul::wordcore
