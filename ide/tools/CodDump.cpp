// The dump of a ".cod" file, read block by block through the layout the compiler writes it in.
#include "CodDump.h"

#include "CodLayout.h"
#include "HexText.h"
#include "ToolFiles.h"

#include <array>
#include <bitset>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace zul {

namespace {

using cod::kBlockSize;
namespace dir = cod::dir;

// Longest piece of a source line, in characters, that the line table prints.
constexpr size_t kSourceLineLimit = 150;

// One block of the file. The data starts out as zeros, so bytes beyond the end of the file read as
// 0 and end most tables as an empty entry would.
struct Block {
    std::array<uint8_t, kBlockSize> data{};
    uint16_t number = 0;
    bool whole = false;  // the file holds all 512 bytes
    bool any = false;    // the file holds some of them

    // Low byte first. The offset isn't checked here: callers must keep at + 1 inside the block.
    uint16_t u16(size_t at) const { return static_cast<uint16_t>(data[at] | data[at + 1] << 8); }
    uint32_t u32(size_t at) const { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; }
    // High byte first, unlike the other numbers; the long symbol table stores its values this way.
    uint32_t u32BigEndian(size_t at) const {
        return uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 | data[at + 3];
    }
    // `width` characters, up to the first NUL.
    std::string fixedText(size_t at, size_t width) const {
        // Without a NUL, find() gives npos and the whole width is kept.
        const std::string text(reinterpret_cast<const char*>(&data[at]), width);
        return text.substr(0, text.find('\0'));
    }
    // A length byte and up to `capacity` characters.
    std::string shortText(size_t at, size_t capacity) const {
        // The length byte comes from the file, so it is held to the field's capacity and to the
        // room left in the block. At offset 448 at most 512 - 448 - 1 = 63 characters can follow.
        const size_t length = std::min<size_t>(data[at], std::min(capacity, kBlockSize - at - 1));
        return std::string(reinterpret_cast<const char*>(&data[at + 1]), length);
    }
};

// Text wider than the column is never cut; it pushes the rest of the line to the right.
std::string rightAligned(const std::string& text, size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}
std::string leftAligned(const std::string& text, size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}
std::string number(long value, size_t width) { return rightAligned(std::to_string(value), width); }

// clang-format off
std::string typeName(unsigned code) {
    std::string name;
    switch (code) {
        case 2: name = "SBYTE"; break;
        case 3: name = "SWORD"; break;
        case 4: name = "BYTE"; break;
        case 5: name = "WORD"; break;
        case 46: name = "ROM"; break;
        case 255: name = "FLOAT"; break;
        // Codes 145 to 152 name a bit by its number, so 147 gives "BIT 2(147)". Other unknown
        // codes leave the name empty and show just the number, as in "(7)".
        default:
            if (code >= 145 && code <= 152) name = "BIT " + std::to_string(code - 145);
    }
    return name + "(" + std::to_string(code) + ")";
}
// clang-format on

std::string flagWords(uint8_t flags) {
    // The position in the array is the bit number, and each word brings its own trailing blank:
    // 0x81 gives "ASSERT SOURCE_LINE ".
    static const std::array<const char*, 8> kWords = {
        "ASSERT ",     "NO_CODE ",         "NO_LIST_LINE ",   "CONSTANTS_IN_CODE ",
        "DEFINITION ", "INTERRUPT_START ", "FUNCTION_START ", "SOURCE_LINE "};
    std::string text;
    for (int bit = 0; bit < 8; ++bit)
        if (flags & (1 << bit)) text += kWords[size_t(bit)];
    return text;
}

// Holds the state of one dump. The sections append to out_ and lean on earlier ones: the code
// table needs the used addresses from the memory map, and the line table needs the file names from
// the name table. An object is meant for a single run(), since out_ is never cleared.
class CodDumper {
public:
    CodDumper(const std::string& bytes, const std::vector<std::string>& listLines, const std::string& codFolder)
        : bytes_(bytes), listLines_(listLines), codFolder_(codFolder) {}

    // Works in two passes: it follows the chain of directory blocks from block 0 and lists their
    // ranges, then dumps each directory in full. That puts the list of pages ahead of all details.
    std::string run() {
        out_ += "\n\nDirectory page list:\n";
        std::vector<Block> directories;
        std::set<uint16_t> seen;
        // A block number seen before ends the loop, so a chain that points back into itself can't
        // run forever.
        for (uint16_t n = 0; seen.insert(n).second;) {
            Block directory = read(n);
            // The number lies past the end of the file; read() has already written the error line.
            if (!directory.any) break;
            // A directory covers 64K of addresses and this is the upper half of them: 1 stands for
            // 010000 to 01FFFF.
            const std::string base = HexDigits(directory.u16(dir::HighAddress), 2);
            out_ += "   Block" + number(n, 4) + " Range: " + base + "0000 to " + base + "FFFF\n";
            directories.push_back(directory);
            n = directory.u16(dir::NextDirectory);
            // Block 0 is the first directory, so 0 as the next number means the end of the chain.
            if (n == 0) break;
        }
        for (const Block& directory : directories) dumpDirectory(directory);
        return out_;
    }

private:
    // Never fails outright. In a file of 1300 bytes, block 2 starts at 1024 and gets the 276 bytes
    // that are there: an error line is written, but `any` is set and the caller can still use
    // them. Past the end the block is all zeros and `any` stays false.
    Block read(uint16_t n) {
        Block block;
        block.number = n;
        const size_t at = size_t(n) * kBlockSize;
        if (at < bytes_.size()) {
            const size_t count = std::min(kBlockSize, bytes_.size() - at);
            std::copy_n(reinterpret_cast<const uint8_t*>(bytes_.data() + at), count, block.data.begin());
            block.any = true;
            block.whole = count == kBlockSize;
        }
        if (!block.whole) out_ += "**** Error reading block " + std::to_string(n) + "\n";
        return block;
    }

    // The blocks first..last of a table with their index in it; the walk ends at the file's end.
    void forEachBlock(const Block& directory, size_t field, const std::function<void(size_t, const Block&)>& visit) {
        // The field holds the first block number and the word after it the last, both included. If
        // last is below first, nothing is visited.
        const uint16_t first = directory.u16(field), last = directory.u16(field + 2);
        // The counter is wider than the 16-bit numbers; otherwise a last block of 0xFFFF would
        // never end the loop.
        for (uint32_t n = first; n <= last; ++n) {
            const Block block = read(static_cast<uint16_t>(n));
            if (!block.any) return;
            visit(n - first, block);
        }
    }

    // Frame shared by most sections: the title, then either what `contents` appends to out_ or the
    // `missing` text. The callback isn't run for an absent table, whose first block number is 0.
    void section(const std::string& title, const std::string& dashes, bool exists, const std::string& missing,
                 const std::function<void()>& contents) {
        out_ += title + "\n" + dashes + "\n";
        if (exists)
            contents();
        else
            out_ += "\n" + missing + "\n";
        out_ += "\n\n";
    }

    // Writes the header fields and then the tables. The order is more than layout: the map comes
    // before the code table and the names before the line table, as the later ones use what the
    // earlier ones stored.
    void dumpDirectory(const Block& d) {
        const uint16_t base = d.u16(dir::HighAddress);
        out_ += "\n\nDirectory page #" + std::to_string(d.number) + "\n";
        out_ += "\nSource path:  " + d.shortText(dir::SourceName, 63) + "\n";
        // The time is one decimal number, hours times 100 plus minutes: 1435 is printed as 14:35.
        out_ += "Date/Time:    " + d.fixedText(dir::Date + 1, 7) + "  " + std::to_string(d.u16(dir::Time) / 100) + ":" +
                std::to_string(d.u16(dir::Time) % 100) + "\n";
        out_ += "Compiler:     " + d.shortText(dir::Compiler, 11) + "  " + d.shortText(dir::Version, 19) + "  " +
                d.shortText(dir::Notice, 63) + "  COD type=" + std::to_string(d.u16(dir::CodType)) + "\n";
        out_ += "Address base: " + WordToHex(base) + "0000\n";
        out_ += "Processor:    " + d.shortText(dir::Processor, 8) + "\n\n\n";

        // Used addresses are 16-bit offsets within one directory's range, so marks from the page
        // before must not carry over.
        used_.reset();
        section("Memory Map", "----------", d.u16(dir::MapBlocks) != 0, "Memory map does not exist",
                [&] { memoryMap(d); });
        // Without a memory map no address is marked as used, and the table comes out empty.
        section("Code Table", "-------------------", true, "", [&] { codeTable(d); });
        section("Source File Name Table", "----------------------", d.u16(dir::NameBlocks) != 0,
                "Source name table does not exist", [&] { nameTable(d); });
        section("Symbol Table Information", "------------------------", d.u16(dir::ShortSymbolBlocks) != 0,
                "Symbol table does not exist", [&] { symbolTable(d); });
        section("Long Symbol Table", "------------------", d.u16(dir::LongSymbolBlocks) != 0,
                "Long symbol table does not exist", [&] { longSymbolTable(d); });
        section("Local Symbol Table", "-------------------", d.u16(dir::LocalSymbolBlocks) != 0,
                "Local symbol table does not exist", [&] { localTable(d); });
        // Written by hand because the contents are never decoded; only the presence of the table
        // is reported.
        out_ += "Debug Message Table\n-------------------\n";
        out_ += d.u16(dir::MessageBlocks) != 0 ? "  Exists, but this utility is unable to display the information\n"
                                               : "\n Debug message table does not exist\n";
        out_ += "\n\n";
        section("Source/Listing File Information Table", "-------------------------------------",
                d.u16(dir::LineBlocks) != 0, "Source/listing file table does not exist", [&] { lineTable(d); });
    }

    void memoryMap(const Block& d) {
        out_ += "         Start     End\n";
        forEachBlock(d, dir::MapBlocks, [&](size_t index, const Block& b) {
            for (size_t e = 0; e < cod::kMapRunsPerBlock; ++e) {
                const uint16_t start = b.u16(e * 4), end = b.u16(e * 4 + 2);
                // A pair of zeros ends the block's list, except in first place, where it can be a
                // real run that covers just address 0.
                if (e > 0 && start == 0 && end == 0) break;
                out_ += number(long(index * cod::kMapRunsPerBlock + e), 4) + ": " + rightAligned(WordToHex(start), 8) +
                        rightAligned(WordToHex(end), 8) + "\n";
                // Both ends belong to the run. The counter is 32 bits wide so that a run up to
                // 0xFFFF ends; a 16-bit one would wrap to 0 and go on.
                for (uint32_t a = start; a <= end; ++a) used_.set(a);
            }
        });
    }

    // Entry i of the directory's index names the block with the code for the 512 bytes from i *
    // 512 on. Each block prints as up to 32 rows of eight words, and words outside the memory map
    // appear as dashes.
    void codeTable(const Block& d) {
        const std::string base = ByteToHex(uint8_t(d.u16(dir::HighAddress)));
        for (size_t i = 0; i < cod::kCodeIndexEntries; ++i) {
            const uint16_t n = d.u16(i * 2);
            if (n == 0) continue;
            const Block b = read(n);
            for (size_t row = 0; row < 32; ++row) {
                // The byte address within the directory's range: entry 3, row 2 gives 1536 + 32 =
                // 1568, or 0x0620.
                const size_t address = i * kBlockSize + row * 16;
                std::string words;
                bool anyUsed = false;
                for (size_t k = 0; k < 8; ++k) {
                    // The map marks bytes and the table shows words, so a word counts as used when
                    // either of its two bytes is marked.
                    const bool isUsed = used_.test(address + 2 * k) || used_.test(address + 2 * k + 1);
                    anyUsed = anyUsed || isUsed;
                    words += isUsed ? WordToHex(b.u16(row * 16 + 2 * k)) + " " : "---- ";
                }
                // Rows without a single used word are left out, which keeps gaps in the program
                // short.
                if (anyUsed) out_ += base + WordToHex(static_cast<uint16_t>(address)) + ": " + words + "\n";
            }
        }
    }

    // Lists the source files and remembers for each number where its text can be read, for
    // sourceLine() later on.
    void nameTable(const Block& d) {
        out_ += "File#      Source File Name\n";
        forEachBlock(d, dir::NameBlocks, [&](size_t index, const Block& b) {
            for (size_t e = 0; e < kBlockSize / cod::kNameSlot; ++e) {
                const std::string path = b.shortText(e * cod::kNameSlot, cod::kNameSlot - 1);
                if (path.empty()) break;
                // Numbers run on across blocks, and the first file is 0; the line records refer to
                // files by this number.
                const size_t fileNumber = index * (kBlockSize / cod::kNameSlot) + e;
                std::string kept = path;
                bool found = exists(path);
                if (!found) {
                    // Second try: the bare file name in the folder of the .cod file. Both kinds of
                    // slash are cut at, and in a name without any, npos + 1 is 0, so the whole
                    // name is kept.
                    kept = codFolder_ + path.substr(path.find_last_of("/\\") + 1);
                    found = exists(kept);
                }
                // Stored even if neither place has the file; reading it then fails later and its
                // lines stay empty. The printed line shows the path as recorded, not the one kept
                // here.
                sourceNames_[fileNumber] = kept;
                out_ += number(long(fileNumber), 4) + ": " + rightAligned(found ? "Found" : "Not Found", 10) + "  " +
                        path + "\n";
            }
        });
    }

    void symbolTable(const Block& d) {
        out_ += " Sym#      Type   Value      Symbol Name\n";
        forEachBlock(d, dir::ShortSymbolBlocks, [&](size_t index, const Block& b) {
            for (size_t e = 0; e < kBlockSize / cod::kShortSymbol; ++e) {
                const size_t at = e * cod::kShortSymbol;
                // An entry has the length byte and up to 12 characters first, the type at 13 and
                // the value at 14, low byte first.
                const std::string name = b.shortText(at, 12);
                if (name.empty()) break;
                out_ += symbolLine(index * (kBlockSize / cod::kShortSymbol) + e, b.data[at + 13], b.u16(at + 14), name);
            }
        });
    }

    void longSymbolTable(const Block& d) {
        out_ += " Sym#      Type   Value      Symbol Name\n";
        // Entries differ in length, so a number can't be worked out from the block index; it is
        // counted on across blocks.
        size_t count = 0;
        forEachBlock(d, dir::LongSymbolBlocks, [&](size_t, const Block& b) {
            // A length of 0 ends the entries of this block, and the walk goes on with the next
            // block.
            for (size_t at = 0; at < kBlockSize && b.data[at] != 0;) {
                const size_t length = b.data[at];
                if (at + length + 7 > kBlockSize) break;  // an entry never crosses its block's end
                const std::string name(reinterpret_cast<const char*>(&b.data[at + 1]), length);
                // An entry is the length byte, the name, two bytes of which the first is the type,
                // and a four-byte value. A 5-letter name takes 12 bytes, with the type at 6 and
                // the value at 8. Only the low 16 bits of the value are shown.
                out_ += symbolLine(count++, b.data[at + length + 1],
                                   static_cast<uint16_t>(b.u32BigEndian(at + length + 3)), name);
                at += length + 7;
            }
        });
    }

    std::string symbolLine(size_t index, unsigned type, uint16_t value, const std::string& name) {
        return number(long(index), 4) + ": " + rightAligned(typeName(type), 9) + rightAligned(WordToHex(value), 8) +
               "      " + name + "\n";
    }

    // An entry starts with a header name of up to 7 characters and the range at 8 and 12; from 16
    // on it is laid out like a short symbol, with the type at 29 and the value at 30. The range is
    // printed in decimal, the value in hex.
    void localTable(const Block& d) {
        out_ += " Sym# Local Hdr   Symbol Name     Type     Value     Start       End\n";
        forEachBlock(d, dir::LocalSymbolBlocks, [&](size_t index, const Block& b) {
            for (size_t e = 0; e < kBlockSize / cod::kLocalSymbol; ++e) {
                const size_t at = e * cod::kLocalSymbol;
                const std::string header = b.shortText(at, 7), name = b.shortText(at + 16, 12);
                // One empty name is allowed; the list ends only when both are empty.
                if (header.empty() && name.empty()) break;
                out_ += number(long(index * (kBlockSize / cod::kLocalSymbol) + e), 4) + ": " +
                        rightAligned(header, 10) + rightAligned(name, 14) + rightAligned(typeName(b.data[at + 29]), 9) +
                        rightAligned(WordToHex(b.u16(at + 30)), 10) + number(long(b.u32(at + 8)), 10) +
                        number(long(b.u32(at + 12)), 10) + "\n";
            }
        });
    }

    // Puts each code address beside its listing line and its source line. Records carry no listing
    // line number, so it is counted along, and records must be visited in file order.
    void lineTable(const Block& d) {
        size_t counter = 0, nextListLine = 0;
        std::string listText;
        bool first = true;
        forEachBlock(d, dir::LineBlocks, [&](size_t, const Block& b) {
            for (size_t e = 0; e < cod::kLinesPerBlock; ++e) {
                const size_t at = e * cod::kLineRecord;
                if (first) {
                    // The first record holds the number of listing lines before the first code line.
                    first = false;
                    nextListLine = counter = b.data[at + 4];
                    continue;
                }
                const uint8_t file = b.data[at], flags = b.data[at + 1];
                const uint16_t line = b.u16(at + 2), address = b.u16(at + 4);
                if (file == 0 && flags == 0 && line == 0 && address == 0) continue;  // an unused record
                if (flags & cod::line::NotListed) {
                    // Such a record uses up no listing line: the counter stays where it was and is
                    // printed with no text.
                    listText.clear();
                } else {
                    ++counter;
                    // Past the end of the listing, or without one, the text is empty, but the
                    // count goes on.
                    listText = nextListLine < listLines_.size() ? listLines_[nextListLine] : "";
                    ++nextListLine;
                }
                out_ += "Code Address: " + WordToHex(address) + " Flags: " + flagWords(flags) + "\n";
                out_ += leftAligned("List File:   " + std::to_string(counter), 21) + "> " + listText + "\n";
                out_ += leftAligned("Source file: " + std::to_string(file) + ":" + std::to_string(line), 21) + "> " +
                        sourceLine(file, line) + "\n\n";
            }
        });
    }

    std::string sourceLine(uint8_t file, uint16_t line) {
        const auto name = sourceNames_.find(file);
        if (name == sourceNames_.end() || line == 0) return "";
        // Looking up a new number creates a null pointer, which means "not read yet". A failed
        // read is stored as an empty list, so the file isn't tried again for each record.
        auto& lines = sourceLines_[file];
        if (!lines) {
            const auto bytes = ReadToolInput(name->second, nullptr);
            lines =
                std::make_unique<std::vector<std::string>>(bytes ? SplitTextLines(*bytes) : std::vector<std::string>{});
        }
        // Line numbers start at 1, hence the - 1.
        return line <= lines->size() ? (*lines)[line - 1].substr(0, kSourceLineLimit) : "";
    }

    static bool exists(const std::string& path) {
        // With an error code passed in, a path that can't be examined counts as missing instead of
        // throwing.
        std::error_code ec;
        return !path.empty() && std::filesystem::is_regular_file(path, ec);
    }

    // The bytes and listing lines are only referred to, so they must outlive the dumper; the
    // folder is copied.
    const std::string& bytes_;
    const std::vector<std::string>& listLines_;
    std::string codFolder_;
    std::string out_;
    // One bit for each byte address of the current directory's 64K, set by memoryMap() and read by
    // codeTable().
    std::bitset<0x10000> used_;
    std::map<size_t, std::string> sourceNames_;                                // by file number
    std::map<size_t, std::unique_ptr<std::vector<std::string>>> sourceLines_;  // read once each
};

}  // namespace

// The folder is put straight in front of file names, so it must end in a slash or be empty.
std::string CodDumpText(const std::string& codBytes, const std::vector<std::string>& listLines,
                        const std::string& codFolder) {
    return CodDumper(codBytes, listLines, codFolder).run();
}

bool DumpCodFile(const std::string& codFile, const std::string& outputFile, const std::string& listFile,
                 std::string* errorText) {
    const auto bytes = ReadToolInput(codFile, errorText);
    if (!bytes) return false;
    // The listing is optional: if it can't be read, the dump is still made, with empty listing
    // texts. A missing .cod file, by contrast, ends the run before any output is written.
    const auto list = ReadToolInput(listFile, nullptr);
    const std::string folder = std::filesystem::path(codFile).parent_path().string();
    // A bare file name has no parent folder; the empty prefix then makes source files be looked
    // for in the current directory, where a lone "/" would point to the root.
    return WriteToolOutput(outputFile,
                           CodDumpText(*bytes, list ? SplitTextLines(*list) : std::vector<std::string>{},
                                       folder.empty() ? "" : folder + "/"),
                           errorText);
}

}  // namespace zul
