// The flow questions of the word cores' whole-procedure rewrites.
#include "WordFlow.h"

#include "OpClasses.h"
#include "WordCoreOps.h"

#include <vector>

namespace zul::compiler {

using isa::Dest;
using isa::Op;
using isa::OpForm;
namespace flag = isa::InsnFlag;

// The order of the tests matters little, but the last one does: a jump counts as leaving only
// where its label is not found in this list, since a jump to a label inside is an ordinary way
// that its callers follow.
bool WordFlow::LeavesAt(uint32_t k) const {
    const Op op = OpAt(k);
    if (op == Op::Return || op == Op::RetLW || op == Op::RetFIE) return true;
    const isa::InsnEntry& e = list_.entry(k);
    return (op == Op::GotoLabel || op == Op::JumpLabel || op == Op::PagedGotoLabel) &&
           (e.flags & flag::LabelOperand) != 0 && (e.flags & flag::TargetReturns) != 0 &&
           (e.flags & flag::GotoCall) == 0 && list_.FindLabelInsn(e.operand) < 1;
}

// With 128-byte banks 0x75 and 0xF5 both reduce to 0x75 and answer true, while 0x25 and 0xA5
// reduce to 0x25, below 0x70, and answer false. STATUS at 3 and 0x83 answers false too, which is
// why NamesStatus compares on its own. For unequal addresses bankSize_ must not be 0.
bool WordFlow::SameByte(uint16_t one, uint16_t other) const {
    if (one == other) return true;
    const uint16_t a = one % bankSize_, b = other % bankSize_;
    // RAM every bank may share: 0x70..0x7F of the 14-bit core's banks, below 0x10 on the 12-bit core.
    return a == b && (bankSize_ >= 0x80 ? a >= 0x70 : a < 0x10);
}

bool WordFlow::NamesByte(uint32_t k) const { return !LabelledAt(k) && word_core::NamesFile(OpAt(k)); }

// Means something only where NamesByte holds: an operation without a destination that is no bit
// test falls through to true.
bool WordFlow::Writes(uint32_t k) const {
    const OpForm form = FormAt(k);
    if (form.op == Op::BTFSC || form.op == Op::BTFSS) return false;
    if (op_class::HasDestination(form.op)) return form.dest == Dest::F;
    return true;  // MOVWF, CLRF, BSF, BCF
}

bool WordFlow::CallAt(uint32_t k) const {
    const Op op = OpAt(k);
    return op == Op::Call || op == Op::CallLabel || (list_.entry(k).flags & flag::GotoCall) != 0;
}

// Walks the list with a stack of entries still to visit. One seen mark per entry is enough,
// because the question is the same wherever a way arrives, and it ends loops. An access through
// INDF is matched by INDF's own address, not by the byte it reaches, so a caller must deal with
// pointers itself, as DropStoresNothingReads does for scratch slots.
bool WordFlow::ByteReadOnSomeWay(uint32_t from, uint16_t file, bool exitReads, bool callsReach) const {
    std::vector<bool> seen(list_.count() + 2, false);
    std::vector<uint32_t> ways{from};
    while (!ways.empty()) {
        const uint32_t k = ways.back();
        ways.pop_back();
        if (k < 1) return true;
        if (k > list_.count()) {
            if (exitReads) return true;
            continue;  // the end of the procedure: its locals are free again
        }
        if (seen[k]) continue;
        seen[k] = true;
        const isa::InsnEntry& e = list_.entry(k);
        const Op op = OpAt(k);
        if (NamesByte(k) && SameByte(e.fileAddress, file)) {
            // Only a whole-byte store to exactly this address ends the way as written. INCF f,F or
            // BSF depends on the old value, and a MOVWF to 0xF5 when 0x75 is asked about only may
            // hit the same byte, so both answer true.
            if ((op == Op::MovWF || op == Op::ClrF) && e.fileAddress == file && e.operand == file) continue;  // written
            return true;
        }
        // Asked before LeavesAt and the jump tests, because a jump carrying GotoCall comes back
        // and must go on at k + 1 instead of being followed to its label. A call marked
        // AsmProcedureCall counts as a read whatever callsReach says.
        if (CallAt(k)) {
            // The procedure called comes back to the entry after the call.
            if (callsReach || (e.flags & flag::AsmProcedureCall) != 0) return true;
            ways.push_back(k + 1);
            continue;
        }
        if (LeavesAt(k)) {
            if (exitReads) return true;
            continue;
        }
        // A jump without a label, or another operation that ends straight code, has no successor
        // to look at, so the answer must be the cautious true.
        if (op_class::EndsStraightCode(op) && !(op_class::IsBranchOrJump(op) && LabelledAt(k))) return true;
        if (op == Op::PagedGotoLabel || op == Op::EmptySlot || op == Op::SecondWord) return true;
        // The second member of each pair is the state WordWAndFlagsSetFirst carries along; here it
        // stays 0 and is dropped.
        std::vector<std::pair<uint32_t, unsigned>> next;
        if (!PushWaysOn(k, LabelledAt(k), 0, next)) return true;
        for (const auto& way : next) ways.push_back(way.first);
    }
    return false;
}

// With 128-byte banks 0x83 leaves 3 and names STATUS. A bank size of 0 allows the exact address
// only.
bool WordFlow::NamesStatus(uint16_t file) const {
    return bankSize_ != 0 ? file % bankSize_ == registers_.status % bankSize_ : file == registers_.status;
}

namespace {
// A list of what is allowed, so an operation not named here, JumpLabel among them, stops a
// listedOnly walk with false.
bool ListedForFlags(Op op) {
    switch (op) {
    case Op::AddWF:
    case Op::SubWF:
    case Op::AndWF:
    case Op::IorWF:
    case Op::XorWF:
    case Op::AddLW:
    case Op::SubLW:
    case Op::AndLW:
    case Op::IorLW:
    case Op::XorLW:
    case Op::MovWF:
    case Op::Option:
    case Op::Tris:
    case Op::MovLW:
    case Op::MovPHW:
    case Op::MovPLW:
    case Op::ClrW:
    case Op::ClrF:
    case Op::IncF:
    case Op::DecF:
    case Op::MovF:
    case Op::ComF:
    case Op::RLF:
    case Op::RRF:
    case Op::SwapF:
    case Op::IncFSZ:
    case Op::DecFSZ:
    case Op::BTFSC:
    case Op::BTFSS:
    case Op::BCF:
    case Op::BSF:
    case Op::Nop:
    case Op::ClrWdt:
    case Op::GotoLabel:
    case Op::Return:
    case Op::RetLW:
    case Op::PagedGotoLabel:
        return true;
    default:
        return false;
    }
}
}  // namespace

// Each way carries the set of things not yet written. An entry that reads one of them fails the
// whole question; an entry that writes one takes it out, and a way with nothing left ends well.
// From kW | kFlags (39), MOVF t,W leaves C and DC (3) open, and a following ADDWF t,W closes them.
bool WordFlow::WordWAndFlagsSetFirst(uint32_t from, unsigned opened, FlagWays rules) const {
    opened &= kFlags | kW;
    if (opened == 0) return true;
    std::vector<std::pair<uint32_t, unsigned>> ways{{from, opened}};
    // A state is at most 39 (7 + 32), so one bit of a 64-bit word stands for each. An entry may be
    // met again with another state, since fewer open things ask a different question.
    std::vector<uint64_t> seen(list_.count() + 2, 0);  // per entry, the states met there
    unsigned steps = 0;
    while (!ways.empty()) {
        auto [k, open] = ways.back();
        ways.pop_back();
        // Running off either end answers false, unlike the end in ByteReadOnSomeWay. The step
        // limit bounds the work on long lists, and giving up also answers false, which only costs
        // a rewrite.
        if (k < 1 || k > list_.count() || ++steps > 4096) return false;
        if ((seen[k] >> open & 1u) != 0) continue;
        seen[k] |= uint64_t{1} << open;
        const isa::InsnEntry& e = list_.entry(k);
        const OpForm form = FormAt(k);
        const Op op = form.op;
        if (op == Op::EmptySlot || op == Op::SecondWord ||
            (e.flags & (flag::ModeWord | flag::DataWord | flag::GotoCall)) != 0)
            return false;
        if (rules.listedOnly && !ListedForFlags(op)) return false;
        const bool namesByte = NamesByte(k);
        const uint16_t f = e.fileAddress;
        // What it reads.
        bool readsW = false;
        switch (op) {
        case Op::MovWF:
        case Op::AddWF:
        case Op::AndWF:
        case Op::IorWF:
        case Op::XorWF:
        case Op::SubWF:
        case Op::AddLW:
        case Op::AndLW:
        case Op::IorLW:
        case Op::SubLW:
        case Op::XorLW:
        case Op::Tris:
        case Op::Option:
            readsW = true;
            break;
        default:
            break;
        }
        // Reads are judged before writes: ADDWF f,W both takes W and replaces it, so with W open
        // it must fail here before the writes below could close W.
        if (readsW && (open & kW) != 0) return false;
        unsigned readsFlags = 0;
        if (op == Op::RLF || op == Op::RRF) readsFlags |= kCarry;
        // A bit operand is file * 8 + bit, so testing Z has operand 26, and 26 % 8 = 2 gives the
        // mask 4, kZero. Any other operation naming STATUS touches several flags at once and is
        // not followed.
        if (namesByte && NamesStatus(f)) {
            if (op == Op::BTFSC || op == Op::BTFSS)
                readsFlags |= (1u << (e.operand % 8)) & kFlags;
            else if (op != Op::BCF && op != Op::BSF)
                return false;
        }
        if ((readsFlags & open) != 0) return false;
        if (op == Op::RetLW || LeavesAt(k)) {
            // RETLW writes W; the flags are free.
            if (!rules.mayLeave || (op != Op::RetLW && (open & kW) != 0)) return false;
            continue;
        }
        const bool labelJump = op == Op::GotoLabel || op == Op::JumpLabel;
        if (!labelJump && (op_class::EndsStraightCode(op) || op == Op::PagedGotoLabel || op == Op::Reset)) return false;
        // What it writes.
        if (op_class::WritesW(form)) open &= ~kW;
        // Only flags the operation surely sets are closed. INCF takes 7 to 3, leaving C and DC
        // open; MOVWF, SWAPF and DECFSZ close no flag.
        switch (op) {
        case Op::AddWF:
        case Op::SubWF:
        case Op::AddLW:
        case Op::SubLW:
            open &= ~kFlags;
            break;
        case Op::RLF:
        case Op::RRF:
            open &= ~kCarry;
            break;
        case Op::MovF:
        case Op::AndWF:
        case Op::IorWF:
        case Op::XorWF:
        case Op::ComF:
        case Op::IncF:
        case Op::DecF:
        case Op::AndLW:
        case Op::IorLW:
        case Op::XorLW:
        case Op::ClrF:
        case Op::ClrW:
            open &= ~kZero;
            break;
        case Op::BCF:
        case Op::BSF:
            // The mask with kFlags is needed: a bank selection on STATUS bit 5 gives 1 << 5 = 32,
            // the value of kW, and would otherwise close W without writing it.
            if (namesByte && NamesStatus(f)) open &= ~((1u << (e.operand % 8)) & kFlags);
            break;
        default:
            break;
        }
        if (open == 0) continue;
        if (!PushWaysOn(k, LabelledAt(k), open, ways)) return false;
    }
    return true;
}

}  // namespace zul::compiler
