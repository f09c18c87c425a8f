// The data-EEPROM, program-memory and external-memory built-ins: READ_EEPROM, WRITE_EEPROM,
// READ_PROGRAM_EEPROM, WRITE_PROGRAM_EEPROM, ERASE_PROGRAM_EEPROM, READ_PROGRAM_MEMORY,
// WRITE_PROGRAM_MEMORY, READ_EXTERNAL_MEMORY, WRITE_EXTERNAL_MEMORY and SETUP_EXTERNAL_MEMORY, and
// the two run-time routines of the flash writes, FLASHLOAD and FLASHWR (generated once per compile), on
// the PIC18.
//
// Program memory is reached through the table pointer; after every access TBLPTRU gets back the
// upper byte of the #build memory start, which constant-table reads rely on.
#include "Pic18Builtins.h"
#include "Pic18BuiltinSequences.h"

#include "BuiltinHandlers.h"

#include "BuiltinSupport.h"
#include "CodeLabels.h"
#include "CompileSession.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "PartModelRules.h"
#include "ProcedureStore.h"
#include "RuntimeRoutines.h"
#include "SegmentMap.h"
#include "SelectedPart.h"
#include "Target.h"
#include "Types.h"

#include <bit>
#include <regex>

namespace zul::compiler {

using isa::Dest;
using isa::Op;
namespace ok = operand_kind;
using namespace type_code;

namespace {

namespace eecon1 {
inline constexpr uint8_t Rd = 0;
inline constexpr uint8_t Wr = 1;
inline constexpr uint8_t Wren = 2;
inline constexpr uint8_t Free = 4;
inline constexpr uint8_t Cfgs = 6;
inline constexpr uint8_t Eepgd = 7;
}  // namespace eecon1

// Data-EEPROM access types (the part record's data-EEPROM algorithm).
constexpr uint8_t kEepromNormal = 2;
constexpr uint8_t kEepromNone62x = 3;
constexpr uint8_t kEepromFourWord = 4;

constexpr uint8_t kGlobalEnableBit = 7;
constexpr uint8_t kSoftwareBrownOutBit = 6;  // RCON bit 6 before program writes
// The bank the CGEN mark selects around the unlock sequence.
constexpr int32_t kUnlockBank = 15;

OPERAND_RECORD scratch(uint16_t pseudo) { return NewRegOperand(pseudo); }

// The core's built-in registers with the part's own data-EEPROM and flash-control registers.
BuiltinRegisters regs(CompileSession& session) {
    BuiltinRegisters r = BuiltinRegistersOf(session);
    const Pic18EepromRegisters own = Pic18EepromRegistersOf(session.part().record());
    r.eecon1 = own.eecon1;
    r.eecon2 = own.eecon2;
    r.eedata = own.eedata;
    r.eeadr = own.eeadr;
    return r;
}

void bitOp(CompileSession& session, EXPR_RECORD& record, Op op, uint16_t address, uint8_t bit) {
    PushBitInstruction(session, record, op, address, bit);
}

// The unlock sequence and the start of a write: EECON2 := 0x55; EECON2 := 0xAA; BSF EECON1,WR.
void unlockAndWrite(CompileSession& session, EXPR_RECORD& record) {
    const BuiltinRegisters r = regs(session);
    PushCodeGenState(record, 1, kUnlockBank);
    PushAssign(record, NewRegOperand(r.eecon2), NewConstOperand(0x55));
    PushAssign(record, NewRegOperand(r.eecon2), NewConstOperand(0xAA));
    bitOp(session, record, Op::BSF, r.eecon1, eecon1::Wr);
}

// w: BTFSC EECON1,WR; GOTO w; BCF EECON1,WREN.
void waitForWrite(CompileSession& session, EXPR_RECORD& record) {
    const BuiltinRegisters r = regs(session);
    const uint16_t wait = session.labels().NewLabel();
    bitOp(session, record, Op::BTFSC, r.eecon1, eecon1::Wr);
    SetItemLabel(record, wait);
    PushJump(session, record, wait);
    bitOp(session, record, Op::BCF, r.eecon1, eecon1::Wren);
}

// EEADR := the address; EEADRH too on a part with more than 256 bytes of data EEPROM (the others
// have no register there).
void loadEepromAddress(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& address) {
    const uint16_t eeadr = regs(session).eeadr;
    if (session.part().DataEepromSize() > 16)
        PushAssign(record, NewRegOperand16(eeadr), address);
    else
        PushAssign(record, NewRegOperand(eeadr), ByteOf(address, 0));
}

uint8_t eepromType(CompileSession& session) { return session.part().DataEepromAlgorithm(); }

// The 14-bit core's "84 style" sequences belong to that core's build.
void requirePic18Eeprom(CompileSession& session, const char* builtin) {
    const uint8_t type = eepromType(session);
    if (type != kEepromNormal && type != kEepromFourWord && type != kEepromNone62x)
        throw Ecerror(code::InternalError,
                      std::string(builtin) + " of this data-EEPROM type is not available in this compiler build");
    // The J94/J99 name EECON1 but have no EEDATA or EEADR to go with it.
    if (type != kEepromNone62x && regs(session).eedata == 0)
        throw Ecerror(code::InvalidBuiltinParameters,
                      std::string(builtin) + ": " + session.part().DeviceName() + " has no data EEPROM");
}

// TBLPTRU:TBLPTRH:TBLPTRL := the address (bytes past a variable's size are 0).
void loadTablePointer(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& address) {
    const BuiltinRegisters r = regs(session);
    const unsigned size = address.kind == ok::Const ? 4 : session.types().TypeByteSize(address.type);
    const uint16_t targets[] = {kPic18Table.tblptrl, kPic18Table.tblptrh, kPic18Table.tblptru};
    for (unsigned n = 3; n-- > 0;)
        PushAssign(record, NewRegOperand(targets[n]), n < size ? ByteOf(address, n) : NewConstOperand(0));
}

void restoreTblptru(CompileSession& session, EXPR_RECORD& record) {
    const int32_t upper = static_cast<int32_t>((session.buildControl().memoryStart >> 16) & 0xFF);
    PushAssign(record, NewRegOperand(kPic18Table.tblptru), NewConstOperand(upper));
}

// RCON bit 6 before a program write, except on parts where that bit is SBOREN and turns brown-out
// reset on: parts whose brown-out fuse has a software-controlled option (a keyword for it, or a
// two-bit BOREN field, whose "on" setting hands the control to SBOREN).
bool hasSoftwareBrownOut(const SelectedPart& part) {
    uint16_t mask = 0, value = 0;
    uint8_t word = 0;
    if (part.FindFuseKeyword("BROWNOUT_SW", mask, value, word)) return true;
    return part.FindFuseKeyword("BROWNOUT", mask, value, word) && std::popcount(mask) >= 2;
}

void prepareProgramWrite(CompileSession& session, EXPR_RECORD& record) {
    if (!hasSoftwareBrownOut(session.part())) bitOp(session, record, Op::BSF, regs(session).rcon, kSoftwareBrownOutBit);
}

// How the part writes its flash: the bytes one write programs and the bytes one erase clears.
struct FlashBlocks {
    uint8_t write = 0;
    uint16_t erase = 0;
    uint8_t writeMask() const { return static_cast<uint8_t>(write - 1); }
};

// The part's self-write scheme; the write types of the 8-byte-block parts without one in the record.
// Zero sizes: the part has no block write here.
FlashBlocks flashBlocks(const SelectedPart& part) {
    FlashBlocks blocks{part.FlashWriteSize(), part.FlashEraseSize()};
    if (IsAnyOf(static_cast<uint8_t>(part.ProgramWriteType() & 0x7F), {3, 4, 5, 14, 15}) && blocks.write == 0)
        blocks = {8, 64};
    const bool usable = std::has_single_bit(blocks.write) && blocks.write >= 2 && blocks.write <= 128 &&
                        std::has_single_bit(blocks.erase) && blocks.erase >= blocks.write && blocks.erase <= 0x8000;
    return usable ? blocks : FlashBlocks{};
}

// The PIC18 parts that cannot write their own program memory: the 18C parts (EPROM and ROM-less)
// and the 18F6310/6390/6393/6410/6490/6493 and their 8xxx versions, which have no EECON1/EECON2 and
// no write-protect settings.
bool cannotSelfWrite(const SelectedPart& part) {
    static const std::regex noSelfWrite(R"((PIC)?18(C\w+|L?F[68][34][19][03]))");
    return std::regex_match(part.DeviceName(), noSelfWrite);
}

// A flash write or erase on a part whose scheme is not known would load the holding registers and
// never write, or address EECON1 where the part has none: an error rather than such code.
void requireFlashScheme(CompileSession& session, const char* builtin) {
    if (flashBlocks(session.part()).write != 0) return;
    const std::string part = session.part().DeviceName();
    if (cannotSelfWrite(session.part()))
        throw Ecerror(code::InvalidBuiltinParameters,
                      std::string(builtin) + ": " + part + " cannot write its own program memory");
    throw Ecerror(code::InvalidBuiltinParameters,
                  std::string(builtin) + " has no write sequence for the flash write scheme of " + part);
}

// FLASHLOAD: the write block that holds the table pointer into the write holding registers.
void writeFlashLoad(CompileSession& session, EXPR_RECORD& body) {
    const BuiltinRegisters r = regs(session);
    const OPERAND_RECORD s1 = scratch(pseudo_register::ScratchByte0);
    const FlashBlocks blocks = flashBlocks(session.part());
    const uint8_t mask = blocks.write != 0 ? blocks.writeMask() : 7;  // a "4 word" part: 8 bytes
    const uint16_t loop = session.labels().NewLabel();
    PushInstruction(session, body, Op::MovLW, NewConstOperand(0xFF & ~mask));
    PushInstruction(session, body, Op::AndWF, NewRegOperand(kPic18Table.tblptrl), Dest::F);
    PushAssign(body, s1, NewConstOperand(mask));
    PushInstruction(session, body, Op::TblRd);
    SetItemLabel(body, loop);
    PushInstruction(session, body, Op::TblWtPostInc);
    PushInstruction(session, body, Op::DecFSZ, s1, Dest::F);
    PushJump(session, body, loop);
    PushInstruction(session, body, Op::TblRd);
    PushInstruction(session, body, Op::TblWt);
}

// FLASHWR: the write (or, with FREE set, the row erase) of program memory at the table pointer,
// with interrupts held; WREN is cleared again afterwards.
void writeFlashWrite(CompileSession& session, EXPR_RECORD& body) {
    const BuiltinRegisters r = regs(session);
    const OPERAND_RECORD s4 = scratch(pseudo_register::ScratchByte3);
    PushInstruction(session, body, Op::MovF, NewRegOperand(r.intcon));
    PushInstruction(session, body, Op::MovWF, s4);
    bitOp(session, body, Op::BCF, r.intcon, kGlobalEnableBit);
    bitOp(session, body, Op::BCF, r.eecon1, eecon1::Cfgs);
    bitOp(session, body, Op::BSF, r.eecon1, eecon1::Eepgd);
    bitOp(session, body, Op::BSF, r.eecon1, eecon1::Wren);
    unlockAndWrite(session, body);
    PushInstruction(session, body, Op::Nop);
    bitOp(session, body, Op::BCF, r.eecon1, eecon1::Wren);
    PushInstruction(session, body, Op::MovF, s4);
    PushInstruction(session, body, Op::IorWF, NewRegOperand(r.intcon), Dest::F);
}

void callFlashWrite(CompileSession& session, EXPR_RECORD& record) {
    CallFlashRoutine(session, record, "FLASHWR", writeFlashWrite);
}

// The walk of READ_PROGRAM_MEMORY, READ_EXTERNAL_MEMORY and WRITE_EXTERNAL_MEMORY: count bytes
// between the table pointer and RAM from the data pointer on. A count of 0 moves nothing.
void tableWalk(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments, bool write) {
    const BuiltinRegisters r = regs(session);
    const OPERAND_RECORD& count = arguments[2];
    if (count.kind == ok::Const && (count.value & 0xFFFF) == 0) {
        PushNoValue(record);
        return;
    }
    loadTablePointer(session, record, arguments[0]);
    const OPERAND_RECORD data = PointerValueOf(session, arguments[1]);
    if (!write && count.kind == ok::Const && count.value < 3 && data.kind == ok::VarAddress) {
        OPERAND_RECORD variable = NewVarOperand(static_cast<uint16_t>(data.value), data.offset, Byte);
        for (int32_t i = 0; i < count.value; ++i) {
            PushInstruction(session, record, Op::TblRdPostInc);
            PushAssign(record, ByteOf(variable, static_cast<unsigned>(i)), NewRegOperand(kPic18Table.tablat));
        }
        restoreTblptru(session, record);
        PushNoValue(record);
        return;
    }
    const uint16_t loop = session.labels().NewLabel();
    const uint16_t end = session.labels().NewLabel();
    const CountedLoop counter = LoadCount(session, record, count, end, false);
    LoadPointer(session, record, r.fsr0l, data);
    if (write) {
        PushAssign(record, NewRegOperand(kPic18Table.tablat), NewRegOperand(kPic18Fsr0.postinc0));
        SetItemLabel(record, loop);
        PushInstruction(session, record, Op::TblWtPostInc);
    } else {
        PushInstruction(session, record, Op::TblRdPostInc);
        SetItemLabel(record, loop);
        PushAssign(record, NewRegOperand(kPic18Fsr0.postinc0), NewRegOperand(kPic18Table.tablat));
    }
    CloseCountedLoop(session, record, counter, loop);
    PushLabelHere(record, end);
    restoreTblptru(session, record);
    PushNoValue(record);
}

// value -= 1 over two bytes.
void decrement16(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& low, const OPERAND_RECORD& high) {
    PushInstruction(session, record, Op::DecF, low, Dest::F);
    bitOp(session, record, Op::BTFSS, regs(session).status, kCarryBit);
    PushInstruction(session, record, Op::DecF, high, Dest::F);
}

// Z := (value == 0) over two bytes.
void testZero16(CompileSession& session, EXPR_RECORD& record, const OPERAND_RECORD& low, const OPERAND_RECORD& high) {
    PushInstruction(session, record, Op::MovF, low);
    PushInstruction(session, record, Op::IorWF, high);
}

// Z := (the byte after the table pointer starts an erase row): the low bits of the pointer plus one,
// in TBLPTRL and, for rows above 256 bytes, TBLPTRH; not Z jumps to `elsewhere`. W is lost.
void testRowStart(CompileSession& session, EXPR_RECORD& record, const FlashBlocks& blocks, uint16_t elsewhere) {
    const BuiltinRegisters r = regs(session);
    const bool wide = blocks.erase > 256;
    PushInstruction(session, record, Op::AddLW, NewConstOperand(1));
    PushInstruction(session, record, Op::AndLW, NewConstOperand(wide ? 0xFF : blocks.erase - 1));
    bitOp(session, record, Op::BTFSS, r.status, kZeroBit);
    PushJump(session, record, elsewhere);
    if (!wide) return;
    PushInstruction(session, record, Op::MovF, NewRegOperand(kPic18Table.tblptrh));
    PushInstruction(session, record, Op::AddLW, NewConstOperand(1));
    PushInstruction(session, record, Op::AndLW, NewConstOperand(blocks.erase / 256 - 1));
    bitOp(session, record, Op::BTFSS, r.status, kZeroBit);
    PushJump(session, record, elsewhere);
}

// The block write of program memory in the part's write blocks and erase rows: the bytes before the
// address in its first block and after the data in its last block keep their content; a row whose
// first byte is reached with no leading bytes pending is erased first. The counts are 16-bit.
void blockWrite(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                const FlashBlocks& blocks) {
    const BuiltinRegisters r = regs(session);
    const uint8_t blockMask = blocks.writeMask();
    const OPERAND_RECORD& count = arguments[2];
    if (count.kind == ok::Const && (count.value & 0xFFFF) == 0) {
        PushNoValue(record);
        return;
    }
    CodeLabels& labels = session.labels();
    const uint16_t top = labels.NewLabel(), data = labels.NewLabel(), lead = labels.NewLabel(),
                   keep = labels.NewLabel(), blockEnd = labels.NewLabel(), next = labels.NewLabel(),
                   end = labels.NewLabel();
    const OPERAND_RECORD s1 = scratch(pseudo_register::ScratchByte0);  // leading bytes still to keep
    const uint8_t leftAt = ReserveScratchByte(session, record);
    const uint8_t leftHighAt = ReserveScratchByte(session, record);
    const uint8_t visitAt = ReserveScratchByte(session, record);
    const uint8_t visitHighAt = ReserveScratchByte(session, record);
    const OPERAND_RECORD left = NewScratchOperand(leftAt), leftHigh = NewScratchOperand(leftHighAt);
    const OPERAND_RECORD visit = NewScratchOperand(visitAt), visitHigh = NewScratchOperand(visitHighAt);

    // The data bytes to write, and the end when there are none.
    const bool wideCount = count.kind == ok::Const || session.types().TypeByteSize(count.type) >= 2;
    PushAssign(record, left, ByteOf(count, 0));
    PushAssign(record, leftHigh, wideCount ? ByteOf(count, 1) : NewConstOperand(0));
    if (count.kind != ok::Const) {
        testZero16(session, record, left, leftHigh);
        bitOp(session, record, Op::BTFSC, r.status, kZeroBit);
        PushJump(session, record, end);
    }
    LoadPointer(session, record, r.fsr0l, PointerValueOf(session, arguments[1]));
    prepareProgramWrite(session, record);
    loadTablePointer(session, record, arguments[0]);
    // The address's offset in its block; the pointer then stands one before the block, so that
    // pre-increment accesses start at the block.
    PushInstruction(session, record, Op::MovF, NewRegOperand(kPic18Table.tblptrl));
    PushInstruction(session, record, Op::AndLW, NewConstOperand(blockMask));
    PushInstruction(session, record, Op::MovWF, s1);
    PushInstruction(session, record, Op::MovLW, NewConstOperand(0xFF & ~blockMask));
    PushInstruction(session, record, Op::AndWF, NewRegOperand(kPic18Table.tblptrl), Dest::F);
    PushInstruction(session, record, Op::TblRdPostDec);
    // Bytes to visit: offset + count rounded up to whole blocks.
    PushInstruction(session, record, Op::MovF, left);
    PushInstruction(session, record, Op::MovWF, visit);
    PushInstruction(session, record, Op::MovF, leftHigh);
    PushInstruction(session, record, Op::MovWF, visitHigh);
    PushInstruction(session, record, Op::MovF, s1);
    PushInstruction(session, record, Op::AddWF, visit, Dest::F);
    PushInstruction(session, record, Op::MovLW, NewConstOperand(0));
    PushInstruction(session, record, Op::AddWFC, visitHigh, Dest::F);
    decrement16(session, record, visit, visitHigh);
    PushInstruction(session, record, Op::MovLW, NewConstOperand(blockMask));
    PushInstruction(session, record, Op::IorWF, visit, Dest::F);
    PushInstruction(session, record, Op::InFSNZ, visit, Dest::F);
    PushInstruction(session, record, Op::IncF, visitHigh, Dest::F);

    // top: a row whose first byte comes next, with no leading bytes pending, is erased.
    PushInstruction(session, record, Op::MovF, NewRegOperand(kPic18Table.tblptrl));
    SetItemLabel(record, top);
    PushInstruction(session, record, Op::TstFSZ, s1);
    PushJump(session, record, data);
    testRowStart(session, record, blocks, data);
    bitOp(session, record, Op::BSF, r.eecon1, eecon1::Free);
    PushInstruction(session, record, Op::TblRdPostInc);
    callFlashWrite(session, record);
    // The erase's end clears FREE; clearing it here too keeps the block writes writes on any model.
    bitOp(session, record, Op::BCF, r.eecon1, eecon1::Free);
    PushInstruction(session, record, Op::TblRdPostDec);
    // data: a data byte, unless leading bytes are pending or the data is written.
    PushInstruction(session, record, Op::TstFSZ, s1);
    SetItemLabel(record, data);
    PushJump(session, record, lead);
    testZero16(session, record, left, leftHigh);
    bitOp(session, record, Op::BTFSC, r.status, kZeroBit);
    PushJump(session, record, keep);
    PushAssign(record, NewRegOperand(kPic18Table.tablat), NewRegOperand(kPic18Fsr0.postinc0));
    PushInstruction(session, record, Op::TblWtPreInc);
    decrement16(session, record, left, leftHigh);
    PushJump(session, record, blockEnd);
    PushInstruction(session, record, Op::DecF, s1, Dest::F);
    SetItemLabel(record, lead);
    // keep: the byte keeps its old content.
    PushInstruction(session, record, Op::TblRdPreInc);
    SetItemLabel(record, keep);
    PushInstruction(session, record, Op::TblWt);
    // blockend: the last byte of a block writes the block.
    PushInstruction(session, record, Op::MovLW, NewConstOperand(blockMask));
    SetItemLabel(record, blockEnd);
    PushInstruction(session, record, Op::AndWF, NewRegOperand(kPic18Table.tblptrl));
    PushInstruction(session, record, Op::XorLW, NewConstOperand(blockMask));
    bitOp(session, record, Op::BTFSS, r.status, kZeroBit);
    PushJump(session, record, next);
    callFlashWrite(session, record);
    // next: on while bytes are left to visit.
    PushLabelHere(record, next);
    decrement16(session, record, visit, visitHigh);
    testZero16(session, record, visit, visitHigh);
    bitOp(session, record, Op::BTFSS, r.status, kZeroBit);
    PushJump(session, record, top);
    PushLabelHere(record, end);
    restoreTblptru(session, record);
    for (uint8_t at : {visitHighAt, visitAt, leftHighAt, leftAt}) FreeScratch(record, session.types(), at, Byte);
    PushNoValue(record);
}

}  // namespace

// READ_EEPROM(address): the data-EEPROM byte, read with interrupts held.
void Pic18ReadEepromHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                            uint16_t) {
    requirePic18Eeprom(session, "READ_EEPROM");
    if (eepromType(session) == kEepromNone62x) {
        PushNoValue(record);
        return;
    }
    const BuiltinRegisters r = regs(session);
    const uint8_t saved = ReserveScratchByte(session, record);
    PushInstruction(session, record, Op::MovFF, NewRegOperand(r.intcon));
    PushInstruction(session, record, Op::SecondWord, NewScratchOperand(saved));
    bitOp(session, record, Op::BCF, r.intcon, kGlobalEnableBit);
    loadEepromAddress(session, record, arguments[0]);
    bitOp(session, record, Op::BCF, r.eecon1, eecon1::Cfgs);
    bitOp(session, record, Op::BCF, r.eecon1, eecon1::Eepgd);
    bitOp(session, record, Op::BSF, r.eecon1, eecon1::Rd);
    if (session.part().EmulatorMode()) bitOp(session, record, Op::BSF, r.eecon1, eecon1::Rd);
    PushInstruction(session, record, Op::MovF, NewRegOperand(r.eedata));
    PushBitInstruction(session, record, Op::BTFSC, NewScratchOperand(saved), kGlobalEnableBit);
    bitOp(session, record, Op::BSF, r.intcon, kGlobalEnableBit);
    FreeScratch(record, session.types(), saved, Byte);
    PushNoValue(record);
}

// WRITE_EEPROM(address, value): waits for the write's end before giving interrupts back; under
// #device WRITE_EEPROM=ASYNC it waits for the previous write before starting instead.
void Pic18WriteEepromHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                             uint16_t) {
    requirePic18Eeprom(session, "WRITE_EEPROM");
    if (eepromType(session) == kEepromNone62x) {
        PushNoValue(record);
        return;
    }
    const BuiltinRegisters r = regs(session);
    const bool async = session.part().WriteEepromAsync();
    const OPERAND_RECORD s1 = scratch(pseudo_register::ScratchByte0);
    if (async) waitForWrite(session, record);
    loadEepromAddress(session, record, arguments[0]);
    PushAssign(record, NewRegOperand(r.eedata), ByteOf(arguments[1], 0));
    bitOp(session, record, Op::BCF, r.eecon1, eecon1::Cfgs);
    bitOp(session, record, Op::BCF, r.eecon1, eecon1::Eepgd);
    bitOp(session, record, Op::BSF, r.eecon1, eecon1::Wren);
    PushInstruction(session, record, Op::MovF, NewRegOperand(r.intcon));
    PushInstruction(session, record, Op::MovWF, s1);
    bitOp(session, record, Op::BCF, r.intcon, kGlobalEnableBit);
    unlockAndWrite(session, record);
    if (!async) waitForWrite(session, record);
    PushInstruction(session, record, Op::MovF, s1);
    PushInstruction(session, record, Op::IorWF, NewRegOperand(r.intcon), Dest::F);
    PushNoValue(record);
}

// READ_PROGRAM_EEPROM(address): the word at the address, its low byte in W and its high byte in S4.
void Pic18ReadProgramEepromHandler(CompileSession& session, EXPR_RECORD& record,
                                   std::span<const OPERAND_RECORD> arguments, uint16_t) {
    const BuiltinRegisters r = regs(session);
    const OPERAND_RECORD s1 = scratch(pseudo_register::ScratchByte0);
    loadTablePointer(session, record, arguments[0]);
    PushInstruction(session, record, Op::TblRdPostInc);
    PushAssign(record, s1, NewRegOperand(kPic18Table.tablat));
    PushInstruction(session, record, Op::TblRd);
    PushAssign(record, scratch(pseudo_register::ScratchByte3), NewRegOperand(kPic18Table.tablat));
    restoreTblptru(session, record);
    PushInstruction(session, record, Op::MovF, s1);
    PushWorkingItem(record, Word);
}

// WRITE_PROGRAM_EEPROM(address, data): one program word. On a "4 word" part, and on any part whose
// write block is known, the rest of its block is loaded first and the block written.
void Pic18WriteProgramEepromHandler(CompileSession& session, EXPR_RECORD& record,
                                    std::span<const OPERAND_RECORD> arguments, uint16_t) {
    const BuiltinRegisters r = regs(session);
    const bool fourWord = eepromType(session) == kEepromFourWord || flashBlocks(session.part()).write != 0;
    // External program memory takes table writes directly.
    if (!fourWord && !session.part().HasExternalMemory()) requireFlashScheme(session, "WRITE_PROGRAM_EEPROM");
    const OPERAND_RECORD& data = arguments[1];
    prepareProgramWrite(session, record);
    loadTablePointer(session, record, arguments[0]);
    if (fourWord) {
        CallFlashRoutine(session, record, "FLASHLOAD", writeFlashLoad);
        PushAssign(record, NewRegOperand(kPic18Table.tblptrl), ByteOf(arguments[0], 0));
    }
    const bool oneByte =
        data.kind == ok::Const ? (data.value & 0xFFFF) <= 0xFF : session.types().TypeByteSize(data.type) < 2;
    PushAssign(record, NewRegOperand(kPic18Table.tablat), ByteOf(data, 0));
    PushInstruction(session, record, Op::TblWtPostInc);
    PushAssign(record, NewRegOperand(kPic18Table.tablat),
               oneByte && data.kind != ok::Const ? NewConstOperand(0) : ByteOf(data, 1));
    PushInstruction(session, record, Op::TblWt);
    if (fourWord) {
        callFlashWrite(session, record);
        restoreTblptru(session, record);
    }
    restoreTblptru(session, record);
    PushNoValue(record);
}

// ERASE_PROGRAM_EEPROM(address): the erase row that holds the address.
void Pic18EraseProgramEepromHandler(CompileSession& session, EXPR_RECORD& record,
                                    std::span<const OPERAND_RECORD> arguments, uint16_t) {
    requireFlashScheme(session, "ERASE_PROGRAM_EEPROM");
    prepareProgramWrite(session, record);
    loadTablePointer(session, record, arguments[0]);
    bitOp(session, record, Op::BSF, regs(session).eecon1, eecon1::Free);
    callFlashWrite(session, record);
    bitOp(session, record, Op::BCF, regs(session).eecon1, eecon1::Free);
    restoreTblptru(session, record);
    PushNoValue(record);
}

void Pic18ReadProgramMemoryHandler(CompileSession& session, EXPR_RECORD& record,
                                   std::span<const OPERAND_RECORD> arguments, uint16_t) {
    tableWalk(session, record, arguments, false);
}

void Pic18WriteExternalMemoryHandler(CompileSession& session, EXPR_RECORD& record,
                                     std::span<const OPERAND_RECORD> arguments, uint16_t) {
    tableWalk(session, record, arguments, true);
}

// WRITE_PROGRAM_MEMORY(address, data pointer, count): the block write in the part's write blocks and
// erase rows; a part whose scheme is not known has no sequence here, which is an error rather than
// no code.
void Pic18WriteProgramMemoryHandler(CompileSession& session, EXPR_RECORD& record,
                                    std::span<const OPERAND_RECORD> arguments, uint16_t) {
    requireFlashScheme(session, "WRITE_PROGRAM_MEMORY");
    blockWrite(session, record, arguments, flashBlocks(session.part()));
}

// SETUP_EXTERNAL_MEMORY(mode): MEMCON := mode.
void Pic18SetupExternalMemoryHandler(CompileSession& session, EXPR_RECORD& record,
                                     std::span<const OPERAND_RECORD> arguments, uint16_t) {
    PushAssign(record, NewRegOperand(kPic18Table.memcon), ByteOf(arguments[0], 0));
    PushNoValue(record);
}

}  // namespace zul::compiler
