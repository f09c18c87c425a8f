// A whole-procedure rewrite of the PIC18 instruction sink: an element address built into FSR0 again
// right where ways join (the end of an `if`) goes when FSR0 still holds it on every way in.
#include "Pic18Rewrites.h"
#include "Pic18RewriteFacts.h"

#include "OpClasses.h"

#include <vector>

namespace zul::compiler {

using isa::Dest;
using isa::Op;
using isa::OpForm;
namespace flag = isa::InsnFlag;

uint32_t Pic18Rewrites::ElementAddressKeptAtJoins() {
    if (registers_.pointerHigh == kNoRegister || registers_.preIncrement == kNoRegister || !isa_.code(Op::MovFF) ||
        KeptAsItIs())
        return 0;
    const uint16_t indirect = registers_.indirect;
    const auto skipAt = [&](uint32_t k) { return op_class::IsSkip(FormAt(k)); };
    // The entries a label something jumps to stands at.
    std::vector<bool> named;
    const auto findNamed = [&]() {
        named.assign(list_.count() + 2, false);
        for (const InsnList::LabelPlace& place : list_.labels())
            if (place.index <= list_.count() && JumpsTo(place.label) != 0) named[place.index] = true;
    };
    findNamed();
    const auto namedLabelAt = [&](uint32_t k) { return k < named.size() && named[k]; };
    const auto sameEntries = [&](uint32_t a, uint32_t b, uint32_t n) {
        for (uint32_t k = 0; k < n; ++k) {
            const isa::InsnEntry& x = list_.entry(a + k);
            const isa::InsnEntry& y = list_.entry(b + k);
            if (x.code != y.code || x.operand != y.operand || x.fileAddress != y.fileAddress || x.bank != y.bank ||
                x.referenceType != y.referenceType)
                return false;
        }
        return true;
    };
    // Whether the straight way back from entry `from` (the entry itself the way's last: a jump to the
    // build is passed over) reaches the same n-entry build as the one at `build`, with no other way in,
    // nothing written that the address or its index depend on, and FSR0 stepped back to where the
    // build left it.
    const auto heldOnWayBack = [&](uint32_t from, bool fromIsJump, uint32_t build, uint32_t n, uint16_t file,
                                   uint16_t base) {
        int offset = 0;
        for (uint32_t k = from, steps = 0; k >= 1 && steps < 1024; --k, ++steps) {
            // The same build ending at k, nothing skipping into it.
            if (k >= n && k + 1 - n != build && sameEntries(k + 1 - n, build, n) && !skipAt(k - n)) {
                uint16_t f = 0, b = 0;
                if (ElementAddressBuildAt(k + 1 - n, f, b) == n && f == file && b == base) return offset == 0;
            }
            const isa::InsnEntry& e = list_.entry(k);
            if ((e.flags & (flag::ModeWord | flag::DataWord)) != 0) return false;
            // Another way into this one.
            if (namedLabelAt(k)) return false;
            const OpForm form = FormAt(k);
            const Op op = form.op;
            const bool second = op == Op::SecondWord;
            const bool skipped = skipAt(k - 1) || (second && skipAt(k - 2));
            if (k == from && fromIsJump) continue;
            // The second word of a jump: the jump itself is met next.
            if (second && op_class::IsUnconditionalJump(OpAt(k - 1))) continue;
            if (op == Op::EmptySlot || op == Op::LFSR || rewrite::EndsWalkedWay(op) ||
                op_class::IsUnconditionalJump(op) || (e.flags & flag::GotoCall) != 0) {
                // A conditional branch, or a jump a skip steps over, leaves the way and goes on along it.
                if (op_class::IsConditionalBranch(op) || (op_class::IsBranchOrJump(op) && skipped)) continue;
                return false;
            }
            if (op_class::HasNoFileOperand(op) || (e.flags & flag::LabelOperand) != 0) continue;
            const uint16_t f = e.fileAddress;
            const bool writes = second || (op_class::WritesFile(form) && form != OpForm{Op::MovF, Dest::F});
            if (f == registers_.pointerLow || f == registers_.pointerHigh || (f == file && writes)) return false;
            // FSR1 and FSR2 set leave FSR0 as it is; a write through them may reach anything.
            if (writes && f != indirect && f >= rewrite::PointerLowOf(registers_, 2) &&
                f <= rewrite::IndirectOf(registers_, 1) && !rewrite::OtherPointerSetting(registers_, f))
                return false;
            if (f < registers_.pointerLow || f > indirect) continue;
            // An access through FSR0: no write (it may reach the index), and no step that may be skipped.
            if (writes) return false;
            const int step = f == registers_.preIncrement || f == registers_.postIncrement ? 1
                             : f == registers_.postDecrement                               ? -1
                                                                                           : 0;
            if (step != 0 && skipped) return false;
            offset += step;
        }
        return false;
    };
    uint32_t saved = 0;
    for (uint32_t i = 2; i <= list_.count(); ++i) {
        if (!namedLabelAt(i) || skipAt(i - 1)) continue;
        uint16_t file = 0, base = 0;
        const uint32_t n = ElementAddressBuildAt(i, file, base);
        if (n == 0 || !WAndFlagsSetFirst(i + n, 63)) continue;
        // Every way in: the jumps that name a label at i, and the way on from the entry before.
        bool held = true;
        unsigned jumps = 0;
        for (uint32_t k = 1; k <= list_.count() && held; ++k) {
            bool toHere = false;
            for (const InsnList::LabelPlace& place : list_.labels())
                if (place.index == i && NamesLabel(k, place.label)) toHere = true;
            if (!toHere) continue;
            ++jumps;
            const Op op = OpAt(k);
            if (!op_class::IsUnconditionalJump(op) && !op_class::IsConditionalBranch(op))
                held = false;
            else
                held = k < i && heldOnWayBack(k, true, i, n, file, base);
        }
        if (!held || jumps == 0) continue;
        // The entry before: a jump no skip steps over does not run on into the build (a call does,
        // and the way back stops at it).
        uint32_t last = i - 1;
        if (OpAt(last) == Op::SecondWord) --last;
        const bool runsOn = !(op_class::IsUnconditionalJump(OpAt(last)) && !skipAt(last - 1));
        if (runsOn && !heldOnWayBack(i - 1, false, i, n, file, base)) continue;
        // The labels stay at the entry after the build.
        list_.DeleteInsnRange(i, i + n - 1);
        if (i <= list_.count()) list_.entry(i).flags = static_cast<uint16_t>(list_.entry(i).flags | flag::BlockStart);
        saved += n;
        findNamed();
    }
    return saved;
}

}  // namespace zul::compiler
