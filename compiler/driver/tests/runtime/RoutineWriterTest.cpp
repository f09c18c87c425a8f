// The run-time routines' writer built from the tables it reads (the PIC18 target, the types and the
// code labels), without a compile: the items it writes for instructions, labels and the negation the
// multiply and divide routines share.
#include "MulDivRoutines.h"

#include "CodeLabels.h"
#include "ErrorTable.h"
#include "ItemCodes.h"
#include "Pic18Session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zul::compiler::test {
namespace {

using isa::Dest;
using isa::Op;

constexpr uint16_t kStatus = 0xFD8;  // the PIC18's STATUS, Z its bit 2
constexpr uint16_t kRoutine = 40;    // the routine's identifier: x and y are the two after it

class Writer : public ::testing::Test {
protected:
    Writer() {
        InitExprRecord(record);
        first = static_cast<uint16_t>(record.top + 1);
    }

    // The items written, from the first (`count` of them, when more than those expected): the
    // instruction code, the operand and the label.
    struct Item {
        Op op;
        Dest dest;
        OPERAND_RECORD operand;
        int bit = -1;
        uint16_t label = 0;
    };
    void expectItems(const std::vector<Item>& expected, size_t count = 0) {
        ASSERT_EQ(record.top, static_cast<uint16_t>(first + std::max(count, expected.size()) - 1));
        for (size_t k = 0; k < expected.size(); ++k) {
            SCOPED_TRACE("item " + std::to_string(k));
            const PR_ITEM& item = record.item(static_cast<uint16_t>(first + k));
            const Item& want = expected[k];
            EXPECT_EQ(item.kind, pr_kind::MachCode);
            EXPECT_EQ(item.b.value, InstructionCodeOf(s.target, want.op, want.dest));
            EXPECT_EQ(item.c.kind, want.operand.kind);
            EXPECT_EQ(item.c.value, want.operand.value);
            if (want.bit >= 0) {
                EXPECT_EQ(item.c.bit, kBitInOffset);
                EXPECT_EQ(item.c.offset, want.bit + 8 * want.operand.offset);
            } else {
                EXPECT_EQ(item.c.offset, want.operand.offset);
            }
            EXPECT_EQ(item.label, want.label);
        }
    }

    Pic18Session s;
    EXPR_RECORD record;
    uint16_t first = 0;  // the first item written
    RoutineWriter w{s.target, s.parse.program().types(), s.parse.program().labels(), record, kRoutine};
};

TEST_F(Writer, NegationComplementsEveryByteAndCarriesTheIncrementUp) {
    NegateInPlace(w, {w.x(0), w.x(1), w.x(2)});
    const OPERAND_RECORD status = NewRegOperand(kStatus);
    expectItems({
        {Op::ComF, Dest::F, w.x(0)},
        {Op::ComF, Dest::F, w.x(1)},
        {Op::ComF, Dest::F, w.x(2)},
        {Op::IncF, Dest::F, w.x(0)},
        {Op::BTFSC, Dest::W, status, 2},
        {Op::IncF, Dest::F, w.x(1)},
        {Op::BTFSC, Dest::W, status, 2},
        {Op::IncF, Dest::F, w.x(2)},
    });
    // x and y are the routine's two parameters, byte by byte.
    EXPECT_EQ(w.x(1).kind, operand_kind::Var);
    EXPECT_EQ(w.x(1).value, kRoutine + 1);
    EXPECT_EQ(w.x(1).offset, 1);
    EXPECT_EQ(w.y(0).value, kRoutine + 2);
}

TEST_F(Writer, ALabelMarksTheNextInstructionAndANopCarriesOneWithoutIt) {
    const uint16_t top = w.newLabel();
    const uint16_t second = w.newLabel();
    const uint16_t end = w.newLabel();
    EXPECT_NE(top, second);
    w.mark(top);
    w.literal(Op::MovLW, 0x1FF);  // the literal's low byte
    w.mark(second);
    w.mark(end);  // two in a row: the first is carried by a NOP
    w.jump(top);
    w.mark(end);
    w.finish();
    expectItems(
        {
            {Op::MovLW, Dest::W, NewConstOperand(0xFF), -1, top},
            {Op::Nop, Dest::W, NewNoneOperand(), -1, second},
        },
        4);
    // The jump in the core's form, then the NOP that carries the last label.
    ASSERT_EQ(record.top, first + 3);
    EXPECT_EQ(record.item(first + 2).label, end);
    EXPECT_EQ(record.item(first + 2).c.kind, operand_kind::Lab);
    EXPECT_EQ(record.item(first + 2).c.value, top);
    EXPECT_EQ(record.item(first + 3).label, end);
    EXPECT_EQ(record.item(first + 3).b.value, InstructionCodeOf(s.target, Op::Nop));
}

TEST_F(Writer, TheCoresOwnOperationsAndScratchBytes) {
    EXPECT_TRUE(w.has(Op::SubLW));
    EXPECT_FALSE(w.has(Op::Tris));  // the PIC18 has no TRIS instruction
    w.subtractFromLiteral(0x105);
    uint8_t status = code::NoErrors;
    const OPERAND_RECORD scratch = w.temporary(status);
    EXPECT_EQ(status, code::NoErrors);
    EXPECT_EQ(scratch.kind, operand_kind::Dyn);
    w.copy(scratch, w.y(0));
    expectItems({
        {Op::SubLW, Dest::W, NewConstOperand(0x05)},
        {Op::MovF, Dest::W, scratch},
        {Op::MovWF, Dest::W, w.y(0)},
    });
}

}  // namespace
}  // namespace zul::compiler::test
