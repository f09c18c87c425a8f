// A value chosen by a bit test, folded once the procedure is complete.
#include "TestedLoadFolding.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;
using isa::OpForm;
namespace flag = isa::InsnFlag;

uint32_t TestedLoadFolding::FoldTestedLoads() {
    uint32_t saved = 0;
    for (uint32_t i = 1; i <= list_.count(); ++i) {
        Op test = OpAt(i);
        // CPFSLT f skips the jump when f < W: where both ways then load W, the compare is made by
        // SUBWF f,W, whose carry is set when f >= W, and tested as BTFSC C.
        const bool compareSkip = test == Op::CpFSLt && registers_.statusCarryBit != kNoRegister;
        if (test != Op::BTFSC && test != Op::BTFSS && !compareSkip) continue;
        if (i > 1 && op_class::IsSkip(FormOf(list_.entry(i - 1).code).value_or(OpForm{Op::EmptySlot}))) continue;
        if (!compareSkip && registers_.wreg != kNoRegister && list_.entry(i).operand / 8 == registers_.wreg) continue;
        const uint32_t w1 = JumpWidthAt(i + 1);
        if (w1 == 0) continue;
        const uint32_t load0 = i + 1 + w1;
        if (OpAt(load0) != Op::MovLW) continue;
        const uint32_t w2 = JumpWidthAt(load0 + 1);
        if (w2 == 0) continue;
        const uint32_t load1 = load0 + 1 + w2;
        if (OpAt(load1) != Op::MovLW) continue;
        const uint16_t first = list_.entry(i + 1).operand;
        const uint16_t join = list_.entry(load0 + 1).operand;
        if (first == join || list_.LabelInsnIndex(first) != load1 || list_.LabelInsnIndex(join) != load1 + 1) continue;
        if (PlacesOf(first) != 1 || PlacesOf(join) != 1 || LabelsAt(load1) != 1 || JumpsTo(first) != 1) continue;
        // Nothing jumps into the sequence: the labels inside it (the false way's, at the first load)
        // are named by no jump.
        bool plain = true;
        for (uint32_t k = i; k <= load1 && plain; ++k)
            plain = (list_.entry(k).flags & (flag::ModeWord | flag::DataWord)) == 0;
        for (const InsnList::LabelPlace& place : list_.labels())
            if (place.index > i && place.index < load1 && (place.index != load0 || JumpsTo(place.label) != 0))
                plain = false;
        if (!plain) continue;
        isa::InsnEntry bitTest = list_.entry(i);
        // The labels left inside the new sequence (named by no jump now) go after it: the entries
        // after the subtraction are taken out and put back.
        const uint32_t subtraction = i;
        auto labelsAfter = [&](uint32_t last) {
            if (!compareSkip) return;
            std::vector<isa::InsnEntry> moved;
            for (uint32_t k = subtraction + 1; k <= last; ++k) moved.push_back(list_.entry(k));
            list_.DeleteInsnRange(subtraction + 1, last);
            for (size_t k = 0; k < moved.size(); ++k)
                list_.InsertInsn(subtraction + 1 + static_cast<uint32_t>(k), moved[k]);
        };
        if (compareSkip) {
            // At least five entries from the compare to the second load: room for the subtraction too.
            isa::InsnEntry subtract = bitTest;
            subtract.code = CodeOf(Op::SubWF, isa::Dest::W);
            list_.entry(i) = subtract;
            ++i;
            test = Op::BTFSC;
            bitTest = isa::InsnEntry{};
            bitTest.code = CodeOf(Op::BTFSC);
            bitTest.operand = registers_.statusCarryBit;
            bitTest.fileAddress = static_cast<uint16_t>(registers_.statusCarryBit / 8);
            bitTest.bank = subtract.bank;
            bitTest.sourceLine = subtract.sourceLine;
        }
        isa::InsnEntry zero = list_.entry(load0);
        isa::InsnEntry one = list_.entry(load1);
        zero.flags = static_cast<uint16_t>((zero.flags & ~flag::BlockStart) | (bitTest.flags & flag::BlockStart));
        zero.bank = bitTest.bank;
        one.flags = static_cast<uint16_t>(one.flags & ~flag::BlockStart);
        one.bank = bitTest.bank;
        isa::InsnEntry skip = bitTest;
        skip.flags = static_cast<uint16_t>(skip.flags & ~flag::BlockStart);
        list_.entry(i) = zero;
        // A 0 or 1 that is the carry itself: rotated into a cleared W (MOVLW 0; RLCF WREG,W).
        const bool carryValue = bitTest.operand == registers_.statusCarryBit &&
                                ((test == Op::BTFSC && zero.operand == 0 && one.operand == 1) ||
                                 (test == Op::BTFSS && zero.operand == 1 && one.operand == 0));
        if (carryValue && registers_.wreg != kNoRegister && isa_.code(Op::RLCF)) {
            isa::InsnEntry rotate = one;
            rotate.code = CodeOf(Op::RLCF, isa::Dest::W);
            rotate.operand = registers_.wreg;
            rotate.fileAddress = registers_.wreg;
            rotate.flags = 0;
            rotate.referenceType = 0;
            list_.entry(i).operand = 0;
            list_.entry(i + 1) = rotate;
            saved += load1 - (i + 1);
            list_.DeleteInsnRange(i + 2, load1);
            labelsAfter(i + 1);
            continue;
        }
        list_.entry(i + 1) = skip;
        list_.entry(i + 2) = one;
        saved += load1 - (i + 2);
        list_.DeleteInsnRange(i + 3, load1);
        labelsAfter(i + 2);
    }
    return saved;
}

}  // namespace zul::compiler
