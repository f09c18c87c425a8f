// Translated programs run in gpsim on PIC18F452 and checked against a host model of the arithmetic:
// addition, subtraction and logic, compares, shifts, increments, moves and conversions, values behind
// the pointer register (across a 256-byte boundary too), and loops; 8-, 16- and 32-bit values, signed
// and unsigned, with operands spread over the banks, at optimization levels 0, 5, 9 and 10.
#include "TranslatorHarness.h"

#include "CodeGenerator.h"
#include "Diagnostics.h"
#include "ErrorTable.h"
#include "InstructionSink.h"
#include "Translator.h"

#include "DialectArithmetic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>

namespace zul::compiler::testing {
namespace {

using namespace type_code;
namespace pk = pr_kind;

// The dialect type code with what the host model needs to know about it. A plain name such as
// "int8" is the unsigned type and "sint8" the signed one; `bytes` sets how much RAM is reserved
// and compared, and `isSigned` picks the compare kinds and the sample values.
struct TypeInfo {
    uint16_t code;
    unsigned bytes;
    bool isSigned;
    const char* name;
};

// The order is part of the contract: tests take entries by index (0 int8, 1 sint8, 2 int16, 3
// sint16, 4 int32), so a new type belongs at the end.
const TypeInfo kTypes[] = {
    {Byte, 1, false, "int8"},   {SByte, 1, true, "sint8"},  {Word, 2, false, "int16"},
    {SWord, 2, true, "sint16"}, {DWord, 4, false, "int32"}, {SDWord, 4, true, "sint32"},
};

// Eight bytes are handled apart because a shift of a 64-bit value by 64 is undefined. Two bytes
// give (1 << 16) - 1 = 0xFFFF.
uint64_t maskOf(unsigned bytes) { return bytes >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * bytes)) - 1; }
// The bytes a value leaves in RAM, as a little-endian number.
uint64_t bitsOf(int64_t value, unsigned bytes) { return static_cast<uint64_t>(value) & maskOf(bytes); }
// The dialect's result of `b op c` on two values of one type.
int64_t evaluate(dialect::Op op, const TypeInfo& type, int64_t b, int64_t c) {
    // The result is dereferenced without a test, so only operators and values for which the
    // dialect yields a result may be passed. A compare comes back as a number too, and callers
    // test it against 0.
    return dialect::Evaluate(op, {type.code, b}, {type.code, c})->value;
}

// The cast keeps the low 32 bits, so an unsigned 0xFFFFFFFF is stored as -1; the type code beside
// it tells how those bits are to be read.
OPERAND_RECORD K(int64_t value, uint16_t type) { return NewConstOperandTyped(static_cast<int32_t>(value), type); }
OPERAND_RECORD Lab(uint16_t label) { return NewLabelOperand(label); }
OPERAND_RECORD W(uint16_t type) { return NewWOperandTyped(type); }
OPERAND_RECORD None() { return NewNoneOperand(); }

// The control items these programs use: jumps to labels.
class LabelJumps : public ControlItemGenerators {
public:
    // Item kinds these programs must not contain throw, so a test that adds one by mistake stops
    // there instead of running a program with a piece left out.
    void GenFunctionItem(Translator&, uint16_t, uint32_t&) override { throw std::logic_error("no calls here"); }
    void GenGoto(Translator& translator, const ResolvedItem& item) override {
        if (item.a.kind != operand_kind::Lab) throw std::logic_error("only jumps to labels here");
        translator.sink().EmitJump(static_cast<uint16_t>(item.a.value));
    }
    void GenMachCode(Translator&, const ResolvedItem&, uint32_t&) override {
        throw std::logic_error("no machine code here");
    }
    void GenSwitch(Translator&, const ResolvedItem&, uint32_t&) override { throw std::logic_error("no switch here"); }
    void GenReturn(Translator&, const ResolvedItem&, uint32_t) override { throw std::logic_error("no return here"); }
    // This hook does nothing instead of throwing: translation may call it, and these programs ask
    // for no work there.
    void GenOptimizedBlock(Translator&, uint32_t&) override {}
};

// A program of many small cases: each case leaves its result in RAM, the program runs once, and
// every result is compared with the host model.
class SimProgram {
public:
    // The translator is given the address of the member `jumps_`, so a SimProgram has to stay
    // where it was built. The registration must also come before RunAndCheck, since the Goto items
    // of the loop tests are translated through it.
    explicit SimProgram(uint16_t level, uint8_t pointerBytes = 1) : h(level, pointerBytes) {
        h.codeGenerator().translator().SetControlItemGenerators(&jumps_);
    }

    // A data address for a value of `bytes`: the banks are used in turn (0, 1, 2, 3, 5 ...).
    uint16_t Allocate(unsigned bytes) {
        // `next_` goes on from the previous call, so neighbouring values land in different banks:
        // the first seven two-byte requests give 0x10, 0x110, 0x210, 0x90, 0x300, 0x500 and 0x400,
        // the eighth 0x12. Twelve tries visit all seven ranges at least once before giving up.
        // Nothing is ever released.
        for (int tries = 0; tries < 12; ++tries) {
            Bank& bank = banks_[next_++ % banks_.size()];
            // A value has to fit whole into what is left of the range. With the cursor at 0x6E and
            // the limit at 0x70, four bytes go on to the next range, while the two bytes left over
            // stay available for a smaller value.
            if (bank.cursor + bytes <= bank.limit) {
                const uint16_t address = bank.cursor;
                bank.cursor = static_cast<uint16_t>(bank.cursor + bytes);
                return address;
            }
        }
        throw std::runtime_error("test RAM exhausted");
    }
    OPERAND_RECORD Variable(const TypeInfo& type) { return Variable(type.code, type.bytes); }
    // `bytes` must be the width of `type`: the reservation relies on it alone, and too small a
    // number would let the next variable in that bank overlap this one. No item is added, so the
    // RAM holds no defined value until the program writes it.
    OPERAND_RECORD Variable(uint16_t type, unsigned bytes) {
        const uint16_t address = Allocate(bytes);
        const uint16_t id = h.Variable(address, type);
        addresses_[id] = address;
        return h.Var(id);
    }
    // A variable at a chosen address (outside the banks' test areas).
    OPERAND_RECORD Fixed(uint16_t address, uint16_t type) {
        // The address bypasses the bank cursors, so nothing stops it from overlapping an allocated
        // variable; the caller has to pick one that `banks_` leaves out, such as 0xFF or 0x1FE.
        const uint16_t id = h.Variable(address, type);
        addresses_[id] = address;
        return h.Var(id);
    }
    OPERAND_RECORD Initialised(const TypeInfo& type, int64_t value) {
        const OPERAND_RECORD variable = Variable(type);
        // The value is set by an item of the program itself, at the point reached so far and in
        // the current statement. When this method is called inside the argument list of an Add,
        // its move therefore lies ahead of the item being added.
        h.Add(pk::Move, variable, K(value, type.code));
        return variable;
    }
    uint16_t AddressOf(const OPERAND_RECORD& variable) const {
        // Looks up by variable identifier, which a copied operand keeps when its type, bit or
        // offset is changed; such a copy still finds the byte it lies in. An operand that did not
        // come from Variable or Fixed makes `at` throw.
        return addresses_.at(static_cast<uint16_t>(variable.value));
    }
    void Expect(const OPERAND_RECORD& variable, unsigned bytes, int64_t value, const std::string& what) {
        // Only recorded here and compared after the run, so `value` must be what the variable
        // holds at the end of the whole program, not at this point. Cutting it to `bytes` lets
        // callers pass plain host results: -120 in two bytes is expected as 0xFF88.
        checks_.push_back({AddressOf(variable), bytes, bitsOf(value, bytes), what});
    }
    void Statement() { h.NextStatement(); }

    void RunAndCheck(uint64_t cycles = 600000) {
        // Adds nothing more to the program: by now all items and expectations must be in place.
        // The ASSERTs leave only this method, so code that follows it in a test still runs after a
        // failure.
        const uint8_t status = h.Translate();
        ASSERT_EQ(status, code::NoErrors) << h.session().diagnostics().errorContext();
        const zul::testing::SimResult result = h.Run(cycles);
        // Without a register dump there are no RAM values to compare, so the simulator's own
        // output is reported instead of a row of false mismatches.
        ASSERT_TRUE(result.hasRegisterDump()) << result.simulatorOutput();
        bool failed = false;
        for (const Check& check : checks_) {
            // Four bytes are the widest value in use, so 32 bits hold the whole reading and
            // compare directly with the masked 64-bit expectation. EXPECT lets the remaining cases
            // be checked after a mismatch.
            const uint32_t got = result.ramValue(check.address, check.bytes);
            EXPECT_EQ(got, check.expected) << check.what << " at 0x" << std::hex << check.address;
            failed = failed || got != check.expected;
        }
        // A short program that went wrong is shown whole.
        const std::vector<std::string> listing = h.Listing();
        if (failed && listing.size() < 400) {
            std::ostringstream text;
            for (const std::string& line : listing) text << line << "\n";
            ADD_FAILURE() << "the program:\n" << text.str() << result.simulatorOutput();
        }
    }

    // Public because the tests add their items, labels and statements straight to the harness,
    // mixed with the helpers of this class; the order of those calls is the order of the program.
    TranslatorHarness h;

private:
    // `cursor` is the next free address and `limit` the first address past the range, so a range
    // is full when the two are equal.
    struct Bank {
        uint16_t cursor;
        uint16_t limit;
    };
    // `expected` is already cut to `bytes`; `what` names the case in the failure text, the only
    // way to tell one of hundreds of cases in a single program from another.
    struct Check {
        uint16_t address;
        unsigned bytes;
        uint64_t expected;
        std::string what;
    };
    // Bank 0 around the procedure's scratch slots (0x70 to 0x8F); the bytes at 0xF0 to 0x10F and
    // 0x1F0 to 0x20F are left for values that straddle a bank boundary.
    std::array<Bank, 7> banks_{
        {{0x10, 0x70}, {0x110, 0x1F0}, {0x210, 0x300}, {0x90, 0xF0}, {0x300, 0x400}, {0x500, 0x600}, {0x400, 0x500}}};
    // Counts the ranges tried, not the variables made: a full range that is passed over advances
    // it as well.
    size_t next_ = 0;
    std::map<uint16_t, uint16_t> addresses_;
    std::vector<Check> checks_;
    LabelJumps jumps_;
};

std::string describe(const char* what, const TypeInfo& type, int64_t b, int64_t c) {
    std::ostringstream text;
    text << what << " " << type.name << " " << b << ", " << c;
    return text.str();
}

// Values that carry, borrow and cross the sign of each width.
std::vector<std::pair<int64_t, int64_t>> valuePairs(const TypeInfo& type) {
    // The 8-bit pairs already show the idea: 200 + 100 = 300 leaves 44 with a carry out, 5 - 250
    // borrows and leaves 11, and equal values give 0 for subtraction and exclusive or.
    switch (type.bytes) {
    case 1:
        return type.isSigned ? std::vector<std::pair<int64_t, int64_t>>{{-100, 57}, {127, -128}, {-3, -3}}
                             : std::vector<std::pair<int64_t, int64_t>>{{200, 100}, {5, 250}, {0x5A, 0x5A}};
    case 2:
        // 0x1234 + 0xF0F0 carries out of both bytes and leaves 0x0324. The signed pair -256, -255
        // is 0xFF00 and 0xFF01, so only the low bytes differ.
        return type.isSigned ? std::vector<std::pair<int64_t, int64_t>>{{-30000, 1234}, {0x7FFF, -1}, {-256, -255}}
                             : std::vector<std::pair<int64_t, int64_t>>{{0xFFFF, 1}, {0x1234, 0xF0F0}, {0x100, 0x100}};
    default:
        // 0x7FFFFFFF + 1 carries through all four bytes and turns the sign; -65536 and -65535
        // share their upper three bytes and differ in the lowest alone.
        return type.isSigned ? std::vector<std::pair<int64_t, int64_t>>{{-2000000000, 123456789},
                                                                        {0x7FFFFFFF, 1},
                                                                        {-65536, -65535}}
                             : std::vector<std::pair<int64_t, int64_t>>{
                                   {0xFFFFFFFF, 2}, {0x00FF00FF, 0xFF00FF01}, {0x10000, 0x10000}};
    }
}

// The parameter is the optimization level. Each test builds one program for it, so the same
// expectations must hold whatever the level does to the code.
class Simulated : public ::testing::TestWithParam<uint16_t> {};

// --- addition, subtraction and logic ---

TEST_P(Simulated, AdditionSubtractionAndLogic) {
    SimProgram p(GetParam());
    struct Operation {
        uint8_t kind;
        const char* name;
        dialect::Op host;
    };
    const Operation operations[] = {
        {pk::Add, "+", dialect::Op::Add},  {pk::Sub, "-", dialect::Op::Sub}, {pk::BitAnd, "&", dialect::Op::And},
        {pk::BitOr, "|", dialect::Op::Or}, {pk::Xor, "^", dialect::Op::Xor},
    };
    for (const TypeInfo& type : kTypes) {
        const unsigned bytes = type.bytes;
        for (auto [b, c] : valuePairs(type)) {
            // Both sources are shared by the five operators that follow and are never set again.
            // An operation that damaged one of them would show up as wrong results in the later
            // cases.
            const OPERAND_RECORD vb = p.Initialised(type, b), vc = p.Initialised(type, c);
            for (const Operation& op : operations) {
                const int64_t expected = evaluate(op.host, type, b, c);
                const std::string what = describe(op.name, type, b, c);
                p.Statement();
                const OPERAND_RECORD a1 = p.Variable(type);
                p.h.Add(op.kind, a1, vb, vc);
                p.Expect(a1, bytes, expected, what + " (variables)");
                p.Statement();
                const OPERAND_RECORD a2 = p.Initialised(type, b);
                // Destination and first source are the same variable, the shape of `x op=
                // constant`.
                p.h.Add(op.kind, a2, a2, K(c, type.code));
                p.Expect(a2, bytes, expected, what + " (in place, constant)");
                p.Statement();
                const OPERAND_RECORD a3 = p.Variable(type);
                // With the constant first, subtraction may not swap its sources: 200 - 100 has to
                // give 100, while the swapped form would leave 156.
                p.h.Add(op.kind, a3, K(b, type.code), vc);
                p.Expect(a3, bytes, expected, what + " (constant first)");
                p.Statement();
                const OPERAND_RECORD a4 = p.Variable(type);
                // The result stays in W between two items, so the move that stores it must follow
                // directly and name the same type; another item in between could overwrite W.
                p.h.Add(op.kind, W(type.code), vb, vc);
                p.h.Add(pk::Move, a4, W(type.code));
                p.Expect(a4, bytes, expected, what + " (through W)");
                p.Statement();
                const OPERAND_RECORD a5 = p.Initialised(type, c);
                // The destination is also the second source. For a subtraction each byte of it
                // must be read before the result goes there: 5 - 250 has to leave 11 in the
                // variable that held 250.
                p.h.Add(op.kind, a5, vb, a5);
                p.Expect(a5, bytes, expected, what + " (into the second source)");
            }
        }
    }
    // Negation, and sums of narrower sources.
    for (const TypeInfo& type : kTypes) {
        for (auto [b, c] : valuePairs(type)) {
            p.Statement();
            const OPERAND_RECORD x = p.Initialised(type, b);
            // The zero is a Byte constant whatever the width of `x`, so the missing upper bytes
            // count as 0 and the borrow still has to run through all of them: 0 - 0xFFFF gives
            // 0x0001, and an int8 of 200 gives 56.
            p.h.Add(pk::Sub, x, K(0, Byte), x);
            p.Expect(x, type.bytes, -b, describe("negate", type, b, 0));
            p.Statement();
            const OPERAND_RECORD src = p.Initialised(type, c), dst = p.Variable(type);
            p.h.Add(pk::Sub, dst, K(0, Byte), src);
            p.Expect(dst, type.bytes, -c, describe("negate into", type, c, 0));
        }
    }
    const TypeInfo& int8 = kTypes[0];
    const TypeInfo& sint8 = kTypes[1];
    const TypeInfo& int16 = kTypes[2];
    const TypeInfo& sint16 = kTypes[3];
    p.Statement();
    const OPERAND_RECORD wide = p.Variable(int16);
    // The sum is formed in the width of its sources: 300 is 0x12C, of which 0x2C = 44 remains.
    // Both bytes are compared, so the upper byte must be written as 0 and the carry must not reach
    // it.
    p.h.Add(pk::Add, wide, p.Initialised(int8, 200), p.Initialised(int8, 100));
    p.Expect(wide, 2, 44, "int8 + int8 into int16 keeps 8 bits");
    p.Statement();
    const OPERAND_RECORD signedWide = p.Variable(sint16);
    // The sum -120 is 0x88 in one byte and has to arrive as 0xFF88.
    p.h.Add(pk::Add, signedWide, p.Initialised(sint8, -100), p.Initialised(sint8, -20));
    p.Expect(signedWide, 2, -120, "sint8 + sint8 into sint16 sign-fills");
    p.Statement();
    const OPERAND_RECORD minusZero = p.Variable(int16);
    p.h.Add(pk::Move, W(Word), p.Initialised(int16, 0x1234));
    // The low byte of the constant is 0, so 0x34 stays and the upper byte is 0x12 - 0x02 = 0x10. A
    // borrow wrongly taken into the upper byte would leave 0x0F34.
    p.h.Add(pk::Sub, minusZero, W(Word), K(0x200, Word));
    p.Expect(minusZero, 2, 0x1034, "W - 0x0200: nothing borrowed from the low byte");
    p.RunAndCheck();
}

// --- compares ---

class SimulatedCompares : public ::testing::TestWithParam<std::tuple<uint16_t, bool>> {};

// The types of one program: the 8- and 16-bit ones, or the 32-bit ones (a program of all of them
// would not fit the part's program memory).
TEST_P(SimulatedCompares, OfEveryWidthAndForm) {
    const auto [level, wide] = GetParam();
    SimProgram p(level);
    const TypeInfo& flagType = kTypes[0];
    // flag := 1 where control goes when the compare holds: the true label of a BIT TEST, the
    // false label of a NOT BIT TST.
    auto caseOf = [&](uint8_t kind, const OPERAND_RECORD& x, const OPERAND_RECORD& y, bool inverted, bool holds,
                      const std::string& what) {
        p.Statement();
        // The flag is cleared by an item ahead of the compare, so that nothing lies between the
        // compare and the bit test that uses its outcome.
        const OPERAND_RECORD flag = p.Initialised(flagType, 0);
        const uint16_t whenFalse = p.h.NewLabel(), whenTrue = p.h.NewLabel();
        p.h.Add(kind, None(), x, y);
        // The label for false comes first in both forms. BitTest jumps to the second one when the
        // compare holds; NotBitTest jumps to the first one then.
        p.h.Add(inverted ? pk::NotBitTest : pk::BitTest, None(), Lab(whenFalse), Lab(whenTrue));
        // This move carries the label reached when the compare holds, and the other label is
        // defined right behind it. With BitTest and a true compare control enters at `whenTrue`
        // and sets the flag; with a false one it goes to `whenFalse`, past the move, and the flag
        // stays 0.
        p.h.Add(pk::Move, flag, K(1, Byte), None(), inverted ? whenFalse : whenTrue);
        p.h.Label(inverted ? whenTrue : whenFalse);
        p.Expect(flag, 1, holds ? 1 : 0, what);
    };
    struct Relation {
        uint8_t unsignedKind, signedKind;
        const char* name;
        dialect::Op host;
    };
    const Relation relations[] = {
        {pk::Less, pk::LessSigned, "<", dialect::Op::Less},
        {pk::LessEqual, pk::LessEqualSigned, "<=", dialect::Op::LessEqual},
        {pk::Equal, pk::Equal, "==", dialect::Op::Equal},
        {pk::NotEqual, pk::NotEqual, "!=", dialect::Op::NotEqual},
    };
    for (const TypeInfo& type : kTypes) {
        // Keeps the four-byte types when `wide` is set and the narrower ones when it is not.
        if ((type.bytes == 4) != wide) continue;
        // The ends of the type's range: 127 and -128 for sint8, 0xFFFFFFFF and 0 for int32. The
        // arithmetic is done in 64 bits so that the unsigned 32-bit top stays positive.
        const int64_t top =
            type.isSigned ? (int64_t{1} << (8 * type.bytes - 1)) - 1 : static_cast<int64_t>(maskOf(type.bytes));
        const int64_t bottom = type.isSigned ? -top - 1 : 0;
        // The remainders fit one table to all widths: 200 stays 200 for int8 but becomes 72 for
        // sint8, -300 becomes -44 for sint8 and stays as it is in wider types. 0x100 becomes 0 in
        // one byte, where that pair merely repeats the last one.
        const std::pair<int64_t, int64_t> pairs[] = {
            {3, 200 % (top + 1)},
            {top, top},
            {top, bottom},
            {bottom, 1},
            {type.isSigned ? -5 : 0x81, type.isSigned ? -300 % (top + 1) : 0x80},
            {0x100 % (top + 1), 0},  // against 0: a byte of 0 below a byte that is not
            {0, 0}};
        for (auto [b, c] : pairs) {
            const OPERAND_RECORD vb = p.Initialised(type, b), vc = p.Initialised(type, c);
            for (const Relation& r : relations) {
                // Equal and NotEqual have one kind for both signs; the ordered relations need the
                // signed kind, since 0xFF is 255 in one reading and -1 in the other.
                const uint8_t kind = type.isSigned ? r.signedKind : r.unsignedKind;
                const bool holds = evaluate(r.host, type, b, c) != 0;
                const std::string what = describe(r.name, type, b, c);
                caseOf(kind, vb, vc, false, holds, what);
                caseOf(kind, vb, vc, true, holds, what + " (inverted test)");
                caseOf(kind, vb, K(c, type.code), false, holds, what + " (constant second)");
                caseOf(kind, K(b, type.code), vc, false, holds, what + " (constant first)");
                p.Statement();
                // W is loaded before caseOf runs, and caseOf opens a new statement and clears its
                // flag first. The value in W thus has to live through that clearing until the
                // compare reads it.
                p.h.Add(pk::Move, W(type.code), vb);
                caseOf(kind, W(type.code), vc, false, holds, what + " (W first)");
            }
        }
    }
    // The mixed cases below use 8- and 16-bit operands only, so the program of 32-bit types ends
    // here.
    if (wide) {
        p.RunAndCheck();
        return;
    }
    // A signed compare takes each operand as a value of its own type (the sign of an unsigned
    // operand's top byte is no sign): a non-negative constant against an unsigned value compares.
    const TypeInfo& int8 = kTypes[0];
    const TypeInfo& int16 = kTypes[2];
    // 0x8000 is the telling value: read as signed it would be -32768 and `5 < v` would fail, yet
    // the flag is expected to be 1. 0x10 is the plain case without a top bit.
    for (int64_t value : {0x10, 0x8000, 0xFFFF}) {
        const OPERAND_RECORD v = p.Initialised(int16, value);
        caseOf(pk::LessSigned, K(5, SWord), v, false, 5 < value, "5 < unsigned " + std::to_string(value));
        caseOf(pk::LessSigned, v, K(0x100, SWord), false, value < 0x100,
               "unsigned " + std::to_string(value) + " < 256");
        caseOf(pk::LessEqualSigned, v, K(-1, SWord), false, false, "unsigned <= -1");
        caseOf(pk::LessSigned, K(-1, SWord), v, false, true, "-1 < unsigned");
        // -2 is stored as 0xFFFE. Compared as bare bits it would exceed 0x10 and 0x8000, so its
        // own sign has to decide.
        const OPERAND_RECORD s = p.Initialised(kTypes[3], -2);
        caseOf(pk::LessSigned, s, v, false, true, "sint16 -2 < unsigned");
        caseOf(pk::LessSigned, v, s, false, false, "unsigned < sint16 -2");
    }
    for (int64_t value : {0x7F, 0x80, 0xFF}) {
        // For 0x80 the compare `100 <= v` must hold, as 128, where a signed reading would make it
        // -128.
        const OPERAND_RECORD v = p.Initialised(int8, value);
        caseOf(pk::LessEqualSigned, K(100, SByte), v, false, 100 <= value, "100 <= unsigned " + std::to_string(value));
        caseOf(pk::LessSigned, v, K(100, SByte), false, value < 100, "unsigned < 100");
    }
    p.RunAndCheck();
}

// --- shifts ---

class SimulatedShifts : public ::testing::TestWithParam<std::tuple<uint16_t, bool>> {};

TEST_P(SimulatedShifts, ConstantAndVariableCounts) {
    const auto [level, left] = GetParam();
    SimProgram p(level);
    const uint8_t kind = left ? pk::ShiftLeft : pk::ShiftRight;
    // The model shifts right without sign for signed types as well: a sint8 holding 0xB5 shifted
    // by 1 must give 0x5A. To the left, bits pushed out of the source are kept as far as the
    // result is wide enough.
    auto shifted = [&](uint64_t bits, unsigned n, unsigned sourceBytes, unsigned resultBytes) {
        return left ? (bits << n) & maskOf(resultBytes) : ((bits & maskOf(sourceBytes)) >> n) & maskOf(resultBytes);
    };
    const TypeInfo& int8 = kTypes[0];
    for (const TypeInfo& type : kTypes) {
        const unsigned bytes = type.bytes;
        // The top bit is set in every width, so a sign wrongly copied in from above shows in the
        // right shifts.
        const int64_t value = bytes == 1 ? 0xB5 : bytes == 2 ? 0xB5A3 : 0xB5A3C719;
        const uint64_t bits = bitsOf(value, bytes);
        for (unsigned n : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 12u, 15u, 16u, 17u, 23u, 24u, 25u, 31u}) {
            // A count equal to the width is let through: an int8 shifted by 8 and an int16 by 16
            // must come out as 0.
            if (n > 8 * bytes) continue;
            const std::string what = std::string(left ? "<< " : ">> ") + std::to_string(n) + " " + type.name;
            p.Statement();
            const OPERAND_RECORD inPlace = p.Initialised(type, value);
            p.h.Add(kind, inPlace, inPlace, K(n, Byte));
            p.Expect(inPlace, bytes, shifted(bits, n, bytes, bytes), what + " in place");
            p.Statement();
            const OPERAND_RECORD source = p.Initialised(type, value), other = p.Variable(type);
            p.h.Add(kind, other, source, K(n, Byte));
            p.Expect(other, bytes, shifted(bits, n, bytes, bytes), what + " into another");
            p.Statement();
            // The count is read from RAM at run time, and 0 is among the counts: then the value
            // has to stay as it was, with no shift done at all.
            const OPERAND_RECORD count = p.Initialised(int8, n), looped = p.Initialised(type, value);
            p.h.Add(pk::CodeGenState, None(), K(2, Byte), K(32, Byte));
            p.h.Add(kind, looped, looped, count);
            p.Expect(looped, bytes, shifted(bits, n, bytes, bytes), what + " by a variable count");
            p.Statement();
            const OPERAND_RECORD viaW = p.Variable(type);
            // Uses the `source` of the constant shift above once more, so a shift into another
            // variable that altered its source would make this case fail.
            p.h.Add(kind, W(type.code), source, K(n, Byte));
            p.h.Add(pk::Move, viaW, W(type.code));
            p.Expect(viaW, bytes, shifted(bits, n, bytes, bytes), what + " into W");
        }
    }
    // A wider destination and a narrower one.
    const TypeInfo& int16 = kTypes[2];
    const TypeInfo& int32 = kTypes[4];
    for (unsigned n : {1u, 3u, 4u, 7u, 9u}) {
        p.Statement();
        const OPERAND_RECORD wide = p.Variable(int32);
        // The destination is wider than the source, so a left shift must keep what leaves the
        // lower 16 bits: 0xC3A5 << 1 is 0x1874A. To the right the upper bytes become 0: 0xC3A5 >>
        // 1 is 0x61D2.
        p.h.Add(kind, wide, p.Initialised(int16, 0xC3A5), K(n, Byte));
        p.Expect(wide, 4, shifted(0xC3A5, n, 2, 4), "int16 shifted into int32 by " + std::to_string(n));
        p.Statement();
        const OPERAND_RECORD narrow = p.Variable(int8);
        // The shift works on the full 16-bit source before the result is cut: 0xC3A5 >> 4 is
        // 0xC3A, and 0x3A remains, with bits that came down from the upper byte.
        p.h.Add(kind, narrow, p.Initialised(int16, 0xC3A5), K(n, Byte));
        p.Expect(narrow, 1, shifted(0xC3A5, n, 2, 2) & 0xFF, "int16 shifted into int8 by " + std::to_string(n));
    }
    p.RunAndCheck(1500000);
}

// A shift made in W and combined at once into a variable (x ^= y << n, x |= x >> n): from the
// variable itself and from another one, over counts that land between bytes and on them.
TEST_P(SimulatedShifts, CombinedIntoAVariable) {
    const auto [level, left] = GetParam();
    SimProgram p(level);
    const uint8_t kind = left ? pk::ShiftLeft : pk::ShiftRight;
    for (const TypeInfo& type : kTypes) {
        const unsigned bytes = type.bytes;
        // Single bytes are left out; the counts that move whole bytes matter only for wider
        // values.
        if (bytes == 1) continue;
        const uint64_t mask = maskOf(bytes);
        const int64_t value = bytes == 2 ? 0xB5A3 : 0xB5A3C719;
        const int64_t other = bytes == 2 ? 0x80FF : 0xFF0180FF;
        for (unsigned n : {0u, 1u, 2u, 3u, 5u, 7u, 8u, 9u, 12u, 15u, 16u, 17u, 23u, 24u, 26u, 31u}) {
            if (n >= 8 * bytes) continue;
            for (const bool inPlace : {true, false}) {
                for (const bool exclusive : {true, false}) {
                    p.Statement();
                    const OPERAND_RECORD x = p.Initialised(type, value);
                    // With `inPlace`, `x` is both the value being shifted and the value combined
                    // with the result, so no byte of it may be overwritten while the shift still
                    // needs it.
                    const OPERAND_RECORD source = inPlace ? x : p.Initialised(type, other);
                    p.Statement();
                    // The shift and the combination form one statement of their own, apart from
                    // the initialising moves, so that they can be translated as a pair.
                    p.h.Add(kind, W(type.code), source, K(n, Byte));
                    // Worked in place for int16 and `<< 8`: 0xB5A3 gives 0xA300 in W; exclusive or
                    // leaves 0x16A3 in `x`, and or leaves 0xB7A3.
                    p.h.Add(exclusive ? pk::Xor : pk::BitOr, x, x, W(type.code));
                    const uint64_t from = bitsOf(inPlace ? value : other, bytes);
                    const uint64_t shifted = left ? (from << n) & mask : from >> n;
                    const uint64_t bits = bitsOf(value, bytes);
                    p.Expect(x, bytes, static_cast<int64_t>(exclusive ? bits ^ shifted : bits | shifted),
                             std::string(type.name) + (exclusive ? " ^= " : " |= ") +
                                 (inPlace ? "itself " : "another ") + (left ? "<< " : ">> ") + std::to_string(n));
                }
            }
        }
    }
    p.RunAndCheck(1500000);
}

// --- increments and decrements ---

TEST_P(Simulated, IncrementsAndDecrements) {
    SimProgram p(GetParam());
    for (const TypeInfo& type : kTypes) {
        const unsigned bytes = type.bytes;
        // 0 borrows through all bytes when counted down and -1 carries through all of them when
        // counted up. 0x1FF + 1 = 0x200 carries out of the low byte only; in one byte it wraps to
        // 0xFF, the same as -1.
        for (int64_t start : {int64_t{0}, int64_t{-1}, int64_t{0x1FF}}) {
            for (uint32_t step : {1u, 2u, 200u, 300u}) {
                // 300 does not fit a one-byte step, so the 8-bit types use 200 in its place.
                if ((bytes == 1 && step == 300) || (bytes != 1 && step == 200)) continue;
                for (uint8_t kind : {pk::Inc, pk::Dec, pk::IncPrel, pk::DecPrel}) {
                    const bool up = kind == pk::Inc || kind == pk::IncPrel;
                    // The Prel kinds change the variable and leave its value from before the step
                    // in W; the other two promise nothing about W here.
                    const bool post = kind == pk::IncPrel || kind == pk::DecPrel;
                    const int64_t value = dialect::Wrap(type.code, start);
                    const std::string what = describe(up ? "+=" : "-=", type, value, step);
                    p.Statement();
                    const OPERAND_RECORD x = p.Initialised(type, value);
                    // A step of 1 is given by leaving the operand empty. Other steps are Byte
                    // constants as long as they fit, and Word constants above 255.
                    p.h.Add(kind, x, x, step == 1 ? None() : K(step, step > 255 ? Word : Byte));
                    if (post) {
                        const OPERAND_RECORD old = p.Variable(type);
                        // Has to be the next item after the step, because W holds the old value
                        // only until something else uses it. Creating `old` just before adds no
                        // item, so it does not come between.
                        p.h.Add(pk::Move, old, W(type.code));
                        p.Expect(old, bytes, value, what + " (old value)");
                    }
                    // The unwrapped host result is enough, since Expect cuts it to the width: 0 -
                    // 1 is expected as 0xFF, 0xFFFF or 0xFFFFFFFF.
                    p.Expect(x, bytes, up ? value + step : value - step, what);
                }
            }
        }
    }
    // A 3-bit field at bit 2 of a byte whose other bits must stay.
    const OPERAND_RECORD byte = p.Initialised(kTypes[0], 0xE7);  // field 0b001
    OPERAND_RECORD field = byte;
    // The field operand is a copy that names the same variable; `type` holds the width of the
    // field and `bit` its lowest bit. The check uses the unchanged `byte`, so the neighbouring
    // bits are compared as well.
    field.type = 3;
    field.bit = 2;
    p.Statement();
    p.h.Add(pk::Inc, field, field, K(2, Byte));
    p.Expect(byte, 1, 0xE3 | (3 << 2), "3-bit field += 2");
    const OPERAND_RECORD byte2 = p.Initialised(kTypes[0], 0x03);  // field 0b000
    OPERAND_RECORD field2 = byte2;
    field2.type = 3;
    field2.bit = 2;
    p.Statement();
    const OPERAND_RECORD old = p.Variable(kTypes[0]);
    // The field goes from 0 to 7 without borrowing from bits 5 to 7, which leaves 0x1F. The old
    // value arrives in W as the plain number 0, not in its place within the byte.
    p.h.Add(pk::DecPrel, field2, field2);
    p.h.Add(pk::Move, old, W(Byte));
    p.Expect(byte2, 1, 0x03 | (7 << 2), "3-bit field -- wraps");
    p.Expect(old, 1, 0, "3-bit field -- old value");
    p.RunAndCheck();
}

// --- moves, conversions and values behind the pointer ---

TEST_P(Simulated, MovesConversionsAndPointerAccess) {
    SimProgram p(GetParam());
    // Widening moves: signed sources extend their sign into signed destinations.
    for (const TypeInfo& to : kTypes) {
        for (const TypeInfo& from : kTypes) {
            if (from.bytes >= to.bytes) continue;
            for (int64_t value : {int64_t{-2}, int64_t{0x61}}) {
                const int64_t source = dialect::Wrap(from.code, value);
                p.Statement();
                const OPERAND_RECORD dst = p.Variable(to);
                p.h.Add(pk::Move, dst, p.Initialised(from, source));
                // A plain move fills with the sign only when both sides are signed: a sint8 of -2
                // gives 0xFFFE in a sint16 but 0x00FE in an int16.
                const bool extends = from.isSigned && to.isSigned;
                const int64_t expected = extends ? source : static_cast<int64_t>(bitsOf(source, from.bytes));
                p.Expect(dst, to.bytes, expected, std::string("move ") + from.name + " into " + to.name);
                p.Statement();
                const OPERAND_RECORD viaW = p.Variable(to);
                // MoveSE goes by the source alone: a sint8 of -2 gives 0xFFFE in an int16 as well.
                // An unsigned source is still filled with zeros.
                p.h.Add(pk::MoveSE, W(to.code), p.Initialised(from, source));
                p.h.Add(pk::Move, viaW, W(to.code));
                const int64_t extended = from.isSigned ? source : expected;
                p.Expect(viaW, to.bytes, extended, std::string("move SE ") + from.name + " into W " + to.name);
            }
        }
    }
    // Complements and bits.
    for (const TypeInfo& type : kTypes) {
        p.Statement();
        const OPERAND_RECORD x = p.Initialised(type, 0x5A), y = p.Variable(type);
        // Beyond the low byte, where 0x5A becomes 0xA5, the upper bytes turn from 0x00 to 0xFF and
        // must be written too.
        p.h.Add(pk::Not, y, x);
        p.Expect(y, type.bytes, ~int64_t{0x5A}, std::string("not ") + type.name);
        p.Statement();
        const OPERAND_RECORD z = p.Initialised(type, 0x5A);
        p.h.Add(pk::Not, z, z);
        p.Expect(z, type.bytes, ~int64_t{0x5A}, std::string("not in place ") + type.name);
    }
    const TypeInfo& int8 = kTypes[0];
    const TypeInfo& int16 = kTypes[2];
    const TypeInfo& int32 = kTypes[4];
    for (int bit = 0; bit < 8; ++bit) {
        OPERAND_RECORD source = p.Initialised(int8, 0xA5);
        source.type = Bit;
        // For a bit operand `offset` carries the bit number, and kBitInOffset in `bit` marks it
        // so. The initialising move was added before this change and therefore still writes the
        // whole byte.
        source.offset = static_cast<int16_t>(bit);
        source.bit = kBitInOffset;
        p.Statement();
        const OPERAND_RECORD value = p.Variable(int16);
        // 0xA5 has bits 0, 2, 5 and 7 set. The destination has two bytes, so the result must be
        // exactly 0 or 1 with a cleared upper byte.
        p.h.Add(pk::Move, value, source);
        p.Expect(value, 2, (0xA5 >> bit) & 1, "bit " + std::to_string(bit) + " into int16");
    }
    // Make16 and make32, and byte extraction.
    p.Statement();
    const OPERAND_RECORD made = p.Variable(int32);
    const OPERAND_RECORD hi = p.Initialised(int8, 0x12), lo = p.Initialised(int8, 0x34);
    const OPERAND_RECORD third = p.Initialised(int8, 0x56), fourth = p.Initialised(int8, 0x78);
    // Two items build one 32-bit value in W: the first pair supplies the upper half 0x1234, the
    // second the lower half 0x5678, so their order matters.
    p.h.Add(pk::MovePart, W(DWord), hi, lo);
    p.h.Add(pk::MovePart, W(DWord), third, fourth);
    p.h.Add(pk::Move, made, W(DWord));
    p.Expect(made, 4, 0x12345678, "make32");
    p.Statement();
    const OPERAND_RECORD made16 = p.Variable(int16);
    p.h.Add(pk::MovePart, made16, hi, lo);
    p.Expect(made16, 2, 0x1234, "make16");

    p.RunAndCheck();
}

// Values behind the pointer register: a 16-bit value at 0xFF straddles into bank 1, a 32-bit value
// at 0x1FE into bank 2 (reached with two-byte pointers); the pointer steps as a whole.
class SimulatedPointers : public ::testing::TestWithParam<std::tuple<uint16_t, uint8_t>> {};

TEST_P(SimulatedPointers, ValuesThatStraddleABankBoundary) {
    const auto [level, pointerBytes] = GetParam();
    SimProgram p(level, pointerBytes);
    const TypeInfo& int8 = kTypes[0];
    const TypeInfo& int16 = kTypes[2];
    const TypeInfo& int32 = kTypes[4];
    // 0xFE9 is FSR0L, the low byte of the PIC18 pointer register, and 0xFEF is INDF0, through
    // which the byte it points at is accessed.
    const OPERAND_RECORD fsr = NewRegOperandTyped(0xFE9, Byte);
    auto indirect = [](uint16_t type) { return NewRegOperandTyped(0xFEF, type); };
    // With one-byte pointers only FSR0L is written, and FSR0H keeps the 0 set at the start of the
    // run. An access that steps past 0xFF must therefore step back again, or the next point(0xFF)
    // would reach 0x1FF.
    auto point = [&](uint16_t address) { p.h.Add(pk::Move, fsr, K(address, pointerBytes == 2 ? Word : Byte)); };
    const OPERAND_RECORD straddle16 = p.Fixed(0xFF, Word);
    const OPERAND_RECORD copy16 = p.Variable(int16), copy32 = p.Variable(int32), old16 = p.Variable(int16);
    p.Statement();
    p.h.Add(pk::Move, straddle16, K(0xBEEF, Word));
    p.Statement();  // *p16 += 0x1111; copy16 = *p16
    point(0xFF);
    // 0xBEEF + 0x1111 = 0xD000: the low byte at 0xFF becomes 0x00, and its carry has to reach the
    // upper byte at 0x100 although the pointer moves in between.
    p.h.Add(pk::Add, indirect(Word), indirect(Word), K(0x1111, Word));
    // The pointer is not set again, so this move relies on the addition having left it at 0xFF.
    p.h.Add(pk::Move, copy16, indirect(Word));
    p.Statement();  // old16 = (*p16)--; (*p16)--
    point(0xFF);
    // Leaves 0xD000 in W and 0xCFFF in memory; the second decrement below then makes it 0xCFFE.
    p.h.Add(pk::DecPrel, indirect(Word), indirect(Word));
    p.h.Add(pk::Move, old16, W(Word));
    p.h.Add(pk::Dec, indirect(Word), indirect(Word));
    const OPERAND_RECORD flag16 = p.Initialised(int8, 0), flagBelow = p.Initialised(int8, 0);
    p.Statement();  // if (*p16 == 0xCFFE) flag16 = 1
    const uint16_t no = p.h.NewLabel(), yes = p.h.NewLabel();
    point(0xFF);
    p.h.Add(pk::Equal, None(), indirect(Word), K(0xCFFE, Word));
    p.h.Add(pk::BitTest, None(), Lab(no), Lab(yes));
    p.h.Add(pk::Move, flag16, K(1, Byte), None(), yes);
    p.h.Label(no);
    p.Statement();  // if (*p16 < 0xD000) flagBelow = 1; then *p16 read once more
    const uint16_t notBelow = p.h.NewLabel(), below = p.h.NewLabel();
    point(0xFF);
    // 0xCFFE against 0xD001: the low byte is the larger one, 0xFE over 0x01, so the upper bytes
    // must decide.
    p.h.Add(pk::Less, None(), indirect(Word), K(0xD001, Word));
    p.h.Add(pk::BitTest, None(), Lab(notBelow), Lab(below));
    p.h.Add(pk::Move, flagBelow, K(1, Byte), None(), below);
    // Reached on both paths, by the jump when the compare fails and by falling through when it
    // holds, and again without setting the pointer. It raises the value from 0xCFFE to 0xCFFF.
    p.h.Add(pk::Inc, indirect(Word), indirect(Word), None(), notBelow);
    // t = *p16 into a temporary, then t < v, v < t, t <= v: compared where the value lies (the pointer
    // steps across 0xFF/0x100 and back). With two-byte pointers a last temporary is read again after
    // its compare: that read keeps every temporary of the procedure written.
    const OPERAND_RECORD temporary = NewScratchOperandTyped(1, Word);
    // `bound` is one below the value then in memory, 0xCFFF, so the two differ only in the lowest
    // bit and the borrow from the low byte decides. `kept` stays 0 unless the last case runs.
    const OPERAND_RECORD bound = p.Initialised(int16, 0xCFFE), kept = p.Initialised(int16, 0);
    struct InPlace {
        uint8_t kind;
        bool elementFirst;
        bool readAgain;
        bool holds;
        const char* what;
    };
    const InPlace inPlace[] = {
        {pk::Less, true, false, false, "*p16 < 0xCFFE, the element in place"},
        {pk::Less, false, false, true, "0xCFFE < *p16, the element in place"},
        {pk::LessEqual, true, false, false, "*p16 <= 0xCFFE, the element in place"},
        {pk::LessEqual, false, true, true, "0xCFFE <= *p16, the temporary read again"},
    };
    std::vector<std::pair<OPERAND_RECORD, const InPlace*>> inPlaceFlags;
    for (const InPlace& c : inPlace) {
        // Leaves the case that reads the temporary again out of the one-byte pointer runs, since
        // one such read would take the form checked at the end away from the whole procedure.
        if (c.readAgain && pointerBytes != 2) continue;
        const OPERAND_RECORD flag = p.Initialised(int8, 0);
        p.Statement();
        const uint16_t whenFalse = p.h.NewLabel(), whenTrue = p.h.NewLabel();
        point(0xFF);
        p.h.Add(pk::Move, temporary, indirect(Word));
        // The temporary stands first or second as `elementFirst` says, so the value behind the
        // pointer is tried on either side of the subtraction that makes the compare.
        p.h.Add(c.kind, W(Word), c.elementFirst ? temporary : bound, c.elementFirst ? bound : temporary);
        p.h.Add(pk::BitTest, None(), Lab(whenFalse), Lab(whenTrue));
        p.h.Add(pk::Move, flag, K(1, Byte), None(), whenTrue);
        p.h.Label(whenFalse);
        // Placed behind the false label, so the temporary is read on both outcomes of the test.
        if (c.readAgain) p.h.Add(pk::Move, kept, temporary);
        inPlaceFlags.push_back({flag, &c});
    }
    // The flags are written once each, so their expectations can be recorded together here. The
    // stored pointers refer to the local table, which outlives this loop.
    for (const auto& [flag, c] : inPlaceFlags) p.Expect(flag, 1, c->holds ? 1 : 0, c->what);
    p.Expect(kept, 2, pointerBytes == 2 ? 0xCFFF : 0, "the temporary read again after its compare");
    p.Expect(copy16, 2, 0xD000, "*p16 += 0x1111 across 0xFF/0x100");
    p.Expect(old16, 2, 0xD000, "(*p16)-- old value");
    p.Expect(flag16, 1, 1, "*p16 == 0xCFFE");
    p.Expect(flagBelow, 1, 1, "*p16 < 0xD001");
    p.Expect(straddle16, 2, 0xCFFF, "the 16-bit value at the end");
    if (pointerBytes == 2) {
        // Occupies 0x1FE to 0x201. Such an address does not fit the one-byte constant used with
        // one-byte pointers, hence the condition around this part.
        const OPERAND_RECORD straddle32 = p.Fixed(0x1FE, DWord);
        p.Statement();
        p.h.Add(pk::Move, straddle32, K(0xCAFE12FF, DWord));
        p.Statement();  // (*p32)++; copy32 = *p32
        point(0x1FE);
        // The low byte goes from 0xFF to 0x00 and carries into 0x1FF, where 0x12 becomes 0x13. The
        // copy that follows reads all four bytes and so crosses into bank 2.
        p.h.Add(pk::Inc, indirect(DWord), indirect(DWord));
        p.h.Add(pk::Move, copy32, indirect(DWord));
        p.Statement();  // *p32 -= 0x100
        point(0x1FE);
        // The constant is a Word against a 32-bit value: its upper bytes count as 0, and as its
        // low byte is 0 too, only the byte at 0x1FF changes, from 0x13 to 0x12.
        p.h.Add(pk::Sub, indirect(DWord), indirect(DWord), K(0x100, Word));
        p.Expect(copy32, 4, 0xCAFE1300, "(*p32)++ across 0x1FF/0x200");
        p.Expect(straddle32, 4, 0xCAFE1200, "*p32 -= 0x100");
    }
    p.RunAndCheck();
    // From level 7 on the element is compared where it lies unless a temporary is read again.
    const std::vector<std::string> listing = p.h.Listing();
    // Looks for the exact listing text, so a change in how the listing is written affects this
    // check too. Reading through POSTDEC0 takes the upper byte and moves the pointer back in one
    // instruction.
    const bool inPlaceForm = std::find(listing.begin(), listing.end(), "SUBWFB POSTDEC0,W") != listing.end();
    // Checked in both directions: the form must appear at levels 9 and 10 with one-byte pointers
    // and must be absent in the other runs, so the results above cover both ways of comparing.
    EXPECT_EQ(inPlaceForm, level >= 7 && pointerBytes == 1);
}

// --- loops ---

TEST_P(Simulated, LoopsOverEightSixteenAndThirtyTwoBits) {
    SimProgram p(GetParam());
    for (const TypeInfo& type : kTypes) {
        // for (i = first; i < last; i += step) sum += i;
        const bool negativeStart = type.isSigned;
        // Signed types start below 0, so that the compare and the sum pass through negative
        // values. The 8-bit bound of 90 lets `i` end at 94, or 91 when signed, within the range of
        // either type.
        const int64_t first = negativeStart ? -7 : 3, last = type.bytes == 1 ? 90 : 1000;
        const int64_t step = type.bytes == 1 ? 7 : 97;
        int64_t sum = 0;
        // The host sums in 64 bits and Expect cuts the total: for int8 the sum 585 is expected as
        // 73, so the loop's additions are meant to wrap.
        for (int64_t i = first; i < last; i += step) sum += i;
        const uint8_t less = type.isSigned ? pk::LessSigned : pk::Less;
        p.Statement();
        const OPERAND_RECORD i = p.Initialised(type, first), total = p.Initialised(type, 0);
        const uint16_t test = p.h.NewLabel(), body = p.h.NewLabel(), done = p.h.NewLabel();
        p.Statement();
        // The compare carries the label `test`, so the Goto at the end of the body comes back to
        // it and the condition is evaluated again before each pass, the first included.
        p.h.Add(less, None(), i, K(last, type.code), test);
        p.h.Add(pk::BitTest, None(), Lab(done), Lab(body));
        p.Statement();
        p.h.Add(pk::Add, total, total, i, body);
        p.h.Add(pk::Inc, i, i, K(step, Byte));
        p.h.Add(pk::Goto, Lab(test));
        p.h.Label(done);
        p.Expect(total, type.bytes, sum, std::string("sum of a for loop over ") + type.name);

        // while (x <= limit) { if (x & 1) odd++; x = x << 1 | 1; } for a count of steps
        p.Statement();
        const OPERAND_RECORD x = p.Initialised(type, 1), steps = p.Initialised(type, 0);
        // The limits stop `x` while it is still positive in the signed type: 1, 3, 7, 15, 31, 63
        // are six passes in 8 bits and end at 127; 16 bits take 14 passes and end at 32767.
        const int64_t limit = type.bytes == 1 ? 100 : type.bytes == 2 ? 20000 : 300000000;
        int64_t hostX = 1, hostSteps = 0;
        while (hostX <= limit) {
            hostSteps += 1;
            hostX = dialect::Wrap(type.code, (hostX << 1) | 1);
        }
        const uint16_t top = p.h.NewLabel(), inside = p.h.NewLabel(), out = p.h.NewLabel();
        p.h.Add(type.isSigned ? pk::LessEqualSigned : pk::LessEqual, None(), x, K(limit, type.code), top);
        p.h.Add(pk::BitTest, None(), Lab(out), Lab(inside));
        p.Statement();
        // Counts each pass, with no condition on `x`, just as the host loop does.
        p.h.Add(pk::Inc, steps, steps, None(), inside);
        p.h.Add(pk::ShiftLeft, x, x, K(1, Byte));
        p.h.Add(pk::BitOr, x, x, K(1, type.code));
        p.h.Add(pk::Goto, Lab(top));
        p.h.Label(out);
        p.Expect(steps, type.bytes, hostSteps, std::string("while loop over ") + type.name);
        p.Expect(x, type.bytes, hostX, std::string("while loop value over ") + type.name);
    }
    // Loops repeat their code, so this program gets more cycles than the default allows for
    // straight-line cases.
    p.RunAndCheck(2000000);
}

INSTANTIATE_TEST_SUITE_P(Levels, Simulated, ::testing::Values(0, 5, 9, 10),
                         [](const ::testing::TestParamInfo<uint16_t>& info) {
                             return "Level" + std::to_string(info.param);
                         });
// Four levels times two type groups make eight programs; false gives "Narrow", true "Wide".
// GoogleTest requires these names to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Levels, SimulatedCompares,
                         ::testing::Combine(::testing::Values(0, 5, 9, 10), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<uint16_t, bool>>& info) {
                             return "Level" + std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "Wide" : "Narrow");
                         });
INSTANTIATE_TEST_SUITE_P(Levels, SimulatedPointers,
                         ::testing::Combine(::testing::Values(0, 5, 9, 10), ::testing::Values(1, 2)),
                         [](const ::testing::TestParamInfo<std::tuple<uint16_t, uint8_t>>& info) {
                             // std::to_string takes the one-byte parameter as an integer, so the
                             // name ends in the digit 1 or 2.
                             return "Level" + std::to_string(std::get<0>(info.param)) + "Pointer" +
                                    std::to_string(std::get<1>(info.param));
                         });
// Both shift tests run for each level and direction, and the direction also selects the host
// model's shift.
INSTANTIATE_TEST_SUITE_P(Levels, SimulatedShifts, ::testing::Combine(::testing::Values(0, 5, 9, 10), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<uint16_t, bool>>& info) {
                             return "Level" + std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "Left" : "Right");
                         });

}  // namespace
}  // namespace zul::compiler::testing
