// A whole-procedure rewrite of the PIC18 instruction sink: a local variable whose last value is
// copied into another byte is kept in that byte from the start, and the copy goes.
#include "Pic18Rewrites.h"
#include "Pic18RewriteFacts.h"

#include "OpClasses.h"

#include <vector>

namespace zul::compiler {

using isa::Op;
using isa::OpForm;
namespace flag = isa::InsnFlag;

namespace {
using rewrite::kAccessBelow;
// The bits of an entry's flags that say what its operand refers to.
}  // namespace

uint32_t Pic18Rewrites::LocalsKeptInTheirCopies(const LocalQuestion& local) {
    if (!isa_.code(Op::MovFF) || window_.size != 0 || KeptAsItIs()) return 0;
    // The procedure calls nothing, reads and writes nothing through a pointer and jumps only to its
    // labels: then only its own entries see the bytes it names.
    for (uint32_t k = 1; k <= list_.count(); ++k) {
        const isa::InsnEntry& e = list_.entry(k);
        const Op op = OpAt(k);
        if ((e.flags & (flag::GotoCall | flag::AsmProcedureCall)) != 0) return 0;
        switch (op) {
        case Op::Call:
        case Op::CallFast:
        case Op::CallLabel:
        case Op::RCall:
        case Op::PagedGotoLabel:
        case Op::Push:
        case Op::Pop:
        case Op::Trap:
        case Op::TRet:
        case Op::EmptySlot:
            return 0;
        case Op::Goto:
        case Op::BRA:
            if (!LabelledAt(k)) return 0;
            break;
        default:
            break;
        }
        if (op_class::IsConditionalBranch(op) && !LabelledAt(k)) return 0;
        if (registers_.ThroughPointer(e.fileAddress) && !LabelledAt(k) &&
            (!op_class::HasNoFileOperand(op) || op == Op::SecondWord))
            return 0;
    }
    // Whether entry k names the file as a data byte (MOVFF's second word names its destination).
    const auto names = [&](uint32_t k, uint16_t file) {
        const isa::InsnEntry& e = list_.entry(k);
        const Op op = OpAt(k);
        if (op == Op::SecondWord) return k > 1 && OpAt(k - 1) == Op::MovFF && e.fileAddress == file;
        return !LabelledAt(k) && !op_class::HasNoFileOperand(op) && e.fileAddress == file;
    };
    const auto plainByte = [&](uint16_t file) {
        return file < kAccessBelow && file != registers_.wreg && !InScratchArea(file);
    };
    uint32_t saved = 0;
    for (uint32_t i = 1; i + 1 <= list_.count(); ++i) {
        if (OpAt(i) != Op::MovFF || WidthAt(i) != 2) continue;
        const isa::InsnEntry& copy = list_.entry(i);
        const isa::InsnEntry& into = list_.entry(i + 1);
        const uint16_t a = copy.fileAddress, g = into.fileAddress;
        if (a == g || copy.operand != a || into.operand != g || !plainByte(a) || !plainByte(g)) continue;
        if ((copy.flags & flag::IdentifierOperand) == 0 || !local(copy.referenceType, a)) continue;
        if (LabelsAt(i + 1) != 0 || (i > 1 && op_class::IsSkip(FormOf(list_.entry(i - 1).code).value_or(OpForm{}))))
            continue;
        if (ReadOnSomeWay(i + 2, a)) continue;
        // Every other entry naming a or g: g only at the copy; each naming of a a plain file or bit
        // operand that can take g's address in its place.
        bool fits = true;
        std::vector<uint32_t> naming;
        for (uint32_t k = 1; k <= list_.count() && fits; ++k) {
            if (k == i || k == i + 1) continue;
            if (names(k, g)) fits = false;
            if (!names(k, a)) continue;
            const isa::InsnEntry& e = list_.entry(k);
            const Op op = OpAt(k);
            if (op_class::IsBitOperation(op) ? e.operand / 8 != a : e.operand != a) fits = false;
            naming.push_back(k);
        }
        if (!fits) continue;
        // Every way from an entry naming a reaches the copy before it leaves the procedure (a way that
        // never leaves it keeps g from every eye).
        std::vector<uint32_t> ways;
        for (const uint32_t k : naming) ways.push_back(OpAt(k) == Op::SecondWord ? k - 1 : k);
        std::vector<bool> seen(list_.count() + 2, false);
        while (!ways.empty() && fits) {
            const uint32_t k = ways.back();
            ways.pop_back();
            if (k == i) continue;
            if (k < 1 || k > list_.count()) {
                fits = false;
                break;
            }
            if (seen[k]) continue;
            seen[k] = true;
            const Op op = OpAt(k);
            const bool jump = op_class::IsUnconditionalJump(op) || op_class::IsConditionalBranch(op);
            if ((!jump && op_class::EndsStraightCode(op)) || op == Op::Reset || op == Op::SecondWord) {
                fits = false;
                break;
            }
            std::vector<std::pair<uint32_t, unsigned>> next;
            if (!PushWaysOn(k, LabelledAt(k), 0, next)) fits = false;
            for (const auto& way : next) ways.push_back(way.first);
        }
        if (!fits) continue;
        NameAs(naming, i + 1);
        DropEntries(i, i + 1);
        saved += 2;
        --i;
    }
    return saved;
}

}  // namespace zul::compiler
