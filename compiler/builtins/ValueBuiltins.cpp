// The bit, byte, value and processor-control built-ins: BIT_SET, BIT_CLEAR, BIT_TEST, SWAP,
// SHIFT_LEFT/RIGHT, ROTATE_LEFT/RIGHT, MAKE8, MAKE16, MAKE32, ABS, TOUPPER, TOLOWER, ISAMONG,
// OFFSETOFBIT, LABEL_ADDRESS, GOTO_ADDRESS, SLEEP and RESTART_WDT. Constant arguments are folded where
// the result is known at compile time. (RESET_CPU, RESTART_CAUSE, READ_BANK and WRITE_BANK are each
// core's, in its built-in set.)
#include "BuiltinHandlers.h"

#include "BuiltinSequences.h"
#include "BuiltinSupport.h"
#include "CodeLabels.h"
#include "BuiltinTables.h"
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

uint8_t sizeOf(const BuiltinTables& tables, const OPERAND_RECORD& operand) {
    return operand.kind == ok::Const ? static_cast<uint8_t>(operand.value > 0xFFFF ? 4
                                                            : operand.value > 0xFF ? 2
                                                                                   : 1)
                                     : tables.types.TypeByteSize(operand.type);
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

void singleInstruction(const BuiltinTables& tables, EXPR_RECORD& record, Op op) {
    PushInstruction(tables, record, op);
    PushNoValue(record);
}

bool isThroughFsr0(const BuiltinTables& tables, const OPERAND_RECORD& location) {
    return location.kind == ok::Addr && location.value == BuiltinRegistersOf(tables).indf0;
}

// The bit argument's byte and bit of a location; Ecerror 29 past the location's bytes. A location
// read through FSR0 has FSR0 moved on to the byte (both FSR0 bytes, with the carry).
OPERAND_RECORD bitLocation(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& location,
                           int32_t bit) {
    if (bit < 0 || bit >= 8 * sizeOf(tables, location)) throw Ecerror(code::BitCountOutOfRange);
    const unsigned k = static_cast<unsigned>(bit / 8);
    if (k != 0 && isThroughFsr0(tables, location)) {
        BuiltinSequencesOf(tables).PushAddToPointer(tables, record, k);
        record.fsrItem = 0;
        return ByteOf(location, 0);
    }
    return ByteOf(location, k);
}

// A variable bit of a location wider than a byte addresses its bytes one by one, which a location
// read through FSR0 does not allow.
void checkByteWise(const BuiltinTables& tables, const OPERAND_RECORD& location) {
    if (sizeOf(tables, location) > 1 && isThroughFsr0(tables, location))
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

void loadFsr0(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& pointer) {
    OPERAND_RECORD fsr = NewRegOperand(BuiltinRegistersOf(tables).fsr0l);
    if (tables.part.PointerSize() == 2) fsr.type = PointerTypeTo(Byte);
    PushAssign(record, fsr, pointer);
    record.fsrItem = 0;
}

void fileOp(const BuiltinTables& tables, EXPR_RECORD& record, Op op, const OPERAND_RECORD& file, Dest dest = Dest::F) {
    PushInstruction(tables, record, op, file, dest);
}

// The core's walks through memory; internal error 36 naming `what` in a build without them.
const BuiltinSequences& builtinSequencesOf(const BuiltinTables& tables, const char* what) {
    const BuiltinSequences* sequences = tables.target.builtinSequences();
    if (sequences == nullptr)
        throw Ecerror(code::InternalError, std::string(what) + " through a pointer for " +
                                               tables.target.constants().coreName +
                                               " are not available in this compiler build");
    return *sequences;
}

}  // namespace

// mask := W := 1 << (n AND 7), without a loop.
static void pushBitMask(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& n,
                        const OPERAND_RECORD& mask) {
    BuiltinSequencesOf(tables).PushBitMask(tables, record, n, mask);
}

// W := the mask of bit n within byte k of a location (0 when n names another byte); the mask of
// the bit within its byte is in `mask`.
static void pushByteMask(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& n, unsigned k,
                         const OPERAND_RECORD& mask) {
    PushAssign(record, NewWOperand(), ByteOf(n, 0));
    PushInstruction(tables, record, Op::AndLW, NewConstOperand(0xF8));
    PushInstruction(tables, record, Op::XorLW, NewConstOperand(static_cast<int32_t>(8 * k)));
    PushInstruction(tables, record, Op::MovLW, NewConstOperand(0));  // leaves STATUS.Z alone
    PushBitInstruction(tables, record, Op::BTFSC, BuiltinRegistersOf(tables).status, kZeroBit);
    fileOp(tables, record, Op::MovF, mask, Dest::W);
}

// Calls each(byte k) for the bytes of a location with the mask of a variable bit n within byte k in
// W (0 for the bytes that do not hold bit n).
template <typename Each>
static void forEachMaskedByte(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& location,
                              const OPERAND_RECORD& n, Each each) {
    const unsigned size = sizeOf(tables, location);
    record.fsrItem = 0;
    const uint8_t saved = ReserveScratchByte(tables, record);
    const OPERAND_RECORD mask = NewScratchOperand(saved);
    pushBitMask(tables, record, n, mask);
    for (unsigned k = 0; k < size; ++k) {
        pushByteMask(tables, record, n, k, mask);
        each(k);
    }
    FreeScratch(record, tables.types, saved, Byte);
}

// BSF or BCF on the bit of the location; a variable bit sets or clears through its mask.
static void changeBit(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                      Op op) {
    const OPERAND_RECORD& location = arguments[0];
    if (!IsLocation(location)) throw Ecerror(code::ExpectingLvalue);
    if (arguments.size() > 1 && arguments[1].kind != ok::Const) {
        checkByteWise(tables, location);
        forEachMaskedByte(tables, record, location, arguments[1], [&](unsigned k) {
            if (op == Op::BCF) {
                PushInstruction(tables, record, Op::XorLW, NewConstOperand(0xFF));
                fileOp(tables, record, Op::AndWF, ByteOf(location, k));
            } else {
                fileOp(tables, record, Op::IorWF, ByteOf(location, k));
            }
        });
        PushNoValue(record);
        return;
    }
    const int32_t bit = ConstantArgument(arguments, 1, code::MustBeConstant);
    PushBitInstruction(tables, record, op, bitLocation(tables, record, arguments[0], bit),
                       static_cast<uint8_t>(bit % 8));
    PushNoValue(record);
}

void BitSetHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                   uint16_t) {
    changeBit(tables, record, arguments, Op::BSF);
}

void BitClearHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                     uint16_t) {
    changeBit(tables, record, arguments, Op::BCF);
}

// The bit as a condition; a variable bit gives W = 1 when it is set and 0 when it is clear.
void BitTestHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                    uint16_t) {
    if (!IsLocation(arguments[0])) throw Ecerror(code::ExpectingLvalue);
    if (arguments.size() > 1 && arguments[1].kind != ok::Const) {
        const OPERAND_RECORD& location = arguments[0];
        checkByteWise(tables, location);
        const uint8_t found = ReserveScratchByte(tables, record);
        const OPERAND_RECORD seen = NewScratchOperand(found);
        // `seen` collects the location's bytes under their masks.
        PushInstruction(tables, record, Op::ClrF, seen);
        forEachMaskedByte(tables, record, location, arguments[1], [&](unsigned k) {
            fileOp(tables, record, Op::AndWF, ByteOf(location, k), Dest::W);
            fileOp(tables, record, Op::IorWF, seen);
        });
        BuiltinSequencesOf(tables).PushClearWSkipIfZero(tables, record, seen);
        PushInstruction(tables, record, Op::MovLW, NewConstOperand(1));
        FreeScratch(record, tables.types, found, Byte);
        PushNoValue(record);
        return;
    }
    const int32_t bit = ConstantArgument(arguments, 1, code::MustBeConstant);
    OPERAND_RECORD tested = bitLocation(tables, record, arguments[0], bit);
    tested.type = Bit;
    tested.bit = static_cast<uint8_t>(bit % 8);
    CodeLabels& labels = tables.labels;
    PushOp3(record, pr_kind::BitTest, tested, NewLabelOperand(labels.NewLabel()), NewLabelOperand(labels.NewLabel()));
}

void SwapHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                 uint16_t) {
    if (!IsLocation(arguments[0])) throw Ecerror(code::ExpectingLvalue);
    fileOp(tables, record, Op::SwapF, ByteOf(arguments[0], 0));
    PushNoValue(record);
}

// SHIFT_LEFT/RIGHT(address, bytes, bit): the bit (a constant or a condition, already on the record)
// enters through the carry; the value is the bit shifted out.
void ShiftHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                  uint16_t left) {
    const ShiftTarget target = shiftTarget(arguments);
    const BuiltinRegisters& registers = BuiltinRegistersOf(tables);
    const PR_ITEM in = record.topItem();
    if (in.kind == pr_kind::Nop && in.a.kind == ok::Const) {
        RemoveItem(record, record.top);
        PushBitInstruction(tables, record, in.a.value != 0 ? Op::BSF : Op::BCF, registers.status, kCarryBit);
    } else if (pr_kind::IsConditionTest(in.kind)) {
        const uint16_t past = tables.labels.NewLabel();
        PushBitInstruction(tables, record, Op::BCF, registers.status, kCarryBit);
        SetItemLabel(record, static_cast<uint16_t>(in.b.value));
        PushJump(tables, record, past);
        PushBitInstruction(tables, record, Op::BSF, registers.status, kCarryBit);
        SetItemLabel(record, static_cast<uint16_t>(in.c.value));
        PushLabelHere(record, past);
    } else {
        throw Ecerror(code::InvalidBuiltinParameters);
    }
    const unsigned n = target.bytes;
    const Op rotate = RotateThroughCarry(tables, left != 0);
    if (target.direct) {
        for (unsigned k = 0; k < n; ++k) fileOp(tables, record, rotate, ByteOf(target.variable, left ? k : n - 1 - k));
    } else {
        loadFsr0(tables, record, target.variable);
        builtinSequencesOf(tables, "SHIFT_LEFT and SHIFT_RIGHT").PushShiftThroughPointer(tables, record, n, left != 0);
    }
    PushExprItem(record);
    record.topItem().a = RegisterBitOperand(registers.status, kCarryBit);
}

// ROTATE_LEFT/RIGHT(address, bytes): the value rotates through itself.
void RotateHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                   uint16_t left) {
    const ShiftTarget target = shiftTarget(arguments);
    const BuiltinRegisters& registers = BuiltinRegistersOf(tables);
    const unsigned n = target.bytes;
    record.fsrItem = 0;
    const Op rotate = RotateThroughCarry(tables, left != 0);
    if (n == 1) {
        if (!target.direct) loadFsr0(tables, record, target.variable);
        const OPERAND_RECORD byte = target.direct ? ByteOf(target.variable, 0) : NewRegOperand(registers.indf0);
        builtinSequencesOf(tables, "ROTATE_LEFT and ROTATE_RIGHT").PushRotateByte(tables, record, byte, left != 0);
        PushNoValue(record);
        return;
    }
    if (target.direct) {
        // The bit that leaves one end enters the carry first, then the other end.
        fileOp(tables, record, rotate, ByteOf(target.variable, left ? n - 1 : 0), Dest::W);
        for (unsigned k = 0; k < n; ++k) fileOp(tables, record, rotate, ByteOf(target.variable, left ? k : n - 1 - k));
        PushNoValue(record);
        return;
    }
    loadFsr0(tables, record, target.variable);
    builtinSequencesOf(tables, "ROTATE_LEFT and ROTATE_RIGHT").PushRotateThroughPointer(tables, record, n, left != 0);
    PushNoValue(record);
}

void Make8Handler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                  uint16_t) {
    const OPERAND_RECORD& value = arguments[0];
    if (!isValueOperand(value) || value.type < Byte || value.type > SDWord || arguments[1].kind != ok::Const)
        throw Ecerror(code::InvalidBuiltinParameters);
    const int32_t n = arguments[1].value;
    if (n < 0 || n >= (value.kind == ok::Const ? 4 : sizeOf(tables, value)))
        throw Ecerror(code::InvalidBuiltinParameters);
    if (value.kind == ok::Const) {
        pushConstantResult(record, static_cast<int32_t>((static_cast<uint32_t>(value.value) >> (8 * n)) & 0xFF));
        return;
    }
    PushAssign(record, NewWOperand(), ByteOf(value, static_cast<unsigned>(n)));
    PushNoValue(record);
}

void Make16Handler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                   uint16_t) {
    if (!isValueOperand(arguments[0]) || !isValueOperand(arguments[1])) throw Ecerror(code::InvalidBuiltinParameters);
    pushValueInW(record, {ByteOf(arguments[1], 0), ByteOf(arguments[0], 0)}, Word);
}

// MAKE32(values...): the bytes of the values, the first the most significant, zeros in front.
void Make32Handler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                   uint16_t) {
    std::vector<OPERAND_RECORD> mostFirst;
    for (const OPERAND_RECORD& value : arguments) {
        if (!isValueOperand(value)) throw Ecerror(code::InvalidBuiltinParameters);
        const unsigned size = sizeOf(tables, value);
        for (unsigned k = size; k-- > 0;) mostFirst.push_back(ByteOf(value, k));
    }
    if (mostFirst.empty() || mostFirst.size() > 4) throw Ecerror(code::InvalidBuiltinParameters);
    while (mostFirst.size() < 4) mostFirst.insert(mostFirst.begin(), NewConstOperand(0));
    pushValueInW(record, {mostFirst[3], mostFirst[2], mostFirst[1], mostFirst[0]}, DWord);
}

// ABS(value): a signed value whose top bit is set is subtracted from 0.
void AbsHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments, uint16_t) {
    const OPERAND_RECORD& value = arguments[0];
    if (value.type == Float) {
        // The sign of a float is bit 7 of its second byte.
        if (value.kind == ok::Const) {
            PushExprItem(record);
            record.topItem().a = NewConstOperandTyped(value.value & ~kFloatSignMask, Float);
            return;
        }
        PushAssign(record, NewWOperandTyped(Float), value);
        PushBitInstruction(tables, record, Op::BCF, pseudo_register::ScratchByte1, kFloatSignBit);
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
    const uint8_t size = sizeOf(tables, value);
    OPERAND_RECORD sign = ByteOf(value, size - 1u);
    sign.type = Bit;
    sign.bit = 7;
    CodeLabels& labels = tables.labels;
    const uint16_t positive = labels.NewLabel();
    const uint16_t negative = labels.NewLabel();
    const uint16_t done = labels.NewLabel();
    PushOp3(record, pr_kind::BitTest, sign, NewLabelOperand(positive), NewLabelOperand(negative));
    PushAssign(record, NewWOperandTyped(value.type), value);
    SetItemLabel(record, positive);
    PushJump(tables, record, done);
    PushOp3(record, pr_kind::Sub, NewWOperandTyped(value.type), NewConstOperandTyped(0, value.type), value);
    SetItemLabel(record, negative);
    PushLabelHere(record, done);
    PushWorkingItem(record, value.type);
}

// TOUPPER/TOLOWER(char): in the letter range the case bit changes, other characters stay.
void CaseHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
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
    PushRangeCarry(tables, record, byte, static_cast<uint8_t>(first), kLetters - 1);
    PushAssign(record, NewWOperand(), byte);
    PushBitInstruction(tables, record, Op::BTFSC, BuiltinRegistersOf(tables).status, kCarryBit);
    PushInstruction(tables, record, upper ? Op::AndLW : Op::IorLW,
                    NewConstOperand(upper ? kUpperCaseMask : kLowerCaseBit));
    PushNoValue(record);
}

// LABEL_ADDRESS(label): the label's program address as a Word in W.
void LabelAddressHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                         uint16_t) {
    const ItemCodes codes = ItemCodesOf(tables.target);
    PushPrInsnOp(record, codes.movphw, arguments[0]);
    PushInstruction(tables, record, Op::MovWF, NewRegOperand(pseudo_register::ScratchByte3));
    PushPrInsnOp(record, codes.movplw, arguments[0]);
    PushWorkingItem(record, Word);
}

void SleepHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD>, uint16_t) {
    singleInstruction(tables, record, Op::Sleep);
}

void RestartWdtHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD>, uint16_t) {
    singleInstruction(tables, record, Op::ClrWdt);
}

// ISAMONG(value, "characters"): 1 when the value is one of the characters, else 0. Each run of
// consecutive codes is one test: an equality for a single code, a range test for a longer run.
void IsAmongHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                    uint16_t) {
    if (arguments.size() < 2 || arguments[1].kind != ok::Str) throw Ecerror(code::CharacterConstantIncorrect);
    const ProcedureStore& store = tables.procedures;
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
    const uint8_t position = ReserveScratchByte(tables, record);
    const OPERAND_RECORD found = NewScratchOperand(position);
    const uint16_t statusRegister = BuiltinRegistersOf(tables).status;
    const OPERAND_RECORD low = ByteOf(value, 0);
    record.fsrItem = 0;
    PushInstruction(tables, record, Op::ClrF, found);
    for (unsigned first = 1; first < 256; ++first) {
        if (!member[first]) continue;
        unsigned last = first;
        while (last + 1 < 256 && member[last + 1]) ++last;
        if (first == last) {
            PushAssign(record, NewWOperand(), low);
            PushInstruction(tables, record, Op::XorLW, NewConstOperand(static_cast<int32_t>(first)));
            PushBitInstruction(tables, record, Op::BTFSC, statusRegister, kZeroBit);
        } else {
            PushRangeCarry(tables, record, low, static_cast<uint8_t>(first), static_cast<uint8_t>(last - first));
            PushBitInstruction(tables, record, Op::BTFSC, statusRegister, kCarryBit);
        }
        PushBitInstruction(tables, record, Op::BSF, found, 0);
        first = last;
    }
    // A wider value matches only when its upper bytes are 0.
    for (unsigned k = 1; k < sizeOf(tables, value); ++k) {
        PushAssign(record, NewWOperand(), ByteOf(value, k));
        PushBitInstruction(tables, record, Op::BTFSS, statusRegister, kZeroBit);
        PushInstruction(tables, record, Op::ClrF, found);
    }
    PushAssign(record, NewWOperand(), found);
    FreeScratch(record, tables.types, position, Byte);
    PushNoValue(record);
}

// OFFSETOFBIT(structure, member): the member's bit offset in the structure, a constant.
void OffsetOfBitHandler(const BuiltinTables&, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                        uint16_t) {
    if (arguments.empty() || arguments[0].kind != ok::Var) throw Ecerror(code::ExpectingStructure);
    if (arguments.size() < 2 || arguments[1].kind != ok::Const) throw Ecerror(code::NotAMember);
    pushConstantResult(record, arguments[1].value);
}

// GOTO_ADDRESS(address): a jump to a program address (in bytes) known at run time: PCLATU and
// PCLATH take its upper bytes, then the write of PCL jumps.
void GotoAddressHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                        uint16_t) {
    const OPERAND_RECORD& address = arguments[0];
    if (!isValueOperand(address) && address.kind != ok::Addr) throw Ecerror(code::InvalidBuiltinParameters);
    const unsigned size = sizeOf(tables, address);
    record.fsrItem = 0;
    BuiltinSequencesOf(tables).PushComputedJump(tables, record, address, size);
    PushNoValue(record);
}

}  // namespace zul::compiler
