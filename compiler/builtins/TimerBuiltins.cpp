// The timer, watchdog, CCP and PWM built-ins of the PIC18: GET_TIMERx/SET_TIMERx (GET_RTCC/SET_RTCC for
// Timer0), SETUP_TIMER_0 to SETUP_TIMER_5, SETUP_COUNTERS, SETUP_WDT, SETUP_CCPx, SET_PWMx_DUTY and the
// power-PWM module. Each writes the part's special registers at the addresses the core's built-in
// hooks give (BuiltinHooks.h); the constants a program passes are the part header's bit patterns for
// those registers.
#include "BuiltinHandlers.h"

#include "BuiltinHooks.h"
#include "BuiltinLibrary.h"
#include "BuiltinSupport.h"
#include "CodeLabels.h"
#include "CompileSession.h"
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
constexpr uint16_t kCcp2con = 0xFBA;
// CCP1CON to CCP5CON of the 18F452 family, which the built-ins' registration names the units by.
constexpr std::array<uint16_t, 5> kUsualCcpcon = {0xFBD, 0xFBA, 0xFB7, 0xF73, 0xF70};
constexpr int32_t kUseTimer3 = 0x100;
constexpr uint8_t kCcpDirectionBit = 8;   // compare and PWM modes drive the pin
constexpr int32_t kCcpCompareToggle = 2;  // compare mode that toggles the pin on a match
constexpr uint8_t kDutyLowBits = 0x30;    // CCPxCON bits 5 and 4: the duty's two low bits
constexpr uint8_t kUpdateDisableBit = 1;  // PWMCON1.UDIS: duty and period updates held off

struct TimerRegisters {
    uint16_t low;
    uint16_t high;  // 0: an 8-bit timer
};

OPERAND_RECORD reg(uint16_t address) { return NewRegOperand(address); }
OPERAND_RECORD s1() { return NewRegOperand(pseudo_register::ScratchByte0); }

bool isConstant(const OPERAND_RECORD& operand) { return operand.kind == ok::Const; }

uint32_t byteSize(CompileSession& session, const OPERAND_RECORD& operand) {
    return session.types().TypeByteSize(operand.type);
}

void moveByte(EXPR_RECORD& record, uint16_t address, const OPERAND_RECORD& value) {
    PushAssign(record, reg(address), isConstant(value) ? NewConstOperand(value.value & 0xFF) : ByteOf(value, 0));
}

void bit(CompileSession& session, EXPR_RECORD& record, Op op, uint16_t address, uint8_t n) {
    PushBitInstruction(session, record, op, address, n);
}

const BuiltinHooks& hooks(CompileSession& session) {
    const BuiltinHooks* hooks = session.target().builtinHooks();
    if (hooks == nullptr)
        throw Ecerror(code::InternalError,
                      std::string("no timer registers in ") + session.target().constants().productName);
    return *hooks;
}

const PartTimerRegisters& partTimers(CompileSession& session) {
    return hooks(session).TimerRegistersOfPart(session.part().DeviceName());
}

const CoreTimerRegisters& coreTimers(CompileSession& session) { return hooks(session).timerRegisters(); }

// A register the built-in writes, or a clear error where the part has none.
uint16_t required(CompileSession& session, uint16_t address, const char* builtin, const char* name) {
    if (address == 0)
        throw Ecerror(code::InvalidBuiltinParameters,
                      std::string(builtin) + ": " + session.part().DeviceName() + " has no " + name);
    return address;
}

uint16_t wdtcon(CompileSession& session, const char* builtin) {
    return required(session, partTimers(session).wdtcon, builtin, "WDTCON");
}

// The unit (0 to 4) of a CCP control register as the registration names it.
size_t ccpUnit(uint16_t usualCcpcon) {
    return static_cast<size_t>(std::find(kUsualCcpcon.begin(), kUsualCcpcon.end(), usualCcpcon) - kUsualCcpcon.begin());
}

// Timer5 sits at the core's T5CON and TMR5 on the motor-control parts only; other parts
// with a Timer5 keep it elsewhere, so its built-ins are refused there.
void requireTimer5AtItsAddresses(CompileSession& session, const char* name) {
    if (session.part().PowerPwmChannels() == 0)
        throw Ecerror(code::InvalidBuiltinParameters,
                      std::string(name) + " works on the Timer5 of the motor-control parts only");
}

TimerRegisters timer(CompileSession& session, uint16_t n, const char* name) {
    const PartTimerRegisters& r = partTimers(session);
    switch (n) {
    case 0:
        return {coreTimers(session).tmr0l, static_cast<uint16_t>(coreTimers(session).tmr0l + 1)};
    case 1:
        return {BuiltinRegistersOf(session).tmr1l, BuiltinRegistersOf(session).tmr1h};
    case 2:
        return {static_cast<uint16_t>(required(session, r.t2con, name, "Timer2") + 2), 0};
    case 3: {
        const uint16_t low = static_cast<uint16_t>(required(session, r.t3con, name, "Timer3") + 1);
        return {low, static_cast<uint16_t>(low + 1)};
    }
    case 4:
        return {required(session, r.tmr4, name, "Timer4"), 0};
    default:
        requireTimer5AtItsAddresses(session, name);
        return {coreTimers(session).tmr5l, static_cast<uint16_t>(coreTimers(session).tmr5l + 1)};
    }
}

}  // namespace

// GET_TIMERx(): the low register first (on a 16-bit timer its read latches the high byte), the high
// byte into S4: a Word in W.
void GetTimerHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD>, uint16_t n) {
    RequirePeripheralSequences(session, "GET_TIMER");
    const TimerRegisters t = timer(session, n, n == 5 ? "GET_TIMER5" : "GET_TIMER");
    PushCodeGenState(record, 4, 1);
    PushAssign(record, NewWOperand(), reg(t.low));
    if (t.high != 0) {
        session.part().UseLargeScratch();
        PushInstruction(session, record, Op::MovFF, reg(t.high));
        PushInstruction(session, record, Op::SecondWord, NewRegOperand(pseudo_register::ScratchByte3));
    }
    PushCodeGenState(record, 4, 0);
    PushWorkingItem(record, t.high != 0 ? type_code::Word : type_code::Byte);
}

// SET_TIMERx(value): on a 16-bit timer the high byte first (it is written with the low one).
void SetTimerHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                     uint16_t n) {
    RequirePeripheralSequences(session, "SET_TIMER");
    const TimerRegisters t = timer(session, n, n == 5 ? "SET_TIMER5" : "SET_TIMER");
    const OPERAND_RECORD& value = arguments[0];
    if (t.high != 0) {
        if (isConstant(value))
            PushAssign(record, reg(t.high), NewConstOperand((value.value >> 8) & 0xFF));
        else if (byteSize(session, value) < 2)
            PushAssign(record, reg(t.high), NewConstOperand(0));
        else
            PushAssign(record, reg(t.high), ByteOf(value, 1));
    }
    moveByte(record, t.low, value);
    PushNoValue(record);
}

// SETUP_TIMER_0(mode): the header's constants hold TMR0ON inverted (RTCC_OFF sets it), so a constant
// has bit 7 flipped.
void SetupTimer0Handler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                        uint16_t) {
    RequirePeripheralSequences(session, "SETUP_TIMER_0");
    const OPERAND_RECORD& mode = arguments[0];
    if (isConstant(mode))
        PushAssign(record, reg(coreTimers(session).t0con), NewConstOperand((mode.value ^ kTimer0OnBit) & 0xFF));
    else
        moveByte(record, coreTimers(session).t0con, mode);
    PushNoValue(record);
}

// SETUP_COUNTERS(rtcc state, prescaler): a constant state of 256 or more also turns the software
// watchdog on, below 256 off. The prescaler is folded into the constant written to T0CON, so it must be a
// constant.
void SetupCountersHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                          uint16_t) {
    RequirePeripheralSequences(session, "SETUP_COUNTERS");
    const OPERAND_RECORD& state = arguments[0];
    const int32_t prescaler = ConstantArgument(arguments, 1, code::NumericExpressionExpected);
    if (isConstant(state)) {
        bit(session, record, state.value >= 256 ? Op::BSF : Op::BCF, wdtcon(session, "SETUP_COUNTERS"), kSwdtenBit);
        PushAssign(record, reg(coreTimers(session).t0con),
                   NewConstOperand((((state.value + 128) & 0xFF) | prescaler) & 0xFF));
    } else {
        moveByte(record, coreTimers(session).t0con, state);
    }
    PushNoValue(record);
}

// SETUP_WDT(on): the software watchdog enable; a run-time value turns it on when nonzero.
void SetupWdtHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                     uint16_t) {
    RequirePeripheralSequences(session, "SETUP_WDT");
    const OPERAND_RECORD& on = arguments[0];
    const uint16_t watchdog = wdtcon(session, "SETUP_WDT");
    if (isConstant(on)) {
        bit(session, record, on.value != 0 ? Op::BSF : Op::BCF, watchdog, kSwdtenBit);
    } else {
        PushAssign(record, NewWOperand(), ByteOf(on, 0));
        PushInstruction(session, record, Op::IorLW, NewConstOperand(0));
        bit(session, record, Op::BCF, watchdog, kSwdtenBit);
        bit(session, record, Op::BTFSS, BuiltinRegistersOf(session).status, kZeroBit);
        bit(session, record, Op::BSF, watchdog, kSwdtenBit);
    }
    PushNoValue(record);
}

// SETUP_TIMER_1(mode): the mode to T1CON. On a part with the erratum "Ext T1 set TRISC0" an external
// asynchronous clock (bits 0 to 2 all set) also makes pin C0 an input; a run-time mode is tested.
void SetupTimer1Handler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                        uint16_t) {
    RequirePeripheralSequences(session, "SETUP_TIMER_1");
    const OPERAND_RECORD& mode = arguments[0];
    moveByte(record, coreTimers(session).t1con, mode);
    if (session.part().HasErratum(erratum_bit::ExternalTimer1SetsTrisc0)) {
        const uint32_t pinC0 = session.part().PortAddressOfLetter('C') * 8u;
        if (isConstant(mode)) {
            if ((mode.value & kTimer1ExternalAsync) == kTimer1ExternalAsync)
                session.builtins().ports().EmitPinDirection(record, pinC0, true);
        } else {
            const uint16_t skip = session.labels().NewLabel();
            PushInstruction(session, record, Op::MovLW, NewConstOperand(kTimer1ExternalAsync));
            PushInstruction(session, record, Op::AndWF, reg(coreTimers(session).t1con));
            PushInstruction(session, record, Op::XorLW, NewConstOperand(kTimer1ExternalAsync));
            bit(session, record, Op::BTFSS, BuiltinRegistersOf(session).status, kZeroBit);
            PushJump(session, record, skip);
            session.builtins().ports().EmitPinDirection(record, pinC0, true);
            PushLabelHere(record, skip);
        }
    }
    PushNoValue(record);
}

// The Timer5 set-up: the mode to T5CON.
void SetupTimer5Handler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                        uint16_t) {
    RequirePeripheralSequences(session, "SETUP_TIMER_5");
    requireTimer5AtItsAddresses(session, "SETUP_TIMER_5");
    moveByte(record, coreTimers(session).t5con, arguments[0]);
    PushNoValue(record);
}

// SETUP_TIMER_3(mode): the CCP timer-selection bits 6 and 3 keep their value on the parts that keep
// them in T3CON; elsewhere the mode is all of T3CON.
void SetupTimer3Handler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                        uint16_t) {
    RequirePeripheralSequences(session, "SETUP_TIMER_3");
    const OPERAND_RECORD& mode = arguments[0];
    const PartTimerRegisters& r = partTimers(session);
    const uint16_t t3con = required(session, r.t3con, "SETUP_TIMER_3", "Timer3");
    if (r.t3ccpBits == 0) {
        moveByte(record, t3con, mode);
        PushNoValue(record);
        return;
    }
    moveByte(record, pseudo_register::ScratchByte0, mode);
    PushInstruction(session, record, Op::MovF, reg(t3con));
    PushInstruction(session, record, Op::AndLW,
                    NewConstOperand(r.t3ccpBits == 2 ? kT3conCcpBits : uint8_t{1u << kT3ccp1}));
    PushInstruction(session, record, Op::IorWF, s1());
    PushInstruction(session, record, Op::MovWF, reg(t3con));
    PushNoValue(record);
}

// SETUP_TIMER_2(mode, period, postscale) and SETUP_TIMER_4: the postscale (1 to 16) in bits 3 to 6
// with the mode, then the period.
void SetupTimer2Handler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                        uint16_t n) {
    const char* name = n == 4 ? "SETUP_TIMER_4" : "SETUP_TIMER_2";
    RequirePeripheralSequences(session, name);
    const PartTimerRegisters& r = partTimers(session);
    const uint16_t control = required(session, n == 4 ? r.t4con : r.t2con, name, n == 4 ? "Timer4" : "Timer2");
    const uint16_t period = n == 4 ? r.pr4 : static_cast<uint16_t>(r.t2con + 1);
    const OPERAND_RECORD& mode = arguments[0];
    const OPERAND_RECORD& postscale = arguments[2];
    const OPERAND_RECORD s2 = NewRegOperand(pseudo_register::ScratchByte1);
    if (isConstant(postscale)) {
        if (postscale.value < 1 || postscale.value > 16)
            throw Ecerror(code::ConstantOutOfRange, std::to_string(postscale.value) + " is not 1..16");
        const int32_t bits = (postscale.value - 1) << 3;
        if (isConstant(mode)) {
            PushAssign(record, reg(control), NewConstOperand((bits | mode.value) & 0xFF));
        } else {
            PushAssign(record, NewWOperand(), ByteOf(mode, 0));
            PushInstruction(session, record, Op::IorLW, NewConstOperand(bits));
            PushInstruction(session, record, Op::MovWF, reg(control));
        }
    } else {
        moveByte(record, pseudo_register::ScratchByte1, postscale);
        PushInstruction(session, record, Op::DecF, s2, Dest::F);
        for (int k = 0; k < 3; ++k) PushInstruction(session, record, Op::RLNCF, s2, Dest::F);
        PushInstruction(session, record, Op::MovLW, NewConstOperand(0x78));
        PushInstruction(session, record, Op::AndWF, s2, Dest::F);
        PushAssign(record, NewWOperand(), isConstant(mode) ? NewConstOperand(mode.value & 0xFF) : ByteOf(mode, 0));
        PushInstruction(session, record, Op::IorWF, s2);
        PushInstruction(session, record, Op::MovWF, reg(control));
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
uint32_t ccpPin(CompileSession& session, uint16_t ccpcon) {
    const SelectedPart& part = session.part();
    auto pin = [&](char letter, unsigned n) { return part.PortAddressOfLetter(letter) * 8u + n; };
    switch (ccpcon) {
    case 0xF70:
        return pin('G', 4);
    case 0xF73:
        return pin('G', 3);
    case 0xFB7:
        return pin('G', 0);
    default:
        break;
    }
    if (ccpcon == kCcp2con) return ccp2Pin(part, session.configurationWords());
    return Ccp1Pin(session);
}

// The Timer1/Timer3 choice of a constant mode changes only what the unit needs. T3CCP2:T3CCP1 = 1x:
// Timer3 for CCP1 and CCP2; 01: Timer3 for CCP2, Timer1 for CCP1; 00: Timer1 for both. CCP1 on Timer1
// keeps CCP2 on Timer3 when it was; CCP2 on Timer1 needs CCP1 on Timer1 too. Units 3 to 5 set or clear
// their own bit only.
void selectCcpTimer(CompileSession& session, EXPR_RECORD& record, uint16_t ccpcon, bool timer3) {
    const PartTimerRegisters& r = partTimers(session);
    if (r.t3ccpBits == 0) {
        // The choice lies elsewhere (CCPTMRS, TCLKCON) or there is no Timer3: T3CON is left alone.
        if (timer3)
            throw Ecerror(code::InvalidBuiltinParameters, "SETUP_CCP" + std::to_string(ccpUnit(ccpcon) + 1) + ": " +
                                                              session.part().DeviceName() +
                                                              " does not choose the CCP timer in T3CON");
        return;
    }
    const uint16_t t3con = r.t3con;
    if (r.t3ccpBits == 1) {
        bit(session, record, timer3 ? Op::BSF : Op::BCF, t3con, kT3ccp1);
        return;
    }
    if (ccpcon == kUsualCcpcon[0]) {
        if (timer3) {
            bit(session, record, Op::BSF, t3con, kT3ccp2);
        } else {
            bit(session, record, Op::BTFSC, t3con, kT3ccp2);
            bit(session, record, Op::BSF, t3con, kT3ccp1);
            bit(session, record, Op::BCF, t3con, kT3ccp2);
        }
    } else if (ccpcon == kCcp2con) {
        if (!timer3) bit(session, record, Op::BCF, t3con, kT3ccp2);
        bit(session, record, timer3 ? Op::BSF : Op::BCF, t3con, kT3ccp1);
    } else {
        bit(session, record, timer3 ? Op::BSF : Op::BCF, t3con, (ccpcon & 1) != 0 ? kT3ccp2 : kT3ccp1);
    }
}

}  // namespace

uint32_t Ccp1Pin(CompileSession& session) {
    const SelectedPart& part = session.part();
    auto pin = [&](char letter, unsigned n) { return part.PortAddressOfLetter(letter) * 8u + n; };
    const uint16_t device = part.DeviceNumber();
    if (device == 627 || device == 628) return pin('B', 3);
    const ConfigurationWords& fuses = session.configurationWords();
    if (fuses.FuseKeywordState("CCPB3") == 2) return pin('B', 3);
    if (fuses.FuseKeywordState("CCPB2") != 0) return pin('B', 2);
    if (part.PinExists(part.PortAddressOfLetter('C'), 2)) return pin('C', 2);
    return pin('B', 3);
}

void SetupCcpPinAndMode(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& mode, uint32_t pin,
                        uint16_t ccpcon) {
    PortDirections& ports = session.builtins().ports();
    if (isConstant(mode)) {
        const int32_t e = mode.value & 0x0F;
        const bool drives = ((mode.value & kCcpDirectionBit) != 0 && e < 10) || e == kCcpCompareToggle || e > 11;
        if (drives && e == 9)
            ports.EmitPortBitSet(record, pin);
        else if (drives)
            ports.EmitPortBitClear(record, pin);
        else
            ports.EmitTrisInput(record, pin);
        if ((mode.value & kCcpDirectionBit) == 0 && e != kCcpCompareToggle)
            PushInstruction(session, record, Op::ClrF, reg(ccpcon));
        PushAssign(record, reg(ccpcon), NewConstOperand(mode.value & 0xFF));
    } else {
        // The modes that drive the pin, as for a constant: compare toggle (2), compare set or clear
        // (8, 9) and PWM (12 to 15) make it an output; capture and the compare modes that leave the
        // pin alone (10, 11) an input. e := mode AND 0x0F in S1.
        const uint16_t output = session.labels().NewLabel();
        const uint16_t input = session.labels().NewLabel();
        const uint16_t done = session.labels().NewLabel();
        const uint16_t status = BuiltinRegistersOf(session).status;
        PushAssign(record, NewWOperand(), ByteOf(mode, 0));
        PushInstruction(session, record, Op::AndLW, NewConstOperand(0x0F));
        PushInstruction(session, record, Op::MovWF, s1());
        PushInstruction(session, record, Op::XorLW, NewConstOperand(kCcpCompareToggle));
        bit(session, record, Op::BTFSC, status, kZeroBit);
        PushJump(session, record, output);
        bit(session, record, Op::BTFSS, pseudo_register::ScratchByte0, 3);  // 0 to 7: capture
        PushJump(session, record, input);
        bit(session, record, Op::BTFSC, pseudo_register::ScratchByte0, 2);  // 12 to 15: PWM
        PushJump(session, record, output);
        bit(session, record, Op::BTFSC, pseudo_register::ScratchByte0, 1);  // 10, 11
        PushJump(session, record, input);
        PushLabelHere(record, output);
        ports.EmitPinDirection(record, pin, false);
        PushJump(session, record, done);
        PushLabelHere(record, input);
        ports.EmitPinDirection(record, pin, true);
        PushLabelHere(record, done);
        PushInstruction(session, record, Op::ClrF, reg(ccpcon));
        moveByte(record, ccpcon, mode);
    }
    PushNoValue(record);
}

// SETUP_CCPx(mode): the timer choice, the pin's direction, then the mode.
void SetupCcpHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                     uint16_t ccpcon) {
    RequirePeripheralSequences(session, "SETUP_CCP");
    const OPERAND_RECORD& mode = arguments[0];
    if (isConstant(mode)) selectCcpTimer(session, record, ccpcon, mode.value >= kUseTimer3);
    const size_t unit = ccpUnit(ccpcon);
    const std::string name = "CCP" + std::to_string(unit + 1);
    const uint16_t control = required(session, partTimers(session).ccpcon.at(unit), "SETUP_CCP", name.c_str());
    // Units 3 to 5 drive port G on the parts this knows; a part without that pin keeps the unit elsewhere.
    const uint32_t pin = ccpPin(session, ccpcon);
    if (!session.part().PinExists(static_cast<uint16_t>(pin / 8), static_cast<int>(pin % 8)))
        throw Ecerror(code::InvalidBuiltinParameters,
                      "SETUP_" + name + ": the " + name + " pin of " + session.part().DeviceName() + " is not known");
    SetupCcpPinAndMode(session, record, mode, pin, control);
}

// SET_PWMx_DUTY(duty): a one-byte duty is CCPRxL alone; a wider one is 10 bits, the high 8 to CCPRxL
// and the low 2 to CCPxCON bits 5 and 4. The duty is rotated in a copy (S2, S3) unless it is the
// expression's own temporary.
void SetPwmDutyHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                       uint16_t ccprl) {
    RequirePeripheralSequences(session, "SET_PWM_DUTY");
    uint16_t ccpcon = static_cast<uint16_t>(ccprl + BuiltinRegistersOf(session).ccpconFromCcprl);
    if (session.target().partModel().CcpRegistersOfThePart()) {
        const size_t unit = ccpUnit(ccpcon);
        const std::string name = "CCP" + std::to_string(unit + 1);
        ccpcon = required(session, partTimers(session).ccpcon.at(unit), "SET_PWM_DUTY", name.c_str());
        ccprl = required(session, partTimers(session).ccprl.at(unit), "SET_PWM_DUTY", name.c_str());
    }
    const OPERAND_RECORD& duty = arguments[0];
    if (isConstant(duty)) {
        PushAssign(record, reg(ccprl), NewConstOperand((duty.value >> 2) & 0xFF));
        PushInstruction(session, record, Op::MovF, reg(ccpcon));
        PushInstruction(session, record, Op::AndLW, NewConstOperand(static_cast<uint8_t>(~kDutyLowBits)));
        PushInstruction(session, record, Op::IorLW, NewConstOperand((duty.value << 4) & kDutyLowBits));
        PushInstruction(session, record, Op::MovWF, reg(ccpcon));
        PushNoValue(record);
        return;
    }
    if (byteSize(session, duty) < 2) {
        moveByte(record, ccprl, duty);
        PushNoValue(record);
        return;
    }
    OPERAND_RECORD low = ByteOf(duty, 0);
    OPERAND_RECORD high = ByteOf(duty, 1);
    if (duty.kind != ok::Dyn) {
        session.part().UseLargeScratch();
        low = NewRegOperand(pseudo_register::ScratchByte1);
        high = NewRegOperand(pseudo_register::ScratchByte2);
        PushAssign(record, low, ByteOf(duty, 0));
        PushAssign(record, high, ByteOf(duty, 1));
    }
    const Op rrf = RotateThroughCarry(session, false);
    for (int k = 0; k < 2; ++k) {
        PushInstruction(session, record, rrf, high, Dest::F);
        PushInstruction(session, record, rrf, low, Dest::F);
    }
    PushInstruction(session, record, rrf, high, Dest::F);
    PushAssign(record, reg(ccprl), low);
    PushInstruction(session, record, rrf, high, Dest::F);
    PushInstruction(session, record, rrf, high, Dest::W);
    PushInstruction(session, record, Op::AndLW, NewConstOperand(kDutyLowBits));
    PushInstruction(session, record, Op::MovWF, s1());
    PushInstruction(session, record, Op::MovF, reg(ccpcon));
    PushInstruction(session, record, Op::AndLW, NewConstOperand(static_cast<uint8_t>(~kDutyLowBits)));
    PushInstruction(session, record, Op::IorWF, s1());
    PushInstruction(session, record, Op::MovWF, reg(ccpcon));
    PushNoValue(record);
}

namespace {

void moveWord(CompileSession& session, EXPR_RECORD& record, uint16_t low, const OPERAND_RECORD& value) {
    const uint16_t high = static_cast<uint16_t>(low + 1);
    if (isConstant(value)) {
        PushAssign(record, reg(high), NewConstOperand((value.value >> 8) & 0xFF));
        PushAssign(record, reg(low), NewConstOperand(value.value & 0xFF));
    } else {
        PushAssign(record, reg(high), byteSize(session, value) < 2 ? NewConstOperand(0) : ByteOf(value, 1));
        PushAssign(record, reg(low), ByteOf(value, 0));
    }
}

}  // namespace

// SETUP_POWER_PWM(mode, postscale, time base, period, compare, compare postscale, dead time).
void SetupPowerPwmHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                          uint16_t) {
    RequirePeripheralSequences(session, "SETUP_POWER_PWM");
    const int32_t mode = ConstantArgument(arguments, 0, code::NumericExpressionExpected);
    const int32_t postscale = ConstantArgument(arguments, 1, code::NumericExpressionExpected);
    const int32_t comparePostscale = ConstantArgument(arguments, 5, code::NumericExpressionExpected);
    const int32_t deadTime = ConstantArgument(arguments, 6, code::NumericExpressionExpected);
    PushAssign(record, reg(coreTimers(session).ovdcond), NewConstOperand(0));
    PushAssign(record, reg(coreTimers(session).pwmcon1),
               NewConstOperand((((mode >> 16) & 0x0F) | ((comparePostscale - 1) << 4)) & 0xFF));
    PushAssign(record, reg(coreTimers(session).ptcon0), NewConstOperand(((mode & 0xFF) + 16 * postscale - 16) & 0xFF));
    PushAssign(record, reg(coreTimers(session).ptcon1), NewConstOperand((mode >> 8) & 0xFF));
    PushAssign(record, reg(coreTimers(session).dtcon), NewConstOperand((((mode >> 16) & 0xF0) + 16 * deadTime) & 0xFF));
    moveWord(session, record, coreTimers(session).ptmr, arguments[2]);
    moveWord(session, record, coreTimers(session).ptper, arguments[3]);
    moveWord(session, record, coreTimers(session).sevtcmp, arguments[4]);
    PushNoValue(record);
}

// SET_POWER_PWMx_DUTY(duty): the 16-bit duty written while updates are held off (PWMCON1.UDIS), so
// the module never takes a half-written value.
void SetPowerPwmDutyHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                            uint16_t dutyRegister) {
    RequirePeripheralSequences(session, "SET_POWER_PWM_DUTY");
    bit(session, record, Op::BSF, coreTimers(session).pwmcon1, kUpdateDisableBit);
    moveWord(session, record, dutyRegister, arguments[0]);
    bit(session, record, Op::BCF, coreTimers(session).pwmcon1, kUpdateDisableBit);
    PushNoValue(record);
}

// SET_POWER_PWM_OVERRIDE(channel, override, value).
void SetPowerPwmOverrideHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                                uint16_t) {
    RequirePeripheralSequences(session, "SET_POWER_PWM_OVERRIDE");
    const int32_t override = ConstantArgument(arguments, 1, code::NumericExpressionExpected);
    const int32_t value = ConstantArgument(arguments, 2, code::NumericExpressionExpected);
    const OPERAND_RECORD& channel = arguments[0];
    if (!isConstant(channel)) throw Ecerror(code::NumericExpressionExpected);
    const uint8_t n = static_cast<uint8_t>(channel.value & 7);
    if (override > 0) {
        bit(session, record, Op::BCF, coreTimers(session).ovdcond, n);
        bit(session, record, value > 0 ? Op::BSF : Op::BCF, coreTimers(session).ovdcons, n);
    } else {
        bit(session, record, Op::BSF, coreTimers(session).ovdcond, n);
    }
    PushNoValue(record);
}

// SETUP_POWER_PWM_PINS(m0, m1, m2, m3): each pair off (0), complementary (1) or independent (2, 3);
// the pattern maps to PWMCON1's pin-enable code.
void SetupPowerPwmPinsHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                              uint16_t) {
    RequirePeripheralSequences(session, "SETUP_POWER_PWM_PINS");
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
    PushAssign(record, reg(coreTimers(session).pwmcon1), NewConstOperand((enable << 4) + independent));
    PushNoValue(record);
}

}  // namespace zul::compiler
