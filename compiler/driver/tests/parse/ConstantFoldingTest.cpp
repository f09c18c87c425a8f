// Constant folding: the folding table, agreement with the dialect's run-time arithmetic, unary and
// cast folds, address offsets and the compare simplifications with their warnings.
#include "DialectArithmetic.h"
#include "ExpressionHarness.h"

#include "Diagnostics.h"
#include "ErrorTable.h"
#include "OperandForms.h"
#include "OperatorItems.h"
#include "PicFloat.h"
#include "SessionPrograms.h"

#include <gtest/gtest.h>

namespace zul::compiler::test {
namespace {

using namespace type_code;

// Folds left op right through the operator builder, as the parser hands two constants to it.
class Folding : public ::testing::Test {
protected:
    // Runs before each test of the fixture, because fold() takes the operand tables from
    // harness.parse() and so needs an opened harness.
    void SetUp() override { harness.open(""); }

    // What one fold leaves behind. The status starts as NoErrors and is handed to BinaryOp by
    // reference, so a refused operation shows up here, while value and type are read from the
    // record's top item whether or not the fold succeeded.
    struct Folded {
        int32_t value = 0;
        uint16_t type = 0;
        uint8_t status = code::NoErrors;
        uint16_t items = 0;
    };
    // The two operands travel by different ways: the left one as an EXPR_RESULT, the right one as
    // the only item pushed on a fresh record. BinaryOp works on that record, and the result is
    // read back from its top item. A new record for each call keeps one fold from seeing the items
    // of the one before.
    Folded fold(OPERAND_RECORD left, uint8_t kind, OPERAND_RECORD right) {
        EXPR_RECORD record;
        InitExprRecord(record);
        EXPR_RESULT leftResult;
        leftResult.operand = left;
        record.item(PushExprItem(record)).a = right;
        Folded folded;
        OperatorItems(harness.parse().operandTables()).BinaryOp(record, leftResult, kind, folded.status);
        folded.value = record.topItem().a.value;
        folded.type = record.topItem().a.type;
        // The item count after the fold. The tests expect 1, meaning the result took the place of
        // the pushed right operand and nothing was added beside it.
        folded.items = record.top;
        return folded;
    }
    // Takes 64 bits so that rows can write unsigned 32-bit values as they read. The cast keeps the
    // low 32 bits: 0xFFFFFFFF is stored as -1, and only the type DWord tells it from a signed -1.
    static OPERAND_RECORD constant(int64_t value, uint16_t type) {
        return NewConstOperandTyped(static_cast<int32_t>(value), type);
    }
    // The bit pattern of the PIC float as an integer, the form in which a Float constant is
    // carried in an operand's value; it is not the number rounded to an integer.
    static int32_t picFloat(double value) { return static_cast<int32_t>(FloatToPicFloat(value)); }

    ExpressionHarness harness;
};

TEST_F(Folding, TheFoldingTable) {
    // Each row reads a:aType kind b:bType, then the expected value, type and status. The result
    // type follows from the value as well as from the operands: 200 + 100 = 300 no longer fits
    // Byte and becomes Word, whereas 1 << 256 gives 0 but stays Word because its count is a Word.
    // In rows with an error status the value and type are fillers that the loop does not compare.
    const struct {
        int64_t a;
        uint16_t aType;
        uint8_t kind;
        int64_t b;
        uint16_t bType;
        int64_t value;
        uint16_t type;
        uint8_t status;
    } rows[] = {
        // Sums, differences and products are exact and typed by their size.
        {200, Byte, pr_kind::Add, 100, Byte, 300, Word, code::NoErrors},
        {0, Byte, pr_kind::Sub, 1, Byte, -1, SByte, code::NoErrors},
        {0x7FFF, Word, pr_kind::Mul, 2, Byte, 0xFFFE, Word, code::NoErrors},
        {300, Word, pr_kind::Mul, 300, Word, 90000, DWord, code::NoErrors},
        {-300, SWord, pr_kind::Mul, 300, Word, -90000, SDWord, code::NoErrors},
        {2, Byte, pr_kind::Mul, 70000, DWord, 140000, DWord, code::NoErrors},
        {5, Byte, pr_kind::Add, 1, SDWord, 6, SDWord, code::NoErrors},
        // 32-bit constants wrap at 32 bits and keep their type.
        {0xFFFFFFFF, DWord, pr_kind::Add, 1, Byte, 0, DWord, code::NoErrors},
        {0, Byte, pr_kind::Sub, 70000, DWord, -70000, DWord, code::NoErrors},
        {0xFFFFFFFF, DWord, pr_kind::Div, 2, Byte, 0x7FFFFFFF, DWord, code::NoErrors},
        {0xFFFFFFFF, DWord, pr_kind::Greater, 1, Byte, 1, DWord, code::NoErrors},
        // Division truncates toward zero; the remainder has the dividend's sign; 0 is error 54.
        {-7, SByte, pr_kind::Div, 2, Byte, -3, SByte, code::NoErrors},
        {-7, SByte, pr_kind::Mod, 2, Byte, -1, SByte, code::NoErrors},
        {7, Byte, pr_kind::Div, 0, Byte, 0, Byte, code::DivideByZero},
        {7, Byte, pr_kind::Mod, 0, Byte, 0, Byte, code::DivideByZero},
        // Right shifts are logical within the width of the operation.
        {-1, SByte, pr_kind::ShiftRight, 1, Byte, 0x7F, Byte, code::NoErrors},
        {-1, SWord, pr_kind::ShiftRight, 4, Byte, 0x0FFF, Word, code::NoErrors},
        {-1, SDWord, pr_kind::ShiftRight, 1, Byte, 0x7FFFFFFF, SDWord, code::NoErrors},
        {0x80, Byte, pr_kind::ShiftRight, 9, Byte, 0, Byte, code::NoErrors},
        {1, Byte, pr_kind::ShiftLeft, 10, Byte, 1024, Word, code::NoErrors},
        {1, Byte, pr_kind::ShiftLeft, 70, Byte, 0, Byte, code::NoErrors},
        {1, Byte, pr_kind::ShiftLeft, 256, Word, 0, Word, code::NoErrors},
        {-1, SByte, pr_kind::ShiftLeft, 1, Byte, -2, SByte, code::NoErrors},
        // Compares are signed on the values in their own types; bitwise operators on the patterns.
        {3, Byte, pr_kind::Less, 5, Byte, 1, Byte, code::NoErrors},
        {-1, SByte, pr_kind::Less, 1, Byte, 1, Byte, code::NoErrors},
        {5, Byte, pr_kind::GreaterEqual, 5, Byte, 1, Byte, code::NoErrors},
        {5, Byte, pr_kind::NotEqual, 5, Word, 0, Word, code::NoErrors},
        {5, Byte, pr_kind::BitAnd, 3, Byte, 1, Byte, code::NoErrors},
        {5, Byte, pr_kind::BitOr, 3, Byte, 7, Byte, code::NoErrors},
        {5, Byte, pr_kind::Xor, 3, Byte, 6, Byte, code::NoErrors},
        {-1, SByte, pr_kind::BitAnd, 0xFF, Byte, 0xFF, Byte, code::NoErrors},
        // Floats: * + / - and the compares in floating point; the others are refused as for
        // variables.
        {picFloat(1.5), Float, pr_kind::Mul, 2, Byte, picFloat(3.0), Float, code::NoErrors},
        {1, Byte, pr_kind::Less, picFloat(2.0), Float, 1, Byte, code::NoErrors},
        {picFloat(1.0), Float, pr_kind::Sub, picFloat(0.25), Float, picFloat(0.75), Float, code::NoErrors},
        {0xFFFFFFFF, DWord, pr_kind::Add, picFloat(0.0), Float, picFloat(4294967295.0), Float, code::NoErrors},
        {picFloat(1.5), Float, pr_kind::Div, 0, Byte, 0, Byte, code::DivideByZero},
        {picFloat(1.5), Float, pr_kind::Mod, 2, Byte, 0, Byte, code::FloatNotSupported},
        {picFloat(1.5), Float, pr_kind::ShiftLeft, 1, Byte, 0, Byte, code::FloatNotSupported},
    };
    for (const auto& r : rows) {
        const Folded folded = fold(constant(r.a, r.aType), r.kind, constant(r.b, r.bType));
        const std::string what = std::to_string(r.a) + " " + ItemKindText(r.kind) + " " + std::to_string(r.b);
        EXPECT_EQ(folded.status, r.status) << what;
        // Checked before the status is looked at, so a refused fold must leave exactly one item
        // too.
        EXPECT_EQ(folded.items, 1) << what;
        if (r.status != code::NoErrors) continue;
        // The expected value is narrowed in the same way as the operands: 0xFFFFFFFF / 2 is
        // expected as 0x7FFFFFFF, and an expected value above the signed 32-bit range would
        // compare by its bit pattern.
        EXPECT_EQ(folded.value, static_cast<int32_t>(r.value)) << what;
        EXPECT_EQ(folded.type, r.type) << what;
    }
}

// For operands the operation's type holds, a folded constant has the bits the compiled operation
// computes at run time.
TEST_F(Folding, FoldedConstantsAgreeWithTheRunTimeArithmetic) {
    const uint16_t types[] = {Byte, SByte, Word, SWord, DWord, SDWord};
    // Chosen around the limits of the types, such as 127/128, 255/256, 32767/32768 and
    // 65535/65536, with small values for shift counts and divisors and 0 to reach the division by
    // zero.
    const int64_t samples[] = {0,          1,   2,    3,     7,     100,   127,   128,    200,
                               255,        256, 1000, 32767, 32768, 65535, 65536, 100000, 2147483647,
                               4294967295, -1,  -2,   -7,    -128,  -129,  -300,  -32768, -100000};
    // Pairs each operation of the run-time model with the operator kind given to the folder. A
    // wrong pair would compare two different operations, so both columns must be changed together.
    const struct {
        dialect::Op op;
        uint8_t kind;
    } operators[] = {
        {dialect::Op::Add, pr_kind::Add},
        {dialect::Op::Sub, pr_kind::Sub},
        {dialect::Op::Mul, pr_kind::Mul},
        {dialect::Op::Div, pr_kind::Div},
        {dialect::Op::Mod, pr_kind::Mod},
        {dialect::Op::ShiftLeft, pr_kind::ShiftLeft},
        {dialect::Op::ShiftRight, pr_kind::ShiftRight},
        {dialect::Op::And, pr_kind::BitAnd},
        {dialect::Op::Or, pr_kind::BitOr},
        {dialect::Op::Xor, pr_kind::Xor},
        {dialect::Op::Less, pr_kind::Less},
        {dialect::Op::LessEqual, pr_kind::LessEqual},
        {dialect::Op::Greater, pr_kind::Greater},
        {dialect::Op::GreaterEqual, pr_kind::GreaterEqual},
        {dialect::Op::Equal, pr_kind::Equal},
        {dialect::Op::NotEqual, pr_kind::NotEqual},
    };
    unsigned checked = 0;
    // 16 operators, 36 type pairs and 729 sample pairs make 419904 combinations before the filters
    // below drop those that cannot be compared.
    for (const auto& o : operators)
        for (uint16_t aType : types)
            for (uint16_t bType : types)
                for (int64_t a : samples)
                    for (int64_t b : samples) {
                        // A sample is used only in types that can hold it; -1 with Byte, for
                        // example, is not a Byte constant at all.
                        if (!dialect::Fits(aType, a) || !dialect::Fits(bType, b)) continue;
                        // The common type of the two operands. It decides which pairs can be
                        // compared and, further down, the width to which the folded value is
                        // wrapped.
                        const uint16_t opType = dialect::OperationType(aType, bType);
                        // Compares take each value in its own type; the rest only agree where
                        // the operation's type holds both values.
                        if (!dialect::IsCompare(o.op) && (!dialect::Fits(opType, a) || !dialect::Fits(opType, b)))
                            continue;
                        const auto runTime = dialect::Evaluate(o.op, {aType, a}, {bType, b});
                        const Folded folded = fold(constant(a, aType), o.kind, constant(b, bType));
                        const std::string what = std::to_string(a) + ":" + std::to_string(aType) + " " +
                                                 ItemKindText(o.kind) + " " + std::to_string(b) + ":" +
                                                 std::to_string(bType);
                        // An empty result means the model has no value for the operation. The
                        // folder must then report a division by zero, and there is no value to
                        // compare, so the pair is not counted either.
                        if (!runTime) {
                            EXPECT_EQ(folded.status, code::DivideByZero) << what;
                            continue;
                        }
                        // ASSERT rather than EXPECT: the value of a failed fold means nothing, and
                        // the first such failure ends the test instead of repeating over thousands
                        // of pairs.
                        ASSERT_EQ(folded.status, code::NoErrors) << what;
                        // The fold returns a bare int32_t, so the value is first read back
                        // according to the type it was folded to. That type may be wider than the
                        // operation's, since folded sums and products grow to their exact size.
                        const int64_t foldedValue =
                            ConstantValueInItsType(NewConstOperandTyped(folded.value, folded.type));
                        // Wrapping cuts the exact constant down to what the operation's width
                        // keeps. With an operation in Byte, 200 + 100 folds to 300 and is compared
                        // as 300 - 256 = 44.
                        EXPECT_EQ(dialect::Wrap(opType, foldedValue), runTime->value) << what;
                        ++checked;
                    }
    // Guards against a test that passes by comparing nothing: if the filters above ever skipped
    // nearly all pairs, the loops would still end without a failure.
    EXPECT_GT(checked, 10000u);
}

// The address starts at offset 2. Adding 3 gives 5, and subtracting 3 gives -1, so an offset may
// become negative and is expected to be kept as it is.
TEST_F(Folding, AnAddressPlusOrMinusAConstantMovesItsOffset) {
    EXPR_RECORD record;
    InitExprRecord(record);
    EXPR_RESULT address;
    address.operand = NewVarAddressOperand(30, 2);
    uint8_t status = code::NoErrors;
    SetConstOperandSlot(record, 3, 3, Byte);
    OperatorItems(harness.parse().operandTables()).BinaryOp(record, address, pr_kind::Add, status);
    EXPECT_EQ(record.topItem().a, NewVarAddressOperand(30, 5));
    // The first BinaryOp left its result in the record, so the constant has to be put back before
    // the second. The left operand is the same address again, still at offset 2: the expected -1
    // is 2 - 3, not 5 - 3.
    SetConstOperandSlot(record, 3, 3, Byte);
    OperatorItems(harness.parse().operandTables()).BinaryOp(record, address, pr_kind::Sub, status);
    EXPECT_EQ(record.topItem().a, NewVarAddressOperand(30, -1));
    EXPECT_EQ(status, code::NoErrors);
}

// Here the source text goes through the parser, and the whole printed item list is compared, so an
// operation left unfolded would show as an additional item. Constants print as signed 32-bit
// numbers: ~0x10000 is 0xFFFEFFFF and appears as -65537 although its type is DWord.
TEST(UnaryAndCastFolds, ConstantOperandsFoldToOneConstant) {
    // Complement works in the operand's own width: ~0x100 is 0xFFFF - 0x100 = 65279. Casts keep
    // the low bits, so (int8)300 is 300 - 256 = 44 and (signed int8)200 is 200 - 256 = -56, while
    // floats are cut toward zero, -2.9 to -2. Float constants print their bit pattern without a
    // type: -1.5 is 16511 + 32768 = 49279, one bit apart from 1.5, and the refused !1.5 and ~1.5
    // leave 16511 unchanged. 0x10000 && 1 shows that truth is taken from the whole value, as its
    // low 16 bits are zero.
    const struct {
        const char* expression;
        const char* items;
        uint8_t status;
    } rows[] = {
        {"-5", "NOP Const(-5):SByte", code::NoErrors},
        {"-300", "NOP Const(-300):SWord", code::NoErrors},
        {"-70000", "NOP Const(-70000):SDWord", code::NoErrors},
        {"- -5", "NOP Const(5):SByte", code::NoErrors},
        {"+7", "NOP Const(7):Byte", code::NoErrors},
        {"!0", "NOP Const(1):Byte", code::NoErrors},
        {"!5", "NOP Const(0):Byte", code::NoErrors},
        {"~0", "NOP Const(255):Byte", code::NoErrors},
        {"~0x100", "NOP Const(65279):Word", code::NoErrors},
        {"~(signed int8)5", "NOP Const(-6):SByte", code::NoErrors},
        {"~0x10000", "NOP Const(-65537):DWord", code::NoErrors},
        {"*0x20", "NOP Addr(32):Byte", code::NoErrors},
        {"*(int16 *)0x20", "NOP Addr(32):Word", code::NoErrors},
        {"!1.5", "NOP Const(16511)", code::FloatNotSupported},
        {"~1.5", "NOP Const(16511)", code::FloatNotSupported},
        {"-1.5", "NOP Const(49279)", code::NoErrors},
        // Casts convert, and refit a value that does not fit into the type's size.
        {"(int8)300", "NOP Const(44):Byte", code::NoErrors},
        {"(signed int8)200", "NOP Const(-56):SByte", code::NoErrors},
        {"(int8)-1", "NOP Const(255):Byte", code::NoErrors},
        {"(signed int8)0xFFFFFFFF", "NOP Const(-1):SByte", code::NoErrors},
        {"(int8)0xFFFFFFFF", "NOP Const(255):Byte", code::NoErrors},
        {"(int16)0x1FFFF", "NOP Const(65535):Word", code::NoErrors},
        {"(signed int16)0xFFFF", "NOP Const(-1):SWord", code::NoErrors},
        {"(int32)-1", "NOP Const(-1):DWord", code::NoErrors},
        {"(int16)-1", "NOP Const(65535):Word", code::NoErrors},
        {"(float)3", "NOP Const(16512)", code::NoErrors},
        {"(int8)2.9", "NOP Const(2):Byte", code::NoErrors},
        {"(signed int8)-2.9", "NOP Const(-2):SByte", code::NoErrors},
        // Logical operators on constants.
        {"0x10000 && 1", "NOP Const(1):Byte", code::NoErrors},
        {"2 || 0", "NOP Const(1):Byte", code::NoErrors},
        {"0 || 0", "NOP Const(0):Byte", code::NoErrors},
    };
    for (const auto& row : rows) {
        // A fresh harness for each row, so that nothing parsed for one expression carries over to
        // the next.
        ExpressionHarness harness;
        const ParsedExpression parsed = harness.parseOne(row.expression);
        EXPECT_EQ(parsed.items, row.items) << row.expression;
        EXPECT_EQ(parsed.status, row.status) << row.expression;
    }
}

// x op k for a variable x: the operation simplified or decided, and the warnings of compares that
// never hold.
TEST(CompareSimplification, TheSimplificationTable) {
    // Multiplying by a power of two becomes a shift, as 8 = 2^3 gives a count of 3, but not for
    // the signed s16 or for b8 with a Word constant. An unsigned value cannot lie below 0 or above
    // its maximum, so b8 > 0 turns into <>, b8 <= 0 into == and w16 < 65535 into <>. 0 - b8 stays
    // a subtraction because its operands cannot be swapped, while 300 > b8 is turned round to b8 <
    // 300.
    const struct {
        const char* expression;
        const char* items;
        unsigned warnings;
        uint8_t status;
    } rows[] = {
        {"b8 + 0", "NOP Var(b8):Byte", 0, code::NoErrors},
        {"0 + b8", "NOP Var(b8):Byte", 0, code::NoErrors},
        {"b8 - 0", "NOP Var(b8):Byte", 0, code::NoErrors},
        {"0 - b8", "SUB W:Byte Const(0):Byte Var(b8):Byte | NOP W:Byte", 0, code::NoErrors},
        {"b8 * 0", "NOP Const(0):Byte", 0, code::NoErrors},
        {"b8 * 1", "NOP Var(b8):Byte", 0, code::NoErrors},
        {"w16 / 1", "NOP Var(w16):Word", 0, code::NoErrors},
        {"0 / b8", "NOP Const(0):Byte", 0, code::NoErrors},
        {"b8 / 0", "DIV W:Byte Var(b8):Byte Const(0):Byte", 0, code::DivideByZero},
        {"b8 % 0", "MOD W:Byte Var(b8):Byte Const(0):Byte", 0, code::DivideByZero},
        {"8 * w16", "<< W:Word Var(w16):Word Const(3):Word | NOP W:Word", 0, code::NoErrors},
        {"w16 * 256", "<< W:Word Var(w16):Word Const(8):Word | NOP W:Word", 0, code::NoErrors},
        // Not a shift or a mask: a call of the run-time routine.
        {"b8 * 256",
         "FUNCTION 23/0/32 | NOP Var(b8):Byte | NOP Const(256):Word | L1: End Func W:Byte W:Byte | "
         "MOVE W:Word Addr(4098):Word | NOP W:Word",
         0, code::NoErrors},
        {"s16 * 4",
         "FUNCTION 23/0/32 | NOP Var(s16):SWord | NOP Const(4):Byte | L1: End Func W:Byte W:Byte | "
         "MOVE W:SWord Addr(4098):SWord | NOP W:SWord",
         0, code::NoErrors},
        {"s16 % 4",
         "FUNCTION 23/0/32 | NOP Var(s16):SWord | NOP Const(4):Byte | L1: End Func W:Byte W:Byte | "
         "MOVE W:Byte Addr(4097):Byte | NOP W:SWord",
         0, code::NoErrors},
        {"b8 < 0", "NOP Const(0):Byte", 1, code::NoErrors},
        {"b8 <= 255", "NOP Const(1):Byte", 0, code::NoErrors},
        {"b8 > 255", "NOP Const(0):Byte", 1, code::NoErrors},
        {"b8 >= 256", "NOP Const(0):Byte", 1, code::NoErrors},
        {"b8 >= 0", "NOP Const(1):Byte", 0, code::NoErrors},
        {"b8 > 300", "NOP Const(0):Byte", 1, code::NoErrors},
        {"b8 <= 300", "NOP Const(1):Byte", 0, code::NoErrors},
        {"b8 < 300", "NOP Const(1):Byte", 0, code::NoErrors},
        {"s8 > -200", "NOP Const(1):Byte", 0, code::NoErrors},
        {"s8 <= -129", "NOP Const(0):Byte", 0, code::NoErrors},
        {"b8 > 0", "<> W:Byte Var(b8):Byte Const(0):Byte | BIT TEST Lab(L1): Lab(L2):", 0, code::NoErrors},
        {"w16 < 65535", "<> W:Word Var(w16):Word Const(65535):Word | BIT TEST Lab(L1): Lab(L2):", 0, code::NoErrors},
        {"b8 <= 0", "== W:Byte Var(b8):Byte Const(0):Byte | BIT TEST Lab(L1): Lab(L2):", 0, code::NoErrors},
        // A constant on the left is not decided.
        {"300 > b8", "< W:Word Var(b8):Byte Const(300):Word | BIT TEST Lab(L1): Lab(L2):", 0, code::NoErrors},
    };
    for (const auto& row : rows) {
        // The warnings are counted per harness, so sharing one between rows would add up their
        // counts; the labels L1 and L2 are also expected afresh in each row.
        ExpressionHarness harness;
        const ParsedExpression parsed = harness.parseOne(row.expression);
        // Applied to both sides, so the routine number written in the FUNCTION rows does not have
        // to match the one the parser chose. Everything else in the item list must be equal.
        EXPECT_EQ(withRoutineNumberHidden(parsed.items), withRoutineNumberHidden(row.items)) << row.expression;
        EXPECT_EQ(parsed.status, row.status) << row.expression;
        // Counts the entries of the harness's error list, which is separate from the parsed
        // status: b8 / 0 has the status DivideByZero and still expects no entry here.
        EXPECT_EQ(harness.errors().size(), row.warnings) << row.expression;
    }
}

}  // namespace
}  // namespace zul::compiler::test
