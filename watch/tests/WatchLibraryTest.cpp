// zulwatch.so as the IDE's debugger uses it, on one program compiled twice (expanded .cod and
// .cof) for PIC18 by the staged qoi and for a 14-bit part by qoe: the line maps of both files
// against the listing and gpvc's and gpvo's dumps, every kind of variable evaluated after a gpsim
// run to a break (banked RAM on the 14-bit part), an assignment through the callback, the stack
// lines of a three-deep call and the multiply routine's name.
#include "CompileRunner.h"
#include "Gpsim.h"
#include "Gpvc.h"
#include "Gpvo.h"

#include "zul/watch_api.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <map>
#include <regex>
#include <set>

namespace {

using zul::compiler::test::CompileRequest;
using zul::compiler::test::CompilerLibrary;
using zul::compiler::test::readLines;
using zul::compiler::test::TempFolder;

constexpr const char* kProgram = R"(#device PIC18F452
#fuses HS,NOWDT,NOLVP
#define LIMIT 40
#define TWICE(x) x
unsigned int8 filler[72];
struct pt { signed int8 x; unsigned int16 y; int1 on; };
union both { unsigned int32 l; unsigned int8 b[4]; };
unsigned int8 g8;
signed int8 s8;
unsigned int16 g16;
signed int16 s16;
unsigned int32 g32;
signed int32 s32;
float fl;
int1 flag, other;
unsigned int8 arr[4];
unsigned int16 grid[2][3];
struct pt p;
union both un;
unsigned int8 *ptr;
char text[6];
unsigned int16 m1, m2, prod;
unsigned int8 done;

#separate
void third(unsigned int8 r) {
   unsigned int8 loc3;
   loc3 = r + 1;
   done = 0x5A;
   while (1) ;
}

#separate
void second(signed int16 q) {
   signed int16 loc2;
   loc2 = q - 2;
   if (q == 5) third(5);
   third((unsigned int8)loc2);
   done = 1;
}

#separate
void first(unsigned int8 a) {
   unsigned int8 loc1;
   loc1 = a;
   if (a == 5) second(5);
   second(-300);
   done = 2;
}

void main() {
   g8 = 200;
   s8 = -5;
   g16 = 51000;
   s16 = -1234;
   g32 = 3000000000;
   s32 = -70000;
   fl = 3.25;
   flag = 1;
   other = 0;
   arr[0] = 1; arr[1] = 2; arr[2] = 3; arr[3] = 250;
   grid[1][2] = 777;
   p.x = -7; p.y = 4660; p.on = 1;
   un.l = 0x11223344;
   ptr = &arr[2];
   text[0] = 'h'; text[1] = 'i'; text[2] = 0;
   m1 = g16; m2 = 3;
   prod = m1 * m2;
   if (g8 == 5) first(5);
   first(9);
   done = 3;
}
)";

// The library bound by name, as the IDE binds it.
struct WatchLibrary {
    void* handle = nullptr;
    decltype(&ZULWATCH_LOAD_COD) loadCod;
    decltype(&ZULWATCH_LOAD_COFF) loadCoff;
    decltype(&ZULWATCH_GET_FILENAME) getFileName;
    decltype(&ZULWATCH_GET_SYMBOL_LIST) getSymbolList;
    decltype(&ZULWATCH_EVALUATE) evaluate;
    decltype(&ZULWATCH_EVALUATE2) evaluate2;
    decltype(&ZULWATCH_ADD_DEFINE) addDefine;
    decltype(&ZULWATCH_INTERPRET_STACK) interpretStack;
    decltype(&ZULWATCH_INTERPRET_STACK2) interpretStack2;
    decltype(&ZULWATCH_FIND_FUNCTION) findFunction;
    decltype(&ZULWATCH_DEBUGGER_IO) debuggerIo;
    decltype(&ZULWATCH_FIND_LINE) findLine;
    decltype(&ZULWATCH_GET_FUNCTION_ADDR) getFunctionAddr;

    template <typename F>
    void bind(F& f, const char* name) {
        f = reinterpret_cast<F>(dlsym(handle, name));
        if (!f) throw std::runtime_error(std::string("missing ") + name);
    }
    WatchLibrary() {
        const std::string path = std::string(ZUL_STAGE_DIR) + "/watch/zulwatch.so";
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) throw std::runtime_error(dlerror());
        bind(loadCod, "ZULWATCH_LOAD_COD");
        bind(loadCoff, "ZULWATCH_LOAD_COFF");
        bind(getFileName, "ZULWATCH_GET_FILENAME");
        bind(getSymbolList, "ZULWATCH_GET_SYMBOL_LIST");
        bind(evaluate, "ZULWATCH_EVALUATE");
        bind(evaluate2, "ZULWATCH_EVALUATE2");
        bind(addDefine, "ZULWATCH_ADD_DEFINE");
        bind(interpretStack, "ZULWATCH_INTERPRET_STACK");
        bind(interpretStack2, "ZULWATCH_INTERPRET_STACK2");
        bind(findFunction, "ZULWATCH_FIND_FUNCTION");
        bind(debuggerIo, "ZULWATCH_DEBUGGER_IO");
        bind(findLine, "ZULWATCH_FIND_LINE");
        bind(getFunctionAddr, "ZULWATCH_GET_FUNCTION_ADDR");
    }
    ~WatchLibrary() { dlclose(handle); }
};

// Target RAM as gpsim left it; every request is recorded and served from a copy exactly its size.
struct Ram {
    std::map<uint16_t, uint8_t> bytes;
    std::vector<std::pair<uint16_t, uint16_t>> requests;
    std::vector<uint8_t> window;
    static uint8_t read(void* context, uint16_t start, uint16_t count, uint8_t** out) {
        Ram& ram = *static_cast<Ram*>(context);
        ram.commit();
        ram.requests.emplace_back(start, count);
        ram.window.assign(count, 0);
        for (uint16_t k = 0; k < count; ++k) {
            auto it = ram.bytes.find(static_cast<uint16_t>(start + k));
            if (it == ram.bytes.end()) return 0;
            ram.window[k] = it->second;
        }
        ram.at = start;
        *out = ram.window.data();
        return 1;
    }
    // What the last request's window holds now goes back into RAM (the caller's object does so).
    void commit() {
        for (size_t k = 0; k < window.size(); ++k) bytes[static_cast<uint16_t>(at + k)] = window[k];
        window.clear();
    }
    uint16_t at = 0;
};

// Every code line of the listing maps to its address and back the same from both files, and
// agrees with gpvc's and gpvo's line tables (addresses as the listing counts them); a word of a
// routine the compiler made is on no line (line 0, no line number in the .cof).
void expectLineMapsAgree(WatchLibrary& library, const std::string& cod, const std::string& cof,
                         const std::string& listing) {
    const zul::testing::GpvcDump gpvc = zul::testing::readCodWithGpvc(cod);
    const zul::testing::GpvoDump gpvo = zul::testing::readCoffWithGpvo(cof);
    std::map<uint32_t, unsigned> gpvcLines, gpvoLines;
    for (const auto& l : gpvc.lines)
        if (!(l.flags & 0x02)) gpvcLines.emplace(l.address, l.sourceLine);
    for (const auto& s : gpvo.sections)
        for (const auto& [line, address] : s.lines) gpvoLines.emplace(address, line);
    ASSERT_FALSE(gpvoLines.empty());

    // The listing: code lines "0004:  ..." with the listing line they stand on.
    std::map<uint32_t, uint16_t> listed;  // address -> listing line
    const std::regex codeLine("^([0-9A-F]{3,5}):  .*$");
    uint16_t n = 0;
    for (const std::string& text : readLines(listing)) {
        ++n;
        std::smatch m;
        if (std::regex_match(text, m, codeLine))
            listed.emplace(static_cast<uint32_t>(std::stoul(m[1].str(), nullptr, 16)), n);
    }
    ASSERT_GT(listed.size(), 20u);

    std::map<std::string, std::map<uint32_t, std::pair<uint16_t, uint16_t>>> found;  // per file
    for (const std::string& file : {cod, cof}) {
        ASSERT_EQ(file == cod ? library.loadCod(2, file.c_str()) : library.loadCoff(file.c_str()), 1);
        for (const auto& [address, listLine] : listed) {
            uint16_t f = 99, line = 0, list = 0;
            uint32_t a = address;
            ASSERT_EQ(library.findLine(3, &f, &line, &list, &a, nullptr), 1) << file << std::hex << " at " << address;
            EXPECT_EQ(list, listLine) << file << " at " << std::hex << address;
            found[file][address] = {line, list};
            // The .cof has a line number for every listed word on a line, the last lines of main
            // too; a word of a routine the compiler made (line 0) has none.
            EXPECT_EQ(gpvoLines.count(address), line != 0 ? 1u : 0u) << "gpvo at " << std::hex << address;
            if (gpvcLines.count(address)) {
                EXPECT_EQ(line, gpvcLines[address]) << "gpvc at " << std::hex << address;
            }
            if (gpvoLines.count(address)) {
                EXPECT_EQ(line, gpvoLines[address]) << "gpvo at " << std::hex << address;
            }
            // Back: the list line gives its address, the C line its first address.
            uint32_t back = 0;
            ASSERT_EQ(library.findLine(2, &f, &line, &list, &back, nullptr), 1);
            EXPECT_EQ(back, address);
            if (line == 0) continue;
            uint16_t f0 = f, l0 = line;
            uint32_t first = 0;
            ASSERT_EQ(library.findLine(1, &f0, &l0, &list, &first, nullptr), 1);
            EXPECT_LE(first, address);
            uint16_t f1 = 0, l1 = 0, list1 = 0;
            ASSERT_EQ(library.findLine(3, &f1, &l1, &list1, &first, nullptr), 1);
            EXPECT_EQ(l1, line);
        }
    }
    EXPECT_EQ(found[cod], found[cof]);
    uint16_t f = 0, line = 60000, list = 0;
    uint32_t a = 0;
    EXPECT_EQ(library.findLine(1, &f, &line, &list, &a, nullptr), 0);
}

// The program compiled for one part (its .cod and .cof, each with a listing), run once in gpsim
// to its break when a test needs RAM.
struct Build {
    std::string part;
    TempFolder folder;
    std::unique_ptr<Ram> ram;
    std::string cod() const { return folder.file("cod/prog.cod"); }
    std::string cof() const { return folder.file("cof/prog.cof"); }
    // Program addresses count bytes on PIC18 and words on the 14-bit core, in the files, the
    // listing and the driver alike.
    uint32_t unit() const { return part.rfind("PIC18", 0) == 0 ? 2 : 1; }
};

// The program for a part: the same lines, another #device.
std::string programFor(const std::string& part) {
    std::string text = kProgram;
    text.replace(text.find("PIC18F452"), 9, part);
    return text;
}

// The parts: PIC18 (byte addresses, flat RAM) and a 14-bit part (word addresses, banked RAM: the
// filler pushes most variables out of bank 0).
class WatchLibraryTest : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() { library = new WatchLibrary; }
    static void TearDownTestSuite() {
        delete library;
        library = nullptr;
        builds().clear();
    }
    static std::map<std::string, std::unique_ptr<Build>>& builds() {
        static std::map<std::string, std::unique_ptr<Build>> all;
        return all;
    }
    Build& build() {
        std::unique_ptr<Build>& b = builds()[GetParam()];
        if (b) return *b;
        b = std::make_unique<Build>();
        b->part = GetParam();
        CompilerLibrary compiler(b->unit() == 2 ? "qoi" : "qoe");
        for (uint32_t kind : {3u, 4u}) {
            const std::string sub = kind == 3 ? "cod" : "cof";
            CompileRequest request;
            request.source = b->folder.write(sub + "/prog.c", programFor(b->part));
            request.debugKind = kind;
            request.listingFormat = 0;
            request.hexKind = 0;
            const auto reply = compiler.compile(request);
            if (reply.status != 147) throw std::runtime_error(b->part + " " + sub + ": " + reply.firstErrorText);
        }
        if (const char* keep = std::getenv("ZUL_WATCH_KEEP"))  // the compiled files, for a look
            std::system(("rm -rf " + std::string(keep) + "-" + b->part + "; cp -r " + b->folder.path().string() + " " +
                         keep + "-" + b->part)
                            .c_str());
        return *b;
    }
    std::string cod() { return build().cod(); }
    std::string cof() { return build().cof(); }
    TempFolder& folderOf() { return build().folder; }
    uint32_t unit() { return build().unit(); }
    // RAM as gpsim left it at the break (done = 0x5A in third()), by the addresses the IDE's RAM
    // window uses: the file registers counted through the banks.
    Ram& ram() {
        Build& b = build();
        if (!b.ram) {
            zul::testing::SimOptions options;
            options.captureUart = false;
            // done's address from the .cod, through the library.
            if (library->loadCod(2, b.cod().c_str()) != 1) throw std::runtime_error("the .cod does not load");
            char text[64];
            if (library->evaluate(-1, 0, "&done", text, sizeof text) != 1) throw std::runtime_error(text);
            options.stopRegister = static_cast<uint16_t>(std::stoul(text, nullptr, 16));
            options.stopValue = 0x5A;
            const auto run = zul::testing::runCod(b.cod(), 2000000, options);
            if (!run.stoppedOnWrite()) throw std::runtime_error("the run did not reach the break");
            b.ram = std::make_unique<Ram>();
            for (uint16_t address = 0; address < 0x600; ++address)
                if (auto v = run.tryRam(address)) b.ram->bytes[address] = *v;
        }
        return *b.ram;
    }

    std::string eval(const std::string& expression, Ram* ram, uint16_t line = 0, uint32_t limit = 2048) {
        std::vector<char> buffer(limit + 16, '#');
        library->evaluate2(line ? 0 : -1, line, expression.c_str(), buffer.data(), limit, 0, &Ram::read, ram);
        if (ram) ram->commit();
        return buffer.data();
    }

    static WatchLibrary* library;
};
WatchLibrary* WatchLibraryTest::library = nullptr;

// The source line of the text `marker` in the program.
uint16_t lineOf(const std::string& marker) {
    std::istringstream in(kProgram);
    std::string text;
    for (uint16_t n = 1; std::getline(in, text); ++n)
        if (text.find(marker) != std::string::npos) return n;
    throw std::runtime_error("no line holds " + marker);
}

TEST_P(WatchLibraryTest, LoadAnswersAndFileNames) {
    EXPECT_EQ(library->loadCod(2, (folderOf().file("none.cod")).c_str()), 0);
    EXPECT_EQ(library->loadCoff(folderOf().file("none.cof").c_str()), 0x0205);
    EXPECT_EQ(library->loadCoff(cod().c_str()), 2);  // not a COFF file
    EXPECT_EQ(library->loadCod(2, cof().c_str()), 0);
    EXPECT_EQ(library->debuggerIo(0, nullptr), 0);
    for (const std::string& file : {cod(), cof()}) {
        ASSERT_EQ(file == cod() ? library->loadCod(2, file.c_str()) : library->loadCoff(file.c_str()), 1) << file;
        char name[301];
        ASSERT_EQ(library->getFileName(0, name), 1);
        EXPECT_NE(std::string(name).find("prog.c"), std::string::npos) << name;
    }
}

// Every code line of the listing maps to its address and back the same from both files, and
// agrees with gpvc's and gpvo's line tables.
TEST_P(WatchLibraryTest, LineMapsOfBothFilesAgreeWithTheListingAndTheDumps) {
    expectLineMapsAgree(*library, cod(), cof(), folderOf().file("cod/prog.lst"));
}

using EvaluationAfterRun = WatchLibraryTest;

// clang-format off
TEST_P(EvaluationAfterRun, EveryKindOfVariableInEveryFormatFromBothFiles)
{
    Ram* const dump = &ram();
    struct Case {
        const char* expression;
        const char* value;
    };
    const Case cases[] = {
        {"g8", "200"}, {"g8,h", "0xC8"}, {"g8,b", "0b11001000"}, {"s8", "-5"}, {"s8,h", "0xFB"},
        {"g16", "51000"}, {"s16", "-1234"}, {"s16,h", "0xFB2E"}, {"g32", "3000000000"}, {"s32", "-70000"},
        {"fl", "3.25"}, {"fl,.3", "3.250"}, {"fl,h", "0x80500000"}, {"flag", "1"}, {"other", "0"},
        {"arr", "{1, 2, 3, 250}"}, {"arr[3]", "250"}, {"arr,h", "{0x01, 0x02, 0x03, 0xFA}"},
        {"grid[1][2]", "777"}, {"p", "{x=-7, y=4660, on=1}"}, {"p.y,h", "0x1234"}, {"un.b[0],h", "0x44"},
        {"un.l,h", "0x11223344"}, {"*ptr", "3"}, {"ptr[1]", "250"}, {"ptr == &arr[2]", "1"},
        {"text", "\"hi\""}, {"text[0],c", "'h'"}, {"text,s", "\"hi\""}, {"prod", "153000" /* wraps */},
        {"g8 + 1", "201"}, {"g16 / 1000 * 2", "102"}, {"(signed int8)g8", "-56"}, {"(int16)s8", "65531"}, {"(int)g16", "56"}, {"(long)g32", "24064"},
        {"(short)g8", "1"}, {"(signed long)s16", "-1234"}, {"(int32)s8", "4294967291"}, {"(signed int32)s8", "-5"},
        {"s8 < 0 && g8 > 100", "1"}, {"~g8", "55"}, {"!flag", "0"}, {"g8 >> 3", "25"}, {"1 << 4", "16"},
        {"LIMIT * 2", "80"}, {"p.x - 3", "-10"}, {"(float)g8 / 8", "25"}, {"'A'", "65"},
        {"nothing", "ERROR: undefined identifier \"nothing\""}, {"g8 +", "ERROR: expression ends too early"},
        {"arr[4]", "ERROR: index 4 out of range"}, {"g8 / 0", "ERROR: division by zero"},
    };
    for (const std::string& file : {cod(), cof()}) {
        ASSERT_EQ(file == cod() ? library->loadCod(2, file.c_str()) : library->loadCoff(file.c_str()), 1);
        for (const Case& c : cases) {
            std::string expected = c.value;
            if (expected == "153000")
                expected = std::to_string((51000u * 3u) & 0xFFFF);
            EXPECT_EQ(eval(c.expression, dump), expected) << file << ": " << c.expression;
        }
        // Locals and parameters of the three functions, at a line of each.
        EXPECT_EQ(eval("r", dump, lineOf("loc3 = r + 1")), "9" == std::string() ? "" : std::to_string(uint8_t(-302)));
        EXPECT_EQ(eval("loc3", dump, lineOf("loc3 = r + 1")), std::to_string(uint8_t(uint8_t(-302) + 1)));
        EXPECT_EQ(eval("q", dump, lineOf("loc2 = q - 2")), "-300");
        EXPECT_EQ(eval("loc2", dump, lineOf("loc2 = q - 2")), "-302");
        EXPECT_EQ(eval("a", dump, lineOf("loc1 = a;")), "9");
        EXPECT_EQ(eval("loc1", dump, lineOf("loc1 = a;")), "9");
        EXPECT_EQ(eval("loc1", dump).rfind("ERROR: ", 0), 0u);  // not in scope at file level
    }
}
// clang-format on

TEST_P(EvaluationAfterRun, RamIsReadOnlyThroughTheCallbackAndAssignmentsWriteIt) {
    ASSERT_EQ(library->loadCod(2, cod().c_str()), 1);
    Ram copy = ram();
    copy.requests.clear();
    EXPECT_EQ(eval("g16", &copy), "51000");
    ASSERT_EQ(copy.requests.size(), 1u);
    EXPECT_EQ(copy.requests[0].second, 2);
    char address[32];
    library->evaluate(-1, 0, "&g16", address, sizeof address);
    EXPECT_EQ(copy.requests[0].first, std::stoul(address, nullptr, 16));

    EXPECT_EQ(eval("g16 = 0x1234", &copy), "4660");
    EXPECT_EQ(copy.bytes[copy.requests[0].first], 0x34);
    EXPECT_EQ(copy.bytes[copy.requests[0].first + 1], 0x12);
    EXPECT_EQ(eval("p.on = 0", &copy), "0");
    EXPECT_EQ(eval("p", &copy), "{x=-7, y=4660, on=0}");
    EXPECT_EQ(eval("fl = -0.5", &copy), "-0.5");
    EXPECT_EQ(eval("arr[1]++", &copy), "2");
    EXPECT_EQ(eval("arr[1]", &copy), "3");
    EXPECT_EQ(eval("3 = 4", &copy), "ERROR: the left side cannot be assigned");

    // The result is cut to the limit, the NUL inside it.
    std::vector<char> small(40, '#');
    library->evaluate2(-1, 0, "arr", small.data(), 5, 0, &Ram::read, &copy);
    EXPECT_EQ(std::string(small.data()), "{1, ");
    EXPECT_EQ(small[5], '#');
    // Without RAM: constants and addresses only.
    char text[64];
    EXPECT_EQ(library->evaluate(-1, 0, "LIMIT + 2", text, sizeof text), 1);
    EXPECT_STREQ(text, "42");
    EXPECT_EQ(library->evaluate(-1, 0, "g8", text, sizeof text), 0);
    EXPECT_EQ(std::string(text).rfind("ERROR: ", 0), 0u);
    EXPECT_EQ(library->addDefine("EXTRA (LIMIT+1)"), 1);
    EXPECT_EQ(library->evaluate(-1, 0, "EXTRA", text, sizeof text), 1);
    EXPECT_STREQ(text, "41");
}

TEST_P(EvaluationAfterRun, StackLinesOfAThreeDeepCallAndTheMultiplyRoutine) {
    for (const std::string& file : {cod(), cof()}) {
        ASSERT_EQ(file == cod() ? library->loadCod(2, file.c_str()) : library->loadCoff(file.c_str()), 1);
        auto lineAddress = [&](const char* marker) {
            uint16_t f = 0, line = lineOf(marker), list = 0;
            uint32_t address = 0;
            EXPECT_EQ(library->findLine(1, &f, &line, &list, &address, nullptr), 1) << marker;
            return address;
        };
        // A return address lies after its call: the CALL (4 bytes on PIC18, one word on the 14-bit
        // core) or RCALL (2) the listing shows under the line.
        auto after = [&](const char* marker) {
            const std::regex codeLine("^([0-9A-F]{3,5}):  (R?CALL).*$");
            bool seen = false;
            for (const std::string& text : readLines(folderOf().file("cod/prog.lst"))) {
                std::smatch m;
                if (text.rfind("....", 0) == 0 && text.find(marker) != std::string::npos)
                    seen = true;
                else if (seen && std::regex_match(text, m, codeLine))
                    return static_cast<uint32_t>(std::stoul(m[1].str(), nullptr, 16) + (m[2].str() == "RCALL" ? 2
                                                                                        : unit() == 2         ? 4
                                                                                                              : 1));
            }
            ADD_FAILURE() << "no call under " << marker;
            return 0u;
        };
        // The return addresses as the driver's DBG_READ_STACK gives them: a count, then that many
        // 32-bit entries, the oldest first.
        const int16_t count = 3;
        const std::vector<uint32_t> returns = {after("first(9);"), after("second(-300);"), after("third((unsigned")};
        std::vector<char> buffer(4097);
        ASSERT_EQ(library->interpretStack2(lineAddress("done = 0x5A"), static_cast<uint8_t>(count), returns.data(),
                                           buffer.data(), 4097, &Ram::read, &ram()),
                  1);
        const std::string expected = "third(r=" + std::to_string(uint8_t(-302)) +
                                     ") prog.c:" + std::to_string(lineOf("done = 0x5A")) +
                                     "\nsecond(q=-300) prog.c:" + std::to_string(lineOf("third((unsigned")) +
                                     "\nfirst(a=9) prog.c:" + std::to_string(lineOf("second(-300);")) +
                                     "\nmain() prog.c:" + std::to_string(lineOf("first(9);"));
        EXPECT_EQ(std::string(buffer.data()), expected) << file;
        // An empty stack: the PC's frame alone; without RAM: the names alone; a short buffer: cut.
        ASSERT_EQ(
            library->interpretStack2(lineAddress("done = 0x5A"), 0, nullptr, buffer.data(), 4097, &Ram::read, &ram()),
            1);
        EXPECT_EQ(std::string(buffer.data()), expected.substr(0, expected.find('\n')));
        ASSERT_EQ(library->interpretStack(lineAddress("done = 0x5A"), 3, returns.data(), buffer.data(), 4097), 1);
        EXPECT_EQ(std::string(buffer.data()).substr(0, std::string(buffer.data()).find('\n')),
                  "third(r) prog.c:" + std::to_string(lineOf("done = 0x5A")));
        std::fill(buffer.begin(), buffer.end(), '#');
        ASSERT_EQ(library->interpretStack2(lineAddress("done = 0x5A"), 3, returns.data(), buffer.data(), 8, &Ram::read,
                                           &ram()),
                  1);
        EXPECT_EQ(std::string(buffer.data()), expected.substr(0, 7));
        EXPECT_EQ(buffer[8], '#');

        uint32_t runOver = 1;
        char name[41], second[46];
        ASSERT_EQ(library->findFunction(lineAddress("loc2 = q - 2"), &runOver, name, second), 1);
        EXPECT_STREQ(name, "second");
        EXPECT_GT(runOver, lineAddress("loc2 = q - 2"));
        ASSERT_EQ(library->findFunction(lineAddress("m1 = g16;"), &runOver, name, second), 1);
        EXPECT_STREQ(name, "main");
        // main has its run-over address like every function (its last instruction), so a Step Over
        // on a call in main runs over the callee instead of stepping into it.
        EXPECT_GE(runOver, lineAddress("m1 = g16;"));
        const uint32_t mainEnd = runOver;
        ASSERT_EQ(library->findFunction(mainEnd, &runOver, name, second), 1);
        EXPECT_STREQ(name, "main");
        EXPECT_EQ(runOver, mainEnd);
        uint32_t start = 0;
        ASSERT_EQ(library->getFunctionAddr("third", &start), 1);
        EXPECT_LE(start, lineAddress("loc3 = r + 1"));
        EXPECT_EQ(library->getFunctionAddr("nowhere", &start), 0);
        EXPECT_EQ(start, 0xFFFFFFFFu);
        // The multiply routine, called from the line of the product.
        bool sawRoutine = false;
        for (uint32_t x = 0; x < 0x400 && !sawRoutine; x += unit())
            if (library->findFunction(x, &runOver, name, second) && name[0] == '@') {
                sawRoutine = true;
                EXPECT_GT(runOver, x) << name;
            }
        EXPECT_TRUE(sawRoutine) << file;
    }
}

TEST_P(EvaluationAfterRun, SymbolLists) {
    ASSERT_EQ(library->loadCod(2, cod().c_str()), 1);
    std::vector<char> buffer(102400);
    library->getSymbolList(0, lineOf("loc2 = q - 2"), 2, buffer.data(), 102400);
    const std::string inSecond = buffer.data();
    EXPECT_NE(inSecond.find("q signed int16\n"), std::string::npos) << inSecond;
    EXPECT_NE(inSecond.find("loc2 signed int16\n"), std::string::npos) << inSecond;
    EXPECT_LT(inSecond.find("loc2 "), inSecond.find("g8 "));
    EXPECT_NE(inSecond.find("p struct pt"), std::string::npos) << inSecond;
    EXPECT_NE(inSecond.find("arr unsigned int8[4]"), std::string::npos) << inSecond;
    library->getSymbolList(-1, 0, 4, buffer.data(), 102400);
    EXPECT_EQ(std::string(buffer.data()).find("loc2"), std::string::npos);
    library->getSymbolList(-1, 0, 8, buffer.data(), 102400);
    EXPECT_NE(std::string(buffer.data()).find("#define LIMIT 40"), std::string::npos) << buffer.data();
}

// A 12-bit part (word addresses, a two-level stack, little RAM): the line maps of both files, the
// variables after a gpsim run to a break, an assignment, and the multiply routine's name.
TEST(WatchLibraryTwelveBit, LineMapsVariablesAndTheMultiplyRoutine) {
    const std::string program = R"(#device PIC16F505
#fuses NOWDT
unsigned int8 g8;
signed int8 s8;
unsigned int16 g16, m2, prod;
int1 flag;
unsigned int8 arr[3];
unsigned int8 done;

#separate
void leaf(unsigned int8 r) {
   unsigned int8 loc;
   loc = r + 1;
   arr[2] = loc;
   done = 0x5A;
   while (1) ;
}

void main() {
   g8 = 200;
   s8 = -5;
   g16 = 51000;
   flag = 1;
   arr[0] = 1; arr[1] = 2;
   m2 = 3;
   prod = g16 * m2;
   leaf(9);
}
)";
    TempFolder folder;
    CompilerLibrary qoa("qoa");
    for (uint32_t kind : {3u, 4u}) {
        const std::string sub = kind == 3 ? "cod" : "cof";
        CompileRequest request;
        request.source = folder.write(sub + "/prog.c", program);
        request.debugKind = kind;
        request.listingFormat = 0;
        request.hexKind = 0;
        ASSERT_EQ(qoa.compile(request).status, 147) << sub;
    }
    const std::string cod = folder.file("cod/prog.cod"), cof = folder.file("cof/prog.cof");
    WatchLibrary library;
    expectLineMapsAgree(library, cod, cof, folder.file("cod/prog.lst"));

    ASSERT_EQ(library.loadCod(2, cod.c_str()), 1);
    char text[64];
    ASSERT_EQ(library.evaluate(-1, 0, "&done", text, sizeof text), 1) << text;
    zul::testing::SimOptions options;
    options.captureUart = false;
    options.stopRegister = static_cast<uint16_t>(std::stoul(text, nullptr, 16));
    options.stopValue = 0x5A;
    const auto run = zul::testing::runCod(cod, 200000, options);
    ASSERT_TRUE(run.stoppedOnWrite());
    Ram ram;
    for (uint16_t address = 0; address < 0x80; ++address)
        if (auto b = run.tryRam(address)) ram.bytes[address] = *b;
    auto lineOfText = [&](const std::string& marker) {
        std::istringstream in(program);
        std::string line;
        for (uint16_t n = 1; std::getline(in, line); ++n)
            if (line.find(marker) != std::string::npos) return n;
        throw std::runtime_error("no line holds " + marker);
    };
    auto eval = [&](const char* expression, uint16_t line = 0) {
        std::vector<char> buffer(256, '#');
        library.evaluate2(line ? 0 : -1, line, expression, buffer.data(), 255, 0, &Ram::read, &ram);
        ram.commit();
        return std::string(buffer.data());
    };
    for (const std::string& file : {cod, cof}) {
        SCOPED_TRACE(file);
        ASSERT_EQ(file == cod ? library.loadCod(2, file.c_str()) : library.loadCoff(file.c_str()), 1);
        EXPECT_EQ(eval("g8"), "200");
        EXPECT_EQ(eval("s8,h"), "0xFB");
        EXPECT_EQ(eval("g16"), "51000");
        EXPECT_EQ(eval("prod"), std::to_string((51000u * 3u) & 0xFFFF));
        EXPECT_EQ(eval("flag"), "1");
        EXPECT_EQ(eval("arr"), "{1, 2, 10}");
        EXPECT_EQ(eval("r", lineOfText("loc = r + 1")), "9");
        EXPECT_EQ(eval("loc", lineOfText("loc = r + 1")), "10");
        uint32_t runOver = 0;
        char name[41], second[46];
        bool sawRoutine = false;
        for (uint32_t x = 0; x < 0x100 && !sawRoutine; ++x)
            if (library.findFunction(x, &runOver, name, second) && name[0] == '@') {
                sawRoutine = true;
                EXPECT_GT(runOver, x) << name;
            }
        EXPECT_TRUE(sawRoutine);
    }
    ASSERT_EQ(library.evaluate(-1, 0, "&g16", text, sizeof text), 1) << text;
    EXPECT_EQ(eval("g16 = 0x1234"), "4660");
    EXPECT_EQ(ram.bytes.at(static_cast<uint16_t>(std::stoul(text, nullptr, 16))), 0x34);
    EXPECT_EQ(ram.bytes.at(static_cast<uint16_t>(std::stoul(text, nullptr, 16) + 1)), 0x12);
}

std::string partName(const ::testing::TestParamInfo<const char*>& info) { return info.param; }
INSTANTIATE_TEST_SUITE_P(Parts, WatchLibraryTest, ::testing::Values("PIC18F452", "PIC16F877A"), partName);
INSTANTIATE_TEST_SUITE_P(Parts, EvaluationAfterRun, ::testing::Values("PIC18F452", "PIC16F877A"), partName);

}  // namespace

namespace {

// The program compiled twice into the folder, with a .cod (cod/prog.c) and with a .cof (cof/prog.c),
// each with a format-0 listing, by the PIC18 or the 14-bit compiler; the first error text of a compile
// that failed, else empty.
std::string CompileWithBothDebugFiles(TempFolder& folder, const std::string& program, bool pic18) {
    CompilerLibrary compiler(pic18 ? "qoi" : "qoe");
    for (uint32_t kind : {3u, 4u}) {
        const std::string sub = kind == 3 ? "cod" : "cof";
        CompileRequest request;
        request.source = folder.write(sub + "/prog.c", program);
        request.debugKind = kind;
        request.listingFormat = 0;
        const auto reply = compiler.compile(request);
        if (reply.status != 147) return sub + ": " + reply.firstErrorText;
    }
    return "";
}

// Frames of the call stack through a function entered by GOTO (called from one place, it leaves no
// return address on the hardware stack and goes back by a GOTO): its caller is found from that GOTO,
// on both cores and from both files; and on the PIC18 the second word of a two-word instruction
// belongs to its instruction's line.
TEST(WatchLibraryFrames, AFunctionEnteredByGotoShowsItsCallerAndSecondWordsTheirLine) {
    const std::string source = "#device PART\n"                    // 1
                               "unsigned int8 g, h;\n"             // 2
                               "#separate\n"                       // 3
                               "void leaf(unsigned int8 v) {\n"    // 4
                               "   h = v;\n"                       // 5
                               "}\n"                               // 6
                               "void middle(unsigned int8 a) {\n"  // 7
                               "   leaf(a);\n"                     // 8
                               "   leaf(a + 1);\n"                 // 9
                               "}\n"                               // 10
                               "void main() {\n"                   // 11
                               "   while (1) {\n"                  // 12
                               "      middle(g);\n"                // 13
                               "      g = h;\n"                    // 14
                               "   }\n"                            // 15
                               "}\n";                              // 16
    for (const char* part : {"PIC18F452", "PIC16F877A"}) {
        SCOPED_TRACE(part);
        const bool pic18 = std::string(part) == "PIC18F452";
        std::string program = source;
        program.replace(program.find("PART"), 4, part);
        TempFolder folder;
        ASSERT_EQ(CompileWithBothDebugFiles(folder, program, pic18), "");
        // From the listing: the return address of the call under line 8, and the two-word instructions.
        uint32_t returnAddress = 0;
        std::vector<uint32_t> twoWords;
        unsigned sourceLine = 0;
        static const std::regex codeLine("^([0-9A-F]{3,5}):  (\\w+).*$");
        for (const std::string& text : readLines(folder.file("cod/prog.lst"))) {
            std::smatch m;
            if (text.rfind("....", 0) == 0) {
                if (text.find("leaf(a);") != std::string::npos) sourceLine = 8;
                if (text.find("leaf(a + 1);") != std::string::npos) sourceLine = 9;
            } else if (std::regex_match(text, m, codeLine)) {
                const uint32_t address = static_cast<uint32_t>(std::stoul(m[1].str(), nullptr, 16));
                const std::string op = m[2].str();
                if (sourceLine == 8 && op == "CALL" && returnAddress == 0) returnAddress = address + (pic18 ? 4 : 1);
                if (pic18 && (op == "MOVFF" || op == "GOTO" || op == "CALL")) twoWords.push_back(address);
            }
        }
        ASSERT_NE(returnAddress, 0u) << "leaf is called";
        WatchLibrary library;
        for (const char* kind : {"cod", "cof"}) {
            SCOPED_TRACE(kind);
            const std::string file = folder.file(std::string(kind) + "/prog." + kind);
            ASSERT_EQ(std::string(kind) == "cod" ? library.loadCod(2, file.c_str()) : library.loadCoff(file.c_str()),
                      1);
            auto addressOf = [&](uint16_t line) {
                uint16_t f = 0, list = 0;
                uint32_t address = 0;
                EXPECT_EQ(library.findLine(1, &f, &line, &list, &address, nullptr), 1) << line;
                return address;
            };
            std::vector<char> buffer(4097);
            // In leaf, called by a CALL from middle, which main entered by a GOTO.
            ASSERT_EQ(library.interpretStack(addressOf(5), 1, &returnAddress, buffer.data(), 4097), 1);
            EXPECT_EQ(std::string(buffer.data()), "leaf(v) prog.c:5\nmiddle(a) prog.c:8\nmain() prog.c:13");
            ASSERT_EQ(library.interpretStack(addressOf(9), 0, nullptr, buffer.data(), 4097), 1);
            EXPECT_EQ(std::string(buffer.data()), "middle(a) prog.c:9\nmain() prog.c:13");
            ASSERT_EQ(library.interpretStack(addressOf(14), 0, nullptr, buffer.data(), 4097), 1);
            EXPECT_EQ(std::string(buffer.data()), "main() prog.c:14");
            ASSERT_EQ(twoWords.empty(), !pic18);
            for (const uint32_t first : twoWords) {
                uint16_t f1 = 0, l1 = 0, list1 = 0, f2 = 0, l2 = 0, list2 = 0;
                uint32_t a1 = first, a2 = first + 2;
                ASSERT_EQ(library.findLine(3, &f1, &l1, &list1, &a1, nullptr), 1) << std::hex << first;
                ASSERT_EQ(library.findLine(3, &f2, &l2, &list2, &a2, nullptr), 1)
                    << "second word of " << std::hex << first;
                EXPECT_EQ(std::tie(f2, l2, list2), std::tie(f1, l1, list1)) << std::hex << first;
            }
        }
    }
}

// Routines the compiler makes (the printf conversion shared by two lines, a multiply and a divide
// entered by GOTO), which the listing shows under the line that first uses them: each calling line's
// first address is its own code in main; a word of a routine is on no line (line 0) yet at its
// listing line, and its frame shows no line while the frame outside it shows the calling line; on
// both cores and from both files.
TEST(WatchLibraryRoutines, TheCompilersRoutinesAreOnNoLineAndTheirCallersFramesShowTheCallingLine) {
    const std::string source = "#device PART\n"                        // 1
                               "#use delay(clock=20000000)\n"          // 2
                               "#use rs232(baud=9600, xmit=PIN_C6)\n"  // 3
                               "unsigned int8 a, b;\n"                 // 4
                               "unsigned int16 c;\n"                   // 5
                               "void main() {\n"                       // 6
                               "   while (1) {\n"                      // 7
                               "      printf(\"a=%u\", a);\n"          // 8
                               "      b += 2;\n"                       // 9
                               "      printf(\"b=%u\", b);\n"          // 10
                               "      c = c * b / 7;\n"                // 11
                               "   }\n"                                // 12
                               "}\n";                                  // 13
    for (const char* part : {"PIC18F452", "PIC16F877A"}) {
        SCOPED_TRACE(part);
        const bool pic18 = std::string(part) == "PIC18F452";
        std::string program = source;
        program.replace(program.find("PART"), 4, part);
        program.replace(program.find("PIN_C6"), 6, pic18 ? "31766" : "62");
        TempFolder folder;
        ASSERT_EQ(CompileWithBothDebugFiles(folder, program, pic18), "");
        // From the listing: the printf routine's first word and its listing line (after the "*" that
        // follows line 8), and the return address of the CALL listed under line 10.
        uint32_t routine = 0, returnAddress = 0;
        uint16_t routineListLine = 0, n = 0;
        unsigned sourceLine = 0;
        bool star = false;
        static const std::regex codeLine("^([0-9A-F]{3,5}):  (\\w+).*$");
        for (const std::string& text : readLines(folder.file("cod/prog.lst"))) {
            ++n;
            std::smatch m;
            if (text.rfind("....", 0) == 0) {
                sourceLine = text.find("printf(\"a=") != std::string::npos   ? 8
                             : text.find("printf(\"b=") != std::string::npos ? 10
                                                                             : 0;
            } else if (text == "*") {
                star = sourceLine == 8;
            } else if (std::regex_match(text, m, codeLine)) {
                const uint32_t address = static_cast<uint32_t>(std::stoul(m[1].str(), nullptr, 16));
                if (star && routine == 0) {
                    routine = address;
                    routineListLine = n;
                }
                if (sourceLine == 10 && m[2].str() == "CALL" && returnAddress == 0)
                    returnAddress = address + (pic18 ? 4 : 1);
            }
        }
        ASSERT_NE(routine, 0u) << "the printf routine is listed under line 8";
        ASSERT_NE(returnAddress, 0u) << "line 10 calls it";
        WatchLibrary library;
        for (const char* kind : {"cod", "cof"}) {
            SCOPED_TRACE(kind);
            const std::string file = folder.file(std::string(kind) + "/prog." + kind);
            ASSERT_EQ(std::string(kind) == "cod" ? library.loadCod(2, file.c_str()) : library.loadCoff(file.c_str()),
                      1);
            char name[41], second[46];
            uint32_t runOver = 0;
            for (uint16_t line : {8, 10, 11}) {
                uint16_t f = 0, list = 0;
                uint32_t address = 0;
                ASSERT_EQ(library.findLine(1, &f, &line, &list, &address, nullptr), 1) << line;
                ASSERT_EQ(library.findFunction(address, &runOver, name, second), 1);
                EXPECT_STREQ(name, "main") << "line " << line << " starts at " << std::hex << address;
            }
            uint16_t f = 9, line = 9, list = 0;
            uint32_t at = routine;
            ASSERT_EQ(library.findLine(3, &f, &line, &list, &at, nullptr), 1);
            EXPECT_EQ(line, 0) << "a word of the routine";
            EXPECT_EQ(list, routineListLine);
            uint32_t back = 0;
            ASSERT_EQ(library.findLine(2, &f, &line, &list, &back, nullptr), 1);
            EXPECT_EQ(back, routine);
            f = 0, line = 0;
            EXPECT_EQ(library.findLine(1, &f, &line, &list, &back, nullptr), 0) << "line 0 has no address";
            ASSERT_EQ(library.findFunction(routine, &runOver, name, second), 1);
            const std::string routineName = name;
            EXPECT_EQ(routineName.rfind("@PRINTF", 0), 0u) << routineName;
            std::vector<char> buffer(4097);
            ASSERT_EQ(library.interpretStack(routine, 1, &returnAddress, buffer.data(), 4097), 1);
            const std::string frames = buffer.data();
            EXPECT_EQ(frames.rfind(routineName + "(", 0), 0u) << frames;
            EXPECT_TRUE(frames.ends_with(") ?\nmain() prog.c:10")) << frames;
        }
    }
}

// A program of two files: both debug files number the files alike, and a line of the included file
// maps to it.
TEST(WatchLibraryFiles, AnIncludedFileIsNumberedAlikeInBothFiles) {
    TempFolder folder;
    CompilerLibrary qoi("qoi");
    const std::string helper = "unsigned int8 seen;\n#separate\nvoid helper(unsigned int8 h) {\n   seen = h + 1;\n}\n";
    const std::string program =
        "#device PIC18F452\n#include \"helper.h\"\nvoid main() {\n   helper(1);\n   helper(2);\n}\n";
    for (const char* sub : {"cod", "cof"}) {
        folder.write(std::string(sub) + "/helper.h", helper);
        CompileRequest request;
        request.source = folder.write(std::string(sub) + "/prog.c", program);
        request.debugKind = std::string(sub) == "cod" ? 3 : 4;
        request.listingFormat = 0;
        ASSERT_EQ(qoi.compile(request).status, 147) << sub;
    }
    WatchLibrary library;
    std::map<std::string, std::vector<std::string>> names;
    std::map<std::string, std::pair<uint16_t, uint16_t>> helperLine;
    for (const char* sub : {"cod", "cof"}) {
        const std::string path = folder.file(std::string(sub) + "/prog." + sub);
        ASSERT_EQ(std::string(sub) == "cod" ? library.loadCod(2, path.c_str()) : library.loadCoff(path.c_str()), 1);
        char name[301];
        for (uint16_t n = 0; library.getFileName(n, name) == 1; ++n)
            names[sub].push_back(std::filesystem::path(name).filename().string());
        uint32_t start = 0;
        ASSERT_EQ(library.getFunctionAddr("helper", &start), 1) << sub;
        uint16_t file = 0, line = 0, list = 0;
        uint32_t address = start;
        ASSERT_EQ(library.findLine(3, &file, &line, &list, &address, nullptr), 1) << sub;
        ASSERT_LT(file, names[sub].size());
        EXPECT_EQ(names[sub][file], "helper.h") << sub;
        helperLine[sub] = {file, line};
    }
    EXPECT_EQ(names["cod"], names["cof"]);
    EXPECT_EQ(helperLine["cod"], helperLine["cof"]);
}

}  // namespace
