// PIC18 rewrites of element addresses built into FSR0: a build FSR0 still holds goes, and a build
// used for one access goes into FSR1 where every interrupt keeps it.
#include "Pic18Rewrites.h"

#include "Pic18RewriteFacts.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;
using isa::OpForm;
namespace flag = isa::InsnFlag;

namespace {
using rewrite::kAccessBelow;
using rewrite::kSpecialFrom;
}  // namespace

uint32_t Pic18Rewrites::ElementAddressBuildAt(uint32_t i, uint16_t& file, uint16_t& base) const {
    return ElementAddressBuildAt(i, file, base, registers_.pointerLow);
}

uint32_t Pic18Rewrites::ElementAddressBuildAt(uint32_t i, uint16_t& file, uint16_t& base, uint16_t pointerLow) const {
    const uint16_t pointerHigh = static_cast<uint16_t>(pointerLow + 1);
    const auto formAt = [&](uint32_t k) {
        return k <= list_.count() ? FormOf(list_.entry(k).code).value_or(OpForm{Op::EmptySlot}) : OpForm{Op::EmptySlot};
    };
    const auto fileOf = [&](uint32_t k) { return list_.entry(k).fileAddress; };
    uint32_t k = i;
    const OpForm first = formAt(k);
    if (first.op == Op::BCF && list_.entry(k).operand == registers_.statusCarryBit) {
        if (formAt(k + 1) != OpForm{Op::RLCF, Dest::W} || formAt(k + 2).op != Op::AddLW) return 0;
        file = fileOf(k + 1);
        base = list_.entry(k + 2).operand;
        k += 3;
    } else if (first.op == Op::MovLW) {
        if (formAt(k + 1) != OpForm{Op::AddWF, Dest::W}) return 0;
        base = list_.entry(k).operand;
        file = fileOf(k + 1);
        k += 2;
    } else if (first == OpForm{Op::IncF, Dest::W} || first == OpForm{Op::MovF, Dest::W} ||
               first == OpForm{Op::DecF, Dest::W}) {
        if (formAt(k + 1).op != Op::AddLW) return 0;
        file = fileOf(k);
        base = list_.entry(k + 1).operand;
        k += 2;
    } else {
        return 0;
    }
    if (file >= kSpecialFrom || file == registers_.wreg) return 0;
    if (formAt(k).op != Op::MovWF || fileOf(k) != pointerLow) return 0;
    // The high byte: the carry rotated into a cleared FSR0H, or (an element of an array that lies
    // within one page) the page itself, cleared or loaded.
    uint32_t n = 0;
    const bool cleared = formAt(k + 1).op == Op::ClrF && fileOf(k + 1) == pointerHigh;
    if (cleared && formAt(k + 2) == OpForm{Op::RLCF, Dest::F} && fileOf(k + 2) == pointerHigh) {
        n = k + 3 - i;
    } else if (cleared) {
        n = k + 2 - i;
    } else if (formAt(k + 1).op == Op::MovLW && formAt(k + 2).op == Op::MovWF && fileOf(k + 2) == pointerHigh) {
        base = static_cast<uint16_t>((list_.entry(k + 1).operand & 0xFF) << 8 | (base & 0xFF));
        n = k + 3 - i;
    } else {
        return 0;
    }
    for (uint32_t j = i; j < i + n; ++j)
        if ((list_.entry(j).flags & (flag::ModeWord | flag::DataWord)) != 0 || (j > i && LabelsAt(j) != 0)) return 0;
    return n;
}

bool Pic18Rewrites::PointerSetFirst(uint32_t k) const {
    bool lowOpen = true, highOpen = true;
    for (unsigned steps = 0; k >= 1 && k <= list_.count() && steps < 256; ++steps) {
        const isa::InsnEntry& e = list_.entry(k);
        const OpForm form = FormOf(e.code).value_or(OpForm{Op::EmptySlot});
        const Op op = form.op;
        if (op == Op::EmptySlot || (e.flags & (flag::ModeWord | flag::DataWord | flag::GotoCall)) != 0) return false;
        if (op == Op::LFSR) {
            if (e.operand >> 12 == 0) return true;
            k += 2;
            continue;
        }
        if (op == Op::GotoLabel || op == Op::JumpLabel || op == Op::RelJumpLabel) {
            const int64_t t = list_.FindLabelInsn(e.operand);
            if (t < 1) return false;
            k = static_cast<uint32_t>(t);
            continue;
        }
        if (rewrite::EndsWalkedWay(op) || op_class::IsSkip(form) || op == Op::Goto) return false;
        const bool named = !op_class::HasNoFileOperand(op) && (e.flags & flag::LabelOperand) == 0;
        const uint16_t f = e.fileAddress;
        if (named && f >= registers_.pointerLow && f <= registers_.indirect) {
            const bool store = op == Op::SecondWord || op == Op::MovWF || op == Op::ClrF || op == Op::SetF;
            if (store && f == registers_.pointerLow)
                lowOpen = false;
            else if (store && f == registers_.pointerHigh)
                highOpen = false;
            else
                return false;
            if (!lowOpen && !highOpen) return true;
        }
        ++k;
    }
    return false;
}

uint32_t Pic18Rewrites::ReuseElementAddress() {
    if (registers_.pointerHigh == kNoRegister || registers_.preIncrement == kNoRegister || !isa_.code(Op::MovFF) ||
        !isa_.code(Op::LFSR) || KeptAsItIs())
        return 0;
    const uint16_t indirect = registers_.indirect, plusW = registers_.plusW[0];
    // The FSR0 registers (FSR0L up to INDF0), and those of FSR1 and FSR2 (FSR2L up to INDF1).
    const auto pointer0 = [&](uint16_t f) { return f >= registers_.pointerLow && f <= indirect; };
    const uint16_t otherFirst = rewrite::PointerLowOf(registers_, 2), otherLast = rewrite::IndirectOf(registers_, 1);
    const auto otherPointers = [&](uint16_t f) { return f >= otherFirst && f <= otherLast; };
    struct Held {
        uint32_t at = 0;
        uint32_t entries = 0;
        uint16_t file = 0;
        uint16_t base = 0;
        int offset = 0;  // FSR0 now: the address built plus this
    };
    Held held;
    bool holding = false;  // FSR0 holds held's address plus its offset
    // A scratch slot that holds the byte at an element address (read there by MOVFF INDF0,slot), as
    // long as nothing may have written the slot, the file the address was built from, or memory the
    // address may reach.
    struct Value {
        std::vector<isa::InsnEntry> build;
        uint16_t file = 0;
        uint16_t base = 0;
        uint16_t slot = 0;
        uint16_t slotFlags = 0;
        uint16_t slotReference = 0;
    };
    std::optional<Value> value;
    // What FSR1 holds where an element address was built into it (the same build into FSR1L and
    // FSR1H): `file` plus `base` (in its page where the build leaves the high byte as it is). A
    // write through INDF1 then reaches only that; `fileKept` while nothing may have written the
    // file since, so that FSR1 holds base plus the file's value now.
    const uint16_t plusW1 = registers_.plusW[1];
    struct SecondPointer {
        uint16_t file = 0;
        uint16_t base = 0;
        bool carry = false;  // the high byte takes the carry of the low byte's sum
        bool fileKept = true;
        uint32_t end = 0;  // the entry after the build
    };
    std::optional<SecondPointer> second;
    // Whether a write through INDF1, FSR1 as `second` says, may reach the file or FSR0 itself.
    const auto secondMayReach = [&](uint16_t file) {
        if (!second) return true;
        const uint16_t low = second->base & 0xFF;
        const uint16_t page = second->carry ? 0 : static_cast<uint16_t>(second->base >> 8);
        // The reach: base .. base+255 with the carry, the whole page without it; FSR0 lies in the
        // last page.
        if (second->carry ? low + 255 >= registers_.pointerLow : page >= (registers_.pointerLow >> 8)) return true;
        // The same file: base + file misses the file itself unless the base's low byte is 0.
        if (second->fileKept && second->file == file) return low == 0;
        return second->carry ? file >= low && file <= low + 255 : (file >> 8) == page;
    };
    const auto skipAt = [&](uint32_t i) {
        return i >= 1 && i <= list_.count() &&
               op_class::IsSkip(FormOf(list_.entry(i).code).value_or(OpForm{Op::EmptySlot}));
    };
    // Entry i as it bears on `second`: a build into FSR1 starts it; a label something jumps to, a
    // call or jump, another setting or step of FSR1 ends it; a write that may reach its file
    // leaves FSR1's address apart from the file's value.
    const auto trackSecond = [&](uint32_t i, bool skipped) {
        const uint16_t fsr1l = static_cast<uint16_t>(plusW1 - 2), indf1 = static_cast<uint16_t>(plusW1 + 4);
        if (second && NamedLabelAt(i)) second.reset();
        uint16_t file = 0, base = 0;
        const uint32_t n = skipped ? 0 : ElementAddressBuildAt(i, file, base, fsr1l);
        if (n != 0) {
            const bool carry = FormOf(list_.entry(i + n - 1).code) == OpForm{Op::RLCF, Dest::F};
            second = SecondPointer{file, base, carry, true, i + n};
            return;
        }
        if (!second || i < second->end) return;
        const isa::InsnEntry& e = list_.entry(i);
        const OpForm form = FormOf(e.code).value_or(OpForm{Op::EmptySlot});
        const Op op = form.op;
        if (op == Op::EmptySlot || op == Op::LFSR || rewrite::EndsWalkedWay(op) || op == Op::Goto ||
            (e.flags & (flag::GotoCall | flag::ModeWord | flag::DataWord)) != 0) {
            if (op_class::IsConditionalBranch(op) || (op_class::IsBranchOrJump(op) && skipped)) return;
            second.reset();
            return;
        }
        if (op_class::HasNoFileOperand(op) || (e.flags & flag::LabelOperand) != 0) return;
        const uint16_t f = e.fileAddress;
        const bool writes = op == Op::SecondWord || (op_class::WritesFile(form) && form != OpForm{Op::MovF, Dest::F});
        // FSR1L, FSR1H written, or FSR1 stepped or offset (PLUSW1 up to POSTINC1).
        if ((writes && (f == fsr1l || f == fsr1l + 1)) || (f >= plusW1 && f < indf1)) {
            second.reset();
            return;
        }
        if (writes &&
            (f == second->file || (registers_.ThroughPointer(f) && (f != indf1 || secondMayReach(second->file)))))
            second->fileKept = false;
        // The pass may step over the second word of a copy: its target counts here.
        if (op == Op::MovFF && i < list_.count() && list_.entry(i + 1).fileAddress == second->file)
            second->fileKept = false;
    };
    const auto sameBuild = [&](const std::vector<isa::InsnEntry>& build, uint32_t i) {
        for (uint32_t k = 0; k < build.size(); ++k) {
            const isa::InsnEntry& a = build[k];
            const isa::InsnEntry& b = list_.entry(i + k);
            if (a.code != b.code || a.operand != b.operand || a.fileAddress != b.fileAddress || a.bank != b.bank)
                return false;
        }
        return true;
    };
    uint32_t saved = 0;
    for (uint32_t i = 1; i <= list_.count(); ++i) {
        // A label something jumps to forgets what FSR0 and the slot hold.
        if ((holding || value) && NamedLabelAt(i)) {
            holding = false;
            value.reset();
        }
        const bool skipped = skipAt(i - 1);
        if (plusW1 != kNoRegister) trackSecond(i, skipped);
        uint16_t file = 0, base = 0;
        const uint32_t n = skipped ? 0 : ElementAddressBuildAt(i, file, base);
        // The element read again where the slot holds it: MOVF INDF0,W or MOVFF INDF0,x reads the
        // slot and the build goes, when nothing reads FSR0 before it is set again, nor the flags
        // (and, for MOVFF, W) the build left.
        if (n != 0 && value && value->build.size() == n && sameBuild(value->build, i) && i + n <= list_.count() &&
            !NamedLabelAt(i + n) && (list_.entry(i + n).flags & (flag::ModeWord | flag::DataWord)) == 0 &&
            list_.entry(i + n).fileAddress == registers_.indirect) {
            constexpr unsigned C = 1, DC = 2, OV = 8, All = 31, W = 32;
            const OpForm read = FormOf(list_.entry(i + n).code).value_or(OpForm{Op::EmptySlot});
            const bool intoW = read == OpForm{Op::MovF, Dest::W};
            const bool copy = read.op == Op::MovFF && OpAt(i + n + 1) == Op::SecondWord;
            const uint32_t after = i + n + (copy ? 2 : 1);
            if ((intoW || copy) && PointerSetFirst(after) && WAndFlagsSetFirst(after, intoW ? C | DC | OV : W | All)) {
                isa::InsnEntry& reader = list_.entry(i + n);
                reader.operand = value->slot;
                reader.fileAddress = value->slot;
                reader.bank = 0;
                reader.referenceType = value->slotReference;
                reader.flags = static_cast<uint16_t>(
                    (reader.flags & ~(flag::ScratchOperand | flag::IdentifierOperand | flag::ScratchArea)) |
                    value->slotFlags);
                DropEntries(i, i + n - 1);
                saved += n;
                --i;
                continue;
            }
        }
        if (n != 0) {
            bool same = holding && held.offset == 0 && held.entries == n;
            for (uint32_t k = 0; same && k < n; ++k) {
                const isa::InsnEntry& a = list_.entry(held.at + k);
                const isa::InsnEntry& b = list_.entry(i + k);
                same = a.code == b.code && a.operand == b.operand && a.fileAddress == b.fileAddress && a.bank == b.bank;
            }
            if (same && WAndFlagsSetFirst(i + n, 63)) {
                DropEntries(i, i + n - 1);
                saved += n;
                --i;
                continue;
            }
            held = Held{i, n, file, base, 0};
            holding = true;
            i += n - 1;
            continue;
        }
        if (!holding && !value) continue;
        const isa::InsnEntry& e = list_.entry(i);
        const OpForm form = FormOf(e.code).value_or(OpForm{Op::EmptySlot});
        const Op op = form.op;
        if (value) {
            const bool transfer =
                op == Op::EmptySlot || rewrite::EndsWalkedWay(op) || op == Op::Goto || (e.flags & flag::GotoCall) != 0;
            const bool goesOn = op_class::IsConditionalBranch(op) || (op_class::IsBranchOrJump(op) && skipped);
            const bool named = !op_class::HasNoFileOperand(op) && (e.flags & flag::LabelOperand) == 0 && !transfer;
            const uint16_t f = e.fileAddress;
            const bool writes =
                op == Op::SecondWord || (op_class::WritesFile(form) && form != OpForm{Op::MovF, Dest::F});
            // Memory written through a pointer, or a byte the slot, the index or the element depend on.
            const bool throughPointer = registers_.ThroughPointer(f);
            if ((transfer && !goesOn) || (named && writes &&
                                          (throughPointer || f == value->slot || f == value->file ||
                                           (f + 1 >= value->base && f <= value->base + 257))))
                value.reset();
        }
        // A byte read through FSR0 where it holds the element address, into a scratch slot.
        if (holding && held.offset == 0 && !skipped && op == Op::MovFF && e.fileAddress == registers_.indirect &&
            OpAt(i + 1) == Op::SecondWord) {
            const isa::InsnEntry& slot = list_.entry(i + 1);
            if ((slot.flags & flag::ScratchOperand) != 0 && slot.fileAddress < kAccessBelow &&
                slot.fileAddress != held.file) {
                Value v;
                for (uint32_t k = 0; k < held.entries; ++k) v.build.push_back(list_.entry(held.at + k));
                v.file = held.file;
                v.base = held.base;
                v.slot = slot.fileAddress;
                v.slotFlags = static_cast<uint16_t>(
                    slot.flags & (flag::ScratchOperand | flag::IdentifierOperand | flag::ScratchArea));
                v.slotReference = slot.referenceType;
                value = v;
                ++i;  // the slot's own store
                continue;
            }
        }
        if (!holding) continue;
        if (op == Op::EmptySlot || op == Op::LFSR || rewrite::EndsWalkedWay(op) || op == Op::Goto ||
            (e.flags & flag::GotoCall) != 0) {
            // A conditional branch, or a jump a skip may step over, goes on along the straight way;
            // the place it goes to has a label.
            if (op_class::IsConditionalBranch(op)) continue;
            if (op_class::IsBranchOrJump(op) && skipped) {
                if (isa_.isTwoWord(e.code) && OpAt(i + 1) == Op::SecondWord) ++i;
                continue;
            }
            holding = false;
            continue;
        }
        if (op_class::HasNoFileOperand(op) || (e.flags & flag::LabelOperand) != 0) continue;
        const uint16_t f = e.fileAddress;
        const bool second = op == Op::SecondWord;
        // MOVF f,F writes back the value it read.
        const bool writes = second || (op_class::WritesFile(form) && form != OpForm{Op::MovF, Dest::F});
        // FSR1 and FSR2 set leave FSR0 as it is; a write through them may reach f.
        const bool otherIndirect = otherPointers(f) && !rewrite::OtherPointerSetting(registers_, f);
        // A write through INDF1 where FSR1 holds an element address that cannot reach f or FSR0.
        const bool secondMisses = plusW1 != kNoRegister && f == plusW1 + 4 && !secondMayReach(held.file);
        if ((otherIndirect && writes && !secondMisses) || f == registers_.pointerLow || f == registers_.pointerHigh ||
            (f == held.file && writes)) {
            holding = false;
            continue;
        }
        if (!pointer0(f)) continue;
        // An access through FSR0: a write must not reach the file the address was built from, and
        // one that may be skipped must not step the pointer.
        if (writes && (f == plusW || (static_cast<int>(held.file) >= held.base + held.offset - 1 &&
                                      static_cast<int>(held.file) <= held.base + held.offset + 257))) {
            holding = false;
            continue;
        }
        const int step = f == registers_.preIncrement || f == registers_.postIncrement ? 1
                         : f == registers_.postDecrement                               ? -1
                                                                                       : 0;
        if (step != 0 && (skipped || (second && skipAt(i - 2)))) {
            holding = false;
            continue;
        }
        held.offset += step;
    }
    return saved;
}

uint32_t Pic18Rewrites::StoreThroughSecondPointer() {
    if (registers_.pointerHigh == kNoRegister || registers_.plusW[1] == kNoRegister || !isa_.code(Op::MovFF) ||
        !isa_.code(Op::LFSR) || KeptAsItIs())
        return 0;
    // FSR1L, FSR1H and INDF1; FSR1L up to INDF1 are the registers of the second pointer.
    const uint16_t fsr1l = rewrite::PointerLowOf(registers_, 1), fsr1h = rewrite::PointerHighOf(registers_, 1);
    const uint16_t indf1 = rewrite::IndirectOf(registers_, 1);
    const auto second = [&](uint16_t f) { return f >= fsr1l && f <= indf1; };
    const auto plainEntry = [&](uint32_t k) {
        return k <= list_.count() && (list_.entry(k).flags & (flag::ModeWord | flag::DataWord)) == 0;
    };
    const auto namesFile = [&](uint32_t k) {
        const Op op = FormAt(k).op;
        return !op_class::HasNoFileOperand(op) && (list_.entry(k).flags & flag::LabelOperand) == 0;
    };
    // Nothing else in the procedure may count on what FSR1 holds.
    for (uint32_t k = 1; k <= list_.count(); ++k)
        if (namesFile(k) && second(list_.entry(k).fileAddress)) return 0;
    const auto scratch = [&](uint32_t k) {
        const isa::InsnEntry& e = list_.entry(k);
        return (e.flags & flag::ScratchOperand) != 0 && e.fileAddress < kAccessBelow && e.operand == e.fileAddress;
    };
    // The copy MOVFF from,to at k.
    const auto copyAt = [&](uint32_t k, uint16_t from, uint16_t to) {
        return FormAt(k).op == Op::MovFF && FormAt(k + 1).op == Op::SecondWord && plainEntry(k) && plainEntry(k + 1) &&
               list_.entry(k).fileAddress == from && list_.entry(k + 1).fileAddress == to && LabelsAt(k) == 0 &&
               LabelsAt(k + 1) == 0;
    };
    // Where the size optimizer shares repeated sequences (level 10 and above), a procedure whose
    // copies into FSR0 cannot all go keeps them all: the shared form of the copies is shorter
    // than a mix of both forms.
    unsigned copies = 0;
    for (uint32_t k = 1; k + 3 <= list_.count(); ++k)
        if (FormAt(k).op == Op::MovFF && FormAt(k + 1).op == Op::SecondWord && FormAt(k + 2).op == Op::MovFF &&
            FormAt(k + 3).op == Op::SecondWord && list_.entry(k + 1).fileAddress == registers_.pointerHigh &&
            list_.entry(k + 3).fileAddress == registers_.pointerLow && scratch(k) && scratch(k + 2))
            ++copies;
    const bool all = settings_.optimization >= 10;
    uint32_t saved = 0;
    for (int pass = all ? 0 : 1; pass < 2; ++pass) {
        unsigned found = 0;
        for (uint32_t i = 1; i + 2 <= list_.count(); ++i) {
            // The build: MOVWF s; then the high byte, CLRF s+; RLCF s+,F (a carry into it), CLRF s+
            // alone (an array within page 0) or MOVLW page; MOVWF s+ (within another page).
            if (FormAt(i).op != Op::MovWF) continue;
            uint32_t highAt = 0, length = 0;
            if (FormAt(i + 1).op == Op::ClrF) {
                highAt = i + 1;
                length = FormAt(i + 2) == OpForm{Op::RLCF, Dest::F} ? 3 : 2;
            } else if (FormAt(i + 1).op == Op::MovLW && FormAt(i + 2).op == Op::MovWF) {
                highAt = i + 2;
                length = 3;
            } else {
                continue;
            }
            if (op_class::IsSkip(FormAt(i - 1)) || !plainEntry(i) || !plainEntry(i + 1) || LabelsAt(i + 1) != 0 ||
                !scratch(i) || !scratch(highAt))
                continue;
            const uint16_t low = list_.entry(i).fileAddress, high = list_.entry(highAt).fileAddress;
            if (low == high) continue;
            const bool carry = length == 3 && highAt == i + 1;
            if (carry && (!plainEntry(i + 2) || LabelsAt(i + 2) != 0 || !scratch(i + 2) ||
                          list_.entry(i + 2).fileAddress != high))
                continue;
            if (highAt == i + 2 && (!plainEntry(i + 2) || LabelsAt(i + 2) != 0)) continue;
            // X: straight code up to the copies into FSR0.
            uint32_t j = i + length;
            bool straight = true;
            for (; j <= list_.count() && straight; ++j) {
                if (copyAt(j, high, registers_.pointerHigh) || copyAt(j, low, registers_.pointerLow)) break;
                const isa::InsnEntry& e = list_.entry(j);
                const OpForm form = FormAt(j);
                const Op op = form.op;
                straight = plainEntry(j) && LabelsAt(j) == 0 && op != Op::EmptySlot && !op_class::IsSkip(form) &&
                           !rewrite::EndsWalkedWay(op) && !op_class::IsBranchOrJump(op) && op != Op::Goto &&
                           op != Op::LFSR && (e.flags & (flag::GotoCall | flag::LabelOperand)) == 0 &&
                           !(namesFile(j) && (e.fileAddress == low || e.fileAddress == high || second(e.fileAddress)));
            }
            if (!straight || j > list_.count()) continue;
            const bool highFirst = copyAt(j, high, registers_.pointerHigh);
            if (!(highFirst ? copyAt(j + 2, low, registers_.pointerLow) : copyAt(j + 2, high, registers_.pointerHigh)))
                continue;
            // The one access through INDF0: an instruction on INDF0, or a copy into INDF0.
            const uint32_t k = j + 4;
            if (!plainEntry(k) || LabelsAt(k) != 0 || op_class::IsSkip(FormAt(k))) continue;
            uint32_t access = 0;
            const OpForm form = FormAt(k);
            if (form.op == Op::MovFF) {
                if (FormAt(k + 1).op == Op::SecondWord && plainEntry(k + 1) && LabelsAt(k + 1) == 0 &&
                    list_.entry(k + 1).fileAddress == registers_.indirect && list_.entry(k).fileAddress < kSpecialFrom)
                    access = k + 1;
            } else if (namesFile(k) && !rewrite::EndsWalkedWay(form.op) && !op_class::IsBranchOrJump(form.op) &&
                       list_.entry(k).fileAddress == registers_.indirect && form.op != Op::SecondWord) {
                access = k;
            }
            if (access == 0) continue;
            const uint32_t after = access + 1;
            if (!PointerSetFirst(after) || ReadOnSomeWay(after, low) || ReadOnSomeWay(after, high)) continue;
            if (pass == 0) {
                ++found;
                continue;
            }
            const auto retarget = [&](uint32_t at, uint16_t file) {
                isa::InsnEntry& e = list_.entry(at);
                e.operand = file;
                e.fileAddress = file;
                e.referenceType = 0;
                e.flags = static_cast<uint16_t>(e.flags &
                                                ~(flag::ScratchOperand | flag::IdentifierOperand | flag::ScratchArea));
            };
            retarget(i, fsr1l);
            retarget(highAt, fsr1h);
            if (carry) retarget(i + 2, fsr1h);
            retarget(access, indf1);
            list_.DeleteInsnRange(j, j + 3);
            saved += 4;
            i += length - 1;
        }
        if (pass == 0 && found != copies) return 0;
    }
    return saved;
}

uint32_t Pic18Rewrites::EarlierBuildIntoSecondPointer() {
    if (registers_.pointerHigh == kNoRegister || registers_.plusW[1] == kNoRegister || !isa_.code(Op::MovFF) ||
        !isa_.code(Op::LFSR) || KeptAsItIs())
        return 0;
    const uint16_t fsr1l = static_cast<uint16_t>(registers_.plusW[1] - 2);
    const uint16_t fsr1h = static_cast<uint16_t>(fsr1l + 1), indf1 = static_cast<uint16_t>(registers_.plusW[1] + 4);
    const uint16_t fsr0l = registers_.pointerLow, fsr0h = registers_.pointerHigh, indf0 = registers_.indirect;
    const auto namesFile = [&](uint32_t k) {
        const Op op = FormAt(k).op;
        return !op_class::HasNoFileOperand(op) && (list_.entry(k).flags & flag::LabelOperand) == 0;
    };
    const auto fsr1File = [&](uint16_t f) { return f >= fsr1l && f <= indf1; };
    const auto fsr0File = [&](uint16_t f) { return f >= fsr0l && f <= indf0; };
    // Every use of FSR1 in the procedure: builds of an element address into it, and accesses
    // through INDF1 on the straight way after one (no label something jumps to between).
    {
        bool set = false;
        for (uint32_t k = 1; k <= list_.count(); ++k) {
            if (NamedLabelAt(k)) set = false;
            const isa::InsnEntry& e = list_.entry(k);
            const Op op = FormAt(k).op;
            if ((e.flags & (flag::ModeWord | flag::DataWord)) != 0) {
                if (fsr1File(e.fileAddress)) return 0;
                continue;
            }
            if (op == Op::LFSR) {
                if (e.operand >> 12 != 0) return 0;
                continue;
            }
            uint16_t file = 0, base = 0;
            if (const uint32_t n = ElementAddressBuildAt(k, file, base, fsr1l); n != 0) {
                set = true;
                k += n - 1;
                continue;
            }
            if (rewrite::EndsWalkedWay(op) && !op_class::IsConditionalBranch(op)) set = false;
            if (!namesFile(k) || !fsr1File(e.fileAddress)) continue;
            if (e.fileAddress != indf1 || !set) return 0;
        }
    }
    uint32_t saved = 0;
    for (uint32_t s = 2; s <= list_.count(); ++s) {
        uint16_t file = 0, base = 0;
        const uint32_t n = ElementAddressBuildAt(s, file, base, fsr1l);
        if (n == 0) continue;
        if (NamedLabelAt(s) || op_class::IsSkip(FormAt(s - 1)) || !WAndFlagsSetFirst(s + n, 63)) {
            s += n - 1;
            continue;
        }
        // Back along the straight way to an FSR0 build of the same address.
        uint32_t p = 0;
        for (uint32_t k = s - 1; k >= 1; --k) {
            const isa::InsnEntry& e = list_.entry(k);
            const OpForm form = FormAt(k);
            const Op op = form.op;
            if ((e.flags & (flag::ModeWord | flag::DataWord | flag::GotoCall)) != 0 || op == Op::EmptySlot ||
                op == Op::LFSR)
                break;
            uint16_t f0 = 0, b0 = 0;
            const uint32_t m = op_class::IsSkip(FormAt(k - 1)) ? 0 : ElementAddressBuildAt(k, f0, b0);
            if (m == n && k + m <= s && f0 == file && b0 == base) {
                bool same = true;
                for (uint32_t j = 0; j < n && same; ++j) {
                    const isa::InsnEntry& a = list_.entry(k + j);
                    const isa::InsnEntry& b = list_.entry(s + j);
                    const uint16_t mapped = a.fileAddress == fsr0l   ? fsr1l
                                            : a.fileAddress == fsr0h ? fsr1h
                                                                     : a.fileAddress;
                    same = a.code == b.code && mapped == b.fileAddress &&
                           (mapped != a.fileAddress || (a.operand == b.operand && a.bank == b.bank));
                }
                if (same) {
                    p = k;
                    break;
                }
            }
            if (NamedLabelAt(k + 1)) break;
            // A conditional branch (or a jump a skip steps over) goes on along the straight way.
            if (rewrite::EndsWalkedWay(op) || op == Op::Goto) {
                if (!op_class::IsConditionalBranch(op) &&
                    !(op_class::IsBranchOrJump(op) && op_class::IsSkip(FormAt(k - 1))))
                    break;
                continue;
            }
            if (op_class::HasNoFileOperand(op) || (e.flags & flag::LabelOperand) != 0) continue;
            const uint16_t f = e.fileAddress;
            const bool writes =
                op == Op::SecondWord || (op_class::WritesFile(form) && form != OpForm{Op::MovF, Dest::F});
            if (fsr1File(f) || (writes && (f == file || registers_.ThroughPointer(f)))) break;
        }
        if (p == 0) {
            s += n - 1;
            continue;
        }
        // Forward from the earlier build: straight code up to where FSR0L and FSR0H are both set, its
        // accesses through INDF0 only (the later build stepped over).
        std::vector<uint32_t> accesses;
        bool lowOpen = true, highOpen = true, ok = true;
        uint32_t k = p + n;
        for (; k <= list_.count() && (lowOpen || highOpen) && ok; ++k) {
            if (k == s) {
                k += n - 1;
                continue;
            }
            const isa::InsnEntry& e = list_.entry(k);
            const OpForm form = FormAt(k);
            const Op op = form.op;
            if ((k > p + n && NamedLabelAt(k)) || (e.flags & (flag::ModeWord | flag::DataWord | flag::GotoCall)) != 0 ||
                op == Op::EmptySlot || rewrite::EndsWalkedWay(op) || op == Op::Goto || op_class::IsSkip(form) ||
                op_class::IsBranchOrJump(op)) {
                ok = false;
                break;
            }
            if (op == Op::LFSR) {
                if (e.operand >> 12 == 0) lowOpen = highOpen = false;
                continue;
            }
            uint16_t f0 = 0, b0 = 0;
            if (ElementAddressBuildAt(k, f0, b0) != 0) {
                lowOpen = highOpen = false;
                break;
            }
            if (op_class::HasNoFileOperand(op) || (e.flags & flag::LabelOperand) != 0) continue;
            const uint16_t f = e.fileAddress;
            // FSR1 must keep the address up to there: only accesses through INDF1 after the later build.
            if (fsr1File(f) && !(f == indf1 && k > s)) {
                ok = false;
                break;
            }
            if (!fsr0File(f)) continue;
            const bool store = op == Op::MovWF || op == Op::ClrF || op == Op::SetF ||
                               (op == Op::SecondWord && FormAt(k - 1).op == Op::MovFF);
            if (f == indf0) {
                accesses.push_back(k);
            } else if (store && f == fsr0l) {
                lowOpen = false;
            } else if (store && f == fsr0h) {
                highOpen = false;
            } else {
                ok = false;
            }
        }
        if (!ok || lowOpen || highOpen) {
            s += n - 1;
            continue;
        }
        const auto retarget = [&](uint32_t at, uint16_t to) {
            isa::InsnEntry& e = list_.entry(at);
            e.operand = to;
            e.fileAddress = to;
            e.referenceType = 0;
            e.flags =
                static_cast<uint16_t>(e.flags & ~(flag::ScratchOperand | flag::IdentifierOperand | flag::ScratchArea));
        };
        for (uint32_t j = p; j < p + n; ++j) {
            if (list_.entry(j).fileAddress == fsr0l && namesFile(j))
                retarget(j, fsr1l);
            else if (list_.entry(j).fileAddress == fsr0h && namesFile(j))
                retarget(j, fsr1h);
        }
        for (const uint32_t a : accesses) retarget(a, indf1);
        DropEntries(s, s + n - 1);
        saved += n;
        --s;
    }
    return saved;
}

}  // namespace zul::compiler
