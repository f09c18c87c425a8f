// SETUP_SPI and SETUP_OSCILLATOR on part records that no part of the database carries as it stands,
// staged from the 18F4520: with the erratum "Set CKP when disable SSP" SETUP_SPI sets CKP right after
// clearing SSPEN (read back from gpdasm); with a "just TUNE" internal oscillator SETUP_OSCILLATOR
// leaves OSCCON as it was (run in gpsim), where the part as it is writes its IRCF bits.
#include "CompileRunner.h"
#include "Gpsim.h"
#include "Gputils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace zul::compiler::test {
namespace {

struct StagedRun {
    std::vector<std::string> words;  // gpdasm's text of each instruction, in address order
    std::map<std::string, uint16_t> symbols;
    zul::testing::SimResult sim;
    uint8_t at(const std::string& name) const { return sim.ram(symbols.at(name)); }
};

// The program compiled for the 18F4520 record as `change` leaves it (no change: the record as it is)
// and run in gpsim as the 18F4520.
StagedRun compileStaged(const std::string& program, const std::function<void(DEVICE_RECORD&)>& change) {
    TempFolder folder;
    CompileRequest request;
    request.source = folder.write("prog.c", "#device PIC18F4520\n" + program);
    if (change) UseEditedPart(folder, request, "PIC18F4520", change);
    request.hexKind = 0;
    const CompileReply reply = CompilerLibrary("qoi").compile(request);
    if (reply.status != 147) throw std::runtime_error("compile failed: " + reply.firstErrorText);
    StagedRun run{{},
                  readSymbolAddresses(folder.file("prog.sym")),
                  zul::testing::runCompiled(folder.file("prog.hex"), "p18f4520", 20000)};
    for (const zul::testing::DisassembledWord& word :
         zul::testing::disassembleWithGpdasm(folder.file("prog.hex"), "p18f4520"))
        if (!word.text.empty()) run.words.push_back(word.text);
    return run;
}

// True when the instructions hold the run, one after the other (each a prefix of gpdasm's text).
bool holdsRun(const std::vector<std::string>& words, const std::vector<std::string>& run) {
    for (size_t k = 0; k + run.size() <= words.size(); ++k)
        if (std::equal(run.begin(), run.end(), words.begin() + static_cast<std::ptrdiff_t>(k),
                       [](const std::string& want, const std::string& word) { return word.rfind(want, 0) == 0; }))
            return true;
    return false;
}

TEST(PeripheralBuiltins, SetupSpiSetsCkpAfterDisablingOnAPartWithTheErratum) {
    constexpr uint32_t kSetCkpOnDisable = 1u << 3;
    const char* const program = "#byte SSPCON1 = 0xFC6\nint sspcon;\n"
                                "void main() {\n   setup_spi(0x4020);\n   sspcon = SSPCON1;\n   while (1) ;\n}\n";
    const StagedRun erratum = compileStaged(program, [&](DEVICE_RECORD& record) {
        record.set(device_field::errata, record.get(device_field::errata) | kSetCkpOnDisable);
    });
    EXPECT_TRUE(holdsRun(erratum.words, {"bcf 0xc6, 0x5", "bsf 0xc6, 0x4"}));
    EXPECT_EQ(erratum.at("sspcon"), 0x20);  // the mode's CKP (clear) once the port is set up
    const StagedRun plain = compileStaged(program, nullptr);
    EXPECT_TRUE(std::none_of(plain.words.begin(), plain.words.end(),
                             [](const std::string& word) { return word.rfind("bsf 0xc6, 0x4", 0) == 0; }));
}

TEST(PeripheralBuiltins, SetupOscillatorOfAJustTunePartWritesNothing) {
    constexpr uint8_t kJustTune = 6;
    const char* const program = "#byte OSCCON = 0xFD3\nint before, after;\n"
                                "void main() {\n   before = OSCCON & 0x70;\n   setup_oscillator(0x72);\n"
                                "   after = OSCCON & 0x70;\n   while (1) ;\n}\n";
    const StagedRun tune =
        compileStaged(program, [&](DEVICE_RECORD& record) { record.set(device_field::osccon, kJustTune); });
    EXPECT_NE(tune.at("before"), 0x70);
    EXPECT_EQ(tune.at("after"), tune.at("before"));
    const StagedRun plain = compileStaged(program, nullptr);
    EXPECT_EQ(plain.at("after"), 0x70);
}

}  // namespace
}  // namespace zul::compiler::test
