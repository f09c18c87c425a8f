// The 12-bit build's output through zulc +FB: the INHX8 and INHX16 files hold what gpasm writes for
// the same words (configuration at 0x1FFE, ID words, GOTO 0 in the last word), the listing shows
// the instructions gpdasm reads on parts of one, two and four pages, and the layout's edge cases
// (page 0's calibration store and main's vector, the last word kept for the calibration under
// INTRC and INTRC_IO, vectors into other pages, tables out of the reach of a computed jump) show in
// the HEX image; the symbolic listing names each part's own registers. The checks the 14-bit core
// shares are written once (WordCoreOutput.h): this file gives them the 12-bit cases.
#include "CompileRunner.h"
#include "WordCoreOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace zul::compiler::test {
namespace {

class Pic12Output : public ZulcCoreTest {
protected:
    Pic12Output() : ZulcCoreTest("+FB") {}
};

const char* const kPic12SmallProgram = R"(#device PIC12F509
#fuses XT,NOWDT,NOMCLR
#id 0x1234
int a, b;
const int tab[5] = {1, 2, 3, 4, 5};
int twice(int v) { return v + v + 1; }
void main() {
   int i;
   for (i = 0; i < 5; i++)
      a += tab[i];
   b = twice(a);
   b = twice(b);
   while (1) ;
}
)";

// Configuration at word 0xFFF; execution starts at the last word: GOTO 0 without INTRC.
INSTANTIATE_TEST_SUITE_P(Pic12, HexForms,
                         ::testing::Values(HexFormsCase{
                             "PIC12F509", "+FB", "p12f509", kPic12SmallProgram, 0x400, 0xFFF, {{0x3FF, 0x0A00}}}),
                         caseName<HexFormsCase>);

// Functions bound to pages 1, 2 and 3 of a four-page part, each called twice from main: their
// vectors in page 0 set both page bits, and both are set back after each call.
std::string fourPageProgram(const std::string& part) {
    return "#device " + part +
           " *=8\n#fuses XT,NOWDT\nint a, b, c;\nint big[12];\n"
           "#org 0x200, 0x2FF\nint f1(int v) { return v + 1; }\n"
           "#org 0x400, 0x4FF\nint f2(int v) { return v + 2; }\n"
           "#org 0x600, 0x6FF\nint f3(int v) { big[v & 7] = v; return v + 3; }\n"
           "void main() { a = f1(1); a = f1(a); b = f2(a); b = f2(b); c = f3(b); c = f3(c); while (1) ; }\n";
}

// Parts of one, two and four pages.
INSTANTIATE_TEST_SUITE_P(Pic12, Listing,
                         ::testing::Values(ListingCase{"PIC12F509", "+FB", "p12f509", kPic12SmallProgram, 20},
                                           ListingCase{"PIC16F57", "+FB", "p16f57", fourPageProgram("PIC16F57"), 20},
                                           ListingCase{"PIC16F59", "+FB", "p16f59", fourPageProgram("PIC16F59"), 20},
                                           ListingCase{
                                               "PIC12F509ComparesAndSumsInW", "+FB", "p12f509",
                                               readFile(std::string(ZUL_SOURCE_DIR) +
                                                        "/compiler/tests/programs/pic12_compares_and_sums_in_w_509.c"),
                                               20}),
                         caseName<ListingCase>);

// The symbolic listing names the registers of the part compiled for, as gputils' header of that part
// does: 0x05 is OSCCAL on the 12F509, 10F200 and 16F505 and PORTA on the 16F57, 0x06 GPIO on the
// 12F509 and 10F200 and PORTB on the others, 0x07 PORTC on the 16F57 and 16F505; an address the
// part has no register at keeps its number.
RegisterNamesCase pic12Registers(const char* part, const std::string& writes, std::vector<const char*> present,
                                 std::vector<const char*> absent) {
    return {part, "+FB",
            std::string("#include <") + part + ".h>\nint a;\n" + writes +
                "   a = restart_cause();\n   while (1) ;\n}\n",
            std::move(present), std::move(absent)};
}

INSTANTIATE_TEST_SUITE_P(
    Pic12, RegisterNames,
    ::testing::Values(
        pic12Registers("12F509", "#byte R06 = 0x06\nvoid main() {\n   R06 = 2;\n   output_high(PIN_B1);\n",
                       {"MOVWF  OSCCAL", "CLRF   FSR", "MOVWF  GPIO", "BSF    GPIO.1", "MOVF   STATUS,W"},
                       {"PORTA", "PORTB", "PORTC"}),
        pic12Registers(
            "16F57",
            "#byte R05 = 0x05\n#byte R06 = 0x06\n#byte R07 = 0x07\nvoid main() {\n   R05 = 1;\n   R06 = 2;\n   R07 = 3;\n",
            {"MOVWF  PORTA", "MOVWF  PORTB", "MOVWF  PORTC", "CLRF   FSR"}, {"GPIO", "OSCCAL"}),
        pic12Registers("10F200", "#byte R06 = 0x06\n#byte R07 = 0x07\nvoid main() {\n   R06 = 2;\n   R07 = 3;\n",
                       {"MOVWF  OSCCAL", "MOVWF  GPIO", "MOVWF  07"}, {"PORTA", "PORTB", "PORTC"}),
        pic12Registers("16F505", "#byte R06 = 0x06\n#byte R07 = 0x07\nvoid main() {\n   R06 = 2;\n   R07 = 3;\n",
                       {"MOVWF  OSCCAL", "MOVWF  PORTB", "MOVWF  PORTC"}, {"PORTA", "GPIO"})),
    caseName<RegisterNamesCase>);

const char* const kSetA = "int a;\nvoid main() { a = 1; }\n";

// Words of the image read from the HEX file, program memory searched up to the four-page parts' end.
LayoutCase pic12Layout(const char* name, const std::string& source, std::vector<std::pair<uint32_t, uint16_t>> words,
                       std::vector<uint16_t> sequence = {}) {
    return {name, "+FB", 0x800, source, std::move(words), std::move(sequence), {}};
}

INSTANTIATE_TEST_SUITE_P(
    Pic12, Layout,
    ::testing::Values(
        // No calibration register: page 0 starts with main's vector; GOTO 0 in the last word.
        pic12Layout("MainVectorFirst", std::string("#device PIC16F54\n#fuses XT,NOWDT\n") + kSetA,
                    {{0, 0xA01}, {0x1FF, 0x0A00}}),
        // MOVWF OSCCAL, then GOTO main.
        pic12Layout("CalibrationStoreFirst", std::string("#device PIC12F509\n#fuses XT,NOWDT\n") + kSetA,
                    {{0, 0x025}, {1, 0xA02}, {0x3FF, 0x0A00}}),
        // The internal oscillator keeps the factory calibration MOVLW in the last word.
        pic12Layout("IntrcKeepsTheLastWord", std::string("#device PIC12F509\n#fuses INTRC,NOWDT\n") + kSetA,
                    {{0, 0x025}, {0x3FF, 0xFFFF}}),
        pic12Layout("IntrcIoKeepsTheLastWord", std::string("#device PIC16F505\n#fuses INTRC_IO,NOWDT\n") + kSetA,
                    {{0, 0x025}, {0x3FF, 0xFFFF}}),
        // main placed in page 1: BSF STATUS,PA0; GOTO main.
        pic12Layout("MainInPageOne",
                    "#device PIC12F509\n#fuses XT,NOWDT\nint a;\n#org 0x200, 0x2FF\nvoid main() { a = 1; }\n",
                    {{0, 0x025}, {1, 0x5A3}, {2, 0xA00}}),
        // Code bound to 0x100 stays there when page 0's vector block moves the code below it; its
        // vector is GOTO 0x100.
        pic12Layout("OrgCodeStaysWhereItIsBound",
                    "#device PIC12F509\n#fuses XT,NOWDT\nint a;\n#org 0x100, 0x1FF\nvoid f() { a = 2; }\n"
                    "void main() { f(); f(); }\n",
                    {{0, 0x025}, {0x100, 0xC02}}, {0xB00}),
        // Code bound to the start of page 1 that calls into page 0: page 1's vectors follow it, in
        // the first free words (0x220, below word 256 of the page): BCF STATUS,PA0; GOTO.
        pic12Layout("VectorsFollowOrgCodeAtThePageStart",
                    "#device PIC12F509\n#fuses INTRC,NOWDT,NOMCLR\nint a, b;\n"
                    "int triple(int v) { return v + v + v; }\n"
                    "#org 0x200, 0x21F\nvoid far() { a = triple(5); b = triple(a); }\n"
                    "void main() { far(); b += triple(2); }\n",
                    {{0x200, 0xC05}, {0x220, 0x4A3}}, {0x920}),
        // A vector into page 3 of a four-page part: BSF STATUS,PA1; BSF STATUS,PA0; GOTO.
        pic12Layout("VectorIntoPageThree", fourPageProgram("PIC16F57"), {}, {0x5C3, 0x5A3, 0xA00}),
        // After a call into page 3: BCF STATUS,PA1; BCF STATUS,PA0.
        pic12Layout("PageBitsSetBackAfterTheCall", fourPageProgram("PIC16F57"), {}, {0x4C3, 0x4A3})),
    caseName<LayoutCase>);

// A loop filling an array through the pointer register, with 18 bytes of variables on the 12F509:
// they, the compiler's scratch bytes and main's temporaries all fit the 25 bytes (0x07 to 0x1F) that
// 5-bit pointers reach, at every level, no two of them on one byte, and the symbol map names the
// scratch bytes (the program's and main's) as before. The corpus program of the same name runs it.
TEST_F(Pic12Output, LoopWithEighteenBytesOfVariablesFitsThePointersReach) {
    const std::string source =
        readFile(std::string(ZUL_SOURCE_DIR) + "/compiler/tests/programs/pic12_loop_fills_array_18_bytes_509.c");
    ASSERT_FALSE(source.empty());
    const std::regex symbolLine("^([0-9A-F]{3})(?:-([0-9A-F]{3}))?\\s+(\\S+)\\s*$");
    for (const char* level : {"+Y0", "+Y9", "+Y=16"}) {
        SCOPED_TRACE(level);
        const std::string base = compile(source, {level});
        std::map<uint32_t, std::string> owner;
        unsigned variableBytes = 0, programScratch = 0, mainScratch = 0;
        for (const std::string& line : readLines(base + ".sym")) {
            std::smatch m;
            if (!std::regex_match(line, m, symbolLine)) continue;
            const std::string name = m[3].str();
            const uint32_t first = std::stoul(m[1].str(), nullptr, 16);
            const uint32_t last = m[2].matched ? std::stoul(m[2].str(), nullptr, 16) : first;
            if (name == "_RETURN_") continue;  // an alias of a scratch byte
            for (uint32_t a = first; a <= last; ++a) {
                EXPECT_GE(a, 0x07u) << line;
                EXPECT_LE(a, 0x1Fu) << line;
                EXPECT_FALSE(owner.count(a)) << line << " on the byte of " << owner[a];
                owner[a] = name;
            }
            const uint32_t bytes = last - first + 1;
            if (name == "@SCRATCH")
                programScratch += bytes;
            else if (name == "main.@SCRATCH")
                mainScratch += bytes;
            else
                variableBytes += bytes;
        }
        EXPECT_EQ(variableBytes, 18u);
        EXPECT_GE(programScratch, 1u);
        EXPECT_LE(programScratch + mainScratch, 25u - 18u);
    }
}

// The 12-bit forms of byte compares with a constant, of the start-up's FSR clear and of sums made
// in W, in the listing (gpdasm reads the same words: the test above): i < 5 is MOVLW 5; SUBWF i,W and
// a carry test; FSR is cleared once and bank 0 is known after it (an initialised variable at 0x10
// is written without bank bits); an element beside the index folds the 1 into the array's address;
// i * 2 + 1 adds the 1 by INCF of the doubled value's byte.
TEST_F(Pic12Output, ComparesStartUpAndSumsTakeTheShortForms) {
    const std::string source = "#device PIC12F509\n"
                               "unsigned int8 p[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};\n"
                               "unsigned int8 i, s;\n"
                               "void main() {\n"
                               "   for (i = 0; i < 5; i++) s += p[i + 1];\n"
                               "   s = s * 2 + 1;\n"
                               "   while (1) ;\n"
                               "}\n";
    const std::string base = compile(source, {"+Y9"});
    std::vector<std::string> code;
    const std::regex codeLine("^[0-9A-F]{4}:  (\\S+)\\s*(\\S*).*$");
    for (const std::string& line : readLines(base + ".lst")) {
        std::smatch m;
        if (std::regex_match(line, m, codeLine)) code.push_back(m[1].str() + " " + m[2].str());
    }
    auto has = [&](const std::vector<std::string>& run) {
        return std::search(code.begin(), code.end(), run.begin(), run.end()) != code.end();
    };
    std::string listing;
    for (const std::string& line : code) listing += line + "\n";
    // The symbol map says where i and p lie.
    std::string iAddress, pAddress, sAddress;
    for (const std::string& line : readLines(base + ".sym")) {
        if (line.size() > 8 && line.substr(8) == "s") sAddress = line.substr(1, 2);
        if (line.size() > 8 && line.substr(8) == "i") iAddress = line.substr(1, 2);
        if (line.size() > 8 && line.substr(8) == "p") pAddress = line.substr(1, 2);
    }
    ASSERT_FALSE(iAddress.empty());
    ASSERT_FALSE(pAddress.empty());
    char plusOne[3];
    std::snprintf(plusOne, sizeof plusOne, "%02X", std::stoi(pAddress, nullptr, 16) + 1);
    EXPECT_TRUE(has({"MOVLW 05", "SUBWF " + iAddress + ",W", "BTFSC 03.0"})) << listing;
    EXPECT_EQ(std::count(code.begin(), code.end(), "CLRF 04"), 1) << listing;
    // The initial values up to 0x11, bank 0 known from the CLRF on: no bank bit is set before the loop.
    EXPECT_TRUE(has({"MOVLW 08", "MOVWF 10", "MOVLW 09", "MOVWF 11"})) << listing;
    const auto loop = std::find(code.begin(), code.end(), "CLRF " + iAddress);
    EXPECT_EQ(std::find(code.begin(), loop, "BCF 04.5"), loop) << listing;
    EXPECT_TRUE(has({std::string("MOVLW ") + plusOne, "ADDWF " + iAddress + ",W", "MOVWF 04"})) << listing;
    EXPECT_TRUE(has({"RLF " + std::string(sAddress) + ",W", "MOVWF 08", "INCF 08,W", "MOVWF " + sAddress})) << listing;
}

// The symbol map of a 12F509 program: the owner of each byte it names (a byte named twice fails the
// test) and the @SCRATCH bytes among them.
struct SymbolBytes {
    std::map<uint32_t, std::string> owner;
    std::vector<uint32_t> scratch;
};

SymbolBytes readSymbolBytes(const std::string& sym) {
    const std::regex symbolLine("^([0-9A-F]{3})(?:-([0-9A-F]{3}))?\\s+(\\S+)\\s*$");
    SymbolBytes bytes;
    for (const std::string& line : readLines(sym)) {
        std::smatch m;
        if (!std::regex_match(line, m, symbolLine)) continue;
        const std::string name = m[3].str();
        if (name == "_RETURN_") continue;  // an alias of a scratch byte
        const uint32_t first = std::stoul(m[1].str(), nullptr, 16);
        const uint32_t last = m[2].matched ? std::stoul(m[2].str(), nullptr, 16) : first;
        for (uint32_t a = first; a <= last; ++a) {
            EXPECT_FALSE(bytes.owner.count(a)) << line << " on the byte of " << bytes.owner[a];
            bytes.owner[a] = name;
            if (name == "@SCRATCH") bytes.scratch.push_back(a);
        }
    }
    return bytes;
}

// The files the listing's instructions name (bank 0 addresses, as the scratch area lies there).
std::set<uint32_t> filesNamed(const std::string& lst) {
    const std::regex fileOperand(
        "^[0-9A-F]{4}:  (?:[A-Z]+F|[A-Z]+FSZ|BCF|BSF|BTFSC|BTFSS|CLRF|MOVWF)\\s+([0-9A-F]{2})\\b.*$");
    std::set<uint32_t> files;
    for (const std::string& line : readLines(lst)) {
        std::smatch m;
        if (std::regex_match(line, m, fileOperand)) files.insert(std::stoul(m[1].str(), nullptr, 16));
    }
    return files;
}

// A 16-bit value, an array filled in a loop and 18 bytes of other variables on the 12F509 (the
// corpus program of the same name runs it): the scratch area keeps only the bytes the code names,
// each @SCRATCH byte of the symbol map is named by some instruction, and variables lie on the other
// bytes of the area, no two things on one byte, at every level.
TEST_F(Pic12Output, ScratchBytesTheCodeNeverNamesHoldVariables) {
    const std::string source =
        readFile(std::string(ZUL_SOURCE_DIR) + "/compiler/tests/programs/pic12_scratch_by_use_509.c");
    ASSERT_FALSE(source.empty());
    for (const char* level : {"+Y0", "+Y9", "+Y=16"}) {
        SCOPED_TRACE(level);
        const std::string base = compile(source, {level});
        const SymbolBytes bytes = readSymbolBytes(base + ".sym");
        ASSERT_FALSE(bytes.scratch.empty());
        // The large scratch area of a 12F509 with 5-bit pointers is five bytes from its first.
        const uint32_t first = bytes.scratch.front();
        EXPECT_LT(bytes.scratch.size(), 5u);
        const std::set<uint32_t> named = filesNamed(base + ".lst");
        for (uint32_t a : bytes.scratch) EXPECT_TRUE(named.count(a)) << "scratch byte " << a << " never named";
        unsigned inArea = 0;
        for (uint32_t a = first; a < first + 5; ++a)
            inArea += bytes.owner.count(a) && bytes.owner.at(a) != "@SCRATCH" ? 1 : 0;
        EXPECT_GE(inArea, 1u) << "no variable on a free byte of the scratch area";
    }
}

// Where the program names the scratch area itself (getenv("SCRATCH")) the whole area stays the
// compiler's: the program above, which fits only with its scratch bytes by use, then has no room.
TEST_F(Pic12Output, ScratchAreaTheProgramNamesStaysReserved) {
    std::string source = readFile(std::string(ZUL_SOURCE_DIR) + "/compiler/tests/programs/pic12_scratch_by_use_509.c");
    const std::string start = "   low = 0x5A;";
    ASSERT_NE(source.find(start), std::string::npos);
    source.replace(source.find(start), start.size(), "   low = getenv(\"SCRATCH\");");
    int status = 0;
    tryCompile(source, {"+Y9"}, status);
    EXPECT_NE(status, 0);
    EXPECT_NE(readFile(folder.file("prog.err")).find("Not enough RAM"), std::string::npos)
        << readFile(folder.file("prog.err"));
}

// What the layout refuses: a constant table a computed jump cannot reach all of in any page (its
// elements must lie below word 256 of a page; a smaller table moves to a page where they do).
TEST_F(Pic12Output, TableBeyondTheReachOfAComputedJumpIsRefused) {
    std::ostringstream elements;
    for (int k = 0; k < 255; ++k) elements << (k ? ", " : "") << k;
    int status = 0;
    tryCompile("#device PIC12F509\nconst int tab[255] = {" + elements.str() +
                   "};\nint a, i;\nvoid main() { for (i = 0; i < 200; i++) a += tab[i]; }\n",
               {}, status);
    EXPECT_NE(status, 0);
    EXPECT_NE(readFile(folder.file("prog.err")).find("Out of ROM"), std::string::npos)
        << readFile(folder.file("prog.err"));
}

}  // namespace
}  // namespace zul::compiler::test
