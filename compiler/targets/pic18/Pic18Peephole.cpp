// The PIC18 peephole rules over one statement group.
#include "Pic18Peephole.h"

#include "InstructionSink.h"
#include "OpClasses.h"

#include <algorithm>
#include <array>
#include <vector>

namespace zul::compiler {

using isa::Dest;
using isa::Op;
using isa::OpForm;
namespace flag = isa::InsnFlag;

namespace {
constexpr uint16_t kStatus = 0xFD8;
constexpr uint16_t kStatusZero = kStatus * 8 + 2;
constexpr uint16_t kBsr = 0xFE0;
constexpr uint16_t kWreg = 0xFE8;
constexpr uint16_t kFsr0L = 0xFE9;
constexpr uint16_t kFsr0H = 0xFEA;
constexpr uint16_t kPlusW0 = 0xFEB;
constexpr uint16_t kIndf0 = 0xFEF;
constexpr uint16_t kTablat = 0xFF5;
constexpr uint16_t kPcl = 0xFF9;
// FSR2L up to INDF0: the pointer registers and their indirect views.
constexpr uint16_t kPointerRegistersFirst = 0xFD9;
// The registers a test of a file never gets dropped on: FSR2H up to POSTINC0.
constexpr uint16_t kNoTestDropFirst = 0xFDB;
constexpr uint16_t kNoTestDropLast = 0xFEE;
// A temporary: a scratch byte or a procedure scratch slot.
constexpr uint16_t kTemporaryFlags = flag::ScratchArea | flag::ScratchOperand;
// The flags a rewritten operand takes from the copy it now reads.
constexpr uint16_t kOperandFlags = flag::ScratchOperand | flag::IdentifierOperand | flag::ScratchArea;

// Operations that name a data address in their operand.
bool namesFile(Op op) {
    if (op_class::HasDestination(op) || op_class::IsBitOperation(op)) return true;
    switch (op) {
    case Op::ClrF:
    case Op::CpFSEq:
    case Op::CpFSGt:
    case Op::CpFSLt:
    case Op::MovWF:
    case Op::MulWF:
    case Op::NegF:
    case Op::SetF:
    case Op::TstFSZ:
    case Op::MovFF:
        return true;
    default:
        return false;
    }
}

// Operations that write their file without reading it.
bool onlyWritesFile(Op op) { return op == Op::ClrF || op == Op::SetF || op == Op::MovWF; }

// Operations that set both Z and N from their result.
// clang-format off
bool setsZeroAndNegative(OpForm f)
{
    switch (f.op) {
    case Op::AddWF: case Op::AddWFC: case Op::AndWF: case Op::ComF: case Op::DecF: case Op::IncF: case Op::IorWF:
    case Op::MovF: case Op::NegF: case Op::RLCF: case Op::RLNCF: case Op::RRCF: case Op::RRNCF: case Op::SubFWB:
    case Op::SubWF: case Op::SubWFB: case Op::XorWF: case Op::AddLW: case Op::AndLW: case Op::IorLW: case Op::SubLW:
    case Op::XorLW:
        return true;
    default:
        return false;
    }
}
// clang-format on

// Instructions that leave their result in W and set Z and N by it.
// clang-format off
bool setsFlagsFromW(OpForm f)
{
    switch (f.op) {
    case Op::AddWF: case Op::AddWFC: case Op::AndWF: case Op::ComF: case Op::DecF: case Op::IncF: case Op::IorWF:
    case Op::MovF: case Op::RLCF: case Op::RRCF: case Op::SubFWB: case Op::SubWF: case Op::SubWFB: case Op::XorWF:
        return f.dest == Dest::W;
    case Op::AddLW: case Op::AndLW: case Op::IorLW: case Op::SubLW: case Op::XorLW:
        return true;
    default:
        return false;
    }
}
// clang-format on

// Instructions on a file that set Z and N from the value they leave in that file (or, for MOVF
// f,W, from the file). CLRF is not one: it leaves N as it was.
bool setsFlagsFromFile(OpForm f) {
    switch (f.op) {
    case Op::AddWF:
    case Op::AddWFC:
    case Op::AndWF:
    case Op::ComF:
    case Op::DecF:
    case Op::IncF:
    case Op::IorWF:
    case Op::MovF:
    case Op::RLCF:
    case Op::RRCF:
    case Op::SubFWB:
    case Op::SubWF:
    case Op::SubWFB:
    case Op::XorWF:
        return f.dest == Dest::F || f.op == Op::MovF;
    case Op::NegF:
        return true;
    default:
        return false;
    }
}

bool readsZeroOrNegative(Op op) { return op == Op::BZ || op == Op::BNZ || op == Op::BN || op == Op::BNN; }

bool isJumpOrCall(Op op) {
    switch (op) {
    case Op::RCall:
    case Op::RetFIE:
    case Op::RetFIEFast:
    case Op::RetLW:
    case Op::Return:
    case Op::ReturnFast:
    case Op::Call:
    case Op::CallFast:
    case Op::CallLabel:
    case Op::Push:
    case Op::Pop:
    case Op::Reset:
        return true;
    default:
        return op_class::IsBranchOrJump(op);
    }
}

bool isCall(Op op) { return op == Op::Call || op == Op::CallFast || op == Op::CallLabel || op == Op::RCall; }

bool isTemporary(uint16_t flags) { return (flags & kTemporaryFlags) != 0; }
bool isPointerRegister(uint16_t file) { return file >= kPointerRegistersFirst && file <= kIndf0; }
}  // namespace

Pic18Peephole::Pic18Peephole(InstructionSink& sink, OrdinaryRam ordinaryRam, std::function<uint16_t()> accessBankSplit)
    : sink_(sink), ordinaryRam_(std::move(ordinaryRam)), accessBankSplit_(std::move(accessBankSplit)) {}

std::span<const Pic18Peephole::Rule> Pic18Peephole::Rules() {
    static const std::array<Rule, 15> rules = {{
        {1, "no rule under the mode word", &Pic18Peephole::StopUnderModeWord},
        {1, "dead pointer steps", &Pic18Peephole::DropPointerSteps},
        {1, "pointer steps ending the group", &Pic18Peephole::DropTrailingPointerSteps},
        {1, "skip over a jump ending the group", &Pic18Peephole::NoteSkipOverJump},
        {1, "skip over a jump over one instruction", &Pic18Peephole::InvertSkipOverJump},
        {1, "jump to the next entry", &Pic18Peephole::DropJumpToNext},
        {1, "store of the value just loaded, load of the value just stored", &Pic18Peephole::DropRepeatedMove},
        {1, "load overwritten by a load", &Pic18Peephole::DropOverwrittenLoad},
        {1, "zero test of W", &Pic18Peephole::DropZeroTestOfW},
        {1, "zero test of a file", &Pic18Peephole::DropZeroTestOfFile},
        {7, "copies into temporaries", &Pic18Peephole::ForwardTemporaryCopies},
        {10, "literals stored through a temporary", &Pic18Peephole::StoreLiteralsDirectly},
        {7, "bank selection nothing uses", &Pic18Peephole::DropUnusedBankSelect},
        {7, "store to WREG", &Pic18Peephole::DropStoreToW},
        {0, "decrement and zero test", &Pic18Peephole::FuseDecrementTest},
    }};
    return rules;
}

void Pic18Peephole::PeepholePass(uint32_t first, uint32_t last, bool closing, uint16_t nextLabel) {
    last = std::min(last, sink_.list().count());
    if (first < 1 || first > last) {
        if (closing) open_.clear();
        return;
    }
    const uint16_t level = sink_.settings().optimization;
    Group g{first, last, closing, nextLabel};
    ResumeOpenDecisions(g);
    for (const Rule& rule : Rules()) {
        if (level < rule.level) continue;
        if (!(this->*rule.walk)(g) || g.first > g.last) {
            open_.clear();
            return;
        }
    }
    NoteOpenDecisions(g);
}

// --- predicates ---------------------------------------------------------------------------------

std::optional<OpForm> Pic18Peephole::form(uint32_t index) const {
    const InsnList& list = sink_.list();
    if (index < 1 || index > list.count()) return std::nullopt;
    return sink_.FormOf(list.entry(index).code);
}

Op Pic18Peephole::op(uint32_t index) const { return form(index).value_or(OpForm{Op::EmptySlot}).op; }

bool Pic18Peephole::isSkip(uint32_t index) const {
    const std::optional<OpForm> f = form(index);
    return f && op_class::IsSkip(*f);
}

bool Pic18Peephole::blockStart(uint32_t index) const {
    return (sink_.list().entry(index).flags & flag::BlockStart) != 0;
}

bool Pic18Peephole::twoWord(uint32_t index) const {
    return index <= sink_.list().count() && sink_.isa().isTwoWord(sink_.list().entry(index).code) &&
           op(index + 1) == Op::SecondWord;
}

bool Pic18Peephole::InsnNotAfterSkip(uint32_t index) const {
    if (index < 3 || blockStart(index)) return false;
    return !isSkip(index - 1) && !isSkip(index - 2);
}

bool Pic18Peephole::isControlTransfer(uint32_t index) const {
    const Op o = op(index);
    if (isJumpOrCall(o)) return true;
    // A write to PCL is a computed jump.
    return namesFile(o) && !op_class::HasNoFileOperand(o) && WritesRegister(index, kPcl);
}

bool Pic18Peephole::isBanked(uint16_t address) const {
    const uint16_t split = accessBankSplit_();
    return address > split && address <= 0xF00 + split;
}

bool Pic18Peephole::WritesRegister(uint32_t index, uint16_t file) const {
    const InsnList& list = sink_.list();
    const Op o = op(index);
    if (o == Op::MovFF) return index < list.count() && list.entry(index + 1).fileAddress == file;
    if (o == Op::SecondWord) return op(index - 1) == Op::MovFF && list.entry(index).fileAddress == file;
    if (o == Op::LFSR) return (list.entry(index).operand >> 12) == 0 && (file == kFsr0L || file == kFsr0H);
    const std::optional<OpForm> f = form(index);
    return f && namesFile(o) && op_class::WritesFile(*f) && list.entry(index).fileAddress == file;
}

bool Pic18Peephole::UsesRegister(uint32_t index, uint16_t file) const {
    const Op o = op(index);
    if (o == Op::SecondWord) return op(index - 1) == Op::MovFF && sink_.list().entry(index).fileAddress == file;
    if (o == Op::MovFF && WritesRegister(index, file)) return true;
    return namesFile(o) && sink_.list().entry(index).fileAddress == file;
}

void Pic18Peephole::remove(Group& g, uint32_t first, uint32_t last) {
    sink_.list().DeleteInsnRange(first, last);
    const uint32_t removed = last - first + 1;
    if (last < g.first) g.first -= removed;  // an open decision of an earlier group
    g.last -= removed;
}

bool Pic18Peephole::EndsInTransfer(const Group& g) const {
    const uint32_t t = op(g.last) == Op::SecondWord && g.last > g.first ? g.last - 1 : g.last;
    if (!isControlTransfer(t)) return false;
    return !isCall(op(t)) && (sink_.list().entry(t).flags & flag::GotoCall) == 0;
}

Pic18Peephole::Outcome Pic18Peephole::FlagsNeeded(uint32_t from, uint32_t to) const {
    for (uint32_t k = from; k <= to; ++k) {
        const Op o = op(k);
        if (blockStart(k) || isControlTransfer(k) || readsZeroOrNegative(o)) return Outcome::Keep;
        if (UsesRegister(k, kStatus)) return Outcome::Keep;
        const std::optional<OpForm> f = form(k);
        if (f && setsZeroAndNegative(*f) && !afterSkip(k)) return Outcome::Drop;
    }
    return Outcome::Open;
}

Pic18Peephole::Outcome Pic18Peephole::ForwardCopy(uint32_t at, uint32_t from, uint32_t to) {
    InsnList& list = sink_.list();
    const isa::InsnEntry copy = list.entry(at);
    const uint16_t s = copy.fileAddress, d = list.entry(at + 1).fileAddress;
    for (uint32_t k = from; k <= to; ++k) {
        const Op o = op(k);
        if (blockStart(k) || isControlTransfer(k) || WritesRegister(k, s)) return Outcome::Keep;
        if (o == Op::SecondWord) continue;
        if (WritesRegister(k, d)) {
            const bool store = o == Op::MovWF || (o == Op::MovFF && list.entry(k).fileAddress != d);
            return store && !afterSkip(k) ? Outcome::Drop : Outcome::Keep;
        }
        if (!UsesRegister(k, d)) continue;
        isa::InsnEntry& reader = list.entry(k);
        if (o != Op::MovFF && isBanked(s) && reader.bank != s / 256) return Outcome::Keep;
        reader.fileAddress = s;
        reader.operand = op_class::IsBitOperation(o) ? static_cast<uint16_t>(s * 8 + reader.operand % 8) : s;
        reader.referenceType = copy.referenceType;
        reader.flags = static_cast<uint16_t>((reader.flags & ~kOperandFlags) | (copy.flags & kOperandFlags));
    }
    return Outcome::Open;
}

Pic18Peephole::Outcome Pic18Peephole::LiteralStore(uint32_t at, uint32_t from, uint32_t to,
                                                   std::vector<uint32_t>* copies) const {
    const InsnList& list = sink_.list();
    const isa::InsnEntry& store = list.entry(at);
    const uint16_t d = store.fileAddress;
    for (uint32_t k = from; k <= to; ++k) {
        const Op o = op(k);
        if (o == Op::SecondWord) continue;
        const bool copyOfD = o == Op::MovFF && list.entry(k).fileAddress == d;
        if (WritesRegister(k, d) && !copyOfD)
            return (o == Op::MovWF || o == Op::MovFF) && !afterSkip(k) ? Outcome::Drop : Outcome::Keep;
        if (blockStart(k) || isControlTransfer(k)) return Outcome::Keep;
        if (copyOfD && copies != nullptr) {
            // Nothing between the store and the copy uses x.
            const uint16_t x = list.entry(k + 1).fileAddress;
            bool ok = !afterSkip(k) && ordinary(x) && x != d && !isPointerRegister(x) &&
                      (!isBanked(x) || store.bank == x / 256);
            for (uint32_t j = at + 1; j < k && ok; ++j) ok = !UsesRegister(j, x);
            if (!ok) return Outcome::Keep;
            copies->push_back(k);
            continue;
        }
        if (UsesRegister(k, d)) return Outcome::Keep;
    }
    return Outcome::Open;
}

// --- decisions open at the end of a group ----------------------------------------------------------

namespace {
bool sameEntry(const isa::InsnEntry& a, const isa::InsnEntry& b) {
    return a.code == b.code && a.bank == b.bank && a.flags == b.flags && a.operand == b.operand &&
           a.sourceLine == b.sourceLine && a.referenceType == b.referenceType && a.fileAddress == b.fileAddress;
}
}  // namespace

Pic18Peephole::Outcome Pic18Peephole::Continue(OpenDecision& open, uint32_t from, uint32_t to) {
    switch (open.rule) {
    case Waiting::Reload:
        return FlagsNeeded(from, to);
    case Waiting::Copy:
        return ForwardCopy(open.at, from, to);
    case Waiting::Literal:
        return LiteralStore(open.at, from, to, nullptr);
    }
    return Outcome::Keep;
}

// The decisions the last group left open go on over this one while the entries they stand on are as
// they were and this group follows right after; those decided now are carried out, from the last
// entry down, so that the places of the others stay.
void Pic18Peephole::ResumeOpenDecisions(Group& g) {
    std::vector<OpenDecision> carried;
    carried.swap(open_);
    const InsnList& list = sink_.list();
    for (uint32_t k = g.first; k <= g.last; ++k)
        if (list.entry(k).flags & flag::ModeWord) return;
    std::sort(carried.begin(), carried.end(), [](const OpenDecision& a, const OpenDecision& b) { return a.at > b.at; });
    for (OpenDecision& open : carried) {
        bool same = open.at + open.tail.size() == g.first;
        for (size_t k = 0; same && k < open.tail.size(); ++k) same = sameEntry(list.entry(open.at + k), open.tail[k]);
        const Outcome outcome = same ? Continue(open, g.first, g.last) : Outcome::Keep;
        if (outcome == Outcome::Open) {
            open_.push_back(open);
            continue;
        }
        if (outcome != Outcome::Drop) continue;
        const uint32_t before = list.count();
        if (open.rule == Waiting::Reload) remove(g, open.at, open.at);
        if (open.rule == Waiting::Copy) remove(g, open.at, open.at + 1);
        if (open.rule == Waiting::Literal) StoreLiteralDirectly(g, open.at, open.copies);
        for (OpenDecision& later : open_) later.at -= before - list.count();
    }
}

// Decisions this group's end leaves open, and those of earlier groups it still leaves open, for the
// next group. A procedure's last group leaves nothing open: what it keeps stays.
void Pic18Peephole::NoteOpenDecisions(const Group& g) {
    std::vector<OpenDecision> notes;
    if (g.closing) {
        open_.clear();
        return;
    }
    for (OpenDecision& open : open_)
        if (Continue(open, g.first, g.last) == Outcome::Open) notes.push_back(open);

    const uint16_t level = sink_.settings().optimization;
    const bool temporaries = !EndsInTransfer(g);
    uint32_t free = g.first;  // decisions stand on entries of their own
    auto note = [&](Waiting rule, uint32_t at, uint32_t first, uint32_t last, std::vector<uint32_t> copies) {
        if (first < free) return;
        notes.push_back({rule, at, {}, std::move(copies)});
        free = last + 1;
    };
    for (uint32_t i = g.first; i <= g.last; ++i) {
        if (level >= 1 && i > g.first && ReloadAfterStore(i) && FlagsNeeded(i + 1, g.last) == Outcome::Open)
            note(Waiting::Reload, i, i, i, {});
        if (level >= 7 && temporaries && TemporaryCopy(i) && ForwardCopy(i, i + 2, g.last) == Outcome::Open)
            note(Waiting::Copy, i, i, i + 1, {});
        std::vector<uint32_t> copies;
        if (level >= 10 && temporaries && LiteralIntoTemporary(i) &&
            LiteralStore(i + 1, i + 2, g.last, &copies) == Outcome::Open && !copies.empty())
            note(Waiting::Literal, i + 1, i, copies.back() + 1, copies);
    }
    const InsnList& list = sink_.list();
    for (OpenDecision& open : notes) {
        open.tail.clear();
        for (uint32_t k = open.at; k <= g.last; ++k) open.tail.push_back(list.entry(k));
    }
    open_ = std::move(notes);
}

// --- the rules ----------------------------------------------------------------------------------

// 1. A group stored under the mode word is left as it is.
bool Pic18Peephole::StopUnderModeWord(Group& g) {
    for (uint32_t i = g.first; i < g.last; ++i)
        if (sink_.list().entry(i).flags & flag::ModeWord) return false;
    return true;
}

// 2. A run of pointer steps that nothing after it reaches FSR0 through: the pointer is loaded again
// (both bytes: a step may carry into FSR0H) or the group ends first.
bool Pic18Peephole::DropPointerSteps(Group& g) {
    const InsnList& list = sink_.list();
    auto stepAt = [&](uint32_t k) { return (list.entry(k).flags & flag::PointerStep) != 0; };
    for (uint32_t i = g.first; i <= g.last;) {
        if (!stepAt(i)) {
            ++i;
            continue;
        }
        uint32_t end = i;
        while (end + 1 <= g.last && stepAt(end + 1)) ++end;
        if (end == g.last) break;
        bool dead = true, lowLoaded = false, highLoaded = false;
        for (uint32_t k = end + 1; k <= g.last && !(lowLoaded && highLoaded); ++k) {
            const Op o = op(k);
            const uint16_t file = list.entry(k).fileAddress;
            const bool named = namesFile(o) || (o == Op::SecondWord && op(k - 1) == Op::MovFF);
            const bool readsFile = namesFile(o) && !onlyWritesFile(o);
            const bool readsPointer =
                (named && file >= kPlusW0 && file <= kIndf0) || (readsFile && (file == kFsr0L || file == kFsr0H));
            if (readsPointer || blockStart(k) || isControlTransfer(k)) {
                dead = false;
                break;
            }
            if (afterSkip(k)) continue;
            const bool plainWrite = onlyWritesFile(o) || o == Op::SecondWord || o == Op::LFSR;
            lowLoaded = lowLoaded || (plainWrite && WritesRegister(k, kFsr0L));
            highLoaded = highLoaded || (plainWrite && WritesRegister(k, kFsr0H));
        }
        if (dead && !afterSkip(i))
            remove(g, i, end);
        else
            i = end + 1;
    }
    return true;
}

// 3. Pointer steps that end the group.
bool Pic18Peephole::DropTrailingPointerSteps(Group& g) {
    const InsnList& list = sink_.list();
    uint32_t k = g.last + 1;
    while (k - 1 >= g.first && (list.entry(k - 1).flags & flag::PointerStep) != 0) --k;
    if (k <= g.last && !afterSkip(k)) remove(g, k, g.last);
    return true;
}

// 4. A bit test and a one-word jump before the group's last entry: noted for StartInsnBlock.
bool Pic18Peephole::NoteSkipOverJump(Group& g) {
    for (uint32_t i = g.first; i + 2 <= g.last; ++i) {
        const Op test = op(i);
        if ((test == Op::BTFSC || test == Op::BTFSS) && op(i + 1) == Op::JumpLabel && i + 2 == g.last &&
            !afterSkip(i) && !blockStart(i + 1))
            sink_.SetPendingSkipFix(i, 1, sink_.list().entry(i + 1).operand);
    }
    return true;
}

// 5. BTFSx; GOTO L; one instruction; L: becomes the inverted test and the instruction. When the
// instruction ends the group, L is not yet defined: StartInsnBlock decides.
bool Pic18Peephole::InvertSkipOverJump(Group& g) {
    InsnList& list = sink_.list();
    for (uint32_t i = g.first; i + 3 <= g.last; ++i) {
        const Op test = op(i);
        if ((test != Op::BTFSC && test != Op::BTFSS) || op(i + 1) != Op::GotoLabel || op(i + 2) != Op::SecondWord ||
            afterSkip(i) || blockStart(i + 1))
            continue;
        const uint16_t label = list.entry(i + 1).operand;
        const uint32_t width = twoWord(i + 3) ? 2 : 1;
        if (i + 2 + width == g.last) {
            sink_.SetPendingSkipFix(i, 2, label);
        } else if (i + 3 + width <= g.last + 1 && list.IsLabelOfInsn(i + 3 + width, label)) {
            list.entry(i).code = sink_.CodeOf(test == Op::BTFSC ? Op::BTFSS : Op::BTFSC);
            remove(g, i + 1, i + 2);
        }
    }
    return true;
}

// 6. A jump to the entry right after it, or ending the group with a jump to the next group's label.
bool Pic18Peephole::DropJumpToNext(Group& g) {
    const InsnList& list = sink_.list();
    for (uint32_t i = g.first; i <= g.last;) {
        const Op o = op(i);
        const uint32_t width = o == Op::GotoLabel && op(i + 1) == Op::SecondWord ? 2 : 1;
        if ((o == Op::GotoLabel || o == Op::JumpLabel) && !blockStart(i) && !afterSkip(i) && i + width - 1 <= g.last) {
            const uint16_t label = list.entry(i).operand;
            if (list.IsLabelOfInsn(i + width, label) ||
                (i + width - 1 == g.last && g.nextLabel != 0 && label == g.nextLabel)) {
                remove(g, i, i + width - 1);
                continue;
            }
        }
        ++i;
    }
    return true;
}

// MOVWF f; MOVF f,W (storeFirst) or MOVF f,W; MOVWF f on ordinary RAM, the second entry at i.
bool Pic18Peephole::SameFileMove(uint32_t i, bool storeFirst) const {
    const InsnList& list = sink_.list();
    if (i < 2 || i > list.count()) return false;
    const std::optional<OpForm> before = form(i - 1), f = form(i);
    if (!before || !f) return false;
    const OpForm load{Op::MovF, Dest::W};
    if (storeFirst ? (before->op != Op::MovWF || *f != load) : (*before != load || f->op != Op::MovWF)) return false;
    const uint16_t file = list.entry(i).fileAddress;
    return list.entry(i - 1).fileAddress == file && !blockStart(i) && !afterSkip(i - 1) && ordinary(file);
}

bool Pic18Peephole::ReloadAfterStore(uint32_t i) const { return SameFileMove(i, true); }

// 7. MOVF f,W; MOVWF f: the store goes. MOVWF f; MOVF f,W: the load goes unless its Z or N is read.
bool Pic18Peephole::DropRepeatedMove(Group& g) {
    for (uint32_t i = g.first + 1; i <= g.last;) {
        if (SameFileMove(i, false) || (ReloadAfterStore(i) && FlagsNeeded(i + 1, g.last) == Outcome::Drop)) {
            remove(g, i, i);
            continue;
        }
        ++i;
    }
    return true;
}

// 8. MOVF a,W; MOVF b,W: the first load goes.
bool Pic18Peephole::DropOverwrittenLoad(Group& g) {
    for (uint32_t i = g.first + 1; i <= g.last;) {
        if (form(i - 1) == OpForm{Op::MovF, Dest::W} && form(i) == OpForm{Op::MovF, Dest::W} && InsnNotAfterSkip(i) &&
            ordinary(sink_.list().entry(i - 1).fileAddress)) {
            remove(g, i - 1, i - 1);
            continue;
        }
        ++i;
    }
    return true;
}

// 9. IORLW 0 or XORLW 0 after an instruction that set Z and N from W.
bool Pic18Peephole::DropZeroTestOfW(Group& g) {
    for (uint32_t i = g.first + 1; i <= g.last;) {
        const std::optional<OpForm> before = form(i - 1);
        if ((op(i) == Op::IorLW || op(i) == Op::XorLW) && (sink_.list().entry(i).operand & 0xFF) == 0 && before &&
            setsFlagsFromW(*before) && InsnNotAfterSkip(i)) {
            remove(g, i, i);
            continue;
        }
        ++i;
    }
    return true;
}

// 10. MOVF f,F after an instruction that set Z and N from f.
bool Pic18Peephole::DropZeroTestOfFile(Group& g) {
    const InsnList& list = sink_.list();
    for (uint32_t i = g.first + 1; i <= g.last;) {
        const std::optional<OpForm> before = form(i - 1);
        const uint16_t file = list.entry(i).fileAddress;
        if (form(i) == OpForm{Op::MovF, Dest::F} && before && setsFlagsFromFile(*before) &&
            list.entry(i - 1).fileAddress == file && InsnNotAfterSkip(i) &&
            !(file >= kNoTestDropFirst && file <= kNoTestDropLast) && ordinary(file)) {
            remove(g, i, i);
            continue;
        }
        ++i;
    }
    return true;
}

bool Pic18Peephole::TemporaryCopy(uint32_t i) const {
    const InsnList& list = sink_.list();
    if (i + 1 > list.count() || op(i) != Op::MovFF || op(i + 1) != Op::SecondWord || afterSkip(i)) return false;
    const isa::InsnEntry& second = list.entry(i + 1);
    const uint16_t s = list.entry(i).fileAddress, d = second.fileAddress;
    return isTemporary(second.flags) && s != kTablat && d != kTablat && !isPointerRegister(s) &&
           !isPointerRegister(d) && ordinary(s) && ordinary(d) && s != d;
}

// 11. MOVFF s,d into a temporary d: the readers of d up to d's next store read s, and the copy goes.
// It goes only once d is stored again: a temporary may carry a value (a W value in the scratch
// bytes) into the next group, whose pass decides.
bool Pic18Peephole::ForwardTemporaryCopies(Group& g) {
    if (EndsInTransfer(g)) return true;
    for (uint32_t i = g.first; i + 1 <= g.last; ++i) {
        if (TemporaryCopy(i) && ForwardCopy(i, i + 2, g.last) == Outcome::Drop) {
            remove(g, i, i + 1);
            --i;
        }
    }
    return true;
}

bool Pic18Peephole::LiteralIntoTemporary(uint32_t i) const {
    const InsnList& list = sink_.list();
    const Op load = op(i);
    if ((load != Op::MovLW && load != Op::MovPHW && load != Op::MovPLW && load != Op::MovPUW) ||
        op(i + 1) != Op::MovWF || afterSkip(i) || blockStart(i + 1))
        return false;
    const isa::InsnEntry& store = list.entry(i + 1);
    const uint16_t d = store.fileAddress;
    return isTemporary(store.flags) && d != kTablat && !isPointerRegister(d) && ordinary(d);
}

// 12. MOVLW k; MOVWF d into a temporary d copied on by MOVFF d,x: the literal is stored into every x
// at once and d is not written, once d is stored again (here or in a later group).
bool Pic18Peephole::StoreLiteralsDirectly(Group& g) {
    if (EndsInTransfer(g)) return true;
    for (uint32_t i = g.first; i + 1 <= g.last; ++i) {
        std::vector<uint32_t> copies;
        if (LiteralIntoTemporary(i) && LiteralStore(i + 1, i + 2, g.last, &copies) == Outcome::Drop && !copies.empty())
            StoreLiteralDirectly(g, i + 1, copies);
    }
    return true;
}

// The store at `at` takes over the first copy's destination; each later copy becomes a store right
// after it.
void Pic18Peephole::StoreLiteralDirectly(Group& g, uint32_t at, std::vector<uint32_t> copies) {
    InsnList& list = sink_.list();
    const isa::InsnEntry store = list.entry(at);
    for (size_t c = 0; c < copies.size(); ++c) {
        const uint32_t k = copies[c];
        const isa::InsnEntry target = list.entry(k + 1);
        if (c == 0) {
            isa::InsnEntry& first = list.entry(at);
            first.fileAddress = first.operand = target.fileAddress;
            first.referenceType = target.referenceType;
            first.flags = static_cast<uint16_t>((first.flags & ~kOperandFlags) | (target.flags & kOperandFlags));
            remove(g, k, k + 1);
        } else {
            list.MoveInsn(at + 1, k + 1, false);
            isa::InsnEntry& moved = list.entry(at + 1);
            moved.code = sink_.CodeOf(Op::MovWF);
            moved.bank = store.bank;
            moved.sourceLine = store.sourceLine;
            remove(g, k + 1, k + 1);
            ++at;
        }
        // Later copies move down by the two words deleted (first copy) or by the one word that
        // went (a later copy: its second word moved up before them).
        for (size_t r = c + 1; r < copies.size(); ++r) copies[r] -= c == 0 ? 2 : 1;
    }
}

// 13. MOVLB followed by another MOVLB with nothing between that depends on the bank.
bool Pic18Peephole::DropUnusedBankSelect(Group& g) {
    const InsnList& list = sink_.list();
    for (uint32_t i = g.first; i <= g.last; ++i) {
        if (op(i) != Op::MovLB || afterSkip(i)) continue;
        for (uint32_t k = i + 1; k <= g.last; ++k) {
            const Op o = op(k);
            if (blockStart(k) || isControlTransfer(k)) break;
            if (o == Op::MovLB) {
                if (!afterSkip(k)) {
                    remove(g, i, i);
                    --i;
                }
                break;
            }
            if (UsesRegister(k, kBsr) || (o == Op::MovFF && list.entry(k).fileAddress == kBsr)) break;
            if (namesFile(o) && o != Op::MovFF && isBanked(list.entry(k).fileAddress)) break;
        }
    }
    return true;
}

// 14. MOVWF WREG.
bool Pic18Peephole::DropStoreToW(Group& g) {
    for (uint32_t i = g.first; i <= g.last;) {
        if (op(i) == Op::MovWF && sink_.list().entry(i).fileAddress == kWreg && !afterSkip(i)) {
            remove(g, i, i);
            continue;
        }
        ++i;
    }
    return true;
}

// 15. DECF f; BTFSS STATUS,Z becomes DECFSZ f.
bool Pic18Peephole::FuseDecrementTest(Group& g) {
    InsnList& list = sink_.list();
    for (uint32_t i = g.first + 1; i <= g.last;) {
        const std::optional<OpForm> before = form(i - 1);
        if (before && before->op == Op::DecF && op(i) == Op::BTFSS && list.entry(i).operand == kStatusZero &&
            !blockStart(i) && !afterSkip(i - 1)) {
            list.entry(i - 1).code = sink_.CodeOf(Op::DecFSZ, before->dest);
            remove(g, i, i);
            continue;
        }
        ++i;
    }
    return true;
}

}  // namespace zul::compiler
