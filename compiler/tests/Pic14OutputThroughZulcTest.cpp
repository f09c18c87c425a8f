// The 14-bit build's output through zulc +FM: the INHX8 and INHX16 files hold what gpasm writes for
// the same words (configuration and ID words included) and never an extended address record, the
// listing shows word addresses with the instructions gpdasm reads, and the layout's edge cases
// (the reset vector, main in another page, calls between pages, #rom data, constant-table entries
// at block ends, the debugger build, part facts of a database of the test's own) show in the HEX
// image and run in gpsim; a #locate or an address beyond the reach of 1-byte pointers is refused.
// The checks the 12-bit core shares are written once (WordCoreOutput.h): this file gives them the
// 14-bit cases.
#include "CompileRunner.h"
#include "WordCoreOutput.h"

#include "Gpsim.h"
#include "Gputils.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>

namespace zul::compiler::test {
namespace {

class Pic14Output : public ZulcCoreTest {
protected:
    Pic14Output() : ZulcCoreTest("+FM") {}
};

const char* const kPic14SmallProgram = R"(#device PIC16F877A
#fuses HS,NOWDT,NOLVP
#id 0x1234
int a, b;
const int tab[5] = {1, 2, 3, 4, 5};
int twice(int v) { return v + v; }
void main() {
   int i;
   for (i = 0; i < 5; i++)
      a += tab[i];
   b = twice(a);
   while (1) ;
}
)";

// Configuration at word 0x2007, the ID words at 0x2000.
INSTANTIATE_TEST_SUITE_P(Pic14, HexForms,
                         ::testing::Values(HexFormsCase{
                             "PIC16F877A", "+FM", "p16f877a", kPic14SmallProgram, 0x2000, 0x2007, {}}),
                         caseName<HexFormsCase>);

// Word addresses: the listed words run without gaps of one.
INSTANTIATE_TEST_SUITE_P(Pic14, Listing,
                         ::testing::Values(ListingCase{"PIC16F877A", "+FM", "p16f877a", kPic14SmallProgram, 30,
                                                       0x2000}),
                         caseName<ListingCase>);

// The symbolic listing names a special register by its bank and row (STATUS, FSR, EEDATA in bank 2)
// and general RAM by the variable there; the numeric listing shows the file field.
TEST_F(Pic14Output, SymbolicListingNamesRegistersAndVariables) {
    const std::string source = "#device PIC16F877A\n#byte EEDAT = 0x10C\nint a;\n"
                               "void main() {\n   a = 5;\n   EEDAT = a;\n   while (1) ;\n}\n";
    compile(source, {"+LY"});
    const std::string symbolic = readFile(folder.file("prog.lst"));
    for (const char* text :
         {"CLRF   FSR", "ANDWF  STATUS,F", "MOVWF  a", "MOVF   a,W", "BSF    STATUS.6", "MOVWF  EEDATA"})
        EXPECT_NE(symbolic.find(text), std::string::npos) << text << "\n" << symbolic;
    compile(source);
    const std::string numeric = readFile(folder.file("prog.lst"));
    for (const char* text : {"CLRF   04", "ANDWF  03,F", "MOVWF  0C"})
        EXPECT_NE(numeric.find(text), std::string::npos) << text << "\n" << numeric;
}

// The symbolic listing names the registers of the part compiled for, as gputils' header of that part
// does: 0x1F is CMCON on the 16F628A (ADCON0 on the 16F877A), 0x05 GPIO on the 12F675, 0x9F VRCON
// on the 16F628A and ANSEL on the 12F675; an address the part has no register at keeps its number.
RegisterNamesCase pic14Registers(const char* part, std::vector<const char*> present, std::vector<const char*> absent) {
    return {part, "+FM",
            std::string("#device PIC") + part +
                "\n#byte R1F = 0x1F\n#byte R9F = 0x9F\n#byte R05 = 0x05\n#byte R0D = 0x0D\n"
                "#byte R9D = 0x9D\nvoid main() {\n   R1F = 1;\n   R9F = 2;\n   R05 = 3;\n   R0D = 4;\n"
                "   R9D = 5;\n   while (1) ;\n}\n",
            std::move(present), std::move(absent)};
}

INSTANTIATE_TEST_SUITE_P(
    Pic14, RegisterNames,
    ::testing::Values(
        pic14Registers("16F628A", {"MOVWF  CMCON", "MOVWF  VRCON", "MOVWF  PORTA", "MOVWF  0D", "MOVWF  EECON2"},
                       {"ADCON0", "ADCON1", "PIR2"}),
        pic14Registers("16F877A", {"MOVWF  ADCON0", "MOVWF  ADCON1", "MOVWF  PORTA", "MOVWF  PIR2", "MOVWF  CVRCON"},
                       {}),
        pic14Registers("12F675", {"MOVWF  ADCON0", "MOVWF  ANSEL", "MOVWF  GPIO", "MOVWF  0D", "MOVWF  EECON2"},
                       {"PORTA", "ADCON1", "CVRCON"})),
    caseName<RegisterNamesCase>);

// A 1-byte pointer reaches data addresses 0..0xFF only: an element of an array located above them
// at a computed index is reached through FSR with IRP raised for the access, the array's address as
// a pointer value is refused, and so is an array across 0x100 (one access cannot change IRP); with
// 2-byte pointers the array is reached through IRP from the pointer's high byte.
TEST_F(Pic14Output, LocatedVariablesOutOfTheReachOfBytePointers) {
    const std::string body = "int8 i;\nvoid main() { i = 2; arr[i] = 7; arr[0] = 5; while (1) ; }\n";
    struct Case {
        const char* declaration;
        const char* error;  // none: compiles
    } const cases[] = {
        {"int8 arr[4];\n#locate arr = 0x120\n", nullptr},
        {"int8 arr[4];\n#locate arr = 0xFE\n", "100 is out of the RAM range of 8-bit pointers"},
        {"int8 arr[4];\n#locate arr = 0x1A0\nint8 *p;\nvoid f() { p = arr; }\n",
         "1A0 is out of the RAM range of 8-bit pointers"},
        {"int8 arr[4];\n#locate arr = 0x1A0\nint8 *p;\nvoid f() { p = &arr[1]; }\n",
         "1A1 is out of the RAM range of 8-bit pointers"},
        {"int8 arr[4];\n#locate arr = 0x1A0\nvoid g(int8 *q) { *q = 1; }\nvoid f() { g(arr); }\n",
         "1A0 is out of the RAM range of 8-bit pointers"},
        {"int8 arr[4];\n#locate arr = 0x1A0\nvoid f() { memset(arr, 0, 4); }\n",
         "1A0 is out of the RAM range of 8-bit pointers"},
        {"int8 arr[4], k;\n#locate arr = 0x1A0\nint8 r;\nvoid f() { r = *(arr + k); }\n",
         "1A0 is out of the RAM range of 8-bit pointers"},
        {"int8 arr[4];\n#locate arr = 0x1A0\nint8 r;\nvoid f() { r = sizeof(arr) + sizeof arr; }\n", nullptr},
        {"int8 arr[4];\n#locate arr = 0xA0\n", nullptr},
        {"int8 arr[4];\nint16 plain;\n#locate plain = 0x120\n", nullptr},
        {"int8 arr[4];\n#locate arr = 0x400\n", "400 is out of the RAM range"},
        // The address of a plain variable there would be cut to its low byte: refused too.
        {"int8 arr[4];\nint16 plain;\n#locate plain = 0x120\nint8 *p;\nvoid f() { p = &plain; }\n",
         "120 is out of the RAM range of 8-bit pointers"},
        {"int8 arr[4];\nint16 plain;\n#locate plain = 0xA0\nint8 *p;\nvoid f() { p = &plain; }\n", nullptr},
        // So is a constant address there used as a one-byte pointer other than by dereferencing it.
        {"int8 arr[4];\nint8 *p;\nvoid f() { p = (int8*)0x120; }\n", "120 is out of the RAM range of 8-bit pointers"},
        // Read, written or incremented at once through the sum, it is reached with the bank bit
        // (a store keeps the sum's low byte while its value is made, the bank added back when FSR is
        // loaded); the sum kept or passed on, or more added to it are refused.
        {"int8 arr[4];\nint8 r;\nvoid f() { r = *((int8*)0x1A0 + arr[0]); }\n", nullptr},
        {"int8 arr[4];\nvoid f() { *((int8*)0x1A0 + arr[0]) = 1; }\n", nullptr},
        {"int8 arr[4];\nvoid f() { *((int8*)0x1A0 + arr[0]) += arr[1]; }\n", nullptr},
        {"int8 arr[4];\nint16 r;\nvoid f() { r = *((int16*)0x130 + arr[0]); }\n", nullptr},
        {"int8 arr[4];\nvoid f() { *((int16*)0x130 + arr[0]) = 0x1234; }\n", nullptr},
        {"int8 arr[4];\nvoid f() { (*((int8*)0x1A0 + arr[0]))++; }\n", nullptr},
        {"int8 arr[4];\nvoid f() { (*((int8*)0x1A0 + arr[0])) = 1; }\n", nullptr},
        {"int8 arr[4];\nint8 r;\nvoid f() { r = ((int8*)0x1A0)[arr[0]]; ((int8*)0x1A0)[arr[1]] = r; }\n", nullptr},
        {"int8 arr[4];\nvoid f() { (((int16*)0x130)[arr[0]]) -= 2; }\n", nullptr},
        {"int8 arr[4];\nint8 *p;\nvoid f() { p = (int8*)0x1A0 + arr[0]; }\n",
         "1A0 is out of the RAM range of 8-bit pointers"},
        {"int8 arr[4];\nint8 r;\nvoid f() { r = *((int8*)0x1A0 + arr[0] + arr[1]); }\n",
         "1A0 is out of the RAM range of 8-bit pointers"},
        {"int8 arr[4];\nint8 r;\nint8 *g(int8 *q) { return q; }\nvoid f() { r = *g((int8*)0x1A0 + arr[0]); }\n",
         "1A0 is out of the RAM range of 8-bit pointers"},
        {"int8 arr[4];\nstruct P { int8 a; int8 b; };\nvoid f() { ((struct P*)0x1A0)->b = 1; }\n", nullptr},
        {"int8 arr[4];\nvoid g(int8 *q) { *q = 1; }\nvoid f() { g((int8*)0x120); }\n",
         "120 is out of the RAM range of 8-bit pointers"},
        {"int8 arr[4];\nvoid f() { *(int8*)0x1A0 = 1; }\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declaration);
        const std::string path = folder.write("prog.c", std::string("#device PIC16F877A\n") + c.declaration + body);
        const int status = runZulc(path, {"-D"}, folder.file("zulc.out"), "+FM");
        const std::string errors = readFile(folder.file("prog.err"));
        if (!c.error) {
            EXPECT_EQ(status, 0) << errors;
            continue;
        }
        EXPECT_NE(status, 0);
        EXPECT_NE(errors.find(std::string("Error[103]")), std::string::npos) << errors;
        EXPECT_NE(errors.find(std::string("Constant out of the valid range  ") + c.error), std::string::npos) << errors;
    }

    // The sum's low byte goes into FSR and the constant's bank into IRP, cleared after the read.
    compile("#device PIC16F877A\nint8 i, r;\nvoid main() { r = *((int8*)0x1A0 + i); while (1) ; }\n", {"+LY"});
    const std::string listing = readFile(folder.file("prog.lst"));
    const size_t sum = listing.find("MOVLW  A0");
    ASSERT_NE(sum, std::string::npos) << listing;
    const std::vector<std::string> order = {"MOVWF  FSR", "BSF    STATUS.7", "MOVF   INDF,W", "BCF    STATUS.7"};
    size_t at = sum;
    for (const std::string& text : order) {
        at = listing.find(text, at);
        ASSERT_NE(at, std::string::npos) << text << "\n" << listing;
    }

    // With 2-byte pointers the same variable is reached at its own address.
    const std::string base =
        compile(std::string("#device PIC16F877A *=16\nint8 arr[4];\n#locate arr = 0x120\n") + body);
    const zul::testing::SimResult run = zul::testing::runCompiled(base + ".hex", "p16f877a", 2000);
    EXPECT_EQ(run.ramValue(0x120, 1), 5u);
    EXPECT_EQ(run.ramValue(0x122, 1), 7u);
}

// With one-byte pointers what the pointers may reach (arrays, structures, a variable whose address
// is taken) stays below 0x100; plain variables, parameters and temporaries that
// find no room there go to banks 2 and 3 (the corpus program pic14_ram_beyond_byte_pointers runs
// such a program). What does not fit is named in the error with its size: a variable, a local
// array that the pointers must reach while banks 2 and 3 have room, or a function's temporaries.
TEST_F(Pic14Output, VariablesBeyondTheReachOfBytePointersAndWhatDoesNotFit) {
    const std::string base = compile(R"(#device PIC16F877A
unsigned int8 fill0[76], fill1[60];
struct pair { unsigned int8 lo; unsigned int16 hi; } pr;
unsigned int32 s1, s2, s3, s4, s5, s6, s7, s8;
unsigned int8 target, *p;
unsigned int32 f(unsigned int32 a, unsigned int32 b) { return a * b + a / b; }
void main() { p = &target; *p = 1; pr.hi = 2; s8 = f(s6, s7) + s1 + s2 + s3 + s4 + s5; while (1) ; }
)");
    const std::map<std::string, uint16_t> at = readSymbolAddresses(base + ".sym");
    for (const char* name : {"fill0", "fill1", "pr", "target"}) {
        ASSERT_TRUE(at.contains(name)) << name;
        EXPECT_LT(at.at(name), 0x100) << name;
    }
    for (const char* name : {"s8", "f.a", "f.b"}) {
        ASSERT_TRUE(at.contains(name)) << name;
        EXPECT_GE(at.at(name), 0x110) << name;
    }

    auto manyLongs = [](int count, const std::string& more, const std::string& call) {
        std::string source = "#device PIC16F877A\n";
        for (int k = 0; k < count; ++k) source += "unsigned int32 v" + std::to_string(k) + ";\n";
        source += more + "void main() {\n";
        for (int k = 1; k < count; ++k) source += "v" + std::to_string(k) + " = v" + std::to_string(k - 1) + " + 1;\n";
        return source + call + "while (1) ;\n}\n";
    };
    struct Case {
        std::string source;
        const char* error;
    } const cases[] = {
        // 90 longs fill banks 0 to 3 (360 of their 362 bytes).
        {manyLongs(92, "", ""), "v90 (4 bytes)"},
        {manyLongs(
             88,
             "unsigned int32 f(unsigned int32 a, unsigned int32 b) { return (a * b) / (a - b) + (a % b) * (b / 3); }\n",
             "v0 = f(v1, v2);\n"),
         "12 bytes of temporaries of f"},
        {"#device PIC16F877A\nunsigned int8 fill0[80], fill1[80], x;\n"
         "unsigned int8 g(unsigned int8 n) { unsigned int8 buf[12]; buf[n & 3] = n; return buf[1]; }\n"
         "void main() { x = g(x); while (1) ; }\n",
         "g.buf (12 bytes)"},
    };
    for (const Case& c : cases) {
        const std::string path = folder.write("prog.c", c.source);
        const int status = runZulc(path, {"-D"}, folder.file("zulc.out"), "+FM");
        const std::string errors = readFile(folder.file("prog.err"));
        EXPECT_NE(status, 0) << errors;
        EXPECT_NE(errors.find(std::string("Not enough RAM for all variables  ") + c.error), std::string::npos)
            << c.error << "\n"
            << errors;
    }
}

// A constant sum beyond the reach of one-byte pointers kept, passed, compared or its address taken
// is refused at the line of its statement, whether the parser finds it or the code generator does
// (the scanner has long left the statement then), in the main source or an include; so is the
// address of an array placed there, and an element of one placed only after a function indexed it.
TEST_F(Pic14Output, RefusedSumsBeyondBytePointersReportTheirOwnLine) {
    folder.write("inc.h", "// helpers\n\nvoid h() {\n   p = &((int8*)0x1A0)[i];\n}\nint8 arr[4], late[4];\n"
                          "void l() {\n   late[i] = 1;\n}\n#locate arr = 0x1A0\n#locate late = 0x1B0\n");
    struct Case {
        const char* statement;
        const char* place;  // file and line of the report
    } const cases[] = {
        {"p = (int8*)0x1A0 + i;", "prog.c 7 :"},
        {"g((int8*)0x1A0 + i);", "prog.c 7 :"},
        {"p = (int16*)0x130 + i;", "prog.c 7 :"},
        {"if ((int8*)0x1A0 + i == p) r = 1;", "prog.c 7 :"},
        {"p = &((int8*)0x1A0)[i];", "prog.c 7 :"},
        {"p = &arr[i];", "prog.c 7 :"},
        {"p = arr;", "prog.c 7 :"},
        {"g(arr + 1);", "prog.c 7 :"},
        {"l();", "inc.h 8 :"},
        {"h();", "inc.h 4 :"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        const std::string path =
            folder.write("prog.c", std::string("#device PIC16F877A\nint8 i, r;\nint8 *p;\n#include \"inc.h\"\n"
                                               "void g(int8 *q) { *q = 1; }\nvoid main() {\n   ") +
                                       c.statement + "\n   r = 2;\n   while (1) ;\n}\n");
        EXPECT_NE(runZulc(path, {"-D"}, folder.file("zulc.out"), "+FM"), 0);
        const std::string errors = readFile(folder.file("prog.err"));
        EXPECT_NE(errors.find("Error[103]"), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.place), std::string::npos) << errors;
    }
}

// STATUS.IRP raised for a constant sum above 0xFF is cleared on the ways out of the access through it
// only (the compare's two ways here): not at the labels of the kernel's dispatcher, of loops doing
// arithmetic with constants above 0xFF or of delay loops, in that procedure or any other, where a
// BCF STATUS,7 would cost a word and, in a timed loop, a cycle a pass.
TEST_F(Pic14Output, IrpIsClearedOnlyWhereABranchLeavesItRaised) {
    const std::string common = R"(#device PIC16F877A
#fuses HS,NOWDT,NOLVP
#use delay(clock=20000000)
#use rtos(timer=1, minor_cycle=10ms)
int8 i, n, hits;
int16 t;
#task(rate=20ms, max=2ms)
void a() { for (n = 0; n < 10; n++) { t += 300; if (t > 1000) hits++; } }
#task(rate=40ms)
void b() { delay_us(100); delay_us(n); }
void main() {
)";
    struct Case {
        const char* name;
        const char* body;
        size_t clears;
    } const cases[] = {
        {"no sum", "   rtos_run();\n}\n", 0},
        {"a compare through a bank-2 sum", "   i = 1;\n   if (*((int8*)0x1A0 + i) > 100) hits++;\n   rtos_run();\n}\n",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = compile(common + c.body);
        size_t clears = 0;
        for (const zul::testing::DisassembledWord& line :
             zul::testing::disassembleWithGpdasm(base + ".hex", "p16f877a"))
            if (line.word == 0x1383 && line.byteAddress < 0x2000) ++clears;  // BCF STATUS,7
        EXPECT_EQ(clears, c.clears);
    }
}

// A peripheral interrupt through the part header's INT_TIMER2 and an #int_timer2 handler: the enable
// bit is set in the part's own PIE1 (0x0D on the 10F320, 0x8C on most 14-bit parts) and the
// dispatcher tests it there, so the handler runs once for the flag that main sets in PIR1.
TEST_F(Pic14Output, PeripheralInterruptsUseThePartsOwnEnableRegister) {
    struct Case {
        const char* part;
        const char* simulated;
        uint16_t pie1;
    } const cases[] = {
        {"10F320", "p10f320", 0x0D},
        {"16F877A", "p16f877a", 0x8C},
    };
    constexpr uint16_t kTicks = 0x50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        const std::string base = compile(std::string("#include <") + c.part +
                                         ".h>\n"
                                         "#fuses NOWDT\n"
                                         "int ticks;\n"
                                         "#locate ticks = 0x50\n"
                                         "#bit tmr2if = 0x0C.1\n"
                                         "#int_timer2\nvoid tick() { ticks++; }\n"
                                         "void main() {\n"
                                         "   enable_interrupts(INT_TIMER2);\n"
                                         "   enable_interrupts(GLOBAL);\n"
                                         "   tmr2if = 1;\n"
                                         "   while (1) ;\n"
                                         "}\n");
        const zul::testing::SimResult run = zul::testing::runCompiled(base + ".hex", c.simulated, 2000);
        EXPECT_EQ(run.ram(c.pie1) & 0x02, 0x02) << run.simulatorOutput();
        EXPECT_EQ(run.ram(kTicks), 1) << run.simulatorOutput();
    }
}

// A constant table of 20 elements read whole in gpsim wherever it starts: a short entry (PCLATH<2:0>
// and ADDWF PCL,F) while the data stay within one 256-word block, the carry entry otherwise, after
// NOPs that move an entry which would end just short of a block end past it.
TEST_F(Pic14Output, ConstantTableEntriesReadEveryElementWhereverTheyStart) {
    constexpr uint16_t kNop = 0x0000;
    constexpr uint16_t kAddwfPcl = 0x0782;
    constexpr uint16_t kMovwfPcl = 0x0082;
    struct Case {
        uint32_t start;  // where the reserved words end and the table begins
        unsigned nops;
        bool shortEntry;
    } const cases[] = {
        {0x0E8, 0, true},  {0x0E9, 0, false}, {0x0F7, 0, false}, {0x0F8, 3, false}, {0x0F9, 2, false},
        {0x0FA, 1, false}, {0x0FB, 0, false}, {0x100, 0, true},  {0x1E8, 0, true},  {0x1E9, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        std::ostringstream source;
        source << "#device PIC16F877A\n#fuses HS,NOWDT,NOLVP\n#org 0x004, 0x" << std::hex << c.start - 1 << " {}\n"
               << "const int tab[20] = {1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20};\n"
                  "int sum, i, last, first;\n"
                  "void main() {\n"
                  "   sum = 0;\n"
                  "   for (i = 0; i < 20; i++) sum += tab[i];\n"
                  "   i = 19; last = tab[i]; i = 0; first = tab[i];\n"
                  "   while (1) ;\n"
                  "}\n";
        const std::string base = compile(source.str());
        const HexText hex = readHex(base + ".hex", false);
        for (unsigned k = 0; k < c.nops; ++k) EXPECT_EQ(wordAt(hex, c.start + k), kNop) << k;
        const uint32_t entry = c.start + c.nops;
        if (c.shortEntry) {
            EXPECT_EQ(wordAt(hex, entry + 3), kAddwfPcl);
        } else {
            EXPECT_EQ(wordAt(hex, entry + 6), kMovwfPcl);
            EXPECT_EQ(wordAt(hex, entry + 3), 0x3E00 | ((entry + 7) & 0xFF)) << "ADDLW of the data's low byte";
        }
        const uint32_t data = entry + (c.shortEntry ? 4 : 7);
        EXPECT_EQ(wordAt(hex, data), 0x3401) << "RETLW 1";
        EXPECT_EQ(wordAt(hex, data + 19), 0x3414) << "RETLW 20";
        const std::map<std::string, uint16_t> at = readSymbolAddresses(base + ".sym");
        const zul::testing::SimResult run = zul::testing::runCompiled(base + ".hex", "p16f877a", 20000);
        EXPECT_EQ(run.ram(at.at("sum")), 210) << run.simulatorOutput();
        EXPECT_EQ(run.ram(at.at("last")), 20);
        EXPECT_EQ(run.ram(at.at("first")), 1);
    }
}

// From level 7 a loop whose byte counter only counts the trips counts them down with DECFSZ and its
// test goes; a counter read after its loop
// keeps counting up, tested at the loop's end. Each level's image gives the same results in gpsim.
TEST_F(Pic14Output, ByteCountersCountDownFromLevelSeven) {
    const std::string source = R"(#device PIC16F877A
unsigned int8 sum, after;
void main() {
   unsigned int8 i;
   for (i = 0; i < 24; i++) sum += 3;
   for (i = 1; i != 10; i++) sum++;
   after = i;
   while (1) ;
}
)";
    const struct Case {
        const char* level;
        size_t countedDown;
    } cases[] = {{"+Y6", 0}, {"+Y7", 1}, {"+Y9", 1}, {"+Y=16", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const std::string base = compile(source, {c.level});
        const std::string listing = readFile(base + ".lst");
        size_t decfsz = 0;
        for (size_t at = listing.find("DECFSZ"); at != std::string::npos; at = listing.find("DECFSZ", at + 1)) ++decfsz;
        EXPECT_EQ(decfsz, c.countedDown) << listing;
        const std::map<std::string, uint16_t> at = readSymbolAddresses(base + ".sym");
        const zul::testing::SimResult run = zul::testing::runCompiled(base + ".hex", "p16f877a", 5000);
        EXPECT_EQ(run.ram(at.at("sum")), 81) << run.simulatorOutput();
        EXPECT_EQ(run.ram(at.at("after")), 10);
    }
}

// A switch's jump table holds GOTOs, which reach their own page only: it stands in the page of its
// function (which #org binds to page 1 here, leaving 48 words of the page free), where it runs; with
// 16 words left there the program is out of ROM rather than a table in page 0 jumping into it.
TEST_F(Pic14Output, SwitchJumpTableStaysInItsFunctionsPage) {
    std::string cases;
    for (int k = 0; k < 20; ++k)
        cases += "   case " + std::to_string(k) + ": x = " + std::to_string(3 * k + 1) + "; break;\n";
    auto program = [&](const char* org) {
        return std::string("#device PIC16F877A\n#fuses HS,NOWDT,NOLVP\nunsigned int8 a, b, done;\n#org ") + org +
               "\nunsigned int8 pick(unsigned int8 v) {\n   unsigned int8 x;\n   x = 0;\n   switch (v) {\n" + cases +
               "   }\n   return x;\n}\nvoid main() {\n   a = pick(17);\n   b = pick(2);\n   done = 1;\n   while (1) ;\n}\n";
    };
    const std::string base = compile(program("0x830, 0xFFF"));
    const std::map<std::string, uint16_t> at = readSymbolAddresses(base + ".sym");
    bool tableInPageOne = false;
    for (const std::string& line : readLines(base + ".sym")) {
        std::istringstream words(line);
        std::string address, name;
        if (words >> address >> name && name.rfind("@goto", 0) == 0)
            tableInPageOne = std::stoul(address, nullptr, 16) / 2 / 2048 == 1;
    }
    EXPECT_TRUE(tableInPageOne);
    const zul::testing::SimResult run = zul::testing::runCompiled(base + ".hex", "p16f877a", 20000);
    EXPECT_EQ(run.ram(at.at("a")), 52) << run.simulatorOutput();
    EXPECT_EQ(run.ram(at.at("b")), 7);
    EXPECT_EQ(run.ram(at.at("done")), 1);

    const std::string path = folder.write("full.c", program("0x810, 0xFFF"));
    EXPECT_NE(runZulc(path, {}, folder.file("full.out"), "+FM"), 0);
    EXPECT_NE(readFile(folder.file("full.err")).find("Out of ROM"), std::string::npos)
        << readFile(folder.file("full.err"));
}

// Under the debugger: the reset vector starts with a NOP, main ends in a loop instead of SLEEP, no
// code reaches the debugger's last 256 words, the scratch area keeps off the byte 0x70 the debugger
// keeps, the DEBUG fuse is on (bit 11 clear) and the forced NOLVP holds; the program still runs.
TEST_F(Pic14Output, DebuggerBuildLeavesTheDebuggerItsWordsRamAndFuse) {
    const std::string base = compile("#device PIC16F877A ICD=TRUE\n#fuses HS,NOWDT\n"
                                     "int a, b[10];\nlong c;\n"
                                     "void main() {\n   a = 3; c = a * 300; b[a] = 4;\n   while (1) ;\n}\n");
    const HexText hex = readHex(base + ".hex", false);
    EXPECT_EQ(wordAt(hex, 0), 0x0000);
    EXPECT_EQ(wordAt(hex, 1), 0x3000);
    EXPECT_EQ(wordAt(hex, 2), 0x008A);
    const uint16_t config = wordAt(hex, 0x2007);
    EXPECT_EQ(config & 0x0800, 0) << std::hex << config;
    EXPECT_EQ(config & 0x0080, 0) << std::hex << config;
    for (uint32_t a = 0; a < 0x2000; ++a) {
        EXPECT_NE(wordAt(hex, a), 0x0063) << "SLEEP at " << a;
        if (a >= 0x1F00) {
            EXPECT_EQ(wordAt(hex, a), 0xFFFF) << a;
        }
    }
    const std::map<std::string, uint16_t> at = readSymbolAddresses(base + ".sym");
    for (const auto& [name, address] : at) EXPECT_NE(address, 0x70) << name;
    const zul::testing::SimResult run = zul::testing::runCompiled(base + ".hex", "p16f877a", 20000);
    EXPECT_EQ(run.ramValue(at.at("c"), 2), 900u) << run.simulatorOutput();
    EXPECT_EQ(run.ram(at.at("b") + 3), 4);
}

// --- the PIC14000 -------------------------------------------------------------------------------

// The program words of a HEX image from 0 to the end of a part of `words` words.
std::vector<uint16_t> programWords(const HexText& hex, uint32_t words) {
    std::vector<uint16_t> program;
    for (uint32_t a = 0; a < words; ++a) program.push_back(wordAt(hex, a));
    return program;
}

bool holdsRun(const std::vector<uint16_t>& program, const std::vector<uint16_t>& run) {
    return std::search(program.begin(), program.end(), run.begin(), run.end()) != program.end();
}

// READ_CALIBRATION(n) keeps PCLATH in S1 (0x20), calls 0x7BF with PCLATH 0x0F, which lands on the
// ADDWF PCL,F the layout puts at 0xFBF, and so returns the RETLW at 0xFC0 + n; the calibration words
// hold no code. Run in gpsim as a 16F873, whose two pages, PCLATH and RAM are laid out alike, with
// a #rom line as the calibration extraction writes it in place of the factory calibration.
TEST_F(Pic14Output, Pic14000ReadsItsCalibrationWords) {
    const std::string base = compile("#include <14000.h>\n#fuses HS,NOWDT\n"
                                     "#rom 0x0FC0={0x3412,0x3456,0x3478,0x349A} // Kref= 1.2345678E+00\n"
                                     "int a, b, i;\n"
                                     "void main() {\n   i = 2;\n   a = read_calibration(1);\n"
                                     "   b = read_calibration(i);\n   while (1) ;\n}\n");
    const HexText hex = readHex(base + ".hex", false);
    EXPECT_EQ(wordAt(hex, 0xFBF), 0x0782);  // ADDWF PCL,F
    EXPECT_EQ(wordAt(hex, 0xFC1), 0x3456);
    for (uint32_t a = 0xFC4; a < 0x1000; ++a) EXPECT_EQ(wordAt(hex, a), 0xFFFF) << a;
    // MOVF PCLATH,W; MOVWF S1; MOVLW 0x0F; MOVWF PCLATH; MOVLW 1; CALL 0x7BF; MOVWF S2; MOVF S1,W;
    // MOVWF PCLATH; MOVF S2,W.
    const std::vector<uint16_t> program = programWords(hex, 0x1000);
    EXPECT_TRUE(holdsRun(program, {0x080A, 0x00A0, 0x300F, 0x008A, 0x3001, 0x27BF, 0x00A1, 0x0820, 0x008A, 0x0821}));
    const std::map<std::string, uint16_t> at = readSymbolAddresses(base + ".sym");
    const zul::testing::SimResult run = zul::testing::runCompiled(base + ".hex", "p16f873", 2000);
    EXPECT_EQ(run.ram(at.at("a")), 0x56) << run.simulatorOutput();
    EXPECT_EQ(run.ram(at.at("b")), 0x78) << run.simulatorOutput();
}

// The A/D built-ins of the PIC14000's slope converter: SETUP_ADC_PORTS and SETUP_ADC merge into
// the low and high nibbles of ADCON1 (0x9F), SET_ADC_CHANNEL into ADCON0's bits 7:4, READ_ADC
// discharges, waits 250 us, lets the capacitor charge and takes ADCAPH:ADCAPL (0xFFFF on an
// overflow of the A/D timer). The listing holds what gpdasm reads for the part.
TEST_F(Pic14Output, Pic14000AnalogBuiltinsDriveTheSlopeConverter) {
    const std::string base =
        compile("#include <14000.h>\n#fuses HS,NOWDT\n#use delay(clock=4000000)\n"
                "int16 v;\nint c;\n"
                "void main() {\n   setup_adc_ports(5);\n   setup_adc(0x30);\n"
                "   set_adc_channel(3);\n   set_adc_channel(c);\n   v = read_adc();\n   while (1) ;\n}\n");
    const std::vector<uint16_t> program = programWords(readHex(base + ".hex", false), 0x1000);
    EXPECT_TRUE(holdsRun(program, {0x081F, 0x39F0, 0x3805, 0x009F}));  // ADCON1 := ADCON1 & 0xF0 | 5
    EXPECT_TRUE(holdsRun(program, {0x081F, 0x390F, 0x3830, 0x009F}));  // ADCON1 := ADCON1 & 0x0F | 0x30
    // MOVLW 3 << 4; BCF STATUS,RP0; MOVWF S2; ADCON0 := ADCON0 & 0x0F | S2.
    EXPECT_TRUE(holdsRun(program, {0x3030, 0x1283, 0x00A1, 0x081F, 0x390F, 0x0421, 0x009F}));
    EXPECT_TRUE(holdsRun(program, {0x128F, 0x100F}));  // BCF SLPCON,REFOFF; BCF SLPCON,ADOFF
    EXPECT_TRUE(holdsRun(program, {0x100C, 0x108C}));  // BCF PIR1,OVFIF; BCF PIR1,ADCIF
    EXPECT_TRUE(holdsRun(program, {0x109F, 0x180C}));  // BCF ADCON0,ADRST; BTFSC PIR1,OVFIF
    EXPECT_TRUE(holdsRun(program, {0x1C8C}));          // BTFSS PIR1,ADCIF
    EXPECT_TRUE(holdsRun(program, {0x0815}));          // MOVF ADCAPL,W
    EXPECT_GT(expectListingAsGpdasmReads(base, zul::testing::gpdasmMnemonics(base + ".hex", "p14000")).first, 40u);

    // Without #use delay the 250 us wait cannot be made.
    const std::string path =
        folder.write("prog.c", "#include <14000.h>\nint16 v;\nvoid main() {\n   v = read_adc();\n}\n");
    EXPECT_NE(runZulc(path, {"-D"}, folder.file("zulc.out"), "+FM"), 0);
    EXPECT_NE(readFile(folder.file("prog.err")).find("#USE DELAY"), std::string::npos)
        << readFile(folder.file("prog.err"));
}

// The PIC14000's I2C unit has two pin pairs, chosen by MISC (0x9E) bit 4: set for SCL on D0 and SDA on
// D1, clear for C6 and C7; its slave takes the pair at start-up (BSF/BCF 0x1E,4 in bank 1). C3/C4,
// the other parts' pair, is no hardware pair of its.
TEST_F(Pic14Output, Pic14000SelectsItsI2cPinPair) {
    struct Case {
        const char* pins;
        std::vector<uint16_t> absent, present;
    } const cases[] = {
        {"sda=PIN_D1, scl=PIN_D0", {0x121E}, {0x161E}},
        {"sda=PIN_C7, scl=PIN_C6", {0x161E}, {0x121E}},
        {"sda=PIN_C4, scl=PIN_C3", {0x161E, 0x121E}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pins);
        const std::string base = compile(std::string("#include <14000.h>\n#use delay(clock=4000000)\n"
                                                     "#use i2c(slave, address=0xA0, ") +
                                         c.pins + ")\nint v;\nvoid main() {\n   v = i2c_read();\n   while (1) ;\n}\n");
        const std::vector<uint16_t> program = programWords(readHex(base + ".hex", false), 0x1000);
        for (uint16_t word : c.present) EXPECT_TRUE(holdsRun(program, {word})) << std::hex << word;
        for (uint16_t word : c.absent) EXPECT_FALSE(holdsRun(program, {word})) << std::hex << word;
    }
}

// READ_CALIBRATION is the PIC14000's alone: on another part it is an unknown function.
TEST_F(Pic14Output, ReadCalibrationIsUnknownOnOtherParts) {
    const std::string path =
        folder.write("prog.c", "#device PIC16F877A\nint a;\nvoid main() {\n   a = read_calibration(1);\n}\n");
    EXPECT_NE(runZulc(path, {"-D"}, folder.file("zulc.out"), "+FM"), 0);
    const std::string errors = readFile(folder.file("prog.err"));
    EXPECT_NE(errors.find("Undefined identifier   read_calibration"), std::string::npos) << errors;
}

// Part facts no record of the staged database has, given to a 16F877A or 16F88 of a database of the
// test's own: erratum 7 keeps code out of 0x800..0x807; device 14000 gets its two ROM bytes; a part of
// two pages on its internal oscillator loads its calibration on the way from reset to main.
class Pic14PartFacts : public Pic14Output {
protected:
    std::string compileFor(const TestPart& part, const std::string& source) {
        CompileRequest request;
        request.compilerDirectory = writeInstallFolder(folder.file("install"), {part}, true);
        request.source = folder.write("facts.c", source);
        request.hexKind = 0;
        const CompileReply reply = CompilerLibrary("qoe").compile(request);
        EXPECT_EQ(reply.status, 147) << reply.firstErrorText;
        return folder.file("facts");
    }
};

TEST_F(Pic14PartFacts, SkippedWordsOfTheErratumHoldNoCode) {
    TestPart part{"PIC16F877A", 1, 877, 0x877A};
    part.edit = [](DEVICE_RECORD& record) { record.set(device_field::errata, 1u << 7); };
    const std::string base = compileFor(part, "#device PIC16F877A\n#org 0x004, 0x7FF {}\n"
                                              "int a;\nvoid main() {\n   a = 0x5A;\n   while (1) ;\n}\n");
    const HexText hex = readHex(base + ".hex", false);
    for (uint32_t a = 0x800; a <= 0x807; ++a) EXPECT_EQ(wordAt(hex, a), 0xFFFF) << a;
    EXPECT_NE(wordAt(hex, 0x808), 0xFFFF);
    EXPECT_EQ(wordAt(hex, 0), 0x3008) << "main in page 1";
    const zul::testing::SimResult run = zul::testing::runCompiled(base + ".hex", "p16f877a", 2000);
    EXPECT_EQ(run.ram(readSymbolAddresses(base + ".sym").at("a")), 0x5A) << run.simulatorOutput();
}

TEST_F(Pic14PartFacts, Device14000GetsItsTwoRomBytes) {
    const std::string program = "#device PIC16F877A\nint a;\nvoid main() {\n   a = 7;\n   while (1) ;\n}\n";
    const HexText plain = readHex(compileFor({"PIC16F877A", 1, 877, 0x877A}, program) + ".hex", false);
    EXPECT_EQ(plain.bytes.count(8062), 0u);
    const std::string base = compileFor({"PIC16F877A", 1, 14000, 0x877A}, program);
    const HexText hex = readHex(base + ".hex", false);
    EXPECT_EQ(hex.bytes.at(8062), 0x82);
    EXPECT_EQ(hex.bytes.at(8063), 0x07);
    const zul::testing::SimResult run = zul::testing::runCompiled(base + ".hex", "p16f877a", 2000);
    EXPECT_EQ(run.ram(readSymbolAddresses(base + ".sym").at("a")), 7) << run.simulatorOutput();
}

TEST_F(Pic14PartFacts, TwoPagePartLoadsItsCalibrationBeforeMain) {
    TestPart part{"PIC16F88", 1, 88, 0x088A};
    part.edit = [](DEVICE_RECORD& record) { record.set(device_field::osccal_location, 0x90); };
    const std::string base =
        compileFor(part, "#device PIC16F88\n#fuses INTRC_IO,NOWDT,NOLVP\n"
                         "#rom 0xFFF = {0x3425}\n"
                         "int a;\n#org 0x800, 0x8FF\nvoid main() {\n   a = 9;\n   while (1) ;\n}\n");
    const HexText hex = readHex(base + ".hex", false);
    std::vector<uint16_t> program;
    for (uint32_t a = 0; a < 0x1000; ++a) program.push_back(wordAt(hex, a));
    // MOVLW 0x0F; MOVWF PCLATH; CALL 0x7FF; BSF STATUS,RP0; MOVWF OSCCAL; BCF STATUS,RP0; MOVLW 8;
    // MOVWF PCLATH; GOTO main.
    const std::vector<uint16_t> calibration{0x300F, 0x008A, 0x27FF, 0x1683, 0x0090, 0x1283, 0x3008, 0x008A, 0x2800};
    EXPECT_NE(std::search(program.begin(), program.end(), calibration.begin(), calibration.end()), program.end());
    EXPECT_EQ(wordAt(hex, 0), 0x3000);
    const zul::testing::SimResult run = zul::testing::runCompiled(base + ".hex", "p16f88", 2000);
    EXPECT_EQ(run.ram(0x90) & 0x3F, 0x25) << run.simulatorOutput();
    EXPECT_EQ(run.ram(readSymbolAddresses(base + ".sym").at("a")), 9);
}

// The reset vector and the page bits of calls, read from the image.
LayoutCase pic14Layout(const char* name, const std::string& source, std::vector<std::pair<uint32_t, uint16_t>> words,
                       std::vector<uint16_t> sequence = {}, std::vector<uint16_t> absent = {}) {
    return {name, "+FM", 0x2000, source, std::move(words), std::move(sequence), std::move(absent)};
}

INSTANTIATE_TEST_SUITE_P(
    Pic14, Layout,
    ::testing::Values(
        // MOVLW 0; MOVWF PCLATH; GOTO main; NOP.
        pic14Layout("ResetVector", "#device PIC16F877A\nint a;\nvoid main() { a = 1; }\n",
                    {{0, 0x3000}, {1, 0x008A}, {2, 0x2804}, {3, 0x0000}}),
        // main placed in page 1: the reset MOVLW loads 8.
        pic14Layout("MainInPageOne", "#device PIC16F877A\nint a;\n#org 0x800, 0x8FF\nvoid main() { a = 1; }\n",
                    {{0, 0x3008}, {2, 0x2800}}),
        // A call from page 0 to page 1 of a two-page part: BSF PCLATH,3; CALL f; BCF PCLATH,3.
        pic14Layout("CallToPageOne",
                    "#device PIC16F648A\nint a;\n#org 0x800, 0x8FF\nvoid f() { a = 2; }\nvoid main() { f(); f(); }\n",
                    {}, {0x158A, 0x2000, 0x118A}),
        // A call within the page sets no page bit.
        pic14Layout("CallWithinPage", "#device PIC16F648A\nint a;\nvoid f() { a = 2; }\nvoid main() { f(); f(); }\n",
                    {}, {}, {0x158A, 0x118A, 0x160A, 0x120A}),
        // A timer-0 handler clears T0IF (BCF INTCON,2) before its jump to the exit; with NOCLEAR it
        // does not.
        pic14Layout("HandlerClearsItsFlag",
                    "#device PIC16F877A\nint a;\n#int_timer0\nvoid t() { a++; }\nvoid main() { a = 1; }\n", {},
                    {0x110B}),
        pic14Layout("NoclearHandlerLeavesItsFlag",
                    "#device PIC16F877A\nint a;\n#int_timer0 NOCLEAR\nvoid t() { a++; }\nvoid main() { a = 1; }\n", {},
                    {}, {0x110B}),
        // #rom data at word addresses: two bytes a value, a string one word a character.
        pic14Layout("RomWords", "#device PIC16F877A\n#rom 0x100 = {\"AB\"}\n#rom 0x2100 = {1, 2}\nvoid main() {}\n",
                    {{0x100, 0x0041}, {0x101, 0x0042}, {0x102, 0x0000}, {0x2100, 0x0001}, {0x2101, 0x0002}})),
    caseName<LayoutCase>);

}  // namespace
}  // namespace zul::compiler::test
