#include "CorpusOutputChecks.h"

#include "HexDecoding.h"

#include "CompileRunner.h"
#include "GplinkObjects.h"

#include "Coff.h"
#include "CoffExt.h"
#include "DeviceDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <regex>
#include <set>

namespace zul::compiler::test {
namespace {

namespace fs = std::filesystem;
using coff::TCoff;

std::string sectionNameOf(const TCoff& coff, int16_t n) {
    if (n > 0) return coff.GetSymbolName(coff.GetSection(static_cast<uint32_t>(n - 1)).header.s_name);
    return n == 0 ? "UNDEFINED" : n == -1 ? "ABSOLUTE" : "DEBUG";
}

// The staged device database, read once for the process.
DeviceDatabase& stagedDatabase() {
    static DeviceDatabase database(devicesDat());
    return database;
}

void expectReaderAgrees(const TCoff& coff, const zul::testing::GpvoDump& gpvo, unsigned unit) {
    std::string part = coff.partName();
    std::transform(part.begin(), part.end(), part.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_EQ("pic" + gpvo.processor, part);
    ASSERT_EQ(gpvo.sections.size(), coff.SectionCount()) << gpvo.output;
    for (uint32_t n = 0; n < coff.SectionCount(); ++n) {
        const coff::tSectionInfo& s = coff.GetSection(n);
        const zul::testing::GpvoSection& g = gpvo.sections[n];
        EXPECT_EQ(g.name, coff.GetSymbolName(s.header.s_name));
        EXPECT_EQ(g.paddr, s.header.s_paddr);
        // gpvo shows a code section's vaddr halved on the word-addressed cores.
        const bool halved = unit == 1 && (s.header.s_flags & coff::section_flag::Code);
        EXPECT_EQ(g.vaddr, halved ? s.header.s_vaddr / 2 : s.header.s_vaddr);
        EXPECT_EQ(g.size, s.header.s_size);
        EXPECT_EQ(g.relocations, s.header.s_nreloc);
        EXPECT_EQ(g.lineNumbers, s.header.s_nlnno);
        EXPECT_EQ(g.flags, s.header.s_flags);
        for (const auto& [address, word] : g.words) {
            const size_t offset = (address - s.header.s_paddr) * 2 / unit;
            ASSERT_LT(offset + 1, s.data.size()) << g.name;
            EXPECT_EQ(word, coff::GetU16(&s.data[offset])) << g.name << " at " << address;
        }
        ASSERT_EQ(g.lines.size(), s.lineNumbers.size()) << g.name;
        for (size_t i = 0; i < g.lines.size(); ++i) {
            EXPECT_EQ(g.lines[i].first, s.lineNumbers[i].l_lnno);
            EXPECT_EQ(g.lines[i].second, s.lineNumbers[i].l_paddr);
        }
    }
    size_t symbols = 0;
    for (uint32_t i = 0; i < coff.SymbolCount(); ++i) symbols += coff.GetSymbol(i).kind == coff::entry_kind::Symbol;
    ASSERT_EQ(gpvo.symbols.size(), symbols) << gpvo.output;
    for (const zul::testing::GpvoSymbol& g : gpvo.symbols) {
        const coff::CoffSymbolEntry& e = coff.GetSymbol(g.index - 1);
        EXPECT_EQ(e.kind, coff::entry_kind::Symbol) << g.index;
        EXPECT_EQ(g.name, coff.GetSymbolName(e.name())) << g.index;
        EXPECT_EQ(g.value, e.n_value()) << g.name;
        EXPECT_EQ(g.section, sectionNameOf(coff, e.n_scnum())) << g.name;
        EXPECT_EQ(g.sclass, e.n_sclass()) << g.name;
        EXPECT_EQ(g.numaux, e.n_numaux()) << g.name;
    }
}

bool hasSymbol(const zul::testing::GpvcDump& cod, const std::string& name, uint32_t value) {
    const auto [first, last] = cod.symbols.equal_range(name);
    return std::any_of(first, last, [&](const auto& symbol) { return symbol.second == value; });
}

}  // namespace

void expectReaderAgreesWithGpvo(const std::string& path, const zul::testing::GpvoDump& gpvo, unsigned unit) {
    SCOPED_TRACE(path);
    TCoff coff(&stagedDatabase());
    coff.Open(path);
    expectReaderAgrees(coff, gpvo, unit);
}

void expectReaderAgreesWithGpvo(const std::string& path, unsigned unit) {
    expectReaderAgreesWithGpvo(path, zul::testing::readCoffWithGpvo(path), unit);
}

void expectCoffDescribesTheProgram(const std::string& base, const std::string& family) {
    const std::string path = base + ".cof";
    SCOPED_TRACE(path);
    const zul::testing::GpvoDump gpvo = zul::testing::readCoffWithGpvo(path);
    // Program addresses count bytes on PIC18 and words on the other cores, in the .cof as in the
    // listing; the data width of 7 bits (14-bit core) or 5 (12-bit core) is the file's own, which gpvo
    // does not expect.
    const unsigned unit = family == "+FH" ? 2 : 1;
    std::vector<std::string> complaints = {"error: Invalid optional magic number (0x1b78) in \"" + path + "\".",
                                           "error: Invalid assembler version (12688) in \"" + path + "\"."};
    if (unit == 1)
        complaints.push_back("error: Invalid ram width (" + std::string(family == "+FB" ? "5" : "7") + ") in \"" +
                             path + "\".");
    EXPECT_EQ(gpvo.complaints, complaints);
    TCoff coff(&stagedDatabase());
    coff.Open(path);
    expectReaderAgrees(coff, gpvo, unit);

    // The code sections hold the words of the HEX image at their addresses, and every line number
    // lies in code the listing shows.
    const DecodedHex hex = decodeHex(readFile(base + ".hex"), HexForm::Inhx32);
    std::set<uint32_t> listed;
    for (const ListedCode& instruction : listedCode(base + ".lst")) listed.insert(instruction.byteAddress);
    size_t textBytes = 0;
    for (uint32_t n = 0; n < coff.SectionCount(); ++n) {
        const coff::tSectionInfo& s = coff.GetSection(n);
        if (!(s.header.s_flags & coff::section_flag::Code)) continue;
        const uint32_t first = s.header.s_paddr * (2 / unit);
        for (uint32_t i = 0; i < s.data.size(); ++i) {
            const auto byte = hex.bytes.find(first + i);
            EXPECT_EQ(byte != hex.bytes.end() ? byte->second : -1, s.data[i]) << "byte " << first + i;
        }
        if (coff.GetSymbolName(s.header.s_name).rfind(".text", 0) == 0) textBytes += s.data.size();
        for (const coff::coff_lineno& l : s.lineNumbers)
            EXPECT_TRUE(listed.count(l.l_paddr)) << "line " << l.l_lnno << " at " << l.l_paddr;
    }
    EXPECT_GT(textBytes, 0u);
}

void expectCodDescribesTheProgram(const std::string& base, const std::string& sourcePath, const std::string& part,
                                  const std::string& family) {
    SCOPED_TRACE(base + ".cod");
    const zul::testing::GpvcDump cod = zul::testing::readCodWithGpvc(base + ".cod");

    // The directory: source, part and the blocks of every table, extended records included.
    const std::map<std::string, std::string>& directory = cod.directories.at(0);
    // The directory's source name has room for 40 characters: a longer path is shown by its file name.
    EXPECT_EQ(directory.at("Source file"),
              (sourcePath.size() <= 40 ? sourcePath : fs::path(sourcePath).filename().string()).substr(0, 40));
    EXPECT_EQ(directory.at("Processor"), part);
    EXPECT_EQ(directory.at("Compiler"), family == "+FH" ? "QOI" : family == "+FB" ? "QOA" : "QOE");
    for (const char* table : {"File name table start block", "Source info table start block", "Rom table start block",
                              "Long symbol table start block", "Debug messages start block"})
        EXPECT_NE(directory.at(table).substr(0, 4), "0000") << table;

    // Program memory, ID and configuration bytes: every word of the HEX image, and nothing else.
    const DecodedHex hex = decodeHex(readFile(base + ".hex"), HexForm::Inhx32);
    for (const auto& [address, byte] : hex.bytes) {
        const auto word = cod.rom.find(address & ~1u);
        ASSERT_TRUE(word != cod.rom.end()) << std::hex << address;
        EXPECT_EQ((word->second >> (8 * (address & 1))) & 0xFF, byte) << std::hex << address;
    }
    for (const auto& [address, word] : cod.rom) {
        if (word != 0) {
            EXPECT_TRUE(hex.bytes.count(address) || hex.bytes.count(address + 1)) << std::hex << address;
        }
    }

    // The symbol file's variables at their data addresses, its functions at their code addresses.
    for (const auto& [name, address] : readSymbolAddresses(base + ".sym")) {
        if (name.find('@') == std::string::npos && name.find(".P") == std::string::npos) {
            EXPECT_TRUE(hasSymbol(cod, name, address)) << name << " at " << std::hex << address;
        }
    }
    // The symbol file shows code at byte addresses; the .cod keeps the word addresses of the cores
    // other than PIC18.
    const uint32_t codeUnit = family == "+FH" ? 1 : 2;
    const std::map<std::string, uint32_t> code = codeAddressesOfSymbolFile(base + ".sym");
    ASSERT_TRUE(code.count("main"));
    for (const auto& [name, address] : code) {
        if (cod.symbolTypes.count(name) && cod.symbolTypes.at(name) == "address") {
            EXPECT_TRUE(hasSymbol(cod, name, address / codeUnit)) << name << " at " << std::hex << address;
        }
    }
    EXPECT_EQ(cod.symbolTypes.at("main"), "address");

    // Every instruction of the listing as a program word of its source line: the line the .cod names
    // (in whichever file: the listing shows an included header's lines in place) holds the text the
    // listing shows above the instruction.
    const std::vector<ListedCode> listed = listedCode(base + ".lst");
    ASSERT_FALSE(listed.empty());
    std::map<std::string, std::vector<std::string>> sources;
    auto sourceLine = [&](const std::string& path, unsigned line) {
        auto it = sources.find(path);
        if (it == sources.end()) {
            // A path too long for the file table's slot is shown by its file name: a file of the source's folder.
            const fs::path file =
                fs::path(path).is_relative() ? fs::path(sourcePath).parent_path() / path : fs::path(path);
            it = sources.emplace(path, fs::exists(file) ? readLines(file.string()) : std::vector<std::string>{}).first;
        }
        const std::vector<std::string>& lines = it->second;
        return line >= 1 && line <= lines.size() ? withoutOuterBlanks(lines[line - 1]) : std::string("\x01");
    };
    // The routines the compiler made (the symbol file's "@" functions that do not start one of the
    // program's own, as the start-up code does main) are listed under the line that first uses them,
    // but their words are on no line (line 0). Each reaches at most to the next function's start.
    std::set<uint32_t> starts, routineStarts;
    for (const auto& [name, address] : code) starts.insert(address / codeUnit);
    for (const auto& [name, address] : code)
        if (name.rfind('@', 0) == 0 && std::none_of(code.begin(), code.end(), [&](const auto& other) {
                return other.first.rfind('@', 0) != 0 && other.second == address;
            }))
            routineStarts.insert(address / codeUnit);
    auto inRoutine = [&](uint32_t address) {
        const auto after = starts.upper_bound(address);
        return after != starts.begin() && routineStarts.count(*std::prev(after)) != 0;
    };
    // The .cod's lines of code (not those of the listing alone) by address.
    std::multimap<uint32_t, const zul::testing::GpvcLine*> linesAt;
    for (const zul::testing::GpvcLine& l : cod.lines)
        if ((l.flags & 0x02) == 0) linesAt.emplace(l.address, &l);
    // In a program of one file the listing's count of source lines is the line number as well.
    const bool oneFile = readFile(sourcePath).find("#include") == std::string::npos;
    for (const ListedCode& instruction : listed) {
        if (instruction.line == 0) continue;
        const auto [first, last] = linesAt.equal_range(instruction.byteAddress);
        const bool found = std::any_of(first, last, [&](const auto& at) {
            const zul::testing::GpvcLine& l = *at.second;
            if (l.sourceLine == 0) return inRoutine(instruction.byteAddress);
            return sourceLine(l.file, l.sourceLine) == instruction.source &&
                   (!oneFile || l.sourceLine == instruction.line);
        });
        EXPECT_TRUE(found) << "line " << instruction.line << " \"" << instruction.source << "\": " << std::hex
                           << instruction.byteAddress << "  " << instruction.text;
    }
}

std::string withoutOuterBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::vector<ListedCode> listedCode(const std::string& listingPath) {
    static const std::regex codeLine("^([0-9A-F]{4,5}):  (.*\\S)\\s*$");
    std::vector<ListedCode> code;
    unsigned count = 0, line = 0;
    std::string source;
    for (const std::string& text : readLines(listingPath)) {
        std::smatch m;
        if (text.rfind("....", 0) == 0) {
            ++count;
            if (text.find_first_not_of(". ") != std::string::npos) {
                line = count;
                source = withoutOuterBlanks(text.substr(text.find_first_not_of('.')));
            }
        } else if (std::regex_match(text, m, codeLine)) {
            code.push_back({static_cast<uint32_t>(std::stoul(m[1].str(), nullptr, 16)), line, m[2].str(), source});
        }
    }
    return code;
}

std::map<std::string, uint32_t> codeAddressesOfSymbolFile(const std::string& symPath) {
    static const std::regex codeLine("^([0-9A-F]{4,6})  (\\S+)$");
    static const std::regex oldLine("^(\\S+) +ADDR +([0-9A-F]{4,6})$");
    std::map<std::string, uint32_t> addresses;
    for (const std::string& text : readLines(symPath)) {
        std::smatch m;
        if (std::regex_match(text, m, codeLine))
            addresses.emplace(m[2].str(), static_cast<uint32_t>(std::stoul(m[1].str(), nullptr, 16)));
        else if (std::regex_match(text, m, oldLine))
            addresses.emplace(m[1].str(), static_cast<uint32_t>(std::stoul(m[2].str(), nullptr, 16)));
    }
    return addresses;
}

}  // namespace zul::compiler::test
