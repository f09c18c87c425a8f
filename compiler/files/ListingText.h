// The text of the listing: the source lines interleaved with the code generated for them.
//
// In: the listing format (0 "List", 1 "List/Opcode", 2 "List/Old", 3 "List/Sym" which is format 0
// with names in place of numbers), the header figures (ROM, RAM, stack), the line records of the
// intermediate file, the line/address table, the program words with their image entries, the
// core's disassembler, the configuration words, and for formats 1 and 2 the symbol map's text.
// Out: the listing text. Every code line's word is the word the HEX image holds; a two-word
// instruction is shown once, on one line, with both words in format 1.
#pragma once

#include "isa/InstructionSet.h"
#include "LineTable.h"

#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace zul::compiler {

// Header line counts of each format (the line map counts listing lines after them).
inline constexpr unsigned kListingHeaderLines = 10;  // formats 0 and 1 (format 1 has 2 more)
inline constexpr unsigned kMpasmHeaderLines = 2;
inline constexpr unsigned kOldListingHeaderLines = 3;  // format 2

struct ListingFigures {
    uint32_t romBytes = 0;
    unsigned romPercent = 0;
    uint32_t largestFreeFragment = 0;  // words
    uint32_t ramMainBytes = 0;
    unsigned ramMainPercent = 0;
    uint32_t ramWorstBytes = 0;
    unsigned ramWorstPercent = 0;
    unsigned stackMain = 0;
    unsigned stackInterrupts = 0;  // 0 when no interrupt uses the stack
};

struct ConfigurationLine {
    uint16_t word = 0;
    std::string names;  // " KEYWORD" for each keyword the word selects
};

struct ListingInputs {
    uint8_t format = 0;
    std::string listingPath;
    std::string productName;
    std::string version;
    ListingFigures figures;
    const std::vector<IntermediateLine>& lines;
    const LineAddressTable& table;
    // The program word (as encoded for the image) and the image entry at a word address.
    std::function<uint16_t(uint32_t)> wordAt;
    std::function<isa::InsnEntry(uint32_t)> entryAt;
    uint32_t memoryStart = 0;  // the #build start, a byte address
    uint8_t addressUnit = 2;   // program addresses a word takes in the address column: bytes 2, words 1
    const isa::InstructionSet& instructionSet;
    isa::ListingContext context;
    std::vector<ConfigurationLine> configuration;  // empty when no #fuses was given
    std::istream* symbolMap = nullptr;             // formats 1 and 2; null when there is none
};

// The output-file label of a format: "List", "List/Opcode", "List/Old", "List/Sym", else "List/?".
std::string ListingLabel(uint8_t format);
// Lines before the first source line: 10 in formats 0 and 1 (+2 "MPASM" lines in 1), 3 in format 2.
unsigned ListingHeaderLineCount(uint8_t format);

void WriteListingText(std::ostream& out, const ListingInputs& inputs);

}  // namespace zul::compiler
