// The program corpus: every C program in compiler/tests/programs/ is compiled by the staged `zulc`
// once at each of its levels into a HEX file and a .cod file (at one level a .cof instead), the HEX
// file runs in gpsim (the .cod file for a run past the cycle at which gpsim's watchdog may reset a HEX
// image) and the variables named by the program's own "// expect" lines are read back from RAM at the
// addresses the program's .sym file gives. The same compiles carry the checks of the debug files
// (CorpusOutputChecks.h): gpvc reads the .cod of the compile at zulc's default level (9; the first
// level when the program does not run at 9), gpvo the .cof of another level's compile (zulc writes
// one debug file a compile; a program of one level, or of runs that load the .cod, is compiled once
// more with +DF for it).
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
//   // parts PART...                  the same program on each part: one test a part (its name ends
//                                     in "_PART"), the program's #device line then naming that part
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
#include "CorpusOutputChecks.h"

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
#include <stdexcept>
#include <vector>

namespace zul::compiler::test {

// How a failing test names its program: the file, and the part of a run of a parts line.
void PrintTo(const CorpusRun& run, std::ostream* out) {
    *out << run.path.string();
    if (!run.part.empty()) *out << " for " << run.part;
}

namespace {

class ProgramCorpus : public ::testing::TestWithParam<CorpusRun> {};

// Compiles the program with zulc (the level word first, when there is one, the debug-file word last)
// in the folder; answers the path of its output files without the extension, or nothing when zulc
// failed.
std::optional<std::string> compile(const CorpusProgram& program, const std::string& level, const std::string& debugFile,
                                   TempFolder& folder) {
    const std::string source = folder.write(program.path.filename().string(), program.text);
    std::vector<std::string> options = program.options;
    if (!level.empty()) options.insert(options.begin(), level);
    if (!debugFile.empty()) options.push_back(debugFile);
    const int status = runZulc(source, options, folder.file("zulc.out"), program.compilerFamily);
    const std::string base = folder.file(program.path.stem().string());
    EXPECT_EQ(status, 0) << readFile(folder.file("zulc.out")) << "\n" << readFile(base + ".err");
    if (status != 0) return std::nullopt;
    return base;
}

// Runs the compiled program in gpsim and checks its expect and uart lines.
void run(const CorpusProgram& program, const std::string& base) {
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
}

std::vector<std::string> sweepLevels() {
    const char* chosen = std::getenv("ZUL_CORPUS_LEVELS");
    std::istringstream in(chosen != nullptr && *chosen != '\0' ? chosen : "0,5,9,10,15,16");
    std::vector<std::string> levels;
    for (std::string level; std::getline(in, level, ',');)
        if (!level.empty()) levels.push_back(level);
    return levels;
}

// The listing's instruction lines ("0004:  CLRF   FF8"): byte address and mnemonic.
std::map<uint32_t, std::string> listedMnemonics(const std::string& listingPath) {
    std::map<uint32_t, std::string> listed;
    for (const std::string& line : readLines(listingPath)) {
        const size_t colon = line.find(':');
        if (colon == 0 || colon == std::string::npos || colon > 6 || line.compare(colon, 3, ":  ") != 0 ||
            !std::all_of(line.begin(), line.begin() + static_cast<long>(colon),
                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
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
std::vector<std::string> levelWordsOf(const CorpusProgram& program) {
    std::vector<std::string> words = program.levels;
    for (const std::string& level : sweepLevels())
        if (std::find(words.begin(), words.end(), levelWord(level)) == words.end()) words.push_back(levelWord(level));
    return words;
}

// Each instruction the listing shows disassembles with gpdasm to the same mnemonic.
void expectGpdasmReadsTheListedMnemonics(const CorpusProgram& program, const std::string& base) {
    const std::map<uint32_t, std::string> listed = listedMnemonics(base + ".lst");
    EXPECT_FALSE(listed.empty());
    const std::map<uint32_t, std::string> disassembled = zul::testing::gpdasmMnemonics(base + ".hex", program.part);
    for (const auto& [address, mnemonic] : listed) {
        const auto it = disassembled.find(address);
        // gpdasm leaves out the first word after a gap in the image (an #org range).
        if (it == disassembled.end() && disassembled.count(address - 2) == 0) continue;
        if (it == disassembled.end() || it->second != mnemonic) {
            ADD_FAILURE() << "listed " << mnemonic << " at " << std::hex << address << ", gpdasm reads "
                          << (it == disassembled.end() ? std::string("nothing") : it->second);
            break;
        }
    }
}

TEST_P(ProgramCorpus, RunsRightAtEachLevelAndGputilsReadsItsFiles) {
    const CorpusProgram program = readCorpusProgram(GetParam());
    ASSERT_FALSE(program.expectations.empty() && !program.uart) << "a corpus program expects nothing";
    const std::vector<std::string> levels = levelWordsOf(program);
    ASSERT_FALSE(levels.empty());
    // The compile whose .cod gpvc reads, and the one that writes a .cof instead (none when every run
    // loads the .cod or there is one level: then a compile of its own).
    const auto nine = std::find(levels.begin(), levels.end(), levelWord("9"));
    const size_t codAt = nine == levels.end() ? 0 : static_cast<size_t>(nine - levels.begin());
    const bool runsLoadTheCod = program.cycles >= zul::testing::kHexWatchdogCycles;
    const size_t cofAt = runsLoadTheCod || levels.size() == 1 ? levels.size() : codAt == 0 ? 1 : 0;
    const std::string part = partOfProgramText(program.text).substr(3);
    for (size_t at = 0; at < levels.size(); ++at) {
        const std::string& level = levels[at];
        SCOPED_TRACE(level.empty() ? std::string("default level") : level);
        TempFolder folder;
        const std::optional<std::string> compiled = compile(program, level, at == cofAt ? "+DF" : "", folder);
        if (!compiled) continue;
        const std::string& base = *compiled;
        run(program, base);
        expectGpdasmReadsTheListedMnemonics(program, base);
        if (at == codAt)
            expectCodDescribesTheProgram(base, folder.file(program.path.filename().string()), part,
                                         program.compilerFamily);
        if (at == cofAt) expectCoffDescribesTheProgram(base, program.compilerFamily);
    }
    if (cofAt == levels.size()) {
        SCOPED_TRACE("+DF " + levels[codAt]);
        TempFolder folder;
        if (const std::optional<std::string> compiled = compile(program, levels[codAt], "+DF", folder))
            expectCoffDescribesTheProgram(*compiled, program.compilerFamily);
    }
}

// A parts line's run rewrites only the part of the first #device line that names one, keeping the
// line's options; a program of a parts line without such a line is refused.
TEST(CorpusParts, EachPartReplacesThePartOfTheDeviceLine) {
    const std::string text = "// parts PIC18F452 PIC16F877A\n#device ADC=10\n#device PIC18F452 *=16\nint a;\n";
    EXPECT_EQ(partsOfProgramText(text), (std::vector<std::string>{"PIC18F452", "PIC16F877A"}));
    EXPECT_EQ(withDevicePart(text, "PIC16F877A"),
              "// parts PIC18F452 PIC16F877A\n#device ADC=10\n#device PIC16F877A *=16\nint a;\n");
    EXPECT_EQ(withDevicePart(text, ""), text);
    EXPECT_EQ(partOfProgramText(withDevicePart(text, "PIC16F877A")), "PIC16F877A");
    EXPECT_THROW(withDevicePart("// parts PIC16F877A\n#device ADC=10\nint a;\n", "PIC16F877A"), std::runtime_error);
    EXPECT_TRUE(partsOfProgramText("#device PIC18F452\n// partsPIC16F877A\n").empty());
}

// Every part a program's parts line names is one run of the corpus, named after it.
TEST(CorpusParts, CorpusHasOneRunForEachPartOfAPartsLine) {
    std::map<std::string, std::vector<std::string>> runsOf;
    for (const CorpusRun& run : corpusRuns()) {
        runsOf[run.path.string()].push_back(run.part);
        if (!run.part.empty()) {
            EXPECT_EQ(corpusRunName(run), run.path.stem().string() + "_" + run.part);
            EXPECT_EQ(partOfProgramText(corpusRunText(run)), run.part);
        }
    }
    for (const auto& [path, parts] : runsOf) {
        const std::vector<std::string> listed = partsOfProgramText(readFile(path));
        EXPECT_EQ(parts, listed.empty() ? std::vector<std::string>{""} : listed) << path;
    }
    EXPECT_EQ(corpusRuns("+FM").size() + corpusRuns("+FH").size() + corpusRuns("+FB").size(), corpusRuns().size());
}

std::string testName(const ::testing::TestParamInfo<CorpusRun>& info) {
    std::string name = corpusRunName(info.param);
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramCorpus, ::testing::ValuesIn(corpusRuns()), testName);

}  // namespace
}  // namespace zul::compiler::test
