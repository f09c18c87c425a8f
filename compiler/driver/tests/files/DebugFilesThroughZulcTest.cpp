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

// --- the debugger's build -------------------------------------------------------------------------

// Under #device ICD=TRUE the DEBUG fuse is on whatever the #fuses line says (a wizard's project
// names NODEBUG there), in the listing and in the image, as the forced NOLVP is; without the debugger
// the line's NODEBUG holds.
TEST_F(DebugFilesThroughZulc, UnderTheDebuggerTheDebugFuseIsOnWhateverTheFusesLineSays) {
    struct Case {
        const char* part;
        const char* family;
        uint32_t byteAddress;  // of the configuration byte that holds the DEBUG bit
        uint8_t debugOff;      // its bit: set = NODEBUG
    };
    for (const Case& c : {Case{"PIC18F452", "+FH", 0x300006, 0x80}, Case{"PIC16F877A", "+FM", 0x400F, 0x08}})
        for (const bool icd : {true, false}) {
            SCOPED_TRACE(std::string(c.part) + (icd ? " ICD=TRUE" : ""));
            compile(std::string("#device ") + c.part + (icd ? " ICD=TRUE" : "") +
                        "\n#fuses HS,NOWDT,NOPROTECT,LVP,NODEBUG\nvoid main() {\n   while (1) ;\n}\n",
                    {}, c.family);
            std::string fuses;
            for (const std::string& line : readLines(file("prog.lst")))
                if (line.find(" Word ") != std::string::npos && line.find("DEBUG") != std::string::npos) fuses = line;
            const bool listedOn = std::regex_search(fuses, std::regex(" DEBUG( |$)"));
            EXPECT_EQ(listedOn, icd) << fuses;
            EXPECT_EQ(fuses.find("NODEBUG") == std::string::npos, icd) << fuses;
            if (icd) {
                EXPECT_NE(fuses.find("NOLVP"), std::string::npos) << fuses;
            }
            const test::DecodedHex hex = test::decodeHex(readFile(file("prog.hex")), HexForm::Inhx32);
            ASSERT_TRUE(hex.bytes.count(c.byteAddress)) << std::hex << c.byteAddress;
            EXPECT_EQ((hex.bytes.at(c.byteAddress) & c.debugOff) == 0, icd)
                << std::hex << int(hex.bytes.at(c.byteAddress));
        }
}

// A function's return instruction belongs to the function's own closing brace, not to the header of
// the function that follows it: in the listing, in the .cod (as gpvc reads it) and in the .cof (as
// gpvo reads it), on both cores, for a function that returns (called twice) and one that goes back by
// a jump (called once).
TEST_F(DebugFilesThroughZulc, AReturnInstructionStandsOnItsFunctionsClosingBrace) {
    const std::string source = "#device PART\n"          // 1
                               "int8 g;\n"               // 2
                               "\n"                      // 3
                               "int8 inner(int8 x) {\n"  // 4
                               "   int8 local;\n"        // 5
                               "   local = x + 1;\n"     // 6
                               "   return local;\n"      // 7
                               "}\n"                     // 8
                               "\n"                      // 9
                               "int8 outer(int8 a) {\n"  // 10
                               "   int8 r;\n"            // 11
                               "   r = inner(a);\n"      // 12
                               "   r = inner(r);\n"      // 13
                               "   return r;\n"          // 14
                               "}\n"                     // 15
                               "\n"                      // 16
                               "void main() {\n"         // 17
                               "   while (1) {\n"        // 18
                               "      g = outer(g);\n"   // 19
                               "   }\n"                  // 20
                               "}\n";                    // 21
    const std::map<std::string, std::string> families = {{"PIC18F452", "+FH"}, {"PIC16F877A", "+FM"}};
    for (const auto& [part, family] : families) {
        SCOPED_TRACE(part);
        std::string program = source;
        program.replace(program.find("PART"), 4, part);
        compile(program, {}, family);
        // The returns: the last instruction listed before outer's header and before main's, each
        // listed under the closing brace (the last source line with text above it).
        std::vector<uint32_t> returns;  // as the listing, gpvc and gpvo count them
        std::string lastCode, lastSource, sourceOfLastCode;
        uint32_t lastAddress = 0;
        static const std::regex codeLine("^([0-9A-F]{3,5}):  (.*)$");
        for (const std::string& text : readLines(file("prog.lst"))) {
            std::smatch m;
            if (std::regex_match(text, m, codeLine)) {
                lastAddress = static_cast<uint32_t>(std::stoul(m[1].str(), nullptr, 16));
                lastCode = m[2].str();
                sourceOfLastCode = lastSource;
            } else if (text.rfind("....", 0) == 0) {
                if (text.find("int8 outer(") != std::string::npos || text.find("void main(") != std::string::npos) {
                    returns.push_back(lastAddress);
                    EXPECT_TRUE(lastCode.rfind("RET", 0) == 0 || lastCode.find("(RETURN)") != std::string::npos)
                        << lastCode;
                    EXPECT_NE(sourceOfLastCode.find("} "), std::string::npos)
                        << lastCode << " under " << sourceOfLastCode;
                }
                if (text.find_first_not_of(". ") != std::string::npos) lastSource = text;
            }
        }
        ASSERT_EQ(returns.size(), 2u);
        const zul::testing::GpvcDump cod = zul::testing::readCodWithGpvc(file("prog.cod"));
        std::map<uint32_t, unsigned> codLines;
        for (const zul::testing::GpvcLine& l : cod.lines)
            if (!(l.flags & 0x02)) codLines.emplace(l.address, l.sourceLine);
        compile(program, {"+DF"}, family);
        const zul::testing::GpvoDump coff = zul::testing::readCoffWithGpvo(file("prog.cof"));
        std::map<uint32_t, unsigned> coffLines;
        for (const zul::testing::GpvoSection& s : coff.sections)
            for (const auto& [line, address] : s.lines) coffLines.emplace(address, line);
        const unsigned closing[] = {8, 15};
        for (size_t k = 0; k < returns.size(); ++k) {
            const uint32_t address = returns[k];
            ASSERT_TRUE(codLines.count(address)) << std::hex << address;
            EXPECT_EQ(codLines.at(address), closing[k]) << "gpvc at " << std::hex << address;
            ASSERT_TRUE(coffLines.count(address)) << std::hex << address;
            EXPECT_EQ(coffLines.at(address), closing[k]) << "gpvo at " << std::hex << address;
        }
    }
}

}  // namespace
}  // namespace zul::compiler
