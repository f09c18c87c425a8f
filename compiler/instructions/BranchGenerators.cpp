// Bit tests, bit assignments and conditional branches.
//
// In: resolved BIT TEST, NOT BIT TST, BIT/BIT, BIT/NBIT and BIT COMP items (bit operands are bit
// addresses). Out: the two-way branch on a bit shared by every condition (GenBitBranch), with a jump
// to the label that follows left out; bit copies; the compare of two bits.
#include "Translator.h"

#include "CodeLabels.h"

#include <utility>

namespace zul::compiler {

using isa::Dest;
using isa::Op;
namespace ok = operand_kind;
namespace pk = pr_kind;

namespace {
// Stands for an absent branch target. Passed as the next index to IsFallThroughLabel, it makes
// whatever label is asked about count as reached without a jump.
constexpr uint16_t kOneTarget = kNoLabelMark;
// Up to two Nop items may be passed over, so three items are looked at in all.
constexpr int kNopLookahead = 2;
}  // namespace

// A label needs no jump when it equals the nonzero label given as here, or when it sits on the
// next item or behind Nops only. An item's label is checked before its kind, so the first item
// that is not a Nop can still match. A next of 0 means nothing is known of what follows.
bool Translator::IsFallThroughLabel(uint16_t here, uint32_t next, uint16_t label) const {
    if (here != 0 && here != kOneTarget && here == label) return true;
    if (next == kOneTarget) return true;
    if (next == 0) return false;
    for (int k = 0; k <= kNopLookahead; ++k) {
        const uint32_t index = next + static_cast<uint32_t>(k);
        if (index > last_) return false;
        const PR_ITEM& item = items_->at(index);
        if (item.label == label) return true;
        if (item.kind != pk::Nop) return false;
    }
    return false;
}

// While a compare is active, a jump to one of its two labels with a nonzero pointer step goes to a
// stub label instead. The target and step are recorded with the stub, whose code is not made here.
void Translator::EmitExitJump(uint16_t label) {
    CompareExit& exit = compareExit_;
    const bool leaves = exit.active && (label == exit.trueLabel || label == exit.falseLabel);
    if (!leaves || exit.w->fsrStep == 0) {
        sink_.EmitJump(label);
        return;
    }
    // Jumps with the same target and the same step share one stub; a different step needs its own.
    for (const CompareExit::Stub& stub : exit.stubs) {
        if (stub.label == label && stub.step == exit.w->fsrStep) {
            sink_.EmitJump(stub.stub);
            return;
        }
    }
    const uint16_t stub = sink_.labels().NewLabel();
    exit.stubs.push_back({label, exit.w->fsrStep, stub});
    sink_.EmitJump(stub);
}

void Translator::GenJumpUnlessNext(uint16_t label, uint32_t next) {
    if (!IsFallThroughLabel(0, next, label)) EmitExitJump(label);
}

// Jumps to label2 when the bit equals sense, otherwise goes on to label1. If label2 follows
// anyway, the labels trade places and sense flips: a set-bit jump to a following label2 becomes
// BTFSS and a jump to label1.
void Translator::GenBitBranch(uint16_t bitAddress, uint16_t label1, uint16_t label2, bool sense, uint16_t here,
                              uint32_t next, uint16_t reference) {
    if (label2 == kOneTarget || IsFallThroughLabel(here, next, label2)) {
        std::swap(label1, label2);
        sense = !sense;
    }
    // Still absent after the swap: the one real target follows, or there is none, so not even the
    // test is needed.
    if (label2 == kOneTarget) return;
    EmitBitAddress(sense ? Op::BTFSC : Op::BTFSS, bitAddress, reference);
    EmitExitJump(label2);
    if (label1 != kOneTarget && here != kOneTarget && !IsFallThroughLabel(here, next, label1)) EmitExitJump(label1);
}

void Translator::GenBitTest(const ResolvedItem& item, uint32_t index) {
    const bool sense = item.kind == pk::BitTest;
    const uint16_t whenFalse = static_cast<uint16_t>(item.b.value);
    const uint16_t whenTrue = static_cast<uint16_t>(item.c.value);
    if (item.a.kind == ok::Const) {
        const bool set = item.a.value != 0;
        // A constant 0 under NOT BIT TST gives set == sense, so the label in C is taken.
        GenJumpUnlessNext(set == sense ? whenTrue : whenFalse, index + 1);
        return;
    }
    if (item.a.kind != ok::Addr && item.a.kind != ok::W) InternalError("GENOP SCR=" + std::to_string(line_), "GEN_OP");
    GenBitBranch(BitAddressOf(item.a), whenFalse, whenTrue, sense, 0, index + 1, BitReference(item.a));
}

void Translator::GenBitAssign(uint8_t kind, const OPERAND_RECORD& a, const OPERAND_RECORD& b) {
    const bool invert = kind == pk::BitToNotBit;
    const uint16_t target = BitAddressOf(a);
    const uint16_t targetRef = BitReference(a);
    if (b.kind == ok::Const) {
        EmitBitAddress((b.value != 0) != invert ? Op::BSF : Op::BCF, target, targetRef);
        return;
    }
    const uint16_t source = BitAddressOf(b);
    const uint16_t sourceRef = BitReference(b);
    // This case must leave before the sequences below: clearing the target first would destroy the
    // source.
    if (source == target) {
        if (invert) ToggleBit(target, targetRef);
        return;
    }
    const Op whenSet = invert ? Op::BTFSS : Op::BTFSC;
    const Op whenClear = invert ? Op::BTFSC : Op::BTFSS;
    if (IsPortPinOperand(a)) {
        // A pin is never cleared and set again when it keeps its value.
        EmitBitAddress(whenClear, source, sourceRef);
        EmitBitAddress(Op::BCF, target, targetRef);
        EmitBitAddress(whenSet, source, sourceRef);
        EmitBitAddress(Op::BSF, target, targetRef);
        return;
    }
    // The target is 0 for a moment even when it ends as 1, which saves one instruction over the
    // pin sequence.
    EmitBitAddress(Op::BCF, target, targetRef);
    EmitBitAddress(whenSet, source, sourceRef);
    EmitBitAddress(Op::BSF, target, targetRef);
}

// STATUS.Z := the two bits are equal; then the following BIT TEST or NOT BIT TST tests Z.
void Translator::GenBitCompare(const ResolvedItem& item, uint32_t& index) {
    if (item.b.kind != ok::Addr || item.c.kind != ok::Addr || index + 1 > last_ ||
        !pr_kind::IsConditionTest(items_->at(index + 1).kind))
        InternalError("GENOP SCR=" + std::to_string(line_), "GEN_OP");
    const uint16_t first = static_cast<uint16_t>(item.b.value);
    const uint16_t second = static_cast<uint16_t>(item.c.value);
    // A bit address is the byte address times 8 plus the bit number: 291 is bit 3 of byte 36.
    const unsigned position = first % 8;
    const FileRef firstByte{static_cast<uint16_t>(first / 8), BitReference(item.b)};
    if (position == second % 8) {
        sink_.EmitFile(Op::MovF, Dest::W, firstByte);
        sink_.EmitFile(Op::XorWF, Dest::W, {static_cast<uint16_t>(second / 8), BitReference(item.c)});
    } else {
        // The second bit is rebuilt at the first one's position. For bits 2 and 5, scratch becomes
        // 0x04 when bit 5 is set, otherwise 0.
        const FileRef scratch = ScratchByte(0);
        sink_.EmitFile(Op::ClrF, scratch);
        EmitBitAddress(Op::BTFSC, second, BitReference(item.c));
        sink_.EmitBit(Op::BSF, scratch, position);
        sink_.EmitFile(Op::MovF, Dest::W, firstByte);
        sink_.EmitFile(Op::XorWF, Dest::W, scratch);
    }
    // The XOR also leaves differences of unrelated bits in W; the mask drops them, so Z is set
    // exactly when the two bits match.
    sink_.Emit(Op::AndLW, static_cast<uint16_t>(1u << position));

    // The test item is consumed here, and the caller's index moves with it so that it is not
    // translated twice.
    ++index;
    PR_ITEM& test = items_->at(index);
    // Operands are resolved from the stored item, so it is pointed at STATUS.Z for that call and
    // then put back.
    const PR_ITEM kept = test;
    test.a = NewRegOperandTyped(regs_.status, type_code::Bit);
    test.a.offset = static_cast<int16_t>(regs_.statusZeroBit % 8);
    test.a.bit = kBitInOffset;
    if (test.label != 0) sink_.StartInsnBlock(test.label);
    const ResolvedItem resolved = ResolveItemOperands(procedure_, index);
    test = kept;
    GenBitTest(resolved, index);
}

}  // namespace zul::compiler
