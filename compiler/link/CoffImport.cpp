// Importing COFF objects: reading and declaring, RAM placement, code placement, relocation and the
// code words.
#include "CoffImport.h"

#include "CoffExt.h"
#include "CoffRelocator.h"
#include "DataMemory.h"
#include "Diagnostics.h"
#include "ErrorTable.h"
#include "ExprRecord.h"
#include "FilePaths.h"
#include "IdentifierTable.h"
#include "ProcedureStore.h"
#include "ProgramMemory.h"
#include "SegmentMap.h"
#include "SelectedPart.h"
#include "StartupCode.h"
#include "Target.h"
#include "Types.h"
#include "UserNames.h"

#include <algorithm>

namespace zul::compiler {

using namespace coff;

namespace {

// CollectSections takes a section that has at least one of these flags, and these two also switch
// on its check against the RAM limit.
constexpr uint32_t kRamSections = section_flag::InitializedData | section_flag::UninitializedData;
constexpr uint32_t kCodeSections = section_flag::Code | section_flag::RomData;
// Both ends belong to the range, as RamGaps expects, which makes 16 bytes.
constexpr uint16_t kSharedStart = 0x70;
constexpr uint16_t kSharedEnd = 0x7F;

// Thrown after the error was reported.
struct ImportFailed {};

}  // namespace

CoffImport::CoffImport(const CoffImportTables& tables) : tables_(tables) {}

CoffImport::~CoffImport() = default;

// The groups hold plain pointers to the objects, so both lists must be emptied together. With no
// objects left, the placement methods return false at once, even if data memory still calls the
// placer.
void CoffImport::FreeCoffImport() {
    objects_.clear();
    codeGroups_.clear();
}

const CoffRelocator* CoffImport::RelocatorOf(const Object& object) const {
    return tables_.target.coffRelocator(object.coff->partRecord());
}

// Tells how many address units of the object's part make up one program word. Section addresses
// are divided by it to get word addresses and word addresses multiplied by it to get back: with a
// unit of 2, word 0x200 is address 0x400. Without a relocator the two are the same.
uint32_t CoffImport::AddressUnit(const Object& object) const {
    const CoffRelocator* relocator = RelocatorOf(object);
    return relocator ? relocator->PartFacts(object.coff->partRecord()).addressUnit : 1;
}

// An index out of range is reported before the exception leaves, so the caller need not report it
// again.
const TCoff& CoffImport::ImportedModule(size_t index) const {
    if (index >= objects_.size()) {
        tables_.diagnostics.SetErrorContext("Out of bound access to CoffFile array");
        tables_.diagnostics.ReportError(code::LinkerUnknownError, report::AtErrorPosition);
        throw std::out_of_range("imported module");
    }
    return *objects_[index]->coff;
}

// Opens one object, checks its part and declares its exports. A file that cannot be opened or is
// corrupt is reported here and not passed on as an exception; it also drops the objects imported
// before it, so that later phases find nothing to place.
void CoffImport::ImportCoffFile(const std::string& path, const std::string& fileName) {
    Diagnostics& diagnostics = tables_.diagnostics;
    SelectedPart& part = tables_.part;
    // Done for the first object, and again if a failure emptied the list in between.
    if (objects_.empty()) {
        // Sections are checked against the part's addresses: the count of the bytes variables may
        // use alone would leave out the upper banks of a part whose banks have gaps (the 12F509's
        // bank 1 starts at 0x30) or lie beyond the pointers' reach.
        const std::vector<uint8_t>& ram = part.BankedRamMap();
        // Ends as one past the highest usable address: if the last zero entry of the map is 0x3F,
        // the limit is at least 0x40.
        uint32_t end = tables_.dataMemory.GetRamUsageCounts().total;
        for (uint32_t a = 0; a < ram.size(); ++a)
            if (ram[a] == 0) end = std::max(end, a + 1);
        ramLimit_ = static_cast<uint16_t>(std::min<uint32_t>(end, 0xFFFF));
        // The lambda keeps a pointer to this importer, which must therefore live as long as data
        // memory may call it. The flag chooses between sections with fixed addresses and those
        // that still need one.
        tables_.dataMemory.SetImportedRamPlacer([this](bool absolute, std::vector<uint8_t>& map) {
            absolute ? PlaceAbsoluteImportRam(map) : AllocateImportRam(map);
        });
    }
    auto object = std::make_unique<Object>();
    object->fileName = fileName;
    object->coff = std::make_unique<TCoff>(&tables_.database);
    try {
        try {
            object->coff->Open(path);
        } catch (const CoffFileError& e) {
            diagnostics.SetErrorContext(e.what());
            diagnostics.ReportErrorFmt(code::CoffFileCannotOpen, {fileName});
            throw ImportFailed{};
        }
        // The reference is taken before the move empties the pointer; the object itself stays
        // where it is on the heap, so the reference and the pointers later kept in the groups
        // remain valid when the list grows.
        Object& o = *object;
        objects_.push_back(std::move(object));
        TCoff& coff = *o.coff;
        // A wrong or absent part is reported, but the import goes on, so errors in the exports
        // show up in the same run. An object that names no part is then treated as one for the
        // selected part.
        if (coff.partFound() && coff.optionalHeader().proc_type != part.ProcessorId()) {
            diagnostics.ReportErrorFmt(code::ModuleForOtherChip, {coff.partName(), fileName, part.DeviceName()});
        } else if (!coff.partFound()) {
            diagnostics.ReportErrorFmt(code::ModuleWithoutChip, {fileName, part.DeviceName()});
            coff.SetProcessorType(part.ProcessorId());
        }
        CollectExports(o);
    } catch (const TCoffError& e) {
        diagnostics.SetErrorContext(e.what());
        diagnostics.ReportErrorFmt(code::CoffFileCorrupt, {fileName});
        FreeCoffImport();
    } catch (const ImportFailed&) {
        FreeCoffImport();
    }
}

// Functions of code sections get a code label of their own; any other global becomes a Byte
// variable placed with the data sections.
void CoffImport::CollectExports(Object& object) {
    // Declares each external symbol the object defines, so that the program can refer to it before
    // an address is known. The addresses follow later: variables get theirs in AllocateImportRam,
    // functions in DefineImportedFunctions.
    TCoff& coff = *object.coff;
    IdentifierTable& ids = tables_.identifiers;
    UserNames& names = tables_.userNames;
    for (uint32_t i = 0; i < coff.SymbolCount(); ++i) {
        const CoffSymbolEntry& e = coff.GetSymbol(i);
        // Section numbers count from 1; zero marks an undefined symbol, which ResolveExternals
        // handles, and negative numbers belong to no section. Auxiliary entries are passed over by
        // their kind.
        if (e.kind != entry_kind::Symbol || e.n_sclass() != storage_class::External || e.n_scnum() <= 0) continue;
        const std::string name = coff.GetSymbolName(e.name());
        const bool code =
            (coff.GetSection(static_cast<uint32_t>(e.n_scnum() - 1)).header.s_flags & section_flag::Code) != 0;
        // The first definition of the name stays; the second is reported and not declared.
        if (object.exports.count(name)) {
            tables_.diagnostics.ReportErrorFmt(code::ExportedTwice, {name, object.fileName});
            continue;
        }
        uint16_t declared = 0;
        if (code) {
            const uint16_t id = ids.DeclareGeneratedFunction(names.InternUserId(name), 0, 0, type_code::Byte);
            ids.SetIdAttribute(id_attr::Al, id);
            EXPR_RECORD body;
            uint8_t status = code::NoErrors;
            tables_.procedures.DefineProcedure(ids.entry(id).name, 0, 0, 0, body, status, table_kind::Procedure, 0);
            // For a function the entry's location is kept, because DefineImportedFunctions hands
            // it to program memory as the label to place.
            declared = ids.entry(id).location;
        } else {
            // A name the program already knows keeps its number; a new number is made when the
            // search gives zero.
            uint16_t number = names.FindUserId(false, name);
            if (number == 0) number = names.InternUserId(name);
            ID_ENTRY entry;
            entry.name = number;
            entry.type = type_code::Byte;
            entry.kind = id_kind::Var;
            entry.attributes = AttributeBit(id_attr::Extern);
            entry.bits = static_cast<uint16_t>(tables_.types.TypeBitSize(type_code::Byte));
            // The zero holds the place until AllocateImportRam passes the real address to data
            // memory.
            entry.location = 0;
            declared = ids.AddIdentifierEntry(entry);
        }
        // The last field says how to read the second: a label for code, an identifier entry for a
        // variable. The symbol index leads back to the value in the object.
        object.exports[name] = {i, declared, code};
    }
}

// Gathers sections of all objects into groups of equal name. A section needs at least one of the
// wanted flags, all of the required ones and none of the excluded ones. The result is false when
// sections of one name differ in their flags; the groups are then incomplete and must not be
// placed.
bool CoffImport::CollectSections(uint32_t wanted, uint32_t required, uint32_t excluded, std::vector<Group>& groups) {
    groups.clear();
    for (const auto& object : objects_) {
        TCoff& coff = *object->coff;
        for (uint32_t n = 0; n < coff.SectionCount(); ++n) {
            const coff_scnhdr& h = coff.GetSection(n).header;
            if (!(h.s_flags & wanted) || (h.s_flags & required) != required || (h.s_flags & excluded)) continue;
            Item item{object.get(), n, coff.GetSymbolName(h.s_name), h.s_size};
            // The end may equal the limit: 0x30 plus 0x10 bytes fits a limit of 0x40. The sum is
            // made in 64 bits so that a huge address cannot wrap round and pass. A section beyond
            // the limit is reported and left out, while the others are still collected.
            if ((wanted & kRamSections) && uint64_t(h.s_paddr) + h.s_size > ramLimit_) {
                tables_.diagnostics.ReportErrorFmt(code::SectionBeyondRam, {item.name, object->fileName});
                continue;
            }
            // One group per name, largest section first; groups by the size of their first section.
            auto group = std::find_if(groups.begin(), groups.end(),
                                      [&](const Group& g) { return g.chain.front().name == item.name; });
            if (group != groups.end()) {
                // All flags must agree, which lets the placement code read the shared and overlay
                // flags from the first section and apply them to the whole chain.
                for (const Item& other : group->chain)
                    if (other.header().s_flags != h.s_flags) {
                        tables_.diagnostics.ReportErrorFmt(code::SectionTypesDiffer,
                                                           {item.name, other.object->fileName, object->fileName});
                        return false;
                    }
                // A section goes in front of those of its own size: adding a 4-byte one to sizes 8
                // and 4 puts it between them.
                const auto at = std::find_if(group->chain.begin(), group->chain.end(),
                                             [&](const Item& other) { return other.size <= item.size; });
                group->chain.insert(at, item);
                continue;
            }
            // Here the comparison is strict, so groups whose first sections are equally large keep
            // the order in which they were found.
            const auto at = std::find_if(groups.begin(), groups.end(),
                                         [&](const Group& g) { return g.chain.front().size < item.size; });
            groups.insert(at, Group{{item}});
        }
    }
    return true;
}

// Best fit: a gap of exactly the size goes; else the smallest larger one gives its first part.
bool CoffImport::Take(std::vector<Gap>& gaps, uint32_t size, Gap& taken) {
    // Scans the whole list, since cutting a gap can leave it out of order. From gaps of 4, 10 and
    // 20 a request for 6 takes the start of the 10 and leaves 4. Among equal gaps the first in the
    // list wins. When nothing fits, the list and the result stay untouched.
    auto best = gaps.end();
    for (auto g = gaps.begin(); g != gaps.end(); ++g)
        if (g->size >= size && (best == gaps.end() || g->size < best->size)) best = g;
    if (best == gaps.end()) return false;
    // Copied out before the gap is erased or shortened below.
    taken = {best->start, size, best->segment};
    if (best->size == size) {
        gaps.erase(best);
    } else {
        best->start += size;
        best->size -= size;
    }
    return true;
}

// An absolute code section's words must lie within one gap of free program memory; they are cut
// out of it. Error 158 when they do not.
bool CoffImport::TakeAt(std::vector<Gap>& gaps, Item& item) {
    const coff_scnhdr& h = item.header();
    // The header holds an address in the part's own units, while gaps are measured in words.
    const uint32_t first = h.s_paddr / AddressUnit(*item.object);
    // An odd byte count is rounded up: 7 bytes need 4 words.
    const uint32_t words = (item.size + 1) / 2;
    if (words == 0) return true;
    for (auto g = gaps.begin(); g != gaps.end(); ++g) {
        // The section must begin and end in the same gap; two gaps that touch are not joined. The
        // 64-bit sums keep a section near the top of the range from wrapping.
        if (first < g->start || uint64_t(first) + words > uint64_t(g->start) + g->size) continue;
        item.segment = g->segment;
        // The rest behind the section is computed before the gap is shortened, because it needs
        // the old size. For a gap at 0x100 of 0x80 words and a section at 0x120 of 0x10 words,
        // 0x20 words remain in front and 0x50 remain from 0x130.
        const Gap after{first + words, g->start + g->size - (first + words), g->segment};
        g->size = first - g->start;
        // Adding to the vector can move its elements, so the iterator must not be used after this
        // line.
        if (after.size != 0) gaps.push_back(after);
        // A section that starts where its gap starts leaves an empty front part, which is removed
        // here.
        gaps.erase(std::remove_if(gaps.begin(), gaps.end(), [](const Gap& x) { return x.size == 0; }), gaps.end());
        std::stable_sort(gaps.begin(), gaps.end(), [](const Gap& x, const Gap& y) { return x.size < y.size; });
        return true;
    }
    tables_.diagnostics.ReportErrorFmt(code::SectionOverlaps, {item.name, item.object->fileName});
    return false;
}

// Lists the runs of zero entries in the map between two addresses, both included; any other value
// means the byte is in use. The scan also stops at the end of the map, so a range beyond it gives
// no gaps. RAM gaps carry segment 0.
std::vector<CoffImport::Gap> CoffImport::RamGaps(const std::vector<uint8_t>& map, uint32_t from, uint32_t to) const {
    std::vector<Gap> gaps;
    for (uint32_t a = from; a <= to && a < map.size();) {
        if (map[a] != 0) {
            ++a;
            continue;
        }
        const uint32_t start = a;
        while (a <= to && a < map.size() && map[a] == 0) ++a;
        gaps.push_back({start, a - start, 0});
    }
    // The sort is stable, so gaps of equal size stay in address order and Take picks the lowest.
    // Free bytes at 0x20 to 0x2F and 0x31 to 0x3F give the 15-byte gap first, then the 16-byte
    // one.
    std::stable_sort(gaps.begin(), gaps.end(), [](const Gap& x, const Gap& y) { return x.size < y.size; });
    return gaps;
}

// Passes the initial bytes of a section to the start-up code, each with the RAM address it must be
// written to. The section's address must be final by now, because it is read from the header here.
// A section without initialized data, or with no raw data in the file, adds nothing.
void CoffImport::HandInitialData(const Item& item) {
    const tSectionInfo& section = item.object->coff->GetSection(item.section);
    if (!(section.header.s_flags & section_flag::InitializedData) || section.header.s_scnptr == 0) return;
    for (size_t i = 0; i < section.data.size(); ++i)
        tables_.startup.AddImportedInitByte(static_cast<uint16_t>(section.header.s_paddr + i), section.data[i]);
}

// Claims the bytes of RAM sections that have fixed addresses. Any overlap ends the placement with
// an error; bytes claimed by earlier sections stay marked in the map.
bool CoffImport::PlaceAbsoluteImportRam(std::vector<uint8_t>& map) {
    if (objects_.empty()) return false;
    std::vector<Group> groups;
    if (!CollectSections(kRamSections, section_flag::Absolute, 0, groups)) return false;
    // The object's code selects the banks of its absolute sections itself, so they may also lie
    // where the program's pointers do not reach, as long as nothing else was put there.
    const std::vector<uint8_t>& variables = tables_.part.RamMap();
    const std::vector<uint8_t>& banked = tables_.part.BankedRamMap();
    // The map alone cannot show a clash between two imported sections: a byte beyond the pointers'
    // reach passes the test below even when it is marked, so the bytes taken in this call are
    // recorded separately.
    std::vector<bool> taken(map.size());
    // A byte is free if the map leaves it open, or if the part's RAM map marks it as used but its
    // banked map has it as available. The size checks come first because the maps may differ in
    // length.
    auto free = [&](uint32_t a) {
        return a < map.size() && !taken[a] &&
               (map[a] == 0 || (a < variables.size() && a < banked.size() && variables[a] != 0 && banked[a] == 0));
    };
    for (const Group& group : groups)
        for (const Item& item : group.chain) {
            const coff_scnhdr& h = item.header();
            for (uint32_t a = h.s_paddr; a < h.s_paddr + h.s_size; ++a)
                if (!free(a)) {
                    tables_.diagnostics.ReportErrorFmt(code::SectionOverlaps, {item.name, item.object->fileName});
                    return false;
                }
            std::fill(map.begin() + h.s_paddr, map.begin() + h.s_paddr + h.s_size, uint8_t{255});
            std::fill(taken.begin() + h.s_paddr, taken.begin() + h.s_paddr + h.s_size, true);
            // The address was fixed from the start, so the initial data can be passed on at once.
            HandInitialData(item);
        }
    return true;
}

// Gives addresses to the relocatable RAM sections and then to the variables the objects export. It
// must run before RelocateSymbolValues: here a symbol's value is still an offset into its section,
// and adding the section address a second time would give a wrong address. The sections of one
// name get one stretch of memory.
bool CoffImport::AllocateImportRam(std::vector<uint8_t>& map) {
    if (objects_.empty()) return false;
    // RamGaps includes its upper end, so this address itself can still be given out.
    const uint32_t last = tables_.target.constants().dataAddressLimit - 2;
    std::vector<Gap> whole = RamGaps(map, 0, last);
    std::vector<Gap> shared = RamGaps(map, kSharedStart, kSharedEnd);
    std::vector<Group> groups;
    if (!CollectSections(kRamSections, 0, section_flag::Absolute, groups)) return false;
    for (Group& group : groups) {
        Item& first = group.chain.front();
        const bool isShared = (first.header().s_flags & section_flag::Shared) != 0;
        // The error is reported once for the group; clearing the flag lets its sections be placed
        // in ordinary RAM and the import continue.
        if (isShared && !tables_.part.HasSharedBankRam()) {
            tables_.diagnostics.ReportErrorFmt(code::SharedWithoutSharedRam, {first.name, first.object->fileName});
            for (Item& item : group.chain) item.header().s_flags &= ~section_flag::Shared;
        }
        const bool overlay = (first.header().s_flags & section_flag::Overlay) != 0;
        uint32_t size = 0;
        // Overlaid sections share the same bytes, so the largest one sets the size; others lie one
        // after another. Sizes of 8, 4 and 2 need 8 bytes with overlay and 14 without.
        for (const Item& item : group.chain) size = overlay ? std::max(size, item.size) : size + item.size;
        Gap taken;
        if (!Take(isShared && tables_.part.HasSharedBankRam() ? shared : whole, size, taken)) {
            tables_.diagnostics.ReportErrorFmt(code::NoMemoryForSection, {first.name, first.object->fileName});
            return false;
        }
        uint32_t address = taken.start;
        for (Item& item : group.chain) {
            // Without overlay, the sections of 8, 4 and 2 bytes in a gap at 0x20 come to 0x20,
            // 0x28 and 0x2C. With overlay, all three get 0x20.
            item.header().s_paddr = item.header().s_vaddr = address;
            if (!overlay) address += item.size;
        }
        std::fill(map.begin() + taken.start, map.begin() + taken.start + size, uint8_t{255});
        // Must follow the loop that sets the addresses, since the header supplies the target of
        // each byte.
        for (const Item& item : group.chain) HandInitialData(item);
    }
    for (const auto& object : objects_)
        for (const auto& [name, e] : object->exports) {
            if (e.code) continue;
            const CoffSymbolEntry& symbol = object->coff->GetSymbol(e.symbol);
            const coff_scnhdr& h = object->coff->GetSection(static_cast<uint32_t>(symbol.n_scnum() - 1)).header;
            // In an absolute section the symbol already holds its address. Otherwise it holds an
            // offset: 3 in a section placed at 0x28 gives 0x2B.
            const uint32_t value = symbol.n_value() + ((h.s_flags & section_flag::Absolute) ? 0 : h.s_paddr);
            tables_.dataMemory.SetImportedSymbolAddress(e.declared, static_cast<uint16_t>(value));
        }
    return true;
}

// A step of code placement; an unexpected failure (a lying object) is error 148 with its text.
bool CoffImport::guarded(const char* step, bool (CoffImport::*work)()) {
    try {
        // The false returned after an exception ends the chain of steps in PlaceImportedCode, just
        // as a failure the step reports itself does.
        return (this->*work)();
    } catch (const std::exception& e) {
        tables_.diagnostics.SetErrorContext(std::string(step) + ": " + e.what());
        tables_.diagnostics.ReportError(code::LinkerUnknownError, report::AtErrorPosition);
        return false;
    }
}

// Finds program memory for the code sections, then turns the symbols, relocations and function
// labels into final values. RAM sections must have their addresses before this runs, because code
// refers to variables through the same symbols. It writes nothing to the program image;
// WriteImportedCode does that afterwards.
bool CoffImport::PlaceImportedCode() {
    if (objects_.empty()) return false;
    std::vector<Gap> gaps;
    uint32_t address = 0, size = 0;
    // Segments are numbered from 1 and the loop ends at the first number the map does not know. A
    // full segment is skipped, and each gap remembers its segment because the image is written by
    // segment.
    for (uint16_t n = 1; tables_.segmentMap.GetSegmentFree(n, address, size); ++n)
        if (size != 0) gaps.push_back({address, size, n});
    std::stable_sort(gaps.begin(), gaps.end(), [](const Gap& x, const Gap& y) { return x.size < y.size; });
    // Code at a fixed address keeps it, when it lies in free program memory; what it takes of a
    // gap leaves the rest of the gap on both sides of it.
    std::vector<Group> absolute;
    if (!CollectSections(kCodeSections, section_flag::Absolute, 0, absolute)) return false;
    // Fixed sections are cut out before anything else is placed, as a relocatable group could
    // otherwise take the words they need.
    for (Group& group : absolute)
        for (Item& item : group.chain)
            if (!TakeAt(gaps, item)) return false;
    // These groups go into the member because WriteImportedCode needs them, with the segment of
    // each section, after this method has returned.
    if (!CollectSections(kCodeSections, 0, section_flag::Absolute, codeGroups_)) return false;
    for (Group& group : codeGroups_) {
        uint32_t bytes = 0;
        for (const Item& item : group.chain) bytes += item.size;
        Gap taken;
        const Item& first = group.chain.front();
        if (!Take(gaps, (bytes + 1) / 2, taken)) {
            tables_.diagnostics.ReportErrorFmt(code::NoMemoryForSection, {first.name, first.object->fileName});
            return false;
        }
        // Counts in words, while the header takes the part's address units, hence the
        // multiplication below.
        uint32_t word = taken.start;
        for (Item& item : group.chain) {
            const uint32_t unit = AddressUnit(*item.object);
            tSectionInfo& section = item.object->coff->GetSection(item.section);
            section.header.s_paddr = section.header.s_vaddr = word * unit;
            // Line addresses are offsets into the section until here; adding its new address makes
            // them match the placed code.
            for (coff_lineno& line : section.lineNumbers) line.l_paddr += section.header.s_paddr;
            item.segment = taken.segment;
            word += (item.size + 1) / 2;
        }
    }
    // The fixed sections join the list so that WriteImportedCode writes them too.
    codeGroups_.insert(codeGroups_.end(), absolute.begin(), absolute.end());
    // The order is binding. Externals copy values that must already be final, and relocations use
    // both kinds. ApplyRelocations marks sections as absolute, so symbols moved after it would be
    // passed over. Renaming comes last, since sections are grouped by their plain names. The first
    // step that fails stops the rest.
    return guarded("RelocateSymbolValues", &CoffImport::RelocateSymbolValues) &&
           guarded("ResolveExternals", &CoffImport::ResolveExternals) &&
           guarded("ApplyRelocations", &CoffImport::ApplyRelocations) &&
           guarded("DefineImportedFunctions", &CoffImport::DefineImportedFunctions) &&
           guarded("RenameSections", &CoffImport::RenameSections);
}

// Turns offsets into addresses by adding the section's address: 0x10 in a section at 0x400 becomes
// 0x410. Symbols of absolute sections hold addresses already. The method must run once per import,
// as a second pass would add the address again.
bool CoffImport::RelocateSymbolValues() {
    for (const auto& object : objects_) {
        TCoff& coff = *object->coff;
        for (uint32_t i = 0; i < coff.SymbolCount(); ++i) {
            CoffSymbolEntry& e = coff.GetSymbol(i);
            const uint8_t sclass = e.n_sclass();
            if (e.kind != entry_kind::Symbol || e.n_scnum() <= 0 ||
                (sclass != storage_class::External && sclass != storage_class::Static &&
                 sclass != storage_class::Label))
                continue;
            const coff_scnhdr& h = coff.GetSection(static_cast<uint32_t>(e.n_scnum() - 1)).header;
            if (!(h.s_flags & section_flag::Absolute)) e.set_n_value(e.n_value() + h.s_paddr);
        }
    }
    return true;
}

// An undefined external takes the value of the same name, defined with the same type by another
// object.
bool CoffImport::ResolveExternals() {
    // A missing name does not end the search, so every unresolved external is reported in one run
    // before the step fails.
    bool resolved = true;
    for (const auto& object : objects_) {
        TCoff& coff = *object->coff;
        for (uint32_t i = 0; i < coff.SymbolCount(); ++i) {
            CoffSymbolEntry& e = coff.GetSymbol(i);
            if (e.kind != entry_kind::Symbol || e.n_scnum() != 0 || e.n_sclass() != storage_class::External) continue;
            const std::string name = coff.GetSymbolName(e.name());
            bool found = false;
            for (const auto& other : objects_) {
                // The first matching definition in import order wins; the object's own symbols are
                // not considered.
                if (other == object || found) continue;
                const TCoff& o = *other->coff;
                for (uint32_t j = 0; j < o.SymbolCount() && !found; ++j) {
                    const CoffSymbolEntry& d = o.GetSymbol(j);
                    if (d.kind == entry_kind::Symbol && d.n_scnum() > 0 && d.n_sclass() != storage_class::Static &&
                        d.n_type() == e.n_type() && o.GetSymbolName(d.name()) == name) {
                        // Only the value is copied. The symbol keeps section number 0, which does
                        // not matter to ApplyRelocations because it reads the value alone.
                        e.set_n_value(d.n_value());
                        found = true;
                    }
                }
            }
            if (!found) {
                tables_.diagnostics.ReportErrorFmt(code::UnresolvedExternal, {name, object->fileName});
                resolved = false;
            }
        }
    }
    return resolved;
}

// Patches the code words of each section with the final symbol values. The relocator of the part
// family computes the new words, and this method checks the bounds, reports the failures and
// stores the result in the section's data.
bool CoffImport::ApplyRelocations() {
    Diagnostics& diagnostics = tables_.diagnostics;
    for (const auto& object : objects_) {
        TCoff& coff = *object->coff;
        const CoffRelocator* relocator = RelocatorOf(*object);
        // An object without a relocator is accepted as long as it has no relocations; the first
        // one found throws, and guarded reports it.
        const CoffPartFacts part = relocator ? relocator->PartFacts(coff.partRecord()) : CoffPartFacts{};
        for (uint32_t n = 0; n < coff.SectionCount(); ++n) {
            tSectionInfo& section = coff.GetSection(n);
            if (section.relocations.empty()) continue;
            for (const coff_reloc& r : section.relocations) {
                const CoffSymbolEntry& symbol = coff.GetSymbol(r.r_symndx);
                // The relocation's address is used as an offset into the section's data, and both
                // bytes of the word must lie inside it. The 64-bit sum prevents wrapping.
                if (uint64_t(r.r_vaddr) + 2 > section.data.size()) throw TCoffError("relocation outside its section");
                uint8_t* word = section.data.data() + r.r_vaddr;
                uint16_t w = GetU16(word);
                // Some relocations change two words. At the end of a section there may be no
                // second one; the relocator then sees 0, and the check after the switch rejects a
                // result that needs it.
                const bool hasSecond = uint64_t(r.r_vaddr) + 4 <= section.data.size();
                uint16_t w2 = hasSecond ? GetU16(word + 2) : 0;
                // The value already includes the offset from the relocation; the offset is also
                // given separately, so the relocator must not add it again.
                const CoffRelocationSite site{.type = r.r_type,
                                              .value = int64_t(symbol.n_value()) + r.r_offset,
                                              .offset = r.r_offset,
                                              .sectionAddress = section.header.s_paddr,
                                              .sectionSize = section.header.s_size,
                                              .place = r.r_vaddr};
                if (!relocator) throw TCoffError("no relocator for the part family of the object");
                const RelocationOutcome outcome = relocator->Apply(part, site, w, w2);
                const std::string name = coff.GetSymbolName(symbol.name());
                switch (outcome.result) {
                case RelocationResult::Done:
                    break;
                case RelocationResult::Unsupported:
                    diagnostics.ReportErrorFmt(code::UnsupportedRelocation, {object->fileName});
                    // Goes on with the next relocation and leaves this word as it was. Unlike the
                    // cases below, it does not make the step fail.
                    continue;
                case RelocationResult::NotWordAligned:
                    diagnostics.ReportErrorFmt(code::NotWordAligned, {object->fileName, name});
                    return false;
                case RelocationResult::OutOfRange:
                    diagnostics.ReportErrorFmt(code::BranchOutOfRange, {object->fileName, name});
                    return false;
                case RelocationResult::MovffDestination:
                    diagnostics.ReportErrorFmt(code::MovffDestination, {object->fileName, outcome.registerName});
                    return false;
                }
                // Checked before the first word is stored, so an instruction is never left half
                // patched.
                if (outcome.secondWord && !hasSecond) throw TCoffError("relocation outside its section");
                SetU16(word, w);
                if (outcome.secondWord) SetU16(word + 2, w2);
            }
            // The section now contains final addresses. The flag says so, and the relocations are
            // dropped from both the list and the header so that the two agree and nothing is
            // applied twice.
            section.header.s_flags |= section_flag::Absolute;
            section.relocations.clear();
            section.header.s_relptr = 0;
            section.header.s_nreloc = 0;
        }
    }
    return true;
}

// Gives the labels declared in CollectExports their place in the program image. The symbol values
// are addresses by now, and labels count in words: 0x410 with a unit of 2 becomes 0x208.
bool CoffImport::DefineImportedFunctions() {
    for (const auto& object : objects_)
        for (const auto& [name, e] : object->exports)
            if (e.code) {
                const uint32_t value = object->coff->GetSymbol(e.symbol).n_value();
                tables_.programMemory.AddImageLabel(e.declared, value / AddressUnit(*object));
            }
    return true;
}

// ".code" of "lib/util.o" becomes ".code_util.o".
bool CoffImport::RenameSections() {
    for (const auto& object : objects_) {
        TCoff& coff = *object->coff;
        const std::string file = FileNameOf(object->fileName);
        for (uint32_t n = 0; n < coff.SectionCount(); ++n) {
            // Taken by reference, because setting the name changes the header itself.
            coff_scnhdr& h = coff.GetSection(n).header;
            coff.SetSymbolName(h.s_name, coff.GetSymbolName(h.s_name) + "_" + file);
        }
    }
    return true;
}

// Copies the placed sections into the program image word by word. It must follow
// PlaceImportedCode, which chooses the segment and address and patches the data read here.
bool CoffImport::WriteImportedCode() {
    if (objects_.empty() || codeGroups_.empty()) return false;
    ProgramMemory& memory = tables_.programMemory;
    for (const Group& group : codeGroups_)
        for (const Item& item : group.chain) {
            const tSectionInfo& section = item.object->coff->GetSection(item.section);
            const uint32_t first = section.header.s_paddr / AddressUnit(*item.object);
            // The condition asks for both bytes of a word, so the read stays inside the data: 6
            // bytes give the words 0 to 2. Each word goes to the section's first word address plus
            // its index.
            for (uint32_t j = 0; 2 * j + 1 < section.data.size(); ++j)
                memory.PutDataWordInImage(item.segment, first + j, GetU16(&section.data[2 * j]));
        }
    return true;
}

}  // namespace zul::compiler
