// The relocator seam: how the instruction fields of an imported COFF object are patched on the core
// of the object's own part.
//
// In: the part record of the object; the relocation's type, the symbol value plus the entry's
// offset and where the entry lies (its section's address and size, the entry's offset in the
// section). Out: the facts of that part the import needs (its program-memory address unit, its
// program pages and RAM banks, the PIC18 access-bank split) and the patched word and the word after
// it, or why the entry cannot be applied (errors 163, 164, 165, warning 161).
//
// Each core's relocator lives in its target folder; the build's Target hands out the one of an
// object's part, which may be another core than the one the build compiles. Addresses are those of
// the object: byte addresses for PIC18 objects, word addresses (code) and byte offsets within a
// section (the entry's place) for the 14-bit and 12-bit cores, as gpasm writes them.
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
    unsigned programPages = 1;
    unsigned ramBanks = 1;
    uint8_t accessSplit = 0x7F;  // PIC18: the last data address of the low access bank
    uint32_t addressUnit = 1;    // program-memory addresses per word: 2 (bytes, PIC18) or 1 (words)
};

enum class RelocationResult { Done, Unsupported, NotWordAligned, OutOfRange, MovffDestination };

struct RelocationOutcome {
    RelocationResult result = RelocationResult::Done;
    std::string registerName;  // MovffDestination: "TOSU", "TOSH", "TOSL" or "PCL"
    bool secondWord = false;   // the relocation wrote the word after the one named too
};

// What a core's relocator knows of its parts: which family byte they carry, the page size and the
// most pages, the size of a RAM bank (0: the banks are not counted) and the program-memory
// address unit.
struct CoffCoreFacts {
    uint8_t family;
    uint32_t pageWords;
    unsigned mostPages;
    unsigned bankBytes;
    uint32_t addressUnit;
};

class CoffRelocator {
public:
    explicit CoffRelocator(const CoffCoreFacts& core) : core_(core) {}
    virtual ~CoffRelocator() = default;
    // Whether the part record is one of this core's parts.
    bool Relocates(const DeviceFileRecord& part) const;
    // The facts of one of this core's part records: its program pages (the program-memory size in
    // words over the core's page size, rounded up, at least 1 and at most the core's page count),
    // its RAM banks (up to the highest general-purpose address among the first 512 of its RAM
    // map), its access-bank split and its program-memory address unit.
    CoffPartFacts PartFacts(const DeviceFileRecord& part) const;
    // Patches w (and w2, the word after it) for one relocation entry.
    virtual RelocationOutcome Apply(const CoffPartFacts& part, const CoffRelocationSite& site, uint16_t& w,
                                    uint16_t& w2) const = 0;

private:
    CoffCoreFacts core_;
};

// BCF or BSF of one bit: the BCF word when bit `bit` of v is 0, else the BCF word plus `set` (a
// core's BSF is its BCF plus a constant).
uint16_t CoffBitWord(uint16_t clear, int64_t v, unsigned bit, uint16_t set);

}  // namespace zul::compiler
