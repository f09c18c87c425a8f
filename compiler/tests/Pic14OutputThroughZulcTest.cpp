// The 14-bit build's output through zulc +FM: the INHX8 and INHX16 files hold what gpasm writes for
// the same words (configuration and ID words included) and never an extended address record, the
// listing shows word addresses with the instructions gpdasm reads, and the layout's edge cases
// (the reset vector, main in another page, calls between pages, #rom data) show in the HEX image;
// a #locate beyond the reach of 1-byte pointers is refused.
#include "CompileRunner.h"
#include "GpasmHexForms.h"

#include "Gpsim.h"
#include "Gputils.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>

namespace zul::compiler::test {
namespace {

class Pic14Output : public ::testing::Test {
protected:
    // Compiles the program with zulc +FM and the options; the base path of its output files.
    std::string compile(const std::string& source, std::vector<std::string> options = {})
    {
        const std::string path = folder.write("prog.c", source);
        options.insert(options.begin(), "-D");
        const int status = runZulc(path, options, folder.file("zulc.out"), "+FM");
        EXPECT_EQ(status, 0) << readFile(folder.file("zulc.out")) << readFile(folder.file("prog.err"));
        return folder.file("prog");
    }
    TempFolder folder;
};

const char* const kSmallProgram = R"(#device PIC16F877A
#fuses HS,NOWDT,NOLVP
#id 0x1234
int a, b;
const int tab[5] = {1, 2, 3, 4, 5};
int twice(int v) { return v + v; }
void main() {
   int i;
   for (i = 0; i < 5; i++)
      a += tab[i];
   b = twice(a);
   while (1) ;
}
)";

TEST_F(Pic14Output, HexFormsHoldWhatGpasmWritesForTheSameWords)
{
    const std::string base = compile(kSmallProgram, {"+O8"});
    const std::string inhx8 = folder.write("ours8.hex", readFile(base + ".hex"));
    compile(kSmallProgram, {"+OW"});
    const std::string inhx16 = folder.write("ours16.hex", readFile(base + ".hex"));

    const HexText bytes8 = readHex(inhx8, false);
    const HexText words16 = readHex(inhx16, true);
    EXPECT_FALSE(bytes8.extendedAddress);
    EXPECT_FALSE(words16.extendedAddress);
    EXPECT_EQ(bytes8.bytes, words16.bytes);

    // The same words through gpasm: program words as data, the configuration word by __config and
    // the ID nibbles by __idlocs.
    ASSERT_EQ(wordAt(bytes8, 0x2000), 1);
    EXPECT_EQ(wordAt(bytes8, 0x2003), 4);
    ExpectHexFormsAsGpasmWrites(folder, inhx8, inhx16, "p16f877a", 0x2000, 0x2007, "0x1234");
}

TEST_F(Pic14Output, ListingShowsWordAddressesAndTheInstructionsGpdasmReads)
{
    const std::string base = compile(kSmallProgram);
    const std::map<uint32_t, std::string> gpdasm = zul::testing::gpdasmMnemonics(base + ".hex", "p16f877a");
    const std::regex codeLine("^([0-9A-F]{4}):  (\\S+).*$");
    unsigned checked = 0;
    uint32_t last = 0;
    for (const std::string& line : readLines(base + ".lst")) {
        std::smatch m;
        if (!std::regex_match(line, m, codeLine))
            continue;
        const uint32_t address = std::stoul(m[1].str(), nullptr, 16);
        ASSERT_TRUE(gpdasm.count(address)) << line;
        EXPECT_EQ(m[2].str(), gpdasm.at(address)) << line;
        last = std::max(last, address);
        ++checked;
    }
    EXPECT_GT(checked, 30u);
    // Word addresses: the listed words run without gaps of one.
    EXPECT_EQ(last + 1, static_cast<uint32_t>(std::distance(gpdasm.begin(), gpdasm.lower_bound(0x2000))));
}

// The reset vector and the page bits of calls, read from the image.
struct LayoutCase {
    const char* name;
    const char* source;
    std::vector<std::pair<uint32_t, uint16_t>> words;  // word address, word
    std::vector<uint16_t> sequence;                    // words that follow each other somewhere
    std::vector<uint16_t> absent;                      // words found nowhere in program memory
};

// A 1-byte pointer reaches data addresses 0..0xFF only, so an element of an array located above them
// at a computed index would land at its address mod 256: such a #locate is refused (a plain variable
// there is reached directly); with 2-byte pointers the array is reached through IRP.
TEST_F(Pic14Output, LocatedVariablesOutOfTheReachOfBytePointers)
{
    const std::string body = "int8 i;\nvoid main() { i = 2; arr[i] = 7; arr[0] = 5; while (1) ; }\n";
    struct Case {
        const char* declaration;
        const char* error;  // none: compiles
    } const cases[] = {
        {"int8 arr[4];\n#locate arr = 0x120\n", "120 is out of the RAM range of 8-bit pointers"},
        {"int8 arr[4];\n#locate arr = 0xFE\n", "100 is out of the RAM range of 8-bit pointers"},
        {"int8 arr[4];\n#locate arr = 0xA0\n", nullptr},
        {"int8 arr[4];\nint16 plain;\n#locate plain = 0x120\n", nullptr},
        {"int8 arr[4];\n#locate arr = 0x400\n", "400 is out of the RAM range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declaration);
        const std::string path = folder.write("prog.c", std::string("#device PIC16F877A\n") + c.declaration + body);
        const int status = runZulc(path, {"-D"}, folder.file("zulc.out"), "+FM");
        const std::string errors = readFile(folder.file("prog.err"));
        if (!c.error) {
            EXPECT_EQ(status, 0) << errors;
            continue;
        }
        EXPECT_NE(status, 0);
        EXPECT_NE(errors.find(std::string("Error[103]")), std::string::npos) << errors;
        EXPECT_NE(errors.find(std::string("Constant out of the valid range  ") + c.error), std::string::npos) << errors;
    }

    // With 2-byte pointers the same variable is reached at its own address.
    const std::string base =
        compile(std::string("#device PIC16F877A *=16\nint8 arr[4];\n#locate arr = 0x120\n") + body);
    const zul::testing::SimResult run = zul::testing::runCompiled(base + ".hex", "p16f877a", 2000);
    EXPECT_EQ(run.ramValue(0x120, 1), 5u);
    EXPECT_EQ(run.ramValue(0x122, 1), 7u);
}

// A peripheral interrupt through the part header's INT_TIMER2 and an #int_timer2 handler: the enable
// bit is set in the part's own PIE1 (0x0D on the 10F320, 0x8C on most 14-bit parts) and the
// dispatcher tests it there, so the handler runs once for the flag that main sets in PIR1.
TEST_F(Pic14Output, PeripheralInterruptsUseThePartsOwnEnableRegister)
{
    struct Case {
        const char* part;
        const char* simulated;
        uint16_t pie1;
    } const cases[] = {
        {"10F320", "p10f320", 0x0D},
        {"16F877A", "p16f877a", 0x8C},
    };
    constexpr uint16_t kTicks = 0x50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        const std::string base = compile(std::string("#include <") + c.part + ".h>\n"
                                         "#fuses NOWDT\n"
                                         "int ticks;\n"
                                         "#locate ticks = 0x50\n"
                                         "#bit tmr2if = 0x0C.1\n"
                                         "#int_timer2\nvoid tick() { ticks++; }\n"
                                         "void main() {\n"
                                         "   enable_interrupts(INT_TIMER2);\n"
                                         "   enable_interrupts(GLOBAL);\n"
                                         "   tmr2if = 1;\n"
                                         "   while (1) ;\n"
                                         "}\n");
        const zul::testing::SimResult run = zul::testing::runCompiled(base + ".hex", c.simulated, 2000);
        EXPECT_EQ(run.ram(c.pie1) & 0x02, 0x02) << run.simulatorOutput();
        EXPECT_EQ(run.ram(kTicks), 1) << run.simulatorOutput();
    }
}

class Pic14Layout : public Pic14Output, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(Pic14Layout, ImageHoldsTheWords)
{
    const std::string base = compile(GetParam().source);
    const HexText hex = readHex(base + ".hex", false);
    for (const auto& [address, word] : GetParam().words)
        EXPECT_EQ(wordAt(hex, address), word) << "word 0x" << std::hex << address;
    std::vector<uint16_t> program;
    for (uint32_t a = 0; a < 0x2000; ++a)
        program.push_back(wordAt(hex, a));
    const std::vector<uint16_t>& sequence = GetParam().sequence;
    if (!sequence.empty())
        EXPECT_NE(std::search(program.begin(), program.end(), sequence.begin(), sequence.end()), program.end());
    for (uint16_t word : GetParam().absent)
        EXPECT_EQ(std::count(program.begin(), program.end(), word), 0) << std::hex << word;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Pic14Layout,
    ::testing::Values(
        // MOVLW 0; MOVWF PCLATH; GOTO main; NOP.
        LayoutCase{"ResetVector", "#device PIC16F877A\nint a;\nvoid main() { a = 1; }\n",
                   {{0, 0x3000}, {1, 0x008A}, {2, 0x2804}, {3, 0x0000}}},
        // main placed in page 1: the reset MOVLW loads 8.
        LayoutCase{"MainInPageOne", "#device PIC16F877A\nint a;\n#org 0x800, 0x8FF\nvoid main() { a = 1; }\n",
                   {{0, 0x3008}, {2, 0x2800}}},
        // A call from page 0 to page 1 of a two-page part: BSF PCLATH,3; CALL f; BCF PCLATH,3.
        LayoutCase{"CallToPageOne",
                   "#device PIC16F648A\nint a;\n#org 0x800, 0x8FF\nvoid f() { a = 2; }\nvoid main() { f(); f(); }\n",
                   {},
                   {0x158A, 0x2000, 0x118A}},
        // A call within the page sets no page bit.
        LayoutCase{"CallWithinPage", "#device PIC16F648A\nint a;\nvoid f() { a = 2; }\nvoid main() { f(); f(); }\n",
                   {},
                   {},
                   {0x158A, 0x118A, 0x160A, 0x120A}},
        // #rom data at word addresses: two bytes a value, a string one word a character.
        LayoutCase{"RomWords", "#device PIC16F877A\n#rom 0x100 = {\"AB\"}\n#rom 0x2100 = {1, 2}\nvoid main() {}\n",
                   {{0x100, 0x0041}, {0x101, 0x0042}, {0x102, 0x0000}, {0x2100, 0x0001}, {0x2101, 0x0002}}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zul::compiler::test
