// The ".map" debug file: a compact binary line map of the program.
//
// In: the part's device number, the program-memory size, the word address of main, the paths of
// the source files and the line/address table of the listing (empty when no listing was written).
// Out: "<base>.map", listed as "Debug/MAP", written through a temporary file; error 114 with the
// path when it cannot be written.
//
// Layout (little-endian): a 2048-byte header, FF AA 20 01, the part code (the device number's
// decimal digits d / 10 and d mod 10 as the high and low nibble, low 8 bits), 22, the program-memory
// size in words (16 bits), 0 (16 bits), the word address of "MAIN" (or "main"; 0xFFFF for none), 20
// zero bytes, 31 slots of 64 bytes from byte 32, one length-prefixed source-file name each, and 32
// zero bytes. Then one 8-byte record per table record, 64 to a 512-byte block, the last block filled
// up with zeros: word address (16 bits), source line (16 bits), 0 (16 bits), file number, and 0x80
// when the record starts another source line than the record before it (always on the first).
#pragma once

#include "LineTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zul::compiler {

struct FileOutput;
class LinkedProgram;

// What a source-name slot of a debug file holds: the path when it is shorter than 64 characters,
// else its file name, cut to 63 characters.
std::string SourceNameSlot(const std::string& path);

struct MapContents {
    uint16_t deviceNumber = 0;
    uint32_t romSize = 0;
    int64_t mainAddress = -1;  // word address; -1 when the program has no main
    std::vector<std::string> sourcePaths;
    std::vector<LINE_ADDRESS_RECORD> lines;
};

std::string BuildMapFile(const MapContents& contents);

void WriteMapFile(const LinkedProgram& linked, const FileOutput& output, const std::string& basePath, bool withListing);

}  // namespace zul::compiler
