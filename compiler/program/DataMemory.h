// Data-memory allocation: where every variable of a compile lives in the part's data memory.
//
// In: the selected part's RAM usage map, the identifier table, the #byte/#bit/#locate and #TYPEMOD
// declarations of the parser, and the requests of the call-tree layout (the interrupt save area, the
// file-level variables, then each procedure's locals at the frame offset the layout chose). Out: the
// LOCATION of every variable, parameter and alias; the byte maps the allocations ran on (working,
// committed, saved and ever-used), which the start-up routine, the symbol map and the memory-usage
// summary read.
//
// Maps have one byte per data address: 0 free, 255 used by a byte, 1 to 254 a byte holding one-bit
// variables (each set bit one variable). A byte holding bits is never free for a byte variable, and
// a byte variable's byte never takes a bit.
//
// Where the part has banks that one-byte pointers do not reach (a 14-bit part under *=8), those banks
// take the variables, parameters and temporaries that the code only reaches directly and that find
// no room below them; arrays, structures and whatever has its address taken stay within the reach.
//
// A variable that does not fit gets the "NoRoom" attribute and LOCATION 0 and the caller's status
// becomes 63; the variables before and after it that do fit keep their addresses.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace zul::compiler {

class Diagnostics;
class IdentifierTable;
class SelectedPart;
class Target;
class Types;
class UserNames;
struct MemoryTypeRecord;

struct RamUsageCounts {
    unsigned freeAfterGlobals = 0;  // free bytes of the committed map
    unsigned neverUsed = 0;         // free bytes of the ever-used map
    unsigned total = 0;             // the part's usable bytes
};

// What the COFF importer gets to place imported data sections: the working map, to mark what it
// takes.
using ImportedRamPlacer = std::function<void(bool absolute, std::vector<uint8_t>& workingMap)>;

// AllocateFunctionLocals with this count of bytes to skip starts from the map as it stood right after
// the interrupt save area.
inline constexpr uint16_t kLocalsFromSavedMap = 0xFFFE;
// What AllocateGlobalVariables answers when no interrupt save area was asked for.
inline constexpr uint16_t kNoInterruptArea = 0x80;

class DataMemory {
public:
    DataMemory(const Target& target, Diagnostics& diagnostics, IdentifierTable& identifiers, SelectedPart& part,
               const Types& types, const UserNames& userNames);

    // Compile set-up: every map empty, the ever-used map clear, marks 0, no interrupt save area.
    void Reset();

    // --- while parsing ---

    // #byte, #bit and #locate: the alias form (target != 0; value the offset) or the address form
    // (value the address, the bit address for #bit). Returns the byte count to reserve.
    uint16_t DeclareLocatedVariable(bool bit, uint16_t name, uint16_t target, uint8_t& status, uint32_t value);
    void DeclareTypemod(uint16_t name, MemoryTypeRecord record, uint8_t& status);
    void PlaceInTypemod(uint16_t id, uint8_t& status);

    // --- the call-tree layout, phase B ---

    // Places the interrupt save area and the file-level and static variables, then commits the map.
    // Returns the save area's address, or kNoInterruptArea when the size is 0.
    uint16_t AllocateGlobalVariables(uint16_t interruptSize, uint8_t& status);
    // The locals, parameters and scratch bytes of one procedure. skips receives the free bytes passed
    // over; scratch receives the n scratch addresses.
    void AllocateFunctionLocals(uint16_t function, uint16_t skipCount, uint8_t& status, uint16_t& skips,
                                std::vector<uint16_t>& scratch, uint8_t n);
    // Before AllocateGlobalVariables: by id, the variables whose address the program takes (those
    // stay where one-byte pointers reach), and whether the address of some temporary is taken.
    void SetPointerReached(std::vector<bool> reached, bool scratchAddressTaken);
    // Whether only the function's own code names the variable: one of its locals or parameters
    // given memory with them, not volatile, whose address nothing takes (known once
    // SetPointerReached ran).
    bool PrivateLocal(uint16_t id, uint16_t function) const;
    uint32_t AllocateBit(uint16_t start, uint16_t end, uint8_t& status);
    uint16_t AllocateBytes(uint16_t start, uint16_t end, uint16_t count, uint8_t& status, uint16_t& skips);
    void CommitRamMap();
    void UnionUsedMap();

    // --- phases C and D ---

    void PlaceReturnAndAliases();
    void PlaceImportedRam(bool absolute);
    void SetImportedRamPlacer(ImportedRamPlacer placer) { importedRamPlacer_ = std::move(placer); }
    // The importer's callback: an imported data symbol's address.
    void SetImportedSymbolAddress(uint16_t id, uint16_t address);

    // --- what the start-up routine, the symbol map and the summary read ---

    RamUsageCounts GetRamUsageCounts() const;
    uint16_t UsedRamExtent() const;
    const std::vector<uint8_t>& workingMap() const { return working_; }
    // What no allocation of this compile ever used is 0 (the start-up code's heap is made of it).
    std::vector<uint8_t> everUsedMap() const;
    uint16_t interruptAreaAddress() const { return interruptAddress_; }
    uint16_t interruptAreaSize() const { return interruptSize_; }
    uint16_t top() const { return top_; }
    uint16_t highMark() const { return highMark_; }

private:
    // Where the part has banks beyond the reach of its one-byte pointers: what must stay within it
    // (arrays, structures, anything whose address is taken), and whether temporaries may leave it.
    bool mustStayInPointerReach(uint16_t id) const;
    // The last address a variable may take: top, or the last one the pointers reach.
    uint16_t lastAddressFor(bool reachedThroughPointer) const;
    // Free addresses beyond the pointers' reach are left out of what the counts and the heap see.
    void hideFreeBanked(std::vector<uint8_t>& map) const;
    bool isBanked(uint32_t address) const { return address < banked_.size() && banked_[address]; }

    // Where Bank1 variables start in this build.
    uint16_t bank1Start() const;
    bool allocatedByGlobals(uint16_t id) const;
    bool allocatedWithLocals(uint16_t id, uint16_t function) const;
    struct Placement {
        uint16_t id;
        uint16_t start;
    };
    // report: a variable without room names itself in the error.
    void placeVariable(uint16_t id, uint16_t start, uint8_t& status, uint16_t& skips, bool report = true);
    void placeAll(const std::vector<Placement>& list, uint8_t& status, uint16_t& skips);
    uint16_t aliasLocation(uint16_t id, unsigned depth) const;
    void raiseHighMark(uint16_t address, uint16_t start);

    const Target& target_;
    Diagnostics& diagnostics_;
    IdentifierTable& identifiers_;
    SelectedPart& part_;
    const Types& types_;
    const UserNames& userNames_;
    std::vector<uint8_t> working_;
    std::vector<uint8_t> committed_;
    std::vector<uint8_t> saved_;
    std::vector<uint8_t> everUsed_;
    uint16_t top_ = 0;
    uint16_t highMark_ = 0;
    uint16_t committedMark_ = 0;
    uint16_t savedMark_ = 0;
    uint16_t interruptAddress_ = 0;
    uint16_t interruptSize_ = 0;
    // Addresses beyond the pointers' reach that only direct accesses use (empty: no such banks).
    std::vector<bool> banked_;
    uint16_t pointerReachEnd_ = 0;      // the last address a one-byte pointer reaches
    std::vector<bool> pointerReached_;  // by id: the address is taken somewhere
    bool scratchAddressTaken_ = false;  // some temporary's address is taken (a #TYPEMOD read)
    bool pointerReachKnown_ = false;    // SetPointerReached ran: without it everything stays within
    ImportedRamPlacer importedRamPlacer_;
};

}  // namespace zul::compiler
