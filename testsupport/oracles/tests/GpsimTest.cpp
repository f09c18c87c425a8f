// The simulator harness: programs assembled by gpasm run in gpsim, and what they left in RAM and
// sent over the UART is read back. Also the parsing of gpsim's output and the failure cases.
#include "Gpsim.h"
#include "GpsimAddwfFault.h"
#include "Gputils.h"
#include "HexFile.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace zul::testing {
namespace {

const char* const kHeader = "        processor 18f452\n"
                            "        #include <p18f452.inc>\n"
                            "        config WDT=OFF, OSC=HS, LVP=OFF\n"
                            "        org 0\n";

// Writes known values into the access bank, into banks 1 and 3 through BSR, and 16 bytes at
// 0x2F8..0x307 (across a bank boundary) through FSR0, then waits.
const char* const kRamProgram = "        movlw 0x2a\n"
                                "        movwf 0x20, a\n"
                                "        movlw 0x55\n"
                                "        movwf 0x7f, a\n"
                                "        movlb 1\n"
                                "        movlw 0x99\n"
                                "        movwf 0x80, b\n"
                                "        movlb 3\n"
                                "        setf 0x3ff & 0xff, b\n"
                                "        lfsr 0, 0x2f8\n"
                                "        movlw 0x10\n"
                                "store:  movwf POSTINC0, a\n"
                                "        decfsz WREG, w, a\n"
                                "        bra store\n"
                                "done:   bra done\n"
                                "        end\n";

// Sends "Hi!\r\n" through the UART, waiting for TXIF before each byte.
const char* const kUartProgram = "        movlw 25\n"
                                 "        movwf SPBRG, a\n"
                                 "        movlw 0x24\n"
                                 "        movwf TXSTA, a\n"
                                 "        bsf RCSTA, SPEN, a\n"
                                 "        clrf TBLPTRU, a\n"
                                 "        movlw high text\n"
                                 "        movwf TBLPTRH, a\n"
                                 "        movlw low text\n"
                                 "        movwf TBLPTRL, a\n"
                                 "next:   tblrd*+\n"
                                 "        movf TABLAT, w, a\n"
                                 "        bz done\n"
                                 "wait:   btfss PIR1, TXIF, a\n"
                                 "        bra wait\n"
                                 "        movwf TXREG, a\n"
                                 "        bra next\n"
                                 "done:   bra done\n"
                                 "text:   db \"Hi!\", 0x0d, 0x0a, 0\n"
                                 "        end\n";

std::filesystem::path assemble(const ScratchFolder& folder, const char* body, const std::string& name) {
    return assembleWithGpasm(std::string(kHeader) + body, "p18f452", folder.path(), name);
}

TEST(Gpsim, ReadsBackWhatAProgramWroteToRam) {
    ScratchFolder folder;
    SimResult r = runHex(assemble(folder, kRamProgram, "ram"), "p18f452", 5000);
    EXPECT_EQ(r.ram(0x020), 0x2A);
    EXPECT_EQ(r.ram(0x07F), 0x55);
    EXPECT_EQ(r.ram(0x180), 0x99);
    EXPECT_EQ(r.ram(0x3FF), 0xFF);
    for (uint16_t i = 0; i < 16; ++i) EXPECT_EQ(r.ram(0x2F8 + i), 0x10 - i) << "at " << std::hex << 0x2F8 + i;
    EXPECT_EQ(r.ram(0x308), 0x00);
    EXPECT_EQ(r.ramValue(0x2FE, 4), 0x0708090Au);  // low byte first, across the bank boundary
    EXPECT_EQ(r.ram(0xFE0), 3);                    // BSR as the program left it
    EXPECT_FALSE(r.tryRam(0x600));                 // the 18F452 has no RAM there
    EXPECT_THROW(r.ram(0x600), std::out_of_range);
    EXPECT_TRUE(r.uartText().empty());
}

// gpsim 0.31's fault that the random-program runner marks: ADDWF on an indirect register takes the
// byte of the previous indirect access, and with W as destination does not step the pointer. The
// same add through MOVF and ADDWF of INDF0 after the step is right. Should a later gpsim fix it,
// this test fails and the marker (RandomProgramCheck) can go.
TEST(Gpsim, AddwfOnAnIndirectRegisterUsesThePreviousAccess) {
    const char* const program = "        lfsr 0, 0x20\n"
                                "        movlw 0x11\n"
                                "        movwf 0x20, a\n"
                                "        movlw 0x22\n"
                                "        movwf 0x21, a\n"
                                "        movlw 0x80\n"
                                "        addwf PREINC0, w, a\n"  // the chip: FSR0 0x21, W 0x22 + 0x80
                                "        movwf 0x30, a\n"
                                "        movff FSR0L, 0x31\n"
                                "        lfsr 0, 0x20\n"
                                "        movlw 0x80\n"
                                "        movf PREINC0, f, a\n"
                                "        addwf INDF0, w, a\n"
                                "        movwf 0x32, a\n"
                                "        movff FSR0L, 0x33\n"
                                "done:   bra done\n"
                                "        end\n";
    ScratchFolder folder;
    SimResult r = runHex(assemble(folder, program, "addwf"), "p18f452", 2000);
    EXPECT_EQ(r.ram(0x30), 0x91);  // 0x11 + 0x80: the byte before the step
    EXPECT_EQ(r.ram(0x31), 0x20);  // not stepped
    EXPECT_EQ(r.ram(0x32), 0xA2);
    EXPECT_EQ(r.ram(0x33), 0x21);
}

// Which ADDWF forms gpsim 0.31 runs otherwise than the chip, each after the pointer set-up that
// decides it, and that firstGpsimAddwfFault finds exactly those in the image (the random-program
// runner excuses a wrong result only there). RAM 0x20..0x22 holds 0x11, 0x22, 0x33 and W is 1 before
// the instruction; W, the pointer's low byte and the three bytes afterwards are compared with what
// the chip computes.
TEST(Gpsim, AddwfOnIndirectRegistersRunsWrongOnlyInItsKnownForms) {
    struct Case {
        const char* setup;
        const char* instruction;
        unsigned pointer;               // the FSR whose low byte is read back
        uint8_t w, fsr, b20, b21, b22;  // the chip's
        bool gpsimWrong;
    };
    const Case cases[] = {
        // The first access after a pointer write: right in either destination, POSTINC/POSTDEC into F.
        {"lfsr 0, 0x21", "addwf INDF0, w, a", 0, 0x23, 0x21, 0x11, 0x22, 0x33, false},
        {"lfsr 0, 0x21", "addwf INDF0, f, a", 0, 0x01, 0x21, 0x11, 0x23, 0x33, false},
        {"lfsr 0, 0x21", "addwf POSTINC0, f, a", 0, 0x01, 0x22, 0x11, 0x23, 0x33, false},
        {"lfsr 0, 0x21", "addwf POSTDEC0, f, a", 0, 0x01, 0x20, 0x11, 0x23, 0x33, false},
        {"lfsr 0, 0x21", "addwf PLUSW0, w, a", 0, 0x34, 0x21, 0x11, 0x22, 0x33, false},
        // POSTINC/POSTDEC into W: the pointer is not stepped.
        {"lfsr 0, 0x21", "addwf POSTINC0, w, a", 0, 0x23, 0x22, 0x11, 0x22, 0x33, true},
        {"lfsr 0, 0x21", "addwf POSTDEC0, w, a", 0, 0x23, 0x20, 0x11, 0x22, 0x33, true},
        // PREINC: the byte before the step is added (and into W the pointer is not stepped).
        {"lfsr 0, 0x21", "addwf PREINC0, w, a", 0, 0x34, 0x22, 0x11, 0x22, 0x33, true},
        {"lfsr 0, 0x21", "addwf PREINC0, f, a", 0, 0x01, 0x22, 0x11, 0x22, 0x34, true},
        // After an access through POSTINC/POSTDEC: the byte before that step, even through INDF.
        {"lfsr 0, 0x20\n movf POSTINC0, w, a", "addwf INDF0, w, a", 0, 0x23, 0x21, 0x11, 0x22, 0x33, true},
        {"lfsr 0, 0x20\n movf POSTINC0, w, a", "addwf POSTINC0, f, a", 0, 0x01, 0x22, 0x11, 0x23, 0x33, true},
        {"lfsr 0, 0x22\n movf POSTDEC0, w, a", "addwf INDF0, f, a", 0, 0x01, 0x21, 0x11, 0x23, 0x33, true},
        {"lfsr 1, 0x20\n movf POSTINC1, w, a", "addwf INDF1, w, a", 1, 0x23, 0x21, 0x11, 0x22, 0x33, true},
        // An access through another pointer in between changes nothing.
        {"lfsr 0, 0x20\n movf POSTINC0, w, a\n lfsr 1, 0x22\n movf POSTINC1, w, a", "addwf INDF0, w, a", 0, 0x23, 0x21,
         0x11, 0x22, 0x33, true},
        // An access through INDF, PLUSW or PREINC, or a write of the pointer, in between: right again.
        {"lfsr 0, 0x20\n movf POSTINC0, w, a\n movf INDF0, w, a", "addwf INDF0, w, a", 0, 0x23, 0x21, 0x11, 0x22, 0x33,
         false},
        {"lfsr 0, 0x20\n movf PREINC0, w, a", "addwf INDF0, w, a", 0, 0x23, 0x21, 0x11, 0x22, 0x33, false},
        {"lfsr 0, 0x20\n movf POSTINC0, w, a\n movlw 0x21\n movwf FSR0L, a", "addwf INDF0, w, a", 0, 0x23, 0x21, 0x11,
         0x22, 0x33, false},
        // ADDWFC reads the right byte there.
        {"lfsr 0, 0x20\n movf POSTINC0, w, a", "addwfc INDF0, w, a", 0, 0x23, 0x21, 0x11, 0x22, 0x33, false},
    };
    for (const Case& c : cases) {
        std::string program = "        movlw 0x11\n        movwf 0x20, a\n        movlw 0x22\n        movwf 0x21, a\n"
                              "        movlw 0x33\n        movwf 0x22, a\n";
        program += std::string("        ") + c.setup + "\n        movlw 0x01\n";
        if (std::string(c.instruction).starts_with("addwfc")) program += "        bcf STATUS, C, a\n";
        program += std::string("        ") + c.instruction + "\n        movwf 0x30, a\n        movff FSR" +
                   std::to_string(c.pointer) + "L, 0x31\ndone:   bra done\n        end\n";
        ScratchFolder folder;
        const std::filesystem::path hex = assemble(folder, program.c_str(), "addwf");
        const SimResult r = runHex(hex, "p18f452", 2000);
        const bool asTheChip = r.ram(0x30) == c.w && r.ram(0x31) == c.fsr && r.ram(0x20) == c.b20 &&
                               r.ram(0x21) == c.b21 && r.ram(0x22) == c.b22;
        const std::string what = std::string(c.setup) + "; " + c.instruction;
        EXPECT_EQ(asTheChip, !c.gpsimWrong) << what;
        EXPECT_EQ(hasGpsimAddwfFault(readHex(hex)), c.gpsimWrong) << what;
    }
}

TEST(Gpsim, CapturesUartOutput) {
    ScratchFolder folder;
    SimResult r = runHex(assemble(folder, kUartProgram, "uart"), "p18f452", 20000);
    EXPECT_EQ(r.uartText(), "Hi!\r\n");
}

TEST(Gpsim, RunsImagesThatStartWithCommentLines) {
    ScratchFolder folder;
    std::filesystem::path hex = assemble(folder, kRamProgram, "ram");
    std::ifstream in(hex);
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::path commented = folder.path() / "commented.hex";
    std::ofstream(commented) << ";a comment line before the data\n;and another\n" << body;
    EXPECT_EQ(runHex(commented, "p18f452", 5000).ram(0x020), 0x2A);
}

TEST(Gpsim, ParsesRegisterDumpRowsAndTheWriteLog) {
    const std::string output = "**gpsim>        00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f\n"
                               "0020:  2a 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d ff    *...............\n"
                               "0f80:  00 00 00 00 00 -- -- -- -- 00 00 00 00 00 -- --    ................\n"
                               "ffffffff PC      = 1a   fd8 status  = 00   fe8 W       = 00\n";
    const std::string log = "0x0000000000000011 p18f452 0x0024 0x6EAD movwf\ttxreg\n"
                            "  Read: 0x0048 from W(0x0FE8)\n"
                            "  Wrote: 0x0048 to txreg(0x0FAD) was 0x0000\n"
                            "  Wrote: 0x0024 to txsta(0x0FAC) was 0x0026\n"
                            "  Wrote: 0x0069 to txreg(0x0FAD) was 0x0048\n";
    SimResult r = SimResult::parse(output, log, "txreg");
    EXPECT_TRUE(r.hasRegisterDump());
    EXPECT_EQ(r.ram(0x20), 0x2A);
    EXPECT_EQ(r.ram(0x2F), 0xFF);
    EXPECT_EQ(r.ramValue(0x21, 2), 0x0100u);
    EXPECT_EQ(r.ram(0xF84), 0x00);
    EXPECT_FALSE(r.tryRam(0xF85));  // "--": not implemented
    EXPECT_FALSE(r.tryRam(0x30));   // not shown
    EXPECT_EQ(r.uartText(), "Hi");
    ASSERT_EQ(r.writes().size(), 3u);
    EXPECT_EQ(r.writes()[1].name, "txsta");
    EXPECT_EQ(r.writes()[1].address, 0xFAC);
    EXPECT_EQ(r.writes()[1].value, 0x24);
    EXPECT_EQ(r.writes()[2].cycle, 0x11u);
    EXPECT_EQ(SimResult::parse(output, log, "").uartText(), "");  // no UART register: only the log
    EXPECT_FALSE(SimResult::parse("no dump here\n", "", "txreg").hasRegisterDump());
}

TEST(Gpsim, RefusedRunsFailLoudly) {
    ScratchFolder folder;
    std::filesystem::path hex = assemble(folder, kRamProgram, "ram");
    EXPECT_THROW(runHex(hex, "p18fnosuchpart", 1000), ToolError);
    EXPECT_THROW(runHex(folder.path() / "missing.hex", "p18f452", 1000), ToolError);
    std::filesystem::path broken = folder.path() / "broken.hex";
    std::ofstream(broken) << "this is no HEX file\n";
    EXPECT_THROW(runHex(broken, "p18f452", 1000), ToolError);
}

TEST(Gpsim, MissingSimulatorFailsLoudly) {
    ScratchFolder folder;
    std::filesystem::path hex = assemble(folder, kRamProgram, "ram");
    std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", folder.path().c_str(), 1);  // a folder without gpsim
    try {
        runHex(hex, "p18f452", 1000);
        ADD_FAILURE() << "a run without gpsim did not fail";
    } catch (const ToolError& e) {
        EXPECT_NE(std::string(e.what()).find("gpsim is not installed"), std::string::npos) << e.what();
    }
    setenv("PATH", savedPath.c_str(), 1);
}

TEST(ToolRun, StopsAProgramThatOutlivesItsLimit) {
    ScratchFolder folder;
    try {
        runTool({"sleep", "60"}, folder.path(), std::chrono::milliseconds(200));
        ADD_FAILURE() << "the time limit was not enforced";
    } catch (const ToolError& e) {
        EXPECT_NE(std::string(e.what()).find("did not finish"), std::string::npos) << e.what();
    }
}

TEST(ToolRun, ReturnsExitStatusAndOutput) {
    ScratchFolder folder;
    ToolRun run = runTool({"sh", "-c", "echo out; echo err >&2; exit 3"}, folder.path(), std::chrono::seconds(30));
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_EQ(run.output, "out\nerr\n");
    EXPECT_THROW(runTool({"zul-no-such-program"}, folder.path(), std::chrono::seconds(5)), ToolError);
}

}  // namespace
}  // namespace zul::testing
