// The software UART: the put and get routines of a #use rs232 stream on pins without a hardware
// UART. Every bit lasts round(f / 4 / b) instruction cycles (f the clock of #use delay, b the baud
// rate; halves to even).
//
// The character is held in PRODL (the ninth or the parity bit in PRODH), which the cycle-exact waits
// of the delay library leave alone; on a core without them in scratch bytes S3 and S4 (the waits
// then keep to the loop counters S1 and S2, which limits a bit to 99,072 cycles: about 50 baud at
// 20 MHz), or in temporaries of the routine where the core's built-ins say so. The frame is written
// unrolled: each bit is a six-cycle block
// that writes the line on its fourth cycle whatever the bit, followed by the wait that makes up the
// bit time. The receiver waits for the start edge, then samples each bit in its middle (a quarter
// into it with SAMPLE_EARLY). The timed instructions stand under the code-generation mode word, so
// no optimization changes them. INVERT exchanges the line's levels; FLOAT_HIGH sends a 1 by making
// the pin an input and a 0 by driving it low (on a part whose banks share no RAM through the pointer
// register, so that the frames never change bank); ENABLE raises its pin around the frame; DISABLE_INTS
// holds interrupts off for the whole routine. MULTI_MASTER reads every 1 it sends (and the stop bit)
// back on the receive pin (the transmit pin without one): a 0 there is another sender's, so the
// character ends, rs232_errors bit 6 is set, and later characters are not sent while it stays set.
// MBUS5 drives a 0 low and lets the line go for a 1, like FLOAT_HIGH, and reads each 1 back on the
// transmit pin once the line has had 128 cycles to rise: a 0 there counts one in MBUS_ERROR and ends
// the character with the line let go.
#include "SerialStreams.h"

#include "BuiltinLibrary.h"
#include "BuiltinSequences.h"
#include "BuiltinSupport.h"
#include "CodeLabels.h"
#include "BuiltinTables.h"
#include "Delays.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "ProcedureStore.h"
#include "RuntimeRoutines.h"
#include "SegmentMap.h"
#include "SelectedPart.h"
#include "Target.h"
#include "Types.h"

#include <algorithm>
#include <cmath>

namespace zul::compiler {

using isa::Dest;
using isa::Op;

namespace {

constexpr unsigned kScratchHolderWaitCounters = 2;  // delay loop counters below the scratch holders
constexpr uint64_t kBitBlock = 6;                   // cycles of a data bit's block; the line changes on its 4th
constexpr uint64_t kBitWrite = 3;
constexpr uint64_t kSampleBlock = 4;  // cycles of a sample's block; the pin is read on its 2nd
constexpr uint64_t kSampleRead = 1;
constexpr uint8_t kExtraBit = 7;       // PRODH bit of a received ninth or parity bit
constexpr uint8_t kNinthErrorBit = 7;  // rs232_errors: the ninth data bit
constexpr uint8_t kParityErrorBit = 0;
constexpr uint8_t kCollisionBit = 6;     // rs232_errors: a MULTI_MASTER collision seen
constexpr uint64_t kCollisionCheck = 2;  // BTFSS of the line skipping its BRA
constexpr uint64_t kMbusSettle = 127;    // MBUS5: cycles between letting the line go and the read before it
constexpr uint8_t kIrpBit = 7;           // STATUS: the bank bit of a pointer register without a high byte

OPERAND_RECORD reg(uint16_t address) { return NewRegOperand(address); }

class TimedCode {
public:
    TimedCode(const BuiltinTables& tables, EXPR_RECORD& record) : tables_(tables), record_(record) {}

    void begin() { PushCodeGenState(record_, 4, 1); }
    void end() { PushCodeGenState(record_, 4, 0); }
    void op(Op o, const OPERAND_RECORD& x = NewNoneOperand(), Dest d = Dest::W) {
        PushInstruction(tables_, record_, o, x, d);
    }
    void bit(Op o, uint16_t address, uint8_t n) { PushBitInstruction(tables_, record_, o, address, n); }
    void bit(Op o, const OPERAND_RECORD& x, uint8_t n) { PushBitInstruction(tables_, record_, o, x, n); }
    // BRA, or GOTO where the core has no BRA: two cycles either way.
    void bra(uint16_t label) { PushLoopJump(tables_, record_, label); }
    uint16_t label() { return tables_.labels.NewLabel(); }
    void place(uint16_t label) { PushLabelHere(record_, label); }
    // A wait of exactly `cycles`; the delay library closes the mode word, which is opened again.
    void wait(uint64_t cycles) {
        if (cycles == 0) return;
        EmitDelayCycles(tables_, record_, cycles);
        begin();
    }

private:
    const BuiltinTables& tables_;
    EXPR_RECORD& record_;
};

// Where a line level goes: a LAT bit (driven) or a TRIS bit (FLOAT_HIGH: input for a 1).
struct Line {
    uint16_t address;
    uint8_t bit;
    bool highIsSet;  // a 1 on the line is a BSF of the bit
};

// Whether the character is held in scratch bytes S3 and S4.
bool heldInScratch(const BuiltinTables& tables) {
    return BuiltinSequencesOf(tables).productRegister() == 0 && !BuiltinRegistersOf(tables).softwareFramesInTemporaries;
}

uint16_t transmitTris(const BuiltinTables& tables, const Rs232Stream& s) {
    const SelectedPart& part = tables.part;
    return part.TrisAddressOfLetter(part.PortLetterOfAddress(static_cast<uint16_t>(s.xmitPin / 8)));
}

// A line set through its direction bit while the character waits in scratch bytes that the TRIS
// bank does not reach (a part whose banks share no RAM): the TRIS register is written through the
// pointer register, so that the timed frames stay in the scratch bytes' bank.
bool trisThroughPointer(const BuiltinTables& tables, const Rs232Stream& s) {
    return (s.floatHigh || s.mbus5) && heldInScratch(tables) && !tables.part.HasSharedBankRam();
}

Line transmitLine(const BuiltinTables& tables, const Rs232Stream& s) {
    if (trisThroughPointer(tables, s))
        return {BuiltinRegistersOf(tables).indf0, static_cast<uint8_t>(s.xmitPin % 8), s.notInverted};
    if (s.floatHigh || s.mbus5) return {transmitTris(tables, s), static_cast<uint8_t>(s.xmitPin % 8), s.notInverted};
    const uint32_t lat = tables.part.LatBitOfPortBit(s.xmitPin);
    return {static_cast<uint16_t>(lat / 8), static_cast<uint8_t>(lat % 8), s.notInverted};
}

void writeLevel(TimedCode& t, const Line& line, bool one) {
    t.bit(one == line.highIsSet ? Op::BSF : Op::BCF, line.address, line.bit);
}

// Where a MULTI_MASTER stream reads its line back (the bit address of the return pin, PORT level),
// and the label a collision goes to; no read-back when `collision` is 0.
struct ReadBack {
    uint32_t pin = 0;
    uint16_t collision = 0;
};

// The block of one bit of `source`: six cycles and `settle` more after the line is written. With a
// read-back a 1 is checked on the line in the cycles the block otherwise fills with NOPs: a line held
// low by another sender goes to the collision.
void bitBlock(TimedCode& t, const Line& line, const OPERAND_RECORD& source, uint8_t n, const ReadBack& readBack = {},
              uint64_t settle = 0) {
    const uint16_t one = t.label(), done = t.label();
    t.bit(Op::BTFSC, source, n);
    t.bra(one);
    t.op(Op::Nop);
    writeLevel(t, line, false);
    t.wait(settle);
    t.bra(done);
    t.place(one);
    writeLevel(t, line, true);
    t.wait(settle);
    if (readBack.collision != 0) {
        t.bit(Op::BTFSS, static_cast<uint16_t>(readBack.pin / 8), static_cast<uint8_t>(readBack.pin % 8));
        t.bra(readBack.collision);
    } else {
        t.op(Op::Nop);
        t.op(Op::Nop);
    }
    t.place(done);
}

// Where a routine keeps the character and its ninth or parity bit: PRODL and PRODH, else two
// temporaries of the routine.
struct Hold {
    OPERAND_RECORD low;
    OPERAND_RECORD high;
};

Hold holdBytes(const BuiltinTables& tables, EXPR_RECORD& record) {
    if (const uint16_t product = BuiltinSequencesOf(tables).productRegister(); product != 0)
        return {reg(product), reg(static_cast<uint16_t>(product + 1))};
    if (heldInScratch(tables)) {
        tables.part.UseLargeScratch();
        return {reg(pseudo_register::ScratchByte2), reg(pseudo_register::ScratchByte3)};
    }
    const OPERAND_RECORD low = NewScratchOperand(ReserveScratchByte(tables, record));
    return {low, NewScratchOperand(ReserveScratchByte(tables, record))};
}

uint64_t bitCycles(const BuiltinTables& tables, const Rs232Stream& s) {
    const uint32_t clock = DelayClockHz(tables);
    if (s.baud <= 0) throw Ecerror(code::BaudRateOutOfRange);
    const double exact = static_cast<double>(clock) / 4.0 / static_cast<double>(s.baud);
    const uint64_t cycles = static_cast<uint64_t>(std::nearbyint(exact));
    const uint64_t shortest = kBitBlock + 2 + (s.mbus5 ? kMbusSettle : 0);
    const uint64_t longest = heldInScratch(tables) ? LongestDelayOnCounters(kScratchHolderWaitCounters,
                                                                            tables.builtins().delays().restartWdt)
                                                   : MaxInlineDelayCycles(false);
    if (cycles < shortest || cycles > longest / 2) throw Ecerror(code::BaudRateOutOfRange);
    return cycles;
}

void defineRoutine(const BuiltinTables& tables, uint16_t number, uint8_t parameterBytes, int16_t line,
                   EXPR_RECORD& record) {
    PushExprItem(record);
    uint8_t status = code::NoErrors;
    tables.procedures.DefineProcedure(number, 0, parameterBytes, line, record, status, table_kind::Procedure, 0);
    if (status != code::NoErrors) throw Ecerror(status);
}

}  // namespace

void SerialStreams::putcharSoftwareRoutine(Rs232Stream& s, uint8_t number, int16_t line) {
    const std::string name = "PUTCHAR_" + std::to_string(number) + "_";
    LookupOrAddUserId(tables_, tables_.segmentMap.GetInternalLabelPrefix() + name, s.putRoutine);
    const uint16_t id = declareRoutine(name, true, s);
    const OPERAND_RECORD x = NewVarOperand(static_cast<uint16_t>(id + 1), 0, type_code::Byte);
    const OPERAND_RECORD xHigh = NewVarOperand(static_cast<uint16_t>(id + 1), 1, type_code::Byte);
    EXPR_RECORD record;
    InitExprRecord(record);
    if (s.xmitPin == 0) {
        PushInstruction(tables_, record, Op::MovF, x);  // a stream without pins
        defineRoutine(tables_, s.putRoutine, s.longData ? 2 : 1, line, record);
        return;
    }
    const uint64_t bit = bitCycles(tables_, s);
    PortDirections& ports = tables_.builtins().ports();
    const bool extra = s.bits == 9 || s.parity != 'N';
    const InterruptHold hold = HoldInterrupts(tables_, record, s.disableInts);
    // MULTI_MASTER: nothing is sent while an earlier collision stays flagged in rs232_errors bit 6.
    ReadBack readBack;
    const uint16_t finish = tables_.labels.NewLabel();
    if (s.checkCollision) {
        readBack = {s.rcvPin != 0 ? s.rcvPin : s.xmitPin, tables_.labels.NewLabel()};
        PushBitInstruction(tables_, record, Op::BTFSC, ErrorsVariable(), kCollisionBit);
        PushJump(tables_, record, finish);
    } else if (s.mbus5) {
        readBack = {s.xmitPin, tables_.labels.NewLabel()};
    }
    const uint64_t settle = s.mbus5 ? kMbusSettle : 0;
    const Hold held = holdBytes(tables_, record);
    PushInstruction(tables_, record, Op::MovF, x);
    PushInstruction(tables_, record, Op::MovWF, held.low);
    if (s.parity != 'N') {
        const OPERAND_RECORD p = ParityOf(tables_, record, held.low, s.bits, s.parity);
        PushInstruction(tables_, record, Op::MovF, p);
        PushInstruction(tables_, record, Op::MovWF, held.high);
    } else if (s.bits == 9 && s.longData) {
        PushInstruction(tables_, record, Op::MovF, xHigh);
        PushInstruction(tables_, record, Op::MovWF, held.high);
    } else if (s.bits == 9) {
        PushInstruction(tables_, record, Op::ClrF, held.high);
        PushBitInstruction(tables_, record, Op::BTFSC, ErrorsVariable(), kNinthErrorBit);
        PushBitInstruction(tables_, record, Op::BSF, held.high, 0);
    }
    if (s.enablePin != kNoPin) ports.EmitPortBitSet(record, s.enablePin);
    const Line out = transmitLine(tables_, s);
    if (trisThroughPointer(tables_, s)) {
        const BuiltinRegisters& registers = BuiltinRegistersOf(tables_);
        const uint16_t tris = transmitTris(tables_, s);
        PushAssign(record, reg(registers.fsr0l), NewConstOperand(tris & 0xFF));
        PushBitInstruction(tables_, record, tris > 0xFF ? Op::BSF : Op::BCF, registers.status, kIrpBit);
        record.fsrItem = 0;
    }
    if (s.mbus5)
        PushBitInstruction(tables_, record, Op::BCF, static_cast<uint16_t>(tables_.part.LatBitOfPortBit(s.xmitPin) / 8),
                           static_cast<uint8_t>(tables_.part.LatBitOfPortBit(s.xmitPin) % 8));
    else if (!s.floatHigh)
        ports.EmitPinDirection(record, s.xmitPin, false);
    TimedCode t(tables_, record);
    t.begin();
    writeLevel(t, out, false);  // the start bit
    t.wait(bit - 1 - kBitWrite);
    const int dataBits = std::min<int>(s.bits, 8);
    const int slots = dataBits + (extra ? 1 : 0);
    for (int k = 0; k < slots; ++k) {
        const bool ninth = k == dataBits;
        bitBlock(t, out, ninth ? held.high : held.low, static_cast<uint8_t>(ninth ? 0 : k), readBack, settle);
        t.wait(bit - (kBitBlock + settle - kBitWrite) - (k + 1 < slots ? kBitWrite : 0));
    }
    writeLevel(t, out, true);  // the stop bit, a whole bit time before anything else
    if (s.checkCollision) {
        t.bit(Op::BTFSS, static_cast<uint16_t>(readBack.pin / 8), static_cast<uint8_t>(readBack.pin % 8));
        t.bra(readBack.collision);
        t.wait(bit - 1 - kCollisionCheck);
    } else {
        t.wait(bit - 1);
    }
    t.end();
    if (s.checkCollision) {
        // Another sender held the line low while this one sent a 1: the character ends here.
        PushJump(tables_, record, finish);
        PushLabelHere(record, readBack.collision);
        PushBitInstruction(tables_, record, Op::BSF, ErrorsVariable(), kCollisionBit);
    } else if (s.mbus5) {
        // A 1 read back as 0: counted, and the line let go for the rest of the character.
        PushJump(tables_, record, finish);
        PushLabelHere(record, readBack.collision);
        PushInstruction(tables_, record, Op::IncF, MbusErrorVariable(), Dest::F);
        writeLevel(t, out, true);
    }
    PushLabelHere(record, finish);
    if (s.enablePin != kNoPin) ports.EmitPortBitClear(record, s.enablePin);
    ReleaseInterrupts(tables_, record, hold);
    defineRoutine(tables_, s.putRoutine, s.longData ? 2 : 1, line, record);
}

void SerialStreams::getchSoftwareRoutine(Rs232Stream& s, uint8_t number, int16_t line) {
    const std::string name = "GETCH_" + std::to_string(number) + "_" + (s.restartWdt ? "_R" : "");
    LookupOrAddUserId(tables_, tables_.segmentMap.GetInternalLabelPrefix() + name, s.getRoutine);
    declareRoutine(name, false, s);
    const OPERAND_RECORD s2 = NewRegOperand(pseudo_register::ScratchByte1);
    const OPERAND_RECORD s3 = NewRegOperand(pseudo_register::ScratchByte2);
    EXPR_RECORD record;
    InitExprRecord(record);
    if (s.rcvPin == 0) {
        PushInstruction(tables_, record, Op::Nop);  // a stream without pins
        PushInstruction(tables_, record, Op::MovWF, s2);
        defineRoutine(tables_, s.getRoutine, 0, line, record);
        return;
    }
    const uint64_t bit = bitCycles(tables_, s);
    const bool extra = s.bits == 9 || s.parity != 'N';
    const InterruptHold hold = HoldInterrupts(tables_, record, s.disableInts);
    tables_.builtins().ports().EmitTrisInput(record, s.rcvPin);
    const Hold held = holdBytes(tables_, record);
    PushInstruction(tables_, record, Op::ClrF, held.low);
    PushInstruction(tables_, record, Op::ClrF, held.high);
    const uint16_t port = static_cast<uint16_t>(s.rcvPin / 8);
    const uint8_t pin = static_cast<uint8_t>(s.rcvPin % 8);
    const uint16_t status = BuiltinRegistersOf(tables_).status;
    TimedCode t(tables_, record);
    t.begin();
    // The start edge: the line leaves its idle level (read every 3 cycles, 4 with RESTART_WDT).
    const uint16_t idle = t.label();
    t.place(idle);
    if (s.restartWdt) t.op(Op::ClrWdt);
    t.bit(s.notInverted ? Op::BTFSC : Op::BTFSS, port, pin);
    t.bra(idle);
    // The edge came on average one cycle before the read that saw it; the read's skip takes 2.
    const uint64_t firstSample =
        s.sampleEarly ? bit + bit / 4 : static_cast<uint64_t>(std::nearbyint(1.5 * static_cast<double>(bit)));
    t.wait(firstSample - 1 - 2 - kSampleRead);
    const int dataBits = std::min<int>(s.bits, 8);
    const int slots = dataBits + (extra ? 1 : 0);
    for (int k = 0; k < slots; ++k) {
        t.bit(Op::BCF, status, kCarryBit);
        t.bit(Op::BTFSC, port, pin);
        t.bit(Op::BSF, status, kCarryBit);
        t.op(RotateThroughCarry(tables_, false), k == dataBits ? held.high : held.low, Dest::F);
        t.wait(bit - kSampleBlock + (k + 1 < slots ? 0 : kSampleRead));
    }
    t.end();
    // The bits came lowest first into bit 7: fewer than eight move down to bit 0.
    for (int k = dataBits; k < 8; ++k) {
        PushBitInstruction(tables_, record, Op::BCF, status, kCarryBit);
        PushInstruction(tables_, record, RotateThroughCarry(tables_, false), held.low, Dest::F);
    }
    if (!s.notInverted) {
        PushInstruction(tables_, record, Op::ComF, held.high, Dest::F);
        PushInstruction(tables_, record, Op::ComF, held.low, Dest::F);
        if (s.bits < 8) {
            PushInstruction(tables_, record, Op::MovLW, NewConstOperand((1 << s.bits) - 1));
            PushInstruction(tables_, record, Op::AndWF, held.low, Dest::F);
        }
    }
    PushInstruction(tables_, record, Op::MovF, held.low);
    PushInstruction(tables_, record, Op::MovWF, s2);
    if (s.bits == 9) {
        if (s.longData) {
            PushInstruction(tables_, record, Op::ClrF, s3);
            PushBitInstruction(tables_, record, Op::BTFSC, held.high, kExtraBit);
            PushInstruction(tables_, record, Op::IncF, s3, Dest::F);
        } else {
            const OPERAND_RECORD errors = ErrorsVariable();
            PushBitInstruction(tables_, record, Op::BCF, errors, kNinthErrorBit);
            PushBitInstruction(tables_, record, Op::BTFSC, held.high, kExtraBit);
            PushBitInstruction(tables_, record, Op::BSF, errors, kNinthErrorBit);
        }
    } else if (s.parity != 'N') {
        // rs232_errors bit 0: the parity bit received differs from the data's.
        const OPERAND_RECORD errors = ErrorsVariable();
        const OPERAND_RECORD p = ParityOf(tables_, record, held.low, s.bits, s.parity);
        PushBitInstruction(tables_, record, Op::BTFSC, held.high, kExtraBit);
        PushInstruction(tables_, record, Op::IncF, p, Dest::F);
        PushBitInstruction(tables_, record, Op::BCF, errors, kParityErrorBit);
        PushBitInstruction(tables_, record, Op::BTFSC, p, 0);
        PushBitInstruction(tables_, record, Op::BSF, errors, kParityErrorBit);
        PushInstruction(tables_, record, Op::MovF, held.low);
        PushInstruction(tables_, record, Op::MovWF, s2);
    }
    ReleaseInterrupts(tables_, record, hold);
    defineRoutine(tables_, s.getRoutine, 0, line, record);
}

}  // namespace zul::compiler
