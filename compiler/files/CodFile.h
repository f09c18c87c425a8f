// The ".cod" debug file of a compile (debug-file kinds 1 and 3).
//
// In: the linked program after the listing: program memory and the ROM data (#rom bytes,
// configuration, ID), the source files, the line map, the identifier table, and for kind 3 the type
// settings, the #define table and the procedures' address ranges. Out: "<base>.cod", listed as
// "Debug/COD" or "Debug/eCOD", written through a temporary file; error 114 with the path when it
// cannot be written. Nothing of the compile changes: the ROM data is laid over a copy of program
// memory.
//
// What goes in (CodFileImage.h has the layout):
// - the ROM data bytes inside program memory each at its own byte address (#build's memory start
//   added), an odd address being the high byte of its word; the bytes above program memory go into
//   directories of their own;
// - a line symbol per line-map record that is listed or a program word (a record on the listing line
//   of the record before it counts as not listed);
// - a symbol per identifier: variables and parameters typed by their base type (one-bit variables
//   0x91 + bit, with the byte address), functions 0x2E with their byte address, anything else 0x8B;
// - for kind 3 the extended records: 1 the compiler and type settings, 0x100 + n the full path and
//   0x200 + n the scope changes of source file n, 0x400 each #define, 0x300 the packed identifier
//   entries and 0x501 the procedures' byte-address ranges.
#pragma once

#include <cstdint>
#include <string>

namespace zul::compiler {

struct FileOutput;
class LinkedProgram;

void WriteCodFile(const LinkedProgram& linked, const FileOutput& output, const std::string& basePath,
                  const std::string& sourceExtension, uint8_t kind);

}  // namespace zul::compiler
