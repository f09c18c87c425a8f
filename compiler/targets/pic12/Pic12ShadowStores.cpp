// The unread stores of the FSR copy and the copies of a low byte into it.
#include "Pic12ShadowStores.h"

#include "InstructionSink.h"
#include "OpClasses.h"
#include "WordCoreOps.h"

#include <optional>
#include <set>
#include <vector>

namespace zul::compiler {

using isa::Dest;
using isa::Op;
using isa::OpForm;
namespace flag = isa::InsnFlag;

namespace {

constexpr uint16_t kIndf = 0;
constexpr uint16_t kPcl = 2;
constexpr uint16_t kStatus = 3;

// Low bytes every bank reaches that may hold variables (the special registers lie below 8).
bool lowGeneralRam(uint16_t file) { return file >= 8 && file < 16; }

class CopyStores {
public:
    CopyStores(InstructionSink& sink, uint16_t copy) : sink_(sink), list_(sink.list()), copy_(copy) {}

    void Run() {
        for (uint32_t i = 1; i <= list_.count();) {
            if (ForwardLowByte(i)) {
                i = i > 2 ? i - 1 : 1;
                continue;
            }
            if (!DropUnreadStore(i)) ++i;
        }
    }

private:
    std::optional<OpForm> form(uint32_t i) const {
        if (i < 1 || i > list_.count()) return std::nullopt;
        return sink_.FormOf(list_.entry(i).code);
    }
    bool isSkip(uint32_t i) const {
        const std::optional<OpForm> f = form(i);
        return f && op_class::IsSkip(*f);
    }
    bool isCopyStore(uint32_t i) const { return form(i) == OpForm{Op::MovWF} && list_.entry(i).fileAddress == copy_; }
    // An entry that may be taken out: not skipped over, not a label's place, not stored unoptimized.
    bool removable(uint32_t i) const {
        const isa::InsnEntry& e = list_.entry(i);
        return (e.flags & (flag::BlockStart | flag::ModeWord)) == 0 && !list_.HasLabelAt(i) && !isSkip(i - 1);
    }
    int64_t labelIndex(uint16_t label) const {
        for (const InsnList::LabelPlace& place : list_.labels())
            if (place.label == label) return place.index;
        return -1;
    }

    // No path from entry `start` on reads the copy before storing it again.
    bool UnreadFrom(uint32_t start) const {
        std::vector<uint32_t> paths{start};
        std::set<uint32_t> seen;
        while (!paths.empty()) {
            uint32_t k = paths.back();
            paths.pop_back();
            for (;; ++k) {
                if (k > list_.count()) return false;
                if (!seen.insert(k).second) break;
                const std::optional<OpForm> f = form(k);
                if (!f) return false;
                const isa::InsnEntry& e = list_.entry(k);
                const bool afterSkip = isSkip(k - 1);
                if (word_core::NamesFile(f->op)) {
                    if (e.fileAddress == copy_) {
                        if (f->op != Op::MovWF) return false;
                        if (!afterSkip) break;
                        continue;
                    }
                    if (e.fileAddress == kPcl && op_class::WritesFile(*f)) return false;
                }
                if (f->op == Op::Sleep && !afterSkip) break;
                if (f->op == Op::GotoLabel && (e.flags & (flag::LabelOperand | flag::GotoCall)) == flag::LabelOperand) {
                    const int64_t target = labelIndex(e.operand);
                    if (target < 1) return false;
                    paths.push_back(static_cast<uint32_t>(target));
                    if (!afterSkip) break;
                    continue;
                }
                if (op_class::EndsStraightCode(f->op)) return false;
            }
        }
        return true;
    }

    // A store of the copy that nothing reads.
    bool DropUnreadStore(uint32_t i) {
        if (!isCopyStore(i) || !removable(i) || !UnreadFrom(i + 1)) return false;
        list_.DeleteInsnRange(i, i);
        return true;
    }

    // Neither W nor Z as the entry before `from` left them is read from `from` on.
    bool LoadUnread(uint32_t from) const {
        bool wSet = false, zeroSet = false;
        for (uint32_t k = from; k <= list_.count(); ++k) {
            const std::optional<OpForm> f = form(k);
            const isa::InsnEntry& e = list_.entry(k);
            if (!f || (e.flags & flag::BlockStart) || list_.HasLabelAt(k) || op_class::EndsStraightCode(f->op) ||
                op_class::IsSkip(*f))
                return false;
            if (!wSet && word_core::ReadsW(f->op)) return false;
            if (!zeroSet && word_core::NamesFile(f->op) && e.fileAddress == kStatus) return false;
            wSet = wSet || op_class::WritesW(*f);
            zeroSet = zeroSet || word_core::SetsZero(f->op);
            if (wSet && zeroSet) return true;
        }
        return false;
    }

    // MOVF x,W; MOVWF copy at i - 1, i: the copy's readers up to its next store read x.
    bool ForwardLowByte(uint32_t i) {
        if (i < 2 || !isCopyStore(i) || form(i - 1) != OpForm{Op::MovF, Dest::W}) return false;
        const uint16_t x = list_.entry(i - 1).fileAddress;
        if (!lowGeneralRam(x) || !removable(i) || !removable(i - 1)) return false;
        std::vector<uint32_t> readers;
        uint32_t k = i + 1;
        bool storedAgain = false;
        for (; k <= list_.count(); ++k) {
            const std::optional<OpForm> f = form(k);
            const isa::InsnEntry& e = list_.entry(k);
            if (!f || (e.flags & flag::BlockStart) || list_.HasLabelAt(k) || op_class::EndsStraightCode(f->op) ||
                f->op == Op::Sleep)
                break;
            if (!word_core::NamesFile(f->op)) continue;
            if (e.fileAddress == copy_) {
                if (f->op == Op::MovWF) {
                    storedAgain = !isSkip(k - 1);
                    break;
                }
                if (*f != OpForm{Op::MovF, Dest::W}) return false;
                readers.push_back(k);
                continue;
            }
            if (op_class::WritesFile(*f) && (e.fileAddress == x || e.fileAddress == kIndf)) break;
        }
        if (readers.empty() || (!storedAgain && !UnreadFrom(k))) return false;
        if (!LoadUnread(i + 1)) return false;
        const isa::InsnEntry load = list_.entry(i - 1);
        for (uint32_t r : readers) {
            isa::InsnEntry& e = list_.entry(r);
            e.operand = load.operand;
            e.fileAddress = load.fileAddress;
            e.referenceType = load.referenceType;
            e.flags = static_cast<uint16_t>(
                (e.flags & ~(flag::ScratchOperand | flag::IdentifierOperand | flag::ScratchArea)) |
                (load.flags & (flag::ScratchOperand | flag::IdentifierOperand | flag::ScratchArea)));
        }
        list_.DeleteInsnRange(i - 1, i);
        return true;
    }

    InstructionSink& sink_;
    InsnList& list_;
    uint16_t copy_;
};

}  // namespace

void DropUnreadPointerCopyStores(InstructionSink& sink, uint16_t copy) {
    if (sink.list().pendingSkipFix.active) return;
    CopyStores(sink, copy).Run();
}

}  // namespace zul::compiler
