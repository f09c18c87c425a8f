// Calls, variable references with subscripts and members, and assignment, on whole sources: the items
// each leaves in main's procedure.
#include "ProgramHarness.h"

#include "BuiltinLibrary.h"
#include "IdentifierTable.h"
#include "ProcedureStore.h"
#include "UserNames.h"

#include <gtest/gtest.h>

namespace zul::compiler::test {
namespace {

const char* const kDeclarations =
    "int x, y, i; long w; int1 b; int a[10]; long la[4]; int m[3][4]; int *p; long *pl;\n"
    "struct pt { int h; long v; int1 f; int g:3; } s, *ps, sa[3];\n"
    "const int tb[4] = {7, 8, 9, 10}; const long tl[2] = {0x1234, 0xFFFF};\n"
    "struct big { long q[3]; } bs, bs2;\n"
    "int f2(int c, int d) { return c; }\nlong f4(long q) { return q; }\nvoid two(long v, int c) { }\n";

struct OperandCase {
    const char* body;
    const char* items;  // main's statements
    std::vector<std::string> diagnostics = {};
};

void checkMain(const std::vector<OperandCase>& cases,
               const std::function<void(CompileSession&, ParseStage&)>& afterDevice = {}) {
    for (const OperandCase& c : cases) {
        ProgramHarness harness;
        if (afterDevice) harness.setAfterDevice(afterDevice);
        harness.parse(std::string(kDeclarations) + "void main() {\n" + c.body + "\n}\n");
        EXPECT_EQ(harness.bodyItems("main"), c.items) << c.body;
        EXPECT_EQ(harness.diagnostics(), c.diagnostics) << c.body;
    }
}

TEST(Calls, ArgumentsAndResults) {
    checkMain({
        // Each argument an operand between FUNCTION and End Func; a computed one in a temporary.
        {"x = f2(x + 1, y);",
         "ADD Dyn(1):Byte Var(x):Byte Const(1):Byte | FUNCTION f2/1 | NOP Dyn(1):Byte | NOP Var(y):Byte | "
         "End Func W:Byte W:Byte | MOVE Var(x):Byte Addr(4098):Byte"},
        // A 4-byte value comes back in scratch bytes 0 to 3.
        {"w = f4(w);", "FUNCTION f4/0 | NOP Var(w):Word | End Func W:Byte W:Byte | MOVE Var(w):Word Addr(4098):Word"},
        // The argument keeps its own type: the move into the parameter converts it.
        {"two(x, w);", "FUNCTION two/0 | NOP Var(x):Byte | NOP Var(w):Word | End Func W:Byte W:Byte"},
        // Calls as arguments: each value is kept in a temporary before the next call overwrites it.
        {"x = f2(f2(1, 2), f2(3, 4));",
         "FUNCTION f2/0 | NOP Const(1):Byte | NOP Const(2):Byte | End Func W:Byte W:Byte | "
         "MOVE Dyn(1):Byte Addr(4098):Byte | FUNCTION f2/1 | NOP Const(3):Byte | NOP Const(4):Byte | "
         "End Func W:Byte W:Byte | MOVE Dyn(2):Byte Addr(4098):Byte | FUNCTION f2/2 | NOP Dyn(1):Byte | "
         "NOP Dyn(2):Byte | End Func W:Byte W:Byte | MOVE Var(x):Byte Addr(4098):Byte"},
        // An array is passed by its address.
        {"f4(a);", "FUNCTION f4/0 | NOP &Var(a) | End Func W:Byte W:Byte"},
        {"f2(1);", "", {"10: Expect comma"}},
        {"f2(1, 2, 3);", "", {"10: Expecting a close paren"}},
        {"f4(s);", "", {"10: Structures and Unions can not be parameters (use * or &)"}},
        {"nosuch(1);", "", {"10: Undefined identifier   nosuch"}},
        {"x(1);", "", {"10: Expecting function name"}},
    });
}

TEST(Calls, ReferenceParametersPassAddresses) {
    ProgramHarness harness;
    harness.parse("int x; int1 bit;\n#separate\nvoid r(int &v) { v = 1; }\n"
                  "void main() {\nr(x);\nr(3);\nr(bit);\nr(&x);\n}\n");
    EXPECT_EQ(harness.bodyItems("main"),
              "FUNCTION r/0 | NOP &Var(x):ptr | End Func W:Byte W:Byte | FUNCTION r/0 | NOP &Var(x):ptr | "
              "End Func W:Byte W:Byte");
    EXPECT_EQ(harness.diagnostics(),
              (std::vector<std::string>{"7: Expecting an identifier", "8: BIT variable not permitted here"}));
    // Inside the function the parameter holds the address: its value is reached through it.
    EXPECT_EQ(harness.bodyItems("r"),
              "MOVE W:ptr Var(v):ptr | MOVE Dyn(1):ptr W:ptr | MOVE Addr(4073):Byte Dyn(1):ptr | "
              "MOVE Addr(4079):Byte Const(1):Byte");
}

TEST(Calls, ThroughAFunctionPointer) {
    ProgramHarness harness;
    harness.parse("int x; int inc(int v) { return v + 1; }\nint (*op)(int);\n"
                  "void main() {\nop = inc;\nx = (op)(3);\nx = (*op)(4);\n}\n");
    EXPECT_EQ(harness.diagnostics(), std::vector<std::string>{});
    // FSR0L holds the pointer variable's address; FUNCTION names the signature, marked with bit 15,
    // and the jump routine in C's offset.
    const ProcedureStore& store = harness.program().procedures();
    const PROC_RECORD* main = harness.procedure("main");
    ASSERT_NE(main, nullptr);
    unsigned calls = 0;
    for (uint32_t k = main->firstItem; k < main->firstItem + main->itemCount; ++k) {
        const PR_ITEM& item = store.store().at(k);
        if (item.kind != pr_kind::Function ||
            harness.session().userNames().GetUserIdName(static_cast<uint16_t>(item.a.value)) != "*op")
            continue;
        ++calls;
        EXPECT_NE(item.c.value & 0x8000, 0);
        const uint16_t jump = static_cast<uint16_t>(item.c.offset);
        EXPECT_EQ(harness.session().userNames().GetUserIdName(harness.program().identifiers().GetIdNameNumber(jump)),
                  "@GOTOPTR");
        const PR_ITEM& before = store.store().at(k - 1);
        EXPECT_EQ(before.kind, pr_kind::Move);
        EXPECT_EQ(before.a.value, 0xFE9);
        EXPECT_EQ(before.b.kind, operand_kind::VarAddress);
        EXPECT_EQ(before.b.value, harness.id("op"));
    }
    EXPECT_EQ(calls, 2u);
    EXPECT_NE(harness.procedure("@GOTOPTR"), nullptr);
}

TEST(Calls, AnyNumberOfArguments) {
    std::string parameters, arguments;
    for (int k = 0; k < 33; ++k) {
        parameters += (k ? ", int p" : "int p") + std::to_string(k);
        arguments += (k ? ", " : "") + std::to_string(k);
    }
    ProgramHarness harness;
    harness.parse("void many(" + parameters + ") { }\nvoid main() { many(" + arguments + "); }\n");
    EXPECT_EQ(harness.diagnostics(), std::vector<std::string>{});
    const std::string items = harness.bodyItems("main");
    EXPECT_EQ(items.rfind("FUNCTION many/0 | NOP Const(0):Byte | NOP Const(1):Byte", 0), 0u) << items;
    EXPECT_NE(items.find("NOP Const(31):Byte | NOP Const(32):Byte | End Func"), std::string::npos) << items;
}

// Built-ins of the test's own: each lists its argument count and its arguments as NOP instructions.
void registerTestBuiltins(CompileSession& session, ParseStage& parse) {
    auto add = [&](const char* name, uint8_t count, const char* letters) {
        BuiltinEntry entry;
        entry.name = session.userNames().InternUserId(name);
        entry.countByte = count;
        entry.letters = letters;
        entry.handler = [](const BuiltinTables&, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                           uint16_t) {
            PushPrInsn(record, 32, operand_kind::Const, 0, static_cast<int32_t>(arguments.size()));
            for (const OPERAND_RECORD& argument : arguments) PushPrInsnOp(record, 32, argument);
        };
        parse.builtins().RegisterBuiltin(entry);
    };
    add("none_or_one", 0x20, "");
    add("one_to_two", 0x21, "");
    add("exactly_one", 1, "");
    add("any_count", builtin_count::Variable, "");
    add("shift_form", builtin_count::ShiftForm, "");
    add("through_pointer", 1, "L");
    add("label_of", builtin_count::Label, "");
    add("member_of", builtin_count::StructMember, "");
}

TEST(Calls, BuiltinArgumentForms) {
    const std::string forty = [] {
        std::string text;
        for (int k = 0; k < 40; ++k) text += (k ? ", " : "") + std::to_string(k);
        return text;
    }();
    checkMain(
        {
            {"none_or_one();", "Mach Code Const(32):Byte Const(0):Byte"},
            {"none_or_one(x);", "Mach Code Const(32):Byte Const(1):Byte | Mach Code Const(32):Byte Var(x):Byte"},
            {"none_or_one(1, 2);", "", {"10: Expecting a close paren"}},
            {"one_to_two(x);", "Mach Code Const(32):Byte Const(1):Byte | Mach Code Const(32):Byte Var(x):Byte"},
            {"one_to_two(x, 5);", "Mach Code Const(32):Byte Const(2):Byte | Mach Code Const(32):Byte Var(x):Byte | "
                                  "Mach Code Const(32):Byte Const(5):Byte"},
            {"exactly_one();", "", {"10: A numeric expression must appear here"}},
            {"any_count();", "Mach Code Const(32):Byte Const(0):Byte"},
            // The last argument of the shift form stays as items (a condition).
            {"shift_form(x, 2, y + 3);",
             "ADD W:Byte Var(y):Byte Const(3):Byte | <> W:Byte W:Byte Const(0):Byte | BIT TEST Lab(L1): Lab(L2): | "
             "Mach Code Const(32):Byte Const(2):Byte | Mach Code Const(32):Byte Var(x):Byte | "
             "Mach Code Const(32):Byte Const(2):Byte"},
            // L: read through FSR0.
            {"through_pointer(*p);",
             "MOVE W:ptr Var(p):ptr | MOVE Addr(4073):Byte W:ptr | Mach Code Const(32):Byte Const(1):Byte | "
             "Mach Code Const(32):Byte Addr(4079):Byte"},
            {"here: label_of(here);",
             "L1: NOP | Mach Code Const(32):Byte Const(1):Byte | Mach Code Const(32):Byte Lab(L1):"},
            {"label_of(x);", "", {"10: Incorrectly constructed label"}},
            // A struct type or variable and a member: the member's bit offset in the struct.
            {"member_of(pt, g); member_of(s, h);",
             "Mach Code Const(32):Byte Const(2):Byte | Mach Code Const(32):Byte Const(0):Byte | "
             "Mach Code Const(32):Byte Const(25):Word | Mach Code Const(32):Byte Const(2):Byte | "
             "Mach Code Const(32):Byte Var(s) | Mach Code Const(32):Byte Const(0):Word"},
            {"member_of(pt h);", "", {"10: Expect comma"}},
        },
        registerTestBuiltins);

    // More arguments than a fixed list of 30 would hold: all of them reach the built-in.
    ProgramHarness harness;
    harness.setAfterDevice(registerTestBuiltins);
    harness.parse("void main() { any_count(" + forty + "); }\n");
    const std::string items = harness.bodyItems("main");
    EXPECT_EQ(items.rfind("Mach Code Const(32):Byte Const(40):Byte | Mach Code Const(32):Byte Const(0):Byte", 0), 0u);
    EXPECT_NE(items.find("Mach Code Const(32):Byte Const(39):Byte"), std::string::npos);
}

TEST(Calls, ConstantTablesKeptWholeForALabel) {
    ProgramHarness harness;
    harness.setAfterDevice(registerTestBuiltins);
    harness.parse("const int t[2] = {1, 2};\nvoid main() { label_of(t); }\n");
    EXPECT_EQ(harness.diagnostics(), std::vector<std::string>{});
    // The table's data label is passed, and the table is never folded away.
    EXPECT_TRUE(harness.program().identifiers().IsVolatileId(harness.id("t")));
    const PROC_RECORD* table = harness.procedure("@const" + std::to_string(harness.id("t")));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(harness.bodyItems("main"), "Mach Code Const(32):Byte Const(1):Byte | Mach Code Const(32):Byte Lab(L1):");
}

TEST(References, ArraysAndPointers) {
    checkMain({
        // A constant index folds into the variable's byte offset.
        {"x = a[2];", "MOVE Var(x):Byte Var(a+2):Byte"},
        {"x = m[1][2];", "MOVE Var(x):Byte Var(m+6):Byte"},
        // A run-time index: the offset (a Word) plus the array's address in W, then *W.
        {"a[i] = 6;",
         "MOVE W:Word Var(i):Byte | ADD W:ptr W:Word &Var(a):ptr | MOVE Dyn(1):ptr W:ptr | MOVE Addr(4073):Byte Dyn(1):ptr | "
         "MOVE Addr(4079):Byte Const(6):Byte"},
        // The index scaled by the element size (two bytes: a shift).
        {"x = la[i];", "<< W:Byte Var(i):Byte Const(1):Byte | MOVE W:Word W:Byte | ADD W:ptr W:Word &Var(la):ptr | "
                       "MOVE Addr(4073):Byte W:ptr | MOVE W:Byte Addr(4079):Byte | MOVE Var(x):Byte W:Byte"},
        // A pointer's value is the base.
        {"x = *p;",
         "MOVE W:ptr Var(p):ptr | MOVE Addr(4073):Byte W:ptr | MOVE W:Byte Addr(4079):Byte | MOVE Var(x):Byte W:Byte"},
        {"x = p[i];",
         "MOVE W:Word Var(i):Byte | ADD W:ptr W:Word Var(p):ptr | MOVE Addr(4073):Byte W:ptr | MOVE W:Byte Addr(4079):Byte | "
         "MOVE Var(x):Byte W:Byte"},
        {"pl[2] = 9;",
         "ADD W:ptr Const(4):Word Var(pl):ptr | MOVE Dyn(1):ptr W:ptr | MOVE Addr(4073):Byte Dyn(1):ptr | "
         "MOVE Addr(4079):Word Const(9):Word"},
        {"x = a[10];", "", {"10: Subscript out of range"}},
        {"x = m[1][2][3];", "", {"10: Too many subscripts"}},
        {"x = x[1];", "", {"10: Previous identifier must be a pointer"}},
        {"x = nosuch[1];", "", {"10: Undefined identifier   nosuch"}},
        {"x = a[2;", "", {"10: Expecting a ]"}},
    });
}

TEST(References, FiveDimensionsAndMore) {
    ProgramHarness five;
    five.parse("int a5[2][2][2][2][2]; int x;\nvoid main() {\na5[1][0][1][0][1] = 7; x = a5[1][1][1][1][1];\n}\n");
    EXPECT_EQ(five.bodyItems("main"), "MOVE Var(a5+21):Byte Const(7):Byte | MOVE Var(x):Byte Var(a5+31):Byte");
    EXPECT_EQ(five.diagnostics(), std::vector<std::string>{});

    // A sixth dimension in a declaration is refused.
    ProgramHarness six;
    six.parse("int a6[2][2][2][2][2][2];\nvoid main() { }\n");
    EXPECT_EQ(six.diagnostics(), std::vector<std::string>{"2: Too many array subscripts"});

    // An array of a typedef'd array has every dimension indexed at its own stride.
    ProgramHarness chained;
    chained.parse("typedef int cube[2][2][2];\ncube x6[2][2][3];\nint x;\n"
                  "void main() {\nx = x6[1][1][2][1][1][1];\nx = x6[0][1][0][1][0][0];\n}\n");
    EXPECT_EQ(chained.bodyItems("main"), "MOVE Var(x):Byte Var(x6+95):Byte | MOVE Var(x):Byte Var(x6+28):Byte");
    EXPECT_EQ(chained.diagnostics(), std::vector<std::string>{});
}

TEST(References, StructsAndMembers) {
    checkMain({
        {"s.h = 1; s.v = 2;", "MOVE Var(s):Byte Const(1):Byte | MOVE Var(s+1):Word Const(2):Word"},
        // A one-bit member and a bit field end with their bit in the operand.
        {"s.f = 1; s.g = 5;", "MOVE Var(s+3.0):Bit Const(1.0):Bit | MOVE Var(s+3):3Bit Const(5):Byte"},
        {"x = s.g;", "MOVE W:Byte Var(s+3):3Bit | MOVE Var(x):Byte W:Byte"},
        {"sa[1].v = 4;", "MOVE Var(sa+5):Word Const(4):Word"},
        // Through a pointer: the member's offset plus the pointer, then *W.
        {"x = ps->v;",
         "ADD W:ptr Const(1):Byte Var(ps):ptr | MOVE Addr(4073):Byte W:ptr | MOVE W:Byte Addr(4079):Byte | "
         "MOVE Var(x):Byte W:Byte"},
        {"ps->f = 0;",
         "ADD W:ptr Const(3):Byte Var(ps):ptr | MOVE Dyn(1):ptr W:ptr | MOVE Addr(4073):Byte Dyn(1):ptr | "
         "MOVE Addr(4079.0):Bit Const(0.0):Bit"},
        {"x = (*ps).h;",
         "MOVE W:ptr Var(ps) | MOVE Dyn(1):ptr W:ptr | MOVE W:ptr Dyn(1):ptr | MOVE Addr(4073):Byte W:ptr | "
         "MOVE W:Byte Addr(4079):Byte | MOVE Var(x):Byte W:Byte"},
        {"x = s.zz;", "", {"10: Element is not a member"}},
        {"x = s->h;", "", {"10: Previous identifier must be a pointer"}},
        {"x = ps.h;", "", {"10: Element is not a member"}},
        {"x = m[1].h;", "", {"10: Element is not a member"}},
        {"x = (x + 1).h;", "", {"10: Expecting a structure/union"}},
    });
}

TEST(References, ConstantTables) {
    ProgramHarness harness;
    harness.parse(std::string(kDeclarations) + "void main() {\nx = tb[2]; w = tl[1];\nx = tb[i];\nw = tl[i];\n}\n");
    EXPECT_EQ(harness.diagnostics(), std::vector<std::string>{});
    const std::string byteTable = "@const" + std::to_string(harness.id("tb"));
    const std::string wordTable = "@const" + std::to_string(harness.id("tl"));
    EXPECT_EQ(
        harness.bodyItems("main"),
        // A constant index reads the element at compile time.
        "MOVE Var(x):Byte Const(9):Byte | MOVE Var(w):Word Const(65535):Word | "
        // A run-time index calls the table routine: the first byte comes back in W.
        "MOVE W:Word Var(i):Byte | NOP W:Word | FUNCTION " +
            byteTable +
            "/0 | End Func W:Byte W:Byte | NOP W:Byte | "
            "MOVE Addr(4098):Byte W:Byte | MOVE Var(x):Byte Addr(4098):Byte | "
            // Wider elements read the rest with TBLRD*+, interrupts off meanwhile and turned on again
            // only when they were on; the guard's items carry the mark (18249) by which a program
            // without an interrupt handler drops them.
            "<< W:Byte Var(i):Byte Const(1):Byte | MOVE W:Word W:Byte | NOP W:Word | "
            "Mach Code Const(18249):Byte Const(28):Byte Addr(4082):Byte | "
            "Mach Code Const(18249):Byte Const(104):Byte Dyn(1):Byte | "
            "Mach Code Const(18249):Byte Const(53):Byte Addr(4082.7):Byte | FUNCTION " +
            wordTable +
            "/0 | End Func W:Byte W:Byte | "
            "NOP W:Byte | Mach Code Const(89):Byte | Mach Code Const(28):Byte Addr(4085):Byte | "
            "Mach Code Const(104):Byte Addr(4100):Byte | Mach Code Const(18249):Byte Const(55):Byte Dyn(1.7):Byte | "
            "Mach Code Const(18249):Byte Const(54):Byte Addr(4082.7):Byte | MOVE Var(w):Word W:Word");
}

TEST(Assignment, StoresAndCompoundOperators) {
    checkMain({
        // The operation writes the variable itself; no move through W.
        {"x += y; x <<= 1;", "ADD Var(x):Byte Var(x):Byte Var(y):Byte | << Var(x):Byte Var(x):Byte Const(1):Byte"},
        {"x = y = 3;", "MOVE Var(y):Byte Const(3):Byte | MOVE Var(x):Byte Var(y):Byte"},
        // Unsigned values of other sizes are stored as they are; a constant is checked against the type.
        {"w = x; x = w;", "MOVE Var(w):Word Var(x):Byte | MOVE Var(x):Byte Var(w):Word"},
        {"x = 300;", "", {"10: Constant out of the valid range  300 is not 0..255"}},
        // Through a pointer: the pointer in a temporary, FSR0L loaded from it, INDF0 written.
        {"*p = 3;",
         "MOVE W:ptr Var(p):ptr | MOVE Dyn(1):ptr W:ptr | MOVE Addr(4073):Byte Dyn(1):ptr | MOVE Addr(4079):Byte Const(3):Byte"},
        // A compound store through a pointer reads and writes INDF0 with the pointer loaded once.
        {"*p += 1;", "MOVE W:ptr Var(p):ptr | MOVE Dyn(1):ptr W:ptr | MOVE Addr(4073):Byte Dyn(1):ptr | NOP | "
                     "ADD W:Byte Addr(4079):Byte Const(1):Byte | MOVE Addr(4079):Byte W:Byte"},
        // A value computed in W stays there while FSR0L is loaded with the location's pointer (MOVFF
        // leaves W alone on the PIC18 core).
        {"*p = x + y;", "MOVE W:ptr Var(p):ptr | MOVE Dyn(1):ptr W:ptr | ADD W:Byte Var(x):Byte Var(y):Byte | "
                        "MOVE Addr(4073):Byte Dyn(1):ptr | MOVE Addr(4079):Byte W:Byte"},
        {"3 = x;", "", {"10: Expecting LVALUE such as a variable name  or  * expression"}},
    });
}

TEST(Assignment, Bits) {
    checkMain({
        // A condition: bit := 0 where false, bit := 1 where true.
        {"b = x > 2;",
         "< W:Byte Const(2):Byte Var(x):Byte | BIT TEST Lab(L1): Lab(L2): | L1: MOVE Var(b.0):Bit Const(0.0):Bit | "
         "GOTO Lab(L3): | L2: MOVE Var(b.0):Bit Const(1.0):Bit | L3: NOP"},
        // A single bit is copied, or its inverse.
        {"b = s.f; b = !s.f;", "BIT/BIT Var(b.0):Bit Var(s+3.0):Bit | BIT/NBIT Var(b.0):Bit Var(s+3.0):Bit"},
        {"b = 5; s.f = 0;", "MOVE Var(b.0):Bit Const(1.0):Bit | MOVE Var(s+3.0):Bit Const(0.0):Bit"},
        // A bit reached through a pointer.
        {"ps->f = x;",
         "ADD W:ptr Const(3):Byte Var(ps):ptr | MOVE Dyn(1):ptr W:ptr | <> W:Byte Var(x):Byte Const(0):Byte | "
         "BIT TEST Lab(L1): Lab(L2): | L1: MOVE Addr(4073):Byte Dyn(1):ptr | MOVE Addr(4079.0):Bit Const(0.0):Bit | "
         "GOTO Lab(L3): | L2: MOVE Addr(4073):Byte Dyn(1):ptr | MOVE Addr(4079.0):Bit Const(1.0):Bit | L3: NOP"},
    });
}

TEST(Assignment, Structures) {
    checkMain({
        // A constant fills the whole struct: the byte count as the move's second source.
        {"bs = 0;", "MOVE Var(bs):Byte Const(0):Byte Const(6):Byte"},
        // A copy is the built-in block copy: FSR1 at the source, FSR0 at the destination, the count
        // in scratch byte 1 and a DECFSZ loop of MOVFF POSTINC1 to POSTINC0.
        {"bs = bs2;", "NOP Var(bs2) | MOVE Addr(4065):ptr &Var(bs2):ptr | MOVE Addr(4073):ptr &Var(bs):ptr | "
                      "MOVE Addr(4098):Byte Const(6):Byte | L1: MOVE Addr(4078):Byte Addr(4070):Byte | "
                      "Mach Code Const(14):Byte Addr(4098):Byte | Mach Code Const(102):Byte Lab(L1): | L2: NOP"},
    });
}

TEST(Assignment, TypemodMemoriesCallTheirFunctions) {
    ProgramHarness harness;
    harness.parse("int x;\nvoid rd(long a, int *p, int n) { }\nvoid wr(long a, int *p, int n) { }\n"
                  "typemod <,rd,wr,0x100,0x100> ext;\nint ext e1;\n"
                  "void main() {\ne1 = 5;\nx = e1;\n}\n");
    EXPECT_EQ(harness.diagnostics(), std::vector<std::string>{});
    // The write moves the value into the buffer the write function gets; the read takes the value from
    // the buffer the read function filled.
    EXPECT_EQ(
        harness.bodyItems("main"),
        "??? USA:Byte Var(16777472):ByteConst(0):Byte | MOVE Dyn(1):Byte Const(5):Byte | FUNCTION wr/1 | "
        "NOP Const(256):Byte | NOP &Dyn:ptr | NOP Const(1):Byte | End Func W:Byte W:Byte | FUNCTION rd/1 | "
        "NOP Const(256):Byte | NOP &Dyn:ptr | NOP Const(1):Byte | End Func W:Byte W:Byte | MOVE Var(x):Byte Dyn(1):Byte");
}

}  // namespace
}  // namespace zul::compiler::test
