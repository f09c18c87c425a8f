// The printf format compiler, the integer conversion routines and the string output of PUTS, %s and
// a string literal given to a one-parameter function.
//
// The format string is taken apart at compile time. Literal text becomes calls of the output routine
// (a table-reading loop for longer text, a counted loop for a run of one character; the format's
// table is never changed); each conversion becomes a call of a run-time routine written once per
// compile and output routine:
//   PRINTF_U_ / PRINTF_D_        8-bit      PRINTF_X_     hexadecimal, 1 byte
//   PRINTF_LU_ / PRINTF_LD_      16-bit     PRINTF_LX_    hexadecimal, 2 bytes
//   PRINTF_L32U_ / PRINTF_L32D_  32-bit     PRINTF_L32X_  hexadecimal, 4 bytes
// followed by the output's suffix: the stream's baud rate and pins when the output is a stream's put
// routine (streams alike share routines), else the output routine's name number.
//
// Each routine takes the value x and a mode m of x's width: bits 0..6 the field width (a minimum:
// no digit of the value is ever dropped), bit 7 zero fill (hexadecimal: lower-case letters, which
// always fill with zeros). Decimal fields are padded with blanks, or with zeros when the format has
// the 0 flag; after a minus sign the padding is blanks. Hexadecimal fields without a width show all
// the digits of the value's width ("%x" of 10 is 0a). The routines use no pointer register and keep
// their state in their own temporaries, so any output routine may be called from them.
#include "RuntimeRoutines.h"

#include "BuiltinLibrary.h"
#include "BuiltinSequences.h"
#include "BuiltinSupport.h"
#include "CodeLabels.h"
#include "CopySupport.h"
#include "BuiltinTables.h"
#include "Diagnostics.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "ProcedureStore.h"
#include "SegmentMap.h"
#include "SelectedPart.h"
#include "Target.h"
#include "Types.h"
#include "UserNames.h"

#include <optional>
#include <string>

#include <vector>

namespace zul::compiler {

using isa::Dest;
using isa::Op;
namespace ok = operand_kind;

namespace {

constexpr uint32_t kByteIndexElements = 256;  // literal text read by the loop lies below this
constexpr uint32_t kLongestRepeat = 255;
constexpr size_t kNameLength = 50;
constexpr int32_t kZeroFill = 0x80;
constexpr int32_t kLowerCase = 0x80;

// Instructions of a record, written one after another.
class Code {
public:
    Code(const BuiltinTables& tables, EXPR_RECORD& record)
        : tables_(tables), record_(record), status_(BuiltinRegistersOf(tables).status) {}

    void op(Op o, const OPERAND_RECORD& x = NewNoneOperand()) { PushInstruction(tables_, record_, o, x); }
    void f(Op o, const OPERAND_RECORD& x) { PushInstruction(tables_, record_, o, x, Dest::F); }
    void lit(Op o, int32_t value) { PushInstruction(tables_, record_, o, NewConstOperand(value & 0xFF)); }
    void bit(Op o, const OPERAND_RECORD& x, uint8_t n) { PushBitInstruction(tables_, record_, o, x, n); }
    void statusBit(Op o, uint8_t n) { PushBitInstruction(tables_, record_, o, status_, n); }
    void jump(uint16_t label) { PushJump(tables_, record_, label); }
    void place(uint16_t label) { PushLabelHere(record_, label); }
    uint16_t label() { return tables_.labels.NewLabel(); }
    OPERAND_RECORD temporary() { return NewScratchOperand(ReserveScratchByte(tables_, record_)); }
    // One call of the output routine with the character.
    void out(uint16_t routine, const OPERAND_RECORD& character) {
        CallLibraryRoutine(tables_, record_, routine, character, NewNoneOperand(), NewNoneOperand());
    }
    // The output routine called count times with the character (a counted loop from four on).
    void repeat(uint16_t routine, uint8_t character, uint32_t count) {
        while (count > 0) {
            const uint32_t n = std::min(count, kLongestRepeat);
            count -= n;
            if (n <= 3) {
                for (uint32_t k = 0; k < n; ++k) out(routine, NewConstOperand(character));
                continue;
            }
            const OPERAND_RECORD t = temporary();
            PushAssign(record_, t, NewConstOperand(static_cast<int32_t>(n)));
            const uint16_t loop = label();
            place(loop);
            out(routine, NewConstOperand(character));
            f(Op::DecFSZ, t);
            jump(loop);
        }
    }

    // x := x - k (SubWF) or x + k (AddWF), taking in the carry of the byte below when `chained`.
    void carryChain(Op o, const OPERAND_RECORD& x, uint8_t k, bool chained) {
        if (chained) {
            BuiltinSequencesOf(tables_).PushChainedLiteral(tables_, record_, o == Op::SubWF, x, k);
            return;
        }
        lit(Op::MovLW, k);
        f(o, x);
    }

    const BuiltinTables& tables() { return tables_; }
    EXPR_RECORD& record() { return record_; }

private:
    const BuiltinTables& tables_;
    EXPR_RECORD& record_;
    uint16_t status_;
};

enum class Conversion : uint8_t { Unsigned, Signed, Hex };

uint16_t unsignedTypeOfBytes(int bytes) {
    return bytes == 1 ? type_code::Byte : bytes == 2 ? type_code::Word : type_code::DWord;
}

// The routine's suffix: the stream's settings, or the output routine's name number.
std::string outputSuffix(const BuiltinTables& tables, uint16_t output) {
    const SerialStreams& serial = tables.builtins().serial();
    for (uint8_t n = 1; n <= serial.count(); ++n)
        if (serial.stream(n).putRoutine == output) return serial.stream(n).nameSuffix;
    return std::to_string(output);
}

// Writes the body of a conversion routine of `bytes` bytes.
void writeIntegerRoutine(Code& c, uint16_t id, uint16_t output, int bytes, Conversion conversion) {
    auto x = [&](int n) {
        return NewVarOperand(static_cast<uint16_t>(id + 1), static_cast<int16_t>(n), type_code::Byte);
    };
    const OPERAND_RECORD m = NewVarOperand(static_cast<uint16_t>(id + 2), 0, type_code::Byte);
    const bool hex = conversion == Conversion::Hex;
    const int digits = hex ? 2 * bytes : bytes == 1 ? 3 : bytes == 2 ? 5 : 10;
    std::vector<OPERAND_RECORD> d;
    for (int k = 0; k < digits; ++k) d.push_back(c.temporary());
    const OPERAND_RECORD zeros = c.temporary(), pad = c.temporary();
    OPERAND_RECORD negative;

    if (conversion == Conversion::Signed) {
        negative = c.temporary();
        const uint16_t positive = c.label();
        c.op(Op::ClrF, negative);
        c.bit(Op::BTFSS, x(bytes - 1), 7);
        c.jump(positive);
        c.f(Op::IncF, negative);
        for (int k = 0; k < bytes; ++k) c.f(Op::ComF, x(k));
        c.f(Op::IncF, x(0));
        for (int k = 1; k < bytes; ++k) {
            c.statusBit(Op::BTFSC, kZeroBit);
            c.f(Op::IncF, x(k));
        }
        c.place(positive);
    }

    // The digits, most significant first.
    if (hex) {
        for (int b = bytes - 1, k = 0; b >= 0; --b, k += 2) {
            c.op(Op::SwapF, x(b));
            c.lit(Op::AndLW, 0x0F);
            c.op(Op::MovWF, d[k]);
            c.op(Op::MovF, x(b));
            c.lit(Op::AndLW, 0x0F);
            c.op(Op::MovWF, d[k + 1]);
        }
    } else {
        uint64_t power = 1;
        for (int k = 1; k < digits; ++k) power *= 10;
        for (int k = 0; k + 1 < digits; ++k, power /= 10) {
            // d[k] := how many times the power goes into x; x keeps the remainder.
            const uint16_t again = c.label(), done = c.label();
            c.op(Op::ClrF, d[k]);
            c.place(again);
            for (int b = 0; b < bytes; ++b)
                c.carryChain(Op::SubWF, x(b), static_cast<uint8_t>(power >> (8 * b)), b > 0);
            c.statusBit(Op::BTFSS, kCarryBit);
            c.jump(done);
            c.f(Op::IncF, d[k]);
            c.jump(again);
            c.place(done);
            for (int b = 0; b < bytes; ++b)
                c.carryChain(Op::AddWF, x(b), static_cast<uint8_t>(power >> (8 * b)), b > 0);
        }
        c.op(Op::MovF, x(0));
        c.op(Op::MovWF, d[digits - 1]);
    }

    // zeros := the leading zero digits (the last digit always shows); pad := width - digits shown
    // (- 1 for a minus sign), at least 0.
    const uint16_t counted = c.label();
    c.op(Op::ClrF, zeros);
    for (int k = 0; k + 1 < digits; ++k) {
        c.f(Op::MovF, d[k]);
        c.statusBit(Op::BTFSS, kZeroBit);
        c.jump(counted);
        c.f(Op::IncF, zeros);
    }
    c.place(counted);
    c.op(Op::MovF, m);
    c.lit(Op::AndLW, 0x7F);
    c.op(Op::MovWF, pad);
    c.lit(Op::MovLW, digits);
    c.f(Op::SubWF, pad);
    c.op(Op::MovF, zeros);
    c.f(Op::AddWF, pad);
    if (conversion == Conversion::Signed) {
        c.op(Op::MovF, negative);
        c.f(Op::SubWF, pad);
    }
    c.bit(Op::BTFSC, pad, 7);
    c.op(Op::ClrF, pad);

    // The padding: pad characters from `fill`.
    auto padWith = [&](const OPERAND_RECORD& fill) {
        const uint16_t loop = c.label(), end = c.label();
        c.place(loop);
        c.f(Op::MovF, pad);
        c.statusBit(Op::BTFSC, kZeroBit);
        c.jump(end);
        c.out(output, fill);
        c.f(Op::DecF, pad);
        c.jump(loop);
        c.place(end);
    };
    const uint16_t digitsStart = c.label();
    if (hex) {
        padWith(NewConstOperand('0'));
    } else {
        const OPERAND_RECORD fill = c.temporary();
        if (conversion == Conversion::Signed) {
            const uint16_t positive = c.label(), zeroFilled = c.label();
            c.bit(Op::BTFSS, negative, 0);
            c.jump(positive);
            c.bit(Op::BTFSC, m, 7);
            c.jump(zeroFilled);
            padWith(NewConstOperand(' '));
            c.out(output, NewConstOperand('-'));
            c.jump(digitsStart);
            c.place(zeroFilled);
            c.out(output, NewConstOperand('-'));
            padWith(NewConstOperand(' '));
            c.jump(digitsStart);
            c.place(positive);
        }
        c.lit(Op::MovLW, ' ');
        c.bit(Op::BTFSC, m, 7);
        c.lit(Op::MovLW, '0');
        c.op(Op::MovWF, fill);
        padWith(fill);
    }
    c.place(digitsStart);

    // The digits after the leading zeros, and the last one always.
    auto showDigit = [&](const OPERAND_RECORD& digit) {
        if (hex) {
            const uint16_t number = c.label(), add = c.label();
            c.lit(Op::MovLW, 10);
            c.op(Op::SubWF, digit);
            c.statusBit(Op::BTFSS, kCarryBit);
            c.jump(number);
            c.lit(Op::MovLW, 'A' - 10);
            c.bit(Op::BTFSC, m, 7);
            c.lit(Op::MovLW, 'a' - 10);
            c.jump(add);
            c.place(number);
            c.lit(Op::MovLW, '0');
            c.place(add);
            c.f(Op::AddWF, digit);
        } else {
            c.lit(Op::MovLW, '0');
            c.f(Op::AddWF, digit);
        }
        c.out(output, digit);
    };
    for (int k = 0; k + 1 < digits; ++k) {
        const uint16_t show = c.label(), next = c.label();
        c.f(Op::MovF, zeros);
        c.statusBit(Op::BTFSC, kZeroBit);
        c.jump(show);
        c.f(Op::DecF, zeros);
        c.jump(next);
        c.place(show);
        showDigit(d[k]);
        c.place(next);
    }
    showDigit(d[digits - 1]);
}

// The name number of the routine, written the first time it is asked for.
uint16_t integerRoutine(const BuiltinTables& tables, uint16_t output, int bytes, Conversion conversion) {
    static const char* const kNames[3][3] = {{"PRINTF_U_", "PRINTF_LU_", "PRINTF_L32U_"},
                                             {"PRINTF_D_", "PRINTF_LD_", "PRINTF_L32D_"},
                                             {"PRINTF_X_", "PRINTF_LX_", "PRINTF_L32X_"}};
    const int width = bytes == 1 ? 0 : bytes == 2 ? 1 : 2;
    const std::string name = (tables.segmentMap.GetInternalLabelPrefix() + kNames[static_cast<int>(conversion)][width] +
                              outputSuffix(tables, output))
                                 .substr(0, kNameLength);
    uint16_t number = 0;
    if (!LookupOrAddUserId(tables, name, number)) return number;
    const uint16_t type = unsignedTypeOfBytes(bytes);
    const uint16_t id = tables.identifiers.DeclareGeneratedFunction(number, generated_kind::ByteSeparate, 2, type);
    EXPR_RECORD record;
    InitExprRecord(record);
    Code code(tables, record);
    writeIntegerRoutine(code, id, output, bytes, conversion);
    PushExprItem(record);
    uint8_t status = code::NoErrors;
    tables.procedures.DefineProcedure(number, 0, static_cast<uint8_t>(2 * bytes), 0, record, status,
                                      table_kind::Procedure, 0);
    if (status != code::NoErrors) throw Ecerror(status);
    return number;
}

// --- %f and %e ---
//
// PRINTF_F_ and PRINTF_E_ take the float x and a format word f (byte 0: bits 0..5 the precision, bit
// 7 zero fill; byte 1 the width of the integer part). The digits are those of the float's exact
// decimal value, cut (never rounded) after the precision: the value M x 2^(e - 150) (M the 24-bit
// mantissa with its leading 1, e the exponent byte) is placed into a 36-byte fixed-point number (19
// bytes of fraction, 17 of integer) in "@PRINTF_FLOAT"; the integer part is divided by 10 until it is
// 0, its digits kept in "@PRINTF_DIGITS" from the lowest; the fraction gives one digit at a time when
// multiplied by 10. FSR1 walks both arrays and is kept across the output calls.
//
// %f: the integer digits right-aligned in the width (blanks, or after the sign zeros with the 0
// flag; a value below 1 has no integer digit), then "." and the precision's digits (no point when it
// is 0). %e: the first significant digit, ".", the precision's digits, "E", the exponent's sign and
// two digits; zero prints 0.000000E00.

constexpr uint8_t kIrpBit = 7;  // STATUS: the bank bit of an FSR without a high byte
constexpr int kFractionBytes = 19;
constexpr int kFloatBytes = 36;
constexpr int kDigitBytes = 40;

// A counted loop of `count` (a byte, used up) around body; nothing when it is 0.
template <typename Body>
void countDown(Code& c, const OPERAND_RECORD& count, Body body) {
    const uint16_t loop = c.label(), end = c.label();
    c.place(loop);
    c.f(Op::MovF, count);
    c.statusBit(Op::BTFSC, kZeroBit);
    c.jump(end);
    body();
    c.f(Op::DecF, count);
    c.jump(loop);
    c.place(end);
}

// tens := value / 10, value := value % 10.
void splitTens(Code& c, const OPERAND_RECORD& value, const OPERAND_RECORD& tens) {
    c.op(Op::ClrF, tens);
    const uint16_t loop = c.label(), units = c.label();
    c.place(loop);
    c.lit(Op::MovLW, 10);
    c.op(Op::SubWF, value);
    c.statusBit(Op::BTFSS, kCarryBit);
    c.jump(units);
    c.op(Op::MovWF, value);
    c.f(Op::IncF, tens);
    c.jump(loop);
    c.place(units);
}

class FloatWriter {
public:
    FloatWriter(Code& c, uint16_t id, uint16_t output)
        : c_(c),
          id_(id),
          output_(output),
          registers_(BuiltinRegistersOf(c.tables())),
          productRegister_(BuiltinSequencesOf(c.tables()).productRegister()),
          second_(BuiltinSequencesOf(c.tables()).secondPointer()) {
        IdentifierTable& identifiers = c.tables().identifiers;
        const uint16_t number = c.tables().userNames.InternUserId("@PRINTF_FLOAT");
        number_ = identifiers.FindIdentifierAnyScope(number);
        if (number_ == 0) number_ = identifiers.DeclareGeneratedByteArray("@PRINTF_FLOAT", kFloatBytes);
        const uint16_t digitsName = c.tables().userNames.InternUserId("@PRINTF_DIGITS");
        digits_ = identifiers.FindIdentifierAnyScope(digitsName);
        if (digits_ == 0) digits_ = identifiers.DeclareGeneratedByteArray("@PRINTF_DIGITS", kDigitBytes);
        savedLow_ = c.temporary();
        savedHigh_ = c.temporary();
    }

    OPERAND_RECORD x(int n) const {
        return NewVarOperand(static_cast<uint16_t>(id_ + 1), static_cast<int16_t>(n), type_code::Byte);
    }

    // The arrays are walked with the second pointer register where the core has one (stepped by
    // its post-incrementing file), else with the only one (FSR, stepped by INCF; its bank bit IRP
    // in STATUS).
    bool secondPointer() const { return second_ != nullptr; }
    uint16_t pointerLow() const { return secondPointer() ? second_->low : registers_.fsr0l; }
    uint16_t pointed() const { return secondPointer() ? second_->indirect : registers_.indf0; }
    // `o` on the byte the pointer names, then the pointer one byte up.
    void onNext(Op o, Dest d = Dest::W) {
        if (secondPointer()) {
            PushInstruction(c_.tables(), c_.record(), o, reg(second_->postIncrement), d);
            return;
        }
        PushInstruction(c_.tables(), c_.record(), o, reg(registers_.indf0), d);
        c_.f(Op::IncF, reg(registers_.fsr0l));
    }
    // The pointer := pointer + W (the carry into the second pointer's high byte; the arrays lie
    // within one bank otherwise).
    void addWToPointer() {
        c_.f(Op::AddWF, reg(pointerLow()));
        if (!secondPointer()) return;
        c_.statusBit(Op::BTFSC, kCarryBit);
        c_.f(Op::IncF, reg(second_->high));
    }
    Op rotateLeft() const { return RotateThroughCarry(c_.tables(), true); }
    OPERAND_RECORD f(int n) const {
        return NewVarOperand(static_cast<uint16_t>(id_ + 2), static_cast<int16_t>(n), type_code::Byte);
    }
    OPERAND_RECORD reg(uint16_t a) const { return NewRegOperand(a); }

    // FSR1 := the address of element `offset` of an array.
    void point(uint16_t array, int offset) {
        LoadPointer(c_.tables(), c_.record(), pointerLow(), NewVarAddressOperand(array, static_cast<int16_t>(offset)));
    }
    void pointNumber(int offset) { point(number_, offset); }
    // FSR1 := the address of the digit the count names (its element count - 1 when `before`).
    void pointDigit(const OPERAND_RECORD& count) {
        point(digits_, 0);
        c_.op(Op::MovF, count);
        addWToPointer();
    }
    // A minus sign when x is negative.
    void minusWhenNegative() {
        const uint16_t positive = c_.label();
        c_.bit(Op::BTFSS, x(1), 7);
        c_.jump(positive);
        out(NewConstOperand('-'));
        c_.place(positive);
    }
    // One character out, the pointer kept (with FSR, STATUS's IRP bit too: the output routine may
    // move both).
    void out(const OPERAND_RECORD& character) {
        const uint16_t high = secondPointer() ? second_->high : registers_.status;
        PushAssign(c_.record(), savedLow_, reg(pointerLow()));
        PushAssign(c_.record(), savedHigh_, reg(high));
        c_.out(output_, character);
        PushAssign(c_.record(), reg(pointerLow()), savedLow_);
        if (secondPointer()) {
            PushAssign(c_.record(), reg(high), savedHigh_);
            return;
        }
        c_.statusBit(Op::BCF, kIrpBit);
        c_.bit(Op::BTFSC, savedHigh_, kIrpBit);
        c_.statusBit(Op::BSF, kIrpBit);
    }
    // "0" + the digit (changes the digit's byte).
    void outDigit(const OPERAND_RECORD& digit) {
        c_.lit(Op::MovLW, '0');
        c_.f(Op::AddWF, digit);
        out(digit);
    }

    // The number := |x| as fixed point; digits := its integer part's decimal digits, lowest first,
    // count := how many (0 for a value below 1). Jumps to `zero` for a zero x.
    void unpack(const OPERAND_RECORD& count, uint16_t zero) {
        const OPERAND_RECORD k = c_.temporary(), shift = c_.temporary();
        pointNumber(0);
        PushAssign(c_.record(), k, NewConstOperand(kFloatBytes));
        const uint16_t clear = c_.label();
        c_.place(clear);
        onNext(Op::ClrF);
        c_.f(Op::DecFSZ, k);
        c_.jump(clear);
        c_.op(Op::ClrF, count);
        c_.f(Op::MovF, x(0));
        c_.statusBit(Op::BTFSC, kZeroBit);
        c_.jump(zero);
        // The mantissa's lowest bit lands at bit e + 2 of the number: byte k := (e + 2) >> 3, shift :=
        // (e + 2) & 7.
        c_.op(Op::MovF, x(0));
        c_.op(Op::MovWF, k);
        BuiltinSequencesOf(c_.tables()).PushRotateFileRight(c_.tables(), c_.record(), k, 3);
        c_.lit(Op::MovLW, 0x1F);
        c_.f(Op::AndWF, k);
        c_.op(Op::MovF, x(0));
        c_.lit(Op::AndLW, 7);
        c_.lit(Op::AddLW, 2);
        c_.op(Op::MovWF, shift);
        c_.bit(Op::BTFSC, shift, 3);
        c_.f(Op::IncF, k);
        c_.lit(Op::MovLW, 7);
        c_.f(Op::AndWF, shift);
        pointNumber(0);
        c_.op(Op::MovF, k);
        addWToPointer();
        c_.op(Op::MovF, x(3));
        onNext(Op::MovWF);
        c_.op(Op::MovF, x(2));
        onNext(Op::MovWF);
        c_.op(Op::MovF, x(1));
        c_.lit(Op::IorLW, 0x80);
        onNext(Op::MovWF);
        countDown(c_, shift, [&] {
            c_.op(Op::MovLW, NewConstOperand(3));
            c_.f(Op::SubWF, reg(pointerLow()));
            if (secondPointer()) {
                c_.statusBit(Op::BTFSS, kCarryBit);
                c_.f(Op::DecF, reg(second_->high));
            }
            c_.statusBit(Op::BCF, kCarryBit);
            for (int b = 0; b < 3; ++b) onNext(rotateLeft(), Dest::F);
            c_.f(rotateLeft(), reg(pointed()));
        });
        // The integer part's digits: divide by 10 until it is 0.
        const uint16_t divide = c_.label(), done = c_.label();
        const OPERAND_RECORD rest = c_.temporary(), bits = c_.temporary();
        c_.place(divide);
        pointNumber(kFractionBytes);
        PushAssign(c_.record(), k, NewConstOperand(kFloatBytes - kFractionBytes));
        c_.lit(Op::MovLW, 0);
        const uint16_t orLoop = c_.label();
        c_.place(orLoop);
        onNext(Op::IorWF);
        c_.f(Op::DecFSZ, k);
        c_.jump(orLoop);
        c_.lit(Op::IorLW, 0);
        c_.statusBit(Op::BTFSC, kZeroBit);
        c_.jump(done);
        pointNumber(kFloatBytes - 1);
        c_.op(Op::ClrF, rest);
        PushAssign(c_.record(), k, NewConstOperand(kFloatBytes - kFractionBytes));
        const uint16_t byteLoop = c_.label();
        c_.place(byteLoop);
        // (rest : byte) / 10: the quotient's bits enter the byte from below.
        PushAssign(c_.record(), bits, NewConstOperand(8));
        c_.f(rotateLeft(), reg(pointed()));
        const uint16_t bitLoop = c_.label();
        c_.place(bitLoop);
        c_.f(rotateLeft(), rest);
        c_.lit(Op::MovLW, 10);
        c_.op(Op::SubWF, rest);
        c_.statusBit(Op::BTFSC, kCarryBit);
        c_.op(Op::MovWF, rest);
        c_.f(rotateLeft(), reg(pointed()));
        c_.f(Op::DecFSZ, bits);
        c_.jump(bitLoop);
        if (secondPointer())
            c_.op(Op::MovF, reg(static_cast<uint16_t>(second_->postIncrement - 1)));  // post-decrementing
        else
            c_.f(Op::DecF, reg(registers_.fsr0l));
        c_.f(Op::DecFSZ, k);
        c_.jump(byteLoop);
        pointDigit(count);
        c_.op(Op::MovF, rest);
        c_.op(Op::MovWF, reg(pointed()));
        c_.f(Op::IncF, count);
        c_.jump(divide);
        c_.place(done);
    }

    // digit := the next digit of the fraction (the fraction times 10, its overflow).
    void nextFractionDigit(const OPERAND_RECORD& digit) {
        const OPERAND_RECORD k = c_.temporary();
        pointNumber(0);
        c_.op(Op::ClrF, digit);
        PushAssign(c_.record(), k, NewConstOperand(kFractionBytes));
        const uint16_t loop = c_.label();
        c_.place(loop);
        const OPERAND_RECORD low = productLow(), high = productHigh();
        timesTen(low, high);
        c_.op(Op::MovF, low);
        c_.op(Op::AddWF, digit);
        onNext(Op::MovWF);
        c_.op(Op::MovF, high);
        c_.statusBit(Op::BTFSC, kCarryBit);
        c_.lit(Op::AddLW, 1);
        c_.op(Op::MovWF, digit);
        c_.f(Op::DecFSZ, k);
        c_.jump(loop);
    }

    // high:low := the byte the pointer names times 10: MULLW, or on a core without a multiplier
    // the byte times 2 plus the byte times 8, shifted and added in two temporaries.
    OPERAND_RECORD productLow() {
        return productRegister_ != 0 ? reg(productRegister_) : productTemporary(product_[0]);
    }
    OPERAND_RECORD productHigh() {
        return productRegister_ != 0 ? reg(static_cast<uint16_t>(productRegister_ + 1)) : productTemporary(product_[1]);
    }
    void timesTen(const OPERAND_RECORD& low, const OPERAND_RECORD& high) {
        c_.op(Op::MovF, reg(pointed()));
        if (productRegister_ != 0) {
            c_.lit(Op::MulLW, 10);
            return;
        }
        const OPERAND_RECORD twiceLow = productTemporary(product_[2]), twiceHigh = productTemporary(product_[3]);
        c_.op(Op::MovWF, low);
        c_.op(Op::ClrF, high);
        auto doubled = [&] {
            c_.statusBit(Op::BCF, kCarryBit);
            c_.f(rotateLeft(), low);
            c_.f(rotateLeft(), high);
        };
        doubled();
        PushAssign(c_.record(), twiceLow, low);
        PushAssign(c_.record(), twiceHigh, high);
        doubled();
        doubled();
        c_.op(Op::MovF, twiceLow);
        c_.f(Op::AddWF, low);
        c_.statusBit(Op::BTFSC, kCarryBit);
        c_.f(Op::IncF, high);
        c_.op(Op::MovF, twiceHigh);
        c_.f(Op::AddWF, high);
    }
    OPERAND_RECORD productTemporary(std::optional<OPERAND_RECORD>& slot) {
        if (!slot) slot = c_.temporary();
        return *slot;
    }

    // digit := integer digit count - 1 (the count steps down).
    void takeIntegerDigit(const OPERAND_RECORD& count, const OPERAND_RECORD& digit) {
        c_.f(Op::DecF, count);
        pointDigit(count);
        c_.op(Op::MovF, reg(pointed()));
        c_.op(Op::MovWF, digit);
    }

    void writeFixed();
    void writeExponent();

private:
    Code& c_;
    uint16_t id_;
    uint16_t output_;
    const BuiltinRegisters& registers_;
    const uint16_t productRegister_;  // the multiplier's product (high byte after it); 0: none
    const SecondPointer* second_;     // nullptr: the core has one pointer register
    uint16_t number_ = 0;
    uint16_t digits_ = 0;
    OPERAND_RECORD savedLow_, savedHigh_;
    std::optional<OPERAND_RECORD> product_[4];  // times ten without a multiplier: low, high, twice low, twice high
};

void FloatWriter::writeFixed() {
    const OPERAND_RECORD count = c_.temporary(), pad = c_.temporary(), digit = c_.temporary(),
                         precision = c_.temporary();
    const uint16_t body = c_.label();
    unpack(count, body);
    c_.place(body);
    // pad := width - integer digits - sign, at least 0.
    c_.op(Op::MovF, f(1));
    c_.op(Op::MovWF, pad);
    c_.op(Op::MovF, count);
    c_.f(Op::SubWF, pad);
    c_.bit(Op::BTFSC, x(1), 7);
    c_.f(Op::DecF, pad);
    c_.bit(Op::BTFSC, pad, 7);
    c_.op(Op::ClrF, pad);
    const uint16_t zeroFill = c_.label(), integer = c_.label(), fraction = c_.label(), end = c_.label();
    c_.bit(Op::BTFSC, f(0), 7);
    c_.jump(zeroFill);
    countDown(c_, pad, [&] { out(NewConstOperand(' ')); });
    minusWhenNegative();
    c_.jump(integer);
    c_.place(zeroFill);
    minusWhenNegative();
    countDown(c_, pad, [&] { out(NewConstOperand('0')); });
    c_.place(integer);
    countDown(c_, count, [&] {
        takeIntegerDigit(count, digit);
        outDigit(digit);
        c_.f(Op::IncF, count);  // the loop's own step takes it down again
    });
    c_.op(Op::MovF, f(0));
    c_.lit(Op::AndLW, 0x3F);
    c_.op(Op::MovWF, precision);
    c_.statusBit(Op::BTFSC, kZeroBit);
    c_.jump(end);
    out(NewConstOperand('.'));
    c_.place(fraction);
    countDown(c_, precision, [&] {
        nextFractionDigit(digit);
        outDigit(digit);
    });
    c_.place(end);
}

void FloatWriter::writeExponent() {
    const OPERAND_RECORD count = c_.temporary(), exponent = c_.temporary(), digit = c_.temporary(),
                         precision = c_.temporary(), sign = c_.temporary(), tens = c_.temporary();
    const uint16_t zero = c_.label(), large = c_.label(), first = c_.label(), rest = c_.label(), end = c_.label();
    unpack(count, zero);
    minusWhenNegative();
    c_.op(Op::ClrF, exponent);
    c_.f(Op::MovF, count);
    c_.statusBit(Op::BTFSS, kZeroBit);
    c_.jump(large);
    // Below 1: fraction digits until the first that is not 0.
    PushAssign(c_.record(), sign, NewConstOperand('-'));
    const uint16_t search = c_.label();
    c_.place(search);
    c_.f(Op::IncF, exponent);
    nextFractionDigit(digit);
    c_.f(Op::MovF, digit);
    c_.statusBit(Op::BTFSC, kZeroBit);
    c_.jump(search);
    c_.jump(first);
    c_.place(large);
    PushAssign(c_.record(), sign, NewConstOperand('+'));
    c_.op(Op::MovF, count);
    c_.op(Op::MovWF, exponent);
    c_.f(Op::DecF, exponent);
    takeIntegerDigit(count, digit);
    c_.place(first);
    outDigit(digit);
    out(NewConstOperand('.'));
    c_.op(Op::MovF, f(0));
    c_.lit(Op::AndLW, 0x3F);
    c_.op(Op::MovWF, precision);
    countDown(c_, precision, [&] {
        const uint16_t fromFraction = c_.label(), show = c_.label();
        c_.f(Op::MovF, count);
        c_.statusBit(Op::BTFSC, kZeroBit);
        c_.jump(fromFraction);
        takeIntegerDigit(count, digit);
        c_.jump(show);
        c_.place(fromFraction);
        nextFractionDigit(digit);
        c_.place(show);
        outDigit(digit);
    });
    c_.place(rest);
    out(NewConstOperand('E'));
    out(sign);
    // Two digits of the exponent.
    splitTens(c_, exponent, tens);
    outDigit(tens);
    outDigit(exponent);
    c_.jump(end);
    // Zero: 0., the precision's zeros, E00.
    c_.place(zero);
    minusWhenNegative();
    out(NewConstOperand('0'));
    out(NewConstOperand('.'));
    c_.op(Op::MovF, f(0));
    c_.lit(Op::AndLW, 0x3F);
    c_.op(Op::MovWF, precision);
    countDown(c_, precision, [&] { out(NewConstOperand('0')); });
    out(NewConstOperand('E'));
    out(NewConstOperand('0'));
    out(NewConstOperand('0'));
    c_.place(end);
}

// The 12-bit core's %f and %e: the same text, made in one 16-byte number, since a bank of this core
// holds no more than 24 bytes in a row (and with the default 5-bit pointers the whole of the RAM is
// one bank). The integer part (at most 2^128, the top exponent's value halved and its first division
// by 5 instead of 10) is rebuilt from x for every digit and divided by 10 as often as the digit's
// position needs, so its digits come highest first and are never stored. The fraction is kept as
// L bytes over a denominator of 2^(8 Q): times 10 gives the next digit as the carry out of byte Q - 1
// (0 while L < Q; a carry out of the top byte then becomes a new top byte), and a lowest byte that
// became 0 is dropped (the number moves a byte down, L and Q one less). The value's exact digits
// never need more than 15 bytes this way. The shifts and the division run on the bytes by name:
// FSR, which also selects the bank here, walks the number only where no carry crosses a step.
constexpr int kSmallFloatBytes = 16;
constexpr int kMantissaBytes = 3;
constexpr int kDirectFractionBytes = 4;

class SmallFloatWriter {
public:
    SmallFloatWriter(Code& c, uint16_t id, uint16_t output) : c_(c), id_(id), output_(output) {
        IdentifierTable& identifiers = c.tables().identifiers;
        const uint16_t number = c.tables().userNames.InternUserId("@PRINTF_FLOAT");
        number_ = identifiers.FindIdentifierAnyScope(number);
        if (number_ == 0) number_ = identifiers.DeclareGeneratedByteArray("@PRINTF_FLOAT", kSmallFloatBytes);
        for (OPERAND_RECORD& t : t_) t = c.temporary();
    }

    void writeFixed();
    void writeExponent();

private:
    OPERAND_RECORD x(int n) const {
        return NewVarOperand(static_cast<uint16_t>(id_ + 1), static_cast<int16_t>(n), type_code::Byte);
    }
    OPERAND_RECORD f(int n) const {
        return NewVarOperand(static_cast<uint16_t>(id_ + 2), static_cast<int16_t>(n), type_code::Byte);
    }
    OPERAND_RECORD b(int n) const { return NewVarOperand(number_, static_cast<int16_t>(n), type_code::Byte); }
    OPERAND_RECORD reg(uint16_t a) const { return NewRegOperand(a); }
    const BuiltinRegisters& registers() const { return BuiltinRegistersOf(c_.tables()); }
    OPERAND_RECORD indf() const { return reg(registers().indf0); }
    OPERAND_RECORD fsr() const { return reg(registers().fsr0l); }
    void pointAtNumber() { LoadPointer(c_.tables(), c_.record(), registers().fsr0l, NewVarAddressOperand(number_, 0)); }
    void set(const OPERAND_RECORD& to, int32_t value) { PushAssign(c_.record(), to, NewConstOperand(value)); }
    void copy(const OPERAND_RECORD& to, const OPERAND_RECORD& from) { PushAssign(c_.record(), to, from); }
    void shiftLeft(const OPERAND_RECORD& low, const OPERAND_RECORD& high) {
        c_.statusBit(Op::BCF, kCarryBit);
        c_.f(Op::RLF, low);
        c_.f(Op::RLF, high);
    }
    void out(const OPERAND_RECORD& character) { c_.out(output_, character); }
    void outDigit(const OPERAND_RECORD& digit) {
        c_.lit(Op::MovLW, '0');
        c_.f(Op::AddWF, digit);
        out(digit);
    }
    void minusWhenNegative() {
        const uint16_t positive = c_.label();
        c_.bit(Op::BTFSS, sign(), 7);
        c_.jump(positive);
        out(NewConstOperand('-'));
        c_.place(positive);
    }

    // The format word's free bytes, and the routine's eight temporaries in their two uses.
    OPERAND_RECORD sign() const { return f(2); }       // bit 7: x is negative
    OPERAND_RECORD divisor() const { return f(3); }    // 10, or 5 for the first division of the top exponent
    OPERAND_RECORD digits() const { return t_[0]; }    // the integer part's digit count
    OPERAND_RECORD position() const { return t_[1]; }  // 0 while counting, else the digits still to print
    OPERAND_RECORD divisions() const { return t_[2]; }
    OPERAND_RECORD bits() const { return t_[3]; }
    OPERAND_RECORD rest() const { return t_[4]; }
    OPERAND_RECORD left() const { return t_[5]; }    // digits still to print
    OPERAND_RECORD length() const { return t_[0]; }  // L
    OPERAND_RECORD scale() const { return t_[1]; }   // Q
    OPERAND_RECORD high() const { return t_[2]; }
    OPERAND_RECORD carry() const { return t_[4]; }  // the carry between bytes, then the digit
    OPERAND_RECORD once() const { return t_[6]; }
    OPERAND_RECORD low() const { return t_[7]; }

    void prologue();
    void loadInteger();
    void zeroTest();
    void divide();
    template <typename AfterCount, typename Digit>
    void integerDigits(AfterCount afterCount, Digit digit);
    void loadFraction();
    void nextFractionDigit();

    Code& c_;
    uint16_t id_;
    uint16_t output_;
    uint16_t number_ = 0;
    OPERAND_RECORD t_[8];
};

// The sign kept, the leading one of the mantissa set; a zero's mantissa bytes cleared.
void SmallFloatWriter::prologue() {
    copy(sign(), x(1));
    c_.bit(Op::BSF, x(1), 7);
    const uint16_t nonzero = c_.label();
    c_.f(Op::MovF, x(0));
    c_.statusBit(Op::BTFSS, kZeroBit);
    c_.jump(nonzero);
    for (int n = 1; n <= kMantissaBytes; ++n) c_.op(Op::ClrF, x(n));
    c_.place(nonzero);
}

// The number := the integer part of |x| (halved for the top exponent, whose first division is then
// by 5); the divisor := 10 or 5.
void SmallFloatWriter::loadInteger() {
    pointAtNumber();
    set(bits(), kSmallFloatBytes);
    const uint16_t clear = c_.label();
    c_.place(clear);
    c_.op(Op::ClrF, indf());
    c_.f(Op::IncF, fsr());
    c_.f(Op::DecFSZ, bits());
    c_.jump(clear);
    for (int n = 0; n < kMantissaBytes; ++n) copy(b(n), x(kMantissaBytes - n));
    set(divisor(), 10);
    copy(bits(), x(0));
    const uint16_t below = c_.label(), shifted = c_.label();
    c_.op(Op::IncF, x(0));
    c_.statusBit(Op::BTFSS, kZeroBit);
    c_.jump(below);
    set(divisor(), 5);
    c_.f(Op::DecF, bits());
    c_.place(below);
    // bits := e - 150: a left shift by that, or a right shift by 150 - e.
    c_.lit(Op::MovLW, 150);
    c_.f(Op::SubWF, bits());
    const uint16_t right = c_.label();
    c_.statusBit(Op::BTFSS, kCarryBit);
    c_.jump(right);
    countDown(c_, bits(), [&] {
        c_.statusBit(Op::BCF, kCarryBit);
        for (int n = 0; n < kSmallFloatBytes; ++n) c_.f(Op::RLF, b(n));
    });
    c_.jump(shifted);
    c_.place(right);
    c_.f(Op::ComF, bits());
    c_.f(Op::IncF, bits());
    countDown(c_, bits(), [&] {
        c_.statusBit(Op::BCF, kCarryBit);
        for (int n = kMantissaBytes; n-- > 0;) c_.f(Op::RRF, b(n));
    });
    c_.place(shifted);
}

// Z := the number is 0.
void SmallFloatWriter::zeroTest() {
    pointAtNumber();
    set(bits(), kSmallFloatBytes);
    c_.lit(Op::MovLW, 0);
    const uint16_t loop = c_.label();
    c_.place(loop);
    c_.op(Op::IorWF, indf());
    c_.f(Op::IncF, fsr());
    c_.f(Op::DecFSZ, bits());
    c_.jump(loop);
    c_.lit(Op::IorLW, 0);
}

// The number := the number / divisor, rest := the remainder (doubled after a division by 5, which
// makes it the digit of the doubled value); the divisor is 10 afterwards. The quotient's bits enter
// the lowest byte while the number's top bits leave into rest: 129 shifts, 128 subtractions.
void SmallFloatWriter::divide() {
    const uint16_t loop = c_.label(), done = c_.label(), tens = c_.label();
    c_.op(Op::ClrF, rest());
    set(bits(), 129);
    c_.statusBit(Op::BCF, kCarryBit);
    c_.place(loop);
    for (int n = 0; n < kSmallFloatBytes; ++n) c_.f(Op::RLF, b(n));
    c_.f(Op::DecF, bits());
    c_.statusBit(Op::BTFSC, kZeroBit);
    c_.jump(done);
    c_.f(Op::RLF, rest());
    c_.op(Op::MovF, divisor());
    c_.op(Op::SubWF, rest());
    c_.statusBit(Op::BTFSC, kCarryBit);
    c_.op(Op::MovWF, rest());
    c_.jump(loop);
    c_.place(done);
    c_.bit(Op::BTFSS, divisor(), 0);
    c_.jump(tens);
    c_.statusBit(Op::BCF, kCarryBit);
    c_.f(Op::RLF, rest());
    set(divisor(), 10);
    c_.place(tens);
}

// The integer part's digits: counted first (divisions until the number is 0), then afterCount()
// (which ends by going to `print` with position := the count, or elsewhere), then each digit from the
// highest through digit(rest) (which may leave the loop). Falls through after the last digit.
template <typename AfterCount, typename Digit>
void SmallFloatWriter::integerDigits(AfterCount afterCount, Digit digit) {
    const uint16_t again = c_.label(), step = c_.label(), divideOnce = c_.label(), counted = c_.label(),
                   end = c_.label();
    c_.op(Op::ClrF, digits());
    c_.op(Op::ClrF, position());
    c_.place(again);
    loadInteger();
    copy(divisions(), position());
    c_.place(step);
    c_.f(Op::MovF, position());
    c_.statusBit(Op::BTFSS, kZeroBit);
    c_.jump(divideOnce);
    zeroTest();
    c_.statusBit(Op::BTFSC, kZeroBit);
    c_.jump(counted);
    c_.f(Op::IncF, digits());
    c_.place(divideOnce);
    divide();
    c_.f(Op::MovF, position());
    c_.statusBit(Op::BTFSC, kZeroBit);
    c_.jump(step);
    c_.f(Op::DecFSZ, divisions());
    c_.jump(divideOnce);
    digit(rest());
    c_.f(Op::DecFSZ, position());
    c_.jump(again);
    c_.jump(end);
    c_.place(counted);
    afterCount(again);
    c_.place(end);
}

// The fraction of |x| as L bytes over 2^(8 Q): the mantissa shifted left by (e + 2) & 7 (which makes
// its denominator 2^(150 - e + that shift) a whole number of bytes); bytes from Q up hold the integer
// part and are left out. No fraction from e = 150 up.
void SmallFloatWriter::loadFraction() {
    const uint16_t none = c_.label(), done = c_.label();
    c_.op(Op::ClrF, length());
    c_.op(Op::ClrF, scale());
    c_.lit(Op::MovLW, 150);
    c_.op(Op::SubWF, x(0));
    c_.statusBit(Op::BTFSC, kCarryBit);
    c_.jump(none);
    for (int n = 0; n < kMantissaBytes; ++n) copy(b(n), x(kMantissaBytes - n));
    c_.op(Op::ClrF, b(kMantissaBytes));
    // bits := (e + 2) & 7; Q := (150 - e + bits) / 8.
    c_.op(Op::MovF, x(0));
    c_.op(Op::MovWF, bits());
    c_.f(Op::IncF, bits());
    c_.f(Op::IncF, bits());
    c_.lit(Op::MovLW, 7);
    c_.f(Op::AndWF, bits());
    set(scale(), 150);
    c_.op(Op::MovF, x(0));
    c_.f(Op::SubWF, scale());
    c_.op(Op::MovF, bits());
    c_.f(Op::AddWF, scale());
    for (int n = 0; n < 3; ++n) {
        c_.statusBit(Op::BCF, kCarryBit);
        c_.f(Op::RRF, scale());
    }
    countDown(c_, bits(), [&] {
        c_.statusBit(Op::BCF, kCarryBit);
        for (int n = 0; n < kDirectFractionBytes; ++n) c_.f(Op::RLF, b(n));
    });
    // L := Q, at most 4.
    copy(length(), scale());
    c_.lit(Op::MovLW, kDirectFractionBytes);
    c_.op(Op::SubWF, scale());
    c_.statusBit(Op::BTFSS, kCarryBit);
    c_.jump(done);
    set(length(), kDirectFractionBytes);
    c_.jump(done);
    c_.place(none);
    c_.place(done);
}

// carry := the next digit of the fraction (the fraction times 10, what passes the point).
void SmallFloatWriter::nextFractionDigit() {
    c_.op(Op::ClrF, carry());
    pointAtNumber();
    copy(bits(), length());
    countDown(c_, bits(), [&] {
        // high:low := byte * 10 + carry; the byte := low; carry := high.
        c_.op(Op::MovF, indf());
        c_.op(Op::MovWF, low());
        c_.op(Op::MovWF, once());
        c_.op(Op::ClrF, high());
        shiftLeft(low(), high());
        shiftLeft(low(), high());
        c_.op(Op::MovF, once());
        c_.f(Op::AddWF, low());
        c_.statusBit(Op::BTFSC, kCarryBit);
        c_.f(Op::IncF, high());
        shiftLeft(low(), high());
        c_.op(Op::MovF, carry());
        c_.f(Op::AddWF, low());
        c_.statusBit(Op::BTFSC, kCarryBit);
        c_.f(Op::IncF, high());
        c_.op(Op::MovF, low());
        c_.op(Op::MovWF, indf());
        copy(carry(), high());
        c_.f(Op::IncF, fsr());
    });
    // The pointer names byte L. Below the point's byte (L < Q) the digit is 0, and a carry becomes
    // the new top byte.
    const uint16_t digit = c_.label(), compact = c_.label();
    c_.op(Op::MovF, length());
    c_.op(Op::SubWF, scale());
    c_.statusBit(Op::BTFSC, kZeroBit);
    c_.jump(compact);
    c_.op(Op::MovF, carry());
    c_.statusBit(Op::BTFSC, kZeroBit);
    c_.jump(digit);
    c_.op(Op::MovWF, indf());
    c_.f(Op::IncF, length());
    c_.place(digit);
    c_.op(Op::ClrF, carry());
    c_.place(compact);
    // A lowest byte of 0: every byte one down.
    const uint16_t kept = c_.label(), move = c_.label(), moved = c_.label();
    c_.f(Op::MovF, length());
    c_.statusBit(Op::BTFSC, kZeroBit);
    c_.jump(kept);
    c_.f(Op::MovF, b(0));
    c_.statusBit(Op::BTFSS, kZeroBit);
    c_.jump(kept);
    pointAtNumber();
    copy(bits(), length());
    c_.place(move);
    c_.f(Op::DecF, bits());
    c_.statusBit(Op::BTFSC, kZeroBit);
    c_.jump(moved);
    c_.f(Op::IncF, fsr());
    c_.op(Op::MovF, indf());
    c_.f(Op::DecF, fsr());
    c_.op(Op::MovWF, indf());
    c_.f(Op::IncF, fsr());
    c_.jump(move);
    c_.place(moved);
    c_.f(Op::DecF, length());
    c_.f(Op::DecF, scale());
    c_.place(kept);
}

void SmallFloatWriter::writeFixed() {
    prologue();
    const OPERAND_RECORD pad = f(1);
    integerDigits(
        [&](uint16_t print) {
            // pad := width - integer digits - sign, at least 0.
            c_.op(Op::MovF, digits());
            c_.f(Op::SubWF, pad);
            c_.bit(Op::BTFSC, sign(), 7);
            c_.f(Op::DecF, pad);
            c_.bit(Op::BTFSC, pad, 7);
            c_.op(Op::ClrF, pad);
            // Blanks, then the sign; with zero fill the sign, then zeros. The pad character is in
            // f(3), free here: bit 4 turns ' ' into '0' once the sign is out.
            const OPERAND_RECORD fill = divisor();
            const uint16_t padding = c_.label(), signOut = c_.label(), padded = c_.label();
            set(fill, ' ');
            c_.bit(Op::BTFSC, f(0), 7);
            c_.jump(signOut);
            c_.place(padding);
            countDown(c_, pad, [&] { out(fill); });
            c_.bit(Op::BTFSC, fill, 4);
            c_.jump(padded);
            c_.place(signOut);
            minusWhenNegative();
            c_.bit(Op::BSF, fill, 4);
            c_.jump(padding);
            c_.place(padded);
            copy(position(), digits());
            c_.f(Op::MovF, position());
            c_.statusBit(Op::BTFSS, kZeroBit);
            c_.jump(print);
        },
        [&](const OPERAND_RECORD& digit) { outDigit(digit); });
    const uint16_t end = c_.label();
    c_.op(Op::MovF, f(0));
    c_.lit(Op::AndLW, 0x3F);
    c_.op(Op::MovWF, left());
    c_.statusBit(Op::BTFSC, kZeroBit);
    c_.jump(end);
    out(NewConstOperand('.'));
    loadFraction();
    countDown(c_, left(), [&] {
        nextFractionDigit();
        outDigit(carry());
    });
    c_.place(end);
}

// Format byte 0 after the precision is read: bit 7 while the point is still to come, bit 6 for a
// value below 1 (a negative exponent, counted in byte 1 while the fraction's zeros pass).
void SmallFloatWriter::writeExponent() {
    constexpr uint8_t kPointToCome = 7, kBelowOne = 6;
    prologue();
    const uint16_t exponent = c_.label();
    const OPERAND_RECORD power = f(1);
    minusWhenNegative();
    c_.op(Op::MovF, f(0));
    c_.lit(Op::AndLW, 0x3F);
    c_.op(Op::MovWF, left());
    c_.f(Op::IncF, left());
    c_.op(Op::ClrF, f(0));
    c_.bit(Op::BSF, f(0), kPointToCome);
    // One digit of the text: the point after the first; the exponent after the last.
    auto digit = [&](const OPERAND_RECORD& d) {
        const uint16_t pointDone = c_.label();
        outDigit(d);
        c_.bit(Op::BTFSS, f(0), kPointToCome);
        c_.jump(pointDone);
        c_.bit(Op::BCF, f(0), kPointToCome);
        out(NewConstOperand('.'));
        c_.place(pointDone);
        c_.f(Op::DecF, left());
        c_.statusBit(Op::BTFSC, kZeroBit);
        c_.jump(exponent);
    };
    integerDigits(
        [&](uint16_t print) {
            const uint16_t small = c_.label();
            c_.op(Op::MovF, digits());
            c_.statusBit(Op::BTFSC, kZeroBit);
            c_.jump(small);
            c_.op(Op::MovWF, power);
            c_.f(Op::DecF, power);
            copy(position(), digits());
            c_.jump(print);
            c_.place(small);
            c_.op(Op::ClrF, power);
            c_.f(Op::MovF, x(0));  // zero: its digits as they come, all 0
            c_.statusBit(Op::BTFSS, kZeroBit);
            c_.bit(Op::BSF, f(0), kBelowOne);
        },
        digit);
    // The fraction's digits; below 1 the zeros before the first other digit are counted, not shown.
    const uint16_t next = c_.label(), show = c_.label();
    loadFraction();
    c_.place(next);
    nextFractionDigit();
    c_.bit(Op::BTFSS, f(0), kBelowOne);
    c_.jump(show);
    c_.bit(Op::BTFSS, f(0), kPointToCome);
    c_.jump(show);
    c_.f(Op::IncF, power);
    c_.f(Op::MovF, carry());
    c_.statusBit(Op::BTFSC, kZeroBit);
    c_.jump(next);
    c_.place(show);
    digit(carry());
    c_.jump(next);
    // "E", the sign (none for zero) and two digits.
    c_.place(exponent);
    out(NewConstOperand('E'));
    const uint16_t plus = c_.label(), signShown = c_.label();
    c_.f(Op::MovF, x(0));
    c_.statusBit(Op::BTFSC, kZeroBit);
    c_.jump(signShown);
    c_.bit(Op::BTFSS, f(0), kBelowOne);
    c_.jump(plus);
    out(NewConstOperand('-'));
    c_.jump(signShown);
    c_.place(plus);
    out(NewConstOperand('+'));
    c_.place(signShown);
    const OPERAND_RECORD tens = left();
    splitTens(c_, power, tens);
    outDigit(tens);
    outDigit(power);
}

uint16_t floatRoutine(const BuiltinTables& tables, uint16_t output, bool fixed) {
    const std::string name = (tables.segmentMap.GetInternalLabelPrefix() + (fixed ? "PRINTF_F_" : "PRINTF_E_") +
                              outputSuffix(tables, output))
                                 .substr(0, kNameLength);
    uint16_t number = 0;
    if (!LookupOrAddUserId(tables, name, number)) return number;
    const uint16_t id =
        tables.identifiers.DeclareGeneratedFunction(number, generated_kind::ByteSeparate, 2, type_code::Float);
    EXPR_RECORD record;
    InitExprRecord(record);
    Code code(tables, record);
    if (BuiltinSequencesOf(tables).smallRamBanks()) {
        SmallFloatWriter writer(code, id, output);
        if (fixed)
            writer.writeFixed();
        else
            writer.writeExponent();
    } else {
        // The second pointer walks the digit arrays across the output calls (where the core has one).
        if (BuiltinSequencesOf(tables).secondPointer() != nullptr) tables.builtins().NoteSecondPointerKeptAcrossCalls();
        FloatWriter writer(code, id, output);
        if (fixed)
            writer.writeFixed();
        else
            writer.writeExponent();
    }
    PushExprItem(record);
    uint8_t status = code::NoErrors;
    tables.procedures.DefineProcedure(number, 0, 8, 0, record, status, table_kind::Procedure, 0);
    if (status != code::NoErrors) throw Ecerror(status);
    return number;
}

// Tables of more than 256 elements take the high byte of the element number where the core's
// table readers look for it.
uint16_t longTableHighByte(const BuiltinTables& tables) { return BuiltinSequencesOf(tables).LongTableHighByte(tables); }

// The characters of elements first..last of the format's table.
void literalRun(Code& c, uint16_t output, uint32_t table, uint32_t first, uint32_t last) {
    if (last < first || last == UINT32_MAX) return;
    const BuiltinTables& tables = c.tables();
    const ProcedureStore& store = tables.procedures;
    if (last - first + 1 <= 3 || last >= kByteIndexElements) {
        for (uint32_t k = first; k <= last; ++k)
            c.out(output, NewConstOperand(store.GetConstTableValue(table, k) & 0xFF));
        return;
    }
    const bool longTable = store.ConstTableLength(table) > kByteIndexElements;
    const uint16_t highByte = longTable ? longTableHighByte(tables) : 0;
    const OPERAND_RECORD t = c.temporary(), character = c.temporary();
    PushAssign(c.record(), t, NewConstOperand(static_cast<int32_t>(first)));
    const uint16_t loop = c.label();
    c.place(loop);
    if (longTable) c.op(Op::ClrF, NewRegOperand(highByte));
    c.op(Op::MovF, t);
    PushTableCall(tables, c.record(), table);
    c.op(Op::MovWF, character);
    c.f(Op::IncF, t);
    c.out(output, character);
    c.lit(Op::MovLW, static_cast<int32_t>(last + 1));
    c.op(Op::SubWF, t);
    c.statusBit(Op::BTFSS, kZeroBit);
    c.jump(loop);
}

bool isFloat(const BuiltinTables& tables, const OPERAND_RECORD& operand) {
    return tables.types.ResolveTypeChain(operand.type) == type_code::Float;
}

// The bytes a value of the argument takes: a constant the fewest that hold it.
int argumentBytes(const BuiltinTables& tables, const OPERAND_RECORD& argument) {
    if (argument.kind == ok::Const) {
        const int64_t v = argument.value;
        if (v >= -128 && v <= 255) return 1;
        if (v >= -32768 && v <= 65535) return 2;
        return 4;
    }
    const uint8_t size = tables.types.TypeByteSize(argument.type);
    return size <= 1 ? 1 : size == 2 ? 2 : 4;
}

// The argument as the routine's first parameter: a constant of the routine's width.
OPERAND_RECORD valueArgument(const OPERAND_RECORD& argument, int bytes) {
    if (argument.kind != ok::Const) return argument;
    const int64_t mask = bytes == 4 ? 0xFFFFFFFFLL : (1LL << (8 * bytes)) - 1;
    return NewConstOperandTyped(static_cast<int32_t>(argument.value & mask), unsignedTypeOfBytes(bytes));
}

// The flags, width, precision and letter of one % item of a format.
struct FormatField {
    int width = -1;      // -1: none given
    int precision = -1;  // -1: none given
    bool zeroFill = false;
    bool longFlag = false;
    char conversion = 0;
};

// Keeps the arguments the output calls would overwrite (W, the scratch bytes, the pointer
// registers) in temporaries of the record.
void saveVolatileArguments(const BuiltinTables& tables, EXPR_RECORD& record, std::vector<OPERAND_RECORD>& arguments,
                           size_t from, uint8_t& status) {
    for (size_t k = from; k < arguments.size(); ++k) {
        OPERAND_RECORD& a = arguments[k];
        if (IsAnyOf(a.kind, {ok::Const, ok::Var, ok::Str, ok::Lab, ok::Dyn, ok::VarAddress})) continue;
        uint16_t type = a.type;
        if (type == type_code::None || tables.types.TypeByteSize(type) == 0 || tables.types.TypeByteSize(type) > 4)
            type = type_code::Byte;
        const uint8_t p = AllocScratch(record, tables.types, type, status);
        if (status != code::NoErrors) return;
        const OPERAND_RECORD temporary = NewScratchOperandTyped(p, type);
        PushAssign(record, temporary, a);
        a = temporary;
    }
}

}  // namespace

void CompileStringArgument(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t function,
                           const OPERAND_RECORD& string, uint8_t& status) {
    try {
        const BuiltinRegisters& registers = BuiltinRegistersOf(tables);
        Code c(tables, record);
        const OPERAND_RECORD character = c.temporary();
        const uint16_t loop = c.label(), end = c.label();
        if (string.kind == ok::Str) {
            const uint32_t table = static_cast<uint32_t>(string.value);
            const bool longTable = tables.procedures.ConstTableLength(table) > kByteIndexElements;
            const uint16_t highByte = longTable ? longTableHighByte(tables) : 0;
            const TableSource start = TableSourceOf(tables, record, string);
            const uint16_t indexType = longTable ? type_code::Word : type_code::Byte;
            const uint8_t p = AllocScratch(record, tables.types, indexType, status);
            if (status != code::NoErrors) return;
            const OPERAND_RECORD index = NewScratchOperandTyped(p, indexType);
            PushAssign(record, index, start.known ? NewConstOperandTyped(start.start, indexType) : start.index);
            c.place(loop);
            if (longTable) PushAssign(record, NewRegOperand(highByte), ByteOf(index, 1));
            c.op(Op::MovF, ByteOf(index, 0));
            PushTableCall(tables, record, table);
            c.lit(Op::IorLW, 0);
            c.statusBit(Op::BTFSC, kZeroBit);
            c.jump(end);
            c.op(Op::MovWF, character);
            c.f(Op::IncF, ByteOf(index, 0));
            if (longTable) {
                c.statusBit(Op::BTFSC, kZeroBit);
                c.f(Op::IncF, ByteOf(index, 1));
            }
            c.out(function, character);
            c.jump(loop);
        } else if (BuiltinSequencesOf(tables).pointerPostIncrement() == 0) {
            if (string.kind == ok::Const) {
                status = code::ExpectingLvalue;
                return;
            }
            // Without an auto-incrementing pointer the string's place is kept in a temporary and
            // loaded into the pointer for each character (the output routine may move the pointer).
            const uint16_t pointerType = PointerTypeTo(type_code::Byte);
            const uint8_t p = AllocScratch(record, tables.types, pointerType, status);
            if (status != code::NoErrors) return;
            const OPERAND_RECORD place = NewScratchOperandTyped(p, pointerType);
            OPERAND_RECORD value = PointerValueOf(tables, string);
            if (value.kind == ok::Const) value.type = pointerType;
            PushAssign(record, place, value);
            c.place(loop);
            LoadPointer(tables, record, registers.fsr0l, place);
            c.op(Op::MovF, NewRegOperand(registers.indf0));
            c.statusBit(Op::BTFSC, kZeroBit);
            c.jump(end);
            c.op(Op::MovWF, character);
            PushOp3(record, pr_kind::Inc, place, place, NewConstOperand(1));
            c.out(function, character);
            c.jump(loop);
        } else {
            if (string.kind == ok::Const) {
                status = code::ExpectingLvalue;
                return;
            }
            // The output routine may move FSR0 (the SPRINTF output does): both bytes are kept.
            const OPERAND_RECORD savedLow = c.temporary(), savedHigh = c.temporary();
            record.fsrItem = 0;
            LoadPointer(tables, record, registers.fsr0l, PointerValueOf(tables, string));
            c.place(loop);
            c.op(Op::MovF, NewRegOperand(BuiltinSequencesOf(tables).pointerPostIncrement()));
            c.statusBit(Op::BTFSC, kZeroBit);
            c.jump(end);
            c.op(Op::MovWF, character);
            PushAssign(record, savedLow, NewRegOperand(registers.fsr0l));
            PushAssign(record, savedHigh, NewRegOperand(static_cast<uint16_t>(registers.fsr0l + 1)));
            c.out(function, character);
            PushAssign(record, NewRegOperand(registers.fsr0l), savedLow);
            PushAssign(record, NewRegOperand(static_cast<uint16_t>(registers.fsr0l + 1)), savedHigh);
            c.jump(loop);
        }
        c.place(end);
        record.fsrItem = 0;
        PushWorkingItem(record, type_code::Byte);
    } catch (const Ecerror& error) {
        tables.diagnostics.SetErrorContext(error.what());
        status = error.code();
    }
}

void CompilePrintf(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t output, size_t formatSlot,
                   std::span<const OPERAND_RECORD> given, uint8_t& status) {
    status = code::NoErrors;
    if (given.size() < formatSlot) {
        status = code::PrintfCountMismatch;
        return;
    }
    std::vector<OPERAND_RECORD> arguments(given.begin(), given.end());
    saveVolatileArguments(tables, record, arguments, formatSlot - 1, status);
    if (status != code::NoErrors) return;
    const OPERAND_RECORD format = arguments[formatSlot - 1];
    if (format.kind != ok::Str) {
        CompileStringArgument(tables, record, output, format, status);
        return;
    }
    try {
        const TableSource start = TableSourceOf(tables, record, format);
        if (!start.known) {
            status = code::PointerToConstant;
            return;
        }
        const uint32_t table = static_cast<uint32_t>(format.value);
        const ProcedureStore& store = tables.procedures;
        const uint32_t length = store.ConstTableLength(table);
        auto at = [&](uint32_t p) -> uint8_t {
            return p < length ? static_cast<uint8_t>(store.GetConstTableValue(table, p) & 0xFF) : 0;
        };
        Code c(tables, record);
        size_t next = formatSlot;  // index of the next argument to print
        uint32_t pending = static_cast<uint32_t>(start.start);
        uint32_t p = pending;
        while (true) {
            const uint8_t ch = at(p);
            if (ch == 0) {
                literalRun(c, output, table, pending, p - 1);
                break;
            }
            if (ch != '%') {
                uint32_t run = 1;
                while (at(p + run) == ch) ++run;
                if (run >= 3) {
                    literalRun(c, output, table, pending, p - 1);
                    c.repeat(output, ch, run);
                    p += run;
                    pending = p;
                } else {
                    p += run;
                }
                continue;
            }
            literalRun(c, output, table, pending, p - 1);
            uint8_t k = at(++p);
            if (k == '%') {
                c.out(output, NewConstOperand('%'));
                pending = ++p;
                continue;
            }
            FormatField field;
            if (k == '0') {
                field.zeroFill = true;
                field.width = 0;
                k = at(++p);
            }
            if (k >= '1' && k <= '9') {
                field.width = k - '0';
                k = at(++p);
                if (k >= '0' && k <= '9') {
                    field.width = 10 * field.width + (k - '0');
                    k = at(++p);
                }
            }
            if (k == '.') {
                k = at(++p);
                if (k < '0' || k > '9') {
                    status = code::PrintfFormatInvalid;
                    return;
                }
                field.precision = k - '0';
                k = at(++p);
            }
            if (k == 'l' || k == 'L') {
                field.longFlag = true;
                k = at(++p);
            }
            field.conversion = k == 'x' ? 'x' : static_cast<char>(k >= 'a' && k <= 'z' ? k - 'a' + 'A' : k);
            pending = ++p;
            if (std::string("CDIEFSUXx").find(field.conversion) == std::string::npos || field.conversion == 0) {
                status = code::PrintfFormatInvalid;
                return;
            }
            if (next >= arguments.size()) {
                status = code::PrintfCountMismatch;
                return;
            }
            const OPERAND_RECORD argument = arguments[next++];
            const int width = std::max(field.width, 0);
            switch (field.conversion) {
            case 'C':
                if (width > 1) c.repeat(output, ' ', static_cast<uint32_t>(width - 1));
                c.out(output,
                      argument.kind == ok::Const ? NewConstOperand(argument.value & 0xFF) : ByteOf(argument, 0));
                break;
            case 'S':
                CompileStringArgument(tables, record, output, argument, status);
                if (status != code::NoErrors) return;
                break;
            case 'U':
            case 'D':
            case 'I':
            case 'X':
            case 'x': {
                if (isFloat(tables, argument) || argument.kind == ok::Str) {
                    status = code::PrintfTypeInvalid;
                    return;
                }
                const bool hex = field.conversion == 'X' || field.conversion == 'x';
                int bytes = argumentBytes(tables, argument);
                if (hex) {
                    bytes = field.longFlag ? std::max(bytes, 2) : 1;
                } else if (argument.kind != ok::Const && (bytes == 1) == field.longFlag) {
                    // Without l a one-byte value, with l a wider one.
                    status = code::PrintfTypeInvalid;
                    return;
                }
                const Conversion conversion = hex                       ? Conversion::Hex
                                              : field.conversion == 'U' ? Conversion::Unsigned
                                                                        : Conversion::Signed;
                int32_t mode = width;
                if (hex) {
                    if (field.width < 0) mode = 2 * bytes;
                    if (field.conversion == 'x') mode |= kLowerCase;
                } else if (field.zeroFill) {
                    mode |= kZeroFill;
                }
                const uint16_t routine = integerRoutine(tables, output, bytes, conversion);
                OPERAND_RECORD value = valueArgument(argument, bytes);
                if (value.kind != ok::Const && tables.types.TypeByteSize(value.type) > bytes) value = ByteOf(value, 0);
                CallLibraryRoutine(tables, record, routine, value, NewNoneOperand(),
                                   NewConstOperandTyped(mode, unsignedTypeOfBytes(bytes)));
                break;
            }
            case 'E':
            case 'F': {
                if (!isFloat(tables, argument)) {
                    status = code::PrintfTypeInvalid;
                    return;
                }
                const int precision = field.precision < 0 ? 6 : field.precision;
                int integerWidth = 1;
                if (field.width >= 0) {
                    integerWidth = field.width - (precision + 1);
                    if (integerWidth <= 0 || integerWidth >= 128) integerWidth = 1;
                }
                const int32_t word = precision | (field.zeroFill ? kZeroFill : 0) | integerWidth << 8;
                CallLibraryRoutine(tables, record, floatRoutine(tables, output, field.conversion == 'F'), argument,
                                   NewNoneOperand(), NewConstOperandTyped(word, type_code::Float));
                break;
            }
            }
        }
    } catch (const Ecerror& error) {
        tables.diagnostics.SetErrorContext(error.what());
        status = error.code();
        return;
    }
    record.fsrItem = 0;
    PushWorkingItem(record, type_code::Byte);
}

}  // namespace zul::compiler
