// Runs "gpvc -a" and reads its sections:
//   "101 - Source file:              prog.c"           a directory field
//   "000000:  ef04 f000 0000 ..."                      eight words of the code dump
//   "main = 1a, type = address"                        a long symbol (hexadecimal value)
//   "     3     12  00001a  80 C.......  prog.c"      a line number (list line, source line, address, flags, file)
//   "using ROM 000100 to 000105"                       a range of the memory map
//   the lines after "Source File Information:"         the source file names
#include "Gpvc.h"

#include "ToolRun.h"

#include <regex>
#include <sstream>

namespace zul::testing {
namespace fs = std::filesystem;

GpvcDump readCodWithGpvc(const fs::path& codPath) {
    if (!fs::exists(codPath)) throw ToolError("no .cod file at " + codPath.string());
    const fs::path folder = codPath.parent_path().empty() ? fs::current_path() : codPath.parent_path();
    const ToolRun run = runTool({"gpvc", "-a", codPath.string()}, folder, std::chrono::milliseconds(120000));
    if (run.exitStatus != 0) throw ToolError("gpvc failed on " + codPath.string() + ":\n" + run.output);

    static const std::regex field(R"(^[0-9a-f,]+ - ([^:]+):\s*(.*?)\s*$)");
    static const std::regex code(R"(^([0-9a-f]{6}):((?:\s+[0-9a-f]{4})+)\s*$)");
    static const std::regex symbol(R"(^(\S+) = ([0-9a-f]+), type = (.*?)\s*$)");
    static const std::regex rom(R"(^using ROM ([0-9a-f]+) to ([0-9a-f]+)\s*$)");
    static const std::regex line(R"(^\s*\d+\s+(\d+)\s+([0-9a-fA-F]{6})\s+([0-9a-fA-F]{1,2}) \S+\s+(.*?)\s*$)");
    GpvcDump dump;
    dump.output = run.output;
    std::istringstream in(run.output);
    std::string text;
    std::smatch m;
    bool inFiles = false;
    while (std::getline(in, text)) {
        if (inFiles) {
            if (text.empty())
                inFiles = false;
            else if (text.find_first_not_of('-') != std::string::npos)
                dump.files.push_back(text);
            continue;
        }
        if (text.rfind("Source File Information:", 0) == 0) {
            inFiles = true;
        } else if (std::regex_match(text, m, rom)) {
            dump.romRanges.emplace_back(std::stoul(m[1].str(), nullptr, 16), std::stoul(m[2].str(), nullptr, 16));
        } else if (text.rfind("Directory block:", 0) == 0) {
            dump.directories.emplace_back();
        } else if (std::regex_match(text, m, field) && !dump.directories.empty()) {
            dump.directories.back()[m[1].str()] = m[2].str();
        } else if (std::regex_match(text, m, code) && !dump.directories.empty()) {
            // gpvc counts words on the cores other than PIC18; the map holds byte addresses.
            const auto& processor = dump.directories.front()["Processor"];
            const uint32_t unit = processor.rfind("18", 0) == 0 ? 1 : 2;
            uint32_t address = unit * static_cast<uint32_t>(std::stoul(m[1].str(), nullptr, 16));
            std::istringstream words(m[2].str());
            for (std::string word; words >> word; address += 2)
                dump.rom[address] = static_cast<uint16_t>(std::stoul(word, nullptr, 16));
        } else if (std::regex_match(text, m, symbol)) {
            dump.symbols.emplace(m[1].str(), static_cast<uint32_t>(std::stoul(m[2].str(), nullptr, 16)));
            dump.symbolTypes[m[1].str()] = m[3].str();
        } else if (std::regex_match(text, m, line)) {
            dump.lines.push_back({.sourceLine = static_cast<unsigned>(std::stoul(m[1].str())),
                                  .address = static_cast<uint32_t>(std::stoul(m[2].str(), nullptr, 16)),
                                  .flags = static_cast<uint8_t>(std::stoul(m[3].str(), nullptr, 16)),
                                  .file = m[4].str()});
        }
    }
    if (dump.directories.empty())
        throw ToolError("gpvc showed no directory block of " + codPath.string() + ":\n" + run.output);
    return dump;
}

}  // namespace zul::testing
