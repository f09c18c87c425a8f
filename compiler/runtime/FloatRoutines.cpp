// Float arithmetic, compares and conversions: the run-time routines and the calls of them.
//
// In: an expression record whose top item is MUL, ADD, SUB, DIV, <, <=, == or <> with a float
// result, or a request for a conversion routine. Out: the item replaced by a call of a run-time
// routine, its result a float in W (S1..S4) or, for a compare, the condition test on STATUS.C (<),
// STATUS.Z (==, and <> as its inverse) or C or Z (<=). Each routine is written here once per compile
// as a separate procedure whose parameters x and y are the identifiers after the routine's own; no
// routine uses a pointer register. The routines are the same on every core: where a core lacks an
// instruction (ADDWFC, SUBWFB, TSTFSZ, DCFSNZ, BTG, RLCF/RRCF, SUBLW) the writer puts the core's
// equivalent, carries travelling by the skip around the next byte's load:
//   ITOF/SITOF   16-bit x (unsigned/signed) to float      DTOF/SDTOF  32-bit x to float (bits below
//                                                                      the mantissa dropped)
//   SFTOI        float to 16-bit, S2 low, S3 high          FTOSD       float to 32-bit, S1..S4
//   ADDFF        x + y, or x - y when STATUS.DC is set     MULFF, DIVFF  x * y, x / y
//   FLT          STATUS.C = x < y, STATUS.Z = x == y
// Float format: byte 0 the exponent (bias 127; 0 means zero whatever the other bytes hold), byte 1
// the sign (bit 7) and mantissa bits 22..16, bytes 2 and 3 the lower mantissa bits. Overflow,
// underflow and a division by 0 give 0; every zero a routine makes is four zero bytes, and FLT reads
// any two zeros as equal. The conversions to integers truncate toward zero. The test harness's
// PicFloatModel.h computes every routine the same way on the host.
#include "FloatRoutines.h"

#include "BuiltinLibrary.h"
#include "CodeLabels.h"
#include "ErrorTable.h"
#include "ExprRecord.h"
#include "ItemCodes.h"
#include "MulDivRoutines.h"
#include "OperandForms.h"
#include "PicFloat.h"
#include "RuntimeRoutines.h"
#include "Target.h"
#include "TargetSequences.h"
#include "Types.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;

namespace {

constexpr uint8_t kCarry = 0;
constexpr uint8_t kDigitCarry = 1;
constexpr uint8_t kZero = 2;

using Bytes = std::vector<OPERAND_RECORD>;

OPERAND_RECORD s(int n) {
    static const uint16_t kScratch[] = {kMulDivS1, kMulDivS2, kMulDivS3, kMulDivS4};
    return RoutineWriter::reg(kScratch[n - 1]);
}

OPERAND_RECORD statusRegister(const RoutineWriter& w) { return w.status(); }

// The next instruction runs only when the flag is as named (BTFSC or BTFSS on it).
void ifZero(RoutineWriter& w) { w.bit(Op::BTFSC, statusRegister(w), kZero); }
void ifNotZero(RoutineWriter& w) { w.bit(Op::BTFSS, statusRegister(w), kZero); }
void ifCarry(RoutineWriter& w) { w.bit(Op::BTFSC, statusRegister(w), kCarry); }
void ifNoCarry(RoutineWriter& w) { w.bit(Op::BTFSS, statusRegister(w), kCarry); }
void clearCarry(RoutineWriter& w) { w.bit(Op::BCF, statusRegister(w), kCarry); }
void setCarry(RoutineWriter& w) { w.bit(Op::BSF, statusRegister(w), kCarry); }

// The core's rotation of a byte through C: RLCF/RRCF, or RLF/RRF.
Op rotation(const RoutineWriter& w, bool left) {
    if (w.has(Op::RLCF)) return left ? Op::RLCF : Op::RRCF;
    return left ? Op::RLF : Op::RRF;
}

// Every byte through C, the first byte first.
void rotate(RoutineWriter& w, bool left, const Bytes& bytes) {
    const Op op = rotation(w, left);
    for (const OPERAND_RECORD& b : bytes) w.fileF(op, b);
}

// into += from + C, C the carry out: ADDWFC, or MOVF from,W; BTFSC C; INCFSZ from,W; ADDWF into,F
// (a carry into a byte of 0xFF skips the add and keeps C).
void addWithCarry(RoutineWriter& w, const OPERAND_RECORD& from, const OPERAND_RECORD& into) {
    w.file(Op::MovF, from);
    if (w.has(Op::AddWFC)) {
        w.fileF(Op::AddWFC, into);
        return;
    }
    ifCarry(w);
    w.file(Op::IncFSZ, from);
    w.fileF(Op::AddWF, into);
}

// into -= from + a borrow (C clear), C clear when it borrowed: SUBWFB, or the skip form of
// addWithCarry.
void subtractWithBorrow(RoutineWriter& w, const OPERAND_RECORD& from, const OPERAND_RECORD& into) {
    w.file(Op::MovF, from);
    if (w.has(Op::SubWFB)) {
        w.fileF(Op::SubWFB, into);
        return;
    }
    ifNoCarry(w);
    w.file(Op::IncFSZ, from);
    w.fileF(Op::SubWF, into);
}

// into += C, C the carry out.
void addCarry(RoutineWriter& w, const OPERAND_RECORD& into) {
    if (w.has(Op::AddWFC)) {
        w.literal(Op::MovLW, 0);
        w.fileF(Op::AddWFC, into);
        return;
    }
    w.literal(Op::MovLW, 1);
    ifCarry(w);
    w.fileF(Op::AddWF, into);
}

// into -= a borrow (C clear), C clear when it borrowed.
void subtractBorrow(RoutineWriter& w, const OPERAND_RECORD& into) {
    if (w.has(Op::SubWFB)) {
        w.literal(Op::MovLW, 0);
        w.fileF(Op::SubWFB, into);
        return;
    }
    w.literal(Op::MovLW, 1);
    ifNoCarry(w);
    w.fileF(Op::SubWF, into);
}

// Goes to `label` when the byte is not 0 (TSTFSZ, or MOVF f,F and a test of Z).
void jumpWhenNotZero(RoutineWriter& w, const OPERAND_RECORD& byte, uint16_t label) {
    if (w.has(Op::TstFSZ)) {
        w.file(Op::TstFSZ, byte);
    } else {
        w.fileF(Op::MovF, byte);
        ifNotZero(w);
    }
    w.jump(label);
}

// Decrements the byte and goes to `label` when it reached 0 (DCFSNZ, or DECF and a test of Z).
void decrementJumpWhenZero(RoutineWriter& w, const OPERAND_RECORD& byte, uint16_t label) {
    if (w.has(Op::DcFSNZ)) {
        w.fileF(Op::DcFSNZ, byte);
    } else {
        w.fileF(Op::DecF, byte);
        ifZero(w);
    }
    w.jump(label);
}

// high:...:low += the 24-bit mantissa in m (high byte first); C is the carry out.
void addMantissa(RoutineWriter& w, const Bytes& into, const Bytes& m) {
    w.file(Op::MovF, m[2]);
    w.fileF(Op::AddWF, into[2]);
    addWithCarry(w, m[1], into[1]);
    addWithCarry(w, m[0], into[0]);
}

// Increments the bytes (high byte first) with the carry running up; falls through to the next
// instruction only when the highest byte wrapped to 0, else goes to `done`.
void incrementOrWrap(RoutineWriter& w, const Bytes& bytes, uint16_t done) {
    w.fileF(Op::IncF, bytes[2]);
    ifNotZero(w);
    w.jump(done);
    w.fileF(Op::IncF, bytes[1]);
    ifNotZero(w);
    w.jump(done);
    w.fileF(Op::IncF, bytes[0]);
    ifNotZero(w);
    w.jump(done);
}

// The result's sign: bit 7 of S2 := bit 7 of `sign`.
void writeSign(RoutineWriter& w, const OPERAND_RECORD& sign) {
    w.bit(Op::BCF, s(2), 7);
    w.bit(Op::BTFSC, sign, 7);
    w.bit(Op::BSF, s(2), 7);
}

// The zero result, S1..S4 all 0, at `zero`; `end` after it.
void writeZeroExit(RoutineWriter& w, uint16_t zero, uint16_t end) {
    w.jump(end);
    w.mark(zero);
    for (int n = 1; n <= 4; ++n) w.file(Op::ClrF, s(n));
    w.mark(end);
}

// Goes to `zero` when the parameter's exponent byte is 0.
void zeroWhenExponentZero(RoutineWriter& w, const OPERAND_RECORD& exponent, uint16_t zero) {
    w.file(Op::MovF, exponent);
    ifZero(w);
    w.jump(zero);
}

// ITOF / SITOF: S1 := 142, S2:S3 := x (its magnitude when signed), shifted left until S2 bit 7 is
// set, S1 counting the shifts down.
void writeIntToFloat(RoutineWriter& w, bool isSigned, uint8_t&) {
    const uint16_t normalise = w.newLabel(), sign = w.newLabel(), end = w.newLabel();
    w.literal(Op::MovLW, 142);
    w.file(Op::MovWF, s(1));
    w.copy(w.x(1), s(2));
    w.copy(w.x(0), s(3));
    w.file(Op::ClrF, s(4));
    if (isSigned) {
        const uint16_t positive = w.newLabel();
        w.bit(Op::BTFSS, s(2), 7);
        w.jump(positive);
        NegateInPlace(w, {s(3), s(2)});
        w.mark(positive);
    }
    jumpWhenNotZero(w, s(2), normalise);
    w.copy(s(3), s(2));
    w.file(Op::ClrF, s(3));
    w.literal(Op::MovLW, 8);
    w.fileF(Op::SubWF, s(1));
    jumpWhenNotZero(w, s(2), normalise);
    w.file(Op::ClrF, s(1));
    w.jump(end);
    w.mark(normalise);
    w.bit(Op::BTFSC, s(2), 7);
    w.jump(sign);
    clearCarry(w);
    rotate(w, true, {s(3), s(2)});
    w.fileF(Op::DecF, s(1));
    w.jump(normalise);
    w.mark(sign);
    w.bit(Op::BCF, s(2), 7);
    if (isSigned) {
        w.bit(Op::BTFSC, w.x(1), 7);
        w.bit(Op::BSF, s(2), 7);
    }
    w.mark(end);
}

// DTOF / SDTOF: S1 := 182; x (its magnitude when signed) shifted left through S4, S3, S2 until S2
// bit 7 is set, S1 counting the shifts down; the bits left in x are dropped.
void writeLongToFloat(RoutineWriter& w, bool isSigned, uint8_t& status) {
    const uint16_t loop = w.newLabel(), done = w.newLabel(), end = w.newLabel();
    const OPERAND_RECORD negative = isSigned ? w.temporary(status) : OPERAND_RECORD{};
    w.literal(Op::MovLW, 182);
    w.file(Op::MovWF, s(1));
    for (int n = 2; n <= 4; ++n) w.file(Op::ClrF, s(n));
    if (isSigned) {
        const uint16_t positive = w.newLabel();
        w.copy(w.x(3), negative);
        w.bit(Op::BTFSS, negative, 7);
        w.jump(positive);
        NegateInPlace(w, {w.x(0), w.x(1), w.x(2), w.x(3)});
        w.mark(positive);
    }
    w.file(Op::MovF, w.x(0));
    for (int n = 1; n <= 3; ++n) w.file(Op::IorWF, w.x(n));
    ifNotZero(w);
    w.jump(loop);
    w.file(Op::ClrF, s(1));
    w.jump(end);
    w.mark(loop);
    clearCarry(w);
    w.bit(Op::BTFSC, s(2), 7);
    w.jump(done);
    rotate(w, true, {w.x(0), w.x(1), w.x(2), w.x(3), s(4), s(3), s(2)});
    w.fileF(Op::DecFSZ, s(1));
    w.jump(loop);
    w.mark(done);
    w.bit(Op::BCF, s(2), 7);
    if (isSigned) {
        w.bit(Op::BTFSC, negative, 7);
        w.bit(Op::BSF, s(2), 7);
    }
    w.mark(end);
}

// SFTOI: S3:S2 := the top 16 mantissa bits, shifted right 142 - x0 times (or until nothing is left),
// negated when x is negative.
void writeFloatToInt(RoutineWriter& w, uint8_t&) {
    const uint16_t loop = w.newLabel(), sign = w.newLabel(), end = w.newLabel();
    // The count first: without SUBLW the subtraction passes W through a scratch byte.
    w.file(Op::MovF, w.x(0));
    w.subtractFromLiteral(142);
    w.file(Op::MovWF, s(1));
    w.copy(w.x(2), s(2));
    w.file(Op::MovF, w.x(1));
    w.literal(Op::IorLW, 0x80);
    w.file(Op::MovWF, s(3));
    w.fileF(Op::MovF, s(1));
    ifZero(w);
    w.jump(sign);
    w.mark(loop);
    w.file(Op::MovF, s(3));
    w.file(Op::IorWF, s(2));
    ifZero(w);
    w.jump(sign);
    clearCarry(w);
    rotate(w, false, {s(3), s(2)});
    w.fileF(Op::DecFSZ, s(1));
    w.jump(loop);
    w.mark(sign);
    w.bit(Op::BTFSS, w.x(1), 7);
    w.jump(end);
    NegateInPlace(w, {s(2), s(3)});
    w.mark(end);
}

// FTOSD: the mantissa shifted right 182 - x0 times through S4, S3, S2, S1 (cleared first, so that a
// magnitude of 2^32 or more gives its low bits), negated when x is negative.
void writeFloatToLong(RoutineWriter& w, uint8_t& status) {
    const OPERAND_RECORD sign = w.temporary(status);
    const uint16_t loop = w.newLabel(), end = w.newLabel();
    w.file(Op::MovF, w.x(0));
    w.subtractFromLiteral(182);
    w.file(Op::MovWF, w.x(0));
    for (int n = 1; n <= 4; ++n) w.file(Op::ClrF, s(n));
    w.copy(w.x(1), sign);
    w.bit(Op::BSF, w.x(1), 7);
    w.mark(loop);
    clearCarry(w);
    rotate(w, false, {w.x(1), w.x(2), w.x(3), s(4), s(3), s(2), s(1)});
    w.fileF(Op::DecFSZ, w.x(0));
    w.jump(loop);
    w.bit(Op::BTFSS, sign, 7);
    w.jump(end);
    NegateInPlace(w, {s(1), s(2), s(3), s(4)});
    w.mark(end);
}

// ADDFF: x + y, or x - y when STATUS.DC is set on entry. The operand with the larger exponent is
// made x; y's mantissa M (M2:M1:M0) is shifted right by the difference into the guard byte G, which
// keeps the last bit shifted out; for unlike signs M:G is negated, x's mantissa added and the
// result shifted left until it is normal; for like signs a carry shifts it right and the guard bit
// rounds it.
void writeAddFloat(RoutineWriter& w, uint8_t& status) {
    const OPERAND_RECORD d = w.temporary(status), g = w.temporary(status), differ = w.temporary(status),
                         sign = w.temporary(status);
    const Bytes m = {w.temporary(status), w.temporary(status), w.temporary(status)};  // M2, M1, M0
    const Bytes xm = {w.x(1), w.x(2), w.x(3)};
    const uint16_t xNonZero = w.newLabel(), tidy = w.newLabel(), both = w.newLabel(), ordered = w.newLabel(),
                   align = w.newLabel(), addAligned = w.newLabel(), round = w.newLabel(), normalise = w.newLabel(),
                   store = w.newLabel(), equal = w.newLabel(), equalDiffer = w.newLabel(), nonNegative = w.newLabel(),
                   zero = w.newLabel(), end = w.newLabel(), carryShift = w.newLabel();
    w.literal(Op::MovLW, 0x80);
    w.bit(Op::BTFSC, statusRegister(w), kDigitCarry);
    w.fileF(Op::XorWF, w.y(1));
    w.file(Op::ClrF, g);
    // A zero operand: the result is the other one.
    w.file(Op::MovF, w.x(0));
    ifNotZero(w);
    w.jump(xNonZero);
    for (int n = 0; n < 4; ++n) w.copy(w.y(n), s(n + 1));
    w.jump(tidy);
    w.mark(xNonZero);
    w.file(Op::MovF, w.y(0));
    ifNotZero(w);
    w.jump(both);
    for (int n = 0; n < 4; ++n) w.copy(w.x(n), s(n + 1));
    w.jump(end);
    w.mark(tidy);
    w.file(Op::MovF, s(1));
    ifZero(w);
    w.jump(zero);
    w.jump(end);
    // The larger exponent first: x and y exchanged when x0 < y0.
    w.mark(both);
    w.file(Op::MovF, w.y(0));
    w.file(Op::SubWF, w.x(0));
    ifCarry(w);
    w.jump(ordered);
    for (int n = 0; n < 4; ++n) {
        w.file(Op::MovF, w.x(n));
        w.file(Op::XorWF, w.y(n));
        w.fileF(Op::XorWF, w.x(n));
        w.fileF(Op::XorWF, w.y(n));
    }
    w.mark(ordered);
    w.file(Op::MovF, w.y(0));
    w.file(Op::SubWF, w.x(0));
    w.file(Op::MovWF, d);
    w.copy(w.x(0), s(1));
    w.file(Op::MovF, w.x(1));
    w.file(Op::XorWF, w.y(1));
    w.file(Op::MovWF, differ);
    w.copy(w.x(1), sign);
    w.file(Op::MovF, w.y(1));
    w.literal(Op::IorLW, 0x80);
    w.file(Op::MovWF, m[0]);
    w.copy(w.y(2), m[1]);
    w.copy(w.y(3), m[2]);
    w.bit(Op::BSF, w.x(1), 7);
    jumpWhenNotZero(w, d, align);
    w.jump(equal);
    // Unlike exponents: M shifted right d times, G keeping the last bit shifted out.
    w.mark(align);
    w.file(Op::ClrF, g);
    clearCarry(w);
    rotate(w, false, {m[0], m[1], m[2], g});
    w.fileF(Op::DecFSZ, d);
    w.jump(align);
    w.bit(Op::BTFSS, differ, 7);
    w.jump(addAligned);
    NegateInPlace(w, {g, m[2], m[1], m[0]});
    w.mark(addAligned);
    addMantissa(w, m, xm);
    w.bit(Op::BTFSC, differ, 7);
    w.jump(normalise);
    // Like signs: a carry out shifts the sum right, then the guard bit rounds it.
    ifNoCarry(w);
    w.jump(round);
    w.mark(carryShift);
    rotate(w, false, {m[0], m[1], m[2], g});
    w.fileF(Op::IncF, s(1));
    ifZero(w);
    w.jump(zero);
    w.mark(round);
    w.bit(Op::BTFSS, g, 7);
    w.jump(store);
    incrementOrWrap(w, m, store);
    w.bit(Op::BSF, m[0], 7);
    w.fileF(Op::IncF, s(1));
    ifZero(w);
    w.jump(zero);
    w.jump(store);
    // Equal exponents.
    w.mark(equal);
    w.bit(Op::BTFSS, differ, 7);
    w.jump(addAligned);
    w.mark(equalDiffer);
    w.bit(Op::BCF, m[0], 7);
    NegateInPlace(w, {m[2], m[1], m[0]});
    addMantissa(w, m, xm);
    w.literal(Op::MovLW, 0x80);
    w.fileF(Op::XorWF, m[0]);
    w.bit(Op::BTFSS, m[0], 7);
    w.jump(nonNegative);
    NegateInPlace(w, {m[2], m[1], m[0]});
    w.copy(w.y(1), sign);
    w.jump(normalise);
    w.mark(nonNegative);
    w.file(Op::MovF, m[0]);
    w.file(Op::IorWF, m[1]);
    w.file(Op::IorWF, m[2]);
    ifZero(w);
    w.jump(zero);
    // Unlike signs: shifted left until M2 bit 7 is set, S1 counting down; 0 when it reaches 0.
    w.mark(normalise);
    w.bit(Op::BTFSC, m[0], 7);
    w.jump(store);
    clearCarry(w);
    rotate(w, true, {g, m[2], m[1], m[0]});
    w.fileF(Op::DecFSZ, s(1));
    w.jump(normalise);
    w.jump(zero);
    w.mark(store);
    w.copy(m[0], s(2));
    w.copy(m[1], s(3));
    w.copy(m[2], s(4));
    writeSign(w, sign);
    writeZeroExit(w, zero, end);
}

// The start of MULFF and DIVFF: a zero operand gives 0; the returned temporary's bit 7 is the
// result's sign; S1 := x0 + y0 - 127 (product) or x0 - y0 + 127 (quotient), worked out in 8 bits
// with the carry of the first step (a product past 255 and a quotient that did not borrow are
// high: the second step's carry is an overflow; otherwise its borrow or a 0 is an underflow, both
// giving 0); S2..S4 := 0 and both mantissas get their leading 1.
OPERAND_RECORD writeExponentAndSign(RoutineWriter& w, const OPERAND_RECORD& e, bool product, uint16_t zero,
                                    uint8_t& status) {
    const uint16_t low = w.newLabel(), done = w.newLabel();
    zeroWhenExponentZero(w, w.x(0), zero);
    zeroWhenExponentZero(w, w.y(0), zero);
    const OPERAND_RECORD sign = w.temporary(status);
    w.file(Op::MovF, w.x(1));
    w.file(Op::XorWF, w.y(1));
    w.file(Op::MovWF, sign);
    w.file(Op::MovF, product ? w.x(0) : w.y(0));
    w.file(product ? Op::AddWF : Op::SubWF, product ? w.y(0) : w.x(0));
    w.file(Op::MovWF, e);
    ifNoCarry(w);
    w.jump(low);
    w.literal(Op::MovLW, product ? 129 : 127);
    w.fileF(Op::AddWF, e);
    ifCarry(w);
    w.jump(zero);
    w.jump(done);
    w.mark(low);
    w.literal(Op::MovLW, product ? 127 : 129);
    w.fileF(Op::SubWF, e);
    ifNoCarry(w);
    w.jump(zero);
    ifZero(w);
    w.jump(zero);
    w.mark(done);
    w.copy(e, s(1));
    for (int n = 2; n <= 4; ++n) w.file(Op::ClrF, s(n));
    w.bit(Op::BSF, w.x(1), 7);
    w.bit(Op::BSF, w.y(1), 7);
    return sign;
}

// Rounding up S2:S3:S4; a mantissa that wraps becomes 1.0 with the exponent S1 one higher (0 when
// S1 wraps). Goes to `done` after it.
void roundUp(RoutineWriter& w, uint16_t done, uint16_t zero) {
    incrementOrWrap(w, {s(2), s(3), s(4)}, done);
    w.bit(Op::BSF, s(2), 7);
    w.fileF(Op::IncF, s(1));
    ifZero(w);
    w.jump(zero);
    w.jump(done);
}

// MULFF: the 48-bit product of the mantissas by shift and add, x's mantissa the multiplier; S2:S3:S4
// its top, normalised, rounded on the next bit.
void writeMulFloat(RoutineWriter& w, uint8_t& status) {
    const OPERAND_RECORD e = w.temporary(status), cf = w.temporary(status);
    const uint16_t zero = w.newLabel(), end = w.newLabel(), loop = w.newLabel(), shift = w.newLabel(),
                   round = w.newLabel(), sign = w.newLabel();
    const OPERAND_RECORD productSign = writeExponentAndSign(w, e, true, zero, status);
    w.literal(Op::MovLW, 24);
    w.file(Op::MovWF, e);
    w.mark(loop);
    w.file(Op::ClrF, cf);
    w.bit(Op::BTFSS, w.x(3), 0);
    w.jump(shift);
    addMantissa(w, {s(2), s(3), s(4)}, {w.y(1), w.y(2), w.y(3)});
    ifCarry(w);
    w.bit(Op::BSF, cf, 7);
    w.mark(shift);
    w.fileF(rotation(w, true), cf);
    rotate(w, false, {s(2), s(3), s(4), w.x(1), w.x(2), w.x(3)});
    w.fileF(Op::DecFSZ, e);
    w.jump(loop);
    w.fileF(Op::IncF, s(1));
    ifZero(w);
    w.jump(zero);
    w.bit(Op::BTFSC, s(2), 7);
    w.jump(round);
    rotate(w, true, {w.x(1), s(4), s(3), s(2)});
    w.fileF(Op::DecF, s(1));
    ifZero(w);
    w.jump(zero);
    w.mark(round);
    w.bit(Op::BTFSS, w.x(1), 7);
    w.jump(sign);
    roundUp(w, sign, zero);
    w.mark(sign);
    writeSign(w, productSign);
    writeZeroExit(w, zero, end);
}

// N3:x1:x2:x3 -= y's mantissa; C clear when it borrowed.
void subtractDivisor(RoutineWriter& w, const OPERAND_RECORD& n3) {
    w.file(Op::MovF, w.y(3));
    w.fileF(Op::SubWF, w.x(3));
    subtractWithBorrow(w, w.y(2), w.x(2));
    subtractWithBorrow(w, w.y(1), w.x(1));
    subtractBorrow(w, n3);
}

// DIVFF: 25 quotient bits of the mantissas by restoring trial subtraction, x's mantissa (with the
// extension byte N3) the dividend; the quotient in Q bit 0 : S2 : S3 : S4 is normalised and rounded
// on the next bit.
void writeDivFloat(RoutineWriter& w, uint8_t& status) {
    const OPERAND_RECORD e = w.temporary(status), n3 = w.temporary(status), q = w.temporary(status);
    const uint16_t zero = w.newLabel(), end = w.newLabel(), loop = w.newLabel(), fits = w.newLabel(),
                   next = w.newLabel(), done = w.newLabel(), below = w.newLabel(), trial = w.newLabel(),
                   up = w.newLabel(), sign = w.newLabel();
    const OPERAND_RECORD quotientSign = writeExponentAndSign(w, e, false, zero, status);
    w.file(Op::ClrF, n3);
    w.file(Op::ClrF, q);
    w.literal(Op::MovLW, 25);
    w.file(Op::MovWF, e);
    w.mark(loop);
    subtractDivisor(w, n3);
    ifCarry(w);
    w.jump(fits);
    addMantissa(w, {w.x(1), w.x(2), w.x(3)}, {w.y(1), w.y(2), w.y(3)});
    addCarry(w, n3);
    w.jump(next);
    w.mark(fits);
    w.bit(Op::BSF, s(4), 0);
    w.mark(next);
    decrementJumpWhenZero(w, e, done);
    clearCarry(w);
    rotate(w, true, {w.x(3), w.x(2), w.x(1), n3});
    clearCarry(w);
    rotate(w, true, {s(4), s(3), s(2), q});
    w.jump(loop);
    // A quotient of 2 or more is shifted right, the bit shifted out (Q bit 7) deciding the rounding.
    w.mark(done);
    w.bit(Op::BTFSS, q, 0);
    w.jump(below);
    setCarry(w);
    rotate(w, false, {s(2), s(3), s(4), q});
    w.bit(Op::BTFSC, q, 7);
    w.jump(up);
    w.jump(trial);
    w.mark(below);
    w.fileF(Op::DecF, s(1));
    ifZero(w);
    w.jump(zero);
    // One more trial: no borrow rounds up.
    w.mark(trial);
    clearCarry(w);
    rotate(w, true, {w.x(3), w.x(2), w.x(1), n3});
    subtractDivisor(w, n3);
    ifNoCarry(w);
    w.jump(sign);
    w.mark(up);
    roundUp(w, sign, zero);
    w.mark(sign);
    writeSign(w, quotientSign);
    writeZeroExit(w, zero, end);
}

// FLT: STATUS.C := x < y, STATUS.Z := x == y. A zero (exponent byte 0) is made four zero bytes
// first, so that any two zeros are equal.
void writeFlt(RoutineWriter& w, uint8_t&) {
    const uint16_t same = w.newLabel(), differ = w.newLabel(), end = w.newLabel();
    for (bool first : {true, false}) {
        w.file(Op::MovF, first ? w.x(0) : w.y(0));
        for (int n = 1; n <= 3; ++n) {
            ifZero(w);
            w.file(Op::ClrF, first ? w.x(n) : w.y(n));
        }
    }
    w.file(Op::MovF, w.x(1));
    w.file(Op::XorWF, w.y(1));
    w.literal(Op::AndLW, 0x80);
    ifZero(w);
    w.jump(same);
    // Unlike signs: x < y when x is the negative one.
    w.bit(Op::BCF, statusRegister(w), kZero);
    clearCarry(w);
    w.bit(Op::BTFSC, w.x(1), 7);
    setCarry(w);
    w.jump(end);
    // Like signs: the first byte that differs, from the exponent down, orders them (the other way
    // round for negative values).
    w.mark(same);
    for (int n = 0; n < 4; ++n) {
        w.file(Op::MovF, w.x(n));
        w.file(Op::SubWF, w.y(n));
        ifNotZero(w);
        w.jump(differ);
    }
    clearCarry(w);
    w.jump(end);
    w.mark(differ);
    if (w.has(Op::BTG)) {
        w.bit(Op::BTFSC, w.x(1), 7);
        w.bit(Op::BTG, statusRegister(w), kCarry);
    } else {
        // C inverted by a test of it (an XORWF on STATUS cannot write C); Z stays clear.
        const uint16_t set = w.newLabel();
        w.bit(Op::BTFSS, w.x(1), 7);
        w.jump(end);
        ifNoCarry(w);
        w.jump(set);
        clearCarry(w);
        w.jump(end);
        w.mark(set);
        setCarry(w);
    }
    w.mark(end);
}

constexpr uint8_t kOneWord = 129;
constexpr uint8_t kOneFourByte = 65;
constexpr uint8_t kTwoFourByte = 66;

uint16_t floatRoutine(const OperandTables& tables, const char* name, void (*write)(RoutineWriter&, uint8_t&),
                      uint8_t& status) {
    return RoutineNumber(tables, name, type_code::Float, kTwoFourByte, write, status);
}

// A float operand of the operation: a constant converted at compile time, any other integer by the
// routine of its own type (into a float temporary, since every call returns in S1..S4).
void operandToFloat(const OperandTables& tables, EXPR_RECORD& record, OPERAND_RECORD PR_ITEM::*source,
                    std::vector<uint8_t>& temporaries, uint8_t& status) {
    OPERAND_RECORD& operand = record.topItem().*source;
    if (operand.type == type_code::Float) return;
    if (operand.kind == operand_kind::Const) {
        operand.value = static_cast<int32_t>(FloatToPicFloat(static_cast<double>(ConstantValueInItsType(operand))));
        operand.type = type_code::Float;
        return;
    }
    PR_ITEM operation = record.topItem();
    RemoveItem(record, record.top);
    record.item(PushExprItem(record)).a = operation.*source;
    OperandForms(tables).ConvertToType(record, type_code::Float, 0, status);
    if (status != code::NoErrors) return;
    const uint8_t position = AllocScratch(record, tables.types, type_code::Float, status);
    if (status != code::NoErrors) return;
    temporaries.push_back(position);
    const OPERAND_RECORD temporary = NewScratchOperandTyped(position, type_code::Float);
    PushOp3(record, pr_kind::Move, temporary, record.topItem().a, NewNoneOperand());
    operation.*source = temporary;
    operation.label = 0;
    record.item(PushExprItem(record)) = operation;
}

// A value in W or the scratch bytes, or one reached through a pointer: it waits in a temporary, so
// that the routine calls (which return in S1..S4) and the argument moves leave it alone.
bool mustWait(const OPERAND_RECORD& operand) {
    if (operand.kind == operand_kind::Addr)
        return operand.value >= pseudo_register::ScratchByte0 && operand.value <= pseudo_register::ScratchByte3;
    return operand.kind != operand_kind::Const && operand.kind != operand_kind::Var &&
           operand.kind != operand_kind::Dyn;
}

OPERAND_RECORD statusFlag(uint16_t bitAddress) {
    OPERAND_RECORD flag = NewRegOperandTyped(static_cast<uint16_t>(bitAddress / 8), type_code::Bit);
    flag.offset = static_cast<int16_t>(bitAddress % 8);
    flag.bit = kBitInOffset;
    return flag;
}

}  // namespace

uint16_t FloatConversionToRoutine(const OperandTables& tables, FloatConversion conversion, uint8_t& status) {
    switch (conversion) {
    case FloatConversion::IntToFloat:
        return RoutineNumber(
            tables, "ITOF", type_code::Word, kOneWord,
            [](RoutineWriter& w, uint8_t& s) { writeIntToFloat(w, false, s); }, status, 1);
    case FloatConversion::SignedIntToFloat:
        return RoutineNumber(
            tables, "SITOF", type_code::SWord, kOneWord,
            [](RoutineWriter& w, uint8_t& s) { writeIntToFloat(w, true, s); }, status, 1);
    case FloatConversion::LongToFloat:
        return RoutineNumber(
            tables, "DTOF", type_code::DWord, kOneFourByte,
            [](RoutineWriter& w, uint8_t& s) { writeLongToFloat(w, false, s); }, status, 1);
    case FloatConversion::SignedLongToFloat:
        return RoutineNumber(
            tables, "SDTOF", type_code::SDWord, kOneFourByte,
            [](RoutineWriter& w, uint8_t& s) { writeLongToFloat(w, true, s); }, status, 1);
    case FloatConversion::FloatToInt:
        return RoutineNumber(tables, "SFTOI", type_code::Float, kOneFourByte, writeFloatToInt, status, 1);
    case FloatConversion::FloatToLong:
        return RoutineNumber(tables, "FTOSD", type_code::Float, kOneFourByte, writeFloatToLong, status, 1);
    }
    return 0;
}

void ExpandFloatToRoutine(const OperandTables& tables, EXPR_RECORD& record, uint8_t& status) {
    const uint16_t first = record.top;
    const uint16_t label = record.topItem().label;
    record.topItem().label = 0;
    OperandForms forms(tables);
    // (The top item moves up with each spill: its sources are looked up afresh.)
    for (OPERAND_RECORD PR_ITEM::*source : {&PR_ITEM::b, &PR_ITEM::c})
        if (mustWait(record.topItem().*source)) {
            forms.SpillOperandToScratch(record, record.topItem().*source, status);
            if (status != code::NoErrors) return;
        }
    std::vector<uint8_t> temporaries;
    for (OPERAND_RECORD PR_ITEM::*source : {&PR_ITEM::b, &PR_ITEM::c}) {
        operandToFloat(tables, record, source, temporaries, status);
        if (status != code::NoErrors) return;
    }
    const PR_ITEM operation = record.topItem();
    RemoveItem(record, record.top);
    uint16_t routine = 0;
    switch (operation.kind) {
    case pr_kind::Add:
    case pr_kind::Sub:
        PushPrBitInsn(record, InstructionCodeOf(tables.target, operation.kind == pr_kind::Add ? Op::BCF : Op::BSF),
                      NewRegOperand(static_cast<uint16_t>(tables.target.constants().statusZeroBit / 8)), kDigitCarry);
        routine = floatRoutine(tables, "ADDFF", writeAddFloat, status);
        break;
    case pr_kind::Mul:
        routine = floatRoutine(tables, "MULFF", writeMulFloat, status);
        break;
    case pr_kind::Div:
        routine = floatRoutine(tables, "DIVFF", writeDivFloat, status);
        break;
    default:
        routine = floatRoutine(tables, "FLT", writeFlt, status);
        break;
    }
    if (status != code::NoErrors) return;
    CallLibraryRoutine(tables.builtins.tables(), record, routine, operation.b, NewNoneOperand(), operation.c);
    const Target& target = tables.target;
    const OPERAND_RECORD carry = statusFlag(target.constants().statusCarryBit);
    const OPERAND_RECORD zero = statusFlag(target.constants().statusZeroBit);
    CodeLabels& labels = tables.labels;
    switch (operation.kind) {
    case pr_kind::Less:
    case pr_kind::Equal:
    case pr_kind::NotEqual:
        PushOp3(record, operation.kind == pr_kind::NotEqual ? pr_kind::NotBitTest : pr_kind::BitTest,
                operation.kind == pr_kind::Less ? carry : zero, NewLabelOperand(labels.NewLabel()),
                NewLabelOperand(labels.NewLabel()));
        break;
    case pr_kind::LessEqual: {
        // x <= y: C, else Z.
        const uint16_t orEqual = labels.NewLabel(), trueLabel = labels.NewLabel();
        PushOp3(record, pr_kind::BitTest, carry, NewLabelOperand(orEqual), NewLabelOperand(trueLabel));
        PushOp3(record, pr_kind::BitTest, zero, NewLabelOperand(labels.NewLabel()), NewLabelOperand(trueLabel));
        SetItemLabel(record, orEqual);
        break;
    }
    default:
        record.topItem().a = NewWOperandTyped(type_code::Float);
        break;
    }
    for (uint8_t position : temporaries) FreeScratch(record, tables.types, position, type_code::Float);
    if (label != 0) record.item(first).label = label;
}

}  // namespace zul::compiler
