// The CCP built-ins every core with CCP units shares: CCP1's pin, the pin direction and mode of
// SETUP_CCPx once the core has chosen the unit's timer, and the PWM duty written to CCPRxL and
// CCPxCON bits 5 and 4. Each core's set names the registers (its own BuiltinSet rows).
#include "BuiltinHandlers.h"

#include "BuiltinLibrary.h"
#include "BuiltinSupport.h"
#include "CodeLabels.h"
#include "BuiltinTables.h"
#include "ConfigurationWords.h"
#include "PartModelRules.h"
#include "SelectedPart.h"
#include "Types.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;
namespace ok = operand_kind;

namespace {

constexpr uint8_t kCcpDirectionBit = 8;   // compare and PWM modes drive the pin
constexpr int32_t kCcpCompareToggle = 2;  // compare mode that toggles the pin on a match
constexpr uint8_t kDutyLowBits = 0x30;    // CCPxCON bits 5 and 4: the duty's two low bits

OPERAND_RECORD s1() { return NewRegOperand(pseudo_register::ScratchByte0); }

bool isConstant(const OPERAND_RECORD& operand) { return operand.kind == ok::Const; }

void moveByte(EXPR_RECORD& record, uint16_t address, const OPERAND_RECORD& value) {
    PushAssign(record, NewRegOperand(address),
               isConstant(value) ? NewConstOperand(value.value & 0xFF) : ByteOf(value, 0));
}

void bit(const BuiltinTables& tables, EXPR_RECORD& record, Op op, uint16_t address, uint8_t n) {
    PushBitInstruction(tables, record, op, address, n);
}

}  // namespace

uint32_t Ccp1Pin(const BuiltinTables& tables) {
    const SelectedPart& part = tables.part;
    auto pin = [&](char letter, unsigned n) { return part.PortAddressOfLetter(letter) * 8u + n; };
    const uint16_t device = part.DeviceNumber();
    if (device == 627 || device == 628) return pin('B', 3);
    const ConfigurationWords& fuses = tables.configurationWords;
    if (fuses.FuseKeywordState("CCPB3") == 2) return pin('B', 3);
    if (fuses.FuseKeywordState("CCPB2") != 0) return pin('B', 2);
    if (part.PinExists(part.PortAddressOfLetter('C'), 2)) return pin('C', 2);
    return pin('B', 3);
}

void SetupCcpPinAndMode(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& mode, uint32_t pin,
                        uint16_t ccpcon) {
    PortDirections& ports = tables.builtins().ports();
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
            PushInstruction(tables, record, Op::ClrF, NewRegOperand(ccpcon));
        PushAssign(record, NewRegOperand(ccpcon), NewConstOperand(mode.value & 0xFF));
    } else {
        // The modes that drive the pin, as for a constant: compare toggle (2), compare set or clear
        // (8, 9) and PWM (12 to 15) make it an output; capture and the compare modes that leave the
        // pin alone (10, 11) an input. e := mode AND 0x0F in S1.
        const uint16_t output = tables.labels.NewLabel();
        const uint16_t input = tables.labels.NewLabel();
        const uint16_t done = tables.labels.NewLabel();
        const uint16_t status = BuiltinRegistersOf(tables).status;
        PushAssign(record, NewWOperand(), ByteOf(mode, 0));
        PushInstruction(tables, record, Op::AndLW, NewConstOperand(0x0F));
        PushInstruction(tables, record, Op::MovWF, s1());
        PushInstruction(tables, record, Op::XorLW, NewConstOperand(kCcpCompareToggle));
        bit(tables, record, Op::BTFSC, status, kZeroBit);
        PushJump(tables, record, output);
        bit(tables, record, Op::BTFSS, pseudo_register::ScratchByte0, 3);  // 0 to 7: capture
        PushJump(tables, record, input);
        bit(tables, record, Op::BTFSC, pseudo_register::ScratchByte0, 2);  // 12 to 15: PWM
        PushJump(tables, record, output);
        bit(tables, record, Op::BTFSC, pseudo_register::ScratchByte0, 1);  // 10, 11
        PushJump(tables, record, input);
        PushLabelHere(record, output);
        ports.EmitPinDirection(record, pin, false);
        PushJump(tables, record, done);
        PushLabelHere(record, input);
        ports.EmitPinDirection(record, pin, true);
        PushLabelHere(record, done);
        PushInstruction(tables, record, Op::ClrF, NewRegOperand(ccpcon));
        moveByte(record, ccpcon, mode);
    }
    PushNoValue(record);
}

// A one-byte duty is CCPRxL alone; a wider one is 10 bits, the high 8 to CCPRxL and the low 2 to
// CCPxCON bits 5 and 4. The duty is rotated in a copy (S2, S3) unless it is the expression's own
// temporary.
void PushPwmDuty(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& duty, uint16_t ccprl,
                 uint16_t ccpcon) {
    if (isConstant(duty)) {
        PushAssign(record, NewRegOperand(ccprl), NewConstOperand((duty.value >> 2) & 0xFF));
        PushInstruction(tables, record, Op::MovF, NewRegOperand(ccpcon));
        PushInstruction(tables, record, Op::AndLW, NewConstOperand(static_cast<uint8_t>(~kDutyLowBits)));
        PushInstruction(tables, record, Op::IorLW, NewConstOperand((duty.value << 4) & kDutyLowBits));
        PushInstruction(tables, record, Op::MovWF, NewRegOperand(ccpcon));
        PushNoValue(record);
        return;
    }
    if (tables.types.TypeByteSize(duty.type) < 2) {
        moveByte(record, ccprl, duty);
        PushNoValue(record);
        return;
    }
    OPERAND_RECORD low = ByteOf(duty, 0);
    OPERAND_RECORD high = ByteOf(duty, 1);
    if (duty.kind != ok::Dyn) {
        tables.part.UseLargeScratch();
        low = NewRegOperand(pseudo_register::ScratchByte1);
        high = NewRegOperand(pseudo_register::ScratchByte2);
        PushAssign(record, low, ByteOf(duty, 0));
        PushAssign(record, high, ByteOf(duty, 1));
    }
    const Op rrf = RotateThroughCarry(tables, false);
    for (int k = 0; k < 2; ++k) {
        PushInstruction(tables, record, rrf, high, Dest::F);
        PushInstruction(tables, record, rrf, low, Dest::F);
    }
    PushInstruction(tables, record, rrf, high, Dest::F);
    PushAssign(record, NewRegOperand(ccprl), low);
    PushInstruction(tables, record, rrf, high, Dest::F);
    PushInstruction(tables, record, rrf, high, Dest::W);
    PushInstruction(tables, record, Op::AndLW, NewConstOperand(kDutyLowBits));
    PushInstruction(tables, record, Op::MovWF, s1());
    PushInstruction(tables, record, Op::MovF, NewRegOperand(ccpcon));
    PushInstruction(tables, record, Op::AndLW, NewConstOperand(static_cast<uint8_t>(~kDutyLowBits)));
    PushInstruction(tables, record, Op::IorWF, s1());
    PushInstruction(tables, record, Op::MovWF, NewRegOperand(ccpcon));
    PushNoValue(record);
}

// SET_PWMx_DUTY(duty) where CCPxCON lies at a fixed distance from CCPRxL (the extra word).
void SetPwmDutyHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                       uint16_t ccprl) {
    RequirePeripheralSequences(tables, "SET_PWM_DUTY");
    const uint16_t ccpcon = static_cast<uint16_t>(ccprl + BuiltinRegistersOf(tables).ccpconFromCcprl);
    PushPwmDuty(tables, record, arguments[0], ccprl, ccpcon);
}

}  // namespace zul::compiler
