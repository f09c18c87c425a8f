// The 14-bit timer, watchdog and CCP built-ins: Timer0 in OPTION_REG (whose prescaler it shares with
// the watchdog), Timer1 read with a retry while its high byte moves, Timer2 with PR2, and the CCP
// pins of the 14-bit parts. The PWM duty is the shared generator (the extra word is CCPRxL).
#include "Pic14Builtins.h"
#include "WordPartRegisters.h"

#include "BuiltinHandlers.h"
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

constexpr uint16_t kStatus = 3;
constexpr uint16_t kTmr0 = 1;
constexpr uint16_t kOptionReg = 0x81;
constexpr uint16_t kCcp2con = 0x1D, kCcp3con = 0x97;
constexpr uint8_t kOptionKeptBits = 0xC0;  // RBPU and INTEDG
constexpr uint8_t kPrescalerBits = 0x0F;   // PSA and PS2:PS0
constexpr uint8_t kPsaBit = 3;             // the prescaler belongs to the watchdog
constexpr uint8_t kLongestWatchdogScale = 0x07;

OPERAND_RECORD reg(uint16_t address) { return NewRegOperand(address); }
OPERAND_RECORD s1() { return NewRegOperand(pseudo_register::ScratchByte0); }

bool isConstant(const OPERAND_RECORD& operand) { return operand.kind == ok::Const; }

OPERAND_RECORD lowByte(const OPERAND_RECORD& value) {
    return isConstant(value) ? NewConstOperand(value.value & 0xFF) : ByteOf(value, 0);
}

void op(const BuiltinTables& tables, EXPR_RECORD& record, Op o, const OPERAND_RECORD& x = NewNoneOperand(),
        Dest d = Dest::W) {
    PushInstruction(tables, record, o, x, d);
}

void literal(const BuiltinTables& tables, EXPR_RECORD& record, Op o, int32_t value) {
    PushInstruction(tables, record, o, NewConstOperand(value & 0xFF));
}

// OPTION_REG := (OPTION_REG & keep) | W-side value: the value is a literal or S1.
void mergeIntoOption(const BuiltinTables& tables, EXPR_RECORD& record, uint8_t keep, const OPERAND_RECORD& value) {
    op(tables, record, Op::MovF, reg(kOptionReg));
    literal(tables, record, Op::AndLW, keep);
    if (isConstant(value))
        literal(tables, record, Op::IorLW, value.value);
    else
        op(tables, record, Op::IorWF, value);
    op(tables, record, Op::MovWF, reg(kOptionReg));
}

}  // namespace

namespace {

const WordPartRegisters& partRegisters(const BuiltinTables& tables) {
    return WordRegistersOrUsual(tables.part.DeviceName());
}

// A register the part must have for the built-in: error 95 naming it when it has none.
uint16_t required(uint16_t address, const char* what) {
    if (address == 0) throw Ecerror(code::InvalidBuiltinParameters, std::string("the part has no ") + what);
    return address;
}

// The timer registers by number: 0 TMR0, 1 TMR1L (TMR1H after it), 2 TMR2, 3 TMR3L (TMR3H after it).
uint16_t timerRegister(const BuiltinTables& tables, uint16_t n) {
    switch (n) {
    case 0:
        return kTmr0;
    case 1:
        return required(partRegisters(tables).tmr1l, "Timer 1");
    case 2:
        return required(partRegisters(tables).tmr2, "Timer 2");
    case 3:
        return required(partRegisters(tables).tmr3l, "Timer 3");
    default:
        throw Ecerror(code::InternalError, "GET_TIMER" + std::to_string(n) + " has no 14-bit register");
    }
}

bool sixteenBits(uint16_t n) { return n == 1 || n == 3; }

}  // namespace

// GET_TIMERx(): Timers 1 and 3 are read high, low, high again until the two high bytes agree (the
// low byte may carry into the high one between the reads): W the low byte, S4 the high one.
void Pic14GetTimerHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD>,
                          uint16_t n) {
    const uint16_t low = timerRegister(tables, n);
    const uint16_t high = static_cast<uint16_t>(low + 1);
    PushCodeGenState(record, 4, 1);
    if (!sixteenBits(n)) {
        PushAssign(record, NewWOperand(), reg(low));
        PushCodeGenState(record, 4, 0);
        PushWorkingItem(record, type_code::Byte);
        return;
    }
    tables.part.UseLargeScratch();
    const OPERAND_RECORD s4 = NewRegOperand(pseudo_register::ScratchByte3);
    const uint16_t again = tables.labels.NewLabel();
    PushLabelHere(record, again);
    op(tables, record, Op::MovF, reg(high));
    op(tables, record, Op::MovWF, s4);
    op(tables, record, Op::MovF, reg(low));
    op(tables, record, Op::MovWF, s1());
    op(tables, record, Op::MovF, s4);
    op(tables, record, Op::SubWF, reg(high));
    PushBitInstruction(tables, record, Op::BTFSS, kStatus, kZeroBit);
    PushJump(tables, record, again);
    op(tables, record, Op::MovF, s1());
    PushCodeGenState(record, 4, 0);
    PushWorkingItem(record, type_code::Word);
}

// SET_TIMERx(value): Timer1's and Timer3's high byte first, so that the low byte starts counting last.
void Pic14SetTimerHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                          uint16_t n) {
    const OPERAND_RECORD& value = arguments[0];
    const uint16_t low = timerRegister(tables, n);
    if (sixteenBits(n)) {
        OPERAND_RECORD high = NewConstOperand(0);
        if (isConstant(value))
            high = NewConstOperand((value.value >> 8) & 0xFF);
        else if (tables.types.TypeByteSize(value.type) >= 2)
            high = ByteOf(value, 1);
        PushAssign(record, reg(static_cast<uint16_t>(low + 1)), high);
    }
    PushAssign(record, reg(low), lowByte(value));
    PushNoValue(record);
}

// SETUP_TIMER_0(mode): the clock source, edge and prescaler bits of OPTION_REG; RBPU and INTEDG stay.
void Pic14SetupTimer0Handler(const BuiltinTables& tables, EXPR_RECORD& record,
                             std::span<const OPERAND_RECORD> arguments, uint16_t) {
    const OPERAND_RECORD& mode = arguments[0];
    if (isConstant(mode)) {
        mergeIntoOption(tables, record, kOptionKeptBits, NewConstOperand(mode.value & 0x3F));
    } else {
        PushAssign(record, s1(), ByteOf(mode, 0));
        mergeIntoOption(tables, record, kOptionKeptBits, s1());
    }
    PushNoValue(record);
}

namespace {

// Moves the prescaler to the watchdog safely: Timer0 cleared and the longest watchdog scale set
// before the watchdog is cleared.
void prescalerToWatchdog(const BuiltinTables& tables, EXPR_RECORD& record) {
    op(tables, record, Op::ClrF, reg(kTmr0));
    mergeIntoOption(tables, record, kOptionKeptBits, NewConstOperand(0x08 | kLongestWatchdogScale));
}

}  // namespace

// SETUP_COUNTERS(rtcc, prescale): OPTION_REG's low six bits from both; a prescaler that goes to the
// watchdog is moved there first.
void Pic14SetupCountersHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                               std::span<const OPERAND_RECORD> arguments, uint16_t) {
    const OPERAND_RECORD& rtcc = arguments[0];
    const OPERAND_RECORD& prescale = arguments[1];
    if (isConstant(rtcc) && isConstant(prescale)) {
        PushAssign(record, s1(), NewConstOperand((rtcc.value | prescale.value) & 0xFF));
    } else {
        PushAssign(record, s1(), lowByte(rtcc));
        PushAssign(record, NewWOperand(), lowByte(prescale));
        op(tables, record, Op::IorWF, s1(), Dest::F);
    }
    const uint16_t timer = tables.labels.NewLabel();
    PushBitInstruction(tables, record, Op::BTFSS, s1(), kPsaBit);
    PushJump(tables, record, timer);
    prescalerToWatchdog(tables, record);
    PushLabelHere(record, timer);
    op(tables, record, Op::ClrWdt);
    mergeIntoOption(tables, record, kOptionKeptBits, s1());
    PushNoValue(record);
}

// SETUP_WDT(mode): the part's WDTCON := mode where it has one (its address differs between parts);
// otherwise the watchdog's prescaler setting (PSA and PS2:PS0 of OPTION_REG).
void Pic14SetupWdtHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                          uint16_t) {
    if (tables.part.HasWdtcon()) {
        PushAssign(record, reg(required(partRegisters(tables).wdtcon, "WDTCON")), lowByte(arguments[0]));
        PushNoValue(record);
        return;
    }
    PushAssign(record, s1(), lowByte(arguments[0]));
    prescalerToWatchdog(tables, record);
    op(tables, record, Op::ClrWdt);
    mergeIntoOption(tables, record, static_cast<uint8_t>(~kPrescalerBits), s1());
    PushNoValue(record);
}

// SETUP_TIMER_1(mode): the mode to T1CON (0x11 on the 12F752 and 16F753, else 0x10).
void Pic14SetupTimer1Handler(const BuiltinTables& tables, EXPR_RECORD& record,
                             std::span<const OPERAND_RECORD> arguments, uint16_t) {
    PushAssign(record, reg(required(partRegisters(tables).t1con, "Timer 1")), lowByte(arguments[0]));
    PushNoValue(record);
}

// SETUP_TIMER_2(mode, period, postscale): the postscale (1 to 16) in T2CON bits 3 to 6 with the
// mode, then the period to PR2 (both where the part keeps them: 0x13 and 0x12 on the 10F320/322).
void Pic14SetupTimer2Handler(const BuiltinTables& tables, EXPR_RECORD& record,
                             std::span<const OPERAND_RECORD> arguments, uint16_t) {
    const uint16_t t2con = required(partRegisters(tables).t2con, "Timer 2");
    const uint16_t pr2 = partRegisters(tables).pr2;
    const OPERAND_RECORD& mode = arguments[0];
    const OPERAND_RECORD& postscale = arguments[2];
    if (isConstant(postscale)) {
        if (postscale.value < 1 || postscale.value > 16)
            throw Ecerror(code::ConstantOutOfRange, std::to_string(postscale.value) + " is not 1..16");
        const int32_t bits = (postscale.value - 1) << 3;
        if (isConstant(mode)) {
            PushAssign(record, reg(t2con), NewConstOperand((bits | mode.value) & 0xFF));
        } else {
            PushAssign(record, NewWOperand(), ByteOf(mode, 0));
            literal(tables, record, Op::IorLW, bits);
            op(tables, record, Op::MovWF, reg(t2con));
        }
    } else {
        // (postscale - 1) << 3: what the carry brings into bits 0..2 is masked off.
        PushAssign(record, s1(), ByteOf(postscale, 0));
        op(tables, record, Op::DecF, s1(), Dest::F);
        for (int k = 0; k < 3; ++k) op(tables, record, Op::RLF, s1(), Dest::F);
        literal(tables, record, Op::MovLW, 0x78);
        op(tables, record, Op::AndWF, s1(), Dest::F);
        PushAssign(record, NewWOperand(), lowByte(mode));
        op(tables, record, Op::IorWF, s1());
        op(tables, record, Op::MovWF, reg(t2con));
    }
    PushAssign(record, reg(pr2), lowByte(arguments[1]));
    PushNoValue(record);
}

// SETUP_TIMER_3(mode): the mode to T3CON.
void Pic14SetupTimer3Handler(const BuiltinTables& tables, EXPR_RECORD& record,
                             std::span<const OPERAND_RECORD> arguments, uint16_t) {
    PushAssign(record, reg(required(partRegisters(tables).t3con, "Timer 3")), lowByte(arguments[0]));
    PushNoValue(record);
}

// SETUP_TIMER_4 has nothing to set on this core.
void Pic14SetupNothingHandler(const BuiltinTables&, EXPR_RECORD& record, std::span<const OPERAND_RECORD>, uint16_t) {
    PushNoValue(record);
}

namespace {

// The pin of a CCP unit: the 16F627/628 have CCP1 on B3; CCP1 elsewhere follows the CCPB3/CCPB2
// fuses or lies on C2; CCP2 on C1; CCP3 (16F737 family) on B5.
uint32_t ccpPin(const BuiltinTables& tables, uint16_t ccpcon) {
    const SelectedPart& part = tables.part;
    auto pin = [&](char letter, unsigned n) { return part.PortAddressOfLetter(letter) * 8u + n; };
    if (ccpcon == kCcp2con) return pin('C', 1);
    if (ccpcon == kCcp3con) return pin('B', 5);
    return Ccp1Pin(tables);
}

}  // namespace

// SETUP_CCPx(mode): no Timer3 choice on this core; the pin, then the mode.
void Pic14SetupCcpHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                          uint16_t ccpcon) {
    SetupCcpPinAndMode(tables, record, arguments[0], ccpPin(tables, ccpcon), ccpcon);
}

}  // namespace zul::compiler
