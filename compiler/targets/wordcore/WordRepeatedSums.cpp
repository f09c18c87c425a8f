// A sum worked out into scratch slots again while they still hold it, on the 14-bit and 12-bit cores.
#include "WordRepeatedSums.h"

#include "OpClasses.h"

#include <algorithm>
#include <vector>

namespace zul::compiler {

using isa::Dest;
using isa::Op;
using isa::OpForm;
namespace flag = isa::InsnFlag;

bool WordRepeatedSums::Ram(uint16_t file) const {
    // 14-bit: the special registers lie below 0x20 of each bank; 12-bit: below 0x10 (some parts have
    // them up to 0x0F).
    return file % bankSize_ >= (bankSize_ >= 0x80 ? 0x20 : 0x10);
}

uint32_t WordRepeatedSums::RepeatedSumsInSlots() {
    if (bankSize_ == 0 || settings_.absoluteAddresses || KeptAsItIs()) return 0;
    const auto skipAt = [&](uint32_t k) { return k >= 1 && k <= list_.count() && op_class::IsSkip(FormAt(k)); };
    // The byte's address, the same for every bank's name of RAM every bank shares.
    const auto Same = [&](uint16_t f) {
        const uint16_t withinBank = f % bankSize_;
        return (bankSize_ >= 0x80 ? withinBank >= 0x70 : withinBank < 0x10) ? withinBank : f;
    };
    const auto has = [](const std::vector<uint16_t>& v, uint16_t f) {
        return std::find(v.begin(), v.end(), f) != v.end();
    };
    const uint16_t carryBit = registers_.statusCarryBit;
    uint32_t saved = 0;
    for (uint32_t i = 1; i <= list_.count(); ++i) {
        if (FormAt(i) != OpForm{Op::MovF, Dest::W} || skipAt(i - 1)) continue;
        // The sum up to its last store; the bytes it reads apart from those it writes.
        std::vector<uint16_t> reads, writes;
        bool carrySet = false;
        uint32_t m = 0;
        for (uint32_t k = i; k <= list_.count(); ++k) {
            const isa::InsnEntry& e = list_.entry(k);
            const OpForm form = FormAt(k);
            if ((e.flags & (flag::LabelOperand | flag::ModeWord | flag::DataWord)) != 0) break;
            if (k > i && LabelsAt(k) != 0) break;
            const Op op = form.op;
            if (op == Op::MovLW || op == Op::AddLW || op == Op::SubLW || op == Op::IorLW || op == Op::AndLW ||
                op == Op::XorLW) {
                if (op == Op::AddLW || op == Op::SubLW) carrySet = true;
                continue;
            }
            if (op == Op::BTFSC || op == Op::BTFSS) {
                if (e.operand != carryBit || !carrySet) break;
                continue;
            }
            const uint16_t f = e.fileAddress;
            // A special register may change by itself; a scratch slot is RAM wherever it lies.
            const bool slot = (e.flags & (flag::ScratchOperand | flag::ScratchArea)) != 0;
            if (op_class::HasNoFileOperand(op) || e.operand != f || (!Ram(f) && !slot)) break;
            if (op == Op::MovWF) {
                if ((e.flags & (flag::ScratchOperand | flag::ScratchArea)) == 0 || has(reads, Same(f))) break;
                if (!has(writes, Same(f))) writes.push_back(Same(f));
                m = k - i + 1;
                continue;
            }
            const bool readIntoW =
                form.dest == Dest::W &&
                (op == Op::MovF || op == Op::AddWF || op == Op::SubWF || op == Op::IorWF || op == Op::AndWF ||
                 op == Op::XorWF || op == Op::IncF || op == Op::DecF || op == Op::IncFSZ || op == Op::DecFSZ);
            if (!readIntoW || has(writes, Same(f))) break;
            if (op == Op::AddWF || op == Op::SubWF) carrySet = true;
            if (!has(reads, Same(f))) reads.push_back(Same(f));
        }
        // At least a load, an operation and a store; no skip at the end stepping out of it.
        if (m < 3 || writes.empty() || skipAt(i + m - 1)) continue;
        // On the straight way on: the same sum again, nothing between writing a byte it names.
        for (uint32_t k = i + m, steps = 0; k <= list_.count() && steps < 512; ++k, ++steps) {
            const isa::InsnEntry& e = list_.entry(k);
            if ((e.flags & (flag::ModeWord | flag::DataWord | flag::GotoCall)) != 0) break;
            if (NamedLabelAt(k)) break;
            const OpForm form = FormAt(k);
            const Op op = form.op;
            const bool skipped = skipAt(k - 1);
            const bool same = !skipped && RepeatsEntries(i, k, m);
            if (same && WordWAndFlagsSetFirst(k + m, kFlags | kW)) {
                DropEntries(k, k + m - 1);
                saved += m;
                break;
            }
            if (op == Op::EmptySlot || rewrite::EndsWalkedWay(op) || op_class::IsUnconditionalJump(op)) {
                // A jump a skip steps over leaves the way and goes on along it.
                if (op_class::IsBranchOrJump(op) && op != Op::PagedGotoLabel && skipped) continue;
                break;
            }
            if (op_class::HasNoFileOperand(op) || op == Op::Option || op == Op::Tris ||
                (e.flags & flag::LabelOperand) != 0)
                continue;
            const uint16_t f = e.fileAddress;
            // Anything through a pointer, or moving the pointer that holds the 12-bit core's bank bits.
            if (f % bankSize_ == registers_.indirect % bankSize_ || f % bankSize_ == registers_.pointerLow % bankSize_)
                break;
            if (op_class::WritesFile(form) && (has(reads, Same(f)) || has(writes, Same(f)))) break;
        }
    }
    return saved;
}

}  // namespace zul::compiler
