// The 14-bit built-ins' sequences and refusals, through the staged qoe library: each call's listed
// instructions (the words between its source line and the next), the errors of calls the 14-bit
// build refuses, and a part record staged with the erratum "NOP after GIE=0". What the sequences do
// is checked in gpsim by the pic14_builtins_* programs of the corpus.
#include "CompileRunner.h"
#include "Gpsim.h"
#include "Gputils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

namespace zul::compiler::test {
namespace {

constexpr uint32_t kNopAfterGieClear = 1u << 10;

// Compiles the declarations (the part's header among them, or not) and a main that runs a first
// statement (under which the start-up code is listed) and then the call, for the part (the staged devices.dat, or a copy with the part's
// errata set); answers the call's listed instructions, joined by "; ".
std::string listedCall(const std::string& part, const std::string& declarations, const std::string& call,
                       uint32_t errata = 0) {
    const std::string marker = "// the call";
    const std::string body = declarations + "\nint first;\nvoid main() {\nfirst = 1;\n" + call + " " + marker + "\n}";
    TempFolder folder;
    CompileRequest request;
    if (errata != 0)
        UseEditedPart(folder, request, part, [&](DEVICE_RECORD& record) {
            record.set(device_field::errata, static_cast<uint32_t>(record.get(device_field::errata)) | errata);
        });
    // Declarations that include the part's header take its #device line.
    const bool header = declarations.starts_with("#include <");
    request.source = folder.write("prog.c", (header ? "" : "#device " + part + "\n") + body + "\n");
    request.includeDirectories = (std::filesystem::path(stageDirectory()) / "devices").string();
    request.optimization = 9;
    request.listingFormat = 0;
    const CompileReply reply = CompilerLibrary("qoe").compile(request);
    if (reply.status != 147) return "compile failed: " + reply.firstErrorText;
    return listedWordsUnder(folder.file("prog.lst"), marker);
}

struct SequenceCase {
    const char* part;
    const char* declarations;
    const char* call;
    const char* listed;  // its instructions; "@" stands for any operand (a variable, the loop's address)
    uint32_t errata = 0;
};

TEST(Pic14Builtins, CallsListTheirSequences) {
    const SequenceCase cases[] = {
        // READ_BANK's bank 2 starts at 0x110 on the 877 (bank base 0x90), at 0x120 on the 871 (0xA0).
        {"PIC16F877", "int x;", "x = read_bank(2, 0x10);", "BSF 03.6; MOVF 20,W; BCF 03.6; MOVWF @"},
        {"PIC16F871", "int x;", "x = read_bank(2, 0x10);", "BSF 03.6; MOVF 30,W; BCF 03.6; MOVWF @"},
        {"PIC16F877A", "int i;", "write_bank(3, i, 5);",
         "MOVLW 05; MOVWF 71; MOVLW 90; ADDWF @,W; MOVWF 04; BSF 03.7; MOVF 71,W; MOVWF 00; BCF 03.7"},
        {"PIC16F877A", "", "port_b_pullups(0);", "BSF 03.5; BSF 01.7"},
        {"PIC16F877A", "", "port_b_pullups(1);", "BSF 03.5; BCF 01.7"},
        {"PIC12F675", "", "port_a_pullups(0x21);", "MOVLW 21; BSF 03.5; MOVWF 15; BCF 01.7"},
        {"PIC16F877A", "", "ext_int_edge(2, 0x40);", "BSF 03.5; BSF 01.6"},
        // Timer 1 is written high byte first, read high, low, high until the high bytes agree.
        {"PIC16F877A", "", "set_timer1(0x1234);", "MOVLW 12; MOVWF 0F; MOVLW 34; MOVWF 0E"},
        // The header's Timer 1 constants follow the part's T1CON: the 16F707's clock source is
        // TMR1CS1:0 in bits 7:6 (10 the T1CKI pin), the 16F877A's TMR1CS bit 1; the 16F753 keeps
        // TMR1L at 0x0F and T1CON at 0x11.
        {"PIC16F707", "#include <16F707.h>", "setup_timer_1(T1_EXTERNAL | T1_DIV_BY_8);", "MOVLW B5; MOVWF 10"},
        {"PIC16F707", "#include <16F707.h>", "setup_timer_1(T1_INTERNAL | T1_DIV_BY_2);", "MOVLW 11; MOVWF 10"},
        {"PIC16F877A", "#include <16F877A.h>", "setup_timer_1(T1_EXTERNAL | T1_DIV_BY_8);", "MOVLW 37; MOVWF 10"},
        {"PIC16F753", "#include <16F753.h>", "setup_timer_1(T1_EXTERNAL_SYNC);", "MOVLW 81; MOVWF 11"},
        {"PIC16F753", "", "set_timer1(0x1234);", "MOVLW 12; MOVWF 10; MOVLW 34; MOVWF 0F"},
        {"PIC16F877A", "", "setup_timer_0(0xE1);", "BSF 03.5; MOVF 01,W; ANDLW C0; IORLW 21; MOVWF 01"},
        {"PIC16F877A", "", "reset_cpu();", "CLRF 0A; GOTO 000"},
        {"PIC16F877A", "#use fixed_io(b_outputs=49)\n#define PIN_B1 49", "output_high(PIN_B1);",
         "MOVLW FD; TRIS 6; BSF 06.1"},
        {"PIC16F877A", "", "disable_interrupts(0xBC0);", "BCF 0B.6; BCF 0B.7; BTFSC 0B.7; GOTO @"},
        {"PIC16F877A", "", "disable_interrupts(0xB80);", "NOP; BCF 0B.7; NOP; BTFSC 0B.7; GOTO @", kNopAfterGieClear},
        {"PIC16F877A", "", "disable_interrupts(0xBC0);", "BCF 0B.6; NOP; BCF 0B.7; NOP; BTFSC 0B.7; GOTO @",
         kNopAfterGieClear},
        {"PIC16F877A", "", "disable_interrupts(0x8C01);", "BSF 03.5; BCF 0C.0; NOP", kNopAfterGieClear},
        {"PIC12F675", "", "enable_interrupts(0x140B08);", "BSF 0B.3; MOVLW 14; BSF 03.5; IORWF 16,F"},
        {"PIC12F675", "", "disable_interrupts(0x140B08);", "BCF 0B.3; MOVLW EB; BSF 03.5; ANDWF 16,F"},
        // Registers that move between parts: WDTCON at 0x105 on the 16F88 (W still holds the 1),
        // T2CON 0x13 and PR2 0x12 on the 10F320, Timer 3 and T3CON on the 16F707.
        {"PIC16F88", "", "setup_wdt(1);", "BSF 03.6; MOVWF 05"},
        {"PIC10F320", "", "setup_timer_2(4, 0x30, 1);", "MOVLW 04; MOVWF 13; MOVLW 30; MOVWF 12"},
        {"PIC16F707", "", "set_timer3(0x1234);", "MOVLW 12; BSF 03.5; MOVWF 1B; MOVLW 34; MOVWF 1A"},
        {"PIC16F707", "long w;", "w = get_timer3();",
         "BSF 03.5; MOVF 1B,W; MOVWF 73; MOVF 1A,W; MOVWF 70; MOVF 73,W; SUBWF 1B,W; BTFSS 03.2; GOTO @; "
         "MOVF 70,W; BCF 03.5; MOVWF @; MOVF 73,W; MOVWF @"},
        // The serial port's pins where the part has them: data out C4, in C7, clock C6 on the 16F917.
        {"PIC16F917", "", "setup_spi(0x20);",
         "BCF 14.5; BSF 03.5; BCF 07.4; BSF 07.7; BCF 07.6; MOVLW 20; BCF 03.5; MOVWF 14; MOVLW 00; BSF 03.5; MOVWF 14"},
        {"PIC16F707", "", "setup_timer_3(0x41);", "MOVLW 41; BSF 03.5; MOVWF 17"},
        // The LCD driver: its registers at 0x10F/0x10E/0x10D on the 16C925; LCD_LOAD copies through
        // FSR into the segment data from 0x110 on (IRP set for the write); LCD_SYMBOL sets or clears
        // each segment's bit (9 is bit 1 of 0x111, 31 bit 7 of 0x113) from bits 7 to 0 of the
        // symbol, with the data's bank selected once.
        {"PIC16C925", "", "setup_lcd(0x83, 2, 0xF0);",
         "MOVLW 83; BSF 03.6; MOVWF 0F; MOVLW 02; MOVWF 0E; MOVLW F0; MOVWF 0D"},
        {"PIC16C925", "int b[2];", "lcd_load(b, 1, 2);",
         "MOVLW @; MOVWF @; MOVLW 11; MOVWF @; MOVLW 02; MOVWF 71; MOVF @,W; MOVWF 04; MOVF 00,W; MOVWF 70; "
         "MOVF @,W; MOVWF 04; BSF 03.7; MOVF 70,W; MOVWF 00; BCF 03.7; INCF @,F; INCF @,F; DECFSZ 71,F; GOTO @"},
        {"PIC16F917", "", "lcd_symbol(first, 0, 9, 2, 3, 4, 5, 6, 31);",
         "MOVF 20,W; MOVWF 70; BSF 03.6; BTFSS 70.7; BCF 10.0; BTFSC 70.7; BSF 10.0; BTFSS 70.6; BCF 11.1; "
         "BTFSC 70.6; BSF 11.1; BTFSS 70.5; BCF 10.2; BTFSC 70.5; BSF 10.2; BTFSS 70.4; BCF 10.3; BTFSC 70.4; "
         "BSF 10.3; BTFSS 70.3; BCF 10.4; BTFSC 70.3; BSF 10.4; BTFSS 70.2; BCF 10.5; BTFSC 70.2; BSF 10.5; "
         "BTFSS 70.1; BCF 10.6; BTFSC 70.1; BSF 10.6; BTFSS 70.0; BCF 13.7; BTFSC 70.0; BSF 13.7"},
        // RESTART_CAUSE: STATUS's TO and PD, PCON's POR, which is then set.
        {"PIC16F877A", "", "first = restart_cause();",
         "MOVF 03,W; ANDLW 18; MOVWF @; BSF 03.5; MOVF 0E,W; ANDLW 02; IORWF @,F; BSF 0E.1; MOVF @,W; BCF 03.5; MOVWF @"},
    };
    static const std::regex address(R"(\b[0-9A-F]{2,3}\b)");
    for (const SequenceCase& c : cases) {
        const std::string listed = listedCall(c.part, c.declarations, c.call, c.errata);
        // "@" matches any operand (a variable's address, the loop's own address).
        std::string pattern = std::regex_replace(std::string(c.listed), std::regex(R"([.;,()])"), "\\$&");
        pattern = std::regex_replace(pattern, std::regex("@"), "[0-9A-F]+");
        EXPECT_TRUE(std::regex_match(listed, std::regex(pattern)))
            << c.part << ": " << c.call << "\n  got:  " << listed << "\n  want: " << c.listed;
    }
}

struct ErrorCase {
    const char* part;
    const char* source;
    uint16_t status;
    const char* context;
};

TEST(Pic14Builtins, RefusedCalls) {
    const ErrorCase cases[] = {
        {"PIC16F877A", "int x;\nvoid main() { enable_interrupts(x); }", 43, ""},
        {"PIC16F877A", "int x;\nvoid main() { disable_interrupts(x); }", 43, ""},
        {"PIC16F877A", "int x;\nvoid main() { port_b_pullups(x); }", 43, ""},
        {"PIC16F877A", "int x;\nvoid main() { ext_int_edge(x, 1); }", 43, ""},
        {"PIC16F877A", "int x;\nvoid main() { ext_int_edge(0, x); }", 43, ""},
        {"PIC16F877A", "int x;\nvoid main() { x = read_bank(x, 1); }", 43, ""},
        {"PIC16F877A", "int x;\nvoid main() { x = read_bank(4, 1); }", 95, ""},
        // The 16C71 has no bank 1 RAM of its own: its bank base is 0xFF, no offset to add.
        {"PIC16C71", "int x;\nvoid main() { x = read_bank(1, 0); }", 95, ""},
        {"PIC16C71", "int x;\nvoid main() { write_bank(1, x, 3); }", 95, ""},
        {"PIC16F877A", "long w; long *p; int n;\nvoid main() { p = &w; bit_set(*p, n); }", 95, "variable bit number"},
        {"PIC16F877A", "void main() { setup_comparator(7); }", 95, "SETUP_COMPARATOR needs a #USE DELAY"},
        // The PIC14000's slope converter waits 250 us before each conversion.
        {"PIC14000", "long v;\nvoid main() { v = read_adc(); }", 95, "READ_ADC needs a #USE DELAY"},
        // Converters whose port and clock settings are folded from a constant: 8 Pin Flash (12F675),
        // 676 type (16F676), F87/F88 (16F88), 7x7 (16F767).
        {"PIC12F675", "int x;\nvoid main() { setup_adc(x); }", 43, ""},
        {"PIC12F675", "int x;\nvoid main() { setup_adc_ports(x); }", 43, ""},
        {"PIC16F676", "int x;\nvoid main() { setup_adc_ports(x); }", 43, ""},
        {"PIC16F88", "int x;\nvoid main() { setup_adc(x); }", 43, ""},
        {"PIC16F88", "int x;\nvoid main() { setup_adc_ports(x); }", 43, ""},
        {"PIC16F767", "int x;\nvoid main() { setup_adc(x); }", 43, ""},
        {"PIC16F877A", "long w;\nvoid main() { w = read_program_eeprom(0); }", 147, ""},
        // Program writes only where the part's write scheme is known; the 16F917 and 16F690 read
        // their program memory but cannot write it.
        {"PIC16F88", "long w;\nvoid main() { w = read_program_eeprom(0); }", 147, ""},
        {"PIC16F88", "void main() { write_program_eeprom(0x100, 5); }", 147, ""},
        {"PIC16F917", "long w;\nvoid main() { w = read_program_eeprom(0); }", 147, ""},
        {"PIC16F917", "void main() { write_program_eeprom(0x100, 5); }", 95,
         "no write sequence for the program memory of PIC16F917"},
        {"PIC16F690", "int b[2];\nvoid main() { write_program_memory(0x100, b, 2); }", 95,
         "WRITE_PROGRAM_MEMORY has no"},
        // The 16F707 and 16F72x read their program memory through PMCON1, which has no write bits.
        {"PIC16F722", "long w;\nvoid main() { w = read_program_eeprom(0); }", 147, ""},
        {"PIC16F707", "int b[2];\nvoid main() { read_program_memory(0x100, b, 2); }", 147, ""},
        {"PIC16F722", "void main() { write_program_eeprom(0x100, 5); }", 95,
         "no write sequence for the program memory of PIC16F722"},
        {"PIC16F707", "int b[2];\nvoid main() { write_program_memory(0x100, b, 2); }", 95,
         "WRITE_PROGRAM_MEMORY has no"},
        // The LCD built-ins take a constant mode and constant segment numbers.
        {"PIC16F917", "int x;\nvoid main() { setup_lcd(x, 0, 0); }", 43, ""},
        {"PIC16F917", "int x;\nvoid main() { lcd_symbol(0x80, x, 1, 2, 3, 4, 5, 6, 7); }", 43, ""},
        {"PIC16F877A", "void main() { write_eeprom(0, 0); }", 147, ""},
        {"PIC16F88", "void main() { setup_wdt(1); }", 147, ""},
        {"PIC16F877A", "void main() { setup_timer_2(4, 0xC0, 17); }", 90, "17 is not 1..16"},
        {"PIC16F877A", "void main() { restart_cause(); }", 147, ""},
    };
    for (const ErrorCase& c : cases) {
        TempFolder folder;
        CompileRequest request;
        request.source = folder.write("prog.c", std::string("#device ") + c.part + "\n" + c.source + "\n");
        const CompileReply reply = CompilerLibrary("qoe").compile(request);
        EXPECT_EQ(reply.status, c.status) << c.source << "\n" << reply.firstErrorText;
        EXPECT_NE(reply.firstErrorText.find(c.context), std::string::npos) << c.source << "\n" << reply.firstErrorText;
    }
}

// A part whose data-EEPROM kind is "4 word" (the 16F877A) writes a program word through FLASHLOAD,
// which writes the word's whole 4-word block: the word given and the block's other words with what
// they held (gpsim's 16F877A writes each word as it comes). The words after the block stay as they
// were; WRITE_PROGRAM_MEMORY goes word by word the same way.
TEST(Pic14Builtins, FourWordPartsRewriteTheBlockAroundTheWord) {
    TempFolder folder;
    CompileRequest request;
    request.source = folder.write("prog.c", R"(#device PIC16F877A
#fuses HS,NOWDT,NOLVP
#rom 0x1E00 = {0x0101, 0x0202, 0x0303, 0x0404, 0x0505, 0x0606}
long words[6];
#locate words = 0x40
int data[3];
long w;
int i;
void main() {
   write_program_eeprom(0x1E02, 0x1234);
   data[0] = 0x21; data[1] = 0x43; data[2] = 0x65;
   write_program_memory(0x1E04, data, 3);
   for (i = 0; i < 6; i++) {
      w = read_program_eeprom(0x1E00 + i);
      words[i] = w;
   }
   while (1) ;
}
)");
    request.optimization = 9;
    request.hexKind = 0;
    const CompileReply reply = CompilerLibrary("qoe").compile(request);
    ASSERT_EQ(reply.status, 147) << reply.firstErrorText;
    // Both built-ins call the one FLASHLOAD routine of the compile.
    std::ifstream symbols(folder.file("prog.sym"));
    int routines = 0;
    for (std::string line; std::getline(symbols, line);)
        routines += std::regex_match(line, std::regex(R"([0-9A-F]{4}  @FLASHLOAD)")) ? 1 : 0;
    EXPECT_EQ(routines, 1);
    const zul::testing::SimResult run = zul::testing::runCompiled(folder.file("prog.hex"), "p16f877a", 200000);
    const uint16_t expected[] = {0x0101, 0x0202, 0x1234, 0x0404, 0x4321, 0x3F65};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(run.ram(static_cast<uint16_t>(0x40 + 2 * k)) | run.ram(static_cast<uint16_t>(0x41 + 2 * k)) << 8,
                  expected[k])
            << "word " << k << "\n"
            << run.simulatorOutput();
}

// gpdasm's text of the compiled program's words, joined by "; " ("movlw 0xfc; andwf 0x0d, 0x1").
std::string disassembledProgram(const std::string& part, const std::string& body) {
    TempFolder folder;
    CompileRequest request;
    request.source = folder.write("prog.c", "#device " + part + "\n" + body);
    request.optimization = 9;
    request.hexKind = 0;
    const CompileReply reply = CompilerLibrary("qoe").compile(request);
    if (reply.status != 147) return "compile failed: " + reply.firstErrorText;
    std::string text;
    for (const zul::testing::DisassembledWord& word :
         zul::testing::disassembleWithGpdasm(folder.file("prog.hex"), "p" + part.substr(3)))
        text += (text.empty() ? "" : "; ") + word.text;
    return text;
}

// The write schemes as gpdasm reads them (gpsim's 16F87/88/818/819 model no program-memory access,
// and gpsim's 16F88x programs each word as it comes, whatever the block): FLASHLOAD walks the
// part's block (4 words on the 16F88 and 16F882, 8 on the 16F886); on the 16F88, which erases 32-word rows
// apart, ERASE_PROGRAM_EEPROM sets EECON1.FREE for one unlocked write, and WRITE_PROGRAM_MEMORY
// erases the row first when a word it writes starts one.
TEST(Pic14Builtins, ProgramWritesFollowThePartsWriteScheme) {
    const std::string body = "int b[6];\nvoid main() {\n   erase_program_eeprom(0x0F40);\n"
                             "   write_program_memory(0x0F5E, b, 6);\n   while (1);\n}\n";
    const std::string f88 = disassembledProgram("PIC16F88", body);
    const std::string unlock =
        "movlw 0x55; movwf 0x0d; movlw 0xaa; movwf 0x0d; bsf 0x0c, 0x1; nop; nop; btfsc 0x0c, 0x1";
    const struct {
        const char* what;
        std::string pattern;
    } f88Cases[] = {
        {"the unlocked write", unlock},
        {"FLASHLOAD's 4-word block", "movlw 0xfc; (bsf 0x03, 0x[56]; )*andwf 0x0d, 0x1; (bsf 0x03, 0x[56]; )*"
                                     "bsf 0x0c, 0x7; movlw 0x04; movwf 0x70"},
        {"the erase: EEPGD, WREN, FREE, then FLASHWR; FREE cleared after it",
         "bsf 0x0c, 0x7; bsf 0x0c, 0x2; bsf 0x0c, 0x4; (bc?f 0x0[3a], 0x[3-6]; )*(call|goto) 0x[0-9a-f]+; "
         "(bsf 0x03, 0x[56]; )*bcf 0x0c, 0x4"},
        {"a written word at the start of a row erases the row",
         "movf 0x0d, 0x0; andlw 0x1f; btfss 0x03, 0x2; goto 0x[0-9a-f]+; (bsf 0x03, 0x[56]; )*"
         "bsf 0x0c, 0x7; bsf 0x0c, 0x2; bsf 0x0c, 0x4"},
    };
    for (const auto& c : f88Cases) EXPECT_TRUE(std::regex_search(f88, std::regex(c.pattern))) << c.what << "\n" << f88;

    // The 16F882 and 16F886 erase the block they write: FLASHLOAD walks it, no FREE anywhere.
    const struct {
        const char* part;
        const char* mask;
        const char* words;
    } blockCases[] = {{"PIC16F882", "0xfc", "0x04"}, {"PIC16F886", "0xf8", "0x08"}};
    for (const auto& c : blockCases) {
        const std::string text = disassembledProgram(c.part, body);
        EXPECT_TRUE(std::regex_search(text, std::regex(unlock))) << c.part << "\n" << text;
        EXPECT_TRUE(std::regex_search(text, std::regex(std::string("movlw ") + c.mask +
                                                       "; (bsf 0x03, 0x[56]; )*andwf 0x0d, 0x1; (bsf 0x03, 0x[56]; )*"
                                                       "bsf 0x0c, 0x7; movlw " +
                                                       c.words + "; movwf 0x70")))
            << c.part << "\n"
            << text;
        EXPECT_EQ(text.find("bsf 0x0c, 0x4"), std::string::npos) << c.part << "\n" << text;
    }
}

// The parts that reach their program memory through PMCON1, as gpdasm reads them (gpsim models
// none of them but the 10F32x, whose writes the corpus runs): the unlock at the part's PMCON2, the
// read with its two NOPs, FLASHLOAD's block. The 12F617 (PMCON1 0x98) and 12F752 (0x18C, PMADRL
// 0x18E) write 4-word blocks that their last word's write erases and programs: no FREE, no LWLO.
// The 16F720 loads 32 words into its latches with LWLO set, clears LWLO for the row's last word
// (FLASHLOAD's count at 1), clears CFGS to reach program memory, and erases a row with FREE before
// WRITE_PROGRAM_MEMORY writes a word that starts one.
TEST(Pic14Builtins, PmconPartsFollowTheirWriteScheme) {
    const std::string body = "int b[6];\nlong w;\nvoid main() {\n   write_program_memory(0x3C2, b, 6);\n"
                             "   write_program_eeprom(0x3F0, 0x1234);\n   w = read_program_eeprom(0x3F0);\n"
                             "   while (1);\n}\n";
    const std::string banks = "(b[cs]f 0x03, 0x[56]; )*";
    const struct {
        const char* part;
        const char* pmcon1;
        const char* pmcon2;
        const char* pmadrl;
        const char* pmdatl;
        std::string flashLoad;  // from the block's alignment to the word count
        bool erasesRows;
    } cases[] = {
        {"PIC12F617", "0x18", "0x19", "0x1a", "0x1c",
         "movlw 0xfc; " + banks + "andwf 0x1a, 0x1; " + banks + "movlw 0x04; movwf 0x70", false},
        {"PIC12F752", "0x0c", "0x0d", "0x0e", "0x10",
         "movlw 0xfc; " + banks + "andwf 0x0e, 0x1; " + banks + "movlw 0x04; movwf 0x70", false},
        {"PIC16F720", "0x0c", "0x0d", "0x0d", "0x0c",
         "movlw 0xe0; " + banks + "andwf 0x0d, 0x1; " + banks + "bcf 0x0c, 0x6; bsf 0x0c, 0x5; movlw 0x20; movwf 0x70",
         true},
    };
    for (const auto& c : cases) {
        const std::string text = disassembledProgram(c.part, body);
        const std::string p1 = c.pmcon1, p2 = c.pmcon2;
        const std::string unlock = "movlw 0x55; movwf " + p2 + "; movlw 0xaa; movwf " + p2 + "; bsf " + p1 +
                                   ", 0x1; nop; nop; btfsc " + p1 + ", 0x1";
        EXPECT_TRUE(std::regex_search(text, std::regex(unlock))) << c.part << " unlock\n" << text;
        EXPECT_TRUE(std::regex_search(text, std::regex(c.flashLoad))) << c.part << " FLASHLOAD\n" << text;
        EXPECT_TRUE(std::regex_search(text, std::regex("bsf " + p1 + ", 0x0; nop; nop; "))) << c.part << " read\n"
                                                                                            << text;
        EXPECT_TRUE(std::regex_search(text, std::regex(std::string("movf ") + c.pmadrl + ", 0x0; ")))
            << c.part << " PMADRL\n"
            << text;
        EXPECT_TRUE(std::regex_search(text, std::regex(std::string("movwf ") + c.pmdatl))) << c.part << " PMDATL\n"
                                                                                           << text;
        EXPECT_EQ(text.find("bsf " + p1 + ", 0x7"), std::string::npos) << c.part << " no EEPGD\n" << text;
        if (c.erasesRows) {
            EXPECT_TRUE(std::regex_search(
                text, std::regex("decf 0x70, 0x0; btfsc 0x03, 0x2; bcf " + p1 + ", 0x5; bsf " + p1 + ", 0x2; ")))
                << c.part << " the row's last word\n"
                << text;
            EXPECT_TRUE(
                std::regex_search(text, std::regex(std::string("movf ") + c.pmadrl +
                                                   ", 0x0; andlw 0x1f; btfss 0x03, 0x2; goto 0x[0-9a-f]+; " + banks +
                                                   "bcf " + p1 + ", 0x6; bsf " + p1 + ", 0x2; bsf " + p1 + ", 0x4")))
                << c.part << " the row erase\n"
                << text;
        } else {
            EXPECT_EQ(text.find("bsf " + p1 + ", 0x4"), std::string::npos) << c.part << " no FREE\n" << text;
            EXPECT_EQ(text.find("bsf " + p1 + ", 0x5"), std::string::npos) << c.part << " no LWLO\n" << text;
        }
    }
}

}  // namespace
}  // namespace zul::compiler::test
