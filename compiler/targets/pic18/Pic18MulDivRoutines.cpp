// Integer multiply, divide and remainder: the inline byte product and the run-time routines.
//
// In: an expression record whose top item is MUL, DIV or MOD on integer operands. Out: the item
// replaced by inline hardware-multiplier code (an unsigned byte product) or by a call of a run-time
// routine and the move of its result into W. Each routine ("@MUL88", "@MUL1616", "@MUL3232",
// "@DIV88", "@DIVS88", "@DIV1616", "@DIVS1616", "@DIV3232", "@DIVS3232") is written here once per
// compile as a separate procedure of PIC18 instructions whose two parameters x and y are the
// identifiers after the routine's own. No routine uses a pointer register.
// Results come back in the scratch bytes S1..S4 (pseudo-registers 0x1001..0x1004):
//   MUL88     product S1 high, S2 low          DIV88/DIVS88      quotient S2, remainder S1
//   MUL1616   product S2 low, S3 high          DIV1616/DIVS1616  quotient S3:S2, remainder S4:S1
//   MUL3232   product S1 (low) .. S4 (high)    DIV3232/DIVS3232  quotient S1 .. S4, remainder in x
// A divide by 0 gives quotient 255 and remainder x in 8 bits, quotient 0 and remainder 0 wider.
// A signed quotient is truncated toward zero; a signed remainder takes the dividend's sign.
#include "Pic18Sequences.h"
#include "Pic18RoutineWriter.h"

#include "CodeLabels.h"
#include "CompileSession.h"
#include "Diagnostics.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "ItemCodes.h"
#include "OperandForms.h"
#include "ProcedureStore.h"
#include "RuntimeRoutines.h"
#include "SegmentMap.h"
#include "SelectedPart.h"
#include "Target.h"
#include "Types.h"

#include <functional>

namespace zul::pic18 {

using namespace compiler;

namespace {

constexpr uint16_t kProdl = 0xFF3;
constexpr uint16_t kProdh = 0xFF4;

// A negative value becomes its magnitude; with a flag given, its bit 0 is set when that happens.
void negateWhenNegative(RoutineWriter& w, const std::vector<OPERAND_RECORD>& bytes, const OPERAND_RECORD* flag)
{
    const uint16_t positive = w.newLabel();
    w.bit(Op::BTFSS, bytes.back(), 7);
    w.jump(positive);
    if (flag != nullptr)
        w.bit(Op::BSF, *flag, 0);
    NegateInPlace(w, bytes);
    w.mark(positive);
}

std::vector<OPERAND_RECORD> bytesOf(const RoutineWriter& w, bool first, int count)
{
    std::vector<OPERAND_RECORD> bytes;
    for (int n = 0; n < count; ++n)
        bytes.push_back(first ? w.x(n) : w.y(n));
    return bytes;
}

// Signed division: SIGN bit 7 := the signs differ, bit 0 := x is negative; x and y become their
// magnitudes.
OPERAND_RECORD signedPrologue(RoutineWriter& w, int width, uint8_t& status)
{
    const OPERAND_RECORD sign = w.temporary(status);
    w.file(Op::MovF, w.x(width - 1));
    w.file(Op::XorWF, w.y(width - 1));
    w.literal(Op::AndLW, 0x80);
    w.file(Op::MovWF, sign);
    negateWhenNegative(w, bytesOf(w, true, width), &sign);
    negateWhenNegative(w, bytesOf(w, false, width), nullptr);
    return sign;
}

// The quotient is negated when the signs differed, the remainder when x was negative, so that
// x = quotient * y + remainder with the quotient truncated toward zero.
void signedEpilogue(RoutineWriter& w, const OPERAND_RECORD& sign, const std::vector<OPERAND_RECORD>& quotient,
                    const std::vector<OPERAND_RECORD>& remainder)
{
    const uint16_t quotientDone = w.newLabel(), done = w.newLabel();
    w.bit(Op::BTFSS, sign, 7);
    w.jump(quotientDone);
    NegateInPlace(w, quotient);
    w.mark(quotientDone);
    w.bit(Op::BTFSS, sign, 0);
    w.jump(done);
    NegateInPlace(w, remainder);
    w.mark(done);
}

// Byte product: x times y by shift and add, the 16-bit product in S1 (high) : S2 (low).
void writeMul88(RoutineWriter& w, uint8_t&)
{
    const OPERAND_RECORD s1 = RoutineWriter::reg(kS1), s2 = RoutineWriter::reg(kS2);
    w.file(Op::ClrF, s1);
    w.file(Op::ClrF, s2);
    w.file(Op::MovF, w.x());
    w.bit(Op::BCF, RoutineWriter::reg(kStatus), kCarry);
    for (uint8_t i = 0; i < 8; ++i) {
        w.bit(Op::BTFSC, w.y(), i);
        w.fileF(Op::AddWF, s1);
        w.fileF(Op::RRCF, s1);
        w.fileF(Op::RRCF, s2);
    }
}

// Word product on the hardware multiplier, kept to 16 bits: S2 low, S3 high.
void writeMul1616(RoutineWriter& w, uint8_t&)
{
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

// Byte quotient S2 and remainder S1 by restoring shift and subtract.
void writeDiv88(RoutineWriter& w, bool isSigned, uint8_t& status)
{
    const OPERAND_RECORD s1 = RoutineWriter::reg(kS1), s2 = RoutineWriter::reg(kS2);
    const OPERAND_RECORD sign = isSigned ? signedPrologue(w, 1, status) : OPERAND_RECORD{};
    const OPERAND_RECORD count = w.temporary(status);
    const uint16_t loop0 = w.newLabel(), loop = w.newLabel(), end = w.newLabel();
    w.file(Op::MovF, w.y());
    w.file(Op::ClrF, s2);
    w.file(Op::SubWF, w.x());
    w.bit(Op::BTFSC, RoutineWriter::reg(kStatus), kCarry);
    w.jump(loop0);
    w.copy(w.x(), s1);
    w.jump(end);
    w.mark(loop0);
    w.file(Op::ClrF, s1);
    w.literal(Op::MovLW, 8);
    w.file(Op::MovWF, count);
    w.mark(loop);
    w.fileF(Op::RLCF, w.x());
    w.fileF(Op::RLCF, s1);
    w.file(Op::MovF, w.y());
    w.file(Op::SubWF, s1);
    w.bit(Op::BTFSC, RoutineWriter::reg(kStatus), kCarry);
    w.file(Op::MovWF, s1);
    w.fileF(Op::RLCF, s2);
    w.fileF(Op::DecFSZ, count);
    w.jump(loop);
    w.mark(end);
    if (isSigned)
        signedEpilogue(w, sign, {s2}, {s1});
}

// Word quotient S3:S2 and remainder S4:S1; a divisor of 0 leaves both 0.
void writeDiv1616(RoutineWriter& w, bool isSigned, uint8_t& status)
{
    const OPERAND_RECORD s1 = RoutineWriter::reg(kS1), s2 = RoutineWriter::reg(kS2);
    const OPERAND_RECORD s3 = RoutineWriter::reg(kS3), s4 = RoutineWriter::reg(kS4);
    const OPERAND_RECORD carry = RoutineWriter::reg(kStatus);
    const OPERAND_RECORD sign = isSigned ? signedPrologue(w, 2, status) : OPERAND_RECORD{};
    const OPERAND_RECORD count = w.temporary(status);
    const uint16_t start = w.newLabel(), loop = w.newLabel(), test = w.newLabel(), shift = w.newLabel(),
                   end = w.newLabel();
    for (const OPERAND_RECORD& s : {s2, s3, s1, s4})
        w.file(Op::ClrF, s);
    w.file(Op::MovF, w.y(1));
    w.bit(Op::BTFSS, carry, kZero);
    w.jump(start);
    w.file(Op::MovF, w.y(0));
    w.bit(Op::BTFSC, carry, kZero);
    w.jump(end);
    w.mark(start);
    w.literal(Op::MovLW, 16);
    w.file(Op::MovWF, count);
    // The remainder S4:S1 takes the dividend's next bit.
    w.mark(loop);
    w.bit(Op::BCF, carry, kCarry);
    for (const OPERAND_RECORD& b : {w.x(0), w.x(1), s1, s4})
        w.fileF(Op::RLCF, b);
    // C := remainder >= y, comparing the high bytes first.
    w.file(Op::MovF, w.y(1));
    w.file(Op::SubWF, s4);
    w.bit(Op::BTFSS, carry, kZero);
    w.jump(test);
    w.file(Op::MovF, w.y(0));
    w.file(Op::SubWF, s1);
    w.mark(test);
    w.bit(Op::BTFSS, carry, kCarry);
    w.jump(shift);
    w.file(Op::MovF, w.y(0));
    w.fileF(Op::SubWF, s1);
    w.bit(Op::BTFSS, carry, kCarry);
    w.fileF(Op::DecF, s4);
    w.file(Op::MovF, w.y(1));
    w.fileF(Op::SubWF, s4);
    w.bit(Op::BSF, carry, kCarry);
    w.mark(shift);
    w.fileF(Op::RLCF, s2);
    w.fileF(Op::RLCF, s3);
    w.fileF(Op::DecFSZ, count);
    w.jump(loop);
    w.mark(end);
    if (isSigned)
        signedEpilogue(w, sign, {s2, s3}, {s1, s4});
}

// Double-word product kept to 32 bits in S1 (low) .. S4 (high): the ten byte products x(i)·y(j)
// with i + j <= 3 added column by column, each carry running up to S4. No pointer register is used.
void writeMul3232(RoutineWriter& w, uint8_t&)
{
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
            if (column == 3)
                continue;
            w.file(Op::MovF, prodh);
            w.fileF(Op::AddWFC, s[column + 1]);
            for (int k = column + 2; k <= 3; ++k) {
                w.literal(Op::MovLW, 0);
                w.fileF(Op::AddWFC, s[k]);
            }
        }
}

// Double-word quotient S1 (low) .. S4 (high) by restoring shift and subtract; the remainder is left
// in x, over the spent dividend. A divisor of 0 leaves both 0.
void writeDiv3232(RoutineWriter& w, bool isSigned, uint8_t& status)
{
    const OPERAND_RECORD carry = RoutineWriter::reg(kStatus);
    const std::vector<OPERAND_RECORD> quotient = {RoutineWriter::reg(kS1), RoutineWriter::reg(kS2),
                                                  RoutineWriter::reg(kS3), RoutineWriter::reg(kS4)};
    const OPERAND_RECORD sign = isSigned ? signedPrologue(w, 4, status) : OPERAND_RECORD{};
    std::vector<OPERAND_RECORD> rest;
    for (int k = 0; k < 4; ++k)
        rest.push_back(w.temporary(status));
    const OPERAND_RECORD count = w.temporary(status);
    const uint16_t loop = w.newLabel(), test = w.newLabel(), shift = w.newLabel(), end = w.newLabel();
    for (const OPERAND_RECORD& b : quotient)
        w.file(Op::ClrF, b);
    for (const OPERAND_RECORD& b : rest)
        w.file(Op::ClrF, b);
    w.file(Op::MovF, w.y(3));
    for (int k = 2; k >= 0; --k)
        w.file(Op::IorWF, w.y(k));
    w.bit(Op::BTFSC, carry, kZero);
    w.jump(end);
    w.literal(Op::MovLW, 32);
    w.file(Op::MovWF, count);
    // The remainder takes the dividend's next bit.
    w.mark(loop);
    w.bit(Op::BCF, carry, kCarry);
    for (int k = 0; k < 4; ++k)
        w.fileF(Op::RLCF, w.x(k));
    for (const OPERAND_RECORD& b : rest)
        w.fileF(Op::RLCF, b);
    // C := remainder >= y, comparing from the top byte.
    for (int k = 3; k >= 1; --k) {
        w.file(Op::MovF, w.y(k));
        w.file(Op::SubWF, rest[k]);
        w.bit(Op::BTFSS, carry, kZero);
        w.jump(test);
    }
    w.file(Op::MovF, w.y(0));
    w.file(Op::SubWF, rest[0]);
    w.mark(test);
    w.bit(Op::BTFSS, carry, kCarry);
    w.jump(shift);
    // remainder -= y, the borrow carried up byte by byte.
    w.file(Op::MovF, w.y(0));
    w.fileF(Op::SubWF, rest[0]);
    for (int k = 1; k <= 3; ++k) {
        w.file(Op::MovF, w.y(k));
        w.bit(Op::BTFSS, carry, kCarry);
        w.file(Op::IncFSZ, w.y(k));
        w.fileF(Op::SubWF, rest[k]);
    }
    w.bit(Op::BSF, carry, kCarry);
    w.mark(shift);
    for (const OPERAND_RECORD& b : quotient)
        w.fileF(Op::RLCF, b);
    w.fileF(Op::DecFSZ, count);
    w.jump(loop);
    w.mark(end);
    for (int k = 0; k < 4; ++k)
        w.copy(rest[k], w.x(k));
    if (isSigned)
        signedEpilogue(w, sign, quotient, bytesOf(w, true, 4));
}

// Both sources bytes: the product, kept to 8 bits, from the hardware multiplier — W := one source,
// MULLW or MULWF the other, the result := PRODL.
void GenMul8Inline(CompileSession& session, EXPR_RECORD& record, uint8_t& status)
{
    PR_ITEM& top = record.topItem();
    // A constant is the literal of MULLW; a value in W is the one loaded first.
    if (top.b.kind == operand_kind::Const || top.c.kind == operand_kind::W)
        std::swap(top.b, top.c);
    // MULWF names a file register: a source reached another way waits in scratch first.
    if (top.c.kind != operand_kind::Const && top.c.kind != operand_kind::Var && top.c.kind != operand_kind::Addr &&
        top.c.kind != operand_kind::Dyn) {
        OperandForms(session).SpillOperandToScratch(record, record.topItem().c, status);
        if (status != code::NoErrors)
            return;
    }
    const PR_ITEM item = record.topItem();
    RemoveItem(record, record.top);
    const uint16_t first = static_cast<uint16_t>(record.top + 1);
    if (item.b.kind != operand_kind::W)
        PushAssign(record, NewWOperand(), item.b);
    const Target& target = session.target();
    if (item.c.kind == operand_kind::Const)
        PushPrInsnOp(record, InstructionCodeOf(target, Op::MulLW), NewConstOperand(item.c.value & 0xFF));
    else
        PushPrInsnOp(record, InstructionCodeOf(target, Op::MulWF), item.c);
    PushAssign(record, item.a.kind == operand_kind::W ? NewWOperand() : item.a, NewRegOperand(kProdl));
    record.item(PushExprItem(record)).a = item.a;
    if (item.label != 0)
        record.item(first).label = item.label;
}

bool isSignedType(uint16_t type)
{
    return type == type_code::SByte || type == type_code::SWord || type == type_code::SDWord;
}

int widthOf(uint16_t type)
{
    if (type == type_code::DWord || type == type_code::SDWord)
        return 4;
    if (type == type_code::Word || type == type_code::SWord)
        return 2;
    return 1;
}

// A constant outside its type's range: status 90 naming the value; the expansion goes on.
void checkConstantRange(CompileSession& session, const OPERAND_RECORD& operand, uint8_t& status)
{
    int64_t max = 0, min = 0;
    if (operand.kind != operand_kind::Const || !GetTypeRange(session.types(), operand.type, max, min))
        return;
    const int64_t value = ConstantValueInItsType(operand);
    if (value < min || value > max) {
        session.diagnostics().SetErrorContext(std::to_string(value) + " is not " + std::to_string(min) + ".." +
                                              std::to_string(max));
        status = code::ConstantOutOfRange;
    }
}

uint16_t Mul8Routine(CompileSession& session, uint8_t& status)
{
    return RoutineNumber(session, "MUL88", type_code::Byte, 2, writeMul88, status);
}

uint16_t Mul16Routine(CompileSession& session, uint8_t& status)
{
    return RoutineNumber(session, "MUL1616", type_code::Word, 130, writeMul1616, status);
}

uint16_t Div8Routine(CompileSession& session, bool isSigned, uint8_t& status)
{
    return RoutineNumber(session, isSigned ? "DIVS88" : "DIV88", isSigned ? type_code::SByte : type_code::Byte, 2,
                         [isSigned](RoutineWriter& w, uint8_t& s) { writeDiv88(w, isSigned, s); }, status);
}

uint16_t Div16Routine(CompileSession& session, bool isSigned, uint8_t& status)
{
    return RoutineNumber(session, isSigned ? "DIVS1616" : "DIV1616", isSigned ? type_code::SWord : type_code::Word,
                         130, [isSigned](RoutineWriter& w, uint8_t& s) { writeDiv1616(w, isSigned, s); }, status);
}

uint16_t Mul32Routine(CompileSession& session, uint8_t& status)
{
    return RoutineNumber(session, "MUL3232", type_code::DWord, 8, writeMul3232, status);
}

uint16_t Div32Routine(CompileSession& session, bool isSigned, uint8_t& status)
{
    return RoutineNumber(session, isSigned ? "DIVS3232" : "DIV3232", isSigned ? type_code::SDWord : type_code::DWord,
                         8, [isSigned](RoutineWriter& w, uint8_t& s) { writeDiv3232(w, isSigned, s); }, status);
}

}  // namespace

// The routine's name number, the routine written and declared the first time it is asked for.
uint16_t RoutineNumber(CompileSession& session, const std::string& name, uint16_t parameterType, uint8_t parameterCode,
                       const std::function<void(RoutineWriter&, uint8_t&)>& write, uint8_t& status, uint8_t parameters)
{
    uint16_t number = 0;
    if (!LookupOrAddUserId(session, session.segmentMap().GetInternalLabelPrefix() + name, number))
        return number;
    const uint16_t id = session.identifiers().DeclareGeneratedFunction(number, generated_kind::ByteSeparate, parameters,
                                                                       parameterType);
    EXPR_RECORD record;
    InitExprRecord(record);
    RoutineWriter writer(session, record, id);
    write(writer, status);
    writer.finish();
    if (status == code::NoErrors)
        session.procedures().DefineProcedure(number, 0, parameterCode, 0, record, status, table_kind::Procedure, 0);
    return number;
}

void Pic18Sequences::ExpandMulDivOperator(CompileSession& session, EXPR_RECORD& record, uint8_t& status) const
{
    const PR_ITEM top = record.topItem();
    if (top.kind == pr_kind::Mul && top.b.type == type_code::Byte && top.c.type == type_code::Byte) {
        GenMul8Inline(session, record, status);
        return;
    }
    const int width = std::max(widthOf(top.b.type), widthOf(top.c.type));
    const bool isSigned = isSignedType(top.b.type) || isSignedType(top.c.type);
    OperandForms forms(session);
    for (OPERAND_RECORD* source : {&record.topItem().b, &record.topItem().c})
        if (source->kind == operand_kind::W) {
            forms.SpillOperandToScratch(record, *source, status);
            if (status != code::NoErrors)
                return;
        }
    const OPERAND_RECORD left = record.topItem().b, right = record.topItem().c;
    uint8_t rangeStatus = code::NoErrors;
    checkConstantRange(session, left, rangeStatus);
    checkConstantRange(session, right, rangeStatus);
    RemoveItem(record, record.top);

    const bool isMul = top.kind == pr_kind::Mul;
    uint16_t routine = 0;
    if (width == 4) {
        routine = isMul ? Mul32Routine(session, status) : Div32Routine(session, isSigned, status);
    } else if (width == 2) {
        session.part().UseLargeScratch();
        routine = isMul ? Mul16Routine(session, status) : Div16Routine(session, isSigned, status);
    } else {
        routine = isMul ? Mul8Routine(session, status) : Div8Routine(session, isSigned, status);
    }
    if (status != code::NoErrors)
        return;
    const uint16_t unsignedType = width == 4 ? type_code::DWord : width == 2 ? type_code::Word : type_code::Byte;
    const uint16_t type = isSigned ? static_cast<uint16_t>(unsignedType + 1) : unsignedType;
    const uint16_t firstNew = static_cast<uint16_t>(record.top + 1);
    CallLibraryRoutine(session, record, routine, left, NewWOperandTyped(type), right);
    // The result move: W := S2 (a byte or 2-byte product or quotient), W := S1 for a byte or 2-byte
    // remainder, whose high byte (S4) the routine left where a 2-byte value in W keeps it; W := S1..S4
    // for a 4-byte product or quotient, W := the routine's first parameter for a 4-byte remainder.
    PR_ITEM& move = record.topItem();
    if (width == 4) {
        const uint16_t id = session.identifiers().FindFunctionOrError(routine, status);
        move.b = top.kind == pr_kind::Mod ? NewVarOperand(static_cast<uint16_t>(id + 1), 0, type)
                                          : NewRegOperandTyped(kS1, type);
    } else if (top.kind == pr_kind::Mod) {
        move.b = NewRegOperandTyped(kS1, width == 2 ? type_code::Byte : type);
        move.a.type = width == 2 ? type_code::Byte : type;
    }
    record.item(PushExprItem(record)).a = NewWOperandTyped(type);
    if (top.label != 0)
        record.item(firstNew).label = top.label;
    for (const OPERAND_RECORD& source : {left, right})
        if (source.kind == operand_kind::Dyn)
            FreeScratch(record, session.types(), static_cast<uint8_t>(source.value), source.type);
    if (rangeStatus != code::NoErrors)
        status = rangeStatus;
}

}  // namespace zul::pic18
