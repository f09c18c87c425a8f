// Reading a whole COFF file: string table, symbols, sections and the extension.
#include "Coff.h"

#include "CoffExt.h"

#include <algorithm>

namespace zul::coff {

namespace {

// Sections without data in the file read as zeros up to this many bytes in all.
constexpr uint64_t kZeroFilledLimit = 0x1000000;

// Does no range check: callers first test the range with InsideFile. The pointer is good only
// while the string lives unchanged.
const uint8_t* at(const std::string& bytes, uint64_t position) {
    return reinterpret_cast<const uint8_t*>(bytes.data()) + position;
}

// Looks at the six 2-bit fields above the low four bits; the value 3 in any of them means array.
// For 0xD2 the first field is 1 and the second is 3, so the answer is true.
bool hasArrayType(uint16_t type) {
    for (int field = 0; field < 6; ++field)
        if (((type >> (4 + 2 * field)) & 3) == 3) return true;
    return false;
}

// The kind of the first auxiliary entry after a symbol.
uint8_t firstAuxKind(const CoffSymbolEntry& symbol, const std::string& name) {
    // The first match wins, so the order of the tests matters. Type 0xE2 has 2 in its first field
    // and 3 in its second, and gives Array, not Function, because the array test comes earlier.
    const uint8_t sclass = symbol.n_sclass();
    const uint16_t type = symbol.n_type();
    const uint16_t basic = type & 0xF;
    if (sclass == storage_class::File) return entry_kind::File;
    if (sclass == storage_class::EndOfStruct) return entry_kind::EndOfStruct;
    if (sclass == storage_class::Field) return entry_kind::BitField;
    if (hasArrayType(type)) return entry_kind::Array;
    if (((type >> 4) & 3) == 2) return entry_kind::Function;
    if (name == ".bf" || name == ".bb") return entry_kind::BeginOfBlock;
    if (name == ".ef" || name == ".eb") return entry_kind::EndOfBlock;
    if (sclass == storage_class::StructTag || sclass == storage_class::UnionTag || sclass == storage_class::EnumTag)
        return entry_kind::Tag;
    if (basic == 8 || basic == 9 || basic == 10) return entry_kind::Variable;
    if (sclass == storage_class::Section) return entry_kind::Section;
    if (basic == 2 || basic == 3 || basic == 4) return entry_kind::FixedPoint;
    return entry_kind::Unclassified;
}

}  // namespace

TCoff::TCoff(DeviceDatabase* database) : TCoffBase(database) {}

// Defined here, where CoffExt.h is included, because the unique_ptr member needs the complete
// TCoffExt to delete it.
TCoff::~TCoff() = default;

// Clearing first matters because strings and sections are appended: without it a second Open would
// add to the tables of the first file.
uint32_t TCoff::Open(const std::string& fileName) {
    Clear();
    return TCoffBase::Open(fileName);
}

// The headers, file name and part record belong to the base class and keep their values.
void TCoff::Clear() {
    strings_.clear();
    symbols_.clear();
    sections_.clear();
    extension_.reset();
    loaded_ = false;
}

// Strings come before symbols because long symbol names are looked up in the string table, and the
// extension comes last because ReadSymbols creates it. Answers the file size, capped at 32 bits,
// as the whole file has been read.
uint32_t TCoff::ReadHeaders() {
    const std::string bytes = ReadCoffFileBytes(fileName_);
    DecodeHeaders(bytes);
    const uint64_t size = bytes.size();
    ReadStringTable(bytes);
    ReadSymbols(bytes);
    ReadSections(bytes);
    if (extension_) extension_->Read(bytes);
    return static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX));
}

void TCoff::ReadStringTable(const std::string& bytes) {
    // The string table follows directly after the last symbol entry. The sum is done in 64 bits so
    // that large header values cannot wrap round.
    const uint64_t position = fileHeader_.f_symptr + uint64_t(kSymbolSize) * fileHeader_.f_nsyms;
    if (!InsideFile(position, 4, bytes.size())) fail(" could not read string table length.");
    const uint32_t length = GetU32(at(bytes, position));
    // The length counts its own four bytes, so any value up to 4 means an empty table.
    const uint64_t dataSize = length > 4 ? length - 4 : 0;
    if (!InsideFile(position + 4, dataSize, bytes.size())) fail(" could not read string table.");
    const std::string_view data(bytes.data() + position + 4, dataSize);
    size_t start = 0;
    while (start < data.size()) {
        const size_t end = data.find('\0', start);
        // An empty string or a missing terminator ends the scan, and the strings found so far are
        // kept.
        if (end == std::string_view::npos || end == start) break;
        // Offsets count from the length field, hence the 4. With length 14 and the text
        // "main_loop" plus its zero byte, the one entry gets offset 4 and the scan ends at 10.
        strings_.push_back({static_cast<uint32_t>(start + 4), std::string(data.substr(start, end - start))});
        start = end + 1;
    }
}

void TCoff::ReadSymbols(const std::string& bytes) {
    // The count includes auxiliary entries. They are all copied raw first; the second loop then
    // tells symbols from auxiliary entries.
    const uint64_t count = fileHeader_.f_nsyms;
    if (!InsideFile(fileHeader_.f_symptr, kSymbolSize * count, bytes.size())) fail(" could not read symbol table.");
    symbols_.resize(count);
    for (uint64_t i = 0; i < count; ++i)
        std::copy_n(at(bytes, fileHeader_.f_symptr + kSymbolSize * i), kSymbolSize, symbols_[i].bytes.begin());
    for (uint64_t i = 0; i < count;) {
        CoffSymbolEntry& symbol = symbols_[i];
        symbol.kind = entry_kind::Symbol;
        // Every symbol's name is resolved here, so a single bad string offset refuses the whole
        // file.
        const std::string name = GetSymbolName(symbol.name());
        if (TCoffExt::IsSpecialSymbol(name)) extension().TakeSymbol(name, symbol.n_value());
        // Symbol 5 with two auxiliary entries gives 8: entry 6 gets the kind found for the symbol,
        // 7 is Unclassified, and 8 is the next symbol. The minimum stops a count that runs past
        // the table.
        const uint64_t auxEnd = std::min<uint64_t>(count, i + 1 + symbol.n_numaux());
        const uint8_t first = firstAuxKind(symbol, name);
        for (uint64_t a = i + 1; a < auxEnd; ++a) symbols_[a].kind = a == i + 1 ? first : entry_kind::Unclassified;
        i = auxEnd;
    }
}

// Created on first use, so a file without special symbols has no extension.
TCoffExt& TCoff::extension() {
    if (!extension_) extension_ = std::make_unique<TCoffExt>(*this);
    return *extension_;
}

void TCoff::ReadSections(const std::string& bytes) {
    // Skips the optional header by the size the file states, even when that is not the size
    // DecodeHeaders decodes.
    const uint64_t headers = kFileHeaderSize + uint64_t(fileHeader_.f_opthdr);
    if (!InsideFile(headers, kSectionHeaderSize * uint64_t(fileHeader_.f_nscns), bytes.size()))
        fail(" could not read section headers.");
    uint64_t zeroFilled = 0;
    for (uint16_t n = 0; n < fileHeader_.f_nscns; ++n) {
        tSectionInfo section;
        section.header = coff_scnhdr::Decode(at(bytes, headers + kSectionHeaderSize * n));
        const coff_scnhdr& h = section.header;
        if (h.s_size != 0) {
            if (h.s_scnptr != 0) {
                if (!InsideFile(h.s_scnptr, h.s_size, bytes.size())) fail(" could not read raw data.");
                section.data.assign(at(bytes, h.s_scnptr), at(bytes, h.s_scnptr) + h.s_size);
            } else {
                // No file bytes back these sizes, so the running total is limited instead.
                // Sections of 0xC00000 and 0x500000 bytes each fit alone, but together they pass
                // the limit and the second one fails.
                zeroFilled += h.s_size;
                if (zeroFilled > kZeroFilledLimit) fail(" could not read raw data.");
                section.data.assign(h.s_size, 0);
            }
        }
        // This runs even for a count of zero, when the position must still not lie past the end of
        // the file. The relocation check below works the same way.
        if (!InsideFile(h.s_lnnoptr, kLineNumberSize * uint64_t(h.s_nlnno), bytes.size()))
            fail(" could not read line numbers.");
        for (uint32_t j = 0; j < h.s_nlnno; ++j)
            section.lineNumbers.push_back(coff_lineno::Decode(at(bytes, h.s_lnnoptr + kLineNumberSize * j)));
        if (!InsideFile(h.s_relptr, kRelocationSize * uint64_t(h.s_nreloc), bytes.size()))
            fail(" could not read relocation entries.");
        for (uint32_t k = 0; k < h.s_nreloc; ++k)
            section.relocations.push_back(coff_reloc::Decode(at(bytes, h.s_relptr + kRelocationSize * k)));
        // The move must come last, since h refers into the section being moved.
        sections_.push_back(std::move(section));
    }
}

const CoffSymbolEntry& TCoff::GetSymbol(uint32_t index) const {
    if (index >= symbols_.size())
        throw TCoffError("Error: Symbol entry #" + std::to_string(index) + " is out of range");
    return symbols_[index];
}

CoffSymbolEntry& TCoff::GetSymbol(uint32_t index) {
    // The cast to const picks the checking overload; without it this function would call itself
    // for ever.
    return const_cast<CoffSymbolEntry&>(static_cast<const TCoff&>(*this).GetSymbol(index));
}

const tSectionInfo& TCoff::GetSection(uint32_t index) const {
    if (index >= sections_.size()) throw TCoffError("Error: Section #" + std::to_string(index) + " is out of range");
    return sections_[index];
}

tSectionInfo& TCoff::GetSection(uint32_t index) {
    return const_cast<tSectionInfo&>(static_cast<const TCoff&>(*this).GetSection(index));
}

std::string TCoff::GetSymbolName(const NameField& field) const {
    // Four leading zero bytes mean that the other four hold a string table offset. Otherwise the
    // name is inline and may fill all eight bytes without a terminator.
    if (field[0] != 0 || field[1] != 0 || field[2] != 0 || field[3] != 0) {
        const auto end = std::find(field.begin(), field.end(), uint8_t{0});
        return std::string(field.begin(), end);
    }
    return GetStringAt(GetU32(field.data() + 4));
}

void TCoff::SetSymbolName(NameField& field, const std::string& name) {
    // AddString does not look for an equal text, so a name coded through the table gets a new
    // entry each time.
    field = EncodeName(name, [this](const std::string& text) { return AddString(text); });
}

std::string TCoff::GetStringAt(uint32_t offset) const {
    // The binary search relies on ascending offsets, which ReadStringTable and AddString both
    // keep. An offset into the middle of a string is refused.
    const auto found = std::lower_bound(strings_.begin(), strings_.end(), offset,
                                        [](const tStringEntry& e, uint32_t o) { return e.offset < o; });
    if (found == strings_.end() || found->offset != offset) fail(" found a wrong reference to the string table.");
    return found->text;
}

std::string TCoff::GetStringByIndex(uint32_t index) const {
    if (index >= strings_.size()) fail(" found a wrong reference to the string table.");
    return strings_[index].text;
}

uint32_t TCoff::AddString(const std::string& text) {
    const uint32_t offset =
        strings_.empty() ? 4 : strings_.back().offset + static_cast<uint32_t>(strings_.back().text.size()) + 1;
    strings_.push_back({offset, text});
    return offset;
}

}  // namespace zul::coff
