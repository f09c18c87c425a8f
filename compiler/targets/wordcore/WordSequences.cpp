// The 14-bit sequences of the parser side: the table element read (of a byte number up to 255, or of
// two bytes for a table of more than 256 bytes), the start-up routine's settings and its RAM clear.
#include "WordSequences.h"

#include "WordCoreLayout.h"

#include "CodeLabels.h"
#include "BuiltinTables.h"
#include "Diagnostics.h"
#include "ConfigurationWords.h"
#include "ExpressionParser.h"
#include "ExprRecord.h"
#include "ItemCodes.h"
#include "OperandForms.h"
#include "SelectedPart.h"
#include "OperandTables.h"
#include "Target.h"
#include "Types.h"

#include <algorithm>

namespace zul::wordcore {

using namespace compiler;
using namespace type_code;
namespace ok = operand_kind;
using isa::Dest;
using isa::Op;

namespace {

// Below this clock the RAM clear keeps the watchdog quiet.
constexpr uint32_t kClearWatchdogBelowHertz = 4000000;
// A clear loop pays off from this many bytes on.
constexpr uint32_t kClearLoopFrom = 10;

uint8_t code(const Target& target, Op op, Dest dest = Dest::W) { return InstructionCodeOf(target, op, dest); }

void pushBit(const Target& target, EXPR_RECORD& record, Op op, uint32_t bitAddress) {
    PushPrBitInsn(record, code(target, op), NewRegOperand(static_cast<uint16_t>(bitAddress / 8)),
                  static_cast<uint8_t>(bitAddress % 8));
}

// A table of more than 256 bytes: the element's byte number is two bytes (W low, S4 high), kept in
// two scratch slots; each byte is read by a CALL with W the low byte and S4 the high byte of its
// number. Byte k goes where the small read puts it.
void genLargeTableElementRead(const OperandTables& tables, const UserNames& userNames, EXPR_RECORD& record,
                              const TableElementRead& element, uint8_t size, uint8_t& status) {
    Types& types = tables.types;
    const bool bitField = element.type >= Bit && element.type < Byte;
    const uint16_t scratchBytes[] = {pseudo_register::ScratchByte0, pseudo_register::ScratchByte1,
                                     pseudo_register::ScratchByte2, pseudo_register::ScratchByte3};
    tables.part.UseLargeScratch();
    record.topItem().a.type = Word;
    const uint8_t low = AllocScratch(record, types, Byte, status);
    if (status != code::NoErrors) return;
    const uint8_t high = AllocScratch(record, types, Byte, status);
    if (status != code::NoErrors) return;
    PushPrInsnOp(record, code(tables.target, Op::MovWF), NewScratchOperand(low));
    PushPrInsn(record, code(tables.target, Op::MovF, Dest::W), ok::Addr, 0, scratchBytes[3]);
    PushPrInsnOp(record, code(tables.target, Op::MovWF), NewScratchOperand(high));
    const uint8_t reads = std::max<uint8_t>(size, 1);
    for (uint8_t k = 0; k < reads; ++k) {
        if (k > 0) {
            PushPrInsnOp(record, code(tables.target, Op::IncF, Dest::F), NewScratchOperand(low));
            pushBit(tables.target, record, Op::BTFSC, tables.target.constants().statusZeroBit);
            PushPrInsnOp(record, code(tables.target, Op::IncF, Dest::F), NewScratchOperand(high));
        }
        PushPrInsnOp(record, code(tables.target, Op::MovF, Dest::W), NewScratchOperand(high));
        PushPrInsn(record, code(tables.target, Op::MovWF), ok::Addr, 0, scratchBytes[3]);
        PushPrInsnOp(record, code(tables.target, Op::MovF, Dest::W), NewScratchOperand(low));
        PushConstTableCall(userNames, tables.identifiers, record, element.table, status);
        if (status != code::NoErrors) return;
        const uint16_t into = size <= 1 ? scratchBytes[1] : size == 2 && k == 1 ? scratchBytes[3] : scratchBytes[k];
        PushPrInsn(record, code(tables.target, Op::MovWF), ok::Addr, 0, into);
    }
    if (size == 3) PushPrInsn(record, code(tables.target, Op::ClrF), ok::Addr, 0, scratchBytes[3]);
    FreeScratch(record, types, high, Byte);
    FreeScratch(record, types, low, Byte);
    if (size <= 1) {
        OPERAND_RECORD value = NewRegOperandTyped(scratchBytes[1], bitField ? Bit : element.type);
        value.bit = element.bitOffset;
        record.item(PushExprItem(record)).a = value;
        return;
    }
    if (size == 2) PushPrInsn(record, code(tables.target, Op::MovF, Dest::W), ok::Addr, 0, scratchBytes[0]);
    PushWorkingItem(record, element.type);
}

}  // namespace

// The element's bytes are read one CALL each: W holds the number of the element's first byte, kept
// in a scratch slot while the bytes after it are read.
void WordSequences::GenTableElementRead(const OperandTables& tables, const UserNames& userNames, EXPR_RECORD& record,
                                        const TableElementRead& element, uint8_t& status) const {
    Types& types = tables.types;
    const uint8_t size = types.TypeByteSize(element.type);
    const bool bitField = element.type >= Bit && element.type < Byte;
    if (!(IsTopPlain(record) && record.topItem().a.kind == ok::W)) OperandForms(tables).ResultToWorkingSlot1(record);
    const uint16_t scratchBytes[] = {pseudo_register::ScratchByte0, pseudo_register::ScratchByte1,
                                     pseudo_register::ScratchByte2, pseudo_register::ScratchByte3};
    if (element.large) {
        genLargeTableElementRead(tables, userNames, record, element, size, status);
        return;
    }
    if (size <= 1) {
        PushConstTableCall(userNames, tables.identifiers, record, element.table, status);
        if (status != code::NoErrors) return;
        // The byte keeps the element's type (a signed byte stays signed wherever it is read from).
        const uint16_t byteType = bitField ? Byte : element.type;
        PushAssign(record, NewRegOperandTyped(scratchBytes[1], byteType), NewWOperandTyped(byteType));
        OPERAND_RECORD value = NewRegOperandTyped(scratchBytes[1], bitField ? Bit : element.type);
        value.bit = element.bitOffset;
        record.item(PushExprItem(record)).a = value;
        return;
    }
    const uint8_t index = AllocScratch(record, types, Byte, status);
    if (status != code::NoErrors) return;
    PushPrInsnOp(record, code(tables.target, Op::MovWF), NewScratchOperand(index));
    // Byte k goes to scratch byte k (two bytes: the low one to byte 0, the high one to byte 3).
    for (uint8_t k = 0; k < size; ++k) {
        if (k > 0) {
            PushPrInsnOp(record, code(tables.target, Op::IncF, Dest::F), NewScratchOperand(index));
            PushPrInsnOp(record, code(tables.target, Op::MovF, Dest::W), NewScratchOperand(index));
        }
        PushConstTableCall(userNames, tables.identifiers, record, element.table, status);
        if (status != code::NoErrors) return;
        const uint16_t into = size == 2 && k == 1 ? scratchBytes[3] : scratchBytes[k];
        PushPrInsn(record, code(tables.target, Op::MovWF), ok::Addr, 0, into);
    }
    if (size == 3) PushPrInsn(record, code(tables.target, Op::ClrF), ok::Addr, 0, scratchBytes[3]);
    if (size == 2) PushPrInsn(record, code(tables.target, Op::MovF, Dest::W), ok::Addr, 0, scratchBytes[0]);
    FreeScratch(record, types, index, Byte);
    PushWorkingItem(record, element.type);
}

bool WordSequences::PushJumpToAnyPage(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t label) const {
    const uint8_t pages = tables.part.RomPageCount();
    if (pages < 2) return false;
    PushCodeGenState(record, 4, 1);  // nothing may come between the placeholders and the jump
    pushBit(tables.target, record, Op::BCF, PageSelectBit(0));
    if (pages > 2) pushBit(tables.target, record, Op::BCF, PageSelectBit(1));
    PushJumpToLabel(record, code(tables.target, Op::PagedGotoLabel), label);
    PushCodeGenState(record, 4, 0);
    return true;
}

uint32_t WordSequences::PushFixedBankZeroSelect(const BuiltinTables& tables, EXPR_RECORD& record) const {
    constexpr int32_t kKeepAllButBankBits = 0x9F;
    if (!StatusHoldsBankBits() || ScratchInSharedRam(tables.part)) return 0;
    PushPrInsn(record, code(tables.target, Op::MovLW), ok::Const, 0, kKeepAllButBankBits);
    PushPrInsn(record, code(tables.target, Op::AndWF, Dest::F), ok::Addr, 0, sfr::Status);
    PushCodeGenState(record, 5, 0);
    return 2;
}

// IRP, RP1 and RP0 cleared: the banks start known. FSR selects no bank here, and the start-up routine
// sets FSR := 0 itself before the initial values (the RAM clear and the dynamic-memory head before them
// write RAM directly or load FSR first), so it is cleared only where FSR holds the bank bits. A part of
// one page running on its internal oscillator loads the calibration from the RETLW in its last word (a
// larger part does so on the way from the reset vector).
void WordSequences::PushStartupSettings(const BuiltinTables& tables, EXPR_RECORD& record, bool) const {
    if (!StatusHoldsBankBits()) {
        PushAssign(record, NewRegOperand(sfr::Fsr), NewConstOperand(0));
        return;
    }
    PushPrInsn(record, code(tables.target, Op::MovLW), ok::Const, 0, 0x1F);
    PushPrInsn(record, code(tables.target, Op::AndWF, Dest::F), ok::Addr, 0, sfr::Status);
    const uint16_t osccal = InternalOscillatorCalibration(tables.part, tables.configurationWords);
    if (osccal != 0 && tables.part.RomPageCount() == 1) {
        PushPrInsn(record, code(tables.target, Op::Call), ok::Const, 0,
                   static_cast<int32_t>(CalibrationWord(tables.part)));
        PushPrInsn(record, code(tables.target, Op::MovWF), ok::Addr, 0, osccal);
    }
}

// Clears first..last: a few bytes one CLRF each, more through FSR with the count in the first
// scratch byte (at most 256 a loop); IRP is set for addresses from 0x100 and cleared after.
void WordSequences::PushClearRamRange(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t first,
                                      uint16_t last) const {
    const uint16_t counter = tables.part.ScratchAddress();
    if (first == counter) first = static_cast<uint16_t>(first + 1);
    if (first < counter && last >= counter) last = static_cast<uint16_t>(counter - 1);
    if (first > last) return;
    const uint32_t n = last - first + 1u;
    if (n < kClearLoopFrom) {
        for (uint32_t a = first; a <= last; ++a)
            PushPrInsn(record, code(tables.target, Op::ClrF), ok::Addr, 0, static_cast<int32_t>(a));
        return;
    }
    // The loop counts in scratch byte 0, named where it lies.
    tables.part.NeedScratchBytes(0x1);
    for (uint32_t start = first; start <= last; start += 256) {
        const uint32_t count = std::min<uint32_t>(256, last - start + 1);
        PushPrInsn(record, code(tables.target, Op::MovLW), ok::Const, 0, static_cast<int32_t>(count & 0xFF));
        PushPrInsn(record, code(tables.target, Op::MovWF), ok::Addr, 0, counter);
        PushPrInsn(record, code(tables.target, Op::MovLW), ok::Const, 0, static_cast<int32_t>(start & 0xFF));
        PushPrInsn(record, code(tables.target, Op::MovWF), ok::Addr, 0, sfr::Fsr);
        if (StatusHoldsBankBits()) pushBit(tables.target, record, start >= 0x100 ? Op::BSF : Op::BCF, sfr::IrpBit);
        const uint16_t loop = tables.labels.NewLabel();
        PushPrInsn(record, code(tables.target, Op::ClrF), ok::Addr, 0, sfr::Indf);
        SetItemLabel(record, loop);
        PushPrInsn(record, code(tables.target, Op::IncF, Dest::F), ok::Addr, 0, sfr::Fsr);
        if (tables.part.Clock() < kClearWatchdogBelowHertz)
            PushPrInsn(record, code(tables.target, Op::ClrWdt), ok::None, 0, 0);
        PushPrInsn(record, code(tables.target, Op::DecFSZ, Dest::F), ok::Addr, 0, counter);
        PushJumpToLabel(record, ItemCodesOf(tables.target).jumpToLabel, loop);
    }
    if (last >= 0x100 && StatusHoldsBankBits()) pushBit(tables.target, record, Op::BCF, sfr::IrpBit);
}

}  // namespace zul::wordcore
