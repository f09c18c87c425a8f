// The 14-bit comparator, voltage-reference, restart-cause and LCD built-ins. SETUP_COMPARATOR and
// SETUP_VREF are the shared sequences on the part's own CMCON and CVRCON (VRCON); RESTART_CAUSE
// reads STATUS's TO and PD bits and PCON's POR bit, since this core has no RCON. The LCD driver's
// segment data lie from 0x110 on, reached through FSR with IRP set; its control registers are the
// part's own (0x10F/0x10E/0x10D on the 16C92x, 0x107/0x108/0x11C on the 16F91x).
#include "Pic14Builtins.h"
#include "WordPartRegisters.h"

#include "BuiltinHandlers.h"
#include "BuiltinSupport.h"
#include "CodeLabels.h"
#include "BuiltinTables.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "SelectedPart.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;

namespace {

constexpr uint16_t kStatus = 3;
constexpr uint16_t kFsr = 4, kIndf = 0;
constexpr uint8_t kIrpBit = 7;
constexpr uint8_t kTimeOutAndPowerDown = 0x18;  // STATUS bits 4 (TO) and 3 (PD)
constexpr uint8_t kPowerOnBit = 1;              // PCON.POR: 0 after a power-on reset

void requireRegister(uint16_t address, const char* what) {
    if (address == 0) throw Ecerror(code::InvalidBuiltinParameters, std::string("the part has no ") + what);
}

OPERAND_RECORD reg(uint16_t address) { return NewRegOperand(address); }

// The part's LCD registers; error 95 on a part without the driver's registers.
const WordPartRegisters& lcdRegisters(const BuiltinTables& tables) {
    const WordPartRegisters& r = WordRegistersOrUsual(tables.part.DeviceName());
    requireRegister(r.lcddata, "LCD driver");
    return r;
}

OPERAND_RECORD scratchByte(const BuiltinTables& tables, EXPR_RECORD& record) {
    return NewScratchOperand(ReserveScratchByte(tables, record));
}

}  // namespace

void Pic14SetupComparatorHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                                 std::span<const OPERAND_RECORD> arguments, uint16_t extra) {
    requireRegister(tables.part.CmconAddress(), "comparator");
    SetupComparatorHandler(tables, record, arguments, extra);
}

void Pic14SetupVrefHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                           uint16_t extra) {
    requireRegister(tables.part.CvrconAddress(), "comparator voltage reference");
    SetupVrefHandler(tables, record, arguments, extra);
}

// RESTART_CAUSE(): STATUS's TO (bit 4) and PD (bit 3) with PCON's POR (bit 1) where the part has
// PCON; POR is set afterwards so that the next reset other than a power-on one reads 1 there.
void Pic14RestartCauseHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD>,
                              uint16_t) {
    const uint16_t pcon = WordRegistersOrUsual(tables.part.DeviceName()).pcon;
    const OPERAND_RECORD cause = NewRegOperand(pseudo_register::ScratchByte0);
    PushInstruction(tables, record, Op::MovF, NewRegOperand(kStatus));
    PushInstruction(tables, record, Op::AndLW, NewConstOperand(kTimeOutAndPowerDown));
    PushInstruction(tables, record, Op::MovWF, cause);
    if (pcon != 0) {
        PushInstruction(tables, record, Op::MovF, NewRegOperand(pcon));
        PushInstruction(tables, record, Op::AndLW, NewConstOperand(1 << kPowerOnBit));
        PushInstruction(tables, record, Op::IorWF, cause, Dest::F);
        PushBitInstruction(tables, record, Op::BSF, pcon, kPowerOnBit);
    }
    PushInstruction(tables, record, Op::MovF, cause);
    PushNoValue(record);
}

// SETUP_LCD(mode, prescale, segments): the driver's control, prescaler and segment enables.
void Pic14SetupLcdHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                          uint16_t) {
    const WordPartRegisters& r = lcdRegisters(tables);
    const int32_t mode = ConstantArgument(arguments, 0, code::NumericExpressionExpected);
    PushAssign(record, reg(r.lcdcon), NewConstOperand(mode & 0xFF));
    PushAssign(record, reg(r.lcdps), ByteOf(arguments[1], 0));
    PushAssign(record, reg(r.lcdse), ByteOf(arguments[2], 0));
    PushNoValue(record);
}

// LCD_LOAD(buffer, offset, length): length bytes from the RAM buffer (below 0x100) into the segment
// data from the offset on. A length of 0 copies nothing.
void Pic14LcdLoadHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                         uint16_t) {
    const WordPartRegisters& r = lcdRegisters(tables);
    const OPERAND_RECORD& length = arguments[2];
    if (length.kind == operand_kind::Const && (length.value & 0xFF) == 0) {
        PushNoValue(record);
        return;
    }
    record.fsrItem = 0;
    const OPERAND_RECORD from = scratchByte(tables, record);
    const OPERAND_RECORD to = scratchByte(tables, record);
    const OPERAND_RECORD s1 = NewRegOperand(pseudo_register::ScratchByte0);
    const OPERAND_RECORD s2 = NewRegOperand(pseudo_register::ScratchByte1);
    const uint16_t loop = tables.labels.NewLabel(), end = tables.labels.NewLabel();
    PushAssign(record, from, ByteOf(PointerValueOf(tables, arguments[0]), 0));
    PushOp3(record, pr_kind::Add, to, ByteOf(arguments[1], 0), NewConstOperand(r.lcddata & 0xFF));
    Pic14LoadByteCount(tables, record, s2, length, end);
    PushLabelHere(record, loop);
    PushAssign(record, reg(kFsr), from);
    PushInstruction(tables, record, Op::MovF, reg(kIndf));
    PushInstruction(tables, record, Op::MovWF, s1);
    PushAssign(record, reg(kFsr), to);
    PushBitInstruction(tables, record, Op::BSF, kStatus, kIrpBit);
    PushInstruction(tables, record, Op::MovF, s1);
    PushInstruction(tables, record, Op::MovWF, reg(kIndf));
    PushBitInstruction(tables, record, Op::BCF, kStatus, kIrpBit);
    PushInstruction(tables, record, Op::IncF, from, Dest::F);
    PushInstruction(tables, record, Op::IncF, to, Dest::F);
    PushInstruction(tables, record, Op::DecFSZ, s2, Dest::F);
    PushJump(tables, record, loop);
    PushLabelHere(record, end);
    record.fsrItem = 0;
    PushNoValue(record);
}

// LCD_SYMBOL(symbol, s7, ..., s0): segment s7 (a bit address from the first data register on) takes
// bit 7 of the symbol, s6 bit 6 and so on down to s0 and bit 0.
void Pic14LcdSymbolHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                           uint16_t) {
    const WordPartRegisters& r = lcdRegisters(tables);
    const OPERAND_RECORD s1 = NewRegOperand(pseudo_register::ScratchByte0);
    record.fsrItem = 0;
    PushAssign(record, s1, ByteOf(arguments[0], 0));
    // The segment data's bank selected once: each BCF/BSF then follows its test directly.
    PushCodeGenState(record, 1, r.lcddata / 128);
    for (size_t i = 1; i <= 8; ++i) {
        const int32_t segment = ConstantArgument(arguments, i, code::NumericExpressionExpected);
        const uint8_t bit = static_cast<uint8_t>(8 - i);
        const uint16_t address = static_cast<uint16_t>(r.lcddata + segment / 8);
        PushBitInstruction(tables, record, Op::BTFSS, s1, bit);
        PushBitInstruction(tables, record, Op::BCF, address, static_cast<uint8_t>(segment & 7));
        PushBitInstruction(tables, record, Op::BTFSC, s1, bit);
        PushBitInstruction(tables, record, Op::BSF, address, static_cast<uint8_t>(segment & 7));
    }
    PushNoValue(record);
}

}  // namespace zul::compiler
