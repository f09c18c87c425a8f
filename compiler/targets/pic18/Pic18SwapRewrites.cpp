// A whole-procedure rewrite of the PIC18 instruction sink for two bytes swapped through a local:
// the local's copy goes where W can carry the byte past a copy that MOVFF makes without W.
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
using rewrite::kW;
// Z and N as WAndFlagsSetFirst reads them.
constexpr unsigned kZeroAndNegative = 4 | 16;
}  // namespace

uint32_t Pic18Rewrites::SwapsPastLocals(const CounterQuestion& local) {
    if (!isa_.code(Op::MovFF) || KeptAsItIs()) return 0;
    // A byte MOVWF and MOVFF reach alike without W: a RAM byte, or a pointer's indirect file other
    // than PLUSWn (which adds W to the pointer).
    const auto plainTarget = [&](uint16_t file) {
        if (file == registers_.wreg) return false;
        if (registers_.ThroughPointer(file)) return !registers_.AddsWToPointer(file);
        return file < kSpecialFrom;
    };
    // MOVF f,W (reads f into W) or MOVWF f, naming a file.
    const auto names = [&](uint32_t k, Op op) {
        const isa::InsnEntry& e = list_.entry(k);
        const OpForm form = FormOf(e.code).value_or(OpForm{Op::EmptySlot});
        return form.op == op && (op != Op::MovF || form.dest == Dest::W) && (e.flags & flag::LabelOperand) == 0 &&
               e.operand == e.fileAddress;
    };
    const auto copy = [&](uint32_t k) {
        return OpAt(k) == Op::MovFF && OpAt(k + 1) == Op::SecondWord &&
               list_.entry(k).operand == list_.entry(k).fileAddress;
    };
    uint32_t saved = 0;
    for (uint32_t i = 1; i + 5 <= list_.count(); ++i) {
        // MOVF a,W; MOVWF t; MOVF p,W; MOVWF q; MOVFF t,u
        if (!names(i, Op::MovF) || !names(i + 1, Op::MovWF) || !names(i + 2, Op::MovF) || !names(i + 3, Op::MovWF) ||
            !copy(i + 4))
            continue;
        const isa::InsnEntry& store = list_.entry(i + 1);
        const uint16_t a = list_.entry(i).fileAddress, t = store.fileAddress;
        const uint16_t p = list_.entry(i + 2).fileAddress, q = list_.entry(i + 3).fileAddress;
        const uint16_t u = list_.entry(i + 5).fileAddress;
        if (list_.entry(i + 4).fileAddress != t || t >= kAccessBelow || a == t || p == t || q == t || u == t) continue;
        // t: a local of this procedure alone, that nothing changes behind the code's back and whose
        // address nothing takes, so that only these entries see the copy.
        if ((store.flags & flag::IdentifierOperand) == 0 || !local(store.referenceType, t).privateToProcedure) continue;
        if (!plainTarget(p) || !plainTarget(q) || !plainTarget(u) || (u >= kAccessBelow && u < kSpecialFrom)) continue;
        if (!PlainEntries(i, i + 5) || ReadOnSomeWay(i + 6, t) || !WAndFlagsSetFirst(i + 6, kW | kZeroAndNegative))
            continue;
        // MOVF a,W; MOVFF p,q; MOVWF u: the same reads and writes in the same order, W left as a.
        constexpr uint16_t operandFlags = flag::ScratchOperand | flag::IdentifierOperand | flag::ScratchArea;
        isa::InsnEntry from = list_.entry(i + 2);
        from.code = list_.entry(i + 4).code;
        from.flags = static_cast<uint16_t>(from.flags & ~flag::BlockStart);
        isa::InsnEntry to = list_.entry(i + 5);
        const isa::InsnEntry& qStore = list_.entry(i + 3);
        to.fileAddress = to.operand = q;
        to.referenceType = qStore.referenceType;
        to.sourceLine = qStore.sourceLine;
        to.flags = static_cast<uint16_t>((to.flags & ~operandFlags) | (qStore.flags & operandFlags));
        isa::InsnEntry last = store;
        const isa::InsnEntry& uCopy = list_.entry(i + 5);
        last.fileAddress = last.operand = u;
        last.referenceType = uCopy.referenceType;
        last.sourceLine = list_.entry(i + 4).sourceLine;
        last.flags =
            static_cast<uint16_t>((last.flags & ~(operandFlags | flag::BlockStart)) | (uCopy.flags & operandFlags));
        list_.entry(i + 1) = from;
        list_.entry(i + 2) = to;
        list_.entry(i + 3) = last;
        list_.DeleteInsnRange(i + 4, i + 5);
        saved += 2;
    }
    return saved;
}

}  // namespace zul::compiler
