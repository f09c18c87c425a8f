// PIC18 rewrites of stores and copies through scratch slots that nothing reads.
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

// Walks from the last entry down to the second, so dropping entry k shifts only entries already
// visited. MOVWF changes neither W nor the flags, so only the slot's later readers matter.
uint32_t Pic18Rewrites::DropStoresNothingReads() {
    if (!isa_.code(Op::MovFF)) return 0;
    if (KeptAsItIs()) return 0;
    uint32_t saved = 0;
    for (uint32_t k = list_.count(); k > 1; --k) {
        const isa::InsnEntry& e = list_.entry(k);
        if (OpAt(k) != Op::MovWF || (e.flags & flag::ScratchOperand) == 0 || e.operand != e.fileAddress ||
            e.fileAddress >= kSpecialFrom)
            continue;
        // A skip steps over exactly one instruction: with the store gone it would step over
        // whatever follows instead.
        if (op_class::IsSkip(FormOf(list_.entry(k - 1).code).value_or(OpForm{Op::EmptySlot}))) continue;
        if (ReadOnSomeWay(k + 1, e.fileAddress)) continue;
        DropEntries(k, k);
        ++saved;
    }
    return saved;
}

// Redirects the first copy to the final destination and deletes the second. That is possible
// because MOVFF leaves W and the flags alone, so the write to u can happen earlier without the
// entries between noticing.
uint32_t Pic18Rewrites::CopyPastScratchSlots() {
    if (!isa_.code(Op::MovFF) || KeptAsItIs()) return 0;
    const auto namesAddress = [&](uint32_t k, uint16_t file) {
        const isa::InsnEntry& e = list_.entry(k);
        return e.fileAddress == file || e.operand == file;
    };
    // The special registers stay in their order (the PIC18's lie above 0xE00 on every part).
    const auto special = [](uint16_t file) { return file >= kSpecialFrom; };
    uint32_t saved = 0;
    for (uint32_t i = 1; i + 1 <= list_.count(); ++i) {
        if (OpAt(i) != Op::MovFF || OpAt(i + 1) != Op::SecondWord) continue;
        if (i > 1 && op_class::IsSkip(FormOf(list_.entry(i - 1).code).value_or(OpForm{Op::EmptySlot}))) continue;
        const uint16_t t = list_.entry(i + 1).fileAddress;
        if ((list_.entry(i + 1).flags & flag::ScratchOperand) == 0 || special(t)) continue;
        if ((list_.entry(i).flags & (flag::ModeWord | flag::DataWord)) != 0) continue;
        // The copy out of t, with plain entries between.
        uint32_t j = i + 2;
        bool plain = true;
        for (; j <= list_.count() && plain; ++j) {
            // The source of a MOVFF is in its first word, the destination in its SecondWord entry.
            // Leaving here keeps plain true, with j on the copy out of t.
            if (OpAt(j) == Op::MovFF && list_.entry(j).fileAddress == t) break;
            const isa::InsnEntry& e = list_.entry(j);
            const Op op = OpAt(j);
            const std::optional<OpForm> form = FormOf(e.code);
            plain = form && (e.flags & (flag::BlockStart | flag::ModeWord | flag::DataWord)) == 0 &&
                    !op_class::IsSkip(*form) &&
                    (op == Op::MovFF || op == Op::SecondWord || op == Op::MovLW || op == Op::MovWF || op == Op::MovF ||
                     op == Op::ClrF) &&
                    !special(e.fileAddress) && !namesAddress(j, t);
        }
        if (!plain || j + 1 > list_.count() || OpAt(j + 1) != Op::SecondWord) continue;
        const uint16_t u = list_.entry(j + 1).fileAddress;
        if (special(u) || u == t || (list_.entry(j).flags & flag::BlockStart) != 0) continue;
        bool free = true;
        // The write to u moves ahead of these entries: one reading u would see the new value too
        // early, one writing it would overwrite the copy.
        for (uint32_t k = i + 2; k < j && free; ++k) free = !namesAddress(k, u);
        for (const InsnList::LabelPlace& place : list_.labels())
            if (place.index > i && place.index <= j + 1) free = false;
        // t keeps its old contents from now on, so no way on may read it.
        if (!free || ReadOnSomeWay(j + 2, t)) continue;
        // With i = 5 and j = 9, entry 10 (u) replaces entry 6 (t), then 9 and 10 go. The overwrite
        // must come first, while entry j + 1 still exists.
        list_.entry(i + 1) = list_.entry(j + 1);
        list_.DeleteInsnRange(j, j + 1);
        saved += 2;
    }
    return saved;
}

}  // namespace zul::compiler
