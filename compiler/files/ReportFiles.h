// The call-tree and statistics files of a compile, and the figures of the compiler settings block.
//
// In: the linked program after layout (procedures, call links, segments, source files, RAM figures)
// and the path the driver asks for. Out: "<main source>.tre" or "<main source>.sta" next to the main
// source, listed as "Call Tree" or "Statistics"; error 114 with the path when it cannot be written.
#pragma once

#include "Reports.h"

#include <string>

namespace zul::compiler {

class CallTree;
struct FileOutput;
class LinkedProgram;

void WriteTreeOrStatsFile(const LinkedProgram& linked, const FileOutput& output, const CallTree& tree,
                          const std::string& requested, bool statistics);
CompilerSettings CompilerSettingsOf(const LinkedProgram& linked);

}  // namespace zul::compiler
