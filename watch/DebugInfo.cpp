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

constexpr size_t kBlock = 512;
constexpr size_t kIdSize = 19;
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
    const std::string& bytes_;
};

std::string lengthPrefixed(const uint8_t* p, size_t room) {
    const size_t n = std::min<size_t>(p[0], room - 1);
    return std::string(reinterpret_cast<const char*>(p + 1), n);
}

// "?", the scope prefix "function." and "?Unused" are the symbol table's; the name is what follows.
std::string plainName(std::string name) {
    if (name == "?Unused") return "";
    if (!name.empty() && name[0] == '?') name.erase(0, 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

void addDefine(DebugInfo& info, const std::string& text) {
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
    if (code.size() < 5) return;
    if (code[1] == 8 || code[1] == 16) info.pointerBits = static_cast<uint8_t>(code[1]);
    takeWidths(info, typeCodeWidth(code[2]), typeCodeWidth(code[3]), typeCodeWidth(code[4]));
}

void finish(DebugInfo& info) {
    std::stable_sort(info.functions.begin(), info.functions.end(),
                     [](const Function& a, const Function& b) { return a.start < b.start; });
}

}  // namespace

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
    for (uint32_t d = 0; !visited.count(d); firstDirectory = false) {
        visited.insert(d);
        const uint8_t* dir = blocks.block(d);
        if (dir[451] != 1) throw DebugFileError("block " + std::to_string(d) + " is no directory block");
        const uint32_t high = uint32_t(u16(dir + 439)) << 16;
        if (firstDirectory) {
            for (uint32_t b : blocks.table(dir, 430, 432)) {
                const uint8_t* p = blocks.block(b);
                for (size_t slot = 0; slot < 8; ++slot)
                    if (p[slot * 64] != 0) shortNames.push_back(lengthPrefixed(p + slot * 64, 64));
            }
            for (uint32_t b : blocks.table(dir, 462, 464)) {
                const uint8_t* p = blocks.block(b);
                for (size_t pos = 0; pos < kBlock && p[pos] != 0;) {
                    const size_t n = p[pos];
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
        if (f.start == 0xFFFF || f.start == 0xFFFE || f.end < f.start) continue;
        if (const Identifier* e = info.find(f.id)) f.name = e->name;
        info.functions.push_back(f);
    }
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
    std::map<uint32_t, uint32_t> listLineOf;
    for (const coff_lstlineno& l : ext.listLines) listLineOf.emplace(l.l_paddr, l.l_lstlnno);
    for (uint32_t k = 0; k < coff.SectionCount(); ++k)
        for (const coff_lineno& l : coff.GetSection(k).lineNumbers) {
            auto f = fileOfSymbol.find(l.l_srcndx);
            auto listed = listLineOf.find(l.l_paddr);
            info.lines.push_back({f == fileOfSymbol.end() ? uint16_t(0) : f->second, l.l_lnno,
                                  listed == listLineOf.end() ? 0u : listed->second, l.l_paddr});
        }

    // The identifier block follows the function records; it is ours and not described by the header.
    const std::string bytes = ReadWholeFile(fileName);
    const uint64_t blockAt =
        uint64_t(ext.headerPosition) + 26 + 8ull * ext.listLines.size() + 9ull * ext.functions.size();
    if (ext.headerPosition < 0 || !InsideFile(blockAt, 4, bytes.size()))
        throw DebugFileError("the identifier block is missing");
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const uint32_t records = u32(p + blockAt);
    if (!InsideFile(blockAt + 4, uint64_t(records) * 61, bytes.size()) || records > 0xFFFF - kFirstId)
        throw DebugFileError("the identifier block is cut short");
    for (uint32_t k = 0; k < records; ++k) {
        const uint8_t* r = p + blockAt + 4 + size_t(k) * 61;
        Identifier e = UnpackIdentifier(r + 42, static_cast<uint16_t>(kFirstId + k));
        e.name.assign(reinterpret_cast<const char*>(r + 1), std::min<size_t>(r[0], 40));
        info.identifiers[e.id] = e;
    }
    for (Function& f : info.functions)
        for (const auto& [id, e] : info.identifiers)
            if (e.kind == kind::Proc && e.name == f.name) {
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
    const Function* best = nullptr;
    for (const Function& f : functions)
        if (f.start <= address && address <= f.end && (!best || f.end - f.start < best->end - best->start)) best = &f;
    return best;
}

const LineRecord* DebugInfo::lineAt(uint32_t address) const {
    for (const LineRecord& r : lines)
        if (r.address == address) return &r;
    return nullptr;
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
        if (r.file == file && r.line == line && (!found || r.address < address)) {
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
        if (r.file == file && r.line <= line && (!best || r.line > best->line)) best = &r;
    if (!best) return nullptr;
    uint32_t address = best->address;
    addressOfLine(best->file, best->line, address);
    return functionAt(address);
}

uint32_t DebugInfo::lastInstruction(const Function& f) const {
    uint32_t last = f.start;
    bool found = false;
    for (const LineRecord& r : lines)
        if (r.address >= f.start && r.address <= f.end && (!found || r.address > last)) {
            last = r.address;
            found = true;
        }
    return found ? last : (f.end & ~1u);
}

}  // namespace zul::watch
