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

#include "BuildControl.h"
#include "BuiltinHandlers.h"

#include "BuiltinSupport.h"
#include "CodeLabels.h"
#include "BuiltinTables.h"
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
BuiltinRegisters regs(const BuiltinTables& tables) {
    BuiltinRegisters r = BuiltinRegistersOf(tables);
    const Pic18EepromRegisters own = Pic18EepromRegistersOf(tables.part.record());
    r.eecon1 = own.eecon1;
    r.eecon2 = own.eecon2;
    r.eedata = own.eedata;
    r.eeadr = own.eeadr;
    return r;
}

void bitOp(const BuiltinTables& tables, EXPR_RECORD& record, Op op, uint16_t address, uint8_t bit) {
    PushBitInstruction(tables, record, op, address, bit);
}

// The unlock sequence and the start of a write: EECON2 := 0x55; EECON2 := 0xAA; BSF EECON1,WR.
void unlockAndWrite(const BuiltinTables& tables, EXPR_RECORD& record) {
    const BuiltinRegisters r = regs(tables);
    PushCodeGenState(record, 1, kUnlockBank);
    PushAssign(record, NewRegOperand(r.eecon2), NewConstOperand(0x55));
    PushAssign(record, NewRegOperand(r.eecon2), NewConstOperand(0xAA));
    bitOp(tables, record, Op::BSF, r.eecon1, eecon1::Wr);
}

// w: BTFSC EECON1,WR; GOTO w; BCF EECON1,WREN.
void waitForWrite(const BuiltinTables& tables, EXPR_RECORD& record) {
    const BuiltinRegisters r = regs(tables);
    const uint16_t wait = tables.labels.NewLabel();
    bitOp(tables, record, Op::BTFSC, r.eecon1, eecon1::Wr);
    SetItemLabel(record, wait);
    PushJump(tables, record, wait);
    bitOp(tables, record, Op::BCF, r.eecon1, eecon1::Wren);
}

// EEADR := the address; EEADRH too on a part with more than 256 bytes of data EEPROM (the others
// have no register there).
void loadEepromAddress(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& address) {
    const uint16_t eeadr = regs(tables).eeadr;
    if (tables.part.DataEepromSize() > 16)
        PushAssign(record, NewRegOperand16(eeadr), address);
    else
        PushAssign(record, NewRegOperand(eeadr), ByteOf(address, 0));
}

uint8_t eepromType(const BuiltinTables& tables) { return tables.part.DataEepromAlgorithm(); }

// The 14-bit core's "84 style" sequences belong to that core's build.
void requirePic18Eeprom(const BuiltinTables& tables, const char* builtin) {
    const uint8_t type = eepromType(tables);
    if (type != kEepromNormal && type != kEepromFourWord && type != kEepromNone62x)
        throw Ecerror(code::InternalError,
                      std::string(builtin) + " of this data-EEPROM type is not available in this compiler build");
    // The J94/J99 name EECON1 but have no EEDATA or EEADR to go with it.
    if (type != kEepromNone62x && regs(tables).eedata == 0)
        throw Ecerror(code::InvalidBuiltinParameters,
                      std::string(builtin) + ": " + tables.part.DeviceName() + " has no data EEPROM");
}

// TBLPTRU:TBLPTRH:TBLPTRL := the address (bytes past a variable's size are 0).
void loadTablePointer(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& address) {
    const unsigned size = address.kind == ok::Const ? 4 : tables.types.TypeByteSize(address.type);
    const uint16_t targets[] = {kPic18Table.tblptrl, kPic18Table.tblptrh, kPic18Table.tblptru};
    for (unsigned n = 3; n-- > 0;)
        PushAssign(record, NewRegOperand(targets[n]), n < size ? ByteOf(address, n) : NewConstOperand(0));
}

void restoreTblptru(const BuiltinTables& tables, EXPR_RECORD& record) {
    const int32_t upper = static_cast<int32_t>((tables.buildControl.memoryStart >> 16) & 0xFF);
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

void prepareProgramWrite(const BuiltinTables& tables, EXPR_RECORD& record) {
    if (!hasSoftwareBrownOut(tables.part)) bitOp(tables, record, Op::BSF, regs(tables).rcon, kSoftwareBrownOutBit);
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
void requireFlashScheme(const BuiltinTables& tables, const char* builtin) {
    if (flashBlocks(tables.part).write != 0) return;
    const std::string part = tables.part.DeviceName();
    if (cannotSelfWrite(tables.part))
        throw Ecerror(code::InvalidBuiltinParameters,
                      std::string(builtin) + ": " + part + " cannot write its own program memory");
    throw Ecerror(code::InvalidBuiltinParameters,
                  std::string(builtin) + " has no write sequence for the flash write scheme of " + part);
}

// FLASHLOAD: the write block that holds the table pointer into the write holding registers.
void writeFlashLoad(const BuiltinTables& tables, EXPR_RECORD& body) {
    const OPERAND_RECORD s1 = scratch(pseudo_register::ScratchByte0);
    const FlashBlocks blocks = flashBlocks(tables.part);
    const uint8_t mask = blocks.write != 0 ? blocks.writeMask() : 7;  // a "4 word" part: 8 bytes
    const uint16_t loop = tables.labels.NewLabel();
    PushInstruction(tables, body, Op::MovLW, NewConstOperand(0xFF & ~mask));
    PushInstruction(tables, body, Op::AndWF, NewRegOperand(kPic18Table.tblptrl), Dest::F);
    PushAssign(body, s1, NewConstOperand(mask));
    PushInstruction(tables, body, Op::TblRd);
    SetItemLabel(body, loop);
    PushInstruction(tables, body, Op::TblWtPostInc);
    PushInstruction(tables, body, Op::DecFSZ, s1, Dest::F);
    PushJump(tables, body, loop);
    PushInstruction(tables, body, Op::TblRd);
    PushInstruction(tables, body, Op::TblWt);
}

// FLASHWR: the write (or, with FREE set, the row erase) of program memory at the table pointer,
// with interrupts held; WREN is cleared again afterwards.
void writeFlashWrite(const BuiltinTables& tables, EXPR_RECORD& body) {
    const BuiltinRegisters r = regs(tables);
    const OPERAND_RECORD s4 = scratch(pseudo_register::ScratchByte3);
    PushInstruction(tables, body, Op::MovF, NewRegOperand(r.intcon));
    PushInstruction(tables, body, Op::MovWF, s4);
    bitOp(tables, body, Op::BCF, r.intcon, kGlobalEnableBit);
    bitOp(tables, body, Op::BCF, r.eecon1, eecon1::Cfgs);
    bitOp(tables, body, Op::BSF, r.eecon1, eecon1::Eepgd);
    bitOp(tables, body, Op::BSF, r.eecon1, eecon1::Wren);
    unlockAndWrite(tables, body);
    PushInstruction(tables, body, Op::Nop);
    bitOp(tables, body, Op::BCF, r.eecon1, eecon1::Wren);
    PushInstruction(tables, body, Op::MovF, s4);
    PushInstruction(tables, body, Op::IorWF, NewRegOperand(r.intcon), Dest::F);
}

void callFlashWrite(const BuiltinTables& tables, EXPR_RECORD& record) {
    CallFlashRoutine(tables, record, "FLASHWR", writeFlashWrite);
}

// The walk of READ_PROGRAM_MEMORY, READ_EXTERNAL_MEMORY and WRITE_EXTERNAL_MEMORY: count bytes
// between the table pointer and RAM from the data pointer on. A count of 0 moves nothing.
void tableWalk(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
               bool write) {
    const BuiltinRegisters r = regs(tables);
    const OPERAND_RECORD& count = arguments[2];
    if (count.kind == ok::Const && (count.value & 0xFFFF) == 0) {
        PushNoValue(record);
        return;
    }
    loadTablePointer(tables, record, arguments[0]);
    const OPERAND_RECORD data = PointerValueOf(tables, arguments[1]);
    if (!write && count.kind == ok::Const && count.value < 3 && data.kind == ok::VarAddress) {
        OPERAND_RECORD variable = NewVarOperand(static_cast<uint16_t>(data.value), data.offset, Byte);
        for (int32_t i = 0; i < count.value; ++i) {
            PushInstruction(tables, record, Op::TblRdPostInc);
            PushAssign(record, ByteOf(variable, static_cast<unsigned>(i)), NewRegOperand(kPic18Table.tablat));
        }
        restoreTblptru(tables, record);
        PushNoValue(record);
        return;
    }
    const uint16_t loop = tables.labels.NewLabel();
    const uint16_t end = tables.labels.NewLabel();
    const CountedLoop counter = LoadCount(tables, record, count, end, false);
    LoadPointer(tables, record, r.fsr0l, data);
    if (write) {
        PushAssign(record, NewRegOperand(kPic18Table.tablat), NewRegOperand(kPic18Fsr0.postinc0));
        SetItemLabel(record, loop);
        PushInstruction(tables, record, Op::TblWtPostInc);
    } else {
        PushInstruction(tables, record, Op::TblRdPostInc);
        SetItemLabel(record, loop);
        PushAssign(record, NewRegOperand(kPic18Fsr0.postinc0), NewRegOperand(kPic18Table.tablat));
    }
    CloseCountedLoop(tables, record, counter, loop);
    PushLabelHere(record, end);
    restoreTblptru(tables, record);
    PushNoValue(record);
}

// value -= 1 over two bytes.
void decrement16(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& low,
                 const OPERAND_RECORD& high) {
    PushInstruction(tables, record, Op::DecF, low, Dest::F);
    bitOp(tables, record, Op::BTFSS, regs(tables).status, kCarryBit);
    PushInstruction(tables, record, Op::DecF, high, Dest::F);
}

// Z := (value == 0) over two bytes.
void testZero16(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& low,
                const OPERAND_RECORD& high) {
    PushInstruction(tables, record, Op::MovF, low);
    PushInstruction(tables, record, Op::IorWF, high);
}

// Z := (the byte after the table pointer starts an erase row): the low bits of the pointer plus one,
// in TBLPTRL and, for rows above 256 bytes, TBLPTRH; not Z jumps to `elsewhere`. W is lost.
void testRowStart(const BuiltinTables& tables, EXPR_RECORD& record, const FlashBlocks& blocks, uint16_t elsewhere) {
    const BuiltinRegisters r = regs(tables);
    const bool wide = blocks.erase > 256;
    PushInstruction(tables, record, Op::AddLW, NewConstOperand(1));
    PushInstruction(tables, record, Op::AndLW, NewConstOperand(wide ? 0xFF : blocks.erase - 1));
    bitOp(tables, record, Op::BTFSS, r.status, kZeroBit);
    PushJump(tables, record, elsewhere);
    if (!wide) return;
    PushInstruction(tables, record, Op::MovF, NewRegOperand(kPic18Table.tblptrh));
    PushInstruction(tables, record, Op::AddLW, NewConstOperand(1));
    PushInstruction(tables, record, Op::AndLW, NewConstOperand(blocks.erase / 256 - 1));
    bitOp(tables, record, Op::BTFSS, r.status, kZeroBit);
    PushJump(tables, record, elsewhere);
}

// The block write of program memory in the part's write blocks and erase rows: the bytes before the
// address in its first block and after the data in its last block keep their content; a row whose
// first byte is reached with no leading bytes pending is erased first. The counts are 16-bit.
void blockWrite(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                const FlashBlocks& blocks) {
    const BuiltinRegisters r = regs(tables);
    const uint8_t blockMask = blocks.writeMask();
    const OPERAND_RECORD& count = arguments[2];
    if (count.kind == ok::Const && (count.value & 0xFFFF) == 0) {
        PushNoValue(record);
        return;
    }
    CodeLabels& labels = tables.labels;
    const uint16_t top = labels.NewLabel(), data = labels.NewLabel(), lead = labels.NewLabel(),
                   keep = labels.NewLabel(), blockEnd = labels.NewLabel(), next = labels.NewLabel(),
                   end = labels.NewLabel();
    const OPERAND_RECORD s1 = scratch(pseudo_register::ScratchByte0);  // leading bytes still to keep
    const uint8_t leftAt = ReserveScratchByte(tables, record);
    const uint8_t leftHighAt = ReserveScratchByte(tables, record);
    const uint8_t visitAt = ReserveScratchByte(tables, record);
    const uint8_t visitHighAt = ReserveScratchByte(tables, record);
    const OPERAND_RECORD left = NewScratchOperand(leftAt), leftHigh = NewScratchOperand(leftHighAt);
    const OPERAND_RECORD visit = NewScratchOperand(visitAt), visitHigh = NewScratchOperand(visitHighAt);

    // The data bytes to write, and the end when there are none.
    const bool wideCount = count.kind == ok::Const || tables.types.TypeByteSize(count.type) >= 2;
    PushAssign(record, left, ByteOf(count, 0));
    PushAssign(record, leftHigh, wideCount ? ByteOf(count, 1) : NewConstOperand(0));
    if (count.kind != ok::Const) {
        testZero16(tables, record, left, leftHigh);
        bitOp(tables, record, Op::BTFSC, r.status, kZeroBit);
        PushJump(tables, record, end);
    }
    LoadPointer(tables, record, r.fsr0l, PointerValueOf(tables, arguments[1]));
    prepareProgramWrite(tables, record);
    loadTablePointer(tables, record, arguments[0]);
    // The address's offset in its block; the pointer then stands one before the block, so that
    // pre-increment accesses start at the block.
    PushInstruction(tables, record, Op::MovF, NewRegOperand(kPic18Table.tblptrl));
    PushInstruction(tables, record, Op::AndLW, NewConstOperand(blockMask));
    PushInstruction(tables, record, Op::MovWF, s1);
    PushInstruction(tables, record, Op::MovLW, NewConstOperand(0xFF & ~blockMask));
    PushInstruction(tables, record, Op::AndWF, NewRegOperand(kPic18Table.tblptrl), Dest::F);
    PushInstruction(tables, record, Op::TblRdPostDec);
    // Bytes to visit: offset + count rounded up to whole blocks.
    PushInstruction(tables, record, Op::MovF, left);
    PushInstruction(tables, record, Op::MovWF, visit);
    PushInstruction(tables, record, Op::MovF, leftHigh);
    PushInstruction(tables, record, Op::MovWF, visitHigh);
    PushInstruction(tables, record, Op::MovF, s1);
    PushInstruction(tables, record, Op::AddWF, visit, Dest::F);
    PushInstruction(tables, record, Op::MovLW, NewConstOperand(0));
    PushInstruction(tables, record, Op::AddWFC, visitHigh, Dest::F);
    decrement16(tables, record, visit, visitHigh);
    PushInstruction(tables, record, Op::MovLW, NewConstOperand(blockMask));
    PushInstruction(tables, record, Op::IorWF, visit, Dest::F);
    PushInstruction(tables, record, Op::InFSNZ, visit, Dest::F);
    PushInstruction(tables, record, Op::IncF, visitHigh, Dest::F);

    // top: a row whose first byte comes next, with no leading bytes pending, is erased.
    PushInstruction(tables, record, Op::MovF, NewRegOperand(kPic18Table.tblptrl));
    SetItemLabel(record, top);
    PushInstruction(tables, record, Op::TstFSZ, s1);
    PushJump(tables, record, data);
    testRowStart(tables, record, blocks, data);
    bitOp(tables, record, Op::BSF, r.eecon1, eecon1::Free);
    PushInstruction(tables, record, Op::TblRdPostInc);
    callFlashWrite(tables, record);
    // The erase's end clears FREE; clearing it here too keeps the block writes writes on any model.
    bitOp(tables, record, Op::BCF, r.eecon1, eecon1::Free);
    PushInstruction(tables, record, Op::TblRdPostDec);
    // data: a data byte, unless leading bytes are pending or the data is written.
    PushInstruction(tables, record, Op::TstFSZ, s1);
    SetItemLabel(record, data);
    PushJump(tables, record, lead);
    testZero16(tables, record, left, leftHigh);
    bitOp(tables, record, Op::BTFSC, r.status, kZeroBit);
    PushJump(tables, record, keep);
    PushAssign(record, NewRegOperand(kPic18Table.tablat), NewRegOperand(kPic18Fsr0.postinc0));
    PushInstruction(tables, record, Op::TblWtPreInc);
    decrement16(tables, record, left, leftHigh);
    PushJump(tables, record, blockEnd);
    PushInstruction(tables, record, Op::DecF, s1, Dest::F);
    SetItemLabel(record, lead);
    // keep: the byte keeps its old content.
    PushInstruction(tables, record, Op::TblRdPreInc);
    SetItemLabel(record, keep);
    PushInstruction(tables, record, Op::TblWt);
    // blockend: the last byte of a block writes the block.
    PushInstruction(tables, record, Op::MovLW, NewConstOperand(blockMask));
    SetItemLabel(record, blockEnd);
    PushInstruction(tables, record, Op::AndWF, NewRegOperand(kPic18Table.tblptrl));
    PushInstruction(tables, record, Op::XorLW, NewConstOperand(blockMask));
    bitOp(tables, record, Op::BTFSS, r.status, kZeroBit);
    PushJump(tables, record, next);
    callFlashWrite(tables, record);
    // next: on while bytes are left to visit.
    PushLabelHere(record, next);
    decrement16(tables, record, visit, visitHigh);
    testZero16(tables, record, visit, visitHigh);
    bitOp(tables, record, Op::BTFSS, r.status, kZeroBit);
    PushJump(tables, record, top);
    PushLabelHere(record, end);
    restoreTblptru(tables, record);
    for (uint8_t at : {visitHighAt, visitAt, leftHighAt, leftAt}) FreeScratch(record, tables.types, at, Byte);
    PushNoValue(record);
}

}  // namespace

// READ_EEPROM(address): the data-EEPROM byte, read with interrupts held.
void Pic18ReadEepromHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                            uint16_t) {
    requirePic18Eeprom(tables, "READ_EEPROM");
    if (eepromType(tables) == kEepromNone62x) {
        PushNoValue(record);
        return;
    }
    const BuiltinRegisters r = regs(tables);
    const uint8_t saved = ReserveScratchByte(tables, record);
    PushInstruction(tables, record, Op::MovFF, NewRegOperand(r.intcon));
    PushInstruction(tables, record, Op::SecondWord, NewScratchOperand(saved));
    bitOp(tables, record, Op::BCF, r.intcon, kGlobalEnableBit);
    loadEepromAddress(tables, record, arguments[0]);
    bitOp(tables, record, Op::BCF, r.eecon1, eecon1::Cfgs);
    bitOp(tables, record, Op::BCF, r.eecon1, eecon1::Eepgd);
    bitOp(tables, record, Op::BSF, r.eecon1, eecon1::Rd);
    if (tables.part.EmulatorMode()) bitOp(tables, record, Op::BSF, r.eecon1, eecon1::Rd);
    PushInstruction(tables, record, Op::MovF, NewRegOperand(r.eedata));
    PushBitInstruction(tables, record, Op::BTFSC, NewScratchOperand(saved), kGlobalEnableBit);
    bitOp(tables, record, Op::BSF, r.intcon, kGlobalEnableBit);
    FreeScratch(record, tables.types, saved, Byte);
    PushNoValue(record);
}

// WRITE_EEPROM(address, value): waits for the write's end before giving interrupts back; under
// #device WRITE_EEPROM=ASYNC it waits for the previous write before starting instead.
void Pic18WriteEepromHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                             std::span<const OPERAND_RECORD> arguments, uint16_t) {
    requirePic18Eeprom(tables, "WRITE_EEPROM");
    if (eepromType(tables) == kEepromNone62x) {
        PushNoValue(record);
        return;
    }
    const BuiltinRegisters r = regs(tables);
    const bool async = tables.part.WriteEepromAsync();
    const OPERAND_RECORD s1 = scratch(pseudo_register::ScratchByte0);
    if (async) waitForWrite(tables, record);
    loadEepromAddress(tables, record, arguments[0]);
    PushAssign(record, NewRegOperand(r.eedata), ByteOf(arguments[1], 0));
    bitOp(tables, record, Op::BCF, r.eecon1, eecon1::Cfgs);
    bitOp(tables, record, Op::BCF, r.eecon1, eecon1::Eepgd);
    bitOp(tables, record, Op::BSF, r.eecon1, eecon1::Wren);
    PushInstruction(tables, record, Op::MovF, NewRegOperand(r.intcon));
    PushInstruction(tables, record, Op::MovWF, s1);
    bitOp(tables, record, Op::BCF, r.intcon, kGlobalEnableBit);
    unlockAndWrite(tables, record);
    if (!async) waitForWrite(tables, record);
    PushInstruction(tables, record, Op::MovF, s1);
    PushInstruction(tables, record, Op::IorWF, NewRegOperand(r.intcon), Dest::F);
    PushNoValue(record);
}

// READ_PROGRAM_EEPROM(address): the word at the address, its low byte in W and its high byte in S4.
void Pic18ReadProgramEepromHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                                   std::span<const OPERAND_RECORD> arguments, uint16_t) {
    const OPERAND_RECORD s1 = scratch(pseudo_register::ScratchByte0);
    loadTablePointer(tables, record, arguments[0]);
    PushInstruction(tables, record, Op::TblRdPostInc);
    PushAssign(record, s1, NewRegOperand(kPic18Table.tablat));
    PushInstruction(tables, record, Op::TblRd);
    PushAssign(record, scratch(pseudo_register::ScratchByte3), NewRegOperand(kPic18Table.tablat));
    restoreTblptru(tables, record);
    PushInstruction(tables, record, Op::MovF, s1);
    PushWorkingItem(record, Word);
}

// WRITE_PROGRAM_EEPROM(address, data): one program word. On a "4 word" part, and on any part whose
// write block is known, the rest of its block is loaded first and the block written.
void Pic18WriteProgramEepromHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                                    std::span<const OPERAND_RECORD> arguments, uint16_t) {
    const bool fourWord = eepromType(tables) == kEepromFourWord || flashBlocks(tables.part).write != 0;
    // External program memory takes table writes directly.
    if (!fourWord && !tables.part.HasExternalMemory()) requireFlashScheme(tables, "WRITE_PROGRAM_EEPROM");
    const OPERAND_RECORD& data = arguments[1];
    prepareProgramWrite(tables, record);
    loadTablePointer(tables, record, arguments[0]);
    if (fourWord) {
        CallFlashRoutine(tables, record, "FLASHLOAD", writeFlashLoad);
        PushAssign(record, NewRegOperand(kPic18Table.tblptrl), ByteOf(arguments[0], 0));
    }
    const bool oneByte =
        data.kind == ok::Const ? (data.value & 0xFFFF) <= 0xFF : tables.types.TypeByteSize(data.type) < 2;
    PushAssign(record, NewRegOperand(kPic18Table.tablat), ByteOf(data, 0));
    PushInstruction(tables, record, Op::TblWtPostInc);
    PushAssign(record, NewRegOperand(kPic18Table.tablat),
               oneByte && data.kind != ok::Const ? NewConstOperand(0) : ByteOf(data, 1));
    PushInstruction(tables, record, Op::TblWt);
    if (fourWord) {
        callFlashWrite(tables, record);
        restoreTblptru(tables, record);
    }
    restoreTblptru(tables, record);
    PushNoValue(record);
}

// ERASE_PROGRAM_EEPROM(address): the erase row that holds the address.
void Pic18EraseProgramEepromHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                                    std::span<const OPERAND_RECORD> arguments, uint16_t) {
    requireFlashScheme(tables, "ERASE_PROGRAM_EEPROM");
    prepareProgramWrite(tables, record);
    loadTablePointer(tables, record, arguments[0]);
    bitOp(tables, record, Op::BSF, regs(tables).eecon1, eecon1::Free);
    callFlashWrite(tables, record);
    bitOp(tables, record, Op::BCF, regs(tables).eecon1, eecon1::Free);
    restoreTblptru(tables, record);
    PushNoValue(record);
}

void Pic18ReadProgramMemoryHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                                   std::span<const OPERAND_RECORD> arguments, uint16_t) {
    tableWalk(tables, record, arguments, false);
}

void Pic18WriteExternalMemoryHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                                     std::span<const OPERAND_RECORD> arguments, uint16_t) {
    tableWalk(tables, record, arguments, true);
}

// WRITE_PROGRAM_MEMORY(address, data pointer, count): the block write in the part's write blocks and
// erase rows; a part whose scheme is not known has no sequence here, which is an error rather than
// no code.
void Pic18WriteProgramMemoryHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                                    std::span<const OPERAND_RECORD> arguments, uint16_t) {
    requireFlashScheme(tables, "WRITE_PROGRAM_MEMORY");
    blockWrite(tables, record, arguments, flashBlocks(tables.part));
}

// SETUP_EXTERNAL_MEMORY(mode): MEMCON := mode.
void Pic18SetupExternalMemoryHandler(const BuiltinTables& tables, EXPR_RECORD& record,
                                     std::span<const OPERAND_RECORD> arguments, uint16_t) {
    PushAssign(record, NewRegOperand(kPic18Table.memcon), ByteOf(arguments[0], 0));
    PushNoValue(record);
}

}  // namespace zul::compiler
