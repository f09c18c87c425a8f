// The debug-information model and its two readers. Every position and count taken from a file is
// checked against the file's size before it is used.
#include "DebugInfo.h"

#include "Coff.h"
#include "CoffExt.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace zul::watch {

namespace {

// Reads the debug data of a compiled program from a .cod or a .cof file into one DebugInfo and
// answers address, line and name queries on it. ReadCodDebugInfo() follows a chain of directory
// blocks, while ReadCoffDebugInfo() takes symbols and sections from TCoff and cuts the identifier
// records out of the raw bytes itself. Both fill the same tables and call finish() last to order
// the functions by address. The queries only read those tables, and twoWordInstructions decides
// there whether an address counts bytes or words.
constexpr size_t kBlock = 512;
constexpr size_t kIdSize = 19;
// Both readers number the identifier records by position: record k gets the id 17 + k, so the
// order of the records must be kept.
constexpr uint16_t kFirstId = 17;

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The blocks of a .cod file, each read only when it lies inside the file.
class CodBlocks {
public:
    explicit CodBlocks(const std::string& bytes) : bytes_(bytes) {}
    const uint8_t* block(uint32_t n) const {
        if (uint64_t(n + 1) * kBlock > bytes_.size())
            throw DebugFileError("block " + std::to_string(n) + " lies past the end of the file");
        return reinterpret_cast<const uint8_t*>(bytes_.data()) + size_t(n) * kBlock;
    }
    // The blocks first..last of a table; none when last < first or first is 0.
    std::vector<uint32_t> table(const uint8_t* dir, size_t firstOffset, size_t lastOffset) const {
        const uint32_t first = u16(dir + firstOffset), last = u16(dir + lastOffset);
        std::vector<uint32_t> blocks;
        if (first == 0 || last < first) return blocks;
        if (uint64_t(last + 1) * kBlock > bytes_.size()) throw DebugFileError("a table lies past the end of the file");
        for (uint32_t b = first; b <= last; ++b) blocks.push_back(b);
        return blocks;
    }

private:
    // Only a reference: the string must outlive this object and every pointer that block()
    // returned.
    const std::string& bytes_;
};

std::string lengthPrefixed(const uint8_t* p, size_t room) {
    // room counts the length byte too, so a field of 9 bytes gives at most 8 characters, even when
    // its length byte claims more.
    const size_t n = std::min<size_t>(p[0], room - 1);
    return std::string(reinterpret_cast<const char*>(p + 1), n);
}

// "?", the scope prefix "function." and "?Unused" are the symbol table's; the name is what follows.
std::string plainName(std::string name) {
    // Tested before the "?" is removed, or the name left would be "Unused". As an example of the
    // other steps, "?main.count" loses the "?" and then everything up to the last dot, which
    // leaves "count".
    if (name == "?Unused") return "";
    if (!name.empty() && name[0] == '?') name.erase(0, 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

void addDefine(DebugInfo& info, const std::string& text) {
    // Splits at the first blank only, so "SUM 3 + 4" gives the value "3 + 4". Text without a blank
    // is a name with an empty value.
    const size_t blank = text.find(' ');
    std::string name = text.substr(0, blank), value = blank == std::string::npos ? "" : text.substr(blank + 1);
    if (value == " ") value.clear();
    if (!name.empty()) info.defines.emplace_back(name, value);
}

// The width of a type code of the type settings; 0 for one that names no width.
unsigned typeCodeWidth(uint8_t code) {
    switch (code) {
    case 9:
    case 13:
        return 8;
    case 10:
    case 14:
        return 16;
    case 11:
        return 1;
    case 15:
        return 32;
    default:
        return 0;
    }
}

void takeWidths(DebugInfo& info, unsigned shortBits, unsigned intBits, unsigned longBits) {
    if (shortBits) info.shortBits = shortBits;
    if (intBits) info.intBits = intBits;
    if (longBits) info.longBits = longBits;
}

void takeTypeSettings(DebugInfo& info, const std::string& code) {
    info.typeSettings = code;
    // A short code is still kept as text but changes no width. In a full one, character 1 is the
    // pointer width as a plain number (8 or 16) and characters 2 to 4 are type codes for short,
    // int and long.
    if (code.size() < 5) return;
    if (code[1] == 8 || code[1] == 16) info.pointerBits = static_cast<uint8_t>(code[1]);
    takeWidths(info, typeCodeWidth(code[2]), typeCodeWidth(code[3]), typeCodeWidth(code[4]));
}

void finish(DebugInfo& info) {
    // Stable, so functions with the same start keep the order of the file; functionAt() prefers
    // the earlier one when ranges are equally long.
    std::stable_sort(info.functions.begin(), info.functions.end(),
                     [](const Function& a, const Function& b) { return a.start < b.start; });
}

}  // namespace

// The caller must have 19 readable bytes at p. The fields are packed, with the 32-bit attributes
// at the odd offset 15, so they are picked out byte by byte instead of by a struct copy.
Identifier UnpackIdentifier(const uint8_t* p, uint16_t id) {
    Identifier e;
    e.id = id;
    e.nameNumber = u16(p);
    e.scope = u16(p + 2);
    e.parent = u16(p + 4);
    e.type = u16(p + 6);
    e.entries = u16(p + 8);
    e.location = u16(p + 10);
    e.bits = u16(p + 12);
    e.kind = p[14];
    e.attributes = u32(p + 15);
    return e;
}

std::string ReadWholeFile(const std::string& fileName, int* error) {
    // Cleared so that a leftover errno is not reported. Since a stream need not set it on failure,
    // ENOENT and EIO stand in for a value of 0.
    errno = 0;
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        if (error) *error = errno ? errno : ENOENT;
        throw DebugFileError("cannot open " + fileName);
    }
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) {
        if (error) *error = errno ? errno : EIO;
        throw DebugFileError("cannot read " + fileName);
    }
    return s.str();
}

// ---- expanded .cod ----

DebugInfo ReadCodDebugInfo(const std::string& fileName) {
    const std::string bytes = ReadWholeFile(fileName);
    const CodBlocks blocks(bytes);
    DebugInfo info;
    std::vector<std::string> shortNames, symbolNames;
    std::map<uint16_t, std::string> longNames;
    std::string identifierBytes, rangeBytes;
    bool sawExtended = false;
    std::set<uint32_t> visited;
    bool firstDirectory = true;
    // Directories form a chain from block 0. A link of 0 ends it, and the visited set ends it when
    // a damaged file links back to a directory already read.
    for (uint32_t d = 0; !visited.count(d); firstDirectory = false) {
        visited.insert(d);
        const uint8_t* dir = blocks.block(d);
        if (dir[451] != 1) throw DebugFileError("block " + std::to_string(d) + " is no directory block");
        // The line and code tables of a directory give only the low 16 bits of an address; this
        // adds the upper 16.
        const uint32_t high = uint32_t(u16(dir + 439)) << 16;
        if (firstDirectory) {
            // The processor's name without "PIC": "18F452" names a PIC18 part.
            const std::string processor = lengthPrefixed(dir + 453, 9);
            info.twoWordInstructions = processor.size() > 2 && processor.compare(0, 2, "18") == 0;
            for (uint32_t b : blocks.table(dir, 430, 432)) {
                const uint8_t* p = blocks.block(b);
                for (size_t slot = 0; slot < 8; ++slot)
                    if (p[slot * 64] != 0) shortNames.push_back(lengthPrefixed(p + slot * 64, 64));
            }
            for (uint32_t b : blocks.table(dir, 462, 464)) {
                const uint8_t* p = blocks.block(b);
                for (size_t pos = 0; pos < kBlock && p[pos] != 0;) {
                    const size_t n = p[pos];
                    // A record is the length byte, n characters and 6 bytes that are not used
                    // here, n + 7 in all. Without this test a long n would read into the next
                    // block or past the file.
                    if (pos + n + 7 > kBlock) throw DebugFileError("a symbol record passes the end of its block");
                    symbolNames.push_back(std::string(reinterpret_cast<const char*>(p + pos + 1), n));
                    pos += n + 7;
                }
            }
            for (uint32_t b : blocks.table(dir, 466, 468)) {
                const uint8_t* p = blocks.block(b);
                for (size_t pos = 0; pos + 6 <= kBlock && p[pos] == 0x80;) {
                    const uint16_t tag = static_cast<uint16_t>(p[pos + 2] << 8 | p[pos + 3]);
                    const size_t n = p[pos + 5];
                    if (p[pos + 1] != 0 || p[pos + 4] != 0x43 || pos + 6 + n > kBlock)
                        throw DebugFileError("a damaged extended record");
                    // Data of the tags 0x300 and 0x501 is only appended here and split into
                    // entries after the last directory, so an entry may begin in one record and
                    // end in the next.
                    const std::string data(reinterpret_cast<const char*>(p + pos + 6), n);
                    sawExtended = true;
                    if (tag == 1)
                        takeTypeSettings(info, data.size() >= 16 ? data.substr(11, 5) : std::string());
                    else if (tag >= 0x100 && tag < 0x200)
                        longNames[static_cast<uint16_t>(tag - 0x100)] = data;
                    else if (tag == 0x400)
                        addDefine(info, data);
                    else if (tag == 0x300)
                        identifierBytes += data;
                    else if (tag == 0x501)
                        rangeBytes += data;
                    pos += 6 + n;
                }
            }
        }
        // The code blocks: entry k of the index holds the range's bytes k*512 .. k*512+511.
        for (size_t k = 0; k < 128; ++k) {
            // Entry 0 means no block. With high 0x10000 and k = 1 the block starts at byte
            // 0x10200, so its first word is number 0x8100.
            const uint16_t b = u16(dir + 2 * k);
            if (b == 0) continue;
            const uint8_t* p = blocks.block(b);
            for (size_t i = 0; i < kBlock / 2; ++i)
                info.putWord((high + uint32_t(k) * kBlock) / 2 + uint32_t(i), u16(p + 2 * i));
        }
        uint32_t listLine = 0;
        bool header = true;
        for (uint32_t b : blocks.table(dir, 434, 436)) {
            const uint8_t* p = blocks.block(b);
            for (size_t pos = 0; pos + 6 <= 510; pos += 6) {
                const uint8_t* r = p + pos;
                if (header) {
                    header = false;
                    listLine = r[4];  // the listing's header line count
                    continue;
                }
                if (std::all_of(r, r + 6, [](uint8_t c) { return c == 0; })) continue;
                const uint8_t flags = r[1];
                uint32_t thisListLine = 0;
                // Counted before the test of 0x02, because a record skipped there can still take
                // up a listing line; otherwise the listing numbers after it would be too low.
                if (!(flags & 0x04)) thisListLine = ++listLine;
                if (flags & 0x02) continue;
                info.lines.push_back({r[0], u16(r + 2), thisListLine, high | u16(r + 4)});
            }
        }
        d = u16(dir + 441);
        if (d == 0) break;
    }
    if (!sawExtended) throw DebugFileError("the file has no extended records (not an expanded .cod)");
    if (identifierBytes.size() % kIdSize != 0) throw DebugFileError("the identifier records are cut short");
    for (size_t k = 0; k * kIdSize < identifierBytes.size(); ++k) {
        Identifier e = UnpackIdentifier(reinterpret_cast<const uint8_t*>(identifierBytes.data()) + k * kIdSize,
                                        static_cast<uint16_t>(kFirstId + k));
        if (k < symbolNames.size()) e.name = plainName(symbolNames[k]);
        info.identifiers[e.id] = e;
    }
    if (rangeBytes.size() % 12 != 0) throw DebugFileError("the procedure records are cut short");
    for (size_t k = 0; k * 12 < rangeBytes.size(); ++k) {
        const uint8_t* r = reinterpret_cast<const uint8_t*>(rangeBytes.data()) + k * 12;
        Function f{u16(r), "", u32(r + 4), u32(r + 8)};
        // Ranges with the start 0xFFFF or 0xFFFE, or with an end before the start, are left out,
        // so a function kept here has start <= end.
        if (f.start == 0xFFFF || f.start == 0xFFFE || f.end < f.start) continue;
        if (const Identifier* e = info.find(f.id)) f.name = e->name;
        info.functions.push_back(f);
    }
    // The index in files is the file number of the line records, so a number with neither a long
    // nor a short name ends the list; going on would shift the numbers after it.
    for (size_t n = 0; n < std::max(shortNames.size(), longNames.size()); ++n) {
        auto it = longNames.find(static_cast<uint16_t>(n));
        if (it != longNames.end() && !it->second.empty())
            info.files.push_back(it->second);
        else if (n < shortNames.size())
            info.files.push_back(shortNames[n]);
        else
            break;
    }
    finish(info);
    return info;
}

// ---- .cof ----

DebugInfo ReadCoffDebugInfo(const std::string& fileName) {
    using namespace zul::coff;
    TCoff coff;
    try {
        coff.Open(fileName);
    } catch (const CoffFileError& e) {
        throw;
    } catch (const std::exception& e) {
        throw DebugFileError(e.what());
    }
    if (!coff.HasExtension()) throw DebugFileError("the file has no extension records of ours");
    DebugInfo info;
    const TCoffExt& ext = *coff.Extension();
    // The PIC18 core's files give program memory 8 bits a byte address; the others 12 or 14 a word.
    info.twoWordInstructions = coff.optionalHeader().rom_width_bits == 8;
    if (ext.pointerSize == 8 || ext.pointerSize == 16) info.pointerBits = static_cast<unsigned>(ext.pointerSize);
    auto width = [](uint32_t w) { return w == 1 || w == 8 || w == 16 || w == 32 ? w : 0u; };
    takeWidths(info, width(ext.shortWidth), width(ext.intWidth), width(ext.longWidth));

    std::map<uint32_t, uint16_t> fileOfSymbol;  // .file symbol index -> file number
    std::map<std::string, uint16_t> fileNumbers;
    const uint32_t count = coff.SymbolCount();
    for (uint32_t i = 0; i < count; ++i) {
        const CoffSymbolEntry& s = coff.GetSymbol(i);
        if (s.kind != entry_kind::Symbol) continue;
        const uint8_t sclass = s.n_sclass();
        if (sclass == 103 && s.n_numaux() >= 1 && i + 1 < count) {
            const std::string name = coff.GetStringAt(coff.GetSymbol(i + 1).u32(0));
            auto [it, added] = fileNumbers.emplace(name, static_cast<uint16_t>(info.files.size()));
            if (added) info.files.push_back(name);
            fileOfSymbol[i] = it->second;
        } else if (sclass == 2 && ((s.n_type() >> 4) & 3) == 2) {
            Function f{0, coff.GetSymbolName(s.name()), s.n_value(), s.n_value()};
            // The end is the value of the next ".ef" symbol, looked for after the function's own
            // auxiliary entries. Without one the range stays a single address.
            for (uint32_t j = i + 1 + s.n_numaux(); j < count; ++j) {
                const CoffSymbolEntry& t = coff.GetSymbol(j);
                if (t.kind == entry_kind::Symbol && t.n_sclass() == 101 && coff.GetSymbolName(t.name()) == ".ef") {
                    f.end = t.n_value();
                    break;
                }
            }
            if (std::none_of(info.functions.begin(), info.functions.end(),
                             [&](const Function& g) { return g.name == f.name && g.start == f.start; }))
                info.functions.push_back(f);
        } else if (sclass == 201) {
            std::string value = coff.GetStringAt(s.n_value());
            addDefine(info, coff.GetSymbolName(s.name()) + " " + value);
        }
    }
    // Code sections: program words, low byte first, from the section's address.
    const uint32_t unit = info.twoWordInstructions ? 2 : 1;
    for (uint32_t k = 0; k < coff.SectionCount(); ++k) {
        const tSectionInfo& section = coff.GetSection(k);
        if (!(section.header.s_flags & 0x20) || section.header.s_paddr % unit != 0) continue;
        for (size_t i = 0; i + 1 < section.data.size(); i += 2)
            info.putWord(section.header.s_paddr / unit + uint32_t(i / 2),
                         static_cast<uint16_t>(section.data[i] | section.data[i + 1] << 8));
    }
    std::map<uint32_t, uint32_t> listLineOf;
    for (const coff_lstlineno& l : ext.listLines) listLineOf.emplace(l.l_paddr, l.l_lstlnno);
    std::set<uint32_t> withLine;
    for (uint32_t k = 0; k < coff.SectionCount(); ++k)
        for (const coff_lineno& l : coff.GetSection(k).lineNumbers) {
            auto f = fileOfSymbol.find(l.l_srcndx);
            auto listed = listLineOf.find(l.l_paddr);
            info.lines.push_back({f == fileOfSymbol.end() ? uint16_t(0) : f->second, l.l_lnno,
                                  listed == listLineOf.end() ? 0u : listed->second, l.l_paddr});
            withLine.insert(l.l_paddr);
        }
    // A listed word without a line number (a routine the compiler made) is a word of no line, as
    // in the .cod.
    for (const coff_lstlineno& l : ext.listLines)
        if (withLine.insert(l.l_paddr).second) info.lines.push_back({0, 0, l.l_lstlnno, l.l_paddr});

    // The identifier block follows the function records; it is ours and not described by the header.
    const std::string bytes = ReadWholeFile(fileName);
    // Before the block lie 26 header bytes, 8 bytes a listing line and 9 bytes a function. With
    // 100 listing lines and 5 functions it starts 871 bytes after headerPosition.
    const uint64_t blockAt =
        uint64_t(ext.headerPosition) + 26 + 8ull * ext.listLines.size() + 9ull * ext.functions.size();
    // A negative headerPosition has wrapped to a huge number in blockAt, so its sign is tested on
    // the original value first.
    if (ext.headerPosition < 0 || !InsideFile(blockAt, 4, bytes.size()))
        throw DebugFileError("the identifier block is missing");
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const uint32_t records = u32(p + blockAt);
    // At most 65518 records fit: the last id is then 17 + 65517 = 65534, so ids neither wrap nor
    // reach 0xFFFF.
    if (!InsideFile(blockAt + 4, uint64_t(records) * 61, bytes.size()) || records > 0xFFFF - kFirstId)
        throw DebugFileError("the identifier block is cut short");
    for (uint32_t k = 0; k < records; ++k) {
        const uint8_t* r = p + blockAt + 4 + size_t(k) * 61;
        Identifier e = UnpackIdentifier(r + 42, static_cast<uint16_t>(kFirstId + k));
        // Of the 61 bytes, byte 0 is the name's length, bytes 1 to 40 are the name and the last
        // 19, from offset 42, the entry. The length is capped at 40 so that it cannot run into the
        // entry.
        e.name.assign(reinterpret_cast<const char*>(r + 1), std::min<size_t>(r[0], 40));
        info.identifiers[e.id] = e;
    }
    for (Function& f : info.functions)
        for (const auto& [id, e] : info.identifiers)
            if (e.kind == kind::Proc && e.name == f.name) {
                // The map runs in id order, so with equal names the lowest id wins. A function
                // without a match keeps id 0.
                f.id = id;
                break;
            }
    finish(info);
    return info;
}

// ---- queries ----

const Identifier* DebugInfo::find(uint16_t id) const {
    auto it = identifiers.find(id);
    return it == identifiers.end() ? nullptr : &it->second;
}

const Function* DebugInfo::functionAt(uint32_t address) const {
    // Both ends of a range count. Of nested ranges the shortest wins, and of equally long ones the
    // first in the sorted list.
    const Function* best = nullptr;
    for (const Function& f : functions)
        if (f.start <= address && address <= f.end && (!best || f.end - f.start < best->end - best->start)) best = &f;
    return best;
}

const LineRecord* DebugInfo::lineAt(uint32_t address) const {
    // An exact record wins wherever it stands in the table, so a record two bytes lower is only
    // remembered until the search is over.
    const LineRecord* before = nullptr;
    for (const LineRecord& r : lines) {
        if (r.address == address) return &r;
        if (twoWordInstructions && address >= 2 && r.address == address - 2 && !before) before = &r;
    }
    return before;
}

const LineRecord* DebugInfo::lineBefore(uint32_t address) const {
    const LineRecord* best = nullptr;
    for (const LineRecord& r : lines)
        if (r.address < address && (!best || r.address > best->address)) best = &r;
    return best;
}

bool DebugInfo::addressOfLine(uint16_t file, uint16_t line, uint32_t& address) const {
    bool found = false;
    for (const LineRecord& r : lines)
        if (r.line != 0 && r.file == file && r.line == line && (!found || r.address < address)) {
            address = r.address;
            found = true;
        }
    return found;
}

bool DebugInfo::addressOfListLine(uint32_t listLine, uint32_t& address) const {
    for (const LineRecord& r : lines)
        if (r.listLine == listLine && listLine != 0) {
            address = r.address;
            return true;
        }
    return false;
}

const Function* DebugInfo::functionAtLine(int file, unsigned line) const {
    const LineRecord* best = nullptr;
    for (const LineRecord& r : lines)
        if (r.line != 0 && r.file == file && r.line <= line && (!best || r.line > best->line)) best = &r;
    if (!best) return nullptr;
    // The best record need not be the lowest address of its line, as one line can have several
    // records, so addressOfLine() picks the address that decides the function.
    uint32_t address = best->address;
    addressOfLine(best->file, best->line, address);
    return functionAt(address);
}

void DebugInfo::putWord(uint32_t wordNumber, uint16_t word) {
    // Program memory of the parts reaches 2 MB (PIC18); a word past it is no program word.
    if (wordNumber >= 0x100000) return;
    // Words between the old end and this one become 0 but not held, which lets wordAt() tell a gap
    // from a stored 0.
    if (wordNumber >= code.size()) {
        code.resize(wordNumber + 1, 0);
        codeHeld.resize(wordNumber + 1, false);
    }
    code[wordNumber] = word;
    codeHeld[wordNumber] = true;
}

bool DebugInfo::wordAt(uint32_t address, uint16_t& word) const {
    if (twoWordInstructions && address % 2 != 0) return false;
    const uint32_t n = twoWordInstructions ? address / 2 : address;
    if (n >= code.size() || !codeHeld[n]) return false;
    word = code[n];
    return true;
}

bool DebugInfo::returnsByGoto(const Function& f, uint32_t& to) const {
    const uint32_t last = lastInstruction(f);
    uint16_t first = 0;
    if (!wordAt(last, first)) return false;
    if (twoWordInstructions) {
        // GOTO k: 1110 1111 k7..k0, then 1111 k19..k8; k counts words.
        uint16_t second = 0;
        if ((first & 0xFF00) != 0xEF00 || !wordAt(last + 2, second) || (second & 0xF000) != 0xF000) return false;
        // 0xEF34 followed by 0xF012 gives k = 0x1234, and doubling turns the word count into the
        // byte address 0x2468.
        to = ((uint32_t(second & 0x0FFF) << 8) | (first & 0xFF)) * 2;
    } else {
        // 14-bit GOTO k: 10 1kkk kkkk kkkk; the page (bits 11 and 12) from PCLATH bits 3 and 4, as
        // the BCF/BSF PCLATH,3 and PCLATH,4 right before it set them, else the GOTO's own page.
        if ((first & 0x3800) != 0x2800) return false;
        // 0x2A34 carries k = 0x234; with the GOTO at 0x0850, page bit 11 comes from there and the
        // target is 0x0A34.
        to = (first & 0x07FF) | (last & 0x1800);
        for (uint32_t back = 1; back <= 2 && back <= last; ++back) {
            uint16_t w = 0;
            if (!wordAt(last - back, w)) break;
            // BCF f,b: 01 00bb bfff ffff; BSF: 01 01bb bfff ffff; PCLATH is f 0x0A.
            const bool bsf = (w & 0x3C7F) == 0x140A, bcf = (w & 0x3C7F) == 0x100A;
            if (!bsf && !bcf) break;
            const unsigned bit = (w >> 7) & 7;
            if (bit != 3 && bit != 4) break;
            // PCLATH bit 3 is address bit 11 and bit 4 is address bit 12: 0x160A (BSF, bit 4) sets
            // 0x1000.
            const uint32_t mask = 1u << (bit + 8);
            to = bsf ? (to | mask) : (to & ~mask);
        }
    }
    return to < f.start || to > f.end;
}

uint32_t DebugInfo::lastInstruction(const Function& f) const {
    // Taking the highest record rather than f.end matters on PIC18, where a final two-word
    // instruction has its record at the first word.
    uint32_t last = f.start;
    bool found = false;
    for (const LineRecord& r : lines)
        if (r.address >= f.start && r.address <= f.end && (!found || r.address > last)) {
            last = r.address;
            found = true;
        }
    // Without a record in the range, the end is rounded down to an even address: an end of 0x1235
    // gives 0x1234.
    return found ? last : (f.end & ~1u);
}

}  // namespace zul::watch
