// The 14-bit peephole rules over one statement group.
#include "WordPeephole.h"

#include "InstructionSink.h"
#include "OpClasses.h"
#include "WordCoreOps.h"

#include <algorithm>

namespace zul::compiler {

using isa::Dest;
using isa::Op;
using isa::OpForm;
namespace flag = isa::InsnFlag;

namespace {
constexpr uint16_t kIndf = 0;
constexpr uint16_t kStatus = 3;
constexpr uint16_t kFsr = 4;
constexpr uint16_t kZeroBit = 2;
constexpr uint16_t kTemporary = flag::ScratchArea | flag::ScratchOperand;
constexpr uint16_t kOperandFlags = flag::ScratchOperand | flag::IdentifierOperand | flag::ScratchArea;

bool transfersControl(Op op) {
    switch (op) {
    case Op::Call:
    case Op::CallLabel:
    case Op::Goto:
    case Op::GotoLabel:
    case Op::PagedGotoLabel:
    case Op::RetLW:
    case Op::RetFIE:
    case Op::Return:
        return true;
    default:
        return false;
    }
}

// Instructions after which Z tells whether their file is zero.
bool setsZeroFromFile(OpForm f) {
    switch (f.op) {
    case Op::AddWF:
    case Op::AndWF:
    case Op::ComF:
    case Op::DecF:
    case Op::IncF:
    case Op::IorWF:
    case Op::SubWF:
    case Op::XorWF:
        return f.dest == Dest::F;
    case Op::MovF:
        return true;
    default:
        return false;
    }
}
}  // namespace

using word_core::NamesFile;
using word_core::ReadsW;
using word_core::SetsZero;

std::optional<OpForm> WordPeephole::form(uint32_t index) const {
    const InsnList& list = sink_.list();
    if (index < 1 || index > list.count()) return std::nullopt;
    return sink_.FormOf(list.entry(index).code);
}

bool WordPeephole::isSkip(uint32_t index) const {
    const std::optional<OpForm> f = form(index);
    return f && op_class::IsSkip(*f);
}

bool WordPeephole::InsnNotAfterSkip(uint32_t index) const {
    if (index < 3 || (sink_.list().entry(index).flags & flag::BlockStart) != 0) return false;
    return !isSkip(index - 1) && !isSkip(index - 2);
}

bool WordPeephole::isGeneralRam(uint32_t index) const {
    return ram_.isGeneralRamByte(sink_.list().entry(index).fileAddress);
}

void WordPeephole::remove(uint32_t first, uint32_t last, uint32_t& rangeEnd) {
    sink_.list().DeleteInsnRange(first, last);
    rangeEnd -= last - first + 1;
}

void WordPeephole::PeepholePass(uint32_t first, uint32_t last, bool closing, uint16_t nextLabel) {
    InsnList& list = sink_.list();
    last = std::min(last, list.count());
    if (first < 1 || first > last) return;
    const uint16_t level = sink_.settings().optimization;
    if (level >= 1) {
        for (uint32_t i = first; i < last; ++i)
            if (list.entry(i).flags & flag::ModeWord) return;
        DropPointerSteps(first, last);
    }

    for (uint32_t i = first; i <= last;) {
        if (Simplify(i, first, last, nextLabel))
            i = std::max(first, i > first ? i - 1 : first);
        else
            ++i;
    }
    if (level > 6) ForwardTemporaryStores(first, last, closing);

    // A skip and a jump before the group's last entry: StartInsnBlock inverts the skip and drops the
    // jump when the jump's label turns out to follow that entry.
    if (level >= 1 && last >= first + 2) {
        const std::optional<OpForm> test = form(last - 2);
        const std::optional<OpForm> jump = form(last - 1);
        if (test && jump && (test->op == Op::BTFSC || test->op == Op::BTFSS) && jump->op == Op::GotoLabel)
            sink_.SetPendingSkipFix(last - 2, 1, list.entry(last - 1).operand);
    }
}

// A run of pointer steps is dead when the pointer is loaded again (MOVWF FSR) before the next INDF
// access, or when the group has no INDF access after it.
void WordPeephole::DropPointerSteps(uint32_t first, uint32_t& last) {
    InsnList& list = sink_.list();
    for (uint32_t i = first; i <= last;) {
        if ((list.entry(i).flags & flag::PointerStep) == 0) {
            ++i;
            continue;
        }
        uint32_t end = i;
        while (end + 1 <= last && (list.entry(end + 1).flags & flag::PointerStep)) ++end;
        bool dead = true;
        for (uint32_t k = end + 1; k <= last; ++k) {
            const std::optional<OpForm> f = form(k);
            if (!f || !NamesFile(f->op)) continue;
            const uint16_t file = list.entry(k).fileAddress;
            if (f->op == Op::MovWF && file == kFsr && (list.entry(k).flags & flag::PointerReload) == 0) break;
            if (file == kIndf) {
                dead = false;
                break;
            }
        }
        if (dead)
            remove(i, end, last);
        else
            i = end + 1;
    }
}

bool WordPeephole::Simplify(uint32_t i, uint32_t first, uint32_t& last, uint16_t nextLabel) {
    InsnList& list = sink_.list();
    const std::optional<OpForm> f = form(i);
    if (!f) return false;
    const isa::InsnEntry& e = list.entry(i);
    const uint16_t level = sink_.settings().optimization;
    const bool hasPrevious = i > first;
    const std::optional<OpForm> before = hasPrevious ? form(i - 1) : std::nullopt;
    const isa::InsnEntry* previous = hasPrevious ? &list.entry(i - 1) : nullptr;

    // DECF f; BTFSS STATUS,Z -> DECFSZ f (every level).
    if (before && before->op == Op::DecF && f->op == Op::BTFSS && e.operand == sink_.registers().statusZeroBit &&
        (e.flags & flag::BlockStart) == 0 && !isSkip(i - 2)) {
        list.entry(i - 1).code = sink_.CodeOf(Op::DecFSZ, before->dest);
        remove(i, i, last);
        return true;
    }
    if (level < 1) return false;

    // A jump to the entry after it, or ending the group with a jump to the next group's label.
    if (f->op == Op::GotoLabel && (e.flags & flag::BlockStart) == 0 && !(i > 1 && isSkip(i - 1))) {
        const bool toNext =
            list.IsLabelOfInsn(i + 1, e.operand) || (i == last && nextLabel != 0 && e.operand == nextLabel);
        if (toNext) {
            remove(i, i, last);
            return true;
        }
    }
    if (!before || !previous) return false;
    const bool sameFile = previous->fileAddress == e.fileAddress;

    // MOVF f,W; MOVWF f: the store writes what f holds.
    if (*before == OpForm{Op::MovF, Dest::W} && f->op == Op::MovWF && sameFile && (e.flags & flag::BlockStart) == 0 &&
        isGeneralRam(i)) {
        remove(i, i, last);
        return true;
    }
    // MOVWF f; MOVF f,W: W holds f already; the load stays when a skip after it tests its Z.
    if (before->op == Op::MovWF && *f == OpForm{Op::MovF, Dest::W} && sameFile && (e.flags & flag::BlockStart) == 0 &&
        isGeneralRam(i) && (i == last || !isSkip(i + 1))) {
        remove(i, i, last);
        return true;
    }
    // MOVF a,W; MOVF b,W: the first load is overwritten.
    if (*before == OpForm{Op::MovF, Dest::W} && *f == OpForm{Op::MovF, Dest::W} && InsnNotAfterSkip(i) &&
        isGeneralRam(i - 1)) {
        remove(i - 1, i - 1, last);
        return true;
    }
    // IORLW 0 after an instruction that set Z from W (SUBLW not taken here).
    if (f->op == Op::IorLW && (e.operand & 0xFF) == 0 && word_core::SetsZeroFromW(*before) && before->op != Op::SubLW &&
        InsnNotAfterSkip(i)) {
        remove(i, i, last);
        return true;
    }
    // MOVF f,F after an instruction that set Z from f.
    if (*f == OpForm{Op::MovF, Dest::F} && sameFile && setsZeroFromFile(*before) && NamesFile(before->op) &&
        InsnNotAfterSkip(i)) {
        remove(i, i, last);
        return true;
    }
    return false;
}

// MOVF g,W; MOVWF t with t a temporary: t's readers read g, and the copy goes when t is stored again
// before the group's end. Only in a group that does not end by leaving for elsewhere (a call of a
// procedure entered by a jump, or of a library routine, is no leaving).
void WordPeephole::ForwardTemporaryStores(uint32_t first, uint32_t& last, bool closing) {
    InsnList& list = sink_.list();
    if (last < first + 2) return;
    const std::optional<OpForm> end = form(last);
    if (!end ||
        (transfersControl(end->op) && end->op != Op::CallLabel && (list.entry(last).flags & flag::GotoCall) == 0))
        return;
    for (uint32_t i = first; i + 1 <= last; ++i) {
        if (form(i) != OpForm{Op::MovF, Dest::W} || form(i + 1) != OpForm{Op::MovWF} || (i > 1 && isSkip(i - 1)))
            continue;
        const isa::InsnEntry load = list.entry(i);
        const isa::InsnEntry store = list.entry(i + 1);
        const uint16_t g = load.fileAddress, t = store.fileAddress;
        if ((store.flags & kTemporary) == 0 || (store.flags & flag::BlockStart) || g == t ||
            !ram_.isGeneralRamByte(g) || !ram_.isGeneralRamByte(t) || load.bank == kUnknownBank ||
            store.bank != load.bank)
            continue;
        if (g / 128 != t / 128 && t % 128 < 0x70) continue;
        if (!ForwardReaders(i + 1, last, load)) continue;
        // A scratch byte of the group that closes the procedure may hold what it returns.
        if (closing && (store.flags & flag::ScratchArea)) continue;
        if (LoadStillRead(i + 1, last))
            remove(i + 1, i + 1, last);
        else
            remove(i, i + 1, last);
        --i;  // look at the entry that moved into place i
    }
}

bool WordPeephole::ForwardReaders(uint32_t store, uint32_t last, const isa::InsnEntry& load) {
    InsnList& list = sink_.list();
    const uint16_t g = load.fileAddress, t = list.entry(store).fileAddress;
    for (uint32_t k = store + 1; k <= last; ++k) {
        const std::optional<OpForm> f = form(k);
        isa::InsnEntry& e = list.entry(k);
        if (!f || (e.flags & flag::BlockStart) || transfersControl(f->op)) return false;
        if (!NamesFile(f->op)) continue;
        // A pointer may reach g or t.
        if (e.fileAddress == kIndf) return false;
        const bool writes = op_class::WritesFile(*f);
        if (writes && e.fileAddress == g) return false;
        if (e.fileAddress != t) continue;
        if (writes) return f->op == Op::MovWF && !isSkip(k - 1);
        if (e.bank != load.bank) return false;
        e.fileAddress = g;
        e.operand =
            op_class::IsBitOperation(f->op) ? static_cast<uint16_t>(load.operand * 8 + e.operand % 8) : load.operand;
        e.referenceType = load.referenceType;
        e.flags = static_cast<uint16_t>((e.flags & ~kOperandFlags) | (load.flags & kOperandFlags));
    }
    return false;
}

bool WordPeephole::LoadStillRead(uint32_t at, uint32_t last) const {
    const InsnList& list = sink_.list();
    bool wSet = false, zeroSet = false;
    for (uint32_t k = at + 1; k <= last; ++k) {
        const std::optional<OpForm> f = form(k);
        const isa::InsnEntry& e = list.entry(k);
        if (!f || (e.flags & flag::BlockStart) || transfersControl(f->op) || op_class::IsSkip(*f)) return true;
        if (!wSet && ReadsW(f->op)) return true;
        if (NamesFile(f->op) && e.fileAddress == kStatus && !zeroSet) {
            const bool otherBit = op_class::IsBitOperation(f->op) && e.operand % 8 != kZeroBit;
            if (!otherBit) return true;
        }
        wSet = wSet || op_class::WritesW(*f);
        zeroSet = zeroSet || SetsZero(f->op);
        if (wSet && zeroSet) return false;
    }
    return true;
}

}  // namespace zul::compiler
