// Building the blocks of a ".cod" file.
#include "CodFileImage.h"

#include <algorithm>
#include <array>

namespace zul::compiler {

namespace {

using Block = std::array<uint8_t, kCodBlockSize>;

// A directory covers 64 KB of byte addresses, so 0x8000 two-byte words, and 0x8000 / 256 gives the
// 128 entries of its code block index.
constexpr uint32_t kRangeWords = 0x8000;
constexpr size_t kGroupWords = 256;
using cod::kCodeIndexEntries;
using cod::kLineRecord;
using cod::kLinesPerBlock;
using cod::kMapRunsPerBlock;
using cod::kNameSlot;
namespace dir = cod::dir;

// Stores the low 16 bits, low byte first, and drops the rest. Callers pass block numbers, offsets
// and addresses already taken relative to their range.
void put16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

// A length-prefixed string of at most `most` characters.
void putText(uint8_t* at, const std::string& text, size_t most) {
    // The field needs room for `most` + 1 bytes, and `most` must stay below 256 to fit the length
    // byte. Bytes after a short text are not touched, so they keep the zeros of a fresh block.
    const size_t n = std::min(text.size(), most);
    at[0] = static_cast<uint8_t>(n);
    std::copy_n(text.begin(), n, at + 1);
}

// Byte offsets within a 64 KB range, both inclusive: a run that reaches the end of the range stops
// at 0xFFFF, which still fits 16 bits.
struct Run {
    uint16_t first = 0;
    uint16_t last = 0;
};

// The first and last block of a table.
struct Span {
    uint16_t first = 0;
    uint16_t last = 0;
};

// Fills blocks from byte 0 with records that are never split; a block is written when the next
// record would pass its end, and once more at the end when it holds anything.
class PackedBlocks {
public:
    explicit PackedBlocks(std::vector<Block>& file) : file_(file) {}

    // A record must fit into one block, since flushing makes no more room than that. The longest
    // ones passed here are 108 bytes for a symbol (1 + 101 + 6) and 261 for an extended record (6
    // + 255).
    void add(const std::string& record) {
        if (position_ + record.size() > kCodBlockSize) flush();
        std::copy(record.begin(), record.end(), block_.begin() + static_cast<std::ptrdiff_t>(position_));
        position_ += record.size();
    }
    // Nothing pending means nothing written, so a table without records takes no block. Clearing
    // the buffer keeps old record bytes out of the tail of the next block.
    void flush() {
        if (position_ == 0) return;
        file_.push_back(block_);
        block_.fill(0);
        position_ = 0;
    }

private:
    std::vector<Block>& file_;
    Block block_{};
    size_t position_ = 0;
};

// Builds the file as a growing list of blocks, where a block's number is its position in the list.
// Directories are pushed first and patched once the tables behind them are written. The contents
// are held by reference and must outlive the builder.
class CodFileBuilder {
public:
    explicit CodFileBuilder(const CodContents& contents) : in_(contents) {}

    std::string build();

private:
    // The number the next pushed block will get; it has to be read before the push.
    uint16_t next() const { return static_cast<uint16_t>(blocks_.size()); }
    uint16_t StartCodDirectoryBlock(uint16_t highAddress);
    void WriteCodDirectory(uint16_t range);
    std::vector<Run> WriteCodCodeBlocks(uint16_t range, std::array<uint16_t, kCodeIndexEntries>& index);
    void WriteCodMemoryMap(const std::vector<Run>& runs);
    void WriteCodSourceNames();
    void WriteCodLineSymbols(uint16_t range);
    void WriteCodSymbols(uint16_t range);
    void WriteCodExtendedRecords();
    void WriteCodRomData();
    // Runs a table writer and answers its blocks.
    template <typename Write>
    Span table(Write write) {
        // A writer that adds three blocks when next() is 5 gives {5, 7}; one that adds none gives
        // {5, 4}.
        const uint16_t first = next();
        write();
        return {first, static_cast<uint16_t>(next() - 1)};
    }
    // The directory is looked up by number at each patch: pushing blocks can reallocate the list,
    // so a reference kept from before a table was written would dangle.
    void setSpan(uint16_t directory, size_t field, Span span) {
        put16(&blocks_[directory][field], span.first);
        put16(&blocks_[directory][field + 2], span.last);
    }
    void setIndex(uint16_t directory, const std::array<uint16_t, kCodeIndexEntries>& index) {
        for (size_t k = 0; k < kCodeIndexEntries; ++k) put16(&blocks_[directory][2 * k], index[k]);
    }

    const CodContents& in_;
    std::vector<Block> blocks_;
    // -1 until the first directory exists. Program-memory and ROM directories share it, so they
    // form one chain.
    int32_t previousDirectory_ = -1;
};

uint16_t CodFileBuilder::StartCodDirectoryBlock(uint16_t highAddress) {
    const uint16_t d = next();
    Block block{};
    putText(&block[dir::SourceName], in_.sourceName, 40);
    putText(&block[dir::Date], in_.date, 7);
    put16(&block[dir::Time], in_.time);
    putText(&block[dir::Version], in_.version, 5);
    putText(&block[dir::Compiler], in_.compilerName, 40);
    block[dir::CodType] = 1;
    putText(&block[dir::Processor], in_.processor, 8);
    put16(&block[dir::HighAddress], highAddress);
    blocks_.push_back(block);
    // The link can only be set now that the follower's number is known. The last directory keeps
    // zero there.
    if (previousDirectory_ >= 0) put16(&blocks_[static_cast<size_t>(previousDirectory_)][dir::NextDirectory], d);
    previousDirectory_ = d;
    return d;
}

// Writes one program-memory range: the directory block, then its tables in file order. The memory
// map needs the runs that the code blocks return, so the code blocks go first.
void CodFileBuilder::WriteCodDirectory(uint16_t range) {
    const uint16_t d = StartCodDirectoryBlock(range);
    std::array<uint16_t, kCodeIndexEntries> index{};
    const std::vector<Run> runs = WriteCodCodeBlocks(range, index);
    const Span map = table([&] { WriteCodMemoryMap(runs); });
    const Span names = table([&] { WriteCodSourceNames(); });
    const Span lines = table([&] { WriteCodLineSymbols(range); });
    const Span symbols = table([&] { WriteCodSymbols(range); });
    setIndex(d, index);
    setSpan(d, dir::MapBlocks, map);
    setSpan(d, dir::NameBlocks, names);
    setSpan(d, dir::LineBlocks, lines);
    setSpan(d, dir::LongSymbolBlocks, symbols);
    // Only the first directory refers to the extended records; in the others, and for plain COD,
    // these fields stay zero.
    if (range == 0 && !in_.extended.empty()) setSpan(d, dir::MessageBlocks, table([&] { WriteCodExtendedRecords(); }));
}

// Every block from the one that holds the range's first code word to the range's end is written,
// and one more after the last full one.
std::vector<Run> CodFileBuilder::WriteCodCodeBlocks(uint16_t range, std::array<uint16_t, kCodeIndexEntries>& index) {
    const ProgramImage& program = in_.program;
    const uint32_t first = range * kRangeWords;
    // The last range may be shorter than 0x8000 words; with empty program memory the loop does not
    // run at all.
    const uint32_t end = std::min<uint32_t>(static_cast<uint32_t>(program.words.size()), first + kRangeWords);
    std::vector<Run> runs;
    Block buffer{};
    bool anyOccupied = false;
    bool runOpen = false;
    uint32_t runStart = 0;
    for (uint32_t w = first; w < end; ++w) {
        const uint32_t offset = (w - first) * 2;
        const size_t slot = (w - first) % kGroupWords;
        // Unused words inside a written block appear as zero, whatever the image holds for them.
        const uint16_t word = program.isUsed(w) ? program.words[w] : 0;
        put16(&buffer[2 * slot], word);
        if (program.isUsed(w)) {
            anyOccupied = true;
            // The buffer is not pushed yet, so next() is the number it will get. Word 0x123 of
            // range 0 lands in group 1, slot 0x23. A group without used words keeps index 0 even
            // if its block is written.
            index[(w - first) / kGroupWords] = next();
            if (!runOpen) {
                runStart = offset;
                runOpen = true;
            }
        } else if (runOpen) {
            // The current word is the first free one, so the run ends one byte before it: used
            // words 4 and 5 give the run 8 to 11.
            runs.push_back({static_cast<uint16_t>(runStart), static_cast<uint16_t>(offset - 1)});
            runOpen = false;
        }
        if (slot == kGroupWords - 1) {
            // The flag is never reset, so from the first occupied group on, empty groups are
            // written too.
            if (anyOccupied) blocks_.push_back(buffer);
            buffer.fill(0);
        }
    }
    // Holds the words of a partly filled last group, or only zeros when the range ends on a group
    // boundary.
    if (anyOccupied) blocks_.push_back(buffer);
    // A run still open at the end has no free word to close it. In a full range its last byte is
    // 0x8000 * 2 - 1 = 0xFFFF.
    if (runOpen) runs.push_back({static_cast<uint16_t>(runStart), static_cast<uint16_t>((end - first) * 2 - 1)});
    return runs;
}

// 128 runs to a block; one zero block when there is none.
void CodFileBuilder::WriteCodMemoryMap(const std::vector<Run>& runs) {
    size_t k = 0;
    do {
        Block block{};
        // k runs on across blocks: 130 runs put 128 in the first block and 2 in the second, the
        // rest of which stays zero.
        for (size_t i = 0; i < kMapRunsPerBlock && k < runs.size(); ++i, ++k) {
            put16(&block[4 * i], runs[k].first);
            put16(&block[4 * i + 2], runs[k].last);
        }
        blocks_.push_back(block);
    } while (k < runs.size());
}

void CodFileBuilder::WriteCodSourceNames() {
    Block block{};
    size_t slot = 0;
    for (const std::string& name : in_.sourceNames) {
        // One length byte and at most 63 characters fill a slot exactly; longer names are cut.
        putText(&block[kNameSlot * slot], name, kNameSlot - 1);
        if (++slot == kCodBlockSize / kNameSlot) {
            blocks_.push_back(block);
            block.fill(0);
            slot = 0;
        }
    }
    // With exactly eight names the block was already written in the loop, so no empty one follows.
    if (slot != 0) blocks_.push_back(block);
}

void CodFileBuilder::WriteCodLineSymbols(uint16_t range) {
    Block block{};
    size_t count = 0;
    auto put = [&](uint8_t file, uint8_t flags, uint16_t line, uint16_t address) {
        uint8_t* at = &block[kLineRecord * count];
        at[0] = file;
        at[1] = flags;
        put16(at + 2, line);
        put16(at + 4, address);
        if (++count == kLinesPerBlock) {
            blocks_.push_back(block);
            block.fill(0);
            count = 0;
        }
    };
    put(0, 0xFF, 0, in_.headerLines);
    for (const CodLineSymbol& symbol : in_.lineSymbols) {
        uint8_t flags = symbol.flags;
        // Each range lists all line symbols, not just its own. Those of other ranges are marked,
        // because the record keeps only the low 16 bits of the address.
        if ((symbol.address >> 16) != range) flags |= cod_line::NotCode;
        // A source line or gap of file 0 without a line shows line 1; a program word of no line (in a
        // routine the compiler made) keeps line 0.
        const bool word = (symbol.flags & cod_line::NotCode) == 0;
        const uint16_t line = !word && symbol.file == 0 && symbol.line == 0 ? 1 : symbol.line;
        put(symbol.file, flags, line, static_cast<uint16_t>(symbol.address));
    }
    if (count != 0) blocks_.push_back(block);
}

void CodFileBuilder::WriteCodSymbols(uint16_t range) {
    PackedBlocks packed(blocks_);
    for (const CodSymbol& symbol : in_.symbols) {
        std::string name = symbol.name.substr(0, 100);
        // Value 0x12345 is written as "?name" in range 0 and as "name" in range 1, with the bytes
        // 0x23 0x45 both times. The cut to 100 characters comes first, so the mark is never lost.
        if ((symbol.value >> 16) != range) name.insert(name.begin(), '?');
        std::string record(1, static_cast<char>(name.size()));
        record += name;
        // The braced list keeps the zero bytes, at which a string literal would end. The value
        // goes high byte first, unlike the fields written by put16.
        record += {static_cast<char>(symbol.type), 0, 0, 0, static_cast<char>(symbol.value >> 8),
                   static_cast<char>(symbol.value)};
        packed.add(record);
    }
    packed.flush();
}

void CodFileBuilder::WriteCodExtendedRecords() {
    // A record starts only while its data ends by byte 506: its six leading bytes fit in the rest.
    PackedBlocks packed(blocks_);
    for (const CodExtendedRecord& record : in_.extended) {
        // The length is stored in one byte, so longer data is cut to 255.
        const std::string data = record.data.substr(0, 255);
        std::string bytes = {static_cast<char>(0x80),       0,   static_cast<char>(record.tag >> 8),
                             static_cast<char>(record.tag), 'C', static_cast<char>(data.size())};
        packed.add(bytes + data);
    }
    packed.flush();
}

// One directory per 64 KB range that holds data, with a code block per 512-byte page of data and a
// run per stretch of consecutive bytes.
void CodFileBuilder::WriteCodRomData() {
    // The map is ordered by address, so one iterator passes over each range and page just once;
    // both inner loops advance it.
    auto byte = in_.romAboveProgram.begin();
    while (byte != in_.romAboveProgram.end()) {
        const uint32_t range = byte->first >> 16;
        const uint16_t d = StartCodDirectoryBlock(static_cast<uint16_t>(range));
        std::array<uint16_t, kCodeIndexEntries> index{};
        std::vector<Run> runs;
        while (byte != in_.romAboveProgram.end() && byte->first >> 16 == range) {
            // Offset 0x405 belongs to page 2 and is stored at byte 5 of that page's block.
            const uint32_t page = (byte->first & 0xFFFF) / kCodBlockSize;
            Block block{};
            index[page] = next();
            for (; byte != in_.romAboveProgram.end() && byte->first >> 16 == range &&
                   (byte->first & 0xFFFF) / kCodBlockSize == page;
                 ++byte) {
                const uint16_t offset = static_cast<uint16_t>(byte->first);
                block[offset % kCodBlockSize] = byte->second;
                // The runs outlive the page loop, so a stretch that crosses a 512-byte boundary
                // stays one run.
                if (!runs.empty() && runs.back().last + 1u == offset)
                    runs.back().last = offset;
                else
                    runs.push_back({offset, offset});
            }
            blocks_.push_back(block);
        }
        setSpan(d, dir::MapBlocks, table([&] { WriteCodMemoryMap(runs); }));
        setIndex(d, index);
    }
}

std::string CodFileBuilder::build() {
    const ProgramImage& program = in_.program;
    // Finds the highest used word. The search stops at 0 without testing it, so range 0 gets a
    // directory even when no word is used.
    size_t last = program.words.empty() ? 0 : program.words.size() - 1;
    while (last > 0 && !program.isUsed(last)) --last;
    // Ranges below the last used word get a directory even if they hold no code: a last word of
    // 0x8000 gives ranges 0 and 1.
    for (uint32_t range = 0; range <= last / kRangeWords; ++range) WriteCodDirectory(static_cast<uint16_t>(range));
    WriteCodRomData();
    std::string bytes;
    bytes.reserve(blocks_.size() * kCodBlockSize);
    for (const Block& block : blocks_) bytes.append(block.begin(), block.end());
    return bytes;
}

}  // namespace

std::string BuildCodFile(const CodContents& contents) { return CodFileBuilder(contents).build(); }

std::string CodDate(int day, int month, int year) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Adding 100 and dropping the first digit pads to two digits: 5 gives "105", then "05". The
    // year 2024 becomes "24" the same way.
    const std::string dd = std::to_string(100 + day % 100).substr(1);
    const std::string yy = std::to_string(100 + year % 100).substr(1);
    // Months count from 1: 1 gives index 0 and 12 gives index 11.
    return dd + kMonths[(month + 11) % 12] + yy;
}

// 14:05 becomes 1405.
uint16_t CodTime(int hours, int minutes) { return static_cast<uint16_t>(hours * 100 + minutes); }

}  // namespace zul::compiler
