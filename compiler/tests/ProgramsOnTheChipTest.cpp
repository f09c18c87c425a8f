// Whole programs through the staged PIC18 library's COMPILE, checked where running them cannot show
// it: the addresses the symbol file gives every variable (by the allocation rules), where #org, #rom
// and #reserve put code and data in the HEX image, the jump forms of calls and of the interrupt
// entry and the packed table of initial values (gpdasm reads the image), and the link and RAM
// errors with their texts.
#include "CompileRunner.h"

#include "Gputils.h"
#include "HexFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iomanip>
#include <map>
#include <sstream>

namespace zul::compiler::test {
namespace {

// One line of the symbol file's first section: "005", "006.1" or "007-008", then the name.
struct SymbolPlace {
    uint16_t first = 0;
    uint16_t last = 0;
    int bit = -1;
};

class ProgramsOnTheChip : public ::testing::Test {
protected:
    CompileReply compile(const std::string& source, uint32_t optimization = 5) {
        CompileRequest request;
        request.source = folder.write("prog.c", source);
        request.hexKind = 0;
        request.optimization = optimization;
        return library.compile(request);
    }

    // Each name's places in the order the file lists them (a name placed twice, such as a
    // procedure's scratch bytes, keeps every place).
    std::multimap<std::string, SymbolPlace> symbols() const {
        std::multimap<std::string, SymbolPlace> places;
        for (const std::string& line : readLines(folder.file("prog.sym"))) {
            if (line.empty()) break;
            std::istringstream words(line);
            std::string address, name;
            words >> address >> name;
            SymbolPlace place;
            place.first = place.last = static_cast<uint16_t>(std::stoul(address.substr(0, 3), nullptr, 16));
            if (address.size() > 4 && address[3] == '-')
                place.last = static_cast<uint16_t>(std::stoul(address.substr(4), nullptr, 16));
            if (address.size() > 4 && address[3] == '.') place.bit = address[4] - '0';
            places.emplace(name, place);
        }
        return places;
    }
    SymbolPlace place(const std::string& name) const {
        const auto all = symbols();
        const auto found = all.find(name);
        if (found == all.end()) ADD_FAILURE() << name << " is not in the symbol file";
        return found == all.end() ? SymbolPlace{} : found->second;
    }
    // The byte address the symbol file's procedure list gives a function ("HHHH  name").
    uint32_t procedureAddress(const std::string& name) const {
        for (const std::string& line : readLines(folder.file("prog.sym"))) {
            std::istringstream words(line);
            std::string address, word;
            if (words >> address >> word && word == name && address.size() >= 4 &&
                address.find_first_not_of("0123456789ABCDEF") == std::string::npos)
                return static_cast<uint32_t>(std::stoul(address, nullptr, 16));
        }
        ADD_FAILURE() << name << " has no address in the symbol file";
        return 0;
    }
    std::vector<zul::testing::DisassembledWord> disassembly() const {
        return zul::testing::disassembleWithGpdasm(folder.file("prog.hex"), "p18f452");
    }
    // The byte addresses the calls in a function's words (up to its first return) go to.
    std::vector<uint32_t> callsFrom(const std::string& name) const {
        const uint32_t start = procedureAddress(name);
        std::vector<uint32_t> targets;
        for (const auto& word : disassembly()) {
            if (word.byteAddress < start) continue;
            if (word.text.rfind("ret", 0) == 0) break;
            std::istringstream words(word.text);
            std::string mnemonic, target;
            if (words >> mnemonic >> target && (mnemonic == "rcall" || mnemonic == "call"))
                targets.push_back(static_cast<uint32_t>(std::stoul(target.substr(0, target.find(',')), nullptr, 16)));
        }
        return targets;
    }

    CompilerLibrary library{"qoi"};
    TempFolder folder;
};

std::string textAt(const std::vector<zul::testing::DisassembledWord>& words, uint32_t byteAddress) {
    for (const auto& word : words)
        if (word.byteAddress == byteAddress) return word.text;
    return "(no word at " + std::to_string(byteAddress) + ")";
}

const char* const kData = R"(#device PIC18F452
#fuses HS,NOWDT,NOLVP
#reserve 0x20:0x27
int first;
short b1;
long second;
short b2;
int32 third;
int placed;
#locate placed = 0x200
struct pair { int lo; long hi; } rec;
union both { int b; long w; } un;
enum colour { RED, GREEN } en;
float fl;
int list[12];
int counter(void) { static int calls; int step; step = 1; calls += step; return calls; }
int leafA(int v) { int a1, a2; a1 = v; a2 = a1 + 1; return a2; }
int leafB(int v) { int bx; bx = v + 2; return bx; }
int caller(int v) { int keep; keep = leafA(v); return keep + leafB(v); }
void main() {
   int m;
   m = counter();
   first = caller(m) + leafA(1) + leafB(2);
   b1 = 1; b2 = 1; second = 2; third = 3; placed = 4; rec.lo = 5; list[1] = 6; un.b = 7; en = GREEN; fl = 1;
}
)";

TEST_F(ProgramsOnTheChip, GlobalsAndLocalsSitWhereTheAllocationRulesPutThem) {
    const CompileReply reply = compile(kData);
    ASSERT_EQ(reply.status, 147) << reply.firstErrorText;

    // Globals in declaration order from the first byte above the scratch area; one-bit variables
    // share the first byte that still has a free bit; #locate keeps its address.
    const auto all = symbols();
    uint16_t scratchTop = 0;
    for (auto [it, end] = all.equal_range("@SCRATCH"); it != end; ++it)
        scratchTop = std::max(scratchTop, it->second.last);
    // With 16-bit pointers the scratch area has its large form, five bytes: a two-byte value in W
    // keeps its high byte in scratch byte 3, which must not be given to a variable.
    EXPECT_EQ(scratchTop, 4);
    const uint16_t base = static_cast<uint16_t>(scratchTop + 1);
    EXPECT_EQ(place("first").first, base);
    EXPECT_EQ(place("b1").first, base + 1);
    EXPECT_EQ(place("b1").bit, 0);
    EXPECT_EQ(place("b2").first, base + 1);
    EXPECT_EQ(place("b2").bit, 1);
    EXPECT_EQ(place("second").first, base + 2);
    EXPECT_EQ(place("second").last, base + 3);
    EXPECT_EQ(place("third").first, base + 4);
    EXPECT_EQ(place("third").last, base + 7);
    EXPECT_EQ(place("rec").first, base + 8);
    EXPECT_EQ(place("rec").last, base + 10);
    EXPECT_EQ(place("un").first, base + 11);
    EXPECT_EQ(place("un").last, base + 12);
    // An enumeration whose values are 0 and 1 is one bit.
    EXPECT_EQ(place("en").first, base + 1);
    EXPECT_EQ(place("en").bit, 2);
    EXPECT_EQ(place("fl").first, base + 13);
    EXPECT_EQ(place("fl").last, base + 16);
    EXPECT_EQ(place("placed").first, 0x200);
    // The array does not fit below the reserved bytes and starts right after them; a static local is
    // a global and takes the next free byte, below them.
    EXPECT_EQ(place("list").first, 0x28);
    EXPECT_EQ(place("list").last, 0x33);
    EXPECT_EQ(place("counter.calls").first, base + 17);
    // The locals of main begin above the highest global.
    EXPECT_EQ(place("main.m").first, 0x34);

    // Frames: a callee's frame lies above its callers' locals and parameters; functions never active
    // together share addresses.
    EXPECT_EQ(place("counter.step").first, place("main.m").first + 1);
    EXPECT_EQ(place("caller.v").first, place("main.m").first + 1);
    EXPECT_EQ(place("caller.keep").first, place("caller.v").first + 1);
    EXPECT_EQ(place("leafA.v").first, place("caller.keep").first + 1);
    EXPECT_EQ(place("leafB.v").first, place("leafA.v").first);
    EXPECT_EQ(place("leafB.bx").first, place("leafA.a1").first);
    for (const auto& [name, where] : all)
        EXPECT_FALSE(where.last >= 0x20 && where.first <= 0x27) << name << " lies in the reserved bytes";
}

TEST_F(ProgramsOnTheChip, OrgRomAndReservePlaceCodeAndDataInTheImage) {
    const CompileReply reply = compile(R"(#device PIC18F452
#fuses HS,NOWDT,NOLVP
#reserve 0x02:0x0F
#rom 0x2000 = {0x1234, 0x5678}
#rom int8 0x2010 = {"ok"}
int a, b;
#org 0x1000, 0x10FF
int placed(int v) { return v + 1; }
#org 0x1100, 0x11FF {}
int after(int v) { return v + 2; }
void main() { a = placed(4); b = after(5); b = after(b); }
)");
    ASSERT_EQ(reply.status, 147) << reply.firstErrorText;
    const zul::testing::HexImage image = zul::testing::readHex(folder.file("prog.hex"));
    EXPECT_EQ(zul::testing::wordAt(image, 0x1000), 0x1234);
    EXPECT_EQ(zul::testing::wordAt(image, 0x1001), 0x5678);
    EXPECT_EQ(image.at(0x2010), 'o');
    EXPECT_EQ(image.at(0x2011), 'k');
    EXPECT_EQ(image.at(0x2012), 0);

    EXPECT_EQ(procedureAddress("placed"), 0x1000u);
    for (uint32_t address = 0x1100; address <= 0x11FF; ++address)
        EXPECT_EQ(image.count(address), 0u) << "code in the segment kept empty, at " << address;
    EXPECT_LT(procedureAddress("after"), 0x1000u);
    bool callsPlaced = false;
    for (const auto& word : disassembly()) callsPlaced = callsPlaced || word.text == "call 0x001000, 0x0";
    EXPECT_TRUE(callsPlaced);
    EXPECT_EQ(place("a").first, 0x10);
}

TEST_F(ProgramsOnTheChip, AnOrgDefaultBlockTakesEveryFunctionUpToItsEnd) {
    const std::string program = readFile(std::string(ZUL_SOURCE_DIR) + "/compiler/tests/programs/layout_org_default.c");
    const CompileReply reply = compile(program);
    ASSERT_EQ(reply.status, 147) << reply.firstErrorText;
    EXPECT_EQ(procedureAddress("f1"), 0x3000u);
    EXPECT_GT(procedureAddress("f2"), 0x3000u);
    EXPECT_LT(procedureAddress("f2"), 0x3100u);
    EXPECT_LT(procedureAddress("f3"), 0x3000u);
    EXPECT_EQ(procedureAddress("f4"), 0x3100u);
    // auto= moves the start of the segment's locals up by that many bytes and one more.
    EXPECT_EQ(place("f4.v").first, place("c").first + 1 + 0x41);
}

TEST_F(ProgramsOnTheChip, ManyInitialValuesAreReadFromAPackedTableAboveLevel10) {
    const std::string program =
        readFile(std::string(ZUL_SOURCE_DIR) + "/compiler/tests/programs/data_packed_initial_values.c");
    auto tableReads = [&](uint32_t level) {
        const CompileReply reply = compile(program, level);
        EXPECT_EQ(reply.status, 147) << reply.firstErrorText;
        int reads = 0;
        for (const auto& word : disassembly()) reads += word.text == "tblrd*+";
        return reads;
    };
    EXPECT_EQ(tableReads(10), 0);
    EXPECT_GT(tableReads(11), 0);
}

// The corpus program runs in gpsim at levels 15 and 16; here its image shows what level 16 adds:
// the second function calls the subroutine the first one's repeats became, unless a CLRWDT in the
// first one stopped the recording.
TEST_F(ProgramsOnTheChip, Level16CallsASubroutineRecordedInAnEarlierProcedure) {
    const std::string program =
        readFile(std::string(ZUL_SOURCE_DIR) + "/compiler/tests/programs/layout_shared_sequences.c");
    std::string watched = program;
    watched.replace(watched.find("void first() {"), 14, "void first() {\n   restart_wdt();");
    struct Case {
        const char* what;
        const std::string& source;
        uint32_t level;
        bool reused;
    };
    const Case cases[] = {
        {"level 16", program, 16, true},
        {"level 15", program, 15, false},
        {"level 16, a CLRWDT in the first function", watched, 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CompileReply reply = compile(c.source, c.level);
        ASSERT_EQ(reply.status, 147) << reply.firstErrorText;
        const uint32_t first = procedureAddress("first"), second = procedureAddress("second");
        ASSERT_LT(first, second);
        const std::vector<uint32_t> calls = callsFrom("second");
        EXPECT_EQ(std::any_of(calls.begin(), calls.end(), [&](uint32_t to) { return to > first && to < second; }),
                  c.reused);
    }
}

// The corpus program fills the return stack and runs in gpsim at levels 0 to 16; here its image shows
// that only the function with room for one more level calls a subroutine of its own.
TEST_F(ProgramsOnTheChip, OnlyAProcedureWithRoomOnTheReturnStackIsFactored) {
    const CompileReply reply =
        compile(readFile(std::string(ZUL_SOURCE_DIR) + "/compiler/tests/programs/layout_factoring_stack_depth.c"), 15);
    ASSERT_EQ(reply.status, 147) << reply.firstErrorText;
    EXPECT_EQ(callsFrom("c31").size(), 0u);
    EXPECT_EQ(callsFrom("shallow").size(), 3u);
}

TEST_F(ProgramsOnTheChip, ACalleeWithOneCallIsEnteredAndLeftByJumps) {
    const CompileReply reply = compile(R"(#device PIC18F452
#fuses HS,NOWDT,NOLVP
int once, twice;
void single(void) { once = 42; }
void both(void) { twice++; }
void main() { single(); both(); both(); }
)");
    ASSERT_EQ(reply.status, 147) << reply.firstErrorText;
    const auto words = disassembly();
    std::ostringstream single, both;
    single << "goto 0x" << std::hex << std::setw(6) << std::setfill('0') << procedureAddress("single");
    both << "call 0x" << std::hex << std::setw(6) << std::setfill('0') << procedureAddress("both") << ", 0x0";
    int jumpsToSingle = 0, callsOfBoth = 0;
    for (const auto& word : words) {
        jumpsToSingle += word.text == single.str();
        callsOfBoth += word.text == both.str();
    }
    EXPECT_EQ(jumpsToSingle, 1);
    EXPECT_EQ(callsOfBoth, 2);
}

TEST_F(ProgramsOnTheChip, TheInterruptEntrySavesTheContextIntoTheSaveArea) {
    const CompileReply reply = compile(R"(#device PIC18F452
#fuses HS,NOWDT,NOLVP
int ticks;
#int_timer0
void tick(void) { ticks++; }
void main() { while (1) ; }
)");
    ASSERT_EQ(reply.status, 147) << reply.firstErrorText;
    const SymbolPlace area = place("@INTERRUPT_AREA");
    std::ostringstream saveW;
    saveW << "movwf 0x" << std::hex << std::setw(2) << std::setfill('0') << area.first << ", 0x0";
    const auto words = disassembly();
    EXPECT_EQ(textAt(words, 0x00).substr(0, 4), "goto");
    EXPECT_EQ(textAt(words, 0x08), saveW.str());
    bool handlerReturnsThroughTheExit = false;
    for (const auto& word : words)
        handlerReturnsThroughTheExit = handlerReturnsThroughTheExit || word.text == "retfie 0x0";
    EXPECT_TRUE(handlerReturnsThroughTheExit);
}

TEST_F(ProgramsOnTheChip, VariablesThatDoNotFitAreError63AndListedAsNotPlaced) {
    const CompileReply reply = compile(R"(#device PIC18F452
#fuses HS,NOWDT,NOLVP
int a;
int big[1000];
int after;
int more[600];
void main() { a = 1; after = 2; big[3] = 1; more[2] = 2; }
)");
    EXPECT_EQ(reply.status, 63);
    // The error names the first variable that did not fit, and its size.
    EXPECT_EQ(reply.firstErrorText, "Not enough RAM for all variables  more (600 bytes)");
    const std::vector<std::string> lines = readLines(folder.file("prog.sym"));
    EXPECT_NE(std::find(lines.begin(), lines.end(), " na     more"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "3EE     after"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "*** na indicates variables that would not fit into memory"),
              lines.end());
}

struct LinkErrorCase {
    const char* body;
    uint16_t status;
    const char* text;
};

TEST_F(ProgramsOnTheChip, LinkErrorsComeBackWithTheirTexts) {
    std::string deep = "int n;\n";
    for (int k = 32; k >= 1; --k)
        deep += "#separate\nvoid f" + std::to_string(k) + "(void) { n++; " +
                (k < 32 ? "f" + std::to_string(k + 1) + "();" : std::string()) + " }\n";
    deep += "#int_timer0\nvoid tick(void) { f1(); }\nvoid main() { n = 0; }\n";
    const std::vector<LinkErrorCase> cases = {
        {"int n; void f(void) { n++; if (n < 3) f(); }\nvoid main() { f(); }\n", 58, "Recursion not permitted  f"},
        {"int n; void f(void) { n++; }\n", 59, "No MAIN() function found"},
        {"int a, b;\n#org 0x1000, 0x100F\nvoid big(void) { a = 1; b = 2; a = 3; b = 4; a = 5; b = 6; a = 7; }\n"
         "void main() { big(); }\n",
         60, "Out of ROM, A segment or the program is too large"},
        {"void g(void);\nvoid main() { g(); }\n", 98, "Function used but not defined:  g"},
        {deep.c_str(), 118, "Interrupt handler uses too much stack"},
    };
    for (const LinkErrorCase& c : cases) {
        const CompileReply reply = compile(std::string("#device PIC18F452\n#fuses HS,NOWDT,NOLVP\n") + c.body);
        EXPECT_EQ(reply.status, c.status) << c.body;
        EXPECT_EQ(reply.firstErrorText, c.text) << c.body;
        EXPECT_FALSE(std::filesystem::exists(folder.file("prog.hex"))) << c.body;
    }
}

TEST_F(ProgramsOnTheChip, AProcedureThatFitsNoSegmentListsTheSegmentsTried) {
    const CompileReply reply = compile(R"(#device PIC18F452
#fuses HS,NOWDT,NOLVP
int a, b;
#org 0x1000, 0x100F
void big(void) { a = 1; b = 2; a = 3; b = 4; a = 5; b = 6; a = 7; }
void main() { big(); }
)");
    ASSERT_EQ(reply.status, 60);
    const std::vector<std::string> lines = readLines(folder.file("prog.err"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "  big");
    EXPECT_EQ(lines[1].rfind("  Seg 1000-100E, 0010 left, need ", 0), 0u) << lines[1];
}

}  // namespace
}  // namespace zul::compiler::test
