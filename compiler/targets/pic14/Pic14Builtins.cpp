// The 14-bit build's built-in set: the table of Pic14Builtins.h and the generators that differ from
// the shared ones (RESET_CPU, READ_BANK, WRITE_BANK).
#include "Pic14Builtins.h"

#include "BuiltinHandlers.h"
#include "BuiltinSupport.h"
#include "BuiltinTables.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "SelectedPart.h"

#include <array>
#include <string_view>

namespace zul::compiler {

using isa::Op;
namespace ok = operand_kind;

namespace {

// Supplies the shared built-in machinery with what is particular to 14-bit parts: a table of
// register addresses, a list of names to leave out, and rows that give a built-in its own
// generator and extra word. The generators written here emit no machine code directly; they push
// assignments and instructions onto the expression record in the order they are to run. The bank
// built-ins share one path: check the bank and find its base, point FSR and IRP into it, move the
// byte through INDF, then clear IRP again.
constexpr uint16_t kStatus = 3;
constexpr uint16_t kFsr = 4;
constexpr uint16_t kIndf = 0;
constexpr uint16_t kPclath = 10;
// FSR holds 8 address bits and reaches banks 0 and 1; IRP is the ninth, which adds 256.
constexpr uint8_t kIrpBit = 7;
constexpr int kBanks = 4;
constexpr int kBankBytes = 128;
constexpr uint16_t kNoBankBase = 0xFF;  // the part has no such bank

// clang-format off
const BuiltinRegisters kRegisters = {
    .status = kStatus,
    .intcon = 0x0B,
    .intcon2 = 0x81,  // OPTION_REG: bit 7 the pull-up disable, bit 6 the external edge
    .rcon = 0,
    .fsr0l = kFsr, .indf0 = kIndf,
    .pcl = 2, .pclath = kPclath,
    .sfrBase = 0,
    .sfrBaseOfZeroByte = 0x0B,  // INTCON
    .tmr1l = 0x0E, .tmr1h = 0x0F,
    .sspcon1 = 0x14, .sspstat = 0x94, .sspbuf = 0x13,  // where every 14-bit part with the port has them
    .osccon = 0x8F,
    .wpu = 0x95,
    .ioc = 0x96,
    .edgeSourceSelectsBit = false,
    .nopBeforeGlobalClear = true,
    .sspcon2 = 0x91, .sspadd = 0x93, .pir1 = 0x0C, .pir2 = 0x0D,
    .uart1 = {0x18, 0x19, 0x1A, 0x98, 0x99, 0x0C * 8 + 5, 0x0C * 8 + 4},  // RCIF, TXIF in PIR1
    .ccpconFromCcprl = 2,
};
// clang-format on

// RESET_CPU: a jump to the reset vector from any page.
void resetCpu(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD>, uint16_t) {
    // GOTO carries only 11 address bits and takes the upper ones from PCLATH, so PCLATH must be
    // zero before the jump or it would land at the start of another page.
    PushInstruction(tables, record, Op::ClrF, NewRegOperand(kPclath));
    PushInstruction(tables, record, Op::Goto, NewConstOperand(0));
    PushNoValue(record);
}

// The first address of READ_BANK/WRITE_BANK's bank: error 95 for a bank the part does not have.
uint16_t bankBase(const BuiltinTables& tables, std::span<const OPERAND_RECORD> arguments) {
    const int32_t bank = ConstantArgument(arguments, 0, code::NumericExpressionExpected);
    // Checked before the part is asked, so the lookup sees only banks 0 to 3.
    if (bank < 0 || bank >= kBanks) throw Ecerror(code::InvalidBuiltinParameters);
    const uint16_t offset = tables.part.BankAddressOffset(bank);
    // Must be tested before the mask below, which would turn 0xFF into the ordinary offset 0x7F.
    if (offset == kNoBankBase) throw Ecerror(code::InvalidBuiltinParameters);
    // The mask keeps the place within the bank, whether or not the offset carries a bank bit: for
    // bank 1, offsets 0x20 and 0xA0 both give 128 + 0x20 = 0xA0.
    return static_cast<uint16_t>(bank * kBankBytes + (offset & 0x7F));
}

// FSR := the bank's base + a run-time offset, with IRP selecting banks 2 and 3.
void pointIntoBank(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t base, const OPERAND_RECORD& offset) {
    // Only the low byte of the base fits in FSR: base 0x120 puts 0x20 plus the offset there, and
    // IRP supplies the remaining 0x100.
    PushOp3(record, pr_kind::Add, NewRegOperand(kFsr), NewConstOperand(base & 0xFF), ByteOf(offset, 0));
    // For banks 0 and 1 nothing is emitted, which relies on IRP being clear already; leaveBank
    // keeps that true.
    if (base >= 2 * kBankBytes) PushBitInstruction(tables, record, Op::BSF, kStatus, kIrpBit);
}

// Undoes pointIntoBank and must be given the same base, since both decide by it whether IRP was
// touched. An IRP left set would send later indirect accesses meant for banks 0 and 1 to banks 2
// and 3.
void leaveBank(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t base) {
    if (base >= 2 * kBankBytes) PushBitInstruction(tables, record, Op::BCF, kStatus, kIrpBit);
}

// Leaves the byte read in W. A constant offset needs no pointer, while a run-time one goes through
// FSR and INDF.
void readBank(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments, uint16_t) {
    const uint16_t base = bankBase(tables, arguments);
    if (arguments[1].kind == ok::Const) {
        // The full address is known now: base 0xA0 with offset 5 reads register 0xA5 directly.
        PushAssign(record, NewWOperand(), NewRegOperand(static_cast<uint16_t>(base + arguments[1].value)));
        PushNoValue(record);
        return;
    }
    // Reset before the code below overwrites FSR.
    record.fsrItem = 0;
    pointIntoBank(tables, record, base, arguments[1]);
    PushInstruction(tables, record, Op::MovF, NewRegOperand(kIndf), isa::Dest::W);
    // BCF does not alter W, so the byte just read survives the clearing of IRP.
    leaveBank(tables, record, base);
    PushNoValue(record);
}

// Takes the bank, the offset and the value. As in readBank, a constant offset gives a direct
// access and leaves FSR alone.
void writeBank(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments, uint16_t) {
    const uint16_t base = bankBase(tables, arguments);
    if (arguments[1].kind == ok::Const) {
        PushAssign(record, NewWOperand(), ByteOf(arguments[2], 0));
        PushInstruction(tables, record, Op::MovWF, NewRegOperand(static_cast<uint16_t>(base + arguments[1].value)));
        PushNoValue(record);
        return;
    }
    record.fsrItem = 0;
    // The value is worked out and parked in a scratch byte before FSR is set, because evaluating
    // it later could disturb the pointer, and the pointer's addition needs W.
    const OPERAND_RECORD value = NewRegOperand(pseudo_register::ScratchByte1);
    PushAssign(record, value, ByteOf(arguments[2], 0));
    pointIntoBank(tables, record, base, arguments[1]);
    // Fetched back only after FSR and IRP are ready, so W holds the value when MOVWF INDF stores
    // it.
    PushAssign(record, NewWOperand(), value);
    PushInstruction(tables, record, Op::MovWF, NewRegOperand(kIndf));
    leaveBank(tables, record, base);
    PushNoValue(record);
}

// SETUP_OSCILLATOR(x[, y]) by the internal-oscillator kind: OSCCON := x (kind "Just TUNE": OSCTUNE
// := x); "SCS/IRCF" with a second argument: OSCTUNE := y; the kinds with IRCF bits read OSCCON back.
void setupOscillator(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                     uint16_t) {
    constexpr uint16_t kOscTune = 0x90;
    // The order of these numbers matters: the read-back below takes the whole range from 2 to 5.
    constexpr uint8_t kIrcf = 2, kScsIrcf = 4, kScsIdlen = 5, kJustTune = 6;
    const uint8_t kind = tables.part.InternalOscillatorType();
    // State 6 is switched on around the register accesses and off again after the branches join,
    // so every kind leaves it at 0.
    PushCodeGenState(record, 6, 1);
    if (kind == kJustTune) {
        PushAssign(record, NewRegOperand(kOscTune), ByteOf(arguments[0], 0));
    } else {
        // Every kind except 6 comes here, including those below 2, which get this write and
        // nothing more.
        PushAssign(record, NewRegOperand(kRegisters.osccon), ByteOf(arguments[0], 0));
        // An omitted second argument may show up as a shorter list or as an operand of kind None,
        // so both are tested, the size first.
        if (kind == kScsIrcf && arguments.size() > 1 && arguments[1].kind != ok::None)
            PushAssign(record, NewRegOperand(kOscTune), ByteOf(arguments[1], 0));
        // The value read back ends in W. It comes last, so for kind 4 the OSCTUNE write cannot
        // overwrite it.
        if (kind >= kIrcf && kind <= kScsIdlen) PushAssign(record, NewWOperand(), NewRegOperand(kRegisters.osccon));
    }
    PushCodeGenState(record, 6, 0);
    PushNoValue(record);
}

// clang-format off
constexpr std::string_view kOmitted[] = {
    "GET_TIMER5", "SET_TIMER5", "SETUP_TIMER_5", "READ_EXTERNAL_MEMORY", "WRITE_EXTERNAL_MEMORY",
    "SETUP_EXTERNAL_MEMORY", "SETUP_CCP4", "SETUP_CCP5", "SET_PWM4_DUTY", "SET_PWM5_DUTY", "SETUP_POWER_PWM",
    "SETUP_POWER_PWM_PINS", "SET_POWER_PWM0_DUTY", "SET_POWER_PWM2_DUTY", "SET_POWER_PWM4_DUTY",
    "SET_POWER_PWM6_DUTY", "SET_POWER_PWM_OVERRIDE",
};
// clang-format on

// Rows without a handler are built-ins whose 14-bit generator is not in this build: the shared
// (PIC18) generator must not be taken for them.
constexpr BuiltinVariant kVariants[] = {
    {"RESET_CPU", resetCpu, 0},
    {"READ_BANK", readBank, 0},
    {"WRITE_BANK", writeBank, 0},
    {"SET_PWM1_DUTY", SetPwmDutyHandler, 0x15},
    {"SET_PWM2_DUTY", SetPwmDutyHandler, 0x1B},
    {"SET_PWM3_DUTY", SetPwmDutyHandler, 0x95},
    {"SETUP_CCP1", Pic14SetupCcpHandler, 0x17},
    {"SETUP_CCP2", Pic14SetupCcpHandler, 0x1D},
    {"SETUP_CCP3", Pic14SetupCcpHandler, 0x97},
    {"RESTART_CAUSE", Pic14RestartCauseHandler, 0},
    {"STRCPY", WordStrcpyHandler, 0},
    {"MEMCPY", WordMemcpyHandler, 0},
    {"MEMSET", WordMemsetHandler, 0},
    {"GET_RTCC", Pic14GetTimerHandler, 0},
    {"SET_RTCC", Pic14SetTimerHandler, 0},
    {"GET_TIMER0", Pic14GetTimerHandler, 0},
    {"SET_TIMER0", Pic14SetTimerHandler, 0},
    {"SETUP_COUNTERS", Pic14SetupCountersHandler, 0},
    {"SETUP_WDT", Pic14SetupWdtHandler, 0},
    {"SETUP_TIMER_0", Pic14SetupTimer0Handler, 0},
    {"SETUP_TIMER_1", Pic14SetupTimer1Handler, 0},
    {"GET_TIMER1", Pic14GetTimerHandler, 1},
    {"SET_TIMER1", Pic14SetTimerHandler, 1},
    {"SETUP_TIMER_2", Pic14SetupTimer2Handler, 0},
    {"GET_TIMER2", Pic14GetTimerHandler, 2},
    {"SET_TIMER2", Pic14SetTimerHandler, 2},
    {"SETUP_TIMER_3", Pic14SetupTimer3Handler, 0},
    {"SET_TIMER3", Pic14SetTimerHandler, 3},
    {"GET_TIMER3", Pic14GetTimerHandler, 3},
    {"SETUP_TIMER_4", Pic14SetupNothingHandler, 0},
    {"GET_TIMER4", nullptr, 4},
    {"SET_TIMER4", nullptr, 4},
    {"READ_EEPROM", Pic14ReadEepromHandler, 0},
    {"WRITE_EEPROM", Pic14WriteEepromHandler, 0},
    {"READ_PROGRAM_EEPROM", Pic14ReadProgramEepromHandler, 0},
    {"WRITE_PROGRAM_EEPROM", Pic14WriteProgramEepromHandler, 0},
    {"WRITE_PROGRAM_MEMORY", Pic14WriteProgramMemoryHandler, 0},
    {"READ_PROGRAM_MEMORY", Pic14ReadProgramMemoryHandler, 0},
    {"ERASE_PROGRAM_EEPROM", Pic14EraseProgramEepromHandler, 0},
    {"SETUP_COMPARATOR", Pic14SetupComparatorHandler, 0},
    {"SETUP_VREF", Pic14SetupVrefHandler, 0},
    {"SETUP_OSCILLATOR", setupOscillator, 0},
    {"SETUP_LCD", Pic14SetupLcdHandler, 0},
    {"LCD_LOAD", Pic14LcdLoadHandler, 0},
    {"LCD_SYMBOL", Pic14LcdSymbolHandler, 0},
};

// Joins both tables, so a built-in is changed for this build by editing a row above and not here.
const BuiltinSet kSet = {kOmitted, kVariants};

}  // namespace

// Returns a reference to the one constant set, which lives as long as the program, so callers may
// keep it.
const BuiltinSet& Pic14BuiltinSet() { return kSet; }
const BuiltinRegisters& Pic14BuiltinRegisters() { return kRegisters; }

}  // namespace zul::compiler
