// The 14-bit data-EEPROM built-ins: READ_EEPROM and WRITE_EEPROM with the registers of the part's
// data-EEPROM kind ("84 Sytle" EEADR 9 and EECON1 in bank 1; "Normal" and "4 word" in banks 2 and 3
// with EEPGD choosing data; "62x Style" all in bank 1). Bank selection comes from the sink; the
// unlock sequence runs with the bank of EECON2 selected before it, so nothing lands between its
// writes.
#include "Pic14Builtins.h"

#include "BuiltinSupport.h"
#include "CodeLabels.h"
#include "CompileSession.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "SelectedPart.h"
#include "SerialStreams.h"
#include "Types.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;

namespace {

constexpr uint16_t kIntcon = 0x0B;
constexpr uint8_t kGlobalEnableBit = 7;
constexpr uint8_t kRdBit = 0, kWrBit = 1, kWrenBit = 2, kEepgdBit = 7;
constexpr int kBankBytes = 128;

struct EepromRegisters {
    uint16_t eeadr, eeadrh, eedata, eecon1, eecon2;  // eeadrh 0: none
    bool eepgd;                                     // EECON1.EEPGD chooses data or program memory
};

constexpr EepromRegisters kEighty4Style = {9, 0, 8, 0x88, 0x89, false};
constexpr EepromRegisters kNormal = {0x10D, 0x10F, 0x10C, 0x18C, 0x18D, true};
constexpr EepromRegisters kSixty2xStyle = {0x9B, 0, 0x9A, 0x9C, 0x9D, false};

OPERAND_RECORD reg(uint16_t address) { return NewRegOperand(address); }

// The registers of the part's data-EEPROM kind; error 95 for a part without data EEPROM.
const EepromRegisters& eepromRegisters(CompileSession& session)
{
    switch (session.part().DataEepromAlgorithm()) {
    case 1: return kEighty4Style;
    case 2: case 4: return kNormal;
    case 3: return kSixty2xStyle;
    default: throw Ecerror(code::InvalidBuiltinParameters, "the part has no data EEPROM");
    }
}

void bit(CompileSession& session, EXPR_RECORD& record, Op op, uint16_t address, uint8_t n)
{
    PushBitInstruction(session, record, op, address, n);
}

// EEADR := the address; EEADRH too on a part with more than 256 bytes of data EEPROM.
void loadAddress(CompileSession& session, EXPR_RECORD& record, const EepromRegisters& r, const OPERAND_RECORD& address)
{
    PushAssign(record, reg(r.eeadr), ByteOf(address, 0));
    if (r.eeadrh != 0 && session.part().DataEepromSize() > 16)
        PushAssign(record, reg(r.eeadrh), session.types().TypeByteSize(address.type) >= 2 || address.kind == operand_kind::Const
                                              ? ByteOf(address, 1) : NewConstOperand(0));
}

// w: BTFSC EECON1,WR; GOTO w; BCF EECON1,WREN.
void waitForWrite(CompileSession& session, EXPR_RECORD& record, const EepromRegisters& r)
{
    const uint16_t wait = session.labels().NewLabel();
    PushLabelHere(record, wait);
    bit(session, record, Op::BTFSC, r.eecon1, kWrBit);
    PushJump(session, record, wait);
    bit(session, record, Op::BCF, r.eecon1, kWrenBit);
}

}  // namespace

// READ_EEPROM(address): the data-EEPROM byte in W.
void Pic14ReadEepromHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                            uint16_t)
{
    const EepromRegisters& r = eepromRegisters(session);
    loadAddress(session, record, r, arguments[0]);
    if (r.eepgd)
        bit(session, record, Op::BCF, r.eecon1, kEepgdBit);
    bit(session, record, Op::BSF, r.eecon1, kRdBit);
    PushInstruction(session, record, Op::MovF, reg(r.eedata));
    PushNoValue(record);
}

// WRITE_EEPROM(address, value): interrupts held over the unlock; the write's end is waited for
// before they come back, or under #device WRITE_EEPROM=ASYNC before the next write starts.
void Pic14WriteEepromHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                             uint16_t)
{
    const EepromRegisters& r = eepromRegisters(session);
    const bool async = session.part().WriteEepromAsync();
    if (async)
        waitForWrite(session, record, r);
    loadAddress(session, record, r, arguments[0]);
    PushAssign(record, reg(r.eedata), ByteOf(arguments[1], 0));
    if (r.eepgd)
        bit(session, record, Op::BCF, r.eecon1, kEepgdBit);
    bit(session, record, Op::BSF, r.eecon1, kWrenBit);
    const InterruptHold hold = HoldInterrupts(session, record, true);
    PushCodeGenState(record, 1, r.eecon2 / kBankBytes);
    PushInstruction(session, record, Op::MovLW, NewConstOperand(0x55));
    PushInstruction(session, record, Op::MovWF, reg(r.eecon2));
    PushInstruction(session, record, Op::MovLW, NewConstOperand(0xAA));
    PushInstruction(session, record, Op::MovWF, reg(r.eecon2));
    bit(session, record, Op::BSF, r.eecon1, kWrBit);
    if (!async)
        waitForWrite(session, record, r);
    ReleaseInterrupts(session, record, hold);
    PushNoValue(record);
}

}  // namespace zul::compiler
