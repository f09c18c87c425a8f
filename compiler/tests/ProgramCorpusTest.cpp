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
//   // stimulus PIN CYCLE LEVEL ...   levels driven onto a pin (gpsim's name, "portb0") from each cycle on
//   // gpsim PART                     the part gpsim runs (default: the #device part, "p" + its name)
// The #device line (or the include of a part header, <16F877A.h>) names the part and so the compiler:
// +FH for a PIC18 part, +FB for a 12-bit part (10F2xx, 12C5xx, 12F5xx, 16C5x, 16F5xx), +FM for the
// others.
// VALUE is decimal, 0x hexadecimal or negative (two's complement in BYTES bytes).
//
// Every program runs at the levels it names and at those of ZUL_CORPUS_LEVELS (comma-separated; 0, 5,
// 9, 10, 15 and 16 when unset; bench/corpus-levels.sh sets 0 to 16), each level compiled once; every
// build is also checked that each instruction its listing shows disassembles with gpdasm to the same
// mnemonic.
#include "CompileRunner.h"
#include "CorpusProgram.h"

#include "Gpsim.h"
#include "Gputils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace zul::compiler::test {
namespace {

namespace fs = std::filesystem;

class ProgramCorpus : public ::testing::TestWithParam<fs::path> {};

// Compiles the program with zulc (the level word first, when there is one) in the folder, runs it
// in gpsim and checks its expect and uart lines; answers the path of its output files without the
// extension, or nothing when zulc failed.
std::optional<std::string> compileAndRun(const CorpusProgram& program, const std::string& level, TempFolder& folder)
{
    const std::string source = folder.write(program.path.filename().string(), readFile(program.path.string()));
    std::vector<std::string> options = program.options;
    if (!level.empty())
        options.insert(options.begin(), level);
    const int status = runZulc(source, options, folder.file("zulc.out"), program.compilerFamily);
    const std::string base = folder.file(program.path.stem().string());
    EXPECT_EQ(status, 0) << readFile(folder.file("zulc.out")) << "\n" << readFile(base + ".err");
    if (status != 0)
        return std::nullopt;

    const std::map<std::string, uint16_t> addresses = readSymbolAddresses(base + ".sym");
    const zul::testing::SimOptions simOptions = simOptionsOf(program);
    const zul::testing::SimResult result =
        zul::testing::runCompiled(base + ".hex", program.part, program.cycles, simOptions);
    for (const std::string& unmet : unmetExpectations(program.expectations, addresses, result)) {
        ADD_FAILURE() << unmet;
    }
    if (program.uart) {
        EXPECT_EQ(result.uartText(), *program.uart);
    }
    return base;
}

std::vector<std::string> sweepLevels()
{
    const char* chosen = std::getenv("ZUL_CORPUS_LEVELS");
    std::istringstream in(chosen != nullptr && *chosen != '\0' ? chosen : "0,5,9,10,15,16");
    std::vector<std::string> levels;
    for (std::string level; std::getline(in, level, ',');)
        if (!level.empty())
            levels.push_back(level);
    return levels;
}

// The listing's instruction lines ("0004:  CLRF   FF8"): byte address and mnemonic.
std::map<uint32_t, std::string> listedMnemonics(const std::string& listingPath)
{
    std::map<uint32_t, std::string> listed;
    for (const std::string& line : readLines(listingPath)) {
        const size_t colon = line.find(':');
        if (colon == 0 || colon == std::string::npos || colon > 6 || line.compare(colon, 3, ":  ") != 0 ||
            !std::all_of(line.begin(), line.begin() + static_cast<long>(colon), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            continue;
        std::istringstream words(line.substr(colon + 1));
        std::string mnemonic;
        words >> mnemonic;
        // Data words (tables, packed initial values) are listed as DATA.
        if (!mnemonic.empty() && mnemonic != "DATA")
            listed[static_cast<uint32_t>(std::stoul(line.substr(0, colon), nullptr, 16))] = mnemonic;
    }
    return listed;
}

// zulc's level word of a level number.
std::string levelWord(const std::string& level) { return level.size() == 1 ? "+Y" + level : "+Y=" + level; }

// The levels a program names, then the sweep's levels it does not name, each once.
std::vector<std::string> levelWordsOf(const CorpusProgram& program)
{
    std::vector<std::string> words = program.levels;
    for (const std::string& level : sweepLevels())
        if (std::find(words.begin(), words.end(), levelWord(level)) == words.end())
            words.push_back(levelWord(level));
    return words;
}

TEST_P(ProgramCorpus, RunsRightAtEachLevel)
{
    const CorpusProgram program = readCorpusProgram(GetParam());
    ASSERT_FALSE(program.expectations.empty() && !program.uart) << "a corpus program expects nothing";
    for (const std::string& level : levelWordsOf(program)) {
        SCOPED_TRACE(level.empty() ? std::string("default level") : level);
        TempFolder folder;
        const std::optional<std::string> compiled = compileAndRun(program, level, folder);
        if (!compiled)
            continue;
        const std::string& base = *compiled;
        const std::map<uint32_t, std::string> listed = listedMnemonics(base + ".lst");
        EXPECT_FALSE(listed.empty());
        const std::map<uint32_t, std::string> disassembled = zul::testing::gpdasmMnemonics(base + ".hex", program.part);
        for (const auto& [address, mnemonic] : listed) {
            const auto it = disassembled.find(address);
            // gpdasm leaves out the first word after a gap in the image (an #org range).
            if (it == disassembled.end() && disassembled.count(address - 2) == 0)
                continue;
            if (it == disassembled.end() || it->second != mnemonic) {
                ADD_FAILURE() << "listed " << mnemonic << " at " << std::hex << address << ", gpdasm reads "
                              << (it == disassembled.end() ? std::string("nothing") : it->second);
                break;
            }
        }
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
