// The relocators of imported COFF objects: the instruction fields a relocation entry names, patched
// with the value of its symbol, for the core family of the object's own part.
//
// In: the relocation's type, the symbol value plus the entry's offset, where the entry lies (its
// section's address and size, the entry's offset in the section) and what the object's part has
// (program pages, RAM banks, the PIC18 access-bank split). Out: the patched word and the word
// after it, or why the entry cannot be applied (errors 163, 164, 165, warning 161).
//
// Addresses are those of the object: byte addresses for PIC18 objects, word addresses (code) and
// byte offsets within a section (the entry's place) for the 14-bit and 12-bit cores, as gpasm
// writes them.
#pragma once

#include "DeviceRecord.h"

#include <cstdint>
#include <string>

namespace zul::compiler {

struct CoffRelocationSite {
    uint16_t type = 0;
    int64_t value = 0;            // the symbol's value + the entry's offset
    int16_t offset = 0;           // the entry's own offset
    uint32_t sectionAddress = 0;  // P
    uint32_t sectionSize = 0;     // S, in bytes
    uint32_t place = 0;           // r_vaddr: byte offset of the word in the section
};

struct CoffPartFacts {
    uint8_t family = 0;  // the object's part family
    unsigned programPages = 1;
    unsigned ramBanks = 1;
    uint8_t accessSplit = 0x7F;  // PIC18: the last data address of the low access bank
    uint32_t addressUnit = 1;    // program-memory addresses per word: 2 (bytes, PIC18) or 1 (words)
};

enum class RelocationResult { Done, Unsupported, NotWordAligned, OutOfRange, MovffDestination, NoRelocator };

struct RelocationOutcome {
    RelocationResult result = RelocationResult::Done;
    std::string registerName;  // MovffDestination: "TOSU", "TOSH", "TOSL" or "PCL"
    bool secondWord = false;   // the relocation wrote the word after the one named too
};

RelocationOutcome ApplyCoffRelocation(const CoffPartFacts& part, const CoffRelocationSite& site, uint16_t& w,
                                      uint16_t& w2);

// The facts of a part record the relocators need: its family, its program pages, its RAM banks
// (128 bytes each on the 14-bit core, 32 on the 12-bit core, up to the highest general-purpose
// address of its RAM map), its access-bank split and its program-memory address unit.
CoffPartFacts PartFactsOf(const DeviceFileRecord& record);

// Program pages of a part record's family and size: PIC18 0x8000 words (at most 9), 14-bit 0x800
// (at most 4), 12-bit 0x200 (at most 8), others 0.
unsigned ProgramPageCount(uint8_t family, uint32_t programWords);

}  // namespace zul::compiler
