// The PIC18 rewrite of a rotation both ways of a bit test start with: it goes in front of the test.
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
}  // namespace

uint32_t Pic18Rewrites::HoistCarryRotation() {
    if (!isa_.code(Op::RLCF, Dest::F) || !isa_.code(Op::RRCF, Dest::F)) return 0;
    const uint16_t specialFrom = kSpecialFrom;  // ports and the other special registers stay out
    const uint16_t carry = registers_.statusCarryBit;
    const auto skipAt = [&](uint32_t i) {
        return i >= 1 && i <= list_.count() &&
               op_class::IsSkip(FormOf(list_.entry(i).code).value_or(OpForm{Op::EmptySlot}));
    };
    // Only labels that nothing names (a test's own way in) stand at the entry.
    const auto noWayIn = [&](uint32_t i) {
        for (const InsnList::LabelPlace& place : list_.labels())
            if (place.index == i && JumpsTo(place.label) != 0) return false;
        return true;
    };
    if (KeptAsItIs()) return 0;
    uint32_t saved = 0;
    for (uint32_t i = 2; i <= list_.count(); ++i) {
        const Op test = OpAt(i);
        if ((test != Op::BTFSC && test != Op::BTFSS) || skipAt(i - 1)) continue;
        const isa::InsnEntry bitTest = list_.entry(i);
        const uint16_t f = bitTest.fileAddress;
        const unsigned bit = bitTest.operand % 8;
        if ((bit != 7 && bit != 0) || f >= specialFrom || bitTest.operand / 8 != f) continue;
        const uint32_t w = JumpWidthAt(i + 1);
        if (w == 0) continue;
        const uint16_t elseLabel = list_.entry(i + 1).operand;
        const uint32_t a = i + 1 + w;  // the first way
        const uint32_t e = list_.LabelInsnIndex(elseLabel);
        if (e <= a || PlacesOf(elseLabel) != 1 || LabelsAt(e) != 1 || JumpsTo(elseLabel) != 1) continue;
        // The first way ends in a jump: it does not run on into the second.
        const uint32_t endJump = OpAt(e - 1) == Op::SecondWord ? e - 2 : e - 1;
        if (endJump <= a || JumpWidthAt(endJump) != e - endJump || skipAt(endJump - 1)) continue;
        // The rotation both ways start with: equal entries, the rotation of f last.
        const Op rotation = bit == 7 ? Op::RLCF : Op::RRCF;
        uint32_t n = 0;
        bool thenIntoW = false;
        for (uint32_t k = 0; a + k < endJump && e + k <= list_.count(); ++k) {
            const isa::InsnEntry& t = list_.entry(a + k);
            const isa::InsnEntry& x = list_.entry(e + k);
            if (!noWayIn(a + k) || (k != 0 && !noWayIn(e + k))) break;
            if (t.bank != bitTest.bank || x.bank != bitTest.bank) break;
            const std::optional<OpForm> tf = FormOf(t.code), xf = FormOf(x.code);
            if (!tf || !xf || t.fileAddress != x.fileAddress || t.operand != x.operand) break;
            if (xf->op == Op::BCF || xf->op == Op::BSF) {
                if (t.code != x.code || x.operand != carry) break;
                continue;
            }
            if ((xf->op != Op::RLCF && xf->op != Op::RRCF) || tf->op != xf->op || xf->dest != Dest::F) break;
            if (x.fileAddress >= specialFrom) break;
            if (x.fileAddress == f) {
                if (xf->op == rotation) n = k + 1;
                thenIntoW = tf->dest == Dest::W;
                break;
            }
            if (tf->dest != Dest::F) break;
        }
        if (n == 0) continue;
        // A first way that rotated f into W reads the rotated f instead; it must not read f again
        // before it stores W there.
        if (thenIntoW) {
            bool stored = false;
            for (uint32_t k = a + n; k < endJump && !stored; ++k) {
                const Op op = OpAt(k);
                if (!noWayIn(k)) break;
                if (op == Op::MovWF && list_.entry(k).fileAddress == f && !skipAt(k - 1)) stored = true;
                if (op != Op::MovLW && op != Op::XorLW && op != Op::AndLW && op != Op::IorLW && op != Op::AddLW &&
                    op != Op::SubLW)
                    break;
            }
            if (!stored) continue;
        }
        isa::InsnEntry movf = list_.entry(a + n - 1);
        movf.code = CodeOf(Op::MovF, Dest::W);
        std::vector<isa::InsnEntry> head;
        for (uint32_t k = 0; k < n; ++k) {
            head.push_back(list_.entry(e + k));
            head.back().flags = static_cast<uint16_t>(head.back().flags & ~flag::BlockStart);
            head.back().sourceLine = bitTest.sourceLine;  // part of the test now
        }
        head.front().flags = static_cast<uint16_t>(head.front().flags | (bitTest.flags & flag::BlockStart));
        isa::InsnEntry carryTest = bitTest;
        carryTest.operand = carry;
        carryTest.fileAddress = registers_.status;
        carryTest.flags = 0;
        carryTest.referenceType = 0;
        head.push_back(carryTest);
        for (uint32_t k = 0; k < w; ++k) {
            head.push_back(list_.entry(i + 1 + k));
            head.back().flags = static_cast<uint16_t>(head.back().flags & ~flag::BlockStart);
        }
        for (uint32_t k = 0; k < head.size(); ++k) list_.entry(i + k) = head[k];
        uint32_t second = e;
        if (thenIntoW) {
            list_.InsertInsn(a + n, movf);
            ++second;
        }
        list_.DeleteInsnRange(second, second + n - 1);
        saved += thenIntoW ? n - 1 : n;
        // The first way's jump now goes to the entry right after it when the second way was the rotation alone.
        const uint32_t jump = second - (e - endJump);
        const uint16_t join = list_.entry(jump).operand;
        if (list_.LabelInsnIndex(join) == second && PlacesOf(join) == 1 && LabelsAt(jump) == 0 && !skipAt(jump - 1)) {
            list_.DeleteInsnRange(jump, second - 1);
            saved += e - endJump;
            second = jump;
        }
        if (second <= list_.count())
            list_.entry(second).flags = static_cast<uint16_t>(list_.entry(second).flags | flag::BlockStart);
        i += n;
    }
    return saved;
}

}  // namespace zul::compiler
