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
// The #device line names the part and so the compiler: +FH for a PIC18 part, +FM for the others.
// VALUE is decimal, 0x hexadecimal or negative (two's complement in BYTES bytes).
#include "CompileRunner.h"
#include "CorpusProgram.h"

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

class ProgramCorpus : public ::testing::TestWithParam<fs::path> {};

TEST_P(ProgramCorpus, RunsRightInGpsim)
{
    const CorpusProgram program = readCorpusProgram(GetParam());
    ASSERT_FALSE(program.expectations.empty() && !program.uart) << "a corpus program expects nothing";
    for (const std::string& level : program.levels) {
        SCOPED_TRACE(level.empty() ? std::string("default level") : level);
        TempFolder folder;
        const std::string source = folder.write(program.path.filename().string(), readFile(program.path.string()));
        std::vector<std::string> options = program.options;
        if (!level.empty())
            options.insert(options.begin(), level);
        const int status = runZulc(source, options, folder.file("zulc.out"), program.compilerFamily);
        const std::string base = folder.file(program.path.stem().string());
        ASSERT_EQ(status, 0) << readFile(folder.file("zulc.out")) << "\n" << readFile(base + ".err");

        const std::map<std::string, uint16_t> addresses = readSymbolAddresses(base + ".sym");
        zul::testing::SimOptions simOptions;
        simOptions.stimuli = program.stimuli;
        const zul::testing::SimResult result =
            zul::testing::runCompiled(base + ".hex", program.part, program.cycles, simOptions);
        for (const std::string& unmet : unmetExpectations(program.expectations, addresses, result)) {
            ADD_FAILURE() << unmet;
        }
        if (program.uart) {
            EXPECT_EQ(result.uartText(), *program.uart);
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
