// PIC18 multiply: the inline byte product and the 16- and 32-bit products on the hardware
// multiplier; the routines themselves and the divides are shared (MulDivRoutines), and so are the
// float routines (FloatRoutines).
#include "Pic18Sequences.h"

#include "Pic18RoutineWriter.h"

#include "ErrorTable.h"
#include "FloatRoutines.h"
#include "ItemCodes.h"
#include "OperandForms.h"
#include "OperandTables.h"
#include "Target.h"

namespace zul::pic18 {

using namespace compiler;

namespace {

constexpr uint16_t kProdl = 0xFF3;
constexpr uint16_t kProdh = 0xFF4;

// Word product on the hardware multiplier, kept to 16 bits: S2 low, S3 high.
void writeMul1616(RoutineWriter& w, uint8_t&) {
    const OPERAND_RECORD s1 = RoutineWriter::reg(kS1), s2 = RoutineWriter::reg(kS2), s3 = RoutineWriter::reg(kS3);
    const OPERAND_RECORD prodl = RoutineWriter::reg(kProdl), prodh = RoutineWriter::reg(kProdh);
    w.file(Op::MovF, w.x(0));
    w.file(Op::MulWF, w.y(0));
    w.copy(prodl, s2);
    w.copy(prodh, s1);
    w.file(Op::MovF, w.x(0));
    w.file(Op::MulWF, w.y(1));
    w.file(Op::MovF, prodl);
    w.fileF(Op::AddWF, s1);
    w.file(Op::MovF, w.x(1));
    w.file(Op::MulWF, w.y(0));
    w.file(Op::MovF, prodl);
    w.file(Op::AddWF, s1);
    w.file(Op::MovWF, s3);
}

// Double-word product kept to 32 bits in S1 (low) .. S4 (high): the ten byte products x(i)·y(j)
// with i + j <= 3 added column by column, each carry running up to S4. No pointer register is used.
void writeMul3232(RoutineWriter& w, uint8_t&) {
    const OPERAND_RECORD prodl = RoutineWriter::reg(kProdl), prodh = RoutineWriter::reg(kProdh);
    const OPERAND_RECORD s[4] = {RoutineWriter::reg(kS1), RoutineWriter::reg(kS2), RoutineWriter::reg(kS3),
                                 RoutineWriter::reg(kS4)};
    w.file(Op::ClrF, s[2]);
    w.file(Op::ClrF, s[3]);
    w.file(Op::MovF, w.x(0));
    w.file(Op::MulWF, w.y(0));
    w.copy(prodl, s[0]);
    w.copy(prodh, s[1]);
    for (int column = 1; column <= 3; ++column)
        for (int i = 0; i <= column; ++i) {
            w.file(Op::MovF, w.x(i));
            w.file(Op::MulWF, w.y(column - i));
            w.file(Op::MovF, prodl);
            w.fileF(Op::AddWF, s[column]);
            if (column == 3) continue;
            w.file(Op::MovF, prodh);
            w.fileF(Op::AddWFC, s[column + 1]);
            for (int k = column + 2; k <= 3; ++k) {
                w.literal(Op::MovLW, 0);
                w.fileF(Op::AddWFC, s[k]);
            }
        }
}

// Both sources bytes: the product, kept to 8 bits, from the hardware multiplier — W := one source,
// MULLW or MULWF the other, the result := PRODL.
void GenMul8Inline(const OperandTables& tables, EXPR_RECORD& record, uint8_t& status) {
    PR_ITEM& top = record.topItem();
    // A constant is the literal of MULLW; a value in W is the one loaded first.
    if (top.b.kind == operand_kind::Const || top.c.kind == operand_kind::W) std::swap(top.b, top.c);
    // MULWF names a file register: a source reached another way waits in scratch first.
    if (top.c.kind != operand_kind::Const && top.c.kind != operand_kind::Var && top.c.kind != operand_kind::Addr &&
        top.c.kind != operand_kind::Dyn) {
        OperandForms(tables).SpillOperandToScratch(record, record.topItem().c, status);
        if (status != code::NoErrors) return;
    }
    const PR_ITEM item = record.topItem();
    RemoveItem(record, record.top);
    const uint16_t first = static_cast<uint16_t>(record.top + 1);
    if (item.b.kind != operand_kind::W) PushAssign(record, NewWOperand(), item.b);
    const Target& target = tables.target;
    if (item.c.kind == operand_kind::Const)
        PushPrInsnOp(record, InstructionCodeOf(target, Op::MulLW), NewConstOperand(item.c.value & 0xFF));
    else
        PushPrInsnOp(record, InstructionCodeOf(target, Op::MulWF), item.c);
    PushAssign(record, item.a.kind == operand_kind::W ? NewWOperand() : item.a, NewRegOperand(kProdl));
    record.item(PushExprItem(record)).a = item.a;
    if (item.label != 0) record.item(first).label = item.label;
}

}  // namespace

void Pic18Sequences::ExpandMulDivOperator(const OperandTables& tables, EXPR_RECORD& record, uint8_t& status) const {
    const PR_ITEM top = record.topItem();
    if (top.kind == pr_kind::Mul && top.b.type == type_code::Byte && top.c.type == type_code::Byte) {
        GenMul8Inline(tables, record, status);
        return;
    }
    static const MulDivForms kForms{Op::RLCF, Op::RRCF, writeMul1616, writeMul3232};
    ExpandMulDivToRoutine(tables, record, status, kForms);
}

void Pic18Sequences::ExpandFloatOperator(const OperandTables& tables, EXPR_RECORD& record, uint8_t& status) const {
    ExpandFloatToRoutine(tables, record, status);
}

uint16_t Pic18Sequences::FloatConversionRoutine(const OperandTables& tables, FloatConversion conversion,
                                                uint8_t& status) const {
    return FloatConversionToRoutine(tables, conversion, status);
}

}  // namespace zul::pic18
