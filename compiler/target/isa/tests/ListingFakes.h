// Stand-ins for what the front end and the part model give the listing, for the disassembler tests.
// In: an identifier or procedure number; a part's data memory and scratch area. Out: the names
// "id17@a1/8" (identifier, data address, bit) and "proc4"; listing settings that show names.
#pragma once

#include "isa/InstructionSet.h"

#include <sstream>
#include <string>

namespace zul::testing {

class FakeListingNames : public isa::ListingNames {
public:
    std::string identifierOperand(uint16_t id, uint16_t address, unsigned bit) const override {
        std::ostringstream s;
        s << "id" << id << "@" << std::hex << address << "/" << std::dec << bit;
        return s.str();
    }
    std::string procedureName(uint16_t procedure) const override { return "proc" + std::to_string(procedure); }
};

// Listing settings that show names: FakeListingNames, the data memory and the scratch area given.
struct SymbolicListing {
    SymbolicListing(const isa::DataMemoryMap* dataMemory, uint16_t scratchAddress, uint16_t scratchSize) {
        context.symbolic = true;
        context.scratchAddress = scratchAddress;
        context.scratchSize = scratchSize;
        context.names = &names;
        context.dataMemory = dataMemory;
    }
    SymbolicListing(const SymbolicListing&) = delete;
    SymbolicListing& operator=(const SymbolicListing&) = delete;

    FakeListingNames names;
    isa::ListingContext context;
};

// An image entry as the listing reads it: the data address of its operand, its flags and the
// identifier or procedure they name.
inline isa::InsnEntry listedEntry(uint16_t fileAddress, uint16_t flags = 0, uint16_t reference = 0) {
    isa::InsnEntry entry;
    entry.fileAddress = fileAddress;
    entry.flags = flags;
    entry.referenceType = reference;
    return entry;
}

}  // namespace zul::testing
