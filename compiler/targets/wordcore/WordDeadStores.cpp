// Stores that nothing reads, dropped on the 14-bit and 12-bit cores.
#include "WordDeadStores.h"

#include "OpClasses.h"

namespace zul::compiler {

using isa::Op;
namespace flag = isa::InsnFlag;

uint32_t WordDeadStores::DropStoresNothingReads(const LocalQuestion& local) {
    if (bankSize_ == 0 || settings_.absoluteAddresses || KeptAsItIs()) return 0;
    // A procedure that reaches bytes through a pointer (INDF) keeps its stores into scratch slots (a
    // pointer could hold a slot's address; never a local's, whose address nothing takes).
    bool pointer = false;
    for (uint32_t k = 1; k <= list_.count(); ++k) {
        if ((list_.entry(k).flags & flag::AsmProcedureCall) != 0) return 0;
        if (NamesByte(k) && list_.entry(k).fileAddress % bankSize_ == registers_.indirect % bankSize_) pointer = true;
    }
    const uint16_t generalFrom = bankSize_ >= 0x80 ? 0x20 : 0x10;
    uint32_t saved = 0;
    for (uint32_t k = list_.count(); k >= 1; --k) {
        const isa::InsnEntry& e = list_.entry(k);
        const Op op = OpAt(k);
        if ((op != Op::MovWF && op != Op::ClrF) || e.operand != e.fileAddress || LabelledAt(k)) continue;
        if ((e.flags & (flag::ModeWord | flag::DataWord)) != 0) continue;
        if (k > 1 && op_class::IsSkip(FormAt(k - 1))) continue;
        const uint16_t f = e.fileAddress;
        if (f % bankSize_ < generalFrom) continue;
        const bool slot = (e.flags & (flag::ScratchOperand | flag::ScratchArea)) != 0;
        if (slot && pointer) continue;
        const bool ownLocal = !slot && (e.flags & flag::IdentifierOperand) != 0 && local(e.referenceType, f);
        if (!slot && !ownLocal) continue;
        if (ByteReadOnSomeWay(k + 1, f, slot, slot)) continue;
        if (op == Op::ClrF && !WordWAndFlagsSetFirst(k + 1, kZero)) continue;
        DropEntries(k, k);
        ++saved;
    }
    return saved;
}

}  // namespace zul::compiler
