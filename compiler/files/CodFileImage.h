// The bytes of a ".cod" debug file, built from what a compile tells about its program.
//
// In: the directory texts (source, date, time, version, compiler, processor), program memory as
// encoded words with the ROM data inside it laid over them, the source-file names, the line symbols,
// the symbols with their full values, the extended records (none for plain COD) and the ROM data
// bytes above program memory (ID words, configuration bytes, data EEPROM). Out: the file as 512-byte
// blocks, little-endian unless noted.
//
// Every 64 KB range of byte addresses that holds code gets a directory block (block 0 first), and
// the directories are chained through their "next directory" field. After each directory of program
// memory come its code blocks (from the first 256-word group that holds code to the range's end),
// its memory map (runs of occupied bytes, 128 to a block), the source names (eight 64-byte slots to a
// block), the line symbols (84 records of 6 bytes to a block, bytes 504 to 511 zero), the symbols
// (packed, none split) and, in the first directory only, the extended records. The ROM data above
// program memory follows in one directory per 64 KB range, with code blocks and a memory map only.
//
//   directory: 0 code block index (128 block numbers, entry k for bytes k*512..k*512+511),
//   256 source name, 320 date "ddmmmyy", 328 time (hours*100+minutes), 330 version, 350 compiler,
//   430/432 source-name blocks, 434/436 line-symbol blocks, 439 bits 16-23 of the range, 441 next
//   directory, 443/445 memory-map blocks, 451 1, 453 processor, 462/464 symbol blocks, 466/468
//   extended-record blocks (0 when none). A table's last block is its first - 1 when it is empty.
//   line symbol: file, flags, line (2), address within the range (2); the first record of the table
//   is 0x00 0xFF 0x0000 and the listing's header line count.
//   symbol: name (length-prefixed), type, three zero bytes, the low 16 bits of the value high byte
//   first; a name gets "?" in front in a range other than the value's bits 16 and up.
//   extended record: 0x80 0x00, tag (high byte first), "C", data length, data; none passes byte 506.
#pragma once

#include "CodLayout.h"
#include "HexImage.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zul::compiler {

inline constexpr size_t kCodBlockSize = cod::kBlockSize;

// Flags of a line symbol.
namespace cod_line = cod::line;

struct CodLineSymbol {
    uint8_t file = 0;
    uint8_t flags = 0;  // cod_line bits; NotCode is added for an address outside the range
    uint16_t line = 0;
    uint32_t address = 0;  // as the core's debuggers read it: a byte address on PIC18, else a word address
};

struct CodSymbol {
    std::string name;  // without the "?" of another range
    uint8_t type = 0;
    uint32_t value = 0;
};

struct CodExtendedRecord {
    uint16_t tag = 0;
    std::string data;  // at most 255 bytes
};

struct CodContents {
    std::string sourceName;  // at most 40 characters
    std::string date;        // "ddmmmyy"
    uint16_t time = 0;       // hours * 100 + minutes
    std::string version;     // at most 5 characters
    std::string compilerName;
    std::string processor;                 // at most 8 characters
    const ProgramImage& program;           // every word of program memory
    std::vector<std::string> sourceNames;  // at most 63 characters each
    uint8_t headerLines = 0;               // the listing's header line count
    std::vector<CodLineSymbol> lineSymbols;
    std::vector<CodSymbol> symbols;
    std::vector<CodExtendedRecord> extended;      // empty for plain COD
    std::map<uint32_t, uint8_t> romAboveProgram;  // by byte address
};

std::string BuildCodFile(const CodContents& contents);

// The date and time fields of a moment: "ddmmmyy" with English month names, hours * 100 + minutes.
std::string CodDate(int day, int month, int year);
uint16_t CodTime(int hours, int minutes);

}  // namespace zul::compiler
