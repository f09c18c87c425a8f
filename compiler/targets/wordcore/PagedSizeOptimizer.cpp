// Factoring and reuse on the 14-bit and 12-bit cores.
#include "PagedSizeOptimizer.h"

#include "InstructionSink.h"
#include "OpClasses.h"
#include "WordCoreOps.h"

#include <optional>

namespace zul::compiler {

using isa::Op;
namespace flag = isa::InsnFlag;

PagedSizeOptimizer::PagedSizeOptimizer(InstructionSink& sink, CodeLabels& labels, LabelAddress address,
                                       StackRoom stackRoom, Core core)
    : SequenceFactoring(sink, labels, std::move(address), std::move(stackRoom)), core_(core) {}

void PagedSizeOptimizer::OptimizeProcedureCode(uint32_t start, bool labelsNamedElsewhere) {
    CodeGenSettings& settings = sink_.settings();
    if (settings.optimization < 10 || list().count() == 0 || !Optimizable()) return;
    StoreResultsInPlace();
    if (settings.optimization < 15) return;
    Begin(start, labelsNamedElsewhere);
    // A procedure entered by a jump comes back to a label of this list, named by its code only.
    for (uint32_t i = 1; i <= list().count(); ++i)
        if (list().entry(i).flags & flag::GotoCall) noInnerLabels_ = true;
    LowerLevelAtClrwdt();
    // A procedure generated before this one and never placed leaves nothing to call.
    RestoreSharedSequences();
    FactorProcedure(settings.optimization);
}

namespace {

constexpr uint16_t kOperandFlags = flag::ScratchOperand | flag::IdentifierOperand | flag::ScratchArea;

// Operations on a file whose W form (result in W) has an F form (result back in the file) that sets
// the same flags.
bool HasFileForm(Op o) {
    switch (o) {
    case Op::AddWF:
    case Op::AndWF:
    case Op::IorWF:
    case Op::XorWF:
    case Op::SubWF:
    case Op::RRF:
    case Op::RLF:
    case Op::ComF:
    case Op::IncF:
    case Op::DecF:
    case Op::SwapF:
        return true;
    default:
        return false;
    }
}

bool LeavesStraightCode(Op o) {
    switch (o) {
    case Op::Call:
    case Op::CallLabel:
    case Op::Goto:
    case Op::GotoLabel:
    case Op::PagedGotoLabel:
    case Op::Return:
    case Op::RetLW:
    case Op::RetFIE:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool PagedSizeOptimizer::generalRam(uint16_t file) const {
    return file != sink_.registers().indirect && (file & core_.bankMask) >= core_.ramFrom;
}

// The same offset within a bank: maybe the same byte (RAM that every bank shares).
bool PagedSizeOptimizer::mayBeSameByte(uint16_t a, uint16_t b) const {
    return (a & core_.bankMask) == (b & core_.bankMask);
}

bool PagedSizeOptimizer::readsW(uint32_t index) const {
    const std::optional<isa::OpForm> f = sink_.FormOf(list().entry(index).code);
    return !f || word_core::ReadsW(f->op);
}

// The jump at k to a label of this list: its target joins the ways (and the entry after it where a
// skip may pass over the jump); false where the jump cannot be followed.
bool PagedSizeOptimizer::FollowJump(uint32_t k, std::vector<uint32_t>& ways) const {
    const isa::InsnEntry& e = list().entry(k);
    if (e.flags & flag::GotoCall) return false;
    const uint32_t t = list().LabelInsnIndex(e.operand);
    if (t == 0) return false;
    ways.push_back(t);
    if (afterSkip(k)) ways.push_back(k + 1);
    return true;
}

// Every way on from `from`: W is read (by an instruction, a call's argument or a returned value)
// before it is loaded. A way that reaches what this list cannot follow counts as a read.
bool PagedSizeOptimizer::WReadOnSomeWay(uint32_t from) const {
    const InsnList& l = list();
    std::vector<bool> seen(l.count() + 2, false);
    std::vector<uint32_t> ways{from};
    while (!ways.empty()) {
        const uint32_t k = ways.back();
        ways.pop_back();
        if (k > l.count()) return true;
        if (seen[k]) continue;
        seen[k] = true;
        const Op o = op(k);
        if (readsW(k)) return true;
        if (WLoadedAt(k)) {
            if (afterSkip(k)) ways.push_back(k + 1);
            continue;
        }
        if (o == Op::GotoLabel || IsCoreLabelJump(k)) {
            if (!FollowJump(k, ways)) return true;
            continue;
        }
        if (LeavesStraightCode(o) || o == Op::EmptySlot) return true;
        ways.push_back(k + 1);
        if (isSkip(k)) ways.push_back(k + 2);
    }
    return false;
}

// Every way on from `from`: the procedure's scratch slot `file` is read before it is written. The
// slot is free again where the procedure returns.
bool PagedSizeOptimizer::SlotReadOnSomeWay(uint32_t from, uint16_t file) const {
    const InsnList& l = list();
    std::vector<bool> seen(l.count() + 2, false);
    std::vector<uint32_t> ways{from};
    while (!ways.empty()) {
        const uint32_t k = ways.back();
        ways.pop_back();
        if (k > l.count()) continue;
        if (seen[k]) continue;
        seen[k] = true;
        const isa::InsnEntry& e = l.entry(k);
        const Op o = op(k);
        if (namesFile(k) && (mayBeSameByte(e.fileAddress, file) || e.fileAddress == sink_.registers().indirect)) {
            if ((o == Op::MovWF || o == Op::ClrF) && e.fileAddress == file && !afterSkip(k)) continue;
            return true;
        }
        if (o == Op::GotoLabel || IsCoreLabelJump(k)) {
            if (!FollowJump(k, ways)) return true;
            continue;
        }
        if (o == Op::Return || o == Op::RetLW || o == Op::RetFIE) {
            if (afterSkip(k)) ways.push_back(k + 1);
            continue;
        }
        if (o == Op::PagedGotoLabel || o == Op::Goto || o == Op::EmptySlot) return true;
        ways.push_back(k + 1);
        if (isSkip(k)) ways.push_back(k + 2);
    }
    return false;
}

// Entry i is OP f,W of an operation with a form that puts its result back in f (not after a skip),
// and the entry after it a store of W that nothing jumps to: OP's form.
std::optional<isa::OpForm> PagedSizeOptimizer::ResultThenStore(uint32_t i) const {
    const InsnList& l = list();
    const std::optional<isa::OpForm> f = sink_.FormOf(l.entry(i).code);
    if (!f || f->dest != isa::Dest::W || !HasFileForm(f->op) || afterSkip(i) || op(i + 1) != Op::MovWF ||
        l.HasLabelAt(i + 1) || (l.entry(i + 1).flags & flag::BlockStart))
        return std::nullopt;
    return f;
}

// OP x,W; MOVWF t; ...; MOVWF x, where t is a scratch slot of the procedure that nothing reads
// after the store into x and x is general RAM that nothing between names: OP x,F; ... with t's
// readers reading x. The code between is straight (no label, jump, call or pointer access), writes
// W before it reads it, and x is stored unconditionally at its end.
bool PagedSizeOptimizer::ResultIntoSource(uint32_t i) {
    InsnList& l = list();
    const std::optional<isa::OpForm> f = ResultThenStore(i);
    if (!f) return false;
    const isa::InsnEntry source = l.entry(i);
    const isa::InsnEntry store = l.entry(i + 1);
    const uint16_t x = source.fileAddress, t = store.fileAddress;
    if (x == t || !generalRam(x) || !generalRam(t) || source.bank == kUnknownBank || store.bank != source.bank ||
        (store.flags & flag::ScratchOperand) == 0 || (store.flags & flag::ScratchArea) != 0 ||
        (source.flags & (flag::ScratchOperand | flag::IdentifierOperand)) == 0)
        return false;
    // An interrupt handler may read a variable between the two stores; a scratch slot it never reads.
    if ((source.flags & flag::ScratchOperand) == 0 && core_.interrupts && core_.interrupts()) return false;
    std::vector<uint32_t> readers;
    bool wLoaded = false;
    uint32_t j = i + 2;
    for (;; ++j) {
        if (j > l.count() || l.HasLabelAt(j) || (l.entry(j).flags & flag::BlockStart)) return false;
        const isa::InsnEntry& e = l.entry(j);
        const std::optional<isa::OpForm> g = sink_.FormOf(e.code);
        if (!g || LeavesStraightCode(g->op) || g->op == Op::EmptySlot) return false;
        if (!wLoaded && readsW(j)) return false;
        if (WLoadedAt(j) && !afterSkip(j)) wLoaded = true;
        if (!namesFile(j)) continue;
        if (e.fileAddress == sink_.registers().indirect) return false;
        if (mayBeSameByte(e.fileAddress, x)) {
            if (e.fileAddress != x || g->op != Op::MovWF || afterSkip(j) || e.bank != source.bank) return false;
            break;
        }
        if (!mayBeSameByte(e.fileAddress, t)) continue;
        if (e.fileAddress != t || op_class::WritesFile(*g) || e.bank != source.bank) return false;
        readers.push_back(j);
    }
    if (SlotReadOnSomeWay(j + 1, t)) return false;
    for (const uint32_t k : readers) {
        isa::InsnEntry& e = l.entry(k);
        const bool bit = op_class::IsBitOperation(op(k));
        e.fileAddress = x;
        e.operand = bit ? static_cast<uint16_t>(source.operand * 8 + e.operand % 8) : source.operand;
        e.referenceType = source.referenceType;
        e.flags = static_cast<uint16_t>((e.flags & ~kOperandFlags) | (source.flags & kOperandFlags));
    }
    l.entry(i).code = sink_.CodeOf(f->op, isa::Dest::F);
    l.DeleteInsnRange(i + 1, i + 1);
    return true;
}

// OP x,W; MOVWF x, where no way on reads W before loading it: OP x,F.
bool PagedSizeOptimizer::ResultBackInPlace(uint32_t i) {
    InsnList& l = list();
    const std::optional<isa::OpForm> f = ResultThenStore(i);
    if (!f) return false;
    const isa::InsnEntry& source = l.entry(i);
    const isa::InsnEntry& store = l.entry(i + 1);
    if (store.fileAddress != source.fileAddress || !generalRam(source.fileAddress) || source.bank == kUnknownBank ||
        store.bank != source.bank || WReadOnSomeWay(i + 2))
        return false;
    l.entry(i).code = sink_.CodeOf(f->op, isa::Dest::F);
    l.DeleteInsnRange(i + 1, i + 1);
    return true;
}

void PagedSizeOptimizer::StoreResultsInPlace() {
    for (uint32_t i = 1; i + 1 <= list().count(); ++i) {
        if (ResultIntoSource(i)) {
            i = i > 1 ? i - 2 : 0;
            continue;
        }
        ResultBackInPlace(i);
    }
}

bool PagedSizeOptimizer::IsCoreLabelJump(uint32_t index) const {
    return op(index) == Op::Goto && (list().entry(index).flags & flag::LabelOperand);
}

bool PagedSizeOptimizer::namesFile(uint32_t index) const {
    const Op o = op(index);
    return !op_class::HasNoFileOperand(o) && !op_class::EndsStraightCode(o) && o != Op::SecondWord;
}

// A write or test of a page bit, or any other use of the register that holds them.
bool PagedSizeOptimizer::namesPageRegister(uint32_t index) const {
    if (core_.pageBits == 0 || !namesFile(index)) return false;
    const isa::InsnEntry& e = list().entry(index);
    if ((e.fileAddress & core_.bankMask) != core_.pageRegister) return false;
    const Op o = op(index);
    const bool bitOp = o == Op::BSF || o == Op::BCF || o == Op::BTFSC || o == Op::BTFSS;
    return !bitOp || e.operand % 8 >= core_.pageBit0;
}

bool PagedSizeOptimizer::ProcedureFixed(uint32_t index) const {
    return namesFile(index) && (list().entry(index).fileAddress & core_.bankMask) == core_.pcl;
}

bool PagedSizeOptimizer::Refused(uint32_t index) const {
    const isa::InsnEntry& e = list().entry(index);
    if (op(index) == Op::PagedGotoLabel) return true;
    if (e.flags & (flag::AsmProcedureCall | flag::ThroughVector | flag::GotoCall)) return true;
    return namesPageRegister(index) || ProcedureFixed(index);
}

bool PagedSizeOptimizer::SiteAllowed(uint32_t index) const { return index < ownPage_.size() && ownPage_[index]; }

bool PagedSizeOptimizer::InCallReach(int64_t address) const {
    const uint32_t margin = core_.reachMargin ? core_.reachMargin() : 0;
    return address >= 0 && address / core_.pageWords == start_ / core_.pageWords &&
           address % core_.pageWords + margin < core_.callReach;
}

bool PagedSizeOptimizer::CallReaches(uint16_t label) const { return InCallReach(address_(label)); }

// Every subroutine of the procedure starts where its calls reach.
bool PagedSizeOptimizer::AfterFactoring() {
    const InsnList& l = list();
    for (uint32_t i = 1; i <= l.count(); ++i) {
        if (op(i) != Op::CallLabel) continue;
        const uint32_t at = l.LabelInsnIndex(l.entry(i).operand);
        if (at != 0 && !InCallReach(int64_t{start_} + at - 1)) return false;
    }
    return true;
}

// The instruction loads W without reading it.
bool PagedSizeOptimizer::WLoadedAt(uint32_t index) const {
    const std::optional<isa::OpForm> f = sink_.FormOf(list().entry(index).code);
    if (!f) return false;
    switch (f->op) {
    case Op::MovLW:
    case Op::ClrW:
    case Op::RetLW:
    case Op::MovPLW:
    case Op::MovPHW:
        return true;
    case Op::MovF:
    case Op::SwapF:
    case Op::ComF:
    case Op::IncF:
    case Op::DecF:
    case Op::RLF:
    case Op::RRF:
        return f->dest == isa::Dest::W;
    default:
        return false;
    }
}

// Where the page bits hold the procedure's page: at its start and at every label no code falls
// into (a jump to a label of the list is made with them), until a page bit is set otherwise or the
// register is written as a whole; a page bit that label resolution sets in front of a jump or a call
// (a placeholder) is not known.
void PagedSizeOptimizer::ListChanged() {
    const InsnList& l = list();
    const uint32_t n = l.count();
    ownPage_.assign(n + 2, true);
    jumpBack_.assign(n + 2, false);
    // The jump back names no label yet: the caller's code gives it one.
    for (uint32_t i = 1; i <= n; ++i) {
        if (op(i) != Op::PagedGotoLabel || l.entry(i).operand != 0) continue;
        for (uint32_t j = i; j >= 1; --j) {
            jumpBack_[j] = true;
            if (l.HasLabelAt(j)) break;
        }
    }
    if (core_.pageBits == 0) return;
    const uint32_t own = start_ / core_.pageWords;
    constexpr int kUnknown = -1;
    int bits[2] = {static_cast<int>(own & 1), static_cast<int>((own >> 1) & 1)};
    auto reset = [&] {
        bits[0] = static_cast<int>(own & 1);
        bits[1] = static_cast<int>((own >> 1) & 1);
    };
    auto clean = [&] {
        for (unsigned k = 0; k < core_.pageBits; ++k)
            if (bits[k] != static_cast<int>((own >> k) & 1)) return false;
        return true;
    };
    auto pageBitOp = [&](uint32_t i) { return (op(i) == Op::BSF || op(i) == Op::BCF) && namesPageRegister(i); };
    for (uint32_t i = 1; i <= n; ++i) {
        if (i > 1 && l.HasLabelAt(i)) {
            const Op before = op(i - 1);
            const bool leaves = before == Op::GotoLabel || before == Op::JumpLabel || before == Op::PagedGotoLabel ||
                                IsCoreLabelJump(i - 1) || before == Op::Return || before == Op::RetLW ||
                                before == Op::RetFIE;
            if (leaves && !afterSkip(i - 1)) reset();
        }
        ownPage_[i] = clean();
        if (!namesPageRegister(i)) continue;
        const isa::InsnEntry& e = l.entry(i);
        const Op o = op(i);
        if (o == Op::BTFSC || o == Op::BTFSS) continue;
        const unsigned k = e.operand % 8 - core_.pageBit0;
        bool placeholder = false;
        if (pageBitOp(i)) {
            uint32_t j = i + 1;
            while (j <= n && pageBitOp(j)) ++j;
            placeholder =
                op(j) == Op::PagedGotoLabel || (op(j) == Op::CallLabel && (l.entry(j).flags & flag::AsmProcedureCall));
        }
        if (pageBitOp(i) && !placeholder && k < core_.pageBits)
            bits[k] = o == Op::BSF ? 1 : 0;
        else
            bits[0] = bits[1] = kUnknown;
    }
}

}  // namespace zul::compiler
