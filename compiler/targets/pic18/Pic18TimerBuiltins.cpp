// The timer, watchdog, CCP and PWM built-ins of the PIC18: GET_TIMERx/SET_TIMERx (GET_RTCC/SET_RTCC for
// Timer0), SETUP_TIMER_0 to SETUP_TIMER_5, SETUP_COUNTERS, SETUP_WDT, SETUP_CCPx, SET_PWMx_DUTY and the
// power-PWM module. Each writes the part's special registers at the addresses the core's built-in hooks
// give (BuiltinHooks.h); the constants a program passes are the part header's bit patterns for those
// registers.
#include "Pic18Builtins.h"

#include "BuiltinHandlers.h"

#include "BuiltinHooks.h"
#include "BuiltinLibrary.h"
#include "BuiltinSupport.h"
#include "CodeLabels.h"
#include "BuiltinTables.h"
#include "ConfigurationWords.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "SelectedPart.h"
#include "Target.h"
#include "Types.h"

#include <array>

namespace zul::compiler {

using isa::Dest;
using isa::Op;
namespace ok = operand_kind;

namespace {

constexpr uint8_t kSwdtenBit = 0;
constexpr uint8_t kTimer0OnBit = 0x80;
constexpr int32_t kTimer1ExternalAsync = 0x07;  // TMR1ON, TMR1CS and T1SYNC (not synchronized)
constexpr uint8_t kT3conCcpBits = 0x48;         // T3CCP2 (bit 6) and T3CCP1 (bit 3)
constexpr uint8_t kT3ccp2 = 6;
constexpr uint8_t kT3ccp1 = 3;
constexpr int32_t kUseTimer3 = 0x100;
constexpr uint8_t kUpdateDisableBit = 1;  // PWMCON1.UDIS: duty and period updates held off

struct TimerRegisters {
    uint16_t low;
    uint16_t high;  // 0: an 8-bit timer
};

OPERAND_RECORD s1() { return NewRegOperand(pseudo_register::ScratchByte0); }

bool isConstant(const OPERAND_RECORD& operand) { return operand.kind == ok::Const; }

uint32_t byteSize(const BuiltinTables& tables, const OPERAND_RECORD& operand) {
    return tables.types.TypeByteSize(operand.type);
}

void moveByte(EXPR_RECORD& record, uint16_t address, const OPERAND_RECORD& value) {
    PushAssign(record, NewRegOperand(address),
               isConstant(value) ? NewConstOperand(value.value & 0xFF) : ByteOf(value, 0));
}

void bit(const BuiltinTables& tables, EXPR_RECORD& record, Op op, uint16_t address, uint8_t n) {
    PushBitInstruction(tables, record, op, address, n);
}

const BuiltinHooks& hooks(const BuiltinTables& tables) {
    const BuiltinHooks* hooks = tables.target.builtinHooks();
    if (hooks == nullptr)
        throw Ecerror(code::InternalError,
                      std::string("no timer registers in ") + tables.target.constants().productName);
    return *hooks;
}

const PartTimerRegisters& partTimers(const BuiltinTables& tables) {
    return hooks(tables).TimerRegistersOfPart(tables.part.DeviceName());
}

const CoreTimerRegisters& coreTimers(const BuiltinTables& tables) { return hooks(tables).timerRegisters(); }

// A register the built-in writes, or a clear error where the part has none.
uint16_t required(const BuiltinTables& tables, uint16_t address, const char* builtin, const char* name) {
    if (address == 0)
        throw Ecerror(code::InvalidBuiltinParameters,
                      std::string(builtin) + ": " + tables.part.DeviceName() + " has no " + name);
    return address;
}

uint16_t wdtcon(const BuiltinTables& tables, const char* builtin) {
    return required(tables, partTimers(tables).wdtcon, builtin, "WDTCON");
}

// The unit (0 to 4) of the registration's CCP number (1 to 5).
size_t ccpUnit(uint16_t number) { return static_cast<size_t>(number - 1); }

// Timer5 sits at the core's T5CON and TMR5 on the motor-control parts only; other parts
// with a Timer5 keep it elsewhere, so its built-ins are refused there.
void requireTimer5AtItsAddresses(const BuiltinTables& tables, const char* name) {
    if (tables.part.PowerPwmChannels() == 0)
        throw Ecerror(code::InvalidBuiltinParameters,
                      std::string(name) + " works on the Timer5 of the motor-control parts only");
}

TimerRegisters timer(const BuiltinTables& tables, uint16_t n, const char* name) {
    const PartTimerRegisters& r = partTimers(tables);
    switch (n) {
    case 0:
        return {coreTimers(tables).tmr0l, static_cast<uint16_t>(coreTimers(tables).tmr0l + 1)};
    case 1:
        return {BuiltinRegistersOf(tables).tmr1l, BuiltinRegistersOf(tables).tmr1h};
    case 2:
        return {static_cast<uint16_t>(required(tables, r.t2con, name, "Timer2") + 2), 0};
    case 3: {
        const uint16_t low = static_cast<uint16_t>(required(tables, r.t3con, name, "Timer3") + 1);
        return {low, static_cast<uint16_t>(low + 1)};
    }
    case 4:
        return {required(tables, r.tmr4, name, "Timer4"), 0};
    default:
        requireTimer5AtItsAddresses(tables, name);
        return {coreTimers(tables).tmr5l, static_cast<uint16_t>(coreTimers(tables).tmr5l + 1)};
    }
}

}  // namespace

// GET_TIMERx(): the low register first (on a 16-bit timer its read latches the high byte), the high
// byte into S4: a Word in W.
void Pic18GetTimerHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD>,
                          uint16_t n) {
    RequirePeripheralSequences(tables, "GET_TIMER");
    const TimerRegisters t = timer(tables, n, n == 5 ? "GET_TIMER5" : "GET_TIMER");
    PushCodeGenState(record, 4, 1);
    PushAssign(record, NewWOperand(), NewRegOperand(t.low));
    if (t.high != 0) {
        tables.part.UseLargeScratch();
        PushInstruction(tables, record, Op::MovFF, NewRegOperand(t.high));
        PushInstruction(tables, record, Op::SecondWord, NewRegOperand(pseudo_register::ScratchByte3));
    }
    PushCodeGenState(record, 4, 0);
    PushWorkingItem(record, t.high != 0 ? type_code::Word : type_code::Byte);
}

// SET_TIMERx(value): on a 16-bit timer the high byte first (it is written with the low one).
void Pic18SetTimerHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                          uint16_t n) {
    RequirePeripheralSequences(tables, "SET_TIMER");
    const TimerRegisters t = timer(tables, n, n == 5 ? "SET_TIMER5" : "SET_TIMER");
    const OPERAND_RECORD& value = arguments[0];
    if (t.high != 0) {
        if (isConstant(value))
            PushAssign(record, NewRegOperand(t.high), NewConstOperand((value.value >> 8) & 0xFF));
        else if (byteSize(tables, value) < 2)
            PushAssign(record, NewRegOperand(t.high), NewConstOperand(0));
        else
            PushAssign(record, NewRegOperand(t.high), ByteOf(value, 1));
    }
    moveByte(record, t.low, value);
    PushNoValue(record);
}

// SETUP_TIMER_0(mode): the header's constants hold TMR0ON inverted (RTCC_OFF sets it), so a constant
// has bit 7 flipped.
void Pic18SetupTimer0Handler(const BuiltinTables& tables, EXPR_RECORD& record,
                             std::span<const OPERAND_RECORD> arguments, uint16_t) {
    RequirePeripheralSequences(tables, "SETUP_TIMER_0");
    const OPERAND_RECORD& mode = arguments[0];
    if (isConstant(mode))
        PushAssign(record, NewRegOperand(coreTimers(tables).t0con),
                   NewConstOperand((mode.value ^ kTimer0OnBit) & 0xFF));
    else
        moveByte(record, coreTimers(tables).t0con, mode);
    PushNoValue(record);
}

// SETUP_COUNTERS(rtcc state, prescaler): a constant state of 256 or more also turns the software
// watchdog on, below 256 off. The prescaler is folded into the constant written to T0CON, so it must be a
// constant.
void Pic18SetupCountersHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                               std::span<const OPERAND_RECORD> arguments, uint16_t) {
    RequirePeripheralSequences(tables, "SETUP_COUNTERS");
    const OPERAND_RECORD& state = arguments[0];
    const int32_t prescaler = ConstantArgument(arguments, 1, code::NumericExpressionExpected);
    if (isConstant(state)) {
        bit(tables, record, state.value >= 256 ? Op::BSF : Op::BCF, wdtcon(tables, "SETUP_COUNTERS"), kSwdtenBit);
        PushAssign(record, NewRegOperand(coreTimers(tables).t0con),
                   NewConstOperand((((state.value + 128) & 0xFF) | prescaler) & 0xFF));
    } else {
        moveByte(record, coreTimers(tables).t0con, state);
    }
    PushNoValue(record);
}

// SETUP_WDT(on): the software watchdog enable; a run-time value turns it on when nonzero.
void Pic18SetupWdtHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                          uint16_t) {
    RequirePeripheralSequences(tables, "SETUP_WDT");
    const OPERAND_RECORD& on = arguments[0];
    const uint16_t watchdog = wdtcon(tables, "SETUP_WDT");
    if (isConstant(on)) {
        bit(tables, record, on.value != 0 ? Op::BSF : Op::BCF, watchdog, kSwdtenBit);
    } else {
        PushAssign(record, NewWOperand(), ByteOf(on, 0));
        PushInstruction(tables, record, Op::IorLW, NewConstOperand(0));
        bit(tables, record, Op::BCF, watchdog, kSwdtenBit);
        bit(tables, record, Op::BTFSS, BuiltinRegistersOf(tables).status, kZeroBit);
        bit(tables, record, Op::BSF, watchdog, kSwdtenBit);
    }
    PushNoValue(record);
}

// SETUP_TIMER_1(mode): the mode to T1CON. On a part with the erratum "Ext T1 set TRISC0" an external
// asynchronous clock (bits 0 to 2 all set) also makes pin C0 an input; a run-time mode is tested.
void Pic18SetupTimer1Handler(const BuiltinTables& tables, EXPR_RECORD& record,
                             std::span<const OPERAND_RECORD> arguments, uint16_t) {
    RequirePeripheralSequences(tables, "SETUP_TIMER_1");
    const OPERAND_RECORD& mode = arguments[0];
    moveByte(record, coreTimers(tables).t1con, mode);
    if (tables.part.HasErratum(erratum_bit::ExternalTimer1SetsTrisc0)) {
        const uint32_t pinC0 = tables.part.PortAddressOfLetter('C') * 8u;
        if (isConstant(mode)) {
            if ((mode.value & kTimer1ExternalAsync) == kTimer1ExternalAsync)
                tables.builtins().ports().EmitPinDirection(record, pinC0, true);
        } else {
            const uint16_t skip = tables.labels.NewLabel();
            PushInstruction(tables, record, Op::MovLW, NewConstOperand(kTimer1ExternalAsync));
            PushInstruction(tables, record, Op::AndWF, NewRegOperand(coreTimers(tables).t1con));
            PushInstruction(tables, record, Op::XorLW, NewConstOperand(kTimer1ExternalAsync));
            bit(tables, record, Op::BTFSS, BuiltinRegistersOf(tables).status, kZeroBit);
            PushJump(tables, record, skip);
            tables.builtins().ports().EmitPinDirection(record, pinC0, true);
            PushLabelHere(record, skip);
        }
    }
    PushNoValue(record);
}

// The Timer5 set-up: the mode to T5CON.
void Pic18SetupTimer5Handler(const BuiltinTables& tables, EXPR_RECORD& record,
                             std::span<const OPERAND_RECORD> arguments, uint16_t) {
    RequirePeripheralSequences(tables, "SETUP_TIMER_5");
    requireTimer5AtItsAddresses(tables, "SETUP_TIMER_5");
    moveByte(record, coreTimers(tables).t5con, arguments[0]);
    PushNoValue(record);
}

// SETUP_TIMER_3(mode): the CCP timer-selection bits 6 and 3 keep their value on the parts that keep
// them in T3CON; elsewhere the mode is all of T3CON.
void Pic18SetupTimer3Handler(const BuiltinTables& tables, EXPR_RECORD& record,
                             std::span<const OPERAND_RECORD> arguments, uint16_t) {
    RequirePeripheralSequences(tables, "SETUP_TIMER_3");
    const OPERAND_RECORD& mode = arguments[0];
    const PartTimerRegisters& r = partTimers(tables);
    const uint16_t t3con = required(tables, r.t3con, "SETUP_TIMER_3", "Timer3");
    if (r.t3ccpBits == 0) {
        moveByte(record, t3con, mode);
        PushNoValue(record);
        return;
    }
    moveByte(record, pseudo_register::ScratchByte0, mode);
    PushInstruction(tables, record, Op::MovF, NewRegOperand(t3con));
    PushInstruction(tables, record, Op::AndLW,
                    NewConstOperand(r.t3ccpBits == 2 ? kT3conCcpBits : uint8_t{1u << kT3ccp1}));
    PushInstruction(tables, record, Op::IorWF, s1());
    PushInstruction(tables, record, Op::MovWF, NewRegOperand(t3con));
    PushNoValue(record);
}

// SETUP_TIMER_2(mode, period, postscale) and SETUP_TIMER_4: the postscale (1 to 16) in bits 3 to 6
// with the mode, then the period.
void Pic18SetupTimer2Handler(const BuiltinTables& tables, EXPR_RECORD& record,
                             std::span<const OPERAND_RECORD> arguments, uint16_t n) {
    const char* name = n == 4 ? "SETUP_TIMER_4" : "SETUP_TIMER_2";
    RequirePeripheralSequences(tables, name);
    const PartTimerRegisters& r = partTimers(tables);
    const uint16_t control = required(tables, n == 4 ? r.t4con : r.t2con, name, n == 4 ? "Timer4" : "Timer2");
    const uint16_t period = n == 4 ? r.pr4 : static_cast<uint16_t>(r.t2con + 1);
    const OPERAND_RECORD& mode = arguments[0];
    const OPERAND_RECORD& postscale = arguments[2];
    const OPERAND_RECORD s2 = NewRegOperand(pseudo_register::ScratchByte1);
    if (isConstant(postscale)) {
        if (postscale.value < 1 || postscale.value > 16)
            throw Ecerror(code::ConstantOutOfRange, std::to_string(postscale.value) + " is not 1..16");
        const int32_t bits = (postscale.value - 1) << 3;
        if (isConstant(mode)) {
            PushAssign(record, NewRegOperand(control), NewConstOperand((bits | mode.value) & 0xFF));
        } else {
            PushAssign(record, NewWOperand(), ByteOf(mode, 0));
            PushInstruction(tables, record, Op::IorLW, NewConstOperand(bits));
            PushInstruction(tables, record, Op::MovWF, NewRegOperand(control));
        }
    } else {
        moveByte(record, pseudo_register::ScratchByte1, postscale);
        PushInstruction(tables, record, Op::DecF, s2, Dest::F);
        for (int k = 0; k < 3; ++k) PushInstruction(tables, record, Op::RLNCF, s2, Dest::F);
        PushInstruction(tables, record, Op::MovLW, NewConstOperand(0x78));
        PushInstruction(tables, record, Op::AndWF, s2, Dest::F);
        PushAssign(record, NewWOperand(), isConstant(mode) ? NewConstOperand(mode.value & 0xFF) : ByteOf(mode, 0));
        PushInstruction(tables, record, Op::IorWF, s2);
        PushInstruction(tables, record, Op::MovWF, NewRegOperand(control));
    }
    moveByte(record, period, arguments[1]);
    PushNoValue(record);
}

namespace {

// CCP2's pin: RC1 unless the CCP2MX fuse moves it. The alternate pin is RE7 on the parts that have
// one (in microcontroller mode, or where the part has no external bus), else RB3.
uint32_t ccp2Pin(const SelectedPart& part, const ConfigurationWords& fuses) {
    auto pin = [&](char letter, unsigned n) { return part.PortAddressOfLetter(letter) * 8u + n; };
    const bool alternate = fuses.FuseKeywordState("CCP2C1") == 1 || fuses.FuseKeywordState("CCP2MX") == 1 ||
                           fuses.FuseKeywordState("NOCCP2MX") == 2 || fuses.FuseKeywordState("CCP2B3") == 2 ||
                           fuses.FuseKeywordState("CCP2E7") == 2;
    if (!alternate) return pin('C', 1);
    const bool portE7 = part.PinExists(part.PortAddressOfLetter('E'), 7);
    if (fuses.FuseKeywordState("CCP2E7") == 2 || (portE7 && fuses.FuseKeywordState("MCU") != 1)) return pin('E', 7);
    return pin('B', 3);
}

// The pin of a CCP unit (its bit address), for its direction.
uint32_t ccpPin(const BuiltinTables& tables, size_t unit) {
    const SelectedPart& part = tables.part;
    auto pin = [&](char letter, unsigned n) { return part.PortAddressOfLetter(letter) * 8u + n; };
    switch (unit) {
    case 4:
        return pin('G', 4);
    case 3:
        return pin('G', 3);
    case 2:
        return pin('G', 0);
    case 1:
        return ccp2Pin(part, tables.configurationWords);
    default:
        return Ccp1Pin(tables);
    }
}

// The Timer1/Timer3 choice of a constant mode changes only what the unit needs. T3CCP2:T3CCP1 = 1x:
// Timer3 for CCP1 and CCP2; 01: Timer3 for CCP2, Timer1 for CCP1; 00: Timer1 for both. CCP1 on Timer1
// keeps CCP2 on Timer3 when it was; CCP2 on Timer1 needs CCP1 on Timer1 too. Units 3 to 5 set or clear
// their own bit only: T3CCP2 for units 3 and 4, T3CCP1 for unit 5.
void selectCcpTimer(const BuiltinTables& tables, EXPR_RECORD& record, size_t unit, bool timer3) {
    const PartTimerRegisters& r = partTimers(tables);
    if (r.t3ccpBits == 0) {
        // The choice lies elsewhere (CCPTMRS, TCLKCON) or there is no Timer3: T3CON is left alone.
        if (timer3)
            throw Ecerror(code::InvalidBuiltinParameters, "SETUP_CCP" + std::to_string(unit + 1) + ": " +
                                                              tables.part.DeviceName() +
                                                              " does not choose the CCP timer in T3CON");
        return;
    }
    const uint16_t t3con = r.t3con;
    if (r.t3ccpBits == 1) {
        bit(tables, record, timer3 ? Op::BSF : Op::BCF, t3con, kT3ccp1);
        return;
    }
    if (unit == 0) {
        if (timer3) {
            bit(tables, record, Op::BSF, t3con, kT3ccp2);
        } else {
            bit(tables, record, Op::BTFSC, t3con, kT3ccp2);
            bit(tables, record, Op::BSF, t3con, kT3ccp1);
            bit(tables, record, Op::BCF, t3con, kT3ccp2);
        }
    } else if (unit == 1) {
        if (!timer3) bit(tables, record, Op::BCF, t3con, kT3ccp2);
        bit(tables, record, timer3 ? Op::BSF : Op::BCF, t3con, kT3ccp1);
    } else {
        bit(tables, record, timer3 ? Op::BSF : Op::BCF, t3con, unit != 4 ? kT3ccp2 : kT3ccp1);
    }
}

}  // namespace

// SETUP_CCPx(mode): the timer choice, the pin's direction, then the mode. The extra word is x.
void Pic18SetupCcpHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                          uint16_t number) {
    RequirePeripheralSequences(tables, "SETUP_CCP");
    const OPERAND_RECORD& mode = arguments[0];
    const size_t unit = ccpUnit(number);
    if (isConstant(mode)) selectCcpTimer(tables, record, unit, mode.value >= kUseTimer3);
    const std::string name = "CCP" + std::to_string(unit + 1);
    const uint16_t control = required(tables, partTimers(tables).ccpcon.at(unit), "SETUP_CCP", name.c_str());
    // Units 3 to 5 drive port G on the parts this knows; a part without that pin keeps the unit elsewhere.
    const uint32_t pin = ccpPin(tables, unit);
    if (!tables.part.PinExists(static_cast<uint16_t>(pin / 8), static_cast<int>(pin % 8)))
        throw Ecerror(code::InvalidBuiltinParameters,
                      "SETUP_" + name + ": the " + name + " pin of " + tables.part.DeviceName() + " is not known");
    SetupCcpPinAndMode(tables, record, mode, pin, control);
}

// SET_PWMx_DUTY(duty): CCPRxL and CCPxCON of unit x (the extra word) on the selected part.
void Pic18SetPwmDutyHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                            uint16_t number) {
    RequirePeripheralSequences(tables, "SET_PWM_DUTY");
    const size_t unit = ccpUnit(number);
    const std::string name = "CCP" + std::to_string(unit + 1);
    const uint16_t ccpcon = required(tables, partTimers(tables).ccpcon.at(unit), "SET_PWM_DUTY", name.c_str());
    const uint16_t ccprl = required(tables, partTimers(tables).ccprl.at(unit), "SET_PWM_DUTY", name.c_str());
    PushPwmDuty(tables, record, arguments[0], ccprl, ccpcon);
}

namespace {

void moveWord(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t low, const OPERAND_RECORD& value) {
    const uint16_t high = static_cast<uint16_t>(low + 1);
    if (isConstant(value)) {
        PushAssign(record, NewRegOperand(high), NewConstOperand((value.value >> 8) & 0xFF));
        PushAssign(record, NewRegOperand(low), NewConstOperand(value.value & 0xFF));
    } else {
        PushAssign(record, NewRegOperand(high), byteSize(tables, value) < 2 ? NewConstOperand(0) : ByteOf(value, 1));
        PushAssign(record, NewRegOperand(low), ByteOf(value, 0));
    }
}

}  // namespace

// SETUP_POWER_PWM(mode, postscale, time base, period, compare, compare postscale, dead time).
void Pic18SetupPowerPwmHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                               std::span<const OPERAND_RECORD> arguments, uint16_t) {
    RequirePeripheralSequences(tables, "SETUP_POWER_PWM");
    const int32_t mode = ConstantArgument(arguments, 0, code::NumericExpressionExpected);
    const int32_t postscale = ConstantArgument(arguments, 1, code::NumericExpressionExpected);
    const int32_t comparePostscale = ConstantArgument(arguments, 5, code::NumericExpressionExpected);
    const int32_t deadTime = ConstantArgument(arguments, 6, code::NumericExpressionExpected);
    PushAssign(record, NewRegOperand(coreTimers(tables).ovdcond), NewConstOperand(0));
    PushAssign(record, NewRegOperand(coreTimers(tables).pwmcon1),
               NewConstOperand((((mode >> 16) & 0x0F) | ((comparePostscale - 1) << 4)) & 0xFF));
    PushAssign(record, NewRegOperand(coreTimers(tables).ptcon0),
               NewConstOperand(((mode & 0xFF) + 16 * postscale - 16) & 0xFF));
    PushAssign(record, NewRegOperand(coreTimers(tables).ptcon1), NewConstOperand((mode >> 8) & 0xFF));
    PushAssign(record, NewRegOperand(coreTimers(tables).dtcon),
               NewConstOperand((((mode >> 16) & 0xF0) + 16 * deadTime) & 0xFF));
    moveWord(tables, record, coreTimers(tables).ptmr, arguments[2]);
    moveWord(tables, record, coreTimers(tables).ptper, arguments[3]);
    moveWord(tables, record, coreTimers(tables).sevtcmp, arguments[4]);
    PushNoValue(record);
}

// SET_POWER_PWMx_DUTY(duty): the 16-bit duty written while updates are held off (PWMCON1.UDIS), so
// the module never takes a half-written value. The extra word is x / 2, the duty register pair.
void Pic18SetPowerPwmDutyHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                                 std::span<const OPERAND_RECORD> arguments, uint16_t pair) {
    RequirePeripheralSequences(tables, "SET_POWER_PWM_DUTY");
    const uint16_t dutyRegister = static_cast<uint16_t>(coreTimers(tables).pdc0l - 2 * pair);
    bit(tables, record, Op::BSF, coreTimers(tables).pwmcon1, kUpdateDisableBit);
    moveWord(tables, record, dutyRegister, arguments[0]);
    bit(tables, record, Op::BCF, coreTimers(tables).pwmcon1, kUpdateDisableBit);
    PushNoValue(record);
}

// SET_POWER_PWM_OVERRIDE(channel, override, value).
void Pic18SetPowerPwmOverrideHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                                     std::span<const OPERAND_RECORD> arguments, uint16_t) {
    RequirePeripheralSequences(tables, "SET_POWER_PWM_OVERRIDE");
    const int32_t override = ConstantArgument(arguments, 1, code::NumericExpressionExpected);
    const int32_t value = ConstantArgument(arguments, 2, code::NumericExpressionExpected);
    const OPERAND_RECORD& channel = arguments[0];
    if (!isConstant(channel)) throw Ecerror(code::NumericExpressionExpected);
    const uint8_t n = static_cast<uint8_t>(channel.value & 7);
    if (override > 0) {
        bit(tables, record, Op::BCF, coreTimers(tables).ovdcond, n);
        bit(tables, record, value > 0 ? Op::BSF : Op::BCF, coreTimers(tables).ovdcons, n);
    } else {
        bit(tables, record, Op::BSF, coreTimers(tables).ovdcond, n);
    }
    PushNoValue(record);
}

// SETUP_POWER_PWM_PINS(m0, m1, m2, m3): each pair off (0), complementary (1) or independent (2, 3);
// the pattern maps to PWMCON1's pin-enable code.
void Pic18SetupPowerPwmPinsHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                                   std::span<const OPERAND_RECORD> arguments, uint16_t) {
    RequirePeripheralSequences(tables, "SETUP_POWER_PWM_PINS");
    int32_t pattern = 0;
    int32_t independent = 0;
    for (size_t k = 0; k < 4; ++k) {
        const int32_t m = ConstantArgument(arguments, k, code::NumericExpressionExpected);
        pattern |= (m >= 2 ? 3 : m == 1 ? 2 : 0) << (2 * k);
        if (m == 3) independent |= 1 << k;
    }
    constexpr std::array<std::pair<int32_t, int32_t>, 8> kCodes = {
        {{0, 0}, {1, 1}, {3, 2}, {9, 6}, {15, 3}, {63, 4}, {170, 7}, {255, 5}}};
    int32_t enable = -1;
    for (const auto& [p, c] : kCodes)
        if (p == pattern) enable = c;
    if (enable < 0) throw Ecerror(code::InvalidBuiltinParameters, "Invalid PWM combination");
    PushAssign(record, NewRegOperand(coreTimers(tables).pwmcon1), NewConstOperand((enable << 4) + independent));
    PushNoValue(record);
}

}  // namespace zul::compiler
