// The program corpus: every C program in compiler/tests/programs/ is compiled by the staged `zulc`
// into a HEX file and a .cod file, the HEX file runs in gpsim (the .cod file for a run past the cycle
// at which gpsim's watchdog may reset a HEX image) and the variables named by the program's own
// "// expect" lines are read back from RAM at the addresses the program's .sym file gives.
//
// Lines a program may carry, anywhere, each on its own line:
//   // expect NAME VALUE              one byte
//   // expect NAME:BYTES VALUE        BYTES bytes from NAME's address, the low byte first
//   // expect NAME+OFFSET:BYTES VALUE from OFFSET bytes past NAME's address (array elements, members)
//   // levels 0 5 9 10                compile and run at each optimization level (default: zulc's)
//   // cycles N                       instruction cycles to run (default 200000)
//   // options WORD...                more zulc options
//   // uart TEXT                      what the program sends through the UART (C escapes \n \r \\)
// VALUE is decimal, 0x hexadecimal or negative (two's complement in BYTES bytes).
#include "CompileRunner.h"

#include "Gpsim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace zul::compiler::test {
namespace {

namespace fs = std::filesystem;

struct Expectation {
    std::string name;
    unsigned offset = 0;
    unsigned bytes = 1;
    uint32_t value = 0;
    std::string line;
};

struct CorpusProgram {
    fs::path path;
    std::vector<Expectation> expectations;
    std::vector<std::string> levels;  // zulc's +Y words; one empty word: zulc's default
    std::vector<std::string> options;
    uint64_t cycles = 200000;
    std::optional<std::string> uart;
};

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

CorpusProgram readProgram(const fs::path& path)
{
    CorpusProgram program;
    program.path = path;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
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
        } else if (keyword == "uart") {
            program.uart = unescape(line.substr(line.find("uart") + 5));
        }
    }
    if (program.levels.empty())
        program.levels.push_back("");
    return program;
}

class ProgramCorpus : public ::testing::TestWithParam<fs::path> {};

TEST_P(ProgramCorpus, RunsRightInGpsim)
{
    const CorpusProgram program = readProgram(GetParam());
    ASSERT_FALSE(program.expectations.empty() && !program.uart) << "a corpus program expects nothing";
    for (const std::string& level : program.levels) {
        SCOPED_TRACE(level.empty() ? std::string("default level") : level);
        TempFolder folder;
        const std::string source = folder.write(program.path.filename().string(), readFile(program.path.string()));
        std::vector<std::string> options = program.options;
        if (!level.empty())
            options.insert(options.begin(), level);
        const int status = runZulc(source, options, folder.file("zulc.out"));
        const std::string base = folder.file(program.path.stem().string());
        ASSERT_EQ(status, 0) << readFile(folder.file("zulc.out")) << "\n" << readFile(base + ".err");

        const std::map<std::string, uint16_t> addresses = readSymbolAddresses(base + ".sym");
        const zul::testing::SimResult result = zul::testing::runCompiled(base + ".hex", "p18f452", program.cycles);
        for (const Expectation& e : program.expectations) {
            const auto found = addresses.find(e.name);
            ASSERT_NE(found, addresses.end()) << e.name << " is not in the symbol file";
            EXPECT_EQ(result.ramValue(static_cast<uint16_t>(found->second + e.offset), e.bytes), e.value) << e.line;
        }
        if (program.uart)
            EXPECT_EQ(result.uartText(), *program.uart);
    }
}

std::string testName(const ::testing::TestParamInfo<fs::path>& info)
{
    std::string name = info.param.stem().string();
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramCorpus, ::testing::ValuesIn(corpusPrograms()), testName);

}  // namespace
}  // namespace zul::compiler::test
