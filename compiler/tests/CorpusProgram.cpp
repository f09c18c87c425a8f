// The lines of a corpus program and the compare of a run with its expectations.
#include "CorpusProgram.h"

#include "CompileRunner.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zul::compiler::test {
namespace {

namespace fs = std::filesystem;

std::string unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

uint32_t parseValue(const std::string& word, unsigned bytes)
{
    const int64_t value = std::stoll(word, nullptr, 0);
    const uint64_t mask = bytes >= 4 ? 0xFFFFFFFFull : (1ull << (8 * bytes)) - 1;
    return static_cast<uint32_t>(static_cast<uint64_t>(value) & mask);
}

Expectation parseExpectation(std::istringstream& words, const std::string& line)
{
    Expectation e;
    e.line = line;
    std::string target, value;
    words >> target >> value;
    if (target.empty() || value.empty())
        throw std::runtime_error("malformed expect line: " + line);
    const size_t colon = target.find(':');
    if (colon != std::string::npos) {
        e.bytes = static_cast<unsigned>(std::stoul(target.substr(colon + 1)));
        target.resize(colon);
    }
    const size_t plus = target.find('+');
    if (plus != std::string::npos) {
        e.offset = static_cast<unsigned>(std::stoul(target.substr(plus + 1), nullptr, 0));
        target.resize(plus);
    }
    e.name = target;
    e.value = parseValue(value, e.bytes);
    return e;
}

CorpusProgram parseProgramLines(std::istream& in)
{
    CorpusProgram program;
    std::string partOverride;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string name = partOfLine(line);
        if (!name.empty()) {
            std::string lower;
            for (char c : name)
                lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (lower.rfind("pic", 0) == 0)
                lower = lower.substr(3);
            if (partOverride.empty())
                program.part = "p" + lower;
            program.compilerFamily = compilerFamilyOfPart(lower);
            continue;
        }
        if (line.rfind("// ", 0) != 0)
            continue;
        std::istringstream words(line.substr(3));
        std::string keyword;
        words >> keyword;
        if (keyword == "expect") {
            program.expectations.push_back(parseExpectation(words, line));
        } else if (keyword == "levels") {
            for (std::string level; words >> level;)
                program.levels.push_back(level.size() == 1 ? "+Y" + level : "+Y=" + level);
        } else if (keyword == "cycles") {
            words >> program.cycles;
        } else if (keyword == "options") {
            for (std::string option; words >> option;)
                program.options.push_back(option);
        } else if (keyword == "gpsim") {
            words >> partOverride;
            program.part = partOverride;
        } else if (keyword == "uart") {
            program.uart = unescape(line.substr(line.find("uart") + 5));
        } else if (keyword == "stimulus") {
            zul::testing::PinStimulus stimulus;
            words >> stimulus.pin;
            uint64_t cycle = 0;
            int level = 0;
            while (words >> cycle >> level)
                stimulus.levels.emplace_back(cycle, level != 0);
            if (stimulus.pin.empty() || stimulus.levels.empty() || !words.eof())
                throw std::runtime_error("malformed stimulus line: " + line);
            program.stimuli.push_back(stimulus);
        }
    }
    if (program.levels.empty())
        program.levels.push_back("");
    return program;
}

}  // namespace

CorpusProgram parseCorpusProgram(const std::string& text)
{
    std::istringstream in(text);
    return parseProgramLines(in);
}

CorpusProgram readCorpusProgram(const fs::path& path)
{
    std::ifstream in(path);
    CorpusProgram program = parseProgramLines(in);
    program.path = path;
    return program;
}

std::vector<std::string> unmetExpectations(const std::vector<Expectation>& expectations,
                                           const std::map<std::string, uint16_t>& addresses,
                                           const zul::testing::SimResult& run)
{
    std::vector<std::string> unmet;
    for (const Expectation& e : expectations) {
        const auto found = addresses.find(e.name);
        if (found == addresses.end()) {
            unmet.push_back(e.line + ": " + e.name + " is not in the symbol file");
            continue;
        }
        const uint32_t value = run.ramValue(static_cast<uint16_t>(found->second + e.offset), e.bytes);
        if (value != e.value) {
            char got[16];
            std::snprintf(got, sizeof got, "0x%X", value);
            unmet.push_back(e.line + ": got " + got);
        }
    }
    return unmet;
}

}  // namespace zul::compiler::test
