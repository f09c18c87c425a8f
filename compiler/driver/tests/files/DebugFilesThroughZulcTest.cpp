// The debug files of C programs compiled by the staged zulc with its default options, read by the
// outside tools (the corpus programs' .cod files are checked by the program corpus,
// CorpusOutputChecks.h): gpsim debugs from a .cod alone (the part and the configuration taken from it,
// breakpoints on main and on a statement, the source line shown), a long run loads the .cod, #rom
// bytes at odd addresses, and the .map file carries the listing's line/address table.
#include "HexDecoding.h"

#include "CompileRunner.h"
#include "CorpusOutputChecks.h"
#include "Gpsim.h"
#include "Gpvc.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>

namespace zul::compiler {
namespace {

namespace fs = std::filesystem;
using test::codeAddressesOfSymbolFile;
using test::ListedCode;
using test::listedCode;
using test::readFile;
using test::readLines;
using test::TempFolder;

// The byte address of the first instruction listed after the source line that holds `statement`.
uint32_t addressOfStatement(const std::string& listingPath, const std::string& statement) {
    bool seen = false;
    static const std::regex codeLine("^([0-9A-F]{4,5}):  .*$");
    for (const std::string& text : readLines(listingPath)) {
        std::smatch m;
        if (text.rfind("....", 0) == 0 && text.find(statement) != std::string::npos)
            seen = true;
        else if (seen && std::regex_match(text, m, codeLine))
            return static_cast<uint32_t>(std::stoul(m[1].str(), nullptr, 16));
    }
    throw std::runtime_error("no code listed after " + statement);
}

class DebugFilesThroughZulc : public ::testing::Test {
protected:
    // Runs the staged zulc on the source (as prog.c) with the compiler (PIC18 unless named) and the options;
    // fails the test unless it exits 0.
    void compile(const std::string& source, const std::vector<std::string>& options = {},
                 const std::string& family = "+FH") {
        const int status = test::runZulc(folder.write("prog.c", source), options, folder.file("zulc.out"), family);
        ASSERT_EQ(status, 0) << readFile(folder.file("zulc.out")) << readFile(file("prog.err"));
    }
    std::string file(const std::string& name) const { return folder.file(name); }

    TempFolder folder;
};

const char* const kCounting = "#device PIC18F452\n"
                              "#fuses HS,NOWDT,NOLVP\n"
                              "int32 count;\n"
                              "int8 steps;\n"
                              "\n"
                              "void step() {\n"
                              "   steps++;\n"
                              "}\n"
                              "\n"
                              "void main() {\n"
                              "   count = 0;\n"
                              "   while (1) {\n"
                              "      count++;\n"
                              "      step();\n"
                              "   }\n"
                              "}\n";

// gpsim takes the part and the configuration from the .cod, stops at main and at a statement, and
// shows the statement's source line.
TEST_F(DebugFilesThroughZulc, GpsimDebugsFromTheCodAlone) {
    compile(kCounting);
    const uint32_t main = codeAddressesOfSymbolFile(file("prog.sym")).at("main");
    const uint32_t statement = addressOfStatement(file("prog.lst"), "count++;");
    std::ostringstream address;
    address << std::hex << statement;
    zul::testing::writeTextFile(file("debug.stc"),
                                "break e main\nrun\npc\nbreak e 0x" + address.str() + "\nrun\npc\nlist s\nquit\n");
    const zul::testing::ToolRun run =
        zul::testing::runTool({"gpsim", "-i", "-c", "debug.stc", "prog.cod"}, folder.path(), std::chrono::seconds(60));
    std::ostringstream pcAtMain, pcAtStatement;
    pcAtMain << "pc = 0x" << std::hex << main;
    pcAtStatement << "pc = 0x" << std::hex << statement;
    EXPECT_NE(run.output.find("Disabling WDT"), std::string::npos) << run.output;
    const size_t stop = run.output.find(pcAtMain.str());
    ASSERT_NE(stop, std::string::npos) << run.output;
    EXPECT_NE(run.output.find(pcAtStatement.str(), stop), std::string::npos) << run.output;
    EXPECT_TRUE(std::regex_search(run.output, std::regex("\n==>\\s*count\\+\\+;"))) << run.output;
}

// A run past the cycle at which gpsim's watchdog may reset a HEX image loads the .cod, whose
// configuration keeps the watchdog off: the count goes on and on.
TEST_F(DebugFilesThroughZulc, ALongRunLoadsTheCodAndTheWatchdogStaysOff) {
    compile(kCounting);
    const uint16_t count = test::readSymbolAddresses(file("prog.sym")).at("count");
    const uint64_t shortRun = 200000, longRun = zul::testing::kHexWatchdogCycles + 500000;
    const uint32_t afterShortRun = zul::testing::runCompiled(file("prog.hex"), "p18f452", shortRun).ramValue(count, 4);
    const uint32_t afterLongRun = zul::testing::runCompiled(file("prog.hex"), "p18f452", longRun).ramValue(count, 4);
    ASSERT_GT(afterShortRun, 0u);
    EXPECT_GT(afterLongRun, afterShortRun * (longRun / shortRun - 1));
}

// #rom bytes land at their own byte addresses: one at an odd address is the high byte of its word.
TEST_F(DebugFilesThroughZulc, RomBytesAtAnOddAddressInTheCod) {
    compile("#device PIC18F452\n#rom int8 0x2001 = {0xAB, 0xCD}\nvoid main() {}\n");
    const zul::testing::GpvcDump cod = zul::testing::readCodWithGpvc(file("prog.cod"));
    EXPECT_EQ(cod.rom.at(0x2000), 0xAB00);
    EXPECT_EQ(cod.rom.at(0x2002), 0x00CD);
    const test::DecodedHex hex = test::decodeHex(readFile(file("prog.hex")), HexForm::Inhx32);
    EXPECT_EQ(hex.bytes.at(0x2001), 0xAB);
    EXPECT_FALSE(hex.bytes.count(0x2000));
}

// --- the MAP file --------------------------------------------------------------------------------

uint16_t mapWord(const std::string& map, size_t at) {
    return static_cast<uint8_t>(map.at(at)) | static_cast<uint8_t>(map.at(at + 1)) << 8;
}

TEST_F(DebugFilesThroughZulc, MapFileCarriesTheListingsLineAddressTable) {
    compile(kCounting, {"+DM"});
    ASSERT_FALSE(fs::exists(file("prog.cod")));
    const std::string map = readFile(file("prog.map"));
    ASSERT_GE(map.size(), 2048u);
    EXPECT_EQ(map.substr(0, 6), std::string("\xFF\xAA\x20\x01\xD2\x16", 6));  // part 452 as 0x45 * 16 + 2
    EXPECT_EQ(mapWord(map, 6), 16384);
    EXPECT_EQ(mapWord(map, 10), codeAddressesOfSymbolFile(file("prog.sym")).at("main") / 2);
    EXPECT_EQ(static_cast<uint8_t>(map[32]), file("prog.c").size());
    EXPECT_EQ(map.substr(33, file("prog.c").size()), file("prog.c"));
    EXPECT_EQ(map[96], 0);
    EXPECT_EQ((map.size() - 2048) % 512, 0u);

    // One record per program word of the table; the listing shows the first word of each instruction.
    std::map<uint32_t, std::pair<unsigned, uint8_t>> records;  // word address: line, flags
    for (size_t at = 2048; at + 8 <= map.size() && !(mapWord(map, at + 2) == 0 && map[at + 7] == 0); at += 8)
        records[mapWord(map, at)] = {mapWord(map, at + 2), static_cast<uint8_t>(map[at + 7])};
    unsigned previousLine = 0;
    for (const ListedCode& instruction : listedCode(file("prog.lst"))) {
        if (instruction.line == 0) continue;
        const auto record = records.find(instruction.byteAddress / 2);
        ASSERT_NE(record, records.end()) << instruction.text;
        EXPECT_EQ(record->second.first, instruction.line) << instruction.text;
        if (instruction.line != previousLine) {
            EXPECT_EQ(record->second.second, 0x80) << instruction.text;
        }
        previousLine = instruction.line;
    }

    // Without a listing the file is the header alone.
    compile(kCounting, {"+DM", "-L"});
    EXPECT_EQ(readFile(file("prog.map")).size(), 2048u);
    EXPECT_EQ(readFile(file("prog.map")).substr(0, 12), map.substr(0, 12));
}

}  // namespace
}  // namespace zul::compiler
