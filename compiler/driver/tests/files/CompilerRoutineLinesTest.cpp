// The lines of the routines the compiler makes, in the .cod and the .cof as the outside readers show
// them (gpvc, gpvo), on the three cores: a printf conversion, a multiply, a divide, a delay and the
// 12-bit core's software UART are listed under the line that first uses them, yet none of their
// words is on a line of the source, and each line that calls one has its own code in main as its
// first address. The routine ranges are the ones the .cof names by the routines' own function
// symbols (".bf" to ".ef"), as gpvo reads them.
#include "CompileRunner.h"
#include "Gpvc.h"
#include "Gpvo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace zul::compiler {
namespace {

using test::readFile;
using test::TempFolder;

struct Core {
    const char* family;
    const char* part;
    const char* header;  // the part's header
    const char* clock;
    const char* rs232;
};

const Core kCores[] = {
    {"+FH", "PIC18F452", "18F452.h", "20000000", "xmit=PIN_C6, rcv=PIN_C7"},
    {"+FM", "PIC16F877A", "16F877A.h", "20000000", "xmit=PIN_C6, rcv=PIN_C7"},
    {"+FB", "PIC12F509", "12F509.h", "4000000", "xmit=PIN_B0, rcv=PIN_B1"},
};

constexpr unsigned kFirstPrintf = 10, kSecondPrintf = 12;

std::string program(const Core& core) {
    return std::string("#include <") + core.header + ">\n" +  // 1
           "#use delay(clock=" + core.clock + ")\n" +         // 2
           "#use rs232(baud=9600, " + core.rs232 + ")\n" +    // 3
           "\n"                                               // 4
           "void main(void) {\n"                              // 5
           "   unsigned int8 a = 1, b = 2;\n"                 // 6
           "   unsigned int16 c = 300;\n"                     // 7
           "   while (TRUE) {\n"                              // 8
           "      a++;\n"                                     // 9
           "      printf(\"a=%u\\r\\n\", a);\n"               // 10
           "      b += 2;\n"                                  // 11
           "      printf(\"b=%u\\r\\n\", b);\n"               // 12
           "      c = c * b / 7;\n"                           // 13
           "      delay_ms(b);\n"                             // 14
           "   }\n"                                           // 15
           "}\n";                                             // 16
}

struct Range {
    uint32_t first = 0, last = 0;  // program addresses as the readers show them (bytes on PIC18)
    bool holds(uint32_t address) const { return first <= address && address <= last; }
};

// Each function's range from its ".bf" to its ".ef", by name.
std::map<std::string, Range> functionRanges(const testing::GpvoDump& coff) {
    std::map<std::string, Range> ranges;
    std::string function;
    for (const testing::GpvoSymbol& s : coff.symbols) {
        if (s.sclass == 2) function = s.name;
        if (s.sclass == 101 && s.name == ".bf") ranges[function].first = s.value;
        if (s.sclass == 101 && s.name == ".ef") ranges[function].last = s.value;
    }
    return ranges;
}

struct Layout {
    Range main;
    std::map<std::string, Range> routines;  // the compiler's routines with code of their own
    bool inRoutine(uint32_t address) const {
        return std::any_of(routines.begin(), routines.end(), [&](const auto& r) { return r.second.holds(address); });
    }
};

Layout layoutOf(const testing::GpvoDump& coff) {
    Layout layout;
    const std::map<std::string, Range> ranges = functionRanges(coff);
    layout.main = ranges.at("main");
    for (const auto& [name, range] : ranges)
        // The start-up code at the top of main is main's.
        if (name.rfind('@', 0) == 0 && !layout.main.holds(range.first)) layout.routines[name] = range;
    return layout;
}

bool hasRoutine(const Layout& layout, const std::string& prefix) {
    return std::any_of(layout.routines.begin(), layout.routines.end(),
                       [&](const auto& r) { return r.first.rfind(prefix, 0) == 0; });
}

struct Case {
    const Core* core;
    const char* format;  // "+DC" expanded .cod, "+DF" .cof
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.core->part << " " << c.format; }

class CompilerRoutineLines : public ::testing::TestWithParam<Case> {
protected:
    std::string compile(const std::string& debugFile) {
        const Core& core = *GetParam().core;
        const std::string source = folder.write("prog.c", program(core));
        EXPECT_EQ(test::runZulc(source, {debugFile}, folder.file("zulc.out"), core.family), 0)
            << readFile(folder.file("zulc.out")) << readFile(folder.file("prog.err"));
        return folder.file("prog");
    }
    TempFolder folder;
};

TEST_P(CompilerRoutineLines, NoWordOfARoutineIsOnALineAndEachCallingLineStartsInMain) {
    // The routines' ranges from the .cof, whichever file is checked.
    const Layout layout = layoutOf(testing::readCoffWithGpvo(compile("+DF") + ".cof"));
    ASSERT_TRUE(hasRoutine(layout, "@PRINTF")) << "the printf conversion is a routine of its own";
    ASSERT_TRUE(hasRoutine(layout, "@MUL") && hasRoutine(layout, "@DIV") && hasRoutine(layout, "@delay_ms"));
    for (const auto& [name, range] : layout.routines) EXPECT_FALSE(layout.main.holds(range.first)) << name;

    // (source line, address) of every word the file puts on a line of prog.c.
    std::vector<std::pair<unsigned, uint32_t>> words;
    std::string output;
    if (std::string(GetParam().format) == "+DF") {
        const testing::GpvoDump coff = testing::readCoffWithGpvo(compile("+DF") + ".cof");
        output = coff.output;
        for (const testing::GpvoSection& s : coff.sections)
            for (size_t i = 0; i < s.lines.size(); ++i)
                if (s.lineFiles.at(i).ends_with("prog.c")) words.push_back(s.lines[i]);
    } else {
        const testing::GpvcDump cod = testing::readCodWithGpvc(compile("+DC") + ".cod");
        output = cod.output;
        for (const testing::GpvcLine& l : cod.lines) {
            if (!l.file.ends_with("prog.c")) continue;
            // A program word of a routine is on no line: gpvc shows it with line 0.
            if ((l.flags & 0x02) == 0 && layout.inRoutine(l.address)) {
                EXPECT_EQ(l.sourceLine, 0u) << std::hex << l.address << "\n" << output;
            }
            // A source line's record names the line's own first word, too.
            if (l.sourceLine == kFirstPrintf || l.sourceLine == kSecondPrintf) {
                EXPECT_TRUE(layout.main.holds(l.address) && !layout.inRoutine(l.address))
                    << "line " << l.sourceLine << " at " << std::hex << l.address;
            }
            if ((l.flags & 0x02) == 0 && l.sourceLine != 0) words.emplace_back(l.sourceLine, l.address);
        }
    }
    ASSERT_FALSE(words.empty()) << output;
    for (const auto& [line, address] : words)
        EXPECT_FALSE(layout.inRoutine(address)) << "line " << line << " at " << std::hex << address;
    for (const unsigned line : {kFirstPrintf, kSecondPrintf}) {
        std::vector<uint32_t> at;
        for (const auto& [l, address] : words)
            if (l == line) at.push_back(address);
        ASSERT_FALSE(at.empty()) << "line " << line << "\n" << output;
        const uint32_t first = *std::min_element(at.begin(), at.end());
        EXPECT_TRUE(layout.main.holds(first)) << "line " << line << " starts at " << std::hex << first;
    }
}

std::vector<Case> cases() {
    std::vector<Case> all;
    for (const Core& core : kCores)
        for (const char* format : {"+DC", "+DF"}) all.push_back({&core, format});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Cores, CompilerRoutineLines, ::testing::ValuesIn(cases()), [](const auto& info) {
    return std::string(info.param.core->part) + (std::string(info.param.format) == "+DC" ? "_cod" : "_cof");
});

}  // namespace
}  // namespace zul::compiler
