// Whole-procedure rewrites of the PIC18 instruction sink for sums stored back into one of their
// own operands: the halved word plus another word made in place.
#include "Pic18Rewrites.h"

#include "OpClasses.h"
#include "Pic18RewriteFacts.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;
namespace flag = isa::InsnFlag;

namespace {
using rewrite::kSpecialFrom;
using rewrite::kW;
}  // namespace

uint32_t Pic18Rewrites::HalvedSumsInPlace() {
    if (!isa_.code(Op::MovFF) || registers_.statusCarryBit == kNoRegister || KeptAsItIs()) return 0;
    uint32_t saved = 0;
    const auto is = [&](uint32_t k, Op op, Dest dest) {
        const std::optional<isa::OpForm> form = FormOf(list_.entry(k).code);
        const bool hasDest = op == Op::RRCF || op == Op::MovF || op == Op::AddWF || op == Op::AddWFC;
        return form && form->op == op && (!hasDest || form->dest == dest);
    };
    const auto file = [&](uint32_t k) { return list_.entry(k).fileAddress; };
    const auto plain = [&](uint32_t k) {
        const isa::InsnEntry& e = list_.entry(k);
        return e.fileAddress < kSpecialFrom && e.fileAddress != registers_.wreg && (e.flags & flag::LabelOperand) == 0;
    };
    const auto scratch = [&](uint32_t k) { return (list_.entry(k).flags & flag::ScratchOperand) != 0; };
    for (uint32_t i = 1; i + 10 <= list_.count(); ++i) {
        // BCF C; RRCF a1,W; MOVWF t1; RRCF a0,W; MOVWF t0; MOVF b0,W; ADDWF t0,W; MOVWF a0;
        // MOVF b1,W; ADDWFC t1,W; MOVWF a1
        const isa::InsnEntry& clear = list_.entry(i);
        if (!is(i, Op::BCF, Dest::F) || clear.fileAddress != registers_.status ||
            clear.operand != registers_.statusCarryBit)
            continue;
        if (!is(i + 1, Op::RRCF, Dest::W) || !is(i + 2, Op::MovWF, Dest::F) || !is(i + 3, Op::RRCF, Dest::W) ||
            !is(i + 4, Op::MovWF, Dest::F) || !is(i + 5, Op::MovF, Dest::W) || !is(i + 6, Op::AddWF, Dest::W) ||
            !is(i + 7, Op::MovWF, Dest::F) || !is(i + 8, Op::MovF, Dest::W) || !is(i + 9, Op::AddWFC, Dest::W) ||
            !is(i + 10, Op::MovWF, Dest::F))
            continue;
        bool ordinary = true;
        for (uint32_t k = i + 1; k <= i + 10; ++k) ordinary = ordinary && plain(k);
        if (!ordinary) continue;
        const uint16_t a1 = file(i + 1), t1 = file(i + 2), a0 = file(i + 3), t0 = file(i + 4), b0 = file(i + 5),
                       b1 = file(i + 8);
        if (file(i + 10) != a1 || file(i + 7) != a0 || file(i + 6) != t0 || file(i + 9) != t1 || a0 == a1 || t0 == t1 ||
            !scratch(i + 2) || !scratch(i + 4))
            continue;
        const auto distinct = [&](uint16_t f) { return f != a0 && f != a1 && f != t0 && f != t1; };
        if (!distinct(b0) || !distinct(b1) || a0 == t0 || a0 == t1 || a1 == t0 || a1 == t1) continue;
        if (!PlainEntries(i, i + 10) || ReadOnSomeWay(i + 11, t0) || ReadOnSomeWay(i + 11, t1) ||
            !WAndFlagsSetFirst(i + 11, kW))
            continue;
        // BCF C; RRCF a1,F; RRCF a0,F; MOVF b0,W; ADDWF a0,F; MOVF b1,W; ADDWFC a1,F: the same sum
        // and flags; W ends holding b1.
        const auto inPlace = [&](uint32_t k, Op op) {
            isa::InsnEntry e = list_.entry(k);
            e.code = CodeOf(op, Dest::F);
            return e;
        };
        const isa::InsnEntry high = inPlace(i + 1, Op::RRCF), low = inPlace(i + 3, Op::RRCF);
        const isa::InsnEntry loadLow = list_.entry(i + 5), addLow = inPlace(i + 7, Op::AddWF);
        const isa::InsnEntry loadHigh = list_.entry(i + 8), addHigh = inPlace(i + 10, Op::AddWFC);
        list_.entry(i + 1) = high;
        list_.entry(i + 2) = low;
        list_.entry(i + 3) = loadLow;
        list_.entry(i + 4) = addLow;
        list_.entry(i + 5) = loadHigh;
        list_.entry(i + 6) = addHigh;
        list_.DeleteInsnRange(i + 7, i + 10);
        saved += 4;
    }
    return saved;
}

}  // namespace zul::compiler
