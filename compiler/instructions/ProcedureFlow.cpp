// The flow questions over a complete procedure's instruction list.
#include "ProcedureFlow.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;
using isa::OpForm;
namespace flag = isa::InsnFlag;

// The counts are only meaningful once FirstTestPasses holds; then each kind gives 1 to 255, which
// fits the byte counter CountDown loads. With `first` above `limit`, UpToLimit would wrap to a
// huge number.
uint32_t CountingLoop::Trips() const {
    switch (kind) {
    case Kind::UpToLimit:
        // The limit itself is still a trip: from 0 with limit 9 the loop runs 9 - 0 + 1 = 10
        // times.
        return uint32_t{limit} - first + 1u;
    case Kind::UpToValue:
        // The mask follows the byte counter through its wrap: from 250 until it equals 4, the
        // difference is -246, and its low byte is 10 trips.
        return (uint32_t{limit} - first) & 0xFFu;
    case Kind::DownToZero:
        return first;
    }
    return 0;
}

bool CountingLoop::FirstTestPasses() const {
    switch (kind) {
    case Kind::UpToLimit:
        // A limit of 0xFF is refused although the test would pass: a byte never gets above 255, so
        // such a loop never ends, and from 0 its count of 256 would not fit a byte.
        return first <= limit && limit != 0xFF;
    case Kind::UpToValue:
        return first != limit;
    case Kind::DownToZero:
        return first != 0;
    }
    return false;
}

// Only references are kept, so the sink must outlive this object, and an edit made through the
// list is seen at once by the next question asked.
ProcedureFlow::ProcedureFlow(InstructionSink& sink)
    : sink_(sink),
      list_(sink.list()),
      isa_(sink.isa()),
      registers_(sink.registers()),
      window_(sink.window()),
      settings_(sink.settings()) {}

OpForm ProcedureFlow::FormAt(uint32_t i) const {
    // Entries count from 1. Index 0, an index past the end and a code without a known form all
    // come out as EmptySlot, so callers may look one entry beyond either end without a check of
    // their own.
    return i >= 1 && i <= list_.count() ? FormOf(list_.entry(i).code).value_or(OpForm{Op::EmptySlot})
                                        : OpForm{Op::EmptySlot};
}

Op ProcedureFlow::OpAt(uint32_t i) const { return FormAt(i).op; }

uint32_t ProcedureFlow::WidthAt(uint32_t i) const {
    // The second word must really be there: a two-word code at the end of the list, or one
    // followed by something else, counts as 1.
    return i < list_.count() && isa_.isTwoWord(list_.entry(i).code) && OpAt(i + 1) == Op::SecondWord ? 2u : 1u;
}

// Adds to `ways` without emptying it, and may add an index past the end, which the caller has to
// check when it takes it off. Calls and returns get no case of their own here and simply go on to
// the next entry, so a caller for whom they end a way must stop before asking.
bool ProcedureFlow::PushWaysOn(uint32_t k, bool labelled, unsigned state,
                               std::vector<std::pair<uint32_t, unsigned>>& ways) const {
    const isa::InsnEntry& e = list_.entry(k);
    const OpForm form = FormOf(e.code).value_or(OpForm{Op::EmptySlot});
    const Op op = form.op;
    if (op == Op::GotoLabel || op == Op::JumpLabel || op == Op::RelJumpLabel || op == Op::BRA || op == Op::Goto ||
        op_class::IsConditionalBranch(op)) {
        // Only a label placed in this list can be followed. A jump with a bare address gets -1 and
        // so answers false, with nothing pushed.
        const int64_t t = labelled ? list_.FindLabelInsn(e.operand) : -1;
        if (t < 1) return false;
        ways.push_back({static_cast<uint32_t>(t), state});
        if (op_class::IsConditionalBranch(op)) ways.push_back({k + WidthAt(k), state});
        return true;
    }
    if (op_class::IsSkip(form)) {
        // A skip passes over a whole instruction, not one entry: with the skip at 5 and a two-word
        // instruction at 6 and 7, the ways go on at 6 and at 8.
        const uint32_t next = k + WidthAt(k);
        ways.push_back({next, state});
        if (next <= list_.count()) ways.push_back({next + WidthAt(next), state});
        return true;
    }
    ways.push_back({k + WidthAt(k), state});
    return true;
}

uint32_t ProcedureFlow::JumpWidthAt(uint32_t i) const {
    const Op op = OpAt(i);
    if (op != Op::JumpLabel && op != Op::GotoLabel) return 0;
    if (!isa_.isTwoWord(list_.entry(i).code)) return 1;
    // A two-word jump without its second word answers 0, as if no jump were there, so no pass
    // takes half a jump for a whole one.
    return OpAt(i + 1) == Op::SecondWord ? 2 : 0;
}

unsigned ProcedureFlow::LabelsAt(uint32_t i) const {
    unsigned n = 0;
    for (const InsnList::LabelPlace& place : list_.labels())
        if (place.index == i) ++n;
    return n;
}

unsigned ProcedureFlow::PlacesOf(uint16_t label) const {
    unsigned n = 0;
    for (const InsnList::LabelPlace& place : list_.labels())
        if (place.label == label) ++n;
    return n;
}

// Either field may hold the label, so both are compared, and LabelledAt comes first because a file
// address or a literal may happen to equal a label's number.
bool ProcedureFlow::NamesLabel(uint32_t k, uint16_t label) const {
    const isa::InsnEntry& e = list_.entry(k);
    return LabelledAt(k) && (e.operand == label || e.fileAddress == label);
}

// The listed operations carry a label whatever their flags say. Others, the conditional branches
// and BRA among them, count only when flagged LabelOperand.
bool ProcedureFlow::LabelledAt(uint32_t k) const {
    switch (OpAt(k)) {
    case Op::CallLabel:
    case Op::GotoLabel:
    case Op::JumpLabel:
    case Op::RelJumpLabel:
    case Op::PagedGotoLabel:
    case Op::MovPHW:
    case Op::MovPLW:
    case Op::MovPUW:
    case Op::DataLabel:
        return true;
    default:
        return (list_.entry(k).flags & flag::LabelOperand) != 0;
    }
}

// Calls, loads of a label's address and data entries count along with jumps, so 0 means that no
// entry of this list refers to the label at all.
unsigned ProcedureFlow::JumpsTo(uint16_t label) const {
    unsigned n = 0;
    for (uint32_t k = 1; k <= list_.count(); ++k)
        if (NamesLabel(k, label)) ++n;
    return n;
}

bool ProcedureFlow::NamedLabelAt(uint32_t k) const {
    for (const InsnList::LabelPlace& place : list_.labels())
        if (place.index == k && JumpsTo(place.label) != 0) return true;
    return false;
}

uint32_t ProcedureFlow::OnlyJumpTo(uint32_t k) const {
    uint32_t from = 0;
    for (const InsnList::LabelPlace& place : list_.labels()) {
        if (place.index != k) continue;
        for (uint32_t j = 1; j <= list_.count(); ++j) {
            if (!NamesLabel(j, place.label)) continue;
            // Several labels may lie at one entry. The same entry naming two of them is still a
            // single origin; a second, different entry makes the answer 0.
            if (from != 0 && from != j) return 0;
            from = j;
        }
    }
    return from;
}

// Only the second run is checked against the end of the list; the caller must give a first run
// that lies inside it.
bool ProcedureFlow::RepeatsEntries(uint32_t first, uint32_t again, uint32_t n) const {
    if (again + n - 1 > list_.count()) return false;
    for (uint32_t d = 0; d < n; ++d) {
        const isa::InsnEntry& a = list_.entry(first + d);
        const isa::InsnEntry& b = list_.entry(again + d);
        // The mode and data flags are tested on one side only, since the flag comparison before it
        // has already made both sides equal. A label after the first entry is refused because a
        // way could then enter the repeat in its middle.
        if (a.code != b.code || a.operand != b.operand || a.fileAddress != b.fileAddress || a.bank != b.bank ||
            a.referenceType != b.referenceType || ((a.flags ^ b.flags) & ~flag::BlockStart) != 0 ||
            (b.flags & (flag::ModeWord | flag::DataWord)) != 0 || (d != 0 && LabelsAt(again + d) != 0))
            return false;
    }
    return true;
}

// Only the entry's low byte is compared, so a `value` above 255 never matches.
bool ProcedureFlow::LiteralAt(uint32_t k, uint16_t value) const {
    const isa::InsnEntry& e = list_.entry(k);
    return OpAt(k) == Op::MovLW && (e.operand & 0xFF) == value && e.referenceType == 0 &&
           (e.flags & flag::LabelOperand) == 0;
}

// The bank, file address and reference come from `like`; only the operation and operand are given.
// The block start belongs to the place in the list and not to the instruction, so it is taken from
// the old entry k.
void ProcedureFlow::RewriteLike(uint32_t k, const isa::InsnEntry& like, Op op, Dest dest, uint16_t operand) {
    isa::InsnEntry e = like;
    e.code = CodeOf(op, dest);
    e.operand = operand;
    e.flags = static_cast<uint16_t>((like.flags & ~flag::BlockStart) | (list_.entry(k).flags & flag::BlockStart));
    list_.entry(k) = e;
}

void ProcedureFlow::NameAs(const std::vector<uint32_t>& naming, uint32_t like) {
    // How an entry names its byte: a scratch slot, a variable, the scratch area.
    constexpr uint16_t kReferenceBits = flag::ScratchOperand | flag::IdentifierOperand | flag::ScratchArea;
    // The naming is copied out before the loop, so the result does not change if `like` is itself
    // among the entries rewritten.
    const uint16_t g = list_.entry(like).fileAddress;
    const uint16_t referenceFlags = static_cast<uint16_t>(list_.entry(like).flags & kReferenceBits);
    const uint16_t referenceType = list_.entry(like).referenceType;
    for (const uint32_t k : naming) {
        isa::InsnEntry& e = list_.entry(k);
        // A bit operation's operand is file * 8 + bit. Renaming bit 3 to file 32 gives 32 * 8 + 3
        // = 259, from which 259 / 8 and 259 % 8 give back the file and the bit.
        e.operand = static_cast<uint16_t>(op_class::IsBitOperation(OpAt(k)) ? g * 8 + e.operand % 8 : g);
        e.fileAddress = g;
        e.flags = static_cast<uint16_t>((e.flags & ~kReferenceBits) | referenceFlags);
        e.referenceType = referenceType;
    }
}

void ProcedureFlow::DropEntries(uint32_t first, uint32_t last) {
    // Read before the deletion, after which `first` is the index of another entry.
    const bool start = (list_.entry(first).flags & flag::BlockStart) != 0;
    list_.DeleteInsnRange(first, last);
    if (start && first <= list_.count()) list_.entry(first).flags |= flag::BlockStart;
}

// Looks at labels after the test's first entry up to the jump back. Those in the body may be named
// only from inside the loop. One at the jump back may not be named at all, since a way arriving
// there has missed the step and, after CountDown, would go round without counting. Labels at the
// test's first entry are not examined here.
bool ProcedureFlow::LoopEnclosed(const CountingLoop& loop) const {
    for (const InsnList::LabelPlace& place : list_.labels()) {
        if (place.index <= loop.test || place.index > loop.back) continue;
        for (uint32_t k = 1; k <= list_.count(); ++k)
            if (NamesLabel(k, place.label) && (place.index == loop.back || k < loop.test || k >= loop.exit))
                return false;
    }
    return true;
}

// The indexes in `loop` describe the list before this edit and are not updated, so they must not
// be used for the moved parts afterwards. The skip has to be BTFSS or BTFSC, with the jump to the
// exit right after it.
uint32_t ProcedureFlow::MoveTestToBottom(const CountingLoop& loop, uint16_t bodyLabel) {
    std::vector<isa::InsnEntry> moved;
    for (uint32_t k = loop.test; k <= loop.testEnd; ++k) moved.push_back(list_.entry(k));
    moved[0].flags = static_cast<uint16_t>(moved[0].flags & ~flag::BlockStart);
    isa::InsnEntry& skip = moved[loop.skip - loop.test];
    // The old skip passed over the jump to the exit while the loop went on. The jump now leads
    // back to the body, so the skip must pass over it when the loop ends.
    skip.code = CodeOf(OpAt(loop.skip) == Op::BTFSS ? Op::BTFSC : Op::BTFSS);
    isa::InsnEntry& jump = moved[loop.skip + 1 - loop.test];
    jump.operand = jump.fileAddress = bodyLabel;
    const uint32_t backWidth = loop.exit - loop.back;
    const bool backStart = (list_.entry(loop.back).flags & flag::BlockStart) != 0;
    for (uint32_t k = 0; k < moved.size(); ++k) {
        // The first moved entries overwrite the old jump, which keeps the labels placed there on
        // the start of the test; the rest are inserted behind them.
        if (k < backWidth)
            list_.entry(loop.back + k) = moved[k];
        else
            list_.InsertInsn(loop.back + k, moved[k]);
    }
    if (backStart) list_.entry(loop.back).flags |= flag::BlockStart;
    // The old test goes last: it lies before `loop.back`, so deleting it earlier would shift the
    // place the copy is written to. With a test of 4 entries and a jump of 1, 3 are inserted and 4
    // deleted, which saves 1.
    list_.DeleteInsnRange(loop.test, loop.testEnd);
    return backWidth;
}

// A loop from 0 to limit 9 now starts at 10 and ends at 0. The body sees 10 down to 1 in place of
// 0 to 9, so a loop that counted up qualifies only if neither its body nor the code after it needs
// the counter's value.
uint32_t ProcedureFlow::CountDown(const CountingLoop& loop, uint16_t bodyLabel) {
    isa::InsnEntry& back = list_.entry(loop.back);
    // The jump and the step are changed before the test is deleted, because both lie behind it and
    // their indexes shift then. The start lies before the test and can be edited afterwards.
    back.operand = back.fileAddress = bodyLabel;
    list_.entry(loop.step).code = CodeOf(Op::DecFSZ, Dest::F);
    uint32_t saved = loop.testEnd - loop.test + 1;
    list_.DeleteInsnRange(loop.test, loop.testEnd);
    // A loop that already counted down starts at its number of trips, so its start stays as it is.
    if (loop.kind == CountingLoop::Kind::DownToZero) return saved;
    // The counter starts at the number of trips.
    isa::InsnEntry literal = list_.entry(loop.init);
    literal.code = CodeOf(Op::MovLW);
    literal.operand = literal.fileAddress = static_cast<uint16_t>(loop.Trips());
    literal.referenceType = 0;
    // Reference and label flags go, so that the literal is a plain number that nothing resolves
    // again later.
    literal.flags = static_cast<uint16_t>(literal.flags & flag::BlockStart);
    // CLRF is one entry and has to become MOVLW and MOVWF, which costs one of the saved words.
    // Unlike CLRF, the pair also changes W. In the other form the MOVWF is already there and only
    // the literal changes.
    if (OpAt(loop.init) == Op::ClrF) {
        isa::InsnEntry store = list_.entry(loop.init);
        store.code = CodeOf(Op::MovWF);
        store.flags = static_cast<uint16_t>(store.flags & ~flag::BlockStart);
        list_.entry(loop.init) = literal;
        list_.InsertInsn(loop.init + 1, store);
        --saved;
    } else {
        list_.entry(loop.init) = literal;
    }
    return saved;
}

bool ProcedureFlow::KeptAsItIs() const {
    for (uint32_t k = 1; k <= list_.count(); ++k) {
        const isa::InsnEntry& e = list_.entry(k);
        if ((e.flags & (flag::ModeWord | flag::DataWord)) != 0) return true;
        // On the word cores (no W file) a literal or a jump's address may equal PCL's address.
        const Op op = OpAt(k);
        if (registers_.wreg == kNoRegister && (op_class::HasNoFileOperand(op) || op == Op::Goto)) continue;
        // Any entry naming PCL counts, a read as well as a write. Entries with a label are left
        // out because their address field may hold a label's number.
        if (e.fileAddress == registers_.pcl && !LabelledAt(k) && op != Op::SecondWord) return true;
    }
    return false;
}

bool ProcedureFlow::ReturnJumpAt(uint32_t k) const {
    const isa::InsnEntry& e = list_.entry(k);
    const Op op = OpAt(k);
    // A GotoCall jump enters another procedure and comes back, so it does not end this one. A
    // label found in the list makes it an ordinary jump inside the procedure.
    return (op == Op::JumpLabel || op == Op::GotoLabel) && (e.flags & flag::LabelOperand) != 0 &&
           (e.flags & flag::TargetReturns) != 0 && (e.flags & flag::GotoCall) == 0 &&
           list_.FindLabelInsn(e.operand) < 1;
}

// Walks the ways with a stack of entries, visiting each entry once, so loops end. A return ends a
// way without a read and a call is stepped over, so the answer only suits a file that neither the
// caller nor the called procedures read.
bool ProcedureFlow::ReadOnSomeWay(uint32_t from, uint16_t file) const {
    const auto formAt = [&](uint32_t i) { return FormOf(list_.entry(i).code).value_or(OpForm{Op::EmptySlot}); };
    std::vector<bool> seen(list_.count() + 2, false);
    std::vector<uint32_t> ways{from};
    while (!ways.empty()) {
        const uint32_t k = ways.back();
        ways.pop_back();
        if (k > list_.count()) continue;  // the end of the procedure: its slots are free again
        if (seen[k]) continue;
        seen[k] = true;
        const isa::InsnEntry& e = list_.entry(k);
        const OpForm form = formAt(k);
        const Op op = form.op;
        if (op == Op::MovFF && WidthAt(k) == 2) {
            // The source is tested before the destination, so a move of the file onto itself
            // counts as a read.
            if (e.fileAddress == file || e.operand == file) return true;
            if (list_.entry(k + 1).fileAddress == file) continue;  // written
            ways.push_back(k + 2);
            continue;
        }
        const bool labelled = LabelledAt(k);
        // Only a store of the whole byte ends the way as written; a bit set or an increment still
        // depends on the old value. Comparing the operand too errs towards true: MOVLW 32 counts
        // as a read of file 32.
        if (!labelled && (e.fileAddress == file || e.operand == file)) {
            if ((op == Op::MovWF || op == Op::ClrF || op == Op::SetF) && e.fileAddress == file && e.operand == file)
                continue;
            return true;
        }
        const auto target = [&]() -> int64_t { return labelled ? list_.FindLabelInsn(e.operand) : -1; };
        switch (op) {
        case Op::Return:
        case Op::ReturnFast:
        case Op::RetLW:
        case Op::RetFIE:
        case Op::RetFIEFast:
        case Op::Reset:
            continue;
        case Op::GotoLabel:
        case Op::JumpLabel:
        case Op::RelJumpLabel:
        case Op::BRA:
        case Op::Goto: {
            // A procedure entered by a jump comes back to the entry after it.
            if ((e.flags & flag::GotoCall) != 0) {
                ways.push_back(k + WidthAt(k));
                continue;
            }
            if (ReturnJumpAt(k)) continue;
            const int64_t t = target();
            // A jump whose target is not in the list could lead to a read, so the answer is the
            // careful one.
            if (t < 1) return true;
            ways.push_back(static_cast<uint32_t>(t));
            continue;
        }
        case Op::BC:
        case Op::BN:
        case Op::BNC:
        case Op::BNN:
        case Op::BNOV:
        case Op::BNZ:
        case Op::BOV:
        case Op::BZ: {
            const int64_t t = target();
            if (t < 1) return true;
            ways.push_back(static_cast<uint32_t>(t));
            ways.push_back(k + 1);
            continue;
        }
        case Op::CallLabel:
        case Op::Call:
        case Op::CallFast:
        case Op::RCall:
            ways.push_back(k + WidthAt(k));
            continue;
        default:
            break;
        }
        if (op == Op::PagedGotoLabel || op == Op::TRet || op == Op::Trap || op == Op::Pop || op == Op::Push ||
            op == Op::EmptySlot)
            return true;
        if (op_class::IsSkip(form)) {
            const uint32_t next = k + 1;
            ways.push_back(next);
            ways.push_back(next + WidthAt(next));
            continue;
        }
        ways.push_back(k + WidthAt(k));
    }
    return false;
}

// Each way carries the set of values still open and ends once it is empty. Starting with all
// flags, 31, a MOVF closes Z and N (4 + 16) and leaves 11; an ADDLW after it closes the rest.
bool ProcedureFlow::WAndFlagsSetFirst(uint32_t from, unsigned opened, bool flagsEndAtReturn) const {
    // STATUS bits: C 0, DC 1, Z 2, OV 3, N 4; bit 5 of a way's state: W still open.
    constexpr unsigned C = 1, DC = 2, Z = 4, OV = 8, N = 16, All = C | DC | Z | OV | N, W = 32;
    const uint16_t status = registers_.status;
    const auto formAt = [&](uint32_t i) { return FormOf(list_.entry(i).code).value_or(OpForm{Op::EmptySlot}); };
    // Every way from `from` on, each entry with what is still open on it; a way that reads an open
    // value, leaves the procedure, calls, or cannot be followed answers false.
    std::vector<std::pair<uint32_t, unsigned>> ways{{from, opened & (W | All)}};
    if ((opened & (W | All)) == 0) return true;
    // The open set is below 64, so one 64-bit word per entry records each state met there. An
    // entry is walked again only with a different state, which is what ends loops.
    std::vector<uint64_t> seen(list_.count() + 2, 0);  // per entry, the states met there
    unsigned steps = 0;
    while (!ways.empty()) {
        auto [k, open] = ways.back();
        ways.pop_back();
        // Running off the list or past 4096 steps gives up with false, which stops a pass from
        // relying on the answer.
        if (k < 1 || k > list_.count() || ++steps > 4096) return false;
        if ((seen[k] >> open & 1u) != 0) continue;
        seen[k] |= uint64_t{1} << open;
        const isa::InsnEntry& e = list_.entry(k);
        const OpForm form = formAt(k);
        const Op op = form.op;
        if (op == Op::EmptySlot || (e.flags & (flag::ModeWord | flag::DataWord | flag::GotoCall)) != 0) return false;
        if (op == Op::SecondWord) return false;  // only reached through a width counted wrong
        const bool labelled = LabelledAt(k);
        // For literals and labels the address field names no file, so it must not be compared with
        // W or STATUS.
        const bool namesFile = !op_class::HasNoFileOperand(op) && !labelled;
        const uint16_t f = e.fileAddress;
        // What it reads.
        bool readsW = false;
        switch (op) {
        case Op::MovWF:
        case Op::AddWF:
        case Op::AddWFC:
        case Op::AndWF:
        case Op::IorWF:
        case Op::XorWF:
        case Op::SubWF:
        case Op::SubWFB:
        case Op::SubFWB:
        case Op::CpFSEq:
        case Op::CpFSGt:
        case Op::CpFSLt:
        case Op::MulWF:
        case Op::AddLW:
        case Op::AndLW:
        case Op::IorLW:
        case Op::SubLW:
        case Op::XorLW:
        case Op::MulLW:
        case Op::DAW:
            readsW = true;
            break;
        default:
            break;
        }
        // W as a file, or the registers that add W to a pointer (PLUSW0, PLUSW1, PLUSW2).
        const auto namesW = [&](uint16_t file) { return file == registers_.wreg || registers_.AddsWToPointer(file); };
        if (namesFile && namesW(f)) readsW = true;
        if (op == Op::MovFF && WidthAt(k) == 2 && namesW(list_.entry(k + 1).fileAddress)) readsW = true;
        if (readsW && (open & W) != 0) return false;
        unsigned readsFlags = 0;
        if (op == Op::AddWFC || op == Op::SubWFB || op == Op::SubFWB || op == Op::RLCF || op == Op::RRCF)
            readsFlags |= C;
        if (op == Op::DAW) readsFlags |= C | DC;
        if (op == Op::BC || op == Op::BNC) readsFlags |= C;
        if (op == Op::BZ || op == Op::BNZ) readsFlags |= Z;
        if (op == Op::BN || op == Op::BNN) readsFlags |= N;
        if (op == Op::BOV || op == Op::BNOV) readsFlags |= OV;
        // A bit test on STATUS reads one flag: bit 2 gives 1 << 2 = 4, which is Z. BCF and BSF
        // read none, while any other use of the whole register answers false, even if only W is
        // open.
        if ((namesFile && f == status) ||
            (op == Op::MovFF && WidthAt(k) == 2 && list_.entry(k + 1).fileAddress == status)) {
            // Bits 5 to 7 are no flags.
            if (op == Op::BTFSC || op == Op::BTFSS || op == Op::BTG)
                readsFlags |= (1u << (e.operand % 8)) & All;
            else if (op != Op::BCF && op != Op::BSF)
                return false;
        }
        // Reads are judged before writes because one instruction may do both: ADDWFC needs the old
        // C before it sets all five flags.
        if ((readsFlags & open) != 0) return false;
        // Where the way goes: a jump to a label of the procedure is followed below.
        const bool labelJump = op == Op::GotoLabel || op == Op::JumpLabel || op == Op::RelJumpLabel;
        // A return with W still open is not accepted here and falls to the check below, since the
        // caller may take W as the result.
        if (flagsEndAtReturn && (op == Op::Return || op == Op::ReturnFast || ReturnJumpAt(k)) && (open & W) == 0)
            continue;
        if (flagsEndAtReturn && op == Op::RetLW) continue;  // W written
        if (rewrite::EndsWalkedWay(op) && !labelJump) return false;
        // What it writes.
        if (op_class::WritesW(form) && !(namesFile && f == registers_.wreg && form.dest == Dest::F)) open &= ~W;
        if (op == Op::MovFF && WidthAt(k) == 2 && list_.entry(k + 1).fileAddress == registers_.wreg) open &= ~W;
        switch (op) {
        case Op::AddWF:
        case Op::AddWFC:
        case Op::SubWF:
        case Op::SubWFB:
        case Op::SubFWB:
        case Op::NegF:
        case Op::AddLW:
        case Op::SubLW:
        case Op::IncF:
        case Op::DecF:
            open &= ~All;
            break;
        case Op::RLCF:
        // The rotates through carry leave DC and OV as they were, so these stay open.
        case Op::RRCF:
            open &= ~(C | Z | N);
            break;
        case Op::MovF:
        case Op::AndWF:
        case Op::IorWF:
        case Op::XorWF:
        case Op::ComF:
        case Op::RLNCF:
        case Op::RRNCF:
        case Op::AndLW:
        case Op::IorLW:
        case Op::XorLW:
            open &= ~(Z | N);
            break;
        case Op::ClrF:
            open &= ~Z;
            break;
        case Op::BCF:
        case Op::BSF:
            if (namesFile && f == status) open &= ~((1u << (e.operand % 8)) & All);
            break;
        // An operation not listed closes no flag, which can only make the answer more careful.
        default:
            break;
        }
        if (open == 0) continue;
        if (!PushWaysOn(k, labelled, open, ways)) return false;
    }
    return true;
}

// The first entry may carry a label, since a jump there still runs the whole sequence. Jumps and
// skips among the entries themselves are not looked for; the caller has to know the operations.
bool ProcedureFlow::PlainEntries(uint32_t first, uint32_t last) const {
    if (first < 1 || last > list_.count()) return false;
    // A skip just before could pass over the first entry and run only the rest.
    if (first > 1 && op_class::IsSkip(FormOf(list_.entry(first - 1).code).value_or(OpForm{Op::EmptySlot})))
        return false;
    for (uint32_t k = first; k <= last; ++k) {
        const isa::InsnEntry& e = list_.entry(k);
        if ((e.flags & (flag::ModeWord | flag::DataWord)) != 0) return false;
        if (k == first) continue;
        // Labels left behind where no jump names them (a folded choice leaves its own) do not count.
        if (NamedLabelAt(k)) return false;
    }
    return true;
}

bool ProcedureFlow::TestReadsW(uint16_t bit) const {
    // The bit number is file * 8 + bit, the same form NameAs writes, so the division drops the
    // bit.
    const uint16_t file = bit / 8;
    return file == registers_.wreg || registers_.AddsWToPointer(file);
}

}  // namespace zul::compiler
