// A small placed program for the listing and line-map tests, built without a compile: the line
// records the reader would write for an eight-line source, and the image entries of its code.
//
//   line 1  #device PIC18F452
//   line 2  int x,y;
//   line 3  void main() {           GOTO 0x0008 at words 0-1 (the reset jump)
//   line 4     x = 5; y = x;        MOVLW 5, MOVWF x (0x20) at words 4-5; MOVFF 0x20,0x21 at words
//                                   9-10; BSF LATB.5 at word 11
//   line 5  #nolist
//   line 6     x = 6;               MOVLW 6, MOVWF 0x20 at words 6-7 (not listed)
//   line 7  #list
//   line 8  }                       SLEEP at word 8 (code of the last line)
//
// Code of line n carries the line index n + 1, as code generation records it.
#pragma once

#include "isa/InstructionSet.h"
#include "LineTable.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zul::compiler::test {

struct SmallProgram {
    SmallProgram();

    const isa::InstructionSet& isa;
    std::vector<std::string> intermediateText;  // the raw lines, as in the ".$$$" file
    std::vector<IntermediateLine> lines;
    std::map<uint32_t, isa::InsnEntry> entries;  // by word address
    std::map<uint32_t, uint16_t> words;          // encoded, by word address
    LineAddressTable table;

    isa::InsnEntry entryAt(uint32_t address) const;
    uint16_t wordAt(uint32_t address) const;
    // The words as program memory of `size` words (for the HEX writer).
    std::vector<std::pair<uint32_t, uint16_t>> wordLines() const;
};

// The program's listing in a format, with a small symbol map and names for "List/Sym", placed from
// a #build memory start (a byte address).
std::string listingText(const SmallProgram& program, uint8_t format, uint32_t memoryStart = 0);

}  // namespace zul::compiler::test
