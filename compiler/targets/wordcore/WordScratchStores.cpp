// Stores into scratch slots that nothing reads, dropped on the word cores.
#include "WordScratchStores.h"

#include <vector>

namespace zul::wordcore {

using isa::Op;
using isa::OpForm;
namespace flag = isa::InsnFlag;

namespace {
bool isLiteral(Op op) {
    switch (op) {
    case Op::AddLW:
    case Op::AndLW:
    case Op::IorLW:
    case Op::MovLW:
    case Op::RetLW:
    case Op::SubLW:
    case Op::XorLW:
        return true;
    default:
        return false;
    }
}
}  // namespace

bool WordScratchStores::WrittenAgainFirst(uint32_t from, uint16_t file) const {
    // The same byte under another bank's address (the RAM every bank shares) counts as named too.
    const uint16_t bankMask = isa_.code(Op::AddLW).has_value() ? 0x7F : 0x1F;
    std::vector<bool> seen(list_.count() + 2, false);
    std::vector<std::pair<uint32_t, unsigned>> ways{{from, 0}};
    unsigned steps = 0;
    while (!ways.empty()) {
        const uint32_t k = ways.back().first;
        ways.pop_back();
        if (k < 1 || k > list_.count() || ++steps > 4096) return false;
        if (seen[k]) continue;
        seen[k] = true;
        const isa::InsnEntry& e = list_.entry(k);
        const OpForm form = FormOf(e.code).value_or(OpForm{Op::EmptySlot});
        const Op op = form.op;
        if (op == Op::EmptySlot || op == Op::SecondWord ||
            (e.flags & (flag::ModeWord | flag::DataWord | flag::GotoCall)) != 0)
            return false;
        const bool labelled = LabelledAt(k);
        // A literal that may be the address of an object of up to 8 bytes holding the slot (FSR
        // pointed at it) counts as naming it.
        if (!labelled && (e.flags & flag::LabelOperand) == 0 && isLiteral(op)) {
            const int below = (file & bankMask) - (e.operand & bankMask);
            if (below >= 0 && below < 8) return false;
        }
        if (!labelled && !compiler::op_class::HasNoFileOperand(op) && op != Op::Goto) {
            if ((op == Op::MovWF || op == Op::ClrF) && e.fileAddress == file && e.operand == file) continue;
            if ((e.fileAddress & bankMask) == (file & bankMask) || (e.operand & bankMask) == (file & bankMask))
                return false;
        }
        const bool labelJump = op == Op::GotoLabel || op == Op::JumpLabel;
        if (compiler::rewrite::EndsWalkedWay(op) && !labelJump) return false;
        if (labelJump && (ReturnJumpAt(k) || !labelled)) return false;
        if (!PushWaysOn(k, labelled, 0, ways)) return false;
    }
    return true;
}

uint32_t WordScratchStores::DropScratchStoresNothingReads() {
    if (KeptAsItIs()) return 0;
    uint32_t saved = 0;
    for (uint32_t k = list_.count(); k >= 1; --k) {
        const isa::InsnEntry& e = list_.entry(k);
        const Op op = OpAt(k);
        // A compiler temporary only: a variable of the program may be reached through a pointer too.
        if ((op != Op::MovWF && op != Op::ClrF) || (e.flags & (flag::ScratchOperand | flag::ScratchArea)) == 0 ||
            (e.flags & flag::IdentifierOperand) != 0 || (e.flags & flag::LabelOperand) != 0 ||
            e.operand != e.fileAddress)
            continue;
        if (k > 1 && compiler::op_class::IsSkip(FormOf(list_.entry(k - 1).code).value_or(OpForm{Op::EmptySlot})))
            continue;
        if (!WrittenAgainFirst(k + 1, e.fileAddress)) continue;
        if (op == Op::ClrF && !WordWAndFlagsSetFirst(k + 1, kZero, compiler::kNoWayOut)) continue;
        DropEntries(k, k);
        ++saved;
    }
    return saved;
}

}  // namespace zul::wordcore
