// A whole-procedure rewrite of the PIC18 instruction sink: bytes given 0xFF through W take it in
// place with SETF where nothing reads W after.
#include "Pic18Rewrites.h"
#include "Pic18RewriteFacts.h"

#include "OpClasses.h"

namespace zul::compiler {

using isa::Op;
namespace flag = isa::InsnFlag;

namespace {
// SETF reads the byte before it writes it, so the special registers keep their stores of W.
using rewrite::kSpecialFrom;
using rewrite::kW;
}  // namespace

uint32_t Pic18Rewrites::OnesSetInPlace() {
    if (!isa_.code(Op::MovFF) || !isa_.code(Op::SetF) || KeptAsItIs()) return 0;
    uint32_t saved = 0;
    for (uint32_t i = 1; i + 1 <= list_.count(); ++i) {
        const isa::InsnEntry& literal = list_.entry(i);
        if (OpAt(i) != Op::MovLW || (literal.operand & 0xFF) != 0xFF || literal.referenceType != 0 ||
            (literal.flags & flag::LabelOperand) != 0)
            continue;
        // The stores of W that follow it.
        uint32_t last = i;
        while (last + 1 <= list_.count() && OpAt(last + 1) == Op::MovWF) {
            const isa::InsnEntry& store = list_.entry(last + 1);
            if (store.fileAddress >= kSpecialFrom || store.fileAddress == registers_.wreg ||
                store.operand != store.fileAddress || (store.flags & flag::LabelOperand) != 0 ||
                registers_.ThroughPointer(store.fileAddress))
                break;
            ++last;
        }
        if (last == i || !PlainEntries(i, last) || !WAndFlagsSetFirst(last + 1, kW)) continue;
        for (uint32_t k = i + 1; k <= last; ++k) list_.entry(k).code = CodeOf(Op::SetF);
        DropEntries(i, i);
        ++saved;
    }
    return saved;
}

}  // namespace zul::compiler
