// The analog built-ins: SETUP_ADC_PORTS (SETUP_PORT_A), SETUP_ADC, SET_ADC_CHANNEL, READ_ADC,
// SETUP_COMPARATOR, SETUP_VREF and READ_CALIBRATION. Every A/D sequence follows the part's converter
// type and the result width of #device ADC=; where a converter type folds bits of its argument at
// compile time, the argument must be a constant (error 43).
#include "BuiltinHandlers.h"

#include "BuiltinLibrary.h"
#include "BuiltinSequences.h"
#include "BuiltinSupport.h"
#include "CodeLabels.h"
#include "BuiltinTables.h"
#include "Delays.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "InterruptSources.h"
#include "PartModelRules.h"
#include "SelectedPart.h"
#include "Target.h"
#include "Types.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;
namespace ok = operand_kind;

namespace {

// The converter types (the part record's A/D kind) whose sequences differ.
namespace adc {
inline constexpr uint8_t Pic14000 = 5;
inline constexpr uint8_t Ansel12Bit = 6;
inline constexpr uint8_t Bits11 = 7;
inline constexpr uint8_t Bits12 = 8;
inline constexpr uint8_t Ansel10Bit = 9;
inline constexpr uint8_t EightPinFlash = 11;
inline constexpr uint8_t HasAdcon2 = 12;
inline constexpr uint8_t Type676 = 13;
inline constexpr uint8_t Pic18F1x20 = 14;
inline constexpr uint8_t F87F88 = 15;
inline constexpr uint8_t Type7x7 = 17;
inline constexpr uint8_t Bits10 = 4;
}  // namespace adc

// The PIC14000's factory calibration: RETLW words from 0xFC0, reached through the ADDWF PCL,F that
// the layout puts at 0xFBF. A CALL of 0x7BF with PCLATH 0x0F lands there.
constexpr int32_t kCalibrationPclath = 0x0F;
constexpr int32_t kCalibrationEntry = 0x7BF;
constexpr uint8_t kRightJustifyBit = 7;
constexpr uint8_t kComparatorTypePortD = 7;
constexpr uint8_t kComparatorTypePortF = 8;
constexpr uint8_t kVrefOutputBit = 6;  // CVRCON: the reference drives pin A2
constexpr uint64_t kComparatorSettleMicroseconds = 10;

bool isAnyType(uint8_t type, std::initializer_list<uint8_t> types) { return IsAnyOf(type, types); }

uint8_t adcType(const BuiltinTables& tables) { return static_cast<uint8_t>(tables.part.AdcType() & 0x7F); }

// A result of neither 8 nor 16 bits is right-justified (10-bit results).
bool rightJustified(const BuiltinTables& tables) {
    const uint8_t bits = tables.part.AdcResultBits();
    return bits != 8 && bits != 16;
}

OPERAND_RECORD reg(uint16_t address) { return NewRegOperand(address); }
OPERAND_RECORD s2() { return NewRegOperand(pseudo_register::ScratchByte1); }

void setBit(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t address, uint8_t bit, bool on) {
    PushBitInstruction(tables, record, on ? Op::BSF : Op::BCF, address, bit);
}

// register := (register AND mask) OR value; a value that is not a constant is taken as a byte
// through S2 first, so that it may be anything the caller hands over.
void mergeInto(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t address, uint8_t mask,
               const OPERAND_RECORD& value) {
    const bool constant = value.kind == ok::Const;
    if (!constant) PushAssign(record, s2(), ByteOf(value, 0));
    PushInstruction(tables, record, Op::MovF, reg(address));
    PushInstruction(tables, record, Op::AndLW, NewConstOperand(mask));
    if (constant)
        PushInstruction(tables, record, Op::IorLW, NewConstOperand(value.value & 0xFF));
    else
        PushInstruction(tables, record, Op::IorWF, s2());
    PushInstruction(tables, record, Op::MovWF, reg(address));
}

int32_t constantOr43(std::span<const OPERAND_RECORD> arguments) {
    return ConstantArgument(arguments, 0, code::NumericExpressionExpected);
}

}  // namespace

// SETUP_ADC_PORTS(value) and SETUP_PORT_A(value): the converter's port configuration.
void SetupAdcPortsHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                          uint16_t) {
    const SelectedPart& part = tables.part;
    const uint8_t type = adcType(tables);
    const OPERAND_RECORD& value = arguments[0];
    const uint16_t adcon0 = part.Adcon0Address();
    const uint16_t adcon1 = part.Adcon1Address();
    const Pic18AnalogSelect select = Pic18AnalogSelectOf(part.record());
    if (type == adc::HasAdcon2 && select.kind != AnalogSelectKind::None) {
        // Bit n makes ANn analog; the bits from the reference shift on are the reference
        // selection (ADCON1's, or ADCON0's VCFG1:VCFG0 on the PCFG parts). A PCFG bit set makes
        // its channel digital; a bit of no channel stays clear.
        const uint32_t v = static_cast<uint32_t>(constantOr43(arguments));
        const bool pcfg = select.kind == AnalogSelectKind::AnconPcfg;
        uint8_t values[8] = {};
        for (unsigned n = 0; n < select.referenceShift; ++n)
            if (const auto pin = Pic18AnalogSelectBit(part.record(), n); pin && (v >> n & 1) == (pcfg ? 0u : 1u))
                values[pin->index] |= static_cast<uint8_t>(1u << pin->bit);
        if (select.sharedWithAdcon) setBit(tables, record, select.switchRegister, select.switchBit, true);
        for (unsigned k = 0; k < select.registerCount; ++k)
            PushAssign(record, reg(select.selectRegister(k)), NewConstOperand(values[k]));
        if (select.sharedWithAdcon) setBit(tables, record, select.switchRegister, select.switchBit, false);
        const uint8_t references = static_cast<uint8_t>(v >> select.referenceShift);
        if (pcfg)
            mergeInto(tables, record, adcon0, 0x3F, NewConstOperand(references & 0xC0));
        else
            PushAssign(record, reg(adcon1), NewConstOperand(references));
    } else if (type == adc::Pic14000) {
        // The PIC14000's ADCON1: the port configuration in the low nibble, the clock kept.
        mergeInto(tables, record, adcon1, 0xF0, value);
    } else if (isAnyType(type, {adc::Ansel12Bit, adc::Ansel10Bit, adc::Type676, adc::F87F88})) {
        const int32_t v = constantOr43(arguments);
        if (type == adc::F87F88)
            mergeInto(tables, record, adcon1, 0xC0, NewConstOperand((v >> 8) & 0xFF));
        else if (type != adc::Type676)
            PushAssign(record, reg(adcon1), NewConstOperand((v >> 8) & 0xFF));
        PushAssign(record, reg(part.AnalogSelectAddress()), NewConstOperand(v & 0xFF));
    } else if (type == adc::Pic18F1x20) {
        const int32_t v = constantOr43(arguments);
        setBit(tables, record, adcon0, 7, (v >> 15 & 1) != 0);
        setBit(tables, record, adcon0, 6, (v >> 14 & 1) != 0);
        PushAssign(record, reg(adcon1), NewConstOperand(~v & 0xFF));
    } else if (type == adc::EightPinFlash) {
        const int32_t v = constantOr43(arguments);
        // The 8-pin parts' ANSEL, at ADCON1's address: the analog pins in the low nibble.
        mergeInto(tables, record, adcon1, 0xF0, NewConstOperand(v & 0xFF));
        setBit(tables, record, adcon0, 6, (v >> 14 & 1) != 0);
    } else if (type == adc::Type7x7) {
        // PCFG3:0 and the references VCFG1:VCFG0 replaced, ADFM and ADCS2 kept.
        mergeInto(tables, record, adcon1, 0xC0, value);
    } else if (isAnyType(type, {adc::Bits10, adc::Bits11})) {
        if (value.kind == ok::Const) {
            const int32_t v = (value.value & 0x7F) | (rightJustified(tables) ? 0x80 : 0);
            PushAssign(record, reg(adcon1), NewConstOperand(v));
        } else {
            PushAssign(record, NewWOperand(), ByteOf(value, 0));
            if (rightJustified(tables))
                PushInstruction(tables, record, Op::IorLW, NewConstOperand(0x80));
            else
                PushInstruction(tables, record, Op::AndLW, NewConstOperand(0x7F));
            PushInstruction(tables, record, Op::MovWF, reg(adcon1));
        }
    } else {
        PushAssign(record, reg(adcon1), ByteOf(value, 0));
    }
    PushNoValue(record);
}

// SETUP_ADC(mode): the converter's clock and power.
void SetupAdcHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                     uint16_t) {
    const SelectedPart& part = tables.part;
    const uint8_t type = adcType(tables);
    const bool justify = rightJustified(tables);
    const uint16_t adcon0 = part.Adcon0Address();
    const uint16_t adcon1 = part.Adcon1Address();
    const uint16_t adcon2 = BuiltinRegistersOf(tables).adcon2;
    const OPERAND_RECORD& given = arguments[0];
    const bool constant = given.kind == ok::Const;

    if (type == adc::Pic14000) {
        mergeInto(tables, record, adcon1, 0x0F, given);  // the clock in the high nibble, the ports kept
        PushNoValue(record);
        return;
    }
    if (type == adc::HasAdcon2) {
        // The parts with ADCON0 VCFG1:VCFG0 keep their references and channel: only ADON follows
        // the mode; ADCON1 is their clock register.
        const bool adcon0References = Pic18AnalogSelectOf(part.record()).references == AnalogReferenceBits::Adcon0Vcfg;
        if (adcon0References)
            setBit(tables, record, adcon0, 0, !constant || (given.value >> 8 & 1) != 0);
        else
            PushAssign(record, reg(adcon0), NewConstOperand(constant ? (given.value >> 8) & 0xFF : 1));
        const uint16_t clock = adcon0References ? adcon1 : adcon2;
        if (constant) {
            PushAssign(record, reg(clock), NewConstOperand((given.value & 0xFF) | (justify ? 0x80 : 0)));
        } else {
            PushAssign(record, reg(clock), ByteOf(given, 0));
            if (justify) PushBitInstruction(tables, record, Op::BSF, clock, kRightJustifyBit);
        }
        PushNoValue(record);
        return;
    }
    if (isAnyType(type, {adc::Pic18F1x20, adc::EightPinFlash, adc::F87F88, adc::Type7x7}) && !constant)
        throw Ecerror(code::NumericExpressionExpected);
    if (type == adc::Pic18F1x20) {
        PushAssign(record, reg(adcon2), NewConstOperand((given.value & 0x7F) + (justify ? 0x80 : 0)));
        setBit(tables, record, adcon0, 0, (given.value >> 7 & 1) != 0);
        PushNoValue(record);
        return;
    }

    OPERAND_RECORD mode = given;
    if (constant) {
        int32_t v = given.value;
        if (type == adc::F87F88) {
            setBit(tables, record, adcon1, 6, (v >> 14 & 1) != 0);
            setBit(tables, record, adcon1, 7, justify);
            v &= 0xFF;
        } else if (type == adc::EightPinFlash) {
            mergeInto(tables, record, adcon1, 0x0F, NewConstOperand(v & 0xF0));
            v = (v & 1) | (justify ? 0x80 : 0);
        } else if (type == adc::Type7x7) {
            // ADCON1's references (bits 5:4) and port configuration stay as SETUP_ADC_PORTS chose.
            mergeInto(tables, record, adcon1, 0x3F, NewConstOperand(v & 0xC0));
            setBit(tables, record, adcon1, 6, v >= 0x100);
            setBit(tables, record, adcon1, 7, justify);
            v &= 0xFF;
        } else {
            setBit(tables, record, adcon1, 6, v >= 0x100);
            v &= 0xFF;
            if (type == adc::Type676) {
                setBit(tables, record, adcon0, 0, v > 0);
                v &= ~1;
                setBit(tables, record, adcon0, 7, justify);
            }
        }
        mode = NewConstOperand(v);
    }
    uint8_t mask = 0x38;
    if (type == adc::Type676)
        mask = 0x8F;
    else if (type == adc::EightPinFlash)
        mask = 0xCC;
    else if ((type >= adc::Ansel12Bit && type <= adc::Ansel10Bit) || type == adc::Type7x7)
        mask = 0x3A;
    mergeInto(tables, record, type == adc::Type676 ? adcon1 : adcon0, mask, mode);
    PushNoValue(record);
}

// SET_ADC_CHANNEL(channel): the channel field of ADCON0.
void SetAdcChannelHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                          uint16_t) {
    const SelectedPart& part = tables.part;
    const uint8_t type = adcType(tables);
    const OPERAND_RECORD& channel = arguments[0];
    const bool shortField = isAnyType(type, {adc::EightPinFlash, adc::HasAdcon2, adc::Type676, adc::Pic18F1x20});
    const bool splitField = isAnyType(type, {adc::Bits11, adc::Bits12, adc::Type7x7});
    const unsigned shift = type == adc::Pic14000 ? 4 : shortField ? 2 : 3;
    // ADCON0 CHS4:0 (bits 6:2) on some parts with analog-select registers.
    const bool fiveBits = type == adc::HasAdcon2 && Pic18AnalogSelectOf(part.record()).fiveBitChannel;
    uint8_t mask = 0xC7;
    if (fiveBits)
        mask = 0x83;
    else if (shortField)
        mask = 0xC3;
    else if (type == adc::Pic14000)
        mask = 0x0F;
    else if (splitField)
        mask = 0xC5;

    if (channel.kind == ok::Const) {
        int32_t c = channel.value;
        if (fiveBits)
            c &= 0x1F;
        else if (part.AdcChannels() < 8)
            c = c == 45 ? 4 : c > 43 ? (c & 7) + 5 : c & 7;
        else
            c &= 0x0F;
        const int32_t field = splitField ? (((c >> 2) & 2) | ((c * 8) & 0x38)) : (c << shift) & 0xFF;
        PushInstruction(tables, record, Op::MovLW, NewConstOperand(field));
    } else {
        // W := channel << shift, the bits shifted out dropped (and on a core without RLNCF the
        // carries rotated in at bit 0).
        PushAssign(record, NewWOperand(), ByteOf(channel, 0));
        BuiltinSequencesOf(tables).PushRotateWLeft(tables, record, shift, s2());
        PushInstruction(tables, record, Op::AndLW, NewConstOperand((0xFF << shift) & 0xFF));
        if (splitField) {
            PushInstruction(tables, record, Op::MovWF, s2());
            PushBitInstruction(tables, record, Op::BTFSC, s2(), 6);
            PushBitInstruction(tables, record, Op::BSF, s2(), 1);
            PushInstruction(tables, record, Op::MovLW, NewConstOperand(0x3A));
            PushInstruction(tables, record, Op::AndWF, s2(), Dest::W);
        }
    }
    const uint16_t adcon0 = part.Adcon0Address();
    PushInstruction(tables, record, Op::MovWF, s2());
    PushInstruction(tables, record, Op::MovF, reg(adcon0));
    PushInstruction(tables, record, Op::AndLW, NewConstOperand(mask));
    PushInstruction(tables, record, Op::IorWF, s2());
    PushInstruction(tables, record, Op::MovWF, reg(adcon0));
    PushNoValue(record);
}

// READ_ADC([mode]): bit 0 starts a conversion, bit 1 waits for its end, bit 2 reads the result.
void ReadAdcHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                    uint16_t) {
    const SelectedPart& part = tables.part;
    const uint8_t type = adcType(tables);
    const int32_t mode =
        arguments.empty() || arguments[0].kind == ok::None ? 7 : ConstantArgument(arguments, 0, code::MustBeConstant);
    const BuiltinRegisters& registers = BuiltinRegistersOf(tables);
    const uint16_t adcon0 = part.Adcon0Address();
    const bool wide = part.AdcResultBits() > 8;

    if (type == adc::Pic14000) {
        // The slope converter: Timer1 counts while the capacitor charges.
        const OPERAND_RECORD s4 = reg(pseudo_register::ScratchByte3);
        CodeLabels& labels = tables.labels;
        const uint16_t loop = labels.NewLabel(), full = labels.NewLabel(), done = labels.NewLabel();
        PushBitInstruction(tables, record, Op::BCF, 0x8F, 5);
        PushBitInstruction(tables, record, Op::BCF, 0x8F, 0);
        PushBitInstruction(tables, record, Op::BSF, 0x1F, 1);
        EmitDelayMicroseconds(tables, record, 250, "READ_ADC");
        PushBitInstruction(tables, record, Op::BCF, 0x0C, 0);
        PushBitInstruction(tables, record, Op::BCF, 0x0C, 1);
        PushAssign(record, reg(registers.tmr1h), NewConstOperand(0));
        PushAssign(record, reg(registers.tmr1l), NewConstOperand(0));
        PushBitInstruction(tables, record, Op::BCF, 0x1F, 1);
        PushBitInstruction(tables, record, Op::BTFSC, 0x0C, 0);
        SetItemLabel(record, loop);
        PushJump(tables, record, full);
        PushBitInstruction(tables, record, Op::BTFSS, 0x0C, 1);
        PushJump(tables, record, loop);
        PushAssign(record, s4, reg(0x16));
        PushAssign(record, NewWOperand(), reg(0x15));
        PushJump(tables, record, done);
        PushAssign(record, s4, NewConstOperand(0xFF));
        SetItemLabel(record, full);
        PushInstruction(tables, record, Op::MovLW, NewConstOperand(0xFF));
        PushLabelHere(record, done);
        PushWorkingItem(record, type_code::Word);
        return;
    }

    const uint8_t go = isAnyType(type, {adc::EightPinFlash, adc::HasAdcon2, adc::Type676, adc::Pic18F1x20}) ? 1 : 2;
    if ((mode & 1) != 0) PushBitInstruction(tables, record, Op::BSF, adcon0, go);
    if ((mode & 2) != 0) {
        const uint16_t wait = tables.labels.NewLabel();
        PushBitInstruction(tables, record, Op::BTFSC, adcon0, go);
        SetItemLabel(record, wait);
        PushJump(tables, record, wait);
    }
    if ((mode & 4) == 0) {
        PushNoValue(record);
        return;
    }
    if (wide) PushAssign(record, reg(pseudo_register::ScratchByte3), reg(part.AdreshAddress()));
    if (!wide)
        PushInstruction(tables, record, Op::MovF, reg(part.AdreshAddress()));
    else if (type == adc::Bits10 || (type >= adc::Ansel12Bit && type <= adc::Ansel10Bit) ||
             (type >= adc::EightPinFlash && type <= adc::F87F88) || type == adc::Type7x7)
        PushInstruction(tables, record, Op::MovF, reg(part.AdreslAddress()));
    else
        PushInstruction(tables, record, Op::MovLW, NewConstOperand(0));
    PushWorkingItem(record, wide ? type_code::Word : type_code::Byte);
}

// SETUP_COMPARATOR(mode): CMCON := the low byte; a constant also sets the comparator pins'
// directions (bits 16-23: TRIS bits to set, bits 8-15: TRIS bits to keep); then the comparators
// settle, CMCON is read (ending a mismatch) and the comparator interrupt flag is cleared.
void SetupComparatorHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                            uint16_t) {
    const SelectedPart& part = tables.part;
    const OPERAND_RECORD& given = arguments[0];
    const uint16_t cmcon = part.CmconAddress();
    if (given.kind == ok::Const) {
        const int32_t inputs = (given.value >> 16) & 0xFF;
        const int32_t keep = (given.value >> 8) & 0xFF;
        PushAssign(record, reg(cmcon), NewConstOperand(given.value & 0xFF));
        const uint8_t type = part.ComparatorType();
        auto directions = [&](char letter, bool withInputs, bool withKeep) {
            const uint16_t tris = part.TrisAddressOfLetter(letter);
            PushInstruction(tables, record, Op::MovF, reg(tris));
            if (withInputs && inputs != 0) PushInstruction(tables, record, Op::IorLW, NewConstOperand(inputs));
            if (withKeep && keep != 0xFF) PushInstruction(tables, record, Op::AndLW, NewConstOperand(keep));
            PushInstruction(tables, record, Op::MovWF, reg(tris));
        };
        if (type == kComparatorTypePortD) {
            directions('D', true, false);
            directions('E', false, true);
        } else {
            directions(type == kComparatorTypePortF ? 'F' : 'A', true, true);
        }
    } else {
        PushAssign(record, reg(cmcon), ByteOf(given, 0));
    }
    EmitDelayMicroseconds(tables, record, kComparatorSettleMicroseconds, "SETUP_COMPARATOR");
    PushInstruction(tables, record, Op::MovF, reg(cmcon));
    InterruptSources& sources = tables.interrupts;
    const uint8_t position = sources.FindInterrupt("COMP", part.GetInterruptSet());
    if (position != kNoInterrupt) {
        const uint16_t flag = sources.InterruptFlagBit(position);
        PushBitInstruction(tables, record, Op::BCF, static_cast<uint16_t>(flag / 8), static_cast<uint8_t>(flag % 8));
    }
    PushNoValue(record);
}

// SETUP_VREF(value): CVRCON := value; a constant that puts the reference on pin A2 makes A2 an input.
void SetupVrefHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                      uint16_t) {
    const SelectedPart& part = tables.part;
    const OPERAND_RECORD& value = arguments[0];
    PushAssign(record, reg(part.CvrconAddress()), ByteOf(value, 0));
    if (value.kind == ok::Const && (value.value >> kVrefOutputBit & 1) != 0)
        tables.builtins().ports().EmitPinDirection(record, part.PinBitAddress("A2"), true);
    PushNoValue(record);
}

// READ_CALIBRATION(n): calibration byte n of the PIC14000. PCLATH is kept in S1 while the call
// into the calibration table runs on the last page; the byte comes back through S2.
void ReadCalibrationHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                            uint16_t) {
    const OPERAND_RECORD pclath = reg(BuiltinRegistersOf(tables).pclath);
    const OPERAND_RECORD s1 = reg(pseudo_register::ScratchByte0);
    PushAssign(record, s1, pclath);
    PushAssign(record, pclath, NewConstOperand(kCalibrationPclath));
    PushAssign(record, NewWOperand(), ByteOf(arguments[0], 0));
    PushInstruction(tables, record, Op::Call, NewConstOperand(kCalibrationEntry));
    PushAssign(record, s2(), NewWOperand());
    PushAssign(record, pclath, s1);
    PushAssign(record, NewWOperand(), s2());
    PushNoValue(record);
}

}  // namespace zul::compiler
