// The #use rs232 streams of compiled C on the chip (gpsim's 18F452): the UART set-up read back for a
// table of clocks and baud rates, the text printf sends (gpsim's log of TXREG writes) against a host
// model of the dialect's printf for a table of formats and values, the same text made by sprintf in
// RAM, and GETCH, GETS and KBHIT on characters driven into the receive pin; then the directive's and
// the built-ins' errors.
#include "CompileRunner.h"

#include "Gpsim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace zul::compiler::test {
namespace {

constexpr const char* kHeader = "#device PIC18F452\n#define PIN_C6 31766\n#define PIN_C7 31767\n#define PIN_B0 31752\n";

// A chip the software streams run on: the program's first lines (which define PIN_B0, PIN_B1 and
// PIN_D1), gpsim's part, zulc's compiler option, and the registers whose writes show the pin levels.
struct SerialChip {
    std::string header;
    const char* part;
    const char* family;
    const char* portB;  // the register a pin write of port B lands in
    const char* portD;
};

const SerialChip kPic18Chip{std::string(kHeader) + "#define PIN_B1 31753\n#define PIN_D1 31769\n", "p18f452", "+FH",
                            "latb", "latd"};
const SerialChip kPic14Chip{"#include <16F877A.h>\n#fuses HS,NOWDT,NOLVP\n", "p16f877a", "+FM", "portb", "portd"};
const SerialChip* const kSoftwareStreamChips[] = {&kPic18Chip, &kPic14Chip};

// --- the host model of the dialect's printf ---

// One integer conversion: C's printf, except that a hexadecimal field shows all the digits of the
// value's width when no width is given ("%x" of 10 is 0a, "%lx" of 0x12 is 0012) and always fills
// with zeros, and that a zero-filled negative decimal is padded with blanks after its sign.
// A format of one conversion taken apart: "%08.3lf".
struct FormatField {
    bool zero = false;
    int width = -1;  // -1: none
    int precision = -1;
    bool longFlag = false;
    char conversion = 0;
};

FormatField parseFormat(const std::string& format) {
    FormatField field;
    size_t k = 1;
    if (format[k] == '0') {
        field.zero = true;
        field.width = 0;
        ++k;
    }
    while (std::isdigit(static_cast<unsigned char>(format[k])))
        field.width = (field.width < 0 ? 0 : field.width * 10) + (format[k++] - '0');
    if (format[k] == '.') {
        field.precision = format[k + 1] - '0';
        k += 2;
    }
    if (format[k] == 'l') {
        field.longFlag = true;
        ++k;
    }
    field.conversion = format[k];
    return field;
}

std::string modelInteger(const std::string& format, int64_t value, int bytes) {
    const FormatField field = parseFormat(format);
    const bool zero = field.zero, longFlag = field.longFlag;
    const int width = field.width;
    const char conversion = field.conversion;
    const uint64_t mask = bytes == 4 ? 0xFFFFFFFFull : (1ull << (8 * bytes)) - 1;
    auto pad = [](std::string text, int w, char fill) {
        return w > static_cast<int>(text.size()) ? std::string(static_cast<size_t>(w) - text.size(), fill) + text
                                                 : text;
    };
    if (conversion == 'c') return pad(std::string(1, static_cast<char>(value)), width, ' ');
    if (conversion == 'x' || conversion == 'X') {
        const int shown = longFlag ? std::max(bytes, 2) : 1;
        const uint64_t v = static_cast<uint64_t>(value) & (shown == 4 ? 0xFFFFFFFFull : (1ull << (8 * shown)) - 1);
        char text[20];
        std::snprintf(text, sizeof text, conversion == 'x' ? "%llx" : "%llX", static_cast<unsigned long long>(v));
        return pad(text, width < 0 ? 2 * shown : width, '0');
    }
    if (conversion == 'u') return pad(std::to_string(static_cast<uint64_t>(value) & mask), width, zero ? '0' : ' ');
    const bool negative = value < 0;
    const std::string digits = std::to_string(negative ? -value : value);
    if (!negative) return pad(digits, width, zero ? '0' : ' ');
    if (zero) return "-" + pad(digits, width - 1, ' ');
    return pad("-" + digits, width, ' ');
}

struct PrintfCase {
    std::string format;  // one conversion
    std::string type;
    int bytes;
    int64_t value;
};

std::vector<PrintfCase> printfCases() {
    std::vector<PrintfCase> cases;
    auto add = [&](const std::string& type, int bytes, std::vector<std::string> formats, std::vector<int64_t> values) {
        for (const std::string& f : formats)
            for (int64_t v : values) cases.push_back({f, type, bytes, v});
    };
    add("unsigned int8", 1, {"%u", "%3u", "%03u", "%1u", "%5u", "%x", "%X", "%1X", "%3x", "%c", "%3c"},
        {0, 5, 10, 58, 100, 255});
    add("signed int8", 1, {"%d", "%i", "%4d", "%03d", "%2d", "%6d", "%06d"}, {0, 5, -5, 99, -128, 127});
    add("unsigned int16", 2, {"%lu", "%3lu", "%10lu", "%010lu", "%lx", "%lX", "%2lx", "%6lx"},
        {0, 5, 1234, 0x3A, 0x1234, 65535});
    add("signed int16", 2, {"%ld", "%7ld", "%07ld", "%li"}, {0, -1, 1234, -1234, 32767, -32768});
    add("unsigned int32", 4, {"%lu", "%5lu", "%10lu", "%012lu", "%lx", "%5lX"},
        {0, 5, 65536, 1000000000, 4294967295LL});
    add("signed int32", 4, {"%ld", "%12ld", "%ld"}, {-1, -123456789, 2147483647, -2147483647LL - 1});
    return cases;
}

struct ChipRun {
    std::map<std::string, uint16_t> addresses;
    zul::testing::SimResult sim;
};

// Where a program runs: its compiler, the gpsim part of its HEX image (empty: its .cod file, with its
// fuses applied and STATUS as after power-up), and the registers whose writes are logged.
struct RunOn {
    std::string family = "+FH";
    std::string gpsimPart = "p18f452";
    std::vector<std::string> logged = {};
};

// Compiles the program and runs it until it sets "done" (or the cycle count).
std::optional<ChipRun> compileAndRun(TempFolder& folder, const std::string& text, uint64_t cycles,
                                     const std::vector<zul::testing::PinStimulus>& stimuli = {},
                                     const char* level = "+Y9", const RunOn& on = {}) {
    const std::string source = folder.write("prog.c", text);
    const int status = runZulc(source, {level}, folder.file("zulc.out"), on.family);
    EXPECT_EQ(status, 0) << readFile(folder.file("zulc.out")) << "\n"
                         << readFile(folder.file("prog.err")) << "\n"
                         << text;
    if (status != 0) return std::nullopt;
    ChipRun run;
    run.addresses = readSymbolAddresses(folder.file("prog.sym"));
    zul::testing::SimOptions options;
    options.stopRegister = run.addresses.at("done");
    options.stopValue = 1;
    options.stimuli = stimuli;
    options.loggedRegisters = on.logged;
    run.sim = on.gpsimPart.empty() ? zul::testing::runCod(folder.file("prog.cod"), cycles, options)
                                   : zul::testing::runHex(folder.file("prog.hex"), on.gpsimPart, cycles, options);
    EXPECT_TRUE(run.sim.stoppedOnWrite()) << "the program did not finish";
    return run;
}

class PrintfOnTheChip : public ::testing::TestWithParam<const char*> {};

// Each case goes out through printf, then through sprintf into RAM and printf's %s; the last
// sprintf's text is read back from RAM as well.
TEST_P(PrintfOnTheChip, TextEqualsTheModel) {
    const std::vector<PrintfCase> cases = printfCases();
    constexpr size_t kBatch = 60;
    for (size_t first = 0; first < cases.size(); first += kBatch) {
        const size_t count = std::min(kBatch, cases.size() - first);
        std::ostringstream program, expected;
        program << kHeader << "#use delay(clock=20000000)\n#use rs232(baud=115200, xmit=PIN_C6, rcv=PIN_C7)\n";
        program << "char buf[24];\nunsigned int8 done;\n";
        for (size_t k = 0; k < count; ++k) program << cases[first + k].type << " v" << k << ";\n";
        program << "void main() {\n";
        std::string last;
        for (size_t k = 0; k < count; ++k) {
            const PrintfCase& c = cases[first + k];
            program << "   v" << k << " = " << c.value << ";\n";
            program << "   printf(\"" << c.format << "|\", v" << k << ");\n";
            program << "   sprintf(buf, \"" << c.format << "\", v" << k << ");\n";
            program << "   printf(\"%s|\", buf);\n";
            const std::string text = modelInteger(c.format, c.value, c.bytes);
            last = text.substr(0, text.find('\0'));  // a 0 character ends the string sprintf made
            expected << text << "|" << last << "|";
        }
        program << "   done = 1;\n   while (1) ;\n}\n";
        TempFolder folder;
        const std::optional<ChipRun> run = compileAndRun(folder, program.str(), 20000000, {}, GetParam());
        if (!run) return;
        std::string got = run->sim.uartText();
        // Case by case, so that a failure names its format and value.
        std::istringstream gotParts(got), wantParts(expected.str());
        std::string g, w;
        for (size_t k = 0; k < count; ++k)
            for (int twice = 0; twice < 2; ++twice) {
                std::getline(gotParts, g, '|');
                std::getline(wantParts, w, '|');
                EXPECT_EQ(g, w) << cases[first + k].format << " of " << cases[first + k].value << " ("
                                << cases[first + k].type << ")" << (twice ? " through sprintf" : "");
            }
        std::string ram;
        for (uint16_t a = run->addresses.at("buf"); run->sim.ram(a) != 0 && ram.size() < 24; ++a)
            ram += static_cast<char>(run->sim.ram(a));
        EXPECT_EQ(ram, last);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, PrintfOnTheChip, ::testing::Values("+Y0", "+Y9", "+Y=16"), [](const auto& info) {
    return std::string("Level") + (info.index == 0 ? "0" : info.index == 1 ? "9" : "16");
});

// Literal text: short and long runs, runs of one character (the format's table is read again by a
// second use of the same literal), %%, a format given as a RAM string, PUTS, PUTCHAR, a string
// literal to a function of the program, and FPRINTF on a second
// stream that leaves printf on STDOUT.
TEST(PrintfOnTheChip, LiteralTextRunsAndOutputs) {
    std::ostringstream program;
    program << kHeader << "#use delay(clock=20000000)\n"
            << "#use rs232(baud=115200, xmit=PIN_C6, rcv=PIN_C7, stream=HOST)\n"
            << "#use rs232(baud=115200, xmit=PIN_C6, rcv=PIN_C7, parity=E, bits=7, stream=SEVEN)\n"
            << "char ram[8];\nunsigned int8 done, i, echoes;\n"
            << "void echo(char c) { echoes++; putchar(c, HOST); }\n"
            << "void main() {\n"
            << "   fprintf(HOST, \"ab\");\n"
            << "   fprintf(HOST, \"<\");\n"
            << "   for (i = 0; i < 2; i++) fprintf(HOST, \"====x\");\n"
            << "   fprintf(HOST, \"Hello, world! %%%d%%\", 7);\n"
            << "   strcpy(ram, \"ram%u\");\n"
            << "   fprintf(HOST, ram);\n"
            << "   puts(\"line\", HOST);\n"
            << "   putchar('>', HOST);\n"
            << "   echo(\"[e]\");\n"
            << "   fprintf(SEVEN, \"C\");\n"
            << "   printf(\"C\");\n"
            << "   done = 1;\n   while (1) ;\n}\n";
    TempFolder folder;
    const std::optional<ChipRun> run = compileAndRun(folder, program.str(), 2000000);
    if (!run) return;
    // "C" goes out on the 7-bit stream with even parity in bit 7 (three ones: 0xC3), then printf
    // writes "C" to STDOUT, the first stream, which FPRINTF did not change.
    EXPECT_EQ(run->sim.uartText(), "ab<====x====xHello, world! %7%ram%uline\r\n>[e]\xC3"
                                   "C");
    EXPECT_EQ(run->sim.ram(run->addresses.at("echoes")), 3);
}

// Seven-bit frames with parity: bit 7 carries the parity of the seven data bits, whatever bit 7 of
// the character was.
TEST(PrintfOnTheChip, SevenBitParityReplacesBitSeven) {
    std::ostringstream program;
    program << kHeader
            << "#use delay(clock=20000000)\n#use rs232(baud=115200, xmit=PIN_C6, rcv=PIN_C7, parity=E, bits=7)\n"
            << "unsigned int8 done;\nvoid main() {\n   putchar(0x41); putchar(0xC1); putchar(0x43); putchar(0x07);\n"
            << "   done = 1;\n   while (1) ;\n}\n";
    TempFolder folder;
    const std::optional<ChipRun> run = compileAndRun(folder, program.str(), 2000000);
    if (!run) return;
    EXPECT_EQ(run->sim.uartText(), std::string("\x41\x41\xC3\x87"));
}

// The baud-rate generator from the data sheet: SPBRG = f / (64 b) - 1 or, with BRGH, f / (16 b) - 1,
// the one whose rate is nearer b; more than 3 % off is refused.
struct BaudSetting {
    int spbrg;
    int txsta;
};

std::optional<BaudSetting> dataSheetSetting(double f, double b) {
    std::optional<BaudSetting> best;
    double bestError = 1e9;
    for (int high = 0; high <= 1; ++high) {
        const double divisor = high ? 16 : 64;
        const long s = std::lround(f / (divisor * b) - 1);
        if (s < 0 || s > 255) continue;
        const double error = std::fabs(f / (divisor * (s + 1)) - b) / b;
        if (error < bestError - 1e-12) {
            bestError = error;
            best = BaudSetting{static_cast<int>(s), high ? 0x26 : 0x22};
        }
    }
    if (!best || bestError > 0.03) return std::nullopt;
    return best;
}

TEST(UartSetupOnTheChip, SpbrgAndTxstaReadBackAsComputed) {
    for (long clock : {4000000L, 20000000L, 40000000L})
        for (long baud : {9600L, 19200L, 115200L}) {
            SCOPED_TRACE(std::to_string(clock) + " Hz, " + std::to_string(baud) + " baud");
            std::ostringstream program;
            program << kHeader << "#use delay(clock=" << clock << ")\n#use rs232(baud=" << baud
                    << ", xmit=PIN_C6, rcv=PIN_C7)\n#byte SPBRG = 0xFAF\n#byte TXSTA = 0xFAC\n#byte RCSTA = 0xFAB\n"
                    << "unsigned int8 sp, tx, rc, done;\nvoid main() {\n   sp = SPBRG; tx = TXSTA; rc = RCSTA;\n"
                    << "   done = 1;\n   while (1) ;\n}\n";
            TempFolder folder;
            const std::optional<BaudSetting> want =
                dataSheetSetting(static_cast<double>(clock), static_cast<double>(baud));
            if (!want) {
                const std::string source = folder.write("prog.c", program.str());
                EXPECT_NE(runZulc(source, {}, folder.file("zulc.out")), 0);
                EXPECT_NE(readFile(folder.file("prog.err")).find("Baud rate out of range"), std::string::npos);
                continue;
            }
            const std::optional<ChipRun> run = compileAndRun(folder, program.str(), 100000);
            if (!run) continue;
            EXPECT_EQ(run->sim.ram(run->addresses.at("sp")), want->spbrg);
            EXPECT_EQ(run->sim.ram(run->addresses.at("tx")), want->txsta);
            EXPECT_EQ(run->sim.ram(run->addresses.at("rc")), 0x90);
        }
}

// SET_UART_SPEED sets a new rate the way the directive does; SETUP_UART(0) and (1) turn the UART off
// and on (SPEN and CREN).
TEST(UartSetupOnTheChip, SetUartSpeedAndSetupUart) {
    std::ostringstream program;
    program
        << kHeader << "#use delay(clock=20000000)\n#use rs232(baud=9600, xmit=PIN_C6, rcv=PIN_C7)\n"
        << "#byte SPBRG = 0xFAF\n#byte TXSTA = 0xFAC\n#byte RCSTA = 0xFAB\n"
        << "unsigned int8 sp, tx, off, on, done;\nvoid main() {\n   set_uart_speed(19200);\n   sp = SPBRG; tx = TXSTA;\n"
        << "   setup_uart(0);\n   off = RCSTA;\n   setup_uart(1);\n   on = RCSTA;\n   done = 1;\n   while (1) ;\n}\n";
    TempFolder folder;
    const std::optional<ChipRun> run = compileAndRun(folder, program.str(), 100000);
    if (!run) return;
    const std::optional<BaudSetting> want = dataSheetSetting(20000000.0, 19200.0);
    ASSERT_TRUE(want);
    EXPECT_EQ(run->sim.ram(run->addresses.at("sp")), want->spbrg);
    EXPECT_EQ(run->sim.ram(run->addresses.at("tx")), want->txsta);
    EXPECT_EQ(run->sim.ram(run->addresses.at("off")) & 0x90, 0);
    EXPECT_EQ(run->sim.ram(run->addresses.at("on")) & 0x90, 0x90);
}

// The receive pin driven with frames at the baud rate's bit time (idle high, a start bit, eight data
// bits from bit 0, a stop bit), one character after another.
zul::testing::PinStimulus framesOn(const std::string& pin, const std::string& text, double bitCycles, uint64_t start,
                                   bool inverted = false) {
    zul::testing::PinStimulus stimulus{pin, {{1, !inverted}}};
    double t = static_cast<double>(start);
    for (unsigned char c : text) {
        for (int k = 0; k < 10; ++k) {
            const bool level = inverted != (k == 0 ? false : k == 9 ? true : ((c >> (k - 1)) & 1) != 0);
            if (level != stimulus.levels.back().second)
                stimulus.levels.push_back({static_cast<uint64_t>(std::lround(t + k * bitCycles)), level});
        }
        t += 10 * bitCycles + 300;
    }
    return stimulus;
}

// GETCH, GETS into an array (stores at most its size - 1 characters and reads on to the carriage
// return), GETS with a limit, and KBHIT before and after a character arrives.
TEST(UartReceiveOnTheChip, GetchGetsAndKbhitReadInjectedCharacters) {
    for (const char* options : {"", ", errors", ", disable_ints"}) {
        SCOPED_TRACE(options);
        std::ostringstream program;
        program << kHeader << "#use delay(clock=20000000)\n#use rs232(baud=9600, xmit=PIN_C6, rcv=PIN_C7" << options
                << ")\n"
                << "unsigned int8 k0, k1, c1, c2, c3, done;\nchar line[6];\nchar guard;\nchar other[10];\n"
                << "void main() {\n   guard = 0x55;\n   k0 = kbhit();\n   c1 = getch();\n   c2 = getch();\n"
                << "   gets(line);\n   gets(other, 3, STDIN);\n   while (!kbhit()) ;\n   k1 = 1;\n   c3 = getch();\n"
                << "   done = 1;\n   while (1) ;\n}\n";
        const double bit = 20000000.0 / 4 / 9600;
        TempFolder folder;
        const std::optional<ChipRun> run =
            compileAndRun(folder, program.str(), 2000000, {framesOn("portc7", "XYhello world\rabcd\rZ", bit, 20000)});
        if (!run) continue;
        auto at = [&](const std::string& name, int offset = 0) {
            return run->sim.ram(static_cast<uint16_t>(run->addresses.at(name) + offset));
        };
        EXPECT_EQ(at("k0"), 0);
        EXPECT_EQ(at("c1"), 'X');
        EXPECT_EQ(at("c2"), 'Y');
        std::string line, other;
        for (int k = 0; k < 6 && at("line", k) != 0; ++k) line += static_cast<char>(at("line", k));
        for (int k = 0; k < 10 && at("other", k) != 0; ++k) other += static_cast<char>(at("other", k));
        EXPECT_EQ(line, "hello");
        EXPECT_EQ(other, "ab");
        EXPECT_EQ(at("guard"), 0x55);
        EXPECT_EQ(at("k1"), 1);
        EXPECT_EQ(at("c3"), 'Z');
    }
}

// --- %f and %e ---

// Decimal digits (most significant first) times a small factor.
std::string timesSmall(const std::string& digits, int factor) {
    std::string out(digits.size(), '0');
    int carry = 0;
    for (size_t k = digits.size(); k-- > 0;) {
        const int v = (digits[k] - '0') * factor + carry;
        out[k] = static_cast<char>('0' + v % 10);
        carry = v / 10;
    }
    while (carry > 0) {
        out.insert(out.begin(), static_cast<char>('0' + carry % 10));
        carry /= 10;
    }
    return out;
}

// The exact decimal value of a target float: its integer digits ("" below 1) and every digit of
// its fraction.
std::pair<std::string, std::string> exactDecimal(uint32_t f) {
    const int exponent = static_cast<int>(f & 0xFF) - 150;
    const uint32_t mantissa = 0x800000u | ((f >> 8) & 0x7F) << 16 | ((f >> 16) & 0xFF) << 8 | (f >> 24);
    if ((f & 0xFF) == 0) return {"", ""};
    if (exponent >= 0) {
        std::string digits = std::to_string(mantissa);
        for (int k = 0; k < exponent; ++k) digits = timesSmall(digits, 2);
        return {digits, ""};
    }
    const int k = -exponent;
    const uint64_t whole = k >= 32 ? 0 : mantissa >> k;
    const uint64_t rest = k >= 32 ? mantissa : mantissa & ((1ull << k) - 1);
    std::string fraction = std::to_string(rest);
    for (int n = 0; n < k; ++n) fraction = timesSmall(fraction, 5);
    fraction = std::string(static_cast<size_t>(k) - std::min(fraction.size(), static_cast<size_t>(k)), '0') + fraction;
    return {whole == 0 ? "" : std::to_string(whole), fraction};
}

// The dialect's %f and %e: the exact digits cut after the precision; %f right-aligns the integer
// digits in the width less the precision and the point (1 without a width), a value below 1 has no
// integer digit; %e always shows the point, 'E' and a signed two-digit exponent (zero: E00).
std::string modelFloat(const std::string& format, uint32_t f) {
    const FormatField field = parseFormat(format);
    const bool zero = field.zero;
    const int width = field.width, precision = field.precision < 0 ? 6 : field.precision;
    const bool negative = (f & 0x8000) != 0;
    const auto [whole, fraction] = exactDecimal(f);
    auto fractionDigit = [&](size_t n) { return n < fraction.size() ? fraction[n] : '0'; };
    std::string out;
    if (field.conversion == 'f') {
        int integerWidth = width < 0 ? 1 : width - (precision + 1);
        if (integerWidth <= 0 || integerWidth >= 128) integerWidth = 1;
        const int pad = std::max(0, integerWidth - static_cast<int>(whole.size()) - (negative ? 1 : 0));
        out = zero ? std::string(negative ? "-" : "") + std::string(static_cast<size_t>(pad), '0')
                   : std::string(static_cast<size_t>(pad), ' ') + (negative ? "-" : "");
        out += whole;
        if (precision > 0) {
            out += '.';
            for (int n = 0; n < precision; ++n) out += fractionDigit(static_cast<size_t>(n));
        }
        return out;
    }
    out = negative ? "-" : "";
    if ((f & 0xFF) == 0) return out + "0." + std::string(static_cast<size_t>(precision), '0') + "E00";
    std::string digits;
    int exponent;
    if (!whole.empty()) {
        digits = whole + fraction;
        exponent = static_cast<int>(whole.size()) - 1;
    } else {
        const size_t first = fraction.find_first_not_of('0');
        digits = fraction.substr(first);
        exponent = -static_cast<int>(first + 1);
    }
    digits.resize(static_cast<size_t>(precision) + 1, '0');
    char tail[16];  // "E", the sign and any int's digits
    std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out + digits.substr(0, 1) + "." + digits.substr(1) + tail;
}

std::string hex32(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

uint32_t targetFloat(float value) {
    uint32_t ieee;
    std::memcpy(&ieee, &value, sizeof ieee);
    if ((ieee & 0x7FFFFFFF) == 0) return 0;
    const uint32_t exponent = (ieee >> 23) & 0xFF, sign = ieee >> 31, mantissa = ieee & 0x7FFFFF;
    return exponent | (sign << 15) | ((mantissa >> 16) << 8) | (((mantissa >> 8) & 0xFF) << 16) |
           ((mantissa & 0xFF) << 24);
}

// %f and %e of every kind of value, through printf and sprintf, on the PIC18 and on the 16F877A (no
// multiplier, one pointer register: the same digits made by shifts and adds). The 14-bit program
// puts each value's lines in a function of its own, so that each fits a page.
TEST_P(PrintfOnTheChip, FloatTextEqualsTheExactDigits) {
    const std::vector<float> values = {12.5f,   10.0f,    1000.0f,     3.14159f,      0.5f,
                                       -0.5f,   0.1f,     1e-7f,       0.0f,          -12.5f,
                                       1e30f,   1.5e-30f, 123456.789f, 4294967296.0f, 1.17549435e-38f,
                                       3.4e38f, 99.999f,  0.001f,      7.0f,          -1234.5678f};
    const std::vector<std::string> formats = {"%f",   "%e",   "%5.2f", "%.2f", "%08.3f",
                                              "%.0f", "%.0e", "%.9f",  "%12f", "%3.1e"};
    for (const SerialChip* chip : kSoftwareStreamChips) {
        const bool pic14 = chip == &kPic14Chip;
        // The 16F877A runs the values five to a program (the text of all of them does not fit its ROM).
        const size_t group = pic14 ? 5 : values.size();
        for (size_t first = 0; first < values.size(); first += group) {
            SCOPED_TRACE(std::string(chip->part) + ", values from " + std::to_string(first));
            // buf holds the longest text, "%.9f" of 3.4e38: 49 characters and the zero.
            std::ostringstream program, functions, body, expected;
            // (Two-byte pointers on the 16F877A: the digit buffers and buf do not all fit banks 0 and 1.)
            program << chip->header << (pic14 ? "#device *=16\n" : "")
                    << "#use delay(clock=20000000)\n#use rs232(baud=115200, xmit=PIN_C6, rcv=PIN_C7)\n"
                    << "float v;\nunsigned int32 *p;\nchar buf[52];\nunsigned int8 done;\n";
            body << "void main() {\n   p = (unsigned int32*)&v;\n";
            std::vector<std::string> what;
            for (size_t n = first; n < std::min(values.size(), first + group); ++n) {
                const uint32_t bits = targetFloat(values[n]);
                std::ostream& lines = pic14 ? functions : body;
                if (pic14) {
                    functions << "void value" << n << "() {\n";
                    body << "   value" << n << "();\n";
                }
                lines << "   *p = " << bits << ";\n";
                for (const std::string& format : formats) {
                    lines << "   printf(\"" << format << "|\", v);\n   sprintf(buf, \"" << format
                          << "\", v);\n   printf(\"%s|\", buf);\n";
                    const std::string text = modelFloat(format, bits);
                    expected << text << "|" << text << "|";
                    what.push_back(format + " of " + std::to_string(values[n]));
                    what.push_back(format + " of " + std::to_string(values[n]) + " through sprintf");
                }
                if (pic14) functions << "}\n";
            }
            body << "   done = 1;\n   while (1) ;\n}\n";
            program << functions.str() << body.str();
            TempFolder folder;
            const std::optional<ChipRun> run = compileAndRun(folder, program.str(), pic14 ? 200000000 : 60000000, {},
                                                             GetParam(), RunOn{chip->family, chip->part});
            if (!run) continue;
            std::istringstream gotParts(run->sim.uartText()), wantParts(expected.str());
            std::string g, w;
            for (const std::string& name : what) {
                std::getline(gotParts, g, '|');
                std::getline(wantParts, w, '|');
                EXPECT_EQ(g, w) << name;
            }
        }
    }
}

// --- software streams ---

// The frames a software transmitter wrote: the writes of the register, each giving the line's level
// (the pin's bit, complemented when inverted); a frame starts where the line leaves its idle level and
// takes one write per bit: start, the data bits, the extra (ninth or parity) bit, stop. Every bit lasts
// exactly `bitCycles`; each frame is its data bits and, in bit 8, the extra bit.
std::vector<uint32_t> decodeFrames(const zul::testing::SimResult& run, const std::string& reg, uint8_t bit,
                                   bool inverted, int dataBits, bool extra, uint64_t bitCycles,
                                   std::vector<uint64_t>* starts = nullptr, std::vector<uint64_t>* stops = nullptr) {
    std::vector<std::pair<uint64_t, bool>> line;
    for (const zul::testing::RegisterWrite& w : run.writes())
        if (w.name == reg) line.push_back({w.cycle, inverted != (((w.value >> bit) & 1) != 0)});
    const size_t slots = 1 + static_cast<size_t>(dataBits) + (extra ? 1 : 0) + 1;
    std::vector<uint32_t> frames;
    for (size_t k = 0; k < line.size();) {
        if (line[k].second) {
            ++k;
            continue;
        }
        if (k + slots > line.size()) {
            ADD_FAILURE() << "a frame cut short at cycle " << line[k].first;
            break;
        }
        uint32_t value = 0;
        for (size_t n = 1; n < slots; ++n) {
            EXPECT_EQ(line[k + n].first - line[k + n - 1].first, bitCycles)
                << "bit " << n - 1 << " of the frame at cycle " << line[k].first;
            if (n < slots - 1 && line[k + n].second) value |= 1u << (n - 1 < static_cast<size_t>(dataBits) ? n - 1 : 8);
        }
        EXPECT_TRUE(line[k + slots - 1].second) << "the stop bit of the frame at cycle " << line[k].first;
        if (starts) starts->push_back(line[k].first);
        if (stops) stops->push_back(line[k + slots - 1].first);
        frames.push_back(value);
        k += slots;
    }
    return frames;
}

uint32_t parityBit(uint32_t value, int bits, char parity) {
    int ones = 0;
    for (int k = 0; k < bits; ++k) ones += (value >> k) & 1;
    return static_cast<uint32_t>((ones & 1) ^ (parity == 'O' ? 1 : 0));
}

struct SoftwareVariant {
    long clock;
    long baud;
    std::string options;
    int bits;
    char parity;  // 'N', 'E', 'O'; '9' for a ninth data bit
    bool inverted;
    bool floatHigh;
    std::vector<uint32_t> sent;  // the putchar arguments
};

// Frames on PIN_B0 decoded from gpsim's log of LATB (PORTB on the 16F877A, TRISB with FLOAT_HIGH),
// for each option the transmitter has; the enable pin (PIN_D1) is high from before the first start
// bit to after the last stop bit.
TEST(SoftwareUartOnTheChip, FramesEqualTheCharactersAndEveryBitLastsItsTime) {
    const std::vector<SoftwareVariant> variants = {
        {20000000, 9600, "", 8, 'N', false, false, {'H', 'i', 0x00, 0xFF, 0xA5}},
        {4000000, 19200, "", 8, 'N', false, false, {'O', 'k', 0x5A}},
        {40000000, 115200, "", 8, 'N', false, false, {0x55, 0xAA, '!'}},
        {20000000, 9600, ", invert", 8, 'N', true, false, {'H', 0x0F, 0xF0}},
        {20000000, 19200, ", parity=E", 8, 'E', false, false, {'A', 'B', 0x7F, 0x00}},
        {20000000, 19200, ", parity=O", 8, 'O', false, false, {'A', 'B', 0x7F, 0x00}},
        {20000000, 19200, ", parity=E, bits=7", 7, 'E', false, false, {'A', 'z', 0x7F}},
        {20000000, 19200, ", bits=9, long_data", 9, '9', false, false, {0x0A5, 0x15A, 0x1FF, 0x100}},
        {20000000, 9600, ", float_high", 8, 'N', false, true, {'F', 'h', 0x81}},
        {20000000, 9600, ", enable=PIN_D1", 8, 'N', false, false, {'E', 'n'}},
        {20000000, 9600, ", disable_ints", 8, 'N', false, false, {'D', 'i'}},
    };
    for (const SerialChip* chip : kSoftwareStreamChips)
        for (const SoftwareVariant& v : variants) {
            SCOPED_TRACE(std::string(chip->part) + ", " + std::to_string(v.clock) + " Hz, " + std::to_string(v.baud) +
                         " baud" + v.options);
            std::ostringstream program;
            program << chip->header << "#use delay(clock=" << v.clock << ")\n#use rs232(baud=" << v.baud
                    << ", xmit=PIN_B0, rcv=PIN_B1" << v.options << ")\n"
                    << "unsigned int8 done;\nvoid main() {\n";
            for (uint32_t c : v.sent) program << "   putchar(" << c << ");\n";
            program << "   done = 1;\n   while (1) ;\n}\n";
            TempFolder folder;
            const std::string source = folder.write("prog.c", program.str());
            ASSERT_EQ(runZulc(source, {"+Y9"}, folder.file("zulc.out"), chip->family), 0)
                << readFile(folder.file("prog.err"));
            const auto addresses = readSymbolAddresses(folder.file("prog.sym"));
            zul::testing::SimOptions options;
            options.stopRegister = addresses.at("done");
            options.stopValue = 1;
            options.loggedRegisters = {chip->portB, "trisb", chip->portD};
            const zul::testing::SimResult run =
                zul::testing::runHex(folder.file("prog.hex"), chip->part, 20000000, options);
            ASSERT_TRUE(run.stoppedOnWrite());
            const uint64_t bit = static_cast<uint64_t>(std::nearbyint(v.clock / 4.0 / v.baud));
            std::vector<uint64_t> starts, stops;
            const std::vector<uint32_t> frames =
                decodeFrames(run, v.floatHigh ? "trisb" : chip->portB, 0, v.inverted, v.parity == '9' ? 8 : v.bits,
                             v.parity != 'N', bit, &starts, &stops);
            ASSERT_EQ(frames.size(), v.sent.size());
            for (size_t k = 0; k < frames.size(); ++k) {
                uint32_t want = v.sent[k] & ((1u << v.bits) - 1);
                if (v.parity == '9')
                    want = v.sent[k] & 0x1FF;
                else if (v.parity != 'N')
                    want |= parityBit(want, v.bits, v.parity) << 8;
                EXPECT_EQ(frames[k], want) << "frame " << k;
            }
            if (v.options.find("enable") != std::string::npos) {
                std::vector<std::pair<uint64_t, bool>> enable;
                for (const auto& w : run.writes())
                    if (w.name == chip->portD) enable.push_back({w.cycle, ((w.value >> 1) & 1) != 0});
                ASSERT_GE(enable.size(), 2 * frames.size());
                for (size_t k = 0; k < frames.size(); ++k) {
                    // Low from reset; then high before each start bit and low after its stop bit.
                    const auto high = std::find_if(enable.begin(), enable.end(), [&](const auto& e) {
                        return e.second && e.first < starts[k] && (k == 0 || e.first > stops[k - 1]);
                    });
                    EXPECT_NE(high, enable.end()) << "enable before frame " << k;
                    const auto low = std::find_if(enable.begin(), enable.end(), [&](const auto& e) {
                        return !e.second && e.first >= stops[k] + bit - 1 &&
                               (k + 1 == frames.size() || e.first < starts[k + 1]);
                    });
                    EXPECT_NE(low, enable.end()) << "enable after frame " << k;
                }
            }
        }
}

// A stream whose directive names no pins sends on the part's own A0 (LATA on the PIC18, PORTA on the
// 16F877A) and receives on its A1.
TEST(SoftwareUartOnTheChip, AStreamWithoutPinsSendsOnA0) {
    for (const SerialChip* chip : kSoftwareStreamChips) {
        SCOPED_TRACE(chip->part);
        const std::string portA = chip == &kPic18Chip ? "lata" : "porta";
        TempFolder folder;
        const std::string source =
            folder.write("prog.c", chip->header + "#use delay(clock=20000000)\n#use rs232(baud=9600)\n"
                                                  "unsigned int8 done;\nvoid main() {\n   putchar('A');\n"
                                                  "   putchar(0x5A);\n   done = 1;\n   while (1) ;\n}\n");
        ASSERT_EQ(runZulc(source, {"+Y9"}, folder.file("zulc.out"), chip->family), 0)
            << readFile(folder.file("prog.err"));
        zul::testing::SimOptions options;
        options.stopRegister = readSymbolAddresses(folder.file("prog.sym")).at("done");
        options.stopValue = 1;
        options.loggedRegisters = {portA};
        const zul::testing::SimResult run =
            zul::testing::runHex(folder.file("prog.hex"), chip->part, 20000000, options);
        ASSERT_TRUE(run.stoppedOnWrite());
        EXPECT_EQ(
            decodeFrames(run, portA, 0, false, 8, false, static_cast<uint64_t>(std::nearbyint(20000000 / 4.0 / 9600))),
            (std::vector<uint32_t>{'A', 0x5A}));
    }
    // A 12-bit part without port A (the 12F509's pins are port B here) leaves such a stream without
    // pins: nothing is written at port A's place, which is OSCCAL there, nor through INDF.
    TempFolder folder;
    const std::string source = folder.write("prog.c", "#include <12F509.h>\n#use delay(clock=4000000)\n"
                                                      "#use rs232(baud=9600)\nvoid main() {\n   putchar('A');\n}\n");
    ASSERT_EQ(runZulc(source, {}, folder.file("zulc.out"), "+FB"), 0) << readFile(folder.file("prog.err"));
    EXPECT_FALSE(std::regex_search(readFile(folder.file("prog.lst")), std::regex(R"((BSF|BCF) +0[05]\.|TRIS +5)")));
}

// On the 16F74, whose banks share no RAM, a FLOAT_HIGH or MBUS5 stream writes TRISB through the
// pointer register, so that the timed frames stay in the bank of the scratch bytes: the frames on
// TRISB are the characters and every bit lasts its time, at every level, also for printf's %s of a
// RAM string (walked with the same pointer register, kept across each character); MBUS5 on a
// pulled-up line reads every 1 back.
TEST(SoftwareUartOnTheChip, FloatHighOnAPartWhoseBanksShareNoRam) {
    for (const bool mbus5 : {false, true})
        for (const char* level : {"+Y0", "+Y9", "+Y=10"}) {
            SCOPED_TRACE(std::string(mbus5 ? "mbus5 " : "float_high ") + level);
            const std::string program =
                std::string("#include <16F74.h>\n#fuses HS,NOWDT\n#use delay(clock=20000000)\n") +
                "#use rs232(baud=9600, xmit=PIN_B0, rcv=PIN_B1, " + (mbus5 ? "mbus5" : "float_high") +
                ")\nchar s[4];\nunsigned int8 b, errs, done;\nvoid main() {\n   strcpy(s, \"ab\");\n"
                "   b = 7;\n   putchar('F');\n   putchar(0x81);\n   printf(\"%u%s\", b, s);\n" +
                (mbus5 ? "   errs = MBUS_ERROR;\n" : "") + "   done = 1;\n   while (1) ;\n}\n";
            TempFolder folder;
            const std::string source = folder.write("prog.c", program);
            ASSERT_EQ(runZulc(source, {level}, folder.file("zulc.out"), "+FM"), 0) << readFile(folder.file("prog.err"));
            const auto addresses = readSymbolAddresses(folder.file("prog.sym"));
            zul::testing::SimOptions options;
            options.stopRegister = addresses.at("done");
            options.stopValue = 1;
            options.loggedRegisters = {"trisb"};
            if (mbus5) options.voltages = {{"portb0", 5.0}};
            const zul::testing::SimResult run =
                zul::testing::runHex(folder.file("prog.hex"), "p16f74", 20000000, options);
            ASSERT_TRUE(run.stoppedOnWrite());
            const std::vector<uint32_t> frames = decodeFrames(run, "trisb", 0, false, 8, false, 521);
            EXPECT_EQ(frames, (std::vector<uint32_t>{'F', 0x81, '7', 'a', 'b'}));
            if (mbus5) {
                EXPECT_EQ(run.ram(addresses.at("errs")), 0);
            }
        }
}

// PUTS and printf send their text through the software stream's put routine: the decoded frames
// are the text, every bit timed.
TEST(SoftwareUartOnTheChip, PutsAndPrintfSendTheirTextAsFrames) {
    for (const SerialChip* chip : kSoftwareStreamChips)
        for (const char* level : {"+Y0", "+Y9"}) {
            SCOPED_TRACE(std::string(chip->part) + " " + level);
            const std::string program =
                chip->header + "#use delay(clock=20000000)\n#use rs232(baud=19200, xmit=PIN_B0, rcv=PIN_B1)\n"
                               "unsigned int8 b, done;\nsigned int16 w;\nvoid main() {\n   b = 7;\n   w = -300;\n"
                               "   puts(\"Hi\");\n   printf(\"%u:%ld:%x%s\", b, w, 0xA5, \"!\");\n"
                               "   done = 1;\n   while (1) ;\n}\n";
            TempFolder folder;
            const std::string source = folder.write("prog.c", program);
            ASSERT_EQ(runZulc(source, {level}, folder.file("zulc.out"), chip->family), 0)
                << readFile(folder.file("prog.err"));
            const auto addresses = readSymbolAddresses(folder.file("prog.sym"));
            zul::testing::SimOptions options;
            options.stopRegister = addresses.at("done");
            options.stopValue = 1;
            options.loggedRegisters = {chip->portB};
            const zul::testing::SimResult run =
                zul::testing::runHex(folder.file("prog.hex"), chip->part, 20000000, options);
            ASSERT_TRUE(run.stoppedOnWrite());
            std::string text;
            for (uint32_t frame : decodeFrames(run, chip->portB, 0, false, 8, false, 260))
                text += static_cast<char>(frame);
            EXPECT_EQ(text, "Hi\r\n7:-300:a5!");
        }
}

// MULTI_MASTER reads each 1 it sends back on the receive pin. Wired to the transmit pin the frames
// go out whole and exactly timed, and rs232_errors stays 0; held low by another sender, the first 1
// (bit 0 of 0x01) ends the character, rs232_errors bit 6 is set and the next character is not sent.
TEST(SoftwareUartOnTheChip, MultiMasterEndsTheCharacterAtACollision) {
    for (const SerialChip* chip : kSoftwareStreamChips)
        for (const bool collision : {false, true}) {
            SCOPED_TRACE(std::string(chip->part) +
                         (collision ? ", receive pin held low" : ", receive pin joined to the transmit pin"));
            std::ostringstream program;
            program << chip->header << "#use delay(clock=20000000)\n"
                    << "#use rs232(baud=19200, xmit=PIN_B0, rcv=PIN_B1, multi_master)\n"
                    << "unsigned int8 errs, done;\nvoid main() {\n   putchar(0x01);\n   putchar(0x55);\n"
                    << "   errs = rs232_errors;\n   done = 1;\n   while (1) ;\n}\n";
            TempFolder folder;
            const std::string source = folder.write("prog.c", program.str());
            ASSERT_EQ(runZulc(source, {"+Y9"}, folder.file("zulc.out"), chip->family), 0)
                << readFile(folder.file("prog.err"));
            const auto addresses = readSymbolAddresses(folder.file("prog.sym"));
            zul::testing::SimOptions options;
            options.stopRegister = addresses.at("done");
            options.stopValue = 1;
            options.loggedRegisters = {chip->portB};
            if (collision)
                options.stimuli = {{"portb1", {{1, false}}}};
            else
                options.joinedPins = {{"portb0", "portb1"}};
            const zul::testing::SimResult run =
                zul::testing::runHex(folder.file("prog.hex"), chip->part, 2000000, options);
            ASSERT_TRUE(run.stoppedOnWrite());
            const uint16_t errs = addresses.at("errs");
            if (!collision) {
                const std::vector<uint32_t> frames = decodeFrames(run, chip->portB, 0, false, 8, false, 260);
                EXPECT_EQ(frames, (std::vector<uint32_t>{0x01, 0x55}));
                EXPECT_EQ(run.ram(errs), 0);
                continue;
            }
            std::vector<bool> levels;  // LATB bit 0 from the first start bit on
            for (const zul::testing::RegisterWrite& w : run.writes())
                if (w.name == chip->portB && (!levels.empty() || (w.value & 1) == 0))
                    levels.push_back((w.value & 1) != 0);
            EXPECT_EQ(levels, (std::vector<bool>{false, true})) << "the start bit and bit 0, then nothing";
            EXPECT_EQ(run.ram(errs), 0x40);
        }
}

// MBUS5 drives a 0 low and lets the line go for a 1 (TRISB bit 0 is the line), then reads each 1
// back on the transmit pin 128 cycles after letting it go. Pulled up, the frames go out whole and
// exactly timed and MBUS_ERROR stays 0. Held low, every character ends at its first 1 with the line
// let go and one count in MBUS_ERROR. A line that rises 100 cycles after the release reads back as
// sent; one that rises only after 140 cycles does not.
TEST(SoftwareUartOnTheChip, Mbus5ReadsEachOneBackAndCountsWhatItMisses) {
    auto run = [](const std::vector<uint32_t>& sent, const zul::testing::SimOptions& pins, uint16_t* errs) {
        std::ostringstream program;
        program << kHeader << "#define PIN_B1 31753\n#use delay(clock=20000000)\n"
                << "#use rs232(baud=9600, xmit=PIN_B0, rcv=PIN_B1, mbus5)\n"
                << "unsigned int8 errs, done;\nvoid main() {\n";
        for (uint32_t c : sent) program << "   putchar(" << c << ");\n";
        program << "   errs = MBUS_ERROR;\n   done = 1;\n   while (1) ;\n}\n";
        TempFolder folder;
        const std::string source = folder.write("prog.c", program.str());
        EXPECT_EQ(runZulc(source, {"+Y9"}, folder.file("zulc.out")), 0) << readFile(folder.file("prog.err"));
        const auto addresses = readSymbolAddresses(folder.file("prog.sym"));
        zul::testing::SimOptions options = pins;
        options.stopRegister = addresses.at("done");
        options.stopValue = 1;
        options.loggedRegisters = {"trisb"};
        *errs = addresses.at("errs");
        zul::testing::SimResult result = zul::testing::runHex(folder.file("prog.hex"), "p18f452", 2000000, options);
        EXPECT_TRUE(result.stoppedOnWrite());
        return result;
    };
    auto lineLevels = [](const zul::testing::SimResult& result) {
        std::vector<std::pair<uint64_t, bool>> levels;  // TRISB bit 0 from the first start bit on
        for (const zul::testing::RegisterWrite& w : result.writes())
            if (w.name == "trisb" && (!levels.empty() || (w.value & 1) == 0))
                levels.push_back({w.cycle, (w.value & 1) != 0});
        return levels;
    };
    const uint64_t bit = 521;  // 20 MHz, 9600 baud
    zul::testing::SimOptions pulledUp;
    pulledUp.voltages = {{"portb0", 5.0}};
    uint16_t errs = 0;
    const zul::testing::SimResult whole = run({0xFF, 0x01, 0xA5}, pulledUp, &errs);
    EXPECT_EQ(decodeFrames(whole, "trisb", 0, false, 8, false, bit), (std::vector<uint32_t>{0xFF, 0x01, 0xA5}));
    EXPECT_EQ(whole.ram(errs), 0);

    zul::testing::SimOptions heldLow;
    heldLow.stimuli = {{"portb0", {{1, false}}}};
    const zul::testing::SimResult cut = run({0xFF, 0x01, 0xA5}, heldLow, &errs);
    std::vector<bool> levels;
    for (const auto& level : lineLevels(cut)) levels.push_back(level.second);
    EXPECT_EQ(levels, (std::vector<bool>{false, true, true, false, true, true, false, true, true}))
        << "each frame: the start bit, bit 0 let go, let go again at the miss";
    EXPECT_EQ(cut.ram(errs), 3);

    const auto reference = lineLevels(run({0xFF}, pulledUp, &errs));
    ASSERT_GE(reference.size(), 2u);
    const uint64_t release = reference[1].first;  // bit 0 of the first frame
    for (const auto& [rise, misses] : {std::pair<uint64_t, int>{100, 0}, {140, 1}}) {
        SCOPED_TRACE("the line rises " + std::to_string(rise) + " cycles after the release");
        zul::testing::SimOptions slow;
        slow.stimuli = {{"portb0", {{1, false}, {release + rise, true}}}};
        const zul::testing::SimResult result = run({0xFF}, slow, &errs);
        EXPECT_EQ(result.ram(errs), misses);
    }
}

// What a program that waits for a start bit ("seen"), then reads "Xab\x80\rY" with GETCH, GETS into
// line[4] and GETCH, left in RAM.
void expectReadLine(const ChipRun& run) {
    auto at = [&](const std::string& name, int offset = 0) {
        return run.sim.ram(static_cast<uint16_t>(run.addresses.at(name) + offset));
    };
    EXPECT_EQ(at("seen"), 1);
    EXPECT_EQ(at("c1"), 'X');
    EXPECT_EQ(at("line", 0), 'a');
    EXPECT_EQ(at("line", 1), 'b');
    EXPECT_EQ(at("line", 2), 0x80);
    EXPECT_EQ(at("line", 3), 0);
    EXPECT_EQ(at("c2"), 'Y');
}

// GETCH and GETS on a software stream read frames driven into PIN_B1 at the stream's bit time, with
// normal and inverted levels; KBHIT sees the start bit.
TEST(SoftwareUartOnTheChip, GetchAndGetsReadInjectedFrames) {
    for (const SerialChip* chip : kSoftwareStreamChips)
        for (const bool inverted : {false, true}) {
            for (const long baud : {9600L, 19200L}) {
                SCOPED_TRACE(std::string(chip->part) + (inverted ? ", inverted, " : ", ") + std::to_string(baud) +
                             " baud");
                std::ostringstream program;
                program << chip->header << "#use delay(clock=20000000)\n#use rs232(baud=" << baud
                        << ", xmit=PIN_B0, rcv=PIN_B1" << (inverted ? ", invert" : "") << ")\n"
                        << "unsigned int8 c1, c2, seen, done;\nchar line[8];\nvoid main() {\n"
                        << "   while (!kbhit()) ;\n   seen = 1;\n   c1 = getch();\n   gets(line);\n   c2 = getch();\n"
                        << "   done = 1;\n   while (1) ;\n}\n";
                const double bit = 20000000.0 / 4 / baud;
                TempFolder folder;
                const std::optional<ChipRun> run =
                    compileAndRun(folder, program.str(), 2000000,
                                  {framesOn("portb1", "Xab\x80\rY", std::nearbyint(bit), 60000, inverted)}, "+Y9",
                                  RunOn{chip->family, chip->part});
                if (!run) continue;
                expectReadLine(*run);
            }
        }
}

// GETCH inside an expression that still reads through FSR0 (FSR; the target of `*p +=`, loaded before
// the call): the get routines time their bits on the scratch bytes and leave the pointer alone, so
// the sum lands in the byte p points at.
TEST(SoftwareUartOnTheChip, GetchKeepsAPointerTheExpressionStillReads) {
    for (const SerialChip* chip : kSoftwareStreamChips)
        for (const char* level : {"+Y0", "+Y9", "+Y=16"}) {
            SCOPED_TRACE(std::string(chip->part) + " " + level);
            const std::string program =
                chip->header + "#use delay(clock=20000000)\n"
                               "#use rs232(baud=19200, xmit=PIN_B0, rcv=PIN_B1)\n"
                               "unsigned int8 buf[4];\nunsigned int8 *p;\nunsigned int8 done;\nvoid main() {\n"
                               "   buf[1] = 5;\n   p = &buf[1];\n   *p += getch();\n   done = 1;\n   while (1) ;\n}\n";
            TempFolder folder;
            const std::optional<ChipRun> run =
                compileAndRun(folder, program, 2000000, {framesOn("portb1", "X", 260, 60000, false)}, level,
                              RunOn{chip->family, chip->part});
            if (!run) continue;
            const uint16_t buf = run->addresses.at("buf");
            EXPECT_EQ(run->sim.ram(static_cast<uint16_t>(buf + 1)), 5 + 'X');
            EXPECT_EQ(run->sim.ram(buf), 0);
            EXPECT_EQ(run->sim.ram(static_cast<uint16_t>(buf + 2)), 0);
        }
}

// --- the 12-bit core's software streams (and its reset cause) ---

// A 12-bit program run from its .cod file at 4 MHz, with the writes of GPIO logged.
std::optional<ChipRun> runTwelveBit(TempFolder& folder, const std::string& text, const char* level,
                                    const std::vector<zul::testing::PinStimulus>& stimuli = {}) {
    return compileAndRun(folder, text, 4000000, stimuli, level, {"+FB", "", {"gpio"}});
}

// PUTCHAR, PUTS and printf's arguments (8- and 16-bit, signed, unsigned and hexadecimal, through
// the 16-bit decimal routines without ADDLW; %c, %s of a RAM and a constant string) on the 12-bit core's software stream: the frames on
// GP0 read back from gpsim's log of GPIO writes, every bit exactly round(f / 4 / baud) cycles long.
TEST(SoftwareUartOnTheChip, TwelveBitCoreSendsExactFrames) {
    struct Case {
        const char* header;
        const char* gpsimPart;
        long baud;
        const char* declarations;  // besides "done"; the 12F509's 25 bytes of bank 0 are few
        const char* body;
        std::string sent;
    };
    const Case cases[] = {
        {"#include <12F509.h>\n#fuses INTRC,NOWDT,NOMCLR\n", "p12f509", 9600, "signed int8 sb;\nunsigned int16 w;\n",
         "   sb = -5; w = 1234;\n   putchar('H');\n   printf(\"=%lu %d %x|\", w, sb, 0xA5);\n   puts(\"ok\");\n",
         "H=1234 -5 a5|ok\r\n"},
        {"#include <12F509.h>\n#fuses INTRC,NOWDT,NOMCLR\n", "p12f509", 2400, "signed int16 sw;\n",
         "   sw = -32768;\n   printf(\"%ld;%5lu\", sw, 42);\n", "-32768;   42"},
        {"#include <12F509.h>\n#fuses INTRC,NOWDT,NOMCLR\n", "p12f509", 9600, "unsigned int16 w;\n",
         "   w = 65535;\n   printf(\"%lu,%u,\", w, 200);\n   w = 0;\n   printf(\"%lu\", w);\n", "65535,200,0"},
        {"#include <12F509.h>\n#fuses INTRC,NOWDT,NOMCLR\n", "p12f509", 9600, "char s[3];\n",
         "   s[0] = 'h'; s[1] = 'i'; s[2] = 0;\n   printf(\"%c<%s>%s\", 'Q', s, \"ab\");\n", "Q<hi>ab"},
        {"#include <10F200.h>\n#fuses NOWDT,NOMCLR\n", "p10f200", 9600, "",
         "   putchar('A');\n   putchar(0);\n   putchar(0xFF);\n   putchar(0x5A);\n", std::string("A\0\xFF\x5A", 4)},
    };
    for (const Case& c : cases) {
        for (const char* level : {"+Y0", "+Y9", "+Y=10"}) {
            SCOPED_TRACE(std::string(c.gpsimPart) + ", " + std::to_string(c.baud) + " baud, " + level);
            const std::string program = std::string(c.header) +
                                        "#use delay(clock=4000000)\n#use rs232(baud=" + std::to_string(c.baud) +
                                        ", xmit=PIN_B0, rcv=PIN_B1)\nunsigned int8 done;\n" + c.declarations +
                                        "void main() {\n" + c.body + "   done = 1;\n   while (1) ;\n}\n";
            TempFolder folder;
            const std::optional<ChipRun> run = runTwelveBit(folder, program, level);
            if (!run) continue;
            const uint64_t bit = static_cast<uint64_t>(std::nearbyint(1000000.0 / static_cast<double>(c.baud)));
            const std::vector<uint32_t> frames = decodeFrames(run->sim, "gpio", 0, false, 8, false, bit);
            std::string text;
            for (uint32_t frame : frames) text += static_cast<char>(frame);
            EXPECT_EQ(text, c.sent);
        }
    }
}

// %f and %e on the 12-bit core (digits made in one 16-byte number, since its banks are small) give
// the text of the other cores: values of every kind (zero of both signs, values below 1, rounding
// that never happens at 9.9995, the largest exponents, 2^-126) in widths, precisions and zero fill.
// The 16F505 with eight-bit pointers (the 12F509 has too little RAM for the routines and the number):
// printf hands each character to a function that stores it in "last", whose writes gpsim logs. (The
// software stream's frames cannot be read here: gpsim logs no write of PORTB made through the alias
// of another bank, and the stream's routine runs in the bank of its parameter.) Each program holds a
// few values and the calls of one routine, so that it fits the 1K words; unoptimized, a routine
// outgrows its 512-word page, which is "Out of ROM".
TEST(PrintfOnTheChip, TwelveBitCorePrintsFloatsAsTheOtherCores) {
    const std::vector<uint32_t> values = {
        targetFloat(0.0f),        0x8000u /* -0 */,        targetFloat(-1.0f),           targetFloat(0.001f),
        targetFloat(123.456f),    targetFloat(9.9995f),    targetFloat(-0.5f),           targetFloat(1e30f),
        targetFloat(3.4e38f),     0xFFFF7FFFu /* e 255 */, targetFloat(1.17549435e-38f), targetFloat(12.5f),
        targetFloat(-1234.5678f), targetFloat(0.1f),       targetFloat(4294967296.0f),   targetFloat(99.999f)};
    constexpr size_t kGroup = 4;
    const std::vector<std::vector<std::string>> formatSets = {
        {"%f", "%.3f", "%08.3f"}, {"%.0f", "%12.9f", "%5.2f"}, {"%e", "%.0e"}, {"%3.1e", "%.9e"}};
    for (const std::vector<std::string>& formats : formatSets)
        for (size_t first = 0; first < values.size(); first += kGroup)
            for (const char* level : {"+Y0", "+Y9", "+Y=10"}) {
                SCOPED_TRACE(formats[0] + ", values from " + std::to_string(first) + ", " + level);
                // main loops over the values, each picked by i (a call of printf from another
                // function would take a third level of the two-level stack).
                std::ostringstream program, expected;
                program << "#include <16F505.h>\n#device *=8\n#fuses HS,NOWDT,NOMCLR\n"
                        << "float v;\nunsigned int32 *p;\nunsigned int8 i, last, done;\n"
                        << "void out(char c) { last = c; }\nvoid main() {\n"
                        << "   p = (unsigned int32*)&v;\n   for (i = 0; i < " << kGroup << "; i++) {\n";
                std::vector<std::string> what;
                for (size_t n = first; n < first + kGroup; ++n) {
                    program << "      if (i == " << n - first << ") *p = " << values[n] << ";\n";
                    for (const std::string& format : formats) {
                        expected << modelFloat(format, values[n]) << "|";
                        what.push_back(format + " of " + hex32(values[n]));
                    }
                }
                for (const std::string& format : formats) program << "      printf(out, \"" << format << "|\", v);\n";
                program << "   }\n   done = 1;\n   while (1) ;\n}\n";
                TempFolder folder;
                const std::string source = folder.write("prog.c", program.str());
                if (runZulc(source, {level}, folder.file("zulc.out"), "+FB") != 0) {
                    const std::string errors = readFile(folder.file("prog.err"));
                    EXPECT_TRUE(std::string(level) == "+Y0" && errors.find("Out of ROM") != std::string::npos)
                        << errors << "\n"
                        << program.str();
                    continue;
                }
                const auto addresses = readSymbolAddresses(folder.file("prog.sym"));
                // gpsim logs the byte by its address and names it REG<three hex digits>.
                char address[16], name[16];
                std::snprintf(address, sizeof address, "0x%X", addresses.at("last"));
                std::snprintf(name, sizeof name, "REG%03X", addresses.at("last"));
                zul::testing::SimOptions options;
                options.stopRegister = addresses.at("done");
                options.stopValue = 1;
                options.uartRegister = name;
                options.loggedRegisters = {address};
                const zul::testing::SimResult sim = zul::testing::runCod(folder.file("prog.cod"), 60000000, options);
                ASSERT_TRUE(sim.stoppedOnWrite()) << "the program did not finish";
                std::istringstream gotParts(sim.uartText()), wantParts(expected.str());
                std::string g, w;
                for (const std::string& name : what) {
                    std::getline(gotParts, g, '|');
                    std::getline(wantParts, w, '|');
                    EXPECT_EQ(g, w) << name;
                }
            }
}

// The two-level return stack of the 12-bit core: a function main calls calls a run-time routine
// (printf's float routine, which calls the character function; multiplication; division; the
// stream's routines) or functions kept Separate by their attribute. A program that compiles says
// "Stack: 2 locations" at most and finishes with the right value at every level; one whose fixed
// calls need a third level is refused, naming the procedure at the bottom of the chain.
TEST(TwelveBitStackOnTheChip, CallsBelowMainFitTheTwoLevelsOrAreRefused) {
    struct Case {
        const char* declarations;
        const char* functions;
        const char* body;
        const char* checked;  // a variable and the value it holds at the end; null: refused
        int value;
        const char* deepest;  // the refused program's procedure named in the error
    };
    const char* const stream = "#use delay(clock=4000000)\n#use rs232(baud=9600, xmit=PIN_B0, rcv=PIN_B1)\n";
    const Case cases[] = {
        {"float v;\nunsigned int8 last;\n", "void out(char c) { last = c; }\nvoid f() { printf(out, \"%f\", v); }\n",
         "   v = 1.5;\n   f();\n", "last", '0', ""},
        {"float v;\nunsigned int8 last;\n",
         "void out(char c) { last = c; }\n#separate\nvoid f() { printf(out, \"%f\", v); }\n", "   v = 1.5;\n   f();\n",
         "last", '0', ""},
        {"unsigned int16 a, b;\n", "void g() { a = a * b; }\nvoid f() { g(); }\n", "   a = 300; b = 7;\n   f();\n", "a",
         2100 & 0xFF, ""},
        {"unsigned int16 a, b;\n", "void f(unsigned int8 k) { a = a / b + k; }\n",
         "   a = 3000; b = 7;\n   f(1);\n   f(2);\n", "a", 63, ""},
        {"float v, w;\nunsigned int8 r;\n", "void f() { v = v * w; r = (unsigned int8)v; }\n",
         "   v = 1.5; w = 4.0;\n   f();\n", "r", 6, ""},
        {"unsigned int16 w;\n", "void f(unsigned int8 k) { w = w + k; printf(\"%lu|\", w); }\n",
         "   w = 1234;\n   f(1);\n   f(2);\n", "w", 1237 & 0xFF, ""},
        {"unsigned int16 a, b;\n", "#separate\nvoid g() { a = a * b; }\n#separate\nvoid f() { g(); }\n",
         "   a = 300; b = 7;\n   f();\n", nullptr, 0, "@MUL1616"},
        {"unsigned int8 r;\n",
         "#separate\nvoid h() { r++; }\n#separate\nvoid g() { h(); }\n#separate\nvoid f() { g(); }\n", "   f();\n",
         nullptr, 0, "h"},
    };
    for (const Case& c : cases)
        for (const char* level : {"+Y0", "+Y9", "+Y=10"}) {
            SCOPED_TRACE(std::string(c.functions) + level);
            const std::string program = std::string("#include <16F505.h>\n#device *=8\n#fuses HS,NOWDT,NOMCLR\n") +
                                        stream + c.declarations + "unsigned int8 done;\n" + c.functions +
                                        "void main() {\n" + c.body + "   done = 1;\n   while (1) ;\n}\n";
            TempFolder folder;
            const std::string source = folder.write("prog.c", program);
            const int status = runZulc(source, {level}, folder.file("zulc.out"), "+FB");
            const std::string errors = readFile(folder.file("prog.err"));
            if (c.checked == nullptr) {
                EXPECT_NE(status, 0);
                EXPECT_NE(errors.find(std::string("uses too much stack  ") + c.deepest), std::string::npos) << errors;
                continue;
            }
            if (status != 0) {
                // Unoptimized, printf's float routine outgrows its page.
                EXPECT_TRUE(std::string(level) == "+Y0" && errors.find("Out of ROM") != std::string::npos) << errors;
                continue;
            }
            EXPECT_NE(readFile(folder.file("prog.lst")).find("Stack:    2 locations"), std::string::npos);
            const auto addresses = readSymbolAddresses(folder.file("prog.sym"));
            zul::testing::SimOptions options;
            options.stopRegister = addresses.at("done");
            options.stopValue = 1;
            const zul::testing::SimResult sim = zul::testing::runCod(folder.file("prog.cod"), 20000000, options);
            ASSERT_TRUE(sim.stoppedOnWrite()) << "the program did not finish";
            EXPECT_EQ(sim.ram(addresses.at(c.checked)), c.value);
        }
}

// KBHIT, GETCH and GETS on the 12-bit core: frames driven into GP1 at 9600 and 2400 baud; the
// direction of GP1 goes through the TRIS shadow, so GP0 keeps driving its idle level.
TEST(SoftwareUartOnTheChip, TwelveBitCoreReadsInjectedFrames) {
    for (const long baud : {9600L, 2400L}) {
        for (const char* level : {"+Y0", "+Y9", "+Y=10"}) {
            SCOPED_TRACE(std::to_string(baud) + " baud, " + level);
            const std::string program = "#include <12F509.h>\n#fuses INTRC,NOWDT,NOMCLR\n#use delay(clock=4000000)\n"
                                        "#use rs232(baud=" +
                                        std::to_string(baud) +
                                        ", xmit=PIN_B0, rcv=PIN_B1)\n"
                                        "unsigned int8 k0, seen, c1, c2, done;\nchar line[4];\nvoid main() {\n"
                                        "   k0 = kbhit();\n   while (!kbhit()) ;\n   seen = 1;\n   c1 = getch();\n"
                                        "   gets(line);\n   c2 = getch();\n   done = 1;\n   while (1) ;\n}\n";
            const double bit = 1000000.0 / static_cast<double>(baud);
            TempFolder folder;
            const std::optional<ChipRun> run =
                runTwelveBit(folder, program, level, {framesOn("gpio1", "Xab\x80\rY", bit, 20000)});
            if (!run) continue;
            EXPECT_EQ(run->sim.ram(run->addresses.at("k0")), 0);
            expectReadLine(*run);
        }
    }
}

// RESTART_CAUSE on the 12-bit core reads STATUS's time-out and power-down bits: 0x18 after power-up
// (the 0x08 of a watchdog reset: below).
TEST(RestartCauseOnTheChip, TwelveBitCoreReadsPowerUp) {
    for (const char* level : {"+Y0", "+Y9", "+Y=10"}) {
        SCOPED_TRACE(level);
        const std::string program = "#include <12F509.h>\n#fuses INTRC,NOWDT,NOMCLR\nunsigned int8 cause, done;\n"
                                    "void main() {\n   cause = restart_cause();\n   done = 1;\n   while (1) ;\n}\n";
        TempFolder folder;
        const std::optional<ChipRun> run = runTwelveBit(folder, program, level);
        if (!run) continue;
        EXPECT_EQ(run->sim.ram(run->addresses.at("cause")), 0x18);
    }
}

// RESTART_CAUSE after a watchdog time-out (gpsim halts at the reset; the run goes on from there): the
// program keeps the cause of its first start in a byte that no start-up code clears and stops at its
// start after the time-out. The 14-bit core reads STATUS's TO and PD with PCON's POR: NORMAL_POWER_UP,
// then WDT_TIMEOUT. The 12-bit core reads TO and PD alone: 0x18, then 0x08 (TO clear, PD set). gpsim
// sets the 12-bit parts' TO and PD at power-up and at the time-out only when it loads the .cod file
// (from a HEX image they read 0 either way), so those parts run from their .cod.
TEST(RestartCauseOnTheChip, WatchdogTimeOutReadsItsBits) {
    struct Case {
        const char* family;
        const char* header;
        const char* gpsimPart;  // empty: the .cod file names the part
        uint8_t powerUp;
        uint8_t watchdog;
    };
    const Case cases[] = {
        {"+FM", "#include <16F877A.h>\n#fuses HS,WDT,NOLVP\n", "p16f877a", 0x18, 0x0A},
        {"+FB", "#include <12F509.h>\n#fuses INTRC,WDT,NOMCLR\n", "", 0x18, 0x08},
        {"+FB", "#include <16F505.h>\n#fuses INTRC,WDT,NOMCLR\n", "", 0x18, 0x08},
        {"+FB", "#include <10F200.h>\n#fuses WDT,NOMCLR\n", "", 0x18, 0x08},
    };
    for (const Case& c : cases)
        for (const char* level : {"+Y0", "+Y9", "+Y=10"}) {
            SCOPED_TRACE(std::string(c.header) + level);
            const std::string program =
                std::string(c.header) +
                "unsigned int8 cause, first, done;\nvoid main() {\n   cause = restart_cause();\n"
                "   if (first == 0)\n      first = cause;\n   else\n      done = 1;\n"
                "   while (1) ;\n}\n";
            TempFolder folder;
            const std::string source = folder.write("prog.c", program);
            ASSERT_EQ(runZulc(source, {level}, folder.file("zulc.out"), c.family), 0)
                << readFile(folder.file("prog.err"));
            const auto addresses = readSymbolAddresses(folder.file("prog.sym"));
            zul::testing::SimOptions options;
            options.stopRegister = addresses.at("done");
            options.stopValue = 1;
            options.watchdogResets = 1;
            options.timeLimit = std::chrono::milliseconds(60000);
            const zul::testing::SimResult run =
                *c.gpsimPart == 0 ? zul::testing::runCod(folder.file("prog.cod"), 20000000, options)
                                  : zul::testing::runHex(folder.file("prog.hex"), c.gpsimPart, 20000000, options);
            ASSERT_TRUE(run.stoppedOnWrite()) << "no second start";
            EXPECT_EQ(run.ram(addresses.at("first")), c.powerUp);
            EXPECT_EQ(run.ram(addresses.at("cause")), c.watchdog);
        }
}

// The .cod file's compiler record names the code address + 1 of the debugger stream's put and get
// routines (the symbol file's addresses).
TEST(DebuggerStream, CodRecordHoldsTheRoutineAddresses) {
    std::ostringstream program;
    program << kHeader << "#use delay(clock=20000000)\n#use rs232(debugger)\nunsigned int8 c, done;\n"
            << "void main() {\n   putchar('a');\n   c = getch();\n   done = 1;\n   while (1) ;\n}\n";
    TempFolder folder;
    const std::string source = folder.write("prog.c", program.str());
    ASSERT_EQ(runZulc(source, {}, folder.file("zulc.out")), 0) << readFile(folder.file("prog.err"));
    std::map<std::string, uint32_t> code;
    for (const std::string& line : readLines(folder.file("prog.sym"))) {
        std::istringstream words(line);
        std::string address, name;
        if (words >> address >> name && address.size() == 4 && name.rfind("@", 0) == 0)
            code[name] = static_cast<uint32_t>(std::stoul(address, nullptr, 16));
    }
    ASSERT_TRUE(code.count("@PUTCHAR_1_") && code.count("@GETCH_1_"));
    const std::string cod = readFile(folder.file("prog.cod"));
    const size_t at = cod.find("ZUL Inc. 2 ");
    ASSERT_NE(at, std::string::npos);
    auto word = [&](size_t offset) {
        uint32_t v = 0;
        for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<uint8_t>(cod[at + 16 + offset + static_cast<size_t>(k)]);
        return v;
    };
    EXPECT_EQ(word(0), code["@PUTCHAR_1_"] + 1);
    EXPECT_EQ(word(4), code["@GETCH_1_"] + 1);
}

// --- errors ---

struct ErrorCase {
    std::string lines;  // after the header
    std::string message;
};

TEST(SerialErrors, DirectivesAndBuiltinsReportTheirErrors) {
    const std::string delay = "#use delay(clock=20000000)\n";
    const std::string uart = delay + "#use rs232(baud=9600, xmit=PIN_C6, rcv=PIN_C7)\n";
    std::string fortyOne = delay;
    for (int k = 0; k < 41; ++k) fortyOne += "#use rs232(baud=9600, xmit=PIN_C6, rcv=PIN_C7)\n";
    const std::vector<ErrorCase> cases = {
        {"#use rs232(baud=9600, xmit=PIN_C6, rcv=PIN_C7)\nvoid main() {}\n",
         "Must have a #USE DELAY before a #USE RS232"},
        {delay + "#use rs232(baud=0, xmit=PIN_C6, rcv=PIN_C7)\nvoid main() {}\n", "Baud rate out of range"},
        {delay + "#use rs232(baud=300, xmit=PIN_C6, rcv=PIN_C7)\nvoid main() {}\n", "Baud rate out of range"},
        {delay + "#use rs232(baud=9600, xmit=PIN_C6, rcv=PIN_C7, parity=EVEN)\nvoid main() {}\n", "Bad Parity: EVEN"},
        {delay + "#use rs232(baud=9600, xmit=PIN_C6, rcv=PIN_C7, bits=10)\nvoid main() {}\n", "Too many bits"},
        {delay + "#use rs232(baud=9600, xmit=PIN_C6, rcv=PIN_C7, bits=9, parity=O)\nvoid main() {}\n", "Too many bits"},
        {delay + "#use rs232(baud=9600, xmit=PIN_C6, rcv=PIN_C7, fast)\nvoid main() {}\n", "\"FAST\""},
        {delay + "#use rs232(baud=9600, xmit=PIN_C6, rcv=PIN_C7, invert)\nvoid main() {}\n",
         "H/W USART can not invert"},
        {delay + "#use rs232(baud=9600, xmit=PIN_C6, rcv=PIN_C7, float_high)\nvoid main() {}\n",
         "H/W USART can not float"},
        {delay + "#use rs232(baud=9600, xmit=PIN_C6, rcv=PIN_C7, multi_master)\nvoid main() {}\n",
         "H/W USART can not multi master"},
        {delay + "#use rs232(baud=9600, xmit=PIN_C6, rcv=PIN_C7) x\nvoid main() {}\n", "Extra characters"},
        {"#define PIN_B1 31753\n" + delay +
             "#use rs232(baud=9600, xmit=PIN_B0, rcv=PIN_B1, mbus5, invert)\nvoid main() {}\n",
         "MBUS5 can not invert"},
        {"#define PIN_B1 31753\n" + delay +
             "#use rs232(baud=9600, xmit=PIN_B0, rcv=PIN_B1, mbus5, multi_master)\nvoid main() {}\n",
         "MBUS5 can not multi master"},
        {"#define PIN_B1 31753\n" + delay + "#use rs232(baud=38400, xmit=PIN_B0, rcv=PIN_B1, mbus5)\nvoid main() {}\n",
         "Baud rate out of range"},
        {fortyOne + "void main() {}\n", "USE parameter value is out of range"},
        {uart + "void main() { putchar('a', 2); }\n", "Stream must be a constant in the valid range"},
        {uart + "int s;\nvoid main() { fprintf(s, \"a\"); }\n", "Stream must be a constant in the valid range"},
        {uart + "int x;\nvoid main() { printf(\"%d %d\", x); }\n", "Printf variable count (%) does not match"},
        {uart + "int x;\nvoid main() { printf(\"%q\", x); }\n", "Printf format (%) invalid"},
        {uart + "int x;\nvoid main() { printf(\"%llu\", x); }\n", "Printf format (%) invalid"},
        {uart + "long x;\nvoid main() { printf(\"%d\", x); }\n", "Printf format type is invalid"},
        {uart + "int x;\nvoid main() { printf(\"%lu\", x); }\n", "Printf format type is invalid"},
        {uart + "int x;\nvoid main() { printf(\"%f\", x); }\n", "Printf format type is invalid"},
        {uart + "void main() { gets(5); }\n", "Expecting LVALUE"},
        {uart + "int x;\nvoid main() { setup_uart(x); }\n", "A numeric expression must appear here"},
        {uart + "void main() { sprintf(\"abc\", \"x\"); }\n", "Attempt to create a pointer to a constant"},
    };
    for (const ErrorCase& c : cases) {
        TempFolder folder;
        const std::string text = std::string(kHeader) + c.lines;
        const std::string source = folder.write("prog.c", text);
        EXPECT_NE(runZulc(source, {}, folder.file("zulc.out")), 0) << text;
        const std::string errors = readFile(folder.file("prog.err"));
        EXPECT_NE(errors.find(c.message), std::string::npos) << text << "\n" << errors;
    }
}

// A software bit of the 14-bit core's streams lasts at most 99,072 cycles (the waits keep to two
// loop counters).
TEST(SerialErrors, FourteenBitSoftwareBitHasALimit) {
    const ErrorCase cases[] = {
        {"#device PIC16F877A\n#use delay(clock=20000000)\n#use rs232(baud=50, xmit=48, rcv=49)\n"
         "void main() { putchar(1); }\n",
         "Baud rate out of range"},
    };
    for (const ErrorCase& c : cases) {
        TempFolder folder;
        const std::string source = folder.write("prog.c", c.lines);
        EXPECT_NE(runZulc(source, {}, folder.file("zulc.out"), "+FM"), 0) << c.lines;
        EXPECT_NE(readFile(folder.file("prog.err")).find(c.message), std::string::npos)
            << c.lines << "\n"
            << readFile(folder.file("prog.err"));
    }
}

}  // namespace
}  // namespace zul::compiler::test
