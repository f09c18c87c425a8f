// The pin and port built-ins: OUTPUT_HIGH/LOW/FLOAT/TOGGLE/BIT, INPUT, OUTPUT_x, INPUT_x, SET_TRIS_x
// and the port pull-ups. Outputs are written to the LAT registers, inputs read from the PORT
// registers; every direction change goes through the port's I/O mode.
#include "BuiltinHandlers.h"

#include "BuiltinLibrary.h"
#include "BuiltinSequences.h"
#include "BuiltinSupport.h"
#include "CodeLabels.h"
#include "BuiltinTables.h"
#include "ErrorTable.h"
#include "SelectedPart.h"
#include "Target.h"

namespace zul::compiler {

using isa::Op;
namespace ok = operand_kind;

namespace {

constexpr uint8_t kPullupDisableBit = 7;  // INTCON2: the port-B pull-ups are off while it is set
constexpr uint16_t kTrisELowBits = 0x07;  // TRISE bits of a port E without pin 7
constexpr uint8_t kTrisEKeepMask = 0xF8;

uint32_t pinArgument(std::span<const OPERAND_RECORD> arguments) {
    return static_cast<uint32_t>(ConstantArgument(arguments, 0, code::MustBeConstant)) & 0xFFFF;
}

PortDirections& ports(const BuiltinTables& tables) { return tables.builtins().ports(); }

void pushLatBit(const BuiltinTables& tables, EXPR_RECORD& record, Op op, uint32_t pin) {
    const uint32_t lat = tables.part.LatBitOfPortBit(pin & ~kKeepDirectionBit);
    PushBitInstruction(tables, record, op, static_cast<uint16_t>(lat / 8), static_cast<uint8_t>(lat % 8));
}

}  // namespace

void OutputHighHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                       uint16_t) {
    ports(tables).EmitPortBitSet(record, pinArgument(arguments));
    PushNoValue(record);
}

void OutputLowHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                      uint16_t) {
    ports(tables).EmitPortBitClear(record, pinArgument(arguments));
    PushNoValue(record);
}

void OutputFloatHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                        uint16_t) {
    ports(tables).EmitTrisInput(record, pinArgument(arguments));
    PushNoValue(record);
}

void OutputToggleHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                         uint16_t) {
    const uint32_t pin = pinArgument(arguments);
    ports(tables).EmitPinDirection(record, pin, false);
    const uint32_t lat = tables.part.LatBitOfPortBit(pin & ~kKeepDirectionBit);
    BuiltinSequencesOf(tables).PushBitToggle(tables, record, static_cast<uint16_t>(lat / 8),
                                             static_cast<uint8_t>(lat % 8));
    PushNoValue(record);
}

// The pin's state as a condition.
void InputHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                  uint16_t) {
    const uint32_t pin = pinArgument(arguments);
    ports(tables).EmitTrisInput(record, pin);
    CodeLabels& labels = tables.labels;
    PushOp3(record, pr_kind::BitTest, RegisterBitOperand(static_cast<uint16_t>(pin / 8), static_cast<uint8_t>(pin % 8)),
            NewLabelOperand(labels.NewLabel()), NewLabelOperand(labels.NewLabel()));
}

// OUTPUT_BIT(pin, value): the value (a constant or a condition) is already on the record. The LAT bit
// is written first, the direction after it, reached from both branches.
void OutputBitHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                      uint16_t) {
    const uint32_t pin = pinArgument(arguments);
    const uint16_t after = tables.labels.NewLabel();
    const PR_ITEM value = record.topItem();
    if (value.kind == pr_kind::Nop && value.a.kind == ok::Const) {
        RemoveItem(record, record.top);
        pushLatBit(tables, record, value.a.value != 0 ? Op::BSF : Op::BCF, pin);
    } else if (pr_kind::IsConditionTest(value.kind)) {
        pushLatBit(tables, record, Op::BCF, pin);
        SetItemLabel(record, static_cast<uint16_t>(value.b.value));
        PushJump(tables, record, after);
        pushLatBit(tables, record, Op::BSF, pin);
        SetItemLabel(record, static_cast<uint16_t>(value.c.value));
    } else {
        throw Ecerror(code::InvalidBuiltinParameters);
    }
    const uint16_t writeEnd = record.top;
    ports(tables).EmitPinDirection(record, pin & ~kKeepDirectionBit, false);
    if (record.top == writeEnd) PushExprItem(record);
    record.item(static_cast<uint16_t>(writeEnd + 1)).label = after;
    PushNoValue(record);
}

// OUTPUT_x(value): every pin an output, then the value to LATx.
void OutputPortHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                       uint16_t letter) {
    const uint16_t port = tables.part.PortAddressOfLetter(static_cast<char>(letter));
    ports(tables).EmitPortDirection(record, port, 0);
    PushAssign(record, NewRegOperand(tables.part.LatAddressOfPort(port)), arguments[0]);
    PushNoValue(record);
}

// INPUT_x(): every pin an input, then PORTx's value.
void InputPortHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD>,
                      uint16_t letter) {
    const uint16_t port = tables.part.PortAddressOfLetter(static_cast<char>(letter));
    ports(tables).EmitPortDirection(record, port, 0xFF);
    PushAssign(record, NewWOperand(), NewRegOperand(port));
    PushNoValue(record);
}

// SET_TRIS_x(value): the value to TRISx (and to the port's shadow byte when it has one).
void SetTrisHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                    uint16_t letter) {
    const char port = static_cast<char>(letter);
    PushAssign(record, NewWOperand(), arguments[0]);
    const uint16_t tris = tables.part.TrisAddressOfLetter(port);
    if (ports(tables).WritesTrisWithMovwf(port))
        PushInstruction(tables, record, Op::MovWF, NewRegOperand(tris));
    else
        PushInstruction(tables, record, Op::Tris, NewConstOperand(tris));
    if (ports(tables).TrisWriteGoesToShadow(port))
        PushInstruction(tables, record, Op::MovWF, ports(tables).Shadow(port));
    PushNoValue(record);
}

// SET_TRIS_E on a port E of three pins: TRISE bits 3 to 7 keep their value.
void SetTrisEHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                     uint16_t) {
    const uint16_t trise = tables.part.TrisAddressOfLetter('E');
    if (arguments[0].kind == ok::Const) {
        for (uint8_t bit = 0; bit < 3; ++bit)
            PushBitInstruction(tables, record, (arguments[0].value >> bit & 1) != 0 ? Op::BSF : Op::BCF, trise, bit);
        PushNoValue(record);
        return;
    }
    const OPERAND_RECORD s1 = NewRegOperand(pseudo_register::ScratchByte1);
    PushInstruction(tables, record, Op::MovF, NewRegOperand(trise));
    PushInstruction(tables, record, Op::AndLW, NewConstOperand(kTrisEKeepMask));
    PushInstruction(tables, record, Op::MovWF, s1);
    PushAssign(record, NewWOperand(), arguments[0]);
    PushInstruction(tables, record, Op::AndLW, NewConstOperand(kTrisELowBits));
    PushInstruction(tables, record, Op::IorWF, s1);
    PushInstruction(tables, record, Op::MovWF, NewRegOperand(trise));
    PushNoValue(record);
}

// PORT_B_PULLUPS(flag): a nonzero flag turns the pull-ups on. On a part with a weak pull-up register
// the flag is the mask of the pins that get one.
void PortPullupsHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                        uint16_t) {
    const int32_t on = ConstantArgument(arguments, 0, code::NumericExpressionExpected);
    const BuiltinRegisters& registers = BuiltinRegistersOf(tables);
    if (registers.wpu != 0 && tables.part.HasWpuIocRegisters())
        PushAssign(record, NewRegOperand(registers.wpu), NewConstOperand(on & 0xFF));
    PushBitInstruction(tables, record, on != 0 ? Op::BCF : Op::BSF, registers.intcon2, kPullupDisableBit);
    PushNoValue(record);
}

}  // namespace zul::compiler
