// Every PIC18 and 14-bit part header the build writes compiles, and its constants work in the
// built-ins: a program that includes it enables, disables and clears each of the part's interrupt
// sources, sets the external edges, and hands each peripheral constant to the built-in its section
// names.
#include "CompileRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace zul::compiler::test {
namespace {

namespace fs = std::filesystem;

// The built-in that takes the constants of a header section, by the section's title.
std::string builtinOfSection(const std::string& title) {
    static const std::pair<const char*, const char*> kSections[] = {{"SETUP_ADC_PORTS", "setup_adc_ports"},
                                                                    {"SETUP_ADC ", "setup_adc"},
                                                                    {"READ_ADC", "read_adc"},
                                                                    {"SETUP_COMPARATOR", "setup_comparator"},
                                                                    {"SETUP_VREF", "setup_vref"},
                                                                    {"SETUP_SPI", "setup_spi"},
                                                                    {"SETUP_PSP", "setup_psp"},
                                                                    {"SETUP_OSCILLATOR", "setup_oscillator"},
                                                                    {"Oscillator source", "setup_oscillator"},
                                                                    {"Sleep enters idle", "setup_oscillator"}};
    for (const auto& [key, builtin] : kSections)
        if (title.find(key) != std::string::npos) return builtin;
    return "";
}

// The headers of one compiler's parts (those with interrupt constants: PIC18 or 14-bit).
void compileHeadersWithTheirConstants(const std::string& compiler, bool pic18) {
    static const std::regex interruptConstant(R"(^#define (INT_\w+) )");
    static const std::regex sectionTitle(R"(^//////// (.*))");
    static const std::regex anyConstant(R"(^#define (\w+) )");
    CompilerLibrary library(compiler);
    int headers = 0;
    int peripheralCalls = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(ZUL_STAGE_DIR) / "devices")) {
        const std::string text = readFile(entry.path().string());
        // GLOBAL names INTCON: 0xFF2 on PIC18 parts, 0x0B on the 14-bit ones.
        if (text.find(pic18 ? "#define GLOBAL  0xF2C0" : "#define GLOBAL  0x0BC0") == std::string::npos) continue;
        ++headers;
        std::string body = "   ext_int_edge(0, L_TO_H);\n   ext_int_edge(0, H_TO_L);\n";
        std::string builtin;  // the built-in of the section the line is in
        for (const std::string& line : readLines(entry.path().string())) {
            std::smatch m;
            if (std::regex_search(line, m, sectionTitle))
                builtin = builtinOfSection(m[1].str());
            else if (std::regex_search(line, m, interruptConstant))
                body += "   enable_interrupts(" + m[1].str() + ");\n   disable_interrupts(" + m[1].str() +
                        ");\n   clear_interrupt(" + m[1].str() + ");\n";
            else if (!builtin.empty() && std::regex_search(line, m, anyConstant)) {
                body += "   " + builtin + "(" + m[1].str() + ");\n";
                ++peripheralCalls;
            }
        }
        TempFolder folder;
        CompileRequest request;
        request.source = folder.write(
            "prog.c", "#include <" + entry.path().filename().string() +
                          ">\n#use delay(clock=20000000)\nvoid main()\n{\n   enable_interrupts(GLOBAL);\n" + body +
                          "   disable_interrupts(GLOBAL);\n}\n");
        request.includeDirectories = (fs::path(ZUL_STAGE_DIR) / "devices").string();
        const CompileReply reply = library.compile(request);
        EXPECT_EQ(reply.status, 147) << entry.path().filename() << ": " << reply.firstErrorText;
    }
    EXPECT_GT(headers, 100);
    if (pic18) {
        EXPECT_GT(peripheralCalls, 10 * headers);  // the sections were found
    }
}

TEST(PartHeaders, EveryPic18HeaderCompilesWithItsInterruptConstants) { compileHeadersWithTheirConstants("qoi", true); }

TEST(PartHeaders, Every14BitHeaderCompilesWithItsInterruptConstants) { compileHeadersWithTheirConstants("qoe", false); }

}  // namespace
}  // namespace zul::compiler::test

namespace zul::compiler::test {
namespace {

// Constants of the 14-bit headers that reach their registers as the data sheets lay them out: the
// 16F707's T3CON (TMR3CS1:0 in bits 7:6, T3CKPS1:0 in 5:4, T3SYNC set for no synchronization, TMR3ON)
// the 16F737's converter ("7x7": ADCON1 PCFG3:0 and VCFG1:0, kept by SETUP_ADC; ADCON0 ADCS1:0,
// CHS2:0 in bits 5:3 and CHS3 in bit 1, and ADON, ADCON1 ADCS2) and the 8-pin 12C671's (ADCON1
// PCFG2:0 with its own pins).
struct ListedCase {
    const char* header;
    const char* call;
    const char* listed;       // in the numeric listing, after the call's source line
    const char* before = "";  // lines before main
};

void expectListed(const char* compiler, std::initializer_list<ListedCase> cases) {
    CompilerLibrary library(compiler);
    for (const ListedCase& c : cases) {
        SCOPED_TRACE(std::string(c.header) + ": " + c.call);
        TempFolder folder;
        CompileRequest request;
        request.source = folder.write("prog.c", std::string("#include <") + c.header + ">\n" + c.before +
                                                    "void main()\n{\n   " + c.call + "\n   while (1) ;\n}\n");
        request.includeDirectories = (fs::path(ZUL_STAGE_DIR) / "devices").string();
        request.listingFormat = 0;
        const CompileReply reply = library.compile(request);
        ASSERT_EQ(reply.status, 147) << reply.firstErrorText;
        const std::string listing = readFile(folder.file("prog.lst"));
        const size_t at = listing.find(c.call);
        ASSERT_NE(at, std::string::npos) << listing;
        // The bank selects (MOVLB) between the writes are left out.
        const std::string after = std::regex_replace(listing.substr(at, listing.find("while", at) - at),
                                                     std::regex(R"([^\n]*MOVLB[^\n]*\n)"), "");
        EXPECT_TRUE(std::regex_search(after, std::regex(c.listed))) << after;
    }
}

TEST(PartHeaders, Pic14ConstantsReachTheirRegisters) {
    expectListed(
        "qoe",
        {
            {"16F707.h", "setup_timer_3(T3_EXTERNAL | T3_DIV_BY_8);", R"(MOVLW  B5\n[^\n]*\n?[^\n]*MOVWF  17)"},
            {"16F707.h", "setup_timer_3(T3_EXTERNAL_SYNC | T3_DIV_BY_2);", R"(MOVLW  91\n[^\n]*\n?[^\n]*MOVWF  17)"},
            {"16F707.h", "setup_timer_3(T3_INTERNAL | T3_DIV_BY_4);", R"(MOVLW  21\n[^\n]*\n?[^\n]*MOVWF  17)"},
            {"16F737.h", "setup_adc_ports(NO_ANALOGS);",
             R"(MOVF   1F,W\n[^\n]*ANDLW  C0\n[^\n]*IORLW  0F\n[^\n]*MOVWF  1F)"},
            {"16F737.h", "setup_adc_ports(AN0_TO_AN4 | VSS_VREF);", R"(ANDLW  C0\n[^\n]*IORLW  19\n[^\n]*MOVWF  1F)"},
            {"16F737.h", "setup_adc_ports(AN0_TO_AN12 | VREF_VREF);", R"(ANDLW  C0\n[^\n]*IORLW  31\n[^\n]*MOVWF  1F)"},
            {"16F737.h", "setup_adc_ports(AN0 | VREF_VDD);", R"(ANDLW  C0\n[^\n]*IORLW  2D\n[^\n]*MOVWF  1F)"},
            {"16F737.h", "setup_adc(ADC_CLOCK_DIV_8);",
             R"(MOVF   1F,W\n[^\n]*ANDLW  3F\n[^\n]*IORLW  40\n[^\n]*MOVWF  1F)"},
            {"16F737.h", "set_adc_channel(12);", R"(MOVLW  22\n[\s\S]*ANDLW  C5)"},
            // The program starts with every pin digital (PCFG3:0 = 1111).
            {"16F777.h", "set_adc_channel(13);", R"(ANDLW  C0\n[^\n]*IORLW  0F\n[^\n]*MOVWF  1F[\s\S]*MOVLW  2A\n)"},
            {"12C671.h", "setup_adc_ports(AN0_GP1_REF);", R"(MOVLW  05\n[^\n]*\n?[^\n]*MOVWF  1F)"},
            {"12C671.h", "setup_adc_ports(AN0_AN1_AN2);", R"(MOVLW  02\n[^\n]*\n?[^\n]*MOVWF  1F)"},
            {"16C433.h", "setup_adc_ports(NO_ANALOGS);", R"(MOVLW  07\n[^\n]*\n?[^\n]*MOVWF  1F)"},
            {"16F737.h", "setup_adc(ADC_CLOCK_DIV_64);",
             R"(BSF    1F\.6[\s\S]*ANDLW  3A\n[^\n]*IORLW  81\n[^\n]*MOVWF  1F)"},
        });
}

// The PIC18 analog-select registers the A/D constants reach (gpsim models none of the K50, K80 and
// K90 parts): each channel's bit in its ANSELx (K50: ANSELA 0xF5B, AN5 on RE0, AN19 on RC7) or
// ANCONk (K80: ANCON0 0xF5D, ANCON1 below it; K90: ANCON0 0xF25 to ANCON2 0xF23), the references
// in ADCON1, and ADCON0's five channel bits. The J parts' ANCON0 and ANCON1 hold PCFG bits (set:
// digital), their references are ADCON0 VCFG1:VCFG0 and their clock is in ADCON1; on the 64- and
// 80-pin ones ANCON0/ANCON1 share ADCON1's and ADCON0's addresses, reached with WDTCON ADSHR set.
TEST(PartHeaders, Pic18AnalogSelectConstantsReachTheirRegisters) {
    expectListed(
        "qoi",
        {
            {"18F46K80.h", "setup_adc_ports(sAN0 | sAN9 | VSS_VREF);",
             R"(MOVLW  01\n[^\n]*MOVWF  x5D\n[^\n]*MOVLW  02\n[^\n]*MOVWF  x5C\n[^\n]*MOVLW  10\n[^\n]*MOVWF  FC1)"},
            {"18F87K90.h", "setup_adc_ports(sAN1 | sAN16 | sAN23 | VREF_VREF);",
             R"(MOVLW  02\n[^\n]*MOVWF  x25\n[^\n]*CLRF   x24\n[^\n]*MOVLW  81\n[^\n]*MOVWF  x23\n[^\n]*MOVLW  18\n[^\n]*MOVWF  FC1)"},
            {"18F45K50.h", "setup_adc_ports(sAN5 | sAN19 | VSS_VREF);",
             R"(CLRF   x5B\n[^\n]*CLRF   x5C\n[^\n]*MOVLW  80\n[^\n]*MOVWF  x5D\n[^\n]*CLRF   x5E\n[^\n]*MOVLW  01\n[^\n]*MOVWF  x5F\n[^\n]*MOVLW  04\n[^\n]*MOVWF  FC1)"},
            {"18F46K22.h", "set_adc_channel(27);", R"(MOVLW  6C\n[^\n]*\n[^\n]*MOVF   FC2,W\n[^\n]*ANDLW  83)"},
            {"18F87K90.h", "set_adc_channel(19);", R"(MOVLW  4C\n[^\n]*\n[^\n]*MOVF   FC2,W\n[^\n]*ANDLW  83)"},
            {"18F45K20.h", "set_adc_channel(12);", R"(MOVLW  30\n[^\n]*\n[^\n]*MOVF   FC2,W\n[^\n]*ANDLW  C3)"},
            {"18F46J50.h", "setup_adc_ports(sAN0 | sAN9 | VSS_VREF);",
             R"(MOVLW  FE\n[^\n]*MOVWF  x48\n[^\n]*MOVLW  1D\n[^\n]*MOVWF  x49\n[^\n]*MOVF   FC2,W\n[^\n]*ANDLW  3F\n[^\n]*IORLW  40\n[^\n]*MOVWF  FC2)"},
            {"18F26J13.h", "setup_adc_ports(sAN4 | sAN8 | VREF_VREF);",
             R"(MOVLW  0F\n[^\n]*MOVWF  x48\n[^\n]*MOVLW  1E\n[^\n]*MOVWF  x49\n[^\n]*MOVF   FC2,W\n[^\n]*ANDLW  3F\n[^\n]*IORLW  C0\n[^\n]*MOVWF  FC2)"},
            {"18F87J11.h", "setup_adc_ports(sAN0 | sAN15);",
             R"(BSF    FC0\.4\n[^\n]*MOVLW  DE\n[^\n]*MOVWF  FC1\n[^\n]*MOVLW  7F\n[^\n]*MOVWF  FC2\n[^\n]*BCF    FC0\.4\n[^\n]*MOVF   FC2,W\n[^\n]*ANDLW  3F\n[^\n]*MOVWF  FC2)"},
            {"18F66J50.h", "setup_adc_ports(ALL_ANALOG);",
             R"(BSF    FC0\.4\n[^\n]*CLRF   FC1\n[^\n]*CLRF   FC2\n[^\n]*BCF    FC0\.4)"},
            {"18F46J50.h", "setup_adc(ADC_CLOCK_DIV_32 | ADC_TAD_MUL_4);",
             R"(BSF    FC2\.0\n[^\n]*MOVLW  12\n[^\n]*MOVWF  FC1)"},
            {"18F87J50.h", "setup_adc(ADC_OFF);", R"(BCF    FC2\.0\n[^\n]*CLRF   FC1)"},
            {"18F47J53.h", "set_adc_channel(12);", R"(MOVLW  30\n[^\n]*\n[^\n]*MOVF   FC2,W\n[^\n]*ANDLW  C3)"},
        });
}

// A part with two UARTs takes the second for a stream that receives on G2 (the 18F8722's TXSTA2 0xF6C,
// TXREG2 0xF6D), the first for one on C7 (TXSTA1 0xFAC, TXREG1 0xFAD).
TEST(PartHeaders, TheReceivePinChoosesTheUart) {
    expectListed("qoi", {
                            {"18F8722.h", "putchar(0x41);", R"(MOVWF  F6D)",
                             "#use delay(clock=20000000)\n#use rs232(baud=9600, xmit=PIN_G1, rcv=PIN_G2)\n"},
                            {"18F8722.h", "putchar(0x41);", R"(MOVWF  FAD)",
                             "#use delay(clock=20000000)\n#use rs232(baud=9600, xmit=PIN_C6, rcv=PIN_C7)\n"},
                        });
}

}  // namespace
}  // namespace zul::compiler::test
