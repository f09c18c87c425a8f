// The ".cof" debug file of a compile (debug-file kind 4).
//
// In: the linked program after the listing (see TCoffGenerator) and the output base name. Out:
// "<base>.cof", listed as "Debug/COFF", written through a temporary file renamed over it, so a
// failed write leaves no half-written file: error 114 with the path. An empty base name writes
// nothing.
#pragma once

#include <string>

namespace zul::compiler {

class CoffImport;
struct FileOutput;
class LinkedProgram;

void WriteCoffFile(const LinkedProgram& linked, const FileOutput& output, const CoffImport& import,
                   const std::string& basePath);

}  // namespace zul::compiler
