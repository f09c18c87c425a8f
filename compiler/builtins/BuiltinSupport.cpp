// The small pieces the built-in handlers share.
#include "BuiltinSupport.h"

#include "BuiltinSequences.h"
#include "BuiltinTables.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "ItemCodes.h"
#include "SelectedPart.h"
#include "Target.h"
#include "Types.h"

namespace zul::compiler {

namespace ok = operand_kind;
using isa::Dest;
using isa::Op;
using namespace type_code;

// A returned record can still hold zero addresses for registers a core lacks: LoadPointer tests
// fsr0h and ParseUseDelay tests osccon before writing them. Test such a field before pushing code
// for it.
const BuiltinRegisters& BuiltinRegistersOf(const BuiltinTables& tables) {
    const BuiltinRegisters* registers = tables.target.partModel().builtinRegisters();
    if (registers == nullptr)
        throw Ecerror(code::InternalError, std::string("built-in functions for ") + tables.target.constants().coreName +
                                               " are not available in this compiler build");
    return *registers;
}

const BuiltinSequences& BuiltinSequencesOf(const BuiltinTables& tables) {
    const BuiltinSequences* sequences = tables.target.builtinSequences();
    if (sequences == nullptr)
        throw Ecerror(code::InternalError, std::string("built-in functions for ") + tables.target.constants().coreName +
                                               " are not available in this compiler build");
    return *sequences;
}

// SetPwmDutyHandler and ParseUseDelay call this before anything else, so the error comes before an
// item is pushed or a setting changes.
void RequirePeripheralSequences(const BuiltinTables& tables, const std::string& what) {
    const TargetConstants& core = tables.target.constants();
    if (!core.peripheralSequences)
        throw Ecerror(code::InternalError, what + " for " + core.coreName + " is not available in this compiler build");
}

uint8_t InstructionCode(const BuiltinTables& tables, isa::Op op, isa::Dest dest) {
    return InstructionCodeOf(tables.target, op, dest);
}

void PushInstruction(const BuiltinTables& tables, EXPR_RECORD& record, isa::Op op, const OPERAND_RECORD& operand,
                     isa::Dest dest) {
    PushPrInsnOp(record, InstructionCode(tables, op, dest), operand);
}

void PushBitInstruction(const BuiltinTables& tables, EXPR_RECORD& record, isa::Op op, uint16_t address, uint8_t bit) {
    // The destination stays at its default because bit instructions have no W or F choice.
    PushPrBitInsn(record, InstructionCode(tables, op), NewRegOperand(address), bit);
}

void PushBitInstruction(const BuiltinTables& tables, EXPR_RECORD& record, isa::Op op, const OPERAND_RECORD& location,
                        uint8_t bit) {
    PushPrBitInsn(record, InstructionCode(tables, op), location, bit);
}

// Carry enters the vacated bit, so a caller that wants a plain shift clears it first, as
// generateDelayLoop does, or masks the stray bits afterwards, as PushPwmDuty does.
isa::Op RotateThroughCarry(const BuiltinTables& tables, bool left) {
    return BuiltinSequencesOf(tables).rotateThroughCarry(left);
}

void PushJump(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t label) {
    PushJumpToLabel(record, ItemCodesOf(tables.target).jumpToLabel, label);
}

void PushLoopJump(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t label) {
    BuiltinSequencesOf(tables).PushLoopJump(tables, record, label);
}

void PushLabelHere(EXPR_RECORD& record, uint16_t label) {
    // The fresh item makes the label name the place after everything pushed so far, not the last
    // instruction already there.
    PushExprItem(record);
    SetItemLabel(record, label);
}

void PushNoValue(EXPR_RECORD& record) { PushWorkingItem(record, type_code::Byte); }

// The byte stays reserved until the caller hands the position to FreeScratch, as the delay
// sequences do.
uint8_t ReserveScratchByte(const BuiltinTables& tables, EXPR_RECORD& record) {
    uint8_t status = code::NoErrors;
    const uint8_t position = AllocScratch(record, tables.types, type_code::Byte, status);
    if (status != code::NoErrors) throw Ecerror(status);
    return position;
}

void PushRangeCarry(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& value, uint8_t first,
                    uint8_t span) {
    // The core's sequence receives only first and span, so the value has to be in W before it
    // starts.
    PushAssign(record, NewWOperand(), value);
    BuiltinSequencesOf(tables).PushRangeCarry(tables, record, first, span);
}

int32_t ConstantArgument(std::span<const OPERAND_RECORD> arguments, size_t slot, uint8_t error) {
    // A missing argument raises the same error as one that is not a constant, so optional slots
    // need no separate length check.
    if (slot >= arguments.size() || arguments[slot].kind != ok::Const) throw Ecerror(error);
    return arguments[slot].value;
}

bool IsLocation(const OPERAND_RECORD& operand) { return IsAnyOf(operand.kind, {ok::Var, ok::Addr, ok::Dyn}); }

OPERAND_RECORD ByteOf(const OPERAND_RECORD& operand, unsigned n) {
    OPERAND_RECORD part = operand;
    // For these kinds value is itself a slot or an address, so byte n lies n further on: address
    // 0x20 with n = 1 gives 0x21.
    if (IsAnyOf(operand.kind, {ok::Dyn, ok::Addr}))
        part.value = operand.value + static_cast<int32_t>(n);
    else
        part = OperandPart(operand, n);
    part.type = type_code::Byte;
    return part;
}

OPERAND_RECORD RegisterBitOperand(uint16_t address, uint8_t bit) {
    OPERAND_RECORD operand = NewRegOperandTyped(address, type_code::Bit);
    operand.bit = bit;
    return operand;
}

OPERAND_RECORD PointerValueOf(const BuiltinTables& tables, OPERAND_RECORD operand) {
    if (operand.kind == ok::Var) {
        Types& types = tables.types;
        const uint16_t type = types.ResolveTypeChain(operand.type);
        // Only plain variables change kind here; pointers and arrays keep theirs, and constants
        // and temporaries never reach this test.
        if (!IsPointerType(type) && !types.IsArrayType(operand.type)) {
            operand.kind = ok::VarAddress;
            operand.type = PointerToByteType;
        }
    }
    return operand;
}

void LoadPointer(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t fsrLow, const OPERAND_RECORD& pointer) {
    OPERAND_RECORD fsr = NewRegOperand(fsrLow);
    if (tables.part.PointerSize() == 2) {
        fsr.type = PointerTypeTo(Byte);
        OPERAND_RECORD value = pointer;
        // Typed as Word so that a small constant such as 0x20 is assigned as 16 bits and the high
        // FSR byte is written too.
        if (value.kind == ok::Const) value.type = Word;
        PushAssign(record, fsr, value);
    } else {
        OPERAND_RECORD value = pointer;
        // Constants and variable addresses go in as they are; any other pointer is cut to its low
        // byte, the only one an 8-bit pointer uses.
        if (value.kind != ok::Const && value.kind != ok::VarAddress) value = ByteOf(value, 0);
        PushAssign(record, fsr, value);
        if (BuiltinRegistersOf(tables).fsr0h != 0)
            PushInstruction(tables, record, Op::ClrF, NewRegOperand(static_cast<uint16_t>(fsrLow + 1)));
    }
    record.fsrItem = 0;
}

CountedLoop LoadCount(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& count, uint16_t end,
                      bool forceWide) {
    const BuiltinRegisters& registers = BuiltinRegistersOf(tables);
    const OPERAND_RECORD s2 = NewRegOperand(pseudo_register::ScratchByte1);
    const OPERAND_RECORD s3 = NewRegOperand(pseudo_register::ScratchByte2);
    CountedLoop result;
    if (count.kind == ok::Const) {
        const uint32_t n = static_cast<uint32_t>(count.value) & 0xFFFF;
        // A constant of 256 is already wide: S2 = 0 and S3 = 1, one outer pass of 256.
        result.wide = forceWide || n > 0xFF;
        PushAssign(record, s2, NewConstOperand(static_cast<int32_t>(n & 0xFF)));
        // A partial first pass counts as an outer pass. For 600 (0x258), S2 = 88 and S3 = 2 + 1 =
        // 3: 88 + 256 + 256 = 600. For 512, S2 = 0 and S3 = 2.
        if (result.wide)
            PushAssign(record, s3, NewConstOperand(static_cast<int32_t>((n >> 8) + ((n & 0xFF) != 0 ? 1 : 0))));
        return result;
    }
    result.wide = forceWide || tables.types.TypeByteSize(count.type) >= 2;
    PushAssign(record, s2, ByteOf(count, 0));
    if (result.wide) {
        PushAssign(record, s3, tables.types.TypeByteSize(count.type) < 2 ? NewConstOperand(0) : ByteOf(count, 1));
        // W becomes S2 OR S3, so Z is set only when both bytes are 0. W is lost.
        PushInstruction(tables, record, Op::MovF, s2, Dest::W);
        PushInstruction(tables, record, Op::IorWF, s3, Dest::W);
    } else {
        // Moving S2 onto itself changes nothing but sets Z from its value.
        PushInstruction(tables, record, Op::MovF, s2, Dest::F);
    }
    // BTFSC skips the jump while Z is clear, so only a count of 0 leaves for end. Without this
    // test DECFSZ would wrap 0 to 255 and run 256 passes.
    PushBitInstruction(tables, record, Op::BTFSC, registers.status, kZeroBit);
    PushJump(tables, record, end);
    if (result.wide) {
        // A low byte of 0 runs the inner loop 256 times on the first pass already.
        PushInstruction(tables, record, Op::MovF, s2, Dest::F);
        // S3 is raised only when S2 is not 0: 0x0258 gives 3 outer passes, 0x0200 stays at 2. From
        // 0xFF01 up S3 wraps to 0, which DECFSZ counts as 256 passes, still the right total.
        PushBitInstruction(tables, record, Op::BTFSS, registers.status, kZeroBit);
        PushInstruction(tables, record, Op::IncF, s3, Dest::F);
    }
    return result;
}

// The body between the loop label and this point must preserve S2, and S3 for a wide count. Pass
// the CountedLoop that LoadCount returned, since S3 is loaded only when wide is set.
void CloseCountedLoop(const BuiltinTables& tables, EXPR_RECORD& record, const CountedLoop& count, uint16_t loop) {
    PushInstruction(tables, record, Op::DecFSZ, NewRegOperand(pseudo_register::ScratchByte1), Dest::F);
    PushJump(tables, record, loop);
    // S2 is 0 on arrival here, so each further outer pass runs the inner loop 256 times without a
    // reload.
    if (count.wide) {
        PushInstruction(tables, record, Op::DecFSZ, NewRegOperand(pseudo_register::ScratchByte2), Dest::F);
        PushJump(tables, record, loop);
    }
}

}  // namespace zul::compiler
