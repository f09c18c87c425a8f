// The .cof file: headers, sections, the function index, imported objects, file positions and the
// extension.
#include "CoffGenerator.h"

#include "Coff.h"
#include "CoffImport.h"
#include "CompilerVersion.h"
#include "DataMemory.h"
#include "EncodedProgram.h"
#include "IdentifierTable.h"
#include "IdRomInfo.h"
#include "LinkedProgram.h"
#include "Preprocessor.h"
#include "ProgramMemory.h"
#include "RomData.h"
#include "SelectedPart.h"
#include "Target.h"
#include "UserNames.h"

#include <algorithm>
#include <ctime>

namespace zul::compiler {

using namespace coff;

namespace {

constexpr uint16_t kOptionalMagic = 7032;
constexpr uint16_t kFileFlags = 3;
// Fixed width of a name in the identifier block: longer names are cut, shorter ones padded with
// zeros.
constexpr size_t kIdentifierNameRoom = 40;

// The compiler version's first four digits read as hexadecimal ("3.190" gives 0x3190).
uint16_t versionStamp() {
    std::string digits;
    for (const char* c = kCompilerVersion; *c && digits.size() < 4; ++c)
        if (*c >= '0' && *c <= '9') digits += *c;
    // The "0" stands in for a version without digits, since std::stoul throws on an empty string.
    return static_cast<uint16_t>(std::stoul(digits.empty() ? "0" : digits, nullptr, 16));
}

// The width in bits of a type setting's code.
uint32_t typeWidth(char code) {
    // An unlisted code gives 0, and so does the '\0' that BuildExtension passes for a setting that
    // is absent.
    switch (code) {
    case 9:
        return 8;
    case 10:
        return 16;
    case 11:
        return 1;
    case 15:
        return 32;
    default:
        return 0;
    }
}

}  // namespace

// Keeps references to the program and the imported objects, so both must outlive the generator.
// coffUnit_ is the number of file address units per program word.
TCoffGenerator::TCoffGenerator(const LinkedProgram& linked, const CoffImport& import, std::string baseName)
    : linked_(linked),
      import_(import),
      baseName_(std::move(baseName)),
      coffUnit_(linked.target().constants().programAddressUnit()) {}

uint32_t TCoffGenerator::CoffAddress(uint32_t wordAddress) const { return wordAddress * coffUnit_; }

// The order matters. Function ranges must be known before lines are resolved to them, and imported
// sections must be in place before one header is moved last. File positions follow the final
// section order, and the extension needs the symbol table position they yield. Bytes() is
// meaningful only after this has run.
void TCoffGenerator::Build() {
    FillHeaders();
    BuildSections();
    BuildFunctionIndex();
    BuildSymbols();
    ResolveLineFunctions();
    AddImportedModules();
    MoveLastHeader();
    AssignFilePositions();
    BuildExtension();
}

// f_timdat: seconds since 1970 UTC.
void TCoffGenerator::FillHeaders() {
    const TargetConstants& target = linked_.target().constants();
    fileHeader_ = {.f_magic = kCoffMagic,
                   .f_timdat = static_cast<uint32_t>(std::time(nullptr)),
                   .f_opthdr = kOptionalHeaderSize,
                   .f_flags = kFileFlags};
    optionalHeader_ = {.magic = kOptionalMagic,
                       .vstamp = versionStamp(),
                       .proc_type = linked_.part().ProcessorId(),
                       .rom_width_bits = target.coffRomWidthBits,
                       .ram_width_bits = target.coffRamWidthBits};
}

// The size is passed apart from the data because a section can occupy memory without bytes in the
// file, as ".udata" does.
void TCoffGenerator::AddSection(const std::string& name, uint32_t address, uint32_t size, std::vector<uint8_t> data,
                                uint32_t flags) {
    Section section;
    SetName(section.header.s_name, name);
    section.header.s_paddr = section.header.s_vaddr = address;
    section.header.s_size = size;
    section.header.s_flags = flags;
    section.data = std::move(data);
    sections_.push_back(std::move(section));
}

// ".udata" (data memory), ".romdata"k (the ROM data records), then the runs of program words:
// a run ends at an imported word and at an empty one.
void TCoffGenerator::BuildSections() {
    AddSection(".udata", 0, linked_.dataMemory().UsedRamExtent(), {},
               section_flag::Absolute | section_flag::UninitializedData);
    const uint32_t codeSection = section_flag::Absolute | section_flag::Code;
    size_t k = 0;
    // Record addresses are scaled to the file's unit: with a unit of 2 they stay as they are, with
    // 1 they are halved, so 0x4200 becomes 0x2100. Names count from ".romdata1".
    for (const ROM_DATA_RECORD& record : linked_.romData().records())
        AddSection(".romdata" + std::to_string(++k), record.address * coffUnit_ / 2,
                   static_cast<uint32_t>(record.bytes.size()), record.bytes, codeSection);

    const EncodedProgram program = EncodeProgramMemory(linked_);
    const uint8_t empty = linked_.target().constants().emptyWordCode;
    std::vector<uint8_t> bytes;
    uint32_t start = 0;
    size_t n = 0;
    // Closes the current run as a section and does nothing if the run is empty, so neighbouring
    // empty words cost no section. The names go ".text", ".text1", ".text2".
    auto endSection = [&] {
        if (bytes.empty()) return;
        // Taken before the bytes are moved away in the call below.
        const auto size = static_cast<uint32_t>(bytes.size());
        AddSection(n == 0 ? ".text" : ".text" + std::to_string(n), CoffAddress(start), size, std::move(bytes),
                   codeSection);
        // A moved-from vector has no specified content, so it is cleared before the next run uses
        // it.
        bytes.clear();
        ++n;
    };
    for (uint32_t address = 0; address < program.entries.size(); ++address) {
        const isa::InsnEntry& entry = program.entries[address];
        if (entry.code == empty || (entry.flags & isa::InsnFlag::RawWord)) {
            endSection();
            start = address + 1;
            continue;
        }
        if (bytes.empty()) start = address;
        bytes.push_back(static_cast<uint8_t>(program.image.words[address]));
        bytes.push_back(static_cast<uint8_t>(program.image.words[address] >> 8));
    }
    // A run that reaches the end of program memory has no following word to close it.
    endSection();
    // Sections up to here belong to this compile; ResolveLineFunctions uses the count to leave
    // imported ones alone.
    ownSections_ = sections_.size();
}

// Section numbers count from 1, and 0 means that no section holds the address. The first match
// wins.
int16_t TCoffGenerator::FindSectionNumber(uint32_t address, uint32_t flags) const {
    for (size_t n = 0; n < sections_.size(); ++n) {
        const coff_scnhdr& h = sections_[n].header;
        // All the requested flags must be set. Comparing the distance from the start, after
        // checking that the start is not above the address, avoids the overflow that start + size
        // could have.
        if ((h.s_flags & flags) == flags && h.s_paddr <= address && address - h.s_paddr < h.s_size)
            return static_cast<int16_t>(n + 1);
    }
    return 0;
}

void TCoffGenerator::BuildFunctionIndex() {
    ProcedureAddressRecord range;
    // Ranges are numbered from 1 until the lookup fails. Dividing and multiplying by the unit
    // rounds down to a whole word: with a unit of 2, 0x21 becomes 0x20. The symbol index is not
    // set here, yet must be in place before ResolveLineFunctions copies it.
    for (uint32_t n = 1; linked_.programMemory().GetLineAddressRange(n, range); ++n)
        functions_.Add({.id = range.function,
                        .start = CoffAddress(range.start / coffUnit_),
                        .end = CoffAddress(range.end / coffUnit_)});
}

void TCoffGenerator::ResolveLineFunctions() {
    for (size_t n = 0; n < ownSections_; ++n)
        for (coff_lineno& line : sections_[n].lines)
            if (const FuncRange* range = functions_.FindByAddress(line.l_paddr)) {
                // Bit 0 says that l_fcnndx holds a symbol index; AddImportedModules tests the same
                // bit. A line outside every function keeps its values.
                line.l_flags = 1;
                line.l_fcnndx = range->symbolIndex;
            }
}

// Each imported object's strings, sections and symbols, their references moved past what is
// already in the file.
void TCoffGenerator::AddImportedModules() {
    const CoffImport& import = import_;
    for (size_t i = 0; i < import.ImportedModuleCount(); ++i) {
        const TCoff& m = import.ImportedModule(i);
        // The string, section and symbol bases of a module are each read before its own entries
        // are added. With 100 bytes of strings present, an imported string offset of 20 becomes
        // 120.
        const uint32_t s0 = static_cast<uint32_t>(strings_.size());
        for (uint32_t n = 0; n < m.StringCount(); ++n) AddString(m.StringEntry(n).text);
        auto moveName = [&](NameField& name) {
            // Four leading zero bytes mean that the name is an offset into the string table, held
            // in the next four. Any other name is stored in place and needs no change.
            if (GetU32(name.data()) == 0) SetU32(name.data() + 4, GetU32(name.data() + 4) + s0);
        };
        const auto c0 = static_cast<int16_t>(sections_.size());
        const size_t firstSection = sections_.size();
        for (uint32_t n = 0; n < m.SectionCount(); ++n) {
            const tSectionInfo& imported = m.GetSection(n);
            Section section{.header = imported.header, .data = imported.data, .lines = imported.lineNumbers};
            moveName(section.header.s_name);
            // The imported relocation pointer and count are dropped; no relocation records are
            // written.
            section.header.s_relptr = section.header.s_nreloc = 0;
            // Without data the section gets file position 0 again in AssignFilePositions, as it
            // had in its object.
            if (imported.header.s_scnptr == 0) section.data.clear();
            sections_.push_back(std::move(section));
        }
        const auto y0 = static_cast<uint32_t>(symbols_.size());
        for (uint32_t n = 0; n < m.SymbolCount(); ++n) {
            CoffSymbolEntry e = m.GetSymbol(n);
            // Each kind of entry keeps its reference at a different offset, and some refer to
            // strings, others to symbols. Kinds not listed are copied unchanged.
            switch (e.kind) {
            case entry_kind::Symbol: {
                NameField name = e.name();
                moveName(name);
                e.setName(name);
                // Only positive numbers name a section; with five sections present, 2 becomes 7.
                // Zero and negative numbers have special meanings and must not be shifted.
                if (e.n_scnum() > 0) e.set_n_scnum(static_cast<int16_t>(e.n_scnum() + c0));
                break;
            }
            case entry_kind::File:
                e.setU32(0, e.u32(0) + s0);
                break;
            case entry_kind::Tag:
            case entry_kind::Function:
            case entry_kind::BeginOfBlock:
                // These kinds hold their symbol index at byte 12, the group below at byte 0.
                e.setU32(12, e.u32(12) + y0);
                break;
            case entry_kind::EndOfStruct:
            case entry_kind::Variable:
            case entry_kind::BitField:
                e.setU32(0, e.u32(0) + y0);
                break;
            default:
                break;
            }
            AddEntry(e);
        }
        for (size_t n = firstSection; n < sections_.size(); ++n)
            for (coff_lineno& line : sections_[n].lines) {
                line.l_srcndx += y0;
                // Without the flag the field holds no symbol index, so it is left as it is.
                if (line.l_flags & 1) line.l_fcnndx += y0;
            }
    }
}

// A core whose tools want one section header last (the 14-bit core's ID locations at 0x2000) gets
// it there, and every symbol's section number follows the header order.
void TCoffGenerator::MoveLastHeader() {
    const std::optional<uint32_t> last = linked_.target().constants().coffLastSectionAddress;
    if (!last) return;
    const auto found =
        std::find_if(sections_.begin(), sections_.end(), [&](const Section& s) { return s.header.s_paddr == *last; });
    // Nothing to do when no section starts at that address or it is already the last.
    if (found == sections_.end() || found + 1 == sections_.end()) return;
    // Computed before the rotation, after which the iterator points to a different section.
    const auto moved = static_cast<int16_t>(found - sections_.begin() + 1);
    std::rotate(found, found + 1, sections_.end());
    RenumberSectionMovedLast(symbols_, moved, static_cast<int16_t>(sections_.size()));
}

void RenumberSectionMovedLast(std::vector<CoffSymbolEntry>& symbols, int16_t moved, int16_t count) {
    // Steps over the auxiliary entries that follow a symbol: their bytes have another layout, and
    // renumbering would corrupt them.
    for (size_t i = 0; i < symbols.size(); i += 1 + symbols[i].n_numaux()) {
        const int16_t n = symbols[i].n_scnum();
        // With section 2 of 4 moved last, 2 becomes 4, 3 becomes 2 and 4 becomes 3. Numbers below
        // the moved one, including zero and negative ones, stay.
        if (n == moved)
            symbols[i].set_n_scnum(count);
        else if (n > moved)
            symbols[i].set_n_scnum(static_cast<int16_t>(n - 1));
    }
}

void TCoffGenerator::AssignFilePositions() {
    fileHeader_.f_nscns = static_cast<uint16_t>(sections_.size());
    // Walks the file in the order in which Bytes() writes it: headers, then each section's data
    // followed by its line numbers, then the symbols. A change to one of the two must be made in
    // the other.
    uint32_t p = static_cast<uint32_t>(kFileHeaderSize + kOptionalHeaderSize + kSectionHeaderSize * sections_.size());
    for (Section& s : sections_) {
        s.header.s_nlnno = static_cast<uint16_t>(s.lines.size());
        // An absent part gets position 0 rather than the position of whatever follows.
        s.header.s_scnptr = s.data.empty() ? 0 : p;
        p += static_cast<uint32_t>(s.data.size());
        s.header.s_lnnoptr = s.lines.empty() ? 0 : p;
        p += static_cast<uint32_t>(kLineNumberSize * s.lines.size());
    }
    fileHeader_.f_symptr = p;
}

void TCoffGenerator::BuildExtension() {
    extension_.f_offslstfile = AddString(baseName_ + ".lst");
    // The value is a placeholder: the extension's position depends on the symbols and strings
    // still to be added, so it is patched in below.
    zulextSymbol_ = AddSymbol(".zulext", 0, -2, 0, 0, 0);
    const std::string settings = linked_.typeSettings();
    const auto setting = [&](size_t i) { return i < settings.size() ? settings[i] : '\0'; };
    AddSymbol(".zulcase", setting(0) == 1 ? 1 : 0, -2, 0, 0, 0);
    AddSymbol(".zulptr", linked_.part().PointerSize() * 8u, -2, 0, 0, 0);
    AddSymbol(".zul_short", typeWidth(setting(2)), -2, 0, 0, 0);
    AddSymbol(".zul_int", typeWidth(setting(3)), -2, 0, 0, 0);
    AddSymbol(".zul_long", typeWidth(setting(4)), -2, 0, 0, 0);
    const Preprocessor& preprocessor = linked_.preprocessor();
    // Defines are numbered from 1, and the first empty text ends the list.
    for (size_t n = 1; !preprocessor.GetDefineText(n).empty(); ++n) {
        const std::string text = preprocessor.GetDefineText(n);
        const size_t blank = text.find(' ');
        // The text splits at its first blank: "SIZE 8" gives the symbol "SIZE" with the string
        // "8". A define without replacement gets a single blank as its string.
        const std::string replacement = blank == std::string::npos ? "" : text.substr(blank + 1);
        AddSymbol(text.substr(0, blank), AddString(replacement.empty() ? " " : replacement), -2, 0,
                  storage_class::Define, 0);
    }
    BuildFunctionInfo();
    extension_.f_magic = kExtensionMagic;
    extension_.f_nlstlnno = static_cast<uint32_t>(listLines_.size());
    extension_.f_nfninfo = static_cast<uint32_t>(functionInfo_.size());
    // The extension follows the symbols and the string table, whose length word accounts for the
    // 4. Adding a symbol or string after this point would make the position wrong.
    const uint32_t p =
        fileHeader_.f_symptr + static_cast<uint32_t>(kSymbolSize * symbols_.size() + strings_.size() + 4);
    extension_.f_lstlnnoptr = p + kExtensionHeaderSize;
    extension_.f_fninfoptr = extension_.f_lstlnnoptr + static_cast<uint32_t>(kListLineSize * listLines_.size());
    symbols_[zulextSymbol_].set_n_value(p);
    fileHeader_.f_nsyms = static_cast<uint32_t>(symbols_.size());
}

// Works in two passes. The first stores the parent as a symbol index; the second turns it into a
// position in functionInfo_, which is possible only once all records exist, as a parent may come
// after its child.
void TCoffGenerator::BuildFunctionInfo() {
    ProcedureAddressRecord range;
    std::vector<uint16_t> related;
    for (uint32_t n = 1; linked_.programMemory().GetLineAddressRange(n, range); ++n) {
        const FuncRange* found = functions_.FindByAddress(CoffAddress(range.start / coffUnit_));
        if (!found) continue;
        coff_fninfo info{.f_symndx = found->symbolIndex};
        if (range.reference & (kLabelRangeReference | kJumpedFromReference)) {
            // The low 12 bits hold the parent's id. If that function has several ranges, the first
            // one counts.
            const std::vector<FuncRange*> parent = functions_.FindById(range.reference & 0xFFF);
            if (!parent.empty()) {
                // If both reference bits are set, the label range decides the type.
                info.f_type =
                    (range.reference & kLabelRangeReference) ? function_type::InlinedIn : function_type::GotoFrom;
                info.f_parentfn = parent.front()->symbolIndex;
            }
        } else if (range.reference & kOtherRootReference) {
            info.f_type = function_type::Isr;
        }
        functionInfo_.push_back(info);
    }
    for (coff_fninfo& info : functionInfo_) {
        if (info.f_type != function_type::InlinedIn && info.f_type != function_type::GotoFrom) continue;
        // Searches by f_symndx, which this loop leaves unchanged, so parents already converted do
        // not disturb later searches.
        const auto parent = std::find_if(functionInfo_.begin(), functionInfo_.end(),
                                         [&](const coff_fninfo& f) { return f.f_symndx == info.f_parentfn; });
        // A parent without a record of its own cannot be referred to, so the entry falls back to
        // its symbol index alone.
        if (parent == functionInfo_.end())
            info = {.f_symndx = info.f_symndx};
        else
            info.f_parentfn = static_cast<uint32_t>(parent - functionInfo_.begin());
    }
}

// A record count, then per identifier from 17 on: name length, 40 name bytes, the low byte of the
// name number and the packed entry.
std::string TCoffGenerator::IdentifierBlock() const {
    std::string block;
    uint32_t count = 0;
    // Collected apart because the count goes in front and is known only after the loop.
    std::string records;
    ID_ENTRY e;
    for (uint16_t id = kFirstId; GetIdRomInfo(linked_, id, e); ++id) {
        std::string name = UserName(id).substr(0, kIdentifierNameRoom);
        // The length is written before padding: "main" gives 4, then the name and 36 zero bytes.
        AppendU8(records, static_cast<uint8_t>(name.size()));
        name.resize(kIdentifierNameRoom, '\0');
        records += name;
        AppendU8(records, static_cast<uint8_t>(e.name));
        const auto packed = PackIdEntry(e);
        records.append(packed.begin(), packed.end());
        ++count;
    }
    AppendU32(block, count);
    return block + records;
}

// Only serialises what Build() prepared. The order has to match the positions set in
// AssignFilePositions and BuildExtension, as nothing is checked here.
std::string TCoffGenerator::Bytes() const {
    std::string out;
    fileHeader_.AppendTo(out);
    optionalHeader_.AppendTo(out);
    for (const Section& s : sections_) s.header.AppendTo(out);
    for (const Section& s : sections_) {
        out.append(s.data.begin(), s.data.end());
        for (const coff_lineno& line : s.lines) line.AppendTo(out);
    }
    for (const CoffSymbolEntry& e : symbols_) out.append(e.bytes.begin(), e.bytes.end());
    // The string table's length includes its own four bytes.
    AppendU32(out, static_cast<uint32_t>(strings_.size() + 4));
    out += strings_;
    extension_.AppendTo(out);
    // Each record takes 8 bytes, and kListLineSize must agree, because the position of the
    // function records is computed from it.
    for (const coff_lstlineno& l : listLines_) {
        AppendU32(out, l.l_lstlnno);
        AppendU32(out, l.l_paddr);
    }
    for (const coff_fninfo& f : functionInfo_) {
        AppendU32(out, f.f_symndx);
        AppendU8(out, f.f_type);
        AppendU32(out, f.f_parentfn);
    }
    return out + IdentifierBlock();
}

}  // namespace zul::compiler
