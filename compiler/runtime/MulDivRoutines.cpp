// Integer multiply, divide and remainder through run-time routines.
#include "MulDivRoutines.h"

#include "BuiltinLibrary.h"
#include "CodeLabels.h"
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

namespace zul::compiler {

using isa::Dest;
using isa::Op;

namespace {

constexpr uint8_t kCarry = 0;
constexpr uint8_t kZero = 2;

}  // namespace

OPERAND_RECORD RoutineWriter::status() const {
    return NewRegOperand(static_cast<uint16_t>(target_.constants().statusZeroBit / 8));
}

bool RoutineWriter::has(Op op) const {
    const isa::InstructionSet* set = target_.instructionSet();
    return set != nullptr && set->code(op).has_value();
}

OPERAND_RECORD RoutineWriter::temporary(uint8_t& status) {
    const uint8_t p = AllocScratch(record_, types_, type_code::Byte, status);
    return NewScratchOperand(p);
}

uint16_t RoutineWriter::newLabel() { return labels_.NewLabel(); }

void RoutineWriter::mark(uint16_t label) {
    finish();
    pendingLabel_ = label;
}

void RoutineWriter::file(Op op, const OPERAND_RECORD& operand, Dest dest) {
    PushPrInsnOp(record_, InstructionCodeOf(target_, op, dest), operand);
    placeLabel();
}

void RoutineWriter::bit(Op op, const OPERAND_RECORD& operand, uint8_t n) {
    PushPrBitInsn(record_, InstructionCodeOf(target_, op), operand, n);
    placeLabel();
}

void RoutineWriter::literal(Op op, int32_t value) {
    PushPrInsnOp(record_, InstructionCodeOf(target_, op), NewConstOperand(value & 0xFF));
    placeLabel();
}

void RoutineWriter::subtractFromLiteral(int32_t k) {
    if (has(Op::SubLW)) {
        literal(Op::SubLW, k);
        return;
    }
    PushOp3(record_, pr_kind::Sub, NewWOperandTyped(type_code::Byte), NewConstOperand(k & 0xFF),
            NewWOperandTyped(type_code::Byte));
    placeLabel();
}

void RoutineWriter::jump(uint16_t label) {
    PushJumpToLabel(record_, ItemCodesOf(target_).jumpToLabel, label);
    placeLabel();
}

void RoutineWriter::finish() {
    if (pendingLabel_ != 0) file(Op::Nop, NewNoneOperand());
}

void RoutineWriter::copy(const OPERAND_RECORD& from, const OPERAND_RECORD& to) {
    file(Op::MovF, from);
    file(Op::MovWF, to);
}

void RoutineWriter::placeLabel() {
    if (pendingLabel_ != 0) {
        record_.topItem().label = pendingLabel_;
        pendingLabel_ = 0;
    }
}

void NegateInPlace(RoutineWriter& w, const std::vector<OPERAND_RECORD>& bytes) {
    for (const OPERAND_RECORD& b : bytes) w.fileF(Op::ComF, b);
    w.fileF(Op::IncF, bytes[0]);
    for (size_t k = 1; k < bytes.size(); ++k) {
        w.bit(Op::BTFSC, w.status(), kZero);
        w.fileF(Op::IncF, bytes[k]);
    }
}

uint16_t RoutineNumber(const OperandTables& tables, const std::string& name, uint16_t parameterType,
                       uint8_t scratchSize, const std::function<void(RoutineWriter&, uint8_t&)>& write, uint8_t& status,
                       uint8_t parameters, const MulDivForms* forms) {
    uint16_t number = 0;
    if (!LookupOrAddUserId(tables.builtins.tables(), tables.segmentMap.GetInternalLabelPrefix() + name, number))
        return number;
    const uint16_t id =
        tables.identifiers.DeclareGeneratedFunction(number, generated_kind::ByteSeparate, parameters, parameterType);
    EXPR_RECORD record;
    InitExprRecord(record);
    RoutineWriter writer(tables.target, tables.types, tables.labels, record, id, forms);
    write(writer, status);
    writer.finish();
    if (status == code::NoErrors)
        tables.procedures.DefineProcedure(number, 0, scratchSize, 0, record, status, table_kind::Procedure, 0);
    return number;
}

namespace {

// A negative value becomes its magnitude; with a flag given, its bit 0 is set when that happens.
void negateWhenNegative(RoutineWriter& w, const std::vector<OPERAND_RECORD>& bytes, const OPERAND_RECORD* flag) {
    const uint16_t positive = w.newLabel();
    w.bit(Op::BTFSS, bytes.back(), 7);
    w.jump(positive);
    if (flag != nullptr) w.bit(Op::BSF, *flag, 0);
    NegateInPlace(w, bytes);
    w.mark(positive);
}

std::vector<OPERAND_RECORD> bytesOf(const RoutineWriter& w, bool first, int count) {
    std::vector<OPERAND_RECORD> bytes;
    for (int n = 0; n < count; ++n) bytes.push_back(first ? w.x(n) : w.y(n));
    return bytes;
}

// Signed division: SIGN bit 7 := the signs differ, bit 0 := x is negative; x and y become their
// magnitudes.
OPERAND_RECORD signedPrologue(RoutineWriter& w, int width, uint8_t& status) {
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
                    const std::vector<OPERAND_RECORD>& remainder) {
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
void writeMul88(RoutineWriter& w, uint8_t&) {
    const OPERAND_RECORD s1 = RoutineWriter::reg(kMulDivS1), s2 = RoutineWriter::reg(kMulDivS2);
    w.file(Op::ClrF, s1);
    w.file(Op::ClrF, s2);
    w.file(Op::MovF, w.x());
    w.bit(Op::BCF, w.status(), kCarry);
    for (uint8_t i = 0; i < 8; ++i) {
        w.bit(Op::BTFSC, w.y(), i);
        w.fileF(Op::AddWF, s1);
        w.fileF(w.forms().rotateRight, s1);
        w.fileF(w.forms().rotateRight, s2);
    }
}

// product := x * y over `width` bytes: y is shifted right through the carry, and for each bit set x
// (shifted left each round) is added, the carry of every byte going into the next through the skip
// around its load (MOVF x,W; BTFSC C; INCFSZ x,W; ADDWF p,F), which keeps a carry out of a byte of
// 0xFF plus a carry.
void shiftAndAdd(RoutineWriter& w, const OPERAND_RECORD* product, int width, uint8_t& status) {
    const OPERAND_RECORD count = w.temporary(status);
    const uint16_t loop = w.newLabel(), skip = w.newLabel();
    for (int k = 0; k < width; ++k) w.file(Op::ClrF, product[k]);
    w.literal(Op::MovLW, 8 * width);
    w.file(Op::MovWF, count);
    w.mark(loop);
    w.bit(Op::BCF, w.status(), kCarry);
    for (int k = width - 1; k >= 0; --k) w.fileF(w.forms().rotateRight, w.y(k));
    w.bit(Op::BTFSS, w.status(), kCarry);
    w.jump(skip);
    w.file(Op::MovF, w.x(0));
    w.fileF(Op::AddWF, product[0]);
    for (int k = 1; k < width; ++k) {
        w.file(Op::MovF, w.x(k));
        w.bit(Op::BTFSC, w.status(), kCarry);
        w.file(Op::IncFSZ, w.x(k));
        w.fileF(Op::AddWF, product[k]);
    }
    w.mark(skip);
    w.bit(Op::BCF, w.status(), kCarry);
    for (int k = 0; k < width; ++k) w.fileF(w.forms().rotateLeft, w.x(k));
    w.fileF(Op::DecFSZ, count);
    w.jump(loop);
}

// Word product by shift and add, kept to 16 bits: S2 low, S3 high. Each bit of y, from the lowest,
// adds x (shifted left once a bit) into the product; y and x are the routine's own copies.
void writeMul1616Shifted(RoutineWriter& w, uint8_t& status) {
    const OPERAND_RECORD product[2] = {RoutineWriter::reg(kMulDivS2), RoutineWriter::reg(kMulDivS3)};
    shiftAndAdd(w, product, 2, status);
}

// Double-word product by shift and add, kept to 32 bits: S1 (low) .. S4 (high).
void writeMul3232Shifted(RoutineWriter& w, uint8_t& status) {
    const OPERAND_RECORD product[4] = {RoutineWriter::reg(kMulDivS1), RoutineWriter::reg(kMulDivS2),
                                       RoutineWriter::reg(kMulDivS3), RoutineWriter::reg(kMulDivS4)};
    shiftAndAdd(w, product, 4, status);
}

// Byte quotient S2 and remainder S1 by restoring shift and subtract.
void writeDiv88(RoutineWriter& w, bool isSigned, uint8_t& status) {
    const OPERAND_RECORD s1 = RoutineWriter::reg(kMulDivS1), s2 = RoutineWriter::reg(kMulDivS2);
    const OPERAND_RECORD sign = isSigned ? signedPrologue(w, 1, status) : OPERAND_RECORD{};
    const OPERAND_RECORD count = w.temporary(status);
    const uint16_t loop0 = w.newLabel(), loop = w.newLabel(), end = w.newLabel();
    w.file(Op::MovF, w.y());
    w.file(Op::ClrF, s2);
    w.file(Op::SubWF, w.x());
    w.bit(Op::BTFSC, w.status(), kCarry);
    w.jump(loop0);
    w.copy(w.x(), s1);
    w.jump(end);
    w.mark(loop0);
    w.file(Op::ClrF, s1);
    w.literal(Op::MovLW, 8);
    w.file(Op::MovWF, count);
    w.mark(loop);
    w.fileF(w.forms().rotateLeft, w.x());
    w.fileF(w.forms().rotateLeft, s1);
    w.file(Op::MovF, w.y());
    w.file(Op::SubWF, s1);
    w.bit(Op::BTFSC, w.status(), kCarry);
    w.file(Op::MovWF, s1);
    w.fileF(w.forms().rotateLeft, s2);
    w.fileF(Op::DecFSZ, count);
    w.jump(loop);
    w.mark(end);
    if (isSigned) signedEpilogue(w, sign, {s2}, {s1});
}

// Word quotient S3:S2 and remainder S4:S1; a divisor of 0 leaves both 0.
void writeDiv1616(RoutineWriter& w, bool isSigned, uint8_t& status) {
    const OPERAND_RECORD s1 = RoutineWriter::reg(kMulDivS1), s2 = RoutineWriter::reg(kMulDivS2);
    const OPERAND_RECORD s3 = RoutineWriter::reg(kMulDivS3), s4 = RoutineWriter::reg(kMulDivS4);
    const OPERAND_RECORD carry = w.status();
    const OPERAND_RECORD sign = isSigned ? signedPrologue(w, 2, status) : OPERAND_RECORD{};
    const OPERAND_RECORD count = w.temporary(status);
    const uint16_t start = w.newLabel(), loop = w.newLabel(), test = w.newLabel(), shift = w.newLabel(),
                   end = w.newLabel();
    for (const OPERAND_RECORD& s : {s2, s3, s1, s4}) w.file(Op::ClrF, s);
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
    for (const OPERAND_RECORD& b : {w.x(0), w.x(1), s1, s4}) w.fileF(w.forms().rotateLeft, b);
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
    w.fileF(w.forms().rotateLeft, s2);
    w.fileF(w.forms().rotateLeft, s3);
    w.fileF(Op::DecFSZ, count);
    w.jump(loop);
    w.mark(end);
    if (isSigned) signedEpilogue(w, sign, {s2, s3}, {s1, s4});
}

// Double-word quotient S1 (low) .. S4 (high) by restoring shift and subtract; the remainder is left
// in x, over the spent dividend. A divisor of 0 leaves both 0.
void writeDiv3232(RoutineWriter& w, bool isSigned, uint8_t& status) {
    const OPERAND_RECORD carry = w.status();
    const std::vector<OPERAND_RECORD> quotient = {RoutineWriter::reg(kMulDivS1), RoutineWriter::reg(kMulDivS2),
                                                  RoutineWriter::reg(kMulDivS3), RoutineWriter::reg(kMulDivS4)};
    const OPERAND_RECORD sign = isSigned ? signedPrologue(w, 4, status) : OPERAND_RECORD{};
    std::vector<OPERAND_RECORD> rest;
    for (int k = 0; k < 4; ++k) rest.push_back(w.temporary(status));
    const OPERAND_RECORD count = w.temporary(status);
    const uint16_t loop = w.newLabel(), test = w.newLabel(), shift = w.newLabel(), end = w.newLabel();
    for (const OPERAND_RECORD& b : quotient) w.file(Op::ClrF, b);
    for (const OPERAND_RECORD& b : rest) w.file(Op::ClrF, b);
    w.file(Op::MovF, w.y(3));
    for (int k = 2; k >= 0; --k) w.file(Op::IorWF, w.y(k));
    w.bit(Op::BTFSC, carry, kZero);
    w.jump(end);
    w.literal(Op::MovLW, 32);
    w.file(Op::MovWF, count);
    // The remainder takes the dividend's next bit.
    w.mark(loop);
    w.bit(Op::BCF, carry, kCarry);
    for (int k = 0; k < 4; ++k) w.fileF(w.forms().rotateLeft, w.x(k));
    for (const OPERAND_RECORD& b : rest) w.fileF(w.forms().rotateLeft, b);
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
    for (const OPERAND_RECORD& b : quotient) w.fileF(w.forms().rotateLeft, b);
    w.fileF(Op::DecFSZ, count);
    w.jump(loop);
    w.mark(end);
    for (int k = 0; k < 4; ++k) w.copy(rest[k], w.x(k));
    if (isSigned) signedEpilogue(w, sign, quotient, bytesOf(w, true, 4));
}

bool isSignedType(uint16_t type) {
    return type == type_code::SByte || type == type_code::SWord || type == type_code::SDWord;
}

int widthOf(uint16_t type) {
    if (type == type_code::DWord || type == type_code::SDWord) return 4;
    if (type == type_code::Word || type == type_code::SWord) return 2;
    return 1;
}

// A constant outside its type's range: status 90 naming the value; the expansion goes on.
void checkConstantRange(const OperandTables& tables, const OPERAND_RECORD& operand, uint8_t& status) {
    int64_t max = 0, min = 0;
    if (operand.kind != operand_kind::Const || !GetTypeRange(tables.types, operand.type, max, min)) return;
    const int64_t value = ConstantValueInItsType(operand);
    if (value < min || value > max) {
        tables.diagnostics.SetErrorContext(std::to_string(value) + " is not " + std::to_string(min) + ".." +
                                           std::to_string(max));
        status = code::ConstantOutOfRange;
    }
}

uint16_t Mul8Routine(const OperandTables& tables, const MulDivForms& forms, uint8_t& status) {
    return RoutineNumber(tables, "MUL88", type_code::Byte, 2, writeMul88, status, 2, &forms);
}

uint16_t Mul16Routine(const OperandTables& tables, const MulDivForms& forms, uint8_t& status) {
    return RoutineNumber(tables, "MUL1616", type_code::Word, 130, forms.mul16 ? forms.mul16 : writeMul1616Shifted,
                         status, 2, &forms);
}

uint16_t Div8Routine(const OperandTables& tables, bool isSigned, const MulDivForms& forms, uint8_t& status) {
    return RoutineNumber(
        tables, isSigned ? "DIVS88" : "DIV88", isSigned ? type_code::SByte : type_code::Byte, 2,
        [isSigned](RoutineWriter& w, uint8_t& s) { writeDiv88(w, isSigned, s); }, status, 2, &forms);
}

uint16_t Div16Routine(const OperandTables& tables, bool isSigned, const MulDivForms& forms, uint8_t& status) {
    return RoutineNumber(
        tables, isSigned ? "DIVS1616" : "DIV1616", isSigned ? type_code::SWord : type_code::Word, 130,
        [isSigned](RoutineWriter& w, uint8_t& s) { writeDiv1616(w, isSigned, s); }, status, 2, &forms);
}

uint16_t Mul32Routine(const OperandTables& tables, const MulDivForms& forms, uint8_t& status) {
    return RoutineNumber(tables, "MUL3232", type_code::DWord, 8, forms.mul32 ? forms.mul32 : writeMul3232Shifted,
                         status, 2, &forms);
}

uint16_t Div32Routine(const OperandTables& tables, bool isSigned, const MulDivForms& forms, uint8_t& status) {
    return RoutineNumber(
        tables, isSigned ? "DIVS3232" : "DIV3232", isSigned ? type_code::SDWord : type_code::DWord, 8,
        [isSigned](RoutineWriter& w, uint8_t& s) { writeDiv3232(w, isSigned, s); }, status, 2, &forms);
}
}  // namespace

void ExpandMulDivToRoutine(const OperandTables& tables, EXPR_RECORD& record, uint8_t& status,
                           const MulDivForms& forms) {
    const PR_ITEM top = record.topItem();
    const int width = std::max(widthOf(top.b.type), widthOf(top.c.type));
    const bool isSigned = isSignedType(top.b.type) || isSignedType(top.c.type);
    OperandForms operands(tables);
    for (OPERAND_RECORD* source : {&record.topItem().b, &record.topItem().c})
        if (source->kind == operand_kind::W) {
            operands.SpillOperandToScratch(record, *source, status);
            if (status != code::NoErrors) return;
        }
    const OPERAND_RECORD left = record.topItem().b, right = record.topItem().c;
    uint8_t rangeStatus = code::NoErrors;
    checkConstantRange(tables, left, rangeStatus);
    checkConstantRange(tables, right, rangeStatus);
    RemoveItem(record, record.top);

    const bool isMul = top.kind == pr_kind::Mul;
    uint16_t routine = 0;
    if (width == 4) {
        routine = isMul ? Mul32Routine(tables, forms, status) : Div32Routine(tables, isSigned, forms, status);
    } else if (width == 2) {
        tables.part.UseLargeScratch();
        routine = isMul ? Mul16Routine(tables, forms, status) : Div16Routine(tables, isSigned, forms, status);
    } else {
        routine = isMul ? Mul8Routine(tables, forms, status) : Div8Routine(tables, isSigned, forms, status);
    }
    if (status != code::NoErrors) return;
    const uint16_t unsignedType = width == 4 ? type_code::DWord : width == 2 ? type_code::Word : type_code::Byte;
    const uint16_t type = isSigned ? static_cast<uint16_t>(unsignedType + 1) : unsignedType;
    const uint16_t firstNew = static_cast<uint16_t>(record.top + 1);
    CallLibraryRoutine(tables.builtins.tables(), record, routine, left, NewWOperandTyped(type), right);
    // The result move: W := S2 (a byte or 2-byte product or quotient), W := S1 for a byte or 2-byte
    // remainder, whose high byte (S4) the routine left where a 2-byte value in W keeps it; W := S1..S4
    // for a 4-byte product or quotient, W := the routine's first parameter for a 4-byte remainder.
    PR_ITEM& move = record.topItem();
    if (width == 4) {
        const uint16_t id = tables.identifiers.FindFunctionOrError(routine, status);
        move.b = top.kind == pr_kind::Mod ? NewVarOperand(static_cast<uint16_t>(id + 1), 0, type)
                                          : NewRegOperandTyped(kMulDivS1, type);
    } else if (top.kind == pr_kind::Mod) {
        move.b = NewRegOperandTyped(kMulDivS1, width == 2 ? type_code::Byte : type);
        move.a.type = width == 2 ? type_code::Byte : type;
    }
    record.item(PushExprItem(record)).a = NewWOperandTyped(type);
    if (top.label != 0) record.item(firstNew).label = top.label;
    for (const OPERAND_RECORD& source : {left, right})
        if (source.kind == operand_kind::Dyn)
            FreeScratch(record, tables.types, static_cast<uint8_t>(source.value), source.type);
    if (rangeStatus != code::NoErrors) status = rangeStatus;
}

}  // namespace zul::compiler
