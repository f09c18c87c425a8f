// The interrupt built-ins: ENABLE_INTERRUPTS, DISABLE_INTERRUPTS, CLEAR_INTERRUPT and EXT_INT_EDGE.
// Their argument is a constant of the part header: the register's low address byte in bits 8-15 and
// the bit mask in bits 0-7 (0xF2C0: INTCON, GIE and PEIE).
#include "BuiltinHandlers.h"

#include "BuiltinSupport.h"
#include "CodeLabels.h"
#include "BuiltinTables.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "InterruptSources.h"
#include "SelectedPart.h"
#include "Target.h"

namespace zul::compiler {

using isa::Op;

namespace {

constexpr uint8_t kGlobalEnableBit = 7;
constexpr uint8_t kPeripheralEnableBit = 6;
constexpr uint8_t kGlobalMask = 0x80;
constexpr uint8_t kGlobalAndPeripheralMask = 0xC0;
constexpr uint8_t kFirstEdgeBit = 6;  // INTCON2: the edge of external interrupt n is bit 6 - n
constexpr int32_t kLastEdgeSource = 2;

constexpr uint8_t kChangeEnableMask = 0x08;  // INTCON: the port-change interrupt

struct InterruptConstant {
    uint16_t address;
    uint8_t mask;
    uint8_t changePins;  // bits 16-23: the interrupt-on-change pins of a part with an IOC register
};

// The register and mask of an interrupt constant; one whose register byte is 0 names INTCON.
InterruptConstant decode(const BuiltinTables& tables, std::span<const OPERAND_RECORD> arguments) {
    const BuiltinRegisters& registers = BuiltinRegistersOf(tables);
    const uint32_t value = static_cast<uint32_t>(ConstantArgument(arguments, 0, code::NumericExpressionExpected));
    const uint8_t registerByte = static_cast<uint8_t>(value >> 8);
    const uint16_t address =
        registerByte == 0 ? registers.sfrBaseOfZeroByte : static_cast<uint16_t>(registers.sfrBase + registerByte);
    return {address, static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 16)};
}

// The IOC register of the part when the constant is the port-change interrupt; 0 otherwise.
uint16_t changeRegister(const BuiltinTables& tables, const InterruptConstant& c) {
    const BuiltinRegisters& registers = BuiltinRegistersOf(tables);
    const bool change = registers.ioc != 0 && tables.part.HasWpuIocRegisters() && c.address == registers.intcon &&
                        c.mask == kChangeEnableMask;
    return change ? registers.ioc : 0;
}

void nopOnErratum(const BuiltinTables& tables, EXPR_RECORD& record) {
    if (tables.part.HasErratum(erratum_bit::NopAfterGieClear)) PushInstruction(tables, record, Op::Nop);
}

void pushAndMask(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t address, uint8_t mask) {
    const OPERAND_RECORD reg = NewRegOperand(address);
    PushOp3(record, pr_kind::BitAnd, reg, reg, NewConstOperand(static_cast<uint8_t>(~mask)));
    nopOnErratum(tables, record);
}

}  // namespace

void EnableInterruptsHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                             std::span<const OPERAND_RECORD> arguments, uint16_t) {
    const InterruptConstant c = decode(tables, arguments);
    const OPERAND_RECORD reg = NewRegOperand(c.address);
    PushOp3(record, pr_kind::BitOr, reg, reg, NewConstOperand(c.mask));
    if (const uint16_t ioc = changeRegister(tables, c); ioc != 0)
        PushOp3(record, pr_kind::BitOr, NewRegOperand(ioc), NewRegOperand(ioc), NewConstOperand(c.changePins));
    PushNoValue(record);
}

// A global disable repeats until GIE reads back clear (an interrupt taken while clearing it sets it
// again on return).
void DisableInterruptsHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                              std::span<const OPERAND_RECORD> arguments, uint16_t) {
    const InterruptConstant c = decode(tables, arguments);
    if (c.mask != kGlobalMask && c.mask != kGlobalAndPeripheralMask) {
        pushAndMask(tables, record, c.address, c.mask);
        if (const uint16_t ioc = changeRegister(tables, c); ioc != 0)
            PushOp3(record, pr_kind::BitAnd, NewRegOperand(ioc), NewRegOperand(ioc),
                    NewConstOperand(static_cast<uint8_t>(~c.changePins)));
        PushNoValue(record);
        return;
    }
    const BuiltinRegisters& registers = BuiltinRegistersOf(tables);
    const uint16_t intcon = registers.intcon;
    if (c.mask == kGlobalAndPeripheralMask) {
        PushBitInstruction(tables, record, Op::BCF, intcon, kPeripheralEnableBit);
        nopOnErratum(tables, record);
    } else if (registers.nopBeforeGlobalClear) {
        nopOnErratum(tables, record);
    }
    const uint16_t again = tables.labels.NewLabel();
    PushBitInstruction(tables, record, Op::BCF, intcon, kGlobalEnableBit);
    SetItemLabel(record, again);
    nopOnErratum(tables, record);
    PushBitInstruction(tables, record, Op::BTFSC, intcon, kGlobalEnableBit);
    PushJump(tables, record, again);
    PushNoValue(record);
}

// Clears the flag that the part's interrupt tables pair with the constant's enable bit.
void ClearInterruptHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                           uint16_t) {
    const InterruptConstant c = decode(tables, arguments);
    if (c.mask == 0) throw Ecerror(code::InvalidBuiltinParameters);
    const uint16_t enable = static_cast<uint16_t>(c.address * 8u + Log2Floor(c.mask));
    const InterruptSources& sources = tables.interrupts;
    uint16_t flag = 0;
    for (int source = 1; source <= kInterruptPositions; ++source)
        if (sources.InterruptEnableBit(source) == enable && sources.InterruptFlagBit(source) != 0)
            flag = sources.InterruptFlagBit(source);
    if (flag == 0) throw Ecerror(code::InvalidBuiltinParameters);
    pushAndMask(tables, record, static_cast<uint16_t>(flag / 8), static_cast<uint8_t>(1u << (flag % 8)));
    PushNoValue(record);
}

// EXT_INT_EDGE([source,] edge): a nonzero edge is the rising one.
void ExtIntEdgeHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                       uint16_t) {
    const BuiltinRegisters& registers = BuiltinRegistersOf(tables);
    int32_t source = 0;
    if (arguments.size() == 2) {
        source = ConstantArgument(arguments, 0, code::NumericExpressionExpected);
        if (!registers.edgeSourceSelectsBit)
            source = 0;  // one external interrupt: the source is only checked
        else if (source < 0 || source > kLastEdgeSource)
            throw Ecerror(code::InvalidBuiltinParameters);
    }
    const int32_t edge = ConstantArgument(arguments, arguments.size() - 1, code::NumericExpressionExpected);
    PushBitInstruction(tables, record, edge != 0 ? Op::BSF : Op::BCF, registers.intcon2,
                       static_cast<uint8_t>(kFirstEdgeBit - source));
    PushNoValue(record);
}

}  // namespace zul::compiler
