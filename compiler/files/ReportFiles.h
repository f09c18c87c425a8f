// The call-tree and statistics files of a compile, and the figures of the compiler settings block.
//
// In: the compile session after layout (procedures, call links, segments, source files, RAM figures)
// and the path the driver asks for. Out: "<main source>.tre" or "<main source>.sta" next to the main
// source, listed as "Call Tree" or "Statistics"; error 114 with the path when it cannot be written.
#pragma once

#include "Reports.h"

#include <string>

namespace zul::compiler {

class CompileSession;

void WriteTreeOrStatsFile(CompileSession& session, const std::string& requested, bool statistics);
CompilerSettings CompilerSettingsOf(CompileSession& session);

}  // namespace zul::compiler
