// The built-in calls and #use directives that must fail: each source through the PIC18 library, its
// first error's code and the context that names the problem.
#include "CompileRunner.h"

#include <gtest/gtest.h>

namespace zul::compiler::test {
namespace {

// One failing program and what its compile must report. The brace rows below fill the fields in
// this order, so reordering them means rewriting every row. Both pointers must be non-null:
// expectFirstError builds a string from the source and searches the error text for the context.
struct ErrorCase {
    const char* source;  // after the #device line
    // Written as a plain number, not as a name from the code namespace, so renumbering an error
    // shows up here as a failed row. A row's literal must fit 0 to 65535, since a constant that
    // narrows inside braces does not compile.
    uint16_t status;
    // Matched as a substring, letter case included: "17 is not 1..16" may stand anywhere in the
    // text, but "delay_ms" does not match DELAY_MS. Many rows share code 95, and there the context
    // tells one cause from another.
    const char* context;  // part of the first error's text
};

// Compiles one case as a whole program for the given part, then checks the code and the text
// separately. Both checks are EXPECT and not ASSERT, so a mismatch in one does not hide the other,
// and the loops in the tests go on to the next row.
void expectFirstError(const std::string& part, const ErrorCase& c) {
    // Declared first and so destroyed last: the folder object outlives the request and the reply.
    TempFolder folder;
    CompileRequest request;
    request.source = folder.write("prog.c", "#device " + part + "\n" + c.source + "\n");
    // Each case gets its own library object and folder, so no row reuses those of an earlier one.
    const CompileReply reply = CompilerLibrary("qoi").compile(request);
    EXPECT_EQ(reply.status, c.status) << part << ": " << c.source << "\n" << reply.firstErrorText;
    // Only the first error is compared, so a new source must not contain another fault that is
    // reported before the intended one.
    EXPECT_NE(reply.firstErrorText.find(c.context), std::string::npos) << c.source << "\n" << reply.firstErrorText;
}

// Several rows drive the checks in the value built-ins. bit_test(b, 9) asks for bit 9 of a
// one-byte variable, and bitLocation allows only 0 to 7, hence 29. make8(d, 4) asks for byte 4 of
// a value whose bytes are 0 to 3, hence 95. The bit_set row needs a pointer to a long:
// checkByteWise rejects a variable bit number only when the value read through the pointer is
// wider than a byte.
TEST(BuiltinErrors, CodesAndContexts) {
    // Several rows sit at or beyond a limit. The last argument of setup_timer_2 is tried at 0 and
    // 17, just outside 1..16. The clock 99999999999 exceeds 32 bits and must be refused, not
    // wrapped. At 64 MHz an instruction cycle takes four clocks, so a millisecond is 16000 cycles
    // and 2000000000 of them make 32000000000000, far above any 32-bit count.
    const ErrorCase cases[] = {
        {"int x;\nvoid main() { output_high(x); }", 21, ""},
        {"int x;\nvoid main() { output_toggle(x); }", 21, ""},
        {"int x;\nvoid main() { port_b_pullups(x); }", 43, ""},
        {"int x;\nvoid main() { enable_interrupts(x); }", 43, ""},
        {"int x;\nvoid main() { disable_interrupts(x); }", 43, ""},
        {"int x;\nvoid main() { ext_int_edge(x, 1); }", 43, ""},
        {"void main() { ext_int_edge(3, 1); }", 95, ""},
        {"void main() { clear_interrupt(0xF201); }", 95, ""},
        {"int x;\nvoid main() { x = read_bank(x, 1); }", 43, ""},
        {"void main() { swap(5); }", 41, ""},
        {"int b;\nvoid main() { if (bit_test(b, 9)) b = 1; }", 29, ""},
        {"int32 d; int x;\nvoid main() { x = make8(d, 4); }", 95, ""},
        {"void main() { shift_left(5, 2, 0); }", 95, ""},
        {"int x;\nvoid main() { rotate_left(&x, x); }", 95, ""},
        {"int x;\nvoid main() { setup_counters(0, x); }", 43, ""},
        {"void main() { setup_timer_2(4, 255, 17); }", 90, "17 is not 1..16"},
        {"void main() { setup_timer_2(4, 255, 0); }", 90, "0 is not 1..16"},
        {"int x;\nvoid main() { delay_cycles(x); }", 43, ""},
        {"void main() { delay_cycles(766); }", 79, ""},
        {"void two(int a, int b) {}\nvoid main() { printf(two, \"x\"); }", 95,
         "PRINTF's output function takes one character"},
        {"void none() {}\nvoid main() { printf(none, \"x\"); }", 95, "PRINTF's output function"},
        {"void one(int a) {}\nchar s[4];\nvoid main() { sprintf(one, \"x\"); }", 43, ""},
        {"void main() { delay_cycles(-1); }", 79, ""},
        {"void main() { delay_cycles(\"ab\"); }", 79, ""},
        {"void main() { delay_ms(1); }", 9, "delay_ms"},
        {"#use delay(speed=20000000)\nvoid main() {}", 86, "Expecting \"CLOCK\""},
        {"#use delay(clock=20000000,fast)\nvoid main() {}", 86, "\"FAST\""},
        {"#use delay(clock=20M)\nvoid main() {}", 87, "Expecting number: 20M"},
        {"#use delay(clock=0)\nvoid main() {}", 87, "Expecting number: 0"},
        {"#use delay(clock=99999999999)\nvoid main() {}", 87, "Expecting number: 99999999999"},
        {"#use delay(clock=20000000)x\nvoid main() {}", 91, ""},
        {"#use delay(clock=20000000)\nint32 d;\nvoid main() { delay_ms(d); }", 79, "more than 16 bits"},
        {"#use delay(clock=20000000)\nvoid main() { delay_us(\"ab\"); }", 79, ""},
        {"#use delay(clock=64000000)\nvoid main() { delay_ms(2000000000); }", 90, "cycles is not 0.."},
        {"#use fast_io(Q)\nvoid main() {}", 86, "Not a valid port: Q"},
        {"#use standard_io(Q)\nvoid main() {}", 86, "Not a valid port: Q"},
        {"#use fixed_io(Q_OUTPUTS=1)\nvoid main() {}", 86, "Not a valid port: Q_OUTPUTS"},
        {"#use fixed_io(B_INPUTS=1)\nvoid main() {}", 86, "Not a valid port: B_INPUTS"},
        {"#use fixed_io(B_OUTPUTS=31760)\nvoid main() {}", 87, "Not a valid pin: B_OUTPUTS"},
        {"#use fixed_io(B_OUTPUTS=-5)\nvoid main() {}", 87, "Not a number: -5"},
        {"#use fast_io(BXY)\nvoid main() {}", 91, "\"XY\""},
        {"#use standard_io(B)x\nvoid main() {}", 91, "\"x\""},
        {"#use library(1)\nvoid main() {}", 88, "\"LIBRARY\""},
        {"char s[4];\nvoid main() { strcpy(\"AB\", s); }", 41, ""},
        {"char s[4];\nvoid main() { memcpy(\"AB\", s, 2); }", 41, ""},
        {"char s[4];\nvoid main() { memcpy(s, s, \"AB\"); }", 41, ""},
        {"void main() { memset(5, 0, 2); }", 41, ""},
        {"char s[4];\nvoid main() { memset(s, \"A\", 2); }", 41, ""},
        {"char c, x;\nvoid main() { x = isamong(c, 5); }", 2, ""},
        {"long w; long *p; char n;\nvoid main() { p = &w; bit_set(*p, n); }", 95, "variable bit number"},
        {"struct t { char a; char b; } v; char x, y;\nvoid main() { x = offsetofbit(y, b); }", 48, ""},
        {"struct t { char a; char b; } v; char x;\nvoid main() { x = offsetofbit(v, zz); }", 47, ""},
        {"void main() { printf(\"hi\"); }", 117, ""},
        {"void main() { fprintf(1, \"hi\"); }", 115, ""},
        {"char x;\nvoid main() { fprintf(x, \"hi\"); }", 115, ""},
        {"void main() { sprintf(\"ab\", \"hi\"); }", 78, ""},
    };
    for (const ErrorCase& c : cases) expectFirstError("PIC18F452", c);
}

// An error case tied to its own part, for errors that depend on the part's registers. Where the
// context contains the part's name, the two must be changed together.
struct PartErrorCase {
    const char* part;
    ErrorCase error;
};

// The peripheral built-ins' errors, each on a part that has the peripheral.
TEST(BuiltinErrors, PeripheralCodesAndContexts) {
    // The second setup_comparator row passes a variable but still expects the #USE DELAY error, so
    // adding a delay line to that source would change what it tests.
    const PartErrorCase cases[] = {
        {"PIC18F452", {"int x; long v;\nvoid main() { v = read_adc(x); }", 21, ""}},
        {"PIC18F452", {"int x;\nvoid main() { setup_spi(x); }", 43, ""}},
        {"PIC18F452", {"int x;\nvoid main() { setup_psp(x); }", 43, ""}},
        {"PIC18F1220", {"int x;\nvoid main() { setup_adc_ports(x); }", 43, ""}},
        {"PIC18F1220", {"int x;\nvoid main() { setup_adc(x); }", 43, ""}},
        {"PIC18F14K22", {"int x;\nvoid main() { setup_adc_ports(x); }", 43, ""}},
        {"PIC18F26K22", {"int x;\nvoid main() { setup_adc_ports(x); }", 43, ""}},
        {"PIC18F46K80", {"int x;\nvoid main() { setup_adc_ports(x); }", 43, ""}},
        {"PIC18F4520", {"void main() { setup_comparator(7); }", 95, "SETUP_COMPARATOR needs a #USE DELAY before it"}},
        {"PIC18F4520", {"int x;\nvoid main() { setup_comparator(x); }", 95, "#USE DELAY"}},
        // Parts that cannot write their own program memory (no EECON1/EECON2); the 18F8410 and the
        // 18C801 still table-write their external program memory.
        {"PIC18F6310",
         {"char b[8];\nvoid main() { write_program_memory(0x1000, b, 8); }", 95,
          "WRITE_PROGRAM_MEMORY: PIC18F6310 cannot write its own program memory"}},
        {"PIC18F6490",
         {"void main() { write_program_eeprom(0x1000, 5); }", 95, "PIC18F6490 cannot write its own program memory"}},
        {"PIC18F8393",
         {"char b[8];\nvoid main() { write_program_memory(0x1000, b, 8); }", 95,
          "WRITE_PROGRAM_MEMORY: PIC18F8393 cannot write its own program memory"}},
        {"PIC18F8410", {"char b[8];\nvoid main() { write_program_memory(0x1000, b, 8); }", 95, "cannot write its own"}},
        {"PIC18C452",
         {"void main() { write_program_eeprom(0x1000, 5); }", 95, "PIC18C452 cannot write its own program memory"}},
        {"PIC18F6390", {"void main() { setup_lcd(1, 2, 3); }", 95, "SETUP_LCD drives the 14-bit core's LCD registers"}},
        {"PIC18F6390", {"char b[4];\nvoid main() { lcd_load(b, 0, 4); }", 95, "LCD_LOAD"}},
        {"PIC18F6390", {"void main() { lcd_symbol(1, 0, 1, 2, 3, 4, 5, 6, 7); }", 95, "LCD_SYMBOL"}},
        // Timer5 of these parts sits elsewhere than the motor-control parts' T5CON and TMR5.
        {"PIC18F46K22",
         {"void main() { setup_timer_5(1); }", 95, "SETUP_TIMER_5 works on the Timer5 of the motor-control"}},
        {"PIC18F46K22", {"long t;\nvoid main() { t = get_timer5(); }", 95, "GET_TIMER5"}},
        {"PIC18F26J13", {"void main() { set_timer5(1); }", 95, "SET_TIMER5"}},
        // The K22 parts choose a CCP unit's timer in CCPTMRS, not in T3CON; the J94 parts have no WDTCON.
        {"PIC18F46K22",
         {"void main() { setup_ccp1(0x10C); }", 95, "SETUP_CCP1: PIC18F46K22 does not choose the CCP timer in T3CON"}},
        {"PIC18F66J94", {"void main() { setup_wdt(1); }", 95, "SETUP_WDT: PIC18F66J94 has no WDTCON"}},
        // CCP3 to CCP5 of the 18F46K22 and the 18F26J13 are not on port G, which these parts lack.
        {"PIC18F46K22",
         {"void main() { setup_ccp3(0x0C); }", 95, "SETUP_CCP3: the CCP3 pin of PIC18F46K22 is not known"}},
        {"PIC18F26J13",
         {"void main() { setup_ccp5(0x0C); }", 95, "SETUP_CCP5: the CCP5 pin of PIC18F26J13 is not known"}},
    };
    // The part's name is converted to a string for each call, and it goes into both the device
    // line and the failure message.
    for (const PartErrorCase& c : cases) expectFirstError(c.part, c.error);
}

}  // namespace
}  // namespace zul::compiler::test
