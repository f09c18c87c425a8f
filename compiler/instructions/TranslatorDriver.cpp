// The translator driver: walks a range of items, groups them into statements for the peephole pass,
// applies the pre-pass and constant folding to each item and dispatches on its kind.
//
// In: the item range of one procedure. Out: its instructions in the list; the status byte.
#include "Translator.h"

#include "CodeLabels.h"
#include "Diagnostics.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "SelectedPart.h"
#include "IdentifierTable.h"
#include "InterruptHold.h"
#include "Types.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

namespace zul::compiler {

namespace ok = operand_kind;
namespace pk = pr_kind;

namespace {
// Items the inline work array has room for when it is made.
constexpr size_t kInlineWorkItems = 1200;

// Operands a plain move reads or writes whole: a constant, a variable, a register, a scratch slot, W.
bool isPlainKind(uint8_t kind) {
    return kind == ok::Const || kind == ok::Var || kind == ok::Addr || kind == ok::Dyn || kind == ok::W;
}
}  // namespace

Translator::Translator(const TranslatorTables& tables, InstructionSink& sink, const CoreRegisters& registers)
    : tables_(tables),
      sink_(sink),
      regs_(registers),
      part_(tables.part),
      types_(tables.types),
      procedures_(tables.procedures),
      identifiers_(tables.identifiers),
      diagnostics_(tables.diagnostics) {
    ResetInlineWorkArray();
}

void Translator::ResetInlineWorkArray() {
    inlineWork_.items.resize(1);
    inlineWork_.items.reserve(kInlineWorkItems + 1);
}

[[noreturn]] void Translator::InternalError(const std::string& context, const std::string& message) {
    diagnostics_.SetErrorContext(context);
    throw Ecerror(code::InternalError, message);
}

uint8_t Translator::SizeOf(const OPERAND_RECORD& operand) const { return types_.TypeByteSize(operand.type); }

uint32_t Translator::IndirectHorizon(uint32_t first, uint32_t last) const {
    auto namesIndirect = [&](const OPERAND_RECORD& o) { return o.kind == ok::Addr && o.value == regs_.indirect; };
    for (uint32_t i = last; i >= first && i > 0; --i) {
        const PR_ITEM& item = items_->at(i);
        if (namesIndirect(item.a) || namesIndirect(item.b) || namesIndirect(item.c)) return i;
    }
    return first;
}

bool Translator::MovesWIntoItself(const PR_ITEM& item) const {
    return item.kind == pk::Move && item.a.kind == ok::W && item.b.kind == ok::W &&
           (item.a.type == item.b.type ||
            (IsPointerType(item.a.type) && IsPointerType(item.b.type) && SizeOf(item.a) == SizeOf(item.b)));
}

bool Translator::RaisesPointerBank(const OPERAND_RECORD& operand) const {
    return regs_.pointerHigh == kNoRegister && operand.kind == ok::Const && operand.value >= 0 &&
           part_.BeyondBytePointerReach(static_cast<uint32_t>(operand.value));
}

void Translator::LowerPointerBank() {
    SetPointerBank(ByteRef::Constant(0));
    pointerBankRaised_ = false;
    pointerBankForCall_ = false;
}

void Translator::TranslateFunction(uint16_t procedure, PR_TYPE& items, uint32_t& index, uint8_t& status,
                                   uint32_t last) {
    // An inline expansion translates a nested range: the caller's range is restored afterwards.
    PR_TYPE* const callerItems = items_;
    const uint32_t callerFirst = first_, callerLast = last_;
    const uint16_t callerProcedure = procedure_;
    const RaisedBankTargets callerTargets = raisedBankTargets_;
    const bool callerHeld = interruptsHeld_;

    items_ = &items;
    first_ = index;
    last_ = last;
    procedure_ = procedure;
    InsnList& list = sink_.list();
    list.groupStart = list.count() + 1;
    int16_t groupLine = index <= last ? items.at(index).line : 0;
    const uint32_t horizon = index <= last ? IndirectHorizon(index, last) : index;
    bool returnInGroup = false;
    auto namesIndirect = [&](const OPERAND_RECORD& o) { return o.kind == ok::Addr && o.value == regs_.indirect; };
    FindRaisedBankTargets(index, last);
    while (status == code::NoErrors && index <= last) {
        indirectStillUsed_ = index < horizon;
        list.ClearScratchRefs();
        try {
            const PR_ITEM& next = items.at(index);
            if (next.label != 0) sink_.StartInsnBlock(next.label);
            // A statement's closing mark ends the stretch its store began, or makes no code.
            const bool holdMark = IsInterruptHoldMark(next);
            // The raised bank bit serves the accesses through the pointer that follow its load.
            const bool noCode = next.kind == pk::Nop || MovesWIntoItself(next) || holdMark;
            // A call through a function pointer placed beyond the reach of one-byte pointers reads
            // the pointer with the bank bit its address raised; the jump there clears it.
            const bool callThroughRaised = pointerBankForCall_ && next.kind == pk::Function;
            if ((pointerBankRaised_ && !noCode && !callThroughRaised &&
                 !(namesIndirect(next.a) || namesIndirect(next.b) || namesIndirect(next.c))) ||
                ReachedWithPointerBankRaised(index))
                LowerPointerBank();
            if (holdMark) {
                if (interruptsHeld_) sink_.SetCurrentLine(static_cast<uint16_t>(next.line));
                EndInterruptHold();
            } else {
                PrepareItem(index);
                // After the pre-pass, which may have moved the store that begins the stretch into an
                // item before it.
                if (!interruptsHeld_ && control_ != nullptr)
                    interruptsHeld_ = control_->OpensInterruptHold(*this, procedure, index);
            }
            if (holdMark) {
                // The mark is no operation of its own.
            } else if (items.at(index).kind == pk::Function) {
                if (control_ == nullptr) InternalError("GENOP SCR=" + std::to_string(items.at(index).line), "GEN_OP");
                control_->GenFunctionItem(*this, procedure, index);
                if (callThroughRaised) pointerBankRaised_ = pointerBankForCall_ = false;
            } else {
                GenerateOp(procedure, last, index);
            }
        } catch (const Ecerror& error) {
            status = error.code();
            break;
        } catch (const std::exception&) {
            diagnostics_.SetErrorContext("PR-CODE at " + std::to_string(procedure) + ":" + std::to_string(index));
            status = code::InternalError;
            break;
        }
        if (items.at(index).kind == pk::Return) returnInGroup = true;
        ++index;
        if (index <= last && items.at(index).line == groupLine) continue;

        groupNextIndex_ = index;
        if (statementPass_ != nullptr)
            statementPass_->PeepholePass(list.groupStart, list.count(), index > last || returnInGroup, NextItemLabel());
        list.groupStart = list.count() + 1;
        if (index < items.items.size()) groupLine = items.at(index).line;
        returnInGroup = false;
    }

    if (pointerBankRaised_) LowerPointerBank();
    // A stretch left open (its mark never reached) ends with the range.
    if (!callerHeld) EndInterruptHold();
    interruptsHeld_ = callerHeld;
    raisedBankTargets_ = callerTargets;
    items_ = callerItems;
    first_ = callerFirst;
    last_ = callerLast;
    procedure_ = callerProcedure;
}

// The bank bit raised for a constant address is kept only by accesses through the pointer that
// follow; any other item lowers it first. So the ways into a label that may carry it raised are the
// jumps of the items that access through the pointer (a compare's branch) in a procedure that raises
// it: those labels clear it, and no other (a label in a timed loop keeps its cycle count).
void Translator::FindRaisedBankTargets(uint32_t first, uint32_t last) {
    raisedBankTargets_ = {};
    const PR_TYPE& items = *items_;
    const auto intoPointer = [&](const OPERAND_RECORD& o) { return o.kind == ok::Addr && o.value == regs_.pointerLow; };
    const auto movesWIntoPointer = [&](uint32_t i) {
        // A sum made in W goes into the pointer register once the store is fused into it.
        while (i < last && MovesWIntoItself(items.at(i)) && items.at(i).label == 0) ++i;
        const PR_ITEM& move = items.at(i);
        return move.kind == pk::Move && move.b.kind == ok::W && intoPointer(move.a);
    };
    bool raises = false;
    for (uint32_t i = first; i <= last && i < items.items.size() && !raises; ++i) {
        const PR_ITEM& item = items.at(i);
        if (!RaisesPointerBank(item.b) && !RaisesPointerBank(item.c)) continue;
        raises = (item.kind == pk::Move && intoPointer(item.a)) ||
                 (item.kind == pk::Add &&
                  (intoPointer(item.a) || (item.a.kind == ok::W && i < last && movesWIntoPointer(i + 1))));
    }
    if (!raises) return;
    const auto namesIndirect = [&](const OPERAND_RECORD& o) { return o.kind == ok::Addr && o.value == regs_.indirect; };
    for (uint32_t i = first; i <= last && i < items.items.size(); ++i) {
        const PR_ITEM& item = items.at(i);
        if (!namesIndirect(item.a) && !namesIndirect(item.b) && !namesIndirect(item.c)) continue;
        // A compare's branches are those of the test after it, which it translates with it.
        const uint32_t test = i + 1 <= last && pr_kind::IsConditionTest(items.at(i + 1).kind) ? i + 1 : i;
        for (uint32_t k = i; k <= test; ++k) {
            const PR_ITEM& jump = items.at(k);
            for (const OPERAND_RECORD* operand : {&jump.a, &jump.b, &jump.c}) {
                if (operand->kind == ok::Lab && operand->value != 0)
                    raisedBankTargets_.labels.insert(static_cast<uint16_t>(operand->value));
            }
        }
        // A test's open way is the item after it, labelled only when it is translated.
        const PR_ITEM& tested = items.at(test);
        if ((tested.kind == pk::EqualZero || pr_kind::IsConditionTest(tested.kind)) &&
            (tested.b.value == 0 || tested.c.value == 0))
            raisedBankTargets_.items.insert(test + 1);
    }
}

bool Translator::ReachedWithPointerBankRaised(uint32_t index) const {
    const PR_ITEM& item = items_->at(index);
    return item.label != 0 &&
           (raisedBankTargets_.labels.count(item.label) != 0 || raisedBankTargets_.items.count(index) != 0);
}

void Translator::EndInterruptHold() {
    if (!interruptsHeld_ || control_ == nullptr) return;
    control_->CloseInterruptHold(*this);
    interruptsHeld_ = false;
}

uint16_t Translator::NextItemLabel() const {
    if (items_ == nullptr || groupNextIndex_ > last_) return 0;
    return items_->at(groupNextIndex_).label;
}

// The pre-pass: both targets of a zero test get a label, and an addition into W that is stored at
// once is computed straight into its destination.
void Translator::PrepareItem(uint32_t index) {
    PR_ITEM& item = items_->at(index);
    if (item.kind == pk::EqualZero && (item.b.value == 0 || item.c.value == 0)) {
        if (index + 1 > last_) InternalError("GENOP SCR=" + std::to_string(item.line), "GEN_OP");
        PR_ITEM& following = items_->at(index + 1);
        if (following.label == 0) following.label = sink_.labels().NewLabel();
        OPERAND_RECORD& open = item.b.value == 0 ? item.b : item.c;
        open = NewLabelOperand(following.label);
        return;
    }
    if (AddressIntoPointerAtOnce(index) || MoveThroughScratchAtOnce(index) || NarrowedResultAtOnce(index)) return;
    if (sink_.settings().optimization > 0 && index + 1 <= last_) {
        // A value stored into a temporary that the fusion then reads by its lower bytes only: only
        // those are stored.
        if (item.kind == pk::Move && item.a.kind == ok::Dyn && index + 2 <= last_ && items_->at(index + 1).label == 0 &&
            items_->at(index + 1).line == item.line && FuseIntoBitwiseItem(index + 1)) {
            const PR_ITEM& next = items_->at(index + 2);
            const OPERAND_RECORD& read = next.b.kind == ok::Dyn ? next.b : next.c;
            if (read.kind == ok::Dyn && read.value == item.a.value && read.offset == item.a.offset &&
                SizeOf(read) < SizeOf(item.a))
                item.a.type = read.type;
        }
        FuseIntoBitwiseItem(index);
    }
    if (item.kind != pk::Add || item.a.kind != ok::W || index + 1 > last_) return;
    // A sum with an address beyond one-byte pointers' reach must go into the pointer register at
    // once, over a move of W into itself.
    uint32_t storeIndex = index + 1;
    const bool beyondReach = RaisesPointerBank(item.b) || RaisesPointerBank(item.c);
    while (beyondReach && storeIndex < last_ && MovesWIntoItself(items_->at(storeIndex)) &&
           items_->at(storeIndex).label == 0)
        ++storeIndex;
    PR_ITEM& move = items_->at(storeIndex);
    auto isIndirect = [&](const OPERAND_RECORD& o) { return o.kind == ok::Addr && o.value == regs_.indirect; };
    if (move.kind != pk::Move || move.b.kind != ok::W || move.a.kind != ok::Addr) return;
    if (isIndirect(item.b) || isIndirect(item.c)) return;
    // A label on the store is a way in that must still find the sum stored; and an item after the
    // store that reads W expects the sum there, which the fused addition does not leave.
    if (move.label != 0) return;
    if (storeIndex + 1 <= last_) {
        const PR_ITEM& after = items_->at(storeIndex + 1);
        if (after.b.kind == ok::W || after.c.kind == ok::W) return;
    }
    item.a = move.a;
    item.a.type = move.b.type;
    move.kind = pk::Nop;
}

// An element's address made in W, parked in a scratch slot and then loaded into the pointer
// register (FSR0L/FSR0H): the address is made straight in the pointer register when nothing reads
// the slot afterwards, and a byte index widened for the sum is added as a byte.
bool Translator::AddressIntoPointerAtOnce(uint32_t index) {
    if (regs_.pointerHigh == kNoRegister || part_.PointerSize() != 2) return false;
    auto intoPointer = [&](const PR_ITEM& it) {
        return it.kind == pk::Move && it.label == 0 && it.a.kind == ok::Addr && it.a.value == regs_.pointerLow &&
               it.b.kind == ok::Dyn && it.b.bit == 0 && it.b.offset == 0 && SizeOf(it.b) == 2;
    };
    auto parksW = [&](const PR_ITEM& it, const PR_ITEM& load) {
        return it.kind == pk::Move && it.label == 0 && it.a.kind == ok::Dyn && it.a.value == load.b.value &&
               it.a.bit == 0 && it.a.offset == 0 && SizeOf(it.a) == 2 && it.b.kind == ok::W && SizeOf(it.b) == 2;
    };
    PR_ITEM& item = items_->at(index);
    auto isWideSum = [&](const PR_ITEM& it) {
        return it.kind == pk::Add && it.a.kind == ok::W && SizeOf(it.a) == 2 &&
               !(it.b.kind == ok::W && it.c.kind == ok::W);
    };
    // A byte widened into W just before the sum (its high byte 0) is added as it stands.
    const bool widens = item.kind == pk::Move && item.a.kind == ok::W &&
                        (item.b.kind == ok::W || item.b.kind == ok::Var) && SizeOf(item.a) == 2 &&
                        SizeOf(item.b) == 1 && !IsSignedType(item.b.type) && !type_code::IsFieldType(item.b.type) &&
                        item.c.kind == ok::None && index + 1 <= last_ && items_->at(index + 1).label == 0;
    const uint32_t sum = widens && isWideSum(items_->at(index + 1)) ? index + 1 : index;
    const bool isSum = isWideSum(items_->at(sum));
    // A sum made straight in the pointer register already (a read through it): the widened byte
    // is added as it stands.
    auto intoPointerAlready = [&](const PR_ITEM& it) {
        return it.kind == pk::Add && it.a.kind == ok::Addr && it.a.value == regs_.pointerLow &&
               !(it.b.kind == ok::W && it.c.kind == ok::W) && (it.b.kind == ok::W || it.c.kind == ok::W);
    };
    auto loadsPointerFromW = [&](uint32_t at) {
        if (at > last_) return false;
        const PR_ITEM& it = items_->at(at);
        return it.kind == pk::Move && it.label == 0 && it.a.kind == ok::Addr && it.a.value == regs_.pointerLow &&
               it.b.kind == ok::W && SizeOf(it.b) == 2;
    };
    if (widens && isSum && loadsPointerFromW(sum + 1)) {
        PR_ITEM& target = items_->at(sum);
        OPERAND_RECORD& inW = target.b.kind == ok::W ? target.b : target.c;
        if (inW.kind != ok::W || SizeOf(inW) != 2) return false;
        inW = item.b;
        item.kind = pk::Nop;
        return true;
    }
    if (widens && !isSum && index + 1 <= last_ && intoPointerAlready(items_->at(index + 1))) {
        PR_ITEM& target = items_->at(index + 1);
        OPERAND_RECORD& inW = target.b.kind == ok::W ? target.b : target.c;
        if (SizeOf(inW) != 2) return false;
        inW = item.b;
        item.kind = pk::Nop;
        return true;
    }
    if (widens && !(items_->at(sum).b.kind == ok::W || items_->at(sum).c.kind == ok::W)) return false;
    const uint32_t park = isSum ? sum + 1 : sum;
    if (park + 1 > last_) return false;
    // The value stored through the pointer may be made between the park and the load, by items
    // that leave the pointer alone: the address then goes into the pointer before them.
    uint32_t loadAt = park + 1;
    while (loadAt < last_ && !intoPointer(items_->at(loadAt)) &&
           LeavesPointerAlone(items_->at(loadAt), items_->at(park).a))
        ++loadAt;
    PR_ITEM& load = items_->at(loadAt);
    if (!intoPointer(load) || !parksW(items_->at(park), load))
        return isSum && widens && SumIntoSlotAtOnce(index, sum, park);
    // The item after the address reads W: it expects the address there. (A value made between
    // may start in W, written whole.)
    if (park + 1 < loadAt) {
        const PR_ITEM& after = items_->at(park + 1);
        if (after.b.kind == ok::W || after.c.kind == ok::W) return false;
    } else if (park + 2 <= last_) {
        const PR_ITEM& after = items_->at(park + 2);
        if (after.kind != pk::Nop &&
            (after.a.kind == ok::W || after.b.kind == ok::W || after.c.kind == ok::W || after.kind == pk::MachCode))
            return false;
    }
    if (!ScratchSlotDeadAfter(loadAt + 1, load.b)) return false;
    PR_ITEM& target = items_->at(sum);
    target.a = load.a;
    target.a.type = items_->at(park).a.type;
    if (widens) {
        OPERAND_RECORD& inW = target.b.kind == ok::W ? target.b : target.c;
        inW = item.b;
        item.kind = pk::Nop;
    }
    if (isSum) items_->at(park).kind = pk::Nop;
    load.kind = pk::Nop;
    return true;
}

// An item that neither reads nor changes the pointer register (FSR0L/FSR0H) nor the bytes through
// it, nor names the scratch slot, and whose code uses no pointer of its own: moves and arithmetic of
// at most four bytes on constants, variables away from the pointer's registers, W, the scratch
// bytes and other slots; no call, no label, no assembly.
bool Translator::LeavesPointerAlone(const PR_ITEM& item, const OPERAND_RECORD& slot) const {
    if (item.label != 0 || !IsAnyOf(item.kind, {pk::Move, pk::MoveSE, pk::Add, pk::Sub, pk::BitAnd, pk::BitOr, pk::Xor,
                                                pk::Not, pk::Inc, pk::Dec, pk::ShiftLeft, pk::ShiftRight}))
        return false;
    if ((item.kind == pk::ShiftLeft || item.kind == pk::ShiftRight) && item.c.kind != ok::Const) return false;
    // The registers of the pointer: its two bytes and the ways through it.
    const std::initializer_list<uint16_t> pointerRegisters{regs_.pointerLow,    regs_.pointerHigh,
                                                           regs_.indirect,      regs_.preIncrement,
                                                           regs_.postIncrement, regs_.postDecrement};
    const int32_t pointerFirst = std::min(pointerRegisters), pointerLast = std::max(pointerRegisters);
    for (const OPERAND_RECORD* o : {&item.a, &item.b, &item.c}) {
        if (o->kind == ok::None) continue;
        if (SizeOf(*o) > 4) return false;
        switch (o->kind) {
        case ok::Const:
        case ok::W:
            break;
        case ok::Dyn:
            if (o->value == slot.value) return false;
            break;
        case ok::Addr:
            if (o->value < pseudo_register::ScratchByte0 || o->value > pseudo_register::ScratchByte3) return false;
            break;
        case ok::Var: {
            bool isBit = false;
            const uint32_t address = identifiers_.GetIdAddress(static_cast<uint16_t>(o->value), isBit);
            const int32_t from = address + o->offset, to = from + SizeOf(*o) - 1;
            if (isBit || type_code::IsFieldType(o->type) || (to >= pointerFirst && from <= pointerLast)) return false;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

// A byte index widened and added to an element's address, the sum parked in a scratch slot that
// is read later: the sum is made straight in the slot.
bool Translator::SumIntoSlotAtOnce(uint32_t widen, uint32_t sum, uint32_t park) {
    PR_ITEM& item = items_->at(widen);
    PR_ITEM& target = items_->at(sum);
    PR_ITEM& parked = items_->at(park);
    const auto parksW = parked.kind == pk::Move && parked.label == 0 && parked.a.kind == ok::Dyn && parked.a.bit == 0 &&
                        parked.a.offset == 0 && SizeOf(parked.a) == 2 && parked.b.kind == ok::W &&
                        SizeOf(parked.b) == 2 && parked.c.kind == ok::None;
    if (!parksW || item.b.kind != ok::Var || park + 1 > last_) return false;
    OPERAND_RECORD& inW = target.b.kind == ok::W ? target.b : target.c;
    const OPERAND_RECORD& other = target.b.kind == ok::W ? target.c : target.b;
    if (inW.kind != ok::W || SizeOf(inW) != 2 || other.kind != ok::VarAddress) return false;
    // The item after the park reads W: it expects the address there.
    const PR_ITEM& after = items_->at(park + 1);
    if (after.b.kind == ok::W || after.c.kind == ok::W || after.kind == pk::MachCode) return false;
    target.a = parked.a;
    inW = item.b;
    item.kind = pk::Nop;
    parked.kind = pk::Nop;
    return true;
}

// A value parked in a scratch slot and moved on at once (an argument, a value assigned): the value
// goes straight to its destination when nothing else reads the slot.
bool Translator::MoveThroughScratchAtOnce(uint32_t index) {
    if (regs_.pointerHigh == kNoRegister || index + 1 > last_) return false;
    PR_ITEM& park = items_->at(index);
    PR_ITEM& move = items_->at(index + 1);
    auto plainSlot = [&](const OPERAND_RECORD& o) {
        return o.kind == ok::Dyn && o.bit == 0 && o.offset == 0 && !type_code::IsFieldType(o.type) && SizeOf(o) >= 1;
    };
    auto pointerRegister = [&](const OPERAND_RECORD& o) {
        return o.kind == ok::Addr &&
               (o.value == regs_.indirect || o.value == regs_.preIncrement || o.value == regs_.postIncrement ||
                o.value == regs_.postDecrement || o.value == regs_.pointerLow || o.value == regs_.pointerHigh);
    };
    if ((park.kind != pk::Move && park.kind != pk::MoveSE) || !plainSlot(park.a) || park.c.kind != ok::None)
        return false;
    if (move.kind != pk::Move || move.label != 0 || move.c.kind != ok::None || !plainSlot(move.b) ||
        move.b.value != park.a.value || move.b.type != park.a.type || move.a.type != park.a.type)
        return false;
    if (!isPlainKind(park.b.kind) || !isPlainKind(move.a.kind) || move.a.kind == ok::Const ||
        type_code::IsFieldType(park.b.type))
        return false;
    if (move.a.kind == ok::Dyn && move.a.value == park.a.value) return false;
    if (pointerRegister(park.b) && pointerRegister(move.a)) return false;
    if (index + 2 <= last_) {
        const PR_ITEM& after = items_->at(index + 2);
        if (after.b.kind == ok::W || after.c.kind == ok::W || after.kind == pk::MachCode) return false;
    }
    if (!ScratchSlotDeadAfter(index + 2, park.a)) return false;
    park.a = move.a;
    move.kind = pk::Nop;
    return true;
}

// A shift or a bitwise operation made in W and kept at once in a narrower place: only the bytes
// kept are made, straight into that place.
bool Translator::NarrowedResultAtOnce(uint32_t index) {
    if (regs_.pointerHigh == kNoRegister || index + 1 > last_) return false;
    PR_ITEM& item = items_->at(index);
    PR_ITEM& move = items_->at(index + 1);
    const bool narrows = item.kind == pk::ShiftRight || item.kind == pk::ShiftLeft || item.kind == pk::BitAnd ||
                         item.kind == pk::BitOr || item.kind == pk::Xor;
    if (!narrows || item.a.kind != ok::W || type_code::IsFieldType(item.a.type) || type_code::IsFieldType(item.b.type))
        return false;
    // The next item reads only the result's low bytes from W: only those are made.
    if (move.label == 0 && SizeOf(item.a) > 1 && !(item.kind == pk::ShiftLeft && item.c.kind != ok::Const)) {
        const bool readsW = move.kind == pk::Move || move.kind == pk::MoveSE || move.kind == pk::Add ||
                            move.kind == pk::Sub || move.kind == pk::BitAnd || move.kind == pk::BitOr ||
                            move.kind == pk::Xor;
        const OPERAND_RECORD* low = move.b.kind == ok::W ? &move.b : move.c.kind == ok::W ? &move.c : nullptr;
        const bool onlyLow = readsW && low != nullptr && !(move.b.kind == ok::W && move.c.kind == ok::W) &&
                             move.a.kind != ok::W && SizeOf(*low) >= 1 && SizeOf(*low) < SizeOf(item.a) &&
                             !type_code::IsFieldType(low->type);
        bool namesScratch = false;
        for (const OPERAND_RECORD* o : {&move.a, &move.b, &move.c})
            if (o->kind == ok::Addr && o->value >= pseudo_register::ScratchByte0 &&
                o->value <= pseudo_register::ScratchByte3)
                namesScratch = true;
        bool laterReads = namesScratch;
        if (index + 2 <= last_) {
            const PR_ITEM& after = items_->at(index + 2);
            laterReads = laterReads || after.b.kind == ok::W || after.c.kind == ok::W || after.kind == pk::MachCode;
        }
        if (onlyLow && !laterReads && move.kind != pk::Move) {
            item.a.type = low->type;
            return true;
        }
    }
    // The move reads the result's low bytes: W (as the result's type or cut to fewer bytes), or
    // the low byte of a four-byte result in scratch byte 0 (a cast).
    const bool readsLow =
        move.b.kind == ok::W || (move.b.kind == ok::Addr && move.b.value == pseudo_register::ScratchByte0 &&
                                 SizeOf(item.a) == 4 && move.b.bit == 0);
    if (move.kind != pk::Move || move.label != 0 || move.c.kind != ok::None || !readsLow ||
        type_code::IsFieldType(move.a.type) || type_code::IsFieldType(move.b.type))
        return false;
    const unsigned kept = SizeOf(move.a);
    if (kept == 0 || kept > SizeOf(move.b) || kept >= SizeOf(item.a)) return false;
    const bool plainPlace =
        move.a.kind == ok::Var || (move.a.kind == ok::Dyn && move.a.bit == 0) ||
        (move.a.kind == ok::Addr && move.a.value < regs_.dataAddressLimit && move.a.value != regs_.indirect &&
         move.a.value != regs_.preIncrement && move.a.value != regs_.postIncrement &&
         move.a.value != regs_.postDecrement && move.a.value != regs_.pointerLow && move.a.value != regs_.pointerHigh);
    if (!plainPlace) return false;
    for (const OPERAND_RECORD* source : {&item.b, &item.c})
        if (source->kind == move.a.kind && source->value == move.a.value) return false;
    // An item after the move that reads W expects the whole result there.
    if (index + 2 <= last_) {
        const PR_ITEM& after = items_->at(index + 2);
        auto readsResult = [&](const OPERAND_RECORD& o) {
            return o.kind == ok::W || (o.kind == ok::Addr && o.value >= pseudo_register::ScratchByte0 &&
                                       o.value <= pseudo_register::ScratchByte3);
        };
        if (readsResult(after.a) || readsResult(after.b) || readsResult(after.c) || after.kind == pk::MachCode)
            return false;
    }
    item.a = move.a;
    move.kind = pk::Nop;
    return true;
}

bool Translator::LocalDeadAfter(uint32_t from, const OPERAND_RECORD& variable) const {
    if (variable.kind != ok::Var || variable.offset != 0 || variable.bit != 0) return false;
    const IdentifierTable& ids = identifiers_;
    const uint16_t id = static_cast<uint16_t>(variable.value);
    if (!ids.IsDeclaredId(id)) return false;
    const ID_ENTRY& entry = ids.entry(id);
    if (entry.kind != id_kind::Var || procedure_ == 0 || procedure_ > procedures_.count()) return false;
    for (int attribute : {id_attr::Static, id_attr::Extern, id_attr::Vol, id_attr::All, id_attr::Al, id_attr::Bank1,
                          id_attr::Const, id_attr::TypeM})
        if (ids.IdHasAttribute(attribute, id)) return false;
    uint8_t lookup = code::NoErrors;
    const uint16_t function = identifiers_.FindFunctionOrError(procedures_.procedure(procedure_).identifier, lookup);
    if (lookup != code::NoErrors || !ids.IsDeclaredId(function)) return false;
    if ((entry.scope & ~(kInnerBlockScope | kClosedBlockScope)) != ids.entry(function).entries || entry.scope == 0)
        return false;
    std::map<uint16_t, uint32_t> labelAt;
    for (uint32_t i = first_; i <= last_; ++i) {
        const PR_ITEM& it = items_->at(i);
        if (it.label != 0) labelAt.emplace(it.label, i);
        for (const OPERAND_RECORD* o : {&it.a, &it.b, &it.c})
            if ((o->kind == ok::VarAddress || o->kind == ok::Usa) && o->value == variable.value) return false;
    }
    auto names = [&](const OPERAND_RECORD& o) { return o.kind == ok::Var && o.value == variable.value; };
    std::vector<uint32_t> ways{from};
    std::set<uint32_t> seen;
    while (!ways.empty()) {
        const uint32_t i = ways.back();
        ways.pop_back();
        if (i > last_ || !seen.insert(i).second) continue;
        const PR_ITEM& it = items_->at(i);
        if (it.kind == pk::MachCode || it.kind == pk::Switch || it.kind == pk::Disp) return false;
        if (names(it.b) || names(it.c)) return false;
        if (names(it.a)) {
            // An operation that makes all of its result's bytes, reading the variable nowhere.
            const bool wholeWrite = IsAnyOf(it.kind, {pk::Move, pk::MoveSE, pk::Add, pk::Sub, pk::Mul, pk::Div, pk::Mod,
                                                      pk::ShiftLeft, pk::ShiftRight, pk::BitAnd, pk::Xor, pk::BitOr}) &&
                                    it.a.offset == 0 && it.a.bit == 0 && SizeOf(it.a) >= SizeOf(variable);
            if (!wholeWrite) return false;
            continue;
        }
        for (const OPERAND_RECORD* o : {&it.a, &it.b, &it.c})
            if (o->kind == ok::Lab && o->value != 0) {
                const auto target = labelAt.find(static_cast<uint16_t>(o->value));
                if (target == labelAt.end()) return false;
                ways.push_back(target->second);
            }
        if (it.kind != pk::Return) ways.push_back(i + 1);
    }
    return true;
}

// Nothing after the item at `from` reads the scratch slot before writing it anew: every way on
// from there (the next item, the labels the items jump to) is followed up to a whole move into the
// slot; an item whose way on is not known (a computed jump, assembly) counts as a read.
bool Translator::ScratchSlotDeadAfter(uint32_t from, const OPERAND_RECORD& slot) const {
    std::map<uint16_t, uint32_t> labelAt;
    for (uint32_t i = first_; i <= last_; ++i)
        if (items_->at(i).label != 0) labelAt.emplace(items_->at(i).label, i);
    // The slot's bytes by their data addresses: a scratch position written by a narrower value (a
    // byte of a two-byte slot) leaves the bytes above it holding the slot's value.
    const PROC_RECORD& procedure = procedures_.procedure(procedure_);
    auto firstByte = [&](const OPERAND_RECORD& o) -> int32_t {
        return o.value >= 1 && o.value <= 32 ? procedure.scratchSlots[static_cast<size_t>(o.value)] + o.offset : -1;
    };
    const int32_t base = firstByte(slot);
    const unsigned size = std::min<unsigned>(std::max<unsigned>(SizeOf(slot), 1), 8);
    if (base < 0 || slot.bit != 0) return false;
    // The bytes of the slot an operand names (bit i: byte i); all of them when it names a bit or
    // the slot's address.
    const uint8_t whole = static_cast<uint8_t>((1u << size) - 1);
    auto bytesOf = [&](const OPERAND_RECORD& o) -> uint8_t {
        if (o.kind != ok::Dyn && o.kind != ok::DynAddress) return 0;
        if (o.value == slot.value && (o.kind == ok::DynAddress || o.bit != 0)) return whole;
        if (o.value < 1 || o.value > 32) return whole;
        const bool plain = o.kind == ok::Dyn && o.bit == 0;
        // A bit: its byte (the bit's number in the offset, or in the bit itself); an address: the
        // position's bytes as its type gives them.
        const int32_t first =
            procedure.scratchSlots[static_cast<size_t>(o.value)] + (plain                   ? o.offset
                                                                    : o.bit == kBitInOffset ? o.offset / 8
                                                                                            : 0);
        uint8_t bytes = 0;
        const unsigned width = o.kind == ok::Dyn && o.bit != 0 ? 1 : std::max<unsigned>(SizeOf(o), 1);
        for (unsigned k = 0; k < size; ++k)
            if (base + static_cast<int32_t>(k) >= first &&
                base + static_cast<int32_t>(k) < first + static_cast<int32_t>(width))
                bytes = static_cast<uint8_t>(bytes | (1u << k));
        return bytes != 0 && !plain ? whole : bytes;
    };
    // Each way carries the bytes still holding the slot's value.
    std::vector<std::pair<uint32_t, uint8_t>> ways{{from, whole}};
    std::map<uint32_t, uint8_t> seen;
    while (!ways.empty()) {
        const auto [i, live] = ways.back();
        ways.pop_back();
        if (i > last_ || live == 0) continue;
        uint8_t& before = seen[i];
        if ((live & ~before) == 0) continue;
        before = static_cast<uint8_t>(before | live);
        const PR_ITEM& it = items_->at(i);
        if ((it.kind == pk::MachCode && !MachCodeOnLiteral(it)) || it.kind == pk::Switch || it.kind == pk::Disp)
            return false;
        if ((bytesOf(it.b) & live) != 0 || (bytesOf(it.c) & live) != 0) return false;
        uint8_t after = live;
        if (const uint8_t written = bytesOf(it.a); (written & live) != 0) {
            // A move, a sum or another operation into a scratch position writes its bytes whole
            // (what it reads of them it names as a source).
            const bool wholeWrite = IsAnyOf(it.kind, {pk::Move, pk::MoveSE, pk::Add, pk::Sub, pk::Not, pk::BitAnd,
                                                      pk::Xor, pk::BitOr, pk::ShiftLeft, pk::ShiftRight}) &&
                                    it.a.kind == ok::Dyn && it.a.bit == 0 && !type_code::IsFieldType(it.a.type);
            if (wholeWrite)
                after = static_cast<uint8_t>(live & ~written);
            else if (it.a.value == slot.value)
                return false;
            if (after == 0) continue;
        }
        for (const OPERAND_RECORD* o : {&it.a, &it.b, &it.c})
            if (o->kind == ok::Lab && o->value != 0) {
                const auto target = labelAt.find(static_cast<uint16_t>(o->value));
                if (target == labelAt.end()) return false;
                ways.emplace_back(target->second, after);
            }
        if (it.kind != pk::Return) ways.emplace_back(i + 1, after);
    }
    return true;
}

// A machine instruction written in the program that works on W and a literal only (MULLW k, as
// a multiply by a constant is made): it neither reads RAM nor goes anywhere else.
bool Translator::MachCodeOnLiteral(const PR_ITEM& item) const {
    if (item.b.kind != ok::Const || item.c.kind != ok::Const || item.b.value < 0 || item.b.value > 255) return false;
    const std::optional<isa::OpForm> form = sink_.FormOf(static_cast<uint8_t>(item.b.value));
    if (!form) return false;
    switch (form->op) {
    case isa::Op::MulLW:
    case isa::Op::MovLW:
    case isa::Op::AddLW:
    case isa::Op::AndLW:
    case isa::Op::IorLW:
    case isa::Op::XorLW:
    case isa::Op::SubLW:
        return true;
    default:
        return false;
    }
}

namespace {

bool sameOperand(const OPERAND_RECORD& x, const OPERAND_RECORD& y) {
    return x.kind == y.kind && x.value == y.value && x.offset == y.offset && x.type == y.type && x.bit == y.bit;
}

bool isIntegerType(uint16_t type) { return type >= type_code::Byte && type <= type_code::SDWord; }

uint16_t unsignedTypeOfSize(unsigned size) { return size == 1 ? type_code::Byte : type_code::Word; }

}  // namespace

// A temporary of the statement read by an item after the one at index (in the same statement).
bool Translator::TemporaryReadAfter(uint32_t index, const OPERAND_RECORD& temporary) const {
    const int16_t line = items_->at(index).line;
    for (uint32_t i = index + 1; i <= last_ && items_->at(i).line == line; ++i) {
        const PR_ITEM& item = items_->at(i);
        for (const OPERAND_RECORD* operand : {&item.a, &item.b, &item.c})
            if (operand->kind == temporary.kind && operand->value == temporary.value) return true;
    }
    return false;
}

// A variable in general-purpose memory that nothing else sees change between two items: not
// volatile, not a register, not an alias.
bool Translator::PlainVariable(const OPERAND_RECORD& operand) const {
    if (operand.kind != ok::Var || !isIntegerType(operand.type) || operand.bit != 0) return false;
    const IdentifierTable& ids = identifiers_;
    const uint16_t id = static_cast<uint16_t>(operand.value);
    if (ids.IsVolatileId(id) || ids.IdHasAttribute(id_attr::Al, id)) return false;
    bool isBit = false;
    const uint16_t address = ids.GetIdAddress(id, isBit);
    const std::vector<uint8_t>& ram = part_.InitialRamMap();
    if (isBit || address == kNotPlaced || operand.offset < 0) return false;
    for (unsigned i = 0; i < SizeOf(operand); ++i) {
        const size_t byte = size_t{address} + static_cast<size_t>(operand.offset) + i;
        if (byte >= ram.size() || ram[byte] != 0) return false;
    }
    return true;
}

// X := Y op Z into a temporary T, then A := T op k (XOR, OR or AND with a constant) into a variable:
// Y op Z is computed into A and k applied to A in place ((crc << 1) ^ 0x1021 into crc). And
// T := X << 8m, then A := A op T (XOR or OR): the m low bytes of T are zero, which leaves A's alone,
// so only A's upper bytes take X's lower ones.
bool Translator::FuseIntoBitwiseItem(uint32_t index) {
    PR_ITEM& item = items_->at(index);
    PR_ITEM& next = items_->at(index + 1);
    if (next.label != 0 || next.line != item.line) return false;
    const bool logic = next.kind == pk::BitAnd || next.kind == pk::Xor || next.kind == pk::BitOr;
    if (!logic || !isIntegerType(item.a.type) || !PlainVariable(next.a) || next.a.type != item.a.type) return false;
    const bool tempInB = sameOperand(next.b, item.a);
    const bool tempInC = sameOperand(next.c, item.a);
    if (tempInB == tempInC) return false;
    OPERAND_RECORD& temp = tempInB ? next.b : next.c;
    OPERAND_RECORD& other = tempInB ? next.c : next.b;
    const bool computes =
        IsAnyOf(item.kind, {pk::ShiftLeft, pk::ShiftRight, pk::Add, pk::Sub, pk::BitAnd, pk::Xor, pk::BitOr});
    if (computes && item.a.kind == ok::Dyn && other.kind == ok::Const && !TemporaryReadAfter(index + 1, item.a)) {
        item.a = next.a;
        temp = next.a;
        return false;
    }
    const unsigned size = SizeOf(item.a);
    const bool byBytes = item.kind == pk::ShiftLeft && item.c.kind == ok::Const && item.c.value > 0 &&
                         item.c.value % 8 == 0 && static_cast<unsigned>(item.c.value) < 8 * size;
    if (!byBytes || next.kind == pk::BitAnd || !sameOperand(other, next.a)) return false;
    const unsigned low = static_cast<unsigned>(item.c.value) / 8;
    if (size - low > 2 || item.b.kind != ok::Dyn || SizeOf(item.b) < size - low || !isIntegerType(item.b.type))
        return false;
    if (item.a.kind != ok::W && (item.a.kind != ok::Dyn || TemporaryReadAfter(index + 1, item.a))) return false;
    if (TemporaryReadAfter(index + 1, item.b)) return false;
    const uint16_t type = unsignedTypeOfSize(size - low);
    OPERAND_RECORD shifted = item.b;
    shifted.type = type;
    OPERAND_RECORD upper = OperandPart(next.a, low);
    upper.type = type;
    next.a = upper;
    other = upper;
    temp = shifted;
    item.kind = pk::Nop;
    return true;
}

void Translator::GenerateOp(uint16_t procedure, uint32_t last, uint32_t& index) {
    const ResolvedItem item = ResolveItemOperands(procedure, index);
    procedure_ = procedure;
    if (FoldConstantItem(item, index, last)) return;
    DispatchItem(item, index);
}

namespace {

bool isFoldable(uint8_t kind) {
    return (kind >= pk::Mul && kind <= pk::ShiftLeft) || (kind >= pk::BitAnd && kind <= pk::BitOr);
}

uint32_t byteMask(unsigned bytes) { return bytes >= 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1; }

}  // namespace

// Items whose two sources are constants: the result is moved into A, or, for a result in W, also
// put into the W operands of the next item.
// clang-format off
bool Translator::FoldConstantItem(const ResolvedItem& item, uint32_t index, uint32_t last)
{
    if (!isFoldable(item.kind) || item.b.kind != ok::Const || item.c.kind != ok::Const) return false;
    // 16-bit arithmetic, or 32-bit when a 4-byte value takes part.
    const bool wide = SizeOf(item.a) == 4 || SizeOf(item.b) == 4 || SizeOf(item.c) == 4;
    const uint32_t mask = wide ? 0xFFFFFFFFu : 0xFFFFu;
    const uint32_t b = static_cast<uint32_t>(item.b.value) & mask;
    const uint32_t c = static_cast<uint32_t>(item.c.value) & mask;
    const uint32_t shift = c & 31;
    uint32_t r = 0;
    switch (item.kind) {
    case pk::Mul: r = b * c; break;
    case pk::Add: r = b + c; break;
    case pk::Div: r = c == 0 ? 0 : b / c; break;
    case pk::Mod:
        if (c == 0) throw std::domain_error("constant modulo by zero");
        r = b % c;
        break;
    case pk::Sub: r = b - c; break;
    // Right shifts are logical on the value's own width.
    case pk::ShiftRight: r = shift >= 32 ? 0 : (b & byteMask(SizeOf(item.b) == 0 ? 1 : SizeOf(item.b))) >> shift; break;
    case pk::ShiftLeft: r = shift >= 32 ? 0 : b << shift; break;
    case pk::BitAnd: r = b & c; break;
    case pk::Xor: r = b ^ c; break;
    case pk::BitOr: r = b | c; break;
    default: break;
    }
    r &= mask;

    const bool nextIsMachCode = index + 1 <= last && items_->at(index + 1).kind == pk::MachCode;
    if (item.a.kind != ok::W || nextIsMachCode) {
        OPERAND_RECORD constant = NewConstOperandTyped(static_cast<int32_t>(r), item.b.type);
        if (r > 255 && SizeOf(item.b) <= 1) constant.type = type_code::Word;
        if (r > 65535) constant.type = type_code::DWord;
        GenMove(pk::Move, item.a, constant, NewNoneOperand());
        return true;
    }
    // The result in W: what the item leaves in W (its own width) replaces W in the next item.
    const unsigned width = SizeOf(item.a) == 0 ? 1 : SizeOf(item.a);
    const uint32_t inW = r & byteMask(width);
    for (uint32_t next = index + 1; next <= last; ++next) {
        PR_ITEM& user = items_->at(next);
        if (user.kind == pk::Nop) continue;
        for (OPERAND_RECORD* operand : {&user.b, &user.c}) {
            if (operand->kind != ok::W) continue;
            const unsigned size = types_.TypeByteSize(operand->type);
            int64_t value = inW & byteMask(size == 0 ? 1 : size);
            if (IsSignedType(operand->type) && size < 4 && (value >> (8 * size - 1)) != 0) value -= int64_t{1} << (8 * size);
            *operand = NewConstOperandTyped(static_cast<int32_t>(value), operand->type);
        }
        break;
    }
    return false;
}
// clang-format on

void Translator::DispatchItem(const ResolvedItem& item, uint32_t& index) {
    auto needControl = [&]() -> ControlItemGenerators& {
        if (control_ == nullptr) InternalError("GENOP SCR=" + std::to_string(line_), "GEN_OP");
        return *control_;
    };
    switch (item.kind) {
    case pk::Nop:
    case pk::PendingAccess:
        return;
    case pk::Move:
    case pk::MoveSE:
        if (item.kind == pk::MoveSE && CompareReadsNarrowSigned(item, index)) return;
        if (item.kind == pk::Move && ForwardElementIntoCompare(item, index)) return;
        GenMove(item.kind, item.a, item.b, item.c, ItemAt(index).b.kind != ok::Dyn);
        return;
    case pk::MovePart:
        GenMovePart(item, index);
        return;
    case pk::Not:
        GenNot(item, index);
        return;
    case pk::BitTest:
    case pk::NotBitTest:
        GenBitTest(item, index);
        return;
    case pk::Goto:
    case pk::Disp:
        needControl().GenGoto(*this, item);
        return;
    case pk::Add:
        if (SumMovedOnAtOnce(index)) return;
        GenAdd(item.a, item.b, item.c);
        return;
    case pk::Sub:
        GenSubtract(item.a, item.b, item.c);
        return;
    case pk::ShiftRight:
    case pk::ShiftLeft:
        if (ShiftCombinedAtOnce(item, index)) return;
        GenShift(item.kind == pk::ShiftLeft, item.a, item.b, item.c);
        return;
    case pk::Less:
    case pk::LessEqual:
    case pk::LessSigned:
    case pk::LessEqualSigned:
    case pk::Equal:
    case pk::NotEqual:
        GenRelational(item, index);
        return;
    case pk::EqualZero:
        GenZeroTest(item, index);
        return;
    case pk::BitAnd:
    case pk::Xor:
    case pk::BitOr:
        if (item.kind == pk::BitAnd && BitOfCountAtOnce(item, index)) return;
        GenLogic(item.kind, item.a, item.b, item.c);
        return;
    case pk::Inc:
    case pk::Dec:
    case pk::IncPrel:
    case pk::DecPrel:
        INCDEC(item, index);
        return;
    case pk::MachCode:
        needControl().GenMachCode(*this, item, index);
        return;
    case pk::Switch:
        needControl().GenSwitch(*this, item, index);
        return;
    case pk::Return:
        needControl().GenReturn(*this, item, index);
        return;
    case pk::BitToBit:
    case pk::BitToNotBit:
        GenBitAssign(item.kind, item.a, item.b);
        return;
    case pk::BitCompare:
        GenBitCompare(item, index);
        return;
    case pk::InitBlock:
        if (sink_.settings().optimization > 10) needControl().GenOptimizedBlock(*this, index);
        return;
    case pk::CodeGenState: {
        const int32_t selector = items_->at(index).b.value;
        if (selector == 255) {
            items_->at(index).b.value = 254;
            return;
        }
        sink_.SetCodeGenState(static_cast<uint8_t>(selector), items_->at(index).c.value);
        return;
    }
    default:
        InternalError("GENOP SCR=" + std::to_string(line_), "GEN_OP");
    }
}

}  // namespace zul::compiler
