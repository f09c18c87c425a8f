// The 14-bit data-EEPROM and program-memory built-ins: READ_EEPROM and WRITE_EEPROM with the
// registers of the part's data-EEPROM kind ("84 Sytle" EEADR 9 and EECON1 in bank 1; "Normal" and
// "4 word" in banks 2 and 3 with EEPGD choosing data or program memory; "62x Style" all in bank 1),
// and READ/WRITE_PROGRAM_EEPROM, READ_PROGRAM_MEMORY, WRITE_PROGRAM_MEMORY and ERASE_PROGRAM_EEPROM
// through EEDATH:EEDATA on the kinds with EEPGD, or through PMDATH:PMDATL on the parts with PMCON1
// (the same steps at the part's own addresses; where PMCON1 has LWLO, the words of a block are
// loaded into the write latches and the write of the last one programs them), by the part's
// program-write scheme (the block one
// write programs, the row one erase clears), with the run-time routines FLASHLOAD (a word written
// into its block, the block's other words rewritten with their contents) and FLASHWR (one unlocked
// write or erase).
// Bank selection comes from the sink; the unlock sequence runs with the bank of EECON2 selected
// before it, so nothing lands between its writes.
#include "Pic14Builtins.h"
#include "WordPartRegisters.h"

#include "BuiltinSupport.h"
#include "CodeLabels.h"
#include "BuiltinTables.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "SelectedPart.h"
#include "SerialStreams.h"
#include "Types.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;

namespace {

constexpr uint8_t kRdBit = 0, kWrBit = 1, kWrenBit = 2, kFreeBit = 4, kEepgdBit = 7;
constexpr uint8_t kLwloBit = 5, kCfgsBit = 6;  // PMCON1 of the parts with latched writes
constexpr int kBankBytes = 128;

// EEADR, EEDATA, EECON1 and their kin, or PMADRL, PMDATL, PMCON1 and theirs on the parts that reach
// their program memory through PMCON1.
struct EepromRegisters {
    uint16_t eeadr, eeadrh, eedata, eedath, eecon1, eecon2;  // eeadrh, eedath 0: none; eecon2 0: reads only
    bool eepgd;                                              // EECON1.EEPGD chooses data or program memory
    bool latched;  // PMCON1 with CFGS and LWLO: words go into write latches, rows are erased apart
};

constexpr EepromRegisters kEighty4Style = {9, 0, 8, 0, 0x88, 0x89, false, false};
constexpr EepromRegisters kNormal = {0x10D, 0x10F, 0x10C, 0x10E, 0x18C, 0x18D, true, false};
constexpr EepromRegisters kSixty2xStyle = {0x9B, 0, 0x9A, 0, 0x9C, 0x9D, false, false};
constexpr uint16_t kFsr = 4, kIndf = 0;
constexpr uint8_t kNormalKind = 2, kFourWordKind = 4;  // the data-EEPROM kinds with EEPGD

OPERAND_RECORD reg(uint16_t address) { return NewRegOperand(address); }

// The registers of the part's data-EEPROM kind; error 95 for a part without data EEPROM.
const EepromRegisters& eepromRegisters(const BuiltinTables& tables) {
    switch (tables.part.DataEepromAlgorithm()) {
    case 1:
        return kEighty4Style;
    case 2:
    case 4:
        return kNormal;
    case 3:
        return kSixty2xStyle;
    default:
        throw Ecerror(code::InvalidBuiltinParameters, "the part has no data EEPROM");
    }
}

void bit(const BuiltinTables& tables, EXPR_RECORD& record, Op op, uint16_t address, uint8_t n) {
    PushBitInstruction(tables, record, op, address, n);
}

// EEADR := the address; EEADRH too on a part with more than 256 bytes of data EEPROM.
void loadAddress(const BuiltinTables& tables, EXPR_RECORD& record, const EepromRegisters& r,
                 const OPERAND_RECORD& address) {
    PushAssign(record, reg(r.eeadr), ByteOf(address, 0));
    if (r.eeadrh != 0 && tables.part.DataEepromSize() > 16)
        PushAssign(record, reg(r.eeadrh),
                   tables.types.TypeByteSize(address.type) >= 2 || address.kind == operand_kind::Const
                       ? ByteOf(address, 1)
                       : NewConstOperand(0));
}

// w: BTFSC EECON1,WR; GOTO w; BCF EECON1,WREN.
void waitForWrite(const BuiltinTables& tables, EXPR_RECORD& record, const EepromRegisters& r) {
    const uint16_t wait = tables.labels.NewLabel();
    PushLabelHere(record, wait);
    bit(tables, record, Op::BTFSC, r.eecon1, kWrBit);
    PushJump(tables, record, wait);
    bit(tables, record, Op::BCF, r.eecon1, kWrenBit);
}

// The unlock sequence and the start of the write, with the bank of EECON2 selected before it.
void unlockAndWrite(const BuiltinTables& tables, EXPR_RECORD& record, const EepromRegisters& r) {
    PushCodeGenState(record, 1, r.eecon2 / kBankBytes);
    PushInstruction(tables, record, Op::MovLW, NewConstOperand(0x55));
    PushInstruction(tables, record, Op::MovWF, reg(r.eecon2));
    PushInstruction(tables, record, Op::MovLW, NewConstOperand(0xAA));
    PushInstruction(tables, record, Op::MovWF, reg(r.eecon2));
    bit(tables, record, Op::BSF, r.eecon1, kWrBit);
}

}  // namespace

// READ_EEPROM(address): the data-EEPROM byte in W.
void Pic14ReadEepromHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                            uint16_t) {
    const EepromRegisters& r = eepromRegisters(tables);
    loadAddress(tables, record, r, arguments[0]);
    if (r.eepgd) bit(tables, record, Op::BCF, r.eecon1, kEepgdBit);
    bit(tables, record, Op::BSF, r.eecon1, kRdBit);
    PushInstruction(tables, record, Op::MovF, reg(r.eedata));
    PushNoValue(record);
}

// WRITE_EEPROM(address, value): interrupts held over the unlock; the write's end is waited for
// before they come back, or under #device WRITE_EEPROM=ASYNC before the next write starts.
void Pic14WriteEepromHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                             std::span<const OPERAND_RECORD> arguments, uint16_t) {
    const EepromRegisters& r = eepromRegisters(tables);
    const bool async = tables.part.WriteEepromAsync();
    if (async) waitForWrite(tables, record, r);
    loadAddress(tables, record, r, arguments[0]);
    PushAssign(record, reg(r.eedata), ByteOf(arguments[1], 0));
    if (r.eepgd) bit(tables, record, Op::BCF, r.eecon1, kEepgdBit);
    bit(tables, record, Op::BSF, r.eecon1, kWrenBit);
    const InterruptHold hold = HoldInterrupts(tables, record, true);
    unlockAndWrite(tables, record, r);
    if (!async) waitForWrite(tables, record, r);
    ReleaseInterrupts(tables, record, hold);
    PushNoValue(record);
}

namespace {

OPERAND_RECORD scratch(uint16_t which) { return NewRegOperand(which); }

// The registers of program-memory access: those of the kinds whose EECON1 has EEPGD, or the part's
// PMCON1 registers; error 95 elsewhere.
EepromRegisters programRegisters(const BuiltinTables& tables) {
    const uint8_t kind = tables.part.DataEepromAlgorithm();
    if (kind == kNormalKind || kind == kFourWordKind) return kNormal;
    if (const WordProgramRegisters* pm = WordProgramRegistersOfPart(tables.part.DeviceName()))
        return {pm->pmadrl, pm->pmadrh, pm->pmdatl, pm->pmdath, pm->pmcon1, pm->pmcon2, false, pm->latchedWrites};
    throw Ecerror(code::InvalidBuiltinParameters, "the part cannot read or write its program memory");
}

// Program memory in place of data EEPROM (EEPGD set) or of the configuration words (CFGS cleared).
void selectProgramMemory(const BuiltinTables& tables, EXPR_RECORD& record, const EepromRegisters& r) {
    if (r.eepgd)
        PushBitInstruction(tables, record, Op::BSF, r.eecon1, kEepgdBit);
    else if (r.latched)
        PushBitInstruction(tables, record, Op::BCF, r.eecon1, kCfgsBit);
}

// The part's program-write scheme in words: the block one write programs and the row one erase
// clears. A write erases its own block where the two are equal, unless the part loads its words
// into write latches: such a write only programs, and every row is erased apart.
struct WriteScheme {
    uint8_t blockWords, rowWords;
    bool latched;
    bool erasesApart() const { return latched || rowWords > blockWords; }
};

WriteScheme writeScheme(const BuiltinTables& tables, const EepromRegisters& r) {
    return {static_cast<uint8_t>(tables.part.FlashWriteSize() / 2),
            static_cast<uint8_t>(tables.part.FlashEraseSize() / 2), r.latched};
}

// The registers of program-memory writes: only on the parts whose write scheme is known; the others
// cannot write their program memory or write it in a way the part record does not give.
EepromRegisters programWriteRegisters(const BuiltinTables& tables, const char* builtin) {
    const EepromRegisters r = programRegisters(tables);
    if (writeScheme(tables, r).blockWords == 0 || r.eecon2 == 0)
        throw Ecerror(code::InvalidBuiltinParameters, std::string(builtin) +
                                                          " has no write sequence for the program memory of " +
                                                          tables.part.DeviceName());
    return r;
}

// The high byte of a 16-bit value: a one-byte variable's is 0.
OPERAND_RECORD highByte(const BuiltinTables& tables, const OPERAND_RECORD& value) {
    if (value.kind == operand_kind::Const || tables.types.TypeByteSize(value.type) >= 2) return ByteOf(value, 1);
    return NewConstOperand(0);
}

// EEADRH:EEADR := the program address.
void loadProgramAddress(const BuiltinTables& tables, EXPR_RECORD& record, const EepromRegisters& r,
                        const OPERAND_RECORD& address) {
    PushAssign(record, reg(r.eeadr), ByteOf(address, 0));
    PushAssign(record, reg(r.eeadrh), highByte(tables, address));
}

// A read of the program word at EEADRH:EEADR into EEDATH:EEDATA; the two instructions after RD are
// not executed by the part.
void readProgramWord(const BuiltinTables& tables, EXPR_RECORD& record, const EepromRegisters& r) {
    bit(tables, record, Op::BSF, r.eecon1, kRdBit);
    PushInstruction(tables, record, Op::Nop);
    PushInstruction(tables, record, Op::Nop);
}

// The program write of EEDATH:EEDATA at EEADRH:EEADR with WREN set: unlocked with interrupts held,
// the part stalls during the write; WREN cleared once it has ended.
void writeProgramWord(const BuiltinTables& tables, EXPR_RECORD& record, const EepromRegisters& r) {
    const InterruptHold hold = HoldInterrupts(tables, record, true);
    unlockAndWrite(tables, record, r);
    PushInstruction(tables, record, Op::Nop);
    PushInstruction(tables, record, Op::Nop);
    waitForWrite(tables, record, r);
    ReleaseInterrupts(tables, record, hold);
}

// FLASHWR: the write of one program word (or the erase of a row) whose data, address, memory
// selection and WREN are set.
void writeFlashWrite(const BuiltinTables& tables, EXPR_RECORD& body) {
    writeProgramWord(tables, body, programRegisters(tables));
}

// FLASHLOAD: the word S3:S2 written at the address of EEADRH:EEADR whose low byte is also in S4,
// within its block of the part's write scheme: the block's other words are read and written back
// with their contents, the write of the block's last word programs it (on a part with latched writes
// the others only load their latches: LWLO is set for them and cleared for the last).
void writeFlashLoad(const BuiltinTables& tables, EXPR_RECORD& body) {
    const EepromRegisters r = programRegisters(tables);
    const uint8_t blockWords = writeScheme(tables, r).blockWords;
    const OPERAND_RECORD s1 = scratch(pseudo_register::ScratchByte0);
    const OPERAND_RECORD s2 = scratch(pseudo_register::ScratchByte1);
    const OPERAND_RECORD s3 = scratch(pseudo_register::ScratchByte2);
    const OPERAND_RECORD s4 = scratch(pseudo_register::ScratchByte3);
    CodeLabels& labels = tables.labels;
    const uint16_t next = labels.NewLabel(), given = labels.NewLabel(), write = labels.NewLabel();
    PushInstruction(tables, body, Op::MovLW, NewConstOperand(0x100 - blockWords));
    PushInstruction(tables, body, Op::AndWF, reg(r.eeadr), Dest::F);
    selectProgramMemory(tables, body, r);
    if (r.latched) bit(tables, body, Op::BSF, r.eecon1, kLwloBit);
    PushAssign(body, s1, NewConstOperand(blockWords));
    PushLabelHere(body, next);
    PushInstruction(tables, body, Op::MovF, reg(r.eeadr));
    PushInstruction(tables, body, Op::SubWF, s4);
    PushBitInstruction(tables, body, Op::BTFSC, 3, kZeroBit);
    PushJump(tables, body, given);
    readProgramWord(tables, body, r);
    PushJump(tables, body, write);
    PushLabelHere(body, given);
    PushAssign(body, reg(r.eedata), s2);
    PushAssign(body, reg(r.eedath), s3);
    PushLabelHere(body, write);
    if (r.latched) {
        PushInstruction(tables, body, Op::DecF, s1, Dest::W);  // the block's last word: program the latches
        PushBitInstruction(tables, body, Op::BTFSC, 3, kZeroBit);
        bit(tables, body, Op::BCF, r.eecon1, kLwloBit);
    }
    bit(tables, body, Op::BSF, r.eecon1, kWrenBit);
    writeProgramWord(tables, body, r);
    PushInstruction(tables, body, Op::IncF, reg(r.eeadr), Dest::F);
    PushInstruction(tables, body, Op::DecFSZ, s1, Dest::F);
    PushJump(tables, body, next);
}

// The erase of the row that holds EEADRH:EEADR (FREE set for one FLASHWR; the part clears it too).
void eraseProgramRow(const BuiltinTables& tables, EXPR_RECORD& record, const EepromRegisters& r) {
    selectProgramMemory(tables, record, r);
    bit(tables, record, Op::BSF, r.eecon1, kWrenBit);
    bit(tables, record, Op::BSF, r.eecon1, kFreeBit);
    CallFlashRoutine(tables, record, "FLASHWR", writeFlashWrite);
    bit(tables, record, Op::BCF, r.eecon1, kFreeBit);
}

// The next program address: EEADR + 1, carried into EEADRH.
void stepProgramAddress(const BuiltinTables& tables, EXPR_RECORD& record, const EepromRegisters& r) {
    PushInstruction(tables, record, Op::IncF, reg(r.eeadr), Dest::F);
    PushBitInstruction(tables, record, Op::BTFSC, 3, kZeroBit);
    PushInstruction(tables, record, Op::IncF, reg(r.eeadrh), Dest::F);
}

}  // namespace

// counter := the byte count (a constant 0 is handled by the caller); a run-time 0 jumps to end.
void Pic14LoadByteCount(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& counter,
                        const OPERAND_RECORD& count, uint16_t end) {
    if (count.kind == operand_kind::Const) {
        PushAssign(record, counter, NewConstOperand(count.value & 0xFF));
        return;
    }
    PushAssign(record, NewWOperand(), ByteOf(count, 0));
    PushInstruction(tables, record, Op::MovWF, counter);
    PushInstruction(tables, record, Op::MovF, counter, Dest::F);  // Z from the count itself
    PushBitInstruction(tables, record, Op::BTFSC, 3, kZeroBit);
    PushJump(tables, record, end);
}

namespace {

bool isZeroCount(const OPERAND_RECORD& count) { return count.kind == operand_kind::Const && (count.value & 0xFF) == 0; }

// INDF := the register; FSR on to the next byte.
void storeThroughFsr(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t from) {
    PushInstruction(tables, record, Op::MovF, reg(from));
    PushInstruction(tables, record, Op::MovWF, reg(kIndf));
    PushInstruction(tables, record, Op::IncF, reg(kFsr), Dest::F);
}

}  // namespace

// READ_PROGRAM_EEPROM(address): the program word, its low byte in W and its high byte in S4.
void Pic14ReadProgramEepromHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                                   std::span<const OPERAND_RECORD> arguments, uint16_t) {
    const EepromRegisters r = programRegisters(tables);
    tables.part.UseLargeScratch();
    loadProgramAddress(tables, record, r, arguments[0]);
    selectProgramMemory(tables, record, r);
    readProgramWord(tables, record, r);
    PushAssign(record, scratch(pseudo_register::ScratchByte3), reg(r.eedath));
    PushInstruction(tables, record, Op::MovF, reg(r.eedata));
    PushWorkingItem(record, type_code::Word);
}

// WRITE_PROGRAM_EEPROM(address, word): one program word; on a part that writes blocks of words
// through FLASHLOAD, so that the other words of its block keep their contents. Where rows are
// erased apart the word is written into an erased row (ERASE_PROGRAM_EEPROM).
void Pic14WriteProgramEepromHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                                    std::span<const OPERAND_RECORD> arguments, uint16_t) {
    const EepromRegisters r = programWriteRegisters(tables, "WRITE_PROGRAM_EEPROM");
    const OPERAND_RECORD& address = arguments[0];
    const OPERAND_RECORD& value = arguments[1];
    tables.part.UseLargeScratch();
    if (writeScheme(tables, r).blockWords > 1) {
        PushAssign(record, scratch(pseudo_register::ScratchByte3), ByteOf(address, 0));
        loadProgramAddress(tables, record, r, address);
        PushAssign(record, scratch(pseudo_register::ScratchByte1), ByteOf(value, 0));
        PushAssign(record, scratch(pseudo_register::ScratchByte2), highByte(tables, value));
        CallFlashRoutine(tables, record, "FLASHLOAD", writeFlashLoad);
        PushNoValue(record);
        return;
    }
    loadProgramAddress(tables, record, r, address);
    PushAssign(record, reg(r.eedata), ByteOf(value, 0));
    PushAssign(record, reg(r.eedath), highByte(tables, value));
    selectProgramMemory(tables, record, r);
    bit(tables, record, Op::BSF, r.eecon1, kWrenBit);
    CallFlashRoutine(tables, record, "FLASHWR", writeFlashWrite);
    PushNoValue(record);
}

// READ_PROGRAM_MEMORY(address, pointer, count): count bytes from the program words at the address
// on (low byte first) into RAM from the pointer on. A count of 0 reads nothing; an odd count stores
// only the low byte of the last word.
void Pic14ReadProgramMemoryHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                                   std::span<const OPERAND_RECORD> arguments, uint16_t) {
    const EepromRegisters r = programRegisters(tables);
    if (isZeroCount(arguments[2])) {
        PushNoValue(record);
        return;
    }
    const OPERAND_RECORD s1 = scratch(pseudo_register::ScratchByte0);
    const uint16_t loop = tables.labels.NewLabel(), end = tables.labels.NewLabel();
    loadProgramAddress(tables, record, r, arguments[0]);
    WordPointFsrAt(tables, record, PointerValueOf(tables, arguments[1]));
    Pic14LoadByteCount(tables, record, s1, arguments[2], end);
    selectProgramMemory(tables, record, r);
    PushLabelHere(record, loop);
    readProgramWord(tables, record, r);
    storeThroughFsr(tables, record, r.eedata);
    PushInstruction(tables, record, Op::DecF, s1, Dest::F);
    PushBitInstruction(tables, record, Op::BTFSC, 3, kZeroBit);
    PushJump(tables, record, end);
    storeThroughFsr(tables, record, r.eedath);
    stepProgramAddress(tables, record, r);
    PushInstruction(tables, record, Op::DecFSZ, s1, Dest::F);
    PushJump(tables, record, loop);
    PushLabelHere(record, end);
    record.fsrItem = 0;
    PushNoValue(record);
}

// WRITE_PROGRAM_MEMORY(address, pointer, count): count bytes from RAM (low byte first) into the
// program words from the address on, one word at a time through FLASHWR; on a part that writes
// blocks of words each word goes through FLASHLOAD, so the words of its block around the written
// range keep their contents. Where rows are erased apart, a word at the start of a row erases the
// row first (the rest of that row is erased too). A count of 0 writes nothing; an odd count writes
// the last word's high byte as 0x3F (erased).
void Pic14WriteProgramMemoryHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                                    std::span<const OPERAND_RECORD> arguments, uint16_t) {
    const EepromRegisters r = programWriteRegisters(tables, "WRITE_PROGRAM_MEMORY");
    if (isZeroCount(arguments[2])) {
        PushNoValue(record);
        return;
    }
    const WriteScheme scheme = writeScheme(tables, r);
    tables.part.UseLargeScratch();
    const OPERAND_RECORD s2 = scratch(pseudo_register::ScratchByte1);
    const OPERAND_RECORD s3 = scratch(pseudo_register::ScratchByte2);
    const OPERAND_RECORD s4 = scratch(pseudo_register::ScratchByte3);
    // The byte counter lives in a temporary of the record: the routines use S1 to S4.
    uint8_t status = code::NoErrors;
    const uint8_t position = AllocScratch(record, tables.types, type_code::Byte, status);
    if (status != code::NoErrors) throw Ecerror(status);
    const OPERAND_RECORD counter = NewScratchOperandTyped(position, type_code::Byte);
    const uint16_t loop = tables.labels.NewLabel(), end = tables.labels.NewLabel();
    const uint16_t last = tables.labels.NewLabel();
    loadProgramAddress(tables, record, r, arguments[0]);
    const OPERAND_RECORD data = PointerValueOf(tables, arguments[1]);
    Pic14LoadByteCount(tables, record, counter, arguments[2], end);
    WordPointFsrAt(tables, record, data);
    PushLabelHere(record, loop);
    // S2 := the low byte; S3 := the high byte, or 0x3F past the last byte of an odd count.
    PushInstruction(tables, record, Op::MovF, reg(kIndf));
    PushInstruction(tables, record, Op::MovWF, s2);
    PushInstruction(tables, record, Op::IncF, reg(kFsr), Dest::F);
    PushInstruction(tables, record, Op::MovLW, NewConstOperand(0x3F));
    PushInstruction(tables, record, Op::MovWF, s3);
    PushInstruction(tables, record, Op::DecF, counter, Dest::F);
    PushBitInstruction(tables, record, Op::BTFSC, 3, kZeroBit);
    PushJump(tables, record, last);
    PushInstruction(tables, record, Op::MovF, reg(kIndf));
    PushInstruction(tables, record, Op::MovWF, s3);
    PushInstruction(tables, record, Op::IncF, reg(kFsr), Dest::F);
    PushInstruction(tables, record, Op::DecF, counter, Dest::F);
    PushLabelHere(record, last);
    // The routines leave FSR alone: it still points at the next byte.
    if (scheme.erasesApart()) {
        const uint16_t inRow = tables.labels.NewLabel();
        PushInstruction(tables, record, Op::MovF, reg(r.eeadr));
        PushInstruction(tables, record, Op::AndLW, NewConstOperand(scheme.rowWords - 1));
        PushBitInstruction(tables, record, Op::BTFSS, 3, kZeroBit);
        PushJump(tables, record, inRow);
        eraseProgramRow(tables, record, r);
        PushLabelHere(record, inRow);
    }
    if (scheme.blockWords > 1) {
        PushAssign(record, s4, reg(r.eeadr));
        CallFlashRoutine(tables, record, "FLASHLOAD", writeFlashLoad);
        PushAssign(record, reg(r.eeadr), s4);  // FLASHLOAD leaves EEADR past the block
    } else {
        PushAssign(record, reg(r.eedata), s2);
        PushAssign(record, reg(r.eedath), s3);
        selectProgramMemory(tables, record, r);
        bit(tables, record, Op::BSF, r.eecon1, kWrenBit);
        CallFlashRoutine(tables, record, "FLASHWR", writeFlashWrite);
    }
    stepProgramAddress(tables, record, r);
    PushInstruction(tables, record, Op::MovF, counter);
    PushBitInstruction(tables, record, Op::BTFSS, 3, kZeroBit);
    PushJump(tables, record, loop);
    PushLabelHere(record, end);
    record.fsrItem = 0;
    PushNoValue(record);
}

}  // namespace zul::compiler

namespace zul::compiler {

// ERASE_PROGRAM_EEPROM(address): on a part that erases rows apart, the row that holds the address
// is erased; elsewhere a write erases what it programs and nothing is generated.
void Pic14EraseProgramEepromHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                                    std::span<const OPERAND_RECORD> arguments, uint16_t) {
    if (writeScheme(tables, programRegisters(tables)).erasesApart()) {
        const EepromRegisters r = programWriteRegisters(tables, "ERASE_PROGRAM_EEPROM");
        tables.part.UseLargeScratch();
        loadProgramAddress(tables, record, r, arguments[0]);
        eraseProgramRow(tables, record, r);
    }
    PushNoValue(record);
}

}  // namespace zul::compiler
