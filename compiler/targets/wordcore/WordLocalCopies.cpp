// A local variable kept in the byte its last value is copied into, on the 14-bit and 12-bit cores.
#include "WordLocalCopies.h"

#include "OpClasses.h"

#include <vector>

namespace zul::compiler {

using isa::Dest;
using isa::Op;
using isa::OpForm;
namespace flag = isa::InsnFlag;

bool WordLocalCopies::BankedRam(uint16_t file) const {
    const uint16_t withinBank = file % bankSize_;
    // 14-bit: special registers below 0x20, 0x70..0x7F shared by every bank on most parts; 12-bit:
    // special registers and the RAM every bank shares below 0x10.
    if (bankSize_ >= 0x80) return withinBank >= 0x20 && withinBank < 0x70;
    return withinBank >= 0x10;
}

bool WordLocalCopies::WaysEndAtCopy(uint32_t copy, uint16_t a, const std::vector<uint32_t>& naming) const {
    const uint32_t n = list_.count();
    // The entries after which the way goes on: false where it cannot be followed.
    const auto after = [&](uint32_t k, std::vector<uint32_t>& next) {
        if (k < 1 || k > n || LeavesAt(k)) return false;
        if (CallAt(k)) {
            next.push_back(k + 1);
            return k + 1 <= n;
        }
        const Op op = OpAt(k);
        const bool labelJump = op == Op::GotoLabel || op == Op::JumpLabel;
        if (!labelJump && (op_class::EndsStraightCode(op) || op == Op::PagedGotoLabel || op == Op::Reset ||
                           op == Op::EmptySlot || op == Op::SecondWord))
            return false;
        std::vector<std::pair<uint32_t, unsigned>> ways;
        if (!PushWaysOn(k, LabelledAt(k), 0, ways)) return false;
        for (const auto& way : ways) {
            if (way.first < 1 || way.first > n) return false;
            next.push_back(way.first);
        }
        return true;
    };
    // No entry writing a on a way from the copy.
    {
        std::vector<bool> seen(n + 2, false);
        std::vector<uint32_t> ways{copy + 2};
        while (!ways.empty()) {
            const uint32_t k = ways.back();
            ways.pop_back();
            if (k < 1 || k > n || seen[k]) continue;
            seen[k] = true;
            if (NamesByte(k) && list_.entry(k).fileAddress == a && Writes(k)) return false;
            std::vector<uint32_t> next;
            after(k, next);  // a way that leaves writes nothing more
            for (const uint32_t m : next) ways.push_back(m);
        }
    }
    // The entries reached from those writing a before the copy, each with where it goes on.
    std::vector<std::vector<uint32_t>> successors(n + 2);
    std::vector<bool> reached(n + 2, false);
    std::vector<uint32_t> ways;
    for (const uint32_t k : naming)
        if (Writes(k)) ways.push_back(k);
    std::vector<uint32_t> region;
    while (!ways.empty()) {
        const uint32_t k = ways.back();
        ways.pop_back();
        if (k == copy || reached[k]) continue;
        reached[k] = true;
        region.push_back(k);
        if (!after(k, successors[k])) return false;
        for (const uint32_t m : successors[k]) ways.push_back(m);
    }
    // Each of them comes to the copy: marked from the copy backwards until nothing changes.
    std::vector<bool> comes(n + 2, false);
    comes[copy] = true;
    for (bool changed = true; changed;) {
        changed = false;
        for (const uint32_t k : region) {
            if (comes[k]) continue;
            for (const uint32_t m : successors[k])
                if (comes[m]) {
                    comes[k] = true;
                    changed = true;
                    break;
                }
        }
    }
    for (const uint32_t k : region)
        if (!comes[k]) return false;
    return true;
}

uint32_t WordLocalCopies::LocalsKeptInTheirFinalByte(const LocalQuestion& local) {
    if (bankSize_ == 0 || settings_.absoluteAddresses || KeptAsItIs()) return 0;
    // The procedure reaches nothing through a pointer and jumps only to its labels: then only its own
    // entries and the procedures it calls see the bytes it names (never a local of its own). A
    // pointer loaded into the 12-bit core's FSR leaves the bank unknown to the entries after it,
    // which then name no byte of a known bank.
    for (uint32_t k = 1; k <= list_.count(); ++k) {
        const isa::InsnEntry& e = list_.entry(k);
        const Op op = OpAt(k);
        if ((e.flags & flag::AsmProcedureCall) != 0) return 0;
        if (CallAt(k)) continue;
        switch (op) {
        case Op::CallFast:
        case Op::RCall:
        case Op::Push:
        case Op::Pop:
        case Op::Trap:
        case Op::TRet:
        case Op::EmptySlot:
        case Op::SecondWord:
            return 0;
        case Op::Goto:
            if (!LabelledAt(k)) return 0;
            break;
        case Op::PagedGotoLabel:
            if (!LeavesAt(k)) return 0;
            break;
        default:
            break;
        }
        if (!NamesByte(k)) continue;
        const uint16_t withinBank = e.fileAddress % bankSize_;
        if (withinBank == registers_.indirect % bankSize_) return 0;
    }
    // Whether entry k names the file as a data byte.
    const auto names = [&](uint32_t k, uint16_t file) { return NamesByte(k) && list_.entry(k).fileAddress == file; };
    const auto skipAt = [&](uint32_t k) { return k >= 1 && op_class::IsSkip(FormAt(k)); };
    uint32_t saved = 0;
    for (uint32_t i = 1; i + 1 <= list_.count(); ++i) {
        if (FormAt(i) != OpForm{Op::MovF, Dest::W} || OpAt(i + 1) != Op::MovWF) continue;
        const isa::InsnEntry& copy = list_.entry(i);
        const isa::InsnEntry& into = list_.entry(i + 1);
        const uint16_t a = copy.fileAddress, g = into.fileAddress;
        if (a == g || copy.operand != a || into.operand != g || !BankedRam(a) || !BankedRam(g)) continue;
        const uint8_t bank = static_cast<uint8_t>(a / bankSize_);
        if (g / bankSize_ != bank || copy.bank != bank || into.bank != bank) continue;
        if ((copy.flags & flag::IdentifierOperand) == 0 || !local(copy.referenceType, a)) continue;
        if ((copy.flags | into.flags) & (flag::ModeWord | flag::DataWord)) continue;
        if (LabelsAt(i + 1) != 0 || skipAt(i - 1)) continue;
        if (ByteReadOnSomeWay(i + 2, a, false, false)) continue;
        // The copy left W holding a and Z telling whether it is zero: no way may read them.
        if (!WordWAndFlagsSetFirst(i + 2, kZero | kW)) continue;
        // g is read after the procedure unless it is a local of it too.
        const bool gOutlives = (into.flags & flag::IdentifierOperand) == 0 || !local(into.referenceType, g);
        // Each naming of a is a plain file or bit operand made with a's bank selected, that can take
        // g's address in its place. The two bytes never hold values needed at once: no entry but the
        // copy writes one of them where a way after it still reads the other.
        bool fits = true;
        std::vector<uint32_t> naming;
        for (uint32_t k = 1; k <= list_.count() && fits; ++k) {
            if (k == i || k == i + 1) continue;
            // A procedure called may write g (never a local of this one) while a still holds a value.
            if (CallAt(k)) {
                if (gOutlives && ByteReadOnSomeWay(k + 1, a, false, false)) fits = false;
                continue;
            }
            const bool namesA = names(k, a);
            if (!namesA && !names(k, g)) continue;
            const isa::InsnEntry& e = list_.entry(k);
            const Op op = OpAt(k);
            if (namesA) {
                if (op_class::IsBitOperation(op) ? e.operand / 8 != a : e.operand != a) fits = false;
                if (e.bank != bank) fits = false;
                naming.push_back(k);
            }
            if (!fits || !Writes(k)) continue;
            std::vector<std::pair<uint32_t, unsigned>> next;
            if (!PushWaysOn(k, false, 0, next)) fits = false;
            for (const auto& way : next)
                if (fits && (namesA ? ByteReadOnSomeWay(way.first, g, gOutlives, gOutlives)
                                    : ByteReadOnSomeWay(way.first, a, false, false)))
                    fits = false;
        }
        // g outlives the procedure and may be looked at any time (a way that never leaves it
        // included): a holds no value in it but on the way to the copy. No way from the copy writes
        // a again, and every way from an entry writing a comes to the copy, from wherever it goes.
        if (fits && gOutlives) fits = WaysEndAtCopy(i, a, naming);
        if (!fits) continue;
        NameAs(naming, i + 1);
        DropEntries(i, i + 1);
        saved += 2;
        --i;
    }
    return saved;
}

}  // namespace zul::compiler
