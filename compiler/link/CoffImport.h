// CoffImport: the COFF objects that #import(FILE=..., COFF) brings into a compile.
//
// In: gpasm v1 objects (file magic 0x1234) named by #import; the selected part; the RAM map while
// data memory is allocated; the #org segments' free program memory after the layout. Out: the
// objects' global symbols declared as identifiers (functions with a code label, data as Byte
// variables), their data sections placed in RAM (absolute ones at their own addresses,
// relocatable ones in free gaps, best fit, one group per section name), initial data handed to
// the start-up code, their code sections placed in free program memory (absolute ones at their
// own addresses), external symbols resolved
// between the objects, relocation entries applied by the relocator of the core of each object's
// own part (the build's target hands it out), the code words put into the code image and the code
// labels defined; and the objects themselves, in that state, for the .cof writer.
//
// Errors 148 to 165 are reported here; a step that fails answers false. A failed #import drops
// every object imported so far. The compile keeps the state beside its session; it ends with the compile.
#pragma once

#include "Coff.h"
#include "ObjectImport.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zul {
class DeviceDatabase;
}  // namespace zul

namespace zul::compiler {

class CoffRelocator;
class DataMemory;
class Diagnostics;
class IdentifierTable;
class ProcedureStore;
class ProgramMemory;
class SegmentMap;
class SelectedPart;
class StartupCode;
class Target;
class Types;
class UserNames;

// The tables the import reads and fills, and no other: the target's relocators and data-address
// limit, the device database the objects' parts are read from, the part's RAM maps, the names,
// identifiers, procedures and types the exports are declared in, data memory (the RAM placer and the
// imported symbols' addresses), the start-up code (initial data), the #org segments' free program
// memory and the code image.
struct CoffImportTables {
    const Target& target;
    DeviceDatabase& database;
    Diagnostics& diagnostics;
    UserNames& userNames;
    SelectedPart& part;
    IdentifierTable& identifiers;
    Types& types;
    DataMemory& dataMemory;
    StartupCode& startup;
    ProcedureStore& procedures;
    SegmentMap& segmentMap;
    ProgramMemory& programMemory;
};

namespace code {
inline constexpr uint8_t LinkerUnknownError = 148;
inline constexpr uint8_t CoffFileCorrupt = 149;
inline constexpr uint8_t CoffFileCannotOpen = 150;
inline constexpr uint8_t UnresolvedExternal = 151;
inline constexpr uint8_t SectionTypesDiffer = 152;
inline constexpr uint8_t ExportedTwice = 153;
inline constexpr uint8_t NoMemoryForSection = 156;
inline constexpr uint8_t ModuleForOtherChip = 157;
inline constexpr uint8_t SectionOverlaps = 158;
inline constexpr uint8_t SectionBeyondRam = 159;
inline constexpr uint8_t ModuleWithoutChip = 160;
inline constexpr uint8_t UnsupportedRelocation = 161;
inline constexpr uint8_t SharedWithoutSharedRam = 162;
inline constexpr uint8_t NotWordAligned = 163;
inline constexpr uint8_t BranchOutOfRange = 164;
inline constexpr uint8_t MovffDestination = 165;
}  // namespace code

class CoffImport : public ObjectImport {
public:
    explicit CoffImport(const CoffImportTables& tables);
    ~CoffImport() override;

    // Reads the object at path (named fileName in messages), checks its part and declares its
    // exports. Any failure drops every object.
    void ImportCoffFile(const std::string& path, const std::string& fileName) override;
    // The data-memory placer of DataMemory: absolute sections, else the relocatable ones.
    bool PlaceAbsoluteImportRam(std::vector<uint8_t>& map);
    bool AllocateImportRam(std::vector<uint8_t>& map);
    // Link phases I and J.
    bool PlaceImportedCode();
    bool WriteImportedCode();

    size_t ImportedModuleCount() const { return objects_.size(); }
    // Error 148 for an index outside the list.
    const coff::TCoff& ImportedModule(size_t index) const;
    void FreeCoffImport();

private:
    struct Export {
        uint32_t symbol = 0;
        uint16_t declared = 0;  // identifier id, or the code label of a function
        bool code = false;
    };
    struct Object {
        std::string fileName;
        std::unique_ptr<coff::TCoff> coff;
        std::map<std::string, Export> exports;
    };
    struct Item {
        Object* object = nullptr;
        uint32_t section = 0;
        std::string name;
        uint32_t size = 0;
        uint16_t segment = 0;
        coff::coff_scnhdr& header() const { return object->coff->GetSection(section).header; }
    };
    // Sections of one name, largest first.
    struct Group {
        std::vector<Item> chain;
    };
    struct Gap {
        uint32_t start = 0;
        uint32_t size = 0;
        uint16_t segment = 0;
    };

    void CollectExports(Object& object);
    bool CollectSections(uint32_t wanted, uint32_t required, uint32_t excluded, std::vector<Group>& groups);
    static bool Take(std::vector<Gap>& gaps, uint32_t size, Gap& taken);
    bool TakeAt(std::vector<Gap>& gaps, Item& item);
    std::vector<Gap> RamGaps(const std::vector<uint8_t>& map, uint32_t from, uint32_t to) const;
    void HandInitialData(const Item& item);
    bool RelocateSymbolValues();
    bool ResolveExternals();
    bool ApplyRelocations();
    bool DefineImportedFunctions();
    bool RenameSections();
    // The relocator of the object's part; null when no core relocates it.
    const CoffRelocator* RelocatorOf(const Object& object) const;
    // Program addresses per word of the object's core: 2 when they count bytes, 1 when they count
    // words (also when no core relocates the object).
    uint32_t AddressUnit(const Object& object) const;
    bool guarded(const char* step, bool (CoffImport::*work)());

    const CoffImportTables tables_;
    std::vector<std::unique_ptr<Object>> objects_;
    std::vector<Group> codeGroups_;
    uint16_t ramLimit_ = 0;
};

}  // namespace zul::compiler
