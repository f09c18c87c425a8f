// The PIC18 sequences of the parser side: the table element read, the start-up routine's settings,
// RAM clear and save-area flag, and the two-word instructions of #asm.
#include "Pic18Sequences.h"

#include "BuildControl.h"
#include "Pic18Layout.h"

#include "CodeLabels.h"
#include "BuiltinTables.h"
#include "ExpressionParser.h"
#include "ExprRecord.h"
#include "InterruptSources.h"
#include "ItemCodes.h"
#include "OperandForms.h"
#include "SelectedPart.h"
#include "OperandTables.h"
#include "Target.h"
#include "Types.h"

namespace zul::pic18 {

using namespace compiler;
using namespace type_code;
namespace ok = operand_kind;
using isa::Dest;
using isa::Op;

namespace {

constexpr uint16_t kRcon = 0xFD0;
constexpr uint8_t kRconIpen = 7;
constexpr uint16_t kIndf0 = 0xFEF;
constexpr uint8_t kStatusZero = 2;
constexpr uint8_t kGlobalInterruptBit = 7;
// The byte of the interrupt save area whose bit 7 is set while no interrupt is being served (BSR's
// place in the save area).
constexpr uint16_t kSaveAreaFlagByte = 8;
constexpr uint8_t kSaveAreaFlagBit = 7;
// Below this clock the RAM clear keeps the watchdog quiet.
constexpr uint32_t kClearWatchdogBelowHertz = 4000000;

uint8_t code(const Target& target, Op op, Dest dest = Dest::W) { return InstructionCodeOf(target, op, dest); }

void pushLiteralToFile(const BuiltinTables& tables, EXPR_RECORD& record, uint8_t value, uint16_t file) {
    PushPrInsn(record, code(tables.target, Op::MovLW), ok::Const, 0, value);
    PushPrInsn(record, code(tables.target, Op::MovWF), ok::Addr, 0, file);
}

void pushBitInstruction(const BuiltinTables& tables, EXPR_RECORD& record, bool set, uint32_t bitAddress) {
    PushPrBitInsn(record, code(tables.target, set ? Op::BSF : Op::BCF),
                  NewRegOperand(static_cast<uint16_t>(bitAddress / 8)), static_cast<uint8_t>(bitAddress % 8));
}

}  // namespace

// --- constant tables --------------------------------------------------------------------------------

// A run-time read of a table element of 1 to 4 bytes: the table routine returns the first byte in W
// and leaves the table pointer on the next; the others are read with TBLRD*+, with interrupts held
// off meanwhile (turned on again only when they were on).
void Pic18Sequences::GenTableElementRead(const OperandTables& tables, const UserNames& userNames, EXPR_RECORD& record,
                                         const TableElementRead& element, uint8_t& status) const {
    Types& types = tables.types;
    auto code = [&](Op op) { return InstructionCodeOf(tables.target, op); };
    const uint8_t size = types.TypeByteSize(element.type);
    const bool bitField = element.type >= Bit && element.type < Byte;

    if (!(IsTopPlain(record) && record.topItem().a.kind == ok::W)) OperandForms(tables).ResultToWorkingSlot1(record);
    if (element.large) record.topItem().a.type = Word;
    const uint8_t saved = AllocScratch(record, types, Byte, status);
    if (status != code::NoErrors) return;
    const bool interruptsOff = size >= 2 || element.large;
    auto moveFileToFile = [&](const OPERAND_RECORD& from, const OPERAND_RECORD& to) {
        PushPrInsnOp(record, code(Op::MovFF), from);
        PushPrInsnOp(record, code(Op::SecondWord), to);
    };
    // The guard's items are marked: a program without interrupt handlers does without them.
    auto markGuard = [&](unsigned items) {
        for (unsigned k = 0; k < items; ++k)
            record.item(static_cast<uint16_t>(record.top - k)).a = NewConstOperand(kInterruptGuardMark);
    };
    if (interruptsOff) {
        moveFileToFile(NewRegOperand(sfr::Intcon), NewScratchOperand(saved));
        PushPrBitInsn(record, code(Op::BCF), NewRegOperand(sfr::Intcon), kGlobalInterruptBit);
        markGuard(3);
    }
    if (element.large) PushAssign(record, NewRegOperand(sfr::Tblptrh), NewRegOperand(pseudo_register::ScratchByte3));
    PushConstTableCall(userNames, tables.identifiers, record, element.table, status);
    if (status != code::NoErrors) return;
    const uint16_t scratchBytes[] = {pseudo_register::ScratchByte0, pseudo_register::ScratchByte1,
                                     pseudo_register::ScratchByte2, pseudo_register::ScratchByte3};
    auto readNext = [&](uint16_t into) {
        PushPrInsn(record, code(Op::TblRdPostInc), ok::None, 0, 0);
        moveFileToFile(NewRegOperand(sfr::Tablat), NewRegOperand(into));
    };
    if (size >= 3) {
        PushPrInsn(record, code(Op::MovWF), ok::Addr, 0, scratchBytes[0]);
        readNext(scratchBytes[1]);
        readNext(scratchBytes[2]);
        if (size == 4)
            readNext(scratchBytes[3]);
        else
            PushPrInsn(record, code(Op::ClrF), ok::Addr, 0, scratchBytes[3]);
    } else if (size == 2) {
        readNext(scratchBytes[3]);
    } else {
        // The byte keeps the element's type (a signed byte stays signed wherever it is read from).
        const uint16_t byteType = bitField ? Byte : element.type;
        PushAssign(record, NewRegOperandTyped(scratchBytes[1], byteType), NewWOperandTyped(byteType));
    }
    if (interruptsOff) {
        PushPrBitInsn(record, code(Op::BTFSC), NewScratchOperand(saved), kGlobalInterruptBit);
        PushPrBitInsn(record, code(Op::BSF), NewRegOperand(sfr::Intcon), kGlobalInterruptBit);
        markGuard(2);
        FreeScratch(record, types, saved, Byte);
    }
    if (size >= 2) {
        PushWorkingItem(record, element.type);
        return;
    }
    OPERAND_RECORD value = NewRegOperandTyped(scratchBytes[1], bitField ? Bit : element.type);
    value.bit = element.bitOffset;
    record.item(PushExprItem(record)).a = value;
}

// --- the start-up routine ---------------------------------------------------------------------------

// TBLPTRU := the upper byte of the #build memory start; FSR0H := 0 under one-byte pointers, which
// load only FSR0L (the high byte is unknown after a reset); the priority bit of every handled source
// that has one, and RCON.IPEN set when some handler is fast (else cleared).
void Pic18Sequences::PushStartupSettings(const BuiltinTables& tables, EXPR_RECORD& record, bool) const {
    const uint32_t memoryStart = tables.buildControl.memoryStart;
    PushAssign(record, NewRegOperand(sfr::Tblptru), NewConstOperand(static_cast<int32_t>(memoryStart >> 16)));
    if (tables.part.PointerSize() <= 1) PushAssign(record, NewRegOperand(sfr::Fsr0h), NewConstOperand(0));

    const InterruptSources& interrupts = tables.interrupts;
    if (!interrupts.AnyFastInterrupt()) {
        pushBitInstruction(tables, record, false, kRcon * 8u + kRconIpen);
        return;
    }
    for (int source = 1; source <= kInterruptPositions; ++source) {
        const uint16_t priority = interrupts.InterruptPriorityBit(source);
        if (!interrupts.HasInterruptHandler(source) || priority == 0) continue;
        pushBitInstruction(tables, record, (interrupts.InterruptOptions(source) & interrupt_option::Fast) != 0,
                           priority);
    }
    pushBitInstruction(tables, record, true, kRcon * 8u + kRconIpen);
}

// Clears first..last through FSR0 with a 16-bit count in the two scratch bytes: the low byte counts
// the first pass, the high byte the passes of 256 after it, so a count whose low byte is 0 clears
// exactly its multiple of 256. The pointer's high byte is set for every run.
void Pic18Sequences::PushClearRamRange(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t first,
                                       uint16_t last) const {
    const uint16_t counter = tables.part.ScratchAddress();
    if (first == counter) first = static_cast<uint16_t>(first + 2);
    if (first > last) return;
    const uint32_t n = last - first + 1u;
    pushLiteralToFile(tables, record, static_cast<uint8_t>(n), counter);
    pushLiteralToFile(tables, record, static_cast<uint8_t>(((n - 1) >> 8) + 1), static_cast<uint16_t>(counter + 1));
    PushAssign(record, NewRegOperand(sfr::Fsr0l), NewConstOperand(first & 0xFF));
    PushAssign(record, NewRegOperand(sfr::Fsr0h), NewConstOperand(first >> 8));
    const uint16_t loop = tables.labels.NewLabel();
    PushPrInsn(record, code(tables.target, Op::ClrF), ok::Addr, 0, kIndf0);
    SetItemLabel(record, loop);
    PushPrInsn(record, code(tables.target, Op::IncF, Dest::F), ok::Addr, 0, sfr::Fsr0l);
    PushPrBitInsn(record, code(tables.target, Op::BTFSC), NewRegOperand(sfr::Status), kStatusZero);
    PushPrInsn(record, code(tables.target, Op::IncF, Dest::F), ok::Addr, 0, sfr::Fsr0h);
    if (tables.part.Clock() < kClearWatchdogBelowHertz)
        PushPrInsn(record, code(tables.target, Op::ClrWdt), ok::None, 0, 0);
    const uint8_t jump = ItemCodesOf(tables.target).jumpToLabel;
    PushPrInsn(record, code(tables.target, Op::DecFSZ, Dest::F), ok::Addr, 0, counter);
    PushJumpToLabel(record, jump, loop);
    PushPrInsn(record, code(tables.target, Op::DecFSZ, Dest::F), ok::Addr, 0, static_cast<uint16_t>(counter + 1));
    PushJumpToLabel(record, jump, loop);
}

void Pic18Sequences::PushSaveAreaFlag(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t saveArea) const {
    pushBitInstruction(tables, record, true, (saveArea + kSaveAreaFlagByte) * 8u + kSaveAreaFlagBit);
}

// --- the inline assembler -----------------------------------------------------------------------------

// MOVFF: the source in the first word, the destination in the second. LFSR f,k: one operand of
// k + f * 4096; the encoder makes both words from it.
bool Pic18Sequences::PushTwoWordAsmInstruction(const BuiltinTables& tables, EXPR_RECORD& record, uint8_t instruction,
                                               const OPERAND_RECORD& first, const OPERAND_RECORD& second,
                                               bool bothFiles) const {
    const uint8_t secondWord = InstructionCodeOf(tables.target, Op::SecondWord);
    if (bothFiles) {
        PushPrInsnOp(record, instruction, first);
        PushPrInsnOp(record, secondWord, second);
        return true;
    }
    const std::optional<isa::OpForm> form = tables.target.instructionSet()->operation(instruction);
    if (!form || form->op != Op::LFSR) return false;
    PushPrInsnOp(record, instruction, NewConstOperandTyped(second.value + first.value * 4096, Word));
    PushPrInsnOp(record, secondWord, NewNoneOperand());
    return true;
}

}  // namespace zul::pic18
