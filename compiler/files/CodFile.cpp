// Gathering what the ".cod" file describes and writing it.
#include "CodFile.h"

#include "CodFileImage.h"
#include "CompilerVersion.h"
#include "EncodedProgram.h"
#include "FilePaths.h"
#include "IdentifierTable.h"
#include "IdRomInfo.h"
#include "LineMap.h"
#include "LinkedProgram.h"
#include "MapFile.h"
#include "Preprocessor.h"
#include "ProgramMemory.h"
#include "RomData.h"
#include "SelectedPart.h"
#include "SourceReader.h"
#include "Target.h"
#include "Types.h"
#include "UserNames.h"
#include "WrittenFile.h"

#include <ctime>
#include <optional>

namespace zul::compiler {

namespace {

constexpr size_t kIdentifierGroup = 220;  // pending bytes that make a 0x300 record
// An entry is 12 bytes and a record goes out once the limit is passed: 18 entries make 216 bytes
// and stay pending, the 19th makes 228 and sends them.
constexpr size_t kRangeGroup = 227;       // pending bytes that make a 0x501 record

// The symbol type of a variable or parameter by its base type.
uint8_t variableType(uint16_t baseType) {
    switch (baseType) {
    case type_code::SByte:
        return 2;
    case type_code::Word:
    case type_code::DWord:
        return 5;
    case type_code::SWord:
    case type_code::SDWord:
        return 3;
    case type_code::Float:
        return 0xFF;
    // Takes each type without a case of its own. CodSymbols deals with Bit before it calls this.
    default:
        return 4;
    }
}

// Writes the low byte first: 0x1234 with size 2 gives 34 12. The size must not exceed 4, the width
// of the value, and higher bytes beyond the size are dropped.
void appendLittleEndian(std::string& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i));
}

// Collects bytes and hands them on as one record each time more than `limit` are pending.
class RecordGroups {
public:
    // Keeps a reference to the caller's list, so the list must outlive this object. Records
    // appended elsewhere in the meantime stand between those added here.
    RecordGroups(std::vector<CodExtendedRecord>& records, uint16_t tag, size_t limit)
        : records_(records), tag_(tag), limit_(limit) {}
    void add(const std::string& bytes) {
        pending_ += bytes;
        // Tested after the append, so an entry is never divided between two records. A record can
        // therefore be longer than the limit by up to one entry less a byte.
        if (pending_.size() > limit_) flush();
    }
    // Must be called after the last add, since nothing else sends out a rest that stayed within
    // the limit. With nothing pending it adds no record.
    void flush() {
        if (!pending_.empty()) records_.push_back({tag_, pending_});
        pending_.clear();
    }

private:
    std::vector<CodExtendedRecord>& records_;
    uint16_t tag_;
    size_t limit_;
    std::string pending_;
};

// Program memory with the ROM data inside it laid over the encoded words; the bytes above it apart.
ProgramImage withRomData(const LinkedProgram& linked, std::map<uint32_t, uint8_t>& above) {
    ProgramImage image = EncodeProgramMemory(linked).image;
    const uint32_t memoryStart = linked.memoryStart();
    for (const ROM_DATA_RECORD& record : linked.romData().records()) {
        for (size_t i = 0; i < record.bytes.size(); ++i) {
            // ROM records are addressed relative to the start of program memory, in bytes. Two
            // bytes share a word, the even address in the low half and the odd one in the high
            // half.
            const uint32_t address = memoryStart + record.address + static_cast<uint32_t>(i);
            const uint32_t word = address / 2;
            // Bytes past the end of the image are kept under their full byte address, so one
            // record may lie partly in the image and partly in the map.
            if (word >= image.words.size()) {
                above[address] = record.bytes[i];
                continue;
            }
            // Clears what an unused word holds, so the half that gets no ROM byte reads 0: 0xAB at
            // an odd address gives 0xAB00. This must come before the word is marked used, as the
            // second byte of a pair then finds the mark and leaves the first in place.
            if (!image.used[word]) image.words[word] = 0;
            const unsigned shift = (address & 1) * 8;
            image.words[word] =
                static_cast<uint16_t>((image.words[word] & ~(0xFFu << shift)) | (uint32_t(record.bytes[i]) << shift));
            image.used[word] = true;
        }
    }
    return image;
}

std::string directorySourceName(const std::string& path) {
    // A path of up to 40 characters is kept whole. A longer one is reduced to its file name, which
    // is cut at 40 if need be.
    return (path.size() <= 40 ? path : FileNameOf(path)).substr(0, 40);
}

std::string processorName(const std::string& part) {
    // Drops the first three characters, so PIC18F452 becomes 18F452, unless the name starts with
    // S. The min keeps substr from throwing on a name shorter than three.
    const std::string name = !part.empty() && part[0] == 'S' ? part : part.substr(std::min<size_t>(3, part.size()));
    return name.substr(0, 8);
}

std::vector<CodLineSymbol> CodLineSymbols(const LinkedProgram& linked) {
    LineMap& map = linked.lineMap();
    const uint32_t unit = linked.target().constants().programAddressUnit();
    std::vector<CodLineSymbol> symbols;
    std::optional<uint32_t> lastListed;
    LINE_MAP_RECORD record;
    while (map.NextLineMapRecord(record)) {
        const bool listed = record.listedFlag != 0 && record.listingLine != lastListed;
        // A record that is neither newly listed nor code adds nothing. A second code record on the
        // same listing line is kept, but gets the NotListed flag below.
        if (!listed && record.codeFlag == 0) continue;
        if (listed) lastListed = record.listingLine;
        uint8_t flags = 0;
        if (record.blockStart) flags |= cod_line::BlockStart;
        if (record.byte15) flags |= cod_line::Reserved;
        if (!listed) flags |= cod_line::NotListed;
        if (!record.codeFlag) flags |= cod_line::NotCode;
        symbols.push_back({.file = record.sourceFile,
                           .flags = flags,
                           .line = record.sourceLine,
                           .address = record.codeAddress * unit});
    }
    return symbols;
}

std::vector<CodSymbol> CodSymbols(const LinkedProgram& linked) {
    const IdentifierTable& ids = linked.identifiers();
    const UserNames& names = linked.userNames();
    std::vector<CodSymbol> symbols;
    ID_ENTRY e;
    // GetIdRomInfo fills the entry and ends the loop by returning false. Each id passed gives
    // exactly one symbol, in id order, and an entry without any name becomes "?Unused" rather than
    // being left out.
    for (uint16_t id = kFirstId; GetIdRomInfo(linked, id, e); ++id) {
        CodSymbol symbol;
        symbol.name = ids.ScopePrefixOfId(e.scope) + (e.name == kNoName ? std::string() : names.GetUserIdName(e.name));
        if (symbol.name.empty()) symbol.name = "?Unused";
        if (e.kind == id_kind::Var || e.kind == id_kind::Para) {
            const uint16_t base = linked.types().BaseTypeOf(e.type);
            // A bit's location counts bits: the low three give the bit number, which goes into the
            // type, and the rest is the byte address. Location 0x43 gives type 0x94 and value 8.
            symbol.type = base == type_code::Bit ? static_cast<uint8_t>(0x91 + (e.location & 7)) : variableType(base);
            symbol.value = base == type_code::Bit ? e.location >> 3u : e.location;
        } else {
            // A goto label's entry holds the label's number: its address is where its code was placed
            // (none when the label's code was not kept).
            uint32_t labelAddress = 0;
            if (e.kind == id_kind::Labe)
                e.location = linked.placed().FindImageOfLabel(e.location, labelAddress)
                                 ? static_cast<uint16_t>(labelAddress)
                                 : kNotPlaced;
            symbol.type = e.kind == id_kind::Proc ? 0x2E : 0x8B;
            symbol.value = e.location * linked.target().constants().programAddressUnit();
        }
        // Overrides the type chosen above for entries of every kind. It has to follow the label
        // lookup, which may only then have set the location to kNotPlaced.
        if (e.location == kNotPlaced) symbol.type = 0x8B;
        symbols.push_back(symbol);
    }
    return symbols;
}

std::vector<CodExtendedRecord> CodExtendedRecords(const LinkedProgram& linked) {
    std::vector<CodExtendedRecord> records;
    records.push_back({1, "ZUL Inc. 2 " + linked.typeSettings() + linked.debugStreamAddresses()});
    const SourceReader& reader = linked.reader();
    // Each file gives two records numbered alike, its long name under 0x100 + n and its scope
    // changes under 0x200 + n. The list ends at the first missing entry or empty path.
    for (uint16_t n = 0; const SourceFileEntry* file = reader.GetSourceFileInfo(n); ++n) {
        if (file->path.empty()) break;
        records.push_back({static_cast<uint16_t>(0x100 + n), GetLongFileName(file->path)});
        records.push_back(
            {static_cast<uint16_t>(0x200 + n), std::string(file->scopeChanges.begin(), file->scopeChanges.end())});
    }
    const Preprocessor& preprocessor = linked.preprocessor();
    // Define texts are numbered from 1 and the first empty one ends the list.
    for (size_t n = 1; !preprocessor.GetDefineText(n).empty(); ++n)
        records.push_back({0x400, preprocessor.GetDefineText(n)});

    RecordGroups identifiers(records, 0x300, kIdentifierGroup);
    ID_ENTRY e;
    for (uint16_t id = kFirstId; GetIdRomInfo(linked, id, e); ++id) {
        // Entries are packed as GetIdRomInfo delivers them, so a label still has its number here
        // and not the address that CodSymbols works out.
        const auto packed = PackIdEntry(e);
        identifiers.add(std::string(packed.begin(), packed.end()));
    }
    // Sends the remaining identifiers before the first address range is added, which keeps the
    // 0x300 records together ahead of the 0x501 ones.
    identifiers.flush();

    RecordGroups ranges(records, 0x501, kRangeGroup);
    ProcedureAddressRecord range;
    for (uint32_t n = 1; linked.programMemory().GetLineAddressRange(n, range); ++n) {
        std::string bytes;
        appendLittleEndian(bytes, range.function, 2);
        appendLittleEndian(bytes, range.reference, 2);
        appendLittleEndian(bytes, range.start, 4);
        appendLittleEndian(bytes, range.end, 4);
        ranges.add(bytes);
    }
    ranges.flush();
    return records;
}

}  // namespace

// Creates the listed file first, then gathers the contents and writes them in one go. Kind 1 is
// listed as Debug/COD and other kinds as Debug/eCOD, but only kind 3 gets the extended records.
void WriteCodFile(const LinkedProgram& linked, const FileOutput& output, const std::string& basePath,
                  const std::string& sourceExtension, uint8_t kind) {
    std::string path = basePath + ".cod";
    if (!CreateListedFile(output, path, kind == 1 ? "Debug/COD" : "Debug/eCOD")) return;
    std::map<uint32_t, uint8_t> romAboveProgram;
    // Fills romAboveProgram as a side result, so it has to run before the contents below move that
    // map away.
    const ProgramImage program = withRomData(linked, romAboveProgram);
    // Date and time come from a single clock reading, so they cannot disagree when midnight passes
    // in between.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);

    // std::tm counts months from 0 and years from 1900, hence the additions. The version gets a
    // leading zero and is cut to five characters: 3.190 would become 03.19.
    CodContents contents{
        .sourceName = directorySourceName(basePath + "." + sourceExtension),
        .date = CodDate(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900),
        .time = CodTime(local.tm_hour, local.tm_min),
        .version = ("0" + std::string(kCompilerVersion)).substr(0, 5),
        .compilerName = linked.target().constants().productName,
        .processor = processorName(linked.part().DeviceName()),
        .program = program,
        .sourceNames = {},
        .headerLines = static_cast<uint8_t>(linked.lineMap().headerLines()),
        .lineSymbols = CodLineSymbols(linked),
        .symbols = CodSymbols(linked),
        .extended = kind == 3 ? CodExtendedRecords(linked) : std::vector<CodExtendedRecord>{},
        .romAboveProgram = std::move(romAboveProgram),
    };
    // Runs to the end of the reader's list and, unlike CodExtendedRecords, does not stop at an
    // empty path, so each slot keeps the position of its file number.
    for (size_t n = 0; const SourceFileEntry* file = linked.reader().GetSourceFileInfo(n); ++n)
        contents.sourceNames.push_back(SourceNameSlot(file->path));
    ReplaceWholeFile(output, path, BuildCodFile(contents));
}

}  // namespace zul::compiler
