// Every error of the statements, calls, references, assignment, function definitions, placement
// directives and the inline assembler, with what the parser does after it: one report, and the
// following statement or declaration is read as usual.
#include "ProgramHarness.h"

#include "BuiltinLibrary.h"
#include "ErrorTable.h"
#include "UserNames.h"

#include <gtest/gtest.h>

namespace zul::compiler::test {
namespace {

// Declarations every case may use; main's statements start on line 9.
const char* const kPrelude = "int x, after; int1 bit; int a[3]; int m[2][2]; int *p; struct pt { int h; } s;\n"
                             "struct big { long q[3]; } bs, bs2;\n"
                             "int f2(int c, int d) { return c; }\nvoid one(int c) { }\n"
                             "#separate\nvoid ref(int &r) { r = 1; }\n"
                             "void main() {\n";

// Each case runs in a program of its own, so what one case declares or gets wrong cannot change
// the result of the next.
struct ErrorCase {
    // Pasted unchanged into main's body. Only the pointer is kept, so a string built at run time
    // has to outlive the check, as the named strings in NestingTooDeep do.
    const char* statements;
    // The full list in order, each entry starting with its line. Reported lines run one ahead of
    // the lines in the text given to parse: the prelude has seven lines, so the statements stand
    // on the eighth and are reported as 9.
    std::vector<std::string> diagnostics;
};

// Each case's statements are followed by "after = 1;", which must still be stored.
void checkStatementErrors(const std::vector<ErrorCase>& cases) {
    for (const ErrorCase& c : cases) {
        ProgramHarness harness;
        // Set before parse, so that label_of is known when main is read. Its count byte asks for a
        // label as the argument, which is why label_of(x) with a variable is refused.
        harness.setAfterDevice([](CompileSession& session, ParseStage& parse) {
            BuiltinEntry label;
            label.name = session.userNames().InternUserId("label_of");
            label.countByte = builtin_count::Label;
            // Leaves no items, so the built-in itself adds nothing to main's list.
            label.handler = [](const BuiltinTables&, EXPR_RECORD&, std::span<const OPERAND_RECORD>, uint16_t) {};
            parse.builtins().RegisterBuiltin(label);
        });
        // The line break keeps "after = 1;" off the last line of the case, which may be #endasm,
        // and gives a report about it a line number of its own.
        harness.parse(std::string(kPrelude) + c.statements + "\nafter = 1;\n}\n");
        // Equality of the whole list is what proves "one report": a second message caused by poor
        // recovery fails the case, and an empty list demands silence.
        EXPECT_EQ(harness.diagnostics(), c.diagnostics) << c.statements;
        const std::string items = harness.bodyItems("main");
        const std::string recovered = "MOVE Var(after):Byte Const(1):Byte";
        // Only the tail is compared, because the statements of a case may leave items of their own
        // in front. The size test guards the subtraction: with no items, 0 minus the 34 characters
        // of the expected text would wrap around and substr would throw.
        EXPECT_EQ(items.size() >= recovered.size() ? items.substr(items.size() - recovered.size()) : items, recovered)
            << c.statements << "\n"
            << items;
    }
}

// Many cases have text left after the error, such as the body in "if x) x = 1;", which has to be
// passed over without a second report. In the last case b must stay declared although its initial
// value is refused, or "b = 1;" would be reported too.
TEST(ParseErrors, Statements) {
    checkStatementErrors({
        {"goto ;", {"9: Expecting an identifier"}},
        {"goto x;", {"9: Incorrectly constructed label"}},
        {"if x) x = 1;", {"9: Expecting a ("}},
        {"while x) x = 1;", {"9: Expecting a ("}},
        {"for x = 0;", {"9: Expecting a ("}},
        {"for (x = 0; x < 3; x++ x = 1;", {"9: Expecting a close paren"}},
        {"do x = 1; x = 2;", {"9: Expect WHILE"}},
        {"switch x) { }", {"9: Expecting a ("}},
        {"switch (x) x = 1;", {"9: Expecting a {"}},
        {"switch (x) { case 1 x = 1; }", {"9: Expecting :"}},
        {"switch (x) { case 1: case 1: ; }", {"9: Duplicate case value"}},
        {"switch (x) { default: ; default: ; }", {"9: Duplicate DEFAULT statements"}},
        {"x = 1 );", {"9: Expect ;"}},
        {"return 1;", {"9: Return value not allowed in void function"}},
        {"break;", {"9: Undefined label that was used in a GOTO  break is not inside a loop or switch"}},
        {"continue;", {"9: Undefined label that was used in a GOTO  continue is not inside a loop"}},
        {"x = y:;", {"9: Incorrectly constructed label"}},
        {"x = 1 ? 2;", {"9: Expecting :"}},
        // A local's initial value is a constant, as a global's: an assignment of its own takes a variable.
        {"int b = x; b = 1;", {"9: Expression must evaluate to a constant"}},
    });
}

// The message depends on where the parser stops: f2 takes two arguments, so f2(1) lacks the comma
// after the first, while f2(1, 2, 3) lacks the closing paren after the second. a has three
// elements, so 3 is the first index refused. The folded values are -(1) = -1 and 1 * 300 = 300.
TEST(ParseErrors, CallsReferencesAndAssignment) {
    checkStatementErrors({
        {"f2(1);", {"9: Expect comma"}},
        {"f2(1, 2, 3);", {"9: Expecting a close paren"}},
        {"ref(3);", {"9: Expecting an identifier"}},
        {"ref(bit);", {"9: BIT variable not permitted here"}},
        {"one(s);", {"9: Structures and Unions can not be parameters (use * or &)"}},
        {"x(1);", {"9: Expecting function name"}},
        {"nosuch(1);", {"9: Undefined identifier   nosuch"}},
        {"label_of(x);", {"9: Incorrectly constructed label"}},
        {"x = a[3];", {"9: Subscript out of range"}},
        {"x = a[1;", {"9: Expecting a ]"}},
        {"x = m[1][1][1];", {"9: Too many subscripts"}},
        {"x = x[1];", {"9: Previous identifier must be a pointer"}},
        {"x = s.nothing;", {"9: Element is not a member"}},
        {"x = (x + 1).h;", {"9: Expecting a structure/union"}},
        {"x = one;", {"9: Improper use of a function identifier"}},
        {"x = 300;", {"9: Constant out of the valid range  300 is not 0..255"}},
        // Folded from constants only, a value is held to the range as a constant written so is.
        {"x = -(3 >= 0);", {"9: Constant out of the valid range  -1 is not 0..255"}},
        {"x = (2 || 0) * 300;", {"9: Constant out of the valid range  300 is not 0..255"}},
        {"3 = x;", {"9: Expecting LVALUE such as a variable name  or  * expression"}},
    });
}

TEST(ParseErrors, InlineAssembler) {
    checkStatementErrors({
        {"#asm\nBRA 0x100\n#endasm", {"10: Expecting an identifier"}},
        {"#asm\nGOTO x\n#endasm", {"10: Incorrectly constructed label"}},
        {"#asm\nNOSUCH\n#endasm", {"10: Expecting an opcode mnemonic"}},
        {"#asm\n5\n#endasm", {"10: Expecting an opcode mnemonic"}},
        {"#asm\nMOVFF x\n#endasm", {"10: Expect comma"}},
        {"#asm\nBSF x 3\n#endasm", {"10: Expect comma"}},
        {"#asm\nBSF x,8\n#endasm", {"10: Constant out of the valid range  8 is not 0..7"}},
        {"#asm\nTBLRD +\n#endasm", {"10: Expecting an opcode mnemonic"}},
    });
}

// A wrong declaration or directive, then a function that must still be compiled.
struct DeclarationCase {
    const char* declaration;
    std::vector<std::string> diagnostics;
};

// Only the first reports are compared: after a wrong declaration the top-level loop skips one token
// and goes on, which may report the rest of the declaration again.
void checkDeclarationErrors(const std::vector<DeclarationCase>& cases) {
    // A case needs at least one expected report, since an empty list would cut the actual reports
    // down to nothing and match whatever came.
    for (const DeclarationCase& c : cases) {
        ProgramHarness harness;
        harness.parse(std::string("int x, after;\n") + c.declaration + "\nvoid main() { after = 1; }\n");
        std::vector<std::string> first = harness.diagnostics();
        // The smaller size drops surplus reports but never pads: if three came and one is
        // expected, one is left, and if none came the list stays empty and the comparison fails.
        first.resize(std::min(first.size(), c.diagnostics.size()));
        EXPECT_EQ(first, c.diagnostics) << c.declaration;
        // The whole list is compared here, not just its tail, because main holds nothing but the
        // one assignment.
        EXPECT_EQ(harness.bodyItems("main"), "MOVE Var(after):Byte Const(1):Byte") << c.declaration;
    }
}

// A missing token is reported where the next one is read: the typemod without its ";" is noticed
// at "void" on the following line, hence 4 instead of 3. The text for "auto int fa" comes from the
// error table, so that case follows a change of wording there, while the others spell the message
// out.
TEST(ParseErrors, FunctionDefinitionsAndTypemod) {
    checkDeclarationErrors({
        {"int ;", {"3: Expecting an identifier"}},
        {"static ;", {"3: Expecting a basic type"}},
        {"typedef 5;", {"3: Unknown type"}},
        {"auto int fa() { }", {std::string("3: ") + FindErrorEntry(code::TypeNotValidForFunction).message}},
        {"int fb(q) x", {"3: Unknown type"}},
        {"y = 5;", {"3: Expecting a ("}},
        {"int (*fp;", {"3: Expecting a close paren"}},
        {"int (fp)(int);", {"3: Expecting *"}},
        {"int (*fp)(int) {", {"3: Expect ;"}},
        {"void fc(void) { goto nowhere; }", {"3: Undefined label that was used in a GOTO  nowhere"}},
        {"int fd(void) { }", {"3: Function not void and does not return a value"}},
        {"void fe(void) { int fg(void) { } }",
         {"3: Improper use of a function identifier  a function defined inside another function"}},
        {"typemod x;", {"3: Expecting <"}},
        {"typemod <0 1> x;", {"3: Expect comma"}},
        {"typemod <,,,0x100,0x10 x;", {"3: Expecting >"}},
        {"typemod <,,,0x100,0x10> ;", {"3: Expecting an identifier"}},
        {"typemod <,,,0x100,0x10> t2", {"4: Expect ;"}},
    });
    // A head at the end of the input has neither ";" nor a body.
    ProgramHarness atEnd;
    // Parsed directly, since checkDeclarationErrors appends main and the head would no longer be
    // the last thing in the input.
    atEnd.parse("int fb()");
    EXPECT_EQ(atEnd.diagnostics(), std::vector<std::string>{"3: Expecting a ; or {"});
}

// Figures in the messages differ in base: #reserve 0x30:0x2F gives decimal 48 and 47, while RAM
// addresses appear in hexadecimal. A four-byte variable at 0xFFFFFFFE would end at 0x100000001,
// which wraps to 1 in 32 bits and must still be refused. For #org the two information lines come
// before the error itself.
TEST(ParseErrors, PlacementDirectives) {
    checkDeclarationErrors({
        {"#byte = 5", {"3: Expecting an identifier"}},
        {"#byte q 5", {"3: Expecting ="}},
        {"#byte q = \"s\"", {"3: Expression must be a constant or simple variable"}},
        {"#byte q = 5 + x", {"3: A numeric expression must appear here"}},
        {"#bit b = 0x06.16", {"3: Number of bits is out of range"}},
        {"#bit b = 0x06 x", {"3: Expecting a ."}},
        {"#reserve 0x30:0x2F", {"3: Constant out of the valid range  48 is not less than 47"}},
        {"int l2;\n#locate l2 = 0x1000", {"4: Constant out of the valid range  1000 is out of the RAM range"}},
        // The last addresses end the range like any other (no endless count past 0xFFFFFFFF).
        {"int l3;\n#locate l3 = 0xFFFFFFFF", {"4: Constant out of the valid range  FFFFFFFF is out of the RAM range"}},
        {"int32 l4;\n#locate l4 = 0xFFFFFFFE",
         {"4: Constant out of the valid range  FFFFFFFE is out of the RAM range"}},
        {"#reserve 0x1000:0x7FFFFFFF", {"3: Constant out of the valid range  1000 is out of the RAM range"}},
        {"#rom 0x100 1", {"3: Expecting ="}},
        {"#rom 0x100 = 1", {"3: Expecting a {"}},
        {"#rom 0x100 = {1 2}", {"3: Expect comma"}},
        {"#org 0", {"3: Invalid ORG range  Reset vector is at 0x0000"}},
        {"#org 0x100, 0x80",
         {"3: More info:   Segment at 00000-07FFE (0000 used)",
          "3: More info:   Attempted to create: 00100-00080  for #org", "3: Invalid ORG range"}},
    });
}

// Nesting deeper than the parsers' bound ends with one error (thousands of levels would overflow the
// caller's stack); the statement after it is compiled as usual. A hundred levels are fine.
TEST(ParseErrors, NestingTooDeep) {
    auto repeat = [](const std::string& text, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += text;
        return out;
    };
    // The expression forms reach their depth by different routes: parentheses, unary operators,
    // the right side of an assignment and the middle operand of a conditional. Each has to meet
    // the bound.
    const std::string parens = "x = " + repeat("(", 300) + "1" + repeat(")", 300) + ";";
    const std::string negations = "x = " + repeat("-", 300) + "1;";
    const std::string assignments = repeat("x = ", 300) + "1;";
    const std::string conditionals = "x = " + repeat("x ? ", 300) + "1" + repeat(" : 2", 300) + ";";
    const std::string blocks = repeat("{", 300) + "x = 1;" + repeat("}", 300);
    const std::string ifs = repeat("if (x) ", 300) + "x = 1;";
    // Nested statements, whether blocks or ifs without braces, end with a different message from
    // nested expressions.
    const std::string limit = "9: Internal compiler limit reached";
    checkStatementErrors({
        {parens.c_str(), {"9: Expression too complex"}},
        {negations.c_str(), {"9: Expression too complex"}},
        {assignments.c_str(), {"9: Expression too complex"}},
        {conditionals.c_str(), {"9: Expression too complex"}},
        {blocks.c_str(), {limit}},
        {ifs.c_str(), {limit}},
    });
    // Parentheses and blocks are each 100 deep, one after the other. With the 300-level cases this
    // brackets the bound: one that refuses 100 levels or accepts 300 fails the test.
    const std::string hundred =
        "x = " + repeat("(", 100) + "1" + repeat(")", 100) + ";" + repeat("{", 100) + "x = 2;" + repeat("}", 100);
    checkStatementErrors({{hundred.c_str(), {}}});

    std::string structs;
    // The number gives each struct a tag of its own, so no tag is defined twice. The member name m
    // can repeat because each m belongs to a different enclosing struct.
    for (int i = 0; i < 300; ++i) structs += "struct n" + std::to_string(i) + " { ";
    structs += "int v;" + repeat(" } m;", 300);
    // Checked as a declaration because the structs stand outside any function; main after them
    // must still compile.
    checkDeclarationErrors({{structs.c_str(), {"3: Internal compiler limit reached"}}});
}

}  // namespace
}  // namespace zul::compiler::test
