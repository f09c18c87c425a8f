// Reading gpvo's report of a COFF file.
#include "Gpvo.h"

#include "ToolRun.h"

#include <regex>
#include <sstream>

namespace zul::testing {

namespace {

// Runs gpvo on a COFF file and turns its printed listing into a GpvoDump, one line at a time. A
// heading line sets the current block, and that block decides which pattern the following lines
// are tried against. Data and line-number rows go to the section whose header was read last, so
// the listing must print a section's header before its rows. Lines that fit no pattern are skipped
// silently, while a failed run or a number that does not convert throws.
uint32_t number(const std::string& text) { return static_cast<uint32_t>(std::stoul(text, nullptr, 0)); }

// Storage classes by the names gpvo prints; another class shows as a signed byte.
uint8_t storageClass(const std::string& text) {
    static const std::map<std::string, uint8_t> kClasses = {
        {"C_NULL", 0},    {"C_AUTO", 1},     {"C_EXT", 2},    {"C_STAT", 3},    {"C_REG", 4},
        {"C_LABEL", 6},   {"C_MOS", 8},      {"C_ARG", 9},    {"C_STRTAG", 10}, {"C_MOU", 11},
        {"C_UNTAG", 12},  {"C_TPDEF", 13},   {"C_ENTAG", 15}, {"C_MOE", 16},    {"C_FIELD", 18},
        {"C_BLOCK", 100}, {"C_FCN", 101},    {"C_EOS", 102},  {"C_FILE", 103},  {"C_LINE", 104},
        {"C_ALIAS", 105}, {"C_HIDDEN", 106}, {"C_EOF", 107},  {"C_LIST", 108},  {"C_SECTION", 109}};
    const auto found = kClasses.find(text);
    // A class outside the table is read as a decimal number and wrapped to a byte, so "-1" becomes
    // 255; text that is no number makes std::stoi throw.
    return found != kClasses.end() ? found->second : static_cast<uint8_t>(std::stoi(text));
}

}  // namespace

GpvoDump readCoffWithGpvo(const std::filesystem::path& coffPath) {
    const ToolRun run = runTool({"gpvo", coffPath.string()}, coffPath.parent_path(), std::chrono::seconds(60));
    if (run.exitStatus != 0) throw ToolError("gpvo failed on " + coffPath.string() + ":\n" + run.output);
    GpvoDump dump;
    dump.output = run.output;
    // The lazy key ends at the first run of two or more spaces, so a key with single spaces, such
    // as "Number of Relocations", stays whole.
    static const std::regex field("^([A-Za-z ]+?) {2,}(\\S.*)$");
    static const std::regex dataLine("^([0-9a-f]{6}):  ([0-9a-f]{4})\\b.*$");
    static const std::regex lineNumber("^(\\d+) +(0x[0-9a-f]+|0) +(\\S.*)$");
    // The two columns between the value and the storage class are matched to keep the later groups
    // in place, but not captured.
    static const std::regex symbol("^(\\d{4}) (\\S+) +(\\S+) +(0x[0-9a-f]+|0) +\\S+ +\\S+ +(\\S+) +(\\d+) *$");
    std::istringstream in(run.output);
    std::string line, block;
    while (std::getline(in, line)) {
        std::smatch m;
        // Tested before the blocks, so a message printed in the middle of a table is not taken for
        // a row and the table goes on after it.
        if (line.rfind("error:", 0) == 0 || line.rfind("warning:", 0) == 0) {
            dump.complaints.push_back(line);
        } else if (line == "Section Header") {
            dump.sections.emplace_back();
            block = "section";
        } else if (line == "Data" || line == "Relocations Table" || line == "Line Number Table" ||
                   line == "Symbol Table") {
            block = line;
        } else if (block == "section" && std::regex_match(line, m, field)) {
            GpvoSection& s = dump.sections.back();
            const std::string key = m[1].str(), value = m[2].str();
            if (key == "Name")
                s.name = value;
            else if (key == "Physical address")
                s.paddr = number(value);
            else if (key == "Virtual address")
                s.vaddr = number(value);
            else if (key == "Size of Section")
                s.size = number(value);
            else if (key == "Number of Relocations")
                s.relocations = number(value);
            else if (key == "Number of Line Numbers")
                s.lineNumbers = number(value);
            else if (key == "Flags")
                s.flags = number(value);
        } else if (block.empty() && std::regex_match(line, m, field) && m[1].str() == "Processor Type") {
            dump.processor = m[2].str();
        } else if (block == "Data" && std::regex_match(line, m, dataLine)) {
            // The digits come without a prefix, and number() detects the base: without the added
            // "0x", "000010" would be read as octal 8 instead of 16.
            dump.sections.back().words[number("0x" + m[1].str())] = static_cast<uint16_t>(number("0x" + m[2].str()));
        } else if (block == "Line Number Table" && std::regex_match(line, m, lineNumber)) {
            // Both vectors grow together, so lineFiles[i] belongs to lines[i].
            dump.sections.back().lines.emplace_back(std::stoul(m[1].str()), number(m[2].str()));
            dump.sections.back().lineFiles.push_back(m[3].str());
        } else if (block == "Symbol Table" && std::regex_match(line, m, symbol)) {
            dump.symbols.push_back({static_cast<unsigned>(std::stoul(m[1].str())), m[2].str(), m[3].str(),
                                    number(m[4].str()), storageClass(m[5].str()),
                                    static_cast<unsigned>(std::stoul(m[6].str()))});
        }
    }
    return dump;
}

}  // namespace zul::testing
