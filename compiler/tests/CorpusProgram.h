// A C program that carries its expected results: the lines of the program corpus (see
// ProgramCorpusTest.cpp) read from a file or a text, and the compare of a run's RAM with them.
// In: the program's text, then the addresses of its .sym file and gpsim's run. Out: the
// expectations, levels, options, cycles and UART text; the expectations the run does not meet.
#pragma once

#include "CompileRunner.h"
#include "Gpsim.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zul::compiler::test {

struct Expectation {
    std::string name;
    unsigned offset = 0;
    unsigned bytes = 1;
    uint32_t value = 0;
    std::string line;
};

struct CorpusProgram {
    std::filesystem::path path;
    std::string text;  // the source as compiled (a run of a parts line: its #device naming the run's part)
    std::vector<Expectation> expectations;
    std::vector<std::string> levels;  // zulc's +Y words; one empty word: zulc's default
    std::vector<std::string> options;
    uint64_t cycles = 200000;
    std::optional<std::string> uart;
    std::string part = "p18f452";        // gpsim's name of the part: from #device, or "// gpsim PART"
    std::string compilerFamily = "+FH";  // the compiler that builds for the part
    std::vector<zul::testing::PinStimulus> stimuli;
    std::vector<zul::testing::PinVoltage> voltages;  // "// voltage PIN VOLTS"
    std::vector<std::vector<std::string>> joins;     // "// join PIN PIN ...": pins wired together
};

// An expectation on this name reads the data EEPROM at its offset ("// expect eeprom+3 0x12").
inline constexpr const char* kEepromExpectation = "eeprom";

// The simulator options a program's lines ask for (stimuli, voltages, the EEPROM dump).
zul::testing::SimOptions simOptionsOf(const CorpusProgram& program);

// The "// ..." lines of the text; throws std::runtime_error on a malformed expect line.
CorpusProgram parseCorpusProgram(const std::string& text);
CorpusProgram readCorpusProgram(const std::filesystem::path& path);
CorpusProgram readCorpusProgram(const CorpusRun& run);

// One line per expectation the run does not meet ("LINE: got VALUE"), or whose name the symbol
// file lacks.
std::vector<std::string> unmetExpectations(const std::vector<Expectation>& expectations,
                                           const std::map<std::string, uint16_t>& addresses,
                                           const zul::testing::SimResult& run);

}  // namespace zul::compiler::test
