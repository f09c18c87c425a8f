// The synchronous serial port in SPI mode (SETUP_SPI, SPI_WRITE, SPI_READ, SPI_DATA_IS_IN) and the
// parallel slave port (SETUP_PSP, PSP_OUTPUT_FULL, PSP_INPUT_FULL, PSP_OVERFLOW). (The direct LCD
// driver and the internal oscillator are each core's, in its built-in set.)
#include "BuiltinHandlers.h"

#include "BuiltinLibrary.h"
#include "BuiltinSupport.h"
#include "CodeLabels.h"
#include "BuiltinTables.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "PartModelRules.h"
#include "SelectedPart.h"
#include "Target.h"

#include <string_view>

namespace zul::compiler {

using isa::Op;
namespace ok = operand_kind;

namespace {

namespace sspcon1 {
inline constexpr uint8_t Ckp = 4;
inline constexpr uint8_t Sspen = 5;
}  // namespace sspcon1
constexpr uint8_t kBufferFullBit = 0;  // SSPSTAT.BF

namespace psp {
inline constexpr uint8_t ModeBit = 4;
inline constexpr uint8_t OverflowBit = 5;
}  // namespace psp

namespace spi_mode {
inline constexpr int32_t InputUnused = 1 << 0;  // with a master clock, data in is not used
inline constexpr int32_t Slave = 1 << 2;
inline constexpr int32_t IdleHigh = 1 << 4;  // SSPCON1.CKP
inline constexpr int32_t EdgeBit = 1 << 14;  // SSPSTAT.CKE before the idle level is applied
}  // namespace spi_mode

constexpr unsigned kErratumSetCkpOnDisable = 3;  // "Set CKP when disable SSP"

OPERAND_RECORD reg(uint16_t address) { return NewRegOperand(address); }

// A condition on a bit of S1.
void pushScratchBitTest(const BuiltinTables& tables, EXPR_RECORD& record, uint8_t bit) {
    CodeLabels& labels = tables.labels;
    OPERAND_RECORD tested = NewRegOperandTyped(pseudo_register::ScratchByte0, type_code::Bit);
    tested.bit = bit;
    PushOp3(record, pr_kind::BitTest, tested, NewLabelOperand(labels.NewLabel()), NewLabelOperand(labels.NewLabel()));
}

void pushSpiWrite(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& value) {
    const BuiltinRegisters& r = BuiltinRegistersOf(tables);
    const uint16_t wait = tables.labels.NewLabel();
    PushInstruction(tables, record, Op::MovF, reg(r.sspbuf));  // clears BF
    PushAssign(record, reg(r.sspbuf), ByteOf(value, 0));
    PushBitInstruction(tables, record, Op::BTFSS, r.sspstat, kBufferFullBit);
    SetItemLabel(record, wait);
    PushJump(tables, record, wait);
}

// The serial port's pins: clock, data in, data out and the slave select.
struct SpiPins {
    const char* clock;
    const char* dataIn;
    const char* dataOut;
    const char* select;
};

// Parts whose port lies elsewhere than on C3 (clock), C4 (in), C5 (out) and A5 or F7 (select), from
// their data sheets.
struct SpiPinGroup {
    std::string_view parts;  // names separated by spaces
    SpiPins pins;
};
const SpiPinGroup kSpiPinGroups[] = {
    {"PIC16F87 PIC16F88 PIC16F818 PIC16F819", {"B4", "B1", "B2", "B5"}},
    {"PIC16F677 PIC16F687 PIC16F689 PIC16F690", {"B6", "B4", "C7", "C6"}},
    {"PIC16F913 PIC16F914 PIC16F916 PIC16F917 PIC16F946", {"C6", "C7", "C4", "A5"}},
};

bool namesPart(std::string_view names, const std::string& part) {
    for (size_t start = 0; start < names.size();) {
        size_t end = names.find(' ', start);
        if (end == std::string_view::npos) end = names.size();
        if (names.substr(start, end - start) == part) return true;
        start = end + 1;
    }
    return false;
}

SpiPins spiPins(const SelectedPart& part) {
    const std::string name = part.DeviceName();
    for (const SpiPinGroup& group : kSpiPinGroups)
        if (namesPart(group.parts, name)) return group.pins;
    const bool selectOnF7 = part.PinExists(part.PortAddressOfLetter('F'), 7);
    return {"C3", "C4", "C5", selectOnF7 ? "F7" : "A5"};
}

}  // namespace

// SETUP_SPI(mode): the port off, the pins' directions, then SSPCON1 and SSPSTAT from the mode.
void SetupSpiHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                     uint16_t) {
    int32_t mode = ConstantArgument(arguments, 0, code::NumericExpressionExpected);
    const SelectedPart& part = tables.part;
    const BuiltinRegisters& r = BuiltinRegistersOf(tables);
    PortDirections& ports = tables.builtins().ports();
    const SpiPins pins = spiPins(part);
    PushBitInstruction(tables, record, Op::BCF, r.sspcon1, sspcon1::Sspen);
    if (part.HasErratum(kErratumSetCkpOnDisable)) PushBitInstruction(tables, record, Op::BSF, r.sspcon1, sspcon1::Ckp);
    const bool slave = (mode & spi_mode::Slave) != 0;
    ports.EmitPinDirection(record, part.PinBitAddress(pins.dataOut), false);
    if ((mode & spi_mode::InputUnused) == 0) ports.EmitPinDirection(record, part.PinBitAddress(pins.dataIn), true);
    if (slave) {
        const uint32_t select = part.PinBitAddress(pins.select);
        PushBitInstruction(tables, record, Op::BSF,
                           part.TrisAddressOfLetter(part.PortLetterOfAddress(static_cast<uint16_t>(select / 8))),
                           static_cast<uint8_t>(select % 8));
    }
    ports.EmitPinDirection(record, part.PinBitAddress(pins.clock), slave);
    PushInstruction(tables, record, Op::MovLW, NewConstOperand(mode & 0xFF));
    PushInstruction(tables, record, Op::MovWF, reg(r.sspcon1));
    if ((mode & spi_mode::IdleHigh) != 0) mode ^= spi_mode::EdgeBit;
    PushInstruction(tables, record, Op::MovLW, NewConstOperand((mode >> 8) & 0xFF));
    PushInstruction(tables, record, Op::MovWF, reg(r.sspstat));
    PushNoValue(record);
}

// SPI_WRITE(value): sends the byte and waits until the exchange is done.
void SpiWriteHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                     uint16_t) {
    pushSpiWrite(tables, record, arguments[0]);
    PushNoValue(record);
}

// SPI_READ([value]): the byte received (after sending the value when one is given).
void SpiReadHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                    uint16_t) {
    if (!arguments.empty() && arguments[0].kind != ok::None) pushSpiWrite(tables, record, arguments[0]);
    PushAssign(record, NewWOperand(), reg(BuiltinRegistersOf(tables).sspbuf));
    PushNoValue(record);
}

// SPI_DATA_IS_IN(): the buffer-full flag as a condition.
void SpiDataIsInHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD>, uint16_t) {
    CodeLabels& labels = tables.labels;
    PushOp3(record, pr_kind::BitTest, RegisterBitOperand(BuiltinRegistersOf(tables).sspstat, kBufferFullBit),
            NewLabelOperand(labels.NewLabel()), NewLabelOperand(labels.NewLabel()));
}

// SETUP_PSP(mode): a nonzero mode turns the parallel slave port on (its overflow flag cleared).
void SetupPspHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                     uint16_t) {
    const int32_t mode = ConstantArgument(arguments, 0, code::NumericExpressionExpected);
    const uint16_t control = tables.part.PspControlAddress();
    if (mode != 0) {
        PushBitInstruction(tables, record, Op::BCF, control, psp::OverflowBit);
        PushBitInstruction(tables, record, Op::BSF, control, psp::ModeBit);
    } else {
        PushBitInstruction(tables, record, Op::BCF, control, psp::ModeBit);
    }
    PushNoValue(record);
}

// PSP_OUTPUT_FULL, PSP_INPUT_FULL, PSP_OVERFLOW: the flag (bit `bit` of the control register) as a
// condition; the overflow flag is cleared in the same sequence that samples it.
void PspStatusHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD>, uint16_t bit) {
    const uint16_t control = tables.part.PspControlAddress();
    PushInstruction(tables, record, Op::MovF, reg(control));
    if (bit == psp::OverflowBit) PushBitInstruction(tables, record, Op::BCF, control, psp::OverflowBit);
    PushInstruction(tables, record, Op::MovWF, reg(pseudo_register::ScratchByte0));
    pushScratchBitTest(tables, record, static_cast<uint8_t>(bit));
}

}  // namespace zul::compiler
