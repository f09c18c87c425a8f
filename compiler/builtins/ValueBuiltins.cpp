// The bit, byte, value and processor-control built-ins: BIT_SET, BIT_CLEAR, BIT_TEST, SWAP,
// SHIFT_LEFT/RIGHT, ROTATE_LEFT/RIGHT, MAKE8, MAKE16, MAKE32, ABS, TOUPPER, TOLOWER, ISAMONG,
// OFFSETOFBIT, LABEL_ADDRESS, GOTO_ADDRESS, SLEEP and RESTART_WDT. Constant arguments are folded where
// the result is known at compile time. (RESET_CPU, RESTART_CAUSE, READ_BANK and WRITE_BANK are each
// core's, in its built-in set.)
#include "BuiltinHandlers.h"

#include "BuiltinSequences.h"
#include "BuiltinSupport.h"
#include "CodeLabels.h"
#include "CompileSession.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "ItemCodes.h"
#include "SelectedPart.h"
#include "Target.h"
#include "ProcedureStore.h"
#include "Types.h"

#include <array>
#include <vector>

namespace zul::compiler {

using isa::Dest;
using isa::Op;
namespace ok = operand_kind;
using namespace type_code;

namespace {

constexpr uint8_t kUpperCaseMask = 0xDF;
constexpr uint8_t kLowerCaseBit = 0x20;
constexpr int32_t kLetters = 26;
constexpr int32_t kFloatSignMask = 0x8000;
constexpr uint8_t kFloatSignBit = 7;

uint8_t sizeOf(CompileSession& session, const OPERAND_RECORD& operand) {
    return operand.kind == ok::Const ? static_cast<uint8_t>(operand.value > 0xFFFF ? 4
                                                            : operand.value > 0xFF ? 2
                                                                                   : 1)
                                     : session.types().TypeByteSize(operand.type);
}

bool isValueOperand(const OPERAND_RECORD& operand) { return IsAnyOf(operand.kind, {ok::Const, ok::Var, ok::Dyn}); }

// The W convention of a value of size bytes: W (and S4) for two, S1 to S4 for four.
void pushValueInW(EXPR_RECORD& record, const std::vector<OPERAND_RECORD>& bytesLowFirst, uint16_t type) {
    if (bytesLowFirst.size() == 2) {
        PushAssign(record, NewRegOperand(pseudo_register::ScratchByte3), bytesLowFirst[1]);
        PushAssign(record, NewWOperand(), bytesLowFirst[0]);
    } else {
        for (size_t k = 0; k < bytesLowFirst.size(); ++k)
            PushAssign(record, NewRegOperand(static_cast<uint16_t>(pseudo_register::ScratchByte0 + k)),
                       bytesLowFirst[k]);
    }
    PushWorkingItem(record, type);
}

void pushConstantResult(EXPR_RECORD& record, int32_t value) {
    PushExprItem(record);
    record.topItem().a = NewConstOperandTyped(value, TypeForConstant(value));
}

void singleInstruction(CompileSession& session, EXPR_RECORD& record, Op op) {
    PushInstruction(session, record, op);
    PushNoValue(record);
}

bool isThroughFsr0(CompileSession& session, const OPERAND_RECORD& location) {
    return location.kind == ok::Addr && location.value == BuiltinRegistersOf(session).indf0;
}

// The bit argument's byte and bit of a location; Ecerror 29 past the location's bytes. A location
// read through FSR0 has FSR0 moved on to the byte (both FSR0 bytes, with the carry).
OPERAND_RECORD bitLocation(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& location, int32_t bit) {
    if (bit < 0 || bit >= 8 * sizeOf(session, location)) throw Ecerror(code::BitCountOutOfRange);
    const unsigned k = static_cast<unsigned>(bit / 8);
    if (k != 0 && isThroughFsr0(session, location)) {
        BuiltinSequencesOf(session).PushAddToPointer(session, record, k);
        record.fsrItem = 0;
        return ByteOf(location, 0);
    }
    return ByteOf(location, k);
}

// A variable bit of a location wider than a byte addresses its bytes one by one, which a location
// read through FSR0 does not allow.
void checkByteWise(CompileSession& session, const OPERAND_RECORD& location) {
    if (sizeOf(session, location) > 1 && isThroughFsr0(session, location))
        throw Ecerror(code::InvalidBuiltinParameters, "a variable bit number of a value read through a pointer");
}

// SHIFT and ROTATE address argument: the variable itself (&Var), or a pointer held in a location.
struct ShiftTarget {
    bool direct;
    OPERAND_RECORD variable;  // direct: the variable
    unsigned bytes;
};

ShiftTarget shiftTarget(std::span<const OPERAND_RECORD> arguments) {
    if (arguments.size() < 2 || arguments[1].kind != ok::Const || arguments[1].value < 1 || arguments[1].value > 255 ||
        !IsAnyOf(arguments[0].kind, {ok::VarAddress, ok::Var, ok::Dyn}))
        throw Ecerror(code::InvalidBuiltinParameters);
    ShiftTarget target{arguments[0].kind == ok::VarAddress, arguments[0], static_cast<unsigned>(arguments[1].value)};
    if (target.direct) {
        target.variable.kind = ok::Var;
        target.variable.type = Byte;
    }
    return target;
}

void loadFsr0(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& pointer) {
    OPERAND_RECORD fsr = NewRegOperand(BuiltinRegistersOf(session).fsr0l);
    if (session.part().PointerSize() == 2) fsr.type = PointerTypeTo(Byte);
    PushAssign(record, fsr, pointer);
    record.fsrItem = 0;
}

void fileOp(CompileSession& session, EXPR_RECORD& record, Op op, const OPERAND_RECORD& file, Dest dest = Dest::F) {
    PushInstruction(session, record, op, file, dest);
}

// The core's walks through memory; internal error 36 naming `what` in a build without them.
const BuiltinSequences& builtinSequencesOf(CompileSession& session, const char* what) {
    const BuiltinSequences* sequences = session.target().builtinSequences();
    if (sequences == nullptr)
        throw Ecerror(code::InternalError, std::string(what) + " through a pointer for " +
                                               session.target().constants().coreName +
                                               " are not available in this compiler build");
    return *sequences;
}

}  // namespace

// mask := W := 1 << (n AND 7), without a loop.
static void pushBitMask(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& n,
                        const OPERAND_RECORD& mask) {
    BuiltinSequencesOf(session).PushBitMask(session, record, n, mask);
}

// W := the mask of bit n within byte k of a location (0 when n names another byte); the mask of
// the bit within its byte is in `mask`.
static void pushByteMask(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& n, unsigned k,
                         const OPERAND_RECORD& mask) {
    PushAssign(record, NewWOperand(), ByteOf(n, 0));
    PushInstruction(session, record, Op::AndLW, NewConstOperand(0xF8));
    PushInstruction(session, record, Op::XorLW, NewConstOperand(static_cast<int32_t>(8 * k)));
    PushInstruction(session, record, Op::MovLW, NewConstOperand(0));  // leaves STATUS.Z alone
    PushBitInstruction(session, record, Op::BTFSC, BuiltinRegistersOf(session).status, kZeroBit);
    fileOp(session, record, Op::MovF, mask, Dest::W);
}

// Calls each(byte k) for the bytes of a location with the mask of a variable bit n within byte k in
// W (0 for the bytes that do not hold bit n).
template <typename Each>
static void forEachMaskedByte(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& location,
                              const OPERAND_RECORD& n, Each each) {
    const unsigned size = sizeOf(session, location);
    record.fsrItem = 0;
    const uint8_t saved = ReserveScratchByte(session, record);
    const OPERAND_RECORD mask = NewScratchOperand(saved);
    pushBitMask(session, record, n, mask);
    for (unsigned k = 0; k < size; ++k) {
        pushByteMask(session, record, n, k, mask);
        each(k);
    }
    FreeScratch(record, session.types(), saved, Byte);
}

// BSF or BCF on the bit of the location; a variable bit sets or clears through its mask.
static void changeBit(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments, Op op) {
    const OPERAND_RECORD& location = arguments[0];
    if (!IsLocation(location)) throw Ecerror(code::ExpectingLvalue);
    if (arguments.size() > 1 && arguments[1].kind != ok::Const) {
        checkByteWise(session, location);
        forEachMaskedByte(session, record, location, arguments[1], [&](unsigned k) {
            if (op == Op::BCF) {
                PushInstruction(session, record, Op::XorLW, NewConstOperand(0xFF));
                fileOp(session, record, Op::AndWF, ByteOf(location, k));
            } else {
                fileOp(session, record, Op::IorWF, ByteOf(location, k));
            }
        });
        PushNoValue(record);
        return;
    }
    const int32_t bit = ConstantArgument(arguments, 1, code::MustBeConstant);
    PushBitInstruction(session, record, op, bitLocation(session, record, arguments[0], bit),
                       static_cast<uint8_t>(bit % 8));
    PushNoValue(record);
}

void BitSetHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments, uint16_t) {
    changeBit(session, record, arguments, Op::BSF);
}

void BitClearHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                     uint16_t) {
    changeBit(session, record, arguments, Op::BCF);
}

// The bit as a condition; a variable bit gives W = 1 when it is set and 0 when it is clear.
void BitTestHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments, uint16_t) {
    if (!IsLocation(arguments[0])) throw Ecerror(code::ExpectingLvalue);
    if (arguments.size() > 1 && arguments[1].kind != ok::Const) {
        const OPERAND_RECORD& location = arguments[0];
        checkByteWise(session, location);
        const uint8_t found = ReserveScratchByte(session, record);
        const OPERAND_RECORD seen = NewScratchOperand(found);
        // `seen` collects the location's bytes under their masks.
        PushInstruction(session, record, Op::ClrF, seen);
        forEachMaskedByte(session, record, location, arguments[1], [&](unsigned k) {
            fileOp(session, record, Op::AndWF, ByteOf(location, k), Dest::W);
            fileOp(session, record, Op::IorWF, seen);
        });
        BuiltinSequencesOf(session).PushClearWSkipIfZero(session, record, seen);
        PushInstruction(session, record, Op::MovLW, NewConstOperand(1));
        FreeScratch(record, session.types(), found, Byte);
        PushNoValue(record);
        return;
    }
    const int32_t bit = ConstantArgument(arguments, 1, code::MustBeConstant);
    OPERAND_RECORD tested = bitLocation(session, record, arguments[0], bit);
    tested.type = Bit;
    tested.bit = static_cast<uint8_t>(bit % 8);
    CodeLabels& labels = session.labels();
    PushOp3(record, pr_kind::BitTest, tested, NewLabelOperand(labels.NewLabel()), NewLabelOperand(labels.NewLabel()));
}

void SwapHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments, uint16_t) {
    if (!IsLocation(arguments[0])) throw Ecerror(code::ExpectingLvalue);
    fileOp(session, record, Op::SwapF, ByteOf(arguments[0], 0));
    PushNoValue(record);
}

// SHIFT_LEFT/RIGHT(address, bytes, bit): the bit (a constant or a condition, already on the record)
// enters through the carry; the value is the bit shifted out.
void ShiftHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                  uint16_t left) {
    const ShiftTarget target = shiftTarget(arguments);
    const BuiltinRegisters& registers = BuiltinRegistersOf(session);
    const PR_ITEM in = record.topItem();
    if (in.kind == pr_kind::Nop && in.a.kind == ok::Const) {
        RemoveItem(record, record.top);
        PushBitInstruction(session, record, in.a.value != 0 ? Op::BSF : Op::BCF, registers.status, kCarryBit);
    } else if (pr_kind::IsConditionTest(in.kind)) {
        const uint16_t past = session.labels().NewLabel();
        PushBitInstruction(session, record, Op::BCF, registers.status, kCarryBit);
        SetItemLabel(record, static_cast<uint16_t>(in.b.value));
        PushJump(session, record, past);
        PushBitInstruction(session, record, Op::BSF, registers.status, kCarryBit);
        SetItemLabel(record, static_cast<uint16_t>(in.c.value));
        PushLabelHere(record, past);
    } else {
        throw Ecerror(code::InvalidBuiltinParameters);
    }
    const unsigned n = target.bytes;
    const Op rotate = RotateThroughCarry(session, left != 0);
    if (target.direct) {
        for (unsigned k = 0; k < n; ++k) fileOp(session, record, rotate, ByteOf(target.variable, left ? k : n - 1 - k));
    } else {
        loadFsr0(session, record, target.variable);
        builtinSequencesOf(session, "SHIFT_LEFT and SHIFT_RIGHT").PushShiftThroughPointer(session, record, n, left != 0);
    }
    PushExprItem(record);
    record.topItem().a = RegisterBitOperand(registers.status, kCarryBit);
}

// ROTATE_LEFT/RIGHT(address, bytes): the value rotates through itself.
void RotateHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                   uint16_t left) {
    const ShiftTarget target = shiftTarget(arguments);
    const BuiltinRegisters& registers = BuiltinRegistersOf(session);
    const unsigned n = target.bytes;
    record.fsrItem = 0;
    const Op rotate = RotateThroughCarry(session, left != 0);
    if (n == 1) {
        if (!target.direct) loadFsr0(session, record, target.variable);
        const OPERAND_RECORD byte = target.direct ? ByteOf(target.variable, 0) : NewRegOperand(registers.indf0);
        builtinSequencesOf(session, "ROTATE_LEFT and ROTATE_RIGHT").PushRotateByte(session, record, byte, left != 0);
        PushNoValue(record);
        return;
    }
    if (target.direct) {
        // The bit that leaves one end enters the carry first, then the other end.
        fileOp(session, record, rotate, ByteOf(target.variable, left ? n - 1 : 0), Dest::W);
        for (unsigned k = 0; k < n; ++k) fileOp(session, record, rotate, ByteOf(target.variable, left ? k : n - 1 - k));
        PushNoValue(record);
        return;
    }
    loadFsr0(session, record, target.variable);
    builtinSequencesOf(session, "ROTATE_LEFT and ROTATE_RIGHT").PushRotateThroughPointer(session, record, n, left != 0);
    PushNoValue(record);
}

void Make8Handler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments, uint16_t) {
    const OPERAND_RECORD& value = arguments[0];
    if (!isValueOperand(value) || value.type < Byte || value.type > SDWord || arguments[1].kind != ok::Const)
        throw Ecerror(code::InvalidBuiltinParameters);
    const int32_t n = arguments[1].value;
    if (n < 0 || n >= (value.kind == ok::Const ? 4 : sizeOf(session, value)))
        throw Ecerror(code::InvalidBuiltinParameters);
    if (value.kind == ok::Const) {
        pushConstantResult(record, static_cast<int32_t>((static_cast<uint32_t>(value.value) >> (8 * n)) & 0xFF));
        return;
    }
    PushAssign(record, NewWOperand(), ByteOf(value, static_cast<unsigned>(n)));
    PushNoValue(record);
}

void Make16Handler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments, uint16_t) {
    if (!isValueOperand(arguments[0]) || !isValueOperand(arguments[1])) throw Ecerror(code::InvalidBuiltinParameters);
    pushValueInW(record, {ByteOf(arguments[1], 0), ByteOf(arguments[0], 0)}, Word);
}

// MAKE32(values...): the bytes of the values, the first the most significant, zeros in front.
void Make32Handler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments, uint16_t) {
    std::vector<OPERAND_RECORD> mostFirst;
    for (const OPERAND_RECORD& value : arguments) {
        if (!isValueOperand(value)) throw Ecerror(code::InvalidBuiltinParameters);
        const unsigned size = sizeOf(session, value);
        for (unsigned k = size; k-- > 0;) mostFirst.push_back(ByteOf(value, k));
    }
    if (mostFirst.empty() || mostFirst.size() > 4) throw Ecerror(code::InvalidBuiltinParameters);
    while (mostFirst.size() < 4) mostFirst.insert(mostFirst.begin(), NewConstOperand(0));
    pushValueInW(record, {mostFirst[3], mostFirst[2], mostFirst[1], mostFirst[0]}, DWord);
}

// ABS(value): a signed value whose top bit is set is subtracted from 0.
void AbsHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments, uint16_t) {
    const OPERAND_RECORD& value = arguments[0];
    if (value.type == Float) {
        // The sign of a float is bit 7 of its second byte.
        if (value.kind == ok::Const) {
            PushExprItem(record);
            record.topItem().a = NewConstOperandTyped(value.value & ~kFloatSignMask, Float);
            return;
        }
        PushAssign(record, NewWOperandTyped(Float), value);
        PushBitInstruction(session, record, Op::BCF, pseudo_register::ScratchByte1, kFloatSignBit);
        PushWorkingItem(record, Float);
        return;
    }
    if (value.kind == ok::Const) {
        const int32_t folded = value.type == SByte   ? static_cast<int8_t>(value.value)
                               : value.type == SWord ? static_cast<int16_t>(value.value)
                                                     : value.value;
        pushConstantResult(record, IsSignedType(value.type) && folded < 0 ? -folded : folded);
        return;
    }
    if (!IsSignedType(value.type)) {
        PushExprItem(record);
        record.topItem().a = value;
        return;
    }
    const uint8_t size = sizeOf(session, value);
    OPERAND_RECORD sign = ByteOf(value, size - 1u);
    sign.type = Bit;
    sign.bit = 7;
    CodeLabels& labels = session.labels();
    const uint16_t positive = labels.NewLabel();
    const uint16_t negative = labels.NewLabel();
    const uint16_t done = labels.NewLabel();
    PushOp3(record, pr_kind::BitTest, sign, NewLabelOperand(positive), NewLabelOperand(negative));
    PushAssign(record, NewWOperandTyped(value.type), value);
    SetItemLabel(record, positive);
    PushJump(session, record, done);
    PushOp3(record, pr_kind::Sub, NewWOperandTyped(value.type), NewConstOperandTyped(0, value.type), value);
    SetItemLabel(record, negative);
    PushLabelHere(record, done);
    PushWorkingItem(record, value.type);
}

// TOUPPER/TOLOWER(char): in the letter range the case bit changes, other characters stay.
void CaseHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                 uint16_t upper) {
    const OPERAND_RECORD& c = arguments[0];
    const int32_t first = upper ? 'a' : 'A';
    if (c.kind == ok::Const) {
        const bool letter = c.value >= first && c.value < first + kLetters;
        pushConstantResult(record, letter ? (upper ? c.value & kUpperCaseMask : c.value | kLowerCaseBit) : c.value);
        return;
    }
    const OPERAND_RECORD byte = ByteOf(c, 0);
    // W - first below 26 leaves the carry set after SUBLW 25 (no borrow); MOVF keeps the carry.
    PushRangeCarry(session, record, byte, static_cast<uint8_t>(first), kLetters - 1);
    PushAssign(record, NewWOperand(), byte);
    PushBitInstruction(session, record, Op::BTFSC, BuiltinRegistersOf(session).status, kCarryBit);
    PushInstruction(session, record, upper ? Op::AndLW : Op::IorLW,
                    NewConstOperand(upper ? kUpperCaseMask : kLowerCaseBit));
    PushNoValue(record);
}

// LABEL_ADDRESS(label): the label's program address as a Word in W.
void LabelAddressHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                         uint16_t) {
    const ItemCodes codes = ItemCodesOf(session.target());
    PushPrInsnOp(record, codes.movphw, arguments[0]);
    PushInstruction(session, record, Op::MovWF, NewRegOperand(pseudo_register::ScratchByte3));
    PushPrInsnOp(record, codes.movplw, arguments[0]);
    PushWorkingItem(record, Word);
}

void SleepHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD>, uint16_t) {
    singleInstruction(session, record, Op::Sleep);
}

void RestartWdtHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD>, uint16_t) {
    singleInstruction(session, record, Op::ClrWdt);
}

// ISAMONG(value, "characters"): 1 when the value is one of the characters, else 0. Each run of
// consecutive codes is one test: an equality for a single code, a range test for a longer run.
void IsAmongHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments, uint16_t) {
    if (arguments.size() < 2 || arguments[1].kind != ok::Str) throw Ecerror(code::CharacterConstantIncorrect);
    const ProcedureStore& store = session.procedures();
    const uint32_t table = static_cast<uint32_t>(arguments[1].value);
    const uint32_t length = store.ConstTableLength(table);
    std::array<bool, 256> member{};
    for (uint32_t k = 0; k < length; ++k) {
        const uint16_t c = store.GetConstTableValue(table, k) & 0xFF;
        if (c == 0) break;
        member[c] = true;
    }
    const OPERAND_RECORD& value = arguments[0];
    if (value.kind == ok::Const) {
        pushConstantResult(record,
                           value.value >= 0 && value.value < 256 && member[static_cast<size_t>(value.value)] ? 1 : 0);
        return;
    }
    if (!IsAnyOf(value.kind, {ok::Var, ok::Dyn, ok::Addr})) throw Ecerror(code::InvalidBuiltinParameters);
    const uint8_t position = ReserveScratchByte(session, record);
    const OPERAND_RECORD found = NewScratchOperand(position);
    const uint16_t statusRegister = BuiltinRegistersOf(session).status;
    const OPERAND_RECORD low = ByteOf(value, 0);
    record.fsrItem = 0;
    PushInstruction(session, record, Op::ClrF, found);
    for (unsigned first = 1; first < 256; ++first) {
        if (!member[first]) continue;
        unsigned last = first;
        while (last + 1 < 256 && member[last + 1]) ++last;
        if (first == last) {
            PushAssign(record, NewWOperand(), low);
            PushInstruction(session, record, Op::XorLW, NewConstOperand(static_cast<int32_t>(first)));
            PushBitInstruction(session, record, Op::BTFSC, statusRegister, kZeroBit);
        } else {
            PushRangeCarry(session, record, low, static_cast<uint8_t>(first), static_cast<uint8_t>(last - first));
            PushBitInstruction(session, record, Op::BTFSC, statusRegister, kCarryBit);
        }
        PushBitInstruction(session, record, Op::BSF, found, 0);
        first = last;
    }
    // A wider value matches only when its upper bytes are 0.
    for (unsigned k = 1; k < sizeOf(session, value); ++k) {
        PushAssign(record, NewWOperand(), ByteOf(value, k));
        PushBitInstruction(session, record, Op::BTFSS, statusRegister, kZeroBit);
        PushInstruction(session, record, Op::ClrF, found);
    }
    PushAssign(record, NewWOperand(), found);
    FreeScratch(record, session.types(), position, Byte);
    PushNoValue(record);
}

// OFFSETOFBIT(structure, member): the member's bit offset in the structure, a constant.
void OffsetOfBitHandler(CompileSession&, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments, uint16_t) {
    if (arguments.empty() || arguments[0].kind != ok::Var) throw Ecerror(code::ExpectingStructure);
    if (arguments.size() < 2 || arguments[1].kind != ok::Const) throw Ecerror(code::NotAMember);
    pushConstantResult(record, arguments[1].value);
}

// GOTO_ADDRESS(address): a jump to a program address (in bytes) known at run time: PCLATU and
// PCLATH take its upper bytes, then the write of PCL jumps.
void GotoAddressHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                        uint16_t) {
    const OPERAND_RECORD& address = arguments[0];
    if (!isValueOperand(address) && address.kind != ok::Addr) throw Ecerror(code::InvalidBuiltinParameters);
    const unsigned size = sizeOf(session, address);
    record.fsrItem = 0;
    BuiltinSequencesOf(session).PushComputedJump(session, record, address, size);
    PushNoValue(record);
}

}  // namespace zul::compiler
