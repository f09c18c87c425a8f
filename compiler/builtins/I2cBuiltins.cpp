// The built-ins of the #use i2c bus in force: I2C_START, I2C_STOP, I2C_READ, I2C_WRITE and
// I2C_POLL. Reads and writes call the bus's routines (a hardware slave works on SSPBUF inline);
// starts and stops are inline code.
#include "I2cBus.h"

#include "BuiltinLibrary.h"
#include "BuiltinSupport.h"
#include "CodeLabels.h"
#include "BuiltinTables.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "RuntimeRoutines.h"
#include "Types.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;
using namespace mssp_bit;
namespace ok = operand_kind;

namespace {

OPERAND_RECORD reg(uint16_t address) { return NewRegOperand(address); }

// Inline bus code: every direction change is written whatever the port's I/O mode, and the timed
// instructions stay as they are.
class InlineCode : public I2cCode {
public:
    InlineCode(const BuiltinTables& tables, EXPR_RECORD& record)
        : I2cCode(tables, tables.builtins().i2c(), record), tables_(tables), bus_(tables.builtins().i2c()) {
        tables_.builtins().ports().SetForceStandardIo(true);
    }
    ~InlineCode() { tables_.builtins().ports().SetForceStandardIo(false); }
    I2cBus& bus() { return bus_; }
    const I2cSettings& settings() const { return bus_.settings(); }

private:
    const BuiltinTables& tables_;
    I2cBus& bus_;
};

bool hardwareMaster(const I2cSettings& s) { return s.hardware && s.master; }
bool hardwareSlave(const I2cSettings& s) { return s.hardware && !s.master; }

// A value the built-in may read after W changed: W itself goes to a scratch byte first.
OPERAND_RECORD heldValue(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& value) {
    if (value.kind != ok::W) return value;
    const OPERAND_RECORD held = NewScratchOperand(ReserveScratchByte(tables, record));
    PushInstruction(tables, record, Op::MovWF, held);
    return held;
}

}  // namespace

// I2C_READ([ack]): the byte read as W; ack nonzero (the default) acknowledges it.
void I2cReadHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                    uint16_t) {
    I2cBus& bus = tables.builtins().i2c();
    const I2cSettings& s = bus.settings();
    if (hardwareSlave(s)) {
        InlineCode c(tables, record);
        const I2cBus::Registers r = bus.registers();
        c.waitWhile(r.sspstat, kBufferFull, false);
        c.op(Op::MovF, reg(r.sspbuf), Dest::W);
        c.close();
        PushNoValue(record);
        return;
    }
    const OPERAND_RECORD ack = arguments.empty() ? NewConstOperand(1) : arguments[0];
    if (!IsAnyOf(ack.kind, {ok::Const, ok::Var, ok::Addr, ok::Dyn, ok::W}))
        throw Ecerror(code::NumericExpressionExpected);
    CallLibraryRoutine(tables, record, s.readRoutine, ByteOf(ack, 0), NewWOperand(), NewNoneOperand());
}

// I2C_WRITE(data): W 0 when the byte was acknowledged, 1 when not, 2 when the bus was lost.
void I2cWriteHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                     uint16_t) {
    I2cBus& bus = tables.builtins().i2c();
    const I2cSettings& s = bus.settings();
    const OPERAND_RECORD& data = arguments[0];
    if (!IsAnyOf(data.kind, {ok::Const, ok::Var, ok::Addr, ok::Dyn, ok::W}))
        throw Ecerror(code::NumericExpressionExpected);
    if (!hardwareSlave(s)) {
        CallLibraryRoutine(tables, record, s.writeRoutine, ByteOf(data, 0), NewWOperand(), NewNoneOperand());
        return;
    }
    const OPERAND_RECORD value = heldValue(tables, record, ByteOf(data, 0));
    InlineCode c(tables, record);
    const I2cBus::Registers r = bus.registers();
    c.op(Op::MovF, reg(r.sspbuf), Dest::W);  // a byte received meanwhile is dropped
    if (value.kind == ok::Const)
        c.op(Op::MovLW, value);
    else
        c.op(Op::MovF, value, Dest::W);
    c.op(Op::MovWF, reg(r.sspbuf));
    c.bit(Op::BSF, r.sspcon1, kCkp);  // the clock released
    c.bit(Op::BCF, r.pir1, kSspif);
    c.waitWhile(r.sspstat, kBufferFull, true);
    c.close();
    PushNoValue(record);
}

// I2C_START(): a start condition, or a repeated start while the bus is this master's.
void I2cStartHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD>, uint16_t) {
    InlineCode c(tables, record);
    const I2cSettings& s = c.settings();
    if (!s.master) {
        // A slave waits for the bus to go idle and for a master's clock, then holds the clock.
        c.level(s.sclPin, true);
        c.level(s.sdaPin, true);
        c.waitWhile(static_cast<uint16_t>(s.sdaPin / 8), static_cast<uint8_t>(s.sdaPin % 8), false);
        const uint16_t b = c.label();
        c.place(b);
        c.pinBit(Op::BTFSS, s.sclPin);
        c.jump(b);
        c.pinBit(Op::BTFSC, s.sclPin);
        c.jump(b);
        // The latch first: an output enabled on a latch left at 1 would drive the clock high
        // against the master's low.
        c.clearLatch(s.sclPin);
        tables.builtins().ports().EmitPinDirection(record, s.sclPin, false);
        c.close();
        PushNoValue(record);
        return;
    }
    if (hardwareMaster(s)) {
        // Whether the bus is already this master's is known only at run time.
        const I2cBus::Registers r = c.bus().registers();
        const OPERAND_RECORD started = c.bus().StartedFlag();
        const uint16_t repeated = c.label(), retry = c.label(), done = c.label();
        c.bit(Op::BTFSC, started, 0);
        c.jump(repeated);
        c.place(retry);
        c.bit(Op::BCF, r.pir2, kBclif);
        c.bit(Op::BCF, r.sspcon1, kWcol);
        c.bit(Op::BSF, r.sspcon2, kSen);
        c.bit(Op::BTFSC, r.pir2, kBclif);
        c.jump(retry);
        c.bit(Op::BTFSC, r.sspcon1, kWcol);
        c.jump(retry);
        c.waitWhile(r.sspcon2, kSen, true);
        c.jump(done);
        c.place(repeated);
        c.bit(Op::BCF, r.pir1, kSspif);
        c.bit(Op::BSF, r.sspcon2, kRsen);
        c.waitWhile(r.sspcon2, kRsen, true);
        c.place(done);
        c.bit(Op::BSF, started, 0);
        c.close();
        PushNoValue(record);
        return;
    }
    c.level(s.sdaPin, true);
    c.delay(I2cPhase::Low, 0);  // the clock's low time, when this is a repeated start
    c.level(s.sclPin, true);
    c.delay(I2cPhase::Low, 2);
    c.clearLatch(s.sdaPin);
    c.level(s.sdaPin, false);
    c.delay(I2cPhase::High, 2);
    c.clearLatch(s.sclPin);
    c.level(s.sclPin, false);
    c.close();
    PushNoValue(record);
}

// I2C_STOP(): the stop condition (a slave releases both lines).
void I2cStopHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD>, uint16_t) {
    InlineCode c(tables, record);
    const I2cSettings& s = c.settings();
    if (!s.master) {
        c.level(s.sclPin, true);
        c.level(s.sdaPin, true);
    } else if (hardwareMaster(s)) {
        const I2cBus::Registers r = c.bus().registers();
        c.bit(Op::BSF, r.sspcon2, kPen);
        c.waitWhile(r.sspcon2, kPen, true);
        c.bit(Op::BCF, c.bus().StartedFlag(), 0);
    } else {
        c.level(s.sdaPin, false);
        c.op(Op::Nop);
        c.delay(I2cPhase::Low, 0);  // the clock's low time since the last byte
        c.level(s.sclPin, true);
        if (s.stretchWait) c.waitWhile(static_cast<uint16_t>(s.sclPin / 8), static_cast<uint8_t>(s.sclPin % 8), false);
        c.delay(I2cPhase::High, 4);
        c.op(Op::Nop);
        c.op(Op::Nop);
        c.op(Op::Nop);
        c.level(s.sdaPin, true);
        c.delay(I2cPhase::Low, 0);  // the bus free time before the next start
    }
    c.close();
    PushNoValue(record);
}

// I2C_POLL(): true when the MSSP holds a received byte. A software bus has no receive buffer: on a
// core without any SSP (the 12-bit core) nothing is ever waiting, so the value is 0; elsewhere the
// call is refused, as it would stand for the MSSP the bus does not use.
void I2cPollHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD>, uint16_t) {
    I2cBus& bus = tables.builtins().i2c();
    if (!bus.settings().hardware && bus.registers().sspcon1 == 0) {
        PushAssign(record, NewWOperand(), NewConstOperand(0));
        PushNoValue(record);
        return;
    }
    if (!bus.settings().hardware)
        throw Ecerror(code::InvalidBuiltinParameters, "I2C_POLL needs the MSSP: the bus in force is a software bus");
    CodeLabels& labels = tables.labels;
    PushOp3(record, pr_kind::BitTest, RegisterBitOperand(bus.registers().sspstat, kBufferFull),
            NewLabelOperand(labels.NewLabel()), NewLabelOperand(labels.NewLabel()));
}

}  // namespace zul::compiler
