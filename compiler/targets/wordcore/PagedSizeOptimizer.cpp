// Factoring and reuse on the 14-bit and 12-bit cores.
#include "PagedSizeOptimizer.h"

#include "InstructionSink.h"
#include "OpClasses.h"

#include <optional>

namespace zul::compiler {

using isa::Op;
namespace flag = isa::InsnFlag;

PagedSizeOptimizer::PagedSizeOptimizer(InstructionSink& sink, CodeLabels& labels, LabelAddress address,
                                       StackRoom stackRoom, Core core)
    : SequenceFactoring(sink, labels, std::move(address), std::move(stackRoom)), core_(core) {}

void PagedSizeOptimizer::OptimizeProcedureCode(uint32_t start, bool labelsNamedElsewhere) {
    CodeGenSettings& settings = sink_.settings();
    if (settings.optimization < 15 || list().count() == 0 || !Optimizable()) return;
    Begin(start, labelsNamedElsewhere);
    // A procedure entered by a jump comes back to a label of this list, named by its code only.
    for (uint32_t i = 1; i <= list().count(); ++i)
        if (list().entry(i).flags & flag::GotoCall) noInnerLabels_ = true;
    LowerLevelAtClrwdt();
    // A procedure generated before this one and never placed leaves nothing to call.
    RestoreSharedSequences();
    FactorProcedure(settings.optimization);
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
