// The symbols of the .cof file: source files, functions and their blocks, variables with their
// types, tags, labels and list directives, from the line map's annotations and the identifier
// table; line numbers and list-line records on the way.
#include "CoffGenerator.h"

#include "IdentifierTable.h"
#include "IdRomInfo.h"
#include "LinkedProgram.h"
#include "ProgramMemory.h"
#include "SourceReader.h"
#include "UserNames.h"

#include <map>
#include <utility>

namespace zul::compiler {

using namespace coff;

namespace {

// Requests on the stack of open functions and blocks.
constexpr uint8_t kFunctionAux = 0;
// AddBlockEnd tells only kFunctionId apart from the other kinds. An aux kind carries the index of
// an entry whose end field is still open.
constexpr uint8_t kBlockAux = 1;
constexpr uint8_t kFunctionId = 3;

// The section number of symbols that have no address in a section, such as files, tags and list
// directives.
constexpr int16_t kDebugSection = -2;
// COFF basic types, kept in the low four bits of a type word; EncodeType puts the derivations
// above them.
constexpr uint16_t kTypeStruct = 8;
constexpr uint16_t kTypeUnion = 9;
constexpr uint16_t kTypeEnum = 10;
constexpr uint16_t kTypeUnsignedChar = 12;

// An auxiliary entry with one field set at a byte offset: 32 bits if wide, else 16, where a larger
// value loses its high bits.
CoffSymbolEntry auxWith(size_t offset, uint32_t value, bool wide) {
    CoffSymbolEntry aux;
    wide ? aux.setU32(offset, value) : aux.setU16(offset, static_cast<uint16_t>(value));
    return aux;
}

// The line goes at offset 4. In the entries of .bf and .bb, offset 12 is left for AddBlockEnd to
// fill with an end index.
CoffSymbolEntry lineAux(uint16_t line) { return auxWith(4, line, false); }

bool has(const ID_ENTRY& e, int bit) { return (e.attributes & AttributeBit(bit)) != 0; }

}  // namespace

// The index counts auxiliary entries too, as COFF does. Other entries store these indexes, so
// symbols are only appended here; an insertion or removal would shift what they point to.
uint32_t TCoffGenerator::AddEntry(const CoffSymbolEntry& entry) {
    symbols_.push_back(entry);
    return static_cast<uint32_t>(symbols_.size() - 1);
}

uint32_t TCoffGenerator::AddString(const std::string& text) {
    // Offsets include the four-byte length that opens a COFF string table but is not in strings_:
    // the first string is at 4, and after "main.c" with its zero byte the next is at 11.
    const auto offset = static_cast<uint32_t>(strings_.size() + 4);
    strings_ += text;
    strings_ += '\0';
    return offset;
}

void TCoffGenerator::SetName(NameField& field, const std::string& name) {
    field = EncodeName(name, [this](const std::string& text) { return AddString(text); });
}

// numaux is only recorded here. The caller must add just that many auxiliary entries right after,
// or a reader takes the next symbol for one of them.
uint32_t TCoffGenerator::AddSymbol(const std::string& name, uint32_t value, int16_t section, uint16_t type,
                                   uint8_t sclass, uint8_t numaux) {
    NameField field;
    SetName(field, name);
    return AddEntry(MakeSymbolEntry(field, value, section, type, sclass, numaux));
}

std::string TCoffGenerator::UserName(uint16_t id) const {
    const ID_ENTRY& e = linked_.identifiers().entry(id);
    return e.name == kNoName ? std::string() : linked_.userNames().GetUserIdName(e.name);
}

// The line map with the include ends moved to the last record of the ended file and the records
// of prototypes dropped; after the main file's end only program words follow.
std::vector<LINE_MAP_RECORD> TCoffGenerator::ReadLineMap() {
    std::vector<LINE_MAP_RECORD> list;
    // Stack of open source files with the main file, number 0, at the bottom; the first loop stops
    // once it is empty.
    std::vector<uint8_t> files{0};
    // Counts open includes of a file by itself. Their 'E' records stay where they stand, since no
    // change of file number shows where such an include ends.
    unsigned sameFileIncludes = 0;
    bool waitingForFirstInclude = true;
    // The file of an include's end not yet marked (a plain flag and number: GCC 12 takes an
    // std::optional's value here for one read before it is set).
    bool endPending = false;
    uint8_t endedFile = 0;
    LINE_MAP_RECORD record;
    while (linked_.lineMap().NextLineMapRecord(record)) {
        bool keep = true;
        switch (record.annotationMark) {
        case 'I':
            // Until include number 1 arrives, other 'I' records are dropped and do not go on the
            // stack.
            if (waitingForFirstInclude && record.annotationNumber != 1) {
                keep = false;
                break;
            }
            waitingForFirstInclude = false;
            if (files.back() == record.annotationNumber) ++sameFileIncludes;
            files.push_back(static_cast<uint8_t>(record.annotationNumber));
            break;
        case 'E':
            if (!files.empty()) files.pop_back();
            if (sameFileIncludes > 0) {
                --sameFileIncludes;
                break;
            }
            // Only one end can wait. If another comes first, the earlier one goes on the last
            // record so far.
            if (endPending && !list.empty()) list.back().annotationMark = 'E';
            endPending = true;
            endedFile = record.sourceFile;
            // The mark is blanked, or BuildSymbols would close the file here and again at the
            // record that gets the 'E' later.
            record.annotationMark = ' ';
            break;
        case 'P': {
            // The prototype's records go; a program word listed under it stays, without a mark.
            std::optional<LINE_MAP_RECORD> code;
            // Goes back through the nearest 'f', where the prototype starts. As the walk runs
            // backwards, code ends up as the earliest program word among the dropped records.
            while (!list.empty()) {
                const char mark = list.back().annotationMark;
                if (list.back().codeFlag) code = list.back();
                list.pop_back();
                if (mark == 'f') break;
            }
            if (code) {
                code->annotationMark = ' ';
                code->annotationNumber = 0;
                list.push_back(*code);
            }
            keep = false;
            break;
        }
        default:
            break;
        }
        if (!keep) continue;
        list.push_back(record);
        // An include's end waits for the first record of another file: the code records of the
        // ended file's last line still belong to it.
        if (endPending && files.empty()) {
            // The main file has ended, so there is no other file to wait for and the end goes on
            // this very record.
            list.back().annotationMark = 'E';
            endPending = false;
        } else if (endPending && record.sourceFile != endedFile && list.size() > 1) {
            // The record just added is the first from another file, so the one before it closes
            // the include: with source files 1, 1, 0 the second 1 gets the 'E'.
            list[list.size() - 2].annotationMark = 'E';
            endPending = false;
        }
        if (files.empty()) break;
    }
    // The program words listed after the main file's end (the end of main, the code of functions
    // placed there) keep their lines; nothing else there counts.
    while (linked_.lineMap().NextLineMapRecord(record)) {
        if (!record.codeFlag) continue;
        // Blank marks keep BuildSymbols from opening functions or files after the main file's end.
        record.annotationMark = ' ';
        record.annotationNumber = 0;
        list.push_back(record);
    }
    return list;
}

void TCoffGenerator::BuildSymbols() {
    const SourceReader& reader = linked_.reader();
    // Indexes of the open files' .file entries. The 0 at the bottom is a filler, so a size above 1
    // means that a file is still open.
    std::vector<uint32_t> files{0, AddFile(reader.fileName(0), 0)};
    // A program word's line number names the .file entry of the source file the word comes from
    // (its latest entry), whichever file the symbol table is in at that record.
    std::vector<uint8_t> fileNumbers{0, 0};
    std::map<uint8_t, uint32_t> fileEntry{{0, files.back()}};
    // Runs after the main .file entry, so these procedures fall in that file's part of the table,
    // ahead of the source's own functions.
    AddGeneratedProcedures();
    // Set from a function's 'f' to its outermost '}'. Only whether it is set matters, not the
    // index.
    std::optional<uint32_t> function;
    unsigned blockDepth = 0;
    std::optional<std::pair<uint32_t, uint32_t>> lastWord;  // (address, listing line)
    for (const LINE_MAP_RECORD& r : ReadLineMap()) {
        const uint16_t number = r.annotationNumber;
        switch (r.annotationMark) {
        case 'I':
            // Files do not nest in the table: the outer one is closed before the include opens,
            // and 'E' opens it again. A main.c that includes a.h gives main.c, .eof, a.h, .eof,
            // main.c.
            if (files.size() > 1) AddEndOfFile();
            files.push_back(AddFile(reader.fileName(static_cast<uint8_t>(number)), r.sourceLine));
            fileNumbers.push_back(static_cast<uint8_t>(number));
            fileEntry[static_cast<uint8_t>(number)] = files.back();
            break;
        case 'E':
            files.pop_back();
            fileNumbers.pop_back();
            // Only the filler is left, so the main file is ending; the bit tags must come before
            // its .eof.
            if (files.size() == 1) ResolveBitVariables();
            AddEndOfFile();
            if (files.size() > 1) {
                const uint32_t current = files.back();
                // Reopens the outer file with a copy of its .file symbol and of the aux next to
                // it. Program words that follow refer to the copy, hence the update of files and
                // fileEntry.
                files.back() = AddEntry(symbols_[current]);
                AddEntry(symbols_[current + 1]);
                fileEntry[fileNumbers.back()] = files.back();
            }
            break;
        case 'L':
            AddLabel(number);
            break;
        case 'T':
            AddTag(number, false);
            break;
        case 'V':
            AddVariable(number, function.has_value(), false);
            break;
        case 'X':
            AddListDirective(number, r.sourceLine);
            break;
        case 'f': {
            const int64_t index = AddFunction(number, r.sourceLine);
            // A function without an identifier or an address range leaves this unset, so its
            // braces are skipped and push nothing on requests_.
            function = index < 0 ? std::nullopt : std::optional<uint32_t>(static_cast<uint32_t>(index));
            blockDepth = 0;
            break;
        }
        case '{':
            if (function) {
                AddBlockBegin(r.sourceLine, number);
                ++blockDepth;
            }
            break;
        case '}':
            if (function && blockDepth > 0) {
                // At depth 1 the brace closes the function body, which makes AddBlockEnd write .ef
                // as well.
                AddBlockEnd(r.sourceLine, number, blockDepth == 1);
                if (--blockDepth == 0) function.reset();
            }
            break;
        default:
            break;
        }
        // A word that several marked records repeat counts once.
        if (r.codeFlag && lastWord != std::pair(r.codeAddress, r.listingLine)) {
            lastWord = std::pair(r.codeAddress, r.listingLine);
            const uint32_t b = CoffAddress(r.codeAddress);
            const auto entry = fileEntry.find(r.sourceFile);
            // A source file that has no entry yet falls back to the file open now.
            const uint32_t source = entry != fileEntry.end() ? entry->second : files.back();
            // A word of no line (in a routine the compiler made, named by its own function symbol)
            // gets no line number; the listing still shows it.
            if (const int16_t n = FindSectionNumber(b, section_flag::Code); n != 0 && r.sourceLine != 0)
                sections_[n - 1].lines.push_back({.l_srcndx = source, .l_lnno = r.sourceLine, .l_paddr = b});
            if (r.listedFlag) listLines_.push_back({r.listingLine, b});
        }
    }
    // A file is still open here only if the main file's end was not marked; the pending bit
    // variables need their tags all the same.
    if (files.size() > 1) ResolveBitVariables();
}

// Procedures the compiler made ("@cinit" and the like): a function with its own identifiers and
// one block over its code.
void TCoffGenerator::AddGeneratedProcedures() {
    IdentifierTable& ids = linked_.identifiers();
    ProcedureAddressRecord range;
    // Range numbers start at 1, and the first one not found ends the loop.
    for (uint32_t n = 1; linked_.programMemory().GetLineAddressRange(n, range); ++n) {
        if (!ids.IsDeclaredId(range.function) || UserName(range.function).rfind('@', 0) != 0) continue;
        if (AddFunction(ids.entry(range.function).name, 0) < 0) continue;
        // The procedure's own identifiers follow it directly, so the first one of another scope
        // ends the walk.
        for (uint16_t id = range.function + 1; ids.IsDeclaredId(id) && ids.entry(id).scope == range.function; ++id)
            AddVariable(id, true, true);
        // The range is in COFF units, but AddBlockBegin takes word addresses and converts them
        // again: with a unit of 2, 0x200 goes in as 0x100 and comes out as 0x200.
        AddBlockBegin(0, range.start / coffUnit_);
        AddBlockEnd(0, range.end / coffUnit_, true);
    }
}

// Answers the index of the .file symbol. Its aux is at the next index, which BuildSymbols counts
// on when it reopens a file; it holds the name's string offset at 0 and the include line at 4.
uint32_t TCoffGenerator::AddFile(const std::string& name, uint16_t line) {
    const uint32_t index = AddSymbol(".file", 0, kDebugSection, 0, storage_class::File, 1);
    CoffSymbolEntry aux = auxWith(0, AddString(name), true);
    aux.setU32(4, line);
    AddEntry(aux);
    return index;
}

void TCoffGenerator::AddEndOfFile() { AddSymbol(".eof", 0, kDebugSection, 0, storage_class::EndOfFile, 0); }

void TCoffGenerator::AddListDirective(uint16_t on, uint16_t line) {
    // The value field carries the source line, not an address.
    AddSymbol(on == 0 ? ".nolist" : on == 1 ? ".list" : "", line, kDebugSection, 0, storage_class::List, 0);
}

// A goto label: its code address.
void TCoffGenerator::AddLabel(uint16_t id) {
    IdentifierTable& ids = linked_.identifiers();
    if (!ids.IsDeclaredId(id)) return;
    const int64_t word = linked_.programMemory().LabelImageAddress(ids.entry(id).location);
    // A label with no place in the image comes back negative and is written with address 0.
    const uint32_t value = CoffAddress(word < 0 ? 0 : static_cast<uint32_t>(word));
    AddSymbol(UserName(id), value, FindSectionNumber(value, section_flag::Code), 0, storage_class::Label, 0);
}

// Opens a function: its symbol with aux, then .bf with aux. Answers -1, with nothing added, if the
// name has no identifier or the identifier has no range.
int64_t TCoffGenerator::AddFunction(uint16_t name, uint16_t line) {
    const uint16_t id = linked_.identifiers().FindIdentifierAnyScope(name);
    if (id == 0) return -1;
    const std::vector<FuncRange*> ranges = functions_.FindById(id);
    if (ranges.empty()) return -1;
    const TypeCode type = EncodeType(id, true);
    // Ranges come sorted by start. The source's blocks go with the lowest one, and AddBlockEnd
    // copies the finished group for the others.
    const uint32_t start = ranges.front()->start;
    const int16_t s = FindSectionNumber(start, section_flag::Code);
    // One aux is for the end index; a second follows if the return type needs its own.
    const uint32_t index = AddSymbol(UserName(id), start, s, type.type, storage_class::External, type.aux ? 2 : 1);
    ranges.front()->symbolIndex = index;
    // The blank aux gets its end index in AddBlockEnd. The requests are pushed as function aux,
    // .bf aux, identifier, and come back in reverse once the blocks above them are closed.
    requests_.emplace_back(kFunctionAux, AddEntry(CoffSymbolEntry{}));
    if (type.aux) AddEntry(*type.aux);
    AddSymbol(".bf", start, s, 0, storage_class::Function, 1);
    requests_.emplace_back(kBlockAux, AddEntry(lineAux(line)));
    requests_.emplace_back(kFunctionId, id);
    return index;
}

void TCoffGenerator::AddBlockBegin(uint16_t line, uint32_t wordAddress) {
    const uint32_t b = CoffAddress(wordAddress);
    AddSymbol(".bb", b, FindSectionNumber(b, section_flag::Code), 0, storage_class::Block, 1);
    // Stays on the stack until the matching .eb is written, so nested blocks close innermost
    // first.
    requests_.emplace_back(kBlockAux, AddEntry(lineAux(line)));
}

void TCoffGenerator::AddBlockEnd(uint16_t line, uint32_t wordAddress, bool outermost) {
    const uint32_t c = CoffAddress(wordAddress);
    const int16_t s = FindSectionNumber(c, section_flag::Code);
    AddSymbol(".eb", c, s, 0, storage_class::Block, 1);
    const uint32_t ebAux = AddEntry(lineAux(line));
    auto pop = [&]() -> std::optional<std::pair<uint8_t, uint32_t>> {
        if (requests_.empty()) return std::nullopt;
        const auto request = requests_.back();
        requests_.pop_back();
        return request;
    };
    // The innermost open block is on top of the stack. Its end field at offset 12 can be filled
    // only now that .eb has an index.
    if (const auto block = pop(); block && block->first != kFunctionId) symbols_[block->second].setU32(12, ebAux);
    if (!outermost) return;
    // With the body's block popped, the identifier pushed by AddFunction is next on the stack.
    const auto id = pop();
    if (!id || id->first != kFunctionId) return;
    const std::vector<FuncRange*> ranges = functions_.FindById(static_cast<uint16_t>(id->second));
    if (ranges.empty()) return;
    // The end address comes from the function's range, not from the closing brace.
    AddSymbol(".ef", ranges.front()->end, s, 0, storage_class::Function, 1);
    AddEntry(lineAux(line));
    std::optional<uint32_t> last;
    // Pops the .bf aux, then the function aux; both get the index past the .ef aux. With the
    // function at 10 and one block, .bf is at 12, .bb 14, .eb 16 and .ef 18, so entries 13 and 11
    // get 20 and last is 11.
    for (int i = 0; i < 2; ++i)
        if (const auto request = pop(); request && request->first != kFunctionId) {
            symbols_[request->second].setU32(12, static_cast<uint32_t>(symbols_.size()));
            last = request->second;
        }
    // The function symbol sits just before its aux, at last - 1; an index of 0 would wrap around.
    if (!last || *last == 0) return;
    for (size_t r = 1; r < ranges.size(); ++r)
        ranges[r]->symbolIndex = CopyFunctionGroup(*last - 1, ranges[r]->start, ranges[r]->end);
}

// A copy of a function's symbols (function, aux, .bf, aux, ..., .ef, aux) for another of its ranges.
uint32_t TCoffGenerator::CopyFunctionGroup(uint32_t f, uint32_t start, uint32_t end) {
    const auto first = static_cast<uint32_t>(symbols_.size());
    // The end of the part to copy is fixed first, as AddEntry makes symbols_ longer during the
    // loop.
    const auto original = static_cast<uint32_t>(symbols_.size());
    for (uint32_t i = f; i < original; ++i) {
        CoffSymbolEntry e = symbols_[i];
        const bool endOfFunction = i >= f + 4 && e.name() == NameField{'.', 'e', 'f'};
        if (i == f || i == f + 2) e.set_n_value(start);
        if (endOfFunction) e.set_n_value(end);
        AddEntry(e);
        // The first .ef, with its aux, ends the group, so a later copy does not run on into an
        // earlier one.
        if (endOfFunction) {
            if (i + 1 < original) AddEntry(symbols_[i + 1]);
            break;
        }
    }
    return first;
}

// The type word has the basic type in bits 0 to 3 and two-bit derivations above it, outermost
// first: 1 pointer, 2 function, 3 array. A function returning a pointer to basic type 12 collects
// 0x20, 0x40 and 0x0C, which makes 0x6C.
TCoffGenerator::TypeCode TCoffGenerator::EncodeType(uint16_t id, bool function) {
    IdentifierTable& ids = linked_.identifiers();
    TypeCode result;
    unsigned derived = 0;
    auto add = [&](uint16_t d) {
        // Six derivations fill the 16 bits, since 4 + 2 * 6 = 16; deeper ones are dropped.
        if (derived < 6) result.type = static_cast<uint16_t>(result.type | d << (4 + 2 * derived++));
    };
    if (function) add(2);
    CoffSymbolEntry array;
    unsigned dimensions = 0;
    auto dimension = [&](uint16_t count) {
        add(3);
        // Five counts fit, at offsets 8 to 16 of the 18-byte entry. A sixth dimension still goes
        // to add, but its count is not kept.
        if (dimensions < 5) array.setU16(8 + 2 * dimensions++, count);
    };
    uint16_t current = id;
    ID_ENTRY e = ids.entry(id);
    // Follows the chain of types down to a built-in one; the limit ends the walk if types refer to
    // each other in a circle.
    for (unsigned depth = 0; depth < 64; ++depth) {
        if (has(e, id_attr::Array)) {
            if (!result.arrayAux) {
                result.arrayAux = true;
                // The size in bytes comes from the first array level met; deeper levels leave it
                // alone.
                array.setU16(6, static_cast<uint16_t>(ids.GetIdBitSize(current) / 8));
            }
            dimension(e.entries);
            // Further dimensions are entries of their own right after their owner; the first of
            // another kind or parent ends them.
            for (uint16_t sub = current + 1;
                 ids.IsDeclaredId(sub) && ids.entry(sub).kind == id_kind::Subs && ids.entry(sub).parent == current;
                 ++sub)
                dimension(ids.entry(sub).entries);
        }
        // Comes after the array test, so an array of pointers has the array as its outer
        // derivation: 0x30, then 0x40.
        if (has(e, id_attr::Ptr) || (e.type & type_code::PointerFlag)) add(1);
        const uint16_t next = e.type & ~type_code::PointerFlag;
        // Codes below Void are built-in types; from there on the number is used as the identifier
        // of another type.
        if (next < type_code::Void) break;
        // Keeps the derivations found so far, without a basic type or a tag.
        if (!ids.IsDeclaredId(next)) {
            if (result.arrayAux) result.aux = array;
            return result;
        }
        current = next;
        e = ids.entry(next);
    }
    bool tag = true;
    uint16_t basic = 0;
    if (e.kind == id_kind::Type && has(e, id_attr::Enum))
        basic = kTypeEnum;
    else if (e.kind == id_kind::Stru)
        basic = kTypeStruct;
    else if (e.kind == id_kind::Unio)
        basic = kTypeUnion;
    else {
        tag = false;
        const uint16_t code = e.type & ~type_code::PointerFlag;
        static const uint16_t kBasic[] = {0, 12, 12, 12, 12, 12, 12, 12, 12, 2, 14, 4, 15, 5, 6};
        // A code beyond the table gets basic type 0.
        basic = code < std::size(kBasic) ? kBasic[code] : 0;
    }
    result.type = static_cast<uint16_t>(result.type | basic);
    result.isBit = !tag && (e.type & ~type_code::PointerFlag) == type_code::Bit;
    if (result.arrayAux) {
        // The array aux wins: a tag aux is made only for a type without an array level, and
        // callers tell the two apart by arrayAux.
        result.aux = array;
    } else if (tag) {
        CoffSymbolEntry aux;
        // The tag must be in tags_ by now, or FindTag's -1 is stored as 0xFFFFFFFF.
        aux.setU32(0, static_cast<uint32_t>(FindTag(current)));
        aux.setU16(6, static_cast<uint16_t>(ids.GetIdBitSize(current) / 8));
        result.aux = aux;
    }
    return result;
}

int64_t TCoffGenerator::FindTag(uint16_t type) const {
    for (const auto& [id, index] : tags_)
        if (id == type) return index;
    return -1;
}

void TCoffGenerator::AddVariable(uint16_t id, bool inFunction, bool anonymousAllowed) {
    ID_ENTRY e;
    if (!GetIdRomInfo(linked_, id, e)) return;
    std::string name = UserName(id);
    if (e.name == kNoName) {
        if (!anonymousAllowed) return;
        name = "_invar" + std::to_string(anonymousVariables_++);
    }
    if (e.location == kNotPlaced) return;
    IdentifierTable& ids = linked_.identifiers();
    uint32_t value = e.location;
    int16_t section = 0;
    if (ids.IsConstId(id)) {
        // Constants lie in program memory, so their address is converted and a code section looked
        // up. Other variables keep their location as the value and take the uninitialized data
        // section.
        value = CoffAddress(e.location);
        section = FindSectionNumber(value, section_flag::Code);
    } else {
        section = FindSectionNumber(0, section_flag::UninitializedData);
    }
    TypeCode type = EncodeType(id, false);
    uint8_t sclass = 0;
    if (e.kind == id_kind::Var || e.kind == id_kind::Para)
        sclass = inFunction ? storage_class::Static : storage_class::External;
    else if (e.kind == id_kind::Stru)
        sclass = storage_class::StructTag;
    else if (e.kind == id_kind::Unio)
        sclass = storage_class::UnionTag;
    else if (has(e, id_attr::Enum))
        sclass = storage_class::EnumTag;
    std::optional<CoffSymbolEntry> tagAux = type.arrayAux ? std::nullopt : type.aux;
    const std::optional<CoffSymbolEntry> arrayAux = type.arrayAux ? type.aux : std::nullopt;
    std::optional<uint8_t> bit;
    if (type.isBit) {
        // The location of a bit variable counts bits: 259 is bit 3 of byte 32.
        bit = static_cast<uint8_t>(e.location % 8);
        value = e.location / 8u;
        // A bit is described as a one-byte structure with bit fields. Clearing only the low four
        // bits keeps the derivations.
        type.type = static_cast<uint16_t>((type.type & 0xFFF0) | kTypeStruct);
        tagAux = auxWith(6, 1, false);
    }
    // Must match the AddEntry calls below; a bit array has both entries, the tag first.
    const auto numaux = static_cast<uint8_t>((tagAux ? 1 : 0) + (arrayAux ? 1 : 0));
    AddSymbol(name, value, section, type.type, sclass, numaux);
    if (tagAux) {
        const uint32_t aux = AddEntry(*tagAux);
        // The tag has no index yet; ResolveBitVariables stores it at offset 0 of this aux.
        if (bit) pendingBits_.emplace_back(*bit, aux);
    }
    if (arrayAux) AddEntry(*arrayAux);
}

// Makes the tag of a bit position at its first use and shares it among the variables at that
// position. Positions come from a location modulo 8, so they fit the eight slots.
void TCoffGenerator::ResolveBitVariables() {
    std::array<int64_t, 8> tags;
    tags.fill(-1);
    for (const auto& [bit, aux] : pendingBits_) {
        if (tags[bit] < 0) tags[bit] = AddBitTag(bit);
        symbols_[aux].setU32(0, static_cast<uint32_t>(tags[bit]));
    }
    pendingBits_.clear();
}

// A one-byte structure with fields from bit0 up to the given bit. For bit 2 with the tag at 40,
// the fields are at 42, 43 and 44, the last one's aux at 45, .eos at 46 and its aux at 47, so the
// tag's end index becomes 48.
uint32_t TCoffGenerator::AddBitTag(uint8_t bit) {
    const uint32_t tag =
        AddSymbol(".tbit" + std::to_string(bit), 0, kDebugSection, kTypeStruct, storage_class::StructTag, 1);
    const uint32_t tagAux = AddEntry(auxWith(6, 1, false));
    for (uint8_t b = 0; b <= bit; ++b) {
        AddSymbol("bit" + std::to_string(b), b, kDebugSection, kTypeUnsignedChar, storage_class::Field,
                  b == bit ? 1 : 0);
        if (b == bit) AddEntry(auxWith(6, 1, false));
    }
    AddSymbol(".eos", 1, kDebugSection, 0, storage_class::EndOfStruct, 1);
    CoffSymbolEntry eos = auxWith(0, tag, true);
    eos.setU16(6, 1);
    AddEntry(eos);
    symbols_[tagAux].setU32(12, static_cast<uint32_t>(symbols_.size()));
    return tag;
}

// A structure, union or enumeration with its members, nested types first; answers the first id
// after the type's entries.
uint16_t TCoffGenerator::AddTag(uint16_t type, bool walkOnly) {
    IdentifierTable& ids = linked_.identifiers();
    if (!ids.IsDeclaredId(type)) return type;
    auto member = [&](uint16_t id) {
        return ids.entry(id).kind == id_kind::Elem || ids.entry(id).kind == id_kind::Cons;
    };
    // The type's entries follow it directly and name it as parent; the first that does not ends
    // the list.
    auto inside = [&](uint16_t id) {
        return ids.IsDeclaredId(id) && ids.entry(id).parent == type && ids.entry(id).kind != id_kind::Proc;
    };
    // First pass: nested types write their whole tags before this one starts, so the entries do
    // not mix and EncodeType finds them. The recursive call answers the id after the nested type,
    // which moves the loop on.
    uint16_t next = type + 1;
    while (inside(next)) next = member(next) ? static_cast<uint16_t>(next + 1) : AddTag(next, walkOnly);
    if (walkOnly) return next;

    const ID_ENTRY& t = ids.entry(type);
    const uint8_t sclass = t.kind == id_kind::Stru   ? storage_class::StructTag
                           : t.kind == id_kind::Unio ? storage_class::UnionTag
                                                     : storage_class::EnumTag;
    const uint32_t bytes = ids.GetIdBitSize(type) / 8;
    // Noted before the members are encoded, so a member that points to the type itself finds its
    // tag. The index is that of the symbol added below.
    tags_.emplace_back(type, static_cast<uint32_t>(symbols_.size()));
    std::string name = UserName(type);
    // The first nameless type becomes ".1fake", the next ".2fake".
    if (t.name == kNoName) name = "." + std::to_string(++fakeTags_) + "fake";
    const uint32_t tag = AddSymbol(name, 0, kDebugSection, 0, sclass, 1);
    const uint32_t tagAux = AddEntry(auxWith(6, bytes, false));
    for (uint16_t m = type + 1; inside(m);) {
        if (!member(m)) {
            // Second pass: nested types were written in the first one, so they are only stepped
            // over.
            m = AddTag(m, true);
            continue;
        }
        const ID_ENTRY& e = ids.entry(m);
        const TypeCode code = EncodeType(m, false);
        const uint16_t base = e.type & ~type_code::PointerFlag;
        // For a bit field the value is its position in bits, and the aux holds its width in bits,
        // not bytes.
        if (base >= type_code::Bit && base < type_code::Byte) {
            AddSymbol(UserName(m), e.location, kDebugSection, code.type, storage_class::Field, 1);
            AddEntry(auxWith(6, ids.GetIdBitSize(m), false));
        } else {
            const uint8_t memberClass = sclass == storage_class::StructTag  ? storage_class::MemberOfStruct
                                        : sclass == storage_class::UnionTag ? storage_class::MemberOfUnion
                                                                            : storage_class::MemberOfEnum;
            // A structure member's location is in bits, so 24 becomes byte offset 3. Union members
            // start at 0, and for an enumeration the location is the constant's value.
            const uint32_t value = sclass == storage_class::StructTag  ? e.location / 8u
                                   : sclass == storage_class::UnionTag ? 0u
                                                                       : e.location;
            AddSymbol(UserName(m), value, kDebugSection, code.type, memberClass, code.aux ? 1 : 0);
            if (code.aux) AddEntry(*code.aux);
        }
        ++m;
    }
    AddSymbol(".eos", bytes, 0, 0, storage_class::EndOfStruct, 1);
    CoffSymbolEntry eos = auxWith(0, tag, true);
    eos.setU16(6, static_cast<uint16_t>(bytes));
    AddEntry(eos);
    // The end index is one past the .eos aux, so a reader can skip the whole tag.
    symbols_[tagAux].setU32(12, static_cast<uint32_t>(symbols_.size()));
    return next;
}

}  // namespace zul::compiler
