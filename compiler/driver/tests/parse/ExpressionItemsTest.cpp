// Operator items as the expression parser builds them: each operator at 8, 16 and 32 bits, signed and
// unsigned, on pointers and floats; conditions, && and ||, bits, unary operators, ?: and assignment.
// Each row is an expression over the harness's variables and its items (see ExpressionHarness.h).
#include "ExpressionHarness.h"

#include "Diagnostics.h"
#include "ErrorTable.h"
#include "ExpressionParser.h"
#include "PicFloat.h"
#include "ProcedureStore.h"
#include "RuntimeRoutineCalls.h"
#include "SessionPrograms.h"
#include "UserNames.h"

#include <gtest/gtest.h>

namespace zul::compiler::test {
namespace {

struct Row {
    const char* expression;
    const char* items;
    uint8_t status = code::NoErrors;
};

void checkRows(std::initializer_list<Row> rows) {
    for (const Row& row : rows) {
        ExpressionHarness harness;
        const ParsedExpression parsed = harness.parseOne(row.expression);
        EXPECT_EQ(withRoutineNumberHidden(parsed.items), withRoutineNumberHidden(row.items)) << row.expression;
        EXPECT_EQ(parsed.status, row.status) << row.expression;
    }
}

TEST(ExpressionItems, ArithmeticAndBitwiseOperatorsAtEachWidth) {
    checkRows({
        {"b8 + b8", "ADD W:Byte Var(b8):Byte Var(b8):Byte | NOP W:Byte"},
        {"s8 + s8", "ADD W:SByte Var(s8):SByte Var(s8):SByte | NOP W:SByte"},
        {"w16 + w16", "ADD W:Word Var(w16):Word Var(w16):Word | NOP W:Word"},
        {"s16 + s16", "ADD W:SWord Var(s16):SWord Var(s16):SWord | NOP W:SWord"},
        {"d32 + d32", "ADD W:DWord Var(d32):DWord Var(d32):DWord | NOP W:DWord"},
        {"sd32 + sd32", "ADD W:SDWord Var(sd32):SDWord Var(sd32):SDWord | NOP W:SDWord"},
        {"s8 - s8", "SUB W:SByte Var(s8):SByte Var(s8):SByte | NOP W:SByte"},
        {"b8 - w16", "SUB W:Word Var(b8):Byte Var(w16):Word | NOP W:Word"},
        {"sd32 - d32", "SUB W:SDWord Var(sd32):SDWord Var(d32):DWord | NOP W:SDWord"},
        {"b8 & w16", "BIT AND W:Word Var(b8):Byte Var(w16):Word | NOP W:Word"},
        {"s16 & 0xFF", "BIT AND W:SWord Var(s16):SWord Const(255):Byte | NOP W:SWord"},
        {"b8 | w16", "BIT OR W:Word Var(b8):Byte Var(w16):Word | NOP W:Word"},
        {"w16 | d32", "BIT OR W:DWord Var(w16):Word Var(d32):DWord | NOP W:DWord"},
        {"b8 ^ 3", "XOR W:Byte Var(b8):Byte Const(3):Byte | NOP W:Byte"},
        // A narrower signed value is sign-extended first, into W when the other operand is simple.
        {"s8 + w16", "MOVE SE W:SWord Var(s8):SByte | ADD W:SWord W:SWord Var(w16):Word | NOP W:SWord"},
        {"w16 + s8", "MOVE SE W:SWord Var(s8):SByte | ADD W:SWord Var(w16):Word W:SWord | NOP W:SWord"},
        {"s8 + d32", "MOVE SE W:SDWord Var(s8):SByte | ADD W:SDWord W:SDWord Var(d32):DWord | NOP W:SDWord"},
        {"d32 + s16", "MOVE SE W:SDWord Var(s16):SWord | ADD W:SDWord Var(d32):DWord W:SDWord | NOP W:SDWord"},
        {"sd32 ^ s8", "MOVE SE W:SDWord Var(s8):SByte | XOR W:SDWord Var(sd32):SDWord W:SDWord | NOP W:SDWord"},
    });
}

TEST(ExpressionItems, ShiftsMultipliesDividesAndRemainders) {
    checkRows({
        {"b8 << 2", "<< W:Byte Var(b8):Byte Const(2):Byte | NOP W:Byte"},
        {"s8 << 1", "<< W:SByte Var(s8):SByte Const(1):Byte | NOP W:SByte"},
        {"w16 >> 3", ">> W:Word Var(w16):Word Const(3):Byte | NOP W:Word"},
        {"w16 << 8", "<< W:Word Var(w16):Word Const(8):Byte | NOP W:Word"},
        // A 4-byte shift reserves a scratch byte before the operation it serves.
        {"sd32 >> 2", "CGEN Const(2):Byte Const(1):Byte | >> W:SDWord Var(sd32):SDWord Const(2):Byte | NOP W:SDWord"},
        {"d32 << b8", "CGEN Const(2):Byte Const(1):Byte | << W:DWord Var(d32):DWord Var(b8):Byte | NOP W:DWord"},
        // By a power of two: a shift when the operand is wide enough, or the factor 2.
        {"b8 * 2", "<< W:Byte Var(b8):Byte Const(1):Byte | NOP W:Byte"},
        {"w16 * 8", "<< W:Word Var(w16):Word Const(3):Word | NOP W:Word"},
        {"d32 * 4", "<< W:DWord Var(d32):DWord Const(2):Byte | NOP W:DWord"},
        {"w16 / 4", ">> W:Word Var(w16):Word Const(2):Byte | NOP W:Word"},
        {"d32 / 16", ">> W:DWord Var(d32):DWord Const(4):Byte | NOP W:DWord"},
        {"b8 % 16", "BIT AND W:Byte Var(b8):Byte Const(15):Byte | NOP W:Byte"},
        {"w16 % 8", "BIT AND W:Word Var(w16):Word Const(7):Byte | NOP W:Word"},
        // Two bytes multiply inline on the hardware multiplier: W := one, MULLW/MULWF the other,
        // the product's low byte from PRODL (0xFF3).
        {"b8 * 8", "MOVE W:Byte Var(b8):Byte | Mach Code Const(77):Byte Const(8):Byte | MOVE W:Byte Addr(4083):Byte | "
                   "NOP W:Byte"},
        // Otherwise a call of a run-time routine with both operands, then W := the result scratch
        // byte: S2 (4098) for a product or quotient, S1 (4097) for a remainder, whose high byte the
        // routine leaves in S4.
        {"s8 / 4", "FUNCTION 23/0/32 | NOP Var(s8):SByte | NOP Const(4):Byte | L1: End Func W:Byte W:Byte | "
                   "MOVE W:SByte Addr(4098):SByte | NOP W:SByte"},
        {"s8 * b8", "FUNCTION 23/0/32 | NOP Var(s8):SByte | NOP Var(b8):Byte | L1: End Func W:Byte W:Byte | "
                    "MOVE W:SByte Addr(4098):SByte | NOP W:SByte"},
        {"b8 * w16", "FUNCTION 23/0/32 | NOP Var(b8):Byte | NOP Var(w16):Word | L1: End Func W:Byte W:Byte | "
                     "MOVE W:Word Addr(4098):Word | NOP W:Word"},
        {"b8 / b8", "FUNCTION 23/0/32 | NOP Var(b8):Byte | NOP Var(b8):Byte | L1: End Func W:Byte W:Byte | "
                    "MOVE W:Byte Addr(4098):Byte | NOP W:Byte"},
        {"b8 % w16", "FUNCTION 23/0/32 | NOP Var(b8):Byte | NOP Var(w16):Word | L1: End Func W:Byte W:Byte | "
                     "MOVE W:Byte Addr(4097):Byte | NOP W:Word"},
        {"s16 % s16", "FUNCTION 23/0/32 | NOP Var(s16):SWord | NOP Var(s16):SWord | L1: End Func W:Byte W:Byte | "
                      "MOVE W:Byte Addr(4097):Byte | NOP W:SWord"},
        // Four bytes: the product or quotient in S1..S4 (4097..4100), the remainder in the routine's
        // first parameter.
        {"sd32 * 2", "FUNCTION 23/0/32 | NOP Var(sd32):SDWord | NOP Const(2):Byte | L1: End Func W:Byte W:Byte | "
                     "MOVE W:SDWord Addr(4097):SDWord | NOP W:SDWord"},
        {"d32 % d32", "FUNCTION 23/0/32 | NOP Var(d32):DWord | NOP Var(d32):DWord | L1: End Func W:Byte W:Byte | "
                      "MOVE W:DWord Var(33):DWord | NOP W:DWord"},
        // A cast of a routine's one-byte result reads that byte in the cast's signedness, also where
        // a compare reads the result scratch byte itself.
        {"(signed int8)(s16 % s16) < 0",
         "FUNCTION 23/0/32 | NOP Var(s16):SWord | NOP Var(s16):SWord | L1: End Func W:Byte "
         "W:Byte | < (signed) W:SByte Addr(4097):SByte Const(0):SByte | BIT TEST Lab(L2): Lab(L3):"},
        {"(unsigned int8)(s8 / b8) > 200",
         "FUNCTION 23/0/32 | NOP Var(s8):SByte | NOP Var(b8):Byte | L1: End Func W:Byte "
         "W:Byte | < W:Byte Const(200):Byte Addr(4098):Byte | BIT TEST Lab(L2): Lab(L3):"},
    });
}

TEST(ExpressionItems, ComparesBecomeConditionTests) {
    checkRows({
        {"b8 < w16", "< W:Word Var(b8):Byte Var(w16):Word | BIT TEST Lab(L1): Lab(L2):"},
        {"w16 <= d32", "<= W:DWord Var(w16):Word Var(d32):DWord | BIT TEST Lab(L1): Lab(L2):"},
        {"b8 > 5", "< W:Byte Const(5):Byte Var(b8):Byte | BIT TEST Lab(L1): Lab(L2):"},
        {"5 < b8", "< W:Byte Const(5):Byte Var(b8):Byte | BIT TEST Lab(L1): Lab(L2):"},
        {"b8 >= w16", "<= W:Word Var(w16):Word Var(b8):Byte | BIT TEST Lab(L1): Lab(L2):"},
        {"b8 == 3", "== W:Byte Var(b8):Byte Const(3):Byte | BIT TEST Lab(L1): Lab(L2):"},
        {"b8 != w16", "<> W:Word Var(b8):Byte Var(w16):Word | BIT TEST Lab(L1): Lab(L2):"},
        {"w16 != 0", "<> W:Word Var(w16):Word Const(0):Word | BIT TEST Lab(L1): Lab(L2):"},
        // A signed operand makes < and <= signed; == never changes.
        {"s8 < b8", "< (signed) W:SByte Var(s8):SByte Var(b8):Byte | BIT TEST Lab(L1): Lab(L2):"},
        {"s8 < s16",
         "MOVE SE W:SWord Var(s8):SByte | < (signed) W:SWord W:SWord Var(s16):SWord | BIT TEST Lab(L1): Lab(L2):"},
        {"s16 >= s8",
         "MOVE SE W:SWord Var(s8):SByte | <= (signed) W:SWord W:SWord Var(s16):SWord | BIT TEST Lab(L1): Lab(L2):"},
        {"sd32 > 0", "< (signed) W:SDWord Const(0):SDWord Var(sd32):SDWord | BIT TEST Lab(L1): Lab(L2):"},
        {"d32 == sd32", "== W:SDWord Var(d32):DWord Var(sd32):SDWord | BIT TEST Lab(L1): Lab(L2):"},
        // Against the ends of the range: an equality test or a decided constant.
        {"b8 < 0", "NOP Const(0):Byte"},
        {"b8 > 255", "NOP Const(0):Byte"},
        {"w16 > 65535", "NOP Const(0):Byte"},
        {"b8 <= 255", "NOP Const(1):Byte"},
        {"b8 < 1", "== W:Byte Var(b8):Byte Const(0):Byte | BIT TEST Lab(L1): Lab(L2):"},
        {"b8 >= 255", "== W:Byte Var(b8):Byte Const(255):Byte | BIT TEST Lab(L1): Lab(L2):"},
        {"s16 <= -32768", "== W:SWord Var(s16):SWord Const(-32768):SWord | BIT TEST Lab(L1): Lab(L2):"},
        {"s16 < 0", "< (signed) W:SWord Var(s16):SWord Const(0):SWord | BIT TEST Lab(L1): Lab(L2):"},
        // A constant counts with its own value: 0xFFFFFFFF is the largest int32, and above every
        // signed int32, as 255 is above every signed int8.
        {"d32 < 0xFFFFFFFF", "<> W:DWord Var(d32):DWord Const(-1):DWord | BIT TEST Lab(L1): Lab(L2):"},
        {"sd32 < 0xFFFFFFFF", "NOP Const(1):Byte"},
        {"sd32 < -1", "< (signed) W:SDWord Var(sd32):SDWord Const(-1):SDWord | BIT TEST Lab(L1): Lab(L2):"},
        {"s8 < 255", "NOP Const(1):Byte"},
        {"s8 >= 128", "NOP Const(0):Byte"},
        // Equal to none of the other operand's values, and a constant that keeps its value in the
        // other operand's type takes that type.
        {"b8 == -1", "NOP Const(0):Byte"},
        {"s8 != 200", "NOP Const(1):Byte"},
        {"-256 == b8", "NOP Const(0):Byte"},
        {"s16 == 300", "== W:SWord Var(s16):SWord Const(300):SWord | BIT TEST Lab(L1): Lab(L2):"},
    });
}

TEST(ExpressionItems, PointersAreScaledByWhatTheyPointTo) {
    checkRows({
        {"pw + 3", "ADD W:ptr Var(pw):ptr Const(6):Byte | NOP W:ptr"},
        {"3 + pw", "ADD W:ptr Var(pw):ptr Const(6):Byte | NOP W:ptr"},
        {"pw - 1", "SUB W:ptr Var(pw):ptr Const(2):Byte | NOP W:ptr"},
        {"pb + 1", "ADD W:ptr Var(pb):ptr Const(1):Byte | NOP W:ptr"},
        // The byte difference is divided exactly, as a signed value: its sign bit flipped, shifted,
        // the flipped bit taken off again.
        {"pw - qw", "SUB Dyn(1):ptr Var(pw):ptr Var(qw):ptr | XOR Dyn(1):Word Dyn(1):Word Const(32768):Word | "
                    ">> Dyn(1):Word Dyn(1):Word Const(1):Byte | SUB W:SWord Dyn(1):Word Const(16384):Word | "
                    "NOP W:SWord"},
        {"pw < qw", "< W:ptr Var(pw):ptr Var(qw):ptr | BIT TEST Lab(L1): Lab(L2):"},
        {"pw == 0", "== W:ptr Var(pw):ptr Const(0):ptr | BIT TEST Lab(L1): Lab(L2):"},
        {"*pb", "MOVE W:ptr Var(pb):ptr | NOP *W:Byte"},
        {"*pw", "MOVE W:ptr Var(pw):ptr | NOP *W:Word"},
        {"*pw + 1", "MOVE W:ptr Var(pw):ptr | MOVE Addr(4073):Byte W:ptr | MOVE Dyn(1):Word Addr(4079):Word | "
                    "ADD W:Word Dyn(1):Word Const(1):Byte | NOP W:Word"},
        {"&b8", "NOP &Var(b8):ptr"},
        {"&w16 + 1", "NOP &Var(w16+1):ptr"},
    });
}

TEST(ExpressionItems, FloatOperationsGoToTheFloatRoutines) {
    checkRows({
        {"f + 1", "Mach Code Const(53):Byte Addr(4056.1):Byte | FUNCTION n/0/32 | NOP Var(f) | NOP Const(127) | "
                  "L1: End Func W:Byte W:Byte | NOP W"},
        {"f - b8", "FUNCTION n/0/32 | NOP Var(b8):Byte | L1: End Func W:Byte W:Byte | NOP Addr(4097) | "
                   "MOVE Dyn(1) Addr(4097) | Mach Code Const(54):Byte Addr(4056.1):Byte | FUNCTION n/4/34 | "
                   "NOP Var(f) | NOP Dyn(1) | L1: End Func W:Byte W:Byte | NOP W"},
        {"f * 2.0", "FUNCTION n/0/32 | NOP Var(f) | NOP Const(128) | L1: End Func W:Byte W:Byte | NOP W"},
        {"w16 / f", "FUNCTION n/0/32 | NOP Var(w16):Word | L1: End Func W:Byte W:Byte | NOP Addr(4097) | "
                    "MOVE Dyn(1) Addr(4097) | FUNCTION n/4/34 | NOP Dyn(1) | NOP Var(f) | "
                    "L1: End Func W:Byte W:Byte | NOP W"},
        {"f < 2.5", "FUNCTION n/0/32 | NOP Var(f) | NOP Const(8320) | L1: End Func W:Byte W:Byte | NOP W:Byte | "
                    "BIT TEST Addr(4056.255.0):BitLab(L2): Lab(L3):"},
        {"f == f", "FUNCTION n/0/32 | NOP Var(f) | NOP Var(f) | L1: End Func W:Byte W:Byte | NOP W:Byte | "
                   "BIT TEST Addr(4056.255.2):BitLab(L2): Lab(L3):"},
        {"-f", "MOVE W Var(f) Const(255):Byte | NOP W"},
        {"f % 2", "MOD W Var(f) Const(2):Byte", code::FloatNotSupported},
        {"f & 1", "BIT AND W Var(f) Const(1):Byte", code::FloatNotSupported},
        {"f << 1", "CGEN Const(2):Byte Const(1):Byte | << W Var(f) Const(1):Byte", code::FloatNotSupported},
        {"~f", "NOP Var(f)", code::FloatNotSupported},
        {"!f", "NOP Var(f)", code::FloatNotSupported},
    });
}

TEST(ExpressionItems, LogicalOperatorsWireTheirTestsByLabels) {
    checkRows({
        // The right side is reached when the left does not decide, and its first item carries the
        // left test's label for that case; all false exits (&&) or true exits (||) are one label.
        {"b8 && w16",
         "<> W:Byte Var(b8):Byte Const(0):Byte | BIT TEST Lab(L1): Lab(L2): | L2: BIT OR W:Byte Var(w16):Byte "
         "Var(w16+1):Byte | NOT BIT TST Addr(4056.255.2):BitLab(L1): Lab(L3):"},
        {"b8 || w16",
         "<> W:Byte Var(b8):Byte Const(0):Byte | BIT TEST Lab(L1): Lab(L2): | L1: BIT OR W:Byte Var(w16):Byte "
         "Var(w16+1):Byte | NOT BIT TST Addr(4056.255.2):BitLab(L3): Lab(L2):"},
        {"b8 && w16 && d32",
         "<> W:Byte Var(b8):Byte Const(0):Byte | BIT TEST Lab(L1): Lab(L2): | L2: BIT OR W:Byte Var(w16):Byte "
         "Var(w16+1):Byte | NOT BIT TST Addr(4056.255.2):BitLab(L1): Lab(L3): | L3: <> W:Byte Var(d32):DWord "
         "Const(0):Byte | BIT TEST Lab(L1): Lab(L4):"},
        {"b8 || w16 || d32",
         "<> W:Byte Var(b8):Byte Const(0):Byte | BIT TEST Lab(L1): Lab(L2): | L1: BIT OR W:Byte Var(w16):Byte "
         "Var(w16+1):Byte | NOT BIT TST Addr(4056.255.2):BitLab(L3): Lab(L2): | L3: <> W:Byte Var(d32):DWord "
         "Const(0):Byte | BIT TEST Lab(L4): Lab(L2):"},
        {"b8 & 8 && w16",
         "BIT TEST Var(b8.3):Bit Lab(L1): Lab(L2): | L2: BIT OR W:Byte Var(w16):Byte Var(w16+1):Byte | "
         "NOT BIT TST Addr(4056.255.2):BitLab(L1): Lab(L3):"},
        // A constant that decides leaves only the constant; one that does not, the other side.
        {"0 && b8", "NOP Const(0):Byte"},
        {"1 || b8", "NOP Const(1):Byte"},
        {"b8 && 1", "<> W:Byte Var(b8):Byte Const(0):Byte | BIT TEST Lab(L1): Lab(L2):"},
        {"b8 || 0", "<> W:Byte Var(b8):Byte Const(0):Byte | BIT TEST Lab(L1): Lab(L2):"},
        // ! inverts the last test, and the inner tests follow the inverted sense.
        {"!b8", "<> W:Byte Var(b8):Byte Const(0):Byte | NOT BIT TST Lab(L1): Lab(L2):"},
        {"!(b8 < 3)", "< W:Byte Var(b8):Byte Const(3):Byte | NOT BIT TST Lab(L1): Lab(L2):"},
        {"!(b8 && w16)",
         "<> W:Byte Var(b8):Byte Const(0):Byte | BIT TEST Lab(L1): Lab(L2): | L2: BIT OR W:Byte Var(w16):Byte "
         "Var(w16+1):Byte | BIT TEST Addr(4056.255.2):BitLab(L3): Lab(L1):"},
        {"b8 && !w16",
         "<> W:Byte Var(b8):Byte Const(0):Byte | BIT TEST Lab(L1): Lab(L2): | L2: BIT OR W:Byte Var(w16):Byte "
         "Var(w16+1):Byte | BIT TEST Addr(4056.255.2):BitLab(L1): Lab(L3):"},
        {"(b8 & 8) == 0", "NOT BIT TST Var(b8.3):Bit Lab(L1): Lab(L2):"},
    });
}

TEST(ExpressionItems, BitsUnaryOperatorsAndSteps) {
    checkRows({
        {"bit == bit2", "BIT COMP Var(bit.0):Bit Var(bit2.0):Bit | BIT TEST Lab(L1): Lab(L2):"},
        {"bit != !bit2", "BIT COMP Var(bit.0):Bit Var(bit2.0):Bit | BIT TEST Lab(L1): Lab(L2):"},
        {"~b8", "NOT W:Byte Var(b8):Byte | NOP W:Byte"},
        {"~s16", "NOT W:SWord Var(s16):SWord | NOP W:SWord"},
        {"-b8", "SUB W:Byte Const(0):Byte Var(b8):Byte | NOP W:Byte"},
        {"-s8", "SUB W:SByte Const(0):SByte Var(s8):SByte | NOP W:SByte"},
        {"-d32", "SUB W:DWord Const(0):DWord Var(d32):DWord | NOP W:DWord"},
        {"b8++", "INC PREL Var(b8):Byte Var(b8):Byte Const(1):Byte | NOP W:Byte"},
        {"++b8", "INC Var(b8):Byte Var(b8):Byte Const(1):Byte | NOP Var(b8):Byte"},
        {"--w16", "DEC Var(w16):Word Var(w16):Word Const(1):Byte | NOP Var(w16):Word"},
        {"pw++", "INC PREL Var(pw):ptr Var(pw):ptr Const(2):Byte | NOP W:ptr"},
        {"bit++", "NOT Var(bit.0):Bit Var(bit.0):Bit | NOP W.0:Bit Var(bit.0):Bit"},
        {"++bit", "NOT Var(bit.0):Bit Var(bit.0):Bit | NOP Var(bit.0):Bit"},
        {"f++", "MOVE Var(f) Var(f)", code::FloatNotSupported},
        {"3++", "NOP Const(3):Byte", code::ExpectingLvalue},
        {"&bit", "NOP Var(bit.0):Bit", code::BitNotPermitted},
        {"&3", "NOP Const(3):Byte", code::ExpectingIdentifier},
        {"K * K", "NOP Const(100):Byte"},
        {"fn", "NOP Funct:"},
        {"b8, w16", "NOP Var(b8):Byte | NOP Var(w16):Word"},
    });
}

TEST(ExpressionItems, ConditionalBranchesEndInWInOneType) {
    checkRows({
        // Outside an assignment: the higher of the two branches' types, here int16.
        {"b8 ? w16 : s8",
         "<> W:Byte Var(b8):Byte Const(0):Byte | BIT TEST Lab(L1): Lab(L2): | L2: MOVE W:Word Var(w16):Word | "
         "GOTO Lab(L3): | L1: MOVE SE W:Word Var(s8):SByte | MOVE W:Word W:Word | L3: NOP W:Word | NOP W:Word"},
        {"w16 ? 1 : 2",
         "BIT OR W:Byte Var(w16):Byte Var(w16+1):Byte | NOT BIT TST Addr(4056.255.2):BitLab(L1): Lab(L2): | "
         "L2: MOVE W:Byte Const(1):Byte | GOTO Lab(L3): | L1: MOVE W:Byte Const(2):Byte | L3: NOP W:Byte | "
         "NOP W:Byte"},
        // In an assignment: both branches take the variable's type.
        {"w16 = bit ? b8 : s8",
         "BIT TEST Var(bit.0):Bit Lab(L1): Lab(L2): | L2: MOVE W:Word Var(b8):Byte | MOVE W:Word W:Word | "
         "GOTO Lab(L3): | L1: MOVE SE W:Word Var(s8):SByte | MOVE W:Word W:Word | L3: MOVE Var(w16):Word W:Word | "
         "NOP Var(w16):Word"},
        {"b8 = bit ? 1 : 300",
         "BIT TEST Var(bit.0):Bit Lab(L1): Lab(L2): | L2: MOVE W:Byte Const(1):Byte | GOTO Lab(L3): | "
         "NOP Const(300):Byte",
         code::ConstantOutOfRange},
        // A float branch makes the other one a float, through the conversion routines.
        {"bit ? f : b8", "BIT TEST Var(bit.0):Bit Lab(L1): Lab(L2): | L2: MOVE W Var(f) | GOTO Lab(L3): | "
                         "L1: FUNCTION n/0/32 | NOP Var(b8):Byte | L4: End Func W:Byte W:Byte | MOVE W Addr(4097) | "
                         "L3: NOP W | NOP W"},
        {"bit ? b8 : f",
         "BIT TEST Var(bit.0):Bit Lab(L1): Lab(L2): | L2: MOVE W:Byte Var(b8):Byte | GOTO Lab(L3): | NOP Var(f)",
         code::FloatNotSupported},
        // A constant condition keeps only the branch it chooses.
        {"1 ? w16 : b8", "NOP Var(w16):Word"},
        {"0 ? w16 : b8", "NOP Var(b8):Byte"},
        {"b8 ? w16",
         "<> W:Byte Var(b8):Byte Const(0):Byte | BIT TEST Lab(L1): Lab(L2): | L2: MOVE W:Word Var(w16):Word "
         "| GOTO Lab(L3):",
         code::ExpectingColon},
    });
}

TEST(ExpressionItems, AssignmentToVariables) {
    checkRows({
        {"b8 = w16", "MOVE Var(b8):Byte Var(w16):Word | NOP Var(b8):Byte"},
        {"w16 = b8 + 1", "ADD W:Byte Var(b8):Byte Const(1):Byte | MOVE Var(w16):Word W:Byte | NOP Var(w16):Word"},
        {"b8 = w16 = 3", "MOVE Var(w16):Word Const(3):Word | MOVE Var(b8):Byte Var(w16):Word | NOP Var(b8):Byte"},
        {"s16 = s8", "MOVE SE W:SWord Var(s8):SByte | MOVE Var(s16):SWord W:SWord | NOP Var(s16):SWord"},
        {"b8 += 2", "ADD Var(b8):Byte Var(b8):Byte Const(2):Byte | NOP Var(b8):Byte"},
        {"pw += 1", "ADD Var(pw):ptr Var(pw):ptr Const(2):Byte | NOP Var(pw):ptr"},
        {"w16 <<= 2", "<< Var(w16):Word Var(w16):Word Const(2):Byte | NOP Var(w16):Word"},
        {"b8 = 300", "NOP Const(300):Byte", code::ConstantOutOfRange},
        {"3 = b8", "NOP Const(3):Byte", code::ExpectingLvalue},
    });
}

TEST(ExpressionItems, StringLiteralsBecomeTablesOfTheirCharacters) {
    ExpressionHarness harness;
    harness.open("\"AB\";\n\"" + std::string(73, 'x') + "\";\n\"" + std::string(74, 'y') + "\";\n");
    const ParsedExpression ab = harness.next();
    ASSERT_EQ(ab.status, code::NoErrors);
    const uint32_t number = static_cast<uint32_t>(harness.record().topItem().a.value);
    EXPECT_EQ(ab.items, "NOP Str(" + std::to_string(number) + "):ptr");
    // Above every identifier id, so that it never names a constant array's table.
    EXPECT_GT(number, kMaxId);
    ProcedureStore& store = harness.program().procedures();
    ASSERT_EQ(store.ConstTableLength(number), 3u);
    EXPECT_EQ(store.GetConstTableValue(number, 0), 'A');
    EXPECT_EQ(store.GetConstTableValue(number, 1), 'B');
    EXPECT_EQ(store.GetConstTableValue(number, 2), 0);
    EXPECT_EQ(store.procedure(store.count()).kind, proc_kind::Const);

    const ParsedExpression longest = harness.next();
    EXPECT_EQ(longest.status, code::NoErrors);
    EXPECT_EQ(store.ConstTableLength(static_cast<uint32_t>(harness.record().topItem().a.value)), 74u);
    EXPECT_EQ(harness.next().status, code::StringTooLong);
    harness.finish();
}

// An operation item made by hand reaches the run-time routine call with a constant that does not fit
// its type: status 90 names the value, the call is still built, and a second operation of the same
// width and sign calls the routine the first one wrote.
TEST(ExpressionItems, RoutineCallsReportAConstantOutsideItsType) {
    ExpressionHarness harness;
    auto divideByBigByte = [&](ExpressionParser&, EXPR_RECORD& record, uint8_t& status) {
        InitExprRecord(record);
        PushOp3(record, pr_kind::Div, NewWOperandTyped(type_code::Word),
                NewVarOperand(harness.id("w16"), 0, type_code::Word), NewConstOperandTyped(300, type_code::Byte));
        ExpandMulDivOperator(harness.parse().operandTables(), record, status);
    };
    harness.open("0; 0;\n");
    const ParsedExpression first = harness.next(divideByBigByte);
    EXPECT_EQ(first.status, code::ConstantOutOfRange);
    EXPECT_EQ(harness.session().diagnostics().errorContext(), "300 is not 0..255");
    EXPECT_EQ(withRoutineNumberHidden(first.items),
              "FUNCTION n/0/32 | NOP Var(w16):Word | NOP Const(300):Byte | L1: End Func W:Byte W:Byte | "
              "MOVE W:Word Addr(4098):Word | NOP W:Word");
    const ParsedExpression second = harness.next(divideByBigByte);
    EXPECT_EQ(second.status, code::ConstantOutOfRange);
    EXPECT_EQ(second.items, first.items);
    harness.finish();
}

// An expression parser made from the tables it reads (the operand tables of the compile's inputs,
// the scanner, the user names and the directives) parses as the stage's own does, and what it
// writes lands in the stage's parsed program: a product's run-time routine once in its procedure store,
// a string's table there too.
TEST(ExpressionItems, AParserOfItsOwnTablesWritesIntoTheParsedProgram) {
    ExpressionHarness harness;
    harness.open("w16 * w16; w16 * w16; \"AB\";\n");
    CompileSession& session = harness.session();
    ParseStage& stage = harness.parse();
    ExpressionParser own(OperandTablesOf(ParseInputsOf(session), stage.program(), stage.builtins()), session.scanner(),
                         session.userNames(), stage.directives(), stage.declarations);
    auto parseWithOwn = [&own](ExpressionParser&, EXPR_RECORD& record, uint8_t& status) {
        InitExprRecord(record);
        own.ParseCommaExpression(record, status);
    };
    ProcedureStore& store = harness.program().procedures();
    const uint16_t before = store.count();

    const ParsedExpression product = harness.next(parseWithOwn);
    ASSERT_EQ(product.status, code::NoErrors);
    // The product comes back in S3:S2.
    EXPECT_EQ(withRoutineNumberHidden(product.items),
              "FUNCTION n/0/32 | NOP Var(w16):Word | NOP Var(w16):Word | L1: End Func W:Byte W:Byte | "
              "MOVE W:Word Addr(4098):Word | NOP W:Word");
    const uint16_t routine = session.userNames().FindUserId(false, "@MUL1616");
    ASSERT_NE(routine, 0);
    EXPECT_NE(store.FindProcedure(routine), 0);
    EXPECT_EQ(store.count(), before + 1);
    // The stage's parser calls the routine the first one wrote.
    const ParsedExpression again = harness.next();
    EXPECT_EQ(again.status, code::NoErrors);
    EXPECT_EQ(again.items, product.items);
    EXPECT_EQ(store.count(), before + 1);

    const ParsedExpression text = harness.next(parseWithOwn);
    ASSERT_EQ(text.status, code::NoErrors);
    const uint32_t table = static_cast<uint32_t>(harness.record().topItem().a.value);
    ASSERT_EQ(store.ConstTableLength(table), 3u);
    EXPECT_EQ(store.GetConstTableValue(table, 1), 'B');
    harness.finish();
    EXPECT_TRUE(harness.errors().empty());
}

}  // namespace
}  // namespace zul::compiler::test
