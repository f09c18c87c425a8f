// Parsed programs run in gpsim: sources through the statement parser, then the link phases of this
// compiler (call tree, data memory, start-up routine, layout, label resolution), the program images
// run on a PIC18F452 and the variables read back from RAM.
#include "ImageHex.h"
#include "ProgramHarness.h"

#include "Gpsim.h"

#include "CodegenLinkPhases.h"
#include "Diagnostics.h"
#include "IdentifierTable.h"
#include "SelectedPart.h"
#include "SessionPrograms.h"
#include "TopLevelParser.h"

#include <gtest/gtest.h>

namespace zul::compiler::test {
namespace {

// CONFIG2H of PIC18F452 with the watchdog off.
constexpr uint32_t kConfig2H = 0x300003;
constexpr uint8_t kWatchdogOff = 0x0E;

// Compiles and links one source in the constructor, then simulates it on the first call of
// value(). Later calls read the same finished run, so one test can check many variables at the
// cost of a single simulation.
class ParsedProgram {
public:
    explicit ParsedProgram(const std::string& source) : harness_(0x8002) {
        harness_.parse(source);
        // EXPECT does not stop the constructor, so the link phases still run after a parse
        // diagnostic and the test reports both.
        EXPECT_EQ(harness_.diagnostics(), std::vector<std::string>{});
        CompileSession& session = harness_.session();
        // The scratch size is chosen before the link phases are created, since they allocate RAM
        // and lay out code for this part.
        if (session.part().PointerSize() == 2) session.part().UseLargeScratch();
        CodegenLinkPhases phases(LinkPhaseTablesOf(session, harness_.tables().parse), harness_.tables().tree,
                                 harness_.tables().imports);
        // The phases work on shared tables, so their order matters: procedure RAM follows the call
        // tree, and labels are resolved only once the layout has given code its addresses.
        phases.BuildCallTree();
        phases.AllocateProcedureRam();
        phases.PlaceReturnAndAliases();
        phases.PlaceImportedRam();
        phases.BuildCinitRoutine(harness_.topLevel().mainDefinitionLine() + 1);
        phases.LayoutProgram();
        phases.ResolveCodeLabels();
        EXPECT_EQ(session.diagnostics().errorCount(), 0u) << session.diagnostics().GetFirstError().message;
    }

    // The value of a file-level variable after the run (its bytes low first).
    uint32_t value(const std::string& name, unsigned bytes = 1) {
        // An empty result means the program has not run yet; the HEX file is built and simulated
        // just this once.
        if (!result_) {
            CompileSession& session = harness_.session();
            zul::testing::HexImage hex =
                ImagesAsHex({session.target(), session.part(), harness_.tables().parse.program().programMemory()});
            // The map is keyed by byte address, so the configuration byte goes in directly. The
            // test programs end in an endless loop, where a watchdog reset would start them again.
            hex[kConfig2H] = kWatchdogOff;
            const std::string path = folder_.file("program.hex");
            zul::testing::writeInhx32(path, hex);
            result_ = zul::testing::runHex(path, "p18f452", 50000);
        }
        // The variable is found by name in the identifier table, whose location gives the RAM
        // address to read.
        return result_->ramValue(harness_.program().identifiers().entry(harness_.id(name)).location, bytes);
    }

private:
    ProgramHarness harness_;
    TempFolder folder_;
    std::optional<zul::testing::SimResult> result_;
};

TEST(ParsedProgramsRun, LoopsConditionsAndJumps) {
    ParsedProgram program(R"(int x, y, z, i, sum;
void main() {
   sum = 0;
   for (i = 1; i <= 5; i++) sum += i;
   x = 0;
   while (1) { x++; if (x == 7) break; }
   y = 0;
   do { y += 2; if (y == 4) continue; z = y; } while (y < 9);
   if (sum > 10 && x != 3) y = y + 1; else y = 99;
   goto skip;
   y = 50;
skip:
   i = 0;
   while (i < 3) i++;
   while (1) ;
}
)");
    EXPECT_EQ(program.value("sum"), 15u);
    EXPECT_EQ(program.value("x"), 7u);
    // The do loop leaves y at 10, the first even value not below 9. The if adds 1, as sum is 15
    // and x is 7, and the goto jumps over y = 50.
    EXPECT_EQ(program.value("y"), 11u);
    // At y == 4 the continue skips z = y but still tests the condition; the last pass stores 10.
    EXPECT_EQ(program.value("z"), 10u);
    EXPECT_EQ(program.value("i"), 3u);
}

TEST(ParsedProgramsRun, ArraysMembersPointersAndBits) {
    ParsedProgram program(R"(int a[5]; long la[3]; int i, sum, x, h, m2; long w, v; int *p; int1 b, c;
int m[3][4];
struct pt { int h; long v; int1 f; int g:3; } s, *ps;
void main() {
   for (i = 0; i < 5; i++) a[i] = i + 1;
   sum = 0;
   for (i = 0; i < 5; i++) sum += a[i];
   la[1] = 0x1234; la[2] = la[1] + 1; w = la[2];
   s.h = 3; s.v = 0x0102; s.v += 0x00FF; s.f = sum > 10; s.g = 5;
   b = !s.f; c = s.f;
   ps = &s; h = ps->h + ps->g; v = ps->v;
   x = 2; p = &x; *p += 5;
   m[2][3] = 9; m2 = m[2][3];
   while (1) ;
}
)");
    // Four one-byte elements are read as one number, low byte first, so a[0] = 1 is the lowest
    // byte and a[3] = 4 the highest.
    EXPECT_EQ(program.value("a", 4), 0x04030201u);
    EXPECT_EQ(program.value("sum"), 15u);
    EXPECT_EQ(program.value("w", 2), 0x1235u);
    // 0x0102 + 0x00FF carries out of the low byte (0x02 + 0xFF = 0x101), so the high byte must
    // become 2.
    EXPECT_EQ(program.value("v", 2), 0x0201u);
    // ps->h is 3 and the three-bit field g holds 5, giving 8 through the structure pointer.
    EXPECT_EQ(program.value("h"), 8u);
    EXPECT_EQ(program.value("x"), 7u);
    EXPECT_EQ(program.value("m2"), 9u);
}

TEST(ParsedProgramsRun, CallsSwitchesAndConstantTables) {
    ParsedProgram program(R"(int r1, r2, r3, r4, r5, i; long lr;
const int squares[6] = {0, 1, 4, 9, 16, 25};
int add(int a, int b) { return a + b; }
long widen(int a) { long t; t = a; t = t + 0x100; return t; }
int pick(int k)
{
   switch (k) {
      case 1: return 10;
      case 2: return 20;
      case 3: return 30;
      case 4: return 40;
   }
   return 0;
}
int chain(int k)
{
   int out;
   switch (k) {
      case 7: out = 70; break;
      case 9: out = 90; break;
      default: out = 1;
   }
   return out;
}
void main() {
   r1 = add(3, add(4, 5));
   lr = widen(0x34);
   r2 = pick(3) + pick(5);
   r3 = chain(9) + chain(8);
   i = 4;
   r4 = squares[i] + squares[2];
   switch (2) { case 1: r5 = 1; case 2: r5 = 2; case 3: r5 += 3; break; case 4: r5 = 4; }
   while (1) ;
}
)");
    EXPECT_EQ(program.value("r1"), 12u);
    // Adding 0x100 to 0x34 changes only the high byte, which shows that the two-byte return value
    // arrives whole.
    EXPECT_EQ(program.value("lr", 2), 0x0134u);
    // pick(3) returns 30 and pick(5) matches no case, so it falls out of the switch and returns 0.
    EXPECT_EQ(program.value("r2"), 30u);
    // chain(9) gives 90 and chain(8) takes the default for 1.
    EXPECT_EQ(program.value("r3"), 91u);
    // squares[4] is read with a run-time index and squares[2] with a constant one: 16 + 4.
    EXPECT_EQ(program.value("r4"), 20u);
    // Entry at case 2 sets 2, falls through to add 3, and the break keeps case 4 from overwriting
    // the 5.
    EXPECT_EQ(program.value("r5"), 5u);
}

TEST(ParsedProgramsRun, FunctionPointersReferencesAndInlineAssembler) {
    ParsedProgram program(R"(int r1, r2, r3, r4, n;
int inc(int v) { return v + 1; }
int dbl(int v) { return v + v; }
int (*op)(int);
#separate
void bump(int &v) { v = v + 10; }
void main() {
   op = inc; r1 = (op)(4);
   op = dbl; r2 = (*op)(4);
   r3 = 5; bump(r3);
   n = 3; r4 = 0;
#asm
loop:
   INCF r4,F
   DECFSZ n,F
   BRA loop
#endasm
   while (1) ;
}
)");
    // The same pointer is called in both forms, (op)(4) and (*op)(4), and is reassigned in
    // between: 4 + 1, then 4 + 4.
    EXPECT_EQ(program.value("r1"), 5u);
    EXPECT_EQ(program.value("r2"), 8u);
    // bump changes its reference parameter, so the 10 must be added to the caller's r3 itself.
    EXPECT_EQ(program.value("r3"), 15u);
    // DECFSZ skips the BRA when n reaches 0, so the loop body runs three times for n = 3.
    EXPECT_EQ(program.value("r4"), 3u);
}

}  // namespace
}  // namespace zul::compiler::test
