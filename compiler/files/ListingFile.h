// Phase N: the listing file of a compile.
//
// In: the listing path and format, the symbol map written in phase M (read for the symbol section of
// formats 1 and 2), the product name and version, and the compile's program: the line records and
// line/address table (LineMap), the encoded program memory, the ROM and RAM figures, the stack
// depths and the configuration words. Out: the listing, listed under its format's label; the
// listing's layout handed to the line map. Error 114 with the path when it cannot be written.
#pragma once

#include "isa/InstructionSet.h"

#include <cstdint>
#include <string>

namespace zul::compiler {

class CallTree;
struct FileOutput;
class LinkedProgram;

void WriteListingFile(const LinkedProgram& linked, const FileOutput& output, const CallTree& tree,
                      const std::string& listingPath, const std::string& symbolPath, uint16_t format,
                      const std::string& productName, const std::string& version, const isa::ListingNames& names);

}  // namespace zul::compiler
