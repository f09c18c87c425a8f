// A whole-procedure rewrite of the PIC18 instruction sink: a sum worked out into scratch slots again,
// on the straight way after the same sum, while the slots still hold it, goes.
#include "Pic18Rewrites.h"
#include "Pic18RewriteFacts.h"

#include "OpClasses.h"

#include <algorithm>
#include <vector>

namespace zul::compiler {

using isa::Dest;
using isa::Op;
using isa::OpForm;
namespace flag = isa::InsnFlag;

namespace {
using rewrite::kSpecialFrom;
}  // namespace

uint32_t Pic18Rewrites::RepeatedSumsInSlots() {
    if (!isa_.code(Op::MovFF) || KeptAsItIs()) return 0;
    const auto skipAt = [&](uint32_t k) { return op_class::IsSkip(FormAt(k)); };
    const auto has = [](const std::vector<uint16_t>& v, uint16_t f) {
        return std::find(v.begin(), v.end(), f) != v.end();
    };
    uint32_t saved = 0;
    for (uint32_t i = 1; i <= list_.count(); ++i) {
        // The sum: MOVF x,W, then ADDWF/ADDWFC/SUBWF/SUBWFB/IORWF/ANDWF/XORWF x,W (those that take the
        // carry only after one that set it) and MOVWF s into scratch slots, up to its last store; the
        // bytes it reads apart from those it writes.
        std::vector<uint16_t> reads, writes;
        bool carrySet = false;
        uint32_t m = 0;
        for (uint32_t k = i; k <= list_.count(); ++k) {
            const isa::InsnEntry& e = list_.entry(k);
            const OpForm form = FormAt(k);
            const uint16_t f = e.fileAddress;
            if ((e.flags & (flag::LabelOperand | flag::ModeWord | flag::DataWord)) != 0 || f >= kSpecialFrom ||
                f == registers_.wreg || e.operand != f)
                break;
            if (k > i && (LabelsAt(k) != 0 || skipAt(k - 1))) break;
            if (form.op == Op::MovWF) {
                if (k == i || (e.flags & (flag::ScratchOperand | flag::ScratchArea)) == 0 || has(reads, f)) break;
                writes.push_back(f);
                m = k - i + 1;
                continue;
            }
            const bool load = form == OpForm{Op::MovF, Dest::W};
            const bool plain = form == OpForm{Op::AddWF, Dest::W} || form == OpForm{Op::SubWF, Dest::W} ||
                               form == OpForm{Op::IorWF, Dest::W} || form == OpForm{Op::AndWF, Dest::W} ||
                               form == OpForm{Op::XorWF, Dest::W};
            const bool carried = form == OpForm{Op::AddWFC, Dest::W} || form == OpForm{Op::SubWFB, Dest::W};
            if ((k == i && !load) || (k > i && !load && !plain && !(carried && carrySet))) break;
            if (has(writes, f)) break;
            if (form.op == Op::AddWF || form.op == Op::SubWF || carried) carrySet = true;
            reads.push_back(f);
        }
        if (m < 3 || writes.empty()) continue;
        writes.resize(0);
        reads.resize(0);
        for (uint32_t k = i; k < i + m; ++k) {
            const uint16_t f = list_.entry(k).fileAddress;
            (OpAt(k) == Op::MovWF ? writes : reads).push_back(f);
        }
        if (i > 1 && skipAt(i - 1)) continue;
        // On the straight way on: the same sum again, nothing between writing a byte it names.
        for (uint32_t k = i + m, steps = 0; k <= list_.count() && steps < 512; ++k, ++steps) {
            const isa::InsnEntry& e = list_.entry(k);
            if ((e.flags & (flag::ModeWord | flag::DataWord | flag::GotoCall)) != 0) break;
            if (NamedLabelAt(k)) break;
            const OpForm form = FormAt(k);
            const Op op = form.op;
            const bool skipped = skipAt(k - 1) || (op == Op::SecondWord && skipAt(k - 2));
            const bool same = !skipped && RepeatsEntries(i, k, m);
            if (same && WAndFlagsSetFirst(k + m, 63)) {
                DropEntries(k, k + m - 1);
                saved += m;
                break;
            }
            if (op == Op::EmptySlot || op == Op::LFSR || rewrite::EndsWalkedWay(op) ||
                op_class::IsUnconditionalJump(op)) {
                // A conditional branch, or a jump a skip steps over, leaves the way and goes on along it.
                if (op_class::IsConditionalBranch(op) || (op_class::IsBranchOrJump(op) && skipped)) continue;
                break;
            }
            if (op == Op::SecondWord && op_class::IsUnconditionalJump(OpAt(k - 1))) continue;
            if (op_class::HasNoFileOperand(op) || (e.flags & flag::LabelOperand) != 0) continue;
            const uint16_t f = e.fileAddress;
            const bool writesFile = op == Op::SecondWord || op_class::WritesFile(form);
            if (writesFile && (has(reads, f) || has(writes, f) || f >= kSpecialFrom)) break;
        }
    }
    return saved;
}

}  // namespace zul::compiler
