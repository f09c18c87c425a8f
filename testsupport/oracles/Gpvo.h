// gpvo as the oracle of COFF files: runs "gpvo" and reads what it prints.
// In: a COFF object or .cof file. Out: the processor, every section header (with its data words,
// relocations and line numbers) and every symbol as gpvo understood them, its complaints (the
// "error:" lines) and its whole text for failure messages.
//
//   GpvoDump coff = readCoffWithGpvo("prog.cof");
//   EXPECT_EQ(coff.sections.at(1).name, ".text");
//
// gpvo missing, or a run that fails, is an error (ToolError).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace zul::testing {

struct GpvoSection {
    std::string name;
    uint32_t paddr = 0, vaddr = 0, size = 0;
    unsigned relocations = 0, lineNumbers = 0;
    uint32_t flags = 0;
    std::map<uint32_t, uint16_t> words;                // the data as gpvo lists it, by its address
    std::vector<std::pair<unsigned, uint32_t>> lines;  // (line, address) in table order
    std::vector<std::string> lineFiles;                // the source file gpvo names for each line
};

struct GpvoSymbol {
    unsigned index = 0;  // as gpvo numbers it (from 1)
    std::string name;
    std::string section;  // a section's name, "DEBUG", "UNDEFINED" or "ABSOLUTE"
    uint32_t value = 0;
    uint8_t sclass = 0;
    unsigned numaux = 0;
};

struct GpvoDump {
    std::string processor;
    std::vector<GpvoSection> sections;
    std::vector<GpvoSymbol> symbols;
    std::vector<std::string> complaints;
    std::string output;
};

// Runs gpvo on the file; throws ToolError unless it exits 0.
GpvoDump readCoffWithGpvo(const std::filesystem::path& coffPath);

}  // namespace zul::testing
