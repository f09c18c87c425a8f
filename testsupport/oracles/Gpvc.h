// gpvc as the oracle of ".cod" files: runs "gpvc -a" and reads what it prints.
// In: a ".cod" file. Out: the directory blocks' fields, the code dump, the long symbols and the line
// numbers as gpvc understood them, and its whole text for failure messages.
//
//   GpvcDump cod = readCodWithGpvc("prog.cod");
//   EXPECT_EQ(cod.directories[0].at("Processor"), "18F452");
//   EXPECT_EQ(cod.rom.at(0x0000), 0xEF04);
//
// gpvc missing, or a file it rejects, is an error (ToolError).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace zul::testing {

struct GpvcLine {
    unsigned sourceLine = 0;
    uint32_t address = 0;  // as gpvc shows it: the directory's high address and the record's address
    uint8_t flags = 0;
    std::string file;
};

struct GpvcDump {
    // Per directory block, in chain order: each "label: value" line ("Source file" -> "prog.c";
    // "Long symbol table start block" -> "0044  end block: 0044").
    std::vector<std::map<std::string, std::string>> directories;
    std::map<uint32_t, uint16_t> rom;  // word by byte address (twice gpvc's word address on the cores
                                       // other than PIC18), from the formatted code dump
    // The long symbols of the first directory (gpvc shows no other): name and value, and the type
    // gpvc names ("address", "c_short" ...).
    std::multimap<std::string, uint32_t> symbols;
    std::map<std::string, std::string> symbolTypes;
    std::vector<GpvcLine> lines;  // line numbers, in table order (word addresses on the cores other than PIC18)
    std::vector<std::pair<uint32_t, uint32_t>>
        romRanges;  // "using ROM first to last", as gpvc shows them (words on the cores other than PIC18)
    std::vector<std::string> files;  // the source file names, in table order
    std::string output;
};

GpvcDump readCodWithGpvc(const std::filesystem::path& codPath);

}  // namespace zul::testing
