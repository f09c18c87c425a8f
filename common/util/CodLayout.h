// The layout of a ".cod" debug file, shared by its writer (the compiler) and its reader (the IDE's
// dump): 512-byte blocks, little-endian numbers unless noted, block 0 the first directory.
//
// In: nothing. Out: the block size, the offsets of a directory block's fields and the sizes of the
// records of its tables. A table is named by the numbers of its first and last block (2 + 2 bytes at
// the field's offset); a first block 0 means there is no such table.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zul::cod {

inline constexpr size_t kBlockSize = 512;

inline constexpr size_t kCodeIndexEntries = 128;  // the code block of byte addresses k*512..k*512+511
inline constexpr size_t kMapRunsPerBlock = 128;   // memory map: first and last byte address (2 + 2)
inline constexpr size_t kNameSlot = 64;           // source-name table: one short text per slot
inline constexpr size_t kLineRecord = 6;          // line table: file, flags, line (2), address (2)
inline constexpr size_t kLinesPerBlock = 84;      // bytes 504 to 511 stay 0
inline constexpr size_t kShortSymbol = 16;        // name (short text of 12), type at 13, value (2) at 14
inline constexpr size_t kLocalSymbol = 32;        // header name, start (4) at 8, end (4) at 12, name at 16,
                                                  // type at 29, value (2) at 30

// Fields of a directory block.
namespace dir {
inline constexpr size_t SourceName = 256;  // short text
inline constexpr size_t Date = 320;        // short text "ddmmmyy"
inline constexpr size_t Time = 328;        // hours * 100 + minutes
inline constexpr size_t Version = 330;     // short text
inline constexpr size_t Compiler = 350;    // short text
inline constexpr size_t Notice = 362;      // short text
inline constexpr size_t ShortSymbolBlocks = 426;
inline constexpr size_t NameBlocks = 430;
inline constexpr size_t LineBlocks = 434;
inline constexpr size_t HighAddress = 439;    // bits 16 and up of every address of the directory's range
inline constexpr size_t NextDirectory = 441;  // 0 for the last directory
inline constexpr size_t MapBlocks = 443;
inline constexpr size_t LocalSymbolBlocks = 447;
inline constexpr size_t CodType = 451;
inline constexpr size_t Processor = 453;         // short text
inline constexpr size_t LongSymbolBlocks = 462;  // name (short text), type (2), value (4, high byte first)
inline constexpr size_t MessageBlocks = 466;     // the extended (debug message) records
}  // namespace dir

// Flags of a line record.
namespace line {
inline constexpr uint8_t BlockStart = 0x80;  // first instruction after a source line or a gap
inline constexpr uint8_t Reserved = 0x10;    // the line map's reserved flag
inline constexpr uint8_t NotListed = 0x04;   // the line is not in the listing
inline constexpr uint8_t NotCode = 0x02;     // no program word of this range
}  // namespace line

}  // namespace zul::cod
