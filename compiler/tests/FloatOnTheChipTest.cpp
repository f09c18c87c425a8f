// Float arithmetic of compiled C, on the chip, against the host model of the float routines
// (testsupport/oracles/PicFloatModel.h), byte for byte.
//
// Routine programs: one per run-time routine (and batch), a loop over ROM tables of operands (raw
// target floats or integers) that copies each result into one variable and then writes the entry's
// number to another; gpsim logs the writes of both, so a batch is bounded by the chip's ROM rather
// than its RAM, and each result is the variable's value at the write of its number. The pairs cover zeros of both
// signs and zeros with stray bytes, equal exponents, exponent differences around the mantissa width,
// rounding carries into the exponent, overflow, underflow, the extreme values and random values.
// Expression programs: float arithmetic, the six compares, conversions to and from every integer
// type, integers of every type mixed into float operations, at optimization levels 0, 9 and 16.
// They run on the PIC18F452, on the 16F877A (the 14-bit core's forms of the same routines) and on
// the 16F505 (the 12-bit core's; the largest 12-bit part gpsim models: 72 bytes of RAM, 1K words),
// where a program holds only the variables its own results need.
#include "CompileRunner.h"

#include "Gpsim.h"
#include "PicFloatModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <vector>

namespace zul::compiler::test {
namespace {

using namespace zul::picfloat;

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

std::string describeFloat(uint32_t f) {
    char text[48];
    std::snprintf(text, sizeof text, "%s (%g)", hex(f).c_str(), static_cast<double>(ToIeee(f)));
    return text;
}

// The chip a program is compiled for and run on.
struct Chip {
    const char* device;  // the #device and #fuses lines
    const char* gpsimPart;
    const char* family;    // zulc's compiler option
    size_t tableBytes;     // the bytes of a routine program's operand table per compile (they fit the chip's ROM)
    size_t functionLines;  // an expression program's statements per function (each fits a page); 0: all in main
};

constexpr Chip kPic18{"#device PIC18F452\n#fuses HS,NOWDT,NOLVP", "p18f452", "+FH", 960, 0};
// Two-byte pointers, so that globals fill banks 2 and 3 as well.
constexpr Chip kPic14{"#include <16F877A.h>\n#device *=16\n#fuses HS,NOWDT,NOLVP", "p16f877a", "+FM", 256, 12};
// Eight-bit pointers, so that globals fill banks 1 to 3 as well; a bank's 16 bytes hold four float
// results.
constexpr Chip kPic12{"#include <16F505.h>\n#device *=8\n#fuses HS,NOWDT,NOMCLR", "p16f505", "+FB", 64, 1};
constexpr Chip kPic12F509{"#include <12F509.h>\n#device *=8\n#fuses INTRC,NOWDT,NOMCLR", "p12f509", "+FB", 64, 1};

uint32_t pack(uint8_t exponent, bool negative, uint32_t mantissa) {
    return Pack(exponent, negative, mantissa | 0x800000);
}

// Operand pairs of a two-float routine.
std::vector<std::pair<uint32_t, uint32_t>> floatPairs(unsigned seed) {
    std::mt19937 random(seed);
    auto mantissa = [&] { return static_cast<uint32_t>(random() & 0x7FFFFF); };
    auto sign = [&] { return (random() & 1) != 0; };
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    // Zeros: +0, -0 (sign set), zeros with stray bytes, against zeros and values.
    const uint32_t zeros[] = {0u, 0x8000u, 0x12345600u, 0xFFFFFF00u};
    const uint32_t values[] = {FromIeee(1.0), FromIeee(-2.5), FromIeee(1e-20), pack(200, true, 0x123456)};
    for (uint32_t z : zeros) {
        for (uint32_t v : values) {
            pairs.emplace_back(z, v);
            pairs.emplace_back(v, z);
        }
        pairs.emplace_back(z, zeros[random() % 4]);
    }
    // Equal values and equal exponents.
    for (int n = 0; n < 24; ++n) {
        const auto e = static_cast<uint8_t>(100 + random() % 56);
        const uint32_t x = pack(e, sign(), mantissa());
        pairs.emplace_back(x, n % 4 == 0 ? x : n % 4 == 1 ? x ^ 0x8000 : pack(e, sign(), mantissa()));
    }
    // Exponents that differ by about the mantissa's width.
    for (int d : {1, 2, 8, 16, 22, 23, 24, 25, 26, 40})
        for (int n = 0; n < 4; ++n) {
            const auto e = static_cast<uint8_t>(90 + random() % 60);
            const uint32_t x = pack(e, sign(), n == 0 ? 0x7FFFFF : mantissa());
            const uint32_t y = pack(static_cast<uint8_t>(e - d), sign(), n == 1 ? 0x7FFFFF : mantissa());
            pairs.emplace_back(x, y);
            pairs.emplace_back(y, x);
        }
    // Rounding that carries into the exponent: all-ones mantissas.
    for (int n = 0; n < 8; ++n) {
        const auto e = static_cast<uint8_t>(100 + random() % 40);
        pairs.emplace_back(pack(e, false, 0x7FFFFF), pack(static_cast<uint8_t>(e - 23 - n % 3), false, mantissa()));
        pairs.emplace_back(pack(e, true, 0x7FFFFF), pack(static_cast<uint8_t>(127 + n % 2), true, 0x7FFFFF));
        pairs.emplace_back(pack(e, false, 0x7FFFFF), pack(127, false, 0x7FFFFF - static_cast<uint32_t>(n)));
    }
    // Overflow and underflow of the exponent, and the extreme values.
    for (int n = 0; n < 8; ++n) {
        pairs.emplace_back(pack(static_cast<uint8_t>(250 + n % 6), sign(), mantissa()),
                           pack(static_cast<uint8_t>(120 + n * 2), sign(), mantissa()));
        pairs.emplace_back(pack(static_cast<uint8_t>(1 + n), sign(), mantissa()),
                           pack(static_cast<uint8_t>(126 + n % 4), sign(), mantissa()));
        pairs.emplace_back(pack(static_cast<uint8_t>(2 + n), sign(), mantissa()),
                           pack(static_cast<uint8_t>(250 + n % 6), sign(), mantissa()));
    }
    for (uint32_t a :
         {pack(1, false, 0), pack(255, false, 0x7FFFFF), pack(255, true, 0x7FFFFF), pack(1, true, 0x7FFFFF)})
        for (uint32_t b : {pack(1, false, 0), pack(255, true, 0x7FFFFF), pack(127, false, 0), pack(128, true, 0)})
            pairs.emplace_back(a, b);
    // Random values: nearby exponents and the whole range.
    while (pairs.size() < 240) {
        const bool wide = random() % 3 == 0;
        auto exponent = [&] { return static_cast<uint8_t>(wide ? 1 + random() % 255 : 110 + random() % 36); };
        pairs.emplace_back(pack(exponent(), sign(), mantissa()), pack(exponent(), sign(), mantissa()));
    }
    return pairs;
}

// Integers given to a conversion routine (as their bit patterns, `bytes` wide).
std::vector<uint32_t> integerOperands(unsigned bytes, unsigned seed) {
    std::mt19937 random(seed);
    const uint32_t mask = bytes == 2 ? 0xFFFFu : 0xFFFFFFFFu;
    std::vector<uint32_t> values = {0, 1, 2, 3, 0x7F, 0x80, 0xFF, 0x100, 0x7FFF, 0x8000, 0x8001, 0xFFFF, 0xFFFE};
    if (bytes == 4)
        values.insert(values.end(), {0x10000, 0xFFFFFF, 0x1000000, 0x1000001, 0x7FFFFFFF, 0x80000000, 0x80000001,
                                     0xFFFFFFFF, 0xFFFFFF00, 0xFF000001, 0x12345678});
    for (unsigned n = 0; n < 32 && n < 8 * bytes; ++n) values.push_back(1u << n);
    while (values.size() < 240) values.push_back((random() >> (random() % (8 * bytes))) & mask);
    for (uint32_t& v : values) v &= mask;
    return values;
}

// Floats given to a float-to-integer routine: in and beyond the integer ranges, fractions, zeros.
// clang-format off
std::vector<uint32_t> floatOperands(unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint32_t> values = {0u, 0x8000u, 0x12345600u, FromIeee(70000.0), FromIeee(40000.0), FromIeee(-2.7),
                                    FromIeee(2.7), FromIeee(0.5), FromIeee(-0.5), FromIeee(32767.9),
                                    FromIeee(-32768.0), FromIeee(65535.0), FromIeee(2147483520.0),
                                    FromIeee(-2147483648.0), FromIeee(4294967040.0), FromIeee(1e12), FromIeee(1e-12)};
    for (int e = 120; e <= 160; ++e)
        values.push_back(pack(static_cast<uint8_t>(e), e % 2 == 0, static_cast<uint32_t>(random() & 0x7FFFFF)));
    while (values.size() < 240)
        values.push_back(pack(static_cast<uint8_t>(100 + random() % 85), (random() & 1) != 0,
                              static_cast<uint32_t>(random() & 0x7FFFFF)));
    return values;
}
// clang-format on

// One routine program: tables of first (and second) operands, the statement that makes `r` of the
// loop's operands `a` and `b`, and the expected result of each entry.
struct RoutineProgram {
    std::string operandType;   // of the tables: "unsigned int32" or "unsigned int16"
    std::string aDeclaration;  // the variables the table entries are stored into
    std::string bDeclaration;
    std::string resultDeclaration;
    unsigned resultBytes = 4;
    std::string statement;
    std::vector<uint32_t> xs, ys;
    std::vector<uint32_t> expected;
    std::vector<std::string> what;

    std::string source(const Chip& chip, size_t first, size_t count) const {
        std::ostringstream out;
        out << chip.device << "\n\n";
        auto table = [&](const char* name, const std::vector<uint32_t>& values) {
            out << "const " << operandType << " " << name << "[" << count << "] = {";
            for (size_t k = 0; k < count; ++k)
                out << (k % 8 == 0 ? "\n   " : " ") << hex(values[first + k]) << (k + 1 < count ? "," : "");
            out << "};\n";
        };
        table("xs", xs);
        if (!ys.empty()) table("ys", ys);
        out << aDeclaration << " a;\n" << (ys.empty() ? "" : bDeclaration + " b;\n") << resultDeclaration << " c;\n";
        out << operandType << " *pa;\n" << (ys.empty() ? "" : operandType + " *pb;\n");
        const char* rawResult = resultBytes == 4   ? "unsigned int32"
                                : resultBytes == 2 ? "unsigned int16"
                                                   : "unsigned int8";
        out << rawResult << " *pc;\n" << rawResult << " r;\nunsigned int8 slot;\nunsigned int8 done;\n\n";
        out << "void main() {\n   unsigned int16 i;\n   done = 0;\n";
        out << "   pa = (" << operandType << "*)&a;\n";
        if (!ys.empty()) out << "   pb = (" << operandType << "*)&b;\n";
        out << "   pc = (" << rawResult << "*)&c;\n";
        out << "   for (i = 0; i < " << count << "; i++) {\n      *pa = xs[i];\n";
        if (!ys.empty()) out << "      *pb = ys[i];\n";
        out << "      " << statement << "\n      r = *pc;\n      slot = i;\n   }\n   done = 1;\n   while (1) ;\n}\n";
        return out.str();
    }
};

// A variable whose writes gpsim logs: its name and size.
struct LoggedVariable {
    const char* name;
    unsigned bytes;
};

// Compiles the source as prog.c at the level and runs it in gpsim until it sets "done" to 1, logging
// the writes of the `logged` variables. With `doesNotFit`, a program the compiler finds too large for
// the chip's ROM or RAM sets it and is not run.
void compileAndRun(const Chip& chip, const TempFolder& folder, const std::string& text, const char* level,
                   std::map<std::string, uint16_t>& addresses, zul::testing::SimResult& run, bool* doesNotFit = nullptr,
                   const std::vector<LoggedVariable>& logged = {}) {
    const std::string source = folder.write("prog.c", text);
    const int status = runZulc(source, {level}, folder.file("zulc.out"), chip.family);
    const std::string errors = status != 0 ? readFile(folder.file("prog.err")) : "";
    if (doesNotFit != nullptr &&
        (errors.find("Out of ROM") != std::string::npos || errors.find("Not enough RAM") != std::string::npos)) {
        *doesNotFit = true;
        return;
    }
    ASSERT_EQ(status, 0) << readFile(folder.file("zulc.out")) << "\n"
                         << readFile(folder.file("prog.err")) << "\n"
                         << text;
    addresses = readSymbolAddresses(folder.file("prog.sym"));
    zul::testing::SimOptions options;
    options.stopRegister = addresses.at("done");
    options.stopValue = 1;
    options.uartRegister.clear();  // no UART: only the logged variables
    for (const LoggedVariable& variable : logged)
        for (unsigned b = 0; b < variable.bytes; ++b)
            options.loggedRegisters.push_back(hex(addresses.at(variable.name) + b));
    run = zul::testing::runHex(folder.file("prog.hex"), chip.gpsimPart, 20000000, options);
    ASSERT_TRUE(run.stoppedOnWrite()) << "the program did not finish";
}

// Compiles the program in batches, runs each in gpsim and compares every result; on each chip at
// level 9, and on the 12-bit one (whose routines are new) at levels 0 and 10 as well.
void runRoutineProgram(const RoutineProgram& program) {
    const struct {
        const Chip& chip;
        const char* level;
    } runs[] = {{kPic18, "+Y9"}, {kPic14, "+Y9"}, {kPic12, "+Y0"}, {kPic12, "+Y9"}, {kPic12, "+Y=10"}};
    for (const auto& [chip, level] : runs) {
        SCOPED_TRACE(std::string(chip.gpsimPart) + " " + level);
        const size_t batch = chip.tableBytes / (program.operandType == "unsigned int16" ? 2 : 4);
        for (size_t first = 0; first < program.xs.size(); first += batch) {
            const size_t count = std::min(batch, program.xs.size() - first);
            TempFolder folder;
            std::map<std::string, uint16_t> addresses;
            zul::testing::SimResult run;
            compileAndRun(chip, folder, program.source(chip, first, count), level, addresses, run, nullptr,
                          {{"r", program.resultBytes}, {"slot", 1}});
            if (::testing::Test::HasFatalFailure()) return;
            // The result of an entry: r as it stands at the write of the entry's number.
            const uint16_t r = addresses.at("r"), slot = addresses.at("slot");
            std::map<uint16_t, uint8_t> bytes;
            std::vector<uint32_t> results;
            for (const zul::testing::RegisterWrite& write : run.writes()) {
                if (write.address != slot) {
                    bytes[write.address] = write.value;
                    continue;
                }
                ASSERT_EQ(write.value, static_cast<uint8_t>(results.size())) << "entry numbers out of order";
                uint32_t value = 0;
                for (unsigned b = program.resultBytes; b-- > 0;) {
                    ASSERT_TRUE(bytes.count(static_cast<uint16_t>(r + b)))
                        << "r not written before entry " << results.size();
                    value = value << 8 | bytes[static_cast<uint16_t>(r + b)];
                }
                results.push_back(value);
            }
            ASSERT_EQ(results.size(), count) << "entries run";
            unsigned wrong = 0;
            for (size_t k = 0; k < count; ++k) {
                const uint32_t got = results[k];
                EXPECT_EQ(hex(got), hex(program.expected[first + k])) << program.what[first + k];
                if (got != program.expected[first + k] && ++wrong == 10) FAIL() << "more wrong results not shown";
            }
        }
    }
}

RoutineProgram binaryProgram(const std::string& statement, const std::function<uint32_t(uint32_t, uint32_t)>& model,
                             const char* op, unsigned seed) {
    RoutineProgram p{"unsigned int32", "float", "float", "float", 4, statement, {}, {}, {}, {}};
    for (const auto& [x, y] : floatPairs(seed)) {
        p.xs.push_back(x);
        p.ys.push_back(y);
        p.expected.push_back(model(x, y));
        p.what.push_back(describeFloat(x) + " " + op + " " + describeFloat(y));
    }
    return p;
}

TEST(FloatRoutinesOnTheChip, AddMatchesTheModel) {
    runRoutineProgram(binaryProgram(
        "c = a + b;", [](uint32_t x, uint32_t y) { return AddFF(x, y, false); }, "+", 1));
}

TEST(FloatRoutinesOnTheChip, SubtractMatchesTheModel) {
    runRoutineProgram(binaryProgram(
        "c = a - b;", [](uint32_t x, uint32_t y) { return AddFF(x, y, true); }, "-", 2));
}

TEST(FloatRoutinesOnTheChip, MultiplyMatchesTheModel) { runRoutineProgram(binaryProgram("c = a * b;", MulFF, "*", 3)); }

TEST(FloatRoutinesOnTheChip, DivideMatchesTheModel) { runRoutineProgram(binaryProgram("c = a / b;", DivFF, "/", 4)); }

// The six compares, each bit of the result one of them.
TEST(FloatRoutinesOnTheChip, ComparesMatchTheModel) {
    RoutineProgram p = binaryProgram(
        "c = 0; if (a < b) c |= 1; if (a == b) c |= 2; if (a <= b) c |= 4; if (a > b) c |= 8; "
        "if (a >= b) c |= 16; if (a != b) c |= 32;",
        [](uint32_t x, uint32_t y) {
            const Compare xy = Flt(x, y), yx = Flt(y, x);
            return static_cast<uint32_t>((xy.less ? 1 : 0) | (xy.equal ? 2 : 0) | (xy.less || xy.equal ? 4 : 0) |
                                         (yx.less ? 8 : 0) | (yx.less || yx.equal ? 16 : 0) | (xy.equal ? 0 : 32));
        },
        "compared with", 5);
    p.resultDeclaration = "unsigned int8";
    p.resultBytes = 1;
    runRoutineProgram(p);
}

RoutineProgram conversionToFloat(const char* type, unsigned bytes, const std::function<uint32_t(uint32_t)>& model) {
    RoutineProgram p{bytes == 2 ? "unsigned int16" : "unsigned int32", type, "", "float", 4, "c = a;", {}, {}, {}, {}};
    for (uint32_t x : integerOperands(bytes, bytes * 7)) {
        p.xs.push_back(x);
        p.expected.push_back(model(x));
        p.what.push_back(std::string("(float)(") + type + ")" + hex(x));
    }
    return p;
}

// One test per conversion, so that ctest spreads them.
TEST(FloatRoutinesOnTheChip, UnsignedInt16ToFloatMatchesTheModel) {
    runRoutineProgram(
        conversionToFloat("unsigned int16", 2, [](uint32_t x) { return ItoF(static_cast<uint16_t>(x), false); }));
}

TEST(FloatRoutinesOnTheChip, SignedInt16ToFloatMatchesTheModel) {
    runRoutineProgram(
        conversionToFloat("signed int16", 2, [](uint32_t x) { return ItoF(static_cast<uint16_t>(x), true); }));
}

TEST(FloatRoutinesOnTheChip, UnsignedInt32ToFloatMatchesTheModel) {
    runRoutineProgram(conversionToFloat("unsigned int32", 4, [](uint32_t x) { return DtoF(x, false); }));
}

TEST(FloatRoutinesOnTheChip, SignedInt32ToFloatMatchesTheModel) {
    runRoutineProgram(conversionToFloat("signed int32", 4, [](uint32_t x) { return DtoF(x, true); }));
}

TEST(FloatRoutinesOnTheChip, FloatToIntegerMatchesTheModel) {
    for (const bool wide : {false, true}) {
        RoutineProgram p{"unsigned int32",
                         "float",
                         "",
                         wide ? "signed int32" : "signed int16",
                         wide ? 4u : 2u,
                         "c = a;",
                         {},
                         {},
                         {},
                         {}};
        for (uint32_t x : floatOperands(wide ? 11 : 12)) {
            p.xs.push_back(x);
            p.expected.push_back(wide ? FtoSD(x) : SFtoI(x));
            p.what.push_back(std::string(wide ? "(signed int32)" : "(signed int16)") + describeFloat(x));
        }
        runRoutineProgram(p);
    }
}

// A C program of float expressions: each case stores into a result of its own ("r<n>"), a value or
// 1/0 from an if/else over a compare; the expected bytes come from the model, step by step.
// A chip with little RAM and ROM runs the program in parts: each part runs every plain statement
// (they set the variables the later lines read) but only its own share of the result lines, which
// change nothing else.
class ExpressionProgram {
public:
    void statement(const std::string& text) { lines_.push_back({text, kNoResult}); }
    void value(const char* type, unsigned bytes, const std::string& expression, uint32_t expected) {
        lines_.push_back({"@ = " + expression + ";", next(type, bytes, expected, expression)});
    }
    void truth(const std::string& condition, bool expected) {
        lines_.push_back(
            {"if (" + condition + ") @ = 1; else @ = 0;", next("unsigned int8", 1, expected ? 1 : 0, condition)});
    }
    // The part result n falls in: the results in order, in `parts` runs of (nearly) equal length, so
    // that a part's results read much the same variables.
    size_t partOf(size_t n, size_t parts) const { return n * parts / results_.size(); }
    // The program of the results of part `part`, with the statements that set what they read (a
    // statement is kept when it writes a name a later kept line names; the names it names are then
    // needed as well) and only the variables the kept lines name.
    std::string source(const Chip& chip, size_t part = 0, size_t parts = 1) const {
        std::vector<bool> kept(lines_.size(), false);
        std::set<std::string> needed;  // read by a kept line after the one looked at
        for (size_t n = lines_.size(); n-- > 0;) {
            const Line& line = lines_[n];
            if (line.result != kNoResult) {
                kept[n] = partOf(line.result, parts) == part;
            } else {
                const std::set<std::string> written = writtenNames(line.text);
                kept[n] = std::any_of(written.begin(), written.end(),
                                      [&](const std::string& w) { return needed.count(w) != 0; });
            }
            if (kept[n]) {
                const std::set<std::string> read = names(line.text);
                needed.insert(read.begin(), read.end());
            }
        }
        std::ostringstream declarations, functions, body;
        for (const Variable& v : kVariables)
            if (needed.count(v.name) != 0) declarations << v.declaration << "\n";
        for (size_t n = 0; n < results_.size(); ++n)
            if (partOf(n, parts) == part) declarations << results_[n].type << " " << results_[n].name << ";\n";
        size_t written = 0;
        for (size_t n = 0; n < lines_.size(); ++n) {
            const Line& line = lines_[n];
            if (!kept[n]) continue;
            if (chip.functionLines != 0 && written % chip.functionLines == 0) {
                const std::string name = "part" + std::to_string(written / chip.functionLines);
                functions << (written == 0 ? "" : "}\n") << "void " << name << "() {\n";
                body << "   " << name << "();\n";
            }
            ++written;
            std::string text = line.text;
            if (line.result != kNoResult)
                for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at))
                    text.replace(at, 1, results_[line.result].name);
            (chip.functionLines != 0 ? functions : body) << "   " << text << "\n";
        }
        if (chip.functionLines != 0 && written != 0) functions << "}\n";
        return std::string(chip.device) + "\n\n" + declarations.str() + "unsigned int8 done;\n\n" +
               (needed.count("twice") != 0 ? "float twice(float x) { return x + x; }\n\n" : "") + functions.str() +
               "\nvoid main() {\n" + body.str() + "   done = 1;\n   while (1) ;\n}\n";
    }
    struct Result {
        std::string name;
        std::string type;
        unsigned bytes;
        uint32_t expected;
        std::string what;
    };
    const std::vector<Result>& results() const { return results_; }

private:
    static constexpr size_t kNoResult = SIZE_MAX;
    struct Variable {
        const char* name;
        const char* declaration;
    };
    static constexpr Variable kVariables[] = {
        {"fa", "float fa;"},          {"fb", "float fb;"},         {"fc", "float fc;"},
        {"fzero", "float fzero;"},    {"fz", "float fz;"},         {"f70k", "float f70k;"},
        {"fm27", "float fm27;"},      {"f40k", "float f40k;"},     {"fbig", "float fbig;"},
        {"sb", "signed int8 sb;"},    {"ub", "unsigned int8 ub;"}, {"sw", "signed int16 sw;"},
        {"uw", "unsigned int16 uw;"}, {"sl", "signed int32 sl;"},  {"ul", "unsigned int32 ul;"},
        {"arr", "float arr[4];"},     {"pf", "float *pf;"},        {"acc", "float acc;"},
        {"i", "unsigned int8 i;"},    {"k", "unsigned int8 k;"},   {"twice", ""},
    };
    // The variables (and the function) a line names, each with the position after it; naming pf
    // names arr as well.
    static std::vector<std::pair<std::string, size_t>> occurrences(const std::string& text) {
        std::vector<std::pair<std::string, size_t>> found;
        auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
        for (size_t at = 0; at < text.size();) {
            if (!word(text[at])) {
                ++at;
                continue;
            }
            size_t end = at;
            while (end < text.size() && word(text[end])) ++end;
            const std::string name = text.substr(at, end - at);
            for (const Variable& v : kVariables)
                if (name == v.name) found.emplace_back(name, end);
            at = end;
        }
        return found;
    }
    static std::set<std::string> names(const std::string& text) {
        std::set<std::string> result;
        for (const auto& [name, end] : occurrences(text)) {
            result.insert(name);
            if (name == "pf") result.insert("arr");  // what it points at
        }
        return result;
    }
    // The names an assignment, compound assignment or ++/-- writes (`*p = ` counts as writing p).
    static std::set<std::string> writtenNames(const std::string& text) {
        std::set<std::string> result;
        for (auto [name, at] : occurrences(text)) {
            int depth = 0;
            while (at < text.size() && (text[at] == ' ' || text[at] == ')' || text[at] == '[' || depth > 0)) {
                depth += text[at] == '[' ? 1 : text[at] == ']' ? -1 : 0;
                ++at;
            }
            const std::string rest = text.substr(at, 2);
            if ((rest.size() >= 1 && rest[0] == '=' && rest != "==") || rest == "+=" || rest == "-=" || rest == "*=" ||
                rest == "/=" || rest == "++" || rest == "--")
                result.insert(name);
        }
        return result;
    }
    struct Line {
        std::string text;  // "@" stands for the result
        size_t result;
    };
    size_t next(const char* type, unsigned bytes, uint32_t expected, const std::string& what) {
        const std::string name = "r" + std::to_string(results_.size());
        const uint32_t mask = bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
        results_.push_back({name, type, bytes, expected & mask, what});
        return results_.size() - 1;
    }
    std::vector<Line> lines_;
    std::vector<Result> results_;
};

uint32_t constant(double value) { return FromIeee(static_cast<float>(value)); }

// clang-format off
ExpressionProgram expressionProgram()
{
    ExpressionProgram p;
    const uint32_t fa = constant(1.5), fb = constant(2.25), fc = constant(1.0), f70k = constant(70000.0),
                   fm27 = constant(-2.7), f40k = constant(40000.0), fbig = constant(123456.789);
    const int8_t sb = -5;
    const uint8_t ub = 200;
    const int16_t sw = -30000;
    const uint16_t uw = 50000;
    const int32_t sl = -100000;
    const uint32_t ul = 3000000000u;
    for (const char* setting : {"fa = 1.5;", "fb = 2.25;", "fc = 1.0;", "fzero = 0.0;", "f70k = 70000.0;", "fm27 = -2.7;",
                                "f40k = 40000.0;", "fbig = 123456.789;", "sb = -5;", "ub = 200;", "sw = -30000;",
                                "uw = 50000;", "sl = -100000;", "ul = 3000000000;"})
        p.statement(setting);
    // Arithmetic and the routines' edge cases.
    p.value("float", 4, "fa + fb", AddFF(fa, fb, false));
    p.value("float", 4, "fc - fc", 0);
    p.value("float", 4, "fa / fzero", 0);
    p.value("float", 4, "fzero + fb", fb);
    p.value("float", 4, "fb - fzero", fb);
    p.value("float", 4, "(fa + fb) * (fa - fb) / fc", DivFF(MulFF(AddFF(fa, fb, false), AddFF(fa, fb, true)), fc));
    p.value("float", 4, "fbig * fbig - fa / fbig",
            AddFF(MulFF(fbig, fbig), DivFF(fa, fbig), true));
    p.value("float", 4, "-fa", fa ^ 0x8000);
    p.value("float", 4, "fa * 3", MulFF(fa, constant(3.0)));
    p.value("float", 4, "100000 + fa", AddFF(constant(100000.0), fa, false));
    p.value("float", 4, "fa - 2.75", AddFF(fa, constant(2.75), true));
    // Integers of every type in a float operation, each converted by its own type.
    p.value("float", 4, "fa + sb", AddFF(fa, ItoF(static_cast<uint16_t>(sb), true), false));
    p.value("float", 4, "fa + ub", AddFF(fa, ItoF(ub, false), false));
    p.value("float", 4, "fa - sw", AddFF(fa, ItoF(static_cast<uint16_t>(sw), true), true));
    p.value("float", 4, "fa * uw", MulFF(fa, ItoF(uw, false)));
    p.value("float", 4, "fa + sl", AddFF(fa, DtoF(static_cast<uint32_t>(sl), true), false));
    p.value("float", 4, "fa + ul", AddFF(fa, DtoF(ul, false), false));
    p.value("float", 4, "sb * fa", MulFF(ItoF(static_cast<uint16_t>(sb), true), fa));
    p.value("float", 4, "ul / fb", DivFF(DtoF(ul, false), fb));
    p.value("float", 4, "sl - fa", AddFF(DtoF(static_cast<uint32_t>(sl), true), fa, true));
    // Conversions from every integer type.
    p.value("float", 4, "sb", ItoF(static_cast<uint16_t>(sb), true));
    p.value("float", 4, "ub", ItoF(ub, false));
    p.value("float", 4, "sw", ItoF(static_cast<uint16_t>(sw), true));
    p.value("float", 4, "uw", ItoF(uw, false));
    p.value("float", 4, "sl", DtoF(static_cast<uint32_t>(sl), true));
    p.value("float", 4, "ul", DtoF(ul, false));
    // Conversions to every integer type: the 16-bit routine for one and two bytes, the 32-bit one
    // for four.
    for (const auto& [name, value] : {std::pair{"fa", fa}, std::pair{"fm27", fm27}, std::pair{"f40k", f40k},
                                      std::pair{"f70k", f70k}, std::pair{"fbig", fbig}}) {
        const std::string v = name;
        p.value("unsigned int8", 1, v, SFtoI(value));
        p.value("signed int8", 1, v, SFtoI(value));
        p.value("unsigned int16", 2, v, SFtoI(value));
        p.value("signed int16", 2, v, SFtoI(value));
        p.value("unsigned int32", 4, v, FtoSD(value));
        p.value("signed int32", 4, v, FtoSD(value));
    }
    // Operands reached through pointers and indexes, a function's value, compound assignments.
    const uint32_t arr[4] = {constant(1.0), constant(2.0), constant(3.0), constant(4.0)};
    p.statement("arr[0] = 1.0; arr[1] = 2.0; arr[2] = 3.0; arr[3] = 4.0;");
    p.statement("i = 2;");
    p.statement("pf = &arr[1];");
    p.value("float", 4, "*pf * fa", MulFF(arr[1], fa));
    p.value("float", 4, "arr[i] + arr[i + 1]", AddFF(arr[2], arr[3], false));
    p.value("float", 4, "twice(fb) - arr[0]", AddFF(AddFF(fb, fb, false), arr[0], true));
    p.value("float", 4, "arr[i] / *pf", DivFF(arr[2], arr[1]));
    p.statement("acc = fa; acc += fb; acc *= 2; acc -= sb;");
    p.value("float", 4, "acc",
            AddFF(MulFF(AddFF(fa, fb, false), constant(2.0)), ItoF(static_cast<uint16_t>(sb), true), true));
    for (const char* step : {"*pf = fa * fb;", "k = 3;", "arr[k] = arr[i] + *pf;"})
        p.statement(step);
    p.value("float", 4, "arr[1]", MulFF(fa, fb));
    p.value("float", 4, "arr[3]", AddFF(arr[2], MulFF(fa, fb), false));
    p.statement("arr[1] = 2.0; arr[3] = 4.0;");
    p.truth("arr[i] > *pf", true);
    p.truth("*pf >= arr[i]", false);
    p.truth("arr[i] == arr[2]", true);
    // The six compares, of variables, constants and integers.
    const struct {
        const char* condition;
        bool expected;
    } compares[] = {
        {"fa < fb", true},        {"fb < fa", false},     {"fa <= fb", true},    {"fa <= fa", true},
        {"fb <= fa", false},      {"fa > fb", false},     {"fb > fa", true},     {"fa >= fb", false},
        {"fa >= fa", true},       {"fa == fa", true},     {"fa == fb", false},   {"fa != fb", true},
        {"fa != fa", false},      {"fa < 2", true},       {"fm27 < -2.5", true}, {"fm27 > -3", true},
        {"sb < fa", true},        {"fa > sl", true},      {"ul > fbig", true},   {"fm27 <= sb", false},
        {"-fa < fa", true},       {"fm27 >= fm27", true}, {"fbig == 123456.789", true},
        // Compares inside logical operators and negations.
        {"fa <= fb && fb <= fa", false}, {"fa <= fb && fa <= fa", true}, {"fb <= fa || fa == fa", true},
        {"!(fa <= fb)", false},          {"!(fb <= fa)", true},          {"!(fa != fa) && fb >= fa", true},
        {"fa > fb || fm27 > 0 || fa != fb", true},
    };
    for (const auto& c : compares)
        p.truth(c.condition, c.expected);
    // Compound assignments of integers with a float operand: the float result converted back.
    for (const char* step : {"sw += fa;", "ub *= fb;", "sl = sl / fb;"})
        p.statement(step);
    p.value("signed int16", 2, "sw", SFtoI(AddFF(ItoF(static_cast<uint16_t>(sw), true), fa, false)));
    p.value("unsigned int8", 1, "ub", SFtoI(MulFF(ItoF(ub, false), fb)));
    p.value("signed int32", 4, "sl", FtoSD(DivFF(DtoF(static_cast<uint32_t>(sl), true), fb)));
    // A loop on a float compare.
    p.statement("acc = 0.0; k = 0; while (acc <= 10.0) { acc += 1.5; k++; }");
    p.value("unsigned int8", 1, "k", 7);
    // -0.0: a negated zero is four zero bytes; a zero with its sign bit set equals zero and is below
    // nothing; sums and products of zeros are zero.
    p.statement("fz = -fzero;");
    p.value("unsigned int32", 4, "*(unsigned int32*)&fz", 0);
    p.statement("*(unsigned int32*)&fz = 0x8000;");
    p.truth("fz == fzero", true);
    p.truth("fz != 0.0", false);
    p.truth("fz < fzero", false);
    p.truth("fzero < fz", false);
    p.truth("fz <= fzero", true);
    p.truth("fz < fa", true);
    p.truth("-fa < fz", true);
    p.value("float", 4, "fz + fzero", 0);
    p.value("float", 4, "fz - fz", 0);
    p.value("float", 4, "fz * fa", 0);
    p.value("signed int16", 2, "fz", 0);
    p.value("float", 4, "-fzero", 0);
    p.value("float", 4, "-*pf", arr[1] ^ 0x8000);
    p.value("float", 4, "-arr[i]", arr[2] ^ 0x8000);
    p.value("float", 4, "-(fa + fb)", AddFF(fa, fb, false) ^ 0x8000);
    p.value("float", 4, "-(fc - fc)", 0);
    return p;
}
// clang-format on

class FloatExpressionsOnTheChip : public ::testing::TestWithParam<const char*> {};

// With `tooLarge`, the results whose program does not fit the chip's ROM or RAM are listed there
// instead. `parts` 0: each result in a program of its own; but several results share a compile and a
// run (`batch` a program), and only a batch that does not fit runs each of its results in a program
// of its own, so that every result is run wherever its own program fits.
void runExpressionProgram(const Chip& chip, size_t parts, const char* level, const char* subtractFlagTest,
                          std::vector<std::string>* tooLarge = nullptr, size_t batch = 1) {
    SCOPED_TRACE(chip.gpsimPart);
    const ExpressionProgram program = expressionProgram();
    const size_t results = program.results().size();
    TempFolder folder;
    bool someAdder = false;
    // Compiles and runs the results of part `part` of `of`; false when the program does not fit.
    auto runPart = [&](size_t part, size_t of) {
        std::map<std::string, uint16_t> addresses;
        zul::testing::SimResult run;
        const std::string text = program.source(chip, part, of);
        bool doesNotFit = false;
        compileAndRun(chip, folder, text, level, addresses, run, tooLarge != nullptr ? &doesNotFit : nullptr);
        if (::testing::Test::HasFatalFailure() || doesNotFit) return !doesNotFit;
        for (size_t n = 0; n < results; ++n) {
            if (program.partOf(n, of) != part) continue;
            const ExpressionProgram::Result& r = program.results()[n];
            const uint32_t got = run.ramValue(addresses.at(r.name), r.bytes);
            EXPECT_EQ(hex(got), hex(r.expected)) << r.name << ": " << r.what << "\n" << text;
        }
        // Every routine is written once: the many additions all call the first one's, the only code
        // that tests STATUS.DC (the subtract flag).
        unsigned adders = 0;
        for (const std::string& line : readLines(folder.file("prog.lst")))
            if (line.find(std::string("BTFSC  ") + subtractFlagTest) != std::string::npos ||
                line.find(std::string("BTFSS  ") + subtractFlagTest) != std::string::npos)
                ++adders;
        EXPECT_LE(adders, 1u);
        someAdder |= adders == 1;
        return true;
    };
    if (parts == 0) {
        // Batches of `batch` results in order (a part of results / batch parts holds the results n
        // with partOf(n, batches) == part); a batch that does not fit, one program per result.
        const size_t batches = (results + batch - 1) / batch;
        for (size_t part = 0; part < batches; ++part) {
            if (runPart(part, batches)) continue;
            if (::testing::Test::HasFatalFailure()) return;
            for (size_t n = 0; n < results; ++n) {
                if (program.partOf(n, batches) != part) continue;
                if (batches != results && runPart(n, results)) continue;
                if (::testing::Test::HasFatalFailure()) return;
                tooLarge->push_back(program.results()[n].what);
            }
        }
    } else {
        for (size_t part = 0; part < parts; ++part) {
            if (runPart(part, parts)) continue;
            if (::testing::Test::HasFatalFailure()) return;
            for (size_t n = 0; n < results; ++n)
                if (program.partOf(n, parts) == part) tooLarge->push_back(program.results()[n].what);
        }
    }
    EXPECT_TRUE(someAdder);
}

TEST_P(FloatExpressionsOnTheChip, GiveTheModelsResults) {
    runExpressionProgram(kPic18, 1, GetParam(), "FD8.1");
    runExpressionProgram(kPic14, 4, GetParam(), "03.1");
}

std::string levelName(const ::testing::TestParamInfo<const char*>& info) {
    return std::string("Level") + (info.param + (info.param[2] == '=' ? 3 : 2));
}

INSTANTIATE_TEST_SUITE_P(Levels, FloatExpressionsOnTheChip, ::testing::Values("+Y0", "+Y9", "+Y=16"), levelName);

class Pic12FloatExpressionsOnTheChip : public ::testing::TestWithParam<const char*> {};

// The results a 12-bit program holds (each in a variable of its own); a batch too large for the chip
// runs its results one by one.
constexpr size_t kPic12Batch = 4;

// Each result in a program of its own where a batch of them does not fit, on the 16F505 and the
// 12F509. Some programs do not fit: on the 16F505 only
// without optimization, those of the results behind `*pf = fa * fb; arr[k] = arr[i] + *pf;` (the
// multiply, add and compare routines and an index computation exceed its 1K words; seven today); on
// the 12F509 (41 bytes of RAM) at every level those with the array and two or more arithmetic
// routines (fifteen today). Every other result is run and compared.
TEST_P(Pic12FloatExpressionsOnTheChip, GiveTheModelsResults) {
    const bool optimized = std::string(GetParam()) != "+Y0";
    const struct {
        const Chip& chip;
        size_t mayNotFit;
    } chips[] = {{kPic12, optimized ? 0u : 8u}, {kPic12F509, 16u}};
    for (const auto& c : chips) {
        std::vector<std::string> tooLarge;
        runExpressionProgram(c.chip, 0, GetParam(), "03.1", &tooLarge, kPic12Batch);
        std::string names;
        for (const std::string& what : tooLarge) names += " [" + what + "]";
        EXPECT_LE(tooLarge.size(), c.mayNotFit) << c.chip.gpsimPart << " programs too large:" << names;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, Pic12FloatExpressionsOnTheChip, ::testing::Values("+Y0", "+Y9", "+Y=10"), levelName);

}  // namespace
}  // namespace zul::compiler::test
