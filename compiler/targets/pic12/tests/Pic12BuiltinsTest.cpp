// The 12-bit built-ins' sequences, registration and refusals, through the staged qoa library: each
// call's listed instructions (the words between its source line and the next), the names the 12-bit
// build registers, and the calls it refuses. What the sequences do is checked in gpsim by the
// pic12_builtins_* programs of the corpus.
#include "CompileRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>

namespace zul::compiler::test {
namespace {

// Compiles source for the 12-bit build, from a copy of the staged devices.dat whose record of the
// part `change` edits when given.
CompileReply compile12(TempFolder& folder, const std::string& source, const std::string& part = {},
                       const std::function<void(DEVICE_RECORD&)>& change = {}, uint8_t optimization = 9) {
    CompileRequest request;
    if (change) UseEditedPart(folder, request, part, change);
    request.source = folder.write("prog.c", source);
    request.optimization = optimization;
    request.listingFormat = 0;
    return CompilerLibrary("qoa").compile(request);
}

// The listed instructions of the call in a main that first runs another statement, joined by "; ".
std::string listedCall(const std::string& part, const std::string& declarations, const std::string& call) {
    const std::string marker = "// the call";
    TempFolder folder;
    const CompileReply reply =
        compile12(folder, "#device " + part + "\n" + declarations + "\nint first;\nvoid main() {\nfirst = 1;\n" + call +
                              " " + marker + "\n}\n");
    if (reply.status != 147) return "compile failed: " + reply.firstErrorText;
    return listedWordsUnder(folder.file("prog.lst"), marker);
}

struct SequenceCase {
    const char* part;
    const char* declarations;
    const char* call;
    const char* listed;  // "@" stands for any operand (a variable, a scratch byte, a label), "*" for any words
};

TEST(Pic12Builtins, CallsListTheirSequences) {
    const SequenceCase cases[] = {
        // Directions: the shadow byte, then the TRIS instruction naming the port.
        {"PIC12F509", "", "set_tris_b(0x0F);", "MOVLW 0F; MOVWF @; TRIS 6"},
        {"PIC16F57", "", "output_high(40);", "BCF @.0; MOVF @,W; TRIS 5; BSF 05.0"},
        {"PIC16F57", "", "output_float(41);", "BSF @.1; MOVF @,W; TRIS 5"},
        {"PIC16F57", "#use fixed_io(c_outputs=58)", "output_low(58);", "MOVLW FB; TRIS 7; BCF 07.2"},
        {"PIC16F57", "", "output_b(0x5A);", "MOVLW 00; MOVWF @; TRIS 6; MOVLW 5A; MOVWF 06"},
        // Timer 0 and the watchdog through OPTION; bits 7 and 6 (wake-up, pull-ups) stay 1.
        {"PIC12F509", "int x;", "x = get_timer0();", "MOVF 01,W; MOVWF @"},
        {"PIC12F509", "", "set_rtcc(5);", "MOVLW 05; MOVWF 01"},
        {"PIC12F509", "", "setup_timer_0(0x31);", "MOVLW F1; OPTION"},
        {"PIC12F509", "", "setup_timer_0(0xFF);", "MOVLW FF; OPTION"},
        {"PIC12F509", "int m;", "setup_timer_0(m);", "MOVF @,W; IORLW C0; OPTION"},
        {"PIC12F509", "", "setup_counters(0, 0);",
         "MOVLW C0; MOVWF @; BTFSS @.3; GOTO @; CLRF 01; MOVLW CF; OPTION; CLRWDT; MOVF @,W; OPTION"},
        {"PIC12F509", "", "setup_wdt(0x0F);",
         "MOVLW CF; MOVWF @; CLRF 01; *OPTION; CLRWDT; MOVF @,W; OPTION"},  // W still holds 0xCF
        // Banked RAM: bank x 32 + 16 + offset through FSR, FSR cleared after.
        {"PIC12F509", "int x;", "x = read_bank(1, 2);", "MOVLW 32; MOVWF 04; MOVF 00,W; CLRF 04; MOVWF @"},
        {"PIC12F509", "int b, v;", "write_bank(b, 3, v);",
         "MOVF @,W; MOVWF @; *; MOVWF 04; MOVF @,W; MOVWF 00; BCF 04.5; BCF 04.6"},
        // RESET_CPU: W := OSCCAL on parts that store it at word 0; page 0; GOTO 0.
        {"PIC12F509", "", "reset_cpu();", "MOVF 05,W; CLRF 03; *GOTO 000"},
        {"PIC16F57", "", "reset_cpu();", "CLRF 03; *GOTO 000"},
        // RESTART_CAUSE: STATUS's time-out and power-down bits.
        {"PIC12F509", "int x;", "x = restart_cause();", "MOVF 03,W; ANDLW 18; MOVWF @"},
        // Delays: a loop of 3-cycle passes on a scratch byte and NOPs; a variable count calls the
        // microsecond routine with the count in its parameter.
        {"PIC12F509", "", "delay_cycles(8);", "MOVLW 02; MOVWF @; DECFSZ @,F; GOTO @; NOP"},
        {"PIC12F509", "#use delay(clock=4000000)", "delay_us(10);", "MOVLW 03; MOVWF @; DECFSZ @,F; GOTO @"},
        {"PIC12F509", "#use delay(clock=4000000)\nint n;", "delay_us(n);", "MOVF @,W; *CALL @; BCF 03.5"},
    };
    for (const SequenceCase& c : cases) {
        const std::string listed = listedCall(c.part, c.declarations, c.call);
        std::string pattern = std::regex_replace(std::string(c.listed), std::regex(R"([.;,()])"), "\\$&");
        pattern = std::regex_replace(pattern, std::regex("@"), "[0-9A-F]+");
        pattern = std::regex_replace(pattern, std::regex(R"(\*)"), ".*");
        EXPECT_TRUE(std::regex_match(listed, std::regex(pattern)))
            << c.part << ": " << c.call << "\n  got:  " << listed << "\n  want: " << c.listed;
    }
}

// The microsecond routine at 4 MHz (b = 4, a pass of 4 cycles) takes its count in W and keeps it in
// scratch byte 2: 21 units of call overhead off the count (the count's load, CALL, the vector's GOTO
// and page bit, the page bit set back, the store, the tests, RETLW; a count below 21 returns at
// once), the count divided by 4 with zeros entering from the left, the zero test, then passes of NOP;
// DECFSZ; GOTO on the count.
TEST(Pic12Builtins, DelayRoutineTakesItsCallOverheadOffTheCountInW) {
    TempFolder folder;
    const CompileReply reply =
        compile12(folder, "#device PIC12F509\n#use delay(clock=4000000)\nint n;\nvoid main() { delay_us(n); }\n");
    ASSERT_EQ(reply.status, 147) << reply.firstErrorText;
    const std::string words = listedWordsUnder(folder.file("prog.lst"), "");
    const std::regex routine("(.*; )?MOVWF 08; MOVLW 15; SUBWF 08,F; BTFSS 03\\.0; GOTO ([0-9A-F]+); BCF 03\\.0; "
                             "MOVLW FC; ANDWF 08,F; RRF 08,F; RRF 08,F; MOVF 08,W; BTFSC 03\\.2; GOTO \\2; NOP; "
                             "DECFSZ 08,F; GOTO [0-9A-F]+(; .*)?");
    EXPECT_TRUE(std::regex_match(words, routine)) << words;
}

// Names of the 12-bit table compile; names of the other builds' tables are not built-ins here.
TEST(Pic12Builtins, RegistersOnlyItsTable) {
    const char* registered[] = {
        "output_toggle(48)",   "x = input_b()",      "restart_wdt()",   "x = abs(x)",     "sleep()",
        "x = swap(x)",         "bit_set(x, 3)",      "x = make8(x, 0)", "x = toupper(x)", "shift_left(&x, 1, 0)",
        "rotate_right(&x, 1)", "goto_address(0x20)", "goto_address(x)",
    };
    const char* absent[] = {
        "enable_interrupts(0)", "disable_interrupts(0)", "clear_interrupt(0)",  "port_b_pullups(0)",
        "ext_int_edge(0)",      "setup_timer_1(0)",      "x = get_timer1()",    "setup_adc(0)",
        "x = read_eeprom(0)",   "setup_spi(0)",          "setup_comparator(0)", "setup_oscillator(0)",
    };
    for (const char* call : registered) {
        TempFolder folder;
        const CompileReply reply =
            compile12(folder, std::string("#device PIC12F509\nint x;\nvoid main() { ") + call + "; }\n");
        EXPECT_EQ(reply.status, 147) << call << "\n" << reply.firstErrorText;
    }
    for (const char* call : absent) {
        TempFolder folder;
        const CompileReply reply =
            compile12(folder, std::string("#device PIC12F509\nint x;\nvoid main() { ") + call + "; }\n");
        EXPECT_EQ(reply.status, 9) << call << "\n" << reply.firstErrorText;  // undefined identifier
    }
}

struct ErrorCase {
    const char* source;
    uint16_t status;
    const char* context;
};

TEST(Pic12Builtins, RefusedCalls) {
    const ErrorCase cases[] = {
        {"int x;\nvoid main() { x = read_bank(8, 0); }", 95, ""},
        {"int x;\nvoid main() { x = read_bank(0, 16); }", 95, ""},
        {"int x;\nvoid main() { write_bank(1, 20, x); }", 95, ""},
        // FLOAT_HIGH and MBUS5 turn a direction within a bit; TRIS through the shadow cannot.
        {"#use delay(clock=4000000)\n#use rs232(baud=9600, xmit=48, rcv=49, float_high)\nvoid main() {}", 87,
         "FLOAT_HIGH"},
        {"#use delay(clock=4000000)\n#use rs232(baud=9600, xmit=48, rcv=49, mbus5)\nvoid main() {}", 87, "MBUS5"},
        {"void main() { delay_us(5); }", 9, ""},  // no #use delay
        // Without PCLATH a computed jump reaches only the first 256 words of a page: a constant
        // address elsewhere is refused (an address known at run time is the program's to keep there).
        {"void main() { goto_address(0x120); }", 90, "first 256 words"},
        {"void main() { goto_address(0x3FF); }", 90, "first 256 words"},
        {"void main() { goto_address(0x400); }", 90, "first 256 words"},  // past the 12F509's 1024 words
    };
    for (const ErrorCase& c : cases) {
        TempFolder folder;
        const CompileReply reply = compile12(folder, std::string("#device PIC12F509\n") + c.source + "\n");
        EXPECT_EQ(reply.status, c.status) << c.source << "\n" << reply.firstErrorText;
        EXPECT_NE(reply.firstErrorText.find(c.context), std::string::npos) << c.source << "\n" << reply.firstErrorText;
    }
}

// No 12-bit part record has port E pins; on one staged with them SET_TRIS_E is the shadow's when
// port E has pin 7, and refused without it (the letter's TRIS address would be INDF).
TEST(Pic12Builtins, SetTrisEOnlyWithPin7) {
    const std::string source = "#device PIC16F59\nvoid main() { set_tris_e(0x0F); }\n";
    {
        TempFolder folder;
        const CompileReply reply =
            compile12(folder, source, "PIC16F59", [](DEVICE_RECORD& record) { record.setPortMask('E', 0xFF); });
        EXPECT_EQ(reply.status, 147) << reply.firstErrorText;
    }
    TempFolder folder;
    const CompileReply reply =
        compile12(folder, source, "PIC16F59", [](DEVICE_RECORD& record) { record.setPortMask('E', 0x07); });
    EXPECT_EQ(reply.status, 95) << reply.firstErrorText;
    EXPECT_NE(reply.firstErrorText.find("SET_TRIS_E"), std::string::npos) << reply.firstErrorText;
}

}  // namespace
}  // namespace zul::compiler::test
