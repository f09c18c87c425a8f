// Building and writing the ".map" debug file.
#include "MapFile.h"

#include "FilePaths.h"
#include "LineMap.h"
#include "LinkedProgram.h"
#include "ProgramMemory.h"
#include "SelectedPart.h"
#include "SourceReader.h"
#include "WrittenFile.h"

#include <algorithm>

namespace zul::compiler {

namespace {

// Lays out the map file in one byte string and writes it. BuildMapFile fills a zeroed header by
// position, appends the line records in table order and pads the last block. WriteMapFile collects
// its input from the part, the program memory, the source reader and the line map.
constexpr size_t kHeaderSize = 2048;
constexpr size_t kFirstSlot = 32;
constexpr size_t kSlotSize = 64;
// The slots end at 32 + 31 * 64 = 2016, inside the 2048-byte header.
constexpr size_t kSlots = 31;
constexpr size_t kMapBlock = 512;

// Low byte first, so 0x1234 is stored as 34 12. Higher bits are dropped, and the string must
// already reach at + 1.
void put16(std::string& bytes, size_t at, uint32_t value) {
    bytes[at] = static_cast<char>(value);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

}  // namespace

std::string SourceNameSlot(const std::string& path) {
    // The cut at 63 leaves one byte of the slot for the length.
    return (path.size() < kSlotSize ? path : FileNameOf(path)).substr(0, kSlotSize - 1);
}

std::string BuildMapFile(const MapContents& contents) {
    std::string bytes(kHeaderSize, '\0');
    bytes[0] = static_cast<char>(0xFF);
    bytes[1] = static_cast<char>(0xAA);
    bytes[2] = 0x20;
    bytes[3] = 0x01;
    const uint32_t d = contents.deviceNumber;
    // Device number 45 gives 4 * 16 + 5 = 0x45.
    bytes[4] = static_cast<char>((d / 10) * 16 + d % 10);
    bytes[5] = 22;
    put16(bytes, 6, contents.romSize);
    put16(bytes, 10, contents.mainAddress < 0 ? 0xFFFF : static_cast<uint32_t>(contents.mainAddress));
    // Paths beyond the 31st get no slot.
    for (size_t k = 0; k < kSlots && k < contents.sourcePaths.size(); ++k) {
        const std::string name = SourceNameSlot(contents.sourcePaths[k]);
        const size_t at = kFirstSlot + kSlotSize * k;
        bytes[at] = static_cast<char>(name.size());
        bytes.replace(at + 1, name.size(), name);
    }

    const LINE_ADDRESS_RECORD* previous = nullptr;
    for (const LINE_ADDRESS_RECORD& record : contents.lines) {
        // Only the record just before is compared, so code that returns to an earlier line is
        // marked again.
        const bool newLine = previous == nullptr || record.sourceLine != previous->sourceLine ||
                             record.sourceFile != previous->sourceFile;
        std::string entry(8, '\0');
        put16(entry, 0, record.codeAddress);
        put16(entry, 2, record.sourceLine);
        entry[6] = static_cast<char>(record.sourceFile);
        entry[7] = static_cast<char>(newLine ? 0x80 : 0);
        bytes += entry;
        previous = &record;
    }
    // Three records take 24 bytes and get 488 bytes of padding; a full last block or an empty
    // table gets none.
    const size_t partial = (bytes.size() - kHeaderSize) % kMapBlock;
    if (partial != 0) bytes.append(kMapBlock - partial, '\0');
    return bytes;
}

void WriteMapFile(const LinkedProgram& linked, const FileOutput& output, const std::string& basePath,
                  bool withListing) {
    std::string path = basePath + ".map";
    if (!CreateListedFile(output, path, "Debug/MAP")) return;
    const ProgramMemory& memory = linked.programMemory();
    MapContents contents;
    contents.deviceNumber = linked.part().DeviceNumber();
    contents.romSize = linked.part().RomSize();
    contents.mainAddress = memory.GetProcedureAddressByName("MAIN");
    // A negative address means the name was not found; "main" is tried only after "MAIN" fails.
    if (contents.mainAddress < 0) contents.mainAddress = memory.GetProcedureAddressByName("main");
    // Stops at the first null entry, so slot order is the reader's file order.
    for (size_t n = 0; const SourceFileEntry* file = linked.reader().GetSourceFileInfo(n); ++n)
        contents.sourcePaths.push_back(file->path);
    // The records come from the listing's table: a compile without a listing has none.
    if (withListing) contents.lines = linked.lineMap().LineAddresses().records();
    ReplaceWholeFile(output, path, BuildMapFile(contents));
}

}  // namespace zul::compiler
