// C-line stepping on the emulated unit, through the USB build, on the real clock, for a PIC18 and a
// 14-bit part: a program as the new-project wizard writes it (its #fuses line says NODEBUG, the
// debugger's build turns the fuse on), a breakpoint on a loop line that calls a function and prints,
// then twenty Steps and Step Overs in a row. Each ends on a source line with the current-line marker
// shown (on the PIC18 one of them skips over a two-word GOTO and stops on its second word on the
// way), the printf line is stepped over, a function's return steps back to its caller's line, and
// the Stack and a watch show the right frames and values, with the user stream on and off. Two printf
// lines share the compiler's conversion routine, which the listing shows under the first: a
// breakpoint on the first stops at the line's own code, and a halt inside that routine or inside a
// multiply routine entered by GOTO shows the line that called it.
#include "DebugController.h"
#include "DebugTargetAccess.h"
#include "IniFile.h"
#include "RamLogic.h"
#include "SessionFakes.h"
#include "StackLogic.h"
#include "TempFolder.h"
#include "UnitProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

using namespace zul;

namespace {

const char kProgram[] = "#include <PART.h>\n"                             // 1
                        "#device ICD=TRUE\n"                              // 2
                        "#fuses HS,NOWDT,NOPROTECT,NOLVP,NODEBUG\n"       // 3
                        "#use delay(clock=20000000)\n"                    // 4
                        "#use rs232(baud=9600,xmit=PIN_C6,rcv=PIN_C7)\n"  // 5
                        "\n"                                              // 6
                        "int8 count, total;\n"                            // 7
                        "\n"                                              // 8
                        "#separate\n"                                     // 9
                        "int8 twice(int8 v) {\n"                          // 10
                        "   int8 r;\n"                                    // 11
                        "   r = v * 2;\n"                                 // 12
                        "   return r;\n"                                  // 13
                        "}\n"                                             // 14
                        "\n"                                              // 15
                        "int8 both(int8 a) {\n"                           // 16
                        "   int8 s;\n"                                    // 17
                        "   s = twice(a);\n"                              // 18
                        "   s = s + twice(count);\n"                      // 19
                        "   return s;\n"                                  // 20
                        "}\n"                                             // 21
                        "\n"                                              // 22
                        "void main() {\n"                                 // 23
                        "   count = 3;\n"                                 // 24
                        "   while (TRUE) {\n"                             // 25
                        "      total = both(count);\n"                    // 26
                        "      printf(\"%u\\r\\n\", total);\n"            // 27
                        "      if (count < 200)\n"                        // 28
                        "         count++;\n"                             // 29
                        "   }\n"                                          // 30
                        "}\n";                                            // 31

// A debug session of the program on the part, the Stack window's logic beside it.
struct SteppingSession {
    zul::testing::TempFolder folder;
    std::unique_ptr<drv::testing::UnitProcess> unit;
    zul::testing::RecordingHost host;
    zul::testing::RecordingEditors editors;
    ControllerTargetAccess access;
    RamLogic ram{access};
    StackLogic stack{access, &ram};
    ConfigureLogic configure;
    std::unique_ptr<DebugController> controller;
    std::string source;

    SteppingSession(const std::string& part, const std::string& compiler, bool userStream,
                    const std::string& text = kProgram) {
        std::string program = text;
        program.replace(program.find("PART"), 4, part.substr(3));
        std::ofstream(folder / "stepping.c") << program;
        const std::string base = zul::testing::CompileForSession(folder, folder / "stepping.c", compiler + " +DC");
        if (base.empty()) throw std::runtime_error("zulc failed");
        source = base + ".c";
        unit = std::make_unique<drv::testing::UnitProcess>(
            std::vector<std::string>{"--usb", folder / "unit.sock", "--part", part});
        setenv("ZULICD_USB_EMULATOR", unit->path().c_str(), 1);
        const std::string library = folder / "zultvku.so";  // a private copy: the transport is chosen once
        std::filesystem::copy_file(ZUL_STAGE_DIR "/dll/zultvku.so", library);
        editors.base = base;
        editors.choice = 4;  // COFF asked for; the compile wrote the expanded .cod, which is read
        DebugSeams s = zul::testing::StagedSessionSeams(folder / "qev.ini");
        s.setRamTop = [this](int top) { ram.SetRamTop(top); };
        s.invalidateRam = [this] { ram.InvalidateRam(); };
        IniFile ini(s.iniPath);
        ini.writeString("TVK-USB", "USERSTREAM_ENABLED", userStream ? "True" : "False");
        ini.save();
        configure.SetDebuggers({library}, {"TVK-USB"}, ini);
        controller = std::make_unique<DebugController>(host, editors, configure, s);
        access.SetController(controller.get());
        controller->SetRamService(&ram);
    }
    std::string lastError() const { return host.errors.empty() ? "" : host.errors.back(); }
    // The Stack window's lines joined with " | ".
    std::string frames() {
        stack.Refresh();
        std::string text;
        for (const std::string& line : stack.Lines()) text += (text.empty() ? "" : " | ") + line;
        return text;
    }
    std::string watch(const std::string& expression) {
        std::string value;
        return controller->EvaluateForHint(expression, value) ? value : "ERROR";
    }
    // Starts the session, sets a breakpoint on `line` and runs to it.
    void runToBreak(int line) {
        DebugController& c = *controller;
        c.StartSession();
        ASSERT_EQ(c.State(), 3) << lastError();
        ASSERT_TRUE(ram.SessionStarted());
        editors.active = source;
        c.ToggleBreakAt(source, line);
        c.Run();
        ASSERT_EQ(c.CurrentLine(), line) << lastError();
        ASSERT_EQ(editors.lines[source], line);
    }
};

struct Stepping : ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(Stepping, TwentyStepsEndOnSourceLinesWithTheirFramesAndValues) {
    SteppingSession session(GetParam().first, GetParam().second, true);
    session.runToBreak(26);
    DebugController& c = *session.controller;
    EXPECT_EQ(session.frames(), "main() prog.c:26");
    struct Expect {
        char command;  // 'S' Step, 'O' Step Over
        int line;
        const char* frames;
        const char* watch = nullptr;  // expression = value at that line
    };
    const Expect steps[] = {
        {'S', 18, "both(a=3) prog.c:18 | main() prog.c:26"},
        {'S', 12, "twice(v=3) prog.c:12 | both(a=3) prog.c:18 | main() prog.c:26"},
        {'S', 13, "twice(v=3) prog.c:13 | both(a=3) prog.c:18 | main() prog.c:26", "r=6"},
        {'S', 14, "twice(v=3) prog.c:14 | both(a=3) prog.c:18 | main() prog.c:26"},
        {'S', 18, "both(a=3) prog.c:18 | main() prog.c:26"},  // the return: back on the call's line
        {'S', 19, "both(a=3) prog.c:19 | main() prog.c:26", "s=6"},
        {'S', 12, "twice(v=3) prog.c:12 | both(a=3) prog.c:19 | main() prog.c:26"},
        {'O', 13, "twice(v=3) prog.c:13 | both(a=3) prog.c:19 | main() prog.c:26"},
        {'O', 14, "twice(v=3) prog.c:14 | both(a=3) prog.c:19 | main() prog.c:26"},
        {'O', 19, "both(a=3) prog.c:19 | main() prog.c:26"},
        {'O', 20, "both(a=3) prog.c:20 | main() prog.c:26", "s=12"},
        {'O', 21, "both(a=3) prog.c:21 | main() prog.c:26"},  // the return, on its closing brace
        {'O', 26, "main() prog.c:26"},
        {'O', 27, "main() prog.c:27", "total=12"},
        {'O', 28, "main() prog.c:28"},  // over the printf line and its waits for the UART
        {'S', 29, "main() prog.c:29"},  // PIC18: the BTFSS skips the two-word GOTO
        {'S', 30, "main() prog.c:30", "count=4"},
        {'S', 26, "main() prog.c:26"},
        {'S', 18, "both(a=4) prog.c:18 | main() prog.c:26"},
        {'S', 12, "twice(v=4) prog.c:12 | both(a=4) prog.c:18 | main() prog.c:26"},
    };
    int n = 0;
    for (const Expect& e : steps) {
        SCOPED_TRACE("command " + std::to_string(++n) + " " + e.command + " to line " + std::to_string(e.line));
        if (e.command == 'S')
            c.Step();
        else
            c.StepOver();
        ASSERT_EQ(c.State(), 3) << session.lastError();
        EXPECT_EQ(c.CurrentLine(), e.line) << std::hex << "PC " << c.PC();
        EXPECT_EQ(session.editors.lines[session.source], e.line) << "the current-line marker";
        EXPECT_EQ(session.frames(), e.frames);
        if (e.watch) {
            const std::string w = e.watch;
            EXPECT_EQ(session.watch(w.substr(0, w.find('='))), w.substr(w.find('=') + 1)) << w;
        }
    }
    EXPECT_TRUE(session.host.errors.empty()) << session.lastError();
}

INSTANTIATE_TEST_SUITE_P(Parts, Stepping,
                         ::testing::Values(std::pair{"PIC18F452", "+FH"}, std::pair{"PIC16F877A", "+FM"}),
                         [](const auto& info) { return std::string(info.param.first); });

// With the user stream off a run tells the debugger nothing of the calls: the PIC18's frames come
// from its hardware stack all the same; the 14-bit part's from the calls stepped since the run, with
// a last line that says why callers further out may be missing.
TEST(SteppingWithoutUserStream, TheStackShowsEveryFrameOrSaysWhyNot) {
    for (const auto& [part, compiler] : {std::pair{"PIC18F452", "+FH"}, std::pair{"PIC16F877A", "+FM"}}) {
        SCOPED_TRACE(part);
        SteppingSession session(part, compiler, false);
        session.runToBreak(19);
        DebugController& c = *session.controller;
        const std::string note =
            std::string(part) == "PIC18F452" ? "" : std::string(" | ") + DebugController::kCallersUnknown;
        EXPECT_EQ(session.frames(), "both(a=3) prog.c:19 | main() prog.c:26" + note);
        c.Step();
        ASSERT_EQ(c.CurrentLine(), 12) << session.lastError();
        EXPECT_EQ(session.frames(), "twice(v=3) prog.c:12 | both(a=3) prog.c:19 | main() prog.c:26" + note);
    }
}

// Two printf lines with the same conversion, which the compiler makes once as a routine of its own
// (called) and the listing shows under the first of them, and a multiply routine (called from one
// place: entered by GOTO, it goes back by a GOTO).
const char kTwoPrintfs[] = "#include <PART.h>\n"                             // 1
                           "#device ICD=TRUE\n"                              // 2
                           "#fuses HS,NOWDT,NOPROTECT,NOLVP,NODEBUG\n"       // 3
                           "#use delay(clock=20000000)\n"                    // 4
                           "#use rs232(baud=9600,xmit=PIN_C6,rcv=PIN_C7)\n"  // 5
                           "\n"                                              // 6
                           "int8 a, b;\n"                                    // 7
                           "int16 c = 3;\n"                                  // 8
                           "void main() {\n"                                 // 9
                           "   while (TRUE) {\n"                             // 10
                           "      a++;\n"                                    // 11
                           "      printf(\"a=%u\\r\\n\", a);\n"              // 12
                           "      b += 2;\n"                                 // 13
                           "      printf(\"b=%u\\r\\n\", b);\n"              // 14
                           "      c = c * b;\n"                              // 15
                           "   }\n"                                          // 16
                           "}\n";                                            // 17

struct CompilerRoutine : ::testing::TestWithParam<std::pair<const char*, const char*>> {};

// A breakpoint on the first printf line is on that line's own code in main: each Run stops there
// once per pass of the loop, never in the routine when the other line calls it.
TEST_P(CompilerRoutine, ABreakpointOnACallingLineStopsOnlyThere) {
    SteppingSession session(GetParam().first, GetParam().second, true, kTwoPrintfs);
    session.runToBreak(12);
    DebugController& c = *session.controller;
    ASSERT_EQ(c.Breakpoints().size(), 1u);
    EXPECT_EQ(c.Breakpoints()[0].cLine, 12);
    EXPECT_EQ(session.frames(), "main() prog.c:12");
    EXPECT_EQ(session.watch("a"), "1");
    EXPECT_EQ(session.watch("b"), "0");
    for (int pass = 2; pass <= 3; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        c.Run();
        ASSERT_EQ(c.State(), 3) << session.lastError();
        EXPECT_EQ(c.CurrentLine(), 12);
        EXPECT_EQ(session.editors.lines[session.source], 12);
        EXPECT_EQ(session.frames(), "main() prog.c:12");
        EXPECT_EQ(session.watch("a"), std::to_string(pass)) << "one pass of the loop per Run";
        EXPECT_EQ(session.watch("b"), std::to_string(2 * (pass - 1)));
    }
    EXPECT_TRUE(session.host.errors.empty()) << session.lastError();
}

// The listing line of the first instruction of the routine the listing shows after the source line
// that holds `marker` (after a "*" line); 0 when there is none.
int RoutineListingLine(const std::string& list, const std::string& marker) {
    std::ifstream in(list);
    std::string text;
    bool afterMarker = false, afterStar = false;
    for (int n = 1; std::getline(in, text); ++n) {
        if (text.rfind("....", 0) == 0) afterMarker = text.find(marker) != std::string::npos;
        if (afterMarker && text == "*") afterStar = true;
        if (afterStar && std::regex_search(text, std::regex("^[0-9A-F]{4}:  "))) return n;
    }
    return 0;
}

// Breakpoints inside the routines (set on their first instructions in the listing): each halt there
// shows, in the source, the line that called the routine, and in the listing the routine's own
// instruction.
TEST_P(CompilerRoutine, AHaltInsideTheRoutineShowsTheCallingLine) {
    SteppingSession session(GetParam().first, GetParam().second, true, kTwoPrintfs);
    DebugController& c = *session.controller;
    c.StartSession();
    ASSERT_EQ(c.State(), 3) << session.lastError();
    const std::string list = session.editors.base + ".lst";
    const int printfLine = RoutineListingLine(list, "printf(\"a="), multiplyLine = RoutineListingLine(list, "c * b");
    ASSERT_NE(printfLine, 0) << "the printf routine in the listing";
    ASSERT_NE(multiplyLine, 0) << "the multiply routine in the listing";
    session.editors.Open(list);
    // The unit has one breakpoint: the printf routine's first, then the multiply routine's.
    for (const auto& [routineLine, callers] :
         {std::pair{printfLine, std::vector<int>{12, 14, 12}}, std::pair{multiplyLine, std::vector<int>{15}}}) {
        c.DeleteAllBreaks();
        session.editors.active = list;
        ASSERT_GE(c.AddBreakAt(list, routineLine), 0) << session.lastError();
        session.editors.active = session.source;
        for (const int caller : callers) {
            SCOPED_TRACE("called from line " + std::to_string(caller));
            c.Run();
            ASSERT_EQ(c.State(), 3) << session.lastError();
            EXPECT_EQ(c.CurrentLine(), caller) << std::hex << "PC " << c.PC();
            EXPECT_EQ(session.editors.lines[session.source], caller) << "the current-line marker";
            EXPECT_EQ(session.editors.active, session.source);
            const int listed = session.editors.lines[list];
            EXPECT_TRUE(listed >= routineLine && listed <= routineLine + 2) << "listing line " << listed;
            EXPECT_NE(session.frames().find("main() prog.c:" + std::to_string(caller)), std::string::npos)
                << session.frames();
        }
    }
    EXPECT_TRUE(session.host.errors.empty()) << session.lastError();
}

INSTANTIATE_TEST_SUITE_P(Parts, CompilerRoutine,
                         ::testing::Values(std::pair{"PIC18F452", "+FH"}, std::pair{"PIC16F877A", "+FM"}),
                         [](const auto& info) { return std::string(info.param.first); });

}  // namespace
