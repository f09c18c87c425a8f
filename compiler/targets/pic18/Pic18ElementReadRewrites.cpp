// Whole-procedure rewrites of the PIC18 instruction sink for two-byte values read through FSR0: the
// high byte read first and the pointer walked back, and such a value copied through W and a scratch
// slot into two bytes.
#include "Pic18Rewrites.h"
#include "Pic18RewriteFacts.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;
using isa::OpForm;
namespace flag = isa::InsnFlag;

namespace {
using rewrite::kSpecialFrom;
using rewrite::kW;
// Z and N as WAndFlagsSetFirst reads them.
constexpr unsigned kZeroAndNegative = 4 | 16;
}  // namespace

uint32_t Pic18Rewrites::WordReadsStepBack() {
    if (!isa_.code(Op::MovFF) || KeptAsItIs()) return 0;
    const auto names = [&](uint32_t k, Op op, Dest dest, uint16_t file) {
        const isa::InsnEntry& e = list_.entry(k);
        return FormOf(e.code) == OpForm{op, dest} && e.fileAddress == file && (e.flags & flag::LabelOperand) == 0;
    };
    uint32_t saved = 0;
    for (uint32_t i = 1; i + 3 <= list_.count(); ++i) {
        // MOVFF PREINC0,t; MOVF POSTDEC0,F; MOVF INDF0,W
        if (OpAt(i) != Op::MovFF || OpAt(i + 1) != Op::SecondWord ||
            list_.entry(i).fileAddress != registers_.preIncrement || list_.entry(i).operand != registers_.preIncrement)
            continue;
        const uint16_t t = list_.entry(i + 1).fileAddress;
        if (t >= kSpecialFrom || !names(i + 2, Op::MovF, Dest::F, registers_.postDecrement) ||
            !names(i + 3, Op::MovF, Dest::W, registers_.indirect) || !PlainEntries(i, i + 3))
            continue;
        // MOVF POSTINC0,W; MOVFF POSTDEC0,t: W, Z and N from the low byte, FSR0 back where it was.
        isa::InsnEntry low = list_.entry(i + 3);
        low.fileAddress = low.operand = registers_.postIncrement;
        low.flags = static_cast<uint16_t>((low.flags & ~(flag::BlockStart | flag::PointerStep)) |
                                          (list_.entry(i).flags & flag::BlockStart));
        isa::InsnEntry high = list_.entry(i);
        high.fileAddress = high.operand = registers_.postDecrement;
        high.flags = static_cast<uint16_t>(high.flags & ~flag::BlockStart);
        const isa::InsnEntry to = list_.entry(i + 1);
        list_.entry(i) = low;
        list_.entry(i + 1) = high;
        list_.entry(i + 2) = to;
        list_.DeleteInsnRange(i + 3, i + 3);
        ++saved;
    }
    return saved;
}

uint32_t Pic18Rewrites::WordCopiesPastW() {
    if (!isa_.code(Op::MovFF) || KeptAsItIs()) return 0;
    const auto indirect = [&](uint16_t file) {
        return file == registers_.indirect || file == registers_.postIncrement || file == registers_.postDecrement ||
               file == registers_.preIncrement;
    };
    const auto copy = [&](uint32_t k) {
        return OpAt(k) == Op::MovFF && OpAt(k + 1) == Op::SecondWord &&
               list_.entry(k).operand == list_.entry(k).fileAddress;
    };
    // Whether no entry of the procedure calls, returns or jumps out of it.
    const auto staysInside = [&]() {
        for (uint32_t k = 1; k <= list_.count(); ++k) {
            const isa::InsnEntry& e = list_.entry(k);
            switch (OpAt(k)) {
            case Op::Call:
            case Op::CallFast:
            case Op::CallLabel:
            case Op::RCall:
            case Op::Return:
            case Op::ReturnFast:
            case Op::RetLW:
            case Op::RetFIE:
            case Op::RetFIEFast:
            case Op::TRet:
            case Op::PagedGotoLabel:
                return false;
            default:
                if ((e.flags & (flag::GotoCall | flag::AsmProcedureCall)) != 0) return false;
            }
        }
        return true;
    };
    uint32_t saved = 0;
    for (uint32_t i = 1; i + 5 <= list_.count(); ++i) {
        // MOVF s,W; MOVFF p,t; MOVWF x; MOVFF t,u
        const isa::InsnEntry& load = list_.entry(i);
        const isa::InsnEntry& store = list_.entry(i + 3);
        if (FormOf(load.code) != OpForm{Op::MovF, Dest::W} || !copy(i + 1) || OpAt(i + 3) != Op::MovWF || !copy(i + 4))
            continue;
        const uint16_t s = load.fileAddress, p = list_.entry(i + 1).fileAddress, t = list_.entry(i + 2).fileAddress;
        const uint16_t x = store.fileAddress, u = list_.entry(i + 5).fileAddress;
        if (((load.flags | store.flags) & flag::LabelOperand) != 0 || load.operand != s || store.operand != x) continue;
        // s and p the bytes of one value behind FSR0 (or ordinary bytes); t a scratch slot that only
        // carries p's byte; x and u ordinary bytes apart from everything else.
        if ((s >= kSpecialFrom && !indirect(s)) || (p >= kSpecialFrom && !indirect(p)) || x >= kSpecialFrom ||
            u >= kSpecialFrom || t >= kSpecialFrom || list_.entry(i + 4).fileAddress != t)
            continue;
        // A scratch byte of the compiler's area may carry a value into a call or out of the
        // procedure: only where the procedure neither calls nor returns.
        const uint16_t slotFlags = list_.entry(i + 2).flags;
        if ((slotFlags & flag::ScratchOperand) == 0 && ((slotFlags & flag::ScratchArea) == 0 || !staysInside()))
            continue;
        if (x == u || x == t || u == t || x == p || x == s || u == s || u == p || t == s || t == p) continue;
        if (!PlainEntries(i, i + 5) || ReadOnSomeWay(i + 6, t) || !WAndFlagsSetFirst(i + 6, kW | kZeroAndNegative))
            continue;
        // MOVFF s,x; MOVFF p,u.
        isa::InsnEntry first = list_.entry(i + 1);
        isa::InsnEntry firstTo = list_.entry(i + 5);
        constexpr uint16_t operandFlags = flag::ScratchOperand | flag::IdentifierOperand | flag::ScratchArea;
        first.fileAddress = first.operand = s;
        first.referenceType = load.referenceType;
        first.flags = static_cast<uint16_t>((first.flags & ~(operandFlags | flag::BlockStart)) |
                                            (load.flags & (operandFlags | flag::BlockStart)));
        firstTo.fileAddress = firstTo.operand = x;
        firstTo.referenceType = store.referenceType;
        firstTo.flags = static_cast<uint16_t>((firstTo.flags & ~operandFlags) | (store.flags & operandFlags));
        isa::InsnEntry second = list_.entry(i + 1);
        second.flags = static_cast<uint16_t>(second.flags & ~flag::BlockStart);
        const isa::InsnEntry secondTo = list_.entry(i + 5);
        list_.entry(i) = first;
        list_.entry(i + 1) = firstTo;
        list_.entry(i + 2) = second;
        list_.entry(i + 3) = secondTo;
        list_.DeleteInsnRange(i + 4, i + 5);
        saved += 2;
    }
    return saved;
}

}  // namespace zul::compiler
