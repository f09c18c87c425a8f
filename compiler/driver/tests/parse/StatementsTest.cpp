// Statements and function bodies through the top-level parser into the procedure store: every
// statement kind as items, constant conditions, labels and jumps, blocks, returns, prototypes, the
// start-up call in main and the end of a body.
#include "ProgramHarness.h"

#include "TopLevelParser.h"
#include "UserNames.h"

#include <gtest/gtest.h>

namespace zul::compiler::test {
namespace {

const char* const kDeclarations = "int x, y, z; long w; int1 b; int *p;\n"
                                  "void f(void) { }\nint g(int v) { return v; }\n";

struct StatementCase {
    const char* body;
    const char* items;  // main's statements (ProgramHarness::bodyItems)
    std::vector<std::string> diagnostics = {};
};

void checkStatements(const std::vector<StatementCase>& cases) {
    for (const StatementCase& c : cases) {
        ProgramHarness harness;
        harness.parse(std::string(kDeclarations) + "void main() {\n" + c.body + "\n}\n");
        EXPECT_EQ(harness.bodyItems("main"), c.items) << c.body;
        EXPECT_EQ(harness.diagnostics(), c.diagnostics) << c.body;
    }
}

TEST(Statements, IfAndElse) {
    checkStatements({
        {"if (x) y = 1;",
         "<> W:Byte Var(x):Byte Const(0):Byte | BIT TEST Lab(L1): Lab(L2): | L2: NOP | MOVE Var(y):Byte Const(1):Byte | "
         "L1: NOP"},
        {"if (x) y = 1; else y = 2;",
         "<> W:Byte Var(x):Byte Const(0):Byte | BIT TEST Lab(L1): Lab(L2): | L2: NOP | MOVE Var(y):Byte Const(1):Byte | "
         "GOTO Lab(L3): | L1: NOP | MOVE Var(y):Byte Const(2):Byte | L3: NOP"},
        // A constant condition: only the branch that can run is stored.
        {"if (1) f(); else g(1);", "FUNCTION f/0 | End Func W:Byte W:Byte", {"6: Condition always TRUE"}},
        {"if (0) f(); else y = 3;", "MOVE Var(y):Byte Const(3):Byte", {"6: Condition always FALSE"}},
        // A right side decided at compile time keeps its code: it runs when the left does not
        // decide, and the constant's truth is tested after it.
        {"if (x || ((x <= 1) == -1)) y = 1;",
         "<> W:Byte Var(x):Byte Const(0):Byte | BIT TEST Lab(L1): Lab(L2): | L1: <= W:Byte Var(x):Byte Const(1):Byte | "
         "BIT TEST Lab(L3): Lab(L4): | L3: MOVE W:Byte Const(0):Byte | GOTO Lab(L5): | L4: MOVE W:Byte Const(1):Byte | "
         "L5: NOP W:Byte | <> W:Byte Const(0):Byte Const(0):Byte | BIT TEST Lab(L6): Lab(L2): | L2: NOP | "
         "MOVE Var(y):Byte Const(1):Byte | L6: NOP"},
    });
}

TEST(Statements, Loops) {
    checkStatements({
        {"while (x) x--;", "L1: NOP | <> W:Byte Var(x):Byte Const(0):Byte | BIT TEST Lab(L2): Lab(L3): | L3: NOP | "
                           "DEC Var(x):Byte Var(x):Byte Const(1):Byte | GOTO Lab(L1): | L2: NOP"},
        // An empty body: the test's true branch leads back to the test, no jump.
        {"while (x) ;",
         "L1: NOP | <> W:Byte Var(x):Byte Const(0):Byte | BIT TEST Lab(L2): Lab(L1): | L3: NOP | L2: NOP"},
        {"while (1) { x++; }",
         "L1: NOP | L2: NOP | INC Var(x):Byte Var(x):Byte Const(1):Byte | L3: NOP | GOTO Lab(L1): | L4: NOP",
         {"6: Condition always TRUE"}},
        {"while (0) x++;", "L1: NOP", {"6: Condition always FALSE"}},
        {"do x++; while (x < 5);",
         "L1: NOP | INC Var(x):Byte Var(x):Byte Const(1):Byte | L2: NOP | < W:Byte Var(x):Byte Const(5):Byte | "
         "BIT TEST Lab(L3): Lab(L1): | L3: NOP"},
        {"do x++; while (0);",
         "L1: NOP | INC Var(x):Byte Var(x):Byte Const(1):Byte | L2: NOP | L3: NOP",
         {"6: Condition always FALSE"}},
        {"for (x = 0; x < 10; x++) y += x;",
         "MOVE Var(x):Byte Const(0):Byte | L1: NOP | < W:Byte Var(x):Byte Const(10):Byte | BIT TEST Lab(L2): Lab(L3): | "
         "L3: NOP | ADD Var(y):Byte Var(y):Byte Var(x):Byte | L4: NOP | INC Var(x):Byte Var(x):Byte Const(1):Byte | "
         "GOTO Lab(L1): | L2: NOP"},
        // No condition: always true, no test.
        {"for (;;) f();",
         "L1: NOP | L2: NOP | FUNCTION f/0 | End Func W:Byte W:Byte | L3: NOP | GOTO Lab(L1): | L4: NOP"},
    });
}

TEST(Statements, BreakContinueAndGoto) {
    checkStatements({
        {"for (x = 0; ; ) break;",
         "MOVE Var(x):Byte Const(0):Byte | L1: NOP | L2: NOP | GOTO Lab(L3): | L4: NOP | GOTO Lab(L1): | L3: NOP"},
        {"while (x) { if (y) continue; if (z) break; f(); }",
         "L1: NOP | <> W:Byte Var(x):Byte Const(0):Byte | BIT TEST Lab(L2): Lab(L3): | L3: NOP | L4: NOP | "
         "<> W:Byte Var(y):Byte Const(0):Byte | BIT TEST Lab(L5): Lab(L6): | L6: NOP | GOTO Lab(L1): | L5: NOP | "
         "<> W:Byte Var(z):Byte Const(0):Byte | BIT TEST Lab(L7): Lab(L8): | L8: NOP | GOTO Lab(L2): | L7: NOP | "
         "FUNCTION f/0 | End Func W:Byte W:Byte | L9: NOP | GOTO Lab(L1): | L2: NOP"},
        // A continue in a do loop goes to the test.
        {"do { if (x) continue; y = 1; } while (x);",
         "L1: NOP | L2: NOP | <> W:Byte Var(x):Byte Const(0):Byte | BIT TEST Lab(L3): Lab(L4): | L4: NOP | "
         "GOTO Lab(L5): | L3: NOP | MOVE Var(y):Byte Const(1):Byte | L6: NOP | L5: NOP | "
         "<> W:Byte Var(x):Byte Const(0):Byte | BIT TEST Lab(L7): Lab(L1): | L7: NOP"},
        {"lab: x = 0; goto lab;", "L1: NOP | MOVE Var(x):Byte Const(0):Byte | GOTO Lab(L1):"},
        {"goto later; x = 1; later: ;", "GOTO Lab(L1): | MOVE Var(x):Byte Const(1):Byte | L1: NOP"},
        // Labels belong to the function, not to the block they are written in.
        {"{ goto inner; } { inner: x = 1; }",
         "L1: NOP | GOTO Lab(L2): | L3: NOP | L4: NOP | L2: NOP | MOVE Var(x):Byte Const(1):Byte | L5: NOP"},
        // Outside a loop or switch there is nowhere to go: an error, and the parse goes on.
        {"break; x = 1;",
         "MOVE Var(x):Byte Const(1):Byte",
         {"6: Undefined label that was used in a GOTO  break is not inside a loop or switch"}},
        {"continue; x = 1;",
         "MOVE Var(x):Byte Const(1):Byte",
         {"6: Undefined label that was used in a GOTO  continue is not inside a loop"}},
        {"switch (x) { case 1: continue; } x = 1;",
         "Switch Var(x):Byte | Case Const(1):Byte Lab(L1): | Default Lab(L2): | CGEN W:Byte Const(5):Byte Const(0):Byte | "
         "L1: NOP | L3: NOP | L2: NOP | MOVE Var(x):Byte Const(1):Byte",
         {"6: Undefined label that was used in a GOTO  continue is not inside a loop"}},
    });
}

TEST(Statements, BlocksExpressionsAndReturns) {
    checkStatements({
        {"{ int t; t = x; y = t; }", "L1: NOP | MOVE Var(t):Byte Var(x):Byte | MOVE Var(y):Byte Var(t):Byte | L2: NOP"},
        {"return;", "Return Lab(L1):"},
        // A statement whose value is unused: its trailing value items are not stored.
        {"x;", "", {"6: Code has no effect"}},
        {"f; x = 1;", "MOVE Var(x):Byte Const(1):Byte", {"6: Expecting a ("}},
        {"x = 1, y = 2;", "MOVE Var(x):Byte Const(1):Byte | NOP Var(x):Byte | MOVE Var(y):Byte Const(2):Byte"},
    });
}

TEST(Statements, SwitchAsACompareChain) {
    checkStatements({
        // Three cases over a range of 3 are too few for a table.
        {"switch (x) { case 1: y = 1; break; case 2: y = 2; break; case 4: y = 3; }",
         "Switch Var(x):Byte | Case Const(1):Byte Lab(L1): | Case Const(2):Byte Lab(L2): | Case Const(4):Byte Lab(L3): | "
         "Default Lab(L4): | CGEN W:Byte Const(5):Byte Const(0):Byte | L1: NOP | MOVE Var(y):Byte Const(1):Byte | "
         "GOTO Lab(L4): | CGEN W:Byte Const(5):Byte Const(0):Byte | L2: NOP | MOVE Var(y):Byte Const(2):Byte | "
         "GOTO Lab(L4): | CGEN W:Byte Const(5):Byte Const(0):Byte | L3: NOP | MOVE Var(y):Byte Const(3):Byte | L5: NOP | "
         "L4: NOP"},
        // A default makes a chain; the case after a statement that falls through selects bank 0 (CGEN 1).
        {"switch (x) { case 1: y = 1; default: y = 0; }",
         "Switch Var(x):Byte | Case Const(1):Byte Lab(L1): | Default Lab(L2): | CGEN W:Byte Const(5):Byte Const(0):Byte | "
         "L1: NOP | MOVE Var(y):Byte Const(1):Byte | L2: NOP | MOVE Var(y):Byte Const(0):Byte | L3: NOP | L4: NOP"},
        // A 16-bit value never uses a table.
        {"switch (w) { case 1: y = 1; break; case 2: y = 2; break; case 3: y = 3; break; case 4: y = 4; }",
         "Switch Var(w):Word | Case Const(1):Byte Lab(L1): | Case Const(2):Byte Lab(L2): | Case Const(3):Byte Lab(L3): | "
         "Case Const(4):Byte Lab(L4): | Default Lab(L5): | CGEN W:Byte Const(5):Byte Const(0):Byte | L1: NOP | "
         "MOVE Var(y):Byte Const(1):Byte | GOTO Lab(L5): | CGEN W:Byte Const(5):Byte Const(0):Byte | L2: NOP | "
         "MOVE Var(y):Byte Const(2):Byte | GOTO Lab(L5): | CGEN W:Byte Const(5):Byte Const(0):Byte | L3: NOP | "
         "MOVE Var(y):Byte Const(3):Byte | GOTO Lab(L5): | CGEN W:Byte Const(5):Byte Const(0):Byte | L4: NOP | "
         "MOVE Var(y):Byte Const(4):Byte | L6: NOP | L5: NOP"},
        // The value's items come before the Switch item, where the switch began.
        {"switch (x + 1) { case 5: case 0: y = 1; }",
         "ADD W:Byte Var(x):Byte Const(1):Byte | Switch W:Byte | Case Const(5):Byte Lab(L1): | Case Const(0):Byte Lab(L2): | "
         "Default Lab(L3): | CGEN W:Byte Const(5):Byte Const(0):Byte | L1: NOP | CGEN W:Byte Const(5):Byte Const(0):Byte | "
         "L2: NOP | MOVE Var(y):Byte Const(1):Byte | L4: NOP | L3: NOP"},
        // Wrong labels are reported where they stand; the switch keeps its shape.
        {"switch (x) { case 3: y = 1; case 3: y = 2; default: ; default: ; }",
         "Switch Var(x):Byte | Case Const(3):Byte Lab(L1): | Default Lab(L2): | CGEN W:Byte Const(5):Byte Const(0):Byte | "
         "L1: NOP | MOVE Var(y):Byte Const(1):Byte | L2: NOP | L3: NOP | L4: NOP",
         {"6: Duplicate case value", "6: Duplicate DEFAULT statements"}},
    });
}

// The name of the switch's jump-table routine ("@goto<n>", or "@@goto<n>" in an #org DEFAULT block).
std::string jumpTableName(ProgramHarness& harness) {
    const ProcedureStore& store = harness.program().procedures();
    for (uint16_t n = 1; n <= store.count(); ++n) {
        const std::string name = harness.session().userNames().GetUserIdName(store.procedure(n).identifier);
        if (name.find("goto") != std::string::npos) return name;
    }
    return "";
}

TEST(Statements, SwitchAsAJumpTable) {
    ProgramHarness harness;
    harness.parse(
        std::string(kDeclarations) +
        "void main() {\nswitch (x) { case 1: y = 1; break; case 2: y = 2; break; case 3: y = 3; case 4: y = 4; }\n}\n");
    // The index into W (value - smallest), the range check that leaves through the exit, the call of
    // the table; the case labels with their bank settings; at the end nomatch, then the exit.
    const std::string name = jumpTableName(harness);
    EXPECT_EQ(name.rfind("@goto", 0), 0u) << name;
    EXPECT_EQ(
        harness.bodyItems("main"),
        "SUB W:Byte Var(x):Byte Const(1):Byte | Mach Code Const(58):Byte Const(252):Byte | "
        "Mach Code Const(55):Byte Addr(4056.0):Byte | Mach Code Const(102):Byte Lab(L1): | "
        "Mach Code Const(58):Byte Const(4):Byte | FUNCTION " +
            name +
            "/0 | End Func W:Byte W:Byte | NOP W:Byte | "
            "CGEN W:Byte Const(5):Byte Const(0):Byte | L2: NOP | MOVE Var(y):Byte Const(1):Byte | GOTO Lab(L1): | "
            "CGEN W:Byte Const(5):Byte Const(0):Byte | L3: NOP | MOVE Var(y):Byte Const(2):Byte | GOTO Lab(L1): | "
            "CGEN W:Byte Const(5):Byte Const(0):Byte | L4: NOP | MOVE Var(y):Byte Const(3):Byte | "
            "CGEN W:Byte Const(1):Byte Const(0):Byte | L5: NOP | MOVE Var(y):Byte Const(4):Byte | L6: NOP | "
            "CGEN W:Byte Const(1):Byte Const(0):Byte | CGEN W:Byte Const(5):Byte Const(0):Byte | L1: NOP");
    // The table: ADDWF PCL,F and one data word per value of the range, each naming its case.
    const PROC_RECORD* table = harness.procedure(name);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(
        harness.items(name),
        "Mach Code Const(0):Byte Const(4089):Byte | Mach Code Const(108):Byte Lab(L1): | "
        "Mach Code Const(108):Byte Lab(L2): | Mach Code Const(108):Byte Lab(L3): | Mach Code Const(108):Byte Lab(L4):");
    EXPECT_EQ(table->owner, harness.program().procedures().FindProcedure(harness.name("main")));
    EXPECT_EQ(harness.procedure("main")->kind, proc_kind::Separate);
}

TEST(Statements, JumpTableInAnOrgDefaultBlockBelongsToItsFunction) {
    ProgramHarness harness;
    harness.parse("int x, y;\n#org 0x1000, 0x1FFF default\nvoid main() {\n"
                  "switch (x) { case 0: y = 1; break; case 1: y = 2; case 2: y = 3; case 3: break; }\n}\n");
    const std::string name = jumpTableName(harness);
    EXPECT_EQ(name.rfind("@@goto", 0), 0u) << name;
    const PROC_RECORD* table = harness.procedure(name);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->owner, harness.program().procedures().FindProcedure(harness.name("main")));
    // A value from 0: the index is the value itself; the range's values without a case lead nowhere
    // but to nomatch.
    EXPECT_EQ(harness.bodyItems("main").substr(0, 24), "MOVE W:Byte Var(x):Byte ");
}

TEST(Statements, SwitchOnAConstantKeepsOnlyTheCodeThatRuns) {
    checkStatements({
        // From the matching case on, cases run on as in C until a break.
        {"switch (2) { case 1: y = 1; case 2: y = 2; case 3: y = 3; break; case 4: y = 4; }",
         "L1: NOP | MOVE Var(y):Byte Const(2):Byte | MOVE Var(y):Byte Const(3):Byte | GOTO Lab(L2): | "
         "MOVE Var(y):Byte Const(4):Byte | L2: NOP"},
        // A default before the matching case is jumped over.
        {"switch (2) { default: y = 9; case 2: y = 2; }",
         "GOTO Lab(L1): | MOVE Var(y):Byte Const(9):Byte | L1: NOP | MOVE Var(y):Byte Const(2):Byte | L2: NOP"},
        {"switch (7) { case 1: y = 1; default: y = 9; }", "MOVE Var(y):Byte Const(9):Byte | L1: NOP"},
        {"switch (7) { case 1: y = 1; }", "L1: NOP"},
    });
}

struct ProgramCase {
    const char* source;
    const char* function;
    const char* items;  // the function's whole procedure
    std::vector<std::string> diagnostics = {};
};

void checkPrograms(const std::vector<ProgramCase>& cases) {
    for (const ProgramCase& c : cases) {
        ProgramHarness harness;
        harness.parse(c.source);
        EXPECT_EQ(harness.items(c.function), c.items) << c.source;
        EXPECT_EQ(harness.diagnostics(), c.diagnostics) << c.source;
    }
}

TEST(FunctionBodies, DefinitionsPrototypesAndReturns) {
    checkPrograms({
        // main runs "@cinit" first; a call's value is scratch byte 1.
        {"int x; int f(int a, int b); int f(int a, int b) { return a + b; }\nvoid main() { x = f(1, 2); }", "main",
         "L1: NOP | FUNCTION @cinit/0 | End Func W:Byte W:Byte | FUNCTION f/0 | NOP Const(1):Byte | NOP Const(2):Byte | "
         "End Func W:Byte W:Byte | MOVE Var(x):Byte Addr(4098):Byte | L2: NOP | L3: NOP"},
        // The entry label, the statements, the closing "}" and the exit label the returns go to.
        {"int f(int a, int b) { return a + b; }", "f",
         "L1: NOP | ADD W:Byte Var(a):Byte Var(b):Byte | Return W:Byte Lab(L2): | L3: NOP | L2: NOP"},
        {"long h(long v) { if (v) return v; }", "h",
         "L1: NOP | BIT OR W:Byte Var(v):Byte Var(v+1):Byte | NOT BIT TST Addr(4056.255.2):BitLab(L2): Lab(L3): | "
         "L3: NOP | Return Var(v):Word Lab(L4): | L2: NOP | L5: NOP | L4: NOP"},
        // A one-bit result is returned as a byte.
        {"int x; int1 bf(void) { return x > 2; }", "bf",
         "L1: NOP | < W:Byte Const(2):Byte Var(x):Byte | BIT TEST Lab(L2): Lab(L3): | L2: MOVE W:Byte Const(0):Byte | "
         "GOTO Lab(L4): | L3: MOVE W:Byte Const(1):Byte | L4: NOP W:Byte | Return W:Byte Lab(L5): | L6: NOP | L5: NOP"},
        {"void v(void) { return 1; }",
         "v",
         "L1: NOP | L2: NOP | L3: NOP",
         {"2: Return value not allowed in void function"}},
        {"int nv(void) { return; }",
         "nv",
         "L1: NOP | Return Lab(L2): | L3: NOP | L2: NOP",
         {"2: Function not void and does not return a value"}},
        {"int nr(void) { }", "nr", "L1: NOP | L2: NOP | L3: NOP", {"2: Function not void and does not return a value"}},
        // The locals' initial values come first, as plain one-byte moves (no byte count in C).
        {"int x; void main() { int loc = 5; x = loc; }", "main",
         "L1: NOP | FUNCTION @cinit/0 | End Func W:Byte W:Byte | MOVE Var(loc):Byte Const(5):Byte | "
         "MOVE Var(x):Byte Var(loc):Byte | L2: NOP | L3: NOP"},
    });
}

TEST(FunctionBodies, EndsOfBodies) {
    checkPrograms({
        // An undefined label is reported at the end of its own function only.
        {"void a1(void) { goto nowhere; }\nvoid main() { }",
         "a1",
         "L1: NOP | GOTO Lab(L2): | L3: NOP | L4: NOP",
         {"2: Undefined label that was used in a GOTO  nowhere"}},
        // The end of input inside nested blocks is reported once, and the procedure is closed.
        {"int x; void main() { while (x) { x = 1;",
         "main",
         "L1: NOP | FUNCTION @cinit/0 | End Func W:Byte W:Byte | L2: NOP | <> W:Byte Var(x):Byte Const(0):Byte | "
         "BIT TEST Lab(L3): Lab(L4): | L4: NOP | L5: NOP | MOVE Var(x):Byte Const(1):Byte | GOTO Lab(L2): | L3: NOP | "
         "L6: NOP",
         {"3: Expect }"}},
        // A second body of a function is read but not stored.
        {"int x; void main() { x = 1; } void main() { x = 2; }",
         "main",
         "L1: NOP | FUNCTION @cinit/0 | End Func W:Byte W:Byte | MOVE Var(x):Byte Const(1):Byte | L2: NOP | L3: NOP",
         {"2: Duplicate function"}},
    });
}

TEST(FunctionBodies, CallKindsFollowTheDeclaration) {
    ProgramHarness harness;
    harness.parse("int x;\n#separate\nvoid s1(void) { x = 0; }\n#inline\nvoid i1(void) { x = 1; }\n"
                  "#int_rtcc\nvoid isr(void) { x = 2; }\nvoid main() { s1(); i1(); }\n");
    EXPECT_EQ(harness.diagnostics(), std::vector<std::string>{});
    ASSERT_NE(harness.procedure("s1"), nullptr);
    EXPECT_EQ(harness.procedure("s1")->kind, proc_kind::Separate);
    EXPECT_EQ(harness.procedure("i1")->kind, proc_kind::Inline);
    EXPECT_EQ(harness.procedure("isr")->kind, proc_kind::Root);
    EXPECT_EQ(harness.procedure("main")->kind, proc_kind::Unknown);
    // main's "{" is the line the start-up routine is built for.
    EXPECT_NE(harness.topLevel().mainDefinitionLine(), 0u);
}

}  // namespace
}  // namespace zul::compiler::test
