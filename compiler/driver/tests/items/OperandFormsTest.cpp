// Operand forms: loading values, conditions, simple operands and temporaries, lvalues and type
// conversion, checked through the item dumps they leave.
#include "Pic18Session.h"

#include "CodeLabels.h"
#include "Diagnostics.h"
#include "ErrorTable.h"
#include "ExprRecord.h"
#include "IdentifierTable.h"
#include "OperandForms.h"
#include "PicFloat.h"
#include "ProcedureStore.h"
#include "SelectedPart.h"
#include "SessionPrograms.h"
#include "UserNames.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zul::compiler {
namespace {

using namespace type_code;
namespace ok = operand_kind;

// Each test builds items in record by hand, runs one method of forms on them and compares the
// resulting dump, operands or EXPR_RESULT. InitExprRecord starts a new record between the cases of
// a test, and temporaries are then numbered from Dyn(1) again. Labels, identifiers and diagnostics
// belong to the session and carry over from case to case, so a test that depends on them resets
// them itself.
class OperandFormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The loop ends when NewLabel returns 99, so the first label a conversion asks for is 100.
        // The hand-made labels of the tests stay below that and can't be confused with it.
        InitExprRecord(record);
        // Labels start at 100 so that they stand out in the dumps.
        while (tables.labels.NewLabel() < 99) {}
    }
    // Only operand a is filled in. The item keeps the kind PushExprItem gives it, which the dumps
    // show as NOP: an item that computes nothing and just names the value of the expression.
    void push(const OPERAND_RECORD& operand) { record.item(PushExprItem(record)).a = operand; }
    OPERAND_RECORD var(int32_t id, uint16_t type, uint8_t bit = 0) {
        OPERAND_RECORD v = NewVarOperandTyped(static_cast<uint16_t>(id), type);
        v.bit = bit;
        return v;
    }
    // The dump without its header line.
    std::string items() const {
        // If the dump had no newline, find would give npos, npos + 1 would wrap to 0 and the whole
        // text would be returned.
        std::ostringstream out;
        DumpExprRecord(out, record);
        const std::string text = out.str();
        return text.substr(text.find('\n') + 1);
    }

    // Members are built in the order they are declared: tables is taken from part, and forms is
    // built on tables. The order of these three lines must stay as it is.
    test::Pic18Session part;
    const OperandTables tables = part.parse.operandTables();
    OperandForms forms{tables};
    EXPR_RECORD record;
    // Passed by reference to the calls under test. A test that provokes an error sets it back to
    // NoErrors before going on to a case that must succeed.
    uint8_t status = code::NoErrors;
};

// Constants and whole bytes can be used where they are, so loading adds no item. A value narrower
// than a byte needs a MOVE into W first, and the value item then names W:Byte instead of the
// variable.
TEST_F(OperandFormsTest, LoadingPlainValues) {
    struct Case {
        const char* name;
        OPERAND_RECORD operand;
        const char* dump;
        uint8_t status;
    };
    // The dump stays empty for the operands that are refused, because only their error code is
    // compared. A string gets a different code from the other operands that have no numeric value.
    const Case cases[] = {
        {"a constant stays", NewConstOperand(5),
         "      NOP           Const(5):Byte                                         \n", code::NoErrors},
        {"a byte variable stays", NewVarOperandTyped(20, Byte),
         "      NOP           Var(20):Byte                                          \n", code::NoErrors},
        {"a bit moves into W", NewVarOperandTyped(21, Bit),
         "      MOVE          W:Byte            Var(21.0):Bit                       \n"
         "      NOP           W:Byte                                                \n",
         code::NoErrors},
        {"a bit field moves into W", NewVarOperandTyped(22, 3),
         "      MOVE          W:Byte            Var(22):3Bit                        \n"
         "      NOP           W:Byte                                                \n",
         code::NoErrors},
        {"a string is no number", OPERAND_RECORD{ok::Str, PointerToByteType, 3, 0, 0}, "", code::BadExpressionSyntax},
        {"a label is no number", NewLabelOperand(4), "", code::NumericExpressionExpected},
        {"a void value is no number", NewVarOperandTyped(23, Void), "", code::NumericExpressionExpected},
        {"a two-byte pointer access is loaded elsewhere", OPERAND_RECORD{ok::IndirectW2, Byte, 0, 0, 0}, "",
         code::NumericExpressionExpected},
    };
    // The record and the status are both renewed for each case; otherwise items or an error left
    // by one operand would show up in the check of the next.
    for (const Case& c : cases) {
        InitExprRecord(record);
        status = code::NoErrors;
        push(c.operand);
        forms.LoadOperandForUse(record, status);
        EXPECT_EQ(status, c.status) << c.name;
        if (c.status == code::NoErrors) {
            EXPECT_EQ(items(), c.dump) << c.name;
        }
    }
}

// The expression ends in a jump, not in a value. Loading it lays a 0 at the first target and a 1
// at the second, with a GOTO between them so that the 0 is not overwritten on the way to the
// common end.
TEST_F(OperandFormsTest, AConditionAfterACompareBecomesZeroOrOneByBranches) {
    PushOp3(record, pr_kind::Equal, NewWOperand(), NewVarOperandTyped(20, Byte), NewConstOperand(3));
    // The BIT TEST has no operand of its own: it takes its condition from the compare just before
    // it. For Var(20) = 3 control goes to label 8 and W becomes 1; for other values it goes to
    // label 7 and W becomes 0.
    PushOp3(record, pr_kind::BitTest, NewNoneOperand(), NewLabelOperand(7), NewLabelOperand(8));
    forms.LoadOperandForUse(record, status);
    ASSERT_EQ(status, code::NoErrors);
    EXPECT_EQ(items(), "      ==            W:Byte            Var(20):Byte      Const(3):Byte     \n"
                       "      BIT TEST                        Lab(7):           Lab(8):           \n"
                       "   7: MOVE          W:Byte            Const(0):Byte                       \n"
                       "      GOTO          Lab(100):                                             \n"
                       "   8: MOVE          W:Byte            Const(1):Byte                       \n"
                       " 100: NOP           W:Byte                                                \n"
                       "      NOP           W:Byte                                                \n");
}

// W holds an address here, not the value. It has to be moved to FSR0 (4073, or 0xFE9) before INDF0
// (4079, or 0xFEF) can be read, and the value read then replaces the address in W.
TEST_F(OperandFormsTest, APointerAccessIsReadThroughFsr0) {
    PushAssign(record, NewWOperandTyped(Word), NewVarOperandTyped(20, 0x800A));
    // The IndirectW item has the type of the value pointed to, Word, while the item before it
    // gives W the pointer type 0x800A, which is dumped as ptr.
    push(OPERAND_RECORD{ok::IndirectW, Word, 0, 0, 0});
    forms.LoadOperandForUse(record, status);
    ASSERT_EQ(status, code::NoErrors);
    // The indirect item was item 2. The write to FSR0 now stands in its place, and its index is
    // kept in fsrItem; the read and the value follow as items 3 and 4.
    EXPECT_EQ(record.fsrItem, 2);
    EXPECT_EQ(items(), "      MOVE          W:ptr             Var(20):ptr                         \n"
                       "      MOVE          Addr(4073):Byte   W:ptr                               \n"
                       "      MOVE          W:Word            Addr(4079):Word                     \n"
                       "      NOP           W:Word                                                \n");
}

// FinishExpression turns a value into a two-way jump. The first label, 100, is the way for zero
// and the second, 101, the way for nonzero. Where the Z flag is tested the sense is inverted,
// since Z is set for zero; that is why those dumps show NOT BIT TST with the labels in the same
// order.
TEST_F(OperandFormsTest, FinishingExpressionsIntoConditions) {
    struct Case {
        const char* name;
        void (*build)(EXPR_RECORD&);
        const char* dump;
    };
    // A 16-bit value is nonzero when the OR of its two bytes is. For a variable these are the
    // bytes at offsets 0 and 1; for a value in W the low byte is in W and the high byte in scratch
    // byte 3, address 4100. A constant gets no test and no labels.
    const Case cases[] = {
        {"a byte ANDed with one bit tests that bit",
         [](EXPR_RECORD& r) {
             // The mask 8 is 1 << 3, so bit 3 of the variable decides alone. The AND and the value
             // item both give way to one test of Var(20.3), and W is not touched.
             PushOp3(r, pr_kind::BitAnd, NewWOperand(), NewVarOperandTyped(20, Byte), NewConstOperand(8));
             DupTopOperand(r);
         },
         "      BIT TEST      Var(20.3):Bit     Lab(100):         Lab(101):         \n"},
        {"a byte ANDed with two bits tests the Z flag the AND sets",
         [](EXPR_RECORD& r) {
             // The mask 6 covers bits 1 and 2, which no single bit test can decide. The AND
             // therefore stays, and Z, bit 2 of STATUS at 4056, tells whether its result was zero.
             PushOp3(r, pr_kind::BitAnd, NewWOperand(), NewVarOperandTyped(20, Byte), NewConstOperand(6));
             DupTopOperand(r);
         },
         "      BIT AND       W:Byte            Var(20):Byte      Const(6):Byte     \n"
         "      NOT BIT TST   Addr(4056.255.2):BitLab(100):         Lab(101):         \n"},
        {"a byte ANDed with 0xFF is compared with 0",
         [](EXPR_RECORD& r) {
             // With the full mask 255 the AND stays as well, but its Z flag is not used: a
             // separate compare of W with 0 feeds the jump.
             PushOp3(r, pr_kind::BitAnd, NewWOperand(), NewVarOperandTyped(20, Byte), NewConstOperand(255));
             DupTopOperand(r);
         },
         "      BIT AND       W:Byte            Var(20):Byte      Const(255):Byte   \n"
         "      <>            W:Byte            W:Byte            Const(0):Byte     \n"
         "      BIT TEST                        Lab(100):         Lab(101):         \n"},
        {"a 16-bit value ORs its bytes and tests Z",
         [](EXPR_RECORD& r) { r.item(PushExprItem(r)).a = NewVarOperandTyped(30, Word); },
         "      BIT OR        W:Byte            Var(30):Byte      Var(30+1):Byte    \n"
         "      NOT BIT TST   Addr(4056.255.2):BitLab(100):         Lab(101):         \n"},
        {"a 16-bit value in W ORs scratch byte 3", [](EXPR_RECORD& r) { PushWorkingItem(r, Word); },
         "      BIT OR        W:Byte            W:Byte            Addr(4100):Byte   \n"
         "      NOT BIT TST   Addr(4056.255.2):BitLab(100):         Lab(101):         \n"},
        {"a bit variable is tested", [](EXPR_RECORD& r) { r.item(PushExprItem(r)).a = NewVarOperandTyped(21, Bit); },
         "      BIT TEST      Var(21.0):Bit     Lab(100):         Lab(101):         \n"},
        {"a constant is left alone", [](EXPR_RECORD& r) { r.item(PushExprItem(r)).a = NewConstOperand(1); },
         "      NOP           Const(1):Byte                                         \n"},
        {"a pointed-to byte is compared with 0 through INDF0",
         [](EXPR_RECORD& r) {
             // The address is already in W, so the sequence starts with the write to FSR0. The
             // byte is then compared straight from INDF0, without a load into W in between.
             r.item(PushExprItem(r)).a = OPERAND_RECORD{ok::IndirectW, Byte, 0, 0, 0};
         },
         "      MOVE          Addr(4073):Byte   W:Word                              \n"
         "      <>            W:Byte            Addr(4079):Byte   Const(0):Byte     \n"
         "      BIT TEST                        Lab(100):         Lab(101):         \n"},
        {"a pointed-to bit is tested in INDF0",
         [](EXPR_RECORD& r) {
             // The last field is the bit number. Bit 5 of the pointed-to byte must come out as bit
             // 5 of INDF0, so it has to survive the change of operand from IndirectW to the
             // register address.
             r.item(PushExprItem(r)).a = OPERAND_RECORD{ok::IndirectW, Bit, 0, 0, 5};
         },
         "      MOVE          Addr(4073):Byte   W:Word                              \n"
         "      BIT TEST      Addr(4079.255.5):BitLab(100):         Lab(101):         \n"},
    };
    for (const Case& c : cases) {
        InitExprRecord(record);
        // Each finished condition can use up two labels. Without this reset the second case would
        // get 102 and 103 and no longer match its dump.
        tables.labels.ResetLabelCounter();
        while (tables.labels.NewLabel() < 99) {}
        c.build(record);
        forms.FinishExpression(record, status);
        EXPECT_EQ(status, code::NoErrors) << c.name;
        EXPECT_EQ(items(), c.dump) << c.name;
    }
}

// Whether a constant fits depends on its source type as well as its 32 bits. The same pattern -1
// is 4294967295 as a DWord, too large for SDWord, but a true -1 as an SDWord, too small for DWord.
TEST_F(OperandFormsTest, ConstantsOutOfTheTargetRange) {
    const struct {
        int32_t value;
        uint16_t from, to;
        const char* context;  // empty: in range
    } cases[] = {
        {300, Word, Byte, "300 is not 0..255"},
        {-1, SByte, Word, "-1 is not 0..65535"},
        {255, Byte, SByte, "255 is not -128..127"},
        {255, Byte, Byte, ""},
        {-128, SByte, SByte, ""},
        {-1, DWord, DWord, ""},  // 0xFFFFFFFF is a DWord value, not -1
        {-1, DWord, SDWord, "4294967295 is not -2147483648..2147483647"},
        {-1, SDWord, DWord, "-1 is not 0..4294967295"},
        {70000, DWord, Word, "70000 is not 0..65535"},
    };
    for (const auto& c : cases) {
        InitExprRecord(record);
        status = code::NoErrors;
        // The context is cleared so that the text checked below must come from this conversion and
        // not from the case before.
        tables.diagnostics.SetErrorContext("");
        push(NewConstOperandTyped(c.value, c.from));
        // The third argument is the id of a function signature. It matters when a function name is
        // converted and is 0 for plain values.
        forms.ConvertToType(record, c.to, 0, status);
        const bool fits = std::string(c.context).empty();
        EXPECT_EQ(status, fits ? code::NoErrors : code::ConstantOutOfRange) << c.value << " to " << c.to;
        if (!fits) {
            EXPECT_EQ(tables.diagnostics.errorContext(), c.context);
        }
        // The operand takes the new type even when the value is out of range, so this check holds
        // for the refused constants too.
        EXPECT_EQ(record.topItem().a.type, c.to);
    }
}

// The source type alone decides between the two moves. An SByte of -2 is 0xFE: sign extension
// makes it 0xFFFE as a Word, where a plain move would give 0x00FE, or 254. A Byte is never
// negative, so it is moved plainly even into an SDWord.
TEST_F(OperandFormsTest, WideningKeepsTheSignOfSignedValues) {
    const struct {
        uint16_t from, to;
        const char* kind;
    } cases[] = {
        {SByte, Word, "MOVE SE"},   {SByte, SWord, "MOVE SE"}, {SByte, DWord, "MOVE SE"},
        {SByte, SDWord, "MOVE SE"}, {SWord, DWord, "MOVE SE"}, {SWord, SDWord, "MOVE SE"},
        {Byte, Word, "MOVE"},       {Byte, SDWord, "MOVE"},    {Word, DWord, "MOVE"},
    };
    for (const auto& c : cases) {
        InitExprRecord(record);
        push(NewVarOperandTyped(20, c.from));
        forms.ConvertToType(record, c.to, 0, status);
        ASSERT_EQ(status, code::NoErrors);
        // Widening can't be done in place, since the variable has no further bytes to read. It
        // takes a move into W and a value item, and both are read by index below, so the count has
        // to be right first.
        ASSERT_EQ(record.top, 2);
        EXPECT_STREQ(ItemKindText(record.item(1).kind), c.kind) << c.from << " to " << c.to;
        EXPECT_EQ(record.item(1).a, NewWOperandTyped(c.to));
        EXPECT_EQ(record.item(1).b, NewVarOperandTyped(20, c.from));
        EXPECT_EQ(record.item(2).a, NewWOperandTyped(c.to));
    }
}

TEST_F(OperandFormsTest, NarrowingAndRetyping) {
    // A variable is retyped in place; a 4-byte value in W is read from scratch byte 0 on.
    push(NewVarOperandTyped(20, Word));
    // No code is needed to drop the high byte: the low byte lies at the variable's own address, so
    // changing the type of the operand is enough.
    forms.ConvertToType(record, Byte, 0, status);
    EXPECT_EQ(items(), "      NOP           Var(20):Byte                                          \n");

    InitExprRecord(record);
    PushWorkingItem(record, DWord);
    forms.ConvertToType(record, Word, 0, status);
    EXPECT_EQ(items(), "      NOP           Addr(4097):Word                                       \n");

    // A W value moved from a variable: the move, its source (the variable's low byte) and the
    // value all become one byte, so a later operation that reads the source sees the narrowed value.
    InitExprRecord(record);
    PushAssign(record, NewWOperandTyped(Word), NewVarOperandTyped(20, Word));
    forms.ConvertToType(record, Byte, 0, status);
    EXPECT_EQ(items(), "      MOVE          W:Byte            Var(20):Byte                        \n"
                       "      NOP           W:Byte                                                \n");
    EXPECT_EQ(status, code::NoErrors);

    InitExprRecord(record);
    push(NewVarOperandTyped(20, Byte));
    // Type code 5 is no target for a conversion, and the refusal comes back through status.
    forms.ConvertToType(record, 5, 0, status);
    EXPECT_EQ(status, code::InvalidTypeConversion);
}

// Constants are converted while compiling and stay constants, in both directions. Only values not
// known until run time lead to a call of a conversion routine.
TEST_F(OperandFormsTest, FloatConversions) {
    push(NewConstOperand(3));
    forms.ConvertToType(record, Float, 0, status);
    ASSERT_EQ(status, code::NoErrors);
    // A float constant keeps its PIC float bit pattern in the integer value field. Comparing that
    // field with 3 would fail; the pattern has to be compared, or decoded first as in the next
    // case.
    EXPECT_EQ(record.topItem().a, NewConstOperandTyped(static_cast<int32_t>(FloatToPicFloat(3.0)), Float));

    InitExprRecord(record);
    // The source is signed, so the sign has to reach the float. Read as an unsigned byte, the same
    // bits would give 254.0.
    push(NewConstOperandTyped(-2, SByte));
    forms.ConvertToType(record, Float, 0, status);
    EXPECT_EQ(PicFloatToFloat(static_cast<uint32_t>(record.topItem().a.value)), -2.0);

    InitExprRecord(record);
    // The fraction is cut off towards zero: -7.9 becomes -7, where rounding or rounding down would
    // give -8.
    push(NewConstOperandTyped(static_cast<int32_t>(FloatToPicFloat(-7.9)), Float));
    forms.ConvertToType(record, SByte, 0, status);
    EXPECT_EQ(record.topItem().a, NewConstOperandTyped(-7, SByte));

    // A variable is converted at run time: a call of the routine of its type, the float in the
    // scratch bytes.
    InitExprRecord(record);
    push(NewVarOperandTyped(20, Word));
    forms.ConvertToType(record, Float, 0, status);
    EXPECT_EQ(status, code::NoErrors);
    EXPECT_EQ(record.topItem().a, NewRegOperandTyped(pseudo_register::ScratchByte0, Float));
    // FindUserId only looks a name up and gives 0 if it is absent, so a nonzero id shows that the
    // conversion brought in the routine. Word uses @ITOF and SDWord uses @SDTOF.
    EXPECT_NE(part.session.userNames().FindUserId(false, "@ITOF"), 0);
    InitExprRecord(record);
    push(NewVarOperandTyped(20, SDWord));
    forms.ConvertToType(record, Float, 0, status);
    EXPECT_NE(part.session.userNames().FindUserId(false, "@SDTOF"), 0);
}

// A function name has no value of its own, only the label of its code. Converting it to the ROM
// pointer type emits items that load this label's address in two steps, one byte at a time.
TEST_F(OperandFormsTest, AFunctionNameBecomesItsProgramAddress) {
    IdentifierTable& ids = tables.identifiers;
    const uint16_t name = part.session.userNames().InternUserId("handler");
    const uint16_t function = ids.DeclareGeneratedFunction(name, 1, 0, Byte);
    // The signature is declared without a name and carries the Gate attribute. It is passed to the
    // conversion as the kind of function the pointer may refer to.
    const uint16_t signature = ids.DeclareIdentifier(kNoName, id_kind::Proc, Byte, 0, 8, AttributeBit(id_attr::Gate));
    const uint16_t rom = tables.part.RomPointerType();
    // The dump below expects a two-byte address, so the test stops here if the part's ROM pointers
    // have another size.
    ASSERT_EQ(rom, Word);
    const uint16_t label = ids.GetIdLocation(function);

    push(OPERAND_RECORD{ok::Funct, None, name, 0, 0});
    forms.ConvertToType(record, rom, signature, status);
    ASSERT_EQ(status, code::NoErrors);
    const std::string l = std::to_string(label);
    // The two machine code items both deliver their byte in W. The first is moved to scratch byte
    // 3 (4100) before the second overwrites W, which leaves the usual layout of a 16-bit value in
    // W. The padding of 12 less the number of digits keeps the last column 18 wide whatever label
    // was given out.
    EXPECT_EQ(items(), "      Mach Code                       Const(98):Byte    Lab(" + l +
                           "):" + std::string(12 - l.size(), ' ') +
                           "\n"
                           "      MOVE          Addr(4100):Byte   W:Byte                              \n"
                           "      Mach Code                       Const(99):Byte    Lab(" +
                           l + "):" + std::string(12 - l.size(), ' ') +
                           "\n"
                           "      NOP           W:Word                                                \n");
    // The conversion also leaves a mark on the function's own identifier: UGate is set there,
    // while Gate belongs to the signature.
    EXPECT_TRUE(ids.IdHasAttribute(id_attr::UGate, function));

    InitExprRecord(record);
    push(OPERAND_RECORD{ok::Funct, None, name, 0, 0});
    // The signature is the same as before, so it is the one-byte target that is refused: an
    // address does not fit it.
    forms.ConvertToType(record, Byte, signature, status);
    EXPECT_EQ(status, code::ImproperFunctionUse);
}

// A value that can be named directly goes into the result as it is; one that exists only in W is
// saved in a temporary. In both cases the value item is taken off the record, and the caller goes
// on with result.operand.
TEST_F(OperandFormsTest, SimpleOperandsAndTemporaries) {
    EXPR_RESULT result;
    push(NewConstOperand(7));
    forms.EvalToSimpleOperand(record, result, status);
    EXPECT_EQ(result.form, result_form::Simple);
    EXPECT_EQ(result.operand, NewConstOperand(7));
    EXPECT_EQ(record.top, 0);

    // The ADD has W as its destination and the value item repeats it. Instead of adding a MOVE,
    // the ADD itself is redirected to Dyn(1), so one item is left.
    PushOp3(record, pr_kind::Add, NewWOperandTyped(Word), NewVarOperandTyped(20, Word), NewConstOperand(1));
    DupTopOperand(record);
    forms.EvalToSimpleOperand(record, result, status);
    ASSERT_EQ(status, code::NoErrors);
    EXPECT_EQ(result.form, result_form::Temporary);
    EXPECT_EQ(result.operand, NewScratchOperandTyped(1, Word));
    EXPECT_EQ(items(), "      ADD           Dyn(1):Word       Var(20):Word      Const(1):Byte     \n");

    // A bit variable is noted before it is loaded.
    InitExprRecord(record);
    push(NewVarOperandTyped(21, Bit));
    forms.EvalToSimpleOperand(record, result, status);
    // bitItem keeps the index of the item that named the bit variable. Loading replaces that
    // operand by W, so afterwards the bit could no longer be found from the operand in the result.
    EXPECT_EQ(result.bitItem, 1);
    EXPECT_EQ(result.form, result_form::Temporary);

    // A plain W with a label: the labelled item stays and the store follows it.
    InitExprRecord(record);
    PushWorkingItem(record, Byte);
    SetItemLabel(record, 9);
    forms.TopToTempOperand(record, result, Byte, status);
    EXPECT_EQ(items(), "   9: NOP           W:Byte                                                \n"
                       "      MOVE          Dyn(1):Byte       W:Byte                              \n");
}

// An lvalue must still be a place to write to after other code has run. A variable is one by
// itself, a constant never is, and a place reached through W needs its address saved.
TEST_F(OperandFormsTest, LvaluesAndOperands) {
    EXPR_RESULT result;
    push(NewConstOperand(1));
    forms.ExprToLvalue(record, result, status);
    EXPECT_EQ(status, code::ExpectingLvalue);

    status = code::NoErrors;
    InitExprRecord(record);
    // The offset of 1 is part of the place and must come back unchanged, or a store would hit the
    // first byte of the variable instead of the second.
    push(NewVarOperand(20, 1, Byte));
    forms.ExprToLvalue(record, result, status);
    EXPECT_EQ(result.form, result_form::Simple);
    EXPECT_EQ(result.operand, NewVarOperand(20, 1, Byte));

    InitExprRecord(record);
    PushAssign(record, NewWOperandTyped(Word), NewVarOperandTyped(20, 0x800A));
    // The pointer is in W and the target lies 2 bytes further on. The pointer itself is saved in
    // Dyn(1), since W is needed for other values, and the offset is not added yet.
    push(OPERAND_RECORD{ok::IndirectW, Word, 0, 2, 0});
    forms.ExprToLvalue(record, result, status);
    ASSERT_EQ(status, code::NoErrors);
    EXPECT_EQ(result.form, result_form::ThroughPointer);
    EXPECT_EQ(result.item, 2);
    // This operand describes the target, not the temporary: its type is the Word pointed to and
    // its offset the 2 still to be added. The dump shows the temporary itself with the pointer
    // type.
    EXPECT_EQ(result.operand, (OPERAND_RECORD{ok::Dyn, Word, 1, 2, 0}));
    EXPECT_EQ(items(), "      MOVE          W:ptr             Var(20):ptr                         \n"
                       "      MOVE          Dyn(1):ptr        W:ptr                               \n");

    InitExprRecord(record);
    PushOp3(record, pr_kind::Less, NewWOperand(), NewVarOperandTyped(20, Byte), NewConstOperand(4));
    PushOp3(record, pr_kind::BitTest, NewNoneOperand(), NewLabelOperand(5), NewLabelOperand(6));
    // ExprToOperand leaves a condition as a jump. The form is Complex, item gives the index of the
    // BIT TEST, and no 0 or 1 is made as LoadOperandForUse would do.
    forms.ExprToOperand(record, result, status);
    EXPECT_EQ(result.form, result_form::Complex);
    EXPECT_EQ(result.item, 2);
    EXPECT_EQ(record.topItem().kind, pr_kind::BitTest);
}

// User memory can't be read by an instruction, so the access becomes a call with three arguments:
// the address, a buffer among the temporaries and the number of bytes. The value is afterwards
// taken from the buffer and not from W.
TEST_F(OperandFormsTest, AReadFromAUserMemoryCallsItsReadFunction) {
    IdentifierTable& ids = tables.identifiers;
    const uint16_t reader = part.session.userNames().InternUserId("read_ext");
    const uint16_t readerId = ids.DeclareGeneratedFunction(reader, 1, 3, Word);
    MemoryTypeRecord memory;
    memory.readFunction = reader;
    const uint8_t memoryType = ids.AppendMemoryType(memory);

    // The pending access: its own index, the variable's type, the memory and the address.
    PR_ITEM& pending = record.item(PushExprItem(record));
    pending.kind = pr_kind::PendingAccess;
    pending.a = OPERAND_RECORD{ok::Usa, Word, 1, 0, 0};
    // The memory type sits in the top byte and the address in the 24 bits below. The constant in c
    // is added to the address: 0x120 is 288, and 288 + 4 gives the 292 in the dump.
    pending.b.value = (memoryType << 24) + 0x120;
    pending.c = NewConstOperand(4);
    DupTopOperand(record);
    forms.LoadOperandForUse(record, status);
    ASSERT_EQ(status, code::NoErrors);
    EXPECT_EQ(items(), "      FUNCTION                                                              " +
                           std::to_string(reader) + "/2/" + std::to_string(readerId) +
                           "\n"
                           "      NOP           Const(292):Byte                                       \n"
                           "      NOP           &Dyn:ptr                                              \n"
                           "      NOP           Const(2):Byte                                         \n"
                           "      End Func      W:Byte            W:Byte                              \n"
                           "      NOP           Dyn(1):Word                                           \n");
    // The buffer holds the value the expression goes on with: it stays reserved.
    EXPECT_TRUE(record.scratch.test(1));
    // A Word needs two bytes, so byte 2 of the buffer must be reserved along with byte 1; a
    // temporary placed there would destroy half of the value.
    EXPECT_TRUE(record.scratch.test(2));
    // Item 5 is the End Func. The called function may change FSR0, so the call takes the place
    // that the write to FSR0 has for a pointer access.
    EXPECT_EQ(record.fsrItem, 5);
}

// The routine is made on the first request. Later requests find it and return the same name, so
// the store still holds one procedure after two calls.
TEST_F(OperandFormsTest, TheGotoPointerRoutineIsDefinedOncePerCompile) {
    const uint16_t name = forms.MakeGotoPtrRoutine(status);
    ASSERT_EQ(status, code::NoErrors);
    EXPECT_EQ(part.session.userNames().GetUserIdName(name), "@GOTOPTR");
    EXPECT_EQ(forms.MakeGotoPtrRoutine(status), name);
    ProcedureStore& store = tables.procedures;
    ASSERT_EQ(store.count(), 1);
    const PROC_RECORD& routine = store.procedure(1);
    EXPECT_EQ(routine.identifier, name);
    ASSERT_EQ(routine.itemCount, 1u);
    const PR_ITEM& jump = store.store().at(routine.firstItem);
    EXPECT_EQ(jump.kind, pr_kind::Goto);
    // The jump target is read from 0xFEF, INDF0, with the part's ROM pointer type. FSR0 must
    // therefore point at the stored code address before the routine is entered.
    EXPECT_EQ(jump.a, NewRegOperandTyped(0xFEF, tables.part.RomPointerType()));
}

}  // namespace
}  // namespace zul::compiler
