// The PIC18 generators of the processor built-ins the cores write each in their own way:
// RESTART_CAUSE (RCON), READ_BANK and WRITE_BANK (through FSR1), SETUP_OSCILLATOR (OSCCON), and the
// refusal of the direct LCD driver's built-ins, whose registers no PIC18 part has.
#include "Pic18Builtins.h"
#include "Pic18BuiltinSequences.h"

#include "BuiltinSupport.h"
#include "BuiltinTables.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "PartModelRules.h"
#include "SelectedPart.h"

#include <string>

namespace zul::compiler {

namespace ok = operand_kind;

namespace {

constexpr uint8_t kPic18RestartCauseMask = 0x0E;  // RCON: RI, TO and PD
constexpr uint8_t kPic18RconPowerOnBit = 1;       // RCON: POR
constexpr uint8_t kPic18OscillatorJustTune = 6;   // the internal-oscillator kind that has only OSCTUNE

// The address of a constant place in READ_BANK/WRITE_BANK's bank.
OPERAND_RECORD pic18BankPlace(const BuiltinTables& tables, int32_t bank, int32_t offset) {
    return NewRegOperand(static_cast<uint16_t>(256 * bank + offset + tables.part.BankAddressOffset(bank)));
}

// The LCD sequences address the 14-bit core's LCD registers (with STATUS bit 7 for the upper
// bank); on a PIC18 part they would write RAM.
[[noreturn]] void pic18RefuseLcd(const char* builtin) {
    throw Ecerror(code::InvalidBuiltinParameters,
                  std::string(builtin) + " drives the 14-bit core's LCD registers, which a PIC18 part does not have");
}

}  // namespace

// READ_BANK(bank, offset) and WRITE_BANK(bank, offset, value): a constant place is addressed
// directly, any other through FSR1.
void Pic18ReadBankHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                          uint16_t) {
    const int32_t bank = ConstantArgument(arguments, 0, code::NumericExpressionExpected);
    if (arguments[1].kind == ok::Const) {
        PushAssign(record, NewWOperand(), pic18BankPlace(tables, bank, arguments[1].value));
    } else {
        PushAssign(record, NewRegOperand(kPic18Fsr1.low), ByteOf(arguments[1], 0));
        PushAssign(record, NewRegOperand(kPic18Fsr1.high), NewConstOperand(bank));
        PushAssign(record, NewWOperand(), NewRegOperand(kPic18Fsr1.indirect));
    }
    PushNoValue(record);
}

void Pic18WriteBankHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                           uint16_t) {
    const int32_t bank = ConstantArgument(arguments, 0, code::NumericExpressionExpected);
    if (arguments[1].kind == ok::Const) {
        PushAssign(record, NewWOperand(), ByteOf(arguments[2], 0));
        PushInstruction(tables, record, isa::Op::MovWF, pic18BankPlace(tables, bank, arguments[1].value));
    } else {
        PushAssign(record, NewRegOperand(kPic18Fsr1.low), ByteOf(arguments[1], 0));
        PushAssign(record, NewRegOperand(kPic18Fsr1.high), NewConstOperand(bank));
        PushAssign(record, NewRegOperand(kPic18Fsr1.indirect), ByteOf(arguments[2], 0));
    }
    PushNoValue(record);
}

// RESTART_CAUSE(): RCON's reset-cause bits; RCON bit 1 is cleared after the read.
void Pic18RestartCauseHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD>,
                              uint16_t) {
    const uint16_t rcon = BuiltinRegistersOf(tables).rcon;
    PushOp3(record, pr_kind::BitAnd, NewWOperand(), NewRegOperand(rcon), NewConstOperand(kPic18RestartCauseMask));
    PushBitInstruction(tables, record, isa::Op::BCF, rcon, kPic18RconPowerOnBit);
    PushNoValue(record);
}

// SETUP_OSCILLATOR(mode [, tune]): OSCCON := mode, with the optimizer off around it; parts with
// IRCF or IDLEN bits answer OSCCON. A "just TUNE" part writes nothing. The second argument is
// accepted and not used.
void Pic18SetupOscillatorHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                                 std::span<const OPERAND_RECORD> arguments, uint16_t) {
    const uint8_t type = tables.part.InternalOscillatorType();
    const uint16_t osccon = BuiltinRegistersOf(tables).osccon;
    PushCodeGenState(record, 6, 1);
    if (type != kPic18OscillatorJustTune) {
        PushAssign(record, NewRegOperand(osccon), ByteOf(arguments[0], 0));
        if (type > 1) PushAssign(record, NewWOperand(), NewRegOperand(osccon));
    }
    PushCodeGenState(record, 6, 0);
    PushNoValue(record);
}

void Pic18SetupLcdHandler(const BuiltinTables&, EXPR_RECORD&, std::span<const OPERAND_RECORD>, uint16_t) {
    pic18RefuseLcd("SETUP_LCD");
}
void Pic18LcdLoadHandler(const BuiltinTables&, EXPR_RECORD&, std::span<const OPERAND_RECORD>, uint16_t) {
    pic18RefuseLcd("LCD_LOAD");
}
void Pic18LcdSymbolHandler(const BuiltinTables&, EXPR_RECORD&, std::span<const OPERAND_RECORD>, uint16_t) {
    pic18RefuseLcd("LCD_SYMBOL");
}

}  // namespace zul::compiler
